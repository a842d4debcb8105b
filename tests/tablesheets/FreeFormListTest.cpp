// The rows of the free-form list: the row of an empty folder, the state of a form without
// stored text, the sort of the column headers and the stored column widths.
#include "ZqTest.h"

#include <gtest/gtest.h>

#include "tablesheets/FreeFormList.h"

using namespace zq;

namespace {

// Reads one column from top to bottom as the list shows it, which makes the current sort order
// visible as a list of texts.
QStringList Column(const TFreeFormList &list, int col)
{
    QStringList out;
    for (int r = 0; r < list.RowCount(); ++r)
        out << list.Text(r, col);
    return out;
}

class FreeFormListTest : public ::testing::Test
{
protected:
    // The sort column and direction are shared by all lists, so they are reset before and after
    // each test; otherwise a click in one test would turn the direction in the next. The entries
    // are deliberately unsorted in both text columns.
    void SetUp() override
    {
        TFreeFormList::ResetSortState();
        list.SetEntries({{QStringLiteral("い様式"), QStringLiteral("2"), true},
                         {QStringLiteral("あ様式"), QStringLiteral("3"), false},
                         {QStringLiteral("う様式"), QStringLiteral("1"), true}});
    }
    void TearDown() override { TFreeFormList::ResetSortState(); }
    TFreeFormList list;
};

// The notice counts as a row, so RowCount is 1 even without entries. Callers have to ask
// CanChoose, and the notice row gives no name.
TEST_F(FreeFormListTest, EmptyFolderShowsOneRowThatCannotBeChosen)
{
    TFreeFormList empty;
    EXPECT_FALSE(empty.CanChoose());
    EXPECT_EQ(empty.RowCount(), 1);
    EXPECT_EQ(empty.Text(0, 0), QStringLiteral("※一覧可能なフリーフォームはありません。"));
    EXPECT_TRUE(empty.ChosenName(0).isEmpty());
}

TEST_F(FreeFormListTest, FormWithoutTextIsMarkedAndCanBeChosen)
{
    EXPECT_TRUE(list.CanChoose());
    EXPECT_EQ(
        Column(list, 2),
        (QStringList{QString(), QStringLiteral("※フォームが作成されていません。"), QString()}));
    EXPECT_EQ(list.ChosenName(1), QStringLiteral("あ様式"));
}

// Traced through: column 0 ascending, then descending; column 1 ascending again (1, 2, 3 belong to
// う, い, あ), then descending; back to column 0, which starts ascending because the column changed.
TEST_F(FreeFormListTest, SameColumnTwiceSortsDescendingAnotherColumnAscending)
{
    const struct
    {
        int col;
        QStringList names;
    } clicks[] = {{0, {"あ様式", "い様式", "う様式"}},
                  {0, {"う様式", "い様式", "あ様式"}},
                  {1, {"う様式", "い様式", "あ様式"}},
                  {1, {"あ様式", "い様式", "う様式"}},
                  {0, {"あ様式", "い様式", "う様式"}}};
    for (const auto &c : clicks) {
        list.ColumnClick(c.col);
        EXPECT_EQ(Column(list, 0), c.names) << c.col;
    }
    // The order holds for the run: a new list sorts the way the last one did.
    TFreeFormList next;
    next.SetEntries({{QStringLiteral("b"), {}, true}, {QStringLiteral("a"), {}, true}});
    // The last click above left column 0 ascending, so this one counts as the second click on the
    // same column although the list is new, and sorts descending.
    next.ColumnClick(0);
    EXPECT_EQ(Column(next, 0), (QStringList{"b", "a"}));
}

// A stored list needs at least as many numbers as there are defaults. A fourth number is dropped,
// while one unreadable part such as "x" discards the whole list rather than a single width. The
// last check sends widths through their stored text and back.
TEST(FreeFormListWidths, ShortOrBadListsAreIgnored)
{
    const std::vector<int> defaults{200, 250, 250};
    const struct
    {
        const char *stored;
        std::vector<int> expected;
    } cases[] = {{"120,80,60", {120, 80, 60}},
                 {"120,80,60,40", {120, 80, 60}},
                 {"120,80", defaults},
                 {"", defaults},
                 {"120,x,60", defaults}};
    for (const auto &c : cases)
        EXPECT_EQ(FreeFormListWidths(QString::fromLatin1(c.stored), defaults), c.expected)
            << c.stored;
    EXPECT_EQ(FreeFormListWidths(FreeFormListWidthText({1, 2, 3}), defaults),
              (std::vector<int>{1, 2, 3}));
}

} // namespace
