/*
 * Ranges the sheet table on one tree number and filters the rows by delete count and base kind;
 * the range stays set on the table when the function returns.
 */
#include "costcalc/PriceSheets.h"

#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"

namespace zq {

std::vector<qint32> LivePriceSheets(TTblSLW &sheets, qint32 treeNo)
{
    std::vector<qint32> out;
    sheets.SetRange({0, treeNo}, {0, treeNo});
    for (sheets.First(); !sheets.Eof(); sheets.Next()) {
        sheets.ReadRecord();
        if (sheets.GetInteger(slwDELCOUNT) == 0 &&
            SheetKindBase(SheetKindFromCode(sheets.GetString(slwSUMLISTKUBN))) == skPriceBreakdown)
            out.push_back(sheets.GetInteger(slwSUMLISTNO));
    }
    return out;
}

} // namespace zq
