/*
 * Lets the user tick nodes in a tree and, beside it, the sheets of one node. TTrvSlctPane keeps in
 * m_shown the node whose sheets are listed: selecting or ticking a node loads its sheets, and
 * ticking a sheet updates that node's mark. The views react to tick boxes only while ticking is
 * on, and pass every press on to the base view. Rebuild fills the tree anew from a TVstDisp.
 */
#include "mainwindow/ui/TrvSlctView.h"

#include "controls/ui/ImageLists.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace zq {

// The tick image and the sheet image side by side in the first column.
class TLsvSlctDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Public here, though protected in the base, so that TickRect can prepare the same option that
    // painting uses.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != 0)
            return;
        QPixmap both(32, 16);
        both.fill(Qt::transparent);
        QPainter g(&both);
        const int state = index.data(TLsvSlct::StateIndexRole).toInt();
        g.drawPixmap(0, 0, TickStateImages().value(state).pixmap(16, 16));
        const int image = index.data(TLsvSlct::ImageIndexRole).toInt();
        g.drawPixmap(16, 0, SheetImages().value(image).pixmap(16, 16));
        g.end();
        option->icon = QIcon(both);
        option->decorationSize = QSize(32, 16);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// The position in the list is the tick state: 0 draws nothing, 1 and 2 show check images 0 and 1,
// and 3 shows check image 3. The list is built on the first call and shared from then on.
const QList<QIcon> &TickStateImages()
{
    static const QList<QIcon> images = [] {
        const QList<QIcon> &check = ResImages(TResImageList::ImgCheck);
        // Partly on shows the greyed tick.
        return QList<QIcon>{QIcon(), check.value(0), check.value(1), check.value(3)};
    }();
    return images;
}

TTrvSlctView::TTrvSlctView(QWidget *parent)
    : TOverlaidVstView(parent)
    , m_slct(*this)
{
    SetStateImages(TickStateImages());
    SetAlwaysSelect(true);
    setHeaderHidden(true);
    m_slct.ComposeOverlay = [this](int image, int overlay) { return Composed(image, overlay); };
}

TTrvSlctView::~TTrvSlctView()
{
    // Cut before the members are destroyed, so that m_slct can no longer call back into the view.
    m_slct.ComposeOverlay = nullptr;
}

void TTrvSlctView::mousePressEvent(QMouseEvent *event)
{
    const TVstHitInfo hit = GetHitTestInfoAt(event->position().toPoint());
    if (m_ticking && event->button() == Qt::LeftButton &&
        hit.Position == TVstHitPosition::StateImage) {
        // The tree is redrawn once, after the whole subtree has its ticks.
        BeginUpdate();
        const bool ticked = m_slct.ToggleNodeMark(hit.Node);
        EndUpdate();
        // Scrolled only after the update block has ended. The signal follows only if the toggle
        // reported success.
        MakeVisible(hit.Node);
        if (ticked)
            Q_EMIT NodeTicked(hit.Node);
    }
    TVstView::mousePressEvent(event);
}

TLsvSlctView::TLsvSlctView(TLsvSlct &list, QWidget *parent)
    : QTreeView(parent)
    , m_list(list)
{
    setModel(&list);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is also kept in a member, because TickRect asks it for the layout.
    setItemDelegate(m_delegate = new TLsvSlctDelegate(this));
    header()->setStretchLastSection(true);
    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        // Room beyond the widest caption, so nothing is clipped.
        for (int c = 0; c < 2; ++c) {
            resizeColumnToContents(c);
            setColumnWidth(c, columnWidth(c) + fontMetrics().horizontalAdvance(u'　'));
        }
    });
}

// Finds the tick box by asking the style where the double image lies and keeping its left 16
// pixels. An image spanning x 4 to 35 gives a box from 4 to 19. The result is in viewport
// coordinates, like the mouse position it is compared with.
QRect TLsvSlctView::TickRect(int row) const
{
    const QModelIndex index = m_list.index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    m_delegate->initStyleOption(&option, index);
    QRect box = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    box.setWidth(16);
    return box;
}

void TLsvSlctView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // ToggleMark stands last because it changes the list: it runs only for a left press inside the
    // box of an existing row.
    if (m_ticking && event->button() == Qt::LeftButton && index.isValid() &&
        TickRect(index.row()).contains(point) && m_list.ToggleMark(index.row()))
        Q_EMIT SheetTicked(index.row());
    QTreeView::mousePressEvent(event);
}

TTrvSlctPane::TTrvSlctPane(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_list(new TLsvSlct(this))
    , m_tree(new TTrvSlctView(this))
    , m_listView(new TLsvSlctView(*m_list, this))
{
    addWidget(m_tree);
    addWidget(m_listView);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    connect(m_tree, &TVstView::Change, this, [this](TVstNode *) {
        if (TVstNode *node = m_tree->GetFirstSelected())
            ShowSheetsOf(node);
    });
    // Ticking the node that is already selected changes no selection, so the sheets are reloaded
    // here to show their new ticks.
    connect(m_tree, &TTrvSlctView::NodeTicked, this,
            [this](TVstNode *node) { ShowSheetsOf(node); });
    // When the shown node is freed, its pointer must be forgotten and the list emptied, as the
    // list was filled from that node's record.
    connect(m_tree, &TVstView::FreeNode, this, [this](TVstNode *node) {
        if (node != m_shown)
            return;
        m_shown = nullptr;
        m_list->Clear();
    });
    connect(m_listView, &TLsvSlctView::SheetTicked, this,
            [this](int) { Slct().UpdateMarkFromSheets(m_shown); });
}

void TTrvSlctPane::SetTicking(bool on)
{
    m_tree->SetTicking(on);
    m_listView->SetTicking(on);
}

// The order matters: the list lets go of the old node's record before the tree is cleared, and the
// new source is linked before Build runs.
void TTrvSlctPane::Rebuild(TVstDisp &view)
{
    m_shown = nullptr;
    m_list->Clear();
    Slct().Clear();
    Slct().LinkTree(&view);
    Slct().Build();
}

// A node without a record changes nothing: the list and m_shown stay with the previous node, so
// the two keep matching.
void TTrvSlctPane::ShowSheetsOf(TVstNode *node)
{
    TTrObj *record = Slct().Record(node);
    if (!record)
        return;
    m_shown = node;
    m_list->ShowSheets(record);
}

} // namespace zq
