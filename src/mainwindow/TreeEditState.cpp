/*
 * Snapshots the record fields of a tree view when an edit starts and logs what the edit then does
 * to nodes and sheets, so that the view can be put back in memory. The constructor copies the
 * fields of the nodes that have a record; added nodes, former places and sheet lists are logged by
 * the caller as it goes along. RollBack restores the sheets, removes added nodes, walks the moves
 * backwards and rewrites the fields last. The object must therefore exist before the first change.
 * ReviveRows stands apart and clears one deletion number in one table.
 */
#include "mainwindow/TreeEditState.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

TTreeEditState::TTreeEditState(TVstDisp &view)
    : m_view(view)
{
    for (TVstNode *n = view.FirstNode(); n; n = n->GetNext())
        if (const TTrObj *r = view.Record(n))
            m_fields[n] = {r->TrPNo, r->TrOrder, r->TrISlt, r->TrMrk};
}

void ReviveRows(TDbTblTool &tool, const QString &table, qint32 deleteNo)
{
    TMyQry *q = tool.GetQuery();
    // Runs on a throw from ExecSQL too, so the query goes back to the tool in either case.
    const auto release = qScopeGuard([&] {
        q->Close();
        tool.ReleaseQuery(q);
    });
    q->GetSQL() = QStringList{QStringLiteral("Update ") + table, QStringLiteral("Set DelCount = 0"),
                              QStringLiteral("Where DelCount = :DelCount")};
    q->ParamByName(QStringLiteral("DelCount")).SetAsInteger(deleteNo);
    q->ExecSQL();
}

void TTreeEditState::Moving(TVstNode *node)
{
    m_moved.push_back({node, node->GetParent(), node->GetIndex()});
}

void TTreeEditState::KeepSheets(TVstNode *node)
{
    const TTrObj *r = m_view.Record(node);
    // The first call for a node counts. A second one would log sheets that the edit may already
    // have changed.
    if (!r || std::any_of(m_sheets.begin(), m_sheets.end(),
                          [&](const auto &k) { return k.first == node; }))
        return;
    std::vector<TSheet> sheets;
    for (int i = 0; r->LsList && i < r->LsList->Count(); ++i) {
        TLsObj *s = (*r->LsList)[i];
        sheets.push_back({s, s->LsOrder, s->LsMrk});
    }
    m_sheets.emplace_back(node, std::move(sheets));
}

void TTreeEditState::RestoreSheets()
{
    for (const auto &[node, sheets] : m_sheets) {
        TTrObj *r = m_view.Record(node);
        if (!r || !r->LsList)
            continue;
        TLsObjOwnList &list = *r->LsList;
        // The kept entries to the front in their old order (the views hold them), then the
        // added ones go.
        for (int i = 0; i < int(sheets.size()); ++i) {
            // With A, B kept and X, A, B in the list, i = 0 swaps X and A, i = 1 swaps X and B,
            // and X ends up last, where the loop below deletes it.
            for (int j = i; j < list.Count(); ++j)
                if (list[j] == sheets[size_t(i)].Entry) {
                    list.Exchange(i, j);
                    break;
                }
            list[i]->LsOrder = sheets[size_t(i)].Order;
            list[i]->LsMrk = sheets[size_t(i)].Mark;
        }
        while (list.Count() > int(sheets.size()))
            list.Delete(list.Count() - 1);
    }
}

void TTreeEditState::RollBack()
{
    TVstTree &tree = m_view.Tree();
    RestoreSheets();
    tree.BeginUpdate();
    for (auto it = m_added.rbegin(); it != m_added.rend(); ++it)
        (*it)->Delete();
    // An index holds for the siblings as they stood before that move, so the newest move is undone
    // first. If A and then B leave A, B, C for another parent, both log index 0; B returns to give
    // B, C, then A to give A, B, C.
    for (auto it = m_moved.rbegin(); it != m_moved.rend(); ++it) {
        const int count = it->Parent ? it->Parent->ChildCount() : tree.TopCount();
        TVstNode *at = nullptr;
        if (it->Index < count)
            at = it->Parent ? it->Parent->Child(it->Index) : tree.TopNode(it->Index);
        if (at == it->Node)
            continue;
        if (at)
            it->Node->MoveTo(at, amInsertBefore);
        else
            it->Node->MoveTo(it->Parent, amAddChildLast);
    }
    for (TVstNode *n = m_view.FirstNode(); n; n = n->GetNext()) {
        TTrObj *r = m_view.Record(n);
        const auto f = m_fields.find(n);
        if (!r || f == m_fields.end())
            continue;
        r->TrPNo = f->second.TrPNo;
        r->TrOrder = f->second.TrOrder;
        r->TrISlt = f->second.TrISlt;
        r->TrMrk = f->second.TrMrk;
        m_view.RefreshNode(n);
    }
    tree.EndUpdate();
}

} // namespace zq
