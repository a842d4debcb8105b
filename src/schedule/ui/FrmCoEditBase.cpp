// The base window of the schedule editor: layout, sheets, views in step, menus and commands.
#include "schedule/ui/FrmCoEditBase.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/Graphics.h"
#include "foundation/IniFile.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "mainwindow/ui/FrmFind.h"
#include "schedule/ui/FrmCoEntrySlct.h"
#include "schedule/ui/FrmCoHisXCO.h"
#include "schedule/ui/FrmCoLnkXCO.h"
#include "schedule/ui/FrmHoseiSlctXCO.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/SheetTabSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

using namespace coedit;

namespace {

// The sheet the work grid shows at the moment. It can be null, so SheetTag and EndUpdate test it
// before use.
TSheet *SheetOf(const TDesignSpred *spread)
{
    return spread->WorkGrid()->Sheet();
}

} // namespace

// The spreads exist before the menus are built and before the core gets its callback, because
// RecalcSchedule(-1) repaints DesignBook and DesignDataLvK and would otherwise meet null pointers.
TFrmCoEditBase::TFrmCoEditBase(QWidget *owner)
    : TFrmDesign(owner)
    , m_core(std::make_unique<TCoEditCore>())
{
    setObjectName(QStringLiteral("FrmCoEditBase"));
    setWindowTitle(QStringLiteral("zadezizov(工程表)"));
    setWindowIcon(ControlsIcon(QStringLiteral("calendar")));
    FitMinimumSize();
    CreateSpreads();
    CreateScheduleMenus();
    // The argument -1 marks the way back from core to views. With 0 or more, RecalcSchedule would
    // call the core again from inside the core's own notification.
    m_core->AfterRecalc = [this] { RecalcSchedule(-1); };
}

// The spreads are child widgets, which Qt deletes in the base destructor, after members such as
// m_core and m_heads are gone. Clearing them here drops the sheets while the head records they
// were given still exist, and the callback is removed first because it captures this.
TFrmCoEditBase::~TFrmCoEditBase()
{
    m_core->AfterRecalc = nullptr;
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
        s->Clear();
}

// Builds two pairs of spreads beside a splitter: the trees at the left, the data views at the
// right. LvM goes with DesignBook and LvK with DesignDataLvK; one pair is visible at a time and
// ShowLevel switches between them.
void TFrmCoEditBase::CreateSpreads()
{
    // The data book leaves the right panel for the splitter beside the trees.
    auto *rightLayout = qobject_cast<QVBoxLayout *>(PnlRight->layout());
    // This takes the widget out of the layout but leaves PnlRight as its parent. The setParent
    // call below moves it to the data side before it enters the new layout.
    rightLayout->removeWidget(DesignBook);
    PnlHeadKoki = new QWidget(PnlRight);
    PnlHeadKoki->setObjectName(QStringLiteral("PnlHeadKoki"));
    auto *koki = new QHBoxLayout(PnlHeadKoki);
    koki->setContentsMargins(2, 0, 2, 0);
    koki->addWidget(CaptionPanel(QStringLiteral("工　期"), PnlHeadKoki));
    KojiKokiLbl = ValuePanel(PnlHeadKoki, "KojiKokiLbl");
    koki->addWidget(KojiKokiLbl, 1);
    rightLayout->insertWidget(1, PnlHeadKoki);
    SplitterTree = new QSplitter(Qt::Horizontal, PnlRight);
    SplitterTree->setObjectName(QStringLiteral("SplitterTree"));
    SplitterTree->setChildrenCollapsible(false);
    PnlTree = new QWidget(SplitterTree);
    PnlTree->setObjectName(QStringLiteral("PnlTree"));
    auto *tree = new QVBoxLayout(PnlTree);
    tree->setContentsMargins(0, 0, 0, 0);
    DesignTreeLvM = new TDesignSpred(PnlTree);
    DesignTreeLvM->setObjectName(QStringLiteral("DesignTreeLvM"));
    DesignTreeLvK = new TDesignSpred(PnlTree);
    DesignTreeLvK->setObjectName(QStringLiteral("DesignTreeLvK"));
    tree->addWidget(DesignTreeLvM);
    tree->addWidget(DesignTreeLvK);
    auto *data = new QWidget(SplitterTree);
    auto *dataLayout = new QVBoxLayout(data);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    DesignDataLvK = new TDesignSpred(data);
    DesignDataLvK->setObjectName(QStringLiteral("DesignDataLvK"));
    DesignBook->setParent(data);
    dataLayout->addWidget(DesignDataLvK);
    dataLayout->addWidget(DesignBook);
    SplitterTree->addWidget(PnlTree);
    SplitterTree->addWidget(data);
    // Extra width goes to the data side when the window grows; the tree side keeps the width
    // FitTreePanel or the user gave it.
    SplitterTree->setStretchFactor(1, 1);
    rightLayout->addWidget(SplitterTree, 1);
    // The width of sixteen X in the current font, so the smallest tree panel follows the font size
    // instead of a fixed number of pixels.
    const int minimum = fontMetrics().horizontalAdvance(QString(16, QLatin1Char('X')));
    PnlTree->setMinimumWidth(minimum);
    SplitterTree->setSizes({minimum * 2, width()});
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook}) {
        s->SetScrollBtnVisible(false);
        WireSpread(s);
    }
    // The window starts at the item level. ActiveTree and ActiveData decide by the hidden state of
    // DesignTreeLvK, so both spreads of this pair must be hidden together.
    DesignTreeLvK->hide();
    DesignDataLvK->hide();
    // The data spreads commit through the base form's handler (DesignBook is wired there).
    connect(DesignDataLvK, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *grid, int col, int row, const QString &value, bool &) {
                // DesignBookSetEditText reads the value from FEnteredText and not from its
                // arguments, so the text has to be stored before the call.
                FEnteredText = value;
                DesignBookSetEditText(grid, col, row);
            });
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK})
        connect(s, &TDesignSpred::OnTabChange, this, [this](TDesignSpred *, int, bool &allow) {
            // Tab changes made by the program, as in ShowLevel or EndUpdate, run under the lock
            // and pass through here. A change by the user is refused below and turned into a
            // switch of the whole pair of views.
            if (m_updateLock)
                return;
            allow = false;
            DesignTreeTabChange();
        });
    // The data and chart sheets show the rows that were shown before the tab changed.
    connect(DesignBook, &TDesignSpred::OnTabChange, this, [this](TDesignSpred *, int, bool &) {
        // Taken before the change, since the other sheet of the book has a top row of its own.
        m_dataTopRow = DesignBook->WorkGrid()->TopRow();
    });
    connect(DesignBook, &TDesignSpred::OnTabChangeAfter, this, [this] {
        // The lock keeps SyncTopRow from answering these two moves, so tree and data are both set
        // here. A spread with fewer rows than the remembered top row stays where it is, and a top
        // row above the body is not restored.
        if (m_dataTopRow >= kFirstBodyRow && !m_updateLock) {
            BeginUpdate(false);
            for (TDesignSpred *s : {DesignBook, DesignTreeLvM})
                if (m_dataTopRow <= s->WorkGrid()->GetRowCount())
                    s->WorkGrid()->SetTopRow(m_dataTopRow);
            EndUpdate(1);
        }
        AfterViewChange();
    });
}

