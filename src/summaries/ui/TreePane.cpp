/*
 * Adds a tree pane beside the sheet of a summary form and keeps the two in step. The pane knows no
 * rows itself: the callbacks NodeOfRow and RowOfNode translate between grid rows and tree nodes,
 * and without them the syncing does nothing. Grid selection moves the tree, while clicks and jumps
 * in the tree move the grid through signals. An event filter drives the rest: the form's first
 * show restores visibility and width, and its hides store them. The print-out class at the end
 * works out which body rows a page holds, so that its heading can be made from them.
 */
#include "summaries/ui/TreePane.h"

#include "controls/TrNodeRules.h"
#include "foundation/CommandGuard.h"
#include "foundation/Registry.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/TreeFind.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/PageHead.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "sheetgrid/ui/HeadCaption.h"

#include "controls/ui/ControlsResources.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

// The pane's tree view: the design's node images with their overlays.
class TPaneView : public TOverlaidVstView
{
public:
    explicit TPaneView(QWidget *parent)
        : TOverlaidVstView(parent)
    {
        setHeaderHidden(true);
        SetAlwaysSelect(true);
    }
    // The width that shows every caption whole.
    int FittingWidth() const
    {
        // Column hint, both frame edges and the vertical scroll bar are added up, the bar even
        // when it is not showing, so its later appearance covers no caption.
        return sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    }
};

QAction *NewItem(QObject *owner, const char *name, const QString &caption, const char *icon)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (icon)
        action->setIcon(ControlsIcon(QLatin1String(icon)));
    return action;
}

} // namespace

TTreePane::TTreePane(TFrmDesign &form)
    : QObject(&form)
    , m_form(form)
    , m_finder(std::make_unique<TTreeFind>())
{
    QWidget *book = form.DesignBook;
    QLayout *host = book->parentWidget()->layout();
    SplitterTree = new QSplitter(Qt::Horizontal, book->parentWidget());
    SplitterTree->setObjectName(QStringLiteral("SplitterTree"));
    SplitterTree->setChildrenCollapsible(false);
    if (auto *box = qobject_cast<QBoxLayout *>(host)) {
        // The book's place in the layout has to be read while the book is still there, since
        // adding it to the splitter below gives it a new parent. The splitter takes over that
        // place with stretch 1.
        const int at = box->indexOf(book);
        box->insertWidget(at, SplitterTree, 1);
    }
    PnlTree = new QWidget(SplitterTree);
    PnlTree->setObjectName(QStringLiteral("PnlTree"));
    auto *layout = new QVBoxLayout(PnlTree);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    LblTree = new QLabel(QStringLiteral(" 体系ツリー"), PnlTree);
    LblTree->setObjectName(QStringLiteral("LblTree"));
    LblTree->setFrameShape(QFrame::Panel);
    LblTree->setFrameShadow(QFrame::Raised);
    layout->addWidget(LblTree);
    auto *view = new TPaneView(PnlTree);
    view->setObjectName(QStringLiteral("VstDisp"));
    m_view = view;
    layout->addWidget(m_view, 1);
    SplitterTree->addWidget(PnlTree);
    SplitterTree->addWidget(book);
    // With stretch 0 for the pane and 1 for the book, extra width from resizing the window goes to
    // the book.
    SplitterTree->setStretchFactor(0, 0);
    SplitterTree->setStretchFactor(1, 1);
    PnlTree->setMinimumWidth(MinWidth());
    // The first show restores the pane's state, each hide (the form closing) stores it.
    form.installEventFilter(this);
    // Mouse presses reach the viewport of a scrolling view and not the view itself, so the filter
    // has to sit there.
    m_view->viewport()->installEventFilter(this);

    MITreeBar = NewItem(this, "MITreeBar", QStringLiteral("体系ツリー(&C)"), "tree-design");
    MITreeBar->setCheckable(true);
    MITreeBar->setChecked(true);
    form.MIShow->insertAction(form.N_BeforeBars, MITreeBar);
    // triggered fires on a user's choice but not on setChecked, so SetChecked can set the item's
    // check mark without calling itself again.
    connect(MITreeBar, &QAction::triggered, this, [this](bool on) { SetChecked(on); });
    MIEditFind = NewItem(this, "MIEditFind", QStringLiteral("検索(&F)"), "find");
    MIEditJump = NewItem(this, "MIEditJump", QStringLiteral("ジャンプ(&J)"), "tree-item");
    QAction *before = form.MILsEdit;
    form.MIEdit->insertAction(before, MIEditFind);
    form.MIEdit->insertAction(before, MIEditJump);
    form.MIEdit->insertSeparator(before);
    PMEditFind = form.AddPopupMirror(MIEditFind);
    PMEditJump = form.AddPopupMirror(MIEditJump);
    for (QAction *item : {MIEditFind, form.TBFind})
        connect(item, &QAction::triggered, this, [this] {
            if (CommandGuard().Enter())
                ShowFind();
        });
    connect(MIEditJump, &QAction::triggered, this, [this] { Jump(); });
    form.TBFind->setVisible(true);
    connect(form.DesignBook, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *grid) { SelectionFollows(grid); });
    // A click keeps the grid's scrolling to GotoCell, while a jump also puts the row on top and
    // gives the grid the focus. ShowNode emits neither signal, so a selection that came from the
    // grid does not bounce back from the tree.
    connect(this, &TTreePane::NodeClicked, this, [this](TVstNode *node) { GotoNode(node, false); });
    connect(this, &TTreePane::JumpRequested, this,
            [this](TVstNode *node) { GotoNode(node, true); });
    connect(this, &TTreePane::Found, this, [this](TVstNode *) {
        if (Retitle)
            Retitle();
    });
}

