// The composition against a design's tree view, on both back ends: the design tree taken into
// the composition's tree (items of levels 1 to 4 under their parents, the composition's 細別
// known by flag 23, their picked-up signs cleared unless locked), and the merge creating the
// nodes the workbooks add, placed, coded and flagged, taking over from their references.
#include "../mainwindow/TreeWorkFixture.h"
#include "WaterFixture.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/LibNumber.h"
#include "foundation/SharedTexts.h"
#include "foundation/XMLTag.h"
#include "handover/waterworks/WaterCompose.h"
#include "handover/waterworks/WaterMerge.h"
#include "handover/waterworks/WaterSheets.h"
#include "output/XlsFolder.h"
#include "output/XlsObject.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zqtest {

namespace {

// Picked up, expanded, shown; the second with flag 23, the third also locked (flag 1).
constexpr const char *kPlain = "000001100";
// The digit at zero-based position n is flag n, so a string needs 24 digits before its last one
// can be flag 23. A digit dropped or added in the middle would silently mark another flag.
constexpr const char *kComposed = "000001100000000000000001";
constexpr const char *kComposedLocked = "010001100000000000000001";

// Each test first writes its rows to the tables, then calls Load(), and only then works on the
// view. Rows changed after Load() would leave the view and the tables apart, which the pick-up
// test uses on purpose in the other direction.
class WaterDesignTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so its outcome is
        // asked for here before tables are created in its database.
        if (HasFatalFailure())
            return;
        // New nodes look for their initial content in the masters, which hold none here, and
        // construction items for their productivity standards.
        TTblTRM(&Db()).CreateTable();
        TTblLIM(&Db()).CreateTable();
        TTblMBA(&Db()).CreateTable();
        TTblMBJ(&Db()).CreateTable();
        TTblMBK(&Db()).CreateTable();
        TTblMBT(&Db()).CreateTable();
        TTblMBH(&Db()).CreateTable();
    }
    // A tree row's level, parent, order, name, kika, unit, flags 14, 19 and 23 and whether it
    // has a names code.
    QString TreeRow(qint32 no)
    {
        // Index 0 is selected first because the lookup passes only the tree number as its key. The
        // same pair of calls stands before the other lookups by row number.
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return QStringLiteral("none");
        t->ReadRecord();
        // Row 5 after the merge reads "4 p4 o0 床掘り|BH0.45|m3 f001 nocode ". An empty conversion
        // table leaves a blank at the end, which the expected strings must carry too. The three
        // texts go into one arg call, so a percent sign in one of them is not taken for a
        // placeholder.
        return QStringLiteral("%1 p%2 o%3 %4|%5|%6 f%7%8%9 %10 %11")
            .arg(t->GetSmallint(trwTREELEVEL))
            .arg(t->GetInteger(trwPARENTNO))
            .arg(t->GetInteger(trwTREEORDER))
            .arg(t->GetString(trwMSYONAME), t->GetString(trwMSYOKIKA), t->GetString(trwMSYOTANI))
            .arg(t->GetFlag(trfStandard))
            .arg(t->GetFlag(trfSpecial))
            .arg(t->GetFlag(trfPriceComposed))
            .arg(t->GetString(trwMSYOCODE).isEmpty() ? QStringLiteral("nocode")
                                                     : QStringLiteral("code"))
            .arg(t->GetString(trwCONVERTTBL));
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. They call it before Load(), so that the view is built from
    // the changed row.
    void SetRowText(qint32 no, int field, const QString &text)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(field, text);
        t->Post();
    }
    // Returns the sign stored in the tree table, not the one in the view; -1 stands for a missing
    // row, so it cannot be mistaken for a cleared sign of 0.
    qint16 PickedUp(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return -1;
        t->ReadRecord();
        return t->GetSmallint(trwSENTAKUSIGN);
    }
    // 水道 > 配水管工事 > 管布設工 > ダクタイル管 (rows 1 to 4).
    // A new row of 明細表 90, in insert state; Locked marks it with flag 1.
    static qint32 AppendDetailRow(TTblTLW &rows, bool locked)
    {
        rows.SelectIndex(0);
        const qint32 no = rows.NewIntegerKey(tlwTANSLISTNO);
        rows.Append();
        rows.SetInteger(tlwTANSLISTNO, no);
        rows.SetSmallint(tlwTANSLISTLEVEL, 6);
        rows.SetInteger(tlwPARENTNO, 0);
        rows.SetInteger(tlwSUMLISTNO, 90);
        rows.SetInteger(tlwDELCOUNT, 0);
        rows.SetString(tlwTANSLISTNAME, QStringLiteral("元の名"));
        // Flag 1 is the second digit, so a locked row gets "01" and an unlocked one "00", both
        // filled up with zeros to 32 digits.
        rows.SetString(tlwFLAG, QStringLiteral("0%1").arg(locked ? 1 : 0).leftJustified(32, u'0'));
        // The row is still unposted here: the caller fills in the rest, posts it and finds it
        // again by this number. Index 0 stays selected for that lookup.
        return no;
    }
    // One chain in which each row hangs under the one before it, so row 4 is at level 3 and takes
    // the 細別 of level 4 as its children. Tests add their own rows from number 5 on. Row 4 also
    // carries the group 0x30000, which the merge test expects on a new neighbour.
    void PipeWork()
    {
        Row(work, 1, 0, 0, 0, "水道");
        Row(work, 2, 1, 1, 0, "配水管工事");
        Row(work, 3, 2, 2, 0, "管布設工");
        Row(work, 4, 3, 3, 0, "ダクタイル管", 0x30000);
    }
    // Declared before disp, which is constructed from it; members are destroyed in reverse order,
    // so the nodes also outlive the view.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

