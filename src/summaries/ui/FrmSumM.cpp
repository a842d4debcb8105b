/*
 * Shows the design quantity summary as an editable book beside a tree pane and writes the edits
 * back to the work's database. Setup builds the book from the model, then loads rows, stored
 * layout and cell texts into it. Edits go from the grid through the model's row recalculation, and
 * SaveData stores the rows in one transaction. Rounding changes and directly typed calculated
 * quantities go further: they are stored at once, the design tree is recalculated, and the rows
 * are refreshed from the result. Sheet rows, model rows and tree nodes are matched through the
 * model's row index, which is negative for a row without an item.
 */
#include "summaries/ui/FrmSumM.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmWait.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignClass.h"
#include "database/DesignTables.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/StationText.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/PageHead.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/SumRounding.h"
#include "summaries/ui/SummaryEditor.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>

namespace zq {

namespace {

constexpr int kPriceSheetEditor = 897;   // 代価表
constexpr int kGeneralSheetEditor = 865; // 一般計算書

// Adapts the form to the editor factory. It works in two ways: with a form when the context is
// visible and has both tree and sheet, or without one, where saving computes and stores the
// summary directly from the context.
class TSumMEditor : public TSummaryEditor<TFrmSumM>
{
public:
    TSumMEditor(TDbZQ &db, const TSheetEditorContext &context, const TSheetEditorFactory &editors)
        : m_db(db)
        , m_context(context)
    {
        // Leaving m_form null is what SaveData reads as the sign to store without a window.
        if (context.Hidden || !context.Tree || !context.Sheet)
            return;
        m_form = std::make_unique<TFrmSumM>(db);
        // The factory is borrowed, not owned, and must outlive the form, which opens other sheets'
        // editors through it.
        m_form->Editors = &editors;
        m_form->SetupSheet(*context.Tree, context.Sheet, context.XlsCtrl);
    }
    void SaveData() override
    {
        // A context lacking the sheet or the tree has nothing to store, so both branches are
        // passed over.
        if (m_form)
            m_form->SaveData();
        else if (m_context.Sheet && m_context.Tree)
            StoreSumMHidden(m_db, *m_context.Sheet, *m_context.Tree, m_context.RecalcMode);
    }

private:
    TDbZQ &m_db;
    TSheetEditorContext m_context;
};

} // namespace

// Builds the pane, the model, the print-out and the extra menu items. The pane comes first because
// the model is constructed on the pane's view; the pane then gets the model's display object and
// callbacks in return.
TFrmSumM::TFrmSumM(TDbZQ &db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmSumM"));
    Pane = new TTreePane(*this);
    Model = std::make_unique<TSumMModel>(db, Pane->View());
    Pane->SetDisp(Model->PaneDisp);
    // Both lookups run through the model's row index and answer -1 or null when there is no work
    // sheet or no matching row.
    Pane->RowOfNode = [this](const TVstNode *node) {
        return Work() ? Model->FindRowOfNode(*Work(), node) : -1;
    };
    Pane->NodeOfRow = [this](int row) { return NodeOfRow(row); };
    Pane->Retitle = [this] { SetTitle(); };
    m_printOut = std::make_unique<TPaneSummaryPrintOut>(
        this, [this](int first, int last, const QString &caption) {
            TPaneHeadPrint head = PrintHead(first, last);
            // With the setting on, the revision prefix replaces the title that PrintHead supplied;
            // otherwise that title stays. The caption is appended in both cases.
            if (GlobalSettings.BasicNKaiTitle)
                head.Title = RevisionTitlePrefix(Model->Head.RevisionCount);
            head.Title += caption;
            return head;
        });
    // The input colours do not go on paper or into books.
    m_printOut->Blackout = [this](bool black) { InputColorsBlack(black); };
    // The base form gets a plain pointer; m_printOut keeps the ownership.
    FPrintOut = m_printOut.get();
    MISuryCopy = new QAction(QStringLiteral("計算数量転記"), this);
    MISuryCopy->setObjectName(QStringLiteral("MISuryCopy"));
    MIEdit->insertAction(MILsEdit, MISuryCopy);
    PMSuryCopy = AddPopupMirror(MISuryCopy);
    connect(MISuryCopy, &QAction::triggered, this, [this] { MISuryCopyClick(); });
    MIMSClEntry = new QMenu(QStringLiteral("計算数量入力モード"), this);
    MIMSClEntry->setObjectName(QStringLiteral("MIMSClEntry"));
    MIMSClEntry->setIcon(ControlsIcon(QStringLiteral("edit")));
    auto *modes = new QActionGroup(this);
    MIMSClDirect = MIMSClEntry->addAction(QStringLiteral("直接入力"));
    MIMSClDirect->setObjectName(QStringLiteral("MIMSClDirect"));
    MIMSClUsually = MIMSClEntry->addAction(QStringLiteral("通常入力"));
    MIMSClUsually->setObjectName(QStringLiteral("MIMSClUsually"));
    // An action group is exclusive by default, so checking one mode unchecks the other.
    for (QAction *mode : {MIMSClDirect, MIMSClUsually}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    // setChecked does not emit triggered, so SetDirectInput does not run here, before a book
    // exists.
    MIMSClUsually->setChecked(true);
    MIEdit->insertMenu(MILsEdit, MIMSClEntry);
    PopupMenu->addMenu(MIMSClEntry);
    connect(MIMSClDirect, &QAction::triggered, this, [this] { SetDirectInput(true); });
    connect(MIMSClUsually, &QAction::triggered, this, [this] { SetDirectInput(false); });
    MICPDEdit = new QAction(QStringLiteral("代価表を開く..."), this);
    MICPDEdit->setObjectName(QStringLiteral("MICPDEdit"));
    MIEdit->insertAction(MILsEdit, MICPDEdit);
    PMCPDEdit = AddPopupMirror(MICPDEdit);
    connect(MICPDEdit, &QAction::triggered, this, [this] { MICPDEditClick(); });
    // SetMenus hides MILsEdit, and Qt does not fire the shortcut of a hidden action. This separate
    // shortcut on the same key keeps the sheet settings reachable.
    auto *settings = new QShortcut(MILsEdit->shortcut(), this);
    connect(settings, &QShortcut::activated, this, [this] { MILsEditClick(); });
    // The rounding hint: a tool-tip window in the monospace font its columns are counted for.
    m_hint = new QLabel(this, Qt::ToolTip);
    m_hint->setObjectName(QStringLiteral("HintWindow"));
    m_hint->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setMargin(3);
    m_hint->setAutoFillBackground(true);
    QPalette tip = m_hint->palette();
    // A label fills its background from the Window role, so the tool-tip colours are copied into
    // the roles it really paints with.
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    m_hint->setPalette(tip);
    connect(WorkGrid(), &TDesignGrid::OnMouseMove, this,
            [this](TShiftState, int x, int y) { DesignBookMouseMove(x, y); });
    // Mouse moves stop when the pointer leaves the viewport, so the filter watches for Leave to
    // take the hint away.
    WorkGrid()->viewport()->installEventFilter(this);
    for (QAction *item : {MIImport, MIExport, MILoadText, MISktnCopy, MISktnPaste, MILnkCell,
                          PMSktnCopy, PMSktnPaste, PMLnkCell, TBInsert, TBDelete})
        item->setVisible(false);
}

TFrmSumM::~TFrmSumM()
{
    // Clears the book while the model and the print-out still exist; as members of this class they
    // are destroyed before the base form's part.
    DesignBook->Clear();
}

// Can be null, so the entry points test it; helpers such as DirectInput and
// StoreRoundingAndRebuild rely on that test having been made.
TSheet *TFrmSumM::Work() const
{
    return WorkGrid()->Sheet();
}

TVstNode *TFrmSumM::NodeOfRow(int row) const
{
    // The index is checked at both ends because heading rows give a negative one and the vector
    // access itself has no bounds check.
    const int i = Work() ? Model->RowIndex(*Work(), row) : -1;
    return i >= 0 && i < int(Model->Rows.size()) ? Model->Rows[size_t(i)].Item.Node : nullptr;
}

void TFrmSumM::SetupSheet(TVstDisp &tree, TLsObj *sheet, TZQXlsCtrl *xlsCtrl)
{
    // Must be set before Setup, which calls LoadData; without a tree LoadData returns before
    // filling the rows.
    m_tree = &tree;
    Setup(nullptr, nullptr, sheet, nullptr, nullptr, nullptr, xlsCtrl);
}

// Builds the book for the sheet and loads it. The order matters: options and revision count feed
// Build, the built layout is recorded as the base, and then LoadData lays the user's stored layout
// over it.
void TFrmSumM::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    SetPropertyRows(PaneSummaryPageRow, SummaryCellRow);
    ApplyColors(DesignBook);
    // Rows follow the design tree and are not inserted here, so the insert items lose their keys;
    // SetMenus disables MIInsert as well.
    for (QAction *item : {MIInsert, PMInsert})
        item->setShortcut(QKeySequence());
    const TWaitCursor busy;
    Model->Options = TSumMOptions::FromSettings();
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    // With no open work the count falls back to 0, and the same value is passed to Build below.
    Model->Head.RevisionCount = work ? work->RevisionCount : 0;
    DesignBook->Clear();
    const TSheetPair pair = Model->Build(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData.LsNam,
                                         Model->Head.RevisionCount);
    if (pair.Work)
        ShowBuiltBook(FLsData.LsTyp, false, CursorDown);
    // Has to come before LoadData: SaveData writes the layout as a difference, so the base must be
    // the layout as built, without the user's changes.
    StoreBaseLayout();
    LoadData();
    SetTitle();
    TransferDone = false;
}

void TFrmSumM::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    // The two input colours are added after the base colours so that the base call cannot replace
    // them.
    book->SetPaletteColor(TSumMModel::kManualColor, int32_t(GetColorFontSumMInp(false)),
                          QStringLiteral("システム色：手入力の色"));
    book->SetPaletteColor(TSumMModel::kEstimateColor, int32_t(GetColorFontSumMRen(false)),
                          QStringLiteral("システム色：積算入力の色"));
}

