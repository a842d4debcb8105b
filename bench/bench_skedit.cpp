// The quantity summary table (数量集計表作成) built for the tree benchmark's generated designs of
// 2 000 and 20 000 nodes in the sample database's work on SQLite, beside reading the same item
// rows and the unit of each item's first quantity class in force through SQLite's C API. Both
// sides note every item's number and class unit, and a ratio stands only where they agree; the
// growth ratio shows the cost growing with the size of the design.
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "summaries/quantityclasses/SkEdit.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace zq;

namespace {

// Expanded, shown and tallied.
const QString kItemFlag = QStringLiteral("000001101").leftJustified(32, u'0');
const char *const kLevelCodes[] = {"A1000", "B1000", "C1100", "D1110"};
constexpr int kItemCodes = 50;

QString ItemCode(qint32 no)
{
    return QStringLiteral("E%1").arg(no % kItemCodes, 4, 10, QLatin1Char('0'));
}

// The sample database's work with a generated tree; every item code has a heading, two classes
// and an expired version of the first in the quantity-class master.
struct TDesign
{
    QTemporaryDir folder;
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
    QString file, treeTable;
    int count = 0;

    explicit TDesign(const std::array<int, 5> &fan)
    {
        zqbench::PrepareSampleDatabase(db, folder.path());
        file = folder.filePath(QStringLiteral("zq.db"));
        TTblTRW tree(&db);
        zqbench::OpenEmptied(db, {&tree});
        treeTable = tree.TableName();
        TTblSKM classes(&db);
        classes.Open();
        TMyTransaction tx(db);
        count = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
            zqbench::BeginTreeRow(tree, no, level, parent, order, kItemFlag);
            tree.SetString(trwMSYOCODE,
                           level == 4 ? ItemCode(no) : QLatin1String(kLevelCodes[level]));
            tree.SetString(trwMSYOTANI, level == 4 ? QStringLiteral("m3") : QStringLiteral("式"));
            tree.SetFloat(trwKONKCALCNUM, 12.5L + no % 97 + (no % 8) / 8.0L);
            tree.Post();
        });
        for (int c = 0; c < kItemCodes; ++c) {
            const struct
            {
                const char *order, *start, *quit, *unit, *text;
            } rows[] = {{"000001000000", "20000101", "20991231", "", "見出し"},
                        {"000001000010", "20000101", "20191231", "m2", "旧区分"},
                        {"000001000010", "20200101", "20991231", "m3", "区分A"},
                        {"000001000020", "20000101", "20991231", "t", "区分B"}};
            for (const auto &r : rows) {
                classes.Append();
                const QVariantList v{QStringLiteral("B1000"),
                                     QStringLiteral("C1100"),
                                     QStringLiteral("D1110"),
                                     ItemCode(c),
                                     QLatin1String(r.order),
                                     0,
                                     QLatin1String(r.start),
                                     QLatin1String(r.quit),
                                     QString(),
                                     QString::fromUtf8(r.unit),
                                     1,
                                     QString::fromUtf8(r.text)};
                for (int i = 0; i < v.size(); ++i)
                    classes.SetVariant(i, v[i]);
                classes.Post();
            }
        }
        tx.Commit();
        tree.Close();
        classes.Close();
        db.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        disp = std::make_unique<TVstDisp>(nodes, db);
        db.OpenDesignTree(*disp, false);
    }
};

void Build(benchmark::State &state, const std::string &name, TDesign &d)
{
    for (auto _ : state) {
        TVstNodes pane;
        TSkEditModel model(d.db, pane);
        model.Load(*d.disp);
        state.PauseTiming();
        zqbench::LineDigest digest;
        for (const auto &row : model.Rows)
            if (row->IsItem())
                digest.Add(QStringLiteral("%1|%2|\n").arg(row->TreeNo).arg(row->Cell(skcUnit)));
        zqbench::NoteResult(name, digest.Text("rows"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The tallied items and the unit of each one's first class in force at the design's date.
void BuildPeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    const QString query =
        QStringLiteral(
            "SELECT t.TREENO, (SELECT m.SUKBTANI FROM SURKBNMST m WHERE m.SUKBKOJI = 'B1000' AND "
            "m.SUKBKOSY = 'C1100' AND m.SUKBSYUB = 'D1110' AND m.SUKBCODE = t.MSYOCODE AND "
            "m.STARTYMD <= '20240401' AND m.QUITYMD >= '20240401' ORDER BY m.SUKBORDER, "
            "m.SUKBEDAB, m.STARTYMD LIMIT 1) FROM %1 t WHERE t.TREELEVEL = 4 AND "
            "t.DELCOUNT = 0 AND t.SENTAKUSIGN = 1 AND substr(t.FLAG, 9, 1) = '1' ORDER BY "
            "t.TREENO")
            .arg(d.treeTable);
    for (auto _ : state) {
        const std::string rows = peer.Texts(query);
        state.PauseTiming();
        if (rows.empty())
            state.SkipWithError(peer.Error().c_str());
        zqbench::NoteResult(name, rows);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

} // namespace

int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    ApplyBuiltInDefaults(GlobalSettings, {});
    TDesign small(zqbench::kSmallDesign);
    TDesign large(zqbench::kLargeDesign);
    zqbench::RegisterFixtureBenches<TDesign>({
        {"SkEdit/2k", Build, &small},
        {"SkEdit/20k", Build, &large},
        {"SkEdit/20k/SqliteRead", BuildPeer, &large},
    });
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"SkEdit/20k", "SkEdit/20k/SqliteRead"},
            {"SkEdit/20k", "SkEdit/2k", false},
        };
    });
}