// Rows 5 to 7 cover the three cases under one parent: a plain 細別, one of the composition, and a
// locked one of the composition. Row 8 adds a second top item, so that the way back up from level
// 4 to level 1 is covered as well.
TEST_P(WaterDesignTest, DesignItemsAreTakenWithTheirPlacesAndMarks)
{
    PipeWork();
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

    // Eight rows give seven items, because 水道 at level 0 is not taken. The items come in tree
    // order, so the ordinal is the index plus one and tree[4] is row 6. The two 床掘り share parent
    // and name but differ in flag 23, and both are expected with twin number 0.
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
        // The link has to hold both ways: the record behind the item's design node must be the
        // very object the item points to, not an equal copy.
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
    // Row 5 keeps its sign because it lacks flag 23, and row 7 keeps it because flag 1 locks it.
    // Only row 6, with flag 23 and no lock, is cleared.
    EXPECT_EQ(PickedUp(5), 1);
    EXPECT_EQ(PickedUp(7), 1);
    // The view must agree with the table: the picked-up sign is gone, while the content mark
    // TrWSlt of the same node stays at 1.
    EXPECT_EQ(tree[4]->NodeObject->TrISlt, 0);
    EXPECT_EQ(tree[4]->NodeObject->TrWSlt, 1);
    // Every top node is collapsed with its descendants.
    for (TVstNode *n : nodes.GetAllItems())
        EXPECT_FALSE(n->Expanded()) << disp.Record(n)->TrNo;
}

// The workbook tree is built by hand to meet each case of the merge: a 細別 adopted, one new without
// a reference, one new with a hand-made reference, a new branch with a child, and a new top item.
// Both trees get their twin numbers before the merge.
TEST_P(WaterDesignTest, MergeCreatesTheNodesTheWorkbooksAdd)
{
    PipeWork();
    Row(work, 5, 4, 4, 0, "床掘り", 0x30000, kComposed);
    Row(work, 6, 4, 4, 1, "手掘り", 0x30000, kPlain); // made by hand
    Row(work, 7, 1, 1, 1, "共通仮設費");
    // The values the new nodes may inherit are planted here: H0001 and CNV on the hand-made 手掘り,
    // K100 on the first top item. Row 5 is left without a code, which shows that adoption does not
    // give it one.
    ASSERT_NO_FATAL_FAILURE(SetRowText(6, trwMSYOCODE, QStringLiteral("H0001")));
    ASSERT_NO_FATAL_FAILURE(SetRowText(2, trwMSYOCODE, QStringLiteral("K100")));
    ASSERT_NO_FATAL_FAILURE(SetRowText(6, trwCONVERTTBL, QStringLiteral("CNV")));
    ASSERT_NO_FATAL_FAILURE(Load());
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TTreeList design, water;
    SnapshotDesignTree(tool, disp, design);
    NumberTwinItems(design.Root);
    // Only the level is passed, so the order of the calls makes the hierarchy: 弁据付 at level 4
    // comes under 仕切弁 because that was the last item added at level 3.
    const auto add = [&](int level, const char *name, const char *kika, const char *unit) {
        water.AddWaterItem(level, QString::fromUtf8(name), QString::fromUtf8(kika),
                           QString::fromUtf8(unit));
    };
    add(1, "配水管工事", "", "式");
    add(2, "管布設工", "", "式");
    add(3, "ダクタイル管", "", "式");
    add(4, "床掘り", "BH0.45", "m3"); // adopted
    add(4, "埋戻し", "", "m3");       // new, after 床掘り
    add(4, "手掘り", "", "m3");       // new, the hand-made one its reference
    add(3, "仕切弁", "", "式");       // new, after ダクタイル管
    add(4, "弁据付", "", "基");       // new, first under 仕切弁
    add(1, "別工事", "", "式"); // new top item, after 配水管工事, not after 共通仮設費
    NumberTwinItems(water.Root);
    MergeWaterTree(db, tool, disp, design, water);

    // Holds the tree numbers in the order of the add calls, so made[3] is 床掘り, made[6] is 仕切弁 and
    // made[8] is 別工事.
    std::vector<qint32> made;
    for (int i = 0; i < water.Count(); ++i) {
        ASSERT_NE(water[i]->NodeObject, nullptr) << water[i]->Name.toStdString();
        EXPECT_EQ(disp.Record(TVstDisp::NodeOf(water[i]->DesignNode)), water[i]->NodeObject);
        made.push_back(water[i]->NodeObject->TrNo);
    }
    EXPECT_EQ(made[3], 5); // 床掘り adopted
    // The adopted row keeps its number, place and flags and takes kika and unit from the workbook,
    // where the design had none.
    EXPECT_EQ(TreeRow(5), QStringLiteral("4 p4 o0 床掘り|BH0.45|m3 f001 nocode "));
    // Without a reference the new 細別 gets a names code and both flag 19 and flag 23. Its order 1
    // follows 床掘り, the item before it in the workbook.
    EXPECT_EQ(TreeRow(made[4]), QStringLiteral("4 p4 o1 埋戻し||m3 f011 code "));
    // Taken from the reference: its code, flags and conversion table.
    EXPECT_EQ(TreeRow(made[5]), QStringLiteral("4 p4 o2 手掘り||m3 f001 code CNV"));
    EXPECT_EQ(water[5]->NodeObject->TrCode, QStringLiteral("H0001"));
    // 手掘り exists in the design, but without flag 23, so it is not adopted: a new node is made
    // beside it and row 6 serves as its reference only.
    EXPECT_EQ(water[5]->Reference->NodeObject->TrNo, 6);
    // The hand-made row moves from order 1 to 3 because two new nodes were put in before it. Its
    // empty unit and its flags show that nothing from the workbook was written into it.
    EXPECT_EQ(TreeRow(6), QStringLiteral("4 p4 o3 手掘り|| f000 code CNV"));
    // A new item of level 3 gets flag 19 but not flag 23, which belongs to the composition's 細別 at
    // level 4.
    EXPECT_EQ(TreeRow(made[6]), QStringLiteral("3 p3 o1 仕切弁||式 f010 code "));
    // The parent is itself a node made in this merge, so its number is only known now and is
    // filled into the expected text.
    EXPECT_EQ(TreeRow(made[7]), QStringLiteral("4 p%1 o0 弁据付||基 f011 code ").arg(made[6]));
    // A top item without reference takes the code of the first design item of its level.
    EXPECT_EQ(TreeRow(made[8]), QStringLiteral("1 p1 o1 別工事||式 f000 code "));
    EXPECT_EQ(water[8]->NodeObject->TrCode, QStringLiteral("K100"));
    // 共通仮設費 is moved from order 1 to 2, since the new top item goes directly after 配水管工事, the
    // matched item before it in the workbook.
    EXPECT_EQ(TreeRow(7), QStringLiteral("1 p1 o2 共通仮設費|| f000 nocode "));
    // The new node carries the same group as ダクタイル管, the design item of its level next to it.
    EXPECT_EQ(disp.Record(TVstDisp::NodeOf(water[6]->DesignNode))->TrGrp, 0x30000);
}

