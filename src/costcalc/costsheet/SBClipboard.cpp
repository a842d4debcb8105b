// The cost build-up sheet's tree clipboard: items of its tree named by level and number, moved
// or copied through the main tree's editor channel (levels 1-4) or the material-row operations,
// and the branch read again afterwards.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "formula/rules/CorrectionRules.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq::costsheet {

namespace {

void Warn(const QString &text)
{
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
}

// A standard item of the indirect costs: only its 細別 may be copied.
bool CopyRefused(const TTrObj &obj)
{
    // Shows the warning itself, so a caller only has to stop when this returns true.
    if (obj.TrSyukei.Kind != 2 || obj.TrLvl == 4)
        return false;
    Warn(QStringLiteral("\"%1\"は間接費の標準体系のため複写することは出来ません。").arg(obj.TrNam));
    return true;
}

} // namespace

// Drops both clipboards together, the sheet's ClipList and the main tree's, and takes the ghosted
// look off every node. The main tree's part is skipped while Disp is not set.
void TTreeRowSheet::ClearClipboards()
{
    if (Disp) {
        Disp->ClearClipboard();
        Disp->ClearDeleteRecords();
    }
    for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext())
        n->SetGhosted(false);
    ClipList.clear();
    if (Disp)
        Disp->ClearMainClipboard(true);
}

// Brings the sheet back in line after the main tree or a material row has changed below node. The
// branch is synchronized first because the rows are rebuilt from the tree afterwards; the node
// SyncBranch returns is then selected, if there is one. Modified is set even when there is none.
TVstNode *TTreeRowSheet::RereadFrom(TVstNode *node)
{
    TVstNode *first = SyncBranch(node);
    NotifySheetChanged(node, nullptr);
    RebuildRows(0);
    if (first)
        Tree.SelectNodes({first}, true, false);
    Modified = true;
    return first;
}

// Fills ClipList with level and number instead of node pointers, so an entry can be looked up
// again with SheetNodeOf after the tree has been rebuilt. The old clipboard is dropped only once
// nothing is refused, so a refused copy leaves it as it was.
void TTreeRowSheet::TreeCopy()
{
    TVstNode *first = Tree.GetFirstSelected();
    if (!first)
        return;
    if (Tree.GetSelectedCount() == 1 && first == Tree.GetFocused()) {
        const TTrObj *obj = GetTrObj(first);
        if (!obj || obj->TrLvl < 1 || obj->TrLvl > kMaterialLevel || CopyRefused(*obj))
            return;
        ClearClipboards();
        ClipList.push_back({obj->TrLvl, obj->TrNo, false});
        return;
    }
    // One refused item stops the whole copy, so this pass must end before the next one starts
    // collecting.
    for (TVstNode *n = first; n; n = n->GetNextSelected())
        if (const TTrObj *obj = GetTrObj(n); obj && CopyRefused(*obj))
            return;
    ClearClipboards();
    for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext())
        if (const TTrObj *obj = GetTrObj(n); obj && n->GetSelected())
            ClipList.push_back({obj->TrLvl, obj->TrNo, false});
}

// Takes only a single node that is also the focused one. Nothing is removed here: the entry is
// marked as cut and the branch ghosted, and the removal waits for TreePaste.
void TTreeRowSheet::TreeCut()
{
    TVstNode *node = Tree.GetFirstSelected();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || Tree.GetSelectedCount() != 1 || node != Tree.GetFocused() || obj->TrLvl < 1 ||
        obj->TrLvl > kMaterialLevel)
        return;
    // The lock and standard checks apply to levels above the material rows; a material row goes
    // straight on to the clipboard.
    if (obj->TrLvl < kMaterialLevel) {
        if (obj->TrLock) {
            Warn(QStringLiteral("\"%1\"は更新済みのため切り取りすることは出来ません。")
                     .arg(obj->TrNam));
            return;
        }
        if (obj->TrStd == 1) {
            Warn(QStringLiteral("\"%1\"は標準体系のため切り取りすることは出来ません。")
                     .arg(obj->TrNam));
            return;
        }
    }
    ClearClipboards();
    ClipList.push_back({obj->TrLvl, obj->TrNo, true});
    // GetNextBranch gives the first node after the whole branch, or null at the end of the tree,
    // so the loop ghosts the node and all its descendants.
    TVstNode *end = node->GetNextBranch();
    for (TVstNode *n = node; n && n != end; n = n->GetNext())
        n->SetGhosted(true);
}

bool TTreeRowSheet::CanPasteItem(TVstNode *source, TVstNode *target, bool cut) const
{
    const TTrObj *s = GetTrObj(source);
    const TTrObj *t = GetTrObj(target);
    // A node cut onto itself would leave the sheet before the paste refuses it.
    bool allowed = s && t && !(cut && source == target) && EditorPasteRule(*s, *t, cut).Allowed;
    if (allowed) {
        // An item dropped on one of its own level lands beside it, so the parent is what has to
        // accept it; otherwise the target itself does. Without a record at that place, the
        // aggregation check is passed.
        const TTrObj *place = s->TrLvl == t->TrLvl ? GetTrObj(target->GetParent()) : t;
        allowed = !place || IsSyukeiAllowed(s->TrLvl, s->TrSyukei, place->TrSyukei);
    }
    if (!allowed)
        Warn(QStringLiteral("\"%1\" は \"%2\" に%3する事は出来ません。")
                 .arg(source->Text(), target->Text(),
                      cut ? QStringLiteral("移動") : QStringLiteral("コピー")));
    return allowed;
}

