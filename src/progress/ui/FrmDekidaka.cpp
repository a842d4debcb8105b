/*
 * Shows the design tree in a pane beside a grid with one row per model row, and stores typed
 * progress entries at once. SetupTree builds the host and the model and then runs Setup; LoadData
 * fills the model, refreshes the pane and writes the rows through ShowRows and ShowRow. A typed
 * entry goes from DesignBookSetEditText to CommitCell, which lets the model accept or refuse it
 * and writes the row again from the record. The answer travels on in m_moveOn, read by the cursor
 * handler, and m_refused, read by closeEvent. Paste, cut and delete send their cells to CommitCell
 * through CommitArea.
 */
#include "progress/ui/FrmDekidaka.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>

namespace zq::progress {

using namespace Qt::StringLiterals;

namespace {

// Menu image of the window.
constexpr int kDekidakaImage = 54;

// Heading, width, input length and wrap width of each field's column.
struct TColumnDef
{
    const char16_t *Head;
    int Width;
    int InputLength;
    int WrapWidth;
    bool Number;
};
// Indexed by TDekidakaColumn, so the order must follow that enum. The index is a field, not a grid
// column: Model->Columns gives the grid column, and a field without one is left out of the grid.
constexpr TColumnDef kColumns[dcCount] = {
    {u"コード", 13, 0, 0, false},   {u"工種・種別・細別・内訳", 32, 60, 30, false},
    {u"規　格", 24, 60, 30, false}, {u"単　位", 6, 10, 8, false},
    {u"契約高", 11, 0, 0, true},    {u"合計出来高", 11, 0, 0, true},
    {u"差引残", 11, 0, 0, true},    {u"備　考", 23, 60, 30, false},
};

QAction *ExcelItem(QMenu *menu, const char *name, const QString &caption, const char *icon)
{
    auto *item = new QAction(ControlsIcon(QLatin1String(icon)), caption, menu);
    item->setObjectName(QLatin1String(name));
    menu->addAction(item);
    return item;
}

} // namespace

// Model is still null when the constructor ends: it is made in SetupTree, which is why Setup,
// LoadData and ShowRows test it first.
TFrmDekidaka::TFrmDekidaka(TDbZQ &db, QWidget *owner)
    : TFrmTreeRowSheet(db, kDekidakaKind, u"出来高数量表"_s, u"SETHUBI"_s, owner)
{
    setObjectName(u"FrmDekidaka"_s);
    setWindowTitle(u"zadezizov(簡易入力システム)"_s);
    Pane->Retitle = [this] { SetTitle(); };
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) { DesignBookDrawCell(grid, *painter, col, row, rect); });
    // After the base handler stored the entry: a refused progress quantity keeps the cursor.
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *, int, int, const QString &, bool &returnNext) {
                // The answer is used once. Without the reset an old refusal would hold the cursor
                // again after an edit that commits nothing, such as one left with Esc.
                returnNext = returnNext && m_moveOn;
                m_moveOn = true;
            });
    // The Excel exchange and reports of the table.
    QAction *close = MIClose;
    auto *excel = new QMenu(this);
    excel->addSeparator();
    MIExcelPutDeki = ExcelItem(excel, "MIExcelPutDeki", u"出来高数量 Excel出力..."_s, "export");
    MIExcelGetDeki = ExcelItem(excel, "MIExcelGetDeki", u"出来高数量 Excel取込..."_s, "import");
    MIExcelReport = ExcelItem(excel, "MIExcelReport", u"出来高設計書(金抜)作成..."_s, "sheet");
    connect(MIExcelPutDeki, &QAction::triggered, this, [this] { MIExcelPutDekiClick(); });
    connect(MIExcelGetDeki, &QAction::triggered, this, [this] { MIExcelGetDekiClick(); });
    connect(MIExcelReport, &QAction::triggered, this, [this] { MIExcelReportClick(); });
    excel->addSeparator();
    for (QAction *item : excel->actions())
        MIFile->insertAction(close, item);

    CreateTreeCommands(u"材料 (レベル６) (&Z)"_s);
    ConnectTreeCommands();
    ConnectDialogItems();
    using namespace costsheet;
    const std::pair<TSBCommand, QKeySequence> keys[] = {
        {sbTreeSelectOn, QKeySequence(u"Ctrl+Q"_s)}, {sbTreeSelectOff, QKeySequence(u"Ctrl+W"_s)},
        {sbTrEdit, QKeySequence(u"Ctrl+Alt+E"_s)},   {sbTrCut, QKeySequence(u"Ctrl+Alt+X"_s)},
        {sbTrCopy, QKeySequence(u"Ctrl+Alt+C"_s)},   {sbTrPaste, QKeySequence(u"Ctrl+Alt+V"_s)},
        {sbTrCopyUnder, QKeySequence(u"Ctrl+U"_s)},  {sbTrDel, QKeySequence(u"Ctrl+Del"_s)},
    };
    for (const auto &[command, key] : keys) {
        Command(command)->setShortcut(key);
        Command(command)->setShortcutContext(Qt::WindowShortcut);
        addAction(Command(command));
    }
    MIZryPickUpDisp = Command(sbZryPickUpDisp);
    PMZryPickUpDisp = PopupTwin(MIZryPickUpDisp);
    for (QAction *item : {MIZryPickUpDisp, PMZryPickUpDisp}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    SetHandler(sbZryPickUpDisp, [this] { MIZryPickUpDispClick(); });
    // Nothing is saved here: every edit is in the work already. The save keys still store the
    // entry being typed.
    for (QAction *item : {MISave, TBSave, MIImport, MIExport, MILoadText, MIExcel, MIView, MIPrint,
                          TBPrint, TBView, TBExcel, MIInsert, TBInsert})
        if (item)
            item->setVisible(false);
    // A hidden QAction is also disabled and no longer answers its shortcut, so the save keys need
    // an action of their own. setShortcuts takes every key the platform binds to saving.
    auto *store = new QAction(this);
    store->setShortcuts(QKeySequence::Save);
    store->setShortcutContext(Qt::WindowShortcut);
    addAction(store);
    connect(store, &QAction::triggered, this, [this] { CommitPendingEdits(); });
}

