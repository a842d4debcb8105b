#pragma once
// The quantities of a general calculation sheet's item as its CALCLISTDAT row keeps them: read
// into the item's texts rounded by the targets of its rounding, and written back.
#include "foundation/ZQTypes.h"

namespace zq::calcsheets {

class TSbtItem;

// CALCLISTNUM1, CALCLISTNUM2, ZENKCALCLISTNUM1, ZENKCALCLISTNUM2.
struct TCalGNumbers
{
    Extended Num1 = 0, Num2 = 0, ZenkNum1 = 0, ZenkNum2 = 0;
};

// With a quantity variable, a sheet with variant takes the statement quantity (SryoCyos) from
// Num1 by the s target and the quantity (Sryo) from Num2 by the z target; without variant both
// from Num1 by s. An empty variable leaves both empty. The previous quantities: Num1 by s, Num2
// by z on a variant sheet, by s otherwise.
void ReadCalGQuantities(TSbtItem &item, const TCalGNumbers &numbers, bool variant);
// Num1 and Num2 as stored: a variant sheet writes the statement quantity and the quantity,
// a sheet without variant the quantity into both (texts that are no number store 0).
TCalGNumbers CalGQuantitiesToStore(const TSbtItem &item, bool variant);

} // namespace zq::calcsheets
