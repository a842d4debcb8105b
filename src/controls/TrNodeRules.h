#pragma once
// Rules over the work-breakdown tree whose nodes carry their tree record (TTrObj): whether every
// item below a node is unchecked for quantity input, and the first node after a branch.
#include "controls/VstTree.h"
#include "foundation/TreeRecords.h"

#include <algorithm>
#include <vector>

namespace zq {

// The tree record of a node; nullptr for nullptr and for a node without one.
inline TTrObj *GetTrObj(const TVstNode *node)
{
    return node ? node->DataAs<TTrObj>() : nullptr;
}

// The walk of AllItemsChecked over any tree that offers first child, next sibling and the record
// of a node: the descendants of Node depth-first, not looking below level-4 items.
template <class Node, class FirstChild, class NextSibling, class RecordOf>
bool AllItemsCheckedIn(Node *node, FirstChild firstChild, NextSibling nextSibling,
                       RecordOf recordOf)
{
    if (!node)
        return false;
    int items = 0;
    int unchecked = 0;
    std::vector<Node *> stack;
    for (Node *c = firstChild(node); c; c = nextSibling(c))
        stack.push_back(c);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        const TTrObj *record = recordOf(n);
        if (record && record->TrLvl == 4) {
            ++items;
            if (!record->TrSryInp)
                ++unchecked;
            continue;
        }
        std::vector<Node *> children;
        for (Node *c = firstChild(n); c; c = nextSibling(c))
            children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return items > 0 && unchecked == items;
}

// True when Node has level-4 items below it and none of them takes quantity input (flag 8 of
// its tree row); false for nullptr.
bool AllItemsChecked(TVstNode *node);
// The first node after Node in display order whose tree level is not deeper than Node's;
// nullptr when none or for nullptr. Skips the branch of Node.
TVstNode *NextNodeSameOrHigherLevel(TVstNode *node);
// Fills Target with the root of Tree and, below it, the picked-up nodes and Node; nodes at
// Node's level or deeper only on Node's own branch, and with Below also the picked-up nodes under
// Node. The copies carry the same records; expanded states are kept.
void CopyPickedUpTree(const TVstTree &tree, TVstTree &target, TVstNode *node, bool below = false);

} // namespace zq