TFrmDekidaka::~TFrmDekidaka()
{
    // The cells are emptied while the model still exists. The model then goes before the base
    // class part, whose m_host it points to.
    DesignBook->Clear();
    Model.reset();
}

TVstNode *TFrmDekidaka::ShownTreeNode() const
{
    return m_tree->Tree().GetFirstSelected();
}

// ---------------------------------------------------------------- set-up

void TFrmDekidaka::SetupTree(TVstDisp &tree)
{
    m_tree = &tree;
    m_host = std::make_unique<costsheet::TTreeRowHost>(m_db, tree);
    // The model works with both trees: the main window's, and the pane's view whose address it is
    // given. It must exist before Setup is called below, since Setup stops after the base part
    // when there is no model.
    Model = std::make_unique<TDekidakaSheet>(m_db, tree.Tree(), GlobalSettings.BasicSumADspCode[0],
                                             &Pane->View());
    Model->DesignTree = &tree.Tree();
    Model->Host = m_host.get();
    Model->Disp = &tree;
    Setup(nullptr, nullptr, &m_sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmDekidaka::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                         void *hostRow, void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    if (!Model)
        return;
    setWindowIcon(
        ResImages(TResImageList::ImgMenu).value(kDekidakaImage, ControlsIcon(u"sheet"_s)));
    SetupTreeRows();
}

void TFrmDekidaka::BuildLayout()
{
    using namespace CellCode;
    const TDekidakaColumns &cols = Model->Columns;
    std::vector<TPaneColumn> columns;
    // A column is added for each field the model gives a grid column, in field order. The model's
    // numbers must run in that same order, since ShowRow later writes by those numbers.
    for (int f = 0; f < dcCount; ++f)
        if (cols[TDekidakaColumn(f)] > 0) {
            const TColumnDef &d = kColumns[f];
            columns.push_back(
                {d.Head, d.Width, d.Number ? HaRight : HaLeft, d.Number ? DtNumber : DtText});
        }
    TPaneSheetLayout layout;
    layout.RowsPerPage = 25;
    layout.FixedCols = 0;
    layout.TotalRows = 0;
    layout.HeadFontSize = 9;
    layout.HeadHeight = 22;
    layout.Cursor = 0; // down
    TSheet &work = BuildSheet(
        columns, 9, TSheetOptions(tsColsSelect | tsRangeSelect | tsAutoRowsInsert), layout);
    work.PaperOrient = 0; // landscape
    work.PaperSize = 9;   // A4
    for (int f = 0; f < dcCount; ++f)
        if (const int c = cols[TDekidakaColumn(f)]; c > 0) {
            TCellObj *def = work.GetColRecord(c, 1)->DefCell.get();
            def->InputLength = kColumns[f].InputLength;
            def->WrapWidth = uint8_t(kColumns[f].WrapWidth);
        }
}

void TFrmDekidaka::LoadData()
{
    TFrmDesign::LoadData();
    if (!Model)
        return;
    TFrmProgress progress(this);
    progress.SetMin(0);
    progress.SetMax(Model->MainTree.GetTotalCount());
    progress.ShowProgress(parentWidget() ? parentWidget() : this);
    Model->OnProgressStep = [&progress] { progress.SetPosition(progress.GetPosition() + 1); };
    // The callback refers to the local progress window, so it must be gone before that window is,
    // also when loading throws. Being declared later, the guard runs first.
    const auto done = qScopeGuard([this] { Model->OnProgressStep = nullptr; });
    Model->LoadData();
    Model->ClearClipboards();
    // The tree's nodes were made again: they take their captions and images once more.
    Pane->RefreshNodes(RowSheet()->RenkeiKubn != 0);
    ShowRows();
}

void TFrmDekidaka::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    ApplyPlanColors(book);
}

