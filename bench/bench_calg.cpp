// The general calculation sheet's model opening a sheet (reading its rows, compiling and
// evaluating every item, as the first show does) and storing it, for sheets of 100 and of 1 000
// items of five formula lines, beside plain Qt SQL reading the same rows in one transaction and
// writing them back in one transaction; on SQLite, and on PostgreSQL when the ZQ_TEST_PG_*
// variables name a server. Both sides note the rows and the sum of the quantities they read or
// wrote; ten times the items should cost about ten times as much.
#include "BenchRatios.h"

#include "calcsheets/CalGSheet.h"
#include "database/DbAlias.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "database/MyQry.h"
#include "database/ObjectTables.h"
#include "foundation/SheetKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// Both numbers recur in every database the benchmark builds, because each size and back end gets a
// file or schema of its own. The peer's queries bind the same two values, so changing one here
// moves both sides together.
constexpr qint32 kNode = 1;
constexpr qint32 kSheet = 1;

// An unset variable comes back as an empty string, which main reads as no server given; a port
// taken from it with toInt is then 0.
QString Env(const char *name)
{
    return qEnvironmentVariable(name);
}

// The work's five body tables, open for as long as the object lives.
class TTables
{
public:
    explicit TTables(TMyDb &db)
        : sheets(&db)
        , tree(&db)
        , calc(&db)
        , figures(&db)
        , lists(&db)
    {
        // The work names are declared on the five tables before the first Open, and Create applies
        // the same Declare before CreateWork. One suffix in one place keeps the tables created and
        // the tables opened the same.
        Declare(sheets);
        Declare(tree);
        Declare(calc);
        Declare(figures);
        Declare(lists);
        for (TMyTbl *t : All())
            t->Open();
    }
    ~TTables()
    {
        for (TMyTbl *t : All())
            t->Close();
    }
    TBodyTables &Body() { return body; }
    // A template because the five tables are separate classes; it is static so that Create can use
    // it on a table that belongs to no TTables object.
    template <class T> static void Declare(T &table) { table.DeclareWork(QStringLiteral("0001")); }
    template <class T> static void Create(TMyDb &db)
    {
        T table(&db);
        Declare(table);
        table.CreateWork();
    }
    TTblSLW sheets;
    TTblTRW tree;
    TTblCLW calc;
    TTblFGW figures;
    TTblULW lists;
    // Built from the five tables above. Members are initialised in the order they are declared, so
    // this has to stay below them.
    TBodyTables body{sheets, tree, calc, figures, lists};

private:
    std::vector<TMyTbl *> All() { return {&sheets, &tree, &calc, &figures, &lists}; }
};

