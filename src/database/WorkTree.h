#pragma once
// The design tree as the controller walks it when it re-derives marks, totals quantities and
// loads or stores the print and link marks: the work-breakdown view and the selection trees of
// the output dialogs implement it.
#include "database/MasterSubtree.h"

#include <QString>

namespace zq {

class IWorkTree : public virtual ITrNodeTree
{
public:
    // The first child of Node (nullptr: the first top-level node) and the next sibling.
    virtual TDesignNode *GetFirstChild(TDesignNode *node) const = 0;
    virtual TDesignNode *GetNextSibling(TDesignNode *node) const = 0;
    // The first selected node; nullptr when none.
    virtual TDesignNode *GetFirstSelected() const { return nullptr; }
    // Repaints a node (nullptr: the whole tree).
    virtual void RepaintNode(TDesignNode *node) { (void)node; }
    // Refills the sheet list beside the tree with Node's sheets.
    virtual void ShowNodeSheets(TDesignNode *node) { (void)node; }
    // Recomputes the blank marks from Node up to the top and stores them.
    virtual void UpdateParentFlags(TDesignNode *node) { (void)node; }
    // The top node is blank when it has no children or a picked-up child is blank.
    virtual void UpdateRootMark() {}
    // The progress window of a long walk.
    virtual void ShowProgress(const QString &message, int maximum)
    {
        (void)message;
        (void)maximum;
    }
    virtual void StepProgress() {}
    virtual void HideProgress() {}
};

// Node's children in order.
template <class F> void ForEachChild(const IWorkTree &tree, TDesignNode *node, F &&visit)
{
    for (TDesignNode *c = tree.GetFirstChild(node); c; c = tree.GetNextSibling(c))
        visit(c);
}

// The node after Node in display order (pre-order); nullptr after the last.
TDesignNode *NextInTree(const IWorkTree &tree, TDesignNode *node);
// The number of nodes below Node.
int CountBelow(const IWorkTree &tree, TDesignNode *node);

} // namespace zq
