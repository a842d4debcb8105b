// Cut, copy and paste of tree nodes: the main clipboard list, the payload for other works, and
// moving and copying nodes with their rows.
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/TreeNodeRecords.h"
#include "formula/rules/CorrectionRules.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/TreeEditState.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

constexpr int kQuantityClass = 0x30000;

// Names what a message is about: one entry by its own name, several by the level name of the
// first.
QString EntriesName(const TTrObj &first, int count)
{
    if (count == 1)
        return first.TrNam;
    return QStringLiteral("選択された") + GetLevelName(first.TrLvl, 0);
}

// Skips null and keeps the order of first appearance, so a parent shared by several pasted entries
// is handled once.
template <class T> void AddOnce(std::vector<T> &list, T value)
{
    if (value && std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

// True only for a level 4 node without a group of its own under a parent of the quantity class; a
// missing parent gives false.
bool IsGeneralItem(const TTrObj &obj, const TTrObj *parent)
{
    return obj.TrLvl == 4 && obj.TrGrp == 0 && parent && parent->TrGrp == kQuantityClass;
}

void ShowPasteRefusal(const QString &name, const QString &target, bool cut)
{
    ShowWarning(QStringLiteral("\"%1\" は \"%2\" に%3する事は出来ません。")
                    .arg(name, target, cut ? QStringLiteral("移動") : QStringLiteral("コピー")));
}

// Asks two different things. In the editor the question is whether to go on at all, since
// recalculation waits until editing ends; elsewhere it is whether to recalculate now. The verb in
// verbTe appears only in the editor's text, and No is the default in both.
MsgAnswer AskRecalcQuestion(const QString &verb, const QString &verbTe, bool inEditor)
{
    const QString text =
        inEditor
            ? QStringLiteral("この細別を%1場合には、この計算書の編集終了後に再計算が必要となる事が"
                             "あります。\r\n%2よろしいですか？")
                  .arg(verb, verbTe)
            : QStringLiteral("この細別を%1場合には再計算が必要となります。\r\n今すぐ再計算を行い"
                             "ますか？")
                  .arg(verb);
    return Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::YesNo,
                           MsgAnswer::No);
}

// Gives the recalculation mode, or nothing when the user calls the edit off, which can happen only
// in the editor. Outside it, Yes gives 1 and No gives 3, and the edit goes ahead either way. When
// no recalculation is needed it returns 10 without asking.
std::optional<int> AskRecalcMode(bool needed, const QString &verb, const QString &verbTe,
                                 bool inEditor)
{
    if (!needed)
        return 10;
    const MsgAnswer answer = AskRecalcQuestion(verb, verbTe, inEditor);
    if (inEditor)
        return answer == MsgAnswer::Yes ? std::optional<int>(10) : std::nullopt;
    return answer == MsgAnswer::Yes ? 1 : 3;
}

// ---------------------------------------------------------------- the clipboard list

void TVstDisp::SetCutSubtree(TVstNode *node, bool cut)
{
    // Entries read from another work have no node, so null is an ordinary input here.
    if (!node)
        return;
    m_tree.IterateSubtree(node, false, [&](TVstNode &n, bool &) { SetCut(&n, cut); });
}

void TVstDisp::RestoreCutMarks()
{
    for (const TVstClipItem &item : m_clip.Items())
        SetCutSubtree(item.Node, false);
}

// The marks must be lifted before the list is cleared, because only the list still knows which
// nodes carry them. The desktop's clipboard is emptied only while it holds tree nodes, so a sheet
// payload or another program's content stays.
void TVstDisp::ClearMainClipboard(bool restore)
{
    if (restore)
        RestoreCutMarks();
    m_clip.Clear();
    if (SystemClipboard().HasFormat(TClipFormat::Taikei))
        SystemClipboard().Clear();
}

// Looks only at the format, without decoding, so a paste offered here can still be refused by
// PasteClipboard.
bool TVstDisp::CanPaste() const
{
    return m_clip.HasItems() || SystemClipboard().HasFormat(TClipFormat::Taikei);
}

// Needs exactly one selected node as the target. Sheets held by the sheet list count too, since
// they can be pasted onto a node.
bool TVstDisp::CanPasteHere()
{
    return Focused() && m_tree.GetSelectedCount() == 1 &&
           (CanPaste() || (m_list && m_list->Clipboard().HasItems()));
}

// An empty string means the edit is allowed. With allowUpdated the lock is ignored, but a standard
// node is still refused.
QString TVstDisp::EditRefusal(const TTrObj &obj, const QString &action, bool allowUpdated)
{
    QString refusal;
    if (obj.TrLock && !allowUpdated)
        refusal = QStringLiteral("\"%1\"は更新済みのため%2することは出来ません。");
    else if (obj.TrStd == 1)
        refusal = QStringLiteral("\"%1\"は標準体系のため%2することは出来ません。");
    // Both values go in with one call, so a percent sign inside the node's name is not taken for a
    // placeholder.
    return refusal.isEmpty() ? refusal : refusal.arg(obj.TrNam, action);
}

// All or nothing: one entry that may not be edited drops the whole list. The entries are marked
// only after every one has passed.
bool TVstDisp::CollectMovable(const QString &action, bool allowUpdated, bool cut)
{
    if (CollectSelection() == 0)
        return false;
    for (const TVstClipItem &item : m_clip.Items())
        if (const QString refusal = EditRefusal(*item.Obj, action, allowUpdated);
            !refusal.isEmpty()) {
            ShowWarning(refusal);
            ClearMainClipboard(true);
            return false;
        }
    MarkEntries(cut);
    return true;
}

void TVstDisp::MarkEntries(bool cut)
{
    for (int i = 0; i < m_clip.Count(); ++i) {
        m_clip.GetItem(i).Cut = cut;
        SetCutSubtree(m_clip.GetItem(i).Node, cut);
    }
}

// Unlike CopySelection this writes no payload, so the cut nodes are known only to the list in
// memory.
bool TVstDisp::CutSelection()
{
    CollectMovable(QStringLiteral("切り取り"), false, true);
    return CanPaste();
}

bool TVstDisp::CopySelection()
{
    // With nothing selected, what was held before stays available for pasting.
    if (CollectSelection() == 0)
        return CanPaste();
    for (const TVstClipItem &item : m_clip.Items())
        if (item.Obj->TrSyukei.Kind == 2 && item.Obj->TrLvl != 4) {
            ShowWarning(QStringLiteral("\"%1\"は間接費の標準体系のため複写することは出来ません。")
                            .arg(item.Obj->TrNam));
            ClearMainClipboard(true);
            return CanPaste();
        }
    // Marking with false also lifts the marks of nodes that were cut before and are now copied.
    MarkEntries(false);
    TClipPayload payload;
    payload.WorkId = m_db.WorkId();
    // The last value is the sheet number, which the encoder leaves out for tree payloads.
    for (const TVstClipItem &item : m_clip.Items())
        payload.Entries.push_back({item.Obj->TrNo, item.Obj->TrLvl, 0});
    m_clip.WriteToClipboard(payload);
    return CanPaste();
}

// ---------------------------------------------------------------- placing nodes

bool TVstDisp::IsPasteLevelAllowed(const TTrObj &target, const TTrObj &obj)
{
    // A level 2 target takes level 2 nodes as its siblings and level 3 nodes as its children, and
    // nothing else.
    return obj.TrLvl == target.TrLvl || obj.TrLvl == target.TrLvl + 1;
}

TTrObj *TVstDisp::FindLevel3Ancestor(TVstNode *node) const
{
    // Starts at the node itself, so a level 3 target is its own answer.
    for (TVstNode *n = node; n; n = n->GetParent())
        if (TTrObj *r = Record(n); r && r->TrLvl == 3)
            return r;
    return nullptr;
}

// A target of the same level gets the node beside it, any other target gets it as a child. A level
// 3 node on a level 2 target becomes the first child with after set and the last child without it.
int TVstDisp::PlaceMode(TVstNode *target, int level, bool after) const
{
    const TTrObj *t = Record(target);
    if (t && t->TrLvl == level)
        return after ? amInsertAfter : amInsertBefore;
    return after ? amAddChildFirst : amAddChildLast;
}

TVstNode *TVstDisp::PlaceNode(TVstNode *target, int level, bool after, std::unique_ptr<TTrObj> obj)
{
    TVstNode *n = InsertNode(target, PlaceMode(target, level, after), std::move(obj));
    // Level 4 is the lowest, so its nodes cannot have children. The parent is marked as able to,
    // since it now has one.
    m_canHaveChildren[n] = level < 4;
    if (TVstNode *parent = n->GetParent())
        m_canHaveChildren[parent] = true;
    return n;
}

// Moves the node itself with its subtree, so pointers to it stay valid and the return value is
// always the node passed in. Without a record or a target nothing happens.
TVstNode *TVstDisp::MoveNodeTo(TVstNode *target, TVstNode *node, bool after)
{
    const TTrObj *r = Record(node);
    if (!r || !target)
        return node;
    if (node->MoveTo(target, TVTNodeAttachMode(PlaceMode(target, r->TrLvl, after))))
        if (TVstNode *parent = node->GetParent())
            m_canHaveChildren[parent] = true;
    RefreshNode(node);
    return node;
}

// Copies a node and its row, then its children below the copy by recursion. Only the top node gets
// a copy name and the conversion; children are passed false for both. They are placed with after
// false, which appends each one and keeps their order.
TVstNode *TVstDisp::CopyNodeTo(TVstNode *target, TVstNode *node, TDbTblTool &tool, bool convert,
                               bool top, bool after)
{
    const TTrObj &source = *Record(node);
    // The children as they are now: the copy may land inside the copied subtree.
    std::vector<TVstNode *> children;
    for (int i = 0; i < node->ChildCount(); ++i)
        children.push_back(node->Child(i));
    auto obj = NewTrObj(source.TrLvl);
    CopyTrObjForNew(source, *obj);
    TVstNode *n = PlaceNode(target, source.TrLvl, after, std::move(obj));
    if (top)
        MakeCopyName(n, GlobalSettings.BasicSysCopyName);
    // Comes after placing and naming, because it takes the new node's record and that of its new
    // parent.
    m_db.CopyTreeNodeRecord(*Record(n), Record(n->GetParent()), top, convert, &tool);
    RefreshNode(n);
    for (TVstNode *child : children)
        CopyNodeTo(n, child, tool, false, false, false);
    return n;
}

// Does the same as CopyNodeTo for a node of another work, whose children exist only as rows there.
TVstNode *TVstDisp::CopyNodeFromWork(TVstNode *target, const TTrObj &obj, const QString &work,
                                     TDbTblTool &tool, bool convert, bool top, bool after)
{
    auto record = NewTrObj(obj.TrLvl);
    CopyTrObjForNew(obj, *record);
    TVstNode *n = PlaceNode(target, obj.TrLvl, after, std::move(record));
    if (top)
        MakeCopyName(n, GlobalSettings.BasicSysCopyName);
    m_db.CopyTreeNodeRecord(*Record(n), Record(n->GetParent()), top, convert, &tool, work);
    RefreshNode(n);
    if (obj.TrLvl >= 4)
        return n; // items have no nodes below them
    // All children are read before the recursion starts, so the pooled table is given back first
    // and not held open through every deeper level.
    std::vector<std::unique_ptr<TTrObj>> children;
    {
        TPooledTable<TTblTRW> rows(tool, work, true);
        rows->SelectIndex(1);
        const qint16 level = qint16(obj.TrLvl + 1);
        // The range selects by level and parent number: for node 57 at level 2 it covers the rows
        // under {3, 57}.
        rows->SetRange({level, obj.TrNo}, {level, obj.TrNo});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(trwDELCOUNT) != 0)
                continue;
            auto child = NewTrObj(level);
            LoadTrObj(*rows, *child);
            children.push_back(std::move(child));
        }
    }
    for (const auto &child : children)
        CopyNodeFromWork(n, *child, work, tool, false, false, false);
    return n;
}

