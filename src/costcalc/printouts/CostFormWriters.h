#pragma once
// The sheet writers of the cost forms: each lays one print kind's item list out as a worksheet
// (the unit-price tables possibly as several) of any book of the workbook interface. The print
// book and the library books get the whole sheet; the Excel-automation book only the sheet and
// its page set-up. Values go into the cells as they stand in the lists: no formulas, no totals.
#include "costcalc/printouts/CostFormSheet.h"

namespace zq {
class TXlsBook;
struct TAXType;
} // namespace zq

namespace zq::printouts {

class TSekPaPrnOptList_KGM;
class TSekPaPrnOptList_UWK;
class TSekPaPrnOptList_TNK;
class TSekPaPrnOptList_TRK;
class TSekPaPrnOptList_SKU;
class TSekPaPrnOptGSList_GSU;
struct TSekPaPrnOptItem_TNK_M;
struct TSekPaPrnOptItem_TRK;

// Entry: the kind's export entry, its sheet name (SheetName) and title (OwnName).
void WriteCoverSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                     const TSekPaPrnOptList_KGM &list);
void WriteBreakdownSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                         const TSekPaPrnOptList_UWK &list);
void WritePriceTableSheets(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                           const TSekPaPrnOptList_TNK &list);
void WriteRegisteredPriceSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                               const TSekPaPrnOptList_TRK &list);
void WriteOverheadSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                        const TSekPaPrnOptList_SKU &list);
void WriteRoughCostSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                         const TSekPaPrnOptGSList_GSU &list);

// The remark of a unit-price table row, its lines joined by CR LF.
QString PriceRowRemark(const TSekPaPrnOptItem_TNK_M &row, const TZQRegistry &options);
// The registered prices the choices print, in list order.
std::vector<const TSekPaPrnOptItem_TRK *> PrintedPrices(const TSekPaPrnOptList_TRK &list,
                                                        const TCostFormJob &job);
// The first table of each sheet after the first when the tables are split at 1000 pages; the
// tables' indexes in the list.
std::vector<int> PriceTableSheetStarts(const TSekPaPrnOptList_TNK &list, int tableChoice);

} // namespace zq::printouts
