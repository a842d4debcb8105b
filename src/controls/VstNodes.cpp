/*
 * Walks a tree in pre-order or level by level, and offers a tree to the tree-master loader through
 * opaque handles. The level walk keeps a queue of nodes already returned whose children are still
 * to come, so its state belongs to one walk, started by First. The master view has no state
 * besides the tree reference and passes each call on to the nodes.
 */
#include "controls/VstNodes.h"

namespace zq {

TVstNode *TVstLevelWalk::First(bool depthFirst)
{
    m_depthFirst = depthFirst;
    m_queue.clear();
    TVstNode *first = m_tree.GetFirst(false);
    if (first && !depthFirst)
        m_queue.push_back(first);
    return first;
}

TVstNode *TVstLevelWalk::Next(TVstNode *node)
{
    // In the level walk, Node must be the one returned last, as the queue has advanced along with
    // it.
    if (!node)
        return nullptr;
    if (m_depthFirst)
        return node->GetNext();
    TVstNode *next = node->GetNextSibling();
    // With top nodes A and B and a child A1 under A, the walk returns A, B, then A1: B has no next
    // sibling, so A is taken from the queue and its first child follows. Childless nodes are
    // dropped until one yields a child or the queue is empty.
    while (!next && !m_queue.empty()) {
        next = m_queue.front()->GetFirstChild();
        m_queue.pop_front();
    }
    if (next)
        m_queue.push_back(next);
    return next;
}

// ---------------------------------------------------------------- TVstMasterNodes

TVstMasterNodes::TVstMasterNodes(TVstTree &tree)
    : m_tree(tree)
{
}

TVstNode *TVstMasterNodes::NodeOf(TMasterNode *handle)
{
    // A handle is the node's own address under another type, so it is valid only as long as the
    // node lives.
    return reinterpret_cast<TVstNode *>(handle);
}

TMasterNode *TVstMasterNodes::HandleOf(TVstNode *node)
{
    return reinterpret_cast<TMasterNode *>(node);
}

void TVstMasterNodes::Clear()
{
    m_tree.Clear();
}

TMasterNode *TVstMasterNodes::AddChildText(TMasterNode *parent, const QString &caption)
{
    return HandleOf(m_tree.AddChildText(NodeOf(parent), caption));
}

void TVstMasterNodes::SetItem(TMasterNode *node, TMstItmTRM *item)
{
    if (TVstNode *n = NodeOf(node))
        n->SetData(item);
}

TMstItmTRM *TVstMasterNodes::Item(TMasterNode *node) const
{
    TVstNode *n = NodeOf(node);
    return n ? n->DataAs<TMstItmTRM>() : nullptr;
}

QString TVstMasterNodes::Caption(TMasterNode *node) const
{
    TVstNode *n = NodeOf(node);
    return n ? n->Text() : QString();
}

TMasterNode *TVstMasterNodes::FindFirst() const
{
    return HandleOf(m_tree.GetFirst());
}

TMasterNode *TVstMasterNodes::FindNext(TMasterNode *node) const
{
    TVstNode *n = NodeOf(node);
    return HandleOf(n ? n->GetNext() : nullptr);
}

TMasterNode *TVstMasterNodes::GetParent(TMasterNode *node) const
{
    TVstNode *n = NodeOf(node);
    return HandleOf(n ? n->GetParent() : nullptr);
}

TMasterNode *TVstMasterNodes::GetFirstChild(TMasterNode *node) const
{
    TVstNode *n = NodeOf(node);
    return HandleOf(n ? n->GetFirstChild() : m_tree.GetFirst());
}

TMasterNode *TVstMasterNodes::GetNextSibling(TMasterNode *node) const
{
    TVstNode *n = NodeOf(node);
    return HandleOf(n ? n->GetNextSibling() : nullptr);
}

} // namespace zq
