/*
 * Stateless walks over the tree's child, sibling and parent links.
 */
#include "database/WorkTree.h"

namespace zq {

TDesignNode *NextInTree(const IWorkTree &tree, TDesignNode *node)
{
    if (TDesignNode *child = tree.GetFirstChild(node))
        return child;
    // Climbs from the node itself until some ancestor has a next sibling; a childless last node
    // runs out of parents.
    for (TDesignNode *n = node; n; n = tree.GetParent(n))
        if (TDesignNode *next = tree.GetNextSibling(n))
            return next;
    return nullptr;
}

int CountBelow(const IWorkTree &tree, TDesignNode *node)
{
    int count = 0;
    ForEachChild(tree, node, [&](TDesignNode *c) { count += 1 + CountBelow(tree, c); });
    return count;
}

} // namespace zq
