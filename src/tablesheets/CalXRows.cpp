// Loading the stored rows of a standard table into its work sheet and saving them back.
#include "CalXRows.h"

#include "CalXFormulas.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"

namespace zq {

namespace {

using namespace CellCode;

// The element of a row's stored text under which the values of its cells are kept.
const QString kBlock = QStringLiteral("%blcalc");

// These columns have database fields of their own, so their text is left out of the row's block.
// Their memos still go there.
bool IsStorageOnly(const TCalXTagColumns &cols, int col)
{
    return col == cols.Skn || col == cols.Ich || col == cols.Bik;
}

QString ColumnTag(TSheet &work, int col)
{
    return work.GetColRecord(col, 0)->Text2;
}

QString ColumnSuffix(TSheet &work, int col)
{
    return work.GetColRecord(col, 0)->Text3;
}

// "0.########": the number without trailing zeros.
QString PlainNumber(Extended value)
{
    // 12.5 becomes "12.50000000" and is cut back to "12.5"; 100 loses its zeros and then the
    // point, and the loop stops there, so the zeros of the whole part survive.
    QString text = QString::number(double(value), 'f', 8);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

TXMLNode *RowBlock(TXMLTag &xml)
{
    return xml.ForceNode(xml.ForceRoot(), {kBlock});
}

void SetValue(TSheet &work, int col, int row, const QString &text, int index)
{
    if (col > 0)
        work.SetCellValue(col, row, true, false, text, index);
}

} // namespace

// A tag that is missing leaves its column unset. When several columns carry the same tag, as the
// results of a table with several groups do, the last one wins: results in columns 5 and 8 give 8.
TCalXTagColumns FindTagColumns(TSheet &work)
{
    TCalXTagColumns cols;
    for (int c = 1; c <= work.GetColCount(); ++c) {
        const QString tag = ColumnTag(work, c);
        if (tag == u"%skn")
            cols.Skn = c;
        else if (tag == u"%ich")
            cols.Ich = c;
        else if (tag == u"%val")
            cols.Val = c;
        else if (tag == u"%bik")
            cols.Bik = c;
    }
    return cols;
}

bool RowInUse(TSheet &work, int row)
{
    // The modified mark of the row record serves as the in-use mark.
    return work.GetRowRecord(row, 0)->Modified != 0;
}

// A row counts as a subtotal when its result or its distance cell is of an input kind. A role of 0
// means the table lacks that column, and it is skipped.
bool IsSubtotalRow(TSheet &work, const TCalXRoles &roles, int row)
{
    return (roles.ColAns > 0 && IsInputKind(work.GetCell(roles.ColAns, row, 2)->ValueKind)) ||
           (roles.ColKyor > 0 && IsInputKind(work.GetCell(roles.ColKyor, row, 2)->ValueKind));
}

bool HasSubtotalRows(TSheet &work, const TCalXRoles &roles)
{
    for (int r = work.GetFixedRows() + 1; r <= work.GetRowCount(); ++r)
        if (RowObject(work, r) && RowInUse(work, r) && IsSubtotalRow(work, roles, r))
            return true;
    return false;
}

void SetRowInUse(TSheet &work, int row, bool value)
{
    work.GetRowRecord(row, 1)->Modified = value ? 1 : 0;
}

bool RowUnsplittable(TSheet &work, int row)
{
    return work.GetRowRecord(row, 0)->EditorFlag != 0;
}

void SetRowUnsplittable(TSheet &work, int row, bool value)
{
    work.GetRowRecord(row, 1)->EditorFlag = value ? 1 : 0;
}

// Gives null for a row outside the sheet or one whose attachment is of another type, so callers
// must test the result.
TCalXRowObj *RowObject(TSheet &work, int row)
{
    if (row < 1 || row > work.GetRowCount())
        return nullptr;
    return dynamic_cast<TCalXRowObj *>(work.GetRowRecord(row, 1)->Object.get());
}

// Run before saving: each row still in the sheet gets its mark cleared by WriteRowFields, so those
// that remain marked are the ones no longer there.
void MarkRowsDeleted(TMemCLW &rows)
{
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRow(i);
        rows.SetInteger(clwDELCOUNT, 1);
    }
}

// The new row is left as the current one and its index is returned, so the caller can go on
// writing fields.
int AppendTableRow(TMemCLW &rows, int sheetNo)
{
    rows.AddRow();
    const int index = rows.Count() - 1;
    rows.SetRow(index);
    rows.SetInteger(clwCALCLISTNO, 0);
    rows.SetInteger(clwSUMLISTNO, sheetNo);
    rows.SetSmallint(clwSENTAKUSIGN, 1);
    rows.SetSmallint(clwCALCLISTEDAB, 0);
    rows.SetFloat(clwZENKCALCLISTNUM1, 0);
    rows.SetFloat(clwZENKCALCLISTNUM2, 0);
    for (int f = 0; f <= 3; ++f)
        rows.SetFlag(f, 0);
    return index;
}

namespace {

// The cells of Row take the formats of TemplateRow's cells. A row insertion copies only the
// cells that bear the modified mark, and an edit ended by the append lands in a cell made from
// the column; the template's protection, input limits and formats are laid on them here. The row
// keeps its own blocked marks (its place among the stations) and merges, and its cells are
// marked, so that a row inserted at it later copies them in turn.
void TakeTemplateCells(TSheet &work, int row, int templateRow)
{
    for (int c = 1; c <= work.GetColCount(); ++c) {
        // A column without a stored template cell is passed over and the row's own cell stays as
        // it is.
        const TCellObj *model = work.StoredCell(c, templateRow);
        if (!model)
            continue;
        TCellObj *cell = work.CellForWrite(c, row);
        const uint8_t flags[2] = {cell->ValueFlags[0], cell->ValueFlags[1]};
        TCellObj *const mergeStart = cell->MergeStart, *const mergeEnd = cell->MergeEnd;
        cell->AssignFormat(*model);
        cell->ValueFlags[0] = flags[0];
        cell->ValueFlags[1] = flags[1];
        cell->MergeStart = mergeStart;
        cell->MergeEnd = mergeEnd;
        cell->Modified = 1;
    }
}

} // namespace

void InsertRowAsTemplate(TSheet &work, int row)
{
    work.InsertRow(row, false);
    // The insertion pushes the template down by one, so it is now at row + 1.
    TakeTemplateCells(work, row, row + 1);
}

void TakeTemplateCellsAbove(TSheet &work, int row)
{
    // The row above must lie below the header rows, or the header would take the template's
    // formats.
    if (row - 1 > work.GetFixedRows())
        TakeTemplateCells(work, row - 1, row);
}

TCalXRowObj *InsertStoredRow(TSheet &work, int row, int index)
{
    InsertRowAsTemplate(work, row);
    TListObj *rec = work.GetRowRecord(row, 1);
    if (!dynamic_cast<TCalXRowObj *>(rec->Object.get()))
        rec->Object = std::make_unique<TCalXRowObj>();
    TCalXRowObj *obj = RowObject(work, row);
    // The index ties the sheet row to its row in the buffer, and clearing the dirty mark keeps
    // ProcessNewRow from emptying a row that was loaded.
    obj->Index = index;
    obj->Dirty = 0;
    return obj;
}

int CurrentStoredRow(TSheet &work, int row, TMemCLW &rows, int sheetNo)
{
    TCalXRowObj *obj = RowObject(work, row);
    if (!obj || !RowInUse(work, row))
        return -1;
    // A row typed in by the user has no buffer row yet and gets one on its first save; later saves
    // reuse it.
    if (obj->Index < 0)
        obj->Index = AppendTableRow(rows, sheetNo);
    rows.SetRow(obj->Index);
    return obj->Index;
}

// Writes to the buffer's current row, so CurrentStoredRow must have chosen it just before. Columns
// the table lacks are stored as empty text or 0.
void WriteRowFields(TSheet &work, const TCalXTagColumns &cols, int row, int order,
                    const QString &kindCode, TMemCLW &rows)
{
    auto display = [&](int col) {
        return col > 0 ? work.GetCell(col, row, 2)->DisplayText(0) : QString();
    };
    rows.SetInteger(clwCALCLISTORDER, order);
    rows.SetInteger(clwRENKEICODE, 0);
    rows.SetInteger(clwDELCOUNT, 0);
    rows.SetString(clwCALCLISTKUBN, kindCode);
    for (int f : {clwCALCLISTNAME, clwCALCLISTKIKA, clwCALCLISTMARUME, clwCALCLISTANSWER})
        rows.SetString(f, QString());
    rows.SetString(clwCALCLISTSOKUTEN, display(cols.Skn));
    rows.SetString(clwCALCLISTICHI, display(cols.Ich));
    rows.SetString(clwCALCLISTTEKIYO,
                   cols.Bik > 0 ? work.GetCell(cols.Bik, row, 2)->ValueText(0) : QString());
    rows.SetSmallint(clwCALCLISTKOJO, 0);
    // The number is taken from the displayed text, so what is stored is the value as shown in the
    // cell.
    rows.SetFloat(clwCALCLISTNUM1, cols.Val > 0 ? NumberTextValue(display(cols.Val)) : 0);
    rows.SetFloat(clwCALCLISTNUM2, 0);
}

void ReadRowFields(TSheet &work, const TCalXTagColumns &cols, int row, TMemCLW &rows)
{
    SetValue(work, cols.Skn, row, rows.GetString(clwCALCLISTSOKUTEN), 0);
    SetValue(work, cols.Ich, row, rows.GetString(clwCALCLISTICHI), 0);
    // A result with a formula is left alone, since writing the stored number would replace its
    // calculation.
    if (cols.Val > 0 && !work.GetCell(cols.Val, row, 2)->HasFormula(0))
        SetValue(work, cols.Val, row, PlainNumber(rows.GetFloat(clwCALCLISTNUM1)), 0);
    SetValue(work, cols.Bik, row, rows.GetString(clwCALCLISTTEKIYO), 0);
}

bool TCalXRows::OnCalc(TSheet &, int col, int row, int valueIndex, QString &text)
{
    // Only the first value of a cell is answered. The text is changed only when a mass exists, and
    // the return value tells the sheet so.
    if (!Formulas || valueIndex != 0)
        return false;
    const std::optional<QString> mass = Formulas->MassValue(col, row);
    if (mass)
        text = *mass;
    return mass.has_value();
}

void TCalXRows::OnRowCreate(TSheet &, std::unique_ptr<TListAttachment> &slot)
{
    slot = std::make_unique<TCalXRowObj>();
}

void TCalXRows::OnAutoRowInsert(TSheet &sheet, int row)
{
    // The formats come first, because setting up and clearing the new row must work on cells that
    // already look like the template's.
    TakeTemplateCellsAbove(sheet, row);
    ProcessNewRow(sheet, row);
}

void TCalXRows::ProcessNewRow(TSheet &work, int row)
{
    TCalXRowObj *obj = RowObject(work, row);
    // Only rows still marked dirty are treated, so a second call on the same row does nothing.
    if (!obj || !obj->Dirty)
        return;
    SetupRow(work, row, false);
    ClearNewRow(work, row);
    obj->Dirty = 0;
    // The row has been set up but is not yet in use, so saving skips it.
    SetRowInUse(work, row, false);
}

void TCalXRows::SetupRow(TSheet &, int row, bool subtotal)
{
    if (Formulas)
        Formulas->SetupRow(row, subtotal);
}

void TCalXRows::ClearNewRow(TSheet &, int row)
{
    if (Formulas)
        Formulas->ClearEmptyRow(row, true);
}

TCalXLoadFlags TCalXRows::Load(TSheet &work, TMemCLW &rows)
{
    TCalXLoadFlags flags;
    const TCalXTagColumns cols = FindTagColumns(work);
    const uint8_t autoCalc = work.AutoCalc;
    // Calculation is off while the cells are filled, so that half-loaded rows are not computed;
    // the former setting returns at the end.
    work.AutoCalc = 0;
    TXMLTag xml;
    int row = work.GetFixedRows();
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRow(i);
        // Deleted rows take no sheet row but keep their buffer index: with row 1 of 0 to 2
        // deleted, the first two sheet rows point to 0 and 2.
        if (rows.GetInteger(clwDELCOUNT) != 0)
            continue;
        if (BeforeRow)
            BeforeRow(i, rows.Count());
        InsertStoredRow(work, ++row, i);
        if (rows.GetFlag(cxfUnsplittable) == 1)
            SetRowUnsplittable(work, row, true);
        // Must come before the fields are read, because the setup can decide which cells are
        // inputs and which have formulas.
        if (rows.GetFlag(cxfSubtotal) == 1)
            SetupRow(work, row, true);
        ReadRowFields(work, cols, row, rows);

        xml.ResetDocument();
        xml.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
        TXMLNode *block = xml.FindNode(xml.FindRoot(), {kBlock});
        for (int c = 1; c <= work.GetColCount(); ++c) {
            const QString tag = ColumnTag(work, c), suffix = ColumnSuffix(work, c);
            if (tag.isEmpty())
                continue;
            const TCellObj *cell = work.GetCell(c, row, 2);
            const QString memo = xml.ReadText(block, tag + u'm' + suffix);
            if (!IsStorageOnly(cols, c)) {
                // Protected cells and formulas do not take stored text as their first value. With
                // Kosn set, an input kind among them still gets its memo as the second value.
                if ((cell->Protect & PrInput) == PrInput || cell->HasFormula(0)) {
                    if (IsInputKind(cell->ValueKind) && Kosn)
                        SetValue(work, c, row, memo, 1);
                } else {
                    // A cell whose element is missing keeps what the row's fields gave it.
                    if (const auto text = xml.GetNodeText(block, tag + suffix))
                        SetValue(work, c, row, *text, 0);
                    // An empty quantity is stored as the number 0, so a 0 without its own element
                    // in the block is shown as empty again.
                    if (Family == TCalXFamily::Suryo && tag == u"%val" &&
                        work.GetCell(c, row, 2)->ValueText(0) == u"0" &&
                        !xml.GetNodeText(block, tag))
                        SetValue(work, c, row, QString(), 0);
                }
            }
            if (work.GetCell(c, row, 2)->MemoInput != NotSet &&
                xml.GetNodeText(block, tag + u'm' + suffix))
                SetValue(work, c, row, memo, 1);
        }
        flags.HasUnsplittable = flags.HasUnsplittable || RowUnsplittable(work, row);
        flags.NeedsRecalc = flags.NeedsRecalc || rows.GetFlag(cxfNeedsRecalc) == 1;
    }
    work.AutoCalc = autoCalc;
    return flags;
}

