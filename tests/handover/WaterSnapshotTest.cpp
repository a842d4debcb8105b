// The design tree taken into the composition's tree from the tree view, on both back ends:
// items of levels 1 to 4 under their parents, the composition's 細別 known by flag 23, and
// their picked-up signs cleared in the view and the work's tree table unless locked.
#include "../mainwindow/TreeWorkFixture.h"
#include "controls/VstNodes.h"
#include "handover/waterworks/WaterBooks.h"

#include <gtest/gtest.h>

namespace zqtest {

namespace {

// Picked up, expanded, shown; the second with flag 23, the third also locked (flag 1).
constexpr const char *kPlain = "000001100";
constexpr const char *kComposed = "000001100000000000000001";
constexpr const char *kComposedLocked = "010001100000000000000001";

class WaterSnapshotTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    qint16 PickedUp(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return -1;
        t->ReadRecord();
        return t->GetSmallint(trwSENTAKUSIGN);
    }
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

TEST_P(WaterSnapshotTest, DesignItemsAreTakenWithTheirPlacesAndMarks)
{
    Row(work, 1, 0, 0, 0, "水道");
    Row(work, 2, 1, 1, 0, "配水管工事");
    Row(work, 3, 2, 2, 0, "管布設工");
    Row(work, 4, 3, 3, 0, "ダクタイル管", 0x30000);
    Row(work, 5, 4, 4, 0, "床掘り", 0x30000, kPlain);
    Row(work, 6, 4, 4, 1, "床掘り", 0x30000, kComposed);
    Row(work, 7, 4, 4, 2, "埋戻し", 0x30000, kComposedLocked);
    Row(work, 8, 1, 1, 1, "舗装工事");
    ASSERT_NO_FATAL_FAILURE(Load());

    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TTreeList tree;
    SnapshotDesignTree(tool, disp, tree);
    NumberTwinItems(tree.Root);

    ASSERT_EQ(tree.Count(), 7);
    QStringList items;
    for (int i = 0; i < tree.Count(); ++i) {
        const TTreeItem &t = *tree[i];
        items << QStringLiteral("%1 %2 o%3 c%4 t%5 n%6")
                     .arg(t.Level)
                     .arg(t.Name)
                     .arg(t.Ordinal)
                     .arg(int(t.Composition))
                     .arg(t.TwinNumber)
                     .arg(t.NodeObject->TrNo);
        EXPECT_EQ(disp.Record(TVstDisp::NodeOf(t.DesignNode)), t.NodeObject);
    }
    EXPECT_EQ(items, (QStringList{"1 配水管工事 o1 c0 t0 n2", "2 管布設工 o2 c0 t0 n3",
                                  "3 ダクタイル管 o3 c0 t0 n4", "4 床掘り o4 c0 t0 n5",
                                  "4 床掘り o5 c1 t0 n6", "4 埋戻し o6 c1 t0 n7",
                                  "1 舗装工事 o7 c0 t0 n8"}));
    ASSERT_EQ(tree.Root.Count(), 2);
    EXPECT_EQ((*tree.Root[0]->Children)[0]->Children->GetItem(0)->Children->Count(), 3);

    // The composition's unlocked 細別 is no longer picked up; the others keep their signs.
    EXPECT_EQ(PickedUp(6), 0);
    EXPECT_EQ(PickedUp(5), 1);
    EXPECT_EQ(PickedUp(7), 1);
    EXPECT_EQ(tree[4]->NodeObject->TrISlt, 0);
    EXPECT_EQ(tree[4]->NodeObject->TrWSlt, 1);
    // Every top node is collapsed with its descendants.
    for (TVstNode *n : nodes.GetAllItems())
        EXPECT_FALSE(n->Expanded()) << disp.Record(n)->TrNo;
}

ZQ_DB_TEST_SUITE(WaterSnapshotTest);

} // namespace

} // namespace zqtest
