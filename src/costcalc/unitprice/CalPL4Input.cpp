/*
 * Runs the level-4 condition input for a unit-price sheet and carries its result into the tree
 * node, the items and the sheet's node row. InsertL4Module controls the order: reload the
 * settings, ask, store, apply. TCalPL4Sheet is the adapter through which the answers create,
 * remove and reload items in the sheet model.
 */
#include "costcalc/unitprice/CalPL4Input.h"

#include "costcalc/productivity/L4Module.h"
#include "costcalc/unitprice/CalPItemCommands.h"
#include "costcalc/unitprice/CalPItemLook.h"
#include "costcalc/unitprice/CalPServices.h"
#include "costcalc/unitprice/CalPSheet.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/TreeRecords.h"

namespace zq::unitprice {

TCalPL4Sheet::TCalPL4Sheet(TCalPSheet &sheet, TCalPServices &services)
    : m_sheet(sheet)
    , m_services(services)
{
}

TVstNode *TCalPL4Sheet::InsertItem(TVstNode *parent)
{
    return m_sheet.InsertItem(parent, parent != nullptr, false);
}

void TCalPL4Sheet::DeleteItem(TVstNode *node)
{
    m_sheet.RemoveNode(node);
}

std::vector<TVstNode *> TCalPL4Sheet::AllNodes()
{
    return m_sheet.AllNodes();
}

std::vector<TVstNode *> TCalPL4Sheet::TopNodes()
{
    // A copy of the list, so the caller can insert or delete items while walking it.
    std::vector<TVstNode *> out;
    for (int i = 0; i < m_sheet.LvlItem.TopCount(); ++i)
        out.push_back(m_sheet.LvlItem.TopNode(i));
    return out;
}

QString TCalPL4Sheet::NewMaterialCode()
{
    QString code;
    // Without a design database the code stays empty.
    if (Db)
        Db->NewZairCode(Db->WorkId(), code, true);
    return code;
}

void TCalPL4Sheet::ApplyMaterialRounding(calcsheets::TSbtItem &item)
{
    TakeMaterialRounding(m_sheet, m_services.Materials, false, 0, item);
}

void TCalPL4Sheet::LoadNodeRows(TVstNode *node)
{
    m_services.LoadNodeRows(node);
    // Done after the reload, so that rows it has just built also get the selection of their item.
    if (const TSbtItem *item = ItemOf(node)) {
        const quint8 selected = item->ISlt;
        ForEachDescendant(node, [selected](TSbtItem &child) { child.ISlt = selected; });
    }
}

void TCalPL4Sheet::RemoveAllItems()
{
    // Taken from the end, and the count is read again each time, because DeleteItem shrinks the
    // list.
    while (m_sheet.LvlItem.TopCount() > 0)
        DeleteItem(m_sheet.LvlItem.TopNode(m_sheet.LvlItem.TopCount() - 1));
}

TL4InputResult InsertL4Module(TCalPSheet &sheet, IL4Sheet &rows, TDbTblTool &tool, TTrObj &node,
                              int mode, IL4ConditionDialog &dialog)
{
    TL4InputResult result;
    ReloadL4NodeSettings(tool, node);
    const QString ymd = sheet.Project.L4Ymd;
    if (ymd.isEmpty())
        return result;
    {
        // The block limits the forced rebuild to the dialog, the storing and the applying of the
        // answers.
        const TForceModuleRebuild force;
        if (dialog.Run(mode, node, ymd) != 1)
            return result;
        result.Ok = true;
        result.Stored = StoreL4Node(tool, node);
        // Answers are applied only after the node was stored; mode 1 stops at the stored 規格 and
        // leaves the items' rows alone.
        if (result.Stored && mode == 0)
            result.RowsChanged = ApplyL4Answers(
                rows, node,
                {sheet.Project.SystemKubn, sheet.Project.JichitaiCode, sheet.Project.L4Ymd},
                [&dialog](int q, int a) { return dialog.FindAnswer(q, a); }, tool);
    }
    if (result.Stored && sheet.NodeRow.Count() > 0) {
        sheet.NodeRow.SetRowIndex(0);
        sheet.NodeRow.SetString(trwMSYONAME, node.TrNam);
        sheet.NodeRow.SetString(trwMSYOKIKA, node.TrKika);
    }
    // Reached after every OK, even when the node's row could not be stored.
    for (const auto &item : sheet.Sheet.Items)
        item->Err = calcsheets::TErrInfo();
    return result;
}

} // namespace zq::unitprice
