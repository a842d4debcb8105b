#pragma once
// The sheet of the quantity summary table: its fourteen columns with their headings, widths,
// protection and input lengths, and each row's texts and colours (palette entries 41 to 48).
#include "summaries/quantityclasses/SkEdit.h"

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
