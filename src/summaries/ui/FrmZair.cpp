/*
 * Totals the materials of a design by whole work, by 工種 or by 種別, and shows them in a grid beside
 * a tree pane. SetupSummary loads Rows from the database and the tree once. SetMethod then ticks
 * the menus, lays the columns and calls FillRows, which derives Lines from Rows, so changing the
 * method needs no new reading. Some lines appear only in the pane, so a line's index is not its
 * grid row; RowNodes links grid rows to pane nodes. The method is written back to the design when
 * the window is hidden.
 */
#include "summaries/ui/FrmZair.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "database/DbZQ.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "summaries/PriceRows.h"
#include "summaries/SumPaneHead.h"
#include "summaries/SumX.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

using summaries::TZairLine;
using summaries::TZairMethod;
using summaries::TZryObj;

namespace {

using namespace CellCode;
constexpr int kMaterialSheetKind = 0xf05000;
// Columns count from 1, which is why FillRows reads texts[c - 1].
enum { kColKosy = 1, kColSyub = 2, kColName = 3, kColKika = 4, kColUnit = 5, kColQty = 6 };

// A pane node's record: a material's own texts, else those of the row's tree node.
std::unique_ptr<TTrObj> LineRecord(const TZairLine &line, const TVstDisp &tree)
{
    // A line may stand for several rows; its first one supplies the texts of the pane node.
    const TZryObj &row = *line.First;
    const TTrObj *node = tree.Record(row.Node);
    // Rows of kind 5 go in at level 5, whatever level their own record has.
    auto record = NewTrObj(qint16(row.Kind == 5 ? 5 : row.TrObj.TrLvl));
    record->TrGrp = node ? node->TrGrp : 0;
    // A row with a material code is complete with its own four texts and returns here, so the tree
    // node gives it nothing but the group.
    if (!row.ZairCode.isEmpty()) {
        record->TrCode = row.ZairCode;
        record->TrNam = row.ZairName;
        record->TrKika = row.ZairKika;
        record->TrTani = row.ZairUnit;
        return record;
    }
    // The node can be missing; then the codes stay as NewTrObj made them, and only the name, 規格
    // and unit are filled in from the row.
    if (node) {
        record->TrCode = node->TrCode;
        record->TrKanri = node->TrKanri;
        record->TrStd = node->TrStd;
        record->TrSpc = node->TrSpc;
    }
    record->TrNam = row.TrObj.TrNam;
    record->TrKika = row.TrObj.TrKika;
    record->TrTani = row.TrObj.TrTani;
    return record;
}

} // namespace

TFrmZair::TFrmZair(TDbZQ &db, TVstDisp &tree, QWidget *owner)
    : TFrmPaneSummary(db, kMaterialSheetKind, QStringLiteral("材料集計表"),
                      QStringLiteral("FRMZAIR"), owner)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("FrmZair"));
    m_printOut =
        std::make_unique<TPaneSummaryPrintOut>(this, [this](int first, int last, const QString &) {
            TPaneHeadPrint head =
                DesignPrintHead(first, last, GlobalSettings.ZCALKojiName,
                                GlobalSettings.ZCALJigoKbn, GlobalSettings.ZCALKojiKbn);
            head.Title = GlobalSettings.ZCALCalcName ? GlobalSettings.ZCALCalcNameBuf
                                                     : QStringLiteral("材料集計表");
            // The prefix goes in front of either title, the one from the settings or the default.
            if (GlobalSettings.ZCALNKaiTitle)
                head.Title = RevisionTitlePrefix(m_revision) + head.Title;
            return head;
        });
    FPrintOut = m_printOut.get();

    MIEditSum = new QMenu(QStringLiteral("集計方法の変更(&S)"), this);
    MIEditSum->setObjectName(QStringLiteral("MIEditSum"));
    MIEditSum->setIcon(ControlsIcon(QStringLiteral("summary")));
    // A QActionGroup is exclusive by default, so ticking one of the three menu items unticks the
    // others.
    auto *group = new QActionGroup(this);
    const auto add = [&](const char *name, const QString &caption, TZairMethod method) {
        QAction *item = MIEditSum->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, method] { SetMethod(method); });
        return item;
    };
    MIEditSumKoji = add("MIEditSumKoji", QStringLiteral("工事単位(&J)"), TZairMethod::Koji);
    MIEditSumKosy = add("MIEditSumKosy", QStringLiteral("工種単位(&K)"), TZairMethod::Kosy);
    MIEditSumSyub = add("MIEditSumSyub", QStringLiteral("種別単位(&S)"), TZairMethod::Syub);
    MIEdit->insertMenu(Pane->MIEditFind, MIEditSum);
    MIEdit->insertSeparator(Pane->MIEditFind);
    PMEditSumKoji = AddPopupMirror(MIEditSumKoji);
    PMEditSumKosy = AddPopupMirror(MIEditSumKosy);
    PMEditSumSyub = AddPopupMirror(MIEditSumSyub);
    // The popup copies are not put in the group here, so SetMethod and SetMenus tick the right one
    // by hand.
    for (QAction *item : {PMEditSumKoji, PMEditSumKosy, PMEditSumSyub})
        item->setCheckable(true);
    Pane->Retitle = [this] { SetTitle(); };
}

