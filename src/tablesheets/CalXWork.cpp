// Reading and writing a standard table's rows in the work tables.
#include "CalXWork.h"

#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "database/RowBuffers.h"

namespace zq {

namespace {

// The row is added first, because the copy fills the buffer's current row.
void AppendCurrent(TMyTbl &table, TMyMem &target)
{
    target.AddRow();
    table.CopyToMem(target);
}

} // namespace

// The buffers are emptied before the lookup, so a false result leaves them empty rather than
// holding the previous sheet. A missing tree record is no failure: the tree buffer just stays
// empty.
bool LoadFromWork(const TCalXWorkTables &tables, qint32 sheetNo, const TCalXBuffers &buffers)
{
    buffers.Tree->Clear();
    buffers.Sheet->Clear();
    buffers.Calc->Clear();
    if (!FindRowByKey(tables.Sheets, sheetNo))
        return false;
    AppendCurrent(tables.Sheets, *buffers.Sheet);
    if (FindRowByKey(tables.Tree, buffers.Sheet->GetInteger(slwTREENO)))
        AppendCurrent(tables.Tree, *buffers.Tree);
    TTblCLW &calc = tables.Calc;
    // The index is chosen before the range, which applies to its key; equal bounds keep only this
    // sheet's rows. The range is cancelled after the loop so that later lookups see the whole
    // table.
    calc.SelectIndex(1);
    calc.SetRange({sheetNo}, {sheetNo});
    for (calc.First(); !calc.Eof(); calc.Next()) {
        calc.ReadRecord();
        AppendCurrent(calc, *buffers.Calc);
    }
    calc.CancelRange();
    return true;
}

// A node of level 4 goes by its parent's name; other levels, or a parent that is not found, give
// the node's own name. Both the buffer's and the table's current row may move.
QString KindLabelName(TTblTRW &tree, TMemTRW &rows)
{
    if (rows.Count() == 0)
        return QString();
    rows.SetRow(0);
    if (rows.GetSmallint(trwTREELEVEL) == 4 && FindRowByKey(tree, rows.GetInteger(trwPARENTNO)))
        return tree.GetString(trwMSYONAME);
    return rows.GetString(trwMSYONAME);
}

// Writes all three buffers in one transaction. The sheet record is the gate: if it is not in the
// table, neither the tree nor the rows are written, though the commit still runs.
void SaveToWork(TMyDb &db, const TCalXWorkTables &tables, const TCalXBuffers &buffers)
{
    TMyTransaction tx(db);
    TMemSLW &sheet = *buffers.Sheet;
    if (sheet.Count() > 0) {
        sheet.SetRow(0);
        if (FindRowByKey(tables.Sheets, sheet.GetInteger(slwSUMLISTNO))) {
            tables.Sheets.CopyFromMem(sheet, 2);
            if (buffers.Tree->Count() > 0) {
                buffers.Tree->SetRow(0);
                if (FindRowByKey(tables.Tree, buffers.Tree->GetInteger(trwTREENO)))
                    tables.Tree.CopyFromMem(*buffers.Tree, 2);
            }
            TMemCLW &rows = *buffers.Calc;
            TTblCLW &calc = tables.Calc;
            for (int i = 0; i < rows.Count(); ++i) {
                rows.SetRow(i);
                const bool found = FindRowByKey(calc, rows.GetInteger(clwCALCLISTNO));
                // A row marked deleted is removed if it was stored; one added and deleted before
                // any save is simply skipped.
                if (rows.GetInteger(clwDELCOUNT) != 0) {
                    if (found)
                        calc.Delete();
                    continue;
                }
                if (found) {
                    calc.CopyFromMem(rows, 2);
                    continue;
                }
                // The new key goes into the buffer before the copy, so the record carries it and
                // the next save finds the row instead of adding it again.
                rows.SetInteger(clwCALCLISTNO, calc.NewIntegerKey(clwCALCLISTNO));
                calc.CopyFromMem(rows, 1);
            }
        }
    }
    tx.Commit();
}

namespace {
// ReadSheetRow reports this flag as CaseSettingDiffers, and WriteSheetRow clears it.
constexpr int kCaseSettingFlag = 21;
} // namespace

std::optional<TCalXSheetRow> ReadSheetRow(const TLsObj &ls, TMemSLW &sheets, TMemTRW &tree,
                                          TMarume &marume)
{
    if (sheets.Count() == 0)
        return std::nullopt;
    sheets.SetRow(0);
    TCalXSheetRow row;
    row.Name = sheets.GetString(slwLISTNAME);
    row.Type = sheets.GetString(slwLISTSYBT);
    row.ConnectFlag = sheets.GetSmallint(slwCONNECTFLAG);
    row.CaseSettingDiffers = sheets.GetFlag(kCaseSettingFlag) == 1;
    // Starting values for the kind come first, then the tree node's text, then the sheet's.
    // Without a tree row the node's step is left out.
    InitMarume(ls.LsTyp, marume);
    if (tree.Count() > 0) {
        tree.SetRow(0);
        ReadLsMarumeS(ls, marume, tree.GetString(trwTREEMARUME));
    }
    ReadLsMarumeCE(ls, marume, sheets.GetString(slwSUMLISTMARUME));
    return row;
}

// Changes only the buffers; SaveToWork carries them into the tables. Without a sheet row nothing
// is changed, not even the tree.
bool WriteSheetRow(const TLsObj &ls, const TMarume &marume, bool caseConfirmed,
                   std::span<const Extended> quantities, TMemSLW &sheets, TMemTRW &tree)
{
    if (sheets.Count() == 0)
        return false;
    sheets.SetRow(0);
    if (caseConfirmed)
        sheets.SetFlag(kCaseSettingFlag, 0);
    if (tree.Count() > 0) {
        tree.SetRow(0);
        // The stored text is read first and handed to the writer, which works on it before it is
        // put back.
        QString node = tree.GetString(trwTREEMARUME);
        WriteLsMarumeS(ls, marume, node);
        tree.SetString(trwTREEMARUME, node);
    }
    QString columns = sheets.GetString(slwSUMLISTMARUME);
    WriteLsMarumeCE(ls, marume, columns);
    sheets.SetString(slwSUMLISTMARUME, columns);
    // At most four quantities go into consecutive fields, the third into slwSUMLISTNUM1 + 2. With
    // fewer, the remaining fields keep their values.
    for (size_t k = 0; k < quantities.size() && k < 4; ++k)
        sheets.SetFloat(slwSUMLISTNUM1 + int(k), quantities[k]);
    return true;
}

} // namespace zq