void TFrmDekidaka::SetTitle()
{
    TFrmPaneSummary::SetTitle();
    setWindowTitle(u"出来高数量表"_s);
    if (Model && HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(WrapFixedLines(Model->KojiName, 40, 3).trimmed());
}

// ---------------------------------------------------------------- rows

void TFrmDekidaka::ShowRows()
{
    if (!Model)
        return;
    ShowBodyRows(Model->Columns.Count(), true);
    // The rows were written without calculation, which leaves their numbers as stored ("4"):
    // each takes its column's display format now, as an entered one does ("4.000").
    TSheet *work = WorkGrid()->Sheet();
    if (!work)
        return;
    const int rows = int(Model->Rows().size());
    // The remainder is not in this list, and a cell holding a formula is skipped, so what gets
    // formatted here is a stored value. A field without a column or a cell not stored yet is
    // passed over.
    for (TDekidakaColumn f : {dcKeiyaku, dcDeki})
        if (const int col = Model->Columns[f]; col > 0)
            for (int row = FirstRow(); row < FirstRow() + rows; ++row)
                if (TCellObj *cell = work->StoredCell(col, row); cell && !cell->HasFormula(0))
                    work->FormatCellValue(cell, 0, false, cell->Texts[0]);
    WorkGrid()->InvalidateGrid();
}

void TFrmDekidaka::ShowRow(int index)
{
    // ShowModelRow works with two callbacks: the first maps a field to its grid column and the
    // model's cell, the second writes that into the sheet. An absent field answers with an empty
    // TRowField.
    ShowModelRow(
        index, int(Model->Rows().size()), 22, dcCount,
        [this, index](int f) -> TRowField {
            const int col = Model->Columns[TDekidakaColumn(f)];
            return col < 0 ? TRowField{}
                           : TRowField{col, Model->CellOf(index, TDekidakaColumn(f), FirstRow())};
        },
        [](TSheet &work, int f, const TRowField &field, int row, TCellObj &c) {
            const TSBCell &cell = field.Cell;
            c.FontSize = 9;
            c.InputLength = kColumns[f].InputLength;
            c.WrapWidth = uint8_t(kColumns[f].WrapWidth);
            if (kColumns[f].Number) {
                c.MarumeKind = cell.KindIndex;
                c.MarumeDigits = cell.Digits;
            }
            work.SetCellValue(field.Col, row, false, f == dcZan && !cell.Text.isEmpty(), cell.Text,
                              0);
        });
}

bool TFrmDekidaka::CommitCell(int col, int row)
{
    TSheet *work = WorkGrid()->Sheet();
    const int index = DataRow(row);
    // A row outside the model has nothing to store and counts as accepted, so the cursor may leave
    // it.
    if (!work || index < 0)
        return true;
    const TCellObj *cell = work->StoredCell(col, row);
    QString text = cell ? cell->ValueText(0) : QString();
    const bool taken = Model->CommitCell(Model->Columns.FieldAt(col), index, text);
    // The record decides what the row shows: a refused entry goes back to the stored value.
    ShowRow(index);
    // ShowRow writes without calculating, so the formulas must be worked out again before the grid
    // is painted.
    work->RecalcAll();
    WorkGrid()->InvalidateGrid();
    return taken;
}

void TFrmDekidaka::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // Read before the base handler runs, so that the state at the time of the call decides even if
    // the handler clears the flag.
    const bool escaped = FEscPressed;
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    // An entry counts as finished when the body grid's editor has closed without Esc; other grids
    // and design mode store nothing.
    if (!escaped && grid == WorkGrid() && !grid->EditorMode() && !DesignBook->DesignMode()) {
        m_moveOn = CommitCell(col, row);
        m_refused = m_refused || !m_moveOn;
    }
}

