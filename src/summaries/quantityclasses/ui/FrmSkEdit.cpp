/*
 * Runs the modal window that edits the quantity summary table, with a tree pane and a grid over
 * one TSkEditModel. Setup loads the model from the source tree and fills the sheet from it, so it
 * has to come before Execute, which shows the window. An edit goes into the model first, and
 * WriteSkEditRow then writes the row back to the grid. The class, attachment and breakdown
 * commands act on the current grid row through the replaceable functions in Dialogs, and a result
 * they accept turns saving on. SaveTable has the model store the result and turns saving off
 * again.
 */
#include "summaries/quantityclasses/ui/FrmSkEdit.h"

#include "controls/VstNodes.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/FrmVersion.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/TreeFind.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/quantityclasses/SkMaster.h"
#include "summaries/quantityclasses/SkSheet.h"
#include "summaries/quantityclasses/ui/FrmBeSel.h"
#include "summaries/quantityclasses/ui/FrmSkE.h"
#include "summaries/quantityclasses/ui/FrmSkN1.h"
#include "summaries/quantityclasses/ui/FrmUkEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kCaption = QStringLiteral("数量集計表作成");

} // namespace

// Builds the widgets, the model and the menus, and installs default functions in Dialogs that open
// this program's own windows. RunSkEdit may replace these afterwards, which works because each
// command looks its function up only when it runs.
TFrmSkEdit::TFrmSkEdit(TDbZQ &db, QWidget *owner)
    : TClassTableForm(owner)
    , m_db(db)
    , m_finder(std::make_unique<TTreeFind>())
{
    setObjectName(QStringLiteral("FrmSkEdit"));
    setWindowTitle(kCaption);
    QVBoxLayout *layout = Frame;
    auto *head = new QHBoxLayout;
    PnlKojiName = HeadPanel(this, head, ExpandDesignWord(QStringLiteral("$$名")), "PnlKojiName");
    PnlKojiKubn = HeadPanel(this, head, QStringLiteral("工事区分"), "PnlKojiKubn");
    PnlKojiJigo = HeadPanel(this, head, QStringLiteral("事業区分"), "PnlKojiJigo");
    head->setStretch(1, 3);
    layout->addLayout(head);
    Splitter = new QSplitter(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    VstDisp = new TOverlaidVstView(Splitter);
    VstDisp->setObjectName(QStringLiteral("VstDisp"));
    VstDisp->setHeaderHidden(true);
    VstDisp->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QString(16, u'X')));
    // The tree is added first and the book second, so index 1 in the stretch factor below is the
    // book: it takes the extra width when the window grows, while the tree keeps its size.
    DesignBook->setParent(Splitter);
    Splitter->addWidget(VstDisp);
    Splitter->addWidget(DesignBook);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({260, 900});
    layout->addWidget(Splitter, 1);
    AddStatusBar();
    // The model takes the tree pane by reference, so the pane has to be created before it.
    m_model = std::make_unique<TSkEditModel>(db, *VstDisp);
    // The row's class object is edited in place by the dialog. The database tool is declared
    // before the dialog and so is destroyed after it, together with the master the dialog owns;
    // keep that order, as the master was made from the tool. A pattern without an entry member
    // answers false, which the caller treats as nothing changed.
    Dialogs.EntryDialog = [this](TSkRowObj &row, int pattern, QWidget *over) {
        const TEntryMember *member = EntryMember(false, pattern);
        if (!member)
            return false;
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TFrmSkE dialog(*member, over);
        dialog.Setup(row.ClassObj, m_model->MasterOf(tool, row), m_model->MasterDate);
        return dialog.Execute(over) == QDialog::Accepted;
    };
    // The row's own attachment list is handed over together with the pane display, and the answer
    // is passed through unchanged to AttachedSheetCommand.
    Dialogs.AttachedSheets = [this, &db](TSkRowObj &row, TSkParm &parm, int mode,
                                         QStringList &changed, QWidget *over) {
        return RunBeSel(db, &m_model->PaneDisp, row, parm, mode, row.ClassObj.Attachments, changed,
                        over);
    };
    Dialogs.BreakdownTable = [&db](TSkRowObj &row, TSkParm &parm, QWidget *over) {
        TFrmUkEdit breakdown(db, over);
        breakdown.Setup(parm, row);
        return breakdown.Execute(over) == QDialog::Accepted;
    };
    // The menus have to exist before the loop below, because MIFind stays null until CreateMenus
    // has made it.
    CreateMenus();
    for (QAction *a : {MISave, MIExcel, MICut, MICopy, MIPaste, MIFind, MIHelp})
        ToolBar->addAction(a);

    // Text committed in a cell goes straight to the model. The last argument of the signal is left
    // as it came, so this handler never alters it.
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *, int col, int row, const QString &value, bool &) {
                CellCommitted(col, row, value);
            });
    connect(Grid(), &TDesignGrid::OnDblClick, this, [this] { GridDblClick(); });
    connect(DesignBook, &TDesignSpred::OnSelectionChange, this, [this] { GridRowChanged(); });
    AddGridPopup(
        PopupMenu, [this] { UpdateEditMenu(); }, true);
    // The find window searches the tree pane through the model's display, and the focus returns to
    // the tree after each search so that the node found is where the keyboard acts.
    m_find = new TFrmFind(this);
    connect(m_find, &TFrmFind::Find, this, [this](const QString &text, bool down, bool matchCase) {
        m_finder->FindNext(m_model->PaneDisp, text, down, matchCase);
        VstDisp->setFocus();
    });
    // MIFind shows the tree even when the user has hidden it. Closing the find window brings the
    // pane back in line with the check mark of MITree.
    connect(m_find, &QDialog::finished, this, [this] { VstDisp->setVisible(MITree->isChecked()); });
    resize(1100, 640);
}

