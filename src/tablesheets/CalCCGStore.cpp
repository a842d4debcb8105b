// Loading a general table's stored rows into its work sheet and saving them back.
#include "CalCCGStore.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetClipboard.h"

namespace zq {

namespace {

using namespace CellCode;

const QString kBlock = QStringLiteral("%blcalc");
const QString kLineBreak = QStringLiteral("[$D$A]");
// The record flag that Save sets when a formula cell of the row has an error.
constexpr int kErrorFlag = 4;

// Index 0 is the cell's value and index 1 its memo value.
void SetValue(TSheet &work, int col, int row, const QString &text, int index)
{
    work.SetCellValue(col, row, true, false, text, index);
}

} // namespace

// Only the pair CR LF is replaced; a lone LF passes through as it is.
QString ToBlockText(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), kLineBreak);
    return out;
}

QString FromBlockText(const QString &text)
{
    QString out = text;
    out.replace(kLineBreak, QStringLiteral("\r\n"));
    return out;
}

// For the columns station, summed number, summed distance and text, this gives Skn 1, Val 3 and
// Bik 4. A station column never counts as the quantity, even if it is summed.
TCalXTagColumns CalCCGFieldColumns(const TColObjList &columns)
{
    TCalXTagColumns cols;
    for (int i = 0; i < columns.Count(); ++i) {
        const TColObjItem &item = columns.Item(i);
        if (item.ItemType == ctStation)
            cols.Skn = item.GridCol;
        else if (item.ItemType != ctText && item.SumTotal)
            cols.Val = item.GridCol;
    }
    if (columns.Count() > 0 && columns.Item(columns.Count() - 1).ItemType == ctText)
        cols.Bik = columns.Item(columns.Count() - 1).GridCol;
    return cols;
}

// The row methods below find this object through RowObject, and its Dirty mark says that the row
// still waits for set-up.
void TCalCCGRowEvents::OnRowCreate(TSheet &, std::unique_ptr<TListAttachment> &slot)
{
    slot = std::make_unique<TCalXRowObj>();
}

// The cells are taken from the row above first, because the set-up then works on them. Until Rows
// is assigned, nothing more than that happens.
void TCalCCGRowEvents::OnAutoRowInsert(TSheet &sheet, int row)
{
    TakeTemplateCellsAbove(sheet, row);
    TCalXRowObj *obj = RowObject(sheet, row);
    if (!obj || !obj->Dirty || !Rows)
        return;
    SetupPendingRow(sheet, row, false);
    SetRowInUse(sheet, row, false);
}

// Does nothing once Dirty is cleared, so it can be called repeatedly. A row whose cells already
// read as a subtotal row is set up as one even when subtotal is false.
void TCalCCGRowEvents::SetupPendingRow(TSheet &work, int row, bool subtotal)
{
    TCalXRowObj *obj = RowObject(work, row);
    if (!obj || !obj->Dirty || !Rows)
        return;
    Rows->SetupRow(row, subtotal || Rows->IsSubtotalRow(row));
    Rows->ClearComputed(row);
    obj->Dirty = 0;
}

// Holds references only, so the sheet, the columns and the rows object must outlive the store.
TCalCCGStore::TCalCCGStore(TSheet &work, const TColObjList &columns, TCalCCGRows &rows)
    : m_work(work)
    , m_columns(columns)
    , m_rows(rows)
{
}

// Position 0 gives "%fcol_a". The memo value has the same key with an m added, here "%fcol_am".
QString TCalCCGStore::Key(int index)
{
    return QStringLiteral("%fcol_") + QChar(u'a' + index);
}

