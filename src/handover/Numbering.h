#pragma once
// Hand-over numbers of the open work, given before every hand-over file is built or read: a
// quantity number ("%uniq_suryo") unique over the live tree items and unit-quantity rows, and the
// variant number ("%uniq_ytnkeda") of the rows with a registered-price code, one per name,
// 規格 and unit under a code. Numbers in use stay; missing and repeated ones get new numbers above
// the highest one in use. The numbers live in the rows' "%blsekisan" block and stay in the design.
#include <QString>

namespace zq {

class TDbTblTool;

// With Variants the registered-price variant numbers too. False when a quantity number was met
// twice (the later rows got new ones), true otherwise. Runs in one transaction.
bool NumberHandoverRows(TDbTblTool &tool, bool variants);

} // namespace zq