void TFrmDekidaka::MIPasteClick()
{
    // Rows and fields of a spreadsheet's copy reach past the selection: every cell the paste
    // can have written is stored, or refused, as a typed one is.
    TDesignGrid *grid = WorkGrid();
    // Taken before the base handler pastes, so that a selection or clipboard changed by it has no
    // influence.
    TGridRect area = grid->Selection();
    const std::vector<QStringList> rows = SplitClipText(QGuiApplication::clipboard()->text());
    // The widest line counts, as lines may have different numbers of fields. With the cell at
    // column 2, row 5 selected and a copy of 2 lines with 3 fields, Right becomes max(2, 2 + 3 -
    // 1) = 4 and Bottom max(5, 5 + 2 - 1) = 6. A copy smaller than the selection leaves the area
    // at the selection's size.
    qsizetype width = 0;
    for (const QStringList &fields : rows)
        width = std::max(width, fields.size());
    area.Right = std::max(area.Right, area.Left + int(width) - 1);
    area.Bottom = std::max(area.Bottom, area.Top + int(rows.size()) - 1);
    TFrmDesign::MIPasteClick();
    CommitArea(area);
}

void TFrmDekidaka::MICutClick()
{
    TFrmDesign::MICutClick();
    CommitSelection();
}

void TFrmDekidaka::MIDeleteClick()
{
    const bool editing = WorkGrid()->EditorMode();
    TFrmDesign::MIDeleteClick();
    // In the cell editor the key only edits the text being typed.
    if (!editing)
        CommitSelection();
}

void TFrmDekidaka::CommitSelection()
{
    CommitArea(WorkGrid()->Selection());
}

void TFrmDekidaka::CommitArea(const TGridRect &area)
{
    TDesignGrid *grid = WorkGrid();
    const TSheet *work = grid->Sheet();
    if (!work)
        return;
    const int right = std::min(area.Right, work->GetColCount());
    const int bottom = std::min(area.Bottom, work->GetRowCount());
    // The answers are dropped: a refusal here neither stops the loop nor holds the cursor or the
    // window, as m_moveOn and m_refused are set for typed entries.
    for (int row = area.Top; row <= bottom; ++row)
        for (int col = area.Left; col <= right; ++col)
            CommitCell(col, row);
    grid->InvalidateGrid();
}

