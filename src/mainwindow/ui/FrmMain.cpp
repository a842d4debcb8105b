/*
 * Runs the main window: the design tree beside the list of its sheets, with the menus, tool bar
 * and status bar around them. Menus and tool bar share the actions in m_actions, and
 * RefreshMenuState works out their states from the open work, the focused view and the selection.
 * Most commands pass through RunCommand, which takes the command guard, reports exceptions and
 * refreshes the menus. After construction Create reads the settings, logs in and opens the design,
 * and returns false if the start fails. On closing, closeEvent first asks, then saves the layout,
 * ends the session and disconnects.
 */
#include "mainwindow/ui/FrmMain.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/FrmWait.h"
#include "controls/ui/VstView.h"
#include "controls/ui/WaitWindowHost.h"
#include "database/DbAlias.h"
#include "database/DbTblTool.h"
#include "database/DesignClass.h"
#include "database/ui/FrmGyomukubn.h"
#include "foundation/ExeCall.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/ToolCommands.h"
#include "mainwindow/ui/FrmAliasChoice.h"
#include "mainwindow/ui/FrmConfig.h"
#include "mainwindow/ui/FrmNews.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStorageInfo>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace zq {

namespace {

// Begins with a full-width space, so it can follow the system name directly.
const QString kTreeCaptionSuffix = QStringLiteral("　体系ツリー");

QString GetProductName()
{
    return QStringLiteral("ミルダ");
}

// An EZQError brings its text as a QString; the what() of other exceptions is read in the local
// 8-bit encoding. Slots call this from their catch blocks, because an exception must not leave a
// Qt slot.
void ShowFailure(const std::exception &e)
{
    const auto *z = dynamic_cast<const EZQError *>(&e);
    ShowError(z ? z->Message() : QString::fromLocal8Bit(e.what()));
}

// The busy cursor for a scope.
class TBusyCursor
{
public:
    // Qt keeps override cursors on a stack, so these scopes may nest: two scopes push twice, and
    // the normal cursor is back once both have ended.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The edit commands' tests that tree and list share.
template <class Inputs, class View> void TakeEditTests(Inputs &in, View &view)
{
    in.CanCut = view.CanCut();
    in.CanCopy = view.CanCopy();
    in.CanDelete = view.CanDelete();
    in.CanCopyUnder = view.CanCopyUnder();
    in.CanMark = view.CanMark();
    in.CanPasteHere = view.CanPasteHere();
    in.CanUndo = view.CanUndo();
}

} // namespace

TFrmMain::TFrmMain(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *parent)
    : TFormEx(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_db(db)
    , m_editors(editors)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("ＺＱシステム　体系ツリー"));
    setMinimumSize(700, 400);
    resize(800, 570);
    InitControlsResources();
    // The order is needed: the tool bar takes its actions from m_actions, the layout places the
    // menu bar and the tool bar, and ConnectCommands wants actions, menus and views in place.
    BuildActions();
    BuildToolBar();
    BuildLayout();
    ConnectCommands();
    m_rzqdLauncher = std::make_unique<TZQRZQD_ExeCall>(QStringLiteral("ZQ SYSTEM(RZQD)"));
    m_wlstLauncher = std::make_unique<TZQWLST_ExeCall>(QStringLiteral("ZQ SYSTEM(WLST)"));
    // A single shot that RefreshMenuState starts again once it has run out, so the disk is checked
    // only after some activity in the window and at most once in 30 seconds.
    m_diskChkTimer.setSingleShot(true);
    m_diskChkTimer.setInterval(30000);
    connect(&m_diskChkTimer, &QTimer::timeout, this, &TFrmMain::DiskChkTimerTimer);
    m_zqdChkTimer.setSingleShot(true);
    m_zqdChkTimer.setInterval(3000);
    connect(&m_zqdChkTimer, &QTimer::timeout, this, &TFrmMain::ZQDChkTimerTimer);
    // Gives m_menuState defined contents before the start-up; StartUp computes it again from the
    // options it has read.
    m_menuState = SetupMenuState(m_options);
}

TFrmMain::~TFrmMain()
{
    // FormDestroy: the nodes go before the shared objects.
    Disp().ClearTree();
    FreeSharedObjects();
}

// ------------------------------------------------------------------ building

void TFrmMain::BuildActions()
{
    // Makes one action for each command. An item with a main twin gets none, because BuildMenu
    // uses the twin's action, and a submenu brings its own action along with its QMenu.
    for (const auto items : {MainMenuItems(), PopupMenuItems()}) {
        for (const TMenuItemDef &d : items) {
            const QString name = QString::fromLatin1(d.Name);
            if (!MainTwinOf(name).isEmpty() || d.Kind == TMenuItemKind::SubMenu)
                continue;
            auto *action = new QAction(ExpandDesignWord(QString::fromUtf16(d.Caption)), this);
            action->setObjectName(name);
            action->setSeparator(d.Kind == TMenuItemKind::Separator);
            // The definitions mark a missing shortcut or icon by an empty string, so the first
            // character is tested and not the pointer.
            if (*d.Shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
            if (*d.Icon)
                action->setIcon(ControlsIcon(QString::fromLatin1(d.Icon)));
            m_actions.insert(name, action);
        }
    }
    for (const char *name : {"MIToolBar", "MIStatusBar", "MIPickUpDispOff", "MIPickUpDispOn",
                             "MIListIcon", "MIDetailIcon"}) {
        QAction *a = m_actions.value(QString::fromLatin1(name));
        a->setCheckable(true);
    }
    // The checks match the state the window starts in: both bars visible and the list in detail
    // style. Nothing is connected to these actions yet, so no handler runs.
    m_actions.value(QStringLiteral("MIToolBar"))->setChecked(true);
    m_actions.value(QStringLiteral("MIStatusBar"))->setChecked(true);
    m_actions.value(QStringLiteral("MIDetailIcon"))->setChecked(true);
    // Buttons whose text differs from their item's, or that stand while the item is hidden.
    for (const char *name : {"TBHelp", "TBTreeExpand"}) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        // Stored under the button's own name, which BuildToolBar looks up before it falls back to
        // the item's action.
        m_actions.insert(action->objectName(), action);
    }
    m_actions.value(QStringLiteral("TBHelp"))->setIcon(ControlsIcon(QStringLiteral("help")));
    m_actions.value(QStringLiteral("TBTreeExpand"))
        ->setIcon(ControlsIcon(QStringLiteral("tree-expand")));

    m_menuBar = new QMenuBar(this);
    BuildMenu(MainMenuItems(), QString(), nullptr);
    m_popup = BuildMenu(PopupMenuItems(), QString(), new QMenu(this));
    // The insert entries depend on the focused node and are therefore rebuilt each time one of
    // these menus opens.
    for (const char *name : {"MIEdit", "MIInsert"})
        connect(m_menus.value(QString::fromLatin1(name)), &QMenu::aboutToShow, this,
                &TFrmMain::MIEditClick);
    connect(m_menus.value(QStringLiteral("MIFile")), &QMenu::aboutToShow, this,
            &TFrmMain::MIFileClick);
    // Recent files show their path, the sheet items what they act on.
    for (QMenu *menu : std::as_const(m_menus))
        menu->setToolTipsVisible(true);
}