// Connects one spread to the shared handlers. The spread is captured by the lambdas because the
// signals hand over a grid, while drawing and scrolling must know which of the four views it
// belongs to.
void TFrmCoEditBase::WireSpread(TDesignSpred *spread)
{
    connect(spread, &TDesignSpred::OnDrawCell, this,
            [this, spread](TDesignGrid *grid, QPainter *painter, int col, int row,
                           const QRect &rect, TGridDrawState) {
                if (spread == DesignTreeLvM || spread == DesignTreeLvK)
                    DesignTreeDrawCell(grid, *painter, col, row, rect);
                else
                    DesignBookDrawCell(grid, *painter, col, row, rect);
            });
    // Scrolling and row selection are passed on separately: the first moves the top row of the
    // partner view, the second its cursor.
    connect(spread, &TDesignSpred::OnTopLeftChanged, this,
            [this, spread](TDesignGrid *grid) { SyncTopRow(spread, grid); });
    connect(spread, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *grid) { SyncRow(grid); });
    if (spread == DesignTreeLvM || spread == DesignTreeLvK)
        connect(spread, &TDesignSpred::OnMouseDown, this,
                [this](TDesignGrid *, Qt::MouseButton button, TShiftState shift, int, int) {
                    // The double-click flag arrives in the shift state of a normal mouse-down, so
                    // it is tested together with the left button.
                    if (button == Qt::LeftButton && (shift & ssDouble))
                        TreeDoubleClick();
                });
}

// The action belongs to the window and is found by its object name. A null icon name leaves it
// without an icon.
QAction *TFrmCoEditBase::NewAction(const char *name, const QString &caption, const char *icon)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (icon)
        action->setIcon(ControlsIcon(QLatin1String(icon)));
    return action;
}

// Runs a command behind a common guard. The command is copied into each connection, so the
// reference passed in need not outlive this call.
void TFrmCoEditBase::BindCommand(std::initializer_list<QAction *> items,
                                 const std::function<void()> &command)
{
    for (QAction *a : items)
        connect(a, &QAction::triggered, this, [command] {
            // A command the guard does not admit is dropped without a message.
            if (!CommandGuard().Enter())
                return;
            // An EZQError ends here as a message to the user; it must not travel out through Qt's
            // signal delivery, which does not support exceptions passing through it.
            try {
                command();
            } catch (const EZQError &e) {
                ShowError(e.Message());
            }
        });
}

void TFrmCoEditBase::NotReady(const QString &caption)
{
    ShowInfo(QStringLiteral("「%1」は、まだ用意されていません。").arg(caption));
}

// Adds the schedule's own items to the menus of the base form, binds them to their handlers and
// hides base items that are not offered here. Menu bar and popup use separate actions; UpdateMenus
// keeps the pairs alike.
void TFrmCoEditBase::CreateScheduleMenus()
{
    const QString conditions = QStringLiteral("設計条件...");
    MIHistory = new QMenu(QStringLiteral("履歴管理(&H)"), this);
    MIHistory->setObjectName(QStringLiteral("MIHistory"));
    MIHistory->setIcon(ControlsIcon(QStringLiteral("undo")));
    MIHistoryOpen = NewAction("MIHistoryOpen", QStringLiteral("履歴を開く(&O)"), "file-open");
    MIHistorySave = NewAction("MIHistorySave", QStringLiteral("履歴を保存(&S)"), "file-save");
    MIHistory->addAction(MIHistoryOpen);
    MIHistory->addAction(MIHistorySave);
    // Three inserts go before MIClose, one after the other, so they appear in the order of the
    // code: history, design conditions, separator, then close.
    MIFile->insertMenu(MIClose, MIHistory);
    MIKojiProperty = NewAction("MIKojiProperty", conditions, "design-conditions");
    MIFile->insertAction(MIClose, MIKojiProperty);
    MIFile->insertSeparator(MIClose);
    MIEditJump = NewAction("MIEditJump", QStringLiteral("ジャンプ(&F)"), "select-all");
    MIEditFind = NewAction("MIEditFind", QStringLiteral("検索(&F)"), "find");
    MIEditFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MISetLnk = NewAction("MISetLnk", QStringLiteral("工程の接続(&L)"), "link");
    MIHoseiSet = NewAction("MIHoseiSet", QStringLiteral("補正日数の設定"), "numbering");
    MIHoseiCopy = NewAction("MIHoseiCopy", QStringLiteral("補正日数のコピー"), "copy");
    MIHoseiPaste = NewAction("MIHoseiPaste", QStringLiteral("補正日数の貼り付け"), "paste");
    MIGetTnkRyou = NewAction("MIGetTnkRyou", QStringLiteral("標準施工量取得"), "master-reference");
    // Hidden at first; UpdateMenus makes it visible together with the other schedule items.
    MIGetTnkRyou->setVisible(false);
    MIWorkRestday = NewAction("MIWorkRestday", QStringLiteral("作業制限・制約の登録"), "settings");
    MIWorkHoliday = NewAction("MIWorkHoliday", QStringLiteral("作業不能日の登録"), "calendar");
    MIEdit->addSeparator();
    for (QAction *a : {MIEditJump, MIEditFind, MISetLnk, MIHoseiSet, MIHoseiCopy, MIHoseiPaste,
                       MIGetTnkRyou, MIWorkRestday, MIWorkHoliday})
        MIEdit->addAction(a);
    PMEditJump = NewAction("PMEditJump", QStringLiteral("ジャンプ(&J)"), "select-all");
    PMEditFind = NewAction("PMEditFind", MIEditFind->text(), "find");
    PMSetLnk = NewAction("PMSetLnk", QStringLiteral("工程の接続(&L)..."), "link");
    PMHoseiSet = NewAction("PMHoseiSet", MIHoseiSet->text(), "numbering");
    PMGetTnkRyou = NewAction("PMGetTnkRyou", MIGetTnkRyou->text(), "master-reference");
    PMWorkRestday = NewAction("PMWorkRestday", MIWorkRestday->text(), "settings");
    PMWorkHoliday = NewAction("PMWorkHoliday", MIWorkHoliday->text(), "calendar");
    PopupMenu->addSeparator();
    for (QAction *a :
         {PMEditJump, PMEditFind, PMSetLnk, PMHoseiSet, PMGetTnkRyou, PMWorkRestday, PMWorkHoliday})
        PopupMenu->addAction(a);
    // The toolbar buttons of the base form may be null, so they are tested here, at the binding of
    // TBFind and in the loop that hides items.
    if (TBKojiProperty) {
        TBKojiProperty->setText(conditions);
        TBKojiProperty->setToolTip(conditions);
    }
    // Wraps a member function pointer so that menu item and popup twin share one handler and both
    // go through the guard in BindCommand.
    const auto bind = [this](std::initializer_list<QAction *> items,
                             void (TFrmCoEditBase::*run)()) {
        BindCommand(items, [this, run] { (this->*run)(); });
    };
    bind({MIEditFind, PMEditFind}, &TFrmCoEditBase::MIEditFindClick);
    if (TBFind)
        bind({TBFind}, &TFrmCoEditBase::MIEditFindClick);
    bind({MIEditJump, PMEditJump}, &TFrmCoEditBase::MIEditJumpClick);
    bind({MISetLnk, PMSetLnk}, &TFrmCoEditBase::MISetLnkClick);
    bind({MIHistoryOpen}, &TFrmCoEditBase::MIHistoryOpenClick);
    bind({MIHistorySave}, &TFrmCoEditBase::MIHistorySaveClick);
    bind({MIWorkRestday, PMWorkRestday}, &TFrmCoEditBase::MIWorkRestdayClick);
    bind({MIWorkHoliday, PMWorkHoliday}, &TFrmCoEditBase::MIWorkHolidayClick);
    bind({MIHoseiSet, PMHoseiSet}, &TFrmCoEditBase::MIHoseiSetClick);
    bind({MIHoseiCopy}, &TFrmCoEditBase::MIHoseiCopyClick);
    bind({MIHoseiPaste}, &TFrmCoEditBase::MIHoseiPasteClick);
    bind({MIGetTnkRyou, PMGetTnkRyou}, &TFrmCoEditBase::GetStandardQuantities);
    for (QAction *hidden :
         {MIImport,    MIExport,     MILoadText,  MIInsert,     MISelectAll, MISktnCopy,
          MISktnPaste, MISktnSaiban, MILsEdit,    MIMarume,     MILnkCell,   PMInsert,
          PMSelectAll, PMSktnCopy,   PMSktnPaste, PMSktnSaiban, PMLsEdit,    PMMarume,
          PMLnkCell,   TBInsert,     TBDelete,    N_AfterInsert})
        if (hidden)
            hidden->setVisible(false);
}

