/*
 * Copies ticked records of the master tree into the design tree and stores their rows within one
 * transaction. Run sets up what the walk shares, namely the target, the table tool and the edit
 * state, then hands the source tree to the subclass's AddCheckedNodes. That walk goes depth first
 * and turns a copy of a ticked record into a node, or a material into a row. The tool and the edit
 * state are locals of Run, so the insert methods work only while it is active.
 */
#include "mainwindow/MstAddRun.h"

#include "database/DbTblTool.h"
#include "database/MaterialRows.h"
#include "database/TreeNodeRecords.h"
#include "mainwindow/LsvDisp.h"

#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kGeneralClass = 0x30000;

} // namespace

TMstAddRun::TMstAddRun(TVstDisp &design, TTrvMstCheck &source)
    : m_design(design)
    , m_source(source)
{
}

TMstAddRun::~TMstAddRun() = default;

void TMstAddRun::PrepareRecord(TTrObj &obj) const
{
    // Works on the walk's copy, so the master's record keeps its tick; clearing TrWSlt keeps that
    // tick out of the design.
    obj.TrGrp = obj.TrLvl == 3 ? kGeneralClass : 0;
    obj.TrMrk = 4;
    obj.TrISlt = 1;
    obj.TrWSlt = 0;
    if (Aggregation)
        obj.TrSyukei = *Aggregation;
}

TVstNode *TMstAddRun::InsertItem(TVstNode *w, std::unique_ptr<TTrObj> obj)
{
    const int level = obj->TrLvl;
    const QString name = obj->TrNam;
    TVstNode *node = nullptr;
    if (level != m_source.AddLevel()) {
        node = m_design.InsertNode(w, IVstNodeTree::imLastChild, std::move(obj));
    } else if (m_latest) {
        // Following the latest node keeps the source order: A, B and C added at the start of a
        // parent stay A, B, C, where inserting each as first child would give C, B, A.
        node = m_design.InsertNode(m_latest, IVstNodeTree::imAfter, std::move(obj));
    } else {
        const TTrObj *t = m_design.Record(m_target);
        const bool beside = t && t->TrLvl == level;
        const int mode = beside
                             ? (m_atStart ? IVstNodeTree::imBefore : IVstNodeTree::imAfter)
                             : (m_atStart ? IVstNodeTree::imFirstChild : IVstNodeTree::imLastChild);
        node = m_design.InsertNode(m_target, mode, std::move(obj));
    }
    // Registered before the rows are stored, so that a failure in the store finds the node already
    // known to the rollback.
    m_state->Added(node);
    if (level == m_source.AddLevel()) {
        m_latest = node;
        if (!m_first)
            m_first = node;
    }
    m_design.Db().AddTreeNodeRecord(m_design, TVstDisp::HandleOf(node), name, m_tool,
                                    m_unitPriceSheets);
    m_design.UpdateParentFlagsWithTool(node, *m_tool);
    if (m_design.Record(node)->TrISlt == 1)
        m_design.SetPickUp(node->GetParent(), 1, m_tool);
    m_design.RefreshNode(node);
    ++m_added;
    if (NodeStored)
        NodeStored(node);
    return node;
}

TVstNode *TMstAddRun::Run(TVstNode *target, bool atStart)
{
    m_target = target ? target : m_design.FirstNode();
    m_atStart = atStart;
    m_first = m_latest = nullptr;
    m_added = 0;
    ResetRun();
    TDbZQ &db = m_design.Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    tool.Formula = db.FormulaServices.get();
    m_tool = &tool;
    TTreeEditState state(m_design);
    m_state = &state;
    // Clears the pointers to the two locals on every way out, exceptions included, so that neither
    // dangles between runs.
    const auto reset = qScopeGuard([&] {
        m_tool = nullptr;
        m_state = nullptr;
    });
    const bool modified = db.Modified;
    db.OpenWorkTables();
    const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
    try {
        TMyTransaction tx(db);
        AddCheckedNodes(m_target, m_source.Tree().GetFirst());
        // Null when no node went in at the add level, as in a run of materials alone; AddedCount
        // can still be above zero then.
        if (m_first) {
            m_design.StoreChildPositions(m_first->GetParent(), *db.TblTRW);
            m_design.SelectNode(m_first);
        }
        tx.Commit();
    } catch (...) {
        state.RollBack();
        db.Modified = modified;
        m_first = m_latest = nullptr;
        m_added = 0;
        throw;
    }
    db.Modified = true;
    return m_first;
}

void TMSlctAddRun::AddCheckedNodes(TVstNode *w, TVstNode *first)
{
    StepProgress();
    for (TVstNode *s = first; s; s = s->GetNextSibling()) {
        StepProgress();
        const TTrObj *d = m_source.Record(s);
        // An unticked node passes its own w on, so with add level 3 a ticked level 5 node under an
        // unticked level 4 one joins the nearest inserted ancestor.
        TVstNode *down = w;
        if (d && d->TrLvl >= m_source.AddLevel() && d->TrWSlt == 1) {
            std::unique_ptr<TTrObj> obj = CopyTrObj(*d);
            PrepareRecord(*obj);
            down = InsertItem(w, std::move(obj));
        }
        AddCheckedNodes(down, s->GetFirstChild());
    }
}

TASlctAddRun::TASlctAddRun(TVstDisp &design, TTrvMstCheck &source)
    : TMstAddRun(design, source)
{
    m_unitPriceSheets = false;
}

void TASlctAddRun::AddCheckedNodes(TVstNode *w, TVstNode *first)
{
    StepProgress();
    for (TVstNode *s = first; s; s = s->GetNextSibling()) {
        StepProgress();
        const TTrObj *d = m_source.Record(s);
        TVstNode *down = w;
        if (d && d->TrLvl >= m_source.AddLevel() && d->TrWSlt == 1 && d->TrLvl <= 5) {
            // A level 5 record becomes a row of w, not a node, so w must be its item: the nearest
            // inserted ancestor, or the target when the add level is 5.
            if (d->TrLvl == 5) {
                AddMaterial(w, *d);
            } else {
                std::unique_ptr<TTrObj> obj = CopyTrObj(*d);
                PrepareRecord(*obj);
                down = InsertItem(w, std::move(obj));
            }
        }
        AddCheckedNodes(down, s->GetFirstChild());
    }
}

void TASlctAddRun::AddMaterial(TVstNode *item, const TTrObj &material)
{
    TTrObj *t = m_design.Record(item);
    if (!t)
        return;
    m_state->KeepSheets(item);
    t->TrMrk |= 4;
    t->TrISlt = 1;
    const bool atAddLevel = material.TrLvl == m_source.AddLevel();
    // At the add level the materials follow one another from the chosen end; deeper ones go
    // last under their new item.
    const int mode = !atAddLevel ? 1 : m_lastOrder ? 3 : m_atStart ? 0 : 1;
    // Three materials at the add level with atStart set use modes 0, 3 and 3, the later two
    // passing the order returned for the row before.
    const TMaterialRow row =
        AddMaterialRow(m_design.Db(), *t, mode, m_lastOrder.value_or(0), material, *m_tool);
    if (atAddLevel)
        m_lastOrder = row.Order;
    if (row.SheetAdded && m_design.ListView())
        m_design.ListView()->SaveSheetOrder(item, true, m_tool);
    m_design.UpdateParentFlagsWithTool(item, *m_tool);
    if (t->TrISlt == 1)
        m_design.SetPickUp(item->GetParent(), 1, m_tool);
    m_design.RefreshNode(item);
    ++m_added;
    if (NodeStored)
        NodeStored(item);
}

} // namespace zq