// Parents have to come before their children in items, because they are looked up in m_menus while
// it is being filled. An empty parent name means the root, which is into for the context menu and
// the menu bar when into is null. A command without a parent menu is not added anywhere.
QMenu *TFrmMain::BuildMenu(std::span<const TMenuItemDef> items, const QString &top, QMenu *into)
{
    for (const TMenuItemDef &d : items) {
        const QString name = QString::fromLatin1(d.Name);
        const QString parentName = QString::fromLatin1(d.Parent);
        QMenu *parent = parentName.isEmpty() ? into : m_menus.value(parentName);
        if (d.Kind == TMenuItemKind::SubMenu) {
            const QString caption = ExpandDesignWord(QString::fromUtf16(d.Caption));
            QMenu *menu = parent ? parent->addMenu(caption) : m_menuBar->addMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            // A submenu with a main twin takes its icon from the twin's definition.
            const TMenuItemDef *iconOf =
                MainTwinOf(name).isEmpty() ? &d : FindMenuItem(MainTwinOf(name));
            if (*iconOf->Icon)
                menu->setIcon(ControlsIcon(QString::fromLatin1(iconOf->Icon)));
            m_menus.insert(name, menu);
            // With its action registered here, a whole submenu can be shown, hidden or disabled by
            // name in ApplyMenuState.
            m_actions.insert(name, menu->menuAction());
            continue;
        }
        const QString twin = MainTwinOf(name);
        // Both menus hold the very same action, so one connection and one state serve both.
        QAction *action = m_actions.value(twin.isEmpty() ? name : twin);
        if (parent && action)
            parent->addAction(action);
    }
    (void)top;
    return into;
}

void TFrmMain::BuildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const TToolButtonDef &b : ToolButtons()) {
        const QString name = QString::fromLatin1(b.Name);
        // An empty item name marks a divider. Its action is registered as well, so that its
        // visibility can follow the menu state.
        if (!*b.Item) {
            QAction *divider = m_toolBar->addSeparator();
            divider->setObjectName(name);
            m_actions.insert(name, divider);
            continue;
        }
        // A button's own action comes first, as with TBHelp. The others use their item's action,
        // so a click on the button runs the same command as the menu.
        QAction *action = m_actions.value(name);
        if (!action)
            action = m_actions.value(QString::fromLatin1(b.Item));
        m_toolBar->addAction(action);
    }
}

void TFrmMain::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);

    // The pane creates both views. They are moved into captioned panels below, and m_tree and
    // m_list go on pointing to them.
    m_splitter = new TTreeSheetPane(m_db, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_tree = &m_splitter->TreeView();
    m_list = &m_splitter->ListView();
    // A captioned panel of the splitter.
    const auto panel = [this](const QString &name, const QString &caption, QLabel *&label) {
        // A child created on a splitter joins it at once; the insertWidget calls further down
        // settle the order.
        auto *widget = new QWidget(m_splitter);
        widget->setObjectName(name);
        auto *column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        label = new QLabel(caption, widget);
        column->addWidget(label);
        return widget;
    };
    QWidget *treePanel =
        panel(QStringLiteral("TreePanel"), QStringLiteral(" 体系ツリー"), m_lblTree);
    m_lblTree->setObjectName(QStringLiteral("LblTree"));
    m_tree->setParent(treePanel);
    m_tree->setObjectName(QStringLiteral("VstDisp"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    treePanel->layout()->addWidget(m_tree);

    m_lsvPanel = panel(QStringLiteral("LsvPanel"), QStringLiteral(" 計算書"), m_lblList);
    m_lblList->setObjectName(QStringLiteral("LblListL4"));
    m_list->setParent(m_lsvPanel);
    m_list->setObjectName(QStringLiteral("LsvDispL4"));
    m_list->setColumnWidth(0, 88);
    m_list->setColumnWidth(1, 87);
    m_list->setColumnWidth(2, 87);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setStretchLastSection(false);
    m_lsvPanel->layout()->addWidget(m_list);
    // The captioned panels take the views' places in the pane.
    m_splitter->insertWidget(0, treePanel);
    m_splitter->insertWidget(1, m_lsvPanel);
    // Extra width goes to the tree, while the list panel keeps its width when the window grows.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({410, 390});
    // The splitter stops where the list would get narrower than 16 "X" of the window's font.
    m_lsvPanel->setMinimumWidth(fontMetrics().horizontalAdvance(QString(16, QLatin1Char('X'))));
    // A collapsible panel could still be dragged shut in spite of its minimum width.
    m_splitter->setCollapsible(m_splitter->indexOf(m_lsvPanel), false);
    layout->addWidget(m_splitter, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(true);
    m_statusText = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusText, 1);
    layout->addWidget(m_statusBar);

    // The filter sits on view and viewport alike, since mouse and resize events go to the viewport
    // while focus events go to the view.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    // Without tracking, mouse moves arrive only while a button is held, and the comment hint would
    // not follow the pointer.
    m_tree->viewport()->setMouseTracking(true);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void TFrmMain::ConnectCommands()
{
    // Commands connected with on run inside RunCommand, with guard, error message and menu
    // refresh. Those connected with plain run bare, so their handlers must see to guarding and
    // catching themselves.
    const auto on = [this](const char *name, auto handler) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    const auto plain = [this](const char *name, std::function<void()> handler) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this,
                std::move(handler));
    };
    // Must stay outside RunCommand: FormCloseQuery refuses to close while the command guard is
    // set.
    plain("MIEnd", [this] { close(); });
    connect(m_actions.value(QStringLiteral("MIToolBar")), &QAction::toggled, m_toolBar,
            &QWidget::setVisible);
    connect(m_actions.value(QStringLiteral("MIStatusBar")), &QAction::toggled, m_statusBar,
            &QWidget::setVisible);
    plain("MITreeCollapse", [this] {
        RunCommand([this] {
            if (TVstNode *node = m_tree->GetFocused())
                m_tree->Collapse(node, true);
        });
    });
    const auto expand = [this] {
        RunCommand([this] {
            if (TVstNode *node = m_tree->GetFocused())
                m_tree->Expand(node, true);
        });
    };
    plain("MITreeExpand", expand);
    plain("TBTreeExpand", expand);
    plain("MIListIcon", [this] { RunCommand([this] { SetListStyle(2); }); });
    plain("MIDetailIcon", [this] { RunCommand([this] { SetListStyle(3); }); });
    // A row of -1 stands for the current row of the list.
    plain("MIEdCalc", [this] { RunCommand([this] { OpenSheetEditor(-1); }); });
    on("MIConfig", &TFrmMain::ConfigClick);
    const std::pair<const char *, void (TFrmMain::*)()> fileCommands[] = {
        {"MIKojiNew", &TFrmMain::MIKojiNewClick},
        {"MIKojiOpen", &TFrmMain::MIKojiOpenClick},
        {"MIKojiClose", &TFrmMain::MIKojiCloseClick},
        {"MIKojiSave", &TFrmMain::MIKojiSaveClick},
        {"MIKojiSaveAs", &TFrmMain::MIKojiSaveAsClick},
        {"MIKojiProperty", &TFrmMain::MIKojiPropertyClick},
        {"MIKojiDBSave", &TFrmMain::MIKojiDBSaveClick},
        {"MIKojiDBOpen", &TFrmMain::MIKojiDBOpenClick},
        {"MIKojiDBDel", &TFrmMain::MIKojiDBDelClick},
        {"MIKojiDel", &TFrmMain::MIKojiDBDelClick},
        {"MISekRenExport", &TFrmMain::MISekRenExportClick},
        {"MIExcelFolder", &TFrmMain::MIExcelFolderClick},
        {"MIDoko", &TFrmMain::MIDokoClick},
        {"MIOptDruvoSS", &TFrmMain::MIOptDruvoSSClick},
        {"MIOptDruvoGS", &TFrmMain::MIOptDruvoGSClick},
        {"MIOptDruvoQZ", &TFrmMain::MIOptDruvoQZClick},
        {"MIDekidaka", &TFrmMain::MIDekidakaClick},
        {"MIZairyo", &TFrmMain::MIZairyoClick},
        {"MISetupTnK", &TFrmMain::MISetupTnKClick},
        {"MISekRenImport", &TFrmMain::MISekRenImportClick},
        {"MISekRenSQLDB", &TFrmMain::MISekRenSQLDBClick},
        {"MIPrint", &TFrmMain::MIPrintClick},
        {"MIExcel", &TFrmMain::MIExcelClick},
        {"MIMTSlct", &TFrmMain::MIMTSlctClick},
        {"MIImportZQD", &TFrmMain::MIImportZQDClick},
        {"MIKPLNCSVImport", &TFrmMain::MIKPLNCSVImportClick}};
    // Collects the names that have a handler of their own. A command that is connected but not
    // listed would also get the NotReady message from the loop further down, so a new one needs
    // both.
    QStringList own{QStringLiteral("MIEnd"),         QStringLiteral("MIToolBar"),
                    QStringLiteral("MIStatusBar"),   QStringLiteral("MITreeCollapse"),
                    QStringLiteral("MITreeExpand"),  QStringLiteral("TBTreeExpand"),
                    QStringLiteral("MIListIcon"),    QStringLiteral("MIDetailIcon"),
                    QStringLiteral("MIEdCalc"),      QStringLiteral("MIConfig"),
                    QStringLiteral("MIZQDProperty"), QStringLiteral("MIKojRefIn"),
                    QStringLiteral("MIZQWLst"),      QStringLiteral("MITopic"),
                    QStringLiteral("TBHelp"),        QStringLiteral("MIMORLAWeb"),
                    QStringLiteral("MIDispNotify"),  QStringLiteral("MIVersion")};
    for (const auto &[name, handler] : fileCommands) {
        on(name, handler);
        own << QString::fromLatin1(name);
    }
    // The difference list changes nothing, so the menus stay as they are.
    plain("MIDiffList", [this] {
        if (!CommandGuard().Enter())
            return;
        try {
            MIDiffListClick();
        } catch (const std::exception &e) {
            ShowFailure(e);
        }
    });
    own << QStringLiteral("MIDiffList");
    // The file properties do not wait for the command guard.
    plain("MIZQDProperty", [this] {
        try {
            MIZQDPropertyClick();
        } catch (const std::exception &e) {
            ShowFailure(e);
        }
    });
    // Has to come before the loop over m_actions below, which relies on own to leave connected
    // commands alone.
    ConnectEditCommands(own);
    ConnectRevisionCommands(own);
    // The lambda keeps only the pointer; the string literals it points to last as long as the
    // program.
    for (const char *name : {"MITopic", "TBHelp", "MIMORLAWeb", "MIDispNotify", "MIVersion"})
        plain(name, [this, name] { HelpCommand(name); });
    // The launchers take no guard and leave the menus alone.
    plain("MIKojRefIn", [this] { MIKojRefInClick(); });
    plain("MIZQWLst", [this] { MIZQWLstClick(); });
    // Every other command names what it would open.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QString name = it.key();
        // Dividers and submenu actions run nothing, so they get no fallback handler either.
        if (own.contains(name) || it.value()->isSeparator() || it.value()->menu())
            continue;
        const QString caption = name == QLatin1String("TBHelp") ? QStringLiteral("MITopic") : name;
        connect(it.value(), &QAction::triggered, this,
                [this, caption] { RunCommand([this, caption] { NotReady(caption); }); });
    }
    connect(m_tree, &TVstView::Change, this, &TFrmMain::TreeChanged);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowPopup(m_tree, pos); });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowPopup(m_list, pos); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        RunCommand([this, row = index.row()] { OpenSheetEditor(row); });
    });
    // The view hands its selection to the list model first (it connected earlier).
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RefreshMenuState(m_db.Modified); });
    // The idle handler: the guard clears once the event queue has drained.
    InstallCommandGuardIdleHandler();
}