// ---------------------------------------------------------------- dragging

bool TVstDisp::CanDragSelection()
{
    // One selected node at level 0 blocks the whole drag.
    const std::vector<TVstNode *> &selected = m_tree.GetSelectedItems();
    return Focused() && !selected.empty() &&
           std::all_of(selected.begin(), selected.end(), [&](TVstNode *n) {
               const TTrObj *r = Record(n);
               return r && r->TrLvl > 0;
           });
}

// Gives quick feedback from the first selected node only; PasteClipboard checks every entry again
// at the drop.
bool TVstDisp::CanDropAt(TVstNode *target, TDropMode mode) const
{
    const TTrObj *d = Record(m_tree.GetFirstSelected());
    const TTrObj *t = Record(target);
    if (!d || !t)
        return false;
    switch (mode) {
    case dmAbove:
    case dmBelow:
        return d->TrLvl == t->TrLvl;
    case dmOnNode:
        return IsPasteLevelAllowed(*t, *d);
    default:
        return false;
    }
}

// Runs a drag as a cut or copy followed by a paste, so it replaces what the clipboard list held
// before. It returns true once the paste was attempted, even if that refused the entries.
bool TVstDisp::DropSelection(TVstNode *target, TDropMode mode, bool copy)
{
    if (!target || mode == dmNowhere)
        return false;
    if (!(copy ? CopySelection() : CutSelection()))
        return false;
    // A drag is one step: a refused paste leaves nothing held as cut or copied.
    const auto release = qScopeGuard([this] { ClearMainClipboard(true); });
    PasteClipboard(target, mode == dmBelow, false);
    return true;
}