// ---- virtual operations

void TFrmCoEditBase::EditPeriodLink(TSlObj *task, TDtObj *period)
{
    // Edits the links of one period. Without a task and period, as from the menu command, it takes
    // the period under the cursor of the active data grid.
    TCoEditCore &core = *m_core;
    // One missing argument discards the other as well, so that task and period come from the same
    // cell.
    if (!task || !period) {
        TDesignGrid *grid = ActiveData()->WorkGrid();
        task = nullptr;
        period = nullptr;
        if (grid->Col() > grid->GetFixedCols() && grid->Row() > grid->GetFixedRows())
            core.PeriodAtCell(grid->Col(), grid->Row(), task, period);
    }
    // Links are edited for tasks whose node is at level 4. For any other row, or a cell with no
    // period, the call ends without a message.
    if (!task || !period || !task->Node || task->Node->TrLvl != 4)
        return;
    bool accepted = false;
    {
        // The block destroys the dialog before the schedule is recalculated. When Setup answers
        // false, the && skips RunModal and the dialog is not opened.
        TFrmCoLnkXCO dialog(this);
        accepted = dialog.Setup(core.Mode, &core.Nodes(), &core.Holidays, &core.Restdays, period,
                                task, &core.Tasks, core.Info) &&
                   RunModal(dialog, [&] { return dialog.Execute(this); }) == QDialog::Accepted;
    }
    // After a cancel the period loses its mark, and neither recalculation nor the modified flag
    // follows.
    if (!accepted) {
        period->Selection = 0;
        return;
    }
    if (std::find(core.Preparation.begin(), core.Preparation.end(), task) != core.Preparation.end())
        core.AskAlignStartsToPreparation();
    // The links are brought into step from the edited period before the recalculation, which works
    // on the linked tasks.
    SyncLinks(core.Mode, core.Tasks, period);
    RecalcSchedule(0);
    ClearPeriodSelection();
    BeginUpdate(false);
    // The value 6 is 4 + 2: EndUpdate re-enters the current column and repaints, but keeps
    // selected and copied rows because bit 1 is not set. On the chart, 1 clears those rows and
    // updates the grids.
    EndUpdate(SheetTag(ActiveData()) == kTagChart ? 1 : 6);
    SetModified(true);
}

// Works in two directions. A row of 0 or more asks the core to recalculate; the core's AfterRecalc
// callback enters again with -1, and then the two data views are repainted.
void TFrmCoEditBase::RecalcSchedule(int row)
{
    // Row -1: the core has recalculated and the views follow.
    if (row >= 0) {
        m_core->RecalcSchedule(row);
        return;
    }
    for (TDesignSpred *s : {DesignBook, DesignDataLvK})
        s->WorkGrid()->viewport()->update();
}

void TFrmCoEditBase::BarDoubleClicked(int x, int y, int rowHeight)
{
    (void)x;
    (void)y;
    (void)rowHeight;
}

void TFrmCoEditBase::BarClicked(int x, int y, Qt::KeyboardModifiers shift, int rowHeight)
{
    (void)x;
    (void)y;
    (void)shift;
    (void)rowHeight;
}

void TFrmCoEditBase::SetScheduleMode(const TCoScheduleMode &mode, bool reset)
{
    m_core->SetScheduleMode(mode, reset);
}

// The base arranges the head rows first, then all but the hiKoji row are hidden. In the other
// order the base could show them again. Entries of HeadRows may be null.
void TFrmCoEditBase::ArrangeHead()
{
    TFrmDesign::ArrangeHead();
    for (size_t i = 0; i < HeadRows.size(); ++i)
        if (HeadRows[i] && i != hiKoji)
            HeadRows[i]->hide();
}

// The insert items are hidden after the base has set the mode, so the hiding has the last word.
void TFrmCoEditBase::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    HideInsertItems();
}

void TFrmCoEditBase::ColorHeadPanels()
{
    TFrmDesign::ColorHeadPanels();
    QPalette pal = KojiKokiLbl->palette();
    pal.setColor(QPalette::Window, PaletteColor(int32_t(GetColorBackOnlyDisplay(false))));
    KojiKokiLbl->setPalette(pal);
}

// ---- set-up, load and save

