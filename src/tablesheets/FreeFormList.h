#pragma once
// The rows of the free-form list from which one form is chosen by name: name, summary and state
// per form, the single row of an empty list, the column sort shared by every list of the run,
// and the stored column widths.
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

struct TFreeFormEntry
{
    QString Name;         // LISTNAME
    QString Tekiyo;       // LISTTEKIYO
    bool HasForm = false; // LISTCONT not empty
};

class TFreeFormList
{
public:
    static constexpr int ColumnCount = 3;

    void SetEntries(std::vector<TFreeFormEntry> entries);
    // An empty list shows one disabled row saying so; nothing can be chosen from it.
    bool CanChoose() const { return !m_entries.empty(); }
    int RowCount() const { return m_entries.empty() ? 1 : int(m_entries.size()); }
    QString Text(int row, int col) const;
    // The name a chosen row answers; empty for the row of an empty list.
    QString ChosenName(int row) const;

    // A click on a column header: the same column again reverses the order, another column
    // sorts ascending. The order is kept for the program's run.
    void ColumnClick(int col);
    static void ResetSortState();

private:
    void Sort();
    std::vector<TFreeFormEntry> m_entries;
};

// The column widths a stored comma list gives, or Defaults when it holds fewer values than
// there are columns (or a value that is no width).
std::vector<int> FreeFormListWidths(const QString &stored, const std::vector<int> &defaults);
QString FreeFormListWidthText(const std::vector<int> &widths);

} // namespace zq