TFrmSkEdit::~TFrmSkEdit() = default;

// Creates the actions and connects them to their commands. Most commands run through Guarded;
// MIFind and MITree only show or hide widgets and are connected directly.
void TFrmSkEdit::CreateMenus()
{
    AddFileMenu();

    MIEdit = MenuBar->addMenu(QStringLiteral("編集(&E)"));
    MIEdit->setObjectName(QStringLiteral("MIEdit"));
    AddEditItems(MIEdit);
    MIEdit->addSeparator();
    MIJump = Item(MIEdit, "MIJump", "ジャンプ(&J)", "tree-item");
    MIFind = Item(MIEdit, "MIFind", "検索(&F)...", "find", QKeySequence::Find);
    MIClassSep = MIEdit->addSeparator();
    MIClass = MIEdit->addMenu(ControlsIcon(QStringLiteral("master-reference")),
                              QStringLiteral("数量区分"));
    MIClass->setObjectName(QStringLiteral("MIClass"));
    MIClassSelect = Item(MIClass, "MIClassSelect", "選択", "master-reference");
    MIClassClear = Item(MIClass, "MIClassClear", "クリア", "delete");
    MIUnitSelect = Item(MIEdit, "MIUnitSelect", "単位選択", "master-reference");
    MIAttach = MIEdit->addMenu(ControlsIcon(QStringLiteral("link")), QStringLiteral("別紙"));
    MIAttach->setObjectName(QStringLiteral("MIAttach"));
    MIAttachNew = Item(MIAttach, "MIAttachNew", "新規作成＋接続", "file-new");
    MIAttachEdit = Item(MIAttach, "MIAttachEdit", "編集", "sheet-edit");
    MIAttachConnect = Item(MIAttach, "MIAttachConnect", "接続", "link");
    MIAttachCut = Item(MIAttach, "MIAttachCut", "切断", "cut");
    MIAttachDelete = Item(MIAttach, "MIAttachDelete", "削除", "delete");
    MIBreakdown = MIEdit->addMenu(ControlsIcon(QStringLiteral("sheet")), QStringLiteral("内訳書"));
    MIBreakdown->setObjectName(QStringLiteral("MIBreakdown"));
    MIBreakdownEdit = Item(MIBreakdown, "MIBreakdownEdit", "編集", "sheet-edit");
    // The grid's pop-up is the edit menu itself, not a copy, so the visibility set by
    // UpdateEditMenu applies to both.
    PopupMenu = MIEdit;
    connect(MIEdit, &QMenu::aboutToShow, this, &TFrmSkEdit::UpdateEditMenu);

    MITree = Item(AddViewMenu(), "MITree", "体系ツリー(&C)", "tree-design");
    // The check mark is set before toggled is connected at the end of this method, so setting it
    // here does not touch the pane.
    MITree->setCheckable(true);
    MITree->setChecked(true);
    AddToolAndHelpMenus(QStringLiteral("SKEDIT"));

    connect(MISave, &QAction::triggered, this, [this] { Guarded([this] { MISaveClick(); }); });
    connect(MIExcel, &QAction::triggered, this, [this] { Guarded([this] { MIExcelClick(); }); });
    connect(MIJump, &QAction::triggered, this, [this] { Guarded([this] { MIJumpClick(); }); });
    connect(MIFind, &QAction::triggered, this, [this] {
        VstDisp->setVisible(true);
        m_find->show();
        m_find->raise();
        m_find->activateWindow();
    });
    connect(MIClassSelect, &QAction::triggered, this,
            [this] { Guarded([this] { MIClassSelectClick(); }); });
    connect(MIClassClear, &QAction::triggered, this,
            [this] { Guarded([this] { MIClassClearClick(); }); });
    connect(MIUnitSelect, &QAction::triggered, this,
            [this] { Guarded([this] { MIUnitSelectClick(); }); });
    // Each action carries the mode number that AttachedSheetCommand passes on to the dialog. The
    // numbers are not consecutive, since delete is 9, so the order of the menu must not be used to
    // derive them.
    const std::pair<QAction *, int> modes[] = {{MIAttachNew, 0},
                                               {MIAttachConnect, 1},
                                               {MIAttachCut, 2},
                                               {MIAttachEdit, 3},
                                               {MIAttachDelete, 9}};
    for (const auto &[action, mode] : modes)
        connect(action, &QAction::triggered, this,
                [this, mode] { Guarded([this, mode] { AttachedSheetCommand(mode); }); });
    connect(MIBreakdownEdit, &QAction::triggered, this,
            [this] { Guarded([this] { MIBreakdownEditClick(); }); });
    connect(MITree, &QAction::toggled, VstDisp, &QWidget::setVisible);
}