QAction *TFrmMain::Action(const QString &name) const
{
    // An unknown name gives null.
    return m_actions.value(name);
}

QMenu *TFrmMain::Menu(const QString &name) const
{
    return m_menus.value(name);
}

// ------------------------------------------------------------------ start-up

bool TFrmMain::Create()
{
    if (IsCompatModeSet())
        ShowWarning(QStringLiteral("「互換モード」を解除してください。"));
    // Clears the file name and the status text, since no design is open yet.
    SetCurrentFileName(true);
    CreateSharedObjects(false);
    // Each step runs only if the one before succeeded. A failed OpenDatabase and an exception both
    // disconnect, so a false result leaves no connection open; StartUp itself does not log in.
    bool ok = false;
    try {
        ok = StartUp();
        if (ok && !OpenDatabase()) {
            CloseDatabase();
            ok = false;
        }
        if (ok)
            ok = SetupMenus();
    } catch (const std::exception &e) {
        ShowFailure(e);
        CloseDatabase();
        ok = false;
    }
    if (!ok)
        return false;
    RefreshMenuState(m_db.Modified);
    // The news come once the window is up, so a slow check never holds the start.
    QTimer::singleShot(0, this, &TFrmMain::RunNewsCheck);
    return true;
}

void TFrmMain::RunNewsCheck()
{
    // A check at the start needs all three: a notice factory, the installation's option and the
    // user's setting. The menu command has no need of the last two.
    if (!NewsNotice || !m_options.OptNotify || !GlobalSettings.BasicSysNotify)
        return;
    try {
        StartNewsCheck(false);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

// With force the window opens at once, whatever the answer will be. Without it the window appears
// only when the answer lists something.
void TFrmMain::StartNewsCheck(bool force)
{
    // A check still running goes with its window.
    m_news = NewsNotice(this);
    INewsNotice *news = m_news.get();
    if (!news)
        return;
    // The window takes its turn when the answer has come: the main window meanwhile takes input.
    news->Start(force, [this, news, force](bool listed) {
        // The comparison drops an answer meant for a notice that a later call has replaced.
        if (listed && !force && news == m_news.get())
            news->ShowModalOver(this);
    });
    if (force)
        news->ShowModalOver(this);
}

bool TFrmMain::StartUp()
{
    // Commands are refused from here until the idle handler clears the guard.
    CommandGuard().Set();
    // The resource is dereferenced right below, so the start cannot go on without it.
    if (!LoadResourceFile()) {
        ShowError(QStringLiteral("システム設定が正しくありません。"));
        return false;
    }
    // Has to come before the item code prefix, the work mode and the menu state, which are all
    // derived from m_options.
    m_options = ReadInstallOptions(*ZQResource());
    ZQResource()->LoadCalendar();
    ZQResource()->LoadRoundingParams();
    SpecialItemCodePrefix = SpecialCodePrefix(m_options);
    m_db.TrackWorkMode = m_options.OptQZQMode;
    // True when the ini file names a path; a missing entry reads as the empty default and gives
    // false.
    UseHandoverRegister =
        !TIniFile(GetIniFileName(GetSystemID()))
             .ReadString(QStringLiteral("XMLSetting(ZOVK)"), QStringLiteral("XMLPath"), QString())
             .isEmpty();
    LoadStartupSettings();
    // The about box names the program's own version.
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        GlobalSettings.ProductVersion = GlobalSettings.FileVersion = version;
    // A system name that is blank or only spaces gives way to the product name.
    m_systemName = SystemName().trimmed().isEmpty() ? GetProductName() : SystemName();
    setWindowTitle(m_systemName + kTreeCaptionSuffix);
    Disp().ClearTree();
    m_db.BuildOptionLists();
    m_menuState = SetupMenuState(m_options);
    ApplyMenuState(m_menuState);
    ShowForm();
    return true;
}

// Returns false only when the login or the choice of a category fails. A design that is absent or
// may not be edited still counts as a successful start.
bool TFrmMain::OpenDatabase()
{
    DesignOpen = DesignEditable = true;
    setWindowTitle(m_systemName + kTreeCaptionSuffix);
    TWaitWindowHost wait(this);
    wait.Install(m_db);
    m_db.CategoryChooser = [this](const TGkbnOptions &categories, int32_t preselected,
                                  const QString &cancelCaption, int32_t &code) {
        // The chooser lives below the shared icon set: it is handed the icon of its caption.
        const QString icon = cancelCaption == QStringLiteral("終了") ? QStringLiteral("exit")
                                                                     : QStringLiteral("abort");
        return TFrmGyomukubn::Execute(this, categories, preselected, cancelCaption, code,
                                      ControlsIcon(icon));
    };
    m_db.FreeSpaceMB = DiskFreeMB;
    const bool loggedIn = LoginChoosingAlias();
    // The wait window ends with this method, so m_db's pointer is cleared as soon as the login is
    // over, whether it worked or not.
    m_db.WaitWindow = nullptr;
    if (!loggedIn)
        return false;
    const int workCategory = m_db.GetWorkBusinessCategory();
    // A negative value means that the work has no category; 0 is then set until the choice below.
    m_db.GyomuKubn = qint16(workCategory < 0 ? 0 : workCategory);
    if (m_options.OptGyomuAtStart) {
        if (!m_db.SelectBusinessCategory())
            return false;
    } else {
        // Without a question at the start the first category on offer is taken, or 1 if there is
        // none.
        m_db.GyomuKubn = qint16(m_db.GyomuOptions.Count() > 0 ? m_db.GyomuOptions[0]->Code : 1);
    }
    // The category of the existing work wins over the choice. With work of category 3 and a choice
    // of 1 the user is warned and 3 is set; without the question at the start the change is
    // silent.
    if (workCategory >= 0 && workCategory != m_db.GyomuKubn) {
        if (m_options.OptGyomuAtStart)
            ShowWarning(QStringLiteral("業務が異なりますが続けます。"));
        m_db.GyomuKubn = qint16(workCategory);
    }
    CurGyomuKubn = m_db.GyomuKubn;
    // Declared before busy, so it runs after the busy cursor is gone, on each return below.
    const auto refresh = qScopeGuard([this] { RefreshMenuState(m_db.Modified); });
    TBusyCursor busy;
    // If the command line supplies a design, the tree of the existing work is not opened.
    if (OpenCommandLineDesign())
        return true;
    if (m_db.OpenDesignTree(Disp(), false)) {
        SelectFirstNode();
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        const TProductCheck check = CheckDataProduct(work ? work->Product : 0);
        // A design that fails the product check stays in the tree, but both flags go false, which
        // makes OpenSheetEditor refuse its sheets. Without work attributes the check is given 0.
        DesignOpen = check.Editable;
        if (!check.Editable) {
            ShowWarning(check.Message);
            DesignEditable = false;
        }
    }
    return true;
}

// Repeats until a login succeeds, fails for a reason other than an unreachable database, or no
// untried name is left. With A, B and C and A unreachable, B and C are offered; if B fails as
// well, only C.
bool TFrmMain::LoginChoosingAlias()
{
    QStringList tried;
    while (!m_db.Login()) {
        if (!m_db.LoginUnreachable)
            return false;
        tried << m_db.Alias;
        QStringList others;
        // Compared without regard to case, so a name that was tried is not offered again in
        // another spelling.
        for (const QString &name : DbAliasNames())
            if (!tried.contains(name, Qt::CaseInsensitive))
                others << name;
        if (others.isEmpty())
            return false;
        // A chooser set from outside replaces the dialog. An empty answer from either gives up the
        // login.
        const QString chosen = AliasChooser ? AliasChooser(others, m_db.Alias)
                                            : TFrmAliasChoice(others, m_db.Alias, this).Execute();
        if (chosen.isEmpty())
            return false;
        m_db.ChosenAlias = chosen;
    }
    // The database chosen in place of the registered one is the user's from now on.
    if (!m_db.ChosenAlias.isEmpty()) {
        // Reached only after a login that worked, so a name that failed is never registered.
        TRegistry reg(RegRoot::CurrentUser);
        if (reg.OpenKey(TDbZQ::RegistrationKey(), true))
            reg.WriteString(QStringLiteral("Alias"), m_db.ChosenAlias);
    }
    return true;
}

void TFrmMain::CloseDatabase()
{
    // May be called repeatedly, as the start and the closing do; without a connection nothing
    // happens.
    if (m_db.Connected())
        m_db.Disconnect();
}

bool TFrmMain::SetupMenus()
{
    // These editions speak of design changes (設計書変更) rather than updates.
    if (m_options.OptDesignChange || m_options.OptRenC33)
        SelectUpdateMessages(false);
    m_menuState = SetupMenuState(m_options);
    ApplyMenuState(m_menuState);
    return true;
}

void TFrmMain::SelectFirstNode()
{
    TVstNode *first = Disp().FirstNode();
    if (!first)
        return;
    m_tree->Expand(first, false);
    m_tree->SelectNodes({first}, true, false);
    ShowNodeSheets(first);
    // The tree is the window's first control: the edit commands start on it.
    m_tree->setFocus();
    // Set by hand, because setFocus sends no focus event while the window is not active, and
    // eventFilter would then leave m_focus as it was.
    m_focus = TMenuFocus::Tree;
}

// ------------------------------------------------------------------ menu state

void TFrmMain::ReadWorkState()
{
    // Fills the Cur fields that MenuInputs and the sheet commands read. Without open work the
    // class becomes -1 and the category is taken from m_db, so nothing of a closed design lingers.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        CurGyomuKubn = work->GyomuKubn;
        CurSystemKubn = work->SystemKubn;
        CurJichitaiCode = work->JichitaiCode;
        SetRenkeiKubn(work->RenkeiKubn);
        return;
    }
    CurGyomuKubn = m_db.GyomuKubn;
    CurSystemKubn = -1;
    CurJichitaiCode = QStringLiteral("99999");
    SetRenkeiKubn(0);
    CurSekiKubn.clear();
}

void TFrmMain::SetRenkeiKubn(int renkeiKubn)
{
    // A linked design's level-0 captions carry their cost class: every node is shown again when
    // the link changes.
    const bool changed = renkeiKubn != CurRenkeiKubn;
    CurRenkeiKubn = renkeiKubn;
    // Must be set before the nodes are refreshed. Any value other than 0 switches it on, yet a
    // change from 1 to 2 refreshes the nodes as well.
    Disp().WithCostClass = renkeiKubn != 0;
    if (changed)
        for (TVstNode *n = Disp().FirstNode(); n; n = n->GetNext())
            Disp().RefreshNode(n);
}

// Gathers what ComputeMenuState needs for both views, whichever has the focus. Values that find no
// node, record or sheet keep their defaults.
TMenuInputs TFrmMain::MenuInputs()
{
    TMenuInputs in;
    in.Options = m_options;
    TMenuWork &w = in.Work;
    w.WorkOpen = IsWorkOpen(m_db);
    w.Modified = m_db.Modified;
    w.DesignOpen = DesignOpen;
    w.DesignEditable = DesignEditable;
    w.GyomuKubn = CurGyomuKubn;
    w.SystemKubn = CurSystemKubn;
    w.JichitaiCode = CurJichitaiCode;
    w.RenkeiKubn = CurRenkeiKubn;
    w.SekiKubn = CurSekiKubn;
    if (w.WorkOpen)
        if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db))
            w.RevisionCount = work->RevisionCount;
    w.CostLinked = IsCostLinkedDesign(CurSystemKubn, CurJichitaiCode);
    w.WaterSupply = CurGyomuKubn == kWaterSupplyGyomuKubn;
    w.UseHandoverRegister = UseHandoverRegister;
    in.Focus = m_focus;
    TMenuTree &t = in.Tree;
    TVstNode *node = m_tree->GetFocused();
    const TTrObj *record = Disp().Record(node);
    t.NodeExists = node != nullptr;
    t.HasRecord = record != nullptr;
    // Level 0 stands for a missing record as well as for a top item, so HasRecord has to be read
    // along with it.
    t.Level = record ? record->TrLvl : 0;
    t.SyukeiKind = record ? record->TrSyukei.Kind : 0;
    t.SelectedCount = m_tree->GetSelectedCount();
    if (node) {
        bool hidden = false;
        // A single hidden node at or below the focused one is enough, so the walk stops at the
        // first.
        m_tree->IterateSubtree(node, true, [&](TVstNode &n, bool &abort) {
            if (!n.Visible()) {
                hidden = true;
                abort = true;
            }
        });
        t.PickUpActive = hidden;
    }
    if (record) {
        t.CanEdit = Disp().CanEdit();
        t.CanToggleSelect = Disp().CanToggleSelect();
        TakeEditTests(t, Disp());
    }
    TMenuList &l = in.List;
    const TLsvDisp &list = List();
    // The sheet fields describe the current row only; the edit tests ask the list itself.
    const int row = CurrentListRow();
    if (const TLsObj *sheet = row >= 0 ? list.Sheet(row) : nullptr) {
        l.HasSheet = true;
        l.SheetKind = sheet->LsTyp;
        l.SheetName = sheet->LsNam;
        l.CanOpenSheet = list.CanOpenSheet();
        l.CanEditSettings = list.CanEditSettings();
        TakeEditTests(l, list);
    }
    return in;
}

