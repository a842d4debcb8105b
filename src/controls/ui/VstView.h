#pragma once
// The tree view of the windows: a node tree shown by the toolkit's tree view through its own item
// model. Besides the tree's operations it keeps the selection rules of the program's trees: a
// press on a node of a multiple selection keeps the selection until the button is released
// (or the selection is dragged), an always-select mode keeps clicks on empty space from changing
// the selection, a selection across levels is cut back to the focused node, and images of
// selected nodes are drawn unblended (only ghosted nodes are).
#include "controls/VstModel.h"
#include "controls/VstTree.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QMouseEvent;

namespace zq {

class TVstItemDelegate;

// Where a point of the view lies relative to a node.
enum class TVstHitPosition {
    Nowhere,    // below the last node
    Indent,     // left of the node's button
    Button,     // on the expand button
    StateImage, // on the state image
    Image,      // on the normal image
    Label,      // on the caption
    Right,      // on the node's row, right of the caption
};

struct TVstHitInfo
{
    TVstNode *Node = nullptr;
    TVstHitPosition Position = TVstHitPosition::Nowhere;
};

class TVstView : public QTreeView, public TVstTree, private IVstTreeObserver
{
    Q_OBJECT
public:
    explicit TVstView(QWidget *parent = nullptr);
    ~TVstView() override;

    TVstModel &Model() const { return *m_model; }

    // ---- images: the window's image lists; a node's indexes point into them
    void SetImages(const QList<QIcon> &images);
    void SetStateImages(const QList<QIcon> &images);
    QIcon Image(int index) const { return m_images.value(index); }
    QIcon StateImage(int index) const { return m_stateImages.value(index); }
    // Ghosted nodes are drawn blended while this is on (default), and only while the view has
    // the focus unless ghosted-if-unfocused is on too.
    void SetUseBlendedImages(bool on);
    bool UseBlendedImages() const { return m_useBlendedImages; }
    void SetGhostedIfUnfocused(bool on);
    bool GhostedIfUnfocused() const { return m_ghostedIfUnfocused; }
    // Whether a node's image is drawn blended now.
    bool DrawsBlended(const TVstNode *node) const;
    // The size each image is drawn at.
    QSize ImageSize() const;

    // ---- options
    void SetMultiSelect(bool on) override;
    // Clicks that hit no node (nor its button) leave the selection as it is.
    bool AlwaysSelect() const { return m_alwaysSelect; }
    void SetAlwaysSelect(bool on) { m_alwaysSelect = on; }

    // ---- the view's nodes
    QModelIndex TreeNodeOf(const TVstNode *node) const { return m_model->IndexOf(node); }
    TVstNode *NodeOf(const QModelIndex &index) const { return TVstModel::NodeOf(index); }
    TVstData DataOf(const QModelIndex &index) const;

    // ---- hit tests (points in viewport coordinates)
    TVstHitInfo GetHitTestInfoAt(const QPoint &point) const;
    static bool IsHitOnItem(const TVstHitInfo &hit);
    static bool IsHitOnButton(const TVstHitInfo &hit);
    static bool IsHitRightOfItem(const TVstHitInfo &hit);
    // The node a drag would drop on; with dmBelow the node after it in pre-order.
    TVstNode *GetDropTarget(TDropMode mode) const;

    // ---- dragging the selected nodes inside the view
    // A drag starts only when DragAllowed (if set) agrees. Its data name this view, so drops
    // from other views or programs are ignored. While a drag of the view's own passes over a
    // node, DragOver (if set) accepts or refuses; an accepted drop runs DragDrop once the drag
    // has ended (Copy: Ctrl was held), so the drop may ask questions.
    // Paints over a node's cell once it is drawn (a mark beside its images, say).
    std::function<void(QPainter &painter, const QRect &cell, const TVstNode &node)> CellPainted;
    std::function<bool()> DragAllowed;
    std::function<bool(TVstNode *target, TDropMode mode)> DragOver;
    std::function<void(TVstNode *target, TDropMode mode, bool copy)> DragDrop;
    // The data of a drag of this view's selection.
    QMimeData *NodeDragData() const;
    // Where the pointer of the drag now is: the node under it and the mode (above, on or below).
    TDropMode DropMode() const { return m_dropMode; }
    TVstNode *DropTargetNode() const { return m_dropTarget; }
    // The drop mark's colour: a line above or below the target, a frame round it for a drop on it.
    QColor DropMarkColor() const { return m_dropMarkColor; }
    void SetDropMarkColor(const QColor &color);
    // Whether a drop mark is drawn now (a line is drawn even when refused, a frame only when
    // accepted).
    bool DropMarkShown() const;

    // ---- the change event
    // Change is sent ChangeDelay milliseconds after the last selection change (at once for 0).
    int ChangeDelay() const { return m_changeDelay; }
    void SetChangeDelay(int ms) { m_changeDelay = ms; }
    // False switches the change event off (keeping the first switched-off state to come back
    // to); true brings the kept state back.
    void EnableOnChange(bool on);

Q_SIGNALS:
    // The selection changed; Node is the node concerned (nullptr for several or none).
    void Change(zq::TVstNode *node);
    void Collapsed(zq::TVstNode *node);
    // The user expanded a node (its children may be loaded now).
    void Expanded(zq::TVstNode *node);
    // A node is about to be freed.
    void FreeNode(zq::TVstNode *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    void DoChange(TVstNode *node) override;
    void DoCollapsed(TVstNode *node) override;
    void DoFreeNode(TVstNode *node) override;

private:
    // The tree's own changes reach the toolkit's view here.
    void NodesRemoved() override;
    void NodeMoved() override;
    void TreeReset() override;
    void SelectionChanged(TVstNode *node) override;
    void FocusChanged(TVstNode *node) override;
    void ExpansionChanged(TVstNode *node) override;
    void VisibilityChanged(TVstNode *node) override;
    void ScrollTo(TVstNode *node) override;

    void SelectionChangedByView(const QItemSelection &selected, const QItemSelection &deselected);
    void ExpandedByUser(const QModelIndex &index, bool expanded);
    // Gives the toolkit's view every state the tree holds (after a reset).
    void ReapplyState();
    void SyncCurrent();
    void RunDeferredPress();
    void FireChange();

    TVstModel *m_model;
    TVstItemDelegate *m_delegate;
    QList<QIcon> m_images;
    QList<QIcon> m_stateImages;
    bool m_useBlendedImages = true;
    bool m_ghostedIfUnfocused = false;
    bool m_alwaysSelect = false;
    int m_syncing = 0; // the tree's changes being applied to the toolkit's view

    // The held-back press.
    bool m_mouseDownAccepted = false;
    bool m_clickDeferred = false;
    std::unique_ptr<QMouseEvent> m_deferredPress;
    QPoint m_downPoint;
    TVstHitInfo m_deferredHit;

    bool IsOwnDrag(const QDropEvent *event) const;
    TDropMode DropModeAt(const QPoint &point, TVstNode *node) const;
    void EndDragOver();
    void AutoExpandDropTarget();

    TVstNode *m_dropTarget = nullptr;
    TVstNode *m_pendingDrop = nullptr;
    TDropMode m_dropMode = dmNowhere;
    bool m_dropAccepted = false;
    QColor m_dropMarkColor;
    QByteArray m_dragToken;
    QTimer m_expandTimer;

    struct TSavedChange
    {
        bool Enabled;
        int Delay;
    };
    int m_changeDelay = 1;
    bool m_changeEnabled = true;
    std::optional<TSavedChange> m_savedChange;
    QTimer m_changeTimer;
    TVstNode *m_changedNode = nullptr;
};

} // namespace zq
