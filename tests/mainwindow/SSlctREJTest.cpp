// The works lists of the business-class choice: no doubles, no mixed code groups, moves of
// selected blocks, the OK rule and the lists handed back.
#include "mainwindow/SSlctREJ.h"
#include "ZqTest.h"
#include "foundation/ZQTypes.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

QStringList Codes(const std::vector<TREJClass> &rows)
{
    QStringList codes;
    for (const TREJClass &r : rows)
        codes << r.Code;
    return codes;
}

// Returns the message of an EZQError, or an empty text if nothing was thrown. Other exceptions
// pass through and fail the test.
QString Failure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EZQError &e) {
        return e.Message();
    }
    return {};
}

class SSlctREJTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The numbers given to Add are positions in Source, not in this table. J9990 is left out
        // there, so 0 to 4 stand for A1, B2, JS00A, C3 and D4.
        model.SetMasterRows({{QStringLiteral("A1"), QStringLiteral("道路")},
                             {QStringLiteral("B2"), QStringLiteral("河川")},
                             {QStringLiteral("J9990"), QStringLiteral("共通仮設")},
                             {QStringLiteral("JS00A"), QStringLiteral("特別A")},
                             {QStringLiteral("C3"), QStringLiteral("下水道")},
                             {QStringLiteral("D4"), QStringLiteral("公園")}});
    }
    TSSlctREJModel model;
};

TEST_F(SSlctREJTest, SourceLeavesOutTheJ9ClassesAndCodeGroupsKeepListsApart)
{
    EXPECT_EQ(Codes(model.Source()), (QStringList{"A1", "B2", "JS00A", "C3", "D4"}));
    // Ordinary classes share group 0, and so does J9998 despite its J999 prefix. Classes of
    // different groups may not stand in one list.
    for (const auto &[code, group] : std::vector<std::pair<const char *, int>>{{"JS00A", 1000},
                                                                               {"J9991", 1000},
                                                                               {"JS00B", 1001},
                                                                               {"J9996", 1002},
                                                                               {"J9995", 1003},
                                                                               {"A1", 0},
                                                                               {"J9998", 0}})
        EXPECT_EQ(REJCodeGroup(QString::fromLatin1(code)), group) << code;

    const int main1 = REJListIndex(1, 1);
    // A row that does not fit is skipped without an error, and the rest of the selection is still
    // added. The first class in the list sets its group.
    model.Add(main1, {0, 1, 2}); // A1, B2, then JS00A of another group
    EXPECT_EQ(Codes(model.List(main1)), (QStringList{"A1", "B2"}));
    model.Add(main1, {0, 4}); // A1 again, D4
    EXPECT_EQ(Codes(model.List(main1)), (QStringList{"A1", "B2", "D4"}));

    const int sub2 = REJListIndex(2, 2);
    model.Add(sub2, {2});
    model.Add(sub2, {0, 3});
    EXPECT_EQ(Codes(model.List(sub2)), (QStringList{"JS00A"})) << "a special class stays alone";
    // An empty selection, in contrast, is refused with a message.
    EXPECT_EQ(Failure([&] { model.Add(sub2, {}); }),
              QStringLiteral("事業区分を選択してください。"));
}

TEST_F(SSlctREJTest, SelectedRowsMoveAsABlockAndRemoveTakesThemAll)
{
    const int list = REJListIndex(3, 3);
    model.Add(list, {0, 1, 3, 4}); // A1 B2 C3 D4
    // The result holds the new positions of the moved rows, so that the selection can follow them.
    EXPECT_EQ(model.MoveUp(list, {1, 2}), (std::vector<int>{0, 1}));
    EXPECT_EQ(Codes(model.List(list)), (QStringList{"B2", "C3", "A1", "D4"}));
    // With the top row selected the whole block stays. If row 1 moved alone, it would change
    // places with row 0 and break the order within the selection.
    EXPECT_EQ(model.MoveUp(list, {0, 1}), (std::vector<int>{0, 1})) << "the top row stays";
    EXPECT_EQ(Codes(model.List(list)), (QStringList{"B2", "C3", "A1", "D4"}));
    // The rows need not be adjacent: each changes places with the one below it, B2 with C3 and A1
    // with D4.
    EXPECT_EQ(model.MoveDown(list, {0, 2}), (std::vector<int>{1, 3}));
    EXPECT_EQ(Codes(model.List(list)), (QStringList{"C3", "B2", "D4", "A1"}));
    // Both positions refer to the list before the call, in whatever order they come. Here they
    // mean A1 and C3; taking out row 0 first and then counting afresh would miss A1.
    model.Remove(list, {3, 0});
    EXPECT_EQ(Codes(model.List(list)), (QStringList{"B2", "D4"}));
    EXPECT_EQ(Failure([&] { model.Remove(list, {}); }),
              QStringLiteral("補償工事を選択してください。"));
    // The second number of the list index picks the wording: 2 gives the message for 附帯工事, 3 the
    // one for 補償工事.
    EXPECT_EQ(Failure([&] { model.MoveUp(REJListIndex(1, 2), {}); }),
              QStringLiteral("附帯工事を選択してください。"));
}

TEST_F(SSlctREJTest, OkNeedsAMainClassForWorks1AndForEveryOtherWorksInUse)
{
    const QString refused = QStringLiteral("本工事を選択してください。");
    EXPECT_EQ(Failure([&] { model.CheckOk(); }), refused);
    model.Add(REJListIndex(1, 1), {0});
    EXPECT_EQ(Failure([&] { model.CheckOk(); }), QString()) << "works 2 and 3 may stay empty";
    // A class in another list of works 2 puts these works in use, and from then on they need a
    // main class as well.
    model.Add(REJListIndex(2, 2), {1});
    EXPECT_EQ(Failure([&] { model.CheckOk(); }), refused);
    model.Add(REJListIndex(2, 1), {3});
    EXPECT_EQ(Failure([&] { model.CheckOk(); }), QString());
    model.Add(REJListIndex(3, 3), {4});
    EXPECT_EQ(Failure([&] { model.CheckOk(); }), refused);
}

TEST_F(SSlctREJTest, ListsLoadByCodeDroppingUnknownOnesAndStoreCodesWithNames)
{
    TREJCodeLists codes;
    // X9 is not in the master table and is dropped. The others keep the order given here, not that
    // of the table.
    codes[size_t(REJListIndex(1, 1))] = {"C3", "X9", "A1"};
    // Loading looks codes up in the whole master table, so a J9 class that Source does not offer
    // is still accepted.
    codes[size_t(REJListIndex(2, 3))] = {"J9990"};
    model.LoadLists(codes);
    TREJCodeLists stored, names;
    stored[0] = {"old"};
    model.StoreLists(stored, names);
    EXPECT_EQ(stored[size_t(REJListIndex(1, 1))], (QStringList{"C3", "A1"}));
    // Names stand at the same positions as their codes.
    EXPECT_EQ(names[size_t(REJListIndex(1, 1))], (QStringList{"下水道", "道路"}));
    EXPECT_EQ(stored[size_t(REJListIndex(2, 3))], (QStringList{"J9990"}));
    EXPECT_EQ(names[size_t(REJListIndex(2, 3))], (QStringList{"共通仮設"}));
    EXPECT_TRUE(stored[size_t(REJListIndex(3, 1))].isEmpty());
}

} // namespace
