// Picked-up signs, the quantity-input and estimating-link switches of material rows, and the
// recalculation of a branch started from the cost build-up sheet, with its tree and rows read
// again afterwards; the 一般計算書 submenu of a 種別.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/productivity/STModule.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <set>

namespace zq::costsheet {

namespace {

// The default answer is No, so a destructive step needs a deliberate Yes.
MsgAnswer AskYesNo(const QString &text)
{
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), text, MsgButtons::YesNo,
                           MsgAnswer::No);
}

// The picked-up sign of the live rows below ParentNo (children, their children ...) in the
// ranged TANSLISTDAT.
void SetChildPickUp(TTblTLW &rows, qint32 parentNo, bool on)
{
    // The parent links are gathered in one pass first, because a child may come before its parent
    // in the range and could not be judged on sight.
    std::multimap<qint32, qint32> children; // parent -> row
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.ReadRecord();
        // Deleted rows and root rows never enter the map, so the walk neither marks them nor
        // passes through them to the rows below.
        if (rows.GetInteger(tlwDELCOUNT) == 0 && !IsTLWRootRow(rows))
            children.emplace(rows.GetInteger(tlwPARENTNO), rows.GetInteger(tlwTANSLISTNO));
    }
    // With row 8 under 5 and row 9 under 8, starting at 5 collects 8 and then 9. The starting row
    // is not collected; the caller sets its sign itself. A row is queued just when it is new to
    // the set, so a loop in the parent numbers cannot keep the walk going.
    std::set<qint32> below;
    std::vector<qint32> pending{parentNo};
    while (!pending.empty()) {
        const qint32 p = pending.back();
        pending.pop_back();
        const auto [from, to] = children.equal_range(p);
        for (auto it = from; it != to; ++it)
            if (below.insert(it->second).second)
                pending.push_back(it->second);
    }
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.ReadRecord();
        if (!below.contains(rows.GetInteger(tlwTANSLISTNO)))
            continue;
        rows.Edit();
        rows.SetSmallint(tlwSENTAKUSIGN, on ? 1 : 0);
        rows.Post();
    }
}

} // namespace

// The callback runs between Edit and Post on the row with this number and should only set fields.
// False means the row was not found and the callback did not run.
bool TTreeRowSheet::EditMaterialRow(qint32 no, const std::function<void(TTblTLW &)> &change)
{
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({no}))
        return false;
    rows->ReadRecord();
    rows->Edit();
    change(*rows);
    rows->Post();
    return true;
}

// The main window's sheets are shown again just when it is displaying this node, so a change made
// here does not move the user to another node.
void TTreeRowSheet::ShowSheetsIfFocused(TVstNode *mainNode)
{
    if (Disp && mainNode && Disp->Tree().GetFocused() == mainNode)
        Disp->ShowNodeSheets(TVstDisp::HandleOf(mainNode));
}

