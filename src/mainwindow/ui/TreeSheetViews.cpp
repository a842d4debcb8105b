/*
 * Puts the design tree and its sheet list on screen and wires both to their controllers through
 * callbacks. Node images and text colours come from the node's record; an image with an overlay is
 * composed once and then reused. In TTreeSheetPane a selection in the tree makes the list load
 * that node's sheets, while the list view copies its row selection to the list model and back.
 * Drops are judged and carried out by TVstDisp, and the view only reports the outcome.
 */
#include "mainwindow/ui/TreeSheetViews.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ImageLists.h"
#include "database/DbTblTool.h"
#include "foundation/Colors.h"
#include "foundation/FailureText.h"
#include "foundation/MessageService.h"
#include "sheetgrid/ui/FrmCopyWizG.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace zq {

namespace {

// The state image (marks) and the sheet image side by side in the first column.
class TLsvItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base call comes first because it fills the option from the index and would overwrite
    // what is set below.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(TLsvDisp::CutRole).toBool())
            option->state &= ~QStyle::State_Enabled; // a cut sheet is drawn ghosted
        // A sheet not done yet: grey italic text, selected or not, on a grey icon ground.
        const bool done = index.data(TLsvDisp::DoneRole).toBool();
        if (!done) {
            option->font.setItalic(true);
            // The grey comes from the Disabled group but is written to Active and Inactive, for
            // plain and highlighted text, since the style picks among these by focus and
            // selection.
            const QColor grey = option->palette.color(QPalette::Disabled, QPalette::WindowText);
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                option->palette.setColor(g, QPalette::Text, grey);
                option->palette.setColor(g, QPalette::HighlightedText, grey);
            }
        }
        // Font and colours above apply to every column, the double image only to the first.
        if (index.column() != 0)
            return;
        const int image = index.data(TLsvDisp::ImageIndexRole).toInt();
        const int state = index.data(TLsvDisp::StateIndexRole).toInt();
        // Two 16-pixel halves: the mark starts at x 0, the sheet image at x 16. An index outside
        // its list gives an empty icon, and that half keeps the ground colour.
        QPixmap both(32, 16);
        both.fill(done ? QColor(Qt::transparent) : QColor(0xD4, 0xD0, 0xC8));
        QPainter g(&both);
        g.drawPixmap(0, 0, MarkStateImages().value(state).pixmap(16, 16));
        g.drawPixmap(16, 0, SheetImages().value(image).pixmap(16, 16));
        g.end();
        option->icon = QIcon(both);
        option->decorationSize = QSize(32, 16);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

} // namespace

// The grey is read from the application's palette, so a palette set on a single view, as
// DesignLook does, has no influence on it.
QVariant TrNodeForeground(const TTrObj *obj, bool linked)
{
    switch (TrNodeFontColor(obj, linked)) {
    case TTrFontColor::Grey:
        return QPalette().color(QPalette::Disabled, QPalette::Text);
    case TTrFontColor::Special:
        return ToQColor(GetColorFontTrSpcNod(false));
    case TTrFontColor::StandardCopy:
        return ToQColor(GetColorFontTrStdCpy(false));
    default:
        return {};
    }
}

TOverlaidVstView::TOverlaidVstView(QWidget *parent)
    : TVstView(parent)
    , m_images(TreeImages())
{
    SetImages(m_images);
}

// Returns the index of the combined image, appending it on first request. Images are only ever
// added at the end, so indexes already given to nodes stay valid. With 40 images loaded, the first
// pair gets 40, the next new pair 41, and asking for the first pair again returns 40.
int TOverlaidVstView::Composed(int image, int overlay)
{
    const auto key = std::make_pair(image, overlay);
    if (const auto it = m_composed.find(key); it != m_composed.end())
        return it->second;
    const int index = int(m_images.size());
    m_images << OverlaidIcon(m_images.value(image), m_images.value(overlay));
    m_composed[key] = index;
    SetImages(m_images);
    return index;
}

void TOverlaidVstView::ShowTrNodes(bool linked)
{
    // The flag is captured by value because the function stays in the model after this call;
    // calling again with another value replaces it.
    Model().ExtraData = [linked](const TVstNode *node, int role) -> QVariant {
        return role == Qt::ForegroundRole ? TrNodeForeground(GetTrObj(node), linked) : QVariant();
    };
    BeginUpdate();
    for (TVstNode *n = GetFirst(); n; n = n->GetNext()) {
        const TTrObj *record = GetTrObj(n);
        if (!record)
            continue;
        n->SetText(GetTrNodeCaption(record, linked));
        const TTrNodeImages images = GetTrNodeImages(record, false);
        // A pair is composed only when both indexes are 0 or more: image 3 with overlay -1 stays
        // 3, while image 3 with overlay 5 becomes the index that Composed returns.
        n->SetImageIndex(images.Overlay >= 0 && images.Index >= 0
                             ? Composed(images.Index, images.Overlay)
                             : images.Index);
        n->SetStateIndex(images.State);
    }
    EndUpdate();
}

