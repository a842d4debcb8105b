// The general table's row set-up, row formulas and subtotal sums.
#include "CalCCGRows.h"

#include "foundation/LibText.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetClipboard.h"

namespace zq {

using namespace CellCode;

namespace {

bool IsNumberType(int32_t type)
{
    return type == ctNumber || type == ctDistance;
}

bool IsTextType(int32_t type)
{
    return type == ctText || type == ctStation;
}

} // namespace

TCalCCGRows::TCalCCGRows(TSheet &work, const TColObjList &columns)
    : TSheetCells(work)
    , m_columns(columns)
{
}

// A row counts as a subtotal by a number column whose cell has an input kind, or else by its
// caption. The second test also finds subtotals in tables that sum no column.
bool TCalCCGRows::IsSubtotalRow(int row) const
{
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        if (IsNumberType(item.ItemType) && InputKind(Col(item), row))
            return true;
    }
    if (m_columns.Count() == 0)
        return false;
    const int first = Col(m_columns.Item(0));
    const TCellObj *cell = m_work.GetCell(first, row, 2);
    // Blanks in the caption are ignored. Centring and protection must match as well, so the same
    // word typed into an ordinary row, which SetupRow leaves left-aligned and open, does not
    // count.
    return RemoveChars(Entry(first, row), kBlanks) == u"小計" && cell->HAlign == HaCenter &&
           (cell->Protect & PrAll) != 0;
}

// Only columns the user fills in count: number, distance or formula-text columns without a column
// formula. A row holding nothing but text or stations has no values and gets no formulas.
bool TCalCCGRows::HasValues(int row) const
{
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        const bool entered = IsNumberType(item.ItemType) || item.ItemType == ctFormulaText;
        if (entered && item.Formula.trimmed().isEmpty() && !Blank(Col(item), row))
            return true;
    }
    return false;
}

// A start row has no previous row to average with: the first data row, or one where a distance to
// be entered is blank. A distance column with a formula does not count.
bool TCalCCGRows::IsStartRow(int row) const
{
    if (row <= m_work.FirstDataRow())
        return true;
    for (int index : m_columns.DistanceColumns()) {
        const TColObjItem &item = m_columns.Item(index);
        if (item.Formula.trimmed().isEmpty() && Blank(Col(item), row))
            return true;
    }
    return false;
}

void TCalCCGRows::SetupRow(int row, bool subtotal)
{
    if (m_columns.Count() == 0)
        return;
    const int first = Col(m_columns.Item(0));
    SetAlign(first, row, subtotal ? HaCenter : HaLeft);
    if (subtotal) {
        m_work.SetCellValue(first, row, true, false, QString::fromUtf16(CalCCGSubtotalCaption), 0);
        m_work.CellForWrite(first, row)->MemoInput = NotSet;
    }
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        const int col = Col(item);
        if (IsTextType(item.ItemType)) {
            // Text cells stay open to input, even in a subtotal row, except the first one, which
            // carries the caption.
            SetProtected(col, row, subtotal && col == first);
            continue;
        }
        if (!subtotal) {
            SetProtected(col, row, !item.Formula.trimmed().isEmpty());
            SetValueKind(col, row, NotSet);
            continue;
        }
        SetProtected(col, row, true);
        if (item.SumTotal) {
            SetValueKind(col, row, 0);
        } else if (m_work.GetCell(col, row, 2)->ValueKind == 0) {
            // The cell held a sum before but its column is no longer totalled, so the old value is
            // removed along with the kind. Cells of another kind are left alone.
            SetValueKind(col, row, NotSet);
            Empty(col, row);
        }
    }
}

// Leaves a row without values untouched; emptying its old results is the job of ClearComputed.
void TCalCCGRows::RenderRowFormulas(int row)
{
    if (MemoOn() || !IsDataRow(row) || !HasValues(row))
        return;
    const bool start = IsStartRow(row);
    const bool subtotal = IsSubtotalRow(row);
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        if (!item.Computed())
            continue;
        // Nothing to average with: the cell shows the centre line.
        TCellObj *cell = m_work.CellForWrite(Col(item), row);
        const bool blocked = start && (item.Average || item.UsesAverage);
        // The flag is set or removed on each run, so a row that stops being a start row, say once
        // its distance is entered, loses the centre line and gets its formula.
        cell->ValueFlags[0] = blocked ? uint8_t(cell->ValueFlags[0] | VfBlocked)
                                      : uint8_t(cell->ValueFlags[0] & ~VfBlocked);
        const QString formula = m_columns.RowFormula(item, row, start, subtotal);
        if (formula.isEmpty())
            Empty(Col(item), row);
        else
            Write(Col(item), row, formula);
    }
}

void TCalCCGRows::ClearComputed(int row)
{
    if (!IsDataRow(row) || HasValues(row))
        return;
    for (int i = 0; i < m_columns.Count(); ++i)
        if (m_columns.Item(i).Computed())
            Empty(Col(m_columns.Item(i)), row);
}

// Returns the row at which an upward walk should go on: the nearest stop among the summed columns,
// or the row above if nothing was summed.
int TCalCCGRows::UpdateSubtotalRow(int row, bool clear)
{
    if (MemoOn())
        return row - 1;
    int previous = 0;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const int col = Col(m_columns.Item(i));
        if (!InputKind(col, row))
            continue;
        if (clear) {
            Empty(col, row);
            continue;
        }
        int stop = 0;
        Write(col, row, SumSince(col, row, stop));
        // With stops at rows 10 and 12 the result is 12, so the walk does not jump over the nearer
        // one.
        previous = std::max(previous, stop);
    }
    return previous > 0 ? previous : row - 1;
}

// Renders all row formulas before the subtotals, which add up their results. Both pauses last
// until the function ends.
void TCalCCGRows::RecalcCells()
{
    TInputModePause input(m_work);
    TCalcPause calc(m_work);
    for (int row = m_work.FirstDataRow(); row <= m_work.GetRowCount(); ++row)
        RenderRowFormulas(row);
    // The loop has no step of its own: UpdateSubtotalRow supplies the next row, which must lie
    // above the current one for the walk to end.
    for (int row = m_work.GetRowCount(); row > m_work.GetFixedRows();)
        row = UpdateSubtotalRow(row, false);
}

} // namespace zq