// A sheet of Items items, each of five formula lines reading the previous lines, stored once
// by the model so that the rows hold what a store writes.
void BuildSheet(TMyDb &db, int items)
{
    // The work tables have to exist before a TTables object is made, since its constructor opens
    // them at once.
    TTables::Create<TTblSLW>(db);
    TTables::Create<TTblTRW>(db);
    TTables::Create<TTblCLW>(db);
    TTables::Create<TTblFGW>(db);
    TTables::Create<TTblULW>(db);
    // Declared before the transaction, so on leaving the function the transaction object goes
    // first and the tables are closed after it.
    TTables t(db);
    TMyTransaction tx(db);
    // Appends one tree row and posts it. The level decides whether the row takes a quantity: level
    // 4 rows, the items, get the quantity input flag 1, and the level 3 parent gets 0.
    auto node = [&](qint32 no, qint16 level, qint32 parent, qint32 order) {
        t.tree.Append();
        t.tree.SetInteger(trwTREENO, no);
        t.tree.SetSmallint(trwTREELEVEL, level);
        t.tree.SetInteger(trwPARENTNO, parent);
        t.tree.SetInteger(trwTREEORDER, order);
        t.tree.SetInteger(trwRENKEICODE, 0);
        t.tree.SetInteger(trwDELCOUNT, 0);
        t.tree.SetSmallint(trwSENTAKUSIGN, 1);
        t.tree.SetString(trwMSYONAME, QStringLiteral("細別%1").arg(no));
        t.tree.SetString(trwMSYOTANI, QStringLiteral("m3"));
        t.tree.SetFlag(trfQuantityInput, level == 4 ? 1 : 0);
        t.tree.Post();
    };
    // The parent is node 1 and the items start at 10, so their numbers cannot meet: 100 items take
    // 10 to 109 and 1 000 items take 10 to 1009. Level 4 and this parent are also what PeerOpen
    // selects by, with the order column running from 0.
    node(kNode, 3, 0, 0);
    for (int i = 0; i < items; ++i)
        node(10 + i, 4, kNode, i);
    t.sheets.Append();
    t.sheets.SetInteger(slwSUMLISTNO, kSheet);
    t.sheets.SetSmallint(slwCONNECTFLAG, 0);
    t.sheets.SetInteger(slwTREENO, kNode);
    t.sheets.SetInteger(slwSUMLISTORDER, 0);
    t.sheets.SetInteger(slwRENKEICODE, 0);
    t.sheets.SetInteger(slwDELCOUNT, 0);
    t.sheets.SetString(slwSUMLISTKUBN, SheetKindCode(skGeneralCalc));
    t.sheets.SetString(slwLISTNAME, QStringLiteral("一般計算書"));
    t.sheets.Post();
    // The tree and sheet rows are committed before the model loads them. The formula lines are not
    // written here by hand; they are added to the loaded model below and reach the tables through
    // its Store.
    tx.Commit();

    TFormulaSheet sheet;
    TRecalcCycle cycle;
    TCalGSheet model(sheet, cycle);
    model.Load(t.Body(), kSheet);
    for (int i = 0; i < int(model.Items.size()); ++i) {
        TSbtItem &item = *model.Items[size_t(i)];
        const QString n = QString::number(i);
        TRowItem *row = item.Rows.AddRow(rkFormula);
        // Every symbol carries the item's index, so items do not share names even where the i % 97
        // lengths repeat, as for 3 and 100. For item 5 the lines give L5 = 5.25, W5 = 2.625 * 3 =
        // 7.875, A5 = 41.34375, B5 = 35.1421875 and V5 = B5 + 1.3125 = 36.4546875, before any
        // rounding by the model.
        row->Lines = {QStringLiteral("%1.25 = L%2").arg(i % 97).arg(n),
                      QStringLiteral("(2.5 + 0.125) * 3 = W%1").arg(n),
                      QStringLiteral("L%1 * W%1 = A%1").arg(n),
                      QStringLiteral("A%1 * 0.85 = B%1").arg(n),
                      QStringLiteral("B%1 + L%1 / 4 = V%1").arg(n)};
        // Names the symbol of the fifth line as the item's answer, so the result depends on the
        // whole chain of lines above.
        item.Answer = QStringLiteral("V%1").arg(n);
    }
    // Evaluated before storing, so that the rows written carry quantities; PeerOpen adds up a
    // stored number column and has no evaluator of its own.
    model.Recalculate();
    model.Store(db, t.Body());
}

// The sum is cut to three decimals, so differences far below that, such as those from adding
// doubles in another order, seldom show in the text. A sum of 36.4546875 over one row reads "1
// rows, sum 36.455".
std::string Signature(int rows, double sum)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d rows, sum %.3f", rows, sum);
    return text;
}

// Quantities are held as text, so thousands separators and outer blanks are taken out before
// conversion: "1,234.5" counts as 1234.5. Text that is empty or is no number adds 0.
double QuantitySum(const TCalGSheet &model)
{
    double sum = 0;
    for (const TSbtItem *item : model.Items)
        sum += QString(item->Sryo).remove(u',').trimmed().toDouble();
    return sum;
}

// A sheet read, with every item compiled and evaluated, as the first show has it.
struct TOpened
{
    explicit TOpened(TMyDb &db)
        : tables(db)
    {
        model.Load(tables.Body(), kSheet);
        model.Recalculate();
    }
    std::string Result() const { return Signature(int(model.Items.size()), QuantitySum(model)); }
    // The order of these members matters: the tables are open and the sheet and cycle exist before
    // the model, which is constructed on the latter two. Destruction runs the other way, so the
    // model goes before what it was given.
    TTables tables;
    TFormulaSheet sheet;
    TRecalcCycle cycle;
    TCalGSheet model{sheet, cycle};
};