// Switches the two input entries to black for output and back again. Going back reads the settings
// anew through ApplyColors, so no earlier colour has to be remembered.
void TFrmSumM::InputColorsBlack(bool black)
{
    if (!black) {
        ApplyColors(DesignBook);
        return;
    }
    // Colour 0 is black; the entry's present name is passed back in so that only the colour
    // changes.
    for (const int entry : {TSumMModel::kManualColor, TSumMModel::kEstimateColor})
        DesignBook->SetPaletteColor(entry, 0, WorkGrid()->GetColorPalette()->GetName(entry));
}

// Reloads the rows from the tree and the database. The layout is read before Fill writes the
// cells, and the formulas and grids are brought up to date last.
void TFrmSumM::LoadData()
{
    HideHint(); // its row goes with the rows
    TFrmDesign::LoadData();
    if (!m_tree || !Work())
        return;
    TSheetTool tool(m_db);
    // Cells carry links only while an output job with active links is attached; otherwise the
    // model gets null.
    Model->Link = IsXlsLinkActive(FXlsCtrl) ? &FXlsCtrl->Link() : nullptr;
    Model->Load(tool.Tool, *m_tree);
    Pane->RefreshNodes(Model->Head.RenkeiKubn != 0);
    // The layout the user stored for the sheet code is applied (not overwritten first).
    if (!m_db.ReCalcRunning) {
        // The layout is looked up by the sheet kind's code, not by the single sheet, so sheets of
        // one kind share it. Without a record the built layout stays. A recalculation run passes
        // over this step.
        TPooledTable<TTblLIW> lists(tool.Tool, std::nullopt, true);
        lists->SelectIndex(0);
        if (lists->FindKey({SheetKindCode(FLsData.LsTyp)})) {
            lists->ReadRecord();
            TXMLTag xml;
            TagTextToDoc(lists->GetString(liwLISTATTR), xml);
            ReadLayout(xml);
        }
    }
    Model->Fill(*Work());
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
}

