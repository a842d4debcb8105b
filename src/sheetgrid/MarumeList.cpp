/*
 * Holds the rounding items by index and fills the first seven from a set of rounding targets.
 */
#include "MarumeList.h"

#include "formula/Marume.h"

namespace zq {

int TMarumeList::AddMarume(int index)
{
    // Any index outside the list appends, one equal to the count included. Inserting shifts later
    // items, and with them the indexes that cells hold.
    if (index < 0 || index >= int(m_items.size())) {
        m_items.push_back(std::make_unique<TMarumeObj>());
        return int(m_items.size()) - 1;
    }
    m_items.insert(m_items.begin() + index, std::make_unique<TMarumeObj>());
    return index;
}

TMarumeObj *TMarumeList::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

void ApplyMarumeItems(TMarumeList &list, const TMarume &marume)
{
    // The order here fixes the item indexes: E[0] to E[3] are 0 to 3, then C is 4, S 5 and A 6.
    // Items beyond the seventh are left as they are.
    const TMarumeItem *const targets[7] = {&marume.E[0], &marume.E[1], &marume.E[2], &marume.E[3],
                                           &marume.C,    &marume.S,    &marume.A};
    while (list.Count() < 7)
        list.AddMarume();
    for (int i = 0; i < 7; ++i) {
        TMarumeObj *item = list.GetItem(i);
        item->Code = targets[i]->Used;
        item->Name = targets[i]->Caption;
        item->Kind = targets[i]->Kind;
        item->Digits = targets[i]->Digits;
    }
}

} // namespace zq
