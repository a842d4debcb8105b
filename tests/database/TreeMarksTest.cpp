// Marks of a work's tree and sheets: incomplete marks re-derived from the rows, quantities
// rolled up into the items, the recalculation search, print and link marks, and node records
// read from and copied for tree rows.
#include "ControllerFixture.h"
#include "TestTree.h"

#include "database/DbTblTool.h"
#include "database/TreeNodeRecords.h"
#include "formula/Marume.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>

using namespace zq;
using namespace zqtest;

namespace {

// Marks start cleared and the node counts as picked up unless told otherwise, so a test spells out
// just what it varies.
std::unique_ptr<TTrObj> Record(qint32 no, qint16 level, int group = 0, quint8 picked = 1)
{
    auto r = NewTrObj(level);
    r->TrNo = no;
    r->TrGrp = group;
    r->TrISlt = picked;
    r->TrMrk = 0;
    return r;
}

// Adds the sheet to the record in memory; its database row is made separately by AddSheet under
// the same number. Bit 4 of LsMrk is the blank mark.
TLsObj *Sheet(TTrObj &node, qint32 no, int kind, bool blank = false)
{
    TLsObj *s = AddLsObj(node, kind);
    s->LsNo = no;
    s->LsMrk = blank ? 4 : 0;
    return s;
}

class TreeMarksTest : public WorkTest
{
protected:
    // A work with its attribute record.
    void Start(TDbZQ &db, const QString &code)
    {
        WorkTest::Start(db, code);
        auto atw = WorkTable<TTblATW>(db);
        atw->Append();
        atw->SetString(atwKojiCode, code);
        // The document has a root and nothing else, so blocks such as the link marks are absent
        // until a test stores them.
        TXMLTag doc;
        doc.ForceRoot();
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
    }
    // Edits the row of Key in a work table.
    template <class T, class F> void EditRow(TDbZQ &db, qint32 key, F &&edit)
    {
        auto t = WorkTable<T>(db);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the row
        // unedited; the key is printed to find the culprit.
        ASSERT_TRUE(t->FindKey({key})) << key;
        t->ReadRecord();
        t->Edit();
        edit(*t);
        t->Post();
    }
    template <class T> int Flag(TDbZQ &db, qint32 key, int flag)
    {
        auto t = WorkTable<T>(db);
        // ASSERT macros need a function that returns void, so the helpers that return a value use
        // EXPECT.
        EXPECT_TRUE(t->FindKey({key})) << key;
        t->ReadRecord();
        return t->GetFlag(flag);
    }
    template <class T> Extended Float(TDbZQ &db, qint32 key, int field)
    {
        auto t = WorkTable<T>(db);
        EXPECT_TRUE(t->FindKey({key})) << key;
        t->ReadRecord();
        return t->GetFloat(field);
    }
    // Adds a unit row to the given sheet. Order 0 makes it the figure row in the tests below, and
    // selected decides whether it is picked up.
    void AddUnitRow(TDbZQ &db, qint32 no, qint32 sheet, qint32 order, int selected = 1)
    {
        auto t = WorkTable<TTblTLW>(db);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, 0);
        t->SetInteger(tlwPARENTNO, 0);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, selected);
        t->Post();
    }
    // The row is written first and edited afterwards, because the pick-up sign and the quantity
    // flag are not among the arguments of AddTreeRow. By default both are set.
    void AddNode(TDbZQ &db, qint32 no, qint16 level, qint32 parent, int picked = 1, int flag8 = 1)
    {
        AddTreeRow(db, no, level, parent);
        EditRow<TTblTRW>(db, no, [&](TTblTRW &t) {
            t.SetSmallint(trwSENTAKUSIGN, picked);
            t.SetFlag(trfQuantityInput, flag8);
        });
    }
};

