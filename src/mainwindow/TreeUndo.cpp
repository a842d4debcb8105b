// Deleting tree nodes (their rows get a deletion number, nothing is removed) and bringing the
// last deletion back.
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/TreeNodeRecords.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/TreeEditState.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

// Children come before their node: A with children B and D, and C under B, gives C, B, D, A.
void PostOrder(TVstNode *node, std::vector<TVstNode *> &out)
{
    for (int i = 0; i < node->ChildCount(); ++i)
        PostOrder(node->Child(i), out);
    out.push_back(node);
}

} // namespace

// Gives the whole subtree one deletion number, by which Undo finds its rows again. The expanded
// and visible states are read from the view here, while the nodes still exist.
void TVstDisp::MarkSubtreeDeleted(TVstNode *node, qint32 deleteNo, TDbTblTool &tool)
{
    std::vector<TVstNode *> subtree;
    PostOrder(node, subtree);
    for (TVstNode *n : subtree)
        if (const TTrObj *obj = Record(n))
            m_db.MarkNodeDeleted(*obj, n->Expanded(), n->Visible(), deleteNo, false, &tool);
}

bool TVstDisp::CanUndo()
{
    // HasFocus is a callback that may be unset, hence the test before the call.
    const bool focused = Focused() || (m_list && m_list->HasFocus && m_list->HasFocus());
    return focused && !m_undo.empty();
}

bool TVstDisp::PrepareDelete(bool allowUpdated)
{
    CollectMovable(QStringLiteral("削除"), allowUpdated, false);
    return CanPaste();
}

// Picks the selection for after the delete: the next visible sibling that is not in the clip, else
// the parent if it has a record, else the first node. With siblings A, B, C and A, B in the clip,
// A leads to C; with C in it too, to the parent. Earlier siblings are not tried.
TVstNode *TVstDisp::NodeAfterDelete(TVstNode *node)
{
    if (!node)
        return FirstNode();
    const auto inClip = [&](TVstNode *n) {
        return std::any_of(m_clip.Items().begin(), m_clip.Items().end(),
                           [&](const TVstClipItem &item) { return item.Node == n; });
    };
    for (TVstNode *s = node->GetNextSibling(); s; s = s->GetNextSibling())
        if (!inClip(s) && s->Visible())
            return s;
    if (TVstNode *parent = node->GetParent(); parent && Record(parent))
        return parent;
    return FirstNode();
}

