/*
 * Runs a calculation sheet form in which a tree of items stands beside formula editors and an
 * assist pane. Typing starts a short timer; when it fires, the current item's text is read from
 * its editor, compiled and recalculated through Cycle, and the result, error marks and side lists
 * are refreshed. A newly chosen tree node goes through LvlItemChange, which swaps the editor on
 * show and recalculates. m_editors ties items to their editors, so an item has to join through
 * AttachEditor and leave through DetachEditor. The first show compiles the whole sheet before
 * normal selection handling starts.
 */
#include "calcsheets/ui/FrmCalN.h"
#include "calcsheets/ui/CalNPrintOut.h"

#include "calcsheets/FileInsertion.h"
#include "calcsheets/HeadGrid.h"
#include "calcsheets/ui/FrmRPView.h"
#include "calcsheets/ui/RichViewZQ.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/VCLPanel.h"
#include "foundation/Colors.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ScreenArea.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/SheetTabSet.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSizeGrip>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <numeric>

namespace zq::calcsheets {

namespace {

// Re-entry guards: a recalculation, a quantity-variable update or an item change requested
// while one runs is dropped (the next timer or edit catches up).
bool g_recalcRunning = false;
bool g_valueRunning = false;
bool g_itemChanging = false;

// Holds a re-entry flag for the length of a scope, so that early returns and exceptions clear it
// too. It does not test the flag: the caller must do that first, because a second guard on the
// same flag would clear it while the outer one still runs.
struct TGuard
{
    bool &flag;
    explicit TGuard(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~TGuard() { flag = false; }
};

// Registry value name under OptionsKeyPath(): LoadTextFile writes it after a successful load and
// MILoadTextClick reads it as the dialog's starting folder.
const QString kLoadTextFolder = QStringLiteral("DefLoadTextFolder");

} // namespace

// Zoom percentages from largest to smallest. The order matters: the menu actions are built in it,
// and TBScaleClick finds the next larger zoom by stepping one index down.
const std::array<int, 6> &TFrmCalN::Scales()
{
    static const std::array<int, 6> scales{200, 175, 150, 125, 100, 75};
    return scales;
}

// Cycle takes its options before the pages and commands are built, and the signals that lead to
// TabChangedAfter are connected last, once the row page and head panels it touches exist.
TFrmCalN::TFrmCalN(QWidget *owner)
    : TFrmDesign(owner)
{
    setObjectName(QStringLiteral("FrmCalN"));
    setMinimumSize(kMinWidth, kMinHeight);
    // Single-shot timers restarted on each edit act as a pause detector: with 150 ms, a run of
    // quick keystrokes leads to one recalculation after the last of them.
    for (QTimer *timer : {&RPCalcTimer, &RPValueTimer, &StatusInfoTimer})
        timer->setSingleShot(true);
    RPCalcTimer.setInterval(150);
    RPValueTimer.setInterval(150);
    StatusInfoTimer.setInterval(100);
    connect(&RPCalcTimer, &QTimer::timeout, this, [this] { RPCalcTimerTimer(); });
    connect(&RPValueTimer, &QTimer::timeout, this, [this] { RPValueTimerTimer(); });
    connect(&StatusInfoTimer, &QTimer::timeout, this, [this] { ShowCaretStatus(); });
    Cycle.Hooks = this;
    Cycle.ReadOptions(GlobalSettings);
    // Copied after ReadOptions so that the sheet and the calculation compare names under the same
    // setting.
    Sheet.CaseSensitive = Cycle.CaseSensitive;
    CreateRowPage();
    CreateHeadPanels();
    CreateCommands();
    CreatePrintCommands();
    connect(DesignBook, &TDesignSpred::OnTabChangeAfter, this, [this] { TabChangedAfter(); });
    // The signal belongs to the whole application, so it also arrives for widgets of other
    // windows.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *old, QWidget *now) { FocusChanged(old, now); });
}

TFrmCalN::~TFrmCalN()
{
    // Raised before any teardown, since deleting a focused editor can move the focus while the
    // focusChanged connection is still alive.
    m_destroying = true;
    Cycle.Hooks = nullptr;
    // The editors hold their items' objects: they go before the items do.
    for (const auto &[item, editor] : m_editors)
        delete editor;
    m_editors.clear();
}

// Builds the row page as a splitter with three panes. QSplitter takes a child in as it is
// constructed, so the order here fixes the indices that the layout code relies on: 0 is the item
// tree, 1 the edit pane, 2 the assist pane.
void TFrmCalN::CreateRowPage()
{
    PnlCalcFrame = new QWidget(DesignBook);
    PnlCalcFrame->setObjectName(QStringLiteral("PnlCalcFrame"));
    auto *frame = new QHBoxLayout(PnlCalcFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    SbtSplitter = new QSplitter(Qt::Horizontal, PnlCalcFrame);
    SbtSplitter->setChildrenCollapsible(false);
    frame->addWidget(SbtSplitter);

    PnlSbtFrame = new QWidget(SbtSplitter);
    auto *sbt = new QVBoxLayout(PnlSbtFrame);
    sbt->setContentsMargins(0, 0, 0, 0);
    LblSbtLbl = new QLabel(QStringLiteral("細　　　　　　別"), PnlSbtFrame);
    LblSbtLbl->setAlignment(Qt::AlignCenter);
    LvlItem = new TVstItem(PnlSbtFrame);
    LvlItem->setObjectName(QStringLiteral("LvlItem"));
    LvlCommon = new TVstItem(PnlSbtFrame);
    LvlCommon->setObjectName(QStringLiteral("LvlCommon"));
    // Hidden and left out of this pane's layout. CurrentNode turns to this tree on the common page
    // once it has nodes.
    LvlCommon->hide();
    sbt->addWidget(LblSbtLbl);
    sbt->addWidget(LvlItem, 1);
    // Changes during the first show are ignored, because FirstShow selects a node itself and then
    // calls LvlItemChange once. A null node is ignored here as well.
    connect(LvlItem, &TVstView::Change, this, [this](TVstNode *node) {
        if (!m_firstShow && node)
            LvlItemChange(node);
    });

    PnlEditFrame = new QWidget(SbtSplitter);
    auto *edit = new QVBoxLayout(PnlEditFrame);
    edit->setContentsMargins(0, 0, 0, 0);
    PnlValue = new QWidget(PnlEditFrame);
    auto *value = new QHBoxLayout(PnlValue);
    value->setContentsMargins(2, 2, 2, 2);
    value->addWidget(new QLabel(QStringLiteral("数量（変数または実数）"), PnlValue));
    EdtVariable = new QLineEdit(PnlValue);
    EdtVariable->setObjectName(QStringLiteral("EdtVariable"));
    // Room for a twelve-digit quantity however wide the item pane grows.
    EdtVariable->setMinimumWidth(EdtVariable->fontMetrics().horizontalAdvance(QString(12, u'0')) +
                                 8);
    EdtValue = new QLabel(PnlValue);
    EdtValue->setObjectName(QStringLiteral("EdtValue"));
    EdtValue->setMinimumWidth(120);
    EdtTani = new QLabel(PnlValue);
    value->addWidget(EdtVariable, 1);
    value->addWidget(EdtValue, 1);
    value->addWidget(EdtTani);
    // textEdited fires for the user's typing but not for setText, so filling the field for another
    // item does not mark the sheet as changed.
    connect(EdtVariable, &QLineEdit::textEdited, this, [this] { ArmValueTimer(); });
    LblEditLbl = new QLabel(QStringLiteral("算　　　　　　　式"), PnlEditFrame);
    LblEditLbl->setObjectName(QStringLiteral("LblEditLbl"));
    // The label has no click signal of its own; the event filter turns a mouse release on it into
    // a jump to the error.
    LblEditLbl->installEventFilter(this);
    PnlRulerInner = new QWidget(PnlEditFrame);
    PnlRulerInner->setObjectName(QStringLiteral("PnlRulerInner"));
    auto *ruler = new QHBoxLayout(PnlRulerInner);
    ruler->setContentsMargins(0, 0, 0, 0);
    PnlRuler = new TPanelRuler(PnlRulerInner);
    PnlRuler->setObjectName(QStringLiteral("PnlRuler"));
    ruler->addWidget(PnlRuler);
    PnlRulerInner->hide();
    PnlEdit = new QWidget(PnlEditFrame);
    PnlEdit->setObjectName(QStringLiteral("PnlEdit"));
    auto *editors = new QVBoxLayout(PnlEdit);
    editors->setContentsMargins(0, 0, 0, 0);
    edit->addWidget(PnlValue);
    edit->addWidget(LblEditLbl);
    edit->addWidget(PnlRulerInner);
    edit->addWidget(PnlEdit, 1);
    // The value view: the calculation-process text of the item in place of its formulas.
    ValueView = new TRichViewZQ(PnlEdit);
    ValueView->setObjectName(QStringLiteral("ValueView"));
    ValueView->setReadOnly(true);
    ValueView->setFrameShape(QFrame::NoFrame);
    ValueView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette shown = ValueView->palette();
    // The text area gets the button colour to set the read-only view apart from an editor.
    shown.setColor(QPalette::Base, palette().color(QPalette::Button));
    ValueView->setPalette(shown);
    editors->addWidget(ValueView);
    ValueView->hide();

    PnlHint = new QWidget(SbtSplitter);
    PnlHint->setObjectName(QStringLiteral("PnlHint"));
    PnlHint->setMinimumWidth(kMinHintWidth);
    auto *hint = new QVBoxLayout(PnlHint);
    hint->setContentsMargins(0, 0, 0, 0);
    CreateHintPages();
    // The edit pane alone is given a stretch factor here, so width gained by the window goes to
    // the formulas.
    SbtSplitter->setStretchFactor(1, 1);
    connect(SbtSplitter, &QSplitter::splitterMoved, this, [this] { SbtSplitterMoved(); });

    // The row page takes the place of the grids, below the book's own bars.
    if (auto *box = qobject_cast<QBoxLayout *>(DesignBook->Splitter()->parentWidget()->layout()))
        box->insertWidget(box->indexOf(DesignBook->Splitter()) + 1, PnlCalcFrame, 1);
    // Stays hidden until TabChangedAfter finds a row page; that method shows either this frame or
    // the grid splitter.
    PnlCalcFrame->hide();

    // Panel 0 takes the error text and the spare width, panel 1 the insert mode, panel 2 the caret
    // position. The other methods address them by these indices.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[size_t(i)] = new QLabel(StatusBar);
        StatusBar->addWidget(StatusPanels[size_t(i)], i == 0 ? 1 : 0);
    }
    // The form's size grip lies on the bar's right end: the caret panel keeps clear of it.
    if (const auto *grip = findChild<QSizeGrip *>(QString(), Qt::FindDirectChildrenOnly))
        StatusBar->setContentsMargins(0, 0, grip->sizeHint().width(), 0);
    StatusPanels[0]->setObjectName(QStringLiteral("ErrorPanel"));
    StatusPanels[0]->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); padding: 6px 0 0 2px;"));
    StatusPanels[0]->installEventFilter(this);
    EdtCyosTaniSury->installEventFilter(this);

