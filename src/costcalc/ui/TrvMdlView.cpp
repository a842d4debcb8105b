/*
 * Shows a condition tree with painted radio and check marks, and reports node presses and the
 * Enter and Space keys as signals instead of acting on them. The view registers itself as the host
 * of the tree model, so selection runs both ways: mouse and key input call SetSelected on the
 * tree, and NodeSelected, called through the host interface, moves the current row. The marks come
 * from Qt::UserRole of each index, so the view keeps no answer state of its own.
 */
#include "costcalc/ui/TrvMdlView.h"

#include "costcalc/ui/FrmMdlEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace zq {

namespace {

// Draws the state image of a list answer (1-6 one choice, 7-12 several) before its text.
class TMdlDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int state = index.data(Qt::UserRole).toInt();
        if (state <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // In a row 20 pixels high the mark is 16 pixels square and the text moves right by 20, so
        // the two do not overlap.
        const int box = option.rect.height() - 4;
        QStyleOptionViewItem text = option;
        text.rect.setLeft(option.rect.left() + box + 4);
        QStyledItemDelegate::paint(painter, text, index);

        // States 7 to 12 repeat 1 to 6 as check boxes: 9 gives s = 3, an enabled box without a
        // tick, while 2 is a chosen radio button drawn disabled.
        const bool several = state > 6;
        const int s = several ? state - 6 : state;
        QStyleOptionButton mark;
        mark.rect = QRect(option.rect.left() + 1, option.rect.top() + 2, box, box);
        mark.state = (s == 1 || s == 2) ? QStyle::State_On : QStyle::State_Off;
        // Selectable while active and applicable (images 1 and 3).
        if (s == 1 || s == 3)
            mark.state |= QStyle::State_Enabled;
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawPrimitive(several ? QStyle::PE_IndicatorCheckBox
                                     : QStyle::PE_IndicatorRadioButton,
                             &mark, painter, w);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // paint moves the text right by box + 4, which equals the row height, so that much width
        // is added; otherwise the end of the text would not fit.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(Qt::UserRole).toInt() > 0)
            size.rwidth() += size.height();
        return size;
    }
};

} // namespace

TTrvMdlView::TTrvMdlView(TTrvMdl &tree, QWidget *host, QWidget *parent)
    : QTreeView(parent)
    , m_tree(tree)
    , m_host(host)
{
    setObjectName(QStringLiteral("TrvMdlMain"));
    setHeaderHidden(true);
    setModel(&m_tree);
    setItemDelegate(new TMdlDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    // The user cannot collapse a branch, while ExpandAll still works because it is called from
    // code.
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // Comes after the model and delegate are set, since from here on the tree can call back into
    // the view.
    m_tree.SetHost(this);
}

TMdlNode *TTrvMdlView::SelectedNode() const
{
    return TTrvMdl::NodeOf(currentIndex());
}

void TTrvMdlView::SelectNode(TMdlNode *node)
{
    m_tree.SetSelected(node);
}

// A call with false must be followed by one with true, or the dialog stays disabled and the view
// stops repainting.
void TTrvMdlView::SetHostEnabled(bool enabled)
{
    if (m_host)
        m_host->setEnabled(enabled);
    setUpdatesEnabled(enabled);
}

void TTrvMdlView::ExpandAll()
{
    expandAll();
}

bool TTrvMdlView::EditAnswer(TTrMdlObj &answer)
{
    TFrmMdlEdit entry(m_host ? m_host : this);
    entry.Setup(answer);
    return entry.ShowModalOver(m_host ? m_host : this) == 1;
}

void TTrvMdlView::NodeSelected(TMdlNode *node)
{
    const QModelIndex index = m_tree.IndexOf(node);
    // The row is already current when the mouse or key handler has set it before telling the tree;
    // nothing is set again then.
    if (index != currentIndex())
        setCurrentIndex(index);
}

void TTrvMdlView::MakeVisible(TMdlNode *node)
{
    const QModelIndex index = m_tree.IndexOf(node);
    if (index.isValid())
        scrollTo(index);
}

void TTrvMdlView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    TMdlNode *node = TTrvMdl::NodeOf(index);
    if (!node) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // QTreeView does not see a press on a node, so focus and current row are set here. The signal
    // comes last, when the view and the tree already hold the pressed node.
    setFocus(Qt::MouseFocusReason);
    setCurrentIndex(index);
    m_tree.SetSelected(node);
    Q_EMIT NodePressed(node, event->button());
}

void TTrvMdlView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT EnterPressed();
        return;
    case Qt::Key_Space:
        Q_EMIT SpacePressed();
        return;
    default:
        QTreeView::keyPressEvent(event);
        // The keys that move the current node move the tree's selection.
        m_tree.SetSelected(SelectedNode());
    }
}

} // namespace zq
