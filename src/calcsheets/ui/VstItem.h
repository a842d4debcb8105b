#pragma once
// The 細別 item tree of the formula sheet: the program's tree view with two walk orders over
// all its nodes, pre-order and breadth-first, each forwards and backwards.
#include "calcsheets/ItemTree.h"
#include "controls/ui/VstView.h"

namespace zq::calcsheets {

class TVstItem : public TVstView
{
    Q_OBJECT
public:
    explicit TVstItem(QWidget *parent = nullptr);

    TVstNode *GetFirstNode(bool preOrder) { return m_walk.GetFirstNode(preOrder); }
    TVstNode *GetNextNode(TVstNode *node) { return m_walk.GetNextNode(node); }
    TVstNode *GetLastNode(bool preOrder) { return m_walk.GetLastNode(preOrder); }
    TVstNode *GetPrevNode(TVstNode *node) { return m_walk.GetPrevNode(node); }

private:
    TVstItemWalk m_walk;
};

// The figure tree of the assist panel's "図" page; its nodes take the pictures of the 細別
// nodes (SetTreeNodeImages).
class TTrvItem : public TVstView
{
    Q_OBJECT
public:
    explicit TTrvItem(QWidget *parent = nullptr);
};

} // namespace zq::calcsheets