// No top item of the workbook matches one of the design, so there is nothing to place the new ones
// after. The item of level 2 is included because it cannot get a node when its parent has none.
TEST_P(WaterDesignTest, TopItemsWithoutAPlaceGetNoNodes)
{
    Row(work, 1, 0, 0, 0, "水道");
    Row(work, 2, 1, 1, 0, "共通仮設費");
    Row(work, 3, 1, 1, 1, "仮設工事");
    ASSERT_NO_FATAL_FAILURE(Load());
    // Taken after Load() and before the snapshot, so the comparison at the end covers the snapshot
    // as well as the merge.
    const QStringList before = Rows<TTblTRW>(work);
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TTreeList design, water;
    SnapshotDesignTree(tool, disp, design);
    water.AddWaterItem(1, QStringLiteral("配水管工事"), QString(), QStringLiteral("式"));
    water.AddWaterItem(2, QStringLiteral("管布設工"), QString(), QStringLiteral("式"));
    water.AddWaterItem(1, QStringLiteral("舗装工事"), QString(), QStringLiteral("式"));
    NumberTwinItems(design.Root);
    NumberTwinItems(water.Root);
    MergeWaterTree(db, tool, disp, design, water);
    for (int i = 0; i < water.Count(); ++i)
        EXPECT_EQ(water[i]->DesignNode, nullptr) << water[i]->Name.toStdString();
    // Comparing whole rows also catches a shifted order or a changed flag on the existing top
    // items, which a count of rows would miss.
    EXPECT_EQ(Rows<TTblTRW>(work), before);
}

// Follows one 細別 from the lookup of its sheets to its line in the sheet of its parent. The line is
// written three times: with a quantity, without one, and after the first line was deleted.
TEST_P(WaterDesignTest, DetailItemLineGoesIntoItsParentsCalculationSheet)
{
    PipeWork();
    Row(work, 5, 4, 4, 0, "床掘り", 0x30000, kComposed);
    ASSERT_NO_FATAL_FAILURE(SetRowText(5, trwMSYOCODE, QStringLiteral("U00001")));
    ASSERT_NO_FATAL_FAILURE(SetRowText(5, trwMSYOTANI, QStringLiteral("m3")));
    ASSERT_NO_FATAL_FAILURE(Load());
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    ASSERT_NE(disp.FindNodeByTreeNo(5), nullptr);
    TTrObj &item = *disp.Record(disp.FindNodeByTreeNo(5));
    TTrObj &parent = *disp.Record(disp.FindNodeByTreeNo(4));
    // With false the lookup only searches, so it yields null while the parent has no sheet. With
    // true it creates one, and the repeated call must return the same object instead of a second
    // sheet.
    EXPECT_EQ(FindOrAddCalcSheet(db, tool, parent, false), nullptr);
    TLsObj *sheet = FindOrAddCalcSheet(db, tool, parent, true);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(FindOrAddCalcSheet(db, tool, parent, true), sheet);
    TLsObj *detail = FindOrAddDetailSheet(db, tool, item, true);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->LsNam, QStringLiteral("明細表"));
    EXPECT_NE(detail->LsNo, sheet->LsNo);

    // Prints all rows of the calculation table, deleted ones included. In "1 5 床掘り 12.5 12.5 d0 f1
    // U00001 m3" the first 1 says that the row belongs to the parent's sheet, 5 is its order, and
    // the two 12.5 are the answer text and its number. Code and unit come from the calculation
    // block of the memo.
    const auto lines = [&] {
        QStringList out;
        auto t = WorkTable<TTblCLW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            TXMLTag doc;
            doc.SetTagText(t->GetString(clwCALCLISTSANSIKI));
            TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
            out << QStringLiteral("%1 %2 %3 %4 %5 d%6 f%7 %8 %9")
                       .arg(t->GetInteger(clwSUMLISTNO) == sheet->LsNo)
                       .arg(t->GetInteger(clwCALCLISTORDER))
                       .arg(t->GetString(clwCALCLISTNAME), t->GetString(clwCALCLISTANSWER))
                       .arg(double(t->GetFloat(clwCALCLISTNUM1)))
                       .arg(t->GetInteger(clwDELCOUNT))
                       .arg(t->GetFlag(rfSelected))
                       .arg(doc.ReadString(calc, QStringLiteral("%zcd")),
                            doc.ReadString(calc, QStringLiteral("%unt")));
        }
        return out;
    };
    auto rows = WorkTable<TTblCLW>(work);
    WriteCalcRow(*rows, item, *sheet, QStringLiteral("12.5"));
    EXPECT_EQ(lines(), QStringList{"1 5 床掘り 12.5 12.5 d0 f1 U00001 m3"});
    // A line with an answer marks the 細別 as having content; the last check of this test shows the
    // mark going back to 0.
    EXPECT_EQ(item.TrWSlt, 1);
    // Written again without a quantity: the same row keeps its answer.
    item.TrNam = QStringLiteral("床掘り(改)");
    WriteCalcRow(*rows, item, *sheet, QString());
    EXPECT_EQ(lines(), QStringList{"1 5 床掘り(改) 12.5 12.5 d0 f1 U00001 m3"});
    // A deleted row is left as it is and a new one written.
    rows->SelectIndex(0);
    rows->First();
    rows->ReadRecord();
    rows->Edit();
    // A delete count other than 0 takes the row out of use while it stays in the table, so the
    // next write still meets it.
    rows->SetInteger(clwDELCOUNT, -1);
    rows->Post();
    WriteCalcRow(*rows, item, *sheet, QString());
    // The new line does not inherit the 12.5 of the deleted one: its answer is empty, hence the
    // two blanks in a row, and its number is 0.
    EXPECT_EQ(lines(), (QStringList{"1 5 床掘り(改) 12.5 12.5 d-1 f1 U00001 m3",
                                    "1 5 床掘り(改)  0 d0 f1 U00001 m3"}));
    EXPECT_EQ(item.TrWSlt, 0);
}

