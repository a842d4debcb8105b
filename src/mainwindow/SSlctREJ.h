#pragma once
// The choice of business classes for the main, incidental and compensation works of up to three
// works (system classes above 200), without the window: nine lists filled from the level-0
// classes, kept free of doubles and of mixed code groups, ordered by the user.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace zq {

class TMyDb;

struct TREJClass
{
    QString Code;
    QString Name;
};

// The nine lists: works 1 main, incidental, compensation, works 2 main ... works 3 compensation.
constexpr int kREJLists = 9;
using TREJCodeLists = std::array<QStringList, kREJLists>;

// 1000 to 1003 for the special groups of business-class codes, 0 for every other code.
int REJCodeGroup(const QString &code);
// The list of works number Works (1 to 3) and kind Kind (1 main, 2 incidental, 3 compensation).
constexpr int REJListIndex(int works, int kind)
{
    return (works - 1) * 3 + (kind - 1);
}
// "本工事を選択してください。" and so on by the list's kind.
QString REJNoSelectionMessage(int list);

class TSSlctREJModel
{
public:
    // The level-0 rows of the tree master in master order; the "J9" classes are not offered.
    void SetMasterRows(const std::vector<TREJClass> &rows);
    const std::vector<TREJClass> &Source() const { return m_source; }
    const std::vector<TREJClass> &List(int list) const { return m_lists[size_t(list)]; }

    // Each code's first master row goes to its list; codes without one are dropped.
    void LoadLists(const TREJCodeLists &codes);
    void StoreLists(TREJCodeLists &codes, TREJCodeLists &names) const;

    // Appends the chosen source rows that the list does not hold and whose code group matches
    // every row already there; raises EZQError "事業区分を選択してください。" when none is chosen.
    void Add(int list, const std::vector<int> &sourceRows);
    // The selected rows go; raises with the list's message when none is selected.
    void Remove(int list, const std::vector<int> &rows);
    // Moves the selected rows one place (a block moves together, rows at the edge stay); returns
    // the rows' new places.
    std::vector<int> MoveUp(int list, const std::vector<int> &rows) { return Move(list, rows, -1); }
    std::vector<int> MoveDown(int list, const std::vector<int> &rows)
    {
        return Move(list, rows, 1);
    }
    // OK: works 1 has a main class, and works 2 and 3 have one when they hold any other class.
    void CheckOk() const;

private:
    std::vector<int> Move(int list, const std::vector<int> &rows, int step);

    std::vector<TREJClass> m_master;
    std::vector<TREJClass> m_source;
    std::array<std::vector<TREJClass>, kREJLists> m_lists;
};

// The business classes (level 0) of the tree master valid at Date ("YYYYMMDD"), in master order.
std::vector<TREJClass> LoadREJClasses(TMyDb &db, int gyomuKubn, int systemKubn,
                                      const QString &municipality, const QString &date);

} // namespace zq