void TTreePane::SelectionFollows(TDesignGrid *grid)
{
    // Selections in the book's other grids are ignored, because NodeOfRow speaks of rows of the
    // work grid.
    if (grid != m_form.WorkGrid() || !grid->Sheet() || !NodeOfRow)
        return;
    if (TVstNode *node = NodeOfRow(grid->Row())) {
        ShowNode(node);
        if (Retitle)
            Retitle();
    }
}

void TTreePane::GotoNode(TVstNode *node, bool toTop)
{
    // A node without a body row gives a negative number, and the grid then stays where it is.
    const int row = RowOfNode ? RowOfNode(node) : -1;
    if (row < 0)
        return;
    TDesignGrid *grid = m_form.WorkGrid();
    if (toTop) {
        grid->SetTopRow(row);
        grid->setFocus();
    }
    // The current column is kept, but at least column 1 is used.
    grid->GotoCell(std::max(1, grid->Col()), row);
    if (Retitle)
        Retitle();
}

// Collects the rows whose node has a record of level 4. Selected rows are tested one by one;
// selected columns give nothing; otherwise the cell selection must lie within one row. A block
// from row 5 to 5 can give that row, one from 5 to 7 gives an empty list.
std::vector<int> TTreePane::ItemRows() const
{
    std::vector<int> rows;
    TDesignGrid *grid = m_form.WorkGrid();
    TSheet *work = grid->Sheet();
    if (!work || !NodeOfRow)
        return rows;
    auto take = [&](int row) {
        const TVstNode *node = NodeOfRow(row);
        const TTrObj *record = node ? GetTrObj(node) : nullptr;
        if (record && record->TrLvl == 4)
            rows.push_back(row);
    };
    if (grid->HasSelectedRows()) {
        const TGridSelection *selected = work->GetSelectedRows();
        for (int i = 0; i < selected->GetCount(); ++i)
            take(selected->GetItem(i));
    } else if (!grid->HasSelectedCols()) {
        const TGridRect sel = grid->Selection();
        if (sel.Top == sel.Bottom)
            take(grid->Row());
    }
    return rows;
}

