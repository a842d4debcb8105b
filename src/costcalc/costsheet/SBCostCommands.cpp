// The 代価表 and cost settings commands of the cost build-up sheet, after their editors and
// dialogs (run by the window) closed: the affected branch recalculated and read again, the
// 代価表 unit prices transcribed into the rough-cost view's unit prices.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/productivity/STModule.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq::costsheet {

namespace {

// No is passed as the default answer, and anything other than an explicit Yes counts as a refusal.
bool Confirmed(const QString &text)
{
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), text, MsgButtons::YesNo,
                           MsgAnswer::No) == MsgAnswer::Yes;
}

} // namespace

// Walks the tree in display order from the first node up to, but not including, the second. A null
// end means the rest of the tree, so passing a node's GetNextBranch() covers just its branch, even
// when that branch is the last one. The tables are opened once for the whole walk instead of once
// per row.
void TTreeRowSheet::RereadRows(TVstNode *from, TVstNode *to)
{
    const TOpenTables tables = OpenTables();
    for (TVstNode *n = from; n && n != to; n = n->GetNext()) {
        if (const TTrObj *obj = GetTrObj(n); obj && obj->TrLvl == 4)
            RefreshMaterialNodes(n);
        RefreshRow(n);
    }
}

// For a material node the sheet belongs to its parent 細別, and startItem receives the material's
// number so the editor can start there. For a 細別 itself startItem stays -1.
TLsObj *TSethubiSheet::PriceSheetToOpen(TVstNode *node, qint32 &startItem)
{
    const TTrObj *obj = GetTrObj(node);
    startItem = -1;
    if (!obj || (obj->TrLvl != 4 && obj->TrLvl != kMaterialLevel))
        return nullptr;
    TVstNode *item = node;
    if (obj->TrLvl == kMaterialLevel) {
        startItem = obj->TrNo;
        item = node->GetParent();
    }
    // Checked before EnsureCostSheet, so an item without a counterpart in the main tree never
    // reaches that call.
    if (!MainNodeOf(item))
        return nullptr;
    return EnsureCostSheet(item);
}

// Throws away the rows and child nodes below the node and reads them again. Pointers to nodes
// below it are invalid afterwards. Expansion and visibility are saved first and put back once the
// children exist again.
void TTreeRowSheet::RebuildItemBranch(TVstNode *node)
{
    const bool expanded = node->Expanded();
    const bool visible = node->Visible();
    RemoveRowsBelow(node);
    RemoveChildNodes(node);
    if (const TTrObj *obj = GetTrObj(node); obj && obj->TrLvl == 4)
        SyncMaterialNodes(node);
    else
        SyncBranch(node);
    Tree.SetExpanded(node, expanded);
    Tree.SetVisible(node, visible);
    ShowMaterialNodes(node, MaterialsShown, true);
}

// Recalculates from the main tree first, then rebuilds the sheet from the results. An unmodified
// result leaves everything alone, including Modified.
void TSethubiSheet::PriceSheetEdited(TVstNode *node, TLsObj &sheet, const TPriceSheetResult &result)
{
    if (!result.Modified)
        return;
    const TTrObj *obj = GetTrObj(node);
    TVstNode *item = obj && obj->TrLvl == kMaterialLevel ? node->GetParent() : node;
    TVstNode *mainNode = MainNodeOf(item);
    if (!mainNode)
        return;
    // Mode 10 is the starting choice. Within sheet group 0xA0000, mode 6 replaces it only when a
    // recalculation is needed and variables changed; with just one of the two, mode 10 stays.
    // Removed variables add a second pass in mode 9 from the first main-tree node.
    int mode = 10;
    bool whole = false;
    if (SheetKindGroup(sheet.LsTyp) == 0xA0000) {
        if (result.NeedsRecalc && result.VariablesChanged)
            mode = 6;
        whole = result.VariablesRemoved;
    }
    if (Disp) {
        Disp->RecalcAfterEdit(mainNode, mode, &sheet);
        if (whole)
            Disp->RecalcAfterEdit(Disp->FirstNode(), 9, &sheet);
    }
    // From here on only item is used: if node was a material, this call has just removed it.
    RebuildItemBranch(item);
    RebuildRows(2);
    RereadRows(Tree.GetFirst(), nullptr);
    RebuildOverheadRows();
    Tree.SelectNodes({item}, true, false);
    Modified = true;
}

// Only a picked-up 細別 (TrISlt of 1) that has a row in the rough-cost view is transcribed. The row
// check also keeps a negative index away from m_rows.
bool TSethubiSheet::TranscribePrice(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    const int row = RowOfNode(node);
    if (CostMode != cmRoughCost || !obj || obj->TrLvl != 4 || obj->TrISlt != 1 || row < 0)
        return false;
    CommitPrice(row, m_rows[size_t(row)].Obj->SbTanka);
    return true;
}

int TSethubiSheet::TranscribePrices(TVstNode *node)
{
    if (CostMode != cmRoughCost)
        return 0;
    TVstNode *start = node ? node : Tree.GetFirst();
    if (!start)
        return 0;
    // The branch form takes only picked-up nodes above level 4; a single 細別 goes through
    // TranscribePrice. The walk below may cover other levels, because TranscribePrice returns
    // false for them and they are not counted.
    if (node) {
        const TTrObj *obj = GetTrObj(node);
        if (!obj || obj->TrISlt != 1 || obj->TrLvl >= 4 ||
            !Confirmed(QStringLiteral("%1の配下の細別を全て転記します。\r\nよろしいですか？")
                           .arg(obj->TrNam)))
            return 0;
    } else if (!Confirmed(QStringLiteral("全ての細別を転記します。\r\nよろしいですか？"))) {
        return 0;
    }
    int count = 0;
    TVstNode *end = node ? node->GetNextBranch() : nullptr;
    for (TVstNode *n = start; n && n != end; n = n->GetNext())
        count += TranscribePrice(n) ? 1 : 0;
    return count;
}

// Recalculates from the node's main-tree counterpart, but rereads only the node's own branch and
// the overhead rows.
void TSethubiSheet::ConditionsChanged(TVstNode *node)
{
    TVstNode *mainNode = MainNodeOf(node);
    if (!mainNode)
        return;
    if (Disp)
        Disp->RecalcAfterEdit(mainNode, 9, nullptr);
    RereadRows(node, node->GetNextBranch());
    RebuildOverheadRows();
    Tree.SelectNodes({node}, true, false);
    Modified = true;
}

void TSethubiSheet::OverheadSettingsChanged()
{
    // Only the track-work mode recalculates and rereads the rows here; in the other modes just the
    // overhead rows are rebuilt.
    if (CostMode == cmTrackWork) {
        if (Disp)
            Disp->RecalcAfterEdit(Disp->FirstNode(), 9, nullptr);
        RereadRows(Tree.GetFirst(), nullptr);
    }
    RebuildOverheadRows();
    Modified = true;
}

void TSethubiSheet::BatchUpdated()
{
    {
        // The flag must be up only while RunRecalc runs. The guard lowers it when the inner block
        // is left, even by an exception, and before the tree is read again.
        PriceRefreshRecalc = 1;
        const auto clear = qScopeGuard([] { PriceRefreshRecalc = 0; });
        RunRecalc(nullptr, 1);
    }
    if (TVstNode *root = Tree.GetFirst()) {
        RebuildItemBranch(root);
        RebuildRows(0);
    }
    Modified = true;
}

} // namespace zq::costsheet
