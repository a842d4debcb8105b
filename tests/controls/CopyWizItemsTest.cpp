#include "controls/CopyWizItems.h"
#include "ZqTest.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zq;

namespace {

struct Items
{
    std::vector<std::unique_ptr<TTrObj>> owned;
    const TTrObj *Add(const char *name, const char *kika, const char *unit, bool pickedUp = true)
    {
        auto item = NewTrObj(5);
        item->TrNam = QString::fromUtf8(name);
        item->TrKika = QString::fromUtf8(kika);
        item->TrTani = QString::fromUtf8(unit);
        item->TrISlt = pickedUp ? 1 : 0;
        owned.push_back(std::move(item));
        return owned.back().get();
    }
};

TEST(CopyWiz, TextsAndNumbers)
{
    Items items;
    EXPECT_EQ(CopyWizItemText(*items.Add("型枠", "小型", "m2")), QStringLiteral("型枠（小型）"));
    EXPECT_EQ(CopyWizItemText(*items.Add("型枠", " ", "m2")), QStringLiteral("型枠"));
    EXPECT_EQ(NumberedItemText(7, 12, QStringLiteral("a")), QStringLiteral("[  7] a"));
    EXPECT_EQ(NumberedItemText(7, 1234, QStringLiteral("a")), QStringLiteral("[   7] a"));
}

TEST(CopyWiz, WithoutPickedUpSourcesNothingIsCopied)
{
    Items items;
    const TTrObj *s1 = items.Add("型枠", "", "m2", false);
    const TTrObj *d1 = items.Add("型枠", "", "m2");
    TCopyWizList list({s1}, {d1});
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_EQ(list.Entries()[0].Text, QStringLiteral("[複写なし]"));
    const auto rows = list.BuildRows(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Source, QStringLiteral("[複写なし]"));
    EXPECT_EQ(list.Result(rows), (std::vector<const TTrObj *>{nullptr, nullptr}));
}

TEST(CopyWiz, EqualItemsInOrderMatchAndADifferentOneHoldsThePointer)
{
    Items items;
    const TTrObj *s1 = items.Add("型枠", "", "m2");
    const TTrObj *s2 = items.Add("鉄筋", "D13", "t");
    const TTrObj *s3 = items.Add("足場", "", "m2");
    const TTrObj *d1 = items.Add("型枠", "", "m2");
    const TTrObj *d2 = items.Add("鉄筋", "D16", "t"); // differs: holds the pointer at 鉄筋 D13
    const TTrObj *d3 = items.Add("足場", "", "m2");
    const TTrObj *d4 = items.Add("鉄筋", "D13", "t", false);
    TCopyWizList list({s1, s2, s3}, {d1, d2, d3, d4});
    ASSERT_EQ(list.Entries().size(), 4u);
    EXPECT_EQ(list.Entries()[2].Text, QStringLiteral("[  2] 鉄筋（D13）"));

    auto rows = list.BuildRows(false);
    ASSERT_EQ(rows.size(), 7u); // four destinations, three added
    const QStringList sources = [&] {
        QStringList out;
        for (const auto &r : rows)
            out << r.Source;
        return out;
    }();
    EXPECT_EQ(sources,
              (QStringList{QStringLiteral("[  1] 型枠"), QStringLiteral("[複写なし]"),
                           QStringLiteral("[複写なし]"), QStringLiteral("[  2] 鉄筋（D13）"),
                           QStringLiteral("[複写なし]"), QStringLiteral("[複写なし]"),
                           QStringLiteral("[  3] 足場")}));
    EXPECT_EQ(rows[4].Mark, QStringLiteral("追加"));
    EXPECT_EQ(rows[6].Target, QStringLiteral("[  7] 足場"));
    EXPECT_EQ(list.Result(rows),
              (std::vector<const TTrObj *>{s1, nullptr, nullptr, s2, nullptr, nullptr, s3}));

    // The user's choice for a row goes to its item's place; text that names no entry is none.
    rows[1].Source = list.Entries()[2].Text;
    rows[5].Source = QStringLiteral("[ 99] 無い");
    EXPECT_EQ(list.Result(rows),
              (std::vector<const TTrObj *>{s1, s2, nullptr, s2, nullptr, nullptr, s3}));
}

TEST(CopyWiz, SelectedOnlyLeavesOutItemsNotPickedUp)
{
    Items items;
    const TTrObj *s1 = items.Add("型枠", "", "m2");
    const TTrObj *d1 = items.Add("足場", "", "m2", false);
    const TTrObj *d2 = items.Add("型枠", "", "m2");
    TCopyWizList list({s1}, {d1, d2});
    const auto rows = list.BuildRows(true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Item, d2);
    EXPECT_EQ(rows[0].Target, QStringLiteral("[  1] 型枠"));
    EXPECT_EQ(list.Result(rows), (std::vector<const TTrObj *>{nullptr, s1, nullptr}));
}

} // namespace