// Sets the class colours and gives the three head panels the display-only background. Setup calls
// it first, and the attachment and breakdown commands call it again once their dialogs have
// returned.
void TFrmSkEdit::ApplyPalette()
{
    ApplyClassPalette();
    const int32_t panel = int32_t(GetSRKBColorBackOnlyDisplay(false));
    for (QLabel *label : {PnlKojiName, PnlKojiKubn, PnlKojiJigo}) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, PaletteColor(panel));
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
}

// Fills the window from the design in the tree. The sheet is laid out first, then the model is
// loaded, and only then are the rows, the head panels and the read-only state taken from the
// model, as they depend on what Load found.
void TFrmSkEdit::Setup(TVstDisp &tree)
{
    m_source = &tree;
    ApplyPalette();
    TFrmProgress progress(this);
    // The maximum is at least 1, so a tree without nodes still gives the progress window a usable
    // range.
    progress.SetMax(std::max(1, tree.Tree().GetTotalCount()));
    progress.ShowProgress(this);
    int step = 0;
    // The callback refers to the local step counter and progress window, so it must not outlive
    // this method. The guard below is declared after both and therefore clears the callback before
    // they are destroyed, also when loading throws.
    m_model->Progress = [&] { progress.SetPosition(++step); };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        m_model->Progress = nullptr;
    });
    DesignBook->Clear();
    DesignBook->NewSheet(QStringLiteral("数量集計表"), 0, skcColCount, 30, 3, 1, 0, 0);
    TSheet &sheet = *Grid()->Sheet();
    LaySkEditSheet(sheet);
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    m_model->Load(tree);
    FillSkEditSheet(sheet, *m_model);
    DesignBook->SetDesignMode(false);
    // A table without rows stays visible but cannot be typed into.
    Grid()->SetReadOnly(m_model->TableEmpty);
    DesignBook->UpdateGrids(7);
    PnlKojiName->setText(m_model->KojiName);
    PnlKojiKubn->setText(m_model->KojiKubnName);
    PnlKojiJigo->setText(m_model->KojiJigo);
    VstDisp->ShowTrNodes(m_model->LinkKind != 0);
    VstDisp->expandAll();
    if (!m_model->TableEmpty)
        if (TVstNode *first = VstDisp->GetFirst())
            VstDisp->SelectNodes({first}, true, false);
    // This comes last, so that a freshly loaded table starts with nothing to save.
    SetSaveEnabled(false);
}

