// The free-form folder window: its grid of forms, the edit and form commands, the name rules
// and the save; and the new-name dialog of pasted rows.
#include "FrmFreeFdr.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/HelpMenu.h"
#include "controls/ui/VistaDialog.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/ui/FrmKOpen.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FolderPalette.h"
#include "tablesheets/ui/FrmFSlct.h"
#include "tablesheets/ui/FrmFree.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

namespace zq {

namespace {

// Shown before an edit that costs sheets their link to a form: the row delete and the rename of a
// named form both put it in front of their own text.
const QString kCutsConnection = QStringLiteral("一般計算書との接続が切断されます。");
const QString kReplaceForm =
    QStringLiteral("現在作成されているフォームデータが削除されますがよろしいですか？");
const QString kTaken = QStringLiteral("既にそのフォーム名称は作成されています。");
const QString kNoForm = QStringLiteral("※フォームが作成されていません。");

// No is the preselected answer, and whatever comes back other than Yes counts as a refusal, so a
// caller goes on after an explicit Yes alone.
bool AskWarning(const QString &text)
{
    return Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::YesNo,
                           MsgAnswer::No) == MsgAnswer::Yes;
}

// A form counts as not yet made when its document has no root or the root has no child element.
// Text directly under the root, or attributes on it, do not make it a form. The replace question
// and the status bar hint both rest on this test.
bool DocEmpty(const TXMLTag &doc)
{
    const TXMLNode *root = doc.FindRoot();
    for (const TXMLNode *c = root ? root->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->IsElement())
            return false;
    return true;
}

// An edit command: nothing while another command runs; pending events are processed after it.
template <class F> void Guarded(F &&act)
{
    // A command that arrives while another holds the guard is dropped, not queued.
    if (!CommandGuard().Enter())
        return;
    // The scope guard releases on every way out of the command, early returns included. The
    // release comes before the events are processed, so a command started by one of those events
    // can enter the guard again.
    const auto done = qScopeGuard([] {
        CommandGuard().Clear();
        QApplication::processEvents();
    });
    act();
}

} // namespace

// ------------------------------------------------------------------ new name

TFrmFreeNam::TFrmFreeNam(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmFreeNam"));
    setWindowTitle(QStringLiteral("新しい名称を入力してください"));
    setMinimumSize(400, 106);
    auto *layout = new QVBoxLayout(this);
    EdtName = new QLineEdit(this);
    EdtName->setObjectName(QStringLiteral("EdtName"));
    // The limit also cuts a longer proposed name, since QLineEdit shortens text set from code as
    // well as typed text.
    EdtName->setMaxLength(40);
    layout->addWidget(EdtName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK"), this);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnOK->setAutoDefault(false);
    BtnOK->setDefault(true);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmFreeNam::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EdtName, &QLineEdit::returnPressed, this, [this] { BtnOK->setFocus(); });
}

// Call before Execute: it gives the dialog the names that OK checks the entry against and the
// proposal the user starts from.
void TFrmFreeNam::Setup(const QString &proposed, const std::vector<QString> &existing)
{
    m_existing = existing;
    SetListName(proposed);
}

// Uses the placement saved under the registry key and centres over the owner when there is none.
// The proposal is selected as a whole, so typing replaces it. The placement is saved again whether
// the user confirmed or cancelled.
int TFrmFreeNam::Execute(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    EdtName->setFocus();
    EdtName->selectAll();
    const int result = exec();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    return result;
}

QString TFrmFreeNam::GetListName() const
{
    return EdtName->text();
}

void TFrmFreeNam::SetListName(const QString &name)
{
    EdtName->setText(name);
    EdtName->selectAll();
}

// CheckNewFormName answers with the text of the refusal, empty when the name is acceptable. A
// refusal keeps the dialog open with the focus back in the edit, so an Accepted result means that
// the name passed the check.
void TFrmFreeNam::BtnOKClick()
{
    const QString refused = CheckNewFormName(GetListName(), m_existing);
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        EdtName->setFocus();
        return;
    }
    accept();
}

