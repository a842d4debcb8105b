/*
 * Keeps pointers to tree items in sorted order and finds them by binary search on one key. Each
 * search leaves its end position in m_insertAt, and an add without append right after a failed
 * search puts the item there, which keeps the order. A search is only valid while the list is
 * sorted by the same key.
 */
#include "handover/TrList.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <unordered_set>

namespace zq {

void TTrList::Place(TTrItem *item, bool append)
{
    // The clamp keeps the position inside the list should it have become shorter since the search.
    const size_t at = append ? m_items.size() : std::min(m_insertAt, m_items.size());
    m_items.insert(m_items.begin() + qsizetype(at), item);
    // A position serves one add; without a new search the next item goes to the end.
    m_insertAt = m_items.size();
}

TTrItem *TTrList::AddItem(bool append)
{
    // Items are allocated one by one, so the raw pointers in m_items stay valid when m_owned
    // grows.
    m_owned.push_back(std::make_unique<TTrItem>());
    Place(m_owned.back().get(), append);
    return m_owned.back().get();
}

void TTrList::AddRef(TTrItem *item, bool append)
{
    Place(item, append);
}

template <class Key> TTrItem *TTrList::Find(const Key &key, Key TTrItem::*field)
{
    // Stops at the first item not below the key. With ids 2, 5, 5, 9 a search for 5 returns the
    // item at index 1; one for 6 returns null and leaves 3 as the insert position.
    const auto at =
        std::lower_bound(m_items.begin(), m_items.end(), key,
                         [field](const TTrItem *i, const Key &k) { return i->*field < k; });
    m_insertAt = size_t(at - m_items.begin());
    if (at != m_items.end() && !(key < (*at)->*field))
        return *at;
    return nullptr;
}

TTrItem *TTrList::FindById(qint32 id)
{
    return Find(id, &TTrItem::Id);
}

TTrItem *TTrList::FindByLevel(qint32 level)
{
    return Find(level, &TTrItem::Level);
}

TTrItem *TTrList::FindByName(const QString &name)
{
    return Find(name, &TTrItem::Name);
}

TTrItem *TTrList::FindByUnique(qint32 uniqueNo)
{
    return Find(uniqueNo, &TTrItem::UniqueNo);
}

TTrItem *TTrList::FindByCode(const QString &code)
{
    return Find(code, &TTrItem::Code);
}

TTrItem *TTrList::FindFreeByName(const QString &name)
{
    // Every item of the name lies in one run from where the search ended.
    if (!FindByName(name))
        return nullptr;
    for (size_t i = m_insertAt; i < m_items.size() && m_items[i]->Name == name; ++i)
        if (!m_items[i]->Used)
            return m_items[i];
    return nullptr;
}

static bool NameLess(const TTrItem *a, const TTrItem *b)
{
    return std::tie(a->Name, a->Name2) < std::tie(b->Name, b->Name2);
}

void TTrList::SortByName()
{
    // Sorting leaves m_insertAt alone, so search again before adding without append.
    std::stable_sort(m_items.begin(), m_items.end(), NameLess);
}

void TTrList::ResortByName(const std::vector<TTrItem *> &moved)
{
    if (moved.empty())
        return;
    const std::unordered_set<const TTrItem *> set(moved.begin(), moved.end());
    // The changed names break the order that the merge needs, so the moved items are taken out
    // first; the others must still be in name order.
    std::erase_if(m_items, [&set](const TTrItem *i) { return set.count(i) != 0; });
    // Copied as given: moved must name items of this list, each once.
    std::vector<TTrItem *> sorted(moved.begin(), moved.end());
    std::stable_sort(sorted.begin(), sorted.end(), NameLess);
    std::vector<TTrItem *> merged;
    merged.reserve(m_items.size() + sorted.size());
    // On equal names the merge takes the unmoved items first.
    std::merge(m_items.begin(), m_items.end(), sorted.begin(), sorted.end(),
               std::back_inserter(merged), NameLess);
    m_items = std::move(merged);
    m_insertAt = m_items.size();
}

void TTrList::SortByUnique()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TTrItem *a, const TTrItem *b) { return a->UniqueNo < b->UniqueNo; });
}

void TTrList::SortById()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TTrItem *a, const TTrItem *b) { return a->Id < b->Id; });
}

} // namespace zq