void TVstDisp::DeleteSelection(bool inEditor)
{
    std::vector<TVstClipItem> entries;
    for (const TVstClipItem &item : m_clip.Items())
        if (item.Node)
            entries.push_back(item);
    if (entries.empty())
        return;
    const TTrObj &first = *entries.front().Obj;
    const QString name = entries.size() == 1
                             ? first.TrNam
                             : QStringLiteral("選択された") + GetLevelName(first.TrLvl, 0);
    if (AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(name), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    // Collected without duplicates while the nodes still hang in the tree, so that each parent is
    // updated and recalculated once after they are gone.
    std::vector<TVstNode *> parents;
    bool needRecalc = false;
    for (const TVstClipItem &item : entries) {
        TVstNode *parent = item.Node->GetParent();
        if (parent && std::find(parents.begin(), parents.end(), parent) == parents.end())
            parents.push_back(parent);
        needRecalc = needRecalc || IsGeneralItem(*item.Obj, Record(parent));
    }
    const std::optional<int> mode =
        AskRecalcMode(needRecalc, QStringLiteral("削除する"), QStringLiteral("削除して"), inEditor);
    if (!mode)
        return;
    // Must come before the nodes and the clip go, since both are read to find the selection.
    TVstNode *select = NodeAfterDelete(entries.front().Node);
    // A new deletion replaces the one that could be undone, in the sheet list too.
    m_undo.clear();
    if (m_list)
        m_list->ClearUndo();

    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    tool.Formula = m_db.FormulaServices.get();
    // Filled inside the transaction but moved to m_undo only after the commit, so a failed delete
    // offers nothing to undo.
    std::vector<TTrUndoItem> records;
    {
        // The rows of every entry are marked together or not at all; only then do the nodes
        // leave the view.
        TMyTransaction tx(m_db);
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        attributes->SelectIndex(0);
        for (const TVstClipItem &item : entries) {
            const TTrObj &r = *item.Obj;
            // Each entry draws its own number, so Undo can revive or skip entries one by one.
            const qint32 no = NextATWDelCount(*attributes, true);
            // Plain values, since the nodes are deleted below. The leading 0 is the action, and
            // Undo skips entries with another one.
            records.push_back({0, no, r.TrNo, r.TrLvl, r.TrPNo, r.TrOrder});
            MarkSubtreeDeleted(item.Node, no, tool);
        }
        tx.Commit();
    }
    m_tree.BeginUpdate();
    for (const TVstClipItem &item : entries)
        item.Node->Delete();
    m_tree.EndUpdate();
    m_undo = std::move(records);
    m_db.Modified = true;
    for (TVstNode *parent : parents) {
        UpdateParentFlagsWithTool(parent, tool);
        RecalcAfterEdit(parent, *mode, nullptr);
    }
    m_clip.Clear();
    if (select)
        SelectNode(select);
}

// Asks everything before anything changes: the refusal, the confirmation, then the recalculation
// question, which can still stop the delete.
void TVstDisp::DeleteNode(TVstNode *node, bool allowUpdated, bool inEditor)
{
    const TTrObj *r = Record(node);
    if (!r)
        return;
    if (const QString refusal = EditRefusal(*r, QStringLiteral("削除"), allowUpdated);
        !refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(r->TrNam), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    TVstNode *parent = node->GetParent();
    const std::optional<int> mode =
        AskRecalcMode(IsGeneralItem(*r, Record(parent)), QStringLiteral("削除する"),
                      QStringLiteral("削除して"), inEditor);
    if (!mode)
        return;
    TVstNode *select = node->GetNextSibling();
    if (!Record(select))
        select = Record(parent) ? parent : FirstNode();
    // A sole top node without a parent record finds itself through FirstNode; it is about to go,
    // so nothing is selected then.
    if (select == node)
        select = nullptr;
    DeleteNodeNow(node, select, *mode);
}

// Deletes without asking; recalcMode is the answer DeleteNode got. The record goes to
// m_deleteRecords, not to m_undo, so Undo does not bring this node back.
void TVstDisp::DeleteNodeNow(TVstNode *node, TVstNode *select, int recalcMode)
{
    const TTrObj *r = Record(node);
    if (!r)
        return;
    TVstNode *parent = node->GetParent();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    tool.Formula = m_db.FormulaServices.get();
    TTrUndoItem record;
    {
        // The node leaves the view only once all its rows carry the number.
        TMyTransaction tx(m_db);
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        attributes->SelectIndex(0);
        const qint32 no = NextATWDelCount(*attributes, true);
        record = {0, no, r->TrNo, r->TrLvl, r->TrPNo, r->TrOrder};
        MarkSubtreeDeleted(node, no, tool);
        tx.Commit();
    }
    m_deleteRecords.push_back(record);
    // Has to precede the delete: the clipboard may hold this node or one below it, and clearing it
    // goes through the held nodes to unmark them.
    ClearClipboard();
    m_tree.BeginUpdate();
    node->Delete();
    m_tree.EndUpdate();
    if (select)
        UpdateParentFlagsWithTool(select, tool);
    m_db.Modified = true;
    RecalcAfterEdit(parent, recalcMode, nullptr);
    if (select)
        SelectNode(select);
}

// Rebuilds one deleted node from its rows and puts it under parent. The rows must have been
// revived first, because sheets with a deletion number are left out. Returns nullptr, with the
// view unchanged, when the node's row is not found.
TVstNode *TVstDisp::RestoreNode(const TTrUndoItem &item, TVstNode *parent, TDbTblTool &tool)
{
    auto obj = NewTrObj(qint16(item.Level));
    {
        TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
        rows->SelectIndex(0);
        if (!rows->FindKey({item.TreeNo}))
            return nullptr;
        rows->ReadRecord();
        LoadTrObj(*rows, *obj);
    }
    obj->TrOrder = item.Order;
    obj->LsList = std::make_unique<TLsObjOwnList>();
    {
        TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
        sheets->SelectIndex(1);
        sheets->SetRange({0, item.TreeNo}, {0, item.TreeNo});
        for (sheets->First(); !sheets->Eof(); sheets->Next()) {
            sheets->ReadRecord();
            // A sheet deleted on its own earlier carries another number, was not revived with the
            // node and stays out.
            if (sheets->GetInteger(slwDELCOUNT) != 0)
                continue;
            if (TLsObj *entry =
                    AddLsObj(*obj, SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN))))
                m_db.LoadLsObj(*sheets, *entry);
        }
    }
    // The first child whose order is not below the old one marks the place. Order 2 among children
    // 1 and 3 goes before 3; with no such child the node is appended.
    TVstNode *before = nullptr;
    for (int i = 0; i < parent->ChildCount() && !before; ++i)
        if (const TTrObj *r = Record(parent->Child(i)); r && r->TrOrder >= item.Order)
            before = parent->Child(i);
    // Read now, because obj is moved into the tree by the insert below.
    const bool expand = obj->TrExpd;
    const bool hide = !obj->TrVisb;
    TVstNode *n = before ? InsertNode(before, amInsertBefore, std::move(obj))
                         : InsertNode(parent, amAddChildLast, std::move(obj));
    m_canHaveChildren[n] = item.Level < 4;
    m_canHaveChildren[parent] = true;
    LoadChildren(n, tool);
    // Done after LoadChildren, so the node opens with its children in place.
    if (expand)
        m_tree.SetExpanded(n, true);
    if (hide)
        m_tree.SetVisible(n, false);
    return n;
}

