/*
 * Shows a node tree in a QTreeView and keeps the two in step. User actions reach the tree through
 * SelectedByView, FocusedByView and ExpandedByView; the tree's own changes are written into the
 * view under a TSyncing scope, which makes the handlers for the opposite direction do nothing.
 * Mouse and drag events pass hit tests first, and a press on a selected node may be held back and
 * replayed later. Change goes out at once or through a timer, and DoFreeNode drops the node
 * pointers held here before a node goes.
 */
#include "controls/ui/VstView.h"

#include <QApplication>
#include <QDrag>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUuid>

namespace zq {

// Paints a node as state image, image and caption; images are composed once per combination
// and carry the same picture for the selected look, so that selection never blends them.
class TVstItemDelegate : public QStyledItemDelegate
{
public:
    explicit TVstItemDelegate(TVstView &view)
        : QStyledItemDelegate(&view)
        , m_view(view)
    {
    }
    // The cache is keyed by image numbers, not by the pictures, so replaced image lists need an
    // empty cache or the old pictures would stay on screen.
    void ClearCache() { m_icons.clear(); }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const TVstNode *node = TVstModel::NodeOf(index);
        if (!node)
            return;
        const bool selected = option->state & QStyle::State_Selected;
        // A negative selected index means that the node has no special picture for the selected
        // look and keeps its normal one.
        const int image =
            selected && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
        const QIcon icon = Compose(node->StateIndex(), image, m_view.DrawsBlended(node));
        if (icon.isNull())
            return;
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
        // The composed picture can be two images wide; the view's usual icon size would squeeze
        // it.
        option->decorationSize = icon.availableSizes().value(0, option->decorationSize);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Called after the normal painting, so what the hook draws lies on top of the finished
        // cell.
        if (m_view.CellPainted)
            if (const TVstNode *node = TVstModel::NodeOf(index))
                m_view.CellPainted(*painter, option.rect, *node);
    }

private:
    QIcon Compose(int state, int image, bool blended) const
    {
        const QIcon stateIcon = m_view.StateImage(state);
        const QIcon imageIcon = m_view.Image(image);
        if (stateIcon.isNull() && imageIcon.isNull())
            return {};
        const QString key = QStringLiteral("%1/%2/%3").arg(state).arg(image).arg(blended);
        if (const auto it = m_icons.constFind(key); it != m_icons.constEnd())
            return *it;
        const QSize size = m_view.ImageSize();
        const qreal ratio = m_view.devicePixelRatioF();
        // With 16 pixel images, a node with both gets 16 + 2 + 16 = 34, one with only a state
        // image 18, and one with only an image 16. GetHitTestInfoAt relies on the same gap of 2.
        const int width =
            (stateIcon.isNull() ? 0 : size.width() + 2) + (imageIcon.isNull() ? 0 : size.width());
        QPixmap pixmap(QSize(width, size.height()) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is copied into the icon.
            QPainter p(&pixmap);
            int x = 0;
            if (!stateIcon.isNull()) {
                stateIcon.paint(&p, QRect(QPoint(0, 0), size));
                x = size.width() + 2;
            }
            if (!imageIcon.isNull()) {
                // Only the node's image fades; the state image was painted before at full
                // strength.
                p.setOpacity(blended ? 0.5 : 1.0);
                imageIcon.paint(&p, QRect(QPoint(x, 0), size));
            }
        }
        QIcon icon;
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Selected);
        icon.addPixmap(pixmap, QIcon::Active);
        m_icons.insert(key, icon);
        return icon;
    }

    TVstView &m_view;
    // Mutable because the const painting methods fill it on demand.
    mutable QHash<QString, QIcon> m_icons;
};

namespace {
// A drag of a view's own nodes; its data is the view's token.
const QString kNodeDragMime = QStringLiteral("application/x-zq-vst-nodes");

// Scopes the tree's own changes being applied to the toolkit's view.
struct TSyncing
{
    // A count instead of a flag lets scopes nest: when an inner one ends, the outer one still
    // holds the handlers back.
    explicit TSyncing(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~TSyncing() { --m_count; }
    int &m_count;
};
} // namespace

TVstView::TVstView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new TVstModel(*this, this))
    , m_delegate(new TVstItemDelegate(*this))
    , m_dropMarkColor(palette().color(QPalette::Highlight))
    , m_dragToken(QUuid::createUuid().toRfc4122())
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setItemDelegate(m_delegate);
    setModel(m_model);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    AddObserver(this);
    // setModel created this selection model, so the connection has to follow it. Another setModel
    // call would bring a new selection model without this connection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TVstView::SelectionChangedByView);
    // Qt also sends expanded and collapsed when code calls setExpanded; ExpandedByUser sorts those
    // calls out by m_syncing.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { ExpandedByUser(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { ExpandedByUser(index, false); });
    m_changeTimer.setSingleShot(true);
    connect(&m_changeTimer, &QTimer::timeout, this, &TVstView::FireChange);
    m_expandTimer.setSingleShot(true);
    connect(&m_expandTimer, &QTimer::timeout, this, &TVstView::AutoExpandDropTarget);
}

