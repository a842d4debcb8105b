#pragma once
// Line lists compared for their differences: the lines of two versions of a text matched by
// their longest common subsequence, and the lines between two matches paired in order.
#include <QString>
#include <QStringList>
#include <vector>

namespace zq::calcsheets {

struct TDiffLine
{
    int LineNo = -1; // running line number in its text
    QString Text;
    int RowIndex = -1;    // the row the line belongs to
    int LineIndex = -1;   // the line's index within its row
    int Counterpart = -1; // in an aligned list: the line number of the other side's line; -1 none
    bool Placeholder = false;
};

class TDiffNList
{
public:
    std::vector<TDiffLine> Lines;

    // Appends one entry per line; LineNo runs on across calls.
    void AddLines(int rowIndex, const QStringList &lines, int &lineNo);
    void Clear() { Lines.clear(); }

    // Fills the two aligned lists, entry for entry: lines matched with equal text are left out,
    // lines paired with a different text stand in both, a line without a partner stands against
    // a placeholder in the other list.
    static void Compare(const TDiffNList &current, const TDiffNList &other,
                        std::vector<TDiffLine> &alignedOther,
                        std::vector<TDiffLine> &alignedCurrent);
};

} // namespace zq::calcsheets