    auto *scaleMenu = new QMenu(QStringLiteral("表示倍率"), this);
    for (int scale : Scales()) {
        QAction *a = scaleMenu->addAction(QStringLiteral("%1%").arg(scale));
        a->setCheckable(true);
        a->setData(scale);
        connect(a, &QAction::triggered, this, [this, scale] { SetEditorScale(scale); });
        // Kept in the order of Scales(), which TBScaleClick needs for its stepping. The check
        // marks are set later by SetEditorScale.
        m_scaleActions << a;
    }
    MIEditRuler = new QAction(QStringLiteral("ルーラー(&R)"), this);
    MIEditRuler->setCheckable(true);
    MIEditRuler->setChecked(GlobalSettings.DefRPEditRuler);
    connect(MIEditRuler, &QAction::triggered, this, [this] { MIEditRulerClick(); });
    MIEditHint = new QAction(QStringLiteral("アシスト(&A)"), this);
    MIEditHint->setCheckable(true);
    MIEditHint->setChecked(GlobalSettings.DefRPEditHint);
    connect(MIEditHint, &QAction::triggered, this, [this] { MIEditHintClick(); });
    PnlHint->setVisible(MIEditHint->isChecked());
}

// ------------------------------------------------------------------ items and pages

TSbtItem *TFrmCalN::AddItem(TVstNode *parent, const QString &caption)
{
    // The sheet's item list creates the item; this form adds the tree node and the editor that go
    // with it.
    TSbtItem *item = Sheet.Items.AddNew();
    AttachItem(item, parent, caption, false);
    return item;
}

// Links item and node both ways: the node carries the item as its data and the item keeps its
// node. A null parent makes a top-level node, and that is also what tells AttachEditor to list the
// item as a top one.
void TFrmCalN::AttachItem(TSbtItem *item, TVstNode *parent, const QString &caption, bool common)
{
    item->Node = (common ? LvlCommon : LvlItem)->AddChild(parent, caption, TVstData(item));
    AttachEditor(item, common, !parent);
}

// Gives an item its editor, hidden and wired to the timers; ShowItemView decides later which one
// is seen. The item must not have an entry in m_editors yet, since the assignment would replace
// the pointer without deleting the old editor.
void TFrmCalN::AttachEditor(TSbtItem *item, bool common, bool top)
{
    auto *editor = new TRichEditZQ(this, item, Sheet.ListMode);
    editor->setParent(PnlEdit);
    PnlEdit->layout()->addWidget(editor);
    editor->hide();
    editor->SetZoom(m_scale);
    m_editors[item] = editor;
    // An undo also changes the text, but it must not arm the timer as if the user had typed.
    connect(editor, &TRichEditEx::OnChange, this, [this] {
        if (!m_undoing)
            ArmRecalcTimer(true);
    });
    connect(editor, &TRichEditEx::InsertModeChanged, this, [this] { ShowInsertStatus(); });
    editor->SetPopupMenu(PopupMenu);
    editor->installEventFilter(this);
    connect(editor, &TRichEditZQ::OnFilesDropped, this, [this] { ArmRecalcTimer(true); });
    connect(editor, &TRichEditEx::OnSelectionChange, this, [this] { ArmStatusTimer(); });
    // Objects stand in the editor; dropped files become objects or text.
    editor->SetOleEnabled(true);
    editor->SetAcceptFiles(true);
    editor->SetViewParents(ValueView, nullptr);
    connect(editor, &TRichEditZQ::OnObjectCreated, this, &TFrmCalN::WireObjectFrame);
    connect(editor, &TRichEditZQ::OnObjectShown, this, &TFrmCalN::UpdateObjectCaption);
    // Common wins over top: a common item without a parent joins CommonItems alone, and a child
    // item joins neither list. Cycle.Items is not touched here because CompileItems rebuilds it
    // from the tree.
    if (common)
        Cycle.CommonItems.push_back(item);
    else if (top)
        Cycle.TopItems.push_back(item);
}

// Drops the form's and Cycle's pointers to an item. Call it while the item still exists; the item
// and its tree node are left for the caller to remove.
void TFrmCalN::DetachEditor(TSbtItem *item)
{
    const auto it = m_editors.find(item);
    if (it != m_editors.end()) {
        // The value view has to let go of the editor before it is deleted, or it would keep a
        // dangling pointer.
        if (ValueView->BoundEditor() == it->second)
            ValueView->BindTo(nullptr);
        delete it->second;
        m_editors.erase(it);
    }
    std::erase(Cycle.Items, item);
    std::erase(Cycle.TopItems, item);
    std::erase(Cycle.CommonItems, item);
    // LvlItemChange compares this pointer to decide whether to refill the quantity field. Left
    // set, it could match a new item that happens to get the same address.
    if (m_valueItem == item)
        m_valueItem = nullptr;
    if (FigureItem == item)
        FigureItem = nullptr;
}

// When the focus is outside this form, or nowhere, the last edited control answers instead, so a
// command started from elsewhere still knows whether it was meant for the tree.
bool TFrmCalN::ItemTreeFocused() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        focus = LastEdit();
    return focus == LvlItem;
}

