/*
 * Collects variables stored as XML in work tables into one item list. Two gatherers pick sheets
 * from tree nodes by kind and read each record through a scoped holder, so the work table goes
 * back to the tool on every exit; the third reads all records of another table and releases it
 * itself. None of them empties the list first, so the returned count also includes what the caller
 * had put there.
 */
#include "formula/rules/CalcVars.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/ObjectTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <vector>

namespace zq {

namespace {

// The sheet-list work table, given back to the tool when the gathering ends.
class TSheetTable
{
public:
    explicit TSheetTable(TDbTblTool &tool)
        : m_tool(tool)
        , m_table(tool.GetWorkTable<TTblSLW>(true))
    {
        m_field = m_table->IndexOfField(QStringLiteral("SUMLISTSANSIKI"));
    }
    ~TSheetTable() { m_tool.ReleaseTable(m_table); }
    TSheetTable(const TSheetTable &) = delete;
    TSheetTable &operator=(const TSheetTable &) = delete;

    // Adds the variables of a sheet; a sheet without a record adds nothing.
    void Gather(TRPItems &items, qint32 lsNo)
    {
        if (!m_table->FindKey({lsNo}))
            return;
        if (const TXMLTag *doc = m_table->GetXML(m_field))
            GatherSheetVarsFromBlock(items, *doc);
    }

private:
    TDbTblTool &m_tool;
    TTblSLW *m_table;
    int m_field = -1;
};

// Without a current sheet nothing matches, so GatherNodeVariables then runs through the whole
// chain.
bool IsCurrent(const TLsObj &sheet, const TLsObj *current)
{
    return current && sheet.LsNo == current->LsNo;
}

} // namespace

int GatherNodeVariables(TRPItems &items, TDbTblTool &tool, const TCalcTree &tree, TTreeNode node,
                        const TLsObj *currentSheet)
{
    // The walk goes from child to parent; inserting at the front turns it round, so the root's
    // sheets are read first.
    std::vector<const TTrObj *> chain;
    for (TTreeNode n = node; n; n = tree.GetParent(n)) {
        if (const TTrObj *tr = tree.GetTrObj(n))
            chain.insert(chain.begin(), tr);
    }
    TSheetTable table(tool);
    for (const TTrObj *tr : chain) {
        if (!tr->LsList)
            continue;
        for (const auto &ls : *tr->LsList) {
            // Ends the whole gathering, not just this node: with common sheets 11, 12 and 13 on
            // the node and 12 current, 11 is read but 12 and 13 are not.
            if (IsCurrent(*ls, currentSheet))
                return items.Count();
            const int base = SheetKindBase(ls->LsTyp);
            if (base == skCommonCalc || base == skUnitQuantityCalc)
                table.Gather(items, ls->LsNo);
        }
    }
    return items.Count();
}

int GatherSheetVariables(TRPItems &items, TDbTblTool &tool, const TTrObj *treeObj,
                         const TLsObj *currentSheet, const TRPItems &currentItems)
{
    if (!treeObj || !treeObj->LsList)
        return items.Count();
    TSheetTable table(tool);
    for (const auto &ls : *treeObj->LsList) {
        if (SheetKindBase(ls->LsTyp) != skGeneralCalc)
            continue;
        if (IsCurrent(*ls, currentSheet)) {
            for (int i = 0; i < currentItems.Count(); ++i)
                MergeVariable(items, *currentItems.GetItem(i));
        } else {
            table.Gather(items, ls->LsNo);
        }
    }
    return items.Count();
}

int GatherExcelVariables(TRPItems &items, TDbTblTool &tool)
{
    TTblEXW *table = tool.GetWorkTable<TTblEXW>(true);
    // This table has no scoped holder, so the exception path must release it as well before
    // passing the error on.
    try {
        for (table->First(); !table->Eof(); table->Next()) {
            TXMLTag doc;
            doc.SetTagText(table->GetString(exwSansiki));
            GatherExcelVarsFromBlock(items, doc);
        }
    } catch (...) {
        tool.ReleaseTable(table);
        throw;
    }
    tool.ReleaseTable(table);
    return items.Count();
}

} // namespace zq