// Remembers whether a stored placement was found. Without one the window is centred on the owner,
// and showEvent then leaves the tree and splitter as the constructor set them.
int TFrmSkEdit::Execute(QWidget *owner)
{
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placementLoaded)
        CenterOnControl(owner);
    return ShowModalForm();
}

// Restores the layout written by Closing: field 0 is the tree's visibility, field 1 its width.
// With 1,300 and a splitter 1080 wide, the tree is shown and the sizes become 300 and 780. A width
// below the tree's minimum, such as the default 0, is ignored. This waits for the show event
// because the splitter's real width is needed.
void TFrmSkEdit::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (m_placementLoaded) {
        TCSVList values;
        values.SetCSVText(ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()));
        MITree->setChecked(values.ReadInteger(0, 1) != 0);
        if (const int width = values.ReadInteger(1, 0); width >= VstDisp->minimumWidth())
            Splitter->setSizes({width, std::max(1, Splitter->width() - width)});
    }
    Grid()->setFocus();
    // The cursor starts at the first cell that scrolls, just past the fixed columns and rows.
    Grid()->GotoCell(Grid()->GetFixedCols() + 1, Grid()->GetFixedRows() + 1);
}

// The order of the two values is the format: showEvent reads them back by position, so a new value
// belongs at the end.
void TFrmSkEdit::Closing()
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TCSVList values;
    values << QString::number(MITree->isChecked() ? 1 : 0) << QString::number(VstDisp->width());
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), values.GetCSVText());
}

// Brings the model up to date after the book has changed texts by itself. The change may span
// several rows, so RefreshRow is run from row 2 to the last one; rows that have no model object
// are skipped there.
void TFrmSkEdit::TextsChanged()
{
    if (TSkRowObj *r = CurrentRow())
        r->Modified = true;
    for (int row = 2; row <= Grid()->Sheet()->GetRowCount(); ++row)
        RefreshRow(row);
    SetSaveEnabled(true);
}

void TFrmSkEdit::MISaveClick()
{
    SaveTable();
}

// Stores the table and answers whether that worked. Text still open in a cell editor is committed
// first, or it would be missing from what is saved. After a failure saving stays enabled, so the
// user can try again.
bool TFrmSkEdit::SaveTable()
{
    Grid()->CommitPendingEdit();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        m_model->Save();
    } catch (const EZQError &e) {
        // The wait cursor is swapped for an arrow while the message is shown. One override is
        // removed and one added, so the guard above still has exactly one to remove on return.
        QGuiApplication::restoreOverrideCursor();
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        ShowError(e.Message());
        return false;
    }
    SetSaveEnabled(false);
    return true;
}

// Null when the cursor is on a grid row without a model object, so each command has to test the
// result before using it.
TSkRowObj *TFrmSkEdit::CurrentRow() const
{
    return m_model->RowAt(Grid()->Row());
}

// Takes over cell texts that differ from the model and then rewrites the row. The order matters:
// writing first would replace the changed texts with the model's old ones and lose them.
void TFrmSkEdit::RefreshRow(int gridRow)
{
    TSkRowObj *r = m_model->RowAt(gridRow);
    if (!r)
        return;
    TSheet &sheet = *Grid()->Sheet();
    // Texts a book command changed go into the model first.
    for (int c = 1; c <= skcColCount; ++c)
        if (const TCellObj *cell = sheet.StoredCell(c, gridRow);
            cell && cell->ValueText(0) != r->Cell(c))
            m_model->CellEdited(*r, c, cell->ValueText(0));
    WriteSkEditRow(sheet, gridRow, *r);
    Grid()->viewport()->update();
}

// The whole row is written back after the edit, not just the cell, so the grid shows what the
// model made of the text.
void TFrmSkEdit::CellCommitted(int col, int row, const QString &value)
{
    TSkRowObj *r = m_model->RowAt(row);
    if (!r)
        return;
    m_model->CellEdited(*r, col, value);
    WriteSkEditRow(*Grid()->Sheet(), row, *r);
    Grid()->viewport()->update();
    SetSaveEnabled(true);
}

