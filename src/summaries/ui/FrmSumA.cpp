/*
 * Shows a quantity summary of the design's tree beside a tree pane. Setup picks the layout kind
 * and has the model build the book; LoadData then reads the rows, applies the stored layout and
 * fills the cells. The tree must be set through SetupSheet first, as LoadData stops early without
 * it. Pane and sheet share the model's rows through callbacks that map a node to a sheet row and
 * back. A rounding edit is saved, recalculated and transferred before the rows are reloaded and
 * redrawn.
 */
#include "summaries/ui/FrmSumA.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/PageHead.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "summaries/ui/FrmReCalc.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/FrmTenki.h"
#include "summaries/ui/SumRounding.h"
#include "summaries/ui/SummaryEditor.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QShortcut>

namespace zq {

namespace {

// A summary editor as the main window and the recalculation run drive it.
class TSumAEditor : public TSumAStoringEditor<TFrmSumA>
{
public:
    TSumAEditor(TDbZQ &db, const TSheetEditorContext &context)
        : TSumAStoringEditor(db, context)
    {
        // A hidden run, or a context without tree or sheet, gets no window here: m_form is left
        // unset.
        if (context.Hidden || !context.Tree || !context.Sheet)
            return;
        m_form = std::make_unique<TFrmSumA>(db);
        TFrmSumA *form = m_form.get();
        // The callback is stored in the form it points to, so the raw pointer is valid for as long
        // as the form can call it. It is set before SetupSheet, so the form is complete when
        // loading starts.
        m_form->Transfer = [&db, form](TVstDisp &tree) { RunQuantityTransfer(db, tree, form); };
        m_form->SetupSheet(*context.Tree, context.TreeNode, context.Sheet, context.XlsCtrl);
    }
};

} // namespace

TFrmSumA::TFrmSumA(TDbZQ &db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmSumA"));
    Pane = new TTreePane(*this);
    // The model works on the pane's view, so the pane has to exist first; the model's display
    // object then goes back to the pane.
    Model = std::make_unique<TSumAModel>(db, Pane->View());
    Pane->SetDisp(Model->PaneDisp);
    m_printOut = std::make_unique<TPaneSummaryPrintOut>(
        this, [this](int first, int last, const QString &caption) {
            TPaneHeadPrint head = PrintHead(first, last);
            // The revision prefix replaces the title that PrintHead returned, while the caption is
            // appended to whichever title is in place. Kind 259 never gets the prefix.
            if (m_type == 258 && GlobalSettings.BasicNKaiTitle)
                head.Title = RevisionTitlePrefix(Model->Head.RevisionCount);
            head.Title += caption;
            return head;
        });
    FPrintOut = m_printOut.get();
    Pane->RowOfNode = [this](const TVstNode *node) { return FindRowOfNode(node); };
    Pane->NodeOfRow = [this](int row) { return NodeOfRow(row); };
    Pane->Retitle = [this] { SetTitle(); };
    // 計算書の設定 is hidden here; its shortcut still opens the dialog.
    auto *settings = new QShortcut(MILsEdit->shortcut(), this);
    connect(settings, &QShortcut::activated, this, [this] { MILsEditClick(); });
}

TFrmPrn &TFrmSumA::PreviewForm() const
{
    return m_printOut->PreviewForm();
}

TFrmSumA::~TFrmSumA()
{
    // The book is emptied while the model and the print-out still exist; members are destroyed
    // after this body, and the base form after them.
    DesignBook->Clear();
}

TSheet *TFrmSumA::Work() const
{
    return WorkGrid()->Sheet();
}

void TFrmSumA::SetupSheet(TVstDisp &tree, TVstNode *node, TLsObj *sheet, TZQXlsCtrl *xlsCtrl)
{
    m_tree = &tree;
    m_node = node;
    Setup(nullptr, node, sheet, nullptr, nullptr, nullptr, xlsCtrl);
}

void TFrmSumA::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    // Any editor kind other than 258 falls back to 259, so m_type holds one of these two values.
    m_type = SheetKindEditor(FLsData.LsTyp) == 258 ? 258 : 259;
    SetPropertyRows(PaneSummaryPageRow, SummaryCellRow);
    ApplyColors(DesignBook);
    // Without their keys these actions cannot be started from the keyboard, whatever the menu
    // shows.
    for (QAction *item : {MIInsert, PMInsert})
        item->setShortcut(QKeySequence());
    const TWaitCursor busy;
    // The order matters: the options are chosen before Build uses them, the book is emptied before
    // the new sheets go in, and the base layout is stored before LoadData reads the user's layout
    // over it.
    Model->Choose(FLsData, TSumAOptions::FromSettings(SumATypeIndex(m_type)));
    DesignBook->Clear();
    const TSheetPair pair = Model->Build(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData.LsNam);
    if (pair.Work)
        ShowBuiltBook(FLsData.LsTyp, false, CursorDown);
    StoreBaseLayout();
    LoadData();
    SetTitle();
}