// A material row is written to its table here and then its 細別 is picked up and recalculated. Other
// levels are handed to the main tree's SetPickUp. The design root and nodes without an object are
// ignored.
void TTreeRowSheet::SetNodePickUp(TVstNode *node, bool on, bool askSubtree, int recalcMode)
{
    TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl < 0)
        return;
    if (obj->TrLvl == kMaterialLevel) {
        TVstNode *item = node->GetParent();
        TTrObj *itemObj = GetTrObj(item);
        // The item's state is read before anything changes. Switching a material on also picks up
        // its 細別, while switching one off leaves the 細別 as it was.
        const bool itemPickedUp = itemObj && itemObj->TrISlt == 1;
        {
            // Both table handles live in this block, so they are given back before the
            // recalculation starts. If the row is missing, the method leaves before the node's
            // signs are touched.
            TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
            rows->SelectIndex(0);
            if (!rows->FindKey({obj->TrNo}))
                return;
            rows->ReadRecord();
            obj->TrISlt = obj->TrWSlt = on ? 1 : 0;
            rows->Edit();
            rows->SetSmallint(tlwSENTAKUSIGN, on ? 1 : 0);
            rows->Post();
            // The sheet number limits the second table to the rows of the same sheet, which is the
            // range SetChildPickUp expects to walk.
            const qint32 sheetNo = rows->GetInteger(tlwSUMLISTNO);
            TPooledTable<TTblTLW> below(Tool(), std::nullopt, true);
            below->SelectIndex(1);
            below->SetRange({sheetNo}, {sheetNo});
            SetChildPickUp(*below, obj->TrNo, on);
            below->CancelRange();
        }
        TVstNode *itemMain = MainNodeOf(item);
        if (Disp && itemMain) {
            Disp->SetPickUp(itemMain, on || itemPickedUp ? 1 : 0);
            RunRecalc(itemMain, recalcMode);
            ShowSheetsIfFocused(itemMain);
        }
    } else {
        TVstNode *mainNode = MainNodeOf(node);
        if (!Disp || !mainNode)
            return;
        // The checks matter only when a picked-up node is being cleared. Switching on, or clearing
        // a node that is already clear, goes straight to the change.
        if (!on && obj->TrISlt == 1) {
            bool lockKept = false;
            {
                // The lock flag is looked up in the tree table, as the node's object is not
                // consulted for it. A missing record counts as not locked.
                TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
                tree->SelectIndex(0);
                if (tree->FindKey({obj->TrNo})) {
                    tree->ReadRecord();
                    lockKept = tree->GetFlag(trfLockKept) == 1;
                }
            }
            if (lockKept) {
                Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                                QStringLiteral("\"%1\"は更新された標準体系のため非選択にすることは"
                                               "出来ません。")
                                    .arg(obj->TrNam),
                                MsgButtons::Ok, MsgAnswer::Ok);
                return;
            }
            if (askSubtree &&
                AskYesNo(QStringLiteral("下位体系も全て解除します。\r\nよろしいですか？")) !=
                    MsgAnswer::Yes)
                return;
        }
        // The sign has to be set before the recalculation, so that the new selection is what gets
        // calculated. The sheets are shown and the signs read again after that.
        Disp->SetPickUp(mainNode, on ? 1 : 0);
        RunRecalc(mainNode, recalcMode);
        ShowSheetsIfFocused(mainNode);
        if (!on)
            RefreshSelectSigns(node);
    }
    RebuildRows(on ? 0 : 1);
    Modified = true;
}

// Changes the node's object, its table row and then the 細別's result. A call that would change
// nothing returns early and does not mark the design as modified.
void TTreeRowSheet::SetQuantityInput(TVstNode *node, bool required)
{
    TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != kMaterialLevel || obj->TrSryInp == required)
        return;
    obj->TrSryInp = required;
    // A material without quantity input cannot keep its estimating link. Both flags are therefore
    // written in the same edit below, even when the link was already off.
    if (!required)
        obj->TrSekMrk = false;
    EditMaterialRow(obj->TrNo, [&](TTblTLW &rows) {
        rows.SetFlagBoolean(rfCounted, obj->TrSryInp);
        rows.SetFlagBoolean(kMaterialLinkFlag, obj->TrSekMrk);
        // The incomplete mark follows the switch just while no answer is entered; a row with an
        // answer keeps its mark. Bit 4 mirrors it in the node: a mark of 1 becomes 5 when input is
        // required and 1 again when it is not.
        if (rows.GetString(tlwTANSLISTANSWER).trimmed().isEmpty()) {
            rows.SetFlag(rfIncomplete, required ? 1 : 0);
            obj->TrMrk = quint8(required ? (obj->TrMrk | 4) : (obj->TrMrk & ~4));
        }
    });
    TVstNode *item = node->GetParent();
    // Recalculation and notice need the 細別's single 代価表. Without one the switch is still stored,
    // but nothing is calculated.
    if (TLsObj *sheet = OnlyPriceSheet(item)) {
        TVstNode *itemMain = MainNodeOf(item);
        if (Disp && itemMain)
            Disp->RecalcAfterEdit(itemMain, 1, nullptr);
        NotifySheetChanged(item, sheet);
    }
    Modified = true;
}

// Unlike the quantity switch, this one triggers no recalculation: the row is stored and the open
// sheet is told. The quantity-input flag is left alone even when a link is set.
void TTreeRowSheet::SetEstimatingLink(TVstNode *node, bool linked)
{
    TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != kMaterialLevel || obj->TrSekMrk == linked)
        return;
    obj->TrSekMrk = linked;
    EditMaterialRow(obj->TrNo,
                    [&](TTblTLW &rows) { rows.SetFlagBoolean(kMaterialLinkFlag, linked); });
    if (TLsObj *sheet = OnlyPriceSheet(node->GetParent()))
        NotifySheetChanged(node->GetParent(), sheet);
    Modified = true;
}

