/*
 * Holds the selection lists of work classes apart from any window code, and the rules for filling
 * them. SetMasterRows has to come first, because it empties the lists and LoadLists finds its
 * codes among the master rows. Add, Remove and Move then edit one list by row index, CheckOk tests
 * the combination, and StoreLists hands codes and names back. Refusals are raised as EZQError with
 * the text for the user.
 */
#include "mainwindow/SSlctREJ.h"

#include "database/MasterLookups.h"
#include "foundation/ZQTypes.h"

#include <algorithm>
#include <set>

namespace zq {

int REJCodeGroup(const QString &code)
{
    static const std::array<std::pair<int, QStringList>, 4> groups = {{
        {1000, {QStringLiteral("JS00A"), QStringLiteral("J9990"), QStringLiteral("J9991")}},
        {1001, {QStringLiteral("JS00B"), QStringLiteral("J9992"), QStringLiteral("J9993")}},
        {1002, {QStringLiteral("JS00H"), QStringLiteral("J9996"), QStringLiteral("J9997")}},
        {1003, {QStringLiteral("JS00C"), QStringLiteral("J9994"), QStringLiteral("J9995")}},
    }};
    for (const auto &[group, codes] : groups)
        if (codes.contains(code))
            return group;
    // Codes outside the table share group 0, so Add lets them stand together but not beside a
    // grouped code.
    return 0;
}

QString REJNoSelectionMessage(int list)
{
    switch (list % 3) {
    case 0:
        return QStringLiteral("本工事を選択してください。");
    case 1:
        return QStringLiteral("附帯工事を選択してください。");
    default:
        return QStringLiteral("補償工事を選択してください。");
    }
}

void TSSlctREJModel::SetMasterRows(const std::vector<TREJClass> &rows)
{
    m_master = rows;
    m_source.clear();
    // J9 codes are left out of the rows on offer but stay in m_master, so a stored list holding
    // "J9990" still loads although it cannot be added by hand.
    for (const TREJClass &row : rows)
        if (!row.Code.startsWith(QLatin1String("J9")))
            m_source.push_back(row);
    for (auto &list : m_lists)
        list.clear();
}

void TSSlctREJModel::LoadLists(const TREJCodeLists &codes)
{
    for (int i = 0; i < kREJLists; ++i) {
        auto &list = m_lists[size_t(i)];
        list.clear();
        for (const QString &code : codes[size_t(i)]) {
            const auto row = std::find_if(m_master.begin(), m_master.end(),
                                          [&](const TREJClass &r) { return r.Code == code; });
            // A code that the master lacks is dropped without a message, and a later StoreLists no
            // longer returns it.
            if (row != m_master.end())
                list.push_back(*row);
        }
    }
}

void TSSlctREJModel::StoreLists(TREJCodeLists &codes, TREJCodeLists &names) const
{
    for (int i = 0; i < kREJLists; ++i) {
        codes[size_t(i)].clear();
        names[size_t(i)].clear();
        for (const TREJClass &row : m_lists[size_t(i)]) {
            codes[size_t(i)] << row.Code;
            names[size_t(i)] << row.Name;
        }
    }
}

void TSSlctREJModel::Add(int list, const std::vector<int> &sourceRows)
{
    if (sourceRows.empty())
        throw EZQError(QStringLiteral("事業区分を選択してください。"));
    auto &target = m_lists[size_t(list)];
    for (int i : sourceRows) {
        if (i < 0 || i >= int(m_source.size()))
            continue;
        const TREJClass &row = m_source[size_t(i)];
        const int group = REJCodeGroup(row.Code);
        // The list is tested afresh for each row, so the first row put into an empty list fixes
        // its group: adding JS00A and JS00B together keeps JS00A (1000) and silently skips JS00B
        // (1001). J9990 is also 1000 and may stand beside JS00A.
        const bool fits = std::all_of(target.begin(), target.end(), [&](const TREJClass &r) {
            return r.Code != row.Code && REJCodeGroup(r.Code) == group;
        });
        if (fits)
            target.push_back(row);
    }
}

void TSSlctREJModel::Remove(int list, const std::vector<int> &rows)
{
    if (rows.empty())
        throw EZQError(REJNoSelectionMessage(list));
    auto &target = m_lists[size_t(list)];
    // The set drops repeated indexes, and erasing from the highest down keeps the rest valid: {1,
    // 3, 1} erases row 3, then row 1.
    const std::set<int> gone(rows.begin(), rows.end());
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        if (*it >= 0 && *it < int(target.size()))
            target.erase(target.begin() + *it);
}

std::vector<int> TSSlctREJModel::Move(int list, const std::vector<int> &rows, int step)
{
    if (rows.empty())
        throw EZQError(REJNoSelectionMessage(list));
    auto &target = m_lists[size_t(list)];
    const int n = int(target.size());
    std::vector<bool> selected(static_cast<size_t>(n));
    for (int i : rows)
        if (i >= 0 && i < n)
            selected[size_t(i)] = true;
    // Walking from the edge the rows move towards, a selected row passes an unselected
    // neighbour only, so a block of selected rows moves as one.
    for (int k = 0; k < n; ++k) {
        const int i = step < 0 ? k : n - 1 - k;
        // With A, B, C, rows {0, 1} and step 1, B passes C, then A passes C, giving C, A, B and
        // the result {1, 2}. At the edge j falls outside the list, so the row stays and holds back
        // the selected rows behind it.
        const int j = i + step;
        if (j < 0 || j >= n || !selected[size_t(i)] || selected[size_t(j)])
            continue;
        std::swap(target[size_t(i)], target[size_t(j)]);
        selected[size_t(i)] = false;
        selected[size_t(j)] = true;
    }
    std::vector<int> now;
    for (int i = 0; i < n; ++i)
        if (selected[size_t(i)])
            now.push_back(i);
    return now;
}

void TSSlctREJModel::CheckOk() const
{
    // Works 1 must have its list 1 filled. Works 2 and 3 may be wholly empty, but an entry in
    // their list 2 or 3 requires one in their list 1.
    bool ok = !m_lists[size_t(REJListIndex(1, 1))].empty();
    for (int works = 2; works <= 3 && ok; ++works) {
        const bool others = !m_lists[size_t(REJListIndex(works, 2))].empty() ||
                            !m_lists[size_t(REJListIndex(works, 3))].empty();
        ok = !others || !m_lists[size_t(REJListIndex(works, 1))].empty();
    }
    if (!ok)
        throw EZQError(QStringLiteral("本工事を選択してください。"));
}

std::vector<TREJClass> LoadREJClasses(TMyDb &db, int gyomuKubn, int systemKubn,
                                      const QString &municipality, const QString &date)
{
    TMstLstTRM list;
    QueryTreeMaster(db, nullptr, list, qint16(gyomuKubn), qint16(systemKubn), municipality, date,
                    0);
    // Code and name are copied out in the order of the query, as the list itself ends with this
    // function.
    std::vector<TREJClass> rows;
    for (int i = 0; i < list.Count(); ++i)
        rows.push_back({list.GetItem(i)->Str(trmMSYOCODE), list.GetItem(i)->Str(trmMSYONAME)});
    return rows;
}

} // namespace zq
