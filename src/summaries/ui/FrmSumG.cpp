/*
 * Lays the items of a tally summary out as rows or columns of a sheet and lets the user edit
 * remarks and roundings. Data holds the values and Model maps them to cells: loading fills Data
 * and builds the book from it, saving reads the cells back into Data before storing. A rounding
 * edit takes a shorter path, which stores the roundings, recalculates the tree and reloads the
 * values into the existing cells. That command works only while the model's variant matches the
 * one the current settings ask for.
 */
#include "summaries/ui/FrmSumG.h"
#include "foundation/ui/WindowUtil.h"
#include "summaries/ui/SummaryEditor.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/CommandGuard.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "output/PageHead.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "sheetgrid/ui/SummaryHead.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/SumRounding.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace zq {

namespace {

// What PageRow returns for an item without a row of its own.
constexpr uint8_t kHidden = 255;

// Finds the page row by searching the pairs, so their order is free: item 28 gives row 3, item 9
// gives row 4, and item 2, which is not listed, gives kHidden.
uint8_t PageRow(int item)
{
    static const std::pair<int, uint8_t> rows[] = {{1, 0},  {3, 1},  {6, 2},  {28, 3},
                                                   {9, 4},  {10, 5}, {11, 6}, {20, 7},
                                                   {22, 8}, {24, 9}, {25, 10}};
    for (const auto &[from, to] : rows)
        if (from == item)
            return to;
    return kHidden;
}

// The summary's print-out: the sheet's pages under the tally summary's page head.
class TSumGPrintOut : public TDesignPrintOut
{
public:
    explicit TSumGPrintOut(TFrmSumG &form)
        : TDesignPrintOut(&form)
        , m_form(form)
    {
    }

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override
    {
        // The head is asked from the form each time a header is made, so it shows the names that
        // Data holds at that moment.
        TPageHead page(info, state);
        WriteSummaryHead(page, m_form.PrintHead(), SumGHeadForm());
    }

private:
    TFrmSumG &m_form;
};

} // namespace

TFrmSumG::TFrmSumG(TDbZQ &db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmSumG"));
    m_printOut = std::make_unique<TSumGPrintOut>(*this);
    FPrintOut = m_printOut.get();
}

TFrmSumG::~TFrmSumG()
{
    // Emptied here because Data and Model are destroyed right after this body, before the base
    // form.
    DesignBook->Clear();
}

TSheet *TFrmSumG::Work() const
{
    return WorkGrid()->Sheet();
}

void TFrmSumG::SetupSheet(TLsObj *sheet, TTrObj *node)
{
    (void)node;
    // This overload leaves m_tree and m_treeNode as they are. While they are null, a rounding
    // change is stored and its values reloaded, but nothing is recalculated.
    Setup(nullptr, nullptr, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmSumG::SetupSheet(const TSheetEditorContext &context)
{
    // The base Setup gets null for tree and node; the rounding command uses these two members
    // instead.
    m_tree = context.Tree;
    m_treeNode = context.TreeNode;
    Setup(nullptr, nullptr, context.Sheet, nullptr, nullptr, nullptr, context.XlsCtrl);
}

void TFrmSumG::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    SetPropertyRows(PageRow, SummaryCellRow);
    const TWaitCursor busy;
    ClearBookInColors();
    // Must come before SetTitle, which shows the node's name, size text and unit from Data.
    LoadData();
    SetTitle();
}

void TFrmSumG::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    HideInsertItems();
}

void TFrmSumG::LoadData()
{
    TFrmDesign::LoadData();
    {
        // If the open work has no attributes to read, the data is loaded with revision count 0.
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        TSheetTool tool(m_db);
        Data.Load(tool.Tool, FLsData.LsNo, FLsData.LsTyp, work ? work->RevisionCount : 0);
    }
    DesignBook->Clear();
    // Set before Build, which lays out the cells, and renewed on each load so that no link of an
    // earlier output job remains.
    Model.Link = IsXlsLinkActive(FXlsCtrl) ? &FXlsCtrl->Link() : nullptr;
    const TSheetPair pair = Model.Build(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData, Data);
    // Without a work sheet the book stays empty, and no base layout is stored for it.
    if (!pair.Work)
        return;
    ShowBuiltBook(FLsData.LsTyp, false, CursorDown);
    StoreBaseLayout();
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
}