// Each case builds a sheet from two strings of letters, one letter per row, refreshes that sheet
// and compares the stored flag with the mark in memory. Among the 0x441000 cases, rrbr passes with
// a single row after the break, while rbrr fails with a single row before it.
TEST_P(TreeMarksTest, SheetMarksFollowTheRowsTheirKindCounts)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("S")));
    // Items below quantity node 10: 5 counts (flag 8) and is picked up, 6 is not picked up.
    AddNode(db, 10, 3, 0);
    AddNode(db, 5, 4, 10);
    AddNode(db, 6, 4, 10, 0);
    struct Row
    {
        char what; // r row, b break, x flagged row, i item-5 row with answer, j item-6 row
    };
    struct C
    {
        int kind;
        const char *calc;
        const char *units; // q quantity row, u unpicked row, f figure row, F blank figure row
        bool incomplete;
    } cases[] = {
        {0x4A1000, "", "u", true}, // no live quantity row that counts
        {0x4A1000, "", "qf", false},    {0x4A1000, "", "qF", true},
        {0x441000, "b", "", true},                                     // a break alone: Count 0
        {0x441000, "rrbrr", "", false}, {0x441000, "rrbr", "", false}, // rows after a break
        {0x441000, "rbrr", "", true},   {0x431000, "i", "", false},
        {0x431000, "j", "", true}, // the unpicked item is skipped
        {0x431000, "ix", "", true},     {0x4F1000, "", "", false},
    };
    // Both counters only grow, from sheet 101 and row 2 on, so the cases share one database
    // without sharing rows.
    qint32 no = 100, row = 1;
    for (const C &c : cases) {
        ++no;
        AddSheet(db, no, 10, c.kind);
        for (const char *p = c.calc; *p; ++p) {
            ++row;
            // An i row points at item 5 and a j row at item 6; the other letters pass the row's
            // own number.
            AddCalcRow(db, row, no, *p == 'i' ? 5 : *p == 'j' ? 6 : row);
            EditRow<TTblCLW>(db, row, [&](TTblCLW &t) {
                t.SetString(clwCALCLISTKUBN,
                            SheetKindCode(*p == 'i' || *p == 'j' ? 0x431000 : 0x441000));
                // Every row has an answer, so the cases differ by item, break flag and error flag,
                // not by missing answers.
                t.SetString(clwCALCLISTANSWER, QStringLiteral("1"));
                t.SetFlag(rfPageBreak, *p == 'b' ? 1 : 0);
                t.SetFlag(rfError, *p == 'x' ? 1 : 0);
            });
        }
        for (const char *p = c.units; *p; ++p) {
            ++row;
            // Both figure letters take order 0, other rows their own non-zero number. The letter u
            // alone clears the pick-up sign.
            AddUnitRow(db, row, no, *p == 'f' || *p == 'F' ? 0 : row, *p == 'u' ? 0 : 1);
            EditRow<TTblTLW>(db, row, [&](TTblTLW &t) {
                // The two figure letters part here: F sets the incomplete flag, f sets flag 25.
                // LsTnkMrk is expected to be set for f and not for F.
                t.SetFlag(rfIncomplete, *p == 'F' ? 1 : 0);
                t.SetFlag(25, *p == 'f' ? 1 : 0);
            });
        }
        TestTree tree;
        TDesignNode *node = tree.Add(nullptr, Record(10, 3, 0x30000));
        // The mark in memory starts as the opposite of the expected one, so a refresh that leaves
        // it untouched fails the check below.
        TLsObj *sheet = Sheet(*tree.GetTrObj(node), no, c.kind, !c.incomplete);
        db.RefreshIncompleteMarks(tree, node, nullptr, sheet, true);
        EXPECT_EQ(Flag<TTblSLW>(db, no, slfIncomplete), c.incomplete ? 1 : 0)
            << std::hex << c.kind << " " << c.calc << c.units;
        EXPECT_EQ(bool(sheet->LsMrk & 4), c.incomplete) << std::hex << c.kind << " " << c.calc;
        if (c.kind == 0x4A1000) {
            EXPECT_EQ(sheet->LsTnkMrk, QByteArray(c.units).contains('f')) << c.units;
        }
    }
    EXPECT_TRUE(db.Modified);
}