// First one picked-up 細別 is carried up to its parents, then the opposite walk clears what has
// nothing to show. Rows 6 to 8 are a sibling, a neighbour of the parent and a second top item,
// none of them on the way up from row 5.
TEST_P(WaterDesignTest, PickedUpSignsAreCarriedUpAndClearedWhereNothingIsShown)
{
    PipeWork();
    Row(work, 5, 4, 4, 0, "床掘り", 0x30000, kPlain);
    Row(work, 6, 4, 4, 1, "手掘り", 0x30000, kPlain);
    Row(work, 7, 3, 3, 1, "仕切弁", 0x30000, kPlain);
    Row(work, 8, 1, 1, 1, "舗装工事", 0, kPlain);
    ASSERT_NO_FATAL_FAILURE(Load());
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    const auto obj = [&](qint32 no) { return disp.Record(disp.FindNodeByTreeNo(no)); };
    // Set in the view only, so all nodes start with content and without a sign whatever the stored
    // rows say.
    for (qint32 no = 1; no <= 8; ++no) {
        obj(no)->TrISlt = 0;
        obj(no)->TrWSlt = 1;
    }
    obj(5)->TrISlt = 1;
    TVstNode *top = disp.Tree().TopNode(0);
    EXPECT_TRUE(PropagatePickUp(disp, tool, top));
    // In the view and, for the nodes it picked up, in the tree table.
    QString signs, stored;
    for (qint32 no = 1; no <= 8; ++no)
        signs += QString::number(obj(no)->TrISlt);
    // Only rows 1 to 5 are compared with the table: the signs of rows 6 to 8 were cleared in the
    // view alone and nothing has written them since.
    for (qint32 no = 1; no <= 5; ++no)
        stored += QString::number(PickedUp(no));
    EXPECT_EQ(signs, QStringLiteral("11111000"));
    EXPECT_EQ(stored, QStringLiteral("11111"));

    // 手掘り has no content; 仕切弁 has no item kept below it. The design's own node above
    // 水道 has no content mark and no tree row: it is not kept, and nothing is written for it.
    obj(6)->TrWSlt = 0;
    EXPECT_FALSE(ClearEmptyPickUp(disp, tool, top));
    QString marks;
    // Each pair is the stored sign followed by the content mark in the view. Rows 7 and 8 lose
    // their mark although it was still 1 before the call, because no 細別 is kept below them.
    for (qint32 no = 1; no <= 8; ++no)
        marks += QStringLiteral("%1%2 ").arg(PickedUp(no)).arg(obj(no)->TrWSlt);
    EXPECT_EQ(marks, QStringLiteral("11 11 11 11 11 00 00 00 "));
}

// Each case gives a code, premium class and quantity and compares the stored row with one joined
// text. The fields are read back after Post, so what is checked is the table and not the buffer.
TEST_P(WaterDesignTest, DetailRowsAreWrittenWithCodesQuantitiesAndLabourCorrections)
{
    const TWKbnList rates;
    const TDetailContext ctx{db, work, QStringLiteral("20240401"), skPriceBreakdown, rates};
    const struct
    {
        // With single set, the quantity is handed back and the row itself gets 1: C100 with
        // quantity 3 gives number 1, answer 1 and q 3. Otherwise the row keeps its quantity and q
        // is 1. An empty quantity leaves answer and q empty and the number 0, as Z100 shows.
        const char *code, *premium, *quantity;
        bool single, locked;
        // The last two fields are the labour correction. Class 11 gives 02 and 71 on R001; class 2
        // has rate 0, which is still written. They stay empty for C200, whose class 12 has no
        // rate, and for Z100, although its class 11 has one.
        const char *expected; // code|name|kika|num1|answer|q|flags 22-24|alt|unt|kbn|rtu
    } cases[] = {
        {"R001", "11", "2.5", false, false, "R001|管工|A|2.5|2.5|1|11%1|管工|人|02|71"},
        {"C100", "2", "3", true, false, "C100|管工|A|1|1|3|11%1|管工|人|02|0"},
        {"Z100", "11", "", false, false, "Z100|管工|A|0|||11%1|管工|人||"},
        {"C200", "12", "4", false, false, "C200|管工|A|4|4|1|11%1|管工|人||"},
        {"", "0", "4", false, false, "|管工|A|4|4|1|11%1|管工|人|02|8"},
        // A construction item the user locked keeps its names.
        {"C300", "1", "4", false, true, "C300|元の名||4|4|1|11%1|||02|50"},
    };
    auto rows = WorkTable<TTblTLW>(work);
    const auto append = [&](bool locked) { return AppendDetailRow(*rows, locked); };
    for (const auto &c : cases) {
        TSL6Item detail;
        detail.Code = QString::fromLatin1(c.code);
        detail.Name = QStringLiteral("管工");
        detail.Kika = QStringLiteral("A");
        detail.Unit = QStringLiteral("人");
        detail.PremiumClass = QString::fromLatin1(c.premium);
        detail.Quantity = QString::fromLatin1(c.quantity);
        const qint32 no = append(c.locked);
        const QString q = WriteDetailRow(ctx, detail, *rows, c.single);
        rows->Post();
        // Relies on AppendDetailRow having selected index 0, whose key is the row number alone.
        ASSERT_TRUE(rows->FindKey({no}));
        rows->ReadRecord();
        TXMLTag doc;
        doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        TXMLNode *data = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
        const QString got = QStringList{rows->GetString(tlwZAIRCODE),
                                        rows->GetString(tlwTANSLISTNAME),
                                        rows->GetString(tlwTANSLISTKIKA),
                                        FloatToPlainStr(rows->GetFloat(tlwTANSLISTNUM1)),
                                        rows->GetString(tlwTANSLISTANSWER),
                                        q,
                                        QStringLiteral("%1%2%3")
                                            .arg(rows->GetFlag(22))
                                            .arg(rows->GetFlag(rfCounted))
                                            .arg(rows->GetFlag(rfMaterialKind)),
                                        doc.ReadString(calc, QStringLiteral("%alt")),
                                        doc.ReadString(calc, QStringLiteral("%unt")),
                                        doc.ReadString(data, QStringLiteral("%st_roumuhoseikbn")),
                                        doc.ReadString(data, QStringLiteral("%st_roumuhoseirtu"))}
                                .join(u'|');
        // The placeholder left in each expected text is the third flag digit; it is filled from
        // the code kind, so the table does not repeat the classification of codes.
        EXPECT_EQ(got, QString::fromUtf8(c.expected).arg(GetCodeKind(detail.Code))) << c.code;
        EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%zcd")), detail.Code);
        EXPECT_EQ(rows->GetString(tlwTEKIYOUYMD), QStringLiteral("20240401"));
    }
    // A bare special-item prefix gets a new user material code of its own.
    TSL6Item special;
    special.Code = SpecialItemCodePrefix;
    const qint32 no = append(false);
    WriteDetailRow(ctx, special, *rows, false);
    rows->Post();
    ASSERT_TRUE(rows->FindKey({no}));
    rows->ReadRecord();
    const QString made = rows->GetString(tlwZAIRCODE);
    // Both halves are needed: the prefix alone would pass the first check, but it would mean that
    // no code of its own was made.
    EXPECT_TRUE(made.startsWith(SpecialItemCodePrefix) &&
                made.size() > SpecialItemCodePrefix.size())
        << made.toStdString();
}