// Collects in the order of the tree walk, not in the order of selection. Nodes without an item are
// skipped.
std::vector<TSbtItem *> TFrmCalN::SelectedItems() const
{
    std::vector<TSbtItem *> items;
    for (TVstNode *n = LvlItem->GetFirst(); n; n = n->GetNext())
        if (LvlItem->IsSelected(n))
            if (TSbtItem *item = n->DataAs<TSbtItem>())
                items.push_back(item);
    return items;
}

// The menu owns the action. The caller gets it back to connect it, and the name becomes its object
// name.
QAction *TFrmCalN::NewCommand(QMenu *menu, const char *name, const QString &caption,
                              const QString &icon)
{
    auto *item = new QAction(ControlsIcon(icon), caption, menu);
    item->setObjectName(QLatin1String(name));
    menu->addAction(item);
    return item;
}

// Brings the modified flag up to date before the timers fire. The quantity text is taken over at
// once and its timer stopped, while the formula timer keeps running and recalculates later.
void TFrmCalN::TakePendingEdits()
{
    if (RPCalcTimer.isActive() && RPCalcTimer.property("Tag").toInt() == 1)
        SetModified(true);
    if (RPValueTimer.isActive()) {
        RPValueTimer.stop();
        SetModified(true);
        NormalizeQuantityVariable();
    }
}

// Gives null for an item that has no entry, so a caller may pass CurrentItem() unchecked but must
// test the result.
TRichEditZQ *TFrmCalN::EditorOf(const TSbtItem *item) const
{
    const auto it = m_editors.find(item);
    return it == m_editors.end() ? nullptr : it->second;
}

TVstNode *TFrmCalN::CurrentNode() const
{
    // A sheet with a common-item view shows its items on the common page; the others keep
    // theirs in the item tree there too.
    const bool common = CurrentPageType() == ptCommon && LvlCommon->GetFirst();
    return (common ? LvlCommon : LvlItem)->GetFocused();
}

TSbtItem *TFrmCalN::CurrentItem() const
{
    TVstNode *node = CurrentNode();
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

// Climbs from the focused widget to its parents, because the focus may sit on a child inside the
// editor. The climb ends at this form.
TRichEditZQ *TFrmCalN::ActiveFormulaEditor() const
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *editor = qobject_cast<TRichEditZQ *>(w))
            return editor;
        if (w == this)
            break;
    }
    return nullptr;
}

// Returns 0 for a tab number outside PageTypes, which includes the -1 that stands for no tab.
int TFrmCalN::PageTypeOf(int tab) const
{
    return tab >= 0 && tab < int(PageTypes.size()) ? PageTypes[size_t(tab)] : 0;
}

int TFrmCalN::CurrentPageType() const
{
    // Tabs stand for their sheets by number: a page may have its tab hidden.
    const TSheetTabSet *tabs = DesignBook->TabSheet();
    return tabs->TabIndex() < 0 ? 0 : PageTypeOf(tabs->TabNumber(tabs->TabIndex()));
}

// Gives the sheet number of the first page with this type, or -1. It is not a tab position:
// SelectPageOfType converts it with IndexOfNumber.
int TFrmCalN::FindPageOfType(int pageType) const
{
    const auto it = std::find(PageTypes.begin(), PageTypes.end(), pageType);
    return it == PageTypes.end() ? -1 : int(it - PageTypes.begin());
}

// Returns true once the page's tab is current and its layout has been applied. A page that does
// not exist or has no visible tab gives false.
bool TFrmCalN::SelectPageOfType(int pageType)
{
    const int page = FindPageOfType(pageType);
    const int tab = page < 0 ? -1 : DesignBook->TabSheet()->IndexOfNumber(page);
    if (tab < 0)
        return false;
    if (DesignBook->TabSheet()->TabIndex() != tab)
        DesignBook->TabSheet()->SetTabIndex(tab);
    // Read back, because the tab set may have refused the change.
    if (DesignBook->TabSheet()->TabIndex() != tab)
        return false;
    // If the wanted tab was already current, no change signal arrives; m_shownTab shows that the
    // page was not arranged for it, so the handler is called by hand.
    if (m_shownTab != tab)
        TabChangedAfter();
    return true;
}

// Picks the page a sheet opens on. A price breakdown opens on the price table when costMode is 1
// and on the unit-quantity page otherwise; kinds not listed give 0.
int TFrmCalN::FirstPageType(qint32 sheetKind, int costMode)
{
    // The mask clears the low twelve bits, so kinds that differ only there open on the same page.
    switch (sheetKind & 0xFFF000) {
    case skCommonCalc:
    case skCommonCalcPage:
        return ptCommon;
    case skGeneralCalc:
        return ptGeneral;
    case skUnitQuantityCalc:
        return ptUnitQuantity;
    case skPriceBreakdown:
        return costMode == 1 ? ptPriceTable : ptUnitQuantity;
    default:
        return 0;
    }
}

// Swaps between the grids and the row page, then arranges head and status bar to match. m_shownTab
// is stored first, as SelectPageOfType uses it to see whether this method has run for the tab.
void TFrmCalN::TabChangedAfter()
{
    m_shownTab = DesignBook->TabSheet()->TabIndex();
    const int type = CurrentPageType();
    // This test relies on the numeric order of the page types: a new type numbered above ptGeneral
    // counts as a row page here, in ArrangeHead and in ArrangeStatusPanels.
    const bool rowPage = type == ptCommon || type >= ptGeneral;
    DesignBook->Splitter()->setVisible(!rowPage);
    PnlCalcFrame->setVisible(rowPage);
    ArrangeHead();
    ShowPage(type);
    if (rowPage) {
        TVstNode *node = CurrentNode();
        TRichEditZQ *editor = EditorOf(CurrentItem());
        if (node && editor && editor != QApplication::focusWidget()) {
            LvlItemChange(node);
            // The price table keeps the focus where it is, and an editor hidden behind the value
            // view cannot take it.
            if (type != ptPriceTable && editor->isVisible())
                editor->setFocus();
        }
    }
    ArrangeStatusPanels();
    ArmStatusTimer();
    UpdateStatus();
}

