/*
 * Runs forward walks through TVstLevelWalk and pre-order backward walks through the tree's own
 * links. The backward breadth-first walk has no such links: GetLastNode runs the forward walk to
 * its end, stacks every node, and GetPrevNode pops them. A walk must therefore be started before
 * it is stepped, and m_preOrder tells GetPrevNode which method applies.
 */
#include "calcsheets/ItemTree.h"

namespace zq::calcsheets {

TVstItemWalk::TVstItemWalk(const TVstTree &tree)
    : m_tree(tree)
    , m_forward(tree)
{
}

TVstNode *TVstItemWalk::GetFirstNode(bool preOrder)
{
    m_preOrder = preOrder;
    return m_forward.First(preOrder);
}

TVstNode *TVstItemWalk::GetNextNode(TVstNode *node)
{
    return m_forward.Next(node);
}

TVstNode *TVstItemWalk::GetLastNode(bool preOrder)
{
    if (preOrder) {
        m_preOrder = true;
        return m_tree.GetLast();
    }
    m_stack.clear();
    // GetFirstNode also sets m_preOrder to false, which makes GetPrevNode pop the stack and ignore
    // its argument.
    for (TVstNode *n = GetFirstNode(false); n; n = GetNextNode(n))
        m_stack.push_back(n);
    return GetPrevNode(nullptr);
}

TVstNode *TVstItemWalk::GetPrevNode(TVstNode *node)
{
    if (m_preOrder)
        return node ? node->GetPrev() : nullptr;
    if (m_stack.empty())
        return nullptr;
    TVstNode *top = m_stack.back();
    m_stack.pop_back();
    return top;
}

void SetTreeNodeImages(const TVstNode &itemNode, TVstNode &treeNode, bool reset)
{
    if (reset) {
        treeNode.SetImageIndex(-1);
        treeNode.SetStateIndex(-1);
        treeNode.SetSelectedIndex(-1);
    }
    treeNode.SetImageIndex(itemNode.ImageIndex());
    treeNode.SetSelectedIndex(itemNode.ImageIndex());
    treeNode.SetStateIndex(0);
    treeNode.SetStateIndex(itemNode.StateIndex());
}

} // namespace zq::calcsheets
