// The look-up lists: a search followed by AddNew(false) keeps them in the searched key's order.
#include "schedule/model/CoMainLib.h"

#include "ZqTest.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace zq;

namespace {

// These tests cover lists that keep their entries sorted by a key so that they can be searched. A
// search that misses remembers where it ended, and the following add with false puts the new entry
// there. The order therefore holds only when the search for a key comes directly before the add
// and the caller then gives the entry that same key. The text list works differently: it is filled
// freely and sorted once before it is searched.
TEST(PCSVList, FindsHeaderLinesAfterSorting)
{
    TPCSVList list;
    EXPECT_EQ(list.Find(QStringLiteral("a")), nullptr);
    // The pairs are added out of order, and two of them share one text. Sort has to run after the
    // last addition and before the first search that is to find something.
    list.AddPair(3, QStringLiteral("\"工種\",\"数量\""));
    list.AddPair(1, QStringLiteral("\"名称\",\"規格\""));
    list.AddPair(2, QStringLiteral("\"名称\",\"規格\""));
    list.AddPair(4, QStringLiteral("ABC"));
    list.Sort();
    EXPECT_EQ(list.Find(QStringLiteral("ABC"))->Code, 4);
    EXPECT_EQ(list.Find(QStringLiteral("\"工種\",\"数量\""))->Code, 3);
    const int code = list.Find(QStringLiteral("\"名称\",\"規格\""))->Code;
    // With equal texts either entry may be the one found, so callers cannot rely on getting the
    // first one added.
    EXPECT_TRUE(code == 1 || code == 2);
    EXPECT_EQ(list.Count(), 4);
    // The whole line has to match; the beginning of a stored line is not enough.
    EXPECT_EQ(list.Find(QStringLiteral("\"名称\"")), nullptr);
}

TEST(TrNodeList, SearchThenAddNewKeepsTheKeyOrder)
{
    const struct
    {
        std::vector<int> added;
        std::vector<int> order;
    } cases[] = {
        {{3, 1, 2}, {1, 2, 3}},
        {{4, 0, 2, 3, 1}, {0, 1, 2, 3, 4}},
        {{2, 2, 1}, {1, 2}}, // a level found is not added again
    };
    for (const auto &c : cases) {
        TTrNodeList byLevel, byNumber;
        for (int key : c.added) {
            byLevel.ForceLevel(key);
            // ForceLevel does this search and add in one call; for numbers the two steps are
            // spelled out. With 3, 1, 2 the search for 1 ends before 3 and the search for 2
            // between them, which gives 1, 2, 3.
            if (!byNumber.FindByNumber(key))
                byNumber.AddNew(false)->Number = key;
        }
        std::vector<int> levels, numbers;
        for (int i = 0; i < byLevel.Count(); ++i) {
            levels.push_back(byLevel[i]->Level);
            numbers.push_back(byNumber[i]->Number);
        }
        EXPECT_EQ(levels, c.order);
        EXPECT_EQ(numbers, c.order);
    }
}

TEST(TrNodeList, AZeroedEntryAnswersForLevelZero)
{
    TTrNodeList list;
    // The new entry has Level 0 and Number 0 until a key is set, so a search for 0 finds it.
    TTrNodeItem *made = list.AddNew(true);
    EXPECT_EQ(made->Node, nullptr);
    EXPECT_EQ(made->Element, nullptr);
    EXPECT_EQ(list.FindByLevel(0), made);
    EXPECT_EQ(list.FindByNumber(0), made);
    // Without a search to remember, AddNew(false) appends.
    TTrNodeList fresh;
    fresh.AddNew(true)->Level = 5;
    fresh.AddNew(false)->Level = 1;
    EXPECT_EQ(fresh[1]->Level, 1);
}

TEST(DrawBars, BarsAreFoundByKindTaskAndPeriodWhateverTheirOrder)
{
    TDrawBars bars;
    // The keys are out of order, and two bars differ only in the period, so the search has to take
    // all three parts into account.
    const std::tuple<int, int, int> keys[] = {{0, 7, 2}, {1, 3, 1}, {0, 3, 4}, {0, 7, 1}};
    for (const auto &[kind, task, period] : keys) {
        TDrawBarItem *b = bars.AddBar(true);
        b->Kind = kind;
        b->TaskNo = task;
        b->PeriodNo = period;
    }
    for (const auto &[kind, task, period] : keys) {
        const TDrawBarItem *found = bars.FindBar(kind, task, period);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::tuple(found->Kind, found->TaskNo, found->PeriodNo),
                  std::tuple(kind, task, period));
    }
    // Each part of this key occurs in some bar, but no bar has all three together.
    EXPECT_EQ(bars.FindBar(1, 7, 2), nullptr);
    // A bar added after a miss goes where the search ended: the list stays in key order.
    ASSERT_EQ(bars.FindBar(0, 5, 1), nullptr);
    TDrawBarItem *made = bars.AddBar(false);
    // Sorted, the bars are (0,3,4), (0,7,1), (0,7,2) and (1,3,1). The key (0,5,1) belongs after
    // the first, so the new bar stands at index 1.
    EXPECT_EQ(bars[1], made);
    // The order of the calls does not matter: the start keeps the earliest date noted and the end
    // the latest, each under its own index.
    bars.NoteStart(0, QDate(2024, 5, 2));
    bars.NoteStart(0, QDate(2024, 4, 9));
    bars.NoteEnd(1, QDate(2024, 6, 1));
    bars.NoteEnd(1, QDate(2024, 5, 1));
    EXPECT_EQ(bars.EarliestStart(0), QDate(2024, 4, 9));
    EXPECT_EQ(bars.LatestEnd(1), QDate(2024, 6, 1));
    bars.Clear();
    EXPECT_EQ(bars.Count(), 0);
    // Clear drops the noted dates along with the bars, so a new drawing does not start from the
    // old range.
    EXPECT_FALSE(bars.EarliestStart(0).isValid());
    EXPECT_FALSE(bars.LatestEnd(1).isValid());
}

} // namespace
