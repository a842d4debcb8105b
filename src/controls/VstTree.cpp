/*
 * Keeps an ordered tree of nodes under a hidden root, together with their selection, focus,
 * expansion and visibility, and tells observers of changes. Each node is owned by its parent's
 * child vector and knows its parent and row, so sibling steps are plain index lookups. Structural
 * edits announce themselves before the vectors change and again afterwards, and they mark the
 * cached node lists stale in between. Between BeginUpdate and EndUpdate these messages are
 * withheld, and observers get one reset around the whole batch.
 */
#include "controls/VstTree.h"

#include <algorithm>

namespace zq {

namespace {
// Marks the time in which nodes come, go or move, views' notifications included.
struct TChanging
{
    // This is a count and not a flag, so when one guarded change runs inside another the mark
    // lasts until the outermost ends.
    explicit TChanging(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~TChanging() { --m_count; }
    int &m_count;
};
} // namespace

// ---------------------------------------------------------------- TVstNode

TVstNode::TVstNode(TVstTree *view)
    : m_view(view)
    , m_text(QStringLiteral("Node"))
{
}

TVstNode::~TVstNode() = default;

void TVstNode::Repaint()
{
    if (m_view)
        m_view->NodeChanged(this);
}

void TVstNode::SetText(const QString &text)
{
    m_text = text;
    Repaint();
}

void TVstNode::SetGhosted(bool ghosted)
{
    m_ghosted = ghosted;
    Repaint();
}

void TVstNode::SetHasChildrenHint(bool hint)
{
    if (m_childrenHint == hint)
        return;
    m_childrenHint = hint;
    Repaint();
}

void TVstNode::SetImageIndex(int index)
{
    m_imageIndex = index;
    Repaint();
}

void TVstNode::SetStateIndex(int index)
{
    m_stateIndex = index;
    Repaint();
}

void TVstNode::SetSelectedIndex(int index)
{
    m_selectedIndex = index;
    Repaint();
}

int TVstNode::GetLevel() const
{
    // The hidden root costs one step, which the start at -1 makes up for: a top-level node has
    // level 0 and its child level 1. A detached node has -1.
    int level = -1;
    for (const TVstNode *n = m_parent; n; n = n->m_parent)
        ++level;
    return level;
}

TVstNode *TVstNode::Child(int index) const
{
    return index >= 0 && index < ChildCount() ? m_children[size_t(index)].get() : nullptr;
}

TVstNode *TVstNode::GetParent() const
{
    // The hidden root has no parent of its own.
    return m_parent && m_parent->m_parent ? m_parent : nullptr;
}

TVstNode *TVstNode::GetFirstChild() const
{
    return Child(0);
}

TVstNode *TVstNode::GetLastChild() const
{
    return Child(ChildCount() - 1);
}

TVstNode *TVstNode::GetNextSibling() const
{
    // Past the last sibling, Child is asked for an index out of range and returns nullptr;
    // GetPrevSibling relies on the same at -1.
    return m_parent ? m_parent->Child(m_index + 1) : nullptr;
}

TVstNode *TVstNode::GetPrevSibling() const
{
    return m_parent ? m_parent->Child(m_index - 1) : nullptr;
}

TVstNode *TVstNode::GetNext() const
{
    // Pre-order step: into the first child if there is one, otherwise to whatever follows the
    // branch.
    if (TVstNode *child = GetFirstChild())
        return child;
    return GetNextBranch();
}

TVstNode *TVstNode::GetPrev() const
{
    TVstNode *prev = GetPrevSibling();
    if (!prev)
        return GetParent();
    // The pre-order predecessor is the deepest last descendant of the previous sibling, so this
    // undoes GetNext. Without a previous sibling it is the parent.
    while (TVstNode *last = prev->GetLastChild())
        prev = last;
    return prev;
}

TVstNode *TVstNode::GetNextBranch() const
{
    // Climbs until some ancestor has a next sibling. GetParent ends the climb below the hidden
    // root, so the last branch gives nullptr.
    for (const TVstNode *n = this; n; n = n->GetParent())
        if (TVstNode *sibling = n->GetNextSibling())
            return sibling;
    return nullptr;
}

TVstNode *TVstNode::GetNextSelected() const
{
    for (TVstNode *n = GetNext(); n; n = n->GetNext())
        if (n->m_selected)
            return n;
    return nullptr;
}

bool TVstNode::HasAsParent(const TVstNode *ancestor) const
{
    if (!ancestor)
        return false;
    // Follows the raw parent links, so the hidden root counts as an ancestor of every attached
    // node, unlike with GetParent.
    for (const TVstNode *n = m_parent; n; n = n->m_parent)
        if (n == ancestor)
            return true;
    return false;
}

void TVstNode::MakeVisible()
{
    m_view->MakeVisible(this);
}

void TVstNode::Delete()
{
    m_view->DeleteNode(this);
}

bool TVstNode::MoveTo(TVstNode *target, TVTNodeAttachMode mode)
{
    return m_view->MoveNode(this, target, mode);
}

void TVstNode::Expand(bool recursive)
{
    m_view->Expand(this, recursive);
}

void TVstNode::Collapse(bool recursive)
{
    m_view->Collapse(this, recursive);
}

// ---------------------------------------------------------------- TVstTree

TVstTree::TVstTree()
    : m_root(std::make_unique<TVstNode>(this))
{
    // The root counts as open, or GetLast would find nothing when asked for visible nodes only.
    m_root->m_expanded = true;
}

TVstTree::~TVstTree() = default;

void TVstTree::SetMultiSelect(bool on)
{
    m_multiSelect = on;
}

void TVstTree::AddObserver(IVstTreeObserver *observer)
{
    m_observers.push_back(observer);
}

void TVstTree::RemoveObserver(IVstTreeObserver *observer)
{
    std::erase(m_observers, observer);
}

const std::vector<TVstNode *> &TVstTree::GetAllItems()
{
    // The list is rebuilt at the first request after a structural change. Callers hold a reference
    // to the cache itself, so its contents may change under them at a later call.
    if (m_allStale) {
        m_allItems.clear();
        m_allItems.reserve(size_t(m_count));
        for (TVstNode *n = GetFirst(); n; n = n->GetNext())
            m_allItems.push_back(n);
        m_allStale = false;
    }
    return m_allItems;
}

const std::vector<TVstNode *> &TVstTree::GetSelectedItems()
{
    if (m_selectedStale) {
        m_selectedItems.clear();
        for (TVstNode *n = GetFirstSelected(); n; n = n->GetNextSelected())
            m_selectedItems.push_back(n);
        m_selectedStale = false;
    }
    return m_selectedItems;
}

TVstNode *TVstTree::GetFirst(bool visibleOnly) const
{
    // Only top-level nodes are candidates, since a node below a hidden one is not shown either.
    for (int i = 0; i < TopCount(); ++i)
        if (!visibleOnly || TopNode(i)->m_visible)
            return TopNode(i);
    return nullptr;
}

TVstNode *TVstTree::GetLast(bool visibleOnly) const
{
    TVstNode *last = nullptr;
    // Goes down one level per round, each time into the last child that qualifies, and stops where
    // there is none. With visibleOnly a closed node ends the descent, so its children are not
    // considered.
    for (TVstNode *parent = m_root.get(); parent;) {
        TVstNode *child = nullptr;
        if (!visibleOnly || parent->m_expanded)
            for (int i = parent->ChildCount() - 1; i >= 0 && !child; --i)
                if (!visibleOnly || parent->Child(i)->m_visible)
                    child = parent->Child(i);
        if (child)
            last = child;
        parent = child;
    }
    return last;
}

TVstNode *TVstTree::GetFirstSelected() const
{
    // The kept count spares a walk over the whole tree when nothing is selected.
    if (m_selectedCount == 0)
        return nullptr;
    for (TVstNode *n = GetFirst(); n; n = n->GetNext())
        if (n->m_selected)
            return n;
    return nullptr;
}

TVstNode *TVstTree::GetNeighbour(TVstNode *node) const
{
    // Selected nodes are passed over among the siblings and the top-level nodes, so the result
    // lies outside the selection there. The search goes to later siblings, then earlier ones, then
    // the parent, which need only be visible, and at last the top level.
    const auto usable = [](const TVstNode *n) { return n->m_visible && !n->m_selected; };
    if (node) {
        for (TVstNode *n = node->GetNextSibling(); n; n = n->GetNextSibling())
            if (usable(n))
                return n;
        for (TVstNode *n = node->GetPrevSibling(); n; n = n->GetPrevSibling())
            if (usable(n))
                return n;
        if (TVstNode *parent = node->GetParent(); parent && parent->m_visible)
            return parent;
    }
    for (TVstNode *n = GetFirst(true); n; n = n->GetNextSibling())
        if (usable(n))
            return n;
    return nullptr;
}

bool TVstTree::IsFullyVisible(const TVstNode *node) const
{
    if (!node || !node->m_visible)
        return false;
    // Only the ancestors have to be open; whether the node itself is expanded does not matter.
    for (const TVstNode *p = node->GetParent(); p; p = p->GetParent())
        if (!p->m_visible || !p->m_expanded)
            return false;
    return true;
}

void TVstTree::SetSelectedFlag(TVstNode *node, bool selected, bool tellViews)
{
    if (node->m_selected == selected)
        return;
    node->m_selected = selected;
    // The count moves with the flag, and the early return above keeps a repeated call from
    // counting a node twice.
    m_selectedCount += selected ? 1 : -1;
    m_selectedStale = true;
    if (tellViews && m_updateCount == 0)
        Tell([node](IVstTreeObserver &o) { o.SelectionChanged(node); });
}

void TVstTree::ClearSelectionFlags(bool tellViews)
{
    if (m_selectedCount == 0)
        return;
    // A copy is needed here: each SetSelectedFlag call marks the cache stale, and an observer
    // asking for the selection would rebuild the vector during the loop.
    const std::vector<TVstNode *> selected = GetSelectedItems();
    for (TVstNode *n : selected)
        SetSelectedFlag(n, false, tellViews);
}

void TVstTree::SetSelected(TVstNode *node, bool selected)
{
    // A null node takes away the focus but leaves the selection as it is.
    if (!node) {
        SetFocused(nullptr);
        return;
    }
    if (node->m_selected == selected)
        return;
    // In single selection the others are cleared before the new node is set. Deselecting a node
    // leaves the others alone.
    if (selected && !m_multiSelect)
        ClearSelectionFlags(true);
    SetSelectedFlag(node, selected, true);
    DoChange(node);
}

void TVstTree::SetFocused(TVstNode *node)
{
    if (m_focused == node)
        return;
    m_focused = node;
    if (m_updateCount == 0)
        Tell([node](IVstTreeObserver &o) { o.FocusChanged(node); });
}

void TVstTree::SelectNodes(std::span<TVstNode *const> nodes, bool focus, bool extend)
{
    const bool hadSelection = m_selectedCount > 0;
    if (!extend)
        ClearSelectionFlags(true);
    const bool multi = m_multiSelect;
    m_multiSelect = true; // the nodes given are selected together
    for (TVstNode *n : nodes)
        if (n)
            SetSelectedFlag(n, true, true);
    m_multiSelect = multi;
    if (focus)
        SetFocused(nodes.empty() ? nullptr : nodes.front());
    // DoChange runs once for the whole call, with the first node given, and not at all when
    // nothing was selected and nothing is given.
    if (hadSelection || !nodes.empty())
        DoChange(nodes.empty() ? nullptr : nodes.front());
}

void TVstTree::ClearSelected()
{
    const bool hadSelection = m_selectedCount > 0;
    ClearSelectionFlags(true);
    SetFocused(nullptr);
    if (hadSelection)
        DoChange(nullptr);
}

void TVstTree::SelectedByView(TVstNode *node, bool selected)
{
    if (node && node->m_selected != selected) {
        // The change comes from a view, so observers are not told of it again; DoChange still
        // runs.
        SetSelectedFlag(node, selected, false);
        DoChange(node);
    }
}

void TVstTree::FocusedByView(TVstNode *node)
{
    // Stored without a message, as the view that reports the focus has already moved it.
    m_focused = node;
}

void TVstTree::ExpandedByView(TVstNode *node, bool expanded)
{
    if (!node || node->m_expanded == expanded)
        return;
    node->m_expanded = expanded;
    if (!expanded)
        DoCollapsed(node);
}

void TVstTree::DoCollapsed(TVstNode *node)
{
    // A collapse can hide the focused node. With A open above B and B focused, closing A selects
    // and focuses A. A focused node that is still fully visible keeps the focus.
    if (!m_focused || IsFullyVisible(m_focused))
        return;
    SetSelected(node, true);
    SetFocused(node);
}

TVstNode *TVstTree::ParentFor(TVstNode *node) const
{
    // Observers never see the hidden root as a parent; nullptr stands for the top level.
    return node == m_root.get() ? nullptr : node;
}

void TVstTree::StructureChanged()
{
    m_allStale = true;
    // The selection list is kept in tree order, so a move makes it stale even when no flag
    // changes.
    m_selectedStale = true;
}

void TVstTree::NodeChanged(TVstNode *node)
{
    if (node == m_root.get() || node->m_parent == nullptr)
        return; // not in the tree yet
    if (m_updateCount == 0)
        Tell([node](IVstTreeObserver &o) { o.NodeChanged(node); });
}

void TVstTree::BeginUpdate()
{
    // Updates nest: two BeginUpdate calls send one TreeResetting, and only the second EndUpdate
    // sends TreeReset.
    if (m_updateCount++ == 0)
        Tell([](IVstTreeObserver &o) { o.TreeResetting(); });
}

void TVstTree::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count cannot fall below zero.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0) {
        TChanging changing(m_changing);
        Tell([](IVstTreeObserver &o) { o.TreeReset(); });
    }
}

