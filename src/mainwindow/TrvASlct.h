#pragma once
// TTrvASlct: the master tree of the dialog that adds items with estimate-link data. It reaches
// down to the materials: a 細別 priced by a unit-quantity code lists the material rows of that
// code (level 5, 材料), read when it expands.
#include "mainwindow/TrvMstCheck.h"

namespace zq {

class TDbTblTool;

// The estimate-data dialog: the child level reaches down to the materials (5).
TAddKinds ASlctAddKinds(int level);

class TTrvASlct : public TTrvMstCheck
{
public:
    using TTrvMstCheck::TTrvMstCheck;

    // Where the materials are read.
    void SetTool(TDbTblTool *tool) { m_tool = tool; }
    int DepthLimit() const override { return 5; }
    // The top level: every 工事区分 of the master, the design's own one opened.
    void Fill() { LoadAllTopLevel(); }
    int LoadChildren(TVstNode *node) override;
    void NodeAdded(TDesignNode *node) override;

private:
    TDbTblTool *m_tool = nullptr;
};

} // namespace zq