// Opening: the rows read and every item compiled and evaluated.
void ModelOpen(benchmark::State &state, const std::string &name, TMyDb &db)
{
    // The TOpened object lives for one pass, so opening the tables, loading, recalculating, adding
    // up the quantities and closing again are all inside the measured time.
    for (auto _ : state) {
        TOpened opened(db);
        zqbench::NoteResult(name, opened.Result());
    }
}

// Storing the opened sheet again.
void ModelStore(benchmark::State &state, const std::string &name, TMyDb &db)
{
    // Opened ahead of the loop, so loading and compiling are not timed. Each pass stores the same
    // unchanged model.
    TOpened opened(db);
    for (auto _ : state)
        opened.model.Store(db, opened.tables.Body());
    zqbench::NoteResult(name, opened.Result());
}

// The peer: a plain connection to the same database, the work tables by their names.
class TPeer
{
public:
    TPeer(TMyDb &db, const TDbAlias &alias, const QString &connection)
        : m_name(connection)
    {
        // Opened just to learn the work tables' names, so the peer's SQL addresses the same tables
        // as the model without spelling the names itself. It is closed again when the constructor
        // ends.
        TTables t(db);
        m_tree = t.tree.TableName();
        m_calc = t.calc.TableName();
        m_sheets = t.sheets.TableName();
        const bool server = alias.Type != kDriverSQLite;
        QSqlDatabase c = QSqlDatabase::addDatabase(
            server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
        if (server) {
            c.setHostName(Env("ZQ_TEST_PG_HOST"));
            c.setPort(Env("ZQ_TEST_PG_PORT").toInt());
            c.setUserName(Env("ZQ_TEST_PG_USER"));
            c.setDatabaseName(Env("ZQ_TEST_PG_DB"));
        } else {
            c.setDatabaseName(QDir(alias.Path).filePath(alias.Database));
        }
        c.open();
        // The table names go into the peer's SQL without a schema, so on the server this session's
        // search path has to point at the schema the model's connection was given as its owner.
        if (server && !db.Owner.isEmpty())
            QSqlQuery(c).exec(QStringLiteral("SET search_path TO ") + db.Owner);
    }
    // Qt wants no handle or query of a connection left when it is removed. That is why the class
    // keeps the name instead of a QSqlDatabase member, and Db hands out a handle for the caller's
    // scope.
    ~TPeer() { QSqlDatabase::removeDatabase(m_name); }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name); }
    QString m_name, m_tree, m_calc, m_sheets;
};

// Reads the sheet row, the node's children and every item row with its body.
void PeerOpen(benchmark::State &state, const std::string &name, TPeer &peer)
{
    QSqlDatabase c = peer.Db();
    for (auto _ : state) {
        // The three reads share one transaction, and the queries are made anew in every pass, so
        // preparing them is part of the time.
        c.transaction();
        QSqlQuery sheet(c);
        sheet.prepare(QStringLiteral("SELECT * FROM %1 WHERE SUMLISTNO = ?").arg(peer.m_sheets));
        sheet.addBindValue(kSheet);
        sheet.exec();
        while (sheet.next())
            benchmark::DoNotOptimize(sheet.value(0));
        QSqlQuery tree(c);
        // Forward only spares Qt from caching rows for moving backwards; the loop below walks the
        // result once.
        tree.setForwardOnly(true);
        tree.prepare(QStringLiteral("SELECT * FROM %1 WHERE TREELEVEL = 4 AND PARENTNO = ? "
                                    "ORDER BY TREEORDER")
                         .arg(peer.m_tree));
        tree.addBindValue(kNode);
        tree.exec();
        int rows = 0;
        while (tree.next())
            ++rows;
        QSqlQuery calc(c);
        calc.setForwardOnly(true);
        calc.prepare(QStringLiteral("SELECT * FROM %1 WHERE SUMLISTNO = ? ORDER BY CALCLISTORDER")
                         .arg(peer.m_calc));
        calc.addBindValue(kSheet);
        calc.exec();
        double sum = 0;
        // The number and the formula text are fetched from each row, and the text is passed to
        // DoNotOptimize so that reading it cannot be dropped as unused work.
        while (calc.next()) {
            sum += calc.value(QStringLiteral("CALCLISTNUM1")).toDouble();
            benchmark::DoNotOptimize(calc.value(QStringLiteral("CALCLISTSANSIKI")).toString());
        }
        c.commit();
        zqbench::NoteResult(name, Signature(rows, sum));
    }
}

