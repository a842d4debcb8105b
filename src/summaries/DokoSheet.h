#pragma once
// The surplus-soil summary laid out on a pair of sheets: the fixed columns (工種 … 使用率), a
// column per class combination headed by its work, procurement and soil class with equal heads
// merged, the remark column, and two foot rows per soil class with the sums and the balance.
#include "sheetgrid/SheetStart.h"

#include <vector>

namespace zq {

class TBook;
class TSheet;
struct TSheetHead;
class TDokoModel;
struct TModObj;

inline constexpr int kDokoSheetKind = 0xf06000;

// The sheets of the model's columns as new sheets of both books; Head becomes the work sheet's.
TSheetPair LayDokoSheet(TBook &workBook, TBook &footBook, const TDokoModel &model,
                        TSheetHead &head);

// The body rows of the model's entries of level 2 and deeper, and the foot; answers the entry of
// each body row in order.
std::vector<TModObj *> FillDokoSheet(TSheet &work, TSheet &foot, TDokoModel &model);
// A row's numbers and rates as the entry holds them.
void ShowDokoRow(TSheet &work, int row, const TModObj &entry);
// The foot's sums and balances.
void ShowDokoFoot(TSheet &foot, const TDokoModel &model);

} // namespace zq