TFrmZair::~TFrmZair() = default;

TSheet *TFrmZair::Work() const
{
    return WorkGrid()->Sheet();
}

QAction *TFrmZair::MethodItem(TZairMethod method) const
{
    switch (method) {
    case TZairMethod::Koji:
        return MIEditSumKoji;
    case TZairMethod::Kosy:
        return MIEditSumKosy;
    // Syub leaves the switch and is answered by the final return, which also gives the function a
    // result for any other value.
    case TZairMethod::Syub:
        break;
    }
    return MIEditSumSyub;
}

void TFrmZair::SetupSummary()
{
    SetupSheet();
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        DesignBook->Clear();
        BuildSheet({{u"工　種", 15, HaLeft, DtText},
                    {u"種　別", 15, HaLeft, DtText},
                    {u"名　称", 15, HaLeft, DtText},
                    {u"規　格", 28, HaLeft, DtText},
                    {u"単位", 6, HaCenter, DtText},
                    {u"数　量", 11, HaRight, DtNumber}},
                   9, TSheetOptions(tsMultiSelect | tsAutoRowsInsert | tsMemoProc));
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        m_revision = work ? work->RevisionCount : 0;
        summaries::TZairOptions options;
        options.VolExist = GlobalSettings.BasicVolExist;
        Rows.Load(m_db, m_tree, options);
        // From here on hideEvent may store the method. Without this flag, hiding a window whose
        // loading had failed could overwrite the design's method with one that was never read.
        m_loaded = true;
        // Lays the columns and fills the rows for the stored method, so it has to precede
        // StoreBaseLayout.
        SetMethod(summaries::ReadZairMethod(m_db));
        StoreBaseLayout();
        SetTitle();
        SetModified(false);
    }
    // Asked outside the block above, so the busy cursor is gone before the message waits for the
    // user.
    if (!Rows.ItemsWithoutPer.isEmpty())
        ShowWarning(
            QStringLiteral("次の細別の代価表には単位数量がないため、材料を集計しません。\n") +
            Rows.ItemsWithoutPer.join(u'\n'));
}

void TFrmZair::LayColumns()
{
    TSheet &work = *Work();
    // Sets one column's width and whether it is shown and printed. An input or wrap of 0 leaves
    // that setting of the default cell as it was.
    const auto col = [&](int c, int width, bool shown, int input, int wrap) {
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = width;
        rec->Visible = shown;
        rec->Output = shown;
        TCellObj *def = rec->DefCell.get();
        if (input > 0)
            def->InputLength = input;
        if (wrap > 0)
            def->WrapWidth = uint8_t(wrap);
    };
    // The shown widths add up to 88 in each method, counting 28 and 8 for the two columns set
    // below: 38 + 14, 19 + 19 + 14 and 10 + 10 + 19 + 13 all give 52. A change to one width needs
    // a matching one elsewhere to keep the table equally wide.
    switch (m_method) {
    case TZairMethod::Koji:
        col(kColKosy, 0, false, 0, 0);
        col(kColSyub, 0, false, 0, 0);
        col(kColName, 38, true, 90, 40);
        col(kColQty, 14, true, 0, 0);
        break;
    case TZairMethod::Kosy:
        col(kColKosy, 19, true, 30, 14);
        col(kColSyub, 0, false, 0, 0);
        col(kColName, 19, true, 90, 22);
        col(kColQty, 14, true, 0, 0);
        break;
    case TZairMethod::Syub:
        col(kColKosy, 10, true, 30, 12);
        col(kColSyub, 10, true, 30, 12);
        col(kColName, 19, true, 90, 22);
        col(kColQty, 13, true, 0, 0);
        break;
    }
    col(kColKika, 28, true, 90, 34);
    col(kColUnit, 8, true, 0, 0);
    TSheet &foot = *FootGrid()->Sheet();
    // The foot sheet copies width and visibility from the work sheet, so its columns stay under
    // the same ones when the method changes.
    for (int c = kColKosy; c <= kColQty; ++c) {
        TListObj *rec = foot.GetColRecord(c, 1);
        rec->Size = work.GetColRecord(c, 0)->Size;
        rec->Visible = work.GetColRecord(c, 0)->Visible;
        rec->Output = work.GetColRecord(c, 0)->Output;
    }
}