void TFrmDekidaka::DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                      const QRect &rect)
{
    const TSheet *work = grid->Sheet();
    const int index = grid == WorkGrid() ? DataRow(row) : -1;
    if (!work || index < 0)
        return;
    const TDekidakaColumn field = Model->Columns.FieldAt(col);
    const TSBObj &o = *Model->Rows()[size_t(index)].Obj;
    // The name is indented by 8 for each level, so level 3 starts at 24; a negative level counts
    // as 0. An empty name is not drawn here.
    if (field == dcName && !o.Name.isEmpty())
        DrawCellText(*work, painter, col, row, rect, o.Name, 8 * std::max(0, o.Level));
    else if (field == dcTani)
        DrawCellText(*work, painter, col, row, rect, Model->UnitText(index), 0);
    else if (field == dcBiko && o.Level == 4)
        DrawCellText(*work, painter, col, row, rect, Model->RemarkText(index), 0);
}

void TFrmDekidaka::MIZryPickUpDispClick()
{
    if (!Model)
        return;
    // A text being typed belongs to its row: stored before the rows move.
    CommitPendingEdits();
    ShowMaterialRows(false);
    SetMenus();
}

TDekidakaMenuFacts TFrmDekidaka::MenuFacts() const
{
    TDekidakaMenuFacts f;
    // Assigning through the base reference fills the shared facts alone; the table's own ones keep
    // their defaults until set below.
    static_cast<costsheet::TSBCommandFacts &>(f) = TreeFacts();
    TVstNode *node = Pane->View().GetFirstSelected();
    const TTrObj *obj = GetTrObj(node);
    if (obj && Model && !Model->ClipList.empty()) {
        // The first copied entry speaks for the whole clip. It fits beside the selected node or
        // directly below it: with a level 3 node selected, entries of level 3 or 4 can be pasted,
        // level 5 cannot.
        const qint32 level = Model->ClipList.front().Level;
        f.CanPaste = level == obj->TrLvl || level == obj->TrLvl + 1;
    }
    if (obj) {
        f.InputRequired = obj->TrSryInp;
        f.Linked = obj->TrSekMrk;
    }
    return f;
}

void TFrmDekidaka::SetMenus()
{
    using namespace costsheet;
    if (!BeginTreeMenus())
        return;
    const TDekidakaMenuFacts facts = MenuFacts();
    TDesignGrid *grid = WorkGrid();
    const bool whole = grid->HasSelectedRows() || grid->HasSelectedCols();
    // The side with the focus leads and the other follows. Syncing can move the selection, which
    // is why MenuFacts is asked a second time for the command states.
    if (!DesignBook->DesignMode()) {
        if (facts.GridFocused)
            SyncTreeFromGrid();
        else
            SyncGridFromTree();
    }
    // Cut, paste and delete store what they leave in the cells, as typing does.
    for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
        item->setEnabled(facts.GridFocused && !whole);
    for (QAction *item : {MIInsert, TBInsert})
        if (item)
            item->setEnabled(false);
    EditButtonsFollowItems();
    const TDekidakaMenuStates states = DekidakaMenuStates(MenuFacts());
    // Set back first, so that the flag can be true just for a single tree node with the pick-up
    // command enabled.
    m_pickUpFiltered = false;
    if (facts.TreeFocused && facts.Single && states[sbPickUpDispOn].Enabled)
        if (TVstNode *node = Pane->FocusedNode())
            m_pickUpFiltered = PickUpFiltered(node);
    ApplyCommandStates(states.States,
                       {states.InputOn, states.InputOff, states.LinkOn, states.LinkOff});
    // 体系を開く is not offered here.
    for (QAction *item : {MITreeExpand, PopupTwin(MITreeExpand), TBTreeExpand})
        item->setVisible(false);
    MirrorPopupItems();
}

void TFrmDekidaka::closeEvent(QCloseEvent *event)
{
    // Every change has been written already: closing asks nothing. An entry being typed that
    // was refused keeps the window open, for the user to put it right.
    m_refused = false;
    CommitPendingEdits();
    // The flag was cleared just above, so an earlier refusal that was already put right does not
    // block closing.
    if (m_refused) {
        event->ignore();
        return;
    }
    SetModified(false);
    TFrmDesign::closeEvent(event);
}

// ShowModalOver returns when the window has closed; the form and its model are still alive then,
// so the answer can be read from them.
bool ShowProgressTable(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    TFrmDekidaka form(db, owner);
    form.SetupTree(tree);
    form.ShowModalOver(owner);
    return form.DataChanged();
}

} // namespace zq::progress