// Lets the tree follow the grid. The selection signal also comes when only the column changes, so
// the last row is remembered and the tree is left alone until the row differs. The start value of
// -1 lets the first real row through.
void TFrmSkEdit::GridRowChanged()
{
    const int row = Grid()->Row();
    if (row == m_lastRow)
        return;
    m_lastRow = row;
    if (TSkRowObj *r = m_model->RowAt(row); r && r->Node) {
        VstDisp->SelectNodes({r->Node}, true, false);
        VstDisp->scrollTo(VstDisp->TreeNodeOf(r->Node));
    }
}

// The opposite way to GridRowChanged: moves the grid to the row of the focused tree node and puts
// the cursor in the first class column. A negative row means that the node is not in the table,
// and nothing moves.
void TFrmSkEdit::MIJumpClick()
{
    const int row = m_model->FindRowOfNode(VstDisp->GetFocused());
    if (row < 0)
        return;
    Grid()->SetTopRow(row);
    Grid()->GotoCell(skcClass1, row);
    Grid()->setFocus();
}

// The column decides the command: the unit and the three class columns open the class choice, the
// attachment column opens mode 3 (edit), and the breakdown column opens its table. Other columns,
// and rows that are not items, do nothing.
void TFrmSkEdit::GridDblClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    switch (Grid()->Col()) {
    case skcUnit:
    case skcClass1:
    case skcClass2:
    case skcClass3:
        Guarded([this] { MIClassSelectClick(); });
        break;
    case skcAttach:
        Guarded([this] { AttachedSheetCommand(3); });
        break;
    case skcBreakdown:
        Guarded([this] { MIBreakdownEditClick(); });
        break;
    default:
        break;
    }
}

// Runs before the edit menu or the pop-up appears and fits the entries to the current cell.
void TFrmSkEdit::UpdateEditMenu()
{
    // While a cell is being edited the focus is in a child of the grid, so that counts as the grid
    // too.
    const bool gridFocused = Grid()->hasFocus() || Grid()->isAncestorOf(focusWidget());
    for (QAction *a : {MICut, MICopy, MIPaste, MIDelete})
        a->setEnabled(gridFocused);
    // Jumping makes sense only from the tree, and not from its first node.
    MIJump->setEnabled(!gridFocused && VstDisp->GetFocused() &&
                       VstDisp->GetFocused() != VstDisp->GetFirst());
    const TSkRowObj *r = CurrentRow();
    const int col = Grid()->Col();
    const bool item = r && r->IsItem();
    // The range test relies on skcClass1 to skcClass3 being consecutive column numbers.
    const bool classCell = item && (col == skcUnit || (col >= skcClass1 && col <= skcClass3));
    // The calculation unit belongs to level 3 rows, the same condition MIUnitSelectClick tests
    // again.
    const bool unitCell = r && r->Level == 3 && col == skcCalcUnit;
    const bool attachCell = item && col == skcAttach;
    const bool breakdownCell = item && col == skcBreakdown && r->HasPriceSheet();
    MIClass->menuAction()->setVisible(classCell);
    MIUnitSelect->setVisible(unitCell);
    MIAttach->menuAction()->setVisible(attachCell);
    MIBreakdown->menuAction()->setVisible(breakdownCell);
    // The separator is shown only when at least one of the groups below it is.
    MIClassSep->setVisible(classCell || unitCell || attachCell || breakdownCell);
}

void TFrmSkEdit::MIExcelClick()
{
    ExportTable(QStringLiteral("数量集計表"));
}

void TFrmSkEdit::NotBuilt(const QString &what)
{
    ShowInfo(QStringLiteral("%1の画面は、まだ利用できません。").arg(what));
}

// Opens the dialog that fits the row's pattern: the list grid for kPatternGrid, the entry dialog
// for 2 to 10. With another pattern no dialog opens and ok stays false, so the row is not changed.
void TFrmSkEdit::MIClassSelectClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    const int pattern = m_model->LookupPattern(*r);
    bool ok = false;
    if (pattern == kPatternGrid) {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TFrmSkN1 dialog(this);
        dialog.Setup(r->ClassObj, m_model->MasterOf(tool, *r), m_model->MasterDate);
        ok = dialog.Execute(this) == QDialog::Accepted;
    } else if (pattern >= 2 && pattern <= 10) {
        if (!Dialogs.EntryDialog) {
            NotBuilt(QStringLiteral("数量区分入力"));
            return;
        }
        ok = Dialogs.EntryDialog(*r, pattern, this);
    }
    if (ok) {
        // By now the dialog has written its choice into the row's ClassObj. ClassTaken lets the
        // model follow before the row is written to the grid; without it the cells would still
        // show the old class.
        m_model->ClassTaken(*r);
        WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        SetSaveEnabled(true);
    }
    Grid()->viewport()->update();
}