TVstView::~TVstView()
{
    // Unregistered first, so that Clear below no longer calls this view's observer methods.
    RemoveObserver(this);
    // The window's handlers of the nodes' objects run while the view still stands; the model
    // goes before the tree it watches.
    Clear();
    delete m_model;
}

// ---------------------------------------------------------------- images

void TVstView::SetImages(const QList<QIcon> &images)
{
    m_images = images;
    m_delegate->ClearCache();
    viewport()->update();
}

void TVstView::SetStateImages(const QList<QIcon> &images)
{
    m_stateImages = images;
    m_delegate->ClearCache();
    viewport()->update();
}

void TVstView::SetUseBlendedImages(bool on)
{
    m_useBlendedImages = on;
    viewport()->update();
}

void TVstView::SetGhostedIfUnfocused(bool on)
{
    m_ghostedIfUnfocused = on;
    viewport()->update();
}

QSize TVstView::ImageSize() const
{
    // An icon size set on the view wins; otherwise the style's small icon size gives a square.
    if (iconSize().isValid())
        return iconSize();
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return QSize(side, side);
}

bool TVstView::DrawsBlended(const TVstNode *node) const
{
    // A ghosted node fades while the view has the focus; without the focus it fades only if
    // m_ghostedIfUnfocused is set.
    return node && node->Ghosted() && m_useBlendedImages && (hasFocus() || m_ghostedIfUnfocused);
}

void TVstView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update(); // ghosted images follow the focus
}

void TVstView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

// ---------------------------------------------------------------- options and nodes