// Writes the batch Excel output first, then stores rows, layout and print pages within one
// transaction, and leaves the base form's own saving until after the commit.
void TFrmSumM::SaveData()
{
    OutputBatchExcel(m_db.ReCalcRunning, m_db.ReCalcMode);
    if (Work()) {
        TSheetTool tool(m_db);
        TMyTransaction transaction(m_db);
        // The two callbacks let the model place the form's layout difference and page data in the
        // record it stores, without knowing the form.
        Model->Store(
            tool.Tool, *Work(), FLsData.LsNo, SheetKindCode(FLsData.LsTyp), m_db.ReCalcRunning,
            [this](TXMLTag &xml) { WriteLayoutDiff(xml); },
            [this](TXMLTag &xml) { UpdatePrintPages(m_db.ReCalcRunning, m_db.ReCalcMode, xml); });
        // Price rows are rewritten only if 計算数量転記 ran since the last save; otherwise they are left
        // as stored.
        if (TransferDone)
            Model->StorePriceRows(tool.Tool);
        transaction.Commit();
    }
    TransferDone = false;
    TFrmDesign::SaveData();
}

void TFrmSumM::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    // Hiding follows the base call so that it has the last word on these items.
    HideInsertItems();
    if (MIEditEntry)
        MIEditEntry->menuAction()->setVisible(false);
    if (Pane)
        Pane->ApplyMode(!value);
}

