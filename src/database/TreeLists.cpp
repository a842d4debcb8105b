/*
 * Keeps one item per node number in ascending order and finds it by binary search; adding a node
 * copies the upper levels of its path from its parent's item.
 */
#include "database/TreeLists.h"

#include <algorithm>

namespace zq {

int TTrWOrderList::LowerBound(qint32 treeNo) const
{
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (GetItem(mid)->TreeNo < treeNo)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TTrWOrderItem *TTrWOrderList::Find(qint32 treeNo) const
{
    const int i = LowerBound(treeNo);
    return i < Count() && GetItem(i)->TreeNo == treeNo ? GetItem(i) : nullptr;
}

TTrWOrderItem *TTrWOrderList::Put(qint32 parentNo, qint32 treeNo, const QString &text, qint32 level)
{
    TTrWOrderItem *item = Find(treeNo);
    if (!item) {
        const int at = LowerBound(treeNo);
        Insert(at, std::make_unique<TTrWOrderItem>());
        item = GetItem(at);
    }
    item->TreeNo = treeNo;
    item->Level = level;
    if (level >= 0 && level < TTrWOrderItem::kLevels)
        item->Texts[size_t(level)] = text;
    if (const TTrWOrderItem *parent = parentNo == treeNo ? nullptr : Find(parentNo)) {
        // A level of 2 copies slots 0 and 1, a level of 7 is cut to 5 and copies all the slots,
        // and a negative level copies none.
        const int above = std::clamp(level, 0, TTrWOrderItem::kLevels);
        for (int l = 0; l < above; ++l)
            item->Texts[size_t(l)] = parent->Texts[size_t(l)];
    }
    return item;
}

} // namespace zq
