#pragma once
// The registered unit prices of a work (YTNKLISTDAT) as the picker and the price reference list
// them, and the list texts they share: the month as "YYYY年MM月" and a price as whole yen.
#include "formula/rules/TankaList.h"

#include <vector>

namespace zq {

class TDbTblTool;

namespace unitprice {

// Every registered price of Code in the tool's work, in the table's key order; the month is
// KOJITANKAYMD as stored and the price goes into InpTanka.
std::vector<TFYTankaItem> ReadRegisteredPrices(TDbTblTool &tool, const QString &code);

// "YYYYMMDD" -> "YYYY年MM月"; empty for an empty text.
QString MonthCaption(const QString &ymd);
// The price rounded down to whole yen, "#,##0" followed by "円".
QString YenText(Extended price);

} // namespace unitprice
} // namespace zq
