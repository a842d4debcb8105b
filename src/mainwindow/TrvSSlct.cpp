/*
 * Fills a selection tree from the master on demand and remembers in m_masterOf which master node
 * each tree node came from. Bind has to come before nodes are added, because the view and the
 * maximum level steer the loading. AddTopNodes or AddCopy starts the tree, and the expand methods
 * and walks then fill nodes that are still pending. The choice is kept in the record's TrWSlt, and
 * the state image is derived from it.
 */
#include "mainwindow/TrvSSlct.h"

#include "database/TreeNodeRecords.h"
#include "foundation/Labels.h"

namespace zq {

namespace {

constexpr qint16 kStandardNode = 1;

int LevelOf(TMasterNodeView &masters, TMasterNode *node)
{
    const TMstItmTRM *item = masters.Item(node);
    return item ? item->Int(trmTREELEVEL) : -1;
}

} // namespace

void TTrvSSlct::Bind(TVstDisp *designTree, bool readOnly, int maxLevel, TMasterNodeView *masters)
{
    // The pointers are only borrowed, and existing nodes are neither rebuilt nor redrawn.
    m_design = designTree;
    m_readOnly = readOnly;
    m_maxLevel = maxLevel;
    m_masters = masters;
}

TMasterNode *TTrvSSlct::MasterOf(const TVstNode *node) const
{
    const auto it = m_masterOf.find(node);
    return it == m_masterOf.end() ? nullptr : it->second;
}

TVstNode *TTrvSSlct::AddFromMaster(TVstNode *parent, TMasterNode *master, quint8 check)
{
    TVstNode *node = NodeOf(NewTreeNodeFromMaster(m_maxLevel, *this, HandleOf(parent),
                                                  kStandardNode, check, *m_masters, master));
    if (node) {
        // The key is the node's address. NodeGone erases the entry when the node is freed, so a
        // later node at that address cannot inherit its master.
        m_masterOf[node] = master;
        UpdateStateImage(node);
    }
    return node;
}

void TTrvSSlct::AddTopNodes(int level)
{
    if (!m_masters)
        return;
    for (TMasterNode *m = m_masters->FindFirst(); m; m = m_masters->GetNextSibling(m))
        if (LevelOf(*m_masters, m) == level)
            AddFromMaster(nullptr, m, 0);
}

void TTrvSSlct::ExpandOneLevel(TVstNode *node)
{
    TMasterNode *master = MasterOf(node);
    // A node without a known master, nullptr included, is ignored, and so is one that already has
    // children, which prevents duplicates.
    if (!master || !ChildrenPending(node))
        return;
    for (TMasterNode *c = m_masters->GetFirstChild(master); c; c = m_masters->GetNextSibling(c))
        if (LevelOf(*m_masters, c) <= m_maxLevel)
            AddFromMaster(node, c, 0);
}

// The node itself keeps its check state; only the descendants made here are chosen. A node whose
// children are already loaded is left alone, and the recursion ends where nothing is pending.
void TTrvSSlct::ExpandAll(TVstNode *node)
{
    TMasterNode *master = MasterOf(node);
    if (!master || !ChildrenPending(node))
        return;
    for (TMasterNode *c = m_masters->GetFirstChild(master); c; c = m_masters->GetNextSibling(c))
        if (LevelOf(*m_masters, c) <= m_maxLevel)
            ExpandAll(AddFromMaster(node, c, 1));
}

void TTrvSSlct::SetChildrenMark(TVstNode *node)
{
    TMasterNode *master = MasterOf(node);
    const TTrObj *record = Record(node);
    // With a maximum level of 4, a level 3 node whose master has children gets the mark, while a
    // level 4 node does not.
    SetHasChildren(HandleOf(node), master && record && m_masters->GetFirstChild(master) &&
                                       record->TrLvl < m_maxLevel);
}

TVstNode *TTrvSSlct::AddCopy(TVstNode *parent, const TTrvSSlct &from, TVstNode *source,
                             qint16 honFutai)
{
    const TTrObj *record = from.Record(source);
    if (!record)
        return nullptr;
    // The new tree owns its own record, so later changes to its choice do not reach the source
    // tree.
    std::unique_ptr<TTrObj> copy = CopyTrObj(*record);
    copy->TrWSlt = 1;
    copy->TrHonFutai = quint8(honFutai);
    // The caption is built before the move, which leaves copy empty.
    const QString caption = AppendParenNote(copy->TrNam, copy->TrKika);
    TVstNode *node = AddOwnedNode(parent, caption, std::move(copy));
    // The master pointer is taken over as it is, which is why both trees must use the same view.
    // It has to be stored before SetChildrenMark, which looks it up.
    m_masterOf[node] = from.MasterOf(source);
    SetChildrenMark(node);
    // AddOwnedNode does not set images, so this is done last, when the record's choice is in
    // place.
    NodeAdded(HandleOf(node));
    return node;
}

void TTrvSSlct::SetCheckState(TVstNode *node, quint8 state)
{
    if (TTrObj *record = Record(node)) {
        record->TrWSlt = state;
        UpdateStateImage(node);
    }
}

TVstNode *TTrvSSlct::NextNode(TVstNode *node)
{
    if (!node)
        return nullptr;
    // The children have to exist before the step, or the walk would pass over them.
    ExpandOneLevel(node);
    return node->GetNext();
}

TVstNode *TTrvSSlct::PrevNode(TVstNode *node)
{
    if (!node)
        return nullptr;
    TVstNode *prev = node->GetPrev();
    // Loading the preceding node puts its last descendant before Node.
    while (prev && ChildrenPending(prev)) {
        ExpandOneLevel(prev);
        prev = node->GetPrev();
    }
    return prev;
}

void TTrvSSlct::UpdateStateImage(TVstNode *node)
{
    if (!node)
        return;
    const TTrObj *record = Record(node);
    if (!record) {
        node->SetStateIndex(-1);
        return;
    }
    // The -1 stands for no design tree or no focused record and blocks no level from 0 up. With
    // the focus on level 2, nodes of levels 1 and 2 show 0 and a level 3 node shows 1 or 2. The
    // focus is read at the time of the call, so after it moves the nodes need another update.
    int focusedLevel = -1;
    if (m_design) {
        if (const TTrObj *focused = m_design->Record(m_design->Tree().GetFocused()))
            focusedLevel = focused->TrLvl;
    }
    if (m_readOnly || focusedLevel >= record->TrLvl)
        node->SetStateIndex(0);
    else
        node->SetStateIndex(CheckState(*record) == 1 ? 2 : 1);
}

} // namespace zq
