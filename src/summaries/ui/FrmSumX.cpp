/*
 * Shows a calculation-table summary in the design form's work and foot grids and stores what the
 * user changes there. Setup has Model build both sheets, keeps their layout as the base, and then
 * LoadData reads Data from the database, applies its rounding and saved layout, and fills the
 * rows. SaveData runs the other way: Model reads the work sheet back into Data.Rows, and
 * Data.Store writes the result inside a transaction. Between loading and saving, FMarume holds the
 * rounding as the user has edited it.
 */
#include "summaries/ui/FrmSumX.h"
#include "foundation/ui/WindowUtil.h"
#include "summaries/ui/SummaryEditor.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "output/PageHead.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "sheetgrid/ui/SummaryHead.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace zq {

namespace {

// The property items the summaries show, in their panel order; the others are hidden.
constexpr uint8_t kHidden = 255;

// Packs the shown items into rows 0 to 9 without gaps: item 21 follows item 11 as row 6, while
// item 2 reaches the default and is hidden.
uint8_t PageRow(int item)
{
    switch (item) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 6:
        return 2;
    case 9:
        return 3;
    case 10:
        return 4;
    case 11:
        return 5;
    case 21:
        return 6;
    case 22:
        return 7;
    case 24:
        return 8;
    case 25:
        return 9;
    default:
        return kHidden;
    }
}

// The summary's print-out: the sheet's pages under the summary's page head.
class TSumXPrintOut : public TDesignPrintOut
{
public:
    explicit TSumXPrintOut(TFrmSumX &form)
        : TDesignPrintOut(&form)
        , m_form(form)
    {
    }

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override
    {
        TPageHead page(info, state);
        // The head is asked from the form at each call, so a page prints the names and unit the
        // form holds at that moment.
        WriteSumXHead(page, m_form.PrintHead());
    }

private:
    TFrmSumX &m_form;
};

} // namespace

uint8_t SummaryCellRow(int item)
{
    // Items 0 to 10 go behind the eight rows 0 to 7 that the switch gives out: item 0 becomes row
    // 8 and item 10 row 18. Item 11 is in neither part and is hidden.
    if (item <= 10)
        return uint8_t(item + 8);
    switch (item) {
    case 22:
        return 0;
    case 12:
        return 1;
    case 13:
        return 2;
    case 16:
        return 3;
    case 15:
        return 4;
    case 17:
        return 5;
    case 18:
        return 6;
    case 19:
        return 7;
    default:
        return kHidden;
    }
}

TFrmSumX::TFrmSumX(TDbZQ &db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmSumX"));
    // m_printOut owns the object; the inherited FPrintOut only points at it.
    m_printOut = std::make_unique<TSumXPrintOut>(*this);
    FPrintOut = m_printOut.get();
}

// The book is inherited and Model is a member here, so the book must be cleared in this body. By
// the time the base destructor runs, Model is already gone.
TFrmSumX::~TFrmSumX()
{
    // The rows hand their records to the model while the book goes.
    DesignBook->Clear();
}

TSheet *TFrmSumX::Work() const
{
    return WorkGrid()->Sheet();
}

TSheet *TFrmSumX::Foot() const
{
    return FootGrid()->Sheet();
}

void TFrmSumX::SetupSheet(TLsObj *sheet, TTrObj *node)
{
    // May be null. SaveData then updates no tree record, and MIMarumeClick works on a local one.
    m_node = node;
    Setup(nullptr, nullptr, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmSumX::SetupSheet(const TSheetEditorContext &context)
{
    SetupSheet(context.Sheet, context.Node);
    // The call above passes no output job to Setup, so the job is put in place afterwards, and
    // only when the context has one.
    if (context.XlsCtrl)
        FXlsCtrl = context.XlsCtrl;
}

void TFrmSumX::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    SetPropertyRows(PageRow, SummaryCellRow);
    const TWaitCursor busy;
    ClearBookInColors();
    const TSheetPair pair = Model.Build(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData);
    // Without a work sheet the book is not shown, and LoadData stops once it has read Data.
    if (pair.Work)
        ShowBuiltBook(FLsData.LsTyp, false, CursorRight);
    // Taken before LoadData applies the saved layout block, so the base is the layout as
    // Model.Build made it.
    StoreBaseLayout();
    LoadData();
    SetTitle();
}

void TFrmSumX::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    // Follows the base call, so the insert items end up hidden in either mode.
    HideInsertItems();
}

void TFrmSumX::LoadData()
{
    TFrmDesign::LoadData();
    {
        TSheetTool tool(m_db);
        Data.Load(tool.Tool, FLsData.LsNo, FLsData.LsTyp);
    }
    if (!Work())
        return;
    // FMarume is the working copy that the rounding command edits; Data.Marume keeps the loaded
    // value until SaveData copies FMarume back.
    FMarume = Data.Marume;
    ApplySumXMarume(*Work(), *Foot(), Data.Marume);
    // A recalculation run ignores the saved layout here, just as SaveData writes no layout
    // difference during one.
    if (!m_db.ReCalcRunning && !Data.Block.isEmpty()) {
        TXMLTag xml;
        TagTextToDoc(Data.Block, xml);
        ReadLayout(xml);
    }
    Model.Fill(*Work(), Data.Rows);
    // Totals can only be worked out once Model.Fill has set the rows, and the grids are refreshed
    // after that.
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
    WorkGrid()->UpdateCheckBoxes();
}