void TFrmCalN::ArrangeHead()
{
    // The head rows of the page: the 調書 head on the statement page, the station on the
    // 一般計算書 page, the quantity on the unit-quantity and price-table pages.
    const int type = CurrentPageType();
    const int kind = Cycle.BaseKind();
    const bool unitQuantity = kind == skUnitQuantityCalc;
    CmbPerTani->setVisible(unitQuantity);
    EdtPerTani->setVisible(!unitQuantity);
    const bool quantityPage = type == ptUnitQuantity || type == ptPriceTable;
    // The range test takes in the page types numbered from ptFront to ptGeneral, so renumbering
    // them changes where the block panels appear.
    PnlBlok->setVisible(type >= ptFront && type <= ptGeneral);
    PnlSybt->setVisible(type >= ptFront && type <= ptGeneral);
    PnlHeadCyos->setVisible(type == ptStatement);
    PnlSktn->setVisible(type == ptGeneral);
    PnlHeadSury->setVisible(quantityPage);
    PnlZenk->setVisible(quantityPage && kind == skPriceBreakdown && UnitPriceCount > 0 &&
                        FigureMaterialLock);
    PnlTanka->setVisible(type == ptPriceTable && kind == skPriceBreakdown && CostCalcMode == 1);
    // The base class arranges the rows after their visibility has been settled above.
    TFrmDesign::ArrangeHead();
    // The head can be arranged before the row pages' tool bar has been made; the tool bar part is
    // then left out.
    if (!ToolBarMenuCalG)
        return;
    // Row pages have their own tool bar; of the grid pages only the table page inserts rows.
    const bool rowPage = type == ptCommon || type >= ptGeneral;
    ToolBarMenu->setVisible(!rowPage);
    ToolBarMenuCalG->setVisible(rowPage);
    TBInsert->setVisible(type == ptTable);
}

// Adds to the head rows of the base form, which must exist by now. The new side panels start
// hidden and ArrangeHead shows them by page type and sheet kind.
void TFrmCalN::CreateHeadPanels()
{
    // ブロック and ﾌﾞﾛｯｸ区分 stand to the right of the 種別 and 細別 rows.
    auto block = [this](THeadItem row, const char *caption, const char *name, QLabel *&value) {
        QWidget *panel = new QWidget(HeadRows[row]);
        auto *line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(1);
        line->addWidget(CaptionPanel(QString::fromUtf8(caption), panel));
        value = ValuePanel(panel, name);
        value->setMinimumWidth(fontMetrics().horizontalAdvance(u'0') * 12);
        line->addWidget(value, 1);
        static_cast<QBoxLayout *>(HeadRows[row]->layout())->addWidget(panel, 1);
        panel->hide();
        return panel;
    };
    PnlBlok = block(hiSyub, "ブロック", "LblBlokPnl", LblBlokPnl);
    PnlSybt = block(hiSaib, "ﾌﾞﾛｯｸ区分", "LblSybtPnl", LblSybtPnl);

    // The quantity row: the entry, the quantity per unit with its unit (a choice on the
    // unit-quantity sheet), the previous values and the unit price.
    EdtPerAnsr = EdtSury;
    auto *line = static_cast<QBoxLayout *>(PnlHeadSury->layout());
    // Room for twelve digits plus a small margin, measured in the form's current font.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12 + 8;
    EdtPerSury = ValuePanel(PnlHeadSury, "EdtPerSury");
    EdtPerSury->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdtPerSury->setMinimumWidth(digits);
    EdtPerTani = ValuePanel(PnlHeadSury, "EdtPerTani");
    EdtPerTani->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ｍ２")) + 12);
    CmbPerTani = new QComboBox(PnlHeadSury);
    CmbPerTani->setObjectName(QStringLiteral("CmbPerTani"));
    CmbPerTani->setEditable(true);
    CmbPerTani->setMinimumContentsLength(4);
    CmbPerTani->hide();
    line->addWidget(EdtPerSury, 2);
    line->addWidget(EdtPerTani);
    line->addWidget(CmbPerTani);
    // Makes a hidden panel with one caption and one or more value labels, and hands the labels
    // back through the given pointers.
    auto group = [&](const char *caption, const char *name,
                     std::initializer_list<QLabel **> values) {
        QWidget *panel = new QWidget(PnlHeadSury);
        panel->setObjectName(QLatin1String(name));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        row->addWidget(CaptionPanel(QString::fromUtf8(caption), panel));
        int i = 0;
        // With two values, the first label is named EdtZenkPerSury and the second takes the
        // group's name; a single value takes the group's name directly.
        for (QLabel **value : values) {
            *value = ValuePanel(panel, i++ == 0 && values.size() > 1 ? "EdtZenkPerSury" : name);
            (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            (*value)->setMinimumWidth(digits);
            row->addWidget(*value, 1);
        }
        line->addWidget(panel, 2);
        panel->hide();
        return panel;
    };
    PnlZenk = group("前　回", "PnlZenkDspTanka", {&EdtZenkPerSury, &PnlZenkDspTanka});
    PnlTanka = group("単　価", "PnlDspTanka", {&PnlDspTanka});
}

void TFrmCalN::ColorHeadPanels()
{
    TFrmDesign::ColorHeadPanels();
    // Sets both the widget's own background role and Base, because labels and line edits paint
    // from different roles. A label also needs autoFillBackground, or the colour would not show.
    auto paint = [](QWidget *w, const QColor &color) {
        QPalette pal = w->palette();
        pal.setColor(w->backgroundRole(), color);
        pal.setColor(QPalette::Base, color);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    };
    const QColor back = PaletteColor(int32_t(GetColorBackOnlyDisplay(false)));
    for (QWidget *w :
         std::initializer_list<QWidget *>{EdtPerSury, EdtValue, LblBlokPnl, LblSybtPnl, EdtCyosSury,
                                          PnlDspTanka, EdtZenkPerSury, PnlZenkDspTanka})
        paint(w, back);
    // This field is typed into, so it gets the normal entry colour and not the display-only one.
    paint(EdtCyosTaniSury, palette().color(QPalette::Base));
}

bool TFrmCalN::IsHeadInput() const
{
    return MIEditHead->isChecked();
}

// Picks the page whose sheet holds the head grid for this kind of sheet. Unit-quantity and price
// sheets share the default branch. The result can be null, which FillHeadGrid tests.
TSheet *TFrmCalN::HeadGridSheet() const
{
    switch (Cycle.BaseKind()) {
    case skCommonCalc:
    case skCommonCalcPage:
        return PageSheet(ptCommon);
    case skGeneralCalc:
        return PageSheet(ptGeneral);
    default:
        return PageSheet(ptUnitQuantity);
    }
}

void TFrmCalN::FillHeadGrid()
{
    TSheet *sheet = HeadGridSheet();
    if (!sheet)
        return;
    TSbtItem *item = CurrentItem();
    if (!item) {
        // Without a current item the grid shrinks to its fixed heading rows, so no values of an
        // earlier item stay on show.
        sheet->SetRowCount(sheet->GetFixedRows());
    } else {
        THeadGridQuantity quantity;
        quantity.Rounding = Cycle.QuantityRounding(*item);
        quantity.Quantity = Cycle.QuantityText(*item, 0);
        quantity.Unit = Cycle.QuantityUnitText(*item);
        // The namespace is spelled out because the member function of the same name would
        // otherwise hide the free one.
        calcsheets::FillHeadGrid(*sheet, *item, quantity);
    }
    DesignBook->UpdateGrids(7);
}

void TFrmCalN::SetTitle()
{
    TFrmDesign::SetTitle();
    // Replaces the window title after the base class has done its part: the name of the sheet
    // kind, a dash, then the sheet's own caption.
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    ShowNodeRows(nullptr);
}

// ------------------------------------------------------------------ first show and layout

void TFrmCalN::showEvent(QShowEvent *event)
{
    TFrmDesign::showEvent(event);
    if (m_firstShow)
        FirstShow();
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored; the warning and the marking below are for shows made by the program.
    if (event->spontaneous())
        return;
    if (NeedsRecalc)
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), RecalcWarning(),
                        MsgButtons::Ok, MsgAnswer::Ok);
    // Has to come after FirstShow, which ends by clearing the modified flag and would wipe this
    // mark out.
    if (NeedsRecalc || HasUnsplittable || CaseSettingDiffers)
        SetModified(true);
}

