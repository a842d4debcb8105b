/*
 * Keeps grid cells in a vector of row pointers, where a null pointer stands for an empty row.
 * Reads go through FindRow and give an empty value for a place without storage, while writes go
 * through EnsureRow, which allocates the row, and then grow its text or object vector as far as
 * the column. Moves and truncation must therefore cope with null rows and with rows of different
 * lengths.
 */
#include "controls/GridCellStore.h"

#include "foundation/LibList.h"

#include <algorithm>

namespace zq {

namespace {

// Moves item From to To inside V, the items between shifting by one; V grows to hold both.
template <class V> void MoveItem(V &v, int from, int to)
{
    // Growing first keeps the rotation inside the vector when either index lies past its end.
    // Moving 0 to 2 in A B C D gives B C A D, and moving 2 to 0 gives C A B D.
    const size_t need = size_t(std::max(from, to)) + 1;
    if (v.size() < need)
        v.resize(need);
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

const QString &EmptyText()
{
    // Text returns a reference, so the empty string has to outlive the call.
    static const QString empty;
    return empty;
}

} // namespace

void TGridCellStore::CheckIndex(int index)
{
    if (index < 0)
        throw EListError(index);
}

TGridCellStore::Row *TGridCellStore::FindRow(int row) const
{
    CheckIndex(row);
    return size_t(row) < m_rows.size() ? m_rows[size_t(row)].get() : nullptr;
}

TGridCellStore::Row &TGridCellStore::EnsureRow(int row)
{
    CheckIndex(row);
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    auto &slot = m_rows[size_t(row)];
    if (!slot)
        slot = std::make_unique<Row>();
    return *slot;
}

const QString &TGridCellStore::Text(int col, int row) const
{
    CheckIndex(col);
    const Row *r = FindRow(row);
    if (!r || size_t(col) >= r->Texts.size())
        return EmptyText();
    return r->Texts[size_t(col)];
}

void TGridCellStore::SetText(int col, int row, const QString &text)
{
    CheckIndex(col);
    Row &r = EnsureRow(row);
    if (size_t(col) >= r.Texts.size())
        r.Texts.resize(size_t(col) + 1);
    r.Texts[size_t(col)] = text;
}

QVariant TGridCellStore::Object(int col, int row) const
{
    CheckIndex(col);
    const Row *r = FindRow(row);
    if (!r || size_t(col) >= r->Objects.size())
        return {};
    return r->Objects[size_t(col)];
}

void TGridCellStore::SetObject(int col, int row, const QVariant &object)
{
    CheckIndex(col);
    Row &r = EnsureRow(row);
    if (size_t(col) >= r.Objects.size())
        r.Objects.resize(size_t(col) + 1);
    r.Objects[size_t(col)] = object;
}

bool TGridCellStore::HasRow(int row) const
{
    return FindRow(row) != nullptr;
}

void TGridCellStore::Truncate(int colCount, int rowCount)
{
    const size_t rows = size_t(std::max(rowCount, 0));
    const size_t cols = size_t(std::max(colCount, 0));
    if (m_rows.size() > rows)
        m_rows.resize(rows);
    for (auto &r : m_rows) {
        if (!r)
            continue;
        // The row stays allocated even with no columns left, so HasRow still answers true for it.
        if (r->Texts.size() > cols)
            r->Texts.resize(cols);
        if (r->Objects.size() > cols)
            r->Objects.resize(cols);
    }
}

void TGridCellStore::MoveRow(int fromIndex, int toIndex)
{
    CheckIndex(fromIndex);
    CheckIndex(toIndex);
    if (fromIndex == toIndex || size_t(std::min(fromIndex, toIndex)) >= m_rows.size())
        return; // both places (and all between) are empty rows
    MoveItem(m_rows, fromIndex, toIndex);
}

void TGridCellStore::MoveCol(int fromIndex, int toIndex)
{
    CheckIndex(fromIndex);
    CheckIndex(toIndex);
    if (fromIndex == toIndex)
        return;
    // A vector that ends at or before the lower index has only empty cells in the range and is
    // left short. With 2 texts, a move from 5 to 3 skips the row, while a move from 0 to 3 grows
    // it to 4.
    const size_t low = size_t(std::min(fromIndex, toIndex));
    for (auto &r : m_rows) {
        if (!r)
            continue;
        if (r->Texts.size() > low)
            MoveItem(r->Texts, fromIndex, toIndex);
        if (r->Objects.size() > low)
            MoveItem(r->Objects, fromIndex, toIndex);
    }
}

void TGridCellStore::Clear()
{
    m_rows.clear();
}

} // namespace zq
