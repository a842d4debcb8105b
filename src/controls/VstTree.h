#pragma once
// A tree of node objects: each node carries a caption, images, a ghosted look and an application
// object, and the tree offers item-style navigation, insertion, moving, selection, focus,
// expansion and cached node lists in terms of these nodes. The tree view of the windows shows
// one (TVstView); TVstNodes keeps one with no window at all.
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace zq {

class TVstTree;

// Where a node goes relative to its target.
enum TVTNodeAttachMode {
    amNoWhere = 0,
    amInsertBefore = 1,
    amInsertAfter = 2,
    amAddChildFirst = 3,
    amAddChildLast = 4,
};

// Where a dragged object would drop relative to the drop target.
enum TDropMode { dmNowhere = 0, dmAbove = 1, dmOnNode = 2, dmBelow = 3 };

// The application object a node carries (not owned): any object pointer, read back only as its
// own type (a different type reads as nullptr).
class TVstData
{
public:
    TVstData() = default;
    template <class T> TVstData(T *object)
    {
        if (object)
            m_object = object;
    }
    template <class T> T *As() const
    {
        if (T *const *p = std::any_cast<T *>(&m_object))
            return *p;
        return nullptr;
    }
    bool IsEmpty() const { return !m_object.has_value(); }

private:
    std::any m_object;
};

class TVstNode
{
public:
    explicit TVstNode(TVstTree *view);
    TVstNode(const TVstNode &) = delete;
    TVstNode &operator=(const TVstNode &) = delete;
    ~TVstNode();

    TVstTree *View() const { return m_view; }

    // Caption ("Node" for a new node), images (-1: none; a selected image of -1 means the normal
    // image) and the ghosted (cut) look; each change repaints the node.
    const QString &Text() const { return m_text; }
    void SetText(const QString &text);
    bool Ghosted() const { return m_ghosted; }
    void SetGhosted(bool ghosted);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int StateIndex() const { return m_stateIndex; }
    void SetStateIndex(int index);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);

    const TVstData &Data() const { return m_data; }
    template <class T> T *DataAs() const { return m_data.As<T>(); }
    void SetData(TVstData data) { m_data = std::move(data); }

    bool GetSelected() const { return m_selected; }
    bool Expanded() const { return m_expanded; }
    // The node's own visible flag (a hidden node and its subtree are not shown).
    bool Visible() const { return m_visible; }
    // Shows the expand button before the children exist: trees that load a level per expansion
    // set it on nodes whose children are still to come.
    bool HasChildrenHint() const { return m_childrenHint; }
    void SetHasChildrenHint(bool hint);

    // Position among its siblings, from 0.
    int GetIndex() const { return m_index; }
    // Ancestors below the hidden root: 0 for a top-level node.
    int GetLevel() const;
    int ChildCount() const { return int(m_children.size()); }
    TVstNode *Child(int index) const;

    // Neighbours; nullptr when there is none (the parent of a top-level node is nullptr).
    TVstNode *GetParent() const;
    TVstNode *GetFirstChild() const;
    TVstNode *GetLastChild() const;
    TVstNode *GetNextSibling() const;
    TVstNode *GetPrevSibling() const;
    // Depth-first pre-order over every node, expanded or not.
    TVstNode *GetNext() const;
    TVstNode *GetPrev() const;
    // The first node after this node's subtree.
    TVstNode *GetNextBranch() const;
    // The next selected node in tree order.
    TVstNode *GetNextSelected() const;
    // Whether Ancestor lies above this node.
    bool HasAsParent(const TVstNode *ancestor) const;

    // Expands every collapsed ancestor and scrolls the node into view.
    void MakeVisible();
    // Deletes the node and its subtree; the node is freed.
    void Delete();
    // Moves the node (with its subtree) relative to Target; nullptr with amAddChildLast means
    // after the last top-level node. The ghosted look ends. False when nothing moved (the target
    // lies inside the node, or the mode is amNoWhere).
    bool MoveTo(TVstNode *target, TVTNodeAttachMode mode);
    void Expand(bool recursive = false);
    void Collapse(bool recursive = false);

private:
    friend class TVstTree;
    void Repaint();

    TVstTree *m_view;
    TVstNode *m_parent = nullptr;
    std::vector<std::unique_ptr<TVstNode>> m_children;
    int m_index = 0;
    QString m_text;
    int m_imageIndex = -1;
    int m_stateIndex = -1;
    int m_selectedIndex = -1;
    TVstData m_data;
    bool m_ghosted = false;
    bool m_selected = false;
    bool m_expanded = false;
    bool m_visible = true;
    bool m_childrenHint = false;
};