// The argument is stored as the design's modified flag. Callers that do not mean to change it pass
// m_db.Modified back in.
void TFrmMain::RefreshMenuState(bool modified)
{
    // A running timer is left alone. Many refreshes in a row thus lead to one check, 30 seconds
    // after the first, and do not keep pushing it back.
    if (!m_diskChkTimer.isActive())
        m_diskChkTimer.start();
    m_db.Modified = modified;
    const bool open = IsWorkOpen(m_db);
    // Runs before MenuInputs, which reads the fields set here. If it fails, the user is told and
    // the menus are computed from the values at hand.
    try {
        ReadWorkState();
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
    m_lblTree->setText(m_db.TreeCaption(CurGyomuKubn));
    SetCurrentFileName(!open);
    m_menuState = ComputeMenuState(MenuInputs());
    // Depends on the state just computed, so a double click either opens and closes nodes or is
    // left to the default command.
    m_tree->setExpandsOnDoubleClick(m_menuState.TreeToggleOnDblClick);
    ApplyMenuState(m_menuState);
    m_tree->viewport()->update();
}

void TFrmMain::ApplyMenuState(const TMenuState &state)
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QString &name = it.key();
        // Actions the state does not know keep their look.
        if (!state.Items().contains(name))
            continue;
        const TMenuItemState &s = state.Item(name);
        QAction *action = it.value();
        action->setVisible(s.Visible);
        action->setEnabled(s.Enabled);
        if (action->isSeparator())
            continue;
        // An empty caption leaves a menu item's text alone, while a tool button's text is always
        // replaced, even by nothing.
        if (!s.Caption.isEmpty() && !name.startsWith(QLatin1String("TB")))
            action->setText(s.Caption);
        if (name.startsWith(QLatin1String("TB")))
            action->setText(s.Caption);
        // The menu item is checked when its button is down: mid(2) cuts the "MI", so
        // MIPickUpDispOn reads the state of TBPickUpDispOn.
        if (name.startsWith(QLatin1String("MIPickUpDisp")))
            action->setChecked(state.Item(QStringLiteral("TB") + name.mid(2)).Down);
    }
    // Tool buttons share their items' actions: the button's hint is the tool tip.
    for (const TToolButtonDef &b : ToolButtons()) {
        const QString name = QString::fromLatin1(b.Name);
        if (!*b.Item)
            continue;
        // The same lookup as in BuildToolBar, so the hint reaches the action that really stands on
        // the bar.
        QAction *action = m_actions.contains(name) ? m_actions.value(name)
                                                   : m_actions.value(QString::fromLatin1(b.Item));
        action->setToolTip(state.Item(name).Hint);
    }
    for (const char *name : {"MIEdCalc", "MITreeSelect"}) {
        QAction *action = m_actions.value(QString::fromLatin1(name));
        QFont font = action->font();
        font.setBold(state.Item(QString::fromLatin1(name)).Default);
        action->setFont(font);
    }
    // The two sheet items' hints show as the menu's hint while the item is highlighted.
    for (const char *name : {"MIEditor", "MIEdCalc"}) {
        const QString hint = state.Item(QString::fromLatin1(name)).Hint;
        QAction *action = m_actions.value(QString::fromLatin1(name));
        action->setStatusTip(hint);
        // An empty hint keeps the tool tip set from the tool buttons above.
        if (!hint.isEmpty())
            action->setToolTip(hint);
    }
}