// Follows item 5 through two roll-ups: first from the rows of a calculation sheet into its tree
// row, then from its own sheets into its tally and the tree row again.
TEST_P(TreeMarksTest, QuantitiesRollUpIntoTheItemsWithTheIncreaseRounded)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("Q")));
    AddNode(db, 10, 3, 0);
    AddNode(db, 5, 4, 10);
    // The item's quantity rounds half up at two decimals; its previous quantity is 10.
    TMarume marume;
    ClearMarume(marume);
    marume.A.Kind = 1;
    marume.A.Digits = 2;
    QString rounding;
    // A bare record with its level set is enough to turn the rounding into the text that the tree
    // row stores.
    TTrObj level4;
    level4.TrLvl = 4;
    WriteTrMarume(&level4, marume, rounding);
    EditRow<TTblTRW>(db, 5, [&](TTblTRW &t) {
        t.SetString(trwTREEMARUME, rounding);
        t.SetFloat(trwZENKCALCNUM, 10);
    });
    AddSheet(db, 100, 10, 0x431000);
    AddSheet(db, 101, 10, 0x330000);
    AddCalcRow(db, 1, 100, 5);
    AddCalcRow(db, 2, 100, 5);
    AddCalcRow(db, 3, 100, 5, 4); // deleted
    EditRow<TTblCLW>(db, 1, [](TTblCLW &t) { t.SetFloat(clwCALCLISTNUM1, 12); });
    EditRow<TTblCLW>(db, 2, [](TTblCLW &t) {
        t.SetFloat(clwCALCLISTNUM1, 0.346);
        // Row 2 alone is given this sign here, and the item is still expected to end up with 1.
        t.SetSmallint(clwKONKVOLEXIST, 1);
    });
    EditRow<TTblCLW>(db, 3, [](TTblCLW &t) { t.SetFloat(clwCALCLISTNUM1, 100); });
    TestTree tree;
    TDesignNode *node = tree.Add(nullptr, Record(10, 3, 0x30000));
    tree.Add(node, Record(5, 4));
    // The tally starts blank, so the refresh has to clear the mark for the check below to pass.
    TLsObj *tally = Sheet(*tree.GetTrObj(node), 101, 0x330000, true);
    db.RefreshIncompleteMarks(tree, node, tally, nullptr, true);
    // 12 + 0.346 = 12.346 is kept unrounded, and the 100 of the deleted row is left out. The
    // increase over the previous 10 comes out as 2.35 at two decimals.
    EXPECT_NEAR(double(Float<TTblTRW>(db, 5, trwKONKCALCNUM)), 12.346, 1e-9);
    EXPECT_NEAR(double(Float<TTblTRW>(db, 5, trwZOUGENNUM)), 2.35, 1e-9);
    {
        auto t = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(t->FindKey({5}));
        t->ReadRecord();
        EXPECT_EQ(t->GetSmallint(trwKONKVOLEXIST), 1);
    }
    // The tally takes its mark from the node's calculation sheets (the one here is complete).
    EXPECT_EQ(Flag<TTblSLW>(db, 101, slfIncomplete), 0);
    EXPECT_FALSE(tally->LsMrk & 4);

    // An item's own tally: the deduction sheet is subtracted, the price sheet left out.
    AddSheet(db, 200, 5, 0x441000);
    AddSheet(db, 201, 5, 0x451000);
    AddSheet(db, 202, 5, 0x4A1000);
    AddSheet(db, 203, 5, 0x340000);
    EditRow<TTblSLW>(db, 200, [](TTblSLW &t) { t.SetFloat(slwSUMLISTNUM1, 8); });
    EditRow<TTblSLW>(db, 201, [](TTblSLW &t) {
        t.SetFloat(slwSUMLISTNUM1, 3);
        t.SetSmallint(slwSUMLISTKOJO, 1);
        // The tally is expected to take over this flag: a sheet that is subtracted still counts
        // when completeness is judged.
        t.SetFlag(slfIncomplete, 1);
    });
    EditRow<TTblSLW>(db, 202, [](TTblSLW &t) { t.SetFloat(slwSUMLISTNUM1, 50); });
    // A second tree puts item 5 at the top with group 0x40000, unlike the group 0 record in the
    // first tree; the database rows are the same ones.
    TestTree items;
    TDesignNode *item = items.Add(nullptr, Record(5, 4, 0x40000));
    TLsObj *own = Sheet(*items.GetTrObj(item), 203, 0x340000);
    db.RefreshIncompleteMarks(items, item, own, nullptr, true);
    // 8 - 3 = 5, with the 50 of the price sheet ignored.
    EXPECT_NEAR(double(Float<TTblSLW>(db, 203, slwSUMLISTNUM1)), 5, 1e-9);
    EXPECT_EQ(Flag<TTblSLW>(db, 203, slfIncomplete), 1);
    EXPECT_TRUE(own->LsMrk & 4);
    EXPECT_NEAR(double(Float<TTblTRW>(db, 5, trwKONKCALCNUM)), 5, 1e-9);
    // The previous quantity is still 10, so the increase is 5 - 10 = -5.
    EXPECT_NEAR(double(Float<TTblTRW>(db, 5, trwZOUGENNUM)), -5, 1e-9);
}

