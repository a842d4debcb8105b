#pragma once
// TVstNodes: a tree of nodes kept with no window, walked depth-first or level by level; and the
// tree-master node view over any such tree, which the tree-master loader fills.
#include "controls/VstTree.h"
#include "database/TreeMaster.h"

#include <deque>

namespace zq {

// A forward walk over every node of a tree, pre-order or level by level (all top-level nodes,
// then all their children in order, and so on); one walk at a time.
class TVstLevelWalk
{
public:
    explicit TVstLevelWalk(const TVstTree &tree)
        : m_tree(tree)
    {
    }
    // The first node; DepthFirst chooses the walk of the Next calls that follow.
    TVstNode *First(bool depthFirst);
    // The node after Node; nullptr at the end.
    TVstNode *Next(TVstNode *node);

private:
    const TVstTree &m_tree;
    bool m_depthFirst = true;
    std::deque<TVstNode *> m_queue;
};

class TVstNodes : public TVstTree
{
public:
    TVstNode *FindFirst(bool depthFirst = true) { return m_walk.First(depthFirst); }
    TVstNode *FindNext(TVstNode *node) { return m_walk.Next(node); }

private:
    TVstLevelWalk m_walk{*this};
};

// The tree-master loader's node view on a tree of nodes: each node carries its master item.
class TVstMasterNodes : public TMasterNodeView
{
public:
    explicit TVstMasterNodes(TVstTree &tree);
    void Clear() override;
    TMasterNode *AddChildText(TMasterNode *parent, const QString &caption) override;
    void SetItem(TMasterNode *node, TMstItmTRM *item) override;
    TMstItmTRM *Item(TMasterNode *node) const override;
    QString Caption(TMasterNode *node) const override;
    TMasterNode *FindFirst() const override;
    TMasterNode *FindNext(TMasterNode *node) const override;
    TMasterNode *GetParent(TMasterNode *node) const override;
    TMasterNode *GetFirstChild(TMasterNode *node) const override;
    TMasterNode *GetNextSibling(TMasterNode *node) const override;

    // The tree node behind a handle, and back.
    static TVstNode *NodeOf(TMasterNode *handle);
    static TMasterNode *HandleOf(TVstNode *node);

private:
    TVstTree &m_tree;
};

} // namespace zq