void TVstView::SetMultiSelect(bool on)
{
    // Both sides have to agree: the tree keeps the option, while the selection mode decides what
    // clicks and keys do in the toolkit's view.
    TVstTree::SetMultiSelect(on);
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

TVstData TVstView::DataOf(const QModelIndex &index) const
{
    const TVstNode *node = NodeOf(index);
    return node ? node->Data() : TVstData();
}

// ---------------------------------------------------------------- hit tests

TVstHitInfo TVstView::GetHitTestInfoAt(const QPoint &point) const
{
    // The tests run from left to right: button or indent, images, caption, and whatever remains is
    // Right. Their order matters, because a later test does not repeat the conditions of an
    // earlier one.
    const QModelIndex index = indexAt(point);
    TVstNode *node = NodeOf(index);
    if (!node)
        return {};
    const QRect item = visualRect(index);
    if (point.x() < item.left()) {
        // The item's rectangle starts after its indentation, so the button fills the one step just
        // left of it. With a left edge of 40 and an indentation of 20, x from 20 to 39 hits the
        // button of a node with children, and a smaller x hits the indent. A top level node has a
        // button only when the root is decorated.
        const bool onButton = node->ChildCount() > 0 && point.x() >= item.left() - indentation() &&
                              (rootIsDecorated() || node->GetParent());
        return {node, onButton ? TVstHitPosition::Button : TVstHitPosition::Indent};
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = item;
    if (selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    // Fills the option as for painting, so that the style reports the rectangles for the composed
    // icon and not for a plain one.
    m_delegate->initStyleOption(&option, index);
    const QRect decoration =
        style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    if (option.features & QStyleOptionViewItem::HasDecoration && decoration.contains(point)) {
        // The state image owns the first image width plus the gap, as Compose lays them out: with
        // 16 pixel images, offsets 0 to 17. A state index without a picture takes no room and does
        // not count.
        const bool onState = node->StateIndex() >= 0 && !StateImage(node->StateIndex()).isNull() &&
                             point.x() < decoration.left() + ImageSize().width() + 2;
        return {node, onState ? TVstHitPosition::StateImage : TVstHitPosition::Image};
    }
    QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The style's text rectangle can reach far past the caption. It is cut to the caption's width
    // plus margins, so that a click on the empty rest of the row counts as Right.
    text.setWidth(
        std::min(text.width(), option.fontMetrics.horizontalAdvance(node->Text()) + 2 * margin));
    if (point.x() <= text.right())
        return {node, TVstHitPosition::Label};
    return {node, TVstHitPosition::Right};
}

bool TVstView::IsHitOnItem(const TVstHitInfo &hit)
{
    return hit.Node &&
           (hit.Position == TVstHitPosition::Label || hit.Position == TVstHitPosition::Image ||
            hit.Position == TVstHitPosition::StateImage);
}

bool TVstView::IsHitOnButton(const TVstHitInfo &hit)
{
    return hit.Node && hit.Position == TVstHitPosition::Button;
}

bool TVstView::IsHitRightOfItem(const TVstHitInfo &hit)
{
    return hit.Node && hit.Position == TVstHitPosition::Right;
}

TVstNode *TVstView::GetDropTarget(TDropMode mode) const
{
    if (!m_dropTarget)
        return nullptr;
    // For dmBelow the answer is what GetNext gives for the marked node, not the marked node
    // itself.
    return mode == dmBelow ? m_dropTarget->GetNext() : m_dropTarget;
}

QMimeData *TVstView::NodeDragData() const
{
    auto *data = new QMimeData;
    // The data carries only this view's token and no list of nodes; IsOwnDrag compares it to
    // recognise the drag.
    data->setData(kNodeDragMime, m_dragToken);
    return data;
}

bool TVstView::IsOwnDrag(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    // Another view of this class uses the same format with a different token, so its drags fail
    // here and go to the base class handlers.
    if (!data || data->data(kNodeDragMime) != m_dragToken)
        return false;
    // A drag running in this program must come from this view.
    return !event->source() || event->source() == this || event->source() == viewport();
}

TDropMode TVstView::DropModeAt(const QPoint &point, TVstNode *node) const
{
    const QRect row = visualRect(TreeNodeOf(node));
    if (!node || !row.isValid())
        return dmNowhere;
    // The outer quarters of the row put the drop beside the node, the middle on it.
    const int quarter = std::max(1, row.height() / 4);
    // A row from y = 100 with height 20 ends at 119 and has quarters of 5: up to 104 is above, 105
    // to 114 is on the node, 115 and more is below. Very low rows still keep one pixel on either
    // side.
    if (point.y() < row.top() + quarter)
        return dmAbove;
    if (point.y() > row.bottom() - quarter)
        return dmBelow;
    return dmOnNode;
}

void TVstView::SetDropMarkColor(const QColor &color)
{
    if (color == m_dropMarkColor)
        return;
    m_dropMarkColor = color;
    viewport()->update();
}

bool TVstView::DropMarkShown() const
{
    // The lines above and below show even while the drop is refused; the frame around a node shows
    // only when it is accepted.
    return m_dropTarget && (m_dropMode == dmAbove || m_dropMode == dmBelow ||
                            (m_dropMode == dmOnNode && m_dropAccepted));
}

void TVstView::startDrag(Qt::DropActions)
{
    // An unset DragAllowed permits the drag; a set one can refuse it.
    if ((DragAllowed && !DragAllowed()) || GetSelectedCount() == 0)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(NodeDragData());
    if (const TVstNode *node = GetFocused(); node && !Image(node->ImageIndex()).isNull())
        drag->setPixmap(Image(node->ImageIndex()).pixmap(ImageSize()));
    // The drop itself ran in dropEvent; nothing is removed here whatever the result.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // exec returns once the drag is over, so this also clears the marks of a drag that ended
    // outside the view.
    EndDragOver();
}

void TVstView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!IsOwnDrag(event)) {
        QTreeView::dragEnterEvent(event);
        return;
    }
    // The base handler is passed over for own drags, so the dragging state is set by hand;
    // EndDragOver takes it back.
    setState(DraggingState);
    event->accept(); // each move decides for its place
}

void TVstView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint point = event->position().toPoint();
    TVstNode *node = NodeOf(indexAt(point));
    if (!IsOwnDrag(event)) {
        m_dropTarget = node;
        QTreeView::dragMoveEvent(event);
        return;
    }
    // The timer starts anew only when the pointer reaches another node. Restarting it on every
    // move would put the expansion off for as long as the mouse trembles. A negative delay
    // switches the expansion off.
    if (node != m_dropTarget) {
        m_dropTarget = node;
        if (node && autoExpandDelay() >= 0)
            m_expandTimer.start(autoExpandDelay());
        else
            m_expandTimer.stop();
    }
    m_dropMode = node ? DropModeAt(point, node) : dmNowhere;
    // Without a DragOver handler no place accepts the drop.
    m_dropAccepted = m_dropMode != dmNowhere && DragOver && DragOver(node, m_dropMode);
    if (m_dropAccepted) {
        event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction
                                                                      : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
    const QRect area = viewport()->rect();
    const int margin = autoScrollMargin();
    // Scrolling near the edges is normally started by the base handler, which own drags do not
    // reach.
    if (hasAutoScroll() && (point.y() < area.top() + margin || point.y() > area.bottom() - margin ||
                            point.x() < area.left() + margin || point.x() > area.right() - margin))
        startAutoScroll();
}

void TVstView::AutoExpandDropTarget()
{
    // The timer may fire after the target was freed, in which case DoFreeNode has set it to
    // nullptr, or after it was expanded some other way.
    if (m_dropTarget && m_dropTarget->ChildCount() > 0 && !m_dropTarget->Expanded())
        SetExpanded(m_dropTarget, true);
}

// The common end of leaving, dropping and finishing. It can run twice for one drag, from dropEvent
// and again from startDrag, which is harmless because it only resets state.
void TVstView::EndDragOver()
{
    m_dropTarget = nullptr;
    m_dropMode = dmNowhere;
    m_dropAccepted = false;
    m_expandTimer.stop();
    stopAutoScroll();
    if (state() == DraggingState)
        setState(NoState);
    viewport()->update();
}

void TVstView::dragLeaveEvent(QDragLeaveEvent *event)
{
    EndDragOver();
    QTreeView::dragLeaveEvent(event);
}

void TVstView::dropEvent(QDropEvent *event)
{
    if (!IsOwnDrag(event)) {
        QTreeView::dropEvent(event);
        m_dropTarget = nullptr;
        return;
    }
    const QPoint point = event->position().toPoint();
    TVstNode *node = NodeOf(indexAt(point));
    // Place and consent are worked out again for the drop point instead of being taken from the
    // last move. They are held in locals because EndDragOver clears the members before they are
    // used.
    const TDropMode mode = node ? DropModeAt(point, node) : dmNowhere;
    const bool accepted = mode != dmNowhere && DragOver && DragOver(node, mode);
    const bool copy = event->modifiers() & Qt::ControlModifier;
    EndDragOver();
    if (!accepted || !DragDrop) {
        event->ignore();
        return;
    }
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    // The drop may ask questions: it runs once the drag has let go of the mouse.
    m_pendingDrop = node;
    // The target travels in m_pendingDrop and not in the capture, because DoFreeNode can clear the
    // member if the node goes before the queued call runs; the drop is then skipped. With this
    // view as its context, the call is discarded if the view is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, mode, copy] {
            // Emptied before the handler runs, so that a further drop arriving while the handler
            // waits for an answer is not wiped out afterwards.
            TVstNode *target = std::exchange(m_pendingDrop, nullptr);
            if (target && DragDrop)
                DragDrop(target, mode, copy);
        },
        Qt::QueuedConnection);
}