// Runs once, queued by eventFilter after the form's first show. The pane comes first because its
// width changes the space left for the grid.
void TTreePane::FirstShow()
{
    RestoreState();
    TDesignGrid *grid = m_form.WorkGrid();
    TSheet *sheet = grid->Sheet();
    // The stored cursor is used only when it lies inside the present sheet, counted from 1. A
    // sheet that has since lost rows or columns therefore leaves the cursor alone.
    if (TSheetHead *head = sheet ? grid->GetSheetHead() : nullptr;
        head && head->CursorRow > 0 && head->CursorCol > 0 &&
        head->CursorRow <= sheet->GetRowCount() && head->CursorCol <= sheet->GetColCount())
        grid->GotoCell(head->CursorCol, head->CursorRow);
    if (Retitle)
        Retitle(); // the tree's caption takes the grid's laid-out header height
    if (Shown)
        Shown();
}

TTreePane::~TTreePane() = default;

void TTreePane::RefreshNodes(bool linked)
{
    m_linked = linked;
    m_view->ShowTrNodes(linked);
}

bool TTreePane::Checked() const
{
    return MITreeBar->isChecked();
}

void TTreePane::SetChecked(bool on)
{
    // The width is noted before hiding so that PaneWidth can still report it. isHidden tests the
    // pane's own state, not whether the window is on screen.
    if (!on && !PnlTree->isHidden())
        m_width = PnlTree->width();
    MITreeBar->setChecked(on);
    PnlTree->setVisible(on);
}

int TTreePane::MinWidth() const
{
    // The least width follows the form's font: room for sixteen letters X.
    return QFontMetrics(m_form.font()).horizontalAdvance(QString(16, u'X'));
}

int TTreePane::PaneWidth() const
{
    // A hidden pane keeps the width it had when it was shown last.
    return PnlTree->isHidden() ? m_width : PnlTree->width();
}

void TTreePane::SetPaneWidth(int width)
{
    // Too small a width is ignored and not raised to the minimum, so the earlier division stays.
    if (width < MinWidth())
        return;
    m_width = width;
    const int total = SplitterTree->width();
    // The book gets what remains after pane and handle: with a total of 1000, a width of 200 and a
    // handle of 5, the sizes are 200 and 795.
    SplitterTree->setSizes({width, std::max(0, total - width - SplitterTree->handleWidth())});
}

QString TTreePane::StateValueName() const
{
    return m_form.PlacementValueName() + QStringLiteral(".Param");
}

void TTreePane::RestoreState()
{
    QStringList fields;
    TRegistryEx reg(RegRoot::CurrentUser);
    if (reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Forms")))
        fields = reg.ReadStringDef(StateValueName(), QString()).split(u',');
    // The value reads "shown,width". Anything but "0" in the first field shows the pane, so a
    // missing value shows it too.
    const bool shown = fields.value(0, QStringLiteral("1")).trimmed() != u"0";
    // This goes before the width is set: hiding the pane overwrites m_width with its current
    // width, and SetPaneWidth must have the last word.
    SetChecked(shown);
    const int stored = fields.value(1).trimmed().toInt();
    // Nothing stored: wide enough for the captions, up to a third of the window.
    const int fitting = static_cast<TPaneView *>(m_view)->FittingWidth();
    // With a minimum of 130 and a splitter of 900, captions needing 420 get 300. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires: a
    // splitter of 300 gives 130, not 100.
    SetPaneWidth(stored > 0 ? stored
                            : std::clamp(fitting, MinWidth(),
                                         std::max(MinWidth(), SplitterTree->width() / 3)));
}

void TTreePane::StoreState() const
{
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!reg.OpenKey(GetRegistryKey() + QStringLiteral("\\Forms"), true))
        return;
    // The old value is read first so that fields after the second survive: "1,240,x" becomes
    // "0,240,x" when the pane was switched off at that width. An absent value is padded to two
    // fields.
    QStringList fields = reg.ReadStringDef(StateValueName(), QString()).split(u',');
    while (fields.size() < 2)
        fields << QString();
    fields[0] = Checked() ? QStringLiteral("1") : QStringLiteral("0");
    fields[1] = QString::number(PaneWidth());
    reg.WriteString(StateValueName(), fields.join(u','));
    reg.CloseKey();
}