// ------------------------------------------------------------------ folder window

TFrmFreeFdr::TFrmFreeFdr(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmFreeFdr"));
    setWindowTitle(QStringLiteral("フリーフォームフォルダ"));
    setWindowIcon(ControlsIcon(QStringLiteral("tree-folder")));
    setMinimumSize(640, 400);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CreateMenus();
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar);
    auto *box = new QGroupBox(QStringLiteral("現在作成されているフォーム一覧"), this);
    auto *boxLayout = new QVBoxLayout(box);
    DesignBook = new TDesignSpred(box);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    DesignBook->SetTabSheetVisible(false);
    boxLayout->addWidget(DesignBook);
    auto *boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(8, 4, 8, 4);
    boxRow->addWidget(box);
    layout->addLayout(boxRow, 1);
    StatusBar = new QStatusBar(this);
    layout->addWidget(StatusBar);
    connect(DesignBook, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *) { GridSelectionChange(); });
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *grid, int col, int row, const QString &value, bool &) {
                GridSetEditText(grid, col, row, value);
            });
    // The hint is drawn for the work grid alone, since the row numbers it looks up belong to that
    // grid's sheet.
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) {
                if (grid == Grid())
                    ShowDefaultNameHint(painter, col, row, rect);
            });
    Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        SetMenus();
        PopupMenu->popup(Grid()->mapToGlobal(at));
    });
    resize(760, 480);
}

// The sheet holds a pointer to m_rows, a member of this window. Members are destroyed before Qt
// deletes the child widgets, so the book is emptied here while m_rows still exists.
TFrmFreeFdr::~TFrmFreeFdr()
{
    DesignBook->Clear();
}