void TFrmSumA::LoadData()
{
    TFrmDesign::LoadData();
    // Without a tree there are no rows to read, and the sheet stays as built.
    if (!m_tree)
        return;
    TSheetTool tool(m_db);
    // Taken anew on each load, so that without an active output job the model holds null and not
    // the link of an earlier one.
    Model->Link = IsXlsLinkActive(FXlsCtrl) ? &FXlsCtrl->Link() : nullptr;
    {
        // No window while a run or an output job builds the sheet.
        std::unique_ptr<TTransferWindow> window;
        if (!m_db.ReCalcRunning && !FXlsCtrl)
            window = std::make_unique<TTransferWindow>(parentWidget());
        // The window pointer is null during a run or an output job. The enclosing block closes the
        // window before the cells are filled.
        Model->Load(tool.Tool, *m_tree, m_node, m_type, window.get());
    }
    Pane->RefreshNodes(Model->Head.RenkeiKubn != 0);
    if (!Work())
        return;
    // A recalculation run skips the user's stored layout and fills the sheet as it was built.
    // Otherwise the layout is read first and the values are written into it.
    if (!m_db.ReCalcRunning) {
        TXMLTag xml;
        TagTextToDoc(Model->StoredLayout(tool.Tool), xml);
        ReadLayout(xml);
    }
    Model->Fill(*Work());
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
}

void TFrmSumA::SaveData()
{
    // The batch output is done before the transaction opens, and the base form's save follows
    // after the commit.
    OutputBatchExcel(m_db.ReCalcRunning, m_db.ReCalcMode);
    {
        TSheetTool tool(m_db);
        TMyTransaction transaction(m_db);
        // The rows, the layout and the print pages are stored in one transaction; if one of them
        // throws, Commit is not reached.
        Model->Store(
            tool.Tool, Work(), FLsData.LsNo, m_db.ReCalcRunning,
            [this](TXMLTag &xml) { WriteLayoutDiff(xml); },
            [this](TXMLTag &xml) { UpdatePrintPages(m_db.ReCalcRunning, m_db.ReCalcMode, xml); });
        transaction.Commit();
    }
    TFrmDesign::SaveData();
}

void TFrmSumA::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    HideInsertItems();
    // Pane is null until the constructor body has created it. It takes the opposite flag: design
    // mode on means ApplyMode(false).
    if (Pane)
        Pane->ApplyMode(!value);
}

TPaneHeadNames TFrmSumA::HeadNames(TVstNode *node) const
{
    return PaneHeadNames(Model->Head, node, m_type == 259, GlobalSettings.BasicDefJigoKoji);
}

void TFrmSumA::SetTitle()
{
    TFrmDesign::SetTitle();
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    if (HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(WrapDesignName(Model->Head.KojiName));
    // The two names follow the first selected node of the pane, which calls this method again
    // through Retitle.
    const TPaneHeadNames names = HeadNames(Pane->View().GetFirstSelected());
    if (HeadValues[hiJigo])
        HeadValues[hiJigo]->setText(names.Jigo);
    if (HeadValues[hiKubn])
        HeadValues[hiKubn]->setText(names.Kubn);
    // The tree's caption is as tall as sheet row 0, or taller if its own text needs it: a row
    // height of 30 and a hint of 42 give 42.
    Pane->LblTree->setFixedHeight(
        std::max(WorkGrid()->RowHeights(0), Pane->LblTree->sizeHint().height()));
}

int TFrmSumA::FindRowOfNode(const TVstNode *node) const
{
    return Work() ? Model->FindRowOfNode(*Work(), node) : -1;
}

TVstNode *TFrmSumA::NodeOfRow(int row) const
{
    // A missing sheet gives -1, and an index outside the model's rows is refused too, so both end
    // in nullptr and not in a read past the vector.
    const int i = Work() ? Model->RowIndex(*Work(), row) : -1;
    return i >= 0 && i < int(Model->Rows.size()) ? Model->Rows[size_t(i)].Node : nullptr;
}

void TFrmSumA::RefreshRow(int row)
{
    if (Work())
        Model->RefreshRow(*Work(), row);
}

void TFrmSumA::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool whole = Work() && (work->HasSelectedCols() || work->HasSelectedRows());
    // Focus in a child widget of the work grid counts as focus in the grid; the foot grid counts
    // only when it has the focus itself.
    const bool gridActive = work->hasFocus() || FootGrid()->hasFocus() ||
                            (focusWidget() && work->isAncestorOf(focusWidget()));
    Pane->SetMenus(gridActive, whole);
    MILsEdit->setVisible(false);
    MIInsert->setEnabled(false);
    // Uses the same pane list that MIMarumeClick works on, so the command is offered only when it
    // has rows to change.
    MIMarume->setEnabled(!Pane->ItemRows().empty());
    MirrorPopupItems();
}

