#pragma once
// TTrvSSlct: a selection tree over the work-breakdown tree master. Its nodes are records made
// from master items, created only when needed (a node's children come when it is expanded or
// walked over), down to a maximum level. Each node's check state (0 not chosen, 1 chosen) is
// the record's output-selection byte.
#include "mainwindow/Trv.h"

namespace zq {

class TTrvSSlct : public TTrv
{
public:
    using TTrv::TTrv;

    // DesignTree only decides the state images; nullptr for none.
    void Bind(TVstDisp *designTree, bool readOnly, int maxLevel, TMasterNodeView *masters);
    int MaxLevel() const { return m_maxLevel; }
    // Every node goes.
    void Empty() { ClearTree(); }

    // One unchosen top node for every master node of Level, in master order.
    void AddTopNodes(int level);
    // Gives a node whose children are not loaded yet its child nodes, unchosen.
    void ExpandOneLevel(TVstNode *node);
    // Gives such a node its whole subtree down to the maximum level, every node chosen.
    void ExpandAll(TVstNode *node);
    // A chosen copy of Source (a node of a tree over the same master view) as the last child of
    // Parent (nullptr: the top level), with its children still to load.
    TVstNode *AddCopy(TVstNode *parent, const TTrvSSlct &from, TVstNode *source, qint16 honFutai);

    static quint8 CheckState(const TTrObj &record) { return record.TrWSlt; }
    void SetCheckState(TVstNode *node, quint8 state);

    // Walks load the children of the nodes they step over, so a walk sees every node.
    TVstNode *NextNode(TVstNode *node) override;
    TVstNode *PrevNode(TVstNode *node) override;
    // 0 when read-only or the design tree's focused node is at the node's level or deeper, else
    // 1 unchosen, 2 chosen; -1 without a record.
    void UpdateStateImage(TVstNode *node) override;

    TMasterNode *MasterOf(const TVstNode *node) const;

protected:
    void NodeGone(const TVstNode *node) override { m_masterOf.erase(node); }

private:
    TVstNode *AddFromMaster(TVstNode *parent, TMasterNode *master, quint8 check);
    void SetChildrenMark(TVstNode *node);

    TVstDisp *m_design = nullptr;
    bool m_readOnly = false;
    int m_maxLevel = 0;
    TMasterNodeView *m_masters = nullptr;
    std::unordered_map<const TVstNode *, TMasterNode *> m_masterOf;
};

} // namespace zq