void TFrmFreeFdr::CreateMenus()
{
    MainMenu = new QMenuBar(this);
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(20, 20));
    PopupMenu = new QMenu(this);
    // Makes one command: the action is owned by the window and put in the given menu. The popup
    // menu and the tool bar later take the same action objects, so an enabled state set once shows
    // in all of these places.
    const auto item = [this](QMenu *menu, const char *name, const char *caption, const char *icon,
                             auto handler, const QKeySequence &keys = {}) {
        auto *action =
            new QAction(ControlsIcon(QLatin1String(icon)), QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        if (!keys.isEmpty())
            action->setShortcut(keys);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu *file = MainMenu->addMenu(QStringLiteral("ファイル(&F)"));
    MISave = item(
        file, "MISave", "上書き保存", "file-save", [this] { MISaveClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    MIClose = item(file, "MIClose", "閉じる(&C)", "exit", [this] { close(); });
    QMenu *edit = MainMenu->addMenu(QStringLiteral("編集(&E)"));
    MICut = item(
        edit, "MICut", "切り取り(&T)", "cut", [this] { MICutClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_X));
    MICopy = item(
        edit, "MICopy", "コピー(&C)", "copy", [this] { MICopyClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_C));
    MIPaste = item(
        edit, "MIPaste", "貼り付け(&P)", "paste", [this] { MIPasteClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_V));
    MIDelete = item(
        edit, "MIDelete", "削除(&D)", "delete", [this] { MIDeleteClick(); },
        QKeySequence(Qt::Key_Delete));
    MIInsert = item(
        edit, "MIInsert", "挿入(&I)", "insert", [this] { MIInsertClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_Insert));
    edit->addSeparator();
    MIBookCrt = item(edit, "MIBookCrt", "フォームの新規作成(&N)...", "file-new",
                     [this] { MIBookCrtClick(); });
    MIBookEdt =
        item(edit, "MIBookEdt", "フォームの編集(&E)...", "edit", [this] { MIBookEdtClick(); });
    MIBookImp =
        item(edit, "MIBookImp", "フォームのインポート...", "import", [this] { MIBookImpClick(); });
    MIBookExp = item(edit, "MIBookExp", "フォームのエクスポート...", "export",
                     [this] { MIBookExpClick(); });
    MIBookRef = item(edit, "MIBookRef", "フォームの参照...", "master-reference",
                     [this] { MIBookRefClick(); });
    QMenu *show = MainMenu->addMenu(QStringLiteral("表示(&V)"));
    // The handler reads the member when the command is triggered, by which time it is assigned and
    // the check mark already has its new state.
    MIToolBar = item(show, "MIToolBar", "ツールバー(&T)", "settings",
                     [this] { ToolBar->setVisible(MIToolBar->isChecked()); });
    MIStatusBar = item(show, "MIStatusBar", "ステータスバー(&B)", "settings",
                       [this] { StatusBar->setVisible(MIStatusBar->isChecked()); });
    // setChecked does not emit triggered, so setting the initial marks does not run the handlers;
    // both bars simply start visible.
    for (QAction *a : {MIToolBar, MIStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    const THelpItems help = AddHelpMenu(MainMenu, this, QStringLiteral("FREEFDR"), false);
    MITopic = help.Topic;
    MIVersion = help.Version;
    // The states depend on the selected row, so they are worked out again each time one of these
    // menus is about to open.
    for (QMenu *menu : {edit, PopupMenu})
        connect(menu, &QMenu::aboutToShow, this, [this] { SetMenus(); });
    for (QAction *a : {MICut, MICopy, MIPaste, MIDelete, MIInsert})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction *a : {MIBookCrt, MIBookEdt, MIBookImp, MIBookExp, MIBookRef})
        PopupMenu->addAction(a);
    for (QAction *a : {MISave, MICut, MICopy, MIPaste, MIDelete, MIInsert})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {MIBookCrt, MIBookEdt, MIBookImp, MIBookRef})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    ToolBar->addAction(MITopic);
}

TDesignGrid *TFrmFreeFdr::Grid() const
{
    return DesignBook->WorkGrid();
}

TSheet *TFrmFreeFdr::Work() const
{
    return Grid()->Sheet();
}

// Null without a sheet, and possibly for a row that carries no folder object, so callers test the
// result before they use the row's state or document.
TFreeFolderRowObj *TFrmFreeFdr::RowObject(int row) const
{
    return Work() ? FolderRowObject(*Work(), row) : nullptr;
}

bool TFrmFreeFdr::SaveEnabled() const
{
    return MISave->isEnabled();
}

// Rebuilds the window's content from the database. The sheet must exist before the folder is
// filled into it, and the save state is reset last, so the window starts with nothing to save
// whatever the filling did.
void TFrmFreeFdr::Setup()
{
    SetFolderPalette(*DesignBook);
    TWaitCursor busy;
    DesignBook->Clear();
    BuildSheet();
    LoadFolder();
    DesignBook->SetDesignMode(false);
    DesignBook->UpdateGrids(7);
    MISave->setEnabled(false);
    m_changed = false;
}

void TFrmFreeFdr::BuildSheet()
{
    DesignBook->NewSheet(QStringLiteral("フリーフォーム"), 0, 2, 25, 0, 1, 0, 0);
    TSheet &work = *Work();
    // From here on m_rows supplies the objects of new rows; it has to outlive the sheet.
    work.SetEvents(&m_rows);
    work.Options =
        TSheetOptions(work.Options & ~(tsRangeSelect | tsMultiSelect | tsAutoRowsInsert));
    work.PaperOrient = 2;
    Grid()->SetLsTyp(-1);
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    // The rows made before the events were set get their objects now.
    for (int r = 1; r <= work.GetRowCount(); ++r) {
        TListObj *rec = work.GetRowRecord(r, 1);
        if (!rec->Object)
            m_rows.OnRowCreate(work, rec->Object);
    }
    LayoutFolderSheet(work);
}

void TFrmFreeFdr::LoadFolder()
{
    FillFolderSheet(*Work(), LoadFreeFolder(m_db, m_db.WorkId()));
    DesignBook->UpdateGrids(7);
}

// The closing mark is left set by the last close and must be cleared here, or a window shown again
// would close without asking about unsaved work. The cursor is put on the first name at the first
// show only; later shows leave it where it was.
int TFrmFreeFdr::Execute(QWidget *mainForm)
{
    m_closing = false;
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(mainForm);
    if (m_firstShow) {
        m_firstShow = false;
        Grid()->GotoCell(1, Work()->FirstDataRow());
    }
    return exec();
}

// Two marks are kept apart. The enabled Save command means that there is something to write, and
// the close question goes by it. m_changed says that the forms themselves changed, and SaveFolder
// passes it on to m_changeSaved. Some commands set the first without the second.
void TFrmFreeFdr::Changed()
{
    MISave->setEnabled(true);
    m_changed = true;
}

// The first selected row, or -1 when no row is selected. The cursor row is a different thing: a
// cell can have the cursor with no row selected.
int TFrmFreeFdr::SelectedRow() const
{
    if (!Work() || !Grid()->HasSelectedRows())
        return -1;
    return Grid()->GetSelectedRows()->First();
}

// Also forgets the copied rows, so that a later paste is not taken for a paste of rows whose
// positions may have moved.
void TFrmFreeFdr::ForgetSelections()
{
    Grid()->GetSelectedRows()->Clear();
    Grid()->GetSelectedCols()->Clear();
    Grid()->GetCopiedRows()->Clear();
    Grid()->viewport()->update();
}

// With no row selected the edit commands are all enabled and the form commands all disabled. A
// selected row of state 0 is not in use: besides the form commands it loses cut, copy and delete,
// but keeps paste and insert. A selected row in use has every command.
void TFrmFreeFdr::SetMenus()
{
    for (QAction *a : {MICut, MICopy, MIPaste, MIDelete, MIInsert})
        a->setEnabled(true);
    const int row = SelectedRow();
    const TFreeFolderRowObj *obj = row > 0 ? RowObject(row) : nullptr;
    const bool inUse = obj && obj->State != 0;
    for (QAction *a : {MIBookCrt, MIBookEdt, MIBookImp, MIBookExp, MIBookRef})
        a->setEnabled(inUse);
    if (row > 0 && !inUse)
        for (QAction *a : {MICut, MICopy, MIDelete})
            a->setEnabled(false);
}

// ---- saving

bool TFrmFreeFdr::SaveFolder()
{
    // A name still being typed must reach the sheet before the names are read, or the check and
    // the save would miss it.
    Grid()->CommitPendingEdit();
    const std::vector<TFreeFolderRow> rows = FolderRowNames(*Work());
    // The problem's row counts from 0 at the first data row, so it is added to that row to find
    // the cell: with data from row 1, problem row 3 is sheet row 4.
    if (const std::optional<TFreeFolderProblem> problem = CheckFreeFolder(rows)) {
        ShowWarning(problem->Message);
        Grid()->GotoCell(1, Work()->FirstDataRow() + problem->Row);
        return false;
    }
    TWaitCursor busy;
    // Noted before the write, while Save is disabled and m_changed cleared after it. If the write
    // throws, the folder therefore still counts as unsaved and the close question comes again.
    if (m_changed)
        m_changeSaved = true;
    SaveFreeFolder(m_db, m_db.WorkId(), FolderRecordsToSave(*Work()));
    m_db.Modified = true;
    MISave->setEnabled(false);
    m_changed = false;
    return true;
}

// The result is not needed here, as SaveFolder has already shown the warning and moved the cursor
// when a name was refused.
void TFrmFreeFdr::MISaveClick()
{
    try {
        SaveFolder();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

// True when the window may close. The pending edit is committed first, because it can be what
// enables Save. After Yes the window closes only if the save went through: a refused name or a
// failed write keeps it open. No closes without writing.
bool TFrmFreeFdr::CloseQuery()
{
    Grid()->CommitPendingEdit();
    if (!MISave->isEnabled())
        return true;
    switch (AskYesNoCancel(QStringLiteral("データは更新されています。保存しますか？"),
                           MsgAnswer::Cancel)) {
    case MsgAnswer::Yes:
        try {
            return SaveFolder();
        } catch (const EZQError &e) {
            ShowError(e.Message());
            return false;
        }
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

void TFrmFreeFdr::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !CloseQuery()) {
        event->ignore();
        return;
    }
    // The dialog's own close runs reject: the question is not asked twice.
    m_closing = true;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::closeEvent(event);
}

// Reached directly, for example by Escape, or from the dialog's close event. In the second case
// m_closing is already set, so neither the question nor the saving of the placement is repeated.
void TFrmFreeFdr::reject()
{
    if (!m_closing && !CloseQuery())
        return;
    if (!m_closing)
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    m_closing = true;
    TFormEx::reject();
}

// ---- edit commands

void TFrmFreeFdr::MICutClick()
{
    Guarded([this] {
        if (DesignBook->CutToClipboard())
            Changed();
    });
}

void TFrmFreeFdr::MICopyClick()
{
    Guarded([this] { DesignBook->CopyToClipboard(); });
}

void TFrmFreeFdr::MIPasteClick()
{
    Guarded([this] {
        TSheet &work = *Work();
        // Runs on every way out, also after a cancelled name dialog or a refused text, so the row
        // states are settled and the selections dropped in each case.
        const auto renewed = qScopeGuard([this] { RowsRenewed(); });
        // A paste of whole rows needs a selected target and rows that were copied, not cut. A copy
        // would give two rows the same name, so this path asks for a new one; cut rows go the
        // other way and keep theirs.
        const bool copiedRows =
            Grid()->HasSelectedRows() && Grid()->HasCopiedRows() && Grid()->Book()->CutFlag == 0;
        if (copiedRows) {
            std::vector<QString> names;
            for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
                if (const TFreeFolderRowObj *obj = RowObject(r); obj && obj->State != 0)
                    names.push_back(FolderRowName(work, r));
            // The copied position is checked against the present row count, as rows may have gone
            // since the copy; out of range, the dialog proposes an empty name.
            const int source = Grid()->GetCopiedRows()->First();
            TFrmFreeNam dialog(this);
            dialog.Setup(source > 0 && source <= work.GetRowCount() ? FolderRowName(work, source)
                                                                    : QString(),
                         names);
            // Stays unset when the user cancels, which differs from a confirmed name. AskNewName,
            // when set, answers in place of the running dialog.
            std::optional<QString> name;
            if (AskNewName)
                name = AskNewName(dialog);
            else if (dialog.Execute(this) == QDialog::Accepted)
                name = dialog.GetListName();
            if (!name)
                return;
            // The target is read before the paste, and the new name is written after it, because
            // the paste brings the source row's name along.
            const int target = Grid()->GetSelectedRows()->First();
            if (!DesignBook->PasteFromClipboard())
                return;
            work.SetEntryText(1, target, *name, false);
            Changed();
            return;
        }
        // Copied cell text can end in line breaks; without them "ABC\r\n" is recognised as the
        // name "ABC" of another row.
        QString text = QGuiApplication::clipboard()->text();
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        const int cursor = Grid()->Row();
        // The cursor row is left out, since pasting a name over itself makes no duplicate. The
        // clipboard is compared as one whole text, and an empty one matches nothing.
        for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
            if (r != cursor && !text.isEmpty() && FolderRowName(work, r) == text) {
                ShowWarning(kTaken);
                return;
            }
        if (DesignBook->PasteFromClipboard())
            Changed();
    });
}

// Brings every row in use to state 1, whatever state it came with, and leaves rows of state 0
// alone. The selections are dropped because row positions may have changed.
void TFrmFreeFdr::RowsRenewed()
{
    for (int r = Work()->FirstDataRow(); r <= Work()->GetRowCount(); ++r)
        if (TFreeFolderRowObj *obj = RowObject(r); obj && obj->State != 0)
            obj->State = 1;
    ProtectFolderRows(*Work());
    ForgetSelections();
    DesignBook->UpdateGrids(7);
}

void TFrmFreeFdr::MIDeleteClick()
{
    Guarded([this] {
        // A focused cell editor lies inside the grid and counts as the grid. With the focus
        // elsewhere the delete is passed on without the warning text, and the folder is not marked
        // as changed.
        const QWidget *focused = QApplication::focusWidget();
        if (focused && focused != Grid() && !Grid()->isAncestorOf(focused)) {
            DesignBook->DeleteSelected(QString());
            return;
        }
        // A successful delete need not remove rows, so the row count decides: the folder is marked
        // as changed only when it differs afterwards.
        const int before = Work()->GetRowCount();
        const QString word = kCutsConnection + QStringLiteral("\r\n") +
                             QStringLiteral("[%1]").arg(FolderRowName(*Work(), Grid()->Row()));
        if (DesignBook->DeleteSelected(word) && Work()->GetRowCount() != before)
            Changed();
        ProtectFolderRows(*Work());
    });
}

void TFrmFreeFdr::MIInsertClick()
{
    Guarded([this] {
        const int col = Grid()->Col();
        // New rows are told apart by their objects, not by position, because an insert shifts the
        // rows below. If rows 3 and 4 are new, their objects are not in this set, both get state 1
        // and first becomes 3, where the cursor then goes.
        std::set<const TFreeFolderRowObj *> before;
        for (int r = Work()->FirstDataRow(); r <= Work()->GetRowCount(); ++r)
            before.insert(RowObject(r));
        if (!DesignBook->InsertSelected())
            return;
        // The new rows are folder rows.
        int first = 0;
        for (int r = Work()->FirstDataRow(); r <= Work()->GetRowCount(); ++r)
            if (TFreeFolderRowObj *obj = RowObject(r)) {
                if (!before.count(obj)) {
                    obj->State = 1;
                    first = first ? first : r;
                } else if (obj->State != 0) {
                    obj->State = 1;
                }
            }
        ProtectFolderRows(*Work());
        // An insert enables Save but does not set m_changed, as an added empty row changes no
        // form.
        MISave->setEnabled(true);
        DesignBook->UpdateGrids(7);
        Grid()->GotoCell(std::max(col, 1), first ? first : Grid()->Row());
    });
}

// ---- names

void TFrmFreeFdr::GridSelectionChange()
{
    // The name is remembered when the cursor arrives, before an edit can overwrite it.
    // GridSetEditText compares the new name with it and puts it back when the change is refused.
    const int row = Grid()->Row();
    const TFreeFolderRowObj *obj = RowObject(row);
    m_nameBefore = obj ? FolderRowName(*Work(), row) : QString();
    if (obj && obj->State == 1 && DocEmpty(obj->Doc))
        StatusBar->showMessage(kNoForm);
    else
        StatusBar->clearMessage();
}

void TFrmFreeFdr::GridSetEditText(TDesignGrid *grid, int col, int row, const QString &value)
{
    if (grid != Grid() || !RowObject(row))
        return;
    if (col == 1) {
        // The check wants the row counted from 0 at the first data row, the reverse of the step in
        // SaveFolder: with data from row 1, sheet row 4 is passed as 3.
        const QString refused =
            CheckRenamedForm(FolderRowNames(*Work()), row - Work()->FirstDataRow(), value);
        const auto restore = [&] {
            Work()->SetEntryText(1, row, m_nameBefore, false);
            Grid()->viewport()->update();
            // The move back waits until control returns to the event loop, after the grid has
            // finished handling this edit. The inner lambda copies the row because it runs when
            // this method has long returned.
            QMetaObject::invokeMethod(
                this, [this, row] { Grid()->GotoCell(1, row); }, Qt::QueuedConnection);
        };
        if (!refused.isEmpty()) {
            ShowWarning(refused);
            restore();
            return;
        }
        // Asked only when an existing name changes. Naming a row that had none cuts no connection,
        // so it passes without a question.
        if (value != m_nameBefore && !m_nameBefore.isEmpty() &&
            !AskWarning(kCutsConnection + QStringLiteral("\r\n変更してよろしいですか？"))) {
            restore();
            return;
        }
        if (value != m_nameBefore)
            m_changed = true;
        // A second edit without a cursor move must be compared with this name, not with the one
        // before it.
        m_nameBefore = value;
    }
    MISave->setEnabled(true);
}

// Only painted, never stored: the name stays empty for the checks. A name made of spaces also gets
// the hint. The painter's state is saved and restored so that the red pen does not carry over to
// what is drawn next.
void TFrmFreeFdr::ShowDefaultNameHint(QPainter *painter, int col, int row, const QRect &rect)
{
    const TFreeFolderRowObj *obj = RowObject(row);
    if (col != 1 || !obj || obj->State == 0 || !FolderRowName(*Work(), row).trimmed().isEmpty())
        return;
    painter->save();
    painter->setPen(QColor(255, 0, 0));
    const QRect text = rect.adjusted(2, 1, -3, -2);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                      QStringLiteral("フォーム名称は必ず入力してください。"));
    painter->restore();
}

// ---- form commands

bool TFrmFreeFdr::ConfirmReplace(TFreeFolderRowObj &row)
{
    // An empty form is replaced without a question, as nothing is lost.
    return DocEmpty(row.Doc) || AskWarning(kReplaceForm);
}

// Opens the form of a row in the modal editor; fresh starts from a new document after the user
// agreed to lose the present one. Rows not in use are ignored.
void TFrmFreeFdr::OpenEditor(int row, bool fresh)
{
    TFreeFolderRowObj *obj = RowObject(row);
    if (!obj || obj->State == 0)
        return;
    if (fresh && !ConfirmReplace(*obj))
        return;
    const QString name = FolderRowName(*Work(), row);
    TLsObj ls;
    ls.LsTyp = skFreeForm;
    ls.LsUserLDef = true;
    ls.LsUserLNam = name;
    // The heading falls back to a general name when the row has none, while LsUserLNam keeps the
    // row's name as it is.
    ls.LsNam = name.trimmed().isEmpty() ? QStringLiteral("フリーフォーム") : name;
    if (fresh) {
        obj->Doc.NewDocument();
        obj->Doc.ForceRoot();
    }
    // The entry points at the row's own document, so the editor works on it in place and nothing
    // is copied back afterwards. Both ls and entry are declared before the editor and so outlive
    // it.
    TFreeObj entry{name, &obj->Doc};
    TFrmFree editor(nullptr, this);
    {
        // The wait cursor ends with this block; otherwise it would stay on while the user works in
        // the editor.
        TWaitCursor busy;
        editor.SetupFolderForm(&ls, &entry);
    }
    if (ShowEditor)
        ShowEditor(editor);
    else
        editor.ShowModalOver(this);
    // Only a save inside the editor counts as a changed form, but the folder's Save command is
    // enabled after every visit.
    if (editor.FSaved)
        m_changed = true;
    MISave->setEnabled(true);
    ForgetSelections();
}

void TFrmFreeFdr::MIBookCrtClick()
{
    OpenEditor(SelectedRow(), true);
}

void TFrmFreeFdr::MIBookEdtClick()
{
    OpenEditor(SelectedRow(), false);
}

// Three answers: no value when no other row in use has exactly this name, true when one has it and
// the user still wants the form, false when the user declines.
std::optional<bool> TFrmFreeFdr::AskTakeExisting(int row, const QString &name)
{
    TSheet &work = *Work();
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
        if (r != row && RowObject(r) && RowObject(r)->State != 0 && FolderRowName(work, r) == name)
            return AskWarning(QStringLiteral("%1は既に存在します。取り込みますか？").arg(name));
    return std::nullopt;
}

// Puts a form read elsewhere into a row that the caller has found to have an object. A declined
// question leaves the row untouched.
void TFrmFreeFdr::TakeForm(int row, const QString &name, const QString &memo,
                           const QString &content)
{
    TFreeFolderRowObj *obj = RowObject(row);
    const std::optional<bool> existing = AskTakeExisting(row, name);
    if (existing && !*existing)
        return;
    // A name already taken is not written a second time. If row 2 holds "A" and a form "A" is
    // accepted into row 5, row 5 gets an empty name cell, which shows the red hint, while
    // LoadedName keeps "A". m_nameBefore is then empty too, so entering a new name raises no
    // question about connections.
    const QString taken = existing ? QString() : name;
    Work()->SetEntryText(1, row, taken, false);
    Work()->SetEntryText(2, row, memo, false);
    obj->LoadedName = name;
    ParseFreeFormText(content, obj->Doc);
    m_nameBefore = taken;
    Changed();
}

void TFrmFreeFdr::MIBookImpClick()
{
    // Import goes by the cursor row, where the other form commands take the selected row.
    const int row = Grid()->Row();
    TFreeFolderRowObj *obj = RowObject(row);
    if (!obj || obj->State != 1 || !ConfirmReplace(*obj))
        return;
    TVistaOpenDialog dialog(this);
    SetupFreeFormDialog(dialog, QStringLiteral("フォームファイルの取り込み"));
    if (!FreeFormDialogRunner()(dialog))
        return;
    // Set up after the file dialog, so cancelling that dialog keeps the selections, while a
    // failed, refused or finished import drops them.
    const auto forget = qScopeGuard([this] { ForgetSelections(); });
    // The file is read into a document of its own and checked there, so a file that cannot be read
    // or is refused leaves the row's form as it was.
    TXMLTag form;
    try {
        TWaitCursor busy;
        LoadFreeFormFile(FreeFormFileName(dialog.FileName, dialog.FilterIndex), form);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    const QString refused = CheckFolderImport(form);
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    TakeForm(row, FreeFormName(form), FreeFormMemo(form), form.GetTagText());
}

void TFrmFreeFdr::MIBookExpClick()
{
    const int row = SelectedRow();
    TFreeFolderRowObj *obj = RowObject(row);
    if (!obj || obj->State == 0)
        return;
    const QString name = FolderRowName(*Work(), row);
    TVistaSaveDialog dialog(this);
    SetupFreeFormDialog(dialog, QStringLiteral("フォームファイルのエクスポート"));
    dialog.DefaultExt = QStringLiteral("zqf");
    dialog.FileName = FreeFormExportName(name);
    if (!FreeFormDialogRunner()(dialog))
        return;
    const QString fileName = FreeFormFileName(dialog.FileName, dialog.FilterIndex);
    try {
        TWaitCursor busy;
        // The file is written from a sheet, so the stored document is first laid out in a
        // temporary book that is gone when the block ends. The folder's own sheet takes no part.
        TBook book;
        TSheet &sheet = *book.GetSheet(book.AddSheet(name));
        BuildFreeSheet(sheet, name, true);
        ReadFreeForm(obj->Doc, sheet);
        // The first file type asks for the data as well; with another one the flag is false.
        SaveFreeFormFile(fileName, sheet, name, dialog.FilterIndex == 1);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    // Reached only after a successful write, so a failed export does not change the remembered
    // folder.
    RememberFreeFormFolder(fileName);
}

void TFrmFreeFdr::MIBookRefClick()
{
    const int row = SelectedRow();
    TFreeFolderRowObj *obj = RowObject(row);
    if (!obj || obj->State == 0 || !ConfirmReplace(*obj))
        return;
    // Stays empty unless a form is really picked, and the row is not touched in that case.
    std::optional<TFreeFolderRecord> chosen;
    try {
        if (ChooseStoredForm) {
            chosen = ChooseStoredForm(this);
        } else {
            // The callback runs for a design the user picked: it lists that design's forms, reads
            // the chosen one and hands the dialog's result back to the outer chooser. The read
            // happens inside the try, so its errors are shown like those of the chooser.
            ChooseStoredDesignEntry(m_db, this, 14, nullptr, [&](const QString &code) {
                TFrmFSlct forms(this);
                forms.Setup(StoredFreeFormEntries(m_db, code));
                const int picked = forms.Execute(this);
                if (picked == TFrmFSlct::mrChosen)
                    chosen = ReadStoredFreeForm(m_db, code, forms.ChosenName());
                return picked;
            });
        }
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    if (!chosen)
        return;
    TakeForm(row, chosen->Name, chosen->Tekiyo, chosen->Content);
    ForgetSelections();
}

} // namespace zq