void TFrmCalN::FirstShow()
{
    // The page is chosen before the layout is read, because the pane widths are checked against
    // the row page's frame. The recalculation comes after both.
    SelectPageOfType(FirstPageType(Cycle.SheetKind, CostCalcMode));
    ReadLayout();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor and the flag on every way out, an exception from the calculation
    // included. The cursor stays busy until the method ends, though the flag is already cleared
    // once the full calculation is done.
    const auto restore = qScopeGuard([this] {
        Cycle.Recalculating = false;
        QApplication::restoreOverrideCursor();
    });
    Cycle.Recalculating = true;
    // Reads and compiles the common items and the tree's items, so that the calculation on the
    // next line finds them ready.
    CompileItems(false, nullptr);
    Cycle.RecalcFormula(0, nullptr);
    RefreshCyosHead();
    Cycle.Recalculating = false;
    TVstNode *node = LvlItem->GetFirst();
    if (node) {
        LvlItem->SetFocused(node);
        LvlItem->SetSelected(node, true);
    }
    // Cleared only after the node has been selected: until then the tree's Change signal is
    // ignored, and the explicit call below does that work once.
    m_firstShow = false;
    LvlItemChange(node);
    // Enter moves on from the input controls outside the grids, the property grids and the
    // formula editors.
    for (QWidget *w : findChildren<QWidget *>()) {
        // Formula editors are left out because AttachEditor has already installed the filter on
        // them and their Enter key belongs to the text.
        if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<TRichEditZQ *>(w) &&
            (!DesignBook->isAncestorOf(w) || PnlCalcFrame->isAncestorOf(w)) &&
            !PnlLeft->isAncestorOf(w) && w != LvlItem)
            w->installEventFilter(this);
    }
    TRichEditZQ *editor = EditorOf(CurrentItem());
    const bool priceGrid = Cycle.BaseKind() == skPriceBreakdown && CostCalcMode == 1;
    if (editor && !priceGrid) {
        editor->setFocus();
    } else {
        // A price table opened for the cost calculation starts on its grid.
        LvlItem->setFocus();
        ShowNodeRows(nullptr);
        if (editor)
            WorkGrid()->setFocus();
    }
    // Filling the form is not an edit, so marks set on the way are dropped.
    SetModified(false);
}

// Names the registry value by screen size and form, so widths are remembered separately for
// different screens. A 1920 by 1080 screen gives 1920x1080FrmCalN.Param.
QString TFrmCalN::LayoutKey() const
{
    const QSize screen = Screens().ScreenSize();
    return QStringLiteral("%1x%2%3.Param")
        .arg(screen.width())
        .arg(screen.height())
        .arg(objectName());
}