void TFrmCoEditBase::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                           void *hostRow, void *callerData, void *xlsCtrl)
{
    // Prepares the window for one schedule: base set-up, colours, empty sheets, data, then the
    // view to start with. The sheets must exist before LoadData, and ShowLevel needs both sheets
    // and their tags.
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK})
        s->SetDesignMode(false);
    // Page and cell property items the schedule shows, in this order.
    ShowPropertyItems({1, 3, 6, 9, 10, 11, 16, 17, 18},
                      {22, 12, 13, 16, 15, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    BeginUpdate(false);
    // The guard also runs when loading throws, so the lock, the stopped painting and the wait
    // cursor do not stay behind.
    const auto done = qScopeGuard([this] {
        EndUpdate(1);
        QGuiApplication::restoreOverrideCursor();
    });
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
        ApplyColors(s);
    // The core receives its sheet pointers here, and LoadData then fills those sheets.
    BuildSheets();
    LoadData();
    ShowLevel(1, kTagData);
    ColorHeadPanels();
    SetTitle();
    AfterViewChange();
    // The window has no final size yet, so fitting the tree panel waits for showEvent.
    m_fitTree = true;
}

void TFrmCoEditBase::FitMinimumSize()
{
    // 1080 x 450, but never more than the screen: with a larger font the toolkit scales every
    // size, and a window wider than the screen hides the values at its right.
    QSize size(1080, 450);
    // For example, a screen with 1024 x 700 available gives a minimum of 1024 x 450: width and
    // height are limited independently. Without a screen the full size stands.
    if (const QScreen *s = screen())
        size = size.boundedTo(s->availableGeometry().size());
    setMinimumSize(size);
}

// The minimum is worked out again because the window may be shown on another screen than the one
// known at construction.
void TFrmCoEditBase::showEvent(QShowEvent *event)
{
    FitMinimumSize();
    TFrmDesign::showEvent(event);
    // The tree panel shows its columns once the window has its size.
    if (m_fitTree) {
        // Cleared at once, so a later hide and show keeps the splitter where the user left it.
        // Another Setup asks for the fit again.
        m_fitTree = false;
        FitTreePanel();
    }
}

// Creates the sheets of the four spreads anew and gives the core the five it works with. Each new
// sheet gets its own record in m_heads, whose tag later tells the sheets apart.
void TFrmCoEditBase::BuildSheets()
{
    const auto book = [](TDesignSpred *s) { return s->WorkGrid()->Book(); };
    const auto foot = [](TDesignSpred *s) { return s->FootGrid()->Book(); };
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
        s->Clear();
    TCoEditCore &core = *m_core;
    SetScheduleMode(TCoEditCore::ModeForRevision(core.Revision), true);
    // Both tree spreads get the same two sheets in the same order, so their tabs look alike. The
    // core keeps the first of DesignTreeLvK and the second of DesignTreeLvM, the ones ShowLevel
    // selects; the other two serve as tabs.
    core.KindTree = NewCoTreeSheet(*book(DesignTreeLvK), *foot(DesignTreeLvK), false, &m_heads[0]);
    NewCoTreeSheet(*book(DesignTreeLvK), *foot(DesignTreeLvK), true, &m_heads[1]);
    NewCoTreeSheet(*book(DesignTreeLvM), *foot(DesignTreeLvM), false, &m_heads[2]);
    core.ItemTree = NewCoTreeSheet(*book(DesignTreeLvM), *foot(DesignTreeLvM), true, &m_heads[3]);
    core.Data =
        NewCoDataSheet(*book(DesignBook), *foot(DesignBook), core.HasComparison(), &m_heads[4]);
    core.Chart = NewCoChartSheet(*book(DesignBook), *foot(DesignBook), &m_heads[5]);
    core.KindChart = NewCoChartSheet(*book(DesignDataLvK), *foot(DesignDataLvK), &m_heads[6]);
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook}) {
        // The tabs follow the sheets just added. Index 0 is a provisional choice, and Setup puts
        // the right sheets in front afterwards through ShowLevel.
        s->RebuildTabs();
        s->SetSheetIndex(0);
        s->WorkGrid()->SetAEnterCursor(CursorRight);
        s->UpdateGrids(7);
    }
}

// The steps build on each other: the base loads its data, the core builds the tree, tasks are
// loaded from slot 0, links are matched, and the recalculation comes last. Slot 0 is the one
// SaveData writes, while the history commands use the index chosen in the dialog.
void TFrmCoEditBase::LoadData()
{
    TFrmDesign::LoadData();
    m_core->BuildTree();
    m_core->LoadTasks(0);
    SyncLinks(m_core->Mode, m_core->Tasks, nullptr);
    RecalcSchedule(0);
}

void TFrmCoEditBase::SaveData()
{
    // The tasks are stored before the base saves, so the edited state is there when the base
    // writes.
    m_core->StoreTasks(0);
    TFrmDesign::SaveData();
}

// ---- views

TDesignSpred *TFrmCoEditBase::ActiveTree() const
{
    // isVisibleTo asks whether the spread would be visible if this window were shown. isVisible
    // would be false throughout Setup, which runs before the window appears.
    return DesignTreeLvK->isVisibleTo(this) ? DesignTreeLvK : DesignTreeLvM;
}

TDesignSpred *TFrmCoEditBase::ActiveData() const
{
    // Uses the same test as ActiveTree, on the tree and not on the data spread, so the two answers
    // belong to the same pair even while ShowLevel is changing visibility.
    return DesignTreeLvK->isVisibleTo(this) ? DesignDataLvK : DesignBook;
}

// The tag of the sheet in front, or -1 when the spread has no sheet or the sheet has no head
// record. Callers can compare it without a null test.
int TFrmCoEditBase::SheetTag(const TDesignSpred *spread)
{
    const TSheet *sheet = SheetOf(spread);
    const auto *head = sheet ? static_cast<const TCoSheetHead *>(sheet->HeadRecord) : nullptr;
    return head ? head->Tag : -1;
}

namespace {

// Shows the sheet of Tag in the spread; a tag no sheet has leaves the current sheet.
void SelectTag(TDesignSpred *spread, int tag)
{
    TBook *book = spread->WorkGrid()->Book();
    for (int i = 0; i < book->SheetCount(); ++i) {
        const auto *head = static_cast<const TCoSheetHead *>(book->GetSheet(i)->HeadRecord);
        if (head && head->Tag == tag) {
            // Setting the index is skipped for the sheet already in front, so no tab change is
            // raised. RefreshDataSheet has to go round this.
            if (spread->GetSheetIndex() != i)
                spread->SetSheetIndex(i);
            return;
        }
    }
}

} // namespace