void TFrmZair::SetMethod(TZairMethod method)
{
    m_method = method;
    for (QAction *item : {MIEditSumKoji, MIEditSumKosy, MIEditSumSyub})
        item->setChecked(item == MethodItem(method));
    // All three are cleared first, because the popup items would otherwise keep the tick of the
    // previous method.
    for (QAction *item : {PMEditSumKoji, PMEditSumKosy, PMEditSumSyub})
        item->setChecked(false);
    if (QAction *mirror = method == TZairMethod::Koji   ? PMEditSumKoji
                          : method == TZairMethod::Kosy ? PMEditSumKosy
                                                        : PMEditSumSyub)
        mirror->setChecked(true);
    // Before the sheet is built, only the method and the ticks are set.
    if (!Work())
        return;
    LayColumns();
    FillRows();
}

void TFrmZair::FillRows()
{
    TSheet &work = *Work();
    Lines = Rows.Lines(m_method);
    // Automatic calculation is off during the filling; the guard switches it on, recalculates and
    // refreshes the grids on every way out.
    work.AutoCalc = 0;
    const auto restore = qScopeGuard([&] {
        work.AutoCalc = 1;
        DesignBook->Recalculate();
        DesignBook->UpdateGrids(7);
    });
    // Counts only lines with a grid row. With five lines of which two are pane headings, the sheet
    // gets three body rows.
    int gridRows = 0;
    for (const TZairLine &line : Lines)
        gridRows += line.GridRow ? 1 : 0;
    const int first = work.FirstDataRow();
    // One body row is kept even when there is nothing to list; it is blanked near the end.
    work.SetRowCount(first - 1 + std::max(1, gridRows));
    TVstNode *root = ClearPane(m_tree, 0);
    std::vector<TVstNode *> nodes;
    nodes.reserve(Lines.size());
    int row = first;
    for (const TZairLine &line : Lines) {
        // PaneParent is an index into the lines already handled. A negative index, or one not
        // reached yet, puts the node under the root.
        TVstNode *parent = line.PaneParent >= 0 && line.PaneParent < int(nodes.size())
                               ? nodes[size_t(line.PaneParent)]
                               : root;
        TVstNode *node = AddPaneNode(parent, LineRecord(line, m_tree));
        // Every line adds its node, also one without a grid row, because PaneParent counts all
        // lines.
        nodes.push_back(node);
        if (!line.GridRow)
            continue;
        RowNodes.push_back(node);
        work.GetRowRecord(row, 1)->Size = 36;
        const QString texts[] = {line.WorkType, line.Sort, line.Name, line.Kika, line.Unit};
        for (int c = kColKosy; c <= kColUnit; ++c)
            work.SetCellValue(c, row, false, false, texts[c - 1], 0);
        TCellObj *qty = work.CellForWrite(kColQty, row);
        // A rounding kind of 0 is treated as 1 before it is turned into the cell's index.
        qty->MarumeKind = RoundKindToIndex(line.RoundKind == 0 ? 1 : line.RoundKind);
        qty->MarumeDigits = line.RoundDigits;
        // A line without a quantity gets an empty cell, which keeps it apart from a real total of
        // 0.
        work.SetCellValue(kColQty, row, false, false,
                          line.HasQuantity ? FloatToPlainStr(line.Quantity) : QString(), 0);
        ++row;
    }
    if (gridRows == 0)
        for (int c = kColKosy; c <= kColQty; ++c)
            work.SetCellValue(c, first, false, false, QString(), 0);
    FinishPane();
}

void TFrmZair::SetMenus()
{
    TFrmPaneSummary::SetMenus();
    for (QAction *item : {MIEditSumKoji, MIEditSumKosy, MIEditSumSyub})
        item->setEnabled(true);
    MirrorPopupItems();
    // Done after MirrorPopupItems, so the popup ends with just the current method ticked, whatever
    // the mirroring did to the ticks.
    for (QAction *item : {PMEditSumKoji, PMEditSumKosy, PMEditSumSyub})
        item->setChecked(false);
    (m_method == TZairMethod::Koji   ? PMEditSumKoji
     : m_method == TZairMethod::Kosy ? PMEditSumKosy
                                     : PMEditSumSyub)
        ->setChecked(true);
}

void TFrmZair::hideEvent(QHideEvent *event)
{
    // Closing keeps a changed method with the design, which then has something to save.
    if (m_loaded && !m_db.ReCalcRunning && summaries::ReadZairMethod(m_db) != m_method) {
        summaries::WriteZairMethod(m_db, m_method);
        m_db.Modified = true;
    }
    TFrmPaneSummary::hideEvent(event);
}

void ShowMaterialSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    TFrmZair form(db, tree, owner);
    form.SetupSummary();
    form.ShowModalOver(owner);
}

} // namespace zq