void TFrmSumA::MILsEditClick()
{
    TFrmDesign::MILsEditClick();
    // The base dialog can change FLsData, from which the window title is built.
    SetTitle();
}

void TFrmSumA::MIMarumeClick()
{
    if (!CommandGuard().Enter() || !Work())
        return;
    const std::vector<int> rows = Pane->ItemRows();
    if (rows.empty())
        return;
    bool changed = false;
    {
        // The guard repaints on each way out of the inner block, also when the dialog is
        // cancelled, and it does so before the transfer below starts.
        const auto repaint = qScopeGuard([this] {
            DesignBook->Recalculate();
            WorkGrid()->InvalidateGrid();
            FootGrid()->InvalidateGrid();
        });
        // The pointers lead into Model->Rows, so that vector must not be resized until the edit
        // has been applied.
        std::vector<TSumARow *> items;
        for (const int row : rows)
            items.push_back(&Model->Rows[size_t(Model->RowIndex(*Work(), row))]);
        const std::optional<TSummaryRounding> applied =
            EditSummaryRounding(this, m_db, m_tree, FLsData, items);
        if (!applied)
            return;
        // An accepted dialog marks the sheet modified even if no rounding changed. The
        // recalculation and transfer run only when Changed has entries.
        changed = !applied->Changed.empty();
        for (const int row : rows)
            RefreshRow(row);
        SetModified(true);
    }
    if (changed)
        TransferAndRefresh();
}

void TFrmSumA::TransferAndRefresh()
{
    // Saving comes before the tree check, so the edits are stored even when there is no tree to
    // recalculate.
    SaveData();
    if (!m_tree)
        return;
    // The run and the transfer go over the design's tree, whose records the pane shows.
    m_tree->RecalcAfterEdit(m_tree->FirstNode(), 5, nullptr);
    if (Transfer)
        Transfer(*m_tree);
    if (!Work())
        return;
    TTransferWindow window(parentWidget());
    // Rows count from 1 and the fixed ones come first: with 3 fixed rows out of 20, first is 4 and
    // the window gets 20 - 4 + 1 = 17 steps, one for each pass of the loop below.
    const int first = Work()->GetFixedRows() + 1;
    window.Start(QStringLiteral("処理中"), QStringLiteral("処理中です。"),
                 Work()->GetRowCount() - first + 1);
    {
        TSheetTool tool(m_db);
        // Read only now, after the recalculation and the transfer, so the rows written back to the
        // cells hold the new values.
        Model->Reload(tool.Tool);
    }
    for (int row = first; row <= Work()->GetRowCount(); ++row) {
        RefreshRow(row);
        window.Step();
    }
    DesignBook->Recalculate();
    WorkGrid()->InvalidateGrid();
}

TPaneHeadPrint TFrmSumA::PrintHead(int first, int last) const
{
    return Pane->PrintHead(Model->Head, first, last, m_type == 259, 20);
}

std::unique_ptr<ISheetEditor> MakeSumAEditor(TDbZQ &db, const TSheetEditorContext &context)
{
    return std::make_unique<TSumAEditor>(db, context);
}

void RegisterSumAEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    // The registered function keeps a reference to db, which must live as long as the factory can
    // create editors.
    editors.Register(
        259, [&db](const TSheetEditorContext &context) { return MakeSumAEditor(db, context); });
}

} // namespace zq
