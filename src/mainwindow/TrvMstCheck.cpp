/*
 * Shows the tree master lazily and keeps ticks in each record's TrWSlt. LoadTopLevel makes the
 * level 1 nodes, and LoadChildren adds one level below a marked node whenever an expansion, a walk
 * or a subtree tick reaches it. MasterOf leads from a tree node back to its master node through an
 * index by sequence number. The add context and the master view must be set before loading, since
 * both shape the nodes that are made.
 */
#include "mainwindow/TrvMstCheck.h"

#include "database/DbTblTool.h"
#include "database/DesignClass.h"
#include "database/MasterLists.h"

#include <QScopeGuard>

namespace zq {

TDesignMasterContext ReadDesignMasterContext(TDbZQ &db)
{
    db.OpenWorkTables();
    // The guard closes the tables however the function is left. The tool below is declared later
    // and so is destroyed before they close.
    const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
    TTblATW &atw = *db.TblATW;
    const auto field = [&](const char *name) {
        return atw.IndexOfField(QString::fromLatin1(name));
    };
    TDesignMasterContext c;
    c.KojiKubn = atw.GetString(field("KOJIKUBN"));
    c.Gyomu = atw.GetSmallint(field("GYOMUKUBN"));
    c.System = atw.GetSmallint(atwSystemKubn);
    c.City = atw.GetString(atwJichitaiCode);
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    c.Date = GetBugakYmd(tool, &atw).Ymd;
    c.CostLinked = IsCostLinkedDesign(c.System, c.City);
    return c;
}

void TTrvMstCheck::SetAddContext(int addLevel, const TDesignMasterContext &design)
{
    // Nodes already in the tree are not redrawn; a new add level shows once their state images are
    // updated.
    m_addLevel = addLevel;
    m_design = design;
}

void TTrvMstCheck::SetMasters(TMasterNodeView *masters)
{
    m_masters = masters;
    // The index points into the previous view, so it is dropped and rebuilt at the next lookup.
    m_bySequence.clear();
}

// The record's TrNo is matched with the master's sequence number. If two items share a number,
// emplace keeps the first.
TMasterNode *TTrvMstCheck::MasterOf(const TVstNode *node)
{
    const TTrObj *record = Record(node);
    if (!record || !m_masters)
        return nullptr;
    // One walk of the master serves every later lookup.
    if (m_bySequence.empty())
        for (TMasterNode *m = m_masters->FindFirst(); m; m = m_masters->FindNext(m))
            if (const TMstItmTRM *item = m_masters->Item(m))
                m_bySequence.emplace(item->Int(trmSEQUENCENO), m);
    const auto it = m_bySequence.find(record->TrNo);
    return it == m_bySequence.end() ? nullptr : it->second;
}

TVstNode *TTrvMstCheck::AddMasterNode(TVstNode *parent, TMasterNode *master)
{
    ++m_loaded;
    // The master view must be set here, as it is dereferenced without a test.
    return NodeOf(
        NewTreeNodeFromMaster(DepthLimit(), *this, HandleOf(parent), 0, 0, *m_masters, master));
}

void TTrvMstCheck::LoadTopLevel(const QStringList &excluded)
{
    ClearTree();
    m_bySequence.clear();
    if (!m_masters)
        return;
    TVstNode *first = nullptr;
    TVstNode *own = nullptr;
    for (TMasterNode *m = m_masters->FindFirst(); m; m = m_masters->FindNext(m)) {
        const TMstItmTRM *item = m_masters->Item(m);
        if (!item || item->Int(trmTREELEVEL) != 1)
            continue;
        const QString code = item->Str(trmMSYOCODE);
        if (std::any_of(excluded.begin(), excluded.end(),
                        [&](const QString &p) { return code.startsWith(p); }))
            continue;
        TVstNode *node = AddMasterNode(nullptr, m);
        if (!first)
            first = node;
        // Only the first match is opened; later nodes with the same code stay closed.
        if (!own && code == m_design.KojiKubn) {
            own = node;
            ExpandNode(node);
        }
    }
    TVstNode *selected = own ? own : first;
    if (!selected)
        return;
    Tree().SelectNodes({selected}, true, false);
    Tree().MakeVisible(selected);
}

int TTrvMstCheck::LoadChildren(TVstNode *node)
{
    // A 0 can also mean that the children were there already, so it does not prove that the node
    // is a leaf.
    if (!ChildrenPending(node))
        return 0;
    int added = 0;
    if (TMasterNode *master = MasterOf(node))
        for (TMasterNode *c = m_masters->GetFirstChild(master); c; c = m_masters->GetNextSibling(c))
            if (AddMasterNode(node, c))
                ++added;
    // Without the mark the node is no longer pending, so later walks do not query the master for
    // it again.
    if (added == 0)
        SetHasChildren(HandleOf(node), false);
    return added;
}

void TTrvMstCheck::ExpandNode(TVstNode *node)
{
    LoadChildren(node);
    Tree().SetExpanded(node, true);
}

TVstNode *TTrvMstCheck::NextNode(TVstNode *node)
{
    // Loading first makes a new first child the next node in tree order; otherwise the walk would
    // step past it.
    LoadChildren(node);
    return TTrv::NextNode(node);
}

TVstNode *TTrvMstCheck::PrevNode(TVstNode *node)
{
    TVstNode *prev = TTrv::PrevNode(node);
    // The node before may be the last of children that were not made yet.
    while (prev && ChildrenPending(prev) && LoadChildren(prev) > 0)
        prev = TTrv::PrevNode(node);
    return prev;
}

bool TTrvMstCheck::Tickable(const TVstNode *node) const
{
    // With add level 3, nodes of levels 3, 4 and deeper can be ticked, those of levels 1 and 2
    // cannot.
    const TTrObj *record = Record(node);
    return ShowsTicks() && record && record->TrLvl >= m_addLevel;
}

bool TTrvMstCheck::IsTicked(const TVstNode *node) const
{
    const TTrObj *record = Record(node);
    return record && record->TrWSlt == 1;
}

void TTrvMstCheck::UpdateStateImage(TVstNode *node)
{
    if (!node)
        return;
    const TTrObj *record = Record(node);
    if (!record)
        node->SetStateIndex(-1);
    else if (!Tickable(node))
        node->SetStateIndex(0);
    else
        node->SetStateIndex(record->TrWSlt == 1 ? 2 : 1);
}

void TTrvMstCheck::SetCheck(TVstNode *node, quint8 state)
{
    if (TTrObj *record = Record(node)) {
        record->TrWSlt = state;
        UpdateStateImage(node);
    }
}

bool TTrvMstCheck::ToggleCheck(TVstNode *node)
{
    if (!Tickable(node))
        return false;
    const quint8 state = IsTicked(node) ? 0 : 1;
    SetCheck(node, state);
    // With add level 2, ticking a level 4 node also ticks its parents at levels 3 and 2 and stops
    // at level 1. Unticking leaves the ancestors ticked.
    if (state == 1)
        for (TVstNode *p = node->GetParent(); p && Tickable(p); p = p->GetParent())
            SetCheck(p, 1);
    SetSubtreeCheck(node, state);
    Tree().MakeVisible(node);
    return true;
}

void TTrvMstCheck::SetSubtreeCheck(TVstNode *node, quint8 state)
{
    if (!node)
        return;
    // Children are made unticked, so they must be loaded before the loop passes State down.
    // Unticking loads the subtree too, but does not expand it. Tickable is not asked: a record
    // above the add level takes State while its image stays 0.
    SetCheck(node, state);
    LoadChildren(node);
    if (state == 1 && node->ChildCount() > 0)
        Tree().SetExpanded(node, true);
    for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
        SetSubtreeCheck(c, state);
}

} // namespace zq
