// A design's work-breakdown tree loaded from the work tables into the tree with no window: 2 000
// and 20 000 nodes (one sheet per 種別 and 細別), on SQLite; the ratio shows the cost growing
// with the size.
#include "BenchRatios.h"
#include "controls/VstNodes.h"
#include "database/DbAlias.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/VstDisp.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zq;

namespace {

const QString kWork = QStringLiteral("0001");

// Levels 0-4 with the given number of children per node at each level.
int FillWork(TDbZQ &db, const std::array<int, 5> &fan)
{
    TTblTRW tree(&db);
    tree.DeclareWork(kWork);
    tree.CreateWork();
    TTblSLW sheets(&db);
    sheets.DeclareWork(kWork);
    sheets.CreateWork();
    tree.Open();
    sheets.Open();
    TMyTransaction tx(db);
    qint32 next = 0;
    qint32 sheetNo = 0;
    std::vector<qint32> parents{0};
    for (int level = 0; level <= 4; ++level) {
        std::vector<qint32> made;
        for (qint32 parent : parents)
            for (int i = 0; i < fan[size_t(level)]; ++i) {
                tree.Append();
                tree.SetInteger(trwTREENO, ++next);
                tree.SetSmallint(trwTREELEVEL, qint16(level));
                tree.SetInteger(trwPARENTNO, parent);
                tree.SetInteger(trwTREEORDER, i);
                tree.SetInteger(trwRENKEICODE, 0);
                tree.SetInteger(trwDELCOUNT, 0);
                tree.SetSmallint(trwSENTAKUSIGN, 1);
                tree.SetString(trwMSYONAME, QStringLiteral("掘削工 %1").arg(next));
                tree.SetString(trwFLAG, QStringLiteral("000001110"));
                tree.Post();
                made.push_back(next);
                if (level < 3)
                    continue;
                sheets.Append();
                sheets.SetInteger(slwSUMLISTNO, ++sheetNo);
                sheets.SetSmallint(slwCONNECTFLAG, 0);
                sheets.SetInteger(slwTREENO, next);
                sheets.SetInteger(slwSUMLISTORDER, 0);
                sheets.SetInteger(slwRENKEICODE, 0);
                sheets.SetInteger(slwDELCOUNT, 0);
                sheets.SetString(slwSUMLISTKUBN, SheetKindCode(level == 3 ? 0x431000 : 0x441000));
                sheets.SetString(slwLISTNAME, QStringLiteral("計算書"));
                sheets.Post();
            }
        parents = std::move(made);
    }
    tx.Commit();
    tree.Close();
    sheets.Close();
    return next;
}

void LoadTree(benchmark::State &state, const QString &alias, std::array<int, 5> fan)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    db.TMyDb::Connect(alias, QString(), QString(), QString(), false);
    const int count = FillWork(db, fan);
    for (auto _ : state) {
        TVstNodes nodes;
        TVstDisp disp(nodes, db);
        auto root = NewTrObj(-1);
        disp.InsertRoot(std::move(root));
        TDbTblTool tool(&db);
        tool.SetWorkNo(kWork);
        disp.LoadChildren(nodes.GetFirst(), tool);
        if (nodes.GetTotalCount() != count + 1)
            state.SkipWithError("nodes lost");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const auto alias = [&](const QString &file) {
        TDbAlias lite;
        lite.Name = QStringLiteral("ZQBENCH_") + file;
        lite.Type = kDriverSQLite;
        lite.Path = home.filePath(QStringLiteral("db"));
        lite.Database = file + QStringLiteral(".db");
        WriteDbAlias(lite);
        return lite.Name;
    };
    const QString small = alias(QStringLiteral("T2K"));
    const QString large = alias(QStringLiteral("T20K"));
    // 2 × 4 × 10 × 10 × 24 = 19 200 items under 890 upper nodes; a tenth of that for the small.
    benchmark::RegisterBenchmark("LoadTree/2k", [&](benchmark::State &s) {
        LoadTree(s, small, {1, 2, 5, 10, 18});
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadTree/20k", [&](benchmark::State &s) {
        LoadTree(s, large, {2, 4, 10, 10, 24});
    })->Unit(benchmark::kMillisecond);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{{"LoadTree/20k", "LoadTree/2k"}};
    });
}