void TCalXRows::WriteRowBlock(TSheet &work, int row, TXMLTag &xml)
{
    const TCalXTagColumns cols = FindTagColumns(work);
    TXMLNode *block = RowBlock(xml);
    for (int c = 1; c <= work.GetColCount(); ++c) {
        const QString tag = ColumnTag(work, c), suffix = ColumnSuffix(work, c);
        if (tag.isEmpty())
            continue;
        const TCellObj *cell = work.GetCell(c, row, 2);
        // A blocked cell is saved as empty text, both value and memo. Of the others, formulas save
        // what they display and inputs what was entered.
        const bool refused = cell->IsBlocked();
        if (!IsStorageOnly(cols, c)) {
            const QString value = refused               ? QString()
                                  : cell->HasFormula(0) ? cell->DisplayText(0)
                                                        : cell->ValueText(0);
            xml.WriteString(block, value, tag + suffix);
        }
        if (cell->MemoInput != NotSet)
            xml.WriteString(block, refused ? QString() : cell->ValueText(1), tag + u'm' + suffix);
    }
}

void TCalXRows::Save(TSheet &work, TMemCLW &rows)
{
    const TCalXTagColumns cols = FindTagColumns(work);
    // Everything is marked deleted first, and the loop revives the rows that are still in use.
    MarkRowsDeleted(rows);
    int station = 0, distance = 0;
    FindStationColumns(&work, station, distance);
    TXMLTag xml;
    const int first = work.GetFixedRows() + 1;
    for (int r = first; r <= work.GetRowCount(); ++r) {
        if (CurrentStoredRow(work, r, rows, SheetNo) < 0)
            continue;
        // Dropped before the flags are written below, so that the stored flag follows.
        if (DropUnsplittable)
            SetRowUnsplittable(work, r, false);
        xml.ResetDocument();
        // The block is written into the row's present text, not into an empty document, so
        // elements that are not rewritten can stay.
        xml.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
        WriteRowBlock(work, r, xml);
        // The order is the distance from the first body row, so skipped rows leave gaps: rows 3
        // and 5 under two header rows get 0 and 2.
        WriteRowFields(work, cols, r, r - first, KindCode, rows);
        rows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
        rows.SetFlag(4, 0);
        rows.SetFlag(cxfUnsplittable, RowUnsplittable(work, r) ? 1 : 0);
        rows.SetFlag(cxfNeedsRecalc, 0);
        // The same test as IsSubtotalRow, but with columns found from the sheet, since no roles
        // are at hand here. Load reads this flag to set the row up as a subtotal again.
        const bool subtotal =
            (cols.Val > 0 && IsInputKind(work.GetCell(cols.Val, r, 2)->ValueKind)) ||
            (distance > 0 && IsInputKind(work.GetCell(distance, r, 2)->ValueKind));
        rows.SetFlag(cxfSubtotal, subtotal ? 1 : 0);
    }
}

} // namespace zq
