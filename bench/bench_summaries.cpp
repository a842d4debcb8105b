// The 設計数量総括表 of a generated design of 2 000 and of 20 000 nodes, built and stored without a
// window (rows walked from the tree, rounded, laid out on the sheet, pages counted, units,
// roundings and page counts written back), and the 元設計数量総括表 built, with 計算数量転記 over
// all its rows, and stored, each beside the same rows selected in tree order and rounded by one
// SQL statement through SQLite's C API. Both sides note the names and shown
// current quantities of their rows, and a ratio stands only where they agree; the growth ratio
// shows the cost growing with the size.
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchWorkRows.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "summaries/SumA.h"
#include "summaries/SumM.h"

#include <QCoreApplication>
#include <sqlite3.h>

using namespace zq;

namespace {

// Every node rounds half-up at two decimals.
QString Rounding(qint16 level)
{
    // The node carries nothing but its level, because the text depends only on that level and on
    // the settings in m. InitMarume has to run first: it fills m with the design summary's values,
    // and the two assignments to A then replace the ones the benchmark fixes.
    TMarume m;
    InitMarume(skDesignSummary, m);
    m.A.Kind = 1;
    m.A.Digits = 2;
    TTrObj node;
    node.TrLvl = level;
    QString text;
    WriteTrMarume(&node, m, text);
    return text;
}

// The work's tree replaced by levels 0-4 with the given number of children per node; every
// node picked up and tallied, with a calculated quantity of seven decimals. The design summary
// stands on the level-0 node. The number of nodes that give rows (levels 2 to 4).
int FillWork(TDbZQ &db, const std::array<int, 5> &fan)
{
    // The work's id is the suffix of its table names, and the peer builds the same name for its
    // query. Clearing the tree and sheet 900000 first lets this function run repeatedly on one
    // database without leaving rows from the previous size.
    db.Run(QStringLiteral("DELETE FROM TREEDAT") + db.WorkId());
    db.Run(QStringLiteral("DELETE FROM SUMLISTDAT%1 WHERE SUMLISTNO = 900000").arg(db.WorkId()));
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    // One transaction covers every insert, and the peer's separate connection sees the new tree
    // only once it is committed.
    TMyTransaction tx(db);
    qint32 next = 0;
    // Parent number 0 stands above the level-0 node, and the peer's query starts from the same
    // PARENTNO = 0.
    std::vector<qint32> parents{0};
    for (int level = 0; level <= 4; ++level) {
        std::vector<qint32> made;
        // Made once per level, since all nodes of a level share the same text.
        const QString rounding = Rounding(qint16(level));
        for (qint32 parent : parents)
            for (int i = 0; i < fan[size_t(level)]; ++i) {
                tree->Append();
                // Numbers run level by level, not in tree order. In the small design nodes 4 to 13
                // are level 2, and the first child of node 4 is node 14. The peer therefore can't
                // sort by TREENO.
                tree->SetInteger(trwTREENO, ++next);
                tree->SetSmallint(trwTREELEVEL, qint16(level));
                tree->SetInteger(trwPARENTNO, parent);
                // The order restarts at 0 under each parent, so it ranks siblings only.
                tree->SetInteger(trwTREEORDER, i);
                tree->SetInteger(trwRENKEICODE, 0);
                tree->SetInteger(trwDELCOUNT, 0);
                tree->SetSmallint(trwSENTAKUSIGN, 1);
                tree->SetString(trwMSYONAME, QStringLiteral("掘削工 %1").arg(next));
                tree->SetString(trwMSYOTANI, QStringLiteral("m3"));
                tree->SetString(trwTREEMARUME, rounding);
                // The seven decimals make the rounding matter: node 5 gets 0.6172835 and must show
                // 0.62. The remainder keeps values at or below 9972 × 0.1234567 = 1231.1102124, so
                // only the large design passes one thousand.
                tree->SetFloat(trwKONKCALCNUM, Extended(next % 9973) * 0.1234567L);
                // The ninth character is the one the peer's substr(flag, 9, 1) tests for level-4
                // nodes.
                tree->SetString(trwFLAG, QStringLiteral("000001101"));
                tree->Post();
                made.push_back(next);
            }
        // The nodes just made become the parents of the next level, so each fan entry multiplies
        // the level before it.
        parents = std::move(made);
    }
    zqbench::AppendSheetRow(*sheets, 900000, 1, skDesignSummary, QStringLiteral("設計数量総括表"));
    tx.Commit();
    // Takes away the single level-0 node and the level-1 nodes, which number fan[1] only as long
    // as fan[0] is 1. Small design: 1913 - 1 - 2 = 1910, which is 10 + 100 + 1800.
    return next - 1 - fan[1];
}

// Adds one line per row, such as "掘削工 5|0.62". Both sides go through here so that the separators
// match; names and quantities must arrive already in the same form.
void Note(zqbench::LineDigest &digest, const QString &name, const QString &quantity)
{
    digest.Add(name + u'|' + quantity + u'\n');
}

// Times building and storing the summary over a tree that is loaded once, before the loop. Reading
// the result back for the digest happens with the timer paused.
void Summary(benchmark::State &state, const std::string &name, TDbZQ &db, int expected)
{
    TVstNodes tree;
    TVstDisp disp(tree, db);
    disp.InsertRoot(NewTrObj(-1));
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    disp.LoadChildren(tree.GetFirst(), tool);
    TLsObj sheet;
    // The same number as the sheet row that FillWork appended.
    sheet.LsNo = 900000;
    sheet.LsTyp = skDesignSummary;
    sheet.LsNam = QStringLiteral("設計数量総括表");
    size_t rows = 0;
    for (auto _ : state) {
        // Built anew in each iteration, so construction is measured together with Store. Its
        // destruction also falls in the measured time, because the timer resumes before the scope
        // ends.
        TSumAHidden summary(db, sheet, disp, nullptr);
        summary.Store(kPageCountRunKind);
        state.PauseTiming();
        rows = summary.Model.Rows.size();
        zqbench::LineDigest digest;
        // Ordered by level: entry 0 serves level 2, entry 1 level 3 and entry 2 level 4. The
        // lookup by level - 2 below relies on this order and on rows having no other level.
        const int nameCols[] = {summary.Model.Layout.Col(TSumARole::Kosy),
                                summary.Model.Layout.Col(TSumARole::Syub),
                                summary.Model.Layout.Col(TSumARole::Saib)};
        const int cur = summary.Model.Layout.Col(TSumARole::Cur);
        TSheet &work = *summary.Work;
        // Sheet rows count from 1 and the last one is included. RowIndex turns a sheet row into
        // its index in Model.Rows.
        for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row) {
            const int level = summary.Model.Rows[size_t(summary.Model.RowIndex(work, row))].Level;
            // Grouping commas and padding are stripped because SQL's printf writes neither:
            // "1,231.11" has to become "1231.11".
            Note(digest, work.GetCell(nameCols[level - 2], row, 2)->DisplayText(0),
                 work.GetCell(cur, row, 2)->DisplayText(0).trimmed().remove(u','));
        }
        zqbench::NoteResult(name, digest.Text("rows"));
        state.ResumeTiming();
    }
    // A summary that dropped rows would look faster than it is, so a count other than FillWork's
    // marks the run as failed.
    if (int(rows) != expected)
        state.SkipWithError("rows lost");
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

// The 元設計数量総括表: built, every row's design quantity taken from its calculated one, stored.
// Its rows note their names and shown design quantities.
void Original(benchmark::State &state, const std::string &name, TDbZQ &db, int expected)
{
    // The tree is loaded once here, while the model, its books and its rows are made afresh in
    // every iteration.
    TVstNodes tree;
    TVstDisp disp(tree, db);
    disp.InsertRoot(NewTrObj(-1));
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    disp.LoadChildren(tree.GetFirst(), tool);
    size_t rows = 0;
    for (auto _ : state) {
        TVstNodes pane;
        TSumMModel model(db, pane);
        model.Options = TSumMOptions::FromSettings();
        TBook workBook, footBook;
        TSheet &work = *model.Build(workBook, footBook, QStringLiteral("元設計数量総括表"), 0).Work;
        model.Load(tool, disp);
        model.Fill(work);
        // FillWork writes no design quantity, so the Plan column noted below depends on this step.
        // It must come after Fill and before Store. It is also why the peer's query over
        // calculated quantities can check this summary too.
        model.TransferRowQuantities(work);
        {
            // The inner scope ends the transaction before the timer pauses, so the commit counts
            // as part of storing.
            TMyTransaction transaction(db);
            model.Store(
                tool, work, 900000, SheetKindCode(skOriginalSummary), true, [](TXMLTag &) {},
                [](TXMLTag &) {});
            transaction.Commit();
        }
        state.PauseTiming();
        rows = model.Rows.size();
        zqbench::LineDigest digest;
        const int nameCols[] = {model.Layout.Col(TSumMRole::Kosy),
                                model.Layout.Col(TSumMRole::Syub),
                                model.Layout.Col(TSumMRole::Saib)};
        const int plan = model.Layout.Col(TSumMRole::Plan);
        for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row) {
            const int level = model.Rows[size_t(model.RowIndex(work, row))].Item.Level;
            Note(digest, work.GetCell(nameCols[level - 2], row, 2)->DisplayText(0),
                 work.GetCell(plan, row, 2)->DisplayText(0).trimmed().remove(u','));
        }
        zqbench::NoteResult(name, digest.Text("rows"));
        state.ResumeTiming();
    }
    if (int(rows) != expected)
        state.SkipWithError("rows lost");
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

// The peer: the picked-up nodes of levels 2 to 4 (items only when tallied) in tree order, with
// their current quantity rounded half-up at two decimals, from one statement.
void PeerSummary(benchmark::State &state, const std::string &name, const QString &file,
                 const QString &work)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QString table = QStringLiteral("TREEDAT") + work;
    // Each path is its parent's path plus a six-digit order, so sorting the text gives tree order:
    // a parent comes before its children, and 000009 before 000010. A node that is deleted or not
    // picked up ends its branch, as the join never reaches its children. The printf keeps two
    // decimals even for whole values.
    const QByteArray sql =
        QStringLiteral(
            "WITH RECURSIVE t(no, lvl, path, name, cur, flag) AS ("
            " SELECT TREENO, TREELEVEL, printf('%06d', TREEORDER), MSYONAME, KONKCALCNUM, FLAG"
            " FROM %1 WHERE TREELEVEL = 0 AND PARENTNO = 0 AND DELCOUNT = 0 AND SENTAKUSIGN = 1"
            " UNION ALL"
            " SELECT c.TREENO, c.TREELEVEL, t.path || printf('%06d', c.TREEORDER), c.MSYONAME,"
            " c.KONKCALCNUM, c.FLAG FROM %1 c JOIN t ON c.TREELEVEL = t.lvl + 1"
            " AND c.PARENTNO = t.no WHERE c.DELCOUNT = 0 AND c.SENTAKUSIGN = 1)"
            " SELECT name, printf('%.2f', round(cur, 2)) FROM t WHERE lvl BETWEEN 2 AND 4"
            " AND (lvl < 4 OR substr(flag, 9, 1) = '1') ORDER BY path")
            .arg(table)
            .toUtf8();
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        // Preparing inside the loop makes parsing and planning part of the peer's time.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        zqbench::LineDigest digest;
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // SQLite's text pointers last only until the next step or the finalize, so both
            // columns are converted to QString here.
            Note(digest,
                 QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                 QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
            ++rows;
        }
        sqlite3_finalize(stmt);
        state.PauseTiming();
        zqbench::NoteResult(name, digest.Text("rows"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    sqlite3_close(db);
}

} // namespace

// The registered lambdas hold references to locals of main, which stay alive because the
// benchmarks run inside the final return statement. Registration order matters as well: each
// SQLite benchmark reads the tree that the one before it left in the database.
int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    TDbZQ db;
    // Drops the last path component, leaving the folder: "/a/b.db" gives "/a".
    const QString folder = home.SqliteFile(QStringLiteral("sample")).section(u'/', 0, -2);
    zqbench::PrepareSampleDatabase(db, folder);
    const QString file = folder + QStringLiteral("/zq.db");
    const QString work = db.WorkId();
    // 1 × 2 × 5 × 10 × 18: 1 913 nodes; 1 × 4 × 10 × 20 × 24: 20 045.
    const std::array<int, 5> small{1, 2, 5, 10, 18}, large{1, 4, 10, 20, 24};
    // FillWork is evaluated as an argument, before the timed loop starts, and again each time the
    // library calls the lambda to settle the iteration count.
    benchmark::RegisterBenchmark("DesignSummary/2k", [&](benchmark::State &s) {
        Summary(s, "DesignSummary/2k", db, FillWork(db, small));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DesignSummary/2k/SQLite", [&](benchmark::State &s) {
        PeerSummary(s, "DesignSummary/2k/SQLite", file, work);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DesignSummary/20k", [&](benchmark::State &s) {
        Summary(s, "DesignSummary/20k", db, FillWork(db, large));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DesignSummary/20k/SQLite", [&](benchmark::State &s) {
        PeerSummary(s, "DesignSummary/20k/SQLite", file, work);
    })->Unit(benchmark::kMillisecond);
    // The small tree has to be filled again, since the 20k benchmark replaced it.
    benchmark::RegisterBenchmark("OriginalSummary/2k", [&](benchmark::State &s) {
        Original(s, "OriginalSummary/2k", db, FillWork(db, small));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OriginalSummary/2k/SQLite", [&](benchmark::State &s) {
        PeerSummary(s, "OriginalSummary/2k/SQLite", file, work);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OriginalSummary/20k", [&](benchmark::State &s) {
        Original(s, "OriginalSummary/20k", db, FillWork(db, large));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OriginalSummary/20k/SQLite", [&](benchmark::State &s) {
        PeerSummary(s, "OriginalSummary/20k/SQLite", file, work);
    })->Unit(benchmark::kMillisecond);
    // The entries with false set the large design against the small one, whose rows naturally
    // differ. With 20 040 rows against 1 910, a cost linear in the rows would give a ratio of
    // about 10.5.
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"DesignSummary/2k", "DesignSummary/2k/SQLite"},
            {"DesignSummary/20k", "DesignSummary/20k/SQLite"},
            {"DesignSummary/20k", "DesignSummary/2k", false},
            {"OriginalSummary/2k", "OriginalSummary/2k/SQLite"},
            {"OriginalSummary/20k", "OriginalSummary/20k/SQLite"},
            {"OriginalSummary/20k", "OriginalSummary/2k", false},
        };
    });
}