// Fills the window title and the head values from the model and the pane's focused node. The pane
// calls this through Retitle too, so it has to work at any focus, and head labels that do not
// exist are passed over.
void TFrmSumM::SetTitle()
{
    TFrmDesign::SetTitle();
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    if (HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(WrapDesignName(Model->Head.KojiName));
    const TPaneHeadNames names =
        PaneHeadNames(Model->Head, Pane->FocusedNode(), false, GlobalSettings.BasicDefJigoKoji);
    if (HeadValues[hiJigo])
        HeadValues[hiJigo]->setText(names.Jigo);
    if (HeadValues[hiKubn])
        HeadValues[hiKubn]->setText(names.Kubn);
    // Adds up the first two grid rows, or fewer if the grid is shorter, so the pane's label
    // matches the sheet heading. Rows of 20 and 18 give 38; if the label's size hint is 45, the
    // label takes 45.
    int heading = 0;
    for (int row = 0; row <= std::min(1, WorkGrid()->RowCount() - 1); ++row)
        heading += WorkGrid()->RowHeights(row);
    Pane->LblTree->setFixedHeight(std::max(heading, Pane->LblTree->sizeHint().height()));
}

void TFrmSumM::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool whole = Work() && (work->HasSelectedCols() || work->HasSelectedRows());
    const bool gridActive = work->hasFocus() || FootGrid()->hasFocus();
    Pane->SetMenus(gridActive, whole);
    MILsEdit->setVisible(false);
    MIInsert->setEnabled(false);
    MIEditEntry->menuAction()->setVisible(false);
    const std::vector<int> items = Pane->ItemRows();
    MIMarume->setEnabled(!items.empty());
    // One item is not enough: if several whole rows are selected the action stays off, even when
    // just one of them is an item.
    MICPDEdit->setEnabled(items.size() == 1 &&
                          !(work->HasSelectedRows() && Work()->GetSelectedRows()->GetCount() > 1));
    // Comes last because the popup items copy the states set above.
    MirrorPopupItems();
}

// Edits the rounding of the selected items in one dialog. The rows are recalculated at once, while
// storing and the tree run follow only when the dialog reports changes.
void TFrmSumM::MIMarumeClick()
{
    if (!CommandGuard().Enter() || !Work())
        return;
    const std::vector<int> rows = Pane->ItemRows();
    if (rows.empty())
        return;
    // Repaints on every way out from here on, including a cancelled dialog.
    const auto repaint = qScopeGuard([this] {
        WorkGrid()->InvalidateGrid();
        FootGrid()->InvalidateGrid();
    });
    // No hint over the dialog.
    HideHint();
    m_hintEnabled = false;
    const auto enable = qScopeGuard([this] { m_hintEnabled = true; });
    std::vector<TSumMRow *> data;
    std::vector<TSumARow *> items;
    // Collects pointers into Model->Rows in selection order, so the vector must not be resized
    // until they have been used. Entry i of data, items and the returned RoundingFlags mean the
    // same row.
    for (const int row : rows) {
        data.push_back(&Model->Rows[size_t(Model->RowIndex(*Work(), row))]);
        items.push_back(&data.back()->Item);
    }
    const std::optional<TSummaryRounding> applied =
        EditSummaryRounding(this, m_db, m_tree, FLsData, items);
    if (!applied)
        return;
    // The flag is only ever added to: a row changed in an earlier pass stays marked even if this
    // dialog left it alone.
    for (size_t i = 0; i < data.size(); ++i)
        data[i]->RoundingChanged = data[i]->RoundingChanged || applied->RoundingFlags[i];
    for (const int row : rows)
        Model->RecalcRow(*Work(), row, rcReround);
    SetModified(true);
    // An empty list means nothing to store, so the tree is not recalculated, though the form
    // already counts as modified.
    if (!applied->Changed.empty())
        StoreRoundingAndRebuild();
}

