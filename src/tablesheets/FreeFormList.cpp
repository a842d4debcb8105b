/*
 * Holds the entries of a form list and answers the text of each cell, with a message row standing
 * in when there are none. A header click updates one sort state shared by the whole process and
 * then sorts only the clicked list; new entries stay in the order given until the next click. Two
 * free functions turn column widths into comma-separated text and back.
 */
#include "FreeFormList.h"

#include "foundation/Cp932.h"

#include <algorithm>

namespace zq {

namespace {

struct TSortState
{
    int Column = -1;
    int Descending = 0;
};

TSortState &SortState()
{
    static TSortState state;
    return state;
}

const QString kNoForms = QStringLiteral("※一覧可能なフリーフォームはありません。");
const QString kNoForm = QStringLiteral("※フォームが作成されていません。");

QString EntryText(const TFreeFormEntry &e, int col)
{
    switch (col) {
    case 0:
        return e.Name;
    case 1:
        return e.Tekiyo;
    case 2:
        return e.HasForm ? QString() : kNoForm;
    default:
        return QString();
    }
}

} // namespace

void TFreeFormList::SetEntries(std::vector<TFreeFormEntry> entries)
{
    m_entries = std::move(entries);
}

QString TFreeFormList::Text(int row, int col) const
{
    if (m_entries.empty())
        return row == 0 && col == 0 ? kNoForms : QString();
    if (row < 0 || row >= int(m_entries.size()))
        return QString();
    return EntryText(m_entries[size_t(row)], col);
}

QString TFreeFormList::ChosenName(int row) const
{
    return CanChoose() ? Text(row, 0) : QString();
}

void TFreeFormList::ColumnClick(int col)
{
    TSortState &state = SortState();
    // The direction flips first and falls back to ascending for a new column: clicks on columns 0,
    // 0, 1 give Descending 0, 1, 0.
    state.Descending ^= 1;
    if (col != state.Column)
        state.Descending = 0;
    state.Column = col;
    Sort();
}

void TFreeFormList::ResetSortState()
{
    SortState() = TSortState();
}

void TFreeFormList::Sort()
{
    const TSortState state = SortState();
    // The sort is stable, so rows with equal text keep the order an earlier sort gave them, in
    // both directions.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [&state](const TFreeFormEntry &a, const TFreeFormEntry &b) {
                         const int c =
                             Cp932Compare(EntryText(a, state.Column), EntryText(b, state.Column));
                         return state.Descending ? c > 0 : c < 0;
                     });
}

std::vector<int> FreeFormListWidths(const QString &stored, const std::vector<int> &defaults)
{
    // Empty parts are dropped before counting, so "10,,20" gives two widths; values beyond the
    // number of defaults are ignored.
    const QStringList parts = stored.split(u',', Qt::SkipEmptyParts);
    if (parts.size() < qsizetype(defaults.size()))
        return defaults;
    std::vector<int> widths;
    for (size_t i = 0; i < defaults.size(); ++i) {
        bool ok = false;
        const int w = parts[qsizetype(i)].trimmed().toInt(&ok);
        if (!ok || w < 0)
            return defaults;
        widths.push_back(w);
    }
    return widths;
}

QString FreeFormListWidthText(const std::vector<int> &widths)
{
    QStringList parts;
    for (const int w : widths)
        parts << QString::number(w);
    return parts.join(u',');
}

} // namespace zq
