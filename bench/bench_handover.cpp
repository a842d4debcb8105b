// Opening the input-support list on designs of 2 000 and 20 000 tree items, each level-4 item
// with a 代価表 of five elements, on SQLite: the rows gathered from the work tables and laid out
// on the list's sheet (BuildRows), beside filling a QStandardItemModel with the same texts and
// setting it under a QTableView (a view attached while the items go in repaints for each of
// them). Both sides note a digest of the texts they hold, and a ratio stands only where they
// agree; the growth ratio shows the cost growing with the size of the design.
#include "BenchDigest.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "handover/inputsupport/InpSupLstModel.h"
#include "handover/inputsupport/UISLCells.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>

using namespace zq;

namespace {

constexpr int kElements = 5;

QString TagText(const char *unit, const QString &code)
{
    TXMLTag doc;
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
    doc.WriteString(calc, QString::fromUtf8(unit), QStringLiteral("%unt"));
    if (!code.isEmpty())
        doc.WriteString(calc, code, QStringLiteral("%zcd"));
    return doc.GetTagText();
}

// Replaces the work's tree by levels 1-4 with the given fan-out below one design node; every
// level-4 item gets a 代価表 of five handed-over elements. Returns the number of tree items.
int FillDesign(TDbZQ &db, const std::array<int, 4> &fan)
{
    TTblTRW tree(&db);
    TTblSLW sheets(&db);
    TTblTLW lines(&db);
    zqbench::OpenEmptied(db, {&tree, &sheets, &lines});
    TMyTransaction tx(db);
    qint32 next = 1, sheetNo = 0, lineNo = 0;
    const QString itemFlag = QStringLiteral("000001101").leftJustified(32, u'0');
    const QString lineFlag = QStringLiteral("00000000000000000000001110").leftJustified(32, u'0');
    const auto node = [&](qint32 no, int level, qint32 parent, int order) {
        tree.Append();
        tree.SetInteger(trwTREENO, no);
        tree.SetSmallint(trwTREELEVEL, qint16(level));
        tree.SetInteger(trwPARENTNO, parent);
        tree.SetInteger(trwTREEORDER, order);
        tree.SetInteger(trwRENKEICODE, 0);
        tree.SetInteger(trwDELCOUNT, 0);
        tree.SetSmallint(trwSENTAKUSIGN, 1);
        tree.SetString(trwMSYONAME, QStringLiteral("掘削工 %1").arg(no));
        tree.SetString(trwMSYOTANI, QStringLiteral("m3"));
        tree.SetFloat(trwKONKCALCNUM, 12.5L + no);
        tree.SetString(trwFLAG, itemFlag);
        tree.Post();
    };
    node(1, 0, 0, 0);
    std::vector<qint32> parents{1};
    int items = 0;
    for (int level = 1; level <= 4; ++level) {
        std::vector<qint32> made;
        for (qint32 parent : parents)
            for (int i = 0; i < fan[size_t(level - 1)]; ++i) {
                node(++next, level, parent, i);
                made.push_back(next);
                ++items;
                if (level < 4)
                    continue;
                zqbench::AppendSheetRow(sheets, ++sheetNo, next, 0x4A1000,
                                        QStringLiteral("代価表"));
                for (int e = 0; e <= kElements; ++e) {
                    zqbench::BeginUnitRow(lines, ++lineNo, sheetNo, e,
                                          QStringLiteral("普通作業員 %1").arg(e));
                    lines.SetString(tlwTANSLISTSANSIKI,
                                    TagText("人", QStringLiteral("Z%1").arg(e)));
                    lines.SetFloat(tlwTANSLISTNUM1, 0.25L * e);
                    lines.SetString(tlwFLAG, lineFlag);
                    lines.Post();
                }
            }
        parents = std::move(made);
    }
    tx.Commit();
    return items;
}

// Gives the heap's free memory back to the system, so that each run touches fresh memory as a
// newly opened list does, rather than the pages that building the other design left behind.
void ColdHeap()
{
    malloc_trim(0);
}

// The texts the list holds, row by row, as a count and a digest.
class TTextSignature
{
public:
    void Row(const QStringList &texts) { m_digest.Add(texts.join(u'|') + u'\n'); }
    std::string Text() const { return m_digest.Text("rows"); }

private:
    zqbench::LineDigest m_digest;
};

// Both values of every data column of a sheet row.
QStringList SheetRow(TSheet &sheet, int row)
{
    QStringList texts;
    for (int c = 1; c <= kUISLCols; ++c) {
        const TCellObj *cell = sheet.StoredCell(c, row);
        texts << (cell ? cell->ValueText(0) : QString()) << (cell ? cell->ValueText(1) : QString());
    }
    return texts;
}

struct TDesign
{
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
    int items = 0;
    std::vector<QStringList> texts; // what the list showed, for the peer
};

std::unique_ptr<TDesign> MakeDesign(const QString &folder, const std::array<int, 4> &fan)
{
    auto d = std::make_unique<TDesign>();
    zqbench::PrepareSampleDatabase(d->db, folder);
    d->items = FillDesign(d->db, fan);
    d->disp = std::make_unique<TVstDisp>(d->nodes, d->db);
    d->db.OpenDesignTree(*d->disp, false);
    return d;
}

void OpenList(benchmark::State &state, const std::string &name, TDesign &d)
{
    const TUISLConfigObj config = TUISLConfigObj::FromOptions(GlobalSettings);
    const TUISLOptions options = TUISLOptions::FromOptions(GlobalSettings);
    size_t rows = 0;
    ColdHeap();
    for (auto _ : state) {
        TInpSupLstModel model(*d.disp, config, options);
        model.Load();
        const TUISLLayout layout = UISLLayout(model.Config, model.Design.RevisionCount);
        TBook workBook, footBook;
        TSheetHead head;
        const TSheetPair pair =
            BuildUISLSheet(workBook, footBook, layout, QStringLiteral("入力支援リスト"), &head);
        TUISLCellMaker maker(model.Config, layout, model.Design.RevisionCount,
                             model.Design.RenkeiKubn, model.Options);
        FillUISLRows(*pair.Work, layout, model.Rows, maker, true, nullptr);
        state.PauseTiming();
        rows = model.Rows.size();
        if (rows < size_t(d.items))
            state.SkipWithError("rows lost");
        TTextSignature sig;
        d.texts.clear();
        for (int r = layout.FirstDataRow(); r < layout.FirstDataRow() + int(rows); ++r) {
            d.texts.push_back(SheetRow(*pair.Work, r));
            sig.Row(d.texts.back());
        }
        zqbench::NoteResult(name, sig.Text());
        ColdHeap();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

// The peer: the same texts into a QStandardItemModel shown by a QTableView.
void PeerModel(benchmark::State &state, const std::string &name, const TDesign &d)
{
    ColdHeap();
    for (auto _ : state) {
        QStandardItemModel model(int(d.texts.size()), kUISLCols * 2);
        for (int r = 0; r < int(d.texts.size()); ++r)
            for (int c = 0; c < d.texts[size_t(r)].size(); ++c)
                model.setItem(r, c, new QStandardItem(d.texts[size_t(r)][c]));
        QTableView view;
        view.setModel(&model);
        state.PauseTiming();
        TTextSignature sig;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < model.columnCount(); ++c)
                texts << model.item(r, c)->text();
            sig.Row(texts);
        }
        zqbench::NoteResult(name, sig.Text());
        ColdHeap();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.texts.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    ApplyBuiltInDefaults(GlobalSettings, {});
    // 2 × 10 × 10 × 10 = 2 000 items of level 4 (2 222 in all); ten times as many level-3 items
    // for the large one.
    const auto small = MakeDesign(home.filePath(QStringLiteral("small")), {2, 10, 10, 10});
    const auto large = MakeDesign(home.filePath(QStringLiteral("large")), {2, 10, 100, 10});
    benchmark::RegisterBenchmark("OpenList/2k", [&](benchmark::State &s) {
        OpenList(s, "OpenList/2k", *small);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenList/2k/QStandardItemModel", [&](benchmark::State &s) {
        PeerModel(s, "OpenList/2k/QStandardItemModel", *small);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenList/20k", [&](benchmark::State &s) {
        OpenList(s, "OpenList/20k", *large);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenList/20k/QStandardItemModel", [&](benchmark::State &s) {
        PeerModel(s, "OpenList/20k/QStandardItemModel", *large);
    })->Unit(benchmark::kMillisecond);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"OpenList/2k", "OpenList/2k/QStandardItemModel"},
            {"OpenList/20k", "OpenList/20k/QStandardItemModel"},
            {"OpenList/20k", "OpenList/2k", false},
        };
    });
}