void TFrmSumG::SetTitle()
{
    TFrmDesign::SetTitle();
    ShowSummaryHead(*this, hiSyub, Data.NodeName, WrapKika(Data.NodeKika), Data.NodeUnit);
}

void TFrmSumG::SaveData()
{
    OutputBatchExcel(m_db.ReCalcRunning, m_db.ReCalcMode);
    // The cells are read back first, so that what the user typed reaches Store. Without a sheet
    // there is nothing to read, and only the base form's save runs.
    if (Work()) {
        Model.ReadBack(*Work(), Data);
        TSheetTool tool(m_db);
        TMyTransaction transaction(m_db);
        Data.Store(tool.Tool, Model.ItemRows(), [this](TXMLTag &xml) {
            UpdatePrintPages(m_db.ReCalcRunning, m_db.ReCalcMode, xml);
        });
        transaction.Commit();
        // Set after the commit, so a store that throws does not reach it.
        m_db.Modified = true;
    }
    TFrmDesign::SaveData();
}

int TFrmSumG::CurrentVariant() const
{
    return SumGLayoutVariant(FLsData.LsTyp, GlobalSettings.BasicSumGStyle);
}

int TFrmSumG::ItemAt(int col, int row) const
{
    return Model.ItemAt(col, row, Data);
}

TGridSelection *TFrmSumG::SelectedLines() const
{
    TSheet *work = Work();
    if (!work)
        return nullptr;
    // The selection must match the layout. With items in rows, selected columns give nullptr, and
    // the rounding command stays off.
    if (Model.ItemRows())
        return work->HasSelectedRows() ? work->GetSelectedRows() : nullptr;
    return work->HasSelectedCols() ? work->GetSelectedCols() : nullptr;
}

void TFrmSumG::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool whole = work->Sheet() && (work->HasSelectedCols() || work->HasSelectedRows());
    // Cell editing is switched off while whole rows or columns are selected.
    for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
        item->setEnabled(!whole);
    for (QMenu *item : {MIEditEntry, PMEditEntry})
        if (item)
            item->menuAction()->setVisible(false);
    // Rounding needs whole lines selected, the current cell on an item, and a book that still has
    // the layout the settings ask for. The last fails after the settings have changed and the book
    // has not been built again.
    const bool marume = SelectedLines() && ItemAt(work->Col(), work->Row()) >= 0 &&
                        CurrentVariant() == Model.Variant;
    for (QAction *item : {MIMarume, PMMarume})
        if (item)
            item->setEnabled(marume);
}

void TFrmSumG::MILsEditClick()
{
    // The old kind is kept to detect a change made in the dialog. A new kind is written to the
    // sheet object at once, but the book is not rebuilt, which is why the user is asked to close
    // the window.
    const int before = FLsData.LsTyp;
    TFrmDesign::MILsEditClick();
    if (FLsData.LsTyp != before) {
        ShowWarning(QStringLiteral(
            "集計表の様式を変更した場合には、現在開かれている編集画面を閉じて下さい。"));
        if (FLsObj)
            *FLsObj = FLsData;
    }
    SetTitle();
}

TSumXHead TFrmSumG::PrintHead() const
{
    TSumXHead head;
    // Without a sheet or a head record the items keep their initial values, and the names and unit
    // below are still filled in. head.Items must have room for all items of the record.
    if (const TSheet *work = Work(); work && work->HeadRecord)
        std::copy(std::begin(work->HeadRecord->Items), std::end(work->HeadRecord->Items),
                  head.Items.begin());
    head.SyubCaption = HeadRowCaption(HeadRows[hiSyub]);
    head.Syub = Data.NodeName;
    head.KikaCaption = HeadRowCaption(HeadRows[hiKika]);
    head.Kika = Data.NodeKika;
    head.UnitCaption = HeadRowCaption(HeadRows[hiTani]);
    head.Unit = Data.NodeUnit;
    return head;
}