void TFrmSkEdit::MIClassClearClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    // The preset answer is No, and anything other than Yes leaves the class as it is.
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("数量区分をクリアします。\r\nよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    m_model->ClearClass(*r);
    WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
    Grid()->viewport()->update();
    SetSaveEnabled(true);
}

// Lets the user pick the calculation unit of a level 3 row from the units the masters offer.
void TFrmSkEdit::MIUnitSelectClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || r->Level != 3)
        return;
    // The inner block ends the wait cursor and releases the database tool before the dialog opens.
    QStringList units;
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        units = ClassUnits(tool);
    }
    // The unit shown in the cell is copied into the class object because TFrmSkTani::Setup looks
    // there for the entry to preselect.
    r->ClassObj.Unit = r->Cell(skcCalcUnit);
    TFrmSkTani dialog(this);
    dialog.Setup(r->ClassObj, units);
    if (dialog.Execute(this) != QDialog::Accepted)
        return;
    m_model->UnitTaken(*r);
    WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
    Grid()->viewport()->update();
    SetSaveEnabled(true);
}

// Runs one of the attachment modes on the current row and carries the sheets reported in changed
// into the table.
void TFrmSkEdit::AttachedSheetCommand(int mode)
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    if (!Dialogs.AttachedSheets) {
        NotBuilt(QStringLiteral("別紙"));
        return;
    }
    QStringList changed;
    const bool ok = Dialogs.AttachedSheets(*r, m_model->Parm, mode, changed, this);
    // Delete mode is carried through even when the dialog answers false; the other modes need an
    // accepted dialog. ApplyChangedSheets runs before AttachmentsChanged, so the row is updated
    // after the sheets have been dealt with.
    if (ok || mode == bsmDelete) {
        ApplyChangedSheets(m_db, m_model->Parm, Grid()->Row(), mode, changed);
        m_model->AttachmentsChanged(*r);
        WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        SetSaveEnabled(true);
    }
    ApplyPalette();
    Grid()->viewport()->update();
}

// Needs a row with a price sheet, the same condition under which UpdateEditMenu shows the command.
void TFrmSkEdit::MIBreakdownEditClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->HasPriceSheet())
        return;
    if (!Dialogs.BreakdownTable) {
        NotBuilt(QStringLiteral("内訳書"));
        return;
    }
    if (Dialogs.BreakdownTable(*r, m_model->Parm, this)) {
        // An accepted table replaces the row's breakdown list with a single entry naming its tree
        // number, so TreeNo 12 gives TreeNo=12. The mark in the cell is therefore always made with
        // a count of 1, however often the table is edited.
        r->ClassObj.Breakdowns = QStringList{QStringLiteral("TreeNo=%1").arg(r->TreeNo)};
        r->Cell(skcBreakdown) = CountedMark(QStringLiteral("内訳書"), 1);
        r->Modified = true;
        WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        SetSaveEnabled(true);
    }
    ApplyPalette();
    Grid()->viewport()->update();
}

// Only the functions the caller supplies replace the defaults; an empty one keeps the dialog
// installed by the constructor. The form lives on the stack, so it is gone when this returns.
void RunSkEdit(TDbZQ &db, TVstDisp &tree, QWidget *owner, const TSkEditDialogs &dialogs)
{
    TFrmSkEdit form(db, owner);
    if (dialogs.EntryDialog)
        form.Dialogs.EntryDialog = dialogs.EntryDialog;
    if (dialogs.AttachedSheets)
        form.Dialogs.AttachedSheets = dialogs.AttachedSheets;
    if (dialogs.BreakdownTable)
        form.Dialogs.BreakdownTable = dialogs.BreakdownTable;
    form.Setup(tree);
    form.Execute(owner);
}

} // namespace zq
