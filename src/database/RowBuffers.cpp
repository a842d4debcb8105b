/*
 * Sorts and searches in-memory row buffers and lists of tree rows. Buffers are ordered by one or
 * more integer fields and then searched by bisection, so a find gives a right answer only after
 * the sort on the same fields has run. The tree-row lists hold shared pointers, so several lists
 * can order the same rows differently without copying them. Their text order comes from
 * Cp932Compare, with rank and then key settling ties.
 */
#include "database/RowBuffers.h"

#include "foundation/Cp932.h"

#include <array>

namespace zq {

namespace {

// The integer fields of row `row`, read without moving the caller's current row for good.
template <size_t N>
std::array<qint32, N> IntsOf(TMyMem &mem, int row, const std::array<int, N> &fields)
{
    mem.SetRowIndex(row);
    std::array<qint32, N> v{};
    for (size_t k = 0; k < N; ++k)
        v[k] = mem.GetInteger(fields[k]);
    return v;
}

// Sorts by the integer fields, ascending, keeping the current row current.
template <size_t N> void SortByInts(TMyMem &mem, const std::array<int, N> &fields)
{
    if (mem.Count() == 0)
        return;
    // The comparisons below call SetRowIndex and so move the current row. Remembering the row
    // itself rather than its index lets it be selected again after the exchanges have given it
    // another position.
    const TMyFld *current = &mem.CurrentRow();
    mem.Sort([&](TMyMem &m, int i, int j) {
        // Arrays compare field by field from the first, so in a three-field sort {1, 5, 9} comes
        // before {1, 6, 0}. Equal rows are not exchanged.
        if (IntsOf(m, j, fields) >= IntsOf(m, i, fields))
            return false;
        m.Exchange(i, j);
        return true;
    });
    mem.SelectRow(*current);
}

// Binary search by the integer fields against key; the current row is left on the match.
template <size_t N>
int FindByInts(TMyMem &mem, const std::array<int, N> &fields, const std::array<qint32, N> &key)
{
    const int found = mem.Search(true, [&](TMyMem &m, int i) {
        const auto v = IntsOf(m, i, fields);
        return v < key ? -1 : (v > key ? 1 : 0);
    });
    if (found >= 0)
        mem.SetRowIndex(found);
    return found;
}

int CompareTexts(const QString &a, const QString &b)
{
    return Cp932Compare(a, b);
}

} // namespace

int TMemTRW::RowRank()
{
    // The standard flag is tested first, so a row carrying both flags ranks 0.
    if (GetFlag(flgStandard) == 1)
        return 0;
    return GetFlag(flgSpecial) == 1 ? 2 : 1;
}

void TMemCLW::SortByOrder()
{
    SortByInts<1>(*this, {fOrder});
}

void TMemTLW::SortByNo()
{
    SortByInts<1>(*this, {fTansListNo});
}

void TMemTLW::SortByTreePos()
{
    SortByInts<3>(*this, {fLevel, fParentNo, fOrder});
}

int TMemTLW::FindNo(qint32 no)
{
    m_findNo = no;
    return FindByInts<1>(*this, {fTansListNo}, {m_findNo});
}

int TMemTLW::FindTreePos(qint32 level, qint32 parent, qint32 order)
{
    m_findLevel = level;
    m_findParent = parent;
    m_findOrder = order;
    return FindByInts<3>(*this, {fLevel, fParentNo, fOrder},
                         {m_findLevel, m_findParent, m_findOrder});
}

bool TMemTLW::IsRootRow()
{
    return GetInteger(fLevel) == 0 && GetInteger(fParentNo) == 0 && GetInteger(fOrder) == 0;
}

// ------------------------------------------------------------------ row lists

TItmTRW *TLstTRW::NewItem()
{
    auto item = std::make_unique<TItmTRW>();
    item->Row = std::make_shared<TMemTRW>();
    return GetItem(Add(std::move(item)));
}

TItmTRW *TLstTRW::AddShared(const TItmTRW &item)
{
    // Copies the key and the pointer, not the buffer: a change to the row shows in both lists,
    // while the keys stay separate.
    return GetItem(Add(std::make_unique<TItmTRW>(item)));
}

void TLstTRW::SortByTreeNo()
{
    TListObject<TItmTRW>::Sort([](auto &l, int i, int j) {
        if (l[j]->Row->GetInteger(TMemTRW::fTreeNo) >= l[i]->Row->GetInteger(TMemTRW::fTreeNo))
            return false;
        l.Exchange(i, j);
        return true;
    });
}

TItmTRW *TLstTRW::FindByTreeNo(qint32 treeNo)
{
    // The bisection relies on the order made by SortByTreeNo; rows added since then must be sorted
    // in first.
    const int i = BinarySearch(treeNo, [](const auto &l, int k, qint32 key) {
        const qint32 v = l[k]->Row->GetInteger(TMemTRW::fTreeNo);
        return v < key ? -1 : (v > key ? 1 : 0);
    });
    return i >= 0 ? GetItem(i) : nullptr;
}

namespace {
// Orders two items by one text field of their rows, then by rank, then by key.
void SortByTextRankKey(TLstTRW &list, int field)
{
    auto compare = [field](TItmTRW &a, TItmTRW &b) {
        if (const int c = CompareTexts(a.Row->GetString(field), b.Row->GetString(field)))
            return c;
        // Ranks lie between 0 and 2, so the plain difference cannot overflow; it puts standard
        // nodes first and special ones last.
        if (const int c = a.Row->RowRank() - b.Row->RowRank())
            return c;
        return CompareTexts(a.Key, b.Key);
    };
    list.TListObject<TItmTRW>::Sort([&](auto &l, int i, int j) {
        if (compare(*l[i], *l[j]) <= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}
} // namespace

void TSeqTRW::Sort()
{
    SortByTextRankKey(*this, TMemTRW::fMsyoCode);
}

void TLnkTRW::Sort()
{
    SortByTextRankKey(*this, TMemTRW::fMsyoCodeSeq);
}

} // namespace zq