// What a view of the tree is told; a view answers only what it shows. Parents are nullptr for
// the top level; structural changes come in pairs around the change itself.
class IVstTreeObserver
{
public:
    virtual ~IVstTreeObserver() = default;
    // Children First..Last of Parent are about to be inserted / removed.
    virtual void NodesInserting(TVstNode *parent, int first, int last)
    {
        (void)parent;
        (void)first;
        (void)last;
    }
    virtual void NodesInserted() {}
    virtual void NodesRemoving(TVstNode *parent, int first, int last)
    {
        (void)parent;
        (void)first;
        (void)last;
    }
    virtual void NodesRemoved() {}
    // Node is about to become child Row (counted before the move) of NewParent.
    virtual void NodeMoving(TVstNode *node, TVstNode *newParent, int row)
    {
        (void)node;
        (void)newParent;
        (void)row;
    }
    virtual void NodeMoved() {}
    // Every node is about to go, or the changes of an update bracket come all at once.
    virtual void TreeResetting() {}
    virtual void TreeReset() {}
    // Caption, images or look of a node changed.
    virtual void NodeChanged(TVstNode *node) { (void)node; }
    // State changes made through the tree (not those the view reported itself).
    virtual void SelectionChanged(TVstNode *node) { (void)node; }
    virtual void FocusChanged(TVstNode *node) { (void)node; }
    virtual void ExpansionChanged(TVstNode *node) { (void)node; }
    virtual void VisibilityChanged(TVstNode *node) { (void)node; }
    virtual void ScrollTo(TVstNode *node) { (void)node; }
    // A node leaves the tree and is about to be freed (each node of a removed subtree).
    virtual void NodeFreeing(TVstNode *node) { (void)node; }
};

class TVstTree
{
public:
    TVstTree();
    TVstTree(const TVstTree &) = delete;
    TVstTree &operator=(const TVstTree &) = delete;
    virtual ~TVstTree();

    // ---- options
    bool MultiSelect() const { return m_multiSelect; }
    virtual void SetMultiSelect(bool on);
    // With multiple selection: a selection across levels is cut back to the focused node.
    bool LevelSelectConstraint() const { return m_levelSelectConstraint; }
    void SetLevelSelectConstraint(bool on) { m_levelSelectConstraint = on; }

    void AddObserver(IVstTreeObserver *observer);
    void RemoveObserver(IVstTreeObserver *observer);

    // ---- counts and cached lists (rebuilt only after a change)
    int GetTotalCount() const { return m_count; }
    int TopCount() const { return m_root->ChildCount(); }
    TVstNode *TopNode(int index) const { return m_root->Child(index); }
    // Every node in depth-first pre-order.
    const std::vector<TVstNode *> &GetAllItems();
    // The selected nodes in tree order.
    const std::vector<TVstNode *> &GetSelectedItems();
    int GetSelectedCount() { return int(GetSelectedItems().size()); }

    // ---- navigation
    // First node, or the first node shown (own flag visible, ancestors visible and expanded).
    TVstNode *GetFirst(bool visibleOnly = false) const;
    // Last node in pre-order (the deepest last), or the last node shown.
    TVstNode *GetLast(bool visibleOnly = false) const;
    TVstNode *GetFirstSelected() const;
    TVstNode *GetFocused() const { return m_focused; }
    // The node to go to when the selection is removed: the next visible unselected sibling,
    // else the previous one, else the visible parent, else the first visible unselected
    // top-level node; for nullptr only the last rule.
    TVstNode *GetNeighbour(TVstNode *node) const;
    // Whether the node is shown: its own flag and that of every ancestor, ancestors expanded.
    bool IsFullyVisible(const TVstNode *node) const;

