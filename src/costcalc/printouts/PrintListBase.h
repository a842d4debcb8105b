#pragma once
// What the cost print item lists share: an owning list whose AddItem appends a record with every
// text empty and every number zero, the key search of the breakdown lists and the order of the
// unit-price tables (by their order number 次数, then by collection order).
#include "foundation/LibList.h"

namespace zq::printouts {

template <class T> class TPrintItemList : public TListObject<T>
{
public:
    T *AddItem() { return this->AppendNew(); }
};

// A list whose records carry an integer Key (the tree number of the row's node).
template <class T> class TKeyedPrintList : public TPrintItemList<T>
{
public:
    // The index of the first record with Key, -1 when none.
    int IndexOfKey(int key) const
    {
        return this->LinearSearch(
            key, [](const auto &list, int i, int k) { return list.GetItem(i)->Key == k ? 0 : 1; });
    }
};

// A list of unit-price tables (records with Jisu and Order).
template <class T> class TPriceTablePrintList : public TPrintItemList<T>
{
public:
    void Sort()
    {
        TListObject<T>::Sort([](auto &list, int i, int j) {
            const T &a = *list.GetItem(i);
            const T &b = *list.GetItem(j);
            if (b.Jisu < a.Jisu || (b.Jisu == a.Jisu && b.Order < a.Order)) {
                list.Exchange(i, j);
                return true;
            }
            return false;
        });
    }
};

// The index of the first table of a list whose TankaNo is No; -1 when none.
template <class TTables> int IndexOfTable(const TTables &tables, qint32 no)
{
    for (int i = 0; i < tables.Count(); ++i)
        if (tables.GetItem(i)->TankaNo == no)
            return i;
    return -1;
}

// Sorts the tables, numbers them 1, 2 ... in that order and gives every row with a code that
// refers to a listed table that table's number.
template <class TTables> void NumberTables(TTables &tables)
{
    if (tables.Count() == 0)
        return;
    tables.Sort();
    for (int i = 0; i < tables.Count(); ++i)
        tables.GetItem(i)->TankaHyoNo = i + 1;
    for (int i = 0; i < tables.Count(); ++i) {
        auto &rows = tables.GetItem(i)->Rows;
        for (int r = 0; r < rows.Count(); ++r) {
            auto &row = *rows.GetItem(r);
            if (row.Code.isEmpty() || row.RefTankaNo == 0)
                continue;
            if (const int t = IndexOfTable(tables, row.RefTankaNo); t >= 0)
                row.RefTankaHyoNo = tables.GetItem(t)->TankaHyoNo;
        }
    }
}

} // namespace zq::printouts