TEST_P(TreeMarksTest, NodeMarksPropagateUpToTheTopLevel)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("P")));
    // Entries are number, level and parent. Only the first names its type; the braced ones convert
    // to the same tuple. Node 2 has two branches, 3 with 4 and 5 below it, and 6 with 7 below it.
    for (auto [no, level, parent] :
         {std::tuple{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}, {5, 4, 4}, {6, 2, 2}, {7, 3, 6}})
        AddNode(db, no, qint16(level), parent);
    TestTree tree;
    TDesignNode *root = tree.Add(nullptr, Record(0, -1));
    TDesignNode *n1 = tree.Add(root, Record(1, 0));
    TDesignNode *n2 = tree.Add(n1, Record(2, 1));
    TDesignNode *n3 = tree.Add(n2, Record(3, 2));
    TDesignNode *n4 = tree.Add(n3, Record(4, 3, 0x30000));
    TDesignNode *n5 = tree.Add(n4, Record(5, 4));
    TDesignNode *n6 = tree.Add(n2, Record(6, 2));
    // The record says not picked up, while the row of 7 was written with the default of 1.
    tree.Add(n6, Record(7, 3, 0, 0)); // the only child of 6 is not picked up
    tree.GetTrObj(n5)->TrMrk = 4;     // an item without sheets under a quantity node
    db.RefreshIncompleteMarks(tree, n5, nullptr, nullptr, false);
    EXPECT_FALSE(tree.GetTrObj(n5)->TrMrk & 4);
    EXPECT_EQ(Flag<TTblTRW>(db, 5, trfIncomplete), 0);
    EXPECT_FALSE(tree.GetTrObj(n4)->TrMrk & 4);
    // Ancestors: 6 has no picked-up child, so 2 and 1 are blank; 3 is complete.
    db.RefreshIncompleteMarks(tree, n6, nullptr, nullptr, false);
    EXPECT_TRUE(tree.GetTrObj(n6)->TrMrk & 4);
    EXPECT_EQ(Flag<TTblTRW>(db, 6, trfIncomplete), 1);
    // One blank child is enough: the mark climbs from 6 through 2 to 1 although the other branch
    // of 2 is complete.
    EXPECT_TRUE(tree.GetTrObj(n2)->TrMrk & 4);
    EXPECT_TRUE(tree.GetTrObj(n1)->TrMrk & 4);
    EXPECT_EQ(Flag<TTblTRW>(db, 1, trfIncomplete), 1);
    // An ancestor without quantity takes 1.
    EXPECT_NEAR(double(Float<TTblTRW>(db, 2, trwKONKCALCNUM)), 1, 1e-9);
    // Each refresh updates the root mark once, and two have run by this point; the count has to be
    // taken before the third one below.
    EXPECT_EQ(tree.calls.count(QStringLiteral("root")), 2);
    // A sheet that is blank makes its node blank.
    Sheet(*tree.GetTrObj(n3), 300, 0x223000, true);
    // Sheet 300 has no row in the database, so the blank mark has to come from the sheet entry in
    // the tree record.
    db.RefreshIncompleteMarks(tree, n3, nullptr, nullptr, false);
    EXPECT_TRUE(tree.GetTrObj(n3)->TrMrk & 4);
}

