#pragma once
// A standard table embedded in a formula sheet: the table works on the rows of the sheet's
// calculation-sheet item instead of the work tables, and its cell links are kept there by the
// position of their cells ("<column>-<row>" on the work sheet, "<column>-合計" on the foot).
#include "CalXLayout.h"

#include <QString>

namespace zq {

class TCellObj;
class TLnkCellList;
class TMemCLW;
class TMyMem;
class TMemSLW;
class TMemTRW;
class TSheet;

namespace calcsheets {
class TCalcItem;
}

// The stored position of a link's cell; empty without a cell.
QString LinkPosition(const TCellObj *cell);
// The cell a stored position names: a work-sheet cell, or the total of this issue in the foot
// for "合計"; nil for an empty or unknown position.
TCellObj *ResolveLinkPosition(const QString &position, TSheet &work, TSheet &foot,
                              const TCalXRoles &roles);

// The sheet's links after a load: the value links A-D take their stored names, the named links
// of the link dialog come back on their cells, other kinds are dropped.
void RestoreLinks(TLnkCellList &sheetLinks, const TLnkCellList &stored, TSheet &work, TSheet &foot,
                  const TCalXRoles &roles);
// Target becomes the sheet's links with their current values and positions.
void StoreLinks(const TLnkCellList &sheetLinks, TLnkCellList &target);

// Target becomes a copy of every row of Source.
void CopyMemRows(TMyMem &source, TMyMem &target);

// The table's working copies of its rows.
struct TCalXBuffers
{
    TMemTRW *Tree = nullptr;
    TMemSLW *Sheet = nullptr;
    TMemCLW *Calc = nullptr;
};
// Copies the item's rows into the buffers (emptied first).
void LoadEmbedded(const calcsheets::TCalcItem &item, const TCalXBuffers &buffers);
// Puts the buffers and the sheet's links into the item in place of what it held; the table
// rows in their order.
void SaveEmbedded(calcsheets::TCalcItem &item, const TCalXBuffers &buffers,
                  const TLnkCellList &sheetLinks);

} // namespace zq
