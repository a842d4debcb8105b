#pragma once
// The main window's tree as the calculation-order lists and the variable gathering see it.
#include "formula/CalcOrder.h"

namespace zq {

class TVstDisp;

class TVstCalcTree : public TCalcTree
{
public:
    explicit TVstCalcTree(const TVstDisp &tree)
        : m_tree(tree)
    {
    }
    TTrObj *GetTrObj(TTreeNode node) const override;
    TTreeNode GetParent(TTreeNode node) const override;
    TTreeNode GetFirstChild(TTreeNode node) const override;
    TTreeNode GetNextSibling(TTreeNode node) const override;

private:
    const TVstDisp &m_tree;
};

} // namespace zq
