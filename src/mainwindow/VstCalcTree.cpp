/*
 * Lets the calculation-order code walk the main window's tree by forwarding its steps to the
 * nodes; a null node gives null, except in GetFirstChild, where it gives the tree's first node.
 */
#include "mainwindow/VstCalcTree.h"

#include "mainwindow/VstDisp.h"

namespace zq {

TTrObj *TVstCalcTree::GetTrObj(TTreeNode node) const
{
    return node ? m_tree.Record(static_cast<const TVstNode *>(node)) : nullptr;
}

TTreeNode TVstCalcTree::GetParent(TTreeNode node) const
{
    return node ? static_cast<const TVstNode *>(node)->GetParent() : nullptr;
}

TTreeNode TVstCalcTree::GetFirstChild(TTreeNode node) const
{
    return node ? static_cast<const TVstNode *>(node)->GetFirstChild() : m_tree.FirstNode();
}

TTreeNode TVstCalcTree::GetNextSibling(TTreeNode node) const
{
    return node ? static_cast<const TVstNode *>(node)->GetNextSibling() : nullptr;
}

} // namespace zq
