/*
 * Sorts view items by exchanging a compared pair only when its keys are strictly out of CP932
 * order.
 */
#include "calcsheets/ViewList.h"

#include "foundation/Cp932.h"

namespace zq::calcsheets {

void TViewList::Sort()
{
    TListObject<TViewItem>::Sort([](auto &list, int i, int j) {
        if (Cp932Compare(list[i]->SortKey, list[j]->SortKey) <= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

} // namespace zq::calcsheets