// Level 1 shows the items with the data sheet of dataTag; any other level shows the work types
// with their chart and ignores dataTag. DesignTreeTabChange passes -1 so that DesignBook keeps the
// sheet it had.
void TFrmCoEditBase::ShowLevel(int level, int dataTag)
{
    const bool items = level == 1;
    // The old lock is put back instead of being cleared, because callers such as Setup are inside
    // BeginUpdate and still need it afterwards.
    const bool lock = m_updateLock;
    m_updateLock = true;
    DesignTreeLvM->setVisible(items);
    DesignBook->setVisible(items);
    DesignTreeLvK->setVisible(!items);
    DesignDataLvK->setVisible(!items);
    // Visibility has to be set first: ActiveTree and ActiveData read it to find the spreads whose
    // sheets are chosen here.
    SelectTag(ActiveTree(), items ? kTagSaibetsu : kTagKosyu);
    SelectTag(ActiveData(), items ? dataTag : kTagChart);
    m_updateLock = lock;
}

// Goes to the chart and back, because SelectTag does nothing for a sheet already in front.
// DesignBook ends on the data sheet, whichever it showed before.
void TFrmCoEditBase::RefreshDataSheet()
{
    if (ActiveData() != DesignBook)
        return;
    SelectTag(DesignBook, kTagChart);
    SelectTag(DesignBook, kTagData);
}

void TFrmCoEditBase::EnableGrids(bool enabled)
{
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
        s->setEnabled(enabled);
}

// Stops painting and sets the lock that silences the view handlers. Calls are not counted: a
// nested one returns at once, its remember argument has no effect, and the first EndUpdate ends
// the whole update.
void TFrmCoEditBase::BeginUpdate(bool remember)
{
    if (m_updateLock)
        return;
    m_updateLock = true;
    SplitterTree->setUpdatesEnabled(false);
    m_remembered = remember;
    if (remember) {
        int i = 0;
        for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
            m_sheetIndexes[size_t(i++)] = s->GetSheetIndex();
    }
}

// Ends an update. Flag 1 clears selected and copied rows and updates the grids, flag 4 re-enters
// the current column of the data sheet, and any value but 0 repaints the active pair.
void TFrmCoEditBase::EndUpdate(int flags)
{
    // The remembered sheets return before the active sheets are looked at below. The mark is then
    // cleared so that a later update without remember does not restore old indexes.
    if (m_remembered) {
        int i = 0;
        for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
            s->SetSheetIndex(m_sheetIndexes[size_t(i++)]);
        m_remembered = false;
    }
    TDesignSpred *tree = ActiveTree();
    TDesignSpred *data = ActiveData();
    if (flags & 1) {
        for (TDesignSpred *s : {tree, data}) {
            if (TSheet *sheet = SheetOf(s)) {
                sheet->GetSelectedRows()->Clear();
                sheet->GetCopiedRows()->Clear();
            }
            s->UpdateGrids(7);
        }
    }
    if ((flags & 4) && data == DesignBook && SheetTag(DesignBook) == kTagData) {
        TDesignGrid *grid = DesignBook->WorkGrid();
        const int col = grid->Col();
        // The cursor leaves its column for the first one after the fixed columns, at least 1, and
        // comes back. It ends where it was, and the lock keeps the partner view still meanwhile.
        grid->SetCol(std::max(grid->GetFixedCols(), 1));
        grid->SetCol(col);
    }
    SplitterTree->setUpdatesEnabled(true);
    if (flags)
        for (TDesignSpred *s : {tree, data})
            s->WorkGrid()->viewport()->update();
    // Released last, so the sheet and cursor changes above do not start the handlers for tabs,
    // scrolling and rows.
    m_updateLock = false;
}

// Gives the partner view the same top row. Signals from the foot grid, from the hidden pair and
// from program moves under the lock are ignored.
void TFrmCoEditBase::SyncTopRow(TDesignSpred *from, TDesignGrid *grid)
{
    if (m_syncing || m_updateLock || grid != from->WorkGrid())
        return;
    TDesignSpred *other = from == ActiveTree()   ? ActiveData()
                          : from == ActiveData() ? ActiveTree()
                                                 : nullptr;
    if (!other || grid->TopRow() < kFirstBodyRow)
        return;
    // Setting the partner's top row raises the same signal there. The counter stops that echo from
    // coming back, and the guard lowers it on leaving.
    ++m_syncing;
    const auto done = qScopeGuard([this] { --m_syncing; });
    TDesignGrid *target = other->WorkGrid();
    // A partner with fewer rows stays put: top row 40 is not passed on to a grid of 30 rows.
    if (target->TopRow() != grid->TopRow() && grid->TopRow() <= target->GetRowCount())
        target->SetTopRow(grid->TopRow());
}

void TFrmCoEditBase::SyncRow(TDesignGrid *grid)
{
    // The base handler runs even during an update or an echo; the lock and the counter stop just
    // the move of the other grid.
    DesignBookSelectionChange(grid);
    if (m_syncing || m_updateLock)
        return;
    TDesignSpred *tree = ActiveTree();
    TDesignSpred *data = ActiveData();
    TDesignGrid *other = grid == tree->WorkGrid()   ? data->WorkGrid()
                         : grid == data->WorkGrid() ? tree->WorkGrid()
                                                    : nullptr;
    if (!other || grid->Row() < kFirstBodyRow || grid->Row() > other->GetRowCount() ||
        other->Row() == grid->Row())
        return;
    ++m_syncing;
    const auto done = qScopeGuard([this] { --m_syncing; });
    // The partner keeps its column unless that is a fixed one. With two fixed columns, a cursor in
    // column 1 moves to column 3, while one in column 5 stays there.
    other->GotoCell(std::max(other->Col(), std::max(other->GetFixedCols() + 1, 1)), grid->Row());
}

// Widens or narrows the tree side to its columns 0 to 4, plus the scroll bar and a small margin.
void TFrmCoEditBase::FitTreePanel()
{
    TDesignGrid *grid = ActiveTree()->WorkGrid();
    int wanted = 6 + ActiveTree()->ScrollVertical()->sizeHint().width();
    for (int c = 0; c <= std::min(4, grid->GetColCount()); ++c)
        wanted += grid->ColWidths(c);
    QList<int> sizes = SplitterTree->sizes();
    if (sizes.size() == 2 && sizes[0] != wanted) {
        const int total = sizes[0] + sizes[1];
        // The tree takes at most half. Of 800 pixels, a wanted 300 gives 300 and 500, but a wanted
        // 500 gives 400 and 400. With no size yet, the wanted width is used and the data side gets
        // 1.
        sizes[0] = total > 0 ? std::min(wanted, total / 2) : wanted;
        sizes[1] = std::max(total - sizes[0], 1);
        SplitterTree->setSizes(sizes);
    }
}

void TFrmCoEditBase::TreeDoubleClick()
{
    FitTreePanel();
    TDesignGrid *grid = ActiveTree()->WorkGrid();
    grid->GotoCell(1, grid->Row());
}

