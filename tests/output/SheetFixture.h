#pragma once
// Cells of the fixture sheets that the print-out tests write: numbers rounded half up to two
// decimals, and the column totals of foot rows.
#include "foundation/LibRound.h"
#include "sheetgrid/Sheet.h"

namespace zqtest {

// Makes Cell a number rounded half up at two decimals.
inline void RoundToHundredths(zq::TCellObj *cell)
{
    cell->DataType = zq::CellCode::DtNumber;
    cell->MarumeDef = -1;
    cell->MarumeKind = zq::RoundKindToIndex(zq::kRoundHalfUp);
    cell->MarumeDigits = 2;
}

// Foot rows 1 to Rows total the columns First to Last of their page or of the sheet.
inline void ColumnTotals(zq::TSheet *foot, int rows, int first, int last)
{
    for (int f = 1; f <= rows; ++f)
        for (int c = first; c <= last; ++c) {
            zq::TCellObj *cell = foot->CellForWrite(c, f);
            cell->ValueKind = zq::CellCode::VkColumnTotal;
            RoundToHundredths(cell);
        }
}

} // namespace zqtest