// The productivity standards of two construction codes: C500 with a version that ended
// before the work's date and the one valid at it, with its conditions; C600 starting after it.
void AddStandards(TMyDb &db)
{
    // Opens the tables without creating them, so it can only run after the fixture's SetUp, which
    // creates both.
    TTblMBA heads(&db);
    heads.Open();
    TTblMBJ conditions(&db);
    conditions.Open();
    // Fields are named by text and typed by the value: an int goes in as an integer and anything
    // else as a string. Every row gets system 101, which the lookups must ask for to find it.
    const auto put = [](TMyTbl &t, std::initializer_list<std::pair<const char *, QVariant>> f) {
        t.Append();
        for (const auto &[name, value] : f) {
            const int i = t.IndexOfField(QString::fromLatin1(name));
            if (value.typeId() == QMetaType::Int)
                t.SetInteger(i, value.toInt());
            else
                t.SetString(i, value.toString());
        }
        t.SetSmallint(t.IndexOfField(QStringLiteral("SYSTEMKUBN")), 101);
        t.Post();
    };
    // The end date follows from the start: a version beginning in 2023 ends on 20240331, the
    // others run to 99991231. For the date 20240601 this leaves exactly one valid version of C500
    // and none of C600.
    const std::pair<const char *, const char *> versions[] = {
        {"C500", "20230401"}, {"C500", "20240401"}, {"C600", "20250401"}, {"C001", "20240401"}};
    for (const auto &[code, start] : versions)
        put(heads,
            {{"JICHITAICODE", u"27000"_s},
             {"BUGAKARICODE", QString::fromLatin1(code)},
             {"STARTYMD", QString::fromLatin1(start)},
             {"QUITYMD",
              QString::fromLatin1(start).left(4).toInt() == 2023 ? u"20240331"_s : u"99991231"_s}});
    struct Condition
    {
        const char *code, *start;
        int question, answer;
        const char *name, *method, *required, *answerName, *unit;
    };
    // The old version of C500 has names of its own, 旧土質 and 旧砂, so a lookup that took the wrong
    // version would show in the result. Question 3 offers the single answer 1, which lets the
    // tests give an answer the standard lacks.
    const Condition rows[] = {
        {"C500", "20230401", 1, 1, "旧土質", "1", "1", "旧砂", ""},
        {"C500", "20240401", 1, 1, "土質", "1", "1", "砂質土", ""},
        {"C500", "20240401", 1, 2, "土質", "1", "1", "礫質土", ""},
        {"C500", "20240401", 2, 1, "延長", "3", "", "", "m"},
        {"C500", "20240401", 3, 1, "施工方法", "1", "", "人力", ""},
        {"C001", "20240401", 1, 1, "管径", "4", "", "", "mm"},
        {"C001", "20240401", 3, 1, "施工方法", "1", "", "人力", ""},
    };
    int sequence = 0;
    for (const Condition &c : rows)
        put(conditions, {{"JICHITAICODE", u"27000"_s},
                         {"BUGAKARICODE", QString::fromLatin1(c.code)},
                         {"STARTYMD", QString::fromLatin1(c.start)},
                         {"SEQUENCENO", ++sequence},
                         {"QUESTIONNO", c.question},
                         {"QUESTIONNAME", QString::fromUtf8(c.name)},
                         {"QUESTIONKIND", u"2"_s},
                         {"INPUTMETHOD", QString::fromLatin1(c.method)},
                         {"HISSUSENTAKU", QString::fromLatin1(c.required)},
                         {"ANSWERNO", c.answer},
                         {"ANSWERNAME", QString::fromUtf8(c.answerName)},
                         {"TANI", QString::fromLatin1(c.unit)}});
}

// The condition entries of a 明細表 row's calculation memo, one line each.
QStringList ConditionEntries(const QString &memo)
{
    TXMLTag doc;
    doc.SetTagText(memo);
    TXMLNode *data = doc.FindNode(doc.FindRoot(), {u"%blst_data"_s});
    QStringList out;
    // The header line appears only when the memo has the %st_jmd5 text, so a row without
    // conditions gives an empty list. The default "none" separates a missing %st_jsts from one
    // that is present but empty, which prints as "jsts=".
    if (doc.GetNodeText(data, u"%st_jmd5"_s))
        out << u"jmd5=%1 jsts=%2"_s.arg(doc.ReadString(data, u"%st_jmd5"_s),
                                        doc.ReadString(data, u"%st_jsts"_s, u"none"_s));
    for (TXMLNode *e = doc.FindNode(data, {u"%blst_jyoken"_s}); e; e = doc.NextNode(e)) {
        QStringList fields;
        // A field missing from the entry is left out and an empty one is printed, so "aname=" and
        // no aname at all are different results. The first four characters are cut off:
        // "%st_jname" becomes "jname".
        for (const char *name : {"%st_j", "%st_jname", "%st_jkind", "%st_jtype", "%st_jslct",
                                 "%st_a", "%st_aname", "%st_atani", "%st_value"})
            if (const auto text = doc.GetNodeText(e, QString::fromLatin1(name)))
                fields << QString::fromLatin1(name).mid(4) + u'=' + *text;
        out << fields.join(u' ');
    }
    return out;
}