void TVstView::paintEvent(QPaintEvent *event)
{
    // The tree is painted first, so the drop mark lies over its rows.
    QTreeView::paintEvent(event);
    if (!DropMarkShown())
        return;
    const QRect row = visualRect(TreeNodeOf(m_dropTarget));
    if (!row.isValid())
        return;
    QPainter p(viewport());
    p.setPen(QPen(m_dropMarkColor, 2));
    p.setBrush(Qt::NoBrush);
    const int right = viewport()->width() - 1;
    if (m_dropMode == dmAbove)
        p.drawLine(row.left(), row.top() + 1, right, row.top() + 1);
    else if (m_dropMode == dmBelow)
        p.drawLine(row.left(), row.bottom(), right, row.bottom());
    else
        p.drawRect(row.adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------- mouse

void TVstView::mousePressEvent(QMouseEvent *event)
{
    const TVstHitInfo hit = GetHitTestInfoAt(event->position().toPoint());
    // Qt's event ends with this handler, while the press may be replayed from a later move or
    // release, so a copy is kept.
    m_deferredPress.reset(static_cast<QMouseEvent *>(event->clone()));
    m_deferredHit = hit;
    m_downPoint = event->position().toPoint();
    m_mouseDownAccepted = true;
    m_clickDeferred = false;
    // When something must stay selected, a press beside the items is kept from the base class,
    // which could clear the selection. The flag stays false, so the matching release is kept from
    // it too.
    if (m_alwaysSelect && !IsHitOnItem(hit) && !IsHitOnButton(hit))
        m_mouseDownAccepted = false;
    // A press on a node of a multiple selection waits: the release reselects, a drag takes the
    // whole selection along.
    if (IsHitOnItem(hit) && MultiSelect() && hit.Node->GetSelected())
        m_clickDeferred = true;
    if (m_mouseDownAccepted && !m_clickDeferred) {
        QTreeView::mousePressEvent(event);
        // A press on empty space also takes the focus from the tree's node, unless something must
        // stay selected.
        if (!m_alwaysSelect && !hit.Node)
            SetFocused(nullptr);
    } else if (!hasFocus()) {
        // A press that is held back or refused still brings the keyboard focus to the view.
        setFocus(Qt::MouseFocusReason);
    }
}

void TVstView::RunDeferredPress()
{
    if (!m_deferredPress)
        return;
    // The copy still has its original position and modifiers, so the base class selects, or begins
    // a drag, from where the button went down.
    QTreeView::mousePressEvent(m_deferredPress.get());
    if (m_deferredHit.Node)
        update(TreeNodeOf(m_deferredHit.Node));
    m_clickDeferred = false;
}

void TVstView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_clickDeferred) {
        const QPoint moved = event->position().toPoint() - m_downPoint;
        const int threshold = QApplication::startDragDistance();
        // With a drag distance of 10, a move by 10 pixels still waits; at 11 in either direction
        // the press is replayed first and then this move is passed on.
        if (std::abs(moved.x()) <= threshold && std::abs(moved.y()) <= threshold)
            return; // the toolkit's view has seen no press yet
        RunDeferredPress();
    }
    QTreeView::mouseMoveEvent(event);
}

