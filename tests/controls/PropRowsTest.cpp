/*
 * Drives a TPropGridList and the free value helpers directly and compares their results with fixed
 * expectations. The list tests change the count, the sections or the open state first, then call
 * Layout() before they read RowMap() or GridRowCount(). In the map a plain number is the index of
 * a row, and a complement such as ~2 is the header of the section whose first row is 2. The last
 * test needs no list: it works on "name=value" strings and toggled texts.
 */
#include "controls/PropRows.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Rows with sections "a", "a", "b", "c", "c".
void FillSections(TPropGridList &list)
{
    list.SetCount(5);
    const char *sections[] = {"a", "a", "b", "c", "c"};
    for (int i = 0; i < 5; ++i)
        list.Row(i).Section = QLatin1String(sections[i]);
    list.SetBreakBySection(true);
}

TEST(PropRows, CountChangesOnlyForNewNonNegativeValues)
{
    TPropGridList list;
    EXPECT_EQ(list.Count(), 3);
    list.Row(2).Caption = QStringLiteral("keep");
    struct Case
    {
        int set;
        bool changed;
        int count;
    };
    // The cases run on one list, so each starts from the count the last one left: -1 is refused, 3
    // equals the starting count, and 5 and 0 are real changes.
    const Case cases[] = {{-1, false, 3}, {3, false, 3}, {5, true, 5}, {0, true, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(list.SetCount(c.set), c.changed) << c.set;
        EXPECT_EQ(list.Count(), c.count) << c.set;
        list.Layout();
        // The grid has one row more than there are data rows, so a count of 0 still leaves one
        // grid row.
        EXPECT_EQ(list.GridRowCount(), c.count + 1) << c.set;
        if (c.set == 5) {
            EXPECT_EQ(list.Row(2).Caption, QStringLiteral("keep"));
        }
    }
    // With no rows left, grid row 0 is the empty end row and stands for no data row.
    EXPECT_EQ(list.IndexOfGridRow(0), -1);
}

TEST(PropRows, RowAccessOutsideTheRowsRaises)
{
    TPropGridList list;
    for (int bad : {-1, 3, 100}) {
        try {
            list.Row(bad);
            ADD_FAILURE() << bad;
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TPropGrid: Index Error"));
        }
    }
}

TEST(PropRows, SectionsShowHeadersAndOnlyOpenRows)
{
    TPropGridList list;
    FillSections(list);
    list.Layout();
    // Sections start closed. The complement keeps the header of row 0 (~0 is -1) distinct from row
    // 0 itself, which a minus sign could not do.
    EXPECT_EQ(list.RowMap(), (std::vector<int>{~0, ~2, ~3}));
    list.ExpandSection(4); // opens "c" through its second row
    list.Layout();
    EXPECT_EQ(list.RowMap(), (std::vector<int>{~0, ~2, ~3, 3, 4}));
    EXPECT_EQ(list.GridRowOf(1), 0); // closed section: its header
    EXPECT_EQ(list.GridRowOf(4), 4);
    list.ExpandSection(99); // beyond the rows: nothing
    list.Layout();
    EXPECT_EQ(list.RowMap().size(), 5u);
    list.ExpandSection(-1);
    list.Layout();
    // -1 opens all sections, so "a", which was closed until now, shows rows 0 and 1 under its
    // header.
    EXPECT_EQ(list.RowMap(), (std::vector<int>{~0, 0, 1, ~2, 2, ~3, 3, 4}));
    EXPECT_TRUE(list.IsHeader(3));
    EXPECT_EQ(list.IndexOfGridRow(3), 2);
    EXPECT_EQ(list.IndexOfGridRow(8), -1); // the empty end row
    list.SetBreakBySection(false);
    list.Layout();
    EXPECT_EQ(list.RowMap(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(PropRows, PickListIsMadeOnTheFirstListKindAndKept)
{
    TPropGridList list;
    list.SetKind(0, pkText);
    EXPECT_EQ(list.Row(0).PickList, nullptr);
    list.SetKind(0, pkFixedList);
    ASSERT_NE(list.Row(0).PickList, nullptr);
    list.Row(0).PickList->append(QStringLiteral("x"));
    list.SetKind(0, pkText);
    list.SetKind(0, pkNamedColor);
    ASSERT_NE(list.Row(0).PickList, nullptr);
    EXPECT_EQ(list.Row(0).PickList->size(), 1);
}

TEST(PropRows, NamedValuesAndToggles)
{
    const QStringList colors = {QStringLiteral("黒=$00000000"), QStringLiteral("赤=$000000FF")};
    struct Case
    {
        const char *edit;
        const char *value;
    };
    // The edited text is a name from the list or a number, decimal or hexadecimal after "$".
    // Numbers come back as eight hex digits: 255 gives $000000FF and -1 wraps to $FFFFFFFF. Text
    // that is neither gives an empty value.
    const Case cases[] = {
        {"赤", "$000000FF"}, {"255", "$000000FF"}, {"$ff00", "$0000FF00"},
        {"-1", "$FFFFFFFF"}, {"青", ""},           {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NamedValueOf(colors, QString::fromUtf8(c.edit)), QLatin1String(c.value))
            << c.edit;
    EXPECT_EQ(NameOfValue(colors, QStringLiteral("$000000FF")), QStringLiteral("赤"));
    EXPECT_FALSE(NameOfValue(colors, QStringLiteral("$00123456")).has_value());
    EXPECT_EQ(ColorOfValue(QStringLiteral("$000000FF")), TColor(0xFF));
    EXPECT_FALSE(ColorOfValue(QStringLiteral("赤")).has_value());
    EXPECT_EQ(ToggledValue(pkTrueFalse, QStringLiteral("False")), QStringLiteral("True"));
    EXPECT_EQ(ToggledValue(pkTrueFalse, QStringLiteral("True")), QStringLiteral("False"));
    EXPECT_EQ(ToggledValue(pkYesNo, QStringLiteral("Yes")), QStringLiteral("No"));
    EXPECT_EQ(ToggledValue(pkYesNo, QStringLiteral("")), QStringLiteral("Yes"));
}

} // namespace
