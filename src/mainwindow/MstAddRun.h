#pragma once
// One add run of the master dialogs: the ticked items of the master tree go into the design
// tree at the add level, beside or under the target node, each with its rows and default sheets.
// The whole run is one transaction; a failure removes the nodes it inserted and leaves the
// tables as they were.
#include "mainwindow/TreeEditState.h"
#include "mainwindow/TrvMstCheck.h"

#include <functional>
#include <memory>

namespace zq {

class TMstAddRun
{
public:
    TMstAddRun(TVstDisp &design, TTrvMstCheck &source);
    virtual ~TMstAddRun();
    TMstAddRun(const TMstAddRun &) = delete;
    TMstAddRun &operator=(const TMstAddRun &) = delete;

    // One progress step per call and per visited node.
    std::function<void()> Step;
    // Runs after each node's rows are stored (a failure thrown here undoes the whole run).
    std::function<void(TVstNode *node)> NodeStored;
    // The aggregation record new items take (cost-linked designs adding 種別 or 細別).
    std::optional<TFTrDruvoItem> Aggregation;

    // Adds the ticked items; AtStart is the first position radio ("直ぐ上" / "先頭"). Target
    // nullptr means the design node. The first node inserted at the add level, or nullptr.
    TVstNode *Run(TVstNode *target, bool atStart);
    int AddedCount() const { return m_added; }

protected:
    virtual void AddCheckedNodes(TVstNode *w, TVstNode *first) = 0;
    // What a run keeps goes at its start.
    virtual void ResetRun() {}
    // Inserts a node holding Obj at the add level (beside or under the target, then after the
    // one inserted before) or, deeper, as the last child of W; stores its rows.
    TVstNode *InsertItem(TVstNode *w, std::unique_ptr<TTrObj> obj);
    // Marks of the new record: the blank mark, picked up, the group of a general 種別, and the
    // run's aggregation record.
    void PrepareRecord(TTrObj &obj) const;
    void StepProgress()
    {
        if (Step)
            Step();
    }

    TVstDisp &m_design;
    TTrvMstCheck &m_source;
    TDbTblTool *m_tool = nullptr;
    TTreeEditState *m_state = nullptr;
    TVstNode *m_target = nullptr;
    bool m_atStart = false;
    TVstNode *m_first = nullptr;
    TVstNode *m_latest = nullptr;
    int m_added = 0;
    bool m_unitPriceSheets = true; // items priced by a unit code get their unit-price sheet
};

// The hierarchy-master dialog's run: ticked items of every level from the add level down.
class TMSlctAddRun : public TMstAddRun
{
public:
    using TMstAddRun::TMstAddRun;

protected:
    void AddCheckedNodes(TVstNode *w, TVstNode *first) override;
};

// The estimate-data dialog's run: items carry their classification codes, and ticked materials
// become rows of their item's 代価表 (the item itself gets no unit-price sheet of its own).
class TASlctAddRun : public TMstAddRun
{
public:
    TASlctAddRun(TVstDisp &design, TTrvMstCheck &source);

protected:
    void AddCheckedNodes(TVstNode *w, TVstNode *first) override;
    void ResetRun() override { m_lastOrder.reset(); }

private:
    void AddMaterial(TVstNode *item, const TTrObj &material);

    std::optional<qint32> m_lastOrder; // of the material added last at the add level
};

} // namespace zq
