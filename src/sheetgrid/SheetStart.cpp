// Starting a sheet of a design book, and the paired foot rows.
#include "SheetStart.h"

#include "Book.h"
#include "CellObj.h"
#include "Sheet.h"

#include <algorithm>

namespace zq {

// Column and row counts are set before the fixed counts, which are limited by them, and the foot
// takes its columns from the work sheet, so both grids start with equal columns.
TSheetPair NewDesignSheet(TBook &workBook, TBook &footBook, const QString &name, int reportMode,
                          int colCount, int rowCount, int fixedCols, int fixedRows,
                          int subtotalRows, int totalRows)
{
    TSheet *work = workBook.GetSheet(workBook.AddSheet(name));
    TSheet *foot = footBook.GetSheet(footBook.AddSheet(name));
    TSheet::LinkFoot(work, foot);
    work->ReportForm = foot->ReportForm = uint8_t(reportMode);
    const bool table = reportMode == 0;
    work->SetColCount(std::max(colCount, 1));
    if (table) {
        // The page size is held in eight bits, so rowCount has to stay within 0 to 255 for a
        // table.
        work->RowsPerPage = uint8_t(rowCount);
        // One row below the fixed ones: fixedRows 2 gives 3 rows, which also lets the limit
        // further down keep both fixed rows.
        work->SetRowCount(fixedRows + 1);
        work->SetSubtotalRows(subtotalRows);
        work->SetTotalRows(totalRows);
    } else {
        work->SetRowCount(std::max(rowCount, 1));
        work->SetSubtotalRows(0);
        work->SetTotalRows(0);
    }
    foot->SetColCount(work->GetColCount());
    for (int c = 1; c <= foot->GetColCount(); ++c) {
        TCellObj *def = foot->GetColRecord(c, 1)->DefCell.get();
        def->Texts[0].clear();
        def->Texts[1].clear();
    }
    const int cols = work->GetColCount(), rows = work->GetRowCount();
    // At least one column stays outside the fixed part: 5 fixed columns asked for on a 3-column
    // sheet become 2. Rows follow the same rule.
    work->SetFixedCols(fixedCols < cols ? fixedCols : cols - 1);
    work->SetFixedRows(fixedRows < rows ? fixedRows : rows - 1);
    foot->SetFixedCols(work->GetFixedCols());
    foot->SetFixedRows(0);
    // The default font belongs to the book, not to the new sheet, so each call sets it again for
    // both books as a whole.
    for (TBook *book : {&workBook, &footBook}) {
        book->GetDefFont().Name = QStringLiteral("ＭＳ ゴシック");
        book->GetDefFont().Size = 10;
    }
    if (table) {
        work->SetAllRowHeights(27);
        foot->SetAllRowHeights(25.5L);
    }
    work->Options = TSheetOptions((work->Options & ~tsColsVisible) | tsZeroDisp | tsMultiSelect);
    foot->Options = TSheetOptions((foot->Options & ~(tsColsVisible | tsZeroDisp)) | tsMultiSelect);
    work->AutoCalc = foot->AutoCalc = 1;
    return {work, foot};
}

// The values are in the field order of TFootRowRoles: SubCur, SubPrv, TotCur, TotPrv, then the two
// counts. Reordering the fields would silently swap the rows. For 0 this issue stands on rows 2
// and 4, otherwise on rows 1 and 3.
TFootRowRoles FootRowRoles(int numPosition)
{
    if (numPosition == 0)
        return {2, 1, 4, 3, 2, 2};
    return {1, 2, 3, 4, 2, 1};
}

// The row count comes last so that the foot ends with four rows even for counts of 2 and 1. A
// sheet without a foot just takes the counts.
void StartFootRows(TSheet &work, const TFootRowRoles &roles)
{
    work.SetSubtotalRows(roles.SubtotalRows);
    work.SetTotalRows(roles.TotalRows);
    if (TSheet *foot = work.FootSheet())
        foot->SetRowCount(4);
}

void CaptionFootRows(TSheet &foot, int cols, const QString &subtotal, const QString &total)
{
    using namespace CellCode;
    for (int c = 1; c <= cols; ++c)
        for (int row = 1; row <= 4; ++row) {
            TCellObj *cell = foot.CellForWrite(c, row);
            cell->Protect = PrAll;
            cell->Borders[bsBottom].Style = 0;
        }
    // Rows 1 and 3 are given an empty text instead of being passed over, so that no earlier
    // caption stays there.
    for (int row = 1; row <= 4; ++row)
        foot.SetCellValue(1, row, false, false,
                          row == 2   ? subtotal
                          : row == 4 ? total
                                     : QString(),
                          0);
}

// Type and alignment go to the column's default cell, while value kind and colour go to the four
// cells themselves. Without revised the memo rows keep the value kind they had.
void FootQuantityColumn(TSheet &foot, int col, const TFootRowRoles &roles, bool revised)
{
    using namespace CellCode;
    TCellObj *def = foot.GetColRecord(col, 1)->DefCell.get();
    def->DataType = DtNumber;
    def->HAlign = HaRight;
    for (int row : {roles.SubCur, roles.TotCur}) {
        TCellObj *cell = foot.CellForWrite(col, row);
        cell->ValueKind = VkColumnTotal;
        cell->FontColor = kFootValueColor;
    }
    for (int row : {roles.SubPrv, roles.TotPrv}) {
        TCellObj *cell = foot.CellForWrite(col, row);
        cell->FontColor = kFootMemoColor;
        if (revised)
            cell->ValueKind = VkColumnTotal;
    }
}

} // namespace zq
