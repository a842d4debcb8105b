// The water-supply tree matched against the design tree: adoption by name, composition flag and
// twin number, a hand-made 細別 taken as reference only, names compared folded, and references
// from design paths of flag 14 for items that matched nothing.
#include "handover/waterworks/WaterMerge.h"

#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

class WaterMergeTest : public ::testing::Test
{
protected:
    TTreeItem *Design(int level, const char *name, bool composition = false)
    {
        objects.push_back(std::make_unique<TTrObj>());
        return design.AddDesignItem(level, QString::fromUtf8(name), QStringLiteral("式"),
                                    composition, nullptr, objects.back().get());
    }
    TTreeItem *Water(int level, const char *name)
    {
        water.AddWaterItem(level, QString::fromUtf8(name), QString(), QStringLiteral("式"));
        return water.Current(level);
    }
    // Both trees numbered, then matched from their tops.
    void Match()
    {
        NumberTwinItems(design.Root);
        NumberTwinItems(water.Root);
        MatchTreeItems(design.Root, water.Root, TMatchMode::Adopt);
    }
    std::vector<std::unique_ptr<TTrObj>> objects;
    TTreeList design, water;
};

TEST_F(WaterMergeTest, ItemsAdoptTheDesignItemsTheyMatch)
{
    Design(1, "本工事");
    Design(2, "土工");
    Design(3, "ｸﾞﾗｳﾄ工");
    TTreeItem *first = Design(4, "床掘り", true);
    TTreeItem *handMade = Design(4, "埋戻し", false);
    TTreeItem *second = Design(4, "床掘り", true);
    Water(1, "本工事");
    Water(2, "土工");
    TTreeItem *grout = Water(3, "グラウト工");
    TTreeItem *w1 = Water(4, "床掘り");
    TTreeItem *w2 = Water(4, "床掘り");
    TTreeItem *fill = Water(4, "埋戻し");
    TTreeItem *other = Water(2, "舗装工");
    Match();

    EXPECT_EQ(grout->NodeObject, design[2]->NodeObject); // ｸﾞﾗｳﾄ工 and グラウト工 fold alike
    EXPECT_EQ(grout->Ordinal, 3);
    // Twins in order: the first water 床掘り takes the first design one.
    EXPECT_EQ(w1->NodeObject, first->NodeObject);
    EXPECT_EQ(w1->Ordinal, first->Ordinal);
    EXPECT_EQ(w2->NodeObject, second->NodeObject);
    EXPECT_EQ(w2->Ordinal, second->Ordinal);
    // A hand-made 細別 is not taken over: it becomes the reference.
    EXPECT_EQ(fill->Ordinal, 0);
    EXPECT_EQ(fill->NodeObject, nullptr);
    EXPECT_EQ(fill->Reference, handMade);
    EXPECT_EQ(other->Ordinal, 0);
    EXPECT_EQ(other->Reference, nullptr);
}

TEST_F(WaterMergeTest, BelowANameOnlyMatchChildrenGetReferencesOnly)
{
    Design(1, "本工事");
    TTreeItem *earth = Design(2, "土工");
    TTreeItem *dig = Design(3, "掘削");
    Water(1, "本工事");
    TTreeItem *w1 = Water(2, "土工");
    TTreeItem *d1 = Water(3, "掘削");
    TTreeItem *w2 = Water(2, "土工"); // a second twin the design does not have
    TTreeItem *d2 = Water(3, "掘削");
    Match();
    EXPECT_EQ(w1->NodeObject, earth->NodeObject);
    EXPECT_EQ(d1->NodeObject, dig->NodeObject);
    // The second 土工 matches by name only: it and its children get references, no nodes.
    EXPECT_EQ(w2->Reference, earth);
    EXPECT_EQ(w2->NodeObject, nullptr);
    EXPECT_EQ(d2->Reference, dig);
    EXPECT_EQ(d2->NodeObject, nullptr);
    EXPECT_EQ(d2->Ordinal, 0);
}

TEST_F(WaterMergeTest, UnmatchedItemsTakeReferencesFromFlaggedDesignPaths)
{
    Design(1, "本工事");
    TTreeItem *earth = Design(2, "土工");
    TTreeItem *dig = Design(3, "掘削");
    TTreeItem *unflagged = Design(2, "舗装工");
    Design(3, "表層");
    Water(1, "別工事"); // matches no design top item: nothing below it is matched
    TTreeItem *wEarth = Water(2, "土工");
    TTreeItem *wDig = Water(3, "掘削");
    TTreeItem *wPave = Water(2, "舗装工");
    TTreeItem *wTop = Water(3, "表層");
    Match();
    ASSERT_EQ(wEarth->Reference, nullptr);
    LinkItemReferences(design.Root, water.Root,
                       [&](const TTreeItem &item) { return &item == unflagged ? 0 : 1; });
    EXPECT_EQ(wEarth->Reference, earth);
    EXPECT_EQ(wDig->Reference, dig);
    // 舗装工 is not stepped into: neither it nor its 表層 gives a reference.
    EXPECT_EQ(wPave->Reference, nullptr);
    EXPECT_EQ(wTop->Reference, nullptr);
}

} // namespace