void TTreePane::ApplyMode(bool runMode)
{
    MITreeBar->setVisible(runMode);
    // The check mark is left as it is, so the user's choice returns with run mode.
    PnlTree->setVisible(runMode && Checked());
}

void TTreePane::SetMenus(bool gridActive, bool wholeSelection)
{
    // Items are only switched off here, so their normal state must have been set beforehand.
    for (QAction *item : {m_form.MICut, m_form.MICopy, m_form.MIPaste, m_form.MIDelete})
        if (wholeSelection || !gridActive)
            item->setEnabled(false);
    MIEditJump->setVisible(!wholeSelection);
    MIEditFind->setVisible(!wholeSelection);
    const TVstNode *node = FocusedNode();
    const TTrObj *record = node ? GetTrObj(node) : nullptr;
    // Jumping needs the focus outside the grid and a node with a record below level 1 in the tree,
    // that is with TrLvl above 1; the view's first node is excluded.
    MIEditJump->setEnabled(!gridActive && node && node != m_view->GetFirst() && record &&
                           record->TrLvl > 1);
    if (!m_form.DesignBook->DesignMode())
        PnlTree->setVisible(Checked());
}

TFrmFind &TTreePane::FindDialog()
{
    // Made at the first request and then reused. The form owns it, and the filter installed here
    // lets eventFilter show the pane while the dialog is open.
    if (!m_find) {
        m_find = new TFrmFind(&m_form);
        m_find->installEventFilter(this);
        connect(m_find, &TFrmFind::Find, this,
                [this](const QString &text, bool down, bool matchCase) {
                    FindNext(text, down, matchCase);
                });
    }
    return *m_find;
}

void TTreePane::ShowFind()
{
    TFrmFind &find = FindDialog();
    find.show();
    find.raise();
    find.activateWindow();
}

TVstNode *TTreePane::FindNext(const QString &text, bool down, bool matchCase)
{
    if (!m_disp)
        return nullptr;
    // With nothing selected, the first node is selected before the search runs.
    if (!m_view->GetFirstSelected() && m_view->GetFirst())
        m_view->SelectNodes({m_view->GetFirst()}, true, false);
    TVstNode *hit = m_finder->FindNext(*m_disp, text, down, matchCase);
    if (hit) {
        m_view->scrollTo(m_view->TreeNodeOf(hit));
        // Found leads to Retitle through the constructor's connection; the grid is not moved by
        // that connection.
        Q_EMIT Found(hit);
    }
    return hit;
}

TVstNode *TTreePane::FocusedNode() const
{
    // The focused node wins; the first selected one stands in when there is no focus. The result
    // can be null.
    if (TVstNode *focused = m_view->GetFocused())
        return focused;
    return m_view->GetFirstSelected();
}

void TTreePane::ShowNode(TVstNode *node)
{
    if (!node)
        return;
    m_view->SelectNodes({node}, true, false);
    m_view->MakeVisible(node);
    m_view->scrollTo(m_view->TreeNodeOf(node));
}

void TTreePane::Jump()
{
    if (TVstNode *node = FocusedNode())
        Q_EMIT JumpRequested(node);
}

