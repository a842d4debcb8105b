#pragma once
// The registered-price reference (登録単価参照) without its window: the prices already typed for
// a code on the sheet's selected items and those registered in the work, one entry per month and
// texts, and the entry the request stands on.
#include "formula/rules/TankaList.h"

#include <vector>

namespace zq {

class TVstNode;

namespace unitprice {

struct TYListRow;

// Fills List from the sheet's items (every node of Node's tree, depth first, carrying a
// TSbtItem: selected, priced and of the requested code, with their typed "%inptnk" at their
// master date) and then from Registered (the work's prices of the code).
void FillRegisteredPriceList(TFYTankaList &list, const TVstNode *node, const TFYTankaItem &request,
                             const std::vector<TFYTankaItem> &registered);
std::vector<TYListRow> RegisteredPriceRows(const TFYTankaList &list);
// The entry of the request's code, month, name, 規格 and unit; the first when none, -1 for an
// empty list.
int RequestRow(const TFYTankaList &list, const TFYTankaItem &request);

} // namespace unitprice
} // namespace zq