TEST_P(TreeMarksTest, RecalcSearchMarksFlaggedSheetsOfPickedUpNodesChildrenFirst)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("R")));
    AddNode(db, 3, 2, 0);
    AddNode(db, 4, 3, 3);
    AddNode(db, 5, 3, 3, 0);
    AddSheet(db, 40, 4, 0x441000); // flagged by estimating answers
    AddSheet(db, 41, 4, 0x451000); // neither flagged nor blank
    AddSheet(db, 50, 5, 0x441000);
    EditRow<TTblSLW>(db, 40, [](TTblSLW &t) { t.SetFlag(slfEstimateAnswers, 1); });
    EditRow<TTblSLW>(db, 50, [](TTblSLW &t) { t.SetFlag(slfEstimateAnswers, 1); });
    // One calculation row per sheet, 1 on 40, 2 on 41 and 3 on 50, so the row flags checked below
    // tell which sheets were marked.
    AddCalcRow(db, 1, 40, 0);
    AddCalcRow(db, 2, 41, 0);
    AddCalcRow(db, 3, 50, 0);
    TestTree tree;
    // The node where the search starts is not picked up itself, yet its picked-up child 4 is still
    // searched.
    TDesignNode *n3 = tree.Add(nullptr, Record(3, 2, 0, 0));
    TDesignNode *n4 = tree.Add(n3, Record(4, 3));
    tree.Add(n3, Record(5, 3, 0, 0));
    TLsObj *s40 = Sheet(*tree.GetTrObj(n4), 40, 0x441000);
    TLsObj *s41 = Sheet(*tree.GetTrObj(n4), 41, 0x451000);
    // The marked node 4 is also the selected one, and its sheets are expected to be shown again,
    // recorded as "sheets 4".
    tree.selected = n4;
    db.SearchRecalcSheets(tree, n3);
    EXPECT_EQ(tree.calls, (QStringList{QStringLiteral("progress 2"), QStringLiteral("sheets 4"),
                                       QStringLiteral("parents 4")}));
    // Steps are counted apart from the call list and have to reach the announced maximum of 2.
    EXPECT_EQ(tree.steps, 2);
    EXPECT_EQ(Flag<TTblCLW>(db, 1, rfNeedsRecalc), 1);
    EXPECT_EQ(Flag<TTblCLW>(db, 2, rfNeedsRecalc), 0);
    EXPECT_EQ(Flag<TTblCLW>(db, 3, rfNeedsRecalc), 0); // node 5 is not picked up
    EXPECT_EQ(Flag<TTblSLW>(db, 40, slfIncomplete), 1);
    EXPECT_EQ(Flag<TTblSLW>(db, 41, slfIncomplete), 0);
    EXPECT_TRUE(s40->LsMrk & 4);
    EXPECT_FALSE(s41->LsMrk & 4);
    EXPECT_EQ(Flag<TTblTRW>(db, 4, trfIncomplete), 1);
    // Without the filter every sheet but front matter is marked.
    db.MarkNodeForRecalc(tree, n4, false);
    EXPECT_EQ(Flag<TTblCLW>(db, 2, rfNeedsRecalc), 1);
    EXPECT_TRUE(s41->LsMrk & 4);
}

