#pragma once
// The read-only list grids of the case windows: one sheet with a heading row, the design
// palette, a head record that shows nothing and the seven rounding items the sheet needs.
#include <QString>
#include <cstdint>
#include <span>

namespace zq {

class TDesignSpred;
class TSheet;
struct TSheetHead;

struct TCaseGridColumn
{
    const char16_t *Heading;
    int Width;          // Excel width units
    uint8_t HAlign = 0; // CellCode::Ha*
};

// Clears the book and makes the one sheet "Name": landscape, no tab, run mode without header
// or memo input, column sizing on, select-all off, Enter moving right; heading row 18 points,
// data rows 24; every data cell read-only until a caller opens one.
void BuildCaseGrid(TDesignSpred &book, const QString &name,
                   std::span<const TCaseGridColumn> columns, TSheetHead &head);
// The sheet's row count for its heading row and DataRows data rows (at least one).
void FitCaseRows(TSheet &work, int dataRows);
// Writes Text into a cell unless it already holds it.
void SetCaseText(TSheet &work, int col, int row, const QString &text);

} // namespace zq