// Writes every tree and item row back, as the model's store does, in one transaction.
void PeerStore(benchmark::State &state, const std::string &name, TPeer &peer)
{
    QSqlDatabase c = peer.Db();
    // The values to write are read once, before timing, into memory keyed by CALCLISTNO. The inner
    // block ends the reading query before the first write transaction begins.
    std::vector<std::pair<qint32, QVariantList>> rows;
    {
        QSqlQuery q(c);
        q.exec(QStringLiteral("SELECT CALCLISTNO, CALCLISTORDER, CALCLISTNUM1, CALCLISTSANSIKI "
                              "FROM %1 WHERE SUMLISTNO = %2")
                   .arg(peer.m_calc)
                   .arg(kSheet));
        while (q.next())
            rows.push_back({q.value(0).toInt(), {q.value(1), q.value(2), q.value(3)}});
    }
    double sum = 0;
    for (auto _ : state) {
        c.transaction();
        // Storing works by mark and sweep: the sheet's rows get DELCOUNT -1, each row written
        // again is set back to 0, and whatever still has -1 at the end is deleted. As every row
        // read is written back, the final delete finds none of them.
        QSqlQuery mark(c);
        mark.prepare(
            QStringLiteral("UPDATE %1 SET DELCOUNT = -1 WHERE SUMLISTNO = ?").arg(peer.m_calc));
        mark.addBindValue(kSheet);
        mark.exec();
        // Both updates are prepared once per pass and rebound for each row, so the statement text
        // is not parsed again for every item.
        QSqlQuery tree(c);
        tree.prepare(QStringLiteral("UPDATE %1 SET SENTAKUSIGN = ?, MSYOTANI = ? WHERE TREENO = ?")
                         .arg(peer.m_tree));
        QSqlQuery row(c);
        row.prepare(QStringLiteral("UPDATE %1 SET DELCOUNT = 0, CALCLISTNUM1 = ?, "
                                   "CALCLISTNUM2 = ?, CALCLISTSANSIKI = ? WHERE CALCLISTNO = ?")
                        .arg(peer.m_calc));
        // Reset in every pass, so that the noted sum covers one pass and not the total of all of
        // them.
        sum = 0;
        for (const auto &[no, values] : rows) {
            tree.addBindValue(1);
            tree.addBindValue(QStringLiteral("m3"));
            tree.addBindValue(values[0]);
            tree.exec();
            row.addBindValue(values[1]);
            row.addBindValue(values[1]);
            row.addBindValue(values[2]);
            row.addBindValue(no);
            row.exec();
            sum += values[1].toDouble();
        }
        QSqlQuery drop(c);
        drop.prepare(QStringLiteral("DELETE FROM %1 WHERE SUMLISTNO = ? AND DELCOUNT = -1")
                         .arg(peer.m_calc));
        drop.addBindValue(kSheet);
        drop.exec();
        c.commit();
    }
    zqbench::NoteResult(name, Signature(int(rows.size()), sum));
}

// One database of each size on a back end, with the model's and the peer's benchmarks.
struct TBackend
{
    std::string Name;
    TDbAlias Alias;
    QString Owner;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The configuration folder is redirected into the temporary directory before the application
    // object and before WriteDbAlias, so the benchmark's aliases stay apart from the user's own
    // settings. The directory object is declared first and thus removed last, after the
    // connections have gone.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);

    std::vector<TBackend> backends;
    TBackend lite{"SQLite", {}, {}};
    lite.Alias.Name = QStringLiteral("ZQBENCH_CALG");
    lite.Alias.Type = kDriverSQLite;
    lite.Alias.Path = home.filePath(QStringLiteral("db"));
    QDir().mkpath(lite.Alias.Path);
    backends.push_back(lite);
    // The server runs need both a host and a database name; with either one missing, the SQLite
    // runs stand alone.
    if (!Env("ZQ_TEST_PG_HOST").isEmpty() && !Env("ZQ_TEST_PG_DB").isEmpty()) {
        TBackend pg{"PostgreSQL", {}, {}};
        pg.Alias.Name = QStringLiteral("ZQBENCH_CALG_PG");
        pg.Alias.Type = kDriverPostgreSQL;
        pg.Alias.Server = Env("ZQ_TEST_PG_HOST");
        pg.Alias.Port = Env("ZQ_TEST_PG_PORT").toInt();
        pg.Alias.Database = Env("ZQ_TEST_PG_DB");
        backends.push_back(pg);
    }

