#pragma once
// The sheet of the quantity summary table: its fourteen columns with their headings, widths,
// protection and input lengths, and each row's texts and colours (palette entries 41 to 48).
#include "sheetgrid/CellObj.h"
#include "summaries/quantityclasses/SkEdit.h"
#include "summaries/quantityclasses/UkEdit.h"

#include <functional>
#include <span>

namespace zq {

class TSheet;

// Palette entries of the quantity-class tables.
enum TSkPalette : int {
    skpButtonFace = 41,
    skpError = 42,
    skpOnlyDisplay = 44,
    skpWindow = 45,
    skpNeedSheet = 46,
    skpSelectClass = 47,
    skpSelectSheet = 48,
};

// One column of a class table: heading, width in Excel units, alignment, protection, input
// length of the pattern row.
struct TClassColumn
{
    const char16_t *Heading;
    Extended Width;
    uint8_t Align;
    uint8_t Protect;
    int Length;
};

// Headings and the pattern row of a class table (wrap widths of width × 11 / WrapDivisor).
void LayClassSheet(TSheet &sheet, std::span<const TClassColumn> columns, Extended rowHeight,
                   int wrapDivisor);
// Count rows in the pattern row's format, each written by Write(sheet row, index); none
// leaves the sheet read-only.
void FillClassSheet(TSheet &sheet, int count, const std::function<void(int row, int index)> &write);

// The breakdown table: headings (column 8 named by the reference quantity) and rows.
void LayUkEditSheet(TSheet &sheet, const TUkEditModel &model);
void WriteUkEditRow(TSheet &sheet, int row, const TUkRowObj &data);

// Headings and the pattern row of an empty table sheet (one header row, three fixed columns).
void LaySkEditSheet(TSheet &sheet);
// One sheet row per model row in the pattern row's format, the pattern row going; an empty
// model leaves the sheet without rows and read-only.
void FillSkEditSheet(TSheet &sheet, const TSkEditModel &model);
// Rewrites the texts, protection and colours of grid row Row from its model row.
void WriteSkEditRow(TSheet &sheet, int row, const TSkRowObj &data);
// The palette entry of a cell's background and font (-1: the default) by the rules of the table.
int SkEditBackColor(const TSkRowObj &row, int col);
int SkEditFontColor(const TSkRowObj &row, int col);

} // namespace zq