// Finds the level 2 node above a row of the item tree by climbing from the task's node. The answer
// is null for the work type tree, for rows without a task and for nodes above level 2.
const TCoNode *TFrmCoEditBase::WorkTypeOfRow(TDesignSpred *tree, int row) const
{
    if (tree != DesignTreeLvM)
        return nullptr;
    const TSlObj *task = m_core->TaskOfRow(row);
    const TCoNode *node = task ? m_core->NodeOf(*task) : nullptr;
    while (node && node->Rec->TrLvl > 2)
        node = node->Parent;
    return node && node->Rec->TrLvl == 2 ? node : nullptr;
}

// Switches between the item level and the work type level and tries to keep the same work type at
// the top. It finds the place again by number and name, since the two trees have different rows.
void TFrmCoEditBase::DesignTreeTabChange()
{
    TDesignSpred *tree = ActiveTree();
    const TCoNode *workType = WorkTypeOfRow(tree, tree->WorkGrid()->TopRow());
    // Name and number are copied before the views are rebuilt. Afterwards workType is tested for
    // null but no longer followed.
    const QString name = workType ? workType->Rec->TrNam : QString();
    const qint32 number = workType ? workType->Rec->TrNo : 0;
    BeginUpdate(false);
    // EndUpdate runs after the switch, so it clears and repaints the pair that is now visible.
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    if (tree == DesignTreeLvK) {
        ShowLevel(1, -1);
        DesignTreeLvM->WorkGrid()->setFocus();
        // Back at the items: the first row of the remembered work type comes to the top.
        for (int row = kFirstBodyRow; workType && row <= m_core->ItemTree->GetRowCount(); ++row) {
            const TCoNode *w = WorkTypeOfRow(DesignTreeLvM, row);
            // Number and name must both match. The loop stops at the first such row, and without a
            // match the view keeps its position.
            if (w && w->Rec->TrNo == number && w->Rec->TrNam == name) {
                DesignTreeLvM->WorkGrid()->SetTopRow(row);
                DesignBook->WorkGrid()->SetTopRow(row);
                break;
            }
        }
    } else {
        ShowLevel(0, -1);
        {
            // The block closes the progress window before the grids are updated. The summary rows
            // are built on every switch to this level, so they show the current tasks.
            TFrmProgress progress;
            progress.setWindowTitle(QStringLiteral("処理中"));
            progress.ShowProgress(this);
            m_core->BuildWorkTypeView();
        }
        for (TDesignSpred *s : {DesignTreeLvK, DesignDataLvK})
            s->UpdateGrids(7);
        TSheet &kinds = *m_core->KindTree;
        for (int row = kFirstBodyRow; workType && row <= kinds.GetRowCount(); ++row) {
            const TSlObj *summary = TCoEditCore::RowTask(kinds, row);
            if (summary && summary->Node && summary->Node->TrNo == number &&
                summary->Node->TrNam == name) {
                DesignTreeLvK->WorkGrid()->SetTopRow(row);
                DesignDataLvK->WorkGrid()->SetTopRow(row);
                break;
            }
        }
        // Focus goes to the tree, not the data. UpdateMenus therefore finds the data grid without
        // focus and disables the editing commands.
        DesignTreeLvK->WorkGrid()->setFocus();
    }
}

// ---- drawing

void TFrmCoEditBase::DrawTick(QPainter &painter, const QRect &rect, const QColor &color)
{
    // The tick has a fixed size around the middle of the cell. In a 16 x 16 rectangle at 0,0 the
    // centre is 8,8, and the polygon covers x 4 to 11 and y 4 to 10.
    const int cx = rect.x() + rect.width() / 2;
    const int cy = rect.y() + rect.height() / 2;
    const QPoint points[] = {{cx - 4, cy - 2}, {cx - 2, cy},     {cx + 2, cy - 4},
                             {cx + 3, cy - 3}, {cx - 2, cy + 2}, {cx - 4, cy}};
    painter.save();
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(points, int(std::size(points)));
    painter.restore();
}

void TFrmCoEditBase::DesignTreeDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                        const QRect &rect)
{
    // The mark appears in column 1 of the item tree, for a revision above 0 and a node flagged as
    // changed. The tests on column and row come first because this runs for each cell painted.
    if (col != 1 || row < kFirstBodyRow || m_core->Revision <= 0 ||
        grid != DesignTreeLvM->WorkGrid() || SheetTag(DesignTreeLvM) != kTagSaibetsu)
        return;
    const TSlObj *task = m_core->TaskOfRow(row);
    const TCoNode *node = task ? m_core->NodeOf(*task) : nullptr;
    if (!node || !node->Changed)
        return;
    static const QIcon mark = ControlsIcon(QStringLiteral("update"));
    painter.drawPixmap(rect.x() + 2, rect.y() + 6, mark.pixmap(16, 16));
}

// Draws ticks in the holiday column of the data sheet in place of text. A cell with Protect 0 gets
// none.
void TFrmCoEditBase::DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                        const QRect &rect)
{
    if (col != kColHoliday || row < kFirstBodyRow || SheetTag(ActiveData()) != kTagData ||
        grid != ActiveData()->WorkGrid())
        return;
    const TCellObj *cell = grid->Sheet()->GetCell(col, row, 0);
    if (!cell || cell->Protect == 0)
        return;
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    const QColor number = ToQColor(GetColorCoNum(false));
    // With 255 the cell has one value and one tick in the middle. Otherwise it is split, value 1
    // in the upper half and value 0 in the lower, each with its own colour.
    if (cell->MemoInput == 255) {
        if (cell->ValueText(0) == u"1")
            DrawTick(painter, inner, number);
        return;
    }
    const QRect upper(inner.x(), inner.y(), inner.width(), inner.height() / 2);
    // The lower half takes the odd pixel: an inner height of 21 gives 10 above and 11 below.
    // QRect's bottom is the last row inside, hence the + 1.
    const QRect lower(inner.x(), upper.bottom() + 1, inner.width(),
                      inner.height() - upper.height());
    if (cell->ValueText(1) == u"1")
        DrawTick(painter, upper, ToQColor(GetColorCoMemo(false)));
    if (cell->ValueText(0) == u"1")
        DrawTick(painter, lower, number);
}

// ---- editing

void TFrmCoEditBase::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // Takes a finished entry from the grid into the tasks. The base handles the text first; while
    // the editor is still open, or when another sheet is in front, nothing more happens.
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (grid->EditorMode() || SheetTag(ActiveTree()) != kTagSaibetsu ||
        SheetTag(ActiveData()) != kTagData || grid != ActiveData()->WorkGrid())
        return;
    TSheet *sheet = grid->Sheet();
    sheet->GetSelectedRows()->Clear();
    sheet->GetCopiedRows()->Clear();
    const QString value = FEnteredText;
    const TGridRect sel = grid->Selection();
    TCoEditCore &core = *m_core;
    // A selection within one row edits the given cell. One from row 5 to row 8 puts the same value
    // into those rows of the column.
    if (sel.Top >= sel.Bottom) {
        core.ApplyCellEdit(false, value, row, col);
        return;
    }
    core.ApplyToRows(value, sel.Top, sel.Bottom, col);
    grid->viewport()->update();
}

