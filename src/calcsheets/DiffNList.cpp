#include "calcsheets/DiffNList.h"

#include <algorithm>

namespace zq::calcsheets {

void TDiffNList::AddLines(int rowIndex, const QStringList &lines, int &lineNo)
{
    for (int i = 0; i < lines.size(); ++i)
        Lines.push_back({lineNo++, lines[i], rowIndex, i, -1, false});
}

void TDiffNList::Compare(const TDiffNList &current, const TDiffNList &other,
                         std::vector<TDiffLine> &alignedOther,
                         std::vector<TDiffLine> &alignedCurrent)
{
    alignedOther.clear();
    alignedCurrent.clear();
    const std::vector<TDiffLine> &a = other.Lines;
    const std::vector<TDiffLine> &b = current.Lines;
    const size_t n = a.size(), m = b.size();
    // Longest common subsequence of equal texts, from the ends.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = a[i].Text == b[j].Text ? lcs[i + 1][j + 1] + 1
                                               : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    auto placeholder = [] {
        TDiffLine line;
        line.Placeholder = true;
        return line;
    };
    // The lines between two matches: paired in order, the rest against placeholders.
    auto flush = [&](size_t i0, size_t i1, size_t j0, size_t j1) {
        const size_t pairs = std::min(i1 - i0, j1 - j0);
        for (size_t k = 0; k < std::max(i1 - i0, j1 - j0); ++k) {
            const bool hasOld = k < i1 - i0, hasNew = k < j1 - j0;
            TDiffLine o = hasOld ? a[i0 + k] : placeholder();
            TDiffLine c = hasNew ? b[j0 + k] : placeholder();
            if (k < pairs) {
                o.Counterpart = c.LineNo;
                c.Counterpart = o.LineNo;
            }
            alignedOther.push_back(o);
            alignedCurrent.push_back(c);
        }
    };
    size_t i = 0, j = 0, i0 = 0, j0 = 0;
    while (i < n && j < m) {
        if (a[i].Text == b[j].Text && lcs[i][j] == lcs[i + 1][j + 1] + 1) {
            flush(i0, i, j0, j);
            i0 = ++i;
            j0 = ++j;
        } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    flush(i0, n, j0, m);
}

} // namespace zq::calcsheets