void TFrmCalN::ReadLayout()
{
    // A pane the splitter has not sized yet would stay collapsed: every pane starts at a width
    // its rule accepts.
    QList<int> sizes = SbtSplitter->sizes();
    // Before the first real layout the pane sizes can add up to less than the frame, even to zero;
    // the larger figure is used as the width to share out.
    const int total =
        std::max(int(std::accumulate(sizes.begin(), sizes.end(), 0)), PnlCalcFrame->width());
    const int least = QFontMetrics(font()).horizontalAdvance(QString(16, u'X'));
    sizes[0] = std::max(sizes[0], least);
    sizes[2] = std::max(sizes[2], kMinHintWidth);
    // The edit pane takes what the outer two leave, but at least 1. With a total of 1000 and outer
    // panes of 160 and 200 it gets 640.
    sizes[1] = std::max(total - sizes[0] - sizes[2], 1);
    // Applied before the registry is read for two reasons: these widths stand if nothing is
    // stored, and HintSplitterCanResize below measures the edit pane.
    SbtSplitter->setSizes(sizes);
    TRegistry reg(RegRoot::CurrentUser);
    if (!reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Forms")))
        return;
    // The stored text is the tree width, a comma and the assist width, such as 180,220. A missing
    // value gives an empty field, toInt then fails and the default stays.
    const QStringList fields =
        (reg.ValueExists(LayoutKey()) ? reg.ReadString(LayoutKey()) : QString()).split(u',');
    bool ok = false;
    const int sbt = fields.value(0).toInt(&ok);
    // The two widths are checked separately, so one that no longer fits does not discard the
    // other.
    if (ok && SbtSplitterCanResize(sbt))
        sizes[0] = sbt;
    const int hint = fields.value(1).toInt(&ok);
    if (ok && HintSplitterCanResize(hint))
        sizes[2] = hint;
    SbtSplitter->setSizes(sizes);
}

// Stores the outer two widths; the edit pane's width follows from them. Registry errors are
// swallowed here so that they cannot get in the way of closing the form.
void TFrmCalN::WriteLayout()
{
    try {
        TRegistry reg(RegRoot::CurrentUser);
        if (!reg.OpenKey(GetRegistryKey() + QStringLiteral("\\Forms"), true))
            return;
        // The old text is read first so that fields beyond the first two are written back
        // unchanged. The loop below pads a shorter text, since both indices must exist.
        QStringList fields =
            (reg.ValueExists(LayoutKey()) ? reg.ReadString(LayoutKey()) : QString()).split(u',');
        while (fields.size() < 2)
            fields << QString();
        fields[0] = QString::number(PnlSbtFrame->width());
        fields[1] = QString::number(PnlHint->width());
        reg.WriteString(LayoutKey(), fields.join(u','));
    } catch (const ERegistryException &) {
        // Pane widths that cannot be stored are simply not remembered.
    }
}

void TFrmCalN::closeEvent(QCloseEvent *event)
{
    // Written before the base class handles the event, so the widths are stored even if the close
    // is then refused.
    WriteLayout();
    TFrmDesign::closeEvent(event);
}

void TFrmCalN::resizeEvent(QResizeEvent *event)
{
    TFrmDesign::resizeEvent(event);
    ArrangeStatusPanels();
    // RecalcGuarded derives the wrap width from the width of PnlEdit, so a new size calls for a
    // recalculation. During the first show FirstShow does it.
    if (!m_firstShow)
        ArmRecalcTimer(false); // the calculation text is wrapped again; nothing was edited
}

// Accepts a tree width from sixteen letters X in the form's font up to half the frame; in a frame
// 1000 wide the limit is 500. SbtSplitterMoved applies the same limits.
bool TFrmCalN::SbtSplitterCanResize(int width) const
{
    const int least = QFontMetrics(font()).horizontalAdvance(QString(16, u'X'));
    return width >= least && width <= PnlCalcFrame->width() / 2;
}

// The upper limit depends on the edit pane's present width, so the splitter must have been sized
// before this is asked.
bool TFrmCalN::HintSplitterCanResize(int width) const
{
    return width >= kMinHintWidth && width <= PnlEditFrame->width() / 2;
}

// Pulls the panes back within their limits after a drag. setSizes does not emit splitterMoved, so
// the correction does not call this method again.
void TFrmCalN::SbtSplitterMoved()
{
    QList<int> sizes = SbtSplitter->sizes();
    const int least = QFontMetrics(font()).horizontalAdvance(QString(16, u'X'));
    // In a very narrow frame half the width can fall below the minimum; std::clamp needs its upper
    // bound to be no smaller than the lower one.
    const int most = std::max(least, PnlCalcFrame->width() / 2);
    const int sbt = std::clamp(sizes[0], least, most);
    // The assist pane may have half of the edit pane's width as it was after the drag. With
    // kMinHintWidth no more than 100, sizes 600, 200, 200 in a frame 1000 wide become 500, 400,
    // 100. A hidden pane counts as 0.
    const int hint =
        PnlHint->isVisible() ? std::max(kMinHintWidth, std::min(sizes[2], sizes[1] / 2)) : 0;
    if (sbt != sizes[0] || (PnlHint->isVisible() && hint != sizes[2])) {
        const int total = sizes[0] + sizes[1] + sizes[2];
        SbtSplitter->setSizes({sbt, total - sbt - hint, hint});
    }
}

void TFrmCalN::ArrangeStatusPanels()
{
    // Row pages show the item's error, insert mode and caret; grid pages the base form's mode.
    const int type = CurrentPageType();
    const bool rowPage = type == ptCommon || type >= ptGeneral;
    const bool rows = rowPage && CurrentNode();
    // A temporary message covers the bar's ordinary widgets, so one left from a grid page would
    // hide the error panel.
    if (rowPage)
        StatusBar->clearMessage();
    StatusPanels[0]->setVisible(rowPage);
    StatusPanels[1]->setVisible(rows);
    StatusPanels[2]->setVisible(rows);
}

bool TFrmCalN::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtCyosTaniSury && event->type() == QEvent::FocusIn)
        EdtCyosTaniSuryEnter();
    if (event->type() == QEvent::KeyPress) {
        // In a formula editor EditorKey gets the key first, and the base class sees it only if
        // EditorKey did not use it. The Enter rule below is not reached for editors.
        if (auto *editor = qobject_cast<TRichEditZQ *>(watched))
            return EditorKey(*editor, static_cast<QKeyEvent *>(event)) ||
                   TFrmDesign::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // An ignored key travels on to the parent widgets, which may carry this filter too. The
        // focus test lets just the widget that has the focus act, so the focus moves on once.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->hasFocus()) {
            focusNextChild();
            // A line edit selects its text by itself when reached this way; a multi-line memo does
            // not, so it is done here.
            if (auto *memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()))
                memo->selectAll();
            return true;
        }
    }
    // A click on an empty error panel does nothing. The event is still passed to the base class,
    // so the click keeps its normal effect.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == LblEditLbl ||
         (watched == StatusPanels[0] && !StatusPanels[0]->text().isEmpty())))
        MIErrFocusClick();
    return TFrmDesign::eventFilter(watched, event);
}

void TFrmCalN::EdtCyosTaniSuryEnter()
{
    // After the click that gave the focus has placed the caret.
    QTimer::singleShot(0, EdtCyosTaniSury, &QLineEdit::selectAll);
}

// ------------------------------------------------------------------ recalculation

void TFrmCalN::ArmRecalcTimer(bool markModified)
{
    // The sheet counts as changed from the keystroke on, not after the pause: the save key
    // acts only on a changed sheet.
    if (markModified) {
        // Tag 1 means that an edit is waiting. A later call with markModified false leaves it
        // alone, so a resize during the pause does not hide the edit.
        RPCalcTimer.setProperty("Tag", 1);
        SetModified(true);
    }
    // Starting a running timer begins its interval again, which puts the recalculation off until
    // the input pauses.
    RPCalcTimer.start();
}

void TFrmCalN::ArmValueTimer()
{
    SetModified(true);
    RPValueTimer.start();
}

bool TFrmCalN::CommitPendingEdits()
{
    if ((RPCalcTimer.isActive() && RPCalcTimer.property("Tag").toInt() == 1) ||
        RPValueTimer.isActive())
        SetModified(true);
    // What was typed is taken now; the pending evaluation no longer marks the sheet once it
    // has been saved.
    RPCalcTimer.setProperty("Tag", 0);
    return TFrmDesign::CommitPendingEdits();
}

void TFrmCalN::RPCalcTimerTimer()
{
    RPCalcTimer.stop();
    // A run caused by a resize arrives with Tag 0 and recalculates without marking the sheet as
    // changed.
    if (RPCalcTimer.property("Tag").toInt() == 1) {
        SetModified(true);
        RPCalcTimer.setProperty("Tag", 0);
    }
    RecalcGuarded(true, false);
    UpdateStatus();
    ArmStatusTimer();
}

void TFrmCalN::RPValueTimerTimer()
{
    // LvlItemChange also calls this directly while the timer is running; without the stop, the
    // same text would be taken a second time.
    RPValueTimer.stop();
    SetModified(true);
    NormalizeQuantityVariable();
}

// Brings the compiled form of the formulas up to date with the editors. With onlyNode set it
// handles the given item and does nothing for null; otherwise it rebuilds Cycle.Items and compiles
// the common items as well.
void TFrmCalN::CompileItems(bool onlyNode, TSbtItem *item)
{
    auto compile = [this](TSbtItem &it) {
        TRichEditZQ *editor = EditorOf(&it);
        if (!editor)
            return;
        // The editor's content is copied into the item first, because CompileItem is handed just
        // the item.
        ReadItemEditor(it, *editor);
        Cycle.CompileItem(it);
    };
    if (onlyNode) {
        if (item)
            compile(*item);
        return;
    }
    // Rebuilt from the tree on a full pass, so the list follows the order of the nodes after items
    // were added or moved.
    Cycle.Items.clear();
    for (TVstNode *n = LvlItem->GetFirst(); n; n = n->GetNext()) {
        if (TSbtItem *it = n->DataAs<TSbtItem>())
            Cycle.Items.push_back(it);
    }
    // The common items are compiled ahead of the sheet's own items; keep this order.
    for (TSbtItem *it : Cycle.CommonItems)
        compile(*it);
    for (TSbtItem *it : Cycle.Items)
        compile(*it);
}

