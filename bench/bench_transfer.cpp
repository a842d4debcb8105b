// The summaries on the tree benchmark's generated designs of 2 000 and 20 000 nodes, put into the
// sample database's work on SQLite:
// - the quantity transfer (数量転記処理) of an initial design over the whole tree, beside the same
//   update of the design quantities as one SQL statement run through SQLite's C API;
// - a recalculation of mode 1 with a 体積数量集計表 on every 細別 (two calculation sheets each,
//   every third 体積数量調書 deducted), beside the same totals as one SQL GROUP BY.
// Both sides of a pair note what they computed (every row's design quantity, every summary's
// total) and a ratio stands only where they agree; the growth ratios show the cost growing with
// the size of the design.
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "database/NativeSql.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"
#include "summaries/ReCalc.h"
#include "summaries/TenkiMdl.h"
#include "summaries/ui/FrmSumX.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace zq;

namespace {

// Expanded, shown and tallied.
const QString kItemFlag = QStringLiteral("000001101").leftJustified(32, u'0');

// A sheet of Kind with its quantity, the Order-th of its node.
void AppendQuantitySheet(TTblSLW &sheets, qint32 no, qint32 treeNo, int order, int kind,
                         Extended quantity, bool deducted)
{
    sheets.Append();
    sheets.SetInteger(slwSUMLISTNO, no);
    sheets.SetSmallint(slwCONNECTFLAG, 0);
    sheets.SetInteger(slwTREENO, treeNo);
    sheets.SetInteger(slwSUMLISTORDER, order);
    sheets.SetInteger(slwRENKEICODE, 0);
    sheets.SetInteger(slwDELCOUNT, 0);
    sheets.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
    sheets.SetString(slwLISTNAME, SheetKindName(kind, 0xFFFF00));
    sheets.SetFloat(slwSUMLISTNUM1, quantity);
    sheets.SetSmallint(slwSUMLISTKOJO, deducted ? 1 : 0);
    sheets.Post();
}

// The sample database's work with its tree replaced by a generated one; every item has its
// calculated quantity, and every 細別 two calculation sheets and a 体積数量集計表.
struct TDesign
{
    QTemporaryDir folder;
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
    QString file, treeTable, sheetTable;
    int count = 0;

    explicit TDesign(const std::array<int, 5> &fan)
    {
        zqbench::PrepareSampleDatabase(db, folder.path());
        file = folder.filePath(QStringLiteral("zq.db"));
        TTblTRW tree(&db);
        TTblSLW sheets(&db);
        for (TDesignWorkTbl *t : std::initializer_list<TDesignWorkTbl *>{&tree, &sheets}) {
            t->DeclareWork(db.WorkId());
            t->Open();
            db.Run(QStringLiteral("DELETE FROM %1").arg(t->TableName()));
        }
        treeTable = tree.TableName();
        sheetTable = sheets.TableName();
        TMyTransaction tx(db);
        qint32 sheetNo = 0;
        count = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
            zqbench::BeginTreeRow(tree, no, level, parent, order, kItemFlag);
            tree.SetString(trwMSYOTANI, level == 4 ? QStringLiteral("m3") : QStringLiteral("式"));
            tree.SetFloat(trwKONKCALCNUM, 12.5L + no % 97 + (no % 8) / 8.0L);
            tree.Post();
            if (level < 4)
                return;
            AppendQuantitySheet(sheets, ++sheetNo, no, 0, skAvgSectionVolume,
                                100 + no % 53 + (no % 4) / 4.0L, false);
            AppendQuantitySheet(sheets, ++sheetNo, no, 1, skVolumeRecord, 2.5L + no % 5,
                                no % 3 == 0);
            AppendQuantitySheet(sheets, ++sheetNo, no, 2, skVolumeTally, 0, false);
        });
        tx.Commit();
        tree.Close();
        sheets.Close();
        db.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        disp = std::make_unique<TVstDisp>(nodes, db);
        db.OpenDesignTree(*disp, false);
    }

    // Rows of Sql's two columns, the second with three decimals, as a count and a digest.
    std::string Rows(const QString &sql)
    {
        zqbench::LineDigest digest;
        db.RunRows(sql, {}, [&](const TSqlRow &row) {
            digest.Add(QStringLiteral("%1|%2\n")
                           .arg(row.Value(0).toLongLong())
                           .arg(row.Value(1).toDouble(), 0, 'f', 3));
        });
        return digest.Text("rows");
    }
    std::string DesignQuantities()
    {
        return Rows(
            QStringLiteral("SELECT TREENO, KONKPLANNUM FROM %1 ORDER BY TREENO").arg(treeTable));
    }
    std::string SummaryTotals()
    {
        return Rows(QStringLiteral("SELECT TREENO, SUMLISTNUM1 FROM %1 WHERE SUMLISTKUBN = '%2' "
                                   "ORDER BY TREENO")
                        .arg(sheetTable, SheetKindCode(skVolumeTally)));
    }
    void ClearDesignQuantities()
    {
        db.Run(QStringLiteral("UPDATE %1 SET KONKPLANNUM = 0").arg(treeTable));
    }
};

