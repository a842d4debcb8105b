// The unit-price search: three words looked for on the materials page of a names master of
// 200 000 rows (and of 20 000, for the growth), beside the same selection done by SQLite as one
// query with LIKE through plain Qt SQL; both sides note the codes they found, and a ratio stands
// only where they agree.
#include "BenchHome.h"
#include "BenchRatios.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/rules/FormulaServices.h"
#include "tablesheets/ZryRefR.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace zq;

namespace {

// FillMaster creates this work and Search opens it, so both must use the same number.
const QString kWork = QStringLiteral("0001");
// In the generated rows the first word occurs only in the name, and the other two only in the 規格.
// They come with every 7th, 4th and 3rd row, so all three meet where i is a multiple of 84.
const QStringList kWords{QStringLiteral("生コンクリート"), QStringLiteral("18"),
                         QStringLiteral("BB")};

// The names master: materials, labour and machines of the project's municipality and of another
// one, all valid at the project's date but a tenth that ended before it.
void FillMaster(const QString &alias, const QString &file, int rows)
{
    {
        // The block ends this connection before the plain Qt one below opens the same file for
        // writing.
        TDbZQ db;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        // The qualified name calls the Connect of TMyDb itself, whatever TDbZQ may declare under
        // that name.
        db.TMyDb::Connect(alias, QString(), QString(), QString(), false);
        TTblMME(&db).CreateTable();
        TTblATW atw(&db);
        atw.DeclareWork(kWork);
        atw.CreateWork();
        atw.Open();
        // The one row that describes the project. Its system, municipality and date are the values
        // PeerSearch binds by hand, so a change here must be made there as well.
        atw.Append();
        atw.SetString(atw.IndexOfField(QStringLiteral("KOJICODE")), QStringLiteral("K1"));
        atw.SetSmallint(atw.IndexOfField(QStringLiteral("SYSTEMKUBN")), 1);
        atw.SetString(atw.IndexOfField(QStringLiteral("JICHITAICODE")), QStringLiteral("99999"));
        atw.SetString(atw.IndexOfField(QStringLiteral("KOJIBUGAKYMD")), QStringLiteral("20240601"));
        atw.Post();
        atw.Close();
    }
    const QString connection = QStringLiteral("fill");
    {
        // The handles db and insert must be gone before removeDatabase, or Qt warns that the
        // connection is still in use; hence the block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
        // One transaction for all the rows; otherwise SQLite would commit each insert by itself,
        // which is very slow for 200 000 of them.
        db.transaction();
        QSqlQuery insert(db);
        // Eight placeholders, filled by position: the addBindValue calls in the loop must keep the
        // order of the columns.
        insert.prepare(QStringLiteral(
            "INSERT INTO M_MEISYO (SYSTEMKUBN, JICHITAICODE, CCD, CSYMD, CEYMD, CYKBN, CKBN, "
            "VNAME, "
            "VKIKAKU, VTANI, CDSPSEQ) VALUES (?, ?, ?, ?, ?, '2', '3', ?, ?, ?, '001')"));
        const QStringList names{QStringLiteral("生コンクリート"),     QStringLiteral("再生砕石"),
                                QStringLiteral("異形棒鋼"),           QStringLiteral("鋼矢板"),
                                QStringLiteral("アスファルト混合物"), QStringLiteral("型枠用合板"),
                                QStringLiteral("普通作業員")};
        const QStringList strengths{QStringLiteral("18"), QStringLiteral("21"),
                                    QStringLiteral("24"), QStringLiteral("30")};
        const QStringList cements{QStringLiteral("BB"), QStringLiteral("N"), QStringLiteral("H")};
        // Of eight rows in a row, six have a code with Z, L or V, which the peer's query accepts;
        // those with R and M fall outside it.
        const QString prefixes = QStringLiteral("ZZZZLVRM");
        for (int i = 0; i < rows; ++i) {
            insert.addBindValue(1);
            // Every 17th row belongs to the other municipality, starting with row 0, which would
            // otherwise match all three words.
            insert.addBindValue(i % 17 == 0 ? QStringLiteral("11111") : QStringLiteral("99999"));
            // The running number makes each code unique: row 84 has 84 % 8 = 4 and becomes
            // L0000084.
            insert.addBindValue(QStringLiteral("%1%2")
                                    .arg(prefixes[i % prefixes.size()])
                                    .arg(i, 7, 10, QChar(u'0')));
            insert.addBindValue(QStringLiteral("19000101"));
            insert.addBindValue(i % 10 == 3 ? QStringLiteral("20190331")
                                            : QStringLiteral("99991231"));
            insert.addBindValue(names[i % names.size()]);
            // Row 84 reads "18-8-40 BB": strength 84 % 4 = 0, size 20 + 4 * 5 = 40, cement 84 % 3
            // = 0. The sizes run from 20 to 40 in fives, so "18" can come from the strength alone.
            insert.addBindValue(QStringLiteral("%1-8-%2 %3")
                                    .arg(strengths[i % strengths.size()])
                                    .arg(20 + i % 5 * 5)
                                    .arg(cements[i % cements.size()]));
            insert.addBindValue(QStringLiteral("m3"));
            insert.exec();
        }
        db.commit();
        // Runs after the commit and brings the rows from a write-ahead log into the file itself,
        // so that the searches do not read them through the log.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(connection);
}

// The number of rows and the first 16 hex digits of an MD5 over the joined codes. The hash depends
// on the order, so both sides must list the same codes in the same sequence.
std::string Signature(const QStringList &codes)
{
    return QStringLiteral("%1 rows, %2")
        .arg(codes.size())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(codes.join(u',').toUtf8(), QCryptographicHash::Md5)
                .toHex()
                .left(16)))
        .toStdString();
}