// Recalculates the current item and refreshes what depends on it. The order counts: the editor is
// read and compiled, then the formula is calculated, and then the error mark, value, reference
// view and lists are drawn from the outcome. A nested call returns without doing anything.
void TFrmCalN::RecalcGuarded(bool snapshot, bool fullFirst)
{
    if (g_recalcRunning)
        return;
    TGuard guard(g_recalcRunning);
    TSbtItem *item = CurrentItem();
    if (!item)
        return;
    // Counts runs that really calculate: calls dropped by the guard or made without a current item
    // are not included.
    ++m_recalculations;
    // Width in average characters, at least 20. A pane of 700 pixels with 7-pixel characters gives
    // 100, one of 100 pixels gives 14 and so 20. The inner maximum prevents a division by zero.
    Cycle.DisplayWidth =
        std::max(20, PnlEdit->width() / std::max(1, fontMetrics().averageCharWidth()));
    // Asked for by LvlItemChange, so that the newly chosen item is worked out with a full pass
    // before its own.
    if (fullFirst)
        Cycle.RecalcFormula(0, item);
    CompileItems(true, item);
    Cycle.RecalcFormula(1, item);
    BeforeRowsBuilt(item);
    MarkErrorLine(*item);
    // Taken after the error line has been coloured. A change of item passes false, because nothing
    // was typed.
    if (TRichEditZQ *editor = EditorOf(item); editor && snapshot)
        editor->TakeSnapshot();
    RefreshReferenceView(item);
    ShowValue(*item);
    FillVariableList(true);
    FillFigureList();
}

// Other items may be recalculated too, but the value fields show the current one, so results for
// the rest are not displayed.
void TFrmCalN::CalcNode(TSbtItem &item)
{
    if (&item == CurrentItem())
        ShowValue(item);
}

// Shows the quantity with its unit, or the item's error message in red in the same label with the
// unit hidden. The valid branch clears the style sheet, or the red of an earlier error would
// remain.
void TFrmCalN::ShowValue(TSbtItem &item)
{
    if (&item != CurrentItem())
        return;
    ShowErrorStatus();
    if (Cycle.ItemIsValid(item)) {
        EdtValue->setStyleSheet(QString());
        EdtValue->setText(Cycle.QuantityText(item, 0).trimmed());
        EdtTani->setText(Cycle.QuantityUnitText(item));
        EdtTani->show();
    } else {
        EdtValue->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        EdtValue->setText(item.Err.Message);
        EdtTani->hide();
    }
}

void TFrmCalN::ShowErrorStatus()
{
    TSbtItem *item = CurrentItem();
    StatusPanels[0]->setText(item ? item->Err.Message : QString());
}

void TFrmCalN::ShowInsertStatus()
{
    TRichEditZQ *editor = EditorOf(CurrentItem());
    StatusPanels[1]->setText(!editor                   ? QString()
                             : editor->overwriteMode() ? QStringLiteral("上書き")
                                                       : QStringLiteral("挿入"));
}

void TFrmCalN::ShowCaretStatus()
{
    // The method is also called directly, and a pending timer would then repeat the same work.
    StatusInfoTimer.stop();
    TRichEditZQ *editor = EditorOf(CurrentItem());
    if (!editor) {
        StatusPanels[2]->clear();
        ShowRuler();
        return;
    }
    const QTextCursor c = editor->textCursor();
    StatusPanels[2]->setText(
        QStringLiteral("  %1行 %2桁 ").arg(c.blockNumber() + 1).arg(CaretColumn(c)));
    ShowRuler();
}

// Colours the whole line that holds the error, while SelectErrorToken selects just the token. The
// full text is first set back to the normal colour, so a mark from the previous calculation
// disappears.
void TFrmCalN::MarkErrorLine(TSbtItem &item)
{
    TRichEditZQ *editor = EditorOf(&item);
    // While the editor reports text being composed, its formats are left alone; a later
    // recalculation sets the mark.
    if (!editor || editor->IsComposing())
        return;
    editor->BeginUpdate();
    QTextCursor all(editor->document());
    all.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setForeground(palette().color(QPalette::WindowText));
    // Merging changes the text colour and leaves other character formats as they are.
    all.mergeCharFormat(plain);
    int line = 0, column = 0, length = 0;
    if (Cycle.ErrorTokenPlace(item, line, column, length)) {
        const QTextBlock block = editor->document()->findBlockByNumber(line);
        if (block.isValid()) {
            QTextCursor red(block);
            // Moving to the next block takes the line break into the mark. The last block has no
            // successor, so the cursor stays put, and the test below then extends it to the end of
            // the block.
            red.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            if (red.position() == block.position())
                red.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setForeground(QColor(255, 0, 0));
            red.mergeCharFormat(f);
        }
    }
    editor->EndUpdate();
    editor->ProtectObjects();
}

