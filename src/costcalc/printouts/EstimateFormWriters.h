#pragma once
// The sheet writers of the track-work estimate: the cover letter, the estimate breakdown, the
// unit-price tables (split into sheets of at most 1000 pages outside the print book) and one
// overhead statement per priced item, on any book of the workbook interface.
#include "costcalc/printouts/CostFormSheet.h"

#include <array>

namespace zq {
class TXlsBook;
struct TAXType;
} // namespace zq

namespace zq::printouts {

class TSekPaPrnList_KGM;
class TSekPaPrnList_UWK;
class TSekPaPrnList_TNK;
class TSekPaPrnList_SKH;
struct TSekPaPrnItem_TNK_M;

void WriteEstimateCover(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                        const TSekPaPrnList_KGM &list);
void WriteEstimateBreakdown(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                            const TSekPaPrnList_UWK &list);
void WriteEstimateTables(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                         const TSekPaPrnList_TNK &list);
// Names: the overhead kinds 0, 1 and 2.
void WriteEstimateOverheads(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                            const std::array<QString, 3> &names, const TSekPaPrnList_SKH &list);

// The remark of an estimate table row, its lines joined by CR LF.
QString EstimateRowRemark(const TSekPaPrnItem_TNK_M &row);

} // namespace zq::printouts