void TFrmSumM::StoreRoundingAndRebuild()
{
    {
        // The inner block ends the transaction and its tool before the tree run starts, so that
        // run finds the roundings committed.
        TSheetTool tool(m_db);
        TMyTransaction transaction(m_db);
        Model->StoreRoundings(tool.Tool);
        transaction.Commit();
    }
    // The pane's nodes carry the design tree's records: the run goes over that tree.
    if (m_tree)
        m_tree->RecalcAfterEdit(m_tree->FirstNode(), 5, nullptr);
    TSheetTool tool(m_db);
    // Rows are refreshed after the tree run because they take over its results.
    Model->Refresh(tool.Tool, *Work());
}

void TFrmSumM::MILsEditClick()
{
    TFrmDesign::MILsEditClick();
    // The caption is made from the sheet data the settings dialog works on, so it is rebuilt
    // afterwards.
    SetTitle();
}

// Takes a finished cell entry. Direct input in the calculated column goes to DirectInput; the four
// design and contract columns are checked as numbers and then recalculated; other columns keep
// what the base class did.
void TFrmSumM::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // Read before the base call, which may change either state. An editor still open or an Esc
    // press means there is no entry to take.
    const bool cancelled = grid->EditorMode() || FEscPressed;
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (cancelled || grid != WorkGrid() || !Work() || Model->RowIndex(*Work(), row) < 0)
        return;
    const TSumMLayout &l = Model->Layout;
    if (col == Model->CalculatedCol() && MIMSClDirect->isChecked()) {
        DirectInput(col, row);
        WorkGrid()->InvalidateGrid();
        return;
    }
    for (const TSumMRole role :
         {TSumMRole::Plan, TSumMRole::Keiyaku, TSumMRole::ChgPlan, TSumMRole::ChgKeiyaku})
        if (col == l.Col(role)) {
            // A design or contract quantity must read as a number, one kept in digits.
            QString text = HalfWidthIfNumber(FEnteredText).remove(u',').trimmed();
            const int i = Model->RowIndex(*Work(), row);
            TSumMRow &data = Model->Rows[size_t(i)];
            // Picks the shown text that belongs to the edited column, so a refused entry is put
            // back from the right slot.
            const TSumMText source = role == TSumMRole::Plan      ? smPlan
                                     : role == TSumMRole::ChgPlan ? smChgPlan
                                     : role == TSumMRole::Keiyaku ? smKeiyaku
                                                                  : smChgKeiyaku;
            Extended value = 0;
            if (!StorableNumber(QStringLiteral("数量"), text, value)) {
                Work()->SetCellValue(col, row, false, false, data.Shown[source], 0);
                return;
            }
            // An emptied cell is accepted and clears the quantity. Otherwise the text must convert
            // as a whole: 1,250 has already lost its comma and passes as 1250, while 12a is
            // refused and the old text returns.
            bool number = text.isEmpty();
            if (!number)
                text.toDouble(&number);
            if (!number) {
                ShowWarning(QStringLiteral("数値を入力してください。"));
                Work()->SetCellValue(col, row, false, false, data.Shown[source], 0);
                return;
            }
            // RecalcRow receives the sheet and the row but not the text, so the cleaned text has
            // to be in the cell first.
            Work()->SetCellValue(col, row, false, false, text, 0);
            Model->RecalcRow(*Work(), row, rcEdited);
            WorkGrid()->InvalidateGrid();
            return;
        }
}