void TFrmSumX::SetTitle()
{
    TFrmDesign::SetTitle();
    ShowSummaryHead(*this, hiSaib, Data.NodeName, WrapKika(Data.NodeKika), Data.NodeUnit);
}

void TFrmSumX::SaveData()
{
    OutputBatchExcel(m_db.ReCalcRunning, m_db.ReCalcMode);
    if (Work()) {
        // Must come before Data.Store, which gets both the updated Data.Rows and the list of
        // changed rows.
        const std::vector<int> changed = Model.ReadBack(*Work(), Data.Rows);
        Data.Marume = FMarume;
        const Extended total = Model.GrandTotal(*Work());
        TSheetTool tool(m_db);
        TMyTransaction transaction(m_db);
        // The callback adds to the XML that Data.Store hands it: the layout difference only
        // outside a recalculation run, the print pages in both cases.
        Data.Store(tool.Tool, changed, total, [this](TXMLTag &xml) {
            if (!m_db.ReCalcRunning)
                WriteLayoutDiff(xml);
            UpdatePrintPages(m_db.ReCalcRunning, m_db.ReCalcMode, xml);
        });
        // Reached only when Data.Store and its callback return normally; an exception skips the
        // commit and the tree update below.
        transaction.Commit();
        if (m_node && Data.NodeFound)
            m_node->TrTani = Data.NodeUnit;
        m_db.Modified = true;
    }
    TFrmDesign::SaveData();
}

void TFrmSumX::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    // With whole columns or rows selected, the four items are disabled, whatever the base class
    // decided before.
    const bool whole = work->HasSelectedCols() || work->HasSelectedRows();
    for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
        item->setEnabled(!whole);
}

void TFrmSumX::MILsEditClick()
{
    TFrmDesign::MILsEditClick();
    SetTitle();
}

TSumXHead TFrmSumX::PrintHead() const
{
    TSumXHead head;
    if (const TSheet *work = Work(); work && work->HeadRecord)
        std::copy(std::begin(work->HeadRecord->Items), std::end(work->HeadRecord->Items),
                  head.Items.begin());
    head.SaibCaption = HeadRowCaption(HeadRows[hiSaib]);
    head.Saib = Data.NodeName;
    head.KikaCaption = HeadRowCaption(HeadRows[hiKika]);
    head.Kika = Data.NodeKika;
    head.MsyoCaption = HeadRowCaption(HeadRows[hiMsyo]);
    // The other texts come from Data, but this one is read from the head panel's own control, and
    // is empty when there is no such control.
    head.Msyo = HeadValues[hiMsyo] ? HeadValues[hiMsyo]->text() : QString();
    head.UnitCaption = HeadRowCaption(HeadRows[hiTani]);
    head.Unit = Data.NodeUnit;
    return head;
}

void TFrmSumX::MIMarumeClick()
{
    if (!CommandGuard().Enter() || !Work() || !Data.NodeRow)
        return;
    // Set before the dialog opens, so both grids are repainted on every way out from here, a
    // cancelled edit included.
    const auto repaint = qScopeGuard([this] {
        WorkGrid()->InvalidateGrid();
        FootGrid()->InvalidateGrid();
    });
    // Stands in when the form was opened without a tree node; it carries only the level.
    TTrObj local;
    local.TrLvl = Data.NodeLevel;
    TMarumeTarget node{m_node ? m_node : &local, Data.NodeRow.get(), &FMarume, &Data.Conversion};
    const std::optional<std::vector<int>> changed =
        EditLevelRounding(this, m_db, ReadTrEditDesign(m_db, false), FLsData, {node}, nullptr);
    // No value ends the command without changes. An empty list still goes on to reapply the
    // rounding, but leaves FMarumeChanged alone.
    if (!changed)
        return;
    if (!changed->empty())
        FMarumeChanged = true;
    // The edit was given Data.NodeRow, so the unit is read back from it before SetTitle shows it.
    Data.NodeUnit = Data.NodeRow->GetString(trwMSYOTANI);
    ApplySumXMarume(*Work(), *Foot(), FMarume);
    DesignBook->Recalculate();
    SetModified(true);
    SetTitle();
}

void RegisterSumXEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    for (const int type : {513, 514, 515})
        editors.Register(type, [&db](const TSheetEditorContext &context) {
            return std::unique_ptr<ISheetEditor>(
                std::make_unique<TSummarySheetEditor<TFrmSumX>>(db, context, &StoreSumXHidden));
        });
}

} // namespace zq