void TVstView::mouseReleaseEvent(QMouseEvent *event)
{
    const TVstHitInfo hit = GetHitTestInfoAt(event->position().toPoint());
    if (m_alwaysSelect && !IsHitOnItem(hit) && !IsHitOnButton(hit))
        m_mouseDownAccepted = false;
    if (m_mouseDownAccepted && m_clickDeferred) {
        // No drag happened, so the left press takes effect now and reselects. A press of another
        // button is never replayed, so a right click leaves the multiple selection whole.
        if (m_deferredPress && m_deferredPress->button() == Qt::LeftButton)
            RunDeferredPress();
        m_clickDeferred = false;
    }
    if (m_mouseDownAccepted) {
        QTreeView::mouseReleaseEvent(event);
        if (MultiSelect() && LevelSelectConstraint()) {
            // The base class knows nothing of levels, so the constraint is applied after it has
            // handled the release. If the first selected node is on level 1 and the focused one on
            // level 2, SelectNodes is called with the focused node alone.
            TVstNode *first = GetFirstSelected();
            TVstNode *focused = GetFocused();
            if (!(first && focused && first->GetLevel() == focused->GetLevel()))
                SelectNodes({focused}, true, false);
        }
    }
    m_deferredPress.reset();
}

// ---------------------------------------------------------------- the change event

void TVstView::EnableOnChange(bool on)
{
    if (!on) {
        // A second call with false keeps the first saved values; saving again would record the
        // disabled state as the one to restore.
        if (!m_savedChange)
            m_savedChange = TSavedChange{m_changeEnabled, m_changeDelay};
        m_changeEnabled = false;
        m_changeDelay = 0;
    } else if (m_savedChange) {
        m_changeEnabled = m_savedChange->Enabled;
        m_changeDelay = m_savedChange->Delay;
    }
}

void TVstView::DoChange(TVstNode *node)
{
    if (!m_changeEnabled)
        return;
    m_changedNode = node;
    // Starting a running timer again merges quick changes. With a delay of 300 ms and changes at
    // 0, 100 and 200, Change comes once, at 500, with the last node. A delay of 0 stops a waiting
    // timer and reports at once.
    if (m_changeDelay <= 0) {
        m_changeTimer.stop();
        FireChange();
    } else {
        m_changeTimer.start(m_changeDelay);
    }
}

void TVstView::FireChange()
{
    // Tested again because the event may have been switched off while the timer ran. The node is
    // nullptr if it was freed in the meantime.
    if (m_changeEnabled)
        Q_EMIT Change(m_changedNode);
}

void TVstView::DoCollapsed(TVstNode *node)
{
    TVstTree::DoCollapsed(node);
    Q_EMIT Collapsed(node);
}