void TFrmSumM::MISuryCopyClick()
{
    if (!CommandGuard().Enter() || !Work())
        return;
    const QString question =
        (Model->Changed() ? QStringLiteral("変更設計数量に転記します。")
                          : QStringLiteral("元計算数量を元設計数量に転記します。")) +
        QStringLiteral("\r\nよろしいですか？");
    const auto repaint = qScopeGuard([this] {
        WorkGrid()->InvalidateGrid();
        FootGrid()->InvalidateGrid();
    });
    if (AskYesNo(question, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    Model->TransferRowQuantities(*Work());
    SetModified(true);
    // Nothing reaches the database yet; this flag makes the next SaveData store the price rows
    // too.
    TransferDone = true;
}

void TFrmSumM::SetDirectInput(bool direct)
{
    if (!CommandGuard().Enter() || !Work())
        return;
    (direct ? MIMSClDirect : MIMSClUsually)->setChecked(true);
    Model->SetCalculatedInput(*Work(), direct);
    // The position stays the same; the current cell is entered again now that the column's input
    // mode has changed.
    WorkGrid()->GotoCell(WorkGrid()->Col(), WorkGrid()->Row());
    DesignBook->UpdateGrids(7);
}

// Checks everything that could refuse the entry before creating or changing a sheet, and puts the
// shown quantity back on each refusal. Success runs a hidden editor, then the tree recalculation,
// then the row refresh.
void TFrmSumM::DirectInput(int col, int row)
{
    TSumMRow &data = Model->Rows[size_t(Model->RowIndex(*Work(), row))];
    const TSumMText source = Model->Changed() ? smChgCalc : smCalc;
    const QString typed = FEnteredText.trimmed();
    // Puts the last shown quantity back in the cell and returns the cursor to it.
    const auto restore = [&] {
        Work()->SetCellValue(col, row, false, false, data.Shown[source], 0);
        WorkGrid()->GotoCell(col, row);
    };
    const Extended value = NumberTextValue(HalfWidthIfNumber(typed).remove(u','));
    // Compares values, not texts: typing 1,200 over a shown 1200 is no change, so the row is
    // merely recalculated and no calculation sheet is made. Rows of another level end here as
    // well.
    if (data.Item.Level != 4 || value == NumberTextValue(data.Shown[source]) || !m_tree) {
        Model->RecalcRow(*Work(), row, rcEdited);
        return;
    }
    TVstNode *item = m_tree->FindNodeByTreeNo(data.Item.TreeNo);
    TVstNode *parent = item ? item->GetParent() : nullptr;
    TTrObj *kind = parent ? m_tree->Record(parent) : nullptr;
    if (!kind) {
        restore();
        return;
    }
    std::vector<TLsObj *> sheets;
    if (kind->LsList)
        for (const auto &entry : *kind->LsList)
            if (SheetKindEditor(entry->LsTyp) == kGeneralSheetEditor)
                sheets.push_back(entry.get());
    // With several general calculation sheets under the parent it would be undecided which one
    // takes the quantity.
    if (sheets.size() > 1) {
        ShowError(QStringLiteral("一般計算書が複数存在する場合は直接入力は出来ません。"));
        restore();
        return;
    }
    if (sheets.size() == 1 && SheetKindVariant(sheets.front()->LsTyp) != 0) {
        ShowError(QStringLiteral("一般計算書が標準タイプ以外の場合は直接入力は出来ません。"));
        restore();
        return;
    }
    // Tested before a sheet is added, so a missing editor does not leave an empty new sheet
    // behind.
    if (!Editors || !Editors->Has(kGeneralSheetEditor)) {
        ShowInfo(EditorMissingMessage(skGeneralCalc));
        restore();
        return;
    }
    if (sheets.empty()) {
        TLsObj *sheet = AddLsObj(*kind, skGeneralCalc);
        if (!sheet) {
            restore();
            return;
        }
        if (GlobalSettings.CalcNameDefName == 1 && !kind->TrNam.trimmed().isEmpty())
            sheet->LsNam = kind->TrNam;
        TSheetTool tool(m_db);
        // The sheet is in the tree record already; this gives it its database record before the
        // hidden editor opens it.
        m_db.AddListRecord(*kind, *sheet, tool.Tool);
        sheets.push_back(sheet);
    }
    // Declared outside the block because the editor is destroyed at its end, and the wait window
    // after it, before the tree is recalculated.
    TEditorResult result;
    {
        TFrmWait wait(this);
        wait.setWindowTitle(QStringLiteral("一般計算書の更新"));
        wait.LblMessage()->setText(QStringLiteral("一般計算書を更新中です。"));
        wait.ShowWait(this);
        TSheetEditorContext context{kind, sheets.front(), kGeneralSheetEditor};
        context.Hidden = true;
        context.Tree = m_tree;
        context.TreeNode = parent;
        std::unique_ptr<ISheetEditor> editor = Editors->Create(context);
        // Passes the text as typed, not the parsed value. The sheet is saved only if the editor
        // accepts the quantity for this item; the result is read either way.
        if (editor && editor->SetItemQuantity(data.Item.TreeNo, typed))
            editor->SaveData();
        if (editor)
            result = editor->Result();
    }
    // Starts at the parent, whose sheet was changed; a rounding saved by the editor selects a
    // different recalculation mode.
    m_tree->RecalcAfterEdit(parent, result.RoundingSaved ? 1 : 10, sheets.front());
    {
        TSheetTool tool(m_db);
        Model->Refresh(tool.Tool, *Work());
    }
    m_db.RefreshIncompleteMarks(*m_tree, TVstDisp::HandleOf(item), m_tree->GetSyukeiLs(item),
                                nullptr, false);
    Pane->RefreshNodes(Model->Head.RenkeiKubn != 0);
}

// Shows, moves or removes the rounding hint. The hint needs the setting, a work sheet, no rounding
// dialog open, and a row for which the model offers one.
void TFrmSumM::DesignBookMouseMove(int x, int y)
{
    TDesignGrid *grid = WorkGrid();
    const TGridCoord cell = grid->MouseCoord(x, y);
    const TSumMRow *data = GlobalSettings.BasicSysMarumeHint && m_hintEnabled && Work()
                               ? Model->HintRow(*Work(), cell.X, cell.Y)
                               : nullptr;
    if (!data) {
        HideHint();
        return;
    }
    QWidget *view = grid->viewport();
    if (data == m_hintRow && m_hint->isVisible()) {
        // The same item: the hint follows the mouse along the row.
        m_hint->move(view->mapToGlobal(QPoint(x, 0)).x(), m_hint->y());
        return;
    }
    QString text = BuildRoundingHint(data->Item.Name, data->Item.Conversion, data->Item.Marume);
    m_hint->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QRect screen = view->screen() ? view->screen()->availableGeometry() : QRect();
    // The width is held to the screen's, so a long item name cannot make the hint wider than the
    // display.
    QSize size = m_hint->sizeHint();
    if (screen.isValid())
        size.setWidth(std::min(size.width(), screen.width()));
    m_hint->resize(size);
    // Below the cell when it fits above the grid's foot, else above it.
    const QRect rect = grid->CellRect(cell.X, cell.Y);
    // Example: a cell from 360 to 379 in a viewport 400 high, with a hint 60 high. Below it would
    // end at 380 + 60 = 440, beyond 400, so it goes above, its top at 360 - 4 - 60 = 296 in
    // viewport terms.
    int top = view->mapToGlobal(QPoint(0, rect.bottom() + 1)).y();
    if (rect.bottom() + 1 + size.height() > view->height())
        top = view->mapToGlobal(QPoint(0, rect.top())).y() - 4 - size.height();
    int left = view->mapToGlobal(QPoint(x, 0)).x();
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow. On a screen from 0 to 1919 a hint 300 wide starts at 1619 at the latest.
    if (screen.isValid())
        left =
            std::clamp(left, screen.left(), std::max(screen.left(), screen.right() - size.width()));
    m_hint->move(left, top);
    m_hint->show();
    m_hintRow = data;
}

// The row pointer is dropped together with the window, so a pointer into reloaded rows is not
// compared later.
void TFrmSumM::HideHint()
{
    m_hint->hide();
    m_hintRow = nullptr;
}

bool TFrmSumM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == WorkGrid()->viewport() && event->type() == QEvent::Leave)
        HideHint();
    // The Leave event is passed on, not consumed.
    return TFrmDesign::eventFilter(watched, event);
}

