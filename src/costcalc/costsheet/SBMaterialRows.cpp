// Material rows changed from the cost build-up sheet itself: a material node moved within its
// 細別 and a material row deleted, with the orders of the rows around them kept in step.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/MessageService.h"

#include <QScopeGuard>

namespace zq::costsheet {

// Refreshes the 細別 and its direct children with the tables opened once for all of them.
void TTreeRowSheet::RefreshRowsOf(TVstNode *item)
{
    const TOpenTables tables = OpenTables();
    RefreshRow(item);
    for (TVstNode *child = item->GetFirstChild(); child; child = child->GetNextSibling())
        RefreshRow(child);
}

// Moves a material within its own 細別. Dropped on the 細別 it becomes the last child; dropped on
// another material it goes in front of it. A different 細別 brings a warning, and a target of any
// other level is ignored silently.
void TTreeRowSheet::MoveMaterialRow(TVstNode *source, TVstNode *target)
{
    const TTrObj *sourceObj = GetTrObj(source);
    const TTrObj *targetObj = GetTrObj(target);
    if (!sourceObj || sourceObj->TrLvl != kMaterialLevel || !targetObj)
        return;
    TVstNode *item = targetObj->TrLvl == 4                ? target
                     : targetObj->TrLvl == kMaterialLevel ? target->GetParent()
                                                          : nullptr;
    if (!item)
        return;
    if (item != source->GetParent()) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                        QStringLiteral("\"%1\" は \"%2\" に%3する事は出来ません。")
                            .arg(source->Text(), target->Text(), QStringLiteral("移動")),
                        MsgButtons::Ok, MsgAnswer::Ok);
        return;
    }
    // The grid row is removed while the node is still at its old place. RebuildRows below then
    // lays the rows out in the new order.
    RemoveRow(source);
    if (target == item)
        source->MoveTo(item, amAddChildLast);
    else
        source->MoveTo(target, amInsertBefore);
    {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        rows->SelectIndex(0);
        // All children are numbered again from 1, not just the moved one. With A, B and C at 1, 2
        // and 3, moving C in front of A stores C 1, A 2 and B 3.
        qint32 order = 0;
        for (TVstNode *child = item->GetFirstChild(); child; child = child->GetNextSibling()) {
            TTrObj *obj = GetTrObj(child);
            obj->TrOrder = ++order;
            // A child without a table row still uses up its number in the tree, so the orders of
            // the children after it do not shift.
            if (!rows->FindKey({obj->TrNo}))
                continue;
            rows->ReadRecord();
            rows->Edit();
            rows->SetInteger(tlwTANSLISTORDER, order);
            rows->Post();
        }
    }
    Tree.SelectNodes({source}, true, false);
    RebuildRows(2);
    RefreshRowsOf(item);
    Modified = true;
}

// Deletes a material from the tree and the 代価表, closes the gap in the orders and has the price
// recalculated. It asks nothing, as DeleteItems has already confirmed.
void TTreeRowSheet::DeleteMaterialRow(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != kMaterialLevel)
        return;
    TVstNode *item = node->GetParent();
    // Number and order are copied out because the record goes away with the node below.
    const qint32 no = obj->TrNo;
    const qint32 order = obj->TrOrder;
    RemoveRow(node);
    RemoveTreeNode(node);
    TXMLTag doc;
    {
        TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
        // The deletion number is drawn before the row is handled, since marking the row's
        // calculation references needs it.
        const qint32 deleteNo = NextATWDelCount(*attributes, true);
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        rows->SelectIndex(0);
        if (rows->FindKey({no})) {
            rows->ReadRecord();
            // The XML text has to be read before the row is deleted, because the references to
            // mark are found in it.
            doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
            Tool().MarkCalcRefsDeleted(doc, deleteNo, false);
            rows->Delete();
        }
        for (TVstNode *child = item->GetFirstChild(); child; child = child->GetNextSibling()) {
            TTrObj *sibling = GetTrObj(child);
            // Only materials after the deleted one move up. Deleting order 2 of 1 to 4 leaves 1
            // alone and turns 3 into 2 and 4 into 3, in both the node and its table row.
            if (sibling->TrOrder <= order)
                continue;
            --sibling->TrOrder;
            if (!rows->FindKey({sibling->TrNo}))
                continue;
            rows->ReadRecord();
            rows->Edit();
            rows->SetInteger(tlwTANSLISTORDER, sibling->TrOrder);
            rows->Post();
        }
    }
    TLsObj *priceSheet = nullptr;
    // With no 代価表, or more than one, the marking, the recalculation and the row refresh are all
    // skipped.
    if (CountSheetsOfType(item, kPriceSheetType, &priceSheet) == 1) {
        // The node is already gone, so a child count of 0 means the last material was deleted. The
        // root is marked before the recalculation starts.
        MarkPriceSheetRoot(*priceSheet, item->ChildCount() == 0);
        if (Host) {
            Host->RecalcAfterEdit(MainNodeOf(item));
            Host->SheetChanged(MainNodeOf(item), priceSheet);
        }
        RefreshRowsOf(item);
    }
    Modified = true;
}

// The 代価表's root row carries the quantity-missing mark while no material is left.
void TTreeRowSheet::MarkPriceSheetRoot(const TLsObj &priceSheet, bool empty)
{
    // Searches the sheet's rows through index 1, limited to its LsNo, for the first root row whose
    // deletion count is 0, and changes only that one.
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(1);
    rows->SetRange({priceSheet.LsNo}, {priceSheet.LsNo});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        if (rows->GetInteger(tlwDELCOUNT) != 0 || !IsTLWRootRow(*rows))
            continue;
        rows->Edit();
        // The incomplete flag is written both ways, so it is also taken off while materials
        // remain. The error and recalculation flags are cleared in either case.
        rows->SetFlag(rfIncomplete, empty ? 1 : 0);
        rows->SetFlag(rfError, 0);
        rows->SetFlag(rfNeedsRecalc, 0);
        rows->Post();
        break;
    }
    // The break above leaves only the loop, so the range is lifted whether or not a root row was
    // found.
    rows->CancelRange();
}

} // namespace zq::costsheet