// Enters a value by program along the same path as typing: the cell is set, FEnteredText is
// filled, and the shared handler passes it to the core.
void TFrmCoEditBase::CommitDataCell(int col, int row, const QString &value)
{
    TDesignGrid *grid = ActiveData()->WorkGrid();
    grid->Sheet()->SetCellValue(col, row, false, false, value, 0);
    FEnteredText = value;
    DesignBookSetEditText(grid, col, row);
}

void TFrmCoEditBase::MIPasteClick()
{
    TDesignGrid *grid = ActiveData()->WorkGrid();
    TFrmDesign::MIPasteClick();
    if (SheetTag(ActiveTree()) != kTagSaibetsu || SheetTag(ActiveData()) != kTagData)
        return;
    // Text from a spreadsheet may cover several cells: each of them goes into its task.
    m_core->CommitChangedCells();
    grid->viewport()->update();
}

void TFrmCoEditBase::MITopicClick()
{
    if (!ShowManual(QStringLiteral("COEDIT")))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

// ---- menus

void TFrmCoEditBase::SetMenus()
{
    TFrmDesign::SetMenus();
    UpdateMenus();
    MirrorPopupItems();
}

void TFrmCoEditBase::UpdateMenus()
{
    TDesignGrid *grid = ActiveData()->WorkGrid();
    TSheet *sheet = grid->Sheet();
    // Whole rows or columns switch off cut, copy, paste and delete. The tests below disable these
    // further but do not enable them again, so this decision stands.
    const bool whole = sheet && (grid->HasSelectedRows() || grid->HasSelectedCols());
    for (QAction *a : {MICut, MICopy, MIPaste, MIDelete})
        a->setEnabled(!whole);
    MIEditJump->setVisible(!whole);
    MIEditFind->setVisible(!whole);
    // Off, with its plain caption, until the end of the branch below finds a period under the
    // cursor. This also removes the period number of an earlier cell.
    MISetLnk->setEnabled(false);
    MISetLnk->setText(QStringLiteral("工程の接続(&L)"));
    QList<QAction *> dataOnly = {MIGetTnkRyou, MIHoseiSet, MIWorkRestday, MIWorkHoliday};
    if (!grid->hasFocus() || SheetTag(ActiveData()) == kTagChart) {
        for (QAction *a : {MICut, MICopy, MIPaste, MIDelete})
            a->setEnabled(false);
        for (QAction *a : dataOnly)
            a->setEnabled(false);
    } else {
        for (QAction *a : dataOnly)
            a->setEnabled(true);
        const TGridRect sel = grid->Selection();
        const bool single = sel.Left == sel.Right && sel.Top == sel.Bottom;
        const TCellObj *cell = sheet ? sheet->GetCell(grid->Col(), grid->Row(), 0) : nullptr;
        // The holiday column shows ticks, so all four clipboard commands are off there. Other
        // protected cells can still be copied.
        if (single && grid->Col() == kColHoliday)
            for (QAction *a : {MICut, MICopy, MIPaste, MIDelete})
                a->setEnabled(false);
        else if (single && cell && cell->Protect != 0)
            for (QAction *a : {MICut, MIPaste, MIDelete})
                a->setEnabled(false);
        if (!single)
            MIPaste->setEnabled(false);
        TSlObj *task = nullptr;
        TDtObj *period = nullptr;
        // The period number is written into the caption, so the user sees which of the task's
        // periods the command will open.
        if (ActiveData() == DesignBook &&
            m_core->PeriodAtCell(grid->Col(), grid->Row(), task, period) > 0) {
            MISetLnk->setText(QStringLiteral("工程の接続(&L) [期間%1]").arg(period->Number));
            MISetLnk->setEnabled(true);
        }
    }
    for (QAction *a : {MISetLnk, MIGetTnkRyou, MIHoseiSet, MIWorkRestday, MIWorkHoliday})
        a->setVisible(true);
    const std::pair<QAction *, QAction *> twins[] = {{PMEditJump, MIEditJump},
                                                     {PMEditFind, MIEditFind},
                                                     {PMSetLnk, MISetLnk},
                                                     {PMHoseiSet, MIHoseiSet},
                                                     {PMGetTnkRyou, MIGetTnkRyou},
                                                     {PMWorkRestday, MIWorkRestday},
                                                     {PMWorkHoliday, MIWorkHoliday},
                                                     {PMCut, MICut},
                                                     {PMCopy, MICopy},
                                                     {PMPaste, MIPaste},
                                                     {PMDelete, MIDelete}};
    // Copies visibility and state from the menu bar item to its popup twin, which is why this
    // comes after the decisions above. Captions are not copied here.
    for (const auto &[copy, item] : twins) {
        if (!copy)
            continue;
        copy->setVisible(item->isVisible());
        copy->setEnabled(item->isEnabled());
    }
    // The popup caption follows the one just built, including a period number: with period 2 it
    // ends in [期間2] followed by the dots.
    PMSetLnk->setText(MISetLnk->text() + QStringLiteral("..."));
}

// ---- commands

void TFrmCoEditBase::MIEditFindClick()
{
    // The find window is created on first use and kept. It is not modal, so the search runs from
    // its signal and can be repeated with the grid in view.
    if (!m_find) {
        m_find = new TFrmFind(this);
        connect(m_find, &TFrmFind::Find, this, &TFrmCoEditBase::FindDialogFind);
    }
    m_find->show();
    m_find->raise();
}

void TFrmCoEditBase::FindDialogFind(const QString &text, bool down, bool matchCase)
{
    TDesignGrid *grid = ActiveTree()->WorkGrid();
    // The search starts from the cursor row and answers 0 for no hit. At the work type level the
    // row is 0 from the start, so the same message appears.
    const int row =
        ActiveTree() == DesignTreeLvM ? m_core->FindTaskRow(text, grid->Row(), down, matchCase) : 0;
    if (row == 0) {
        Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Information),
                        QStringLiteral("\"%1\" が見つかりません。").arg(text), MsgButtons::Ok,
                        MsgAnswer::Ok);
        return;
    }
    grid->GotoCell(std::max(grid->Col(), 1), row);
    // Brings the data cursor to the found row. If the selection signal has already done so,
    // SyncRow sees equal rows and moves nothing.
    SyncRow(grid);
}

void TFrmCoEditBase::MIEditJumpClick()
{
    TDesignGrid *grid = ActiveTree()->WorkGrid();
    // Scrolls the cursor row to the top of the tree; the data view follows through SyncTopRow.
    grid->SetTopRow(grid->Row());
}

void TFrmCoEditBase::MISetLnkClick()
{
    EditPeriodLink(nullptr, nullptr);
}