void TVstView::DoFreeNode(TVstNode *node)
{
    // The view's own pointers go before FreeNode is sent, so that the change timer, the expand
    // timer, a queued drop or a held back press cannot reach a freed node later.
    if (m_changedNode == node)
        m_changedNode = nullptr;
    if (m_dropTarget == node)
        m_dropTarget = nullptr;
    if (m_pendingDrop == node)
        m_pendingDrop = nullptr;
    if (m_deferredHit.Node == node) {
        m_deferredHit = {};
        m_clickDeferred = false;
    }
    Q_EMIT FreeNode(node);
}

// ---------------------------------------------------------------- state between tree and view

void TVstView::SelectionChangedByView(const QItemSelection &selected,
                                      const QItemSelection &deselected)
{
    // Selection that the tree itself wrote comes back through this signal and must not be reported
    // to it again. While nodes come and go, the selection model drops rows on its own, which is no
    // user action.
    if (m_syncing || StructureChanging())
        return;
    // Deselected nodes are reported first, so a single selection releases its old node before the
    // tree hears of the new one.
    for (const QModelIndex &i : deselected.indexes())
        SelectedByView(NodeOf(i), false);
    for (const QModelIndex &i : selected.indexes())
        SelectedByView(NodeOf(i), true);
}

void TVstView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // While nodes come and go the toolkit moves its current index on its own; the tree's focus
    // is given back to it afterwards.
    if (!m_syncing && !StructureChanging())
        FocusedByView(NodeOf(current));
}

void TVstView::ExpandedByUser(const QModelIndex &index, bool expanded)
{
    if (m_syncing || StructureChanging())
        return;
    ExpandedByView(NodeOf(index), expanded);
    if (expanded)
        Q_EMIT Expanded(NodeOf(index));
}

void TVstView::SelectionChanged(TVstNode *node)
{
    // Without this scope, select() would lead straight back into SelectionChangedByView.
    TSyncing syncing(m_syncing);
    selectionModel()->select(TreeNodeOf(node), node->GetSelected() ? QItemSelectionModel::Select
                                                                   : QItemSelectionModel::Deselect);
}

void TVstView::FocusChanged(TVstNode *)
{
    SyncCurrent();
}

void TVstView::SyncCurrent()
{
    TSyncing syncing(m_syncing);
    // NoUpdate moves the current index alone; other flags would change the selection along with
    // the focus.
    selectionModel()->setCurrentIndex(TreeNodeOf(GetFocused()), QItemSelectionModel::NoUpdate);
}

void TVstView::ExpansionChanged(TVstNode *node)
{
    TSyncing syncing(m_syncing);
    setExpanded(TreeNodeOf(node), node->Expanded());
}

void TVstView::VisibilityChanged(TVstNode *node)
{
    TSyncing syncing(m_syncing);
    // QTreeView hides by row number and parent index, and it asks for hidden where the node stores
    // visible, hence the negation.
    setRowHidden(node->GetIndex(), TreeNodeOf(node->GetParent()), !node->Visible());
}

void TVstView::ScrollTo(TVstNode *node)
{
    scrollTo(TreeNodeOf(node), EnsureVisible);
}

void TVstView::NodesRemoved()
{
    // Removing rows makes Qt choose a new current index, and currentChanged ignores that choice;
    // this puts the tree's focus back.
    SyncCurrent();
}

void TVstView::NodeMoved()
{
    SyncCurrent();
}

void TVstView::TreeReset()
{
    ReapplyState();
}

void TVstView::ReapplyState()
{
    // A model reset makes QTreeView forget expansion, hidden rows and selection. Collapsed and
    // shown are its defaults, so only nodes that differ from them need a call.
    TSyncing syncing(m_syncing);
    QItemSelection selection;
    IterateSubtree(nullptr, false, [&](TVstNode &node, bool &) {
        const QModelIndex index = TreeNodeOf(&node);
        if (node.Expanded())
            setExpanded(index, true);
        if (!node.Visible())
            setRowHidden(node.GetIndex(), index.parent(), true);
        if (node.GetSelected())
            selection.select(index, index);
    });
    // The selection is gathered during the walk and applied in one step, which replaces the old
    // one and spares a signal for each node.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Set after the selection and with NoUpdate, so that the focus leaves the restored selection
    // as it is.
    selectionModel()->setCurrentIndex(TreeNodeOf(GetFocused()), QItemSelectionModel::NoUpdate);
}

} // namespace zq