// A construction item's answers are named from the conditions of its standard valid at the
// work's date, typed answers keep their value, answers the standard lacks stay bare; a
// standard that is not valid yet names none; locked and other items get no conditions. A
// second write renews the entries in place.
TEST_P(WaterDesignTest, DetailRowsTakeTheConditionsOfTheirStandard)
{
    // The caches outlive a single test. They are emptied first so that the counts at the end start
    // from zero, and again by the guard, even after a fatal assertion, so that later tests do not
    // meet these standards.
    ClearMasterCaches();
    const auto clear = qScopeGuard([] { ClearMasterCaches(); });
    AddStandards(Db());
    TDbTblTool tool(&Db());
    const TWKbnList rates;
    const TDetailContext ctx{db,    work,  u"20240601"_s, skPriceBreakdown,
                             rates, &tool, 101,           u"27000"_s};
    auto rows = WorkTable<TTblTLW>(work);
    // Number 0 appends a new row; any other number edits that row in place, and then the locked
    // argument has no effect. EXPECT is used inside because ASSERT cannot stand in a lambda that
    // returns a value.
    const auto write = [&](const char *code, bool locked, qint32 no) {
        TSL6Item detail;
        detail.Code = QString::fromLatin1(code);
        detail.Name = u"掘削"_s;
        // Answer 2 to question 1 is in the standard, 12.5 to question 2 is typed, 9 to question 3
        // is not among the answers, and question 4 does not exist in the standard.
        const std::pair<int, const char *> answers[] = {{1, "2"}, {2, "12.5"}, {3, "9"}, {4, "1"}};
        for (const auto &[column, text] : answers)
            detail.Answers.Add(
                std::make_unique<TQAItem>(TQAItem{column, QString::fromLatin1(text)}));
        if (no == 0) {
            no = AppendDetailRow(*rows, locked);
        } else {
            rows->SelectIndex(0);
            EXPECT_TRUE(rows->FindKey({no}));
            rows->ReadRecord();
            rows->Edit();
        }
        WriteDetailRow(ctx, detail, *rows, false);
        rows->Post();
        EXPECT_TRUE(rows->FindKey({no}));
        rows->ReadRecord();
        return std::make_pair(no, ConditionEntries(rows->GetString(tlwTANSLISTSANSIKI)));
    };
    // Question 1 finds 礫質土 under answer number 2. Question 2 has input method 3, so the entry
    // refers to answer 1 with its unit m and the typed 12.5 goes into value. Questions 3 and 4
    // keep the bare number.
    const QStringList named{
        "jmd5=* jsts=", "j=1 jname=土質 jkind=2 jtype=1 jslct=1 a=2 aname=礫質土",
        "j=2 jname=延長 jkind=2 jtype=3 a=1 aname= atani=m value=12.5", "j=3 a=9", "j=4 a=1"};
    const auto [no, first] = write("C500", false, 0);
    EXPECT_EQ(first, named);
    EXPECT_EQ(write("C500", false, no).second, named);
    // C600 starts on 20250401, after the date 20240601 of the context. Without a valid standard
    // the typed 12.5 stays in the answer field instead of moving to value.
    EXPECT_EQ(write("C600", false, 0).second,
              (QStringList{"jmd5=* jsts=", "j=1 a=2", "j=2 a=12.5", "j=3 a=9", "j=4 a=1"}));
    EXPECT_TRUE(write("C500", true, 0).second.isEmpty());
    EXPECT_TRUE(write("R001", false, 0).second.isEmpty());
    // Each standard was read once for its date and once with its details.
    EXPECT_EQ(MBAVersionCache().Count(), 2);
    // The two entries are C500 and C600; writing C500 several times adds none, nor does R001,
    // which is not a construction item.
    EXPECT_EQ(MBADetailCache().Count(), 2);
}

// Runs the same sheet again with changing workbooks and checks which stored rows are reused,
// emptied, deleted or added. The row numbers matter: a kept number means that the row was matched
// and not written anew.
TEST_P(WaterDesignTest, DetailSheetRowsFollowTheWorkbookFromRunToRun)
{
    const TWKbnList rates;
    const TDetailContext ctx{db, work, QStringLiteral("20240401"), skPriceBreakdown, rates};
    TTrObj node;
    node.TrTani = QStringLiteral("式");
    TLsObj sheet;
    sheet.LsNo = 90;
    sheet.LsTyp = skPriceBreakdown;
    auto rows = WorkTable<TTblTLW>(work);
    using TDetail = std::array<const char *, 4>; // code, name, kika, quantity
    const auto run = [&](std::initializer_list<TDetail> list) {
        TTreeItem item;
        item.Details = std::make_unique<TSL6List>();
        for (const TDetail &d : list) {
            auto row = std::make_unique<TSL6Item>();
            row->Code = QString::fromUtf8(d[0]);
            row->Name = QString::fromUtf8(d[1]);
            row->Kika = QString::fromUtf8(d[2]);
            row->Quantity = QString::fromUtf8(d[3]);
            row->Unit = QStringLiteral("m");
            item.Details->Add(std::move(row));
        }
        return WriteDetailSheetRows(ctx, *rows, node, sheet, item);
    };
    // Walks the whole table by row number, so deleted rows and those of other sheets are listed
    // too. The code is cut to three characters because the special item gets a longer one of its
    // own.
    const auto dump = [&] {
        QStringList out;
        rows->SelectIndex(0);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            out << QStringLiteral("%1 %2 %3 %4 o%5 d%6 s%7")
                       .arg(rows->GetInteger(tlwTANSLISTNO))
                       .arg(rows->GetString(tlwZAIRCODE).left(3), rows->GetString(tlwTANSLISTNAME),
                            rows->GetString(tlwTANSLISTANSWER))
                       .arg(rows->GetInteger(tlwTANSLISTORDER))
                       .arg(rows->GetInteger(tlwDELCOUNT))
                       .arg(rows->GetSmallint(tlwSENTAKUSIGN));
        }
        return out;
    };
    // Two rows agree in code and name and differ only in quantity, so they can be told apart only
    // by their occurrence. The named list keeps its elements alive for both runs.
    const std::initializer_list<TDetail> book = {{"C1", "管", "", "2"},
                                                 {"C1", "管", "", "3"},
                                                 {"R5", "工", "", "1"},
                                                 {"WYB", "特殊", "S", "4"}};
    // The node's unit is 式 and the rows are in m, so the quantities stay in the rows and the 細別
    // gets 1.
    EXPECT_EQ(run(book), QStringLiteral("1"));
    const QStringList first = dump();
    EXPECT_EQ(first, (QStringList{"1 C1 管 2 o0 d0 s1", "2 C1 管 3 o1 d0 s1", "3 R5 工 1 o2 d0 s1",
                                  "4 WYB 特殊 4 o3 d0 s1"}));
    rows->SelectIndex(0);
    ASSERT_TRUE(rows->FindKey({4}));
    rows->ReadRecord();
    const QString special = rows->GetString(tlwZAIRCODE);
    EXPECT_GT(special.size(), 3);
    // The unchanged workbook again: the same rows, the special code kept.
    run(book);
    EXPECT_EQ(dump(), first);
    ASSERT_TRUE(rows->FindKey({4}));
    rows->ReadRecord();
    EXPECT_EQ(rows->GetString(tlwZAIRCODE), special);

    // The second 管 gone, its row holding calculation lines; 工 gone without any; a new 弁.
    ASSERT_TRUE(rows->FindKey({2}));
    rows->ReadRecord();
    rows->Edit();
    TXMLTag memo;
    memo.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
    TXMLNode *calc = memo.ForceNode(memo.ForceRoot(), {QStringLiteral("%blcalc")});
    // This line in the calculation block is what keeps row 2 from being deleted when the workbook
    // no longer has it.
    memo.WriteString(memo.AddNode(calc, {QStringLiteral("line")}), QStringLiteral("1+2"),
                     QStringLiteral("%txt"));
    rows->SetString(tlwTANSLISTSANSIKI, memo.GetTagText());
    rows->Post();
    run({{"C1", "管", "", "2"}, {"WYB", "特殊", "S", "4"}, {"C9", "弁", "", "1"}});
    // Row 2 stays undeleted but loses its answer and its sign, while row 3 is marked deleted with
    // -1. Rows 4 and 5 take orders 1 and 2 from the workbook, so the leftover rows share an order
    // with them.
    EXPECT_EQ(dump(), (QStringList{"1 C1 管 2 o0 d0 s1", "2 C1 管  o1 d0 s0", "3 R5 工 1 o2 d-1 s0",
                                   "4 WYB 特殊 4 o1 d0 s1", "5 C9 弁 1 o2 d0 s1"}));

    // One detail row in the node's own unit: the quantity goes to the 細別, "1" to the row.
    node.TrTani = QStringLiteral("m");
    // A sheet number of its own keeps the rows of sheet 90 from being matched, so a sixth row is
    // added.
    sheet.LsNo = 91;
    EXPECT_EQ(run({{"C1", "管", "", "7.5"}}), QStringLiteral("7.5"));
    EXPECT_EQ(dump().last(), QStringLiteral("6 C1 管 1 o0 d0 s1"));
}