// Stores print marks from the tree, loads them back, then lets a print pattern decide them. The
// second argument of PrintSelection chooses between storing and loading, and the third is the
// pattern, with 0 giving back the stored marks.
TEST_P(TreeMarksTest, PrintMarksStoreLoadAndFollowThePattern)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("K")));
    AddNode(db, 4, 3, 0);
    AddNode(db, 5, 4, 4);
    AddSheet(db, 41, 4, 0x330000);
    AddSheet(db, 42, 4, 0x431000);
    AddSheet(db, 43, 4, 0x112000);
    TestTree tree;
    TDesignNode *root = tree.Add(nullptr, Record(0, -1));
    TTrObj &top = *tree.GetTrObj(root);
    Sheet(top, 900, 0x221000)->LsWSlt = 0; // fixed front sheets without rows
    Sheet(top, 901, 0x222000)->LsWSlt = 1;
    TDesignNode *n4 = tree.Add(root, Record(4, 3, 0x30000));
    TTrObj &node = *tree.GetTrObj(n4);
    Sheet(node, 41, 0x330000)->LsWSlt = 1;
    Sheet(node, 42, 0x431000)->LsWSlt = 0;
    Sheet(node, 43, 0x112000)->LsWSlt = 1;
    node.TrWSlt = 2;
    tree.Add(n4, Record(5, 4));
    db.PrintSelection(tree, true, 0);
    EXPECT_EQ(Flag<TTblTRW>(db, 4, trfPrintMark), 2);
    EXPECT_EQ(Flag<TTblSLW>(db, 41, slfPrintMark), 1);
    EXPECT_EQ(Flag<TTblSLW>(db, 42, slfPrintMark), 0);
    {
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        // Sheets 900 and 901 have no rows to hold a mark, so their values 0 and 1 go into the text
        // of the attribute record.
        const QString text = atw->GetString(atwKojiSansiki);
        EXPECT_TRUE(text.contains(QStringLiteral("%am000=0"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%as000=1"))) << text.toStdString();
    }
    const TZQRegistry saved = GlobalSettings;
    // GlobalSettings is shared by the whole process; the guard puts it back even when the test
    // leaves early.
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    // Loading gives back what was stored; the inner cover follows its level's option.
    for (int i = 0; i < node.LsList->Count(); ++i)
        (*node.LsList)[i]->LsWSlt = 9;
    // Sheet 43 was stored with 1, so the 0 expected for it after loading is the effect of this
    // option being off.
    GlobalSettings.MTC_PrintHCvr_LvlL = false;
    db.PrintSelection(tree, false, 0);
    // The entries were overwritten with 9 before loading, a value stored nowhere, so a sheet that
    // the load skipped would show up here.
    EXPECT_EQ((*node.LsList)[0]->LsWSlt, 1);
    EXPECT_EQ((*node.LsList)[1]->LsWSlt, 0);
    EXPECT_EQ((*node.LsList)[2]->LsWSlt, 0);
    EXPECT_EQ(node.TrWSlt, 2);
    EXPECT_EQ((*top.LsList)[0]->LsWSlt, 0);
    EXPECT_EQ((*top.LsList)[1]->LsWSlt, 1);
    // Pattern 2 with the tally's value 2: printed only with two general sheets or more.
    GlobalSettings.Print_SG0_02 = 2;
    GlobalSettings.Print_CGG_02 = 0;
    db.PrintSelection(tree, false, 2);
    // Sheet 42 is the one general sheet so far, which is below the two that the tally needs.
    EXPECT_EQ((*node.LsList)[0]->LsWSlt, 0);
    EXPECT_EQ((*node.LsList)[1]->LsWSlt, 1);
    // The node reads 2 while the tally and the general sheet differ; once sheet 44 lets the tally
    // print, it reads 1.
    EXPECT_EQ(node.TrWSlt, 2);
    Sheet(node, 44, 0x431000);
    AddSheet(db, 44, 4, 0x431000);
    db.PrintSelection(tree, false, 2);
    EXPECT_EQ((*node.LsList)[0]->LsWSlt, 1);
    EXPECT_EQ(node.TrWSlt, 1);
}

TEST_P(TreeMarksTest, LinkMarksDefaultToLinkedAndKeepTheFirstNodeInTheBlock)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("L")));
    AddNode(db, 4, 3, 0);
    AddSheet(db, 41, 4, 0x431000);
    // The flags in the rows are cleared first, so the ones expected after the first load can come
    // from the default alone and not from the rows.
    EditRow<TTblTRW>(db, 4, [](TTblTRW &t) { t.SetFlag(trfLinkMark, 0); });
    EditRow<TTblSLW>(db, 41, [](TTblSLW &t) { t.SetFlag(slfLinkMark, 0); });
    TestTree tree;
    TDesignNode *root = tree.Add(nullptr, Record(0, -1));
    TDesignNode *n4 = tree.Add(root, Record(4, 3));
    Sheet(*tree.GetTrObj(n4), 41, 0x431000);
    db.LinkSelection(tree, false); // no block yet: everything linked
    EXPECT_EQ(tree.GetTrObj(root)->TrWSlt, 1);
    EXPECT_EQ(tree.GetTrObj(n4)->TrWSlt, 1);
    EXPECT_EQ((*tree.GetTrObj(n4)->LsList)[0]->LsWSlt, 1);
    // The two nodes are cleared but the sheet keeps its 1, which is why the stored flags below are
    // 0 for the node and 1 for the sheet.
    tree.GetTrObj(root)->TrWSlt = 0;
    tree.GetTrObj(n4)->TrWSlt = 0;
    db.LinkSelection(tree, true);
    EXPECT_EQ(Flag<TTblTRW>(db, 4, trfLinkMark), 0);
    EXPECT_EQ(Flag<TTblSLW>(db, 41, slfLinkMark), 1);
    // Set to the opposite of the stored value, so the load has to overwrite it.
    tree.GetTrObj(root)->TrWSlt = 1;
    db.LinkSelection(tree, false);
    EXPECT_EQ(tree.GetTrObj(root)->TrWSlt, 0); // from "%firstnode"
    EXPECT_EQ(tree.GetTrObj(n4)->TrWSlt, 0);   // not recomputed from its sheets
}

