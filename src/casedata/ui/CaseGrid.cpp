/*
 * Sets up a book as a single read-only list sheet with a heading row, and keeps its row count and
 * texts up to date. The build step comes first, since the other two functions work on the sheet it
 * makes. The book keeps referring to the caller's head record afterwards.
 */
#include "casedata/ui/CaseGrid.h"

#include "sheetgrid/CellObj.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FolderPalette.h"

namespace zq {

namespace {

constexpr int kHeadingHeight = 18;
constexpr int kRowHeight = 24;

} // namespace

void BuildCaseGrid(TDesignSpred &book, const QString &name,
                   std::span<const TCaseGridColumn> columns, TSheetHead &head)
{
    const int cols = int(columns.size());
    book.Clear();
    // The sheet takes the book's palette as it is made.
    SetDesignPalette(book);
    book.NewSheet(name, 0, cols, 15, 0, 1, 0, 0);
    book.SetTabSheetVisible(false);
    book.SetDesignMode(false);
    book.SetInputMode(false, false);
    TDesignGrid &grid = *book.WorkGrid();
    TSheet &work = *grid.Sheet();
    head = TSheetHead();
    // The sheet stores the address and not a copy, so head must stay alive until the book is
    // cleared or destroyed.
    work.HeadRecord = &head;
    // The grid refers to the sheet's rounding items by index even where no cell rounds.
    TMarumeList &marume = *work.GetMarumeList();
    marume.Clear();
    for (int i = 0; i < 7; ++i)
        marume.GetItem(marume.AddMarume())->Code = 1;
    work.PaperOrient = 2;
    work.Options = TSheetOptions(work.Options | tsColsSizing);
    grid.SetLsTyp(-1);
    grid.SetASelectAll(false);
    grid.SetAEnterCursor(CursorRight);
    work.GetRowRecord(1, 1)->Size = kHeadingHeight;
    work.GetRowRecord(2, 1)->Size = kRowHeight;
    for (int c = 1; c <= cols; ++c) {
        const TCaseGridColumn &column = columns[size_t(c - 1)];
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = column.Width;
        // The column's default cell carries the settings for the data rows. The heading cell is
        // set separately, because it is centred whatever the column's alignment.
        rec->DefCell->DataType = CellCode::DtText;
        rec->DefCell->VAlign = CellCode::VaCenter;
        rec->DefCell->HAlign = column.HAlign;
        rec->DefCell->Protect = CellCode::PrAll;
        TCellObj *heading = work.CellForWrite(c, 1);
        heading->HAlign = CellCode::HaCenter;
        heading->VAlign = CellCode::VaCenter;
        heading->DataType = CellCode::DtText;
        heading->Protect = CellCode::PrAll;
        work.SetCellValue(c, 1, false, false, QString::fromUtf16(column.Heading), 0);
    }
}

void FitCaseRows(TSheet &work, int dataRows)
{
    // With data starting in row 2, zero data rows give 2 - 1 + 1 = 2 rows, which leaves one line
    // free for a placeholder text.
    const int rows = work.FirstDataRow() - 1 + std::max(1, dataRows);
    // Rows are removed and added at the bottom, so the rows above keep their numbers and contents.
    while (work.GetRowCount() > rows)
        work.DeleteRow(work.GetRowCount(), true);
    while (work.GetRowCount() < rows)
        work.InsertRow(work.GetRowCount() + 1, false);
    // Heights are set for all data rows, since newly inserted ones need them too.
    for (int r = work.FirstDataRow(); r <= rows; ++r)
        work.GetRowRecord(r, 1)->Size = kRowHeight;
}

void SetCaseText(TSheet &work, int col, int row, const QString &text)
{
    // Comparing first avoids a needless entry when a refill brings the same text again.
    if (work.CellForWrite(col, row)->Texts[0] != text)
        work.SetEntryText(col, row, text, false);
}

} // namespace zq