void TVstDisp::Undo()
{
    if (m_undo.empty())
        return;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    tool.Formula = m_db.FormulaServices.get();
    TTreeEditState state(*this);
    std::vector<TVstNode *> parents;
    std::vector<TVstNode *> restored;
    bool needRecalc = false;
    try {
        TMyTransaction tx(m_db);
        // Last deleted, first restored. If orders 1 and 4 remain after 2 and 3 were deleted, 3
        // goes before 4 and then 2 before 3, which gives 1, 2, 3, 4.
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
            if (it->Action != 0)
                continue;
            // Looked up before reviving, so an entry whose parent is not in the view keeps its
            // rows marked as deleted.
            TVstNode *parent = FindNodeByTreeNo(it->ParentNo);
            if (!parent)
                continue;
            ReviveDeletedRows<TTblTRW, TTblSLW, TTblCLW, TTblTLW, TTblFGW>(tool, it->DeleteNo);
            TVstNode *n = RestoreNode(*it, parent, tool);
            if (!n)
                continue;
            // Logged at once, so a failure in a later entry or in the commit takes this node out
            // of the view again.
            state.Added(n);
            if (std::find(parents.begin(), parents.end(), parent) == parents.end())
                parents.push_back(parent);
            restored.push_back(n);
            needRecalc = needRecalc || IsGeneralItem(*Record(n), Record(parent));
        }
        TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
        // Once all nodes are back, since each insert shifts the siblings behind it.
        for (TVstNode *parent : parents)
            StoreChildPositions(parent, *rows);
        tx.Commit();
    } catch (...) {
        state.RollBack();
        throw;
    }
    m_db.Modified = true;
    for (TVstNode *parent : parents)
        m_tree.SetExpanded(parent, true);
    if (!restored.empty())
        m_tree.SelectNodes(std::span<TVstNode *const>(restored), true, false);
    // The restore is already committed, so the answer only picks when to recalculate: now (1) or
    // later (3). If no general item came back, the mode is unused and only the marks are
    // refreshed.
    int mode = 3;
    if (needRecalc &&
        AskRecalcQuestion(QStringLiteral("元に戻す"), QString(), false) == MsgAnswer::Yes)
        mode = 1;
    for (TVstNode *parent : parents) {
        if (needRecalc)
            RecalcAfterEdit(parent, mode, nullptr);
        else
            m_db.RefreshIncompleteMarks(*this, HandleOf(parent), GetSyukeiLs(parent), nullptr,
                                        false);
    }
    // Not reached after a throw, so the entries stay and the undo can be tried again.
    m_undo.clear();
    ClearMainClipboard(true);
}

} // namespace zq
