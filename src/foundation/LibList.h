#pragma once
// Owning lists, the generic binary and linear search and the shell sort with its fixed gap
// sequence (callers rely on its order among equal items).
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zq {

// An index outside the list.
class EListError : public EZQError
{
public:
    explicit EListError(int index);
};

// Compare(List, Index, Key): 0 when item Index matches, < 0 when it sorts before the key,
// > 0 after. Returns a matching index or -1.
// LastIndex and LastResult receive the index compared last and how it compared (-1 and 0 for
// an empty list): a caller inserts at LastIndex, or one after it when LastResult < 0.
template <class L, class K, class F>
int BinarySearch(L &List, int Count, const K &Key, F &&Compare, int &LastIndex, int &LastResult)
{
    LastIndex = -1;
    LastResult = 0;
    int lo = 0;
    int hi = Count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int r = Compare(List, mid, Key);
        LastIndex = mid;
        LastResult = r;
        if (r == 0)
            return mid;
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
template <class L, class K, class F> int BinarySearch(L &List, int Count, const K &Key, F &&Compare)
{
    int lastIndex = -1, lastResult = 0;
    return BinarySearch(List, Count, Key, std::forward<F>(Compare), lastIndex, lastResult);
}

// The first index for which Compare(List, Index, Key) gives 0, or -1.
template <class L, class K, class F> int LinearSearch(L &List, int Count, const K &Key, F &&Compare)
{
    for (int i = 0; i < Count; ++i)
        if (Compare(List, i, Key) == 0)
            return i;
    return -1;
}

// CompareExchange(List, I, J), I < J: exchanges items I and J and returns true when item J
// must come before item I; otherwise returns false and touches nothing. Not stable.
template <class L, class F> void ShellSort(L &List, int Count, F &&CompareExchange)
{
    for (int gap = Count / 2; gap > 0; gap /= 2) {
        for (int i = 0; i < Count - gap; ++i) {
            for (int j = i; j >= 0 && CompareExchange(List, j, j + gap); j -= gap) {
            }
        }
    }
}

namespace detail {
[[noreturn]] void ThrowListIndex(int index);
inline void CheckIndex(int index, size_t count)
{
    if (index < 0 || size_t(index) >= count)
        ThrowListIndex(index);
}
} // namespace detail

// A list that owns its items: an item added or inserted is freed when it is deleted, when
// the list is cleared and when the list is destroyed.
template <class T> class TListObject
{
public:
    TListObject() = default;
    TListObject(const TListObject &) = delete;
    TListObject &operator=(const TListObject &) = delete;
    // Frees the items through the item's own destructor; a descendant whose FreeItem does more
    // calls Clear in its own destructor.
    virtual ~TListObject() { m_items.clear(); }

    int Count() const { return int(m_items.size()); }
    T *GetItem(int Index) const
    {
        detail::CheckIndex(Index, m_items.size());
        return m_items[size_t(Index)].get();
    }
    T *operator[](int Index) const { return GetItem(Index); }

    int Add(std::unique_ptr<T> Item)
    {
        m_items.push_back(std::move(Item));
        return Count() - 1;
    }
    void Insert(int Index, std::unique_ptr<T> Item)
    {
        if (Index < 0 || Index > Count())
            detail::ThrowListIndex(Index);
        m_items.insert(m_items.begin() + Index, std::move(Item));
    }
    // Frees item Index and removes its slot.
    void Delete(int Index)
    {
        detail::CheckIndex(Index, m_items.size());
        FreeItem(Index);
        m_items.erase(m_items.begin() + Index);
    }
    void Exchange(int I, int J)
    {
        detail::CheckIndex(I, m_items.size());
        detail::CheckIndex(J, m_items.size());
        std::swap(m_items[size_t(I)], m_items[size_t(J)]);
    }
    // Frees every item, in ascending index order, then empties the list.
    virtual void Clear()
    {
        for (int i = 0; i < Count(); ++i)
            FreeItem(i);
        m_items.clear();
        m_items.shrink_to_fit();
    }
    // Allocates, appends and returns a new item of the list's record type; the base appends
    // nothing and returns nullptr.
    virtual T *AddNew() { return nullptr; }

    template <class K, class F> int BinarySearch(const K &Key, F &&Compare) const
    {
        return zq::BinarySearch(*this, Count(), Key, std::forward<F>(Compare));
    }
    template <class K, class F> int LinearSearch(const K &Key, F &&Compare) const
    {
        return zq::LinearSearch(*this, Count(), Key, std::forward<F>(Compare));
    }
    template <class F> void Sort(F &&CompareExchange)
    {
        zq::ShellSort(*this, Count(), std::forward<F>(CompareExchange));
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    // Frees item Index (its slot stays until the caller removes it).
    virtual void FreeItem(int Index)
    {
        detail::CheckIndex(Index, m_items.size());
        m_items[size_t(Index)].reset();
    }
    // For AddNew overrides: appends a default-made item.
    T *AppendNew()
    {
        m_items.push_back(std::make_unique<T>());
        return m_items.back().get();
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// A sorted owning list whose searches remember the index they compared last and how it
// compared: NewItem(false) right after an unsuccessful search inserts at the key's place
// (after that item when it sorted before the key, else at it), so the list stays in the order
// of that search without sorting again. Every search forgets the previous one first.
template <class T> class TFindOrderList : public TListObject<T>
{
public:
    // The items the searches and insertions see; a descendant may hide items past a count.
    virtual int ItemCount() const { return this->Count(); }

    // A new default item: appended with Append, when nothing is remembered or when the
    // remembered place lies outside the items; else inserted there.
    T *NewItem(bool Append) { return PlaceNew(std::make_unique<T>(), Append); }

protected:
    T *PlaceNew(std::unique_ptr<T> Item, bool Append)
    {
        const int at = m_lastIndex + (m_lastSign < 0 ? 1 : 0);
        if (Append || m_lastIndex < 0 || at >= ItemCount())
            return this->GetItem(this->Add(std::move(Item)));
        this->Insert(at, std::move(Item));
        return this->GetItem(at);
    }
    // Bisection over the first ItemCount() items; Compare(item) < 0 when the item sorts
    // before the key. The index found, or -1.
    template <class F> int IndexBy(F &&Compare)
    {
        int lastResult = 0;
        const int found = zq::BinarySearch(
            *this, ItemCount(), 0,
            [&](const TListObject<T> &list, int index, int) {
                return Compare(*list.GetItem(index));
            },
            m_lastIndex, lastResult);
        m_lastSign = lastResult < 0 ? -1 : lastResult > 0 ? 1 : 0;
        return found;
    }
    template <class F> T *FindBy(F &&Compare)
    {
        const int i = IndexBy(std::forward<F>(Compare));
        return i >= 0 ? this->GetItem(i) : nullptr;
    }
    // Shell sort ascending by Compare(a, b) (< 0 when a sorts before b).
    template <class F> void SortBy(F &&Compare)
    {
        this->Sort([&](TListObject<T> &list, int i, int j) {
            if (Compare(*list.GetItem(j), *list.GetItem(i)) >= 0)
                return false;
            list.Exchange(i, j);
            return true;
        });
    }
    void ForgetSearch()
    {
        m_lastIndex = -1;
        m_lastSign = 0;
    }

private:
    int m_lastIndex = -1;
    int m_lastSign = 0;
};

// A list of values with checked indexes.
template <class V> class TValueList
{
public:
    int Count() const { return int(m_items.size()); }
    V GetItem(int Index) const
    {
        detail::CheckIndex(Index, m_items.size());
        return m_items[size_t(Index)];
    }
    void PutItem(int Index, const V &Value)
    {
        detail::CheckIndex(Index, m_items.size());
        m_items[size_t(Index)] = Value;
    }
    V operator[](int Index) const { return GetItem(Index); }
    int Add(const V &Value)
    {
        m_items.push_back(Value);
        return Count() - 1;
    }
    void Insert(int Index, const V &Value)
    {
        if (Index < 0 || Index > Count())
            detail::ThrowListIndex(Index);
        m_items.insert(m_items.begin() + Index, Value);
    }
    void Delete(int Index)
    {
        detail::CheckIndex(Index, m_items.size());
        m_items.erase(m_items.begin() + Index);
    }
    void Exchange(int I, int J)
    {
        detail::CheckIndex(I, m_items.size());
        detail::CheckIndex(J, m_items.size());
        std::swap(m_items[size_t(I)], m_items[size_t(J)]);
    }
    void Clear() { m_items.clear(); }

protected:
    std::vector<V> m_items;
};

class TListInteger : public TValueList<int32_t>
{
public:
    // Binary search; the list must be in ascending order.
    int Find(int32_t Value) const;
    int IndexOf(int32_t Value) const;
    void Sort();
};

// Strings ordered by their CP932 bytes (case-sensitive ordinal order).
struct TItemString
{
    QString Text;
    QByteArray Bytes; // CP932 form, the sort key
};

class TListString
{
public:
    int Count() const { return int(m_items.size()); }
    QString GetItem(int Index) const;
    void PutItem(int Index, const QString &Text);
    QString operator[](int Index) const { return GetItem(Index); }
    int Add(const QString &Text);
    void Insert(int Index, const QString &Text);
    void Delete(int Index);
    void Clear() { m_items.clear(); }
    // Binary search; the list must be sorted.
    int Find(const QString &Text) const;
    int IndexOf(const QString &Text) const;
    void Sort();

private:
    std::vector<TItemString> m_items;
};

struct TRect
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect &) const = default;
};

// A block of grid cells by column and row numbers.
struct TGridRect
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect &) const = default;
};

class TListRect : public TValueList<TRect>
{
};
class TListGridRect : public TValueList<TGridRect>
{
};

// Splits Text at Separators into a new list (empty tokens included); returns the count.
int SplitToList(std::unique_ptr<QStringList> &List, const QString &Text, const QString &Separators);
void FreeSplitList(std::unique_ptr<QStringList> &List);

} // namespace zq
