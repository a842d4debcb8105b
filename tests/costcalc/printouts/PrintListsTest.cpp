// The cost print item lists: the registered prices sort by their keys in CP932 byte order, the
// unit-price tables by order number then collection order with their rows, and the key search
// of the breakdown lists finds the first record of a key.
#include "ZqTest.h"
#include "costcalc/printouts/LibSekPaPrn.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"
#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

TEST(CostPrintLists, RegisteredPricesSortByTheirKeysInByteOrder)
{
    struct Row
    {
        QString Code, Name, Kikaku, Tani, Month, Label;
    };
    // "Ａ" (0x8260) comes before "亜" (0x889F) in CP932, after it in UTF-16.
    const std::vector<Row> rows = {
        {u"Z2"_s, u"砂"_s, u""_s, u"m3"_s, u"2024年05月"_s, u"z2"_s},
        {u"Z1"_s, u"亜鉛"_s, u"A"_s, u"kg"_s, u"2024年04月"_s, u"z1-kanji"_s},
        {u"Z1"_s, u"Ａ材"_s, u"A"_s, u"kg"_s, u"2024年04月"_s, u"z1-fullwidth"_s},
        {u"Z1"_s, u"Ａ材"_s, u"A"_s, u"kg"_s, u"2024年03月"_s, u"z1-march"_s},
        {u"Z1"_s, u"Ａ材"_s, u"A"_s, u"本"_s, u""_s, u"z1-unit"_s},
        {u"L1"_s, u"鋼矢板"_s, u"III型"_s, u"枚"_s, u""_s, u"l1"_s},
    };
    TSekPaPrnOptList_TRK list;
    for (const Row &r : rows) {
        TSekPaPrnOptItem_TRK *item = list.AddItem();
        item->Code = r.Code;
        item->Name = r.Name;
        item->Kikaku = r.Kikaku;
        item->Tani = r.Tani;
        item->TorokuYM = r.Month;
        item->Tekiyo = r.Label;
    }
    list.Sort();
    QStringList order;
    for (const auto &item : list)
        order << item->Tekiyo;
    EXPECT_EQ(order, (QStringList{u"l1"_s, u"z1-march"_s, u"z1-fullwidth"_s, u"z1-unit"_s,
                                  u"z1-kanji"_s, u"z2"_s}));
}

TEST(CostPrintLists, UnitPriceTablesSortByOrderNumberThenCollectionOrder)
{
    const auto check = [](auto &list) {
        const std::vector<std::pair<int, int>> tables = {{2, 1}, {1, 2}, {3, 3}, {1, 4}, {2, 5}};
        for (const auto &[jisu, order] : tables) {
            auto *t = list.AddItem();
            t->Jisu = qint16(jisu);
            t->Order = order;
            t->TankaNo = order * 10;
            t->Rows.AddItem()->RefTankaNo = order * 10;
        }
        list.Sort();
        std::vector<int> orders;
        for (const auto &t : list) {
            orders.push_back(t->Order);
            // Each table keeps its own rows through the sort.
            ASSERT_EQ(t->Rows.Count(), 1);
            EXPECT_EQ(t->Rows[0]->RefTankaNo, t->TankaNo);
        }
        EXPECT_EQ(orders, (std::vector<int>{2, 4, 1, 5, 3}));
    };
    TSekPaPrnOptList_TNK costForms;
    check(costForms);
    TSekPaPrnList_TNK estimate;
    check(estimate);
}

TEST(CostPrintLists, KeySearchFindsTheFirstRecordOfTheKey)
{
    const auto check = [](auto &list) {
        EXPECT_EQ(list.IndexOfKey(7), -1);
        for (int key : {5, 7, 7, 9})
            list.AddItem()->Key = key;
        EXPECT_EQ(list.IndexOfKey(5), 0);
        EXPECT_EQ(list.IndexOfKey(7), 1);
        EXPECT_EQ(list.IndexOfKey(9), 3);
        EXPECT_EQ(list.IndexOfKey(0), -1);
        EXPECT_EQ(list.IndexOfKey(8), -1);
    };
    TSekPaPrnOptList_UWK breakdown;
    check(breakdown);
    TSekPaPrnOptGSList_GSU rough;
    check(rough);
    TSekPaPrnList_UWK estimate;
    check(estimate);
}

} // namespace zqtest