// Runs the full composition from a stored workbook to the finished sheets. A second run must
// reproduce the tables exactly, which also covers row numbers and orders.
TEST_P(WaterDesignTest, CompositionRunsWholeAndAgainUnchanged)
{
    PipeWork();
    ASSERT_NO_FATAL_FAILURE(Load());
    QTemporaryDir dir;
    const QByteArray book = water::FixtureBook(dir.path(), false);
    ASSERT_FALSE(book.isEmpty());
    TXlsFolder folder;
    TXlsFolderEntry &entry = folder.AddRow();
    entry.Name = QStringLiteral("数量表");
    entry.Container->LoadFromStreamEx(ExcelObjectStream(book, QStringLiteral("数量表.xlsx")), 1);
    // The composition is given only the database and the view, so the workbook has to be saved
    // with the work first. The dump is taken after this, so the later difference comes from the
    // composition alone.
    folder.Save(db, work);
    const QStringList before = Dump(work);

    QStringList messages;
    ComposeWaterworkSheets(db, disp, [&](const QString &m) { messages << m; });
    EXPECT_EQ(messages, (QStringList{"工種体系データ取得中...", "上水道数量計算データ取得中...",
                                     "工種体系データ構成中...", "計算書作成中..."}));
    const QStringList first = Dump(work);
    EXPECT_NE(first, before);
    // Every 細別 with detail rows has its 明細表 and its line in its parent's 一般計算書.
    int details = 0, lines = 0;
    {
        auto sheets = WorkTable<TTblSLW>(work);
        for (sheets->First(); !sheets->Eof(); sheets->Next())
            details += sheets->GetString(slwLISTNAME) == QStringLiteral("明細表") ? 1 : 0;
        auto calc = WorkTable<TTblCLW>(work);
        // Only lines with delete count 0 are counted, since deleted ones remain in the table.
        for (calc->First(); !calc->Eof(); calc->Next())
            lines += calc->GetInteger(clwDELCOUNT) == 0 ? 1 : 0;
    }
    EXPECT_EQ(details, 5); // *, two 床掘り, 材料, 運搬費
    EXPECT_EQ(lines, 5);
    // A second run on the unchanged workbook changes nothing.
    ComposeWaterworkSheets(db, disp);
    EXPECT_EQ(Dump(work), first);
}

// The composition looks the standards up for the work's system, municipality and date, as its
// attribute record holds them: the workbook's C001 gets its typed answer named, and the answer
// its standard lacks stays bare.
TEST_P(WaterDesignTest, CompositionNamesConditionsByTheWorksStandards)
{
    ClearMasterCaches();
    const auto clear = qScopeGuard([] { ClearMasterCaches(); });
    PipeWork();
    {
        // System, municipality and date must agree with what AddStandards writes: 101, 27000 and a
        // day on which C001 is valid. The block comes before Load(), so the composition finds them
        // in the stored record.
        auto atw = WorkTable<TTblATW>(work);
        ASSERT_TRUE(ReadAttributeRecord(*atw));
        atw->Edit();
        atw->SetSmallint(atw->IndexOfField(u"SYSTEMKUBN"_s), 101);
        atw->SetString(atw->IndexOfField(u"JICHITAICODE"_s), u"27000"_s);
        atw->SetString(atw->IndexOfField(u"KOJIBUGAKYMD"_s), u"20240601"_s);
        atw->Post();
    }
    AddStandards(Db());
    ASSERT_NO_FATAL_FAILURE(Load());
    QTemporaryDir dir;
    TXlsFolder folder;
    TXlsFolderEntry &entry = folder.AddRow();
    entry.Name = u"数量表"_s;
    entry.Container->LoadFromStreamEx(
        ExcelObjectStream(water::FixtureBook(dir.path(), false), u"数量表.xlsx"_s), 1);
    folder.Save(db, work);
    ComposeWaterworkSheets(db, disp);
    auto rows = WorkTable<TTblTLW>(work);
    QStringList found;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        if (rows->GetString(tlwZAIRCODE) == u"C001")
            found << ConditionEntries(rows->GetString(tlwTANSLISTSANSIKI));
    }
    // Question 1 has input method 4, so the workbook's 条件1 is kept as value beside answer 1 and
    // the unit mm. Question 3 knows only 人力, so 条件3 stays bare. A second C001 row would lengthen
    // the list and fail here.
    EXPECT_EQ(found, (QStringList{"jmd5=* jsts=",
                                  "j=1 jname=管径 jkind=2 jtype=4 a=1 aname= atani=mm value=条件1",
                                  "j=3 a=条件3"}));
}