    std::vector<std::unique_ptr<TMyDb>> dbs;
    std::vector<std::unique_ptr<TPeer>> peers;
    std::vector<zqbench::Ratio> ratios;
    for (TBackend &b : backends) {
        for (int items : {100, 1000}) {
            TDbAlias alias = b.Alias;
            // The size becomes part of the alias name, as in ZQBENCH_CALG100 and ZQBENCH_CALG1000,
            // so the two aliases do not overwrite each other. SQLite also gets a file per size,
            // while on PostgreSQL the schema below keeps the sizes apart.
            alias.Name += QString::number(items);
            if (alias.Type == kDriverSQLite)
                alias.Database = QStringLiteral("calg%1.db").arg(items);
            WriteDbAlias(alias);
            // The process number keeps runs on the same server from sharing a schema: process 4242
            // with 100 items uses zqcalg_4242_100. SQLite has its own files and needs no owner.
            const QString owner = b.Name == "SQLite" ? QString()
                                                     : QStringLiteral("zqcalg_%1_%2")
                                                           .arg(QCoreApplication::applicationPid())
                                                           .arg(items);
            auto db = std::make_unique<TMyDb>();
            if (!owner.isEmpty()) {
                // The schema is created through a connection without an owner, because the one
                // that follows names the schema as its owner. The inner scope ends the
                // administrative object before that connection is made.
                TMyDb admin;
                admin.Connect(alias.Name, QString(), Env("ZQ_TEST_PG_USER"),
                              Env("ZQ_TEST_PG_PASSWORD"), false);
                admin.Run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + owner);
            }
            db->Connect(alias.Name, owner, Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"),
                        false);
            BuildSheet(*db, items);
            peers.push_back(std::make_unique<TPeer>(
                *db, alias,
                QStringLiteral("peer_%1_%2").arg(QString::fromStdString(b.Name)).arg(items)));
            // The benchmarks run later, inside RunWithRatios, so they capture plain pointers.
            // These stay valid when the vectors grow or the database is moved into its vector, as
            // the owned objects themselves do not move, and both vectors live to the end of main.
            TMyDb *d = db.get();
            TPeer *p = peers.back().get();
            const std::string at = "/" + b.Name + "/" + std::to_string(items);
            // The iteration count is fixed, 3 for the large sheet and 10 for the small one, so the
            // library does not pick one from the measured time. The inner lambda copies the name
            // and the function, since it outlives this call.
            auto reg = [items](const std::string &name, auto fn) {
                benchmark::RegisterBenchmark(name.c_str(),
                                             [=](benchmark::State &s) { fn(s, name); })
                    ->Iterations(items == 1000 ? 3 : 10)
                    ->Unit(benchmark::kMillisecond);
            };
            reg("Open" + at + "/Model",
                [d](benchmark::State &s, const std::string &n) { ModelOpen(s, n, *d); });
            reg("Open" + at + "/QtSql",
                [p](benchmark::State &s, const std::string &n) { PeerOpen(s, n, *p); });
            reg("Store" + at + "/Model",
                [d](benchmark::State &s, const std::string &n) { ModelStore(s, n, *d); });
            reg("Store" + at + "/QtSql",
                [p](benchmark::State &s, const std::string &n) { PeerStore(s, n, *p); });
            for (const char *step : {"Open", "Store"}) {
                const std::string base = std::string(step) + at;
                ratios.push_back({base + "/Model", base + "/QtSql", true, true});
            }
            dbs.push_back(std::move(db));
        }
        // The growth ratios set each side against itself, for example Open/SQLite/1000/Model over
        // Open/SQLite/100/Model. The names must be put together exactly as at registration, size
        // before side.
        for (const char *step : {"Open", "Store"})
            for (const char *side : {"Model", "QtSql"}) {
                const std::string name = std::string(step) + "/" + b.Name;
                ratios.push_back({name + "/1000/" + side, name + "/100/" + side, false, true});
            }
    }
    return zqbench::RunWithRatios(argc, argv, [&](const auto &) { return ratios; });
}
