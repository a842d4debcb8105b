#pragma once
// Walks over every node of the 細別 item tree: the tree's own pre-order, and breadth-first
// (level by level, each level in sibling order) forwards and backwards; the backward
// breadth-first walk visits children before their parents. One walk of each direction runs at
// a time. Also the copying of a 細別 node's pictures onto a node of the figure tree.
#include "controls/VstNodes.h"

#include <vector>

namespace zq::calcsheets {

class TVstItemWalk
{
public:
    explicit TVstItemWalk(const TVstTree &tree);

    // Starts a forward walk; its first node, nullptr for an empty tree.
    TVstNode *GetFirstNode(bool preOrder);
    // The node after Node in the walk's order; nullptr at the end.
    TVstNode *GetNextNode(TVstNode *node);
    // Starts a backward walk; its first node (the walk's last), nullptr for an empty tree.
    TVstNode *GetLastNode(bool preOrder);
    // The next node of the backward walk; nullptr at its end.
    TVstNode *GetPrevNode(TVstNode *node);

private:
    const TVstTree &m_tree;
    bool m_preOrder = true;
    TVstLevelWalk m_forward;
    std::vector<TVstNode *> m_stack; // backward breadth-first walk
};

// Gives a figure-tree node the pictures of a 細別 node: with Reset every index is first -1;
// then the image and selected index are the 細別 node's image, and the state index becomes 0
// and then the 細別 node's state index.
void SetTreeNodeImages(const TVstNode &itemNode, TVstNode &treeNode, bool reset);

} // namespace zq::calcsheets