// The good workbook stands before the broken one in the folder. After the error the tables, the
// number of nodes and the signs in the view must all be as before, not just the tables.
TEST_P(WaterDesignTest, FailedCompositionLeavesTheTablesAsTheyWere)
{
    PipeWork();
    // The composition's 細別 loses its picked-up sign before the broken book is read.
    Row(work, 5, 4, 4, 0, "床掘り", 0x30000, kComposed);
    ASSERT_NO_FATAL_FAILURE(Load());
    QTemporaryDir dir;
    TXlsFolder folder;
    TXlsFolderEntry &good = folder.AddRow();
    good.Name = QStringLiteral("数量表");
    good.Container->LoadFromStreamEx(
        ExcelObjectStream(water::FixtureBook(dir.path(), false), QStringLiteral("数量表.xlsx")), 1);
    TXlsFolderEntry &bad = folder.AddRow();
    bad.Name = QStringLiteral("壊れた表");
    // A fixed pattern instead of random bytes, so each run fails on the same content: the first
    // bytes are 7 and 138.
    QByteArray noise(2048, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) & 0xff);
    // The bytes are set directly, not through an Excel object stream as for the good entry. The
    // cast to a reference throws if the container is of another type, so a wrong setup cannot pass
    // unnoticed.
    dynamic_cast<TObjectBytes &>(*bad.Container).SetContent(noise, 1);
    folder.Save(db, work);
    const QStringList before = Dump(work);
    const int nodesBefore = int(nodes.GetAllItems().size());
    try {
        ComposeWaterworkSheets(db, disp);
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        // The message must name the folder entry, so that the user learns which of several
        // workbooks could not be read.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("「壊れた表」")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Dump(work), before);
    EXPECT_EQ(int(nodes.GetAllItems().size()), nodesBefore);
    EXPECT_EQ(PickedUp(5), 1);
    EXPECT_EQ(disp.Record(disp.FindNodeByTreeNo(5))->TrISlt, 1); // the view loaded again
}

TEST(WaterSheetsTest, PremiumRatesByClass)
{
    const TWKbnList rates;
    ASSERT_EQ(rates.Count(), 12);
    const struct
    {
        const char *premium;
        double rate; // -1: none
    } cases[] = {{"0", 8},  {"1", 50},  {"2", 0},   {"4", 6}, {"5", 14},
                 {"10", 0}, {"11", 71}, {"12", -1}, {"", -1}, {"01", -1}};
    for (const auto &c : cases) {
        // Classes are compared as text: "01" finds nothing although "1" has a rate. A rate of 0,
        // as for classes 2 and 10, is a found item and differs from none, which the test shows as
        // -1.
        const TWKbnItem *item =
            rates.Find(QString::fromLatin1(c.premium), QStringLiteral("20240401"));
        EXPECT_EQ(item ? double(item->Rate) : -1.0, c.rate) << c.premium;
    }
    // Sorted by class text.
    EXPECT_EQ(rates[2]->PremiumClass, QStringLiteral("10"));
}

// The rows are mixed on purpose: repeated codes apart from each other, and special items with
// different codes but the same name. Used is set on all of them beforehand, so the zeros expected
// later show that grouping clears it.
TEST(WaterSheetsTest, DetailRowsAreGroupedAndCountedForMatching)
{
    TSL6List details;
    const std::pair<const char *, const char *> rows[] = {
        {"C2", "管"},  {"C1", "弁"},    {"C2", "管"}, {"WYB01", "管"},
        {"WYB", "管"}, {"WYB02", "栓"}, {"C1", "弁"}};
    for (const auto &[code, name] : rows) {
        auto row = std::make_unique<TSL6Item>();
        row->Code = QString::fromLatin1(code);
        row->Name = QString::fromUtf8(name);
        row->Kika = QStringLiteral("A");
        row->Used = true;
        details.Add(std::move(row));
    }
    TSL6Link coded, special;
    GroupDetailRows(details, coded, special);
    const auto dump = [](const TSL6Link &group) {
        QStringList out;
        for (int i = 0; i < group.Count(); ++i)
            out << QStringLiteral("%1 o%2 n%3 %4")
                       .arg(group[i]->Code)
                       .arg(group[i]->Ordinal)
                       .arg(group[i]->Occurrence)
                       .arg(int(group[i]->Used));
        return out;
    };
    // Sorted by code and then by place: C1 stands at places 1 and 6, C2 at 0 and 2. The second row
    // of each code counts as occurrence 1.
    EXPECT_EQ(dump(coded), (QStringList{"C1 o1 n0 0", "C1 o6 n1 0", "C2 o0 n0 0", "C2 o2 n1 0"}));
    // Special items by name and kika: both 管 rows count, whatever their codes.
    EXPECT_EQ(dump(special), (QStringList{"WYB02 o5 n0 0", "WYB01 o3 n0 0", "WYB o4 n1 0"}));
}

// A calculation block holding only a code has no lines; it takes a line node inside the block. An
// empty memo counts as having none.
TEST(WaterSheetsTest, CalculationLinesAreThoseOfTheCalcBlock)
{
    TXMLTag doc;
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
    doc.WriteString(calc, QStringLiteral("U1"), QStringLiteral("%zcd"));
    EXPECT_FALSE(HasCalcLines(doc.GetTagText()));
    doc.WriteString(doc.AddNode(calc, {QStringLiteral("line")}), QStringLiteral("1+2"),
                    QStringLiteral("%txt"));
    EXPECT_TRUE(HasCalcLines(doc.GetTagText()));
    EXPECT_FALSE(HasCalcLines(QString()));
}

// The TEST_P bodies above run only through this instantiation; the plain TEST cases do not depend
// on it.
ZQ_DB_TEST_SUITE(WaterDesignTest);

} // namespace

} // namespace zqtest