// Pastes from the main tree's clipboard when that has something to paste, and from ClipList
// otherwise. ClipList entries are handled in two passes, first checking all of them and then
// pasting, so that a refusal at the third entry does not leave the first two already pasted.
void TTreeRowSheet::TreePaste()
{
    TVstNode *target = Tree.GetFirstSelected();
    const TTrObj *t = GetTrObj(target);
    if (!t || t->TrLvl > kMaterialLevel)
        return;
    const bool mainClipboard = Disp && Disp->CanPaste();
    if (!mainClipboard && ClipList.empty())
        return;
    // Set up only after there is something to paste: from here on each way out, a refusal
    // included, empties the clipboards and removes the ghosting.
    const auto clear = qScopeGuard([this] { ClearClipboards(); });
    if (mainClipboard) {
        Tree.SelectNodes({target}, true, false);
        TVstNode *mainTarget = MainNodeOf(target);
        const TTrObj *m = GetTrObj(mainTarget);
        if (!m || m->TrLvl < 0 || m->TrLvl > 4)
            return;
        Disp->Tree().SelectNodes({mainTarget}, true, false);
        Disp->PasteClipboard(mainTarget, false, true);
        // The node focused in the main tree after the paste tells where the item went: on the
        // target's level it is a sibling, so the parent's branch has to be read again, else the
        // target's own.
        const TTrObj *pasted = GetTrObj(Disp->Tree().GetFocused());
        RereadFrom(pasted && pasted->TrLvl == t->TrLvl ? target->GetParent() : target);
        return;
    }
    // A copy is needed because ClearClipboards empties ClipList inside the second loop.
    const TSBClipList entries = ClipList;
    TSBClipList accepted;
    for (const TSBClipEntry &e : entries) {
        TVstNode *source = SheetNodeOf(qint16(e.Level), e.TreeNo);
        if (!source)
            continue;
        if (!CanPasteItem(source, target, e.Cut))
            return;
        accepted.push_back(e);
    }
    for (const TSBClipEntry &e : accepted) {
        // Found again: an earlier entry may have taken it along.
        TVstNode *source = SheetNodeOf(qint16(e.Level), e.TreeNo);
        if (!source)
            continue;
        ClearClipboards();
        Tree.SelectNodes({target}, true, false);
        if (e.Level == kMaterialLevel) {
            if (e.Cut)
                MoveMaterialRow(source, target);
            else
                CopyMaterialRow(source, target, false);
            continue;
        }
        PasteTreeItem(source, target, e.Cut);
    }
}

// Carries out one paste of levels 1-4 through the main tree: source and target are mapped to their
// main nodes, the source is cut or copied there, pasted, and the sheet's branch read again.
// Nothing happens in the sheet if either main node is missing or the main clipboard stays empty.
void TTreeRowSheet::PasteTreeItem(TVstNode *source, TVstNode *target, bool cut)
{
    TVstNode *mainSource = MainNodeOf(source);
    TVstNode *mainTarget = MainNodeOf(target);
    if (!Disp || !mainSource || !mainTarget)
        return;
    Disp->Tree().SelectNodes({mainSource}, true, false);
    if (cut)
        Disp->CutNode(mainSource);
    else
        Disp->CopyNode(mainSource);
    Disp->Tree().SelectNodes({mainTarget}, true, false);
    if (!Disp->EditorClipboard().HasItems())
        return;
    // Level and old parent are taken now because a cut removes the source node from the sheet's
    // tree below.
    const bool sameLevel = GetTrObj(source)->TrLvl == GetTrObj(target)->TrLvl;
    TVstNode *branch = sameLevel ? target->GetParent() : target;
    TVstNode *oldParent = source->GetParent();
    if (cut) {
        // The rows go before the tree node they belong to.
        RemoveRowsBelow(source);
        RemoveRow(source);
        RemoveTreeNode(source);
    }
    Disp->ClearDeleteRecords();
    Disp->PasteNode(mainTarget, false, true);
    Disp->ClearClipboard();
    // A refused move leaves the item where it was: its old place is read again too.
    if (cut && oldParent != branch)
        SyncBranch(oldParent);
    RereadFrom(branch);
}

// Duplicates the selected item next to itself, using one node as both source and target. ClipList
// is not used, and whatever was on the clipboards is lost.
void TTreeRowSheet::TreeCopyUnder()
{
    TVstNode *node = Tree.GetFirstSelected();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl < 1 || obj->TrLvl > kMaterialLevel)
        return;
    const auto clear = qScopeGuard([this] { ClearClipboards(); });
    ClearClipboards();
    if (obj->TrLvl == kMaterialLevel) {
        CopyMaterialRow(node, node, true);
        return;
    }
    TVstNode *mainNode = MainNodeOf(node);
    if (!Disp || !mainNode)
        return;
    Disp->Tree().SelectNodes({mainNode}, true, false);
    Disp->CopyNode(mainNode);
    Disp->ClearDeleteRecords();
    // The node count is how a paste that added nothing is noticed; the sheet is then not read
    // again and not marked as modified.
    const int before = Disp->Tree().GetTotalCount();
    Disp->PasteNode(mainNode, true, true);
    Disp->ClearClipboard();
    if (Disp->Tree().GetTotalCount() != before)
        RereadFrom(node->GetParent());
}

} // namespace zq::costsheet