TVstDispView::TVstDispView(TDbZQ &db, QWidget *parent)
    : TOverlaidVstView(parent)
    , m_disp(*this, db)
{
    SetStateImages(MarkStateImages());
    SetMultiSelect(true);
    SetLevelSelectConstraint(true);
    SetAlwaysSelect(true);
    setHeaderHidden(true);
    m_disp.HasFocus = [this] { return hasFocus(); };
    m_disp.ComposeOverlay = [this](int image, int overlay) { return Composed(image, overlay); };
    // The normal ground is taken from the application's palette, because this view's own Base
    // colour may already have been replaced by an earlier call.
    m_disp.DesignLook = [this](bool open) {
        QPalette p = palette();
        p.setColor(QPalette::Base,
                   open ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
        setPalette(p);
    };
    Model().ExtraData = [this](const TVstNode *node, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        return TrNodeForeground(m_disp.Record(node), m_disp.WithCostClass);
    };
}

// The colour function reads m_disp, which is destroyed before the base view. Clearing it keeps a
// late query by the base from reaching a controller that is gone.
TVstDispView::~TVstDispView()
{
    Model().ExtraData = nullptr;
}

// Turns dragging, dropping and the three callbacks on or off together. Off also clears the
// callbacks, so no drag question reaches the controller any more.
void TVstDispView::SetNodeDragDrop(bool on)
{
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(false); // the view draws its own mark
    // Holding a drag over a closed node for 1000 ms opens it; -1 turns that off.
    setAutoExpandDelay(on ? 1000 : -1);
    if (!on) {
        DragAllowed = nullptr;
        DragOver = nullptr;
        DragDrop = nullptr;
        return;
    }
    DragAllowed = [this] { return m_disp.CanDragSelection(); };
    DragOver = [this](TVstNode *target, TDropMode mode) {
        const bool accept = m_disp.CanDropAt(target, mode);
        // A drop onto a node leaves the mark colour as it was; only drops beside a node recolour
        // it.
        if (mode != dmOnNode)
            SetDropMarkColor(accept ? palette().color(QPalette::Highlight)
                                    : QColor(0xC0, 0xC0, 0xC0));
        return accept;
    };
    DragDrop = [this](TVstNode *target, TDropMode mode, bool copy) {
        bool pasted = false;
        // Exceptions end here because they must not travel through Qt's event handling.
        // NodesDropped is emitted after a failure too, so listeners can refresh in either case.
        try {
            pasted = m_disp.DropSelection(target, mode, copy);
        } catch (const std::exception &e) {
            pasted = true; // the paste began; its rollback put tree and tables back
            ShowError(FailureText(e));
        }
        Q_EMIT NodesDropped(pasted);
    };
}

TLsvDispView::TLsvDispView(TLsvDisp &list, QWidget *parent)
    : QTreeView(parent)
    , m_list(list)
{
    setModel(&list);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TLsvItemDelegate(this));
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    list.HasFocus = [this] { return hasFocus(); };
    // Connected after setModel, which creates the selection model; one fetched earlier would not
    // be the one in use.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { TakeSelection(); });
    connect(&list, &TLsvDisp::SelectionReset, this, [this] { ShowSelection(); });
    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        // Room beyond the widest caption, so nothing is clipped.
        for (int c = 0; c < 2; ++c) {
            // The first two columns get their content width plus one full-width space: content of
            // 120 pixels and a space of 12 give 132. The last column stretches by itself.
            resizeColumnToContents(c);
            setColumnWidth(c, columnWidth(c) + fontMetrics().horizontalAdvance(u'　'));
        }
    });
}

// Copies the state of every row, selected or not, so rows the user deselected are cleared in the
// list too. While ShowSelection is writing to the view it does nothing.
void TLsvDispView::TakeSelection()
{
    if (m_syncing)
        return;
    for (int i = 0; i < m_list.Count(); ++i)
        m_list.SetSelected(i, selectionModel()->isRowSelected(i, {}));
}

// Carries the list's selection into the view in a single select call that replaces the old one.
// The raised counter makes TakeSelection ignore the resulting signal, which would otherwise write
// the view's state back into the list. With nothing selected in the list, the view is cleared.
void TLsvDispView::ShowSelection()
{
    ++m_syncing;
    QItemSelection selection;
    for (int i = 0; i < m_list.Count(); ++i)
        if (m_list.Item(i).Selected)
            selection.select(m_list.index(i, 0), m_list.index(i, 2));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    --m_syncing;
}

TTreeSheetPane::TTreeSheetPane(TDbZQ &db, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_list(new TLsvDisp(this))
    , m_tree(new TVstDispView(db, this))
    , m_listView(new TLsvDispView(*m_list, this))
{
    addWidget(m_tree);
    addWidget(m_listView);
    // Linked in both directions, since the list needs the tree's controller and the controller
    // needs the list.
    m_list->LinkTree(&m_tree->Disp());
    m_tree->Disp().LinkListView(m_list);
    // A general sheet pasted onto a node whose items differ: the user pairs the items.
    m_list->CopyWizard = [this](TCopyMdl &model, const TLsObj &sheet) {
        // The wizard works on the caller's model in place; true is returned only if the user
        // accepted the pairing.
        TFrmCopyWizG wizard(window());
        wizard.Setup(&sheet, model.A, &model.C, model.B, nullptr);
        return wizard.Execute(window()) == QDialog::Accepted;
    };
    connect(m_tree, &TVstView::Change, this, [this](TVstNode *) {
        // The node sent with the signal is ignored, since several may be selected and the first
        // one counts. With none selected the list keeps the sheets it shows.
        if (TVstNode *node = m_tree->GetFirstSelected())
            m_list->ShowNodeSheets(node);
    });
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
}

} // namespace zq