// When RunListDialog is set it takes the place of the dialog's own Execute, and its answer is
// treated the same way.
int TFrmCoEditBase::RunModal(QDialog &dialog, const std::function<int()> &execute)
{
    return RunListDialog ? RunListDialog(dialog) : execute();
}

// True means the caller may go on: nothing to save, saved, or the user chose No. Cancel gives
// false. The enabled state of MISave serves as the sign of unsaved changes.
bool TFrmCoEditBase::SaveChangesFirst()
{
    if (!MISave || !MISave->isEnabled())
        return true;
    const MsgAnswer answer =
        Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("データは更新されています。保存しますか？"),
                        MsgButtons::YesNoCancel, MsgAnswer::Cancel);
    if (answer == MsgAnswer::Cancel)
        return false;
    if (answer == MsgAnswer::Yes)
        MISaveClick();
    return true;
}

// Answers the chosen slot, or -1 when the user cancels either the question about saving or the
// dialog itself.
int TFrmCoEditBase::ChooseHistory(int mode)
{
    if (!SaveChangesFirst())
        return -1;
    TFrmCoHisXCO dialog(this);
    dialog.Setup(&m_core->History, mode);
    if (RunModal(dialog, [&] { return dialog.Execute(this); }) != QDialog::Accepted)
        return -1;
    return dialog.ChosenIndex();
}

void TFrmCoEditBase::MIHistoryOpenClick()
{
    const int chosen = ChooseHistory(TFrmCoHisXCO::Open);
    if (chosen < 0)
        return;
    // An empty slot would replace the schedule being edited by nothing.
    if (chosen >= m_core->History.Count() || !m_core->History[chosen]->Present) {
        ShowInfo(QStringLiteral("選択された履歴にはデータがありません。"));
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The cursor goes to column 1 before the sheets are switched and filled with the other tasks.
    ActiveData()->WorkGrid()->SetCol(1);
    BeginUpdate(false);
    {
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        ShowLevel(1, kTagData);
        // Repeats the steps of LoadData for the chosen slot: load, match links, recalculate. The
        // order matters for the same reasons.
        m_core->LoadTasks(chosen);
        SyncLinks(m_core->Mode, m_core->Tasks, nullptr);
        RecalcSchedule(0);
        RefreshDataSheet();
    }
    // The loaded history is now the schedule being edited and differs from what was last saved.
    SetModified(true);
}

void TFrmCoEditBase::MIHistorySaveClick()
{
    const int chosen = ChooseHistory(TFrmCoHisXCO::Save);
    if (chosen < 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Remembers the sheets in front, so the user comes back to the same tabs after the
    // recalculation and the save.
    BeginUpdate(true);
    {
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        // Recalculated before storing, so the slot receives the dates that belong to the current
        // tasks.
        RecalcSchedule(0);
        m_core->StoreTasks(chosen);
    }
    SetModified(true);
}

namespace {

// The list dialog on the registered list; after OK every period with settings of its own holds
// exactly the registered entries, with its own values where it had an entry of the same name
// and occurrence.
template <class Dialog, class List>
void RegisterEntries(TFrmCoEditBase &form, List &registered, List TDtObj::*own)
{
    // The pointer to member own picks the list inside a period that matches the registered one, so
    // one function serves both restdays and holidays.
    Dialog dialog(&form);
    dialog.Setup(&registered);
    const int result = form.RunModal(dialog, [&] { return dialog.Execute(&form); });
    if (result != QDialog::Accepted)
        return;
    form.SetModified(true);
    TCoEditCore &core = form.Core();
    for (int i = 0; i < core.Tasks.Count(); ++i) {
        TSlObj *task = core.Tasks[i];
        if (!TSlList::IsTask(task))
            continue;
        // Which periods of a task count depends on the mode of the schedule, so they are looked up
        // for each task.
        TDspDtList &periods = *TaskKindData(core.Mode, *task).Periods;
        for (int j = 0; j < periods.Count(); ++j) {
            TDtObj &period = *periods[j];
            // Periods with AllSettings have no entries of their own to bring into line.
            if (period.AllSettings)
                continue;
            // The new list is built aside because the period's old list is still needed for the
            // merge. With A and B registered and B and C in the period, the result is A as
            // registered and B with the period's values; C is gone.
            List scratch;
            scratch.CopyFrom(registered);
            scratch.MergeFrom(period.*own, 0);
            (period.*own).CopyFrom(scratch);
        }
    }
    if (dialog.UseAsDefault())
        registered.SaveDefaults();
    core.AskAlignStartsToPreparation();
    form.BeginUpdate(false);
    const auto done = qScopeGuard([&form] { form.EndUpdate(1); });
    form.RecalcSchedule(0);
}

} // namespace

void TFrmCoEditBase::MIWorkRestdayClick()
{
    RegisterEntries<TFrmRestdaySlctXCO>(*this, m_core->Restdays, &TDtObj::Restdays);
}

void TFrmCoEditBase::MIWorkHolidayClick()
{
    RegisterEntries<TFrmHolidaySlctXCO>(*this, m_core->Holidays, &TDtObj::Holidays);
}

void TFrmCoEditBase::MIHoseiSetClick()
{
    EditCorrections(TCoHoseiEdit::SetPeriods);
}

void TFrmCoEditBase::MIHoseiCopyClick()
{
    EditCorrections(TCoHoseiEdit::Copy);
}

void TFrmCoEditBase::MIHoseiPasteClick()
{
    EditCorrections(TCoHoseiEdit::Paste);
}

// Common path of set, copy and paste for the correction days of the marked periods. Copy needs
// exactly one period as its source, while the other two accept several.
void TFrmCoEditBase::EditCorrections(int mode)
{
    TCoEditCore &core = *m_core;
    const std::vector<TDtObj *> selection = MarkedPeriods(core.Mode, core.Tasks);
    if (selection.empty()) {
        ShowWarning(QStringLiteral("日数補正の設定を行う期間を選択してください。"));
        return;
    }
    if (mode == TCoHoseiEdit::Copy && selection.size() > 1) {
        ShowWarning(QStringLiteral("補正日数をコピーする期間を１つだけ選択してください。"));
        return;
    }
    {
        TFrmHoseiSlctXCO dialog(this);
        // Copy and paste share m_hoseiClipboard, which outlives the dialog and carries the values
        // from one command to the next. Setting works without it.
        dialog.Setup(&core.Restdays, &core.Holidays,
                     mode == TCoHoseiEdit::SetPeriods ? nullptr : &m_hoseiClipboard, mode,
                     selection);
        // A copy ends here even after OK: it fills the clipboard and leaves the schedule as it
        // was, so there is nothing to recalculate or mark as modified.
        if (RunModal(dialog, [&] { return dialog.Execute(this); }) != QDialog::Accepted ||
            mode == TCoHoseiEdit::Copy)
            return;
    }
    SetModified(true);
    BeginUpdate(false);
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    RecalcSchedule(0);
}

} // namespace zq
