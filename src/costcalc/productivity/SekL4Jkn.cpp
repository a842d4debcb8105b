/*
 * Finds out whether a design tree's unit-price sheets hold live element rows, and deletes those
 * rows. Setup must run first, because both operations use the database, tree number and view it
 * stores. They walk the same live sheets and share one row test, so stored rows found by the query
 * are the ones the deletion removes.
 */
#include "costcalc/productivity/SekL4Jkn.h"

#include "controls/VstTree.h"
#include "costcalc/PriceSheets.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

// Root rows and rows with a nonzero delete count don't qualify, so a sheet holding nothing else
// counts as empty and keeps them.
bool IsLiveElementRow(TTblTLW &lines)
{
    lines.ReadRecord();
    return lines.GetInteger(tlwDELCOUNT) == 0 && !IsTLWRootRow(lines);
}

} // namespace

void TSekL4Jkn::Setup(TDbZQ &db, qint32 treeNo, TVstTree *view)
{
    m_db = &db;
    m_treeNo = treeNo;
    m_view = view;
}

bool TSekL4Jkn::HasUnitPriceRows() const
{
    // Rows in the view settle the answer without a database read; an empty or absent view doesn't,
    // so the stored sheets are searched next.
    if (m_view && m_view->GetTotalCount() > 0)
        return true;
    TDbTblTool tool(m_db);
    tool.SetWorkNo(m_db->WorkId());
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(1);
    TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
    lines->SelectIndex(1);
    for (qint32 sheetNo : LivePriceSheets(*sheets, m_treeNo)) {
        lines->SetRange({sheetNo}, {sheetNo});
        for (lines->First(); !lines->Eof(); lines->Next())
            if (IsLiveElementRow(*lines))
                return true;
    }
    return false;
}

void TSekL4Jkn::DeleteUnitPriceRows()
{
    {
        TDbTblTool tool(m_db);
        tool.SetWorkNo(m_db->WorkId());
        TMyTransaction tx(*m_db);
        TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
        sheets->SelectIndex(1);
        TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
        lines->SelectIndex(1);
        for (qint32 sheetNo : LivePriceSheets(*sheets, m_treeNo)) {
            lines->SetRange({sheetNo}, {sheetNo});
            lines->First();
            while (!lines->Eof()) {
                if (!IsLiveElementRow(*lines)) {
                    lines->Next();
                    continue;
                }
                TXMLTag doc;
                // The row's formula text must be read before Delete, which moves the table to
                // another record.
                doc.SetTagText(lines->GetString(tlwTANSLISTSANSIKI));
                tool.MarkCalcRefsDeleted(doc, 0, true);
                // Delete moves on to the following row.
                lines->Delete();
            }
        }
        tx.Commit();
    }
    // Runs after the commit, so an exception during deletion leaves the displayed rows in place.
    if (EmptySheet)
        EmptySheet();
    else if (m_view)
        m_view->Clear();
}

} // namespace zq
