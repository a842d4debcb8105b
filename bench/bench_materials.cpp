// The material search by name: a part of the name looked for in a material master of 100 000
// records (and of 10 000, for the growth), one row per code of the newest record valid at the
// master date, beside SQLite selecting the same rows with its own LIKE query through plain Qt
// SQL; both sides note the codes and 規格 they found, and a ratio stands only where they agree.
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "tablesheets/references/ZryRef.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace zq;

namespace {

const QString kDate = QStringLiteral("20240601");
const QString kCity = QStringLiteral("99999");
const QString kText = QStringLiteral("コンクリート");

// Materials of the municipality and of another one; a fifth of the codes have a second, newer
// record, a tenth ended before the master date.
void FillMaster(const QString &alias, const QString &file, int rows)
{
    {
        TMyDb db;
        db.Connect(alias, QString(), QString(), QString(), false);
        TTblZAM(&db).CreateTable();
    }
    const QString connection = QStringLiteral("fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO ZAIRYMST (SYSTEMKUBN, JICHITAICODE, ZAIRCODE, STARTYMD, QUITYMD, "
            "ZAIRNAME, ZAIRKIKA, ZAIRTANI, ZAIRDIST, TOTALFLAG) VALUES (1, ?, ?, ?, ?, ?, ?, "
            "'m3', 1, '0000')"));
        const QStringList names{QStringLiteral("生コンクリート"),
                                QStringLiteral("再生砕石"),
                                QStringLiteral("異形棒鋼"),
                                QStringLiteral("コンクリートブロック"),
                                QStringLiteral("鋼矢板"),
                                QStringLiteral("型枠用合板"),
                                QStringLiteral("プレキャストコンクリート製品")};
        const auto add = [&](int i, const QString &start, const QString &kika) {
            insert.addBindValue(i % 17 == 0 ? QStringLiteral("11111") : kCity);
            insert.addBindValue(QStringLiteral("Z%1").arg(i, 7, 10, QChar(u'0')));
            insert.addBindValue(start);
            insert.addBindValue(i % 10 == 3 ? QStringLiteral("20190331")
                                            : QStringLiteral("99991231"));
            insert.addBindValue(names[i % names.size()]);
            insert.addBindValue(kika);
            insert.exec();
        };
        for (int i = 0; i < rows; ++i) {
            add(i, QStringLiteral("19000101"), QStringLiteral("旧 %1").arg(i % 40));
            if (i % 5 == 0)
                add(i, QStringLiteral("20200401"), QStringLiteral("新 %1").arg(i % 40));
        }
        db.commit();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(connection);
}

void Search(benchmark::State &state, const std::string &name, const QString &alias)
{
    TMyDb db;
    db.Connect(alias, QString(), QString(), QString(), false);
    const TZryRefDesign design{1, kCity, kDate};
    for (auto _ : state) {
        const std::vector<TZryRefObj> result =
            SearchZryByNameOrCode(db, design, TZryRefNMode::Name, kText);
        state.PauseTiming();
        zqbench::LineDigest rows;
        for (const TZryRefObj &row : result)
            rows.Add(row.Code + u':' + row.ZairKika);
        if (result.empty())
            state.SkipWithError("nothing found");
        zqbench::NoteResult(name, rows.Text("rows"));
        state.ResumeTiming();
    }
}

// The peer: one query of the municipality's records valid at the date whose name holds the
// text, the newest of each code (SQLite takes the bare columns from the row of MAX).
void PeerSearch(benchmark::State &state, const std::string &name, const QString &file)
{
    const QString connection = QStringLiteral("peer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
        const QString sql = QStringLiteral(
            "SELECT ZAIRCODE, MAX(STARTYMD), ZAIRNAME, ZAIRKIKA, ZAIRTANI FROM ZAIRYMST "
            "WHERE SYSTEMKUBN = ? AND JICHITAICODE = ? AND STARTYMD <= ? AND QUITYMD >= ? "
            "AND ZAIRNAME LIKE ? GROUP BY ZAIRCODE ORDER BY ZAIRCODE");
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(sql);
            q.addBindValue(1);
            q.addBindValue(kCity);
            q.addBindValue(kDate);
            q.addBindValue(kDate);
            q.addBindValue(QString(u'%' + kText + u'%'));
            q.exec();
            zqbench::LineDigest rows;
            while (q.next()) {
                rows.Add(q.value(0).toString() + u':' + q.value(3).toString());
                benchmark::DoNotOptimize(q.value(2).toString());
                benchmark::DoNotOptimize(q.value(4).toString());
            }
            state.PauseTiming();
            zqbench::NoteResult(name, rows.Text("rows"));
            state.ResumeTiming();
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    const QString small = home.SqliteAlias(QStringLiteral("Z10K"));
    const QString large = home.SqliteAlias(QStringLiteral("Z100K"));
    const QString largeFile = home.SqliteFile(QStringLiteral("Z100K"));
    FillMaster(small, home.SqliteFile(QStringLiteral("Z10K")), 10000);
    FillMaster(large, largeFile, 100000);
    benchmark::RegisterBenchmark("MaterialSearch/10k", [&](benchmark::State &s) {
        Search(s, "MaterialSearch/10k", small);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MaterialSearch/100k", [&](benchmark::State &s) {
        Search(s, "MaterialSearch/100k", large);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MaterialSearch/100k/SQLiteLike", [&](benchmark::State &s) {
        PeerSearch(s, "MaterialSearch/100k/SQLiteLike", largeFile);
    })->Unit(benchmark::kMillisecond);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"MaterialSearch/100k", "MaterialSearch/100k/SQLiteLike"},
            {"MaterialSearch/100k", "MaterialSearch/10k", false},
        };
    });
}