void Transfer(benchmark::State &state, const std::string &name, TDesign &d)
{
    TNoTransferProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        d.ClearDesignQuantities();
        state.ResumeTiming();
        TransferQuantities(d.db, *d.disp, progress);
        state.PauseTiming();
        zqbench::NoteResult(name, d.DesignQuantities());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The same initial-design update: the calculated quantity of every live, picked-up and tallied
// item of levels 1 to 4 becomes its design quantity (no item of the design converts its unit).
void TransferPeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    const QString update = QStringLiteral("UPDATE %1 SET KONKPLANNUM = KONKCALCNUM WHERE "
                                          "DELCOUNT = 0 AND SENTAKUSIGN = 1 AND "
                                          "substr(FLAG, 9, 1) = '1' AND TREELEVEL BETWEEN 1 AND 4")
                               .arg(d.treeTable);
    for (auto _ : state) {
        state.PauseTiming();
        d.ClearDesignQuantities();
        state.ResumeTiming();
        if (!peer.Exec(update))
            state.SkipWithError(peer.Error().c_str());
        state.PauseTiming();
        zqbench::NoteResult(name, d.DesignQuantities());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

struct TSilentProgress : IReCalcProgress
{
    int position = 0;
    void SetMessage(const QString &) override {}
    void SetPosition(int p) override { position = p; }
    int Position() const override { return position; }
    void ProcessMessages() override {}
};

void Recalc(benchmark::State &state, const std::string &name, TDesign &d)
{
    TSheetEditorFactory editors;
    RegisterSumXEditors(editors, d.db);
    TSilentProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        d.db.Run(QStringLiteral("UPDATE %1 SET SUMLISTNUM1 = 0 WHERE SUMLISTKUBN = '%2'")
                     .arg(d.sheetTable, SheetKindCode(skVolumeTally)));
        state.ResumeTiming();
        TReCalcRun run(d.db, editors);
        run.Setup(d.disp.get(), nullptr, 1, nullptr, false);
        run.Run(progress);
        state.PauseTiming();
        zqbench::NoteResult(name, d.SummaryTotals());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The same totals: each node's live calculation sheets outside the unit-price group, a deducted
// one counting negatively.
void RecalcPeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    const QString query =
        QStringLiteral("SELECT TREENO, SUM(CASE WHEN SUMLISTKOJO = 1 THEN -SUMLISTNUM1 ELSE "
                       "SUMLISTNUM1 END) FROM %1 WHERE CONNECTFLAG = 0 AND DELCOUNT = 0 AND "
                       "SUMLISTKUBN IN ('%2', '%3') GROUP BY TREENO ORDER BY TREENO")
            .arg(d.sheetTable, SheetKindCode(skAvgSectionVolume), SheetKindCode(skVolumeRecord));
    for (auto _ : state) {
        const std::string totals = peer.Rows(query);
        state.PauseTiming();
        if (totals.empty())
            state.SkipWithError(peer.Error().c_str());
        zqbench::NoteResult(name, totals);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and the registered database stay in the run's own folder.
    const zqbench::BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    ApplyBuiltInDefaults(GlobalSettings, {});
    TDesign small(zqbench::kSmallDesign);
    TDesign large(zqbench::kLargeDesign);
    zqbench::RegisterFixtureBenches<TDesign>({
        {"Transfer/2k", Transfer, &small},
        {"Transfer/20k", Transfer, &large},
        {"Transfer/20k/SqliteUpdate", TransferPeer, &large},
        {"Recalc/2k", Recalc, &small},
        {"Recalc/20k", Recalc, &large},
        {"Recalc/20k/SqliteGroupBy", RecalcPeer, &large},
    });
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"Transfer/20k", "Transfer/20k/SqliteUpdate"},
            {"Transfer/20k", "Transfer/2k", false},
            {"Recalc/20k", "Recalc/20k/SqliteGroupBy"},
            {"Recalc/20k", "Recalc/2k", false},
        };
    });
}