void TVstTree::Attach(std::unique_ptr<TVstNode> node, TVstNode *parent, int row)
{
    TChanging changing(m_changing);
    TVstNode *raw = node.get();
    const bool tell = m_updateCount == 0;
    // This must come before the insertion, because an item model has to announce new rows while
    // its row count is still the old one.
    if (tell)
        Tell([&](IVstTreeObserver &o) { o.NodesInserting(ParentFor(parent), row, row); });
    raw->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + row, std::move(node));
    // The nodes from the new row onwards have shifted by one. Sibling steps and model indexes
    // depend on m_index matching the position in the vector.
    for (int i = row; i < parent->ChildCount(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    StructureChanged();
    if (tell)
        Tell([](IVstTreeObserver &o) { o.NodesInserted(); });
}

std::unique_ptr<TVstNode> TVstTree::Detach(TVstNode *node)
{
    TVstNode *parent = node->m_parent;
    const int row = node->m_index;
    // The pointer is moved out before the slot is erased, so the node survives and the caller
    // becomes its owner.
    std::unique_ptr<TVstNode> owned = std::move(parent->m_children[size_t(row)]);
    parent->m_children.erase(parent->m_children.begin() + row);
    for (int i = row; i < parent->ChildCount(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    // Without a parent the node counts as outside the tree, and NodeChanged stays silent for it.
    node->m_parent = nullptr;
    StructureChanged();
    return owned;
}

TVstNode *TVstTree::InsertNode(TVstNode *target, const QString &caption, TVTNodeAttachMode mode,
                               TVstData data)
{
    // A null target means the hidden root, so inserting before or after it gives the first or last
    // top-level place.
    if (!target)
        target = m_root.get();
    TVstNode *parent = nullptr;
    int row = 0;
    switch (mode) {
    case amNoWhere:
        return nullptr;
    case amInsertBefore:
    case amInsertAfter:
        if (target == m_root.get()) {
            parent = target;
            row = mode == amInsertBefore ? 0 : target->ChildCount();
        } else {
            parent = target->m_parent;
            // For a target at index 2, inserting before gives row 2, which pushes the target to 3,
            // and inserting after gives row 3.
            row = target->m_index + (mode == amInsertAfter ? 1 : 0);
        }
        break;
    case amAddChildFirst:
        parent = target;
        row = 0;
        break;
    case amAddChildLast:
        parent = target;
        row = target->ChildCount();
        break;
    }
    auto node = std::make_unique<TVstNode>(this);
    // Text and data are set directly before Attach, so observers told of the new row find the node
    // already filled.
    node->m_text = caption;
    node->m_data = std::move(data);
    TVstNode *raw = node.get();
    Attach(std::move(node), parent, row);
    ++m_count;
    return raw;
}

TVstNode *TVstTree::AddChildText(TVstNode *parent, const QString &caption)
{
    return InsertNode(parent, caption, amAddChildLast);
}

TVstNode *TVstTree::InsertText(TVstNode *sibling, const QString &caption)
{
    return InsertNode(sibling, caption, amInsertBefore);
}

TVstNode *TVstTree::AddChild(TVstNode *parent, const QString &caption, TVstData data)
{
    return InsertNode(parent, caption, amAddChildLast, std::move(data));
}

void TVstTree::ForgetSubtree(TVstNode *top)
{
    // Visits the subtree in pre-order while its nodes are still alive. Children are pushed only
    // after their parent's callbacks, and the caller frees the memory afterwards.
    std::vector<TVstNode *> stack{top};
    while (!stack.empty()) {
        TVstNode *n = stack.back();
        stack.pop_back();
        // The flag is cleared silently, because the views lose the row anyway; the count still has
        // to follow.
        if (n->m_selected)
            SetSelectedFlag(n, false, false);
        if (m_focused == n)
            m_focused = nullptr;
        --m_count;
        DoFreeNode(n);
        // Sent even during an update, unlike the other messages, so that an observer keeping node
        // pointers can drop them before they dangle.
        Tell([n](IVstTreeObserver &o) { o.NodeFreeing(n); });
        for (int i = n->ChildCount() - 1; i >= 0; --i)
            stack.push_back(n->Child(i));
    }
}

void TVstTree::DeleteNode(TVstNode *node)
{
    TChanging changing(m_changing);
    if (!node || node == m_root.get() || node->m_view != this || !node->m_parent)
        return;
    const bool tell = m_updateCount == 0;
    TVstNode *parent = node->m_parent;
    const int row = node->m_index;
    // Records whether anything in the tree was selected, not this node alone. DoChange then runs
    // only if the removal took the last selected node.
    const bool wasSelected = m_selectedCount > 0;
    if (tell)
        Tell([&](IVstTreeObserver &o) { o.NodesRemoving(ParentFor(parent), row, row); });
    std::unique_ptr<TVstNode> owned = Detach(node);
    ForgetSubtree(owned.get());
    if (tell)
        Tell([](IVstTreeObserver &o) { o.NodesRemoved(); });
    // The nodes are freed only after NodesRemoved, so their addresses stay valid while observers
    // finish the removal.
    owned.reset();
    if (wasSelected && m_selectedCount == 0)
        DoChange(nullptr);
}

bool TVstTree::MoveNode(TVstNode *node, TVstNode *target, TVTNodeAttachMode mode)
{
    TChanging changing(m_changing);
    if (!node || node == m_root.get() || !node->m_parent || mode == amNoWhere)
        return false;
    if (!target && mode == amAddChildLast) {
        // After the last top-level node, never after the deep last node.
        target = m_root->GetLastChild();
        mode = amInsertAfter;
        if (!target)
            return false;
    }
    if (!target)
        target = m_root.get();
    // A node cannot go into itself or its own subtree, as that would cut the branch off from the
    // root. Placing it before or after itself is let through and ends as a move to the same place.
    if (target == node || target->HasAsParent(node)) {
        if (!(target == node && (mode == amInsertBefore || mode == amInsertAfter)))
            return false;
    }
    TVstNode *parent = nullptr;
    int row = 0; // counted before the move
    if ((mode == amInsertBefore || mode == amInsertAfter) && target != m_root.get()) {
        parent = target->m_parent;
        row = target->m_index + (mode == amInsertAfter ? 1 : 0);
    } else {
        parent = target;
        row = mode == amAddChildFirst || mode == amInsertBefore ? 0 : target->ChildCount();
    }
    node->m_ghosted = false;
    // Both rows mean the present place: for a node at index 2, row 2 is before itself and row 3
    // right behind itself. The move is then only a repaint and still counts as done.
    const bool same =
        parent == node->m_parent && (row == node->m_index || row == node->m_index + 1);
    if (same) {
        NodeChanged(node);
        return true;
    }
    const bool tell = m_updateCount == 0;
    if (tell)
        Tell([&](IVstTreeObserver &o) { o.NodeMoving(node, ParentFor(parent), row); });
    const int from = node->m_index;
    // Saved now because Detach clears the node's parent, which the row correction below compares.
    const TVstNode *oldParent = node->m_parent;
    std::unique_ptr<TVstNode> owned = Detach(node);
    // Taking the node out shifts its later siblings up. Moving index 1 behind index 3 gives row 4
    // before the move and 3 after it.
    if (parent == oldParent && row > from)
        --row;
    parent->m_children.insert(parent->m_children.begin() + row, std::move(owned));
    node->m_parent = parent;
    for (int i = row; i < parent->ChildCount(); ++i)
        parent->m_children[size_t(i)]->m_index = i;
    StructureChanged();
    if (tell)
        Tell([](IVstTreeObserver &o) { o.NodeMoved(); });
    NodeChanged(node);
    return true;
}

void TVstTree::Clear()
{
    TChanging changing(m_changing);
    if (m_count == 0)
        return;
    const bool hadSelection = m_selectedCount > 0;
    const bool tell = m_updateCount == 0;
    if (tell)
        Tell([](IVstTreeObserver &o) { o.TreeResetting(); });
    // The nodes are taken out first, so the tree is already empty for any callback that looks at
    // it while they are being forgotten.
    std::vector<std::unique_ptr<TVstNode>> nodes = std::move(m_root->m_children);
    m_root->m_children.clear();
    for (auto &top : nodes) {
        top->m_parent = nullptr;
        ForgetSubtree(top.get());
    }
    StructureChanged();
    if (tell)
        Tell([](IVstTreeObserver &o) { o.TreeReset(); });
    // Freed after TreeReset, when the views have let go of their old indexes.
    nodes.clear();
    if (hadSelection)
        DoChange(nullptr);
}

void TVstTree::IterateSubtree(TVstNode *node, bool childNodesOnly,
                              const std::function<void(TVstNode &node, bool &abort)> &visit)
{
    TVstNode *start = node ? node : m_root.get();
    // The hidden root is never passed to the visitor, so a null node walks the whole tree from its
    // top-level nodes.
    const bool skipStart = childNodesOnly || start == m_root.get();
    std::vector<TVstNode *> stack{start};
    bool abort = false;
    while (!stack.empty() && !abort) {
        TVstNode *n = stack.back();
        stack.pop_back();
        if (n != start || !skipStart)
            visit(*n, abort);
        // Children are read after the visit, so ones the visitor adds are walked too, and the
        // visitor must not delete the node it was given. Pushing them in reverse makes the first
        // child come off the stack first.
        for (int i = n->ChildCount() - 1; i >= 0; --i)
            stack.push_back(n->Child(i));
    }
}

void TVstTree::SetExpanded(TVstNode *node, bool expanded)
{
    // The hidden root is left alone, which keeps it open for good.
    if (!node || node == m_root.get() || node->m_expanded == expanded)
        return;
    node->m_expanded = expanded;
    if (m_updateCount == 0)
        Tell([node](IVstTreeObserver &o) { o.ExpansionChanged(node); });
    if (!expanded)
        DoCollapsed(node);
}

void TVstTree::Expand(TVstNode *node, bool recursive)
{
    if (recursive) {
        // A null node with Recursive covers the whole tree; the SetExpanded call at the end then
        // does nothing.
        TVstNode *parent = node ? node : m_root.get();
        for (int i = 0; i < parent->ChildCount(); ++i)
            Expand(parent->Child(i), true);
    }
    SetExpanded(node, true);
}

void TVstTree::Collapse(TVstNode *node, bool recursive)
{
    if (recursive) {
        TVstNode *parent = node ? node : m_root.get();
        // Children close before their parent, so a hidden focus climbs step by step. With A and B
        // open and C focused below B, it goes to B and then to A.
        for (int i = 0; i < parent->ChildCount(); ++i)
            Collapse(parent->Child(i), true);
    }
    SetExpanded(node, false);
}

void TVstTree::SetVisible(TVstNode *node, bool visible)
{
    if (!node || node == m_root.get() || node->m_visible == visible)
        return;
    node->m_visible = visible;
    if (m_updateCount == 0)
        Tell([node](IVstTreeObserver &o) { o.VisibilityChanged(node); });
}

bool TVstTree::AllVisible(TVstNode *node) const
{
    if (node && !node->m_visible)
        return false;
    const TVstNode *start = node ? node : m_root.get();
    // Checks the visible flags of the whole subtree, closed branches included, as expansion plays
    // no part. The order of the walk does not affect the answer.
    std::vector<const TVstNode *> stack{start};
    while (!stack.empty()) {
        const TVstNode *n = stack.back();
        stack.pop_back();
        if (n != m_root.get() && !n->m_visible)
            return false;
        for (int i = 0; i < n->ChildCount(); ++i)
            stack.push_back(n->Child(i));
    }
    return true;
}

void TVstTree::MakeVisible(TVstNode *node)
{
    if (!node)
        return;
    // Opens the ancestors only; the node's own expansion and its visible flag stay as they are.
    for (TVstNode *p = node->GetParent(); p; p = p->GetParent())
        SetExpanded(p, true);
    // During an update the ancestors are still opened, but no scroll request is sent, not even
    // later.
    if (m_updateCount == 0)
        Tell([node](IVstTreeObserver &o) { o.ScrollTo(node); });
}

} // namespace zq