// Opens the price sheet of the one selected item, creating it on request, then repeats the
// recalculation its saved result calls for.
void TFrmSumM::MICPDEditClick()
{
    if (!CommandGuard().Enter() || !Work() || !m_tree)
        return;
    const std::vector<int> rows = Pane->ItemRows();
    if (rows.size() != 1)
        return;
    const auto repaint = qScopeGuard([this] {
        WorkGrid()->InvalidateGrid();
        FootGrid()->InvalidateGrid();
    });
    const TSumARow &item = Model->Rows[size_t(Model->RowIndex(*Work(), rows.front()))].Item;
    TVstNode *node = m_tree->FindNodeByTreeNo(item.TreeNo);
    TTrObj *record = node ? m_tree->Record(node) : nullptr;
    if (!record)
        return;
    // The first sheet of the price kind is taken; further ones are ignored.
    TLsObj *sheet = nullptr;
    if (record->LsList)
        for (const auto &entry : *record->LsList)
            if (SheetKindEditor(entry->LsTyp) == kPriceSheetEditor) {
                sheet = entry.get();
                break;
            }
    if (!sheet) {
        const QString question = u'"' + AppendParenNote(record->TrNam, record->TrKika) + u'"' +
                                 QStringLiteral("には代価表が存在しません。\r\n新規作成しますか？");
        if (AskYesNo(question, MsgAnswer::No) != MsgAnswer::Yes)
            return;
        sheet = AddLsObj(*record, skPriceBreakdown);
        if (!sheet)
            return;
        {
            // Record and order are written with the same tool, which is released before the marks
            // are refreshed.
            TSheetTool tool(m_db);
            m_db.AddListRecord(*record, *sheet, tool.Tool);
            // The new sheet takes its place in the node's sheet list, as the list view shows it.
            TLsvDisp order;
            order.LinkTree(m_tree);
            order.SaveSheetOrder(node, false, &tool.Tool);
        }
        m_db.RefreshIncompleteMarks(*m_tree, TVstDisp::HandleOf(node), m_tree->GetSyukeiLs(node),
                                    nullptr, false);
        Pane->RefreshNodes(Model->Head.RenkeiKubn != 0);
    }
    const int type = SheetKindEditor(sheet->LsTyp);
    if (!Editors || !Editors->HasWindow(type)) {
        ShowInfo(EditorMissingMessage(sheet->LsTyp));
        return;
    }
    // Hidden is left unset, so unlike in DirectInput the editor comes up with its window.
    TSheetEditorContext context{record, sheet, type};
    context.Tree = m_tree;
    context.TreeNode = node;
    std::unique_ptr<ISheetEditor> editor = Editors->Create(context);
    editor->ShowModal();
    // The result is copied out before the editor is destroyed, and the editor is gone before the
    // tree is recalculated.
    const TEditorResult result = editor->Result();
    editor.reset();
    if (!result.Saved)
        return;
    // What the main window runs after this editor.
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    // The recalculation depends on the sheet's type, the editor's result and whether the work is
    // cost-linked; with no open work it counts as not linked.
    const TRecalcPlan plan = PlanRecalc(
        sheet->LsTyp, result, work && IsCostLinkedDesign(work->SystemKubn, work->JichitaiCode));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The node's run comes first, so a run from the root, when planned, works on its updated
    // figures.
    if (plan.Recalc)
        m_tree->RecalcAfterEdit(node, plan.Mode, sheet);
    if (plan.RootMode != 0)
        m_tree->RecalcAfterEdit(m_tree->FirstNode(), plan.RootMode, sheet);
    m_db.RefreshIncompleteMarks(*m_tree, TVstDisp::HandleOf(node), m_tree->GetSyukeiLs(node),
                                nullptr, false);
    Pane->RefreshNodes(Model->Head.RenkeiKubn != 0);
}

