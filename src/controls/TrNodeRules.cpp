/*
 * Answers questions about branches of the work-breakdown tree and builds a reduced copy of it. The
 * level walk reads each node's tree record, while the copy descends from the first top-level node
 * and filters as it goes. Copied nodes share the source's data, so both trees refer to the same
 * records.
 */
#include "controls/TrNodeRules.h"

#include <QScopeGuard>
#include <functional>

namespace zq {

bool AllItemsChecked(TVstNode *node)
{
    return AllItemsCheckedIn(
        node, [](TVstNode *n) { return n->GetFirstChild(); },
        [](TVstNode *n) { return n->GetNextSibling(); }, [](TVstNode *n) { return GetTrObj(n); });
}

TVstNode *NextNodeSameOrHigherLevel(TVstNode *node)
{
    const TTrObj *record = GetTrObj(node);
    if (!record)
        return nullptr;
    // Nodes without a record are stepped over, so they never end the branch.
    for (TVstNode *n = node->GetNext(); n; n = n->GetNext())
        if (const TTrObj *r = GetTrObj(n); r && r->TrLvl <= record->TrLvl)
            return n;
    return nullptr;
}

void CopyPickedUpTree(const TVstTree &tree, TVstTree &target, TVstNode *node, bool below)
{
    target.BeginUpdate();
    // The guard closes the update on the early return for an empty source too.
    const auto done = qScopeGuard([&target] { target.EndUpdate(); });
    target.Clear();
    TVstNode *root = tree.TopCount() > 0 ? tree.TopNode(0) : nullptr;
    if (!root)
        return;
    const int nodeLevel = node ? node->GetLevel() : 0;
    // Whether Candidate lies on Node's chain of ancestors (or is Node).
    auto onBranch = [node](const TVstNode *candidate) {
        // Equal record numbers count as well as equal addresses.
        const TTrObj *record = GetTrObj(candidate);
        for (const TVstNode *up = node; up; up = up->GetParent())
            if (up == candidate || (record && GetTrObj(up) && GetTrObj(up)->TrNo == record->TrNo))
                return true;
        return false;
    };
    std::function<void(TVstNode *, TVstNode *)> copyChildren = [&](TVstNode *from, TVstNode *to) {
        for (int i = 0; i < from->ChildCount(); ++i) {
            TVstNode *child = from->Child(i);
            const TTrObj *record = GetTrObj(child);
            if (!(child == node || (record && record->TrISlt == 1)))
                continue;
            // With Node at level 2, a picked-up node at level 1 passes anywhere, but one at level
            // 2 or 3 needs Node's branch. A node skipped here takes its whole subtree with it,
            // since copyChildren is not called for it.
            if (node && child->GetLevel() >= nodeLevel && !onBranch(child) &&
                !(below && child->HasAsParent(node)))
                continue;
            TVstNode *copy = target.AddChild(to, child->Text(), child->Data());
            copyChildren(child, copy);
            target.SetExpanded(copy, child->Expanded());
        }
    };
    TVstNode *top = target.AddChild(nullptr, root->Text(), root->Data());
    copyChildren(root, top);
    target.SetExpanded(top, root->Expanded());
}

} // namespace zq
