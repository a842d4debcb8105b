/*
 * Keeps cell texts and variable names in sorted lists and finds them by binary search. A failed
 * search leaves behind the index and comparison it ended on, and the next unappended add uses them
 * to insert at the sorted place. The searches do not sort by themselves: the caller picks the
 * order by a sort call, or keeps it by pairing each failed search with an add.
 */
#include "XlsCellList.h"

#include "foundation/LibText.h"
#include "foundation/RegExp.h"

namespace zq::xlscells {

namespace {

// Where a record goes after a search that ended at LastIndex (appended without a search).
int InsertAt(int count, int lastIndex, int lastResult)
{
    // If the search ended on index 0 with a record before the key (negative result), the place is
    // 1; if it ended on index 1 with a record after the key, the place is 1 as well.
    if (lastIndex < 0)
        return count;
    return lastResult < 0 ? lastIndex + 1 : lastIndex;
}

int ComparePos(const TXlsCell &cell, int col, int row)
{
    if (cell.Col != col)
        return cell.Col < col ? -1 : 1;
    if (cell.Row != row)
        return cell.Row < row ? -1 : 1;
    return 0;
}

// The list's sorts through the foundation's shell sort.
template <class L, class F> void SortBy(L &list, F &&before)
{
    // The callback swaps when the later item belongs strictly before the earlier one, and reports
    // whether it swapped. Equal items stay put.
    list.Sort([&](auto &l, int i, int j) {
        if (!before(*l.GetItem(j), *l.GetItem(i)))
            return false;
        l.Exchange(i, j);
        return true;
    });
}

} // namespace

TXlsCellList::TXlsCellList() = default;

TXlsCell *TXlsCellList::AddCell(bool Append)
{
    auto cell = std::make_unique<TXlsCell>();
    TXlsCell *result = cell.get();
    const int at = Append ? Count() : InsertAt(Count(), m_lastIndex, m_lastResult);
    if (at < 0 || at >= Count())
        Add(std::move(cell));
    else
        Insert(at, std::move(cell));
    // The search position is spent: the next unsearched add appends.
    m_lastIndex = -1;
    return result;
}

TXlsCell *TXlsCellList::FindFirstName(const QString &Name)
{
    m_key = Name;
    int i = zq::BinarySearch(
        *this, Count(), Name,
        [](const TXlsCellList &l, int at, const QString &key) {
            return l.GetItem(at)->Text.compare(key);
        },
        m_lastIndex, m_lastResult);
    // The binary search may land on any of several equal texts, so step back to the first of them.
    while (i > 0 && GetItem(i - 1)->Text == Name)
        --i;
    m_match = i;
    return i < 0 ? nullptr : GetItem(i);
}

TXlsCell *TXlsCellList::FindNextName()
{
    // The match is kept as an index, so adding or sorting between calls makes it point elsewhere.
    // Once the run of equal texts ends, further calls answer nullptr until the next FindFirstName.
    if (m_match < 0 || m_match + 1 >= Count() || GetItem(m_match + 1)->Text != m_key) {
        m_match = -1;
        return nullptr;
    }
    return GetItem(++m_match);
}

TXlsCell *TXlsCellList::FindByName(const QString &Name, int N)
{
    TXlsCell *cell = FindFirstName(Name);
    for (int i = 1; cell && i < N; ++i)
        cell = FindNextName();
    return cell;
}

int TXlsCellList::ColumnOfName(const QString &Name, int N)
{
    // Columns count from 1, so 0 can stand for "not found".
    const TXlsCell *cell = FindByName(Name, N);
    return cell ? cell->Col : 0;
}

int TXlsCellList::RowOfName(const QString &Name, int N)
{
    const TXlsCell *cell = FindByName(Name, N);
    return cell ? cell->Row : 0;
}

TXlsCell *TXlsCellList::FindAt(int Col, int Row, bool NilWhenAbsent)
{
    const int i = zq::BinarySearch(
        *this, Count(), std::pair(Col, Row),
        [](const TXlsCellList &l, int at, const std::pair<int, int> &key) {
            return ComparePos(*l.GetItem(at), key.first, key.second);
        },
        m_lastIndex, m_lastResult);
    if (i >= 0)
        return GetItem(i);
    if (NilWhenAbsent)
        return nullptr;
    // The spare is emptied on each such miss. It is not in the list, and a pointer to it from an
    // earlier miss sees the reset.
    m_spare = TXlsCell();
    return &m_spare;
}

// Goes through the list from the front, so it works in whatever order the list has.
TXlsCell *TXlsCellList::FindByPattern(const QString &Pattern, int N) const
{
    int seen = 0;
    for (const auto &cell : *this)
        if (RegExpTest(cell->Text, Pattern, reIgnoreCase) && ++seen >= std::max(N, 1))
            return cell.get();
    return nullptr;
}

void TXlsCellList::SortByName()
{
    // Position breaks ties, which fixes what the N-th record of a name is: of equal texts at
    // column 2 row 1 and column 1 row 5, the latter comes first.
    SortBy(*this, [](const TXlsCell &a, const TXlsCell &b) {
        if (const int c = a.Text.compare(b.Text))
            return c < 0;
        if (a.Col != b.Col)
            return a.Col < b.Col;
        return a.Row < b.Row;
    });
}

void TXlsCellList::SortByPos()
{
    SortBy(*this,
           [](const TXlsCell &a, const TXlsCell &b) { return ComparePos(a, b.Col, b.Row) < 0; });
}

// FindAt cannot be used on this order; call SortByPos before searching by position again.
void TXlsCellList::SortByRow()
{
    SortBy(*this, [](const TXlsCell &a, const TXlsCell &b) {
        if (a.Row != b.Row)
            return a.Row < b.Row;
        return a.Col < b.Col;
    });
}

// ---------------------------------------------------------------- variable names

QString TXlsVarList::Fold(const QString &Name)
{
    return LCMapStr(Name, kMapHalfWidth | kMapLowerCase);
}

TXlsVarItem *TXlsVarList::AddItem(bool Append)
{
    auto item = std::make_unique<TXlsVarItem>();
    TXlsVarItem *result = item.get();
    const int at = Append ? Count() : InsertAt(Count(), m_lastIndex, m_lastResult);
    if (at >= Count())
        Add(std::move(item));
    else
        Insert(at, std::move(item));
    m_lastIndex = -1;
    return result;
}

TXlsVarItem *TXlsVarList::Find(const QString &Name)
{
    // The key is folded here but the stored names are not, so an item filled in by hand must get a
    // name that went through Fold.
    const int i = zq::BinarySearch(
        *this, Count(), Fold(Name),
        [](const TXlsVarList &l, int at, const QString &key) {
            return l.GetItem(at)->Name.compare(key);
        },
        m_lastIndex, m_lastResult);
    return i < 0 ? nullptr : GetItem(i);
}

bool TXlsVarList::Remember(const QString &Name)
{
    if (Find(Name))
        return false;
    // The failed Find above left the insert position that AddItem(false) uses; another search in
    // between would misplace the name.
    AddItem(false)->Name = Fold(Name);
    return true;
}

} // namespace zq::xlscells