TEST_P(TreeMarksTest, NodeRecordsReadFromRowsAndCopies)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("N")));
    AddNode(db, 7, 3, 2);
    TXMLTag doc;
    // WriteString takes the value before the name: U1 is stored under %utc, as the ReadString call
    // below confirms.
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")}),
                    QStringLiteral("U1"), QStringLiteral("%utc"));
    EditRow<TTblTRW>(db, 7, [&](TTblTRW &t) {
        // FLAG: positions 1-24; only "1" sets a flag, the digit fields take their digit.
        t.SetString(trwFLAG, QStringLiteral("0211X1020000002000010011"));
        t.SetString(trwLISTKUBN, SheetGroupCode(0x30000));
        t.SetString(trwMSYONAME, QStringLiteral("掘削工"));
        t.SetString(trwTREESANSIKI, doc.GetTagText());
    });
    auto t = WorkTable<TTblTRW>(db);
    ASSERT_TRUE(t->FindKey({7}));
    t->ReadRecord();
    // Starts at level 0, so the level 3 checked below must have been read from the row.
    auto obj = NewTrObj(0);
    LoadTrObj(*t, *obj);
    EXPECT_EQ(obj->TrLvl, 3);
    EXPECT_EQ(obj->TrPNo, 2);
    EXPECT_EQ(obj->TrGrp, 0x30000);
    EXPECT_FALSE(obj->TrLock);    // "2"
    // Positions 3 and 4 add 1 and 2; the X at position 5 is not a "1", so it does not add 4.
    EXPECT_EQ(obj->TrMrk, 3);     // "1","1","X"
    EXPECT_TRUE(obj->TrExpd);     // position 6
    EXPECT_FALSE(obj->TrVisb);    // position 7 "0"
    EXPECT_FALSE(obj->TrSryInp);  // position 9 "0"
    EXPECT_EQ(obj->TrStd, 2);     // position 15 digit
    EXPECT_EQ(obj->TrSpc, 1);     // position 20 digit
    EXPECT_TRUE(obj->TrDaikaMrk); // position 24
    EXPECT_EQ(obj->TrNam, QStringLiteral("掘削工"));
    EXPECT_EQ(obj->TrXml->ReadString(
                  obj->TrXml->FindNode(obj->TrXml->FindRoot(), {QStringLiteral("%blcalc")}),
                  QStringLiteral("%utc")),
              QStringLiteral("U1"));

    // Copies: a standard node's copy is ordinary; sheets are copied, never shared.
    for (auto [std, copiedStd] : {std::pair{1, 0}, {2, 2}}) {
        obj->TrStd = qint16(std);
        obj->TrSpc = 1;
        // Runs once per pass without clearing the list, so the source ends up with two sheets
        // numbered 70. The last check of this test reads the second one.
        Sheet(*obj, 70, 0x431000);
        auto target = NewTrObj(3);
        CopyTrObjForNew(*obj, *target);
        EXPECT_EQ(target->TrStd, copiedStd);
        // A source with TrStd 1 loses its TrSpc as well, while one with TrStd 2 keeps both values.
        EXPECT_EQ(target->TrSpc, std == 1 ? 0 : 1);
        EXPECT_EQ(target->TrOrder, -1);
        // The copy for a new node drops the sheets; CopyTrObj further down copies them.
        EXPECT_EQ(target->LsList->Count(), 0);
        // A different object with the same text: changing the copy's document leaves the source as
        // it was.
        EXPECT_NE(target->TrXml.get(), obj->TrXml.get());
        EXPECT_EQ(target->TrXml->GetTagText(), obj->TrXml->GetTagText());
    }
    obj->TrTotal = 1;
    auto full = CopyTrObj(*obj);
    EXPECT_EQ(full->TrTotal, 0);
    ASSERT_EQ(full->LsList->Count(), obj->LsList->Count());
    EXPECT_NE((*full->LsList)[0], (*obj->LsList)[0]);
    EXPECT_EQ((*full->LsList)[0]->LsNo, 70);
    obj.reset(); // the copy's entries outlive the source
    EXPECT_EQ((*full->LsList)[1]->LsTyp, 0x431000);
}

// Needs no database, so it is a plain TEST. Its suite name differs from the fixture's because
// googletest does not allow TEST and fixture tests to share one suite.
TEST(TreeMarks, CopyModelTakesTheChildrenInOrder)
{
    TestTree tree;
    TDesignNode *n = tree.Add(nullptr, Record(1, 3));
    tree.Add(n, Record(2, 4));
    tree.Add(n, Record(3, 4));
    // The list already holds one entry; the children are appended behind it and start at index 1.
    std::vector<const TTrObj *> list{nullptr};
    TCopyMdl::FillChildren(list, tree, n);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->TrNo, 2);
    EXPECT_EQ(list[2]->TrNo, 3);
}

ZQ_DB_TEST_SUITE(TreeMarksTest);

} // namespace