    // ---- selection and focus
    bool IsSelected(const TVstNode *node) const { return node && node->m_selected; }
    // Without multiple selection, selecting a node deselects the others. Nullptr changes
    // nothing but the focus, which it clears.
    void SetSelected(TVstNode *node, bool selected);
    void SetFocused(TVstNode *node);
    // Clears the selection unless Extend, selects the nodes in order and, with Focus, focuses the
    // first (nobody for none).
    void SelectNodes(std::span<TVstNode *const> nodes, bool focus, bool extend);
    void SelectNodes(std::initializer_list<TVstNode *> nodes, bool focus, bool extend)
    {
        SelectNodes(std::span<TVstNode *const>(nodes.begin(), nodes.size()), focus, extend);
    }
    // Clears the selection and the focus.
    void ClearSelected();

    // ---- building
    // A new node relative to Target (nullptr: the hidden root, where before and after mean
    // first and last child) with its caption and object; nullptr for amNoWhere.
    TVstNode *InsertNode(TVstNode *target, const QString &caption, TVTNodeAttachMode mode,
                         TVstData data = {});
    TVstNode *AddChildText(TVstNode *parent, const QString &caption);
    TVstNode *InsertText(TVstNode *sibling, const QString &caption);
    TVstNode *AddChild(TVstNode *parent, const QString &caption, TVstData data);
    // Every node goes.
    void Clear();
    // Changes made between BeginUpdate and EndUpdate reach a view all at once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }
    // Nodes are being inserted, removed or moved, or an update bracket is open.
    bool StructureChanging() const { return m_changing > 0 || m_updateCount > 0; }

    // ---- walking
    // Visits Node and its subtree in pre-order (nullptr: every node); with ChildNodesOnly the node
    // itself is left out. The visitor stops the walk by setting Abort.
    void IterateSubtree(TVstNode *node, bool childNodesOnly,
                        const std::function<void(TVstNode &node, bool &abort)> &visit);

    // ---- expansion and visibility
    // With Recursive, first every child (for nullptr every top-level node), then Node itself.
    void Expand(TVstNode *node, bool recursive);
    void Collapse(TVstNode *node, bool recursive);
    void SetExpanded(TVstNode *node, bool expanded);
    void SetVisible(TVstNode *node, bool visible);
    // Whether Node and every node below it have their visible flag (every node for nullptr).
    bool AllVisible(TVstNode *node) const;
    void MakeVisible(TVstNode *node);

protected:
    // What a view reports of the user's own doing: stored without telling the view back.
    void SelectedByView(TVstNode *node, bool selected);
    void FocusedByView(TVstNode *node);
    void ExpandedByView(TVstNode *node, bool expanded);
    // The selection changed (the view's change event).
    virtual void DoChange(TVstNode *node) { (void)node; }
    // A node collapsed: when the focused node is no longer shown, the collapsed node takes the
    // selection and the focus.
    virtual void DoCollapsed(TVstNode *node);
    // A node is about to be freed.
    virtual void DoFreeNode(TVstNode *node) { (void)node; }
    TVstNode *Root() const { return m_root.get(); }

private:
    friend class TVstNode;
    TVstNode *ParentFor(TVstNode *node) const; // nullptr for the hidden root
    void Attach(std::unique_ptr<TVstNode> node, TVstNode *parent, int row);
    std::unique_ptr<TVstNode> Detach(TVstNode *node);
    void DeleteNode(TVstNode *node);
    bool MoveNode(TVstNode *node, TVstNode *target, TVTNodeAttachMode mode);
    void NodeChanged(TVstNode *node);
    void StructureChanged();
    void SetSelectedFlag(TVstNode *node, bool selected, bool tellViews);
    void ClearSelectionFlags(bool tellViews);
    // Drops the selection, focus and count of a subtree that leaves the tree.
    void ForgetSubtree(TVstNode *top);
    template <class F> void Tell(F &&f)
    {
        for (IVstTreeObserver *o : m_observers)
            f(*o);
    }

    std::unique_ptr<TVstNode> m_root;
    std::vector<IVstTreeObserver *> m_observers;
    std::vector<TVstNode *> m_allItems;
    std::vector<TVstNode *> m_selectedItems;
    TVstNode *m_focused = nullptr;
    int m_count = 0;
    int m_selectedCount = 0;
    int m_updateCount = 0;
    int m_changing = 0;
    bool m_allStale = true;
    bool m_selectedStale = true;
    bool m_multiSelect = false;
    bool m_levelSelectConstraint = false;
};

} // namespace zq