// ---------------------------------------------------------------- paste

TVstNode *TVstDisp::PasteEntry(const TVstClipItem &item, TVstNode *anchor, bool after, bool convert,
                               TDbTblTool &tool, TTreeEditState &state)
{
    if (!item.Cut) {
        TVstNode *n = CopyNodeTo(anchor, item.Node, tool, convert, true, after);
        state.Added(n);
        return n;
    }
    TVstNode *oldParent = item.Node->GetParent();
    // Must be called before the move, while the node is still at the place that RollBack has to
    // restore.
    state.Moving(item.Node);
    TVstNode *n = MoveNodeTo(anchor, item.Node, after);
    // A moved item takes its rows of the general sheet along to the new parent's.
    if (item.Obj->TrLvl == 4 && n->GetParent() != oldParent && Record(oldParent) &&
        Record(n->GetParent()))
        m_db.RelinkMovedItem(*Record(oldParent), *item.Obj, *Record(n->GetParent()), &tool);
    return n;
}

// Works in phases: read the payload, check every entry, ask about recalculation, change tree and
// tables in one transaction, then recalculate. Until the transaction starts no node is moved and
// no row is written, so each earlier return leaves the design as it was.
void TVstDisp::PasteClipboard(TVstNode *target, bool after, bool inEditor)
{
    const QString current = m_db.WorkId();
    QString source = current;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(current);
    tool.Formula = m_db.FormulaServices.get();
    try {
        if (std::optional<TClipPayload> payload = ReadClipPayload(m_db, TClipFormat::Taikei)) {
            source = payload->WorkId;
            // A payload of the open work is not read back, since m_clip still points at the nodes
            // themselves. After a cut there may be no payload at all, and the list is then used in
            // the same way.
            if (source != current) {
                RestoreCutMarks();
                m_clip.ReadFromWork(tool, *payload);
            }
        }
    } catch (const EClipPayloadError &e) {
        ShowWarning(e.Message());
        return;
    }
    const TTrObj *t = Record(target);
    if (!m_clip.HasItems() || !t)
        return;
    const bool fromOther = source != current;

    // Copies the items, but the Obj pointers of another work's entries still lead into m_clip's
    // records, so the list must not be cleared before the last use of them.
    const std::vector<TVstClipItem> entries = m_clip.Items();
    const TTrObj &first = *entries.front().Obj;
    const bool cut = entries.front().Cut;
    const auto refuse = [&] {
        ShowPasteRefusal(EntriesName(first, int(entries.size())), t->TrNam, cut);
    };
    std::vector<TVstNode *> touched;
    std::vector<bool> convert;
    bool needRecalc = false;
    for (const TVstClipItem &item : entries) {
        const TTrObj &obj = *item.Obj;
        // Every entry, not only the first: entries of another work come from any payload.
        if (!IsPasteLevelAllowed(*t, obj) || (item.Cut && item.Node == target)) {
            refuse();
            return;
        }
        const TTrObj *sourceParent =
            item.Node ? Record(item.Node->GetParent()) : m_clip.SourceParent(item);
        bool conv = false;
        if (obj.TrLvl == 4) {
            const TTrObj *l3 = FindLevel3Ancestor(target);
            // An item may change group only as a copy, which is then converted. Between a parent
            // of group 0x30000 and a target of group 0, a cut is refused and a copy sets conv.
            if (!l3 || !sourceParent || l3->TrGrp != sourceParent->TrGrp) {
                if (item.Cut) {
                    refuse();
                    return;
                }
                conv = true;
            }
        }
        // This is the node that will become the parent: the target's own parent for a sibling, the
        // target itself for a child.
        const TTrObj *container = obj.TrLvl == t->TrLvl ? Record(target->GetParent()) : t;
        if (!container || !IsSyukeiAllowed(obj.TrLvl, obj.TrSyukei, container->TrSyukei)) {
            refuse();
            return;
        }
        // The old parent is listed too, because a move changes the order of the children left
        // there.
        if (item.Node)
            AddOnce(touched, item.Node->GetParent());
        if (item.Cut && IsGeneralItem(obj, sourceParent))
            needRecalc = true;
        convert.push_back(conv);
    }
    int mode = 10;
    bool recalc = false;
    if (needRecalc) {
        const MsgAnswer answer =
            AskRecalcQuestion(QStringLiteral("移動する"), QStringLiteral("移動して"), inEditor);
        // In the editor anything but Yes ends the paste here. Elsewhere No still moves the nodes
        // and only selects mode 3.
        if (inEditor && answer != MsgAnswer::Yes)
            return;
        recalc = true;
        mode = inEditor ? 0 : (answer == MsgAnswer::Yes ? 1 : 3);
    }

    // Cancelled and refused pastes have returned above, so they keep their undo steps.
    m_undo.clear();
    if (m_list)
        m_list->ClearUndo();
    if (fromOther)
        tool.SetSourceWorkNo(source);

    // Stands outside the try block so that the catch can still use it. By then the guard and the
    // transaction inside the block are already gone, and RollBack works on a tree whose updates
    // are on again.
    TTreeEditState state(*this);
    std::vector<TVstNode *> pasted;
    try {
        TMyTransaction tx(m_db);
        m_tree.BeginUpdate();
        const auto endUpdate = qScopeGuard([&] { m_tree.EndUpdate(); });
        // Without after, every entry goes to the same target and the order holds as well: A and
        // then B before T gives A, B, T, and as last children they follow each other.
        for (size_t i = 0; i < entries.size(); ++i) {
            const TVstClipItem &item = entries[i];
            // Later entries follow the one before, so a paste after Target keeps their order.
            TVstNode *anchor = after && !pasted.empty() ? pasted.back() : target;
            const bool anchorAfter = after;
            TVstNode *n = nullptr;
            if (!item.Node) {
                // Entries of another work always lead to a recalculation, with mode 5, without
                // asking.
                n = CopyNodeFromWork(anchor, *item.Obj, source, tool, convert[i], true,
                                     anchorAfter);
                recalc = true;
                mode = 5;
                state.Added(n);
            } else {
                n = PasteEntry(item, anchor, anchorAfter, convert[i], tool, state);
            }
            if (Record(n)->TrISlt == 1)
                SetPickUp(n->GetParent(), 1, &tool);
            AddOnce(touched, n->GetParent());
            pasted.push_back(n);
        }
        // Positions are stored once for each touched parent, after all entries are in place and
        // before the commit, so rows and order are saved together.
        TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
        for (TVstNode *node : touched)
            StoreChildPositions(node, *rows);
        tx.Commit();
    } catch (...) {
        // The transaction covers only the tables, so the tree is put back separately before the
        // clipboard is cleared and the exception passed on.
        state.RollBack();
        ClearMainClipboard(true);
        throw;
    }
    // Overrides the mode chosen so far, including the 3 of a No answer and the 5 of another work.
    if (NeedsParentRecalc(pasted.back())) {
        recalc = true;
        mode = 1;
    }
    for (TVstNode *node : touched)
        m_tree.SetExpanded(node, true);
    m_tree.SelectNodes(std::span<TVstNode *const>(pasted), true, false);
    for (TVstNode *node : touched) {
        // Runs after the commit for each touched parent, old and new. Without a recalculation only
        // the marks for incomplete nodes are refreshed.
        if (recalc)
            RecalcAfterEdit(node, mode, nullptr);
        else
            m_db.RefreshIncompleteMarks(*this, HandleOf(node), GetSyukeiLs(node), nullptr, false);
    }
    // Uses the list up, for copies as well as cuts, so another paste needs a new copy. It must
    // stay last because it frees the records of another work's entries.
    ClearMainClipboard(true);
}

} // namespace zq