// Formulas are not restored from the records: SetupRow prepares the row, and the stored texts then
// fill the cells open to entry. Calculation is paused until the method returns.
TCalXLoadFlags TCalCCGStore::Load(TMemCLW &records)
{
    TCalXLoadFlags flags;
    TCalcPause calc(m_work);
    TXMLTag xml;
    int row = m_work.GetFixedRows();
    for (int i = 0; i < records.Count(); ++i) {
        records.SetRow(i);
        if (records.GetInteger(clwDELCOUNT) != 0)
            continue;
        // The grid row moves on only for records that are kept, while i stays the record's own
        // place. With two header rows and record 0 deleted, record 1 goes to grid row 3.
        InsertStoredRow(m_work, ++row, i);
        // Must come before the values are read, since the cells' protection, formulas and value
        // kinds decide below what is filled.
        m_rows.SetupRow(row, records.GetFlag(cxfSubtotal) == 1);
        if (records.GetFlag(cxfUnsplittable) == 1)
            SetRowUnsplittable(m_work, row, true);
        SetRowInUse(m_work, row, true);

        xml.ResetDocument();
        xml.SetTagText(records.GetString(clwCALCLISTSANSIKI));
        TXMLNode *block = xml.FindNode(xml.FindRoot(), {kBlock});
        for (int c = 0; c < m_columns.Count(); ++c) {
            const int col = m_columns.Item(c).GridCol;
            const TCellObj *cell = m_work.GetCell(col, row, 2);
            const auto memo = xml.GetNodeText(block, Key(c) + u'm');
            // Protected and computed cells do not take their stored value back. The one thing
            // restored is the memo value of a sum, and only when MemoSums is on.
            if ((cell->Protect & PrInput) == PrInput || cell->HasFormula(0)) {
                if (IsInputKind(cell->ValueKind) && MemoSums && memo)
                    SetValue(m_work, col, row, *memo, 1);
                continue;
            }
            if (const auto text = xml.GetNodeText(block, Key(c)))
                SetValue(m_work, col, row, FromBlockText(*text), 0);
            if (cell->MemoInput != NotSet && memo)
                SetValue(m_work, col, row, FromBlockText(*memo), 1);
        }
        flags.HasUnsplittable = flags.HasUnsplittable || RowUnsplittable(m_work, row);
        flags.NeedsRecalc = flags.NeedsRecalc || records.GetFlag(cxfNeedsRecalc) == 1;
    }
    return flags;
}

// Records that no grid row claims again keep the deleted mark, which is how removed rows leave the
// table. Rows for which CurrentStoredRow gives a negative index are passed over.
void TCalCCGStore::Save(TMemCLW &records)
{
    const TCalXTagColumns fields = CalCCGFieldColumns(m_columns);
    MarkRowsDeleted(records);
    TXMLTag xml;
    const int first = m_work.GetFixedRows() + 1;
    for (int r = first; r <= m_work.GetRowCount(); ++r) {
        if (CurrentStoredRow(m_work, r, records, SheetNo) < 0)
            continue;
        xml.ResetDocument();
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {kBlock});
        bool error = false;
        for (int c = 0; c < m_columns.Count(); ++c) {
            const TCellObj *cell = m_work.GetCell(m_columns.Item(c).GridCol, r, 2);
            QString value = ToBlockText(cell->ValueText(0));
            if (cell->HasFormula(0)) {
                // A computed cell is saved as the text it shows; Load skips that text because the
                // formula gives the value.
                value = cell->DisplayText(0);
                error = error || cell->ErrorCode != 0;
            }
            xml.WriteString(block, value, Key(c));
            if (cell->MemoInput != NotSet)
                xml.WriteString(block, ToBlockText(cell->ValueText(1)), Key(c) + u'm');
        }
        WriteRowFields(m_work, fields, r, r - first, KindCode, records);
        records.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
        records.SetFlag(kErrorFlag, error ? 1 : 0);
        // The values just written are up to date, so Load will not report NeedsRecalc for this
        // row.
        records.SetFlag(cxfNeedsRecalc, 0);
        records.SetFlag(cxfUnsplittable, RowUnsplittable(m_work, r) ? 1 : 0);
        records.SetFlag(cxfSubtotal, m_rows.IsSubtotalRow(r) ? 1 : 0);
    }
}

} // namespace zq
