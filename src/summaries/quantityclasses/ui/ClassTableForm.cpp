/*
 * Provides the common window of the class table editors: menus, tool and status bar, and a book
 * whose work grid shows the table. A form built on it calls the Add methods for the parts it
 * wants, so the actions can be null and are tested before shared use. Editing commands pass
 * through Guarded and report to TextsChanged. Closing by any route goes through MayClose, which
 * asks about unsaved changes and leaves the saving to SaveTable.
 */
#include "summaries/quantityclasses/ui/ClassTableForm.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmVersion.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/quantityclasses/SkSheet.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

// The tool bar goes into the layout here. The status bar and the book are created but not placed,
// so that the form can put its own content between them.
TClassTableForm::TClassTableForm(QWidget *owner)
    : TFormEx(owner)
{
    setWindowIcon(ControlsIcon(QStringLiteral("sheet-edit")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(640, 400);
    setSizeGripEnabled(true);
    Frame = new QVBoxLayout(this);
    Frame->setContentsMargins(4, 0, 4, 0);
    MenuBar = new QMenuBar(this);
    Frame->setMenuBar(MenuBar);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    Frame->addWidget(ToolBar);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    DesignBook = new TDesignSpred(this);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    DesignBook->SetTabSheetVisible(false);
    // A text being typed already counts as a change, so that the shortcut saves it.
    connect(Grid(), &TCustomDrawGridEx::OnSetEditText, this, [this] {
        // Enables the action without setting m_changed. CanClose relies on this difference to tell
        // an abandoned text from a real change.
        if (Grid()->EditorMode() && Grid()->HasPendingEdit() && MISave)
            MISave->setEnabled(true);
    });
}

TClassTableForm::~TClassTableForm()
{
    // The book is a child widget, which Qt deletes after the members of this class are gone;
    // emptying it here happens while they still exist.
    DesignBook->Clear();
}

// The vertical layout stacks widgets in the order they are added, so this call comes after the
// form's content to put the bar at the bottom.
void TClassTableForm::AddStatusBar()
{
    Frame->addWidget(StatusBar);
}

QMenu *TClassTableForm::AddFileMenu()
{
    QMenu *file = MenuBar->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("MIFile"));
    MISave = Item(file, "MISave", "上書き保存(&S)", "file-save", QKeySequence::Save);
    MIExcel = Item(file, "MIExcel", "Excel出力(&E)...", "excel");
    file->addSeparator();
    MIClose = Item(file, "MIClose", "閉じる(&C)", "exit");
    // Uses close() and not a direct accept, so the menu item takes the same path through
    // closeEvent as the window's close button.
    connect(MIClose, &QAction::triggered, this, &TClassTableForm::close);
    return file;
}

QLabel *TClassTableForm::HeadPanel(QWidget *parent, QHBoxLayout *row, const QString &caption,
                                   const char *name)
{
    row->addWidget(new QLabel(caption, parent));
    QLabel *value = ValuePanel(parent, name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    return value;
}

void TClassTableForm::Guarded(const std::function<void()> &act)
{
    // A command that Enter refuses is dropped, not run later.
    if (CommandGuard().Enter())
        act();
}

void TClassTableForm::AddEditItems(QMenu *menu, bool freeLines)
{
    MICut = Item(menu, "MICut", "切り取り(&T)", "cut", QKeySequence::Cut);
    MICopy = Item(menu, "MICopy", "コピー(&C)", "copy", QKeySequence::Copy);
    MIPaste = Item(menu, "MIPaste", "貼り付け(&P)", "paste", QKeySequence::Paste);
    MIDelete = Item(menu, "MIDelete", "削除(&D)", "delete");
    // The handlers below capture this function object by value, because they run long after this
    // method has returned. TextsChanged follows each command that can alter cells, still inside
    // the guard; copying does without it.
    const auto throughBook = [this](const std::function<void()> &act) {
        Guarded([&] {
            act();
            TextsChanged();
        });
    };
    connect(MICut, &QAction::triggered, this,
            [=, this] { throughBook([this] { DesignBook->CutToClipboard(); }); });
    connect(MICopy, &QAction::triggered, this,
            [this] { Guarded([this] { DesignBook->CopyToClipboard(); }); });
    connect(MIPaste, &QAction::triggered, this,
            [=, this] { throughBook([this] { DesignBook->PasteFromClipboard(); }); });
    connect(MIDelete, &QAction::triggered, this, [=, this] {
        // In a table with fixed lines nothing happens while whole rows are selected, so the
        // command cannot remove lines there.
        if (freeLines || !Grid()->HasSelectedRows())
            throughBook([this] { DesignBook->DeleteSelected(QStringLiteral("行")); });
    });
    // Tables with fixed lines end here: no insert item, no Delete shortcut, and no refresh of the
    // clipboard items when this menu opens.
    if (!freeLines)
        return;
    MIInsert =
        Item(menu, "MIInsert", "挿入(&I)", "insert", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    MIDelete->setShortcut(QKeySequence::Delete);
    MIDelete->setShortcutContext(Qt::WindowShortcut);
    connect(MIInsert, &QAction::triggered, this, [=, this] {
        // The shortcut works in the whole window, so the focus is tested: lines are inserted when
        // the grid, its cell editor or nothing has the focus, but not while another field is in
        // use.
        QWidget *focus = focusWidget();
        if (!focus || focus == Grid() || Grid()->isAncestorOf(focus))
            throughBook([this] { DesignBook->InsertSelected(); });
    });
    connect(menu, &QMenu::aboutToShow, this, &TClassTableForm::UpdateClipboardItems);
}

void TClassTableForm::AddGridPopup(QMenu *menu, const std::function<void()> &update, bool moveCell)
{
    Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid(), &QWidget::customContextMenuRequested, this, [=, this](const QPoint &at) {
        // Moving to the clicked cell comes before update(), so that the item states are worked out
        // for that cell and not for the one left behind.
        if (moveCell) {
            const TGridCoord hit = Grid()->MouseCoord(at.x(), at.y());
            if (hit.X > Grid()->GetFixedCols() && hit.Y > Grid()->GetFixedRows())
                Grid()->GotoCell(hit.X, hit.Y);
        }
        update();
        // For a scroll area Qt reports the position relative to the viewport, so the viewport also
        // does the mapping to the screen.
        menu->popup(Grid()->viewport()->mapToGlobal(at));
    });
}

void TClassTableForm::UpdateClipboardItems()
{
    // Cut, copy and paste are offered for cell ranges, not for a selection of whole rows or
    // columns.
    const bool cells = !Grid()->HasSelectedRows() && !Grid()->HasSelectedCols();
    for (QAction *a : {MICut, MICopy, MIPaste})
        if (a)
            a->setEnabled(cells);
}

QMenu *TClassTableForm::AddViewMenu()
{
    QMenu *view = MenuBar->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("MIView"));
    MIToolBar = Item(view, "MIToolBar", "ツールバー(&T)", "properties");
    MIStatusBar = Item(view, "MIStatusBar", "ステータスバー(&S)", "properties");
    // Checked before the toggled signals are connected, so building the menu does not itself show
    // or hide the bars.
    for (QAction *a : {MIToolBar, MIStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    connect(MIToolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
    connect(MIStatusBar, &QAction::toggled, StatusBar, &QWidget::setVisible);
    return view;
}

void TClassTableForm::AddToolAndHelpMenus(const QString &topic, bool tools)
{
    if (tools) {
        QMenu *menu = MenuBar->addMenu(QStringLiteral("ツール(&T)"));
        MISettings = Item(menu, "MISettings", "環境設定(&O)...", "settings");
    }
    QMenu *help = MenuBar->addMenu(QStringLiteral("ヘルプ(&H)"));
    MIHelp = Item(help, "MIHelp", "トピックの検索(&H)", "help", QKeySequence::HelpContents);
    MIWeb = Item(help, "MIWeb", "MORLA-Web ページ(&W)", "web");
    MIVersion = Item(help, "MIVersion", "バージョン情報(&A)", "help");
    // The topic is captured by value; the parameter is a reference that may be gone by the time
    // the item is chosen.
    connect(MIHelp, &QAction::triggered, this, [topic] { ShowManual(topic); });
    connect(MIWeb, &QAction::triggered, this, [] { OpenHelpURL(); });
    connect(MIVersion, &QAction::triggered, this, [this] {
        TFrmVersion version(this);
        version.LoadInfo();
        version.Execute(this);
    });
}

TDesignGrid *TClassTableForm::Grid() const
{
    return DesignBook->WorkGrid();
}

// The action is added to the form as well as to the menu. Its shortcut therefore works even when
// the item sits in a popup that is not open, or when menu is null.
QAction *TClassTableForm::Item(QMenu *menu, const char *name, const char *caption, const char *icon,
                               const QKeySequence &keys)
{
    auto *a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QLatin1String(name));
    if (icon)
        a->setIcon(ControlsIcon(QLatin1String(icon)));
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(a);
    if (menu)
        menu->addAction(a);
    return a;
}

// Three colours are fixed and four are asked for at the call, so another call is needed to take
// over changed settings.
void TClassTableForm::ApplyClassPalette()
{
    const struct
    {
        int index;
        int32_t color;
        const char16_t *name;
    } entries[] = {
        {skpButtonFace, 0xF0F0F0, u"システム色：ボタンの色"},
        {skpError, 0x0000FF, u"システム色：エラー"},
        {skpOnlyDisplay, int32_t(GetSRKBColorBackOnlyDisplay(false)), u"システム色：入力不可"},
        {skpWindow, 0xFFFFFF, u"システム色：ウィンドウの背景色"},
        {skpNeedSheet, int32_t(GetSRKBColorBackNeedUB(false)),
         u"システム色：内訳書または別紙が必要"},
        {skpSelectClass, int32_t(GetSRKBColorBackSelectSKB(false)),
         u"システム色：数量区分が選択可能"},
        {skpSelectSheet, int32_t(GetSRKBColorBackSelectUB(false)),
         u"システム色：内訳書または別紙が選択可能"},
    };
    for (const auto &e : entries)
        DesignBook->SetPaletteColor(e.index, e.color, QString::fromUtf16(e.name));
}

bool TClassTableForm::SaveEnabled() const
{
    return MISave && MISave->isEnabled();
}

// Sets the recorded state and the action together; a form without a file menu still keeps track of
// its changes.
void TClassTableForm::SetSaveEnabled(bool on)
{
    m_changed = on;
    if (MISave)
        MISave->setEnabled(on);
}

// The commit comes first so that a text still in the cell editor counts as a change. Yes closes
// the form if SaveTable succeeds, No gives up the changes, and any other answer keeps the form
// open.
bool TClassTableForm::CanClose()
{
    Grid()->CommitPendingEdit();
    // An edit given up with Escape changed nothing.
    SetSaveEnabled(m_changed);
    if (!m_changed)
        return true;
    switch (AskYesNoCancel(QStringLiteral("データは更新されています。保存しますか？"),
                           MsgAnswer::Cancel)) {
    case MsgAnswer::Yes:
        return SaveTable();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

void TClassTableForm::ExportTable(const QString &name)
{
    Grid()->CommitPendingEdit();
    TLsObj header;
    header.LsNam = name;
    TDesignPrintOut printOut(this);
    std::unique_ptr<IXlsCtrl> ctrl;
    // Closes the progress display on each way out: cancelled dialog, success or exception. Being
    // declared after ctrl, it runs before ctrl is destroyed.
    const auto release = qScopeGuard([&ctrl] {
        if (ctrl)
            ctrl->CloseProgress();
    });
    try {
        ctrl = printOut.CreateXlsCtrl(this);
        printOut.Setup(header, ctrl->Ctrl(), Grid(), nullptr);
        const std::optional<TExcelTarget> target = ctrl->ExecuteExportDialog(PrintBookName(name));
        // A cancelled dialog gives no target and ends the export without a message.
        if (!target)
            return;
        ctrl->ShowProgress(this);
        ctrl->SetProgressSteps(0, 1);
        const TExportEntry entry{nullptr, 0, 0, &header, target->FileName, MakeSheetName(name),
                                 name};
        // A plain false is turned into the same exception as other failures, so the catch below
        // reports both.
        if (!WriteOutputBook(*ctrl, printOut, target->BackEnd, target->FileName, entry, false))
            throw EZQError(QStringLiteral("ブック %1 を作成できません。").arg(target->FileName));
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

bool TClassTableForm::MayClose()
{
    // Qt's dialog close handling calls reject() in turn, which leads back here. The flag lets that
    // second pass through without asking or calling Closing again.
    if (m_closing)
        return true;
    if (!CanClose())
        return false;
    // Set before Closing, so that a close request made from within it is let through at once.
    m_closing = true;
    Closing();
    return true;
}

void TClassTableForm::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    TFormEx::closeEvent(event);
}

// Escape reaches a dialog as reject() without a close event, so the same question has to be asked
// here.
void TClassTableForm::reject()
{
    if (MayClose())
        TFormEx::reject();
}

} // namespace zq