// Returns false if the node has no object or no counterpart in the main tree, or if the question
// is answered with No. The selection in the main tree has already moved by the time the question
// is asked.
bool TTreeRowSheet::RecalcFrom(TVstNode *node, bool ask, const TTrObj *focusObj, bool shift,
                               bool ctrl)
{
    TTrObj *obj = GetTrObj(node);
    TVstNode *mainNode = MainNodeOf(node);
    if (!obj || !mainNode)
        return false;
    if (Disp)
        Disp->Tree().SelectNodes({mainNode}, true, false);
    // Level -1 is the design root. It is passed on to RunRecalc as a null node, which stands for
    // the whole design.
    const bool whole = obj->TrLvl == -1;
    if (ask) {
        const QString question =
            whole ? ExpandDesignWord(QStringLiteral("$$データを再計算します。\r\nよろしいですか？"))
                  : QStringLiteral("%1以下のツリーを再計算します。\r\nよろしいですか？")
                        .arg(mainNode->Text());
        if (AskYesNo(question) != MsgAnswer::Yes)
            return false;
    }
    ClearClipboards();
    {
        ForceModuleRebuild = shift ? 1 : 0;
        ForceNameRefresh = shift && ctrl ? 1 : 0;
        // The two switches outlive this call, so the guard resets them when the block ends, also
        // on an exception. Otherwise the next ordinary recalculation would run as a forced one.
        // Shift alone forces the rebuild, Shift with Ctrl the names too, and Ctrl alone does
        // nothing.
        const auto clear = qScopeGuard([] { ForceModuleRebuild = ForceNameRefresh = 0; });
        RunRecalc(whole ? nullptr : mainNode, 1);
    }
    RebuildItemBranch(node);
    // The node to focus is found by its object, because rebuilding the branch may replace the
    // nodes. Without a focusObj the loop ends at once and the selection stays.
    for (TVstNode *n = Tree.GetFirst(); n && focusObj; n = n->GetNext())
        if (GetTrObj(n) == focusObj) {
            Tree.SelectNodes({n}, true, false);
            break;
        }
    RefreshRowOpen(node);
    RebuildRows(0);
    Modified = true;
    if (ask)
        Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("再計算が完了しました。"), MsgButtons::Ok, MsgAnswer::Ok);
    return true;
}

// A 細別 gets the sheets of its parent 種別, a 種別 its own. Other levels, or a 種別 without general
// calculation sheets, give the single placeholder entry.
std::vector<TCalcSheetMenuItem> TSethubiSheet::CalcSheetMenu(TVstNode *node)
{
    std::vector<TCalcSheetMenuItem> items;
    const TTrObj *obj = GetTrObj(node);
    TVstNode *kind = obj && obj->TrLvl == 4 ? node->GetParent() : node;
    const TTrObj *kindObj = GetTrObj(kind);
    if (obj && (obj->TrLvl == 3 || obj->TrLvl == 4) && kindObj && kindObj->TrLvl == 3 &&
        kindObj->LsList) {
        for (int i = 0; i < kindObj->LsList->Count(); ++i) {
            const TLsObj &sheet = *(*kindObj->LsList)[i];
            if (SheetKindBase(sheet.LsTyp) != skGeneralCalc)
                continue;
            // The index is the sheet's position in LsList, not in the menu. If only positions 0
            // and 3 are general calculation sheets, the menu holds the indexes 0 and 3.
            TCalcSheetMenuItem item{TLsvDisp::ItemCaption(sheet), i};
            if (obj->TrLvl == 4) {
                // For a 細別 the sheet's row is looked up by sheet and tree number. The quantity
                // counts as missing when there is no such row or when its flag 21 is off.
                TPooledTable<TTblCLW> rows(Tool(), std::nullopt, true);
                rows->SelectIndex(1);
                if (rows->FindKey({sheet.LsNo, obj->TrNo})) {
                    rows->ReadRecord();
                    item.QuantityMissing = !rows->GetFlagBoolean(21);
                } else {
                    item.QuantityMissing = true;
                }
            }
            items.push_back(item);
        }
    }
    // The index -1 marks the placeholder, so a caller has to test for it before using the index on
    // LsList.
    if (items.empty())
        items.push_back({QStringLiteral("(なし)"), -1, false});
    return items;
}

// The recalculation starts at the 種別 that owns the sheet, without a question. The edited node's
// object is passed along so that the selection returns to it afterwards.
void TSethubiSheet::CalcSheetEdited(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || (obj->TrLvl != 3 && obj->TrLvl != 4))
        return;
    RecalcFrom(obj->TrLvl == 4 ? node->GetParent() : node, false, obj);
}

} // namespace zq::costsheet