// Selects the faulty token in the item's editor. Returns false without an editor, without an error
// place, or if the line is no longer in the text; the selection is then unchanged.
bool TFrmCalN::SelectErrorToken(TSbtItem &item)
{
    TRichEditZQ *editor = EditorOf(&item);
    int line = 0, column = 0, length = 0;
    if (!editor || !Cycle.ErrorTokenPlace(item, line, column, length))
        return false;
    const QTextBlock block = editor->document()->findBlockByNumber(line);
    if (!block.isValid())
        return false;
    const QString text = block.text();
    // The error column counts bytes of multi-byte text, while the cursor counts characters. Where
    // a full-width character takes two bytes, column 4 after two of them becomes index 2.
    const int start = ByteToCharIndexMB(text, column);
    QTextCursor c(block);
    c.setPosition(block.position() + start);
    // The end is cut off at the line's length: a token of 5 starting at 8 in a line of 10 selects
    // up to 10 and does not run into the next line.
    c.setPosition(block.position() + std::min<int>(start + length, int(text.size())),
                  QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    return true;
}

void TFrmCalN::MIErrFocusClick()
{
    TSbtItem *item = CurrentItem();
    // Success means that the item has an editor, so the pointer can be used without another test.
    if (item && SelectErrorToken(*item))
        EditorOf(item)->setFocus();
}

// Takes the quantity field over into the current item, with the text normalized, then recalculates
// and redraws it. A call that arrives while one is running is dropped.
void TFrmCalN::NormalizeQuantityVariable()
{
    if (g_valueRunning)
        return;
    TGuard guard(g_valueRunning);
    TSbtItem *item = CurrentItem();
    if (!item)
        return;
    const QString typed = EdtVariable->text();
    const QString text = NormalizeQuantityText(typed);
    if (text != typed) {
        // Signals are held back because this change comes from the program. The caret keeps its
        // place unless the text got shorter: caret 5 in a text cut to 3 moves to 3.
        const QSignalBlocker block(EdtVariable);
        const int caret = EdtVariable->cursorPosition();
        EdtVariable->setText(text);
        EdtVariable->setCursorPosition(std::min<int>(caret, int(text.size())));
    }
    // Stored before the calculation, which works from the item and not from the input field.
    item->Answer = text;
    Cycle.RecalcFormula(1, item);
    CalcNode(*item);
    RowFocused(item);
}

// Shows either the value view or the item's own editor in PnlEdit. Selection and scroll position
// are carried across at the moment of switching, so the user stays at the same place.
void TFrmCalN::ShowItemView(TSbtItem *item)
{
    // Taken from the shared settings on each display, so a zoom chosen in another form takes
    // effect here as well.
    SetEditorScale(GlobalSettings.DefRPEditScale);
    TRichEditZQ *shown = EditorOf(item);
    if (ValueViewShown()) {
        // Read before the rebuild and the show. If the view was already up, as on a change of
        // item, the position is not copied from the editor.
        const bool wasHidden = ValueView->isHidden();
        RebuildValueView(item);
        if (wasHidden && shown) {
            ValueView->SetSel(shown->GetSel());
            ValueView->ScrollToV(shown->GetScrollPosV());
        }
        for (const auto &[owner, editor] : m_editors)
            if (editor->parentWidget() == PnlEdit) // the sketch's editor keeps its own panel
                editor->setVisible(false);
        ValueView->show();
    } else {
        if (shown && ValueView->isVisible()) {
            shown->SetSel(ValueView->GetSel());
            shown->ScrollToV(ValueView->GetScrollPosV());
        }
        ValueView->hide();
        ValueView->BindTo(nullptr);
        // Shows the editor owned by the item and hides its siblings in this panel. With a null
        // item no owner matches, so they are all hidden.
        for (const auto &[owner, editor] : m_editors)
            if (editor->parentWidget() == PnlEdit)
                editor->setVisible(owner == item);
        PnlEdit->setAutoFillBackground(true);
        QPalette colours = PnlEdit->palette();
        // With no editor the bare panel takes the button colour and so does not look like an empty
        // page to type in.
        colours.setColor(QPalette::Window,
                         palette().color(shown ? QPalette::Base : QPalette::Button));
        PnlEdit->setPalette(colours);
    }
    ShowInsertStatus();
    ShowRuler();
}

// Makes the node's item the one on show: pending quantity, head rows, editor or value view,
// quantity field, then calculation. A null node clears the display. Calls arising from these steps
// are dropped by the guard.
void TFrmCalN::LvlItemChange(TVstNode *node)
{
    if (g_itemChanging)
        return;
    TGuard guard(g_itemChanging);
    TSbtItem *item = node ? node->DataAs<TSbtItem>() : nullptr;
    // A quantity variable still being typed goes to the item it was typed for.
    if (RPValueTimer.isActive())
        RPValueTimerTimer();
    ShowNodeRows(item);
    ShowItemView(item);
    if (item) {
        // The field is refilled just for a different item; choosing the same one again keeps the
        // text and caret as they are.
        if (item != m_valueItem) {
            const QSignalBlocker block(EdtVariable);
            EdtVariable->setText(item->Answer);
            m_valueItem = item;
        }
        // No snapshot, since a change of selection edits nothing, but a full pass first.
        RecalcGuarded(false, true);
    } else {
        ShowCaretStatus();
    }
    ArrangeStatusPanels();
    ArmStatusTimer();
    UpdateStatus();
}

// ------------------------------------------------------------------ commands

void TFrmCalN::SetEditorScale(int scale)
{
    bool known = false;
    for (QAction *a : std::as_const(m_scaleActions)) {
        // Once a match has been found no further action can be checked, so at most one scale
        // carries the mark.
        const bool on = a->data().toInt() == scale && !known;
        known = known || on;
        a->setChecked(on);
    }
    // A value that is not among the menu's scales, for example from the settings, leaves the zoom
    // and the stored scale unchanged.
    if (!known)
        return;
    m_scale = scale;
    for (const auto &[owner, editor] : m_editors)
        editor->SetZoom(scale);
    ValueView->SetZoom(scale);
    ShowRuler();
    // ShowItemView reads this back, so it must follow the zoom; otherwise the next change of item
    // would undo the choice.
    GlobalSettings.DefRPEditScale = scale;
}

// Steps to the next larger zoom and wraps round: 100 becomes 125, and 200, the first entry, goes
// to 75, the last.
void TFrmCalN::TBScaleClick()
{
    for (int i = 0; i < int(m_scaleActions.size()); ++i) {
        if (m_scaleActions[i]->isChecked()) {
            const int next = i == 0 ? int(m_scaleActions.size()) - 1 : i - 1;
            SetEditorScale(m_scaleActions[next]->data().toInt());
            return;
        }
    }
}

// A checkable action has already switched its state when triggered arrives, so isChecked() gives
// the new choice here and in MIEditHintClick.
void TFrmCalN::MIEditRulerClick()
{
    GlobalSettings.DefRPEditRuler = MIEditRuler->isChecked();
    ShowRuler();
}

void TFrmCalN::MIEditHintClick()
{
    PnlHint->setVisible(MIEditHint->isChecked());
    GlobalSettings.DefRPEditHint = MIEditHint->isChecked();
}

void TFrmCalN::MILoadTextClick()
{
    // Determined before the dialog opens, because the dialog takes the focus and the editor could
    // no longer be found through it.
    TRichEditZQ *editor = ActiveFormulaEditor();
    if (!editor)
        return;
    QString folder;
    {
        // The inner scope closes the key before the dialog appears.
        TRegistry reg(RegRoot::CurrentUser);
        if (reg.OpenKeyReadOnly(OptionsKeyPath()))
            folder =
                (reg.ValueExists(kLoadTextFolder) ? reg.ReadString(kLoadTextFolder) : QString());
    }
    // The remembered folder may have been removed since; the user's documents folder stands in for
    // it.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("テキストファイルの読み込み"), folder,
                                     QStringLiteral("テキストファイル（*.txt）(*.txt)"));
    if (!file.isEmpty())
        LoadTextFile(*editor, file);
}

// Inserts a text file at the caret and recalculates at once. The file is read completely before
// the editor is touched, so a failure shows its message, returns false and leaves the formulas as
// they were.
bool TFrmCalN::LoadTextFile(TRichEditZQ &editor, const QString &fileName)
{
    QString text;
    try {
        if (!QFileInfo(fileName).isReadable())
            throw EFileError(
                QStringLiteral("%1 を読み込めません。").arg(QFileInfo(fileName).fileName()));
        if (!InsertsAsText(fileName))
            throw EFileError(QStringLiteral("%1 はテキストファイルではありません。")
                                 .arg(QFileInfo(fileName).fileName()));
        text = ReadInsertedText(fileName);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    editor.BeginUpdate();
    QTextCursor c = editor.textCursor();
    // Collapsing the cursor to the start of the selection keeps the selected text from being
    // replaced. With characters 10 to 15 selected, the file goes in at 10, the old text follows
    // it, and the caret returns to 10.
    const int start = c.selectionStart();
    c.setPosition(start);
    editor.setTextCursor(c);
    editor.InsertText(text);
    c.setPosition(start);
    editor.setTextCursor(c);
    editor.EndUpdate();
    editor.setFocus();
    SetModified(true);
    // Calculated directly and not through the timer, so the result is up to date when the method
    // returns.
    RecalcGuarded(true, false);
    // The folder is stored only after a successful load. A registry error here does not change the
    // result, because the text is already in place.
    try {
        TRegistry reg(RegRoot::CurrentUser);
        if (reg.OpenKey(OptionsKeyPath(), true))
            reg.WriteString(kLoadTextFolder, QFileInfo(fileName).absolutePath());
    } catch (const ERegistryException &) {
        // The folder is simply not remembered.
    }
    return true;
}

} // namespace zq::calcsheets