bool TTreePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_form) {
        // Later shows are skipped, so reopening the form does not undo the user's changes to the
        // pane.
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            // Once the form is laid out, so that the splitter knows its width.
            QMetaObject::invokeMethod(
                this, [this] { FirstShow(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && m_shown) {
            StoreState();
        }
        return QObject::eventFilter(watched, event);
    }
    if (m_find && watched == m_find) {
        if (event->type() == QEvent::Show && !PnlTree->isVisible()) {
            // A hidden pane is opened for the search and closed again with the dialog. Setting the
            // widget's visibility directly leaves the menu's check mark, and so the stored state,
            // untouched. A pane that was already visible does not set the flag and stays open.
            m_shownForFind = true;
            PnlTree->setVisible(true);
        } else if (event->type() == QEvent::Hide && m_shownForFind) {
            m_shownForFind = false;
            PnlTree->setVisible(false);
        }
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            const TVstHitInfo hit = m_view->GetHitTestInfoAt(mouse->position().toPoint());
            // Presses beside an item are ignored. The event still goes on to the view, which
            // handles the click as usual.
            if (hit.Node && TVstView::IsHitOnItem(hit))
                Q_EMIT NodeClicked(hit.Node);
        }
    }
    return QObject::eventFilter(watched, event);
}

TPaneHeadPrint TTreePane::PrintHead(const TSumAHead &head, int first, int last, bool treeFirst,
                                    int cutBytes) const
{
    std::vector<TVstNode *> nodes;
    // Both ends are included, and rows without a node are passed over. Without NodeOfRow the list
    // stays empty and the names are made from that.
    for (int row = first; row <= last && NodeOfRow; ++row)
        if (TVstNode *node = NodeOfRow(row))
            nodes.push_back(node);
    TPaneHeadPrint out;
    out.Koji = GlobalSettings.BasicKojiName;
    out.Jigo = GlobalSettings.BasicJigoKbn;
    out.Kubn = GlobalSettings.BasicKojiKbn;
    out.KojiCaption = HeadRowCaption(m_form.HeadRows[hiKoji]);
    out.JigoCaption = HeadRowCaption(m_form.HeadRows[hiJigo]);
    out.KubnCaption = HeadRowCaption(m_form.HeadRows[hiKubn]);
    out.KojiName = head.KojiName;
    out.CutBytes = cutBytes;
    out.Names =
        PaneHeadNames(head, PageHeadNode(nodes), treeFirst, GlobalSettings.BasicDefJigoKoji);
    return out;
}

// Gives an item's position among the items listed here, counted from 0: item 6 gives 2 and item 18
// gives 8. An unlisted one, such as 2, gives 255.
uint8_t PaneSummaryPageRow(int item)
{
    static constexpr int kShown[] = {1, 3, 6, 9, 10, 11, 16, 17, 18};
    for (size_t i = 0; i < std::size(kShown); ++i)
        if (kShown[i] == item)
            return uint8_t(i);
    return 255;
}

TPaneSummaryPrintOut::TPaneSummaryPrintOut(QWidget *form, THead head)
    : TDesignPrintOut(form)
    , m_head(std::move(head))
{
}

void TPaneSummaryPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    if (Blackout)
        Blackout(true);
    // The guard ends the blackout on every way out of the function, an exception included.
    const auto restore = qScopeGuard([this] {
        if (Blackout)
            Blackout(false);
    });
    TDesignPrintOut::OutputBook(book, entry);
}

void TPaneSummaryPrintOut::MakeHeader(TPrnSheetInfo &info, TPageState &state)
{
    // The page's rows: the page's share of the body when the sheet is paged.
    int first = info.FirstBodyRow, last = info.LastBodyRow;
    if (info.Paging() && info.Body) {
        const int perPage = std::max<int>(1, info.Body->RowsPerPage);
        // With first row 1, 40 rows a page and page 3, the page starts at row 81 and ends at 120,
        // or at the last body row if that comes sooner. Page numbers and rows per page below 1
        // count as 1.
        first = info.FirstBodyRow + (std::max(1, info.PageNo) - 1) * perPage;
        last = std::min(last, first + perPage - 1);
    }
    TPageHead page(info, state);
    // The callback receives this page's rows, so the heading can differ from page to page; an
    // unpaged sheet passes its whole body.
    WritePaneHead(page, m_head(first, last, info.Caption));
}

} // namespace zq