void TFrmSumG::MIMarumeClick()
{
    if (!CommandGuard().Enter() || !Work() || CurrentVariant() != Model.Variant)
        return;
    const auto repaint = qScopeGuard([this] {
        WorkGrid()->InvalidateGrid();
        FootGrid()->InvalidateGrid();
    });
    std::vector<int> items;
    if (TGridSelection *lines = SelectedLines())
        for (int i = 0; i < lines->GetCount(); ++i) {
            const int line = lines->GetItem(i);
            if (const int item = ItemAt(line, line);
                item >= 0 && Data.Items[size_t(item)].Level == 4)
                items.push_back(item);
        }
    if (items.empty())
        return;
    std::vector<TSummaryRoundingItem> views;
    // The views point at fields inside Data.Items, so that vector must not grow or be reordered
    // until the dialog's result has been applied. The node is null when there is no tree.
    for (const int index : items) {
        TSumGItem &item = Data.Items[size_t(index)];
        views.push_back({m_tree ? m_tree->FindNodeByTreeNo(item.TreeNo) : nullptr, item.TreeNo,
                         item.Level, &item.Unit, &item.Marume, &item.Conversion});
    }
    const std::optional<TSummaryRounding> applied =
        EditSummaryRounding(this, m_db, m_tree, FLsData, views);
    if (!applied)
        return;
    // RoundingFlags has the order of the views and so of items: flag i belongs to
    // Data.Items[items[i]]. The changed mark is set only where the flag is, while the cells are
    // rewritten for each picked item.
    for (size_t i = 0; i < items.size(); ++i) {
        TSumGItem &item = Data.Items[size_t(items[i])];
        if (item.Row && applied->RoundingFlags[i])
            item.Row->SetFlag(trfRoundingChanged, 1);
        Model.ApplyItemRounding(*Work(), Data, items[i]);
    }
    DesignBook->Recalculate();
    SetModified(true);
    if (applied->Changed.empty())
        return;
    FMarumeChanged = true;
    StoreRoundingAndRecalc();
}

void TFrmSumG::StoreRoundingAndRecalc()
{
    {
        // Committed in a block of its own, so the roundings are in the database before the
        // recalculation starts.
        TSheetTool tool(m_db);
        TMyTransaction transaction(m_db);
        Data.StoreRoundings(tool.Tool);
        transaction.Commit();
    }
    // The tree's records hold their own copy of the unit, which is brought in line with Data by
    // tree number. Items without a node or a record are skipped.
    if (m_tree)
        for (const TSumGItem &item : Data.Items)
            if (TVstNode *node = m_tree->FindNodeByTreeNo(item.TreeNo))
                if (TTrObj *record = m_tree->Record(node))
                    record->TrTani = item.Unit;
    m_db.Modified = true;
    // The run rounds the calculation rows anew; the cells then show what they hold.
    if (m_tree && m_treeNode)
        m_tree->RecalcAfterEdit(m_treeNode, 1, nullptr);
    // The first tool ended with its block, so another is opened after the run. Only values are
    // reloaded and the book is not rebuilt; a work sheet must exist, which MIMarumeClick has
    // checked.
    TSheetTool tool(m_db);
    Data.LoadValues(tool.Tool);
    Model.ReloadValues(*Work(), Data);
    DesignBook->Recalculate();
}

void RegisterSumGEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    editors.Register(517, [&db](const TSheetEditorContext &context) {
        return std::unique_ptr<ISheetEditor>(
            std::make_unique<TSummarySheetEditor<TFrmSumG>>(db, context, &StoreSumGHidden));
    });
}

} // namespace zq
