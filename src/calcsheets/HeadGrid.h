#pragma once
// Header input on a row page: the rows of the current 細別 item laid out on the page's grid,
// one grid row per formula text, embedded sheet or drawing.
#include "formula/Marume.h"

#include <QString>

namespace zq {
class TSheet;
}

namespace zq::calcsheets {

class TSbtItem;

struct THeadGridQuantity
{
    TMarumeItem Rounding; // of the item's quantity
    QString Quantity;     // the quantity text (an invalid item's message)
    QString Unit;
};

// Writes the item's rows after the fixed rows of Sheet and cuts the sheet to the rows written.
// Returns the number of rows written.
int FillHeadGrid(TSheet &sheet, const TSbtItem &item, const THeadGridQuantity &quantity);

} // namespace zq::calcsheets
