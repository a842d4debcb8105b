#pragma once
// What a sheet's stored data must follow when the sheet settings change its layout style: the
// grid layout and value links of the volume and area tables remapped to their new number of
// columns, and a unit-quantity or unit-price sheet's root figure moved into its first material.
// All of it works on row buffers and the settings document; nothing touches the work tables.
#include <QString>

namespace zq {

class TLnkCellList;
class TMemCLW;
class TMemSLW;
class TMemTLW;
class TXMLTag;

namespace calcsheets {

// Columns of a table layout (the last one the total column); -1 for kinds without one.
int TableColumnCount(int kind);
// Heading rows of a table layout.
int TableHeadRowCount(int kind);

// The buffers a style change rewrites; Links may be null.
struct TStyleBuffers
{
    TMemSLW &Sheet;
    TMemCLW &Calc;
    TMemTLW &Units;
    TXMLTag &SheetXml;
    TLnkCellList *Links = nullptr;
};

// False only when a live root row holds a figure and no live material row exists.
bool HasMaterialForFigure(TMemTLW &units);
// Both take the new kind from SUMLISTKUBN of the sheet buffer; OldKind is the kind it had.
void ConvertUnitPriceFigure(const TStyleBuffers &buffers);
void ConvertTableLayout(const TStyleBuffers &buffers, int oldKind);

} // namespace calcsheets
} // namespace zq