void Search(benchmark::State &state, const std::string &name, const QString &alias)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    db.TMyDb::Connect(alias, QString(), QString(), QString(), false);
    TZryRefR search(db, kWork);
    search.Setup({});
    // Connection, page and words are set once outside the loop, so the measured part is Find
    // alone.
    search.SetPage(kZryRefMaterialPage);
    search.NameText = kWords.join(u' ');
    for (auto _ : state) {
        search.Find();
        // Collecting and hashing the codes serves the comparison only and is kept out of the time.
        state.PauseTiming();
        QStringList codes;
        for (const TZryRefRow &row : search.Rows())
            codes << row.Code;
        if (codes.isEmpty())
            state.SkipWithError("nothing found");
        zqbench::NoteResult(name, Signature(codes));
        state.ResumeTiming();
    }
}

// The peer: one SQLite query that selects the page's rows of the project at its date holding each
// word in the name or the 規格.
void PeerSearch(benchmark::State &state, const std::string &name, const QString &file)
{
    const QString connection = QStringLiteral("peer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
        // The dates are texts of year, month and day, so comparing them as text gives their order
        // in time; both ends of the validity are included.
        QString sql = QStringLiteral(
            "SELECT CCD, VNAME, VKIKAKU, VTANI FROM M_MEISYO WHERE SYSTEMKUBN = ? "
            "AND JICHITAICODE = ? AND CKBN = '3' AND (((CCD LIKE 'Z%') AND NOT (CCD LIKE 'ZS%')) "
            "OR (CCD LIKE 'L%') OR (CCD LIKE 'V%')) AND CSYMD <= ? AND CEYMD >= ?");
        // Each word adds its own condition, so all words must occur, but each may be in either
        // column. Three words bring six placeholders after the four fixed ones.
        for (int i = 0; i < kWords.size(); ++i)
            sql += QStringLiteral(" AND (VNAME LIKE ? OR VKIKAKU LIKE ?)");
        // Gives the codes a fixed order, which Signature needs.
        sql += QStringLiteral(" ORDER BY CCD, CDSPSEQ");
        for (auto _ : state) {
            QSqlQuery q(db);
            // Lets Qt drop each row once it is read instead of keeping the result for moving back;
            // it has to be set before the query runs.
            q.setForwardOnly(true);
            q.prepare(sql);
            q.addBindValue(1);
            q.addBindValue(QStringLiteral("99999"));
            q.addBindValue(QStringLiteral("20240601"));
            q.addBindValue(QStringLiteral("20240601"));
            for (const QString &word : kWords) {
                // The words hold neither % nor _, so LIKE takes them literally. Each pattern is
                // bound twice, for the name and for the 規格.
                const QString pattern = u'%' + word + u'%';
                q.addBindValue(pattern);
                q.addBindValue(pattern);
            }
            q.exec();
            QStringList codes;
            while (q.next()) {
                codes << q.value(0).toString();
                // What the list shows of a row.
                benchmark::DoNotOptimize(q.value(1).toString());
                benchmark::DoNotOptimize(q.value(2).toString());
                benchmark::DoNotOptimize(q.value(3).toString());
            }
            state.PauseTiming();
            zqbench::NoteResult(name, Signature(codes));
            state.ResumeTiming();
        }
    }
    // The benchmark library may call this function several times while it looks for an iteration
    // count, so the name is released for the next addDatabase.
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    // An alias and a file path made from the same name must lead to one database: FillMaster
    // creates the tables through the alias and inserts through the file.
    const QString small = home.SqliteAlias(QStringLiteral("M20K"));
    const QString large = home.SqliteAlias(QStringLiteral("M200K"));
    const QString smallFile = home.SqliteFile(QStringLiteral("M20K"));
    const QString largeFile = home.SqliteFile(QStringLiteral("M200K"));
    // Filled before anything is registered, so the inserts are never timed. By its row pattern the
    // peer's query finds 224 rows here and 2240 in the large master.
    FillMaster(small, smallFile, 20000);
    FillMaster(large, largeFile, 200000);
    // The lambdas hold the aliases and the path by reference, which works because RunWithRatios
    // runs them before main returns.
    benchmark::RegisterBenchmark("ZryRefSearch/20k", [&](benchmark::State &s) {
        Search(s, "ZryRefSearch/20k", small);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ZryRefSearch/200k", [&](benchmark::State &s) {
        Search(s, "ZryRefSearch/200k", large);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ZryRefSearch/200k/SQLiteLike", [&](benchmark::State &s) {
        PeerSearch(s, "ZryRefSearch/200k/SQLiteLike", largeFile);
    })->Unit(benchmark::kMillisecond);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        // These names must equal the registered ones. The growth pair searches masters of
        // different size, so its two sides find different codes.
        return std::vector<zqbench::Ratio>{
            {"ZryRefSearch/200k", "ZryRefSearch/200k/SQLiteLike"},
            {"ZryRefSearch/200k", "ZryRefSearch/20k", false},
        };
    });
}
