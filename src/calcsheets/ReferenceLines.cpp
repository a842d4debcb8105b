/*
 * Merges an item's current lines with its old ones into one list for display. Current rows become
 * entries numbered by position, the old lines are aligned against them by a comparison, and each
 * old line takes its key from its counterpart's place. One sort by key then interleaves both sets.
 */
#include "calcsheets/ReferenceLines.h"

#include "calcsheets/DiffNList.h"
#include "calcsheets/RowList.h"

#include <algorithm>
#include <tuple>

namespace zq::calcsheets {

namespace {

// Sketches and unknown kinds fail this test, so they give neither an entry nor a line number.
bool IsObjectRow(int kind)
{
    return kind >= rkSheet && kind <= rkPageBreak;
}

} // namespace

void AddOldRowLines(TDiffNList &list, const TRowList &oldRows)
{
    int lineNo = 0;
    for (int i = 0; i < oldRows.Count(); ++i) {
        const TRowItem &row = *oldRows.GetItem(i);
        if (row.Kind == rkFormula)
            list.AddLines(&row, row.Lines, lineNo, i);
        else if (IsObjectRow(row.Kind))
            ++lineNo;
    }
}

TRefViewLines ReferenceLines(const TRowList &rows, const TRowList *oldRows, bool oldFirst,
                             int caretLine)
{
    struct TEntry
    {
        std::tuple<int, int, int> Key;
        TRefViewItem Item;
        bool Caret = false;
    };
    const int order = oldFirst ? 1 : 0;
    TDiffNList current;
    std::vector<TEntry> entries;
    int lineNo = 0;
    for (int i = 0; i < rows.Count(); ++i) {
        const TRowItem &row = *rows.GetItem(i);
        if (row.Kind == rkFormula) {
            current.AddLines(&row, row.Lines, lineNo, i);
            for (const QString &line : row.Lines)
                entries.push_back({{}, {line, false, nullptr, i}, false});
        } else if (IsObjectRow(row.Kind)) {
            current.AddLines(&row, {QStringLiteral("ObjType(%1)").arg(row.Kind)}, lineNo, i);
            entries.push_back({{}, {QString(), false, row.Object, i}, false});
        }
    }
    // Row, then position over all rows, then side: with oldFirst a current line has 1 and an old
    // one 0, so the old one sorts ahead at an equal place.
    for (size_t p = 0; p < entries.size(); ++p)
        entries[p].Key = {entries[p].Item.RowIndex, int(p), order};
    if (!entries.empty())
        entries[std::min(size_t(std::max(caretLine, 0)), entries.size() - 1)].Caret = true;

    if (oldRows) {
        TDiffNList old;
        AddOldRowLines(old, *oldRows);
        TDiffNList alignedNew, alignedOld;
        current.Compare(current, old, alignedNew, alignedOld);
        const int count = int(entries.size());
        auto rowAt = [&](int position) {
            return count == 0 ? 0 : entries[size_t(std::min(position, count - 1))].Item.RowIndex;
        };
        int p = -1, r = -1;
        for (int k = 0; k < alignedOld.Count(); ++k) {
            const TDiffNItem &line = *alignedOld.GetItem(k);
            if (line.IsFiller())
                continue;
            // p rises with each old line and r never falls, so old lines keep their order. After a
            // partner at 3, a line without partner at position 2 gets p = 4 and stays in that
            // partner's row.
            ++p;
            if (line.PartnerPosition >= 0) {
                p = std::max(p, line.PartnerPosition);
                r = std::max(r, rowAt(line.PartnerPosition));
            } else {
                p = std::max(p, line.Position);
                if (r < 0)
                    r = rowAt(p);
            }
            entries.push_back(
                {{r, p, 1 - order}, {line.Text, true, nullptr, line.Paragraph}, false});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry &a, const TEntry &b) { return a.Key < b.Key; });
    TRefViewLines out;
    for (TEntry &e : entries) {
        if (e.Caret)
            out.CaretItem = int(out.Items.size());
        out.Items.push_back(std::move(e.Item));
    }
    return out;
}

} // namespace zq::calcsheets