// ------------------------------------------------------------------ commands

void TFrmMain::RunCommand(const std::function<void()> &command)
{
    // While the guard is set a further command is dropped, not queued, and the menus are not
    // refreshed either.
    if (!CommandGuard().Enter())
        return;
    try {
        command();
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
    // Also runs after a failure, since the command may have changed part of the design before it
    // threw.
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::NotReady(const QString &name)
{
    QString caption = name;
    if (const TMenuItemDef *d = FindMenuItem(name))
        caption = ExpandDesignWord(QString::fromUtf16(d->Caption));
    // Cuts the caption at the access key and removes the dots, so "ABC(&X)..." is shown as "ABC".
    // A name without a menu definition is shown as it stands.
    caption = caption.section(QStringLiteral("(&"), 0, 0);
    caption.remove(QStringLiteral("..."));
    ShowInfo(QStringLiteral("「%1」は、まだ用意されていません。").arg(caption));
}

// The help commands keep the menus as they are.
void TFrmMain::HelpCommand(const char *name)
{
    if (!CommandGuard().Enter())
        return;
    const QString item = QString::fromLatin1(name);
    try {
        if (item == u"MITopic" || item == u"TBHelp") {
            if (!ShowManual(QStringLiteral("TREE")))
                ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
        } else if (item == u"MIMORLAWeb") {
            if (!OpenHelpURL())
                ShowInfo(QStringLiteral("ホームページのアドレスが設定されていません。"));
        } else if (item == u"MIVersion") {
            TFrmVersion version(this);
            version.LoadInfo();
            version.Execute(this);
        } else if (item == u"MIDispNotify") {
            if (!NewsNotice) {
                ShowInfo(QStringLiteral("お知らせ情報は、この環境では確認できません。"));
                // Leaves before StartNewsCheck, which would call the missing factory.
                return;
            }
            StartNewsCheck(true);
        }
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

bool TFrmMain::CompanionInstalled(const TZQCompanionExeCall &launcher, const char *item)
{
    // A companion program that is not installed is a command this installation does not have
    // yet; one that is there but fails to start is reported by its launcher.
    if (QFileInfo::exists(launcher.CompanionFileName(ProgramFilePath())))
        return true;
    NotReady(QString::fromLatin1(item));
    return false;
}

void TFrmMain::MIKojRefInClick()
{
    // Launched without RunCommand, so exceptions have to be caught here.
    try {
        if (CompanionInstalled(*m_rzqdLauncher, "MIKojRefIn"))
            m_rzqdLauncher->Execute(ProgramFilePath(),
                                    KojRefInArguments(m_options.OptSchedule, m_options.OptDruvo, 0),
                                    true);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

void TFrmMain::MIZQWLstClick()
{
    try {
        if (!CompanionInstalled(*m_wlstLauncher, "MIZQWLst"))
            return;
        // Without arguments the program is not started.
        if (const std::optional<QStringList> arguments = ZQWLstArguments(m_db))
            m_wlstLauncher->Execute(ProgramFilePath(), *arguments, true);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

void TFrmMain::ConfigClick()
{
    // A sum of single bits, 5907 in all. Outside QZQ mode 64 and 2048 are added, which gives 8019.
    int mask = 1 + 2 + 16 + 256 + 512 + 1024 + 4096;
    if (!m_options.OptQZQMode)
        mask += 64 + 2048;
    TFrmConfig form(m_db, this);
    form.Setup(mask);
    if (form.ShowDialog(this) == 1)
        ShowNodeSheets(m_shown);
}

void TFrmMain::TreeChanged(TVstNode *node)
{
    // The pane has filled the list for the selection already; without a node it has nothing to
    // offer.
    m_shown = m_tree->GetFirstSelected();
    m_list->setEnabled(node || m_shown);
    // With nothing selected the list falls back to the node reported, then to the focused one, and
    // ShowNodeSheets updates m_shown to match.
    if (!m_shown)
        ShowNodeSheets(node ? node : m_tree->GetFocused());
    FitListColumns();
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::ShowNodeSheets(TVstNode *node)
{
    // Has to change together with the list: the sheet commands take a row of the list as a sheet
    // of m_shown.
    m_shown = node;
    List().ShowNodeSheets(node);
}

int TFrmMain::CurrentListRow() const
{
    // The view's current row comes first, then the first item marked as selected; -1 means neither
    // exists, and callers have to test for it.
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid())
        return current.row();
    for (int i = 0; i < List().Count(); ++i)
        if (List().Item(i).Selected)
            return i;
    return -1;
}

TVstDisp &TFrmMain::Disp() const
{
    return m_splitter->Disp();
}

TLsvDisp &TFrmMain::List() const
{
    return m_splitter->List();
}

void TFrmMain::ShowPopup(QWidget *view, const QPoint &pos)
{
    // The focus moves first, so that eventFilter switches the edit commands to the clicked view.
    // The insert entries are rebuilt next, and only then does the menu open.
    view->setFocus();
    MIEditClick();
    m_popup->popup(view->mapToGlobal(pos));
}

// Removes what follows the action named in after and adds the entries anew, so that opening a menu
// repeatedly does not pile them up. The removed actions are deleted, so entries behind that point
// must not be shared with another menu. If the name is not found, nothing is removed.
void TFrmMain::AddInsertItems(QMenu *menu, const QString &after, bool separator,
                              const std::vector<TInsertKind> &kinds)
{
    const QList<QAction *> actions = menu->actions();
    bool past = false;
    for (QAction *a : actions) {
        if (past)
            menu->removeAction(a), a->deleteLater();
        past = past || a->objectName() == after;
    }
    if (!separator)
        return;
    menu->addSeparator();
    for (const TInsertKind &k : kinds) {
        QAction *item =
            menu->addAction(ControlsIcon(QStringLiteral("sheet")), SheetKindName(k.Kind, 0xFFF000));
        item->setEnabled(k.Enabled);
        item->setData(k.Kind);
        const int kind = k.Kind;
        connect(item, &QAction::triggered, this,
                [this, kind] { RunCommand([this, kind] { CalcAdd(kind); }); });
    }
}

void TFrmMain::MIEditClick()
{
    const TTrObj *record = Disp().Record(m_tree->GetFocused());
    // Inserting needs exactly one selected node with a record, in a tree that is enabled.
    const bool one = m_tree->isEnabled() && m_tree->GetSelectedCount() == 1 && record;
    std::vector<TInsertKind> kinds;
    if (one) {
        bool hasPrice = false;
        // A record may have no sheet list, so the pointer is tested in the loop condition. Once
        // true, hasPrice stays true.
        for (int i = 0; record->LsList && i < record->LsList->Count(); ++i)
            hasPrice = hasPrice || SheetKindBase((*record->LsList)[i]->LsTyp) == skPriceBreakdown;
        kinds = InsertKinds(record->TrLvl, record->TrGrp, hasPrice);
    }
    const bool add = one && !kinds.empty();
    AddInsertItems(m_menus.value(QStringLiteral("MIInsert")), QStringLiteral("MIKojRefIn"), add,
                   kinds);
    AddInsertItems(m_menus.value(QStringLiteral("PMInsert")), QStringLiteral("MIKojRefIn"), add,
                   kinds);
    if (one)
        RefreshMenuState(m_db.Modified);
}

void TFrmMain::CalcAdd(int kind)
{
    // The settings dialog runs its own event loop; a second call made in the meantime returns at
    // once.
    TReentryGuard guard(m_addGuard);
    if (!guard.Entered())
        return;
    const auto &make = DesignCommandServices().SheetSettings;
    if (!make) {
        ShowInfo(QStringLiteral("「%1」を追加する計算書の設定は、まだ用意されていません。")
                     .arg(SheetKindName(kind, 0xFFF000)));
        return;
    }
    TVstNode *focused = m_tree->GetFocused();
    TTrObj *record = Disp().Record(focused);
    if (!record)
        return;
    TVstNode *target = focused;
    // A sheet of editor 865 asked for on a level 4 node is added to its parent. The focused node
    // itself stays the one handed to the dialog and to the recalculation.
    if (SheetKindEditor(kind) == 865 && record->TrLvl == 4 && focused->GetParent())
        target = focused->GetParent();
    TTrObj &node = *Disp().Record(target);
    // The sheet and its database record are made before the dialog opens, because the dialog works
    // on an existing sheet. Unless the dialog returns 1, both are taken back.
    TLsObj *sheet = AddLsObj(node, kind);
    if (!sheet)
        return;
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        m_db.AddListRecord(node, *sheet, tool);
    }
    std::unique_ptr<ISheetSettingsDialog> dialog = make();
    dialog->Setup(m_tree, focused, &node, nullptr, *sheet, nullptr, 1);
    if (dialog->ShowModal(this) != 1) {
        // The sheet existed for the dialog only.
        m_db.DeleteList(*sheet);
        // The entry goes only after DeleteList has used the sheet. The loop ends right after the
        // removal, so no shifted index is read.
        for (int i = node.LsList->Count() - 1; i >= 0; --i)
            if ((*node.LsList)[i] == sheet) {
                node.LsList->Delete(i);
                break;
            }
        RefreshMenuState(m_db.Modified);
        return;
    }
    TBusyCursor busy;
    List().SaveSheetOrder(target, false);
    m_db.RefreshIncompleteMarks(Disp(), TVstDisp::HandleOf(target), Disp().GetSyukeiLs(target),
                                nullptr, false);
    // Group 0xA0000 is recalculated with mode 10, group 0x90000 with mode 2 and only if a standard
    // drawing was chosen; other groups are not recalculated here. EditSheetSettings follows the
    // same rule.
    if (SheetKindGroup(sheet->LsTyp) == 0xA0000)
        Disp().RecalcAfterEdit(focused, 10, sheet);
    else if (SheetKindGroup(sheet->LsTyp) == 0x90000 && dialog->StandardDrawingChosen())
        Disp().RecalcAfterEdit(focused, 2, sheet);
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    ShowNodeSheets(m_tree->GetFocused());
    m_db.Modified = true;
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::EditSheetSettings()
{
    TVstNode *node = m_shown;
    const int row = CurrentListRow();
    TLsObj *sheet = row >= 0 && row < List().Count() ? List().Sheet(row) : nullptr;
    if (!node || !sheet)
        return;
    // For these kinds the command returns without a message.
    const int base = SheetKindBase(sheet->LsTyp);
    if (base == skCover || base == skSubCover || base == skContents || base == skOriginalSummary ||
        base == skDesignSummary)
        return;
    const auto &make = DesignCommandServices().SheetSettings;
    if (!make) {
        NotReady(QStringLiteral("MIEditor"));
        return;
    }
    std::unique_ptr<ISheetSettingsDialog> dialog = make();
    // The last argument is 4 for an existing sheet, where CalcAdd passes 1 for a new one. A cancel
    // needs no clean-up here.
    dialog->Setup(m_tree, node, Disp().Record(node), nullptr, *sheet, nullptr, 4);
    if (dialog->ShowModal(this) != 1)
        return;
    TBusyCursor busy;
    if (SheetKindGroup(sheet->LsTyp) == 0xA0000)
        Disp().RecalcAfterEdit(node, 10, sheet);
    else if (SheetKindGroup(sheet->LsTyp) == 0x90000 && dialog->StandardDrawingChosen())
        Disp().RecalcAfterEdit(node, 2, sheet);
    ShowNodeSheets(node);
    m_db.Modified = true;
}

void TFrmMain::OpenSheetEditor(int row)
{
    TReentryGuard guard(m_dispatchGuard);
    if (!guard.Entered())
        return;
    TVstNode *focused = m_shown;
    // A negative row asks for the current one, which may again be -1; the range test below catches
    // that.
    if (row < 0)
        row = CurrentListRow();
    TLsObj *sheet = row >= 0 && row < List().Count() ? List().Sheet(row) : nullptr;
    TTrObj *node = Disp().Record(focused);
    if (!node || !sheet)
        return;
    if (!KindHasEditor(sheet->LsTyp))
        return;
    TVstNode *workNode = focused;
    // A negative shift means that the sheet is worked on at the node above. Editor and
    // recalculation then use the parent, while the focused node is selected again afterwards.
    if (TargetNodeShift(sheet->LsTyp, node->TrLvl) < 0 && focused->GetParent())
        workNode = focused->GetParent();
    TTrObj *work = Disp().Record(workNode);
    const int type = SheetKindEditor(sheet->LsTyp);
    if (!DesignEditable)
        return;
    // With ContentsUpdate set, editor type 4 is answered by that command and no editor window
    // opens.
    if (type == 4 && ContentsUpdate) {
        MIMTSlctClick();
        return;
    }
    if (!m_editors.HasWindow(type)) {
        ShowInfo(EditorMissingMessage(sheet->LsTyp));
        return;
    }
    if ((type == 257 || type == 259) && QuantityTransfer)
        QuantityTransfer(Disp(), this);
    TSheetEditorContext context{work, sheet, type};
    context.Tree = &Disp();
    context.TreeNode = workNode;
    std::unique_ptr<ISheetEditor> editor = m_editors.Create(context);
    editor->ShowModal();
    // Copied out before the editor is destroyed, because the recalculation plan is made from it
    // afterwards.
    const TEditorResult result = editor->Result();
    editor.reset();
    const TRecalcPlan plan =
        SheetKindBase(sheet->LsTyp) == skFreeForm
            ? PlanFreeFormRecalc(result)
            : PlanRecalc(sheet->LsTyp, result, IsCostLinkedDesign(CurSystemKubn, CurJichitaiCode));
    m_tree->SelectNodes({focused}, true, false);
    // The connection may have ended while the editor was open, and recalculating needs it.
    if (!m_db.Connected())
        return;
    TBusyCursor busy;
    // Up to three passes in this order: the working node, the tree from its first node, then the
    // working node once more without a sheet. For the last two a mode of 0 means not wanted.
    if (plan.Recalc)
        Disp().RecalcAfterEdit(workNode, plan.Mode, sheet);
    if (plan.RootMode != 0)
        Disp().RecalcAfterEdit(Disp().FirstNode(), plan.RootMode, sheet);
    if (plan.ExtraMode != 0)
        Disp().RecalcAfterEdit(workNode, plan.ExtraMode, nullptr);
    m_db.Modified = true;
}

constexpr int kPriceSheetEditor = 897; // 代価表

// 細別条件入力: the level-4 conditions are answered through the node's 代価表, made when it has
// none, on an editor that shows no window of its own.
void TFrmMain::EditLevel4Conditions()
{
    const bool fromList = m_focus == TMenuFocus::List;
    TVstNode *node = fromList ? m_shown : m_tree->GetFocused();
    TTrObj *record = Disp().Record(node);
    if (!record || record->TrLvl != 4)
        return;
    TLsObj *sheet = nullptr;
    // The list's current sheet may be of another kind; the type test further down then ends the
    // command.
    if (fromList) {
        const int row = CurrentListRow();
        sheet = row >= 0 && row < List().Count() ? List().Sheet(row) : nullptr;
    } else {
        sheet = Disp().GetDaikaLs(node);
    }
    if (!sheet) {
        // The new sheet is stored at once, with its database record and its place in the order. It
        // therefore stays even if the conditions are not confirmed afterwards.
        sheet = AddLsObj(*record, skPriceBreakdown);
        if (!sheet)
            return;
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        m_db.AddListRecord(*record, *sheet, tool);
        List().SaveSheetOrder(node, false, &tool);
        ShowNodeSheets(node);
        m_db.Modified = true;
    }
    const int type = SheetKindEditor(sheet->LsTyp);
    if (type != kPriceSheetEditor)
        return;
    // Asks Has where OpenSheetEditor asks HasWindow, since the editor runs hidden here and needs
    // no window.
    if (!m_editors.Has(type)) {
        ShowInfo(EditorMissingMessage(sheet->LsTyp));
        return;
    }
    TSheetEditorContext context{record, sheet, type};
    context.Hidden = true;
    context.Tree = &Disp();
    context.TreeNode = node;
    context.Owner = this;
    bool confirmed = false;
    // The editor ends with this block, before the recalculation; its data are saved only after a
    // confirmation.
    if (std::unique_ptr<ISheetEditor> editor = m_editors.Create(context)) {
        confirmed = editor->InsertL4Module(0);
        if (confirmed)
            editor->SaveData();
    }
    if (!confirmed)
        return;
    {
        // The inner block ends the busy cursor before an editor may open below.
        TBusyCursor busy;
        Disp().RecalcAfterEdit(node, 10, sheet);
    }
    m_db.Modified = true;
    if (GlobalSettings.BasicSysAutoLsItem && DesignEditable) {
        ShowNodeSheets(node);
        // The list has just been filled again, so the sheet's row is found by its pointer and not
        // by an earlier row number.
        for (int row = 0; row < List().Count(); ++row)
            if (List().Sheet(row) == sheet) {
                OpenSheetEditor(row);
                break;
            }
    }
}

// ------------------------------------------------------------------ list layout

int TFrmMain::ListStyle() const
{
    // Read from the header, so there is no separate field that could disagree with SetListStyle.
    return m_list->isHeaderHidden() ? 2 : 3;
}

void TFrmMain::SetListStyle(int style)
{
    // Style 3 shows the header and all columns; any other value gives the plain list with column 0
    // only.
    const bool detail = style == 3;
    m_list->setHeaderHidden(!detail);
    m_list->setColumnHidden(1, !detail);
    m_list->setColumnHidden(2, !detail);
    // Both checks are set each time, because a click on the style already active would otherwise
    // switch its own check off.
    m_actions.value(QStringLiteral("MIDetailIcon"))->setChecked(detail);
    m_actions.value(QStringLiteral("MIListIcon"))->setChecked(!detail);
}

QString TFrmMain::ListLayoutValueName() const
{
    const QScreen *screen = QApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    // Each screen size has its own layout: 1920 by 1080 gives a name starting with "1920x1080",
    // followed by the window's placement name. Loading and saving must agree on it.
    return QStringLiteral("%1x%2%3.Param")
        .arg(size.width())
        .arg(size.height())
        .arg(PlacementName());
}

void TFrmMain::LoadListLayout()
{
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Forms")))
        return;
    const QString value = ListLayoutValueName();
    const std::optional<TListLayout> layout = ParseListLayout(reg.ReadStringDef(value, QString()));
    if (!layout)
        return;
    const int total = m_splitter->width();
    // The saved width belongs to the list and the tree gets the rest: of 800 pixels with 390
    // saved, 410. The max keeps the tree's share from going negative in a narrower window.
    m_splitter->setSizes({std::max(0, total - layout->PanelWidth), layout->PanelWidth});
    if (layout->ViewStyle)
        SetListStyle(*layout->ViewStyle == 3 ? 3 : 2);
    if (layout->Columns)
        for (int i = 0; i < 3; ++i)
            m_list->setColumnWidth(i, (*layout->Columns)[size_t(i)]);
}

void TFrmMain::SaveListLayout()
{
    TRegistry reg(RegRoot::CurrentUser);
    if (!reg.OpenKey(GetRegistryKey() + QStringLiteral("\\Forms"), true))
        return;
    const QString value = ListLayoutValueName();
    reg.WriteString(value, FormatListLayout(m_lsvPanel->width(), ListStyle(),
                                            {m_list->columnWidth(0), m_list->columnWidth(1),
                                             m_list->columnWidth(2)}));
    reg.CloseKey();
}

void TFrmMain::FitListColumns()
{
    // With the header hidden two of the three columns are hidden too, so there is nothing to share
    // out.
    if (m_list->isHeaderHidden())
        return;
    const std::optional<std::array<int, 3>> widths =
        m_fitter.Fit(m_list->viewport()->width(),
                     {m_list->columnWidth(0), m_list->columnWidth(1), m_list->columnWidth(2)});
    if (!widths)
        return;
    // Painting is held back so that the three width changes show as one. The guard switches it on
    // again and asks for the repaint.
    m_list->setUpdatesEnabled(false);
    const auto redraw = qScopeGuard([this] {
        m_list->setUpdatesEnabled(true);
        m_list->viewport()->update();
    });
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, (*widths)[size_t(i)]);
}

// ------------------------------------------------------------------ status bar and timers

QString TFrmMain::StatusText() const
{
    return m_statusText->text();
}

void TFrmMain::SetCurrentFileName(bool clear)
{
    if (clear) {
        CurFileName.clear();
        ShownFileName.clear();
        m_statusText->clear();
        return;
    }
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    // Only work with DataId 1 has a file name; other work counts as having none.
    const QString name = work && work->DataId == 1 ? work->FileName : QString();
    // A new name, or one not yet shown, is looked up at once. An unchanged one waits for the
    // 3-second timer, and each further call starts that wait again.
    if (name != CurFileName || ShownFileName.isEmpty()) {
        CurFileName = name;
        ShownFileName.clear();
        ZQDChkTimerTimer();
    } else {
        m_zqdChkTimer.start();
    }
}

void TFrmMain::ZQDChkTimerTimer()
{
    m_zqdChkTimer.stop();
    // A name that is already shown is not looked up on disk again.
    if (!ShownFileName.isEmpty() && CurFileName == ShownFileName)
        return;
    TFileNameInput input;
    input.WorkOpen = IsWorkOpen(m_db);
    if (input.WorkOpen) {
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        input.FromDesignFile = work && work->DataId == 1;
    }
    input.FileName = CurFileName;
    const QFileInfo file(CurFileName);
    // An empty name never counts as existing, and read-only is reported only for a file that is
    // there.
    input.Exists = !CurFileName.isEmpty() && file.exists();
    input.ReadOnly = input.Exists && !file.isWritable();
    const QString text = StatusFileText(input, ShownFileName);
    if (!input.FromDesignFile)
        ShownFileName = text;
    m_statusText->setText(text);
}

void TFrmMain::DiskChkTimerTimer()
{
    // Left stopped here; the next RefreshMenuState starts the wait anew, so an idle window stops
    // checking.
    m_diskChkTimer.stop();
    m_db.CheckDiskSpace();
}

// ------------------------------------------------------------------ events

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two views move the edit commands between them; the window itself also hears a
    // focus-in whenever it is activated again (after every message box), and the view that had
    // the focus keeps it then.
    const bool tree = watched == m_tree || watched == m_tree->viewport();
    const bool list = watched == m_list || watched == m_list->viewport();
    if (event->type() == QEvent::FocusIn && (tree || list)) {
        const TMenuFocus focus = tree ? TMenuFocus::Tree : TMenuFocus::List;
        // Only a real change of view recomputes the menus, so a focus that returns to the same
        // view costs nothing.
        if (focus != m_focus) {
            m_focus = focus;
            RefreshMenuState(m_db.Modified);
        }
    }
    // The viewport also changes size when a scroll bar appears, so the columns are fitted then
    // too.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        FitListColumns();
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseMove)
        TreeHintMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (watched == m_tree->viewport() && event->type() == QEvent::Leave)
        HideTreeHint();
    return TFormEx::eventFilter(watched, event);
}

void TFrmMain::TreeHintMove(const QPoint &pos)
{
    const QModelIndex index = m_tree->indexAt(pos);
    const TTrObj *record = index.isValid() ? Disp().Record(m_tree->NodeOf(index)) : nullptr;
    // Read again on every move: a reloaded tree may put another record at the same address.
    const QString text = TreeCommentHint(record, GlobalSettings.BasicSysHintComment);
    if (text.isEmpty()) {
        HideTreeHint();
        return;
    }
    // Under the node's row, a little right of the pointer; within one node only x follows it.
    const QRect row = m_tree->visualRect(index);
    // Pointer x 100 gives 116, while y is the row's lower edge, so the hint does not cover the
    // row.
    const QPoint anchor = m_tree->viewport()->mapToGlobal(QPoint(pos.x() + 16, row.bottom()));
    QToolTip::showText(anchor, text, m_tree->viewport());
    m_treeHintText = text;
}

void TFrmMain::HideTreeHint()
{
    // The remembered text shows that a hint of the tree is up; without it, a tool tip from
    // elsewhere is left alone.
    if (!m_treeHintText.isEmpty())
        QToolTip::hideText();
    m_treeHintText.clear();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // The placement is done once. Spontaneous events come from the window system, for example when
    // a minimized window is restored.
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    if (LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), false)) {
        LoadListLayout();
        return;
    }
    // First run on this screen size: the list as wide as its three columns of 28 letters, the
    // tree as it is, the whole within the work area.
    const int column = fontMetrics().horizontalAdvance(QString(28, QLatin1Char('X')));
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, column);
    // What the panel needs beyond the columns, such as borders and a scroll bar.
    const int frame = m_lsvPanel->width() - m_list->viewport()->width();
    const int tree = std::max(m_splitter->sizes().value(0), 300);
    const QScreen *screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() * 95 / 100 : 1300;
    // With columns of 200, a frame of 10, a tree of 410 and a screen of 1280, room is 1216 and the
    // list gets 610. On a screen of 800, room is 760 and leaves 350, so the inner max raises the
    // limit to 390; clamp needs an upper limit no lower than the first.
    const int list = std::clamp(column * 3 + frame, 390, std::max(390, room - tree));
    // The window is resized before the splitter, which shares out only the width it has.
    resize(std::max(tree + list + m_splitter->handleWidth(), minimumWidth()), height());
    m_splitter->setSizes({tree, list});
    FitListColumns();
    CenterOnWorkArea();
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    TFormEx::resizeEvent(event);
    m_list->viewport()->update();
}

void TFrmMain::keyPressEvent(QKeyEvent *event)
{
    // A main window does not close on Escape.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TFormEx::keyPressEvent(event);
}

void TFrmMain::done(int result)
{
    // Each end of the dialog is turned into a close, so that closeEvent can ask and save.
    // QDialog's own closeEvent comes back here through reject, and m_closing then lets it pass
    // instead of closing again.
    if (m_closing)
        TFormEx::done(result);
    else
        close();
}

bool TFrmMain::FormCloseQuery()
{
    // No closing while a command runs or while an earlier close request is still asking.
    if (CommandGuard().IsSet() || m_closeQuery)
        return false;
    // Questions to the user run an event loop in which a second close request can arrive; the
    // guard makes that one fail.
    TReentryGuard guard(m_closeQuery);
    if (CompanionRunning() || !AskSaveChanges())
        return false;
    // Reached only after the user has agreed, so a refused close leaves the design open.
    if (GlobalSettings.BasicSysZQDClose && IsWorkOpen(m_db))
        m_db.CloseDesign(Disp());
    return true;
}

void TFrmMain::FormClose()
{
    // Position and columns are saved first, while the window still has its final size.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    SaveListLayout();
    if (IsWorkOpen(m_db)) {
        TFrmProgress progress(this);
        progress.setWindowTitle(QStringLiteral("終了処理"));
        progress.LblMessage()->setText(QStringLiteral("終了処理をしています。"));
        progress.ShowProgress(this);
        // A failure here is reported but does not stop the closing: the database is still
        // disconnected below.
        try {
            m_db.EndSession(Disp());
        } catch (const std::exception &e) {
            ShowFailure(e);
        }
        progress.Pause();
    }
    CloseDatabase();
    // Stopped so that no late timeout turns to the closed database.
    m_zqdChkTimer.stop();
    m_diskChkTimer.stop();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        // Stays false when the query throws, so the window remains open after an error.
        bool canClose = false;
        try {
            canClose = FormCloseQuery();
        } catch (const std::exception &e) {
            ShowFailure(e);
        }
        if (!canClose) {
            event->ignore();
            return;
        }
        FormClose();
        // From here on another close event skips the questions and the clean-up, and done lets the
        // dialog end.
        m_closing = true;
    }
    TFormEx::closeEvent(event);
}

} // namespace zq