void TFrmSumM::CorrectPreviousQuantities()
{
    if (!Model->Changed() || !Work())
        return;
    const MsgAnswer answer =
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                        QStringLiteral("前回数量の訂正モードに切り替えます。\r\n計算書との整合性が"
                                       "保てなくなりますがよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::No);
    if (answer != MsgAnswer::Yes)
        return;
    // Just the Plan column opens, and in level 4 rows; the typed numbers then pass through the
    // same checks in DesignBookSetEditText.
    const int col = Model->Layout.Col(TSumMRole::Plan);
    // Sheet rows count from 1, so with 2 fixed rows and 10 in total the loop covers 3 to 10.
    for (int row = Work()->GetFixedRows() + 1; row <= Work()->GetRowCount(); ++row)
        if (const int i = Model->RowIndex(*Work(), row);
            i >= 0 && Model->Rows[size_t(i)].Item.Level == 4)
            Work()->CellForWrite(col, row)->Protect = 0;
    DesignBook->UpdateGrids(7);
}

void TFrmSumM::keyPressEvent(QKeyEvent *event)
{
    // Control must be the sole modifier; with Shift added the key goes to the base form. The key
    // is consumed even when the design is unchanged and nothing opens.
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier) {
        CorrectPreviousQuantities();
        return;
    }
    TFrmDesign::keyPressEvent(event);
}

TPaneHeadPrint TFrmSumM::PrintHead(int first, int last) const
{
    return Pane->PrintHead(Model->Head, first, last, false, 30);
}

void RegisterSumMEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    // Both references are kept in the registered function, so the database and the factory must
    // outlive its use. The factory is handed on so that the summary can open other editors.
    editors.Register(257, [&db, &editors](const TSheetEditorContext &context) {
        return std::unique_ptr<ISheetEditor>(std::make_unique<TSumMEditor>(db, context, editors));
    });
}

} // namespace zq
