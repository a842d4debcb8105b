// Node and sheet records of a work: deleting nodes with their sheets and item rows, and a
// sheet's incomplete mark from an editor's rows.
#include "ControllerFixture.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>

using namespace zq;
using namespace zqtest;

namespace {

// Checks what the controller does to a work's node, sheet and calculation rows when items are
// deleted, moved or pasted, and how it derives incomplete and print marks. The first test needs no
// database: it fills in-memory row buffers and passes them to a static function. The others start
// a work, seed rows through fixture helpers and call the controller. Where rows may vanish or
// change hands, they compare a whole column keyed by record number, so a lost or extra row fails
// as well as a wrong value. Several share the tree of BuildItem, in which row 2 of item 6 shows
// whether work on item 5 reaches too far.
TEST(WorkRecords, SheetIncompleteMarkFollowsItsRowsAndKind)
{
    // Calculation rows: 'r' a row, 'b' a page break, 'x' a row with an error mark, 'd' a deleted
    // row, 'f' a free-form row. Unit-quantity rows: 'u' a picked row, 'o' one not picked, 'g' the
    // figure row marked incomplete.
    struct C
    {
        int kind;
        const char *calc;
        const char *units;
        int forced;
        bool incomplete;
    } cases[] = {
        {0x451000, "rrrbr", "", 0, false}, // rows after the last break do not count: 3
        {0x451000, "rrrbrb", "", 0, true}, // the shortest run is 1
        {0x441000, "b", "", 0, true},      {0x441000, "rdr", "", 0, false},
        {0x4A1000, "", "", 0, true},       {0x4A1000, "", "u", 0, false},
        {0x4A1000, "", "o", 0, true},      {0x4A1000, "", "gu", 0, true},
        {0x471000, "b", "", 0, true},      {0x471000, "rb", "", 0, false},
        {0x431000, "d", "", 0, true},      {0x431000, "r", "", 0, false},
        {0x431000, "f", "", 0, true},      {0x431000, "rx", "", 0, true},
        {0x431000, "r", "", 1, true}, // forced incomplete
        {0x4F1000, "", "", 0, false},      {0x433000, "", "", 0, false},
        {0x434000, "", "", 0, true},       {0x115000, "", "", 0, false},
    };
    for (const C &c : cases) {
        TMemSLW sheet;
        sheet.AddRow();
        sheet.SetString(slwSUMLISTKUBN, SheetKindCode(c.kind));
        sheet.SetFlag(4, c.incomplete ? 0 : 1); // the stored mark is the opposite
        sheet.SetFlag(21, c.forced);
        TMemCLW calc;
        for (const char *p = c.calc; *p; ++p) {
            calc.AddRow();
            calc.SetInteger(clwDELCOUNT, *p == 'd' ? 4 : 0);
            // A free-form row differs from a plain one just in its kind, 0x4F1000. As the sole row
            // of a 0x431000 sheet it does not count, so that sheet is incomplete.
            calc.SetString(clwCALCLISTKUBN, SheetKindCode(*p == 'f' ? 0x4F1000 : c.kind));
            calc.SetFlag(15, *p == 'b' ? 1 : 0);
            calc.SetFlag(10, *p == 'x' ? 1 : 0);
        }
        TMemTLW units;
        for (const char *p = c.units; *p; ++p) {
            units.AddRow();
            units.SetInteger(tlwDELCOUNT, 0);
            // The figure row has order 0 and the others their position plus 1, so "gu" gives
            // orders 0 and 2. There the incomplete mark of the figure row outweighs the picked
            // row.
            units.SetInteger(tlwTANSLISTORDER, *p == 'g' ? 0 : int(p - c.units) + 1);
            units.SetSmallint(tlwSENTAKUSIGN, *p == 'o' ? 0 : 1);
            units.SetFlag(4, *p == 'g' ? 1 : 0);
        }
        TLsObj entry;
        // In the list entry 5 stands for incomplete and 1 for complete. It also starts at the
        // opposite value, so an update that reached the sheet alone would fail.
        entry.LsMrk = c.incomplete ? 1 : 5;
        TDbZQ::UpdateListBlank(entry, sheet, units, calc);
        EXPECT_EQ(sheet.GetFlag(4), c.incomplete ? 1 : 0)
            << std::hex << c.kind << " " << c.calc << " " << c.units;
        EXPECT_EQ(entry.LsMrk, c.incomplete ? 5 : 1)
            << std::hex << c.kind << " " << c.calc << " " << c.units;
    }
}

class WorkRecordsTest : public WorkTest
{
protected:
    // Quantity node 10 with a general calculation sheet 100; item 5 below it without list class
    // has rows 1 and 3 there and a sheet 200 of its own; row 2 belongs to item 6.
    void BuildItem(TDbZQ &db)
    {
        AddTreeRow(db, 10, 3, 0);
        AddTreeRow(db, 5, 4, 10);
        AddSheet(db, 100, 10, 0x431000);
        AddSheet(db, 200, 5, 0x4A1000);
        // The last argument is the item a row belongs to. It ties rows 1 and 3 to item 5 although
        // their sheet belongs to node 10.
        AddCalcRow(db, 1, 100, 5);
        AddCalcRow(db, 2, 100, 6);
        AddCalcRow(db, 3, 100, 5);
    }

    // Runs both ways of deleting on the same data. Without purge, item 5, sheet 200 and
    // calculation rows 1 and 3 stay in their tables with DELCOUNT 9, the count passed in; with
    // purge the same records are gone. Node 10, sheet 100 and row 2 are untouched either way.
    void DeleteItem(bool purge)
    {
        TDbZQ db;
        ASSERT_NO_FATAL_FAILURE(Start(db, purge ? QStringLiteral("P") : QStringLiteral("M")));
        BuildItem(db);
        TTrObj item;
        item.TrNo = 5;
        item.TrLvl = 4;
        item.TrPNo = 10;
        db.MarkNodeDeleted(item, true, false, 9, purge);
        if (purge) {
            EXPECT_EQ((ColumnOf<TTblTRW>(db, trwTREENO, trwDELCOUNT)),
                      (QMap<qint32, qint32>{{10, 0}}));
            EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT)),
                      (QMap<qint32, qint32>{{100, 0}}));
            EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT)),
                      (QMap<qint32, qint32>{{2, 0}}));
        } else {
            EXPECT_EQ((ColumnOf<TTblTRW>(db, trwTREENO, trwDELCOUNT)),
                      (QMap<qint32, qint32>{{5, 9}, {10, 0}}));
            EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT)),
                      (QMap<qint32, qint32>{{100, 0}, {200, 9}}));
            EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT)),
                      (QMap<qint32, qint32>{{1, 9}, {2, 0}, {3, 9}}));
            auto tree = WorkTable<TTblTRW>(db);
            ASSERT_TRUE(tree->FindKey({5}));
            tree->ReadRecord();
            EXPECT_EQ(tree->GetFlag(5), 1);
            EXPECT_EQ(tree->GetFlag(6), 0);
        }
    }
};

TEST_P(WorkRecordsTest, DeletedItemTakesItsSheetsAndItsRowsInTheParentsSheets)
{
    DeleteItem(false);
}

TEST_P(WorkRecordsTest, PurgedItemIsGoneWithItsSheetsAndItsRowsInTheParentsSheets)
{
    DeleteItem(true);
}

// When item 5 goes to a level 2 node, its rows in sheet 100 are parked with DELCOUNT -8888, a
// value distinct from a deletion count such as 9. The move back returns rows 1 and 3 to 0, and row
// 2 of item 6 stays at 0 throughout.
TEST_P(WorkRecordsTest, MovedItemTakesItsRowsToTheNewQuantityNode)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("R")));
    BuildItem(db);
    TTrObj oldParent, item, other;
    oldParent.TrNo = 10, oldParent.TrLvl = 3, oldParent.TrGrp = 0x30000;
    item.TrNo = 5, item.TrLvl = 4;
    other.TrNo = 11, other.TrLvl = 2; // not a quantity node: the rows wait
    db.RelinkMovedItem(oldParent, item, other);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT)),
              (QMap<qint32, qint32>{{1, -8888}, {2, 0}, {3, -8888}}));
    // Moving back brings them to life again.
    db.RelinkMovedItem(other, item, oldParent);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT)),
              (QMap<qint32, qint32>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST_P(WorkRecordsTest, DeletedSheetIsGoneWithItsRowsAndTheDesignChanged)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("D")));
    BuildItem(db);
    // Cleared after the seeding, so that a true below can come from DeleteList alone.
    db.Modified = false;
    TLsObj sheet;
    sheet.LsNo = 100;
    db.DeleteList(sheet);
    EXPECT_TRUE(db.Modified);
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT)), (QMap<qint32, qint32>{{200, 0}}));
    // Sheet 100 held all three rows, so the table ends up empty. Row 2 of item 6 goes too, because
    // here a sheet is deleted and not an item.
    EXPECT_TRUE((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT)).isEmpty());
}

// After the leading 01020300 the item number steps from 99 to 100, and with the trailing 00 that
// makes 0102030010000, thirteen characters. Cut to twelve it is 010203001000: the length is kept
// and the last zero dropped.
TEST_P(WorkRecordsTest, ClassificationAfter99CarriesAHundredCutToTwelveCharacters)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("H")));
    AddTreeRow(db, 10, 3, 0);
    AddTreeRow(db, 5, 4, 10);
    for (const auto &[no, code] : {std::pair{10, "010203000000"}, std::pair{5, "010203009900"}}) {
        auto tree = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(tree->FindKey({no}));
        tree->ReadRecord();
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blwebestima")}),
                        QString::fromLatin1(code), QStringLiteral("%seki_kou_bunrui"));
        tree->Edit();
        tree->SetString(trwTREESANSIKI, doc.GetTagText());
        tree->Post();
    }
    TTrObj parent;
    parent.TrNo = 10, parent.TrLvl = 3;
    TTrObj node;
    node.TrNo = 5, node.TrLvl = 4;
    db.CopyTreeNodeRecord(node, &parent, true, true);
    auto tree = WorkTable<TTblTRW>(db);
    ASSERT_TRUE(tree->FindKey({node.TrNo}));
    tree->ReadRecord();
    TXMLTag doc;
    doc.SetTagText(tree->GetString(trwTREESANSIKI));
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blwebestima")}),
                             QStringLiteral("%seki_kou_bunrui")),
              QStringLiteral("010203001000"));
}

// The copy gets a sheet of its own, 201, but no new calculation rows: rows 1 and 3 in the parent's
// sheet switch from item 5 to item 11. The classification steps from 010203000400 to 010203000500.
TEST_P(WorkRecordsTest, PastedItemGetsItsSheetsItsParentsRowsAndTheNextClassification)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("C")));
    BuildItem(db);
    const auto setCode = [&](qint32 no, const QString &code) {
        auto tree = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(tree->FindKey({no}));
        tree->ReadRecord();
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blwebestima")}), code,
                        QStringLiteral("%seki_kou_bunrui"));
        tree->Edit();
        tree->SetString(trwTREESANSIKI, doc.GetTagText());
        tree->Post();
    };
    setCode(10, QStringLiteral("010203000000"));
    setCode(5, QStringLiteral("010203000400"));
    TTrObj parent;
    parent.TrNo = 10, parent.TrLvl = 3, parent.TrGrp = 0x30000;
    TTrObj node;
    node.TrNo = 5, node.TrLvl = 4, node.TrNam = QStringLiteral("写し");
    // The node brings its own XML with K9 as %seki_no. The stored copy must have that value blank,
    // and must have %seki_taikeck at 9 although it is not set here.
    node.TrXml = std::make_unique<TXMLTag>();
    node.TrXml->WriteString(
        node.TrXml->ForceNode(node.TrXml->ForceRoot(), {QStringLiteral("%blwebestima")}),
        QStringLiteral("K9"), QStringLiteral("%seki_no"));
    db.CopyTreeNodeRecord(node, &parent, false, false);
    // The node went in with its source's number, 5, and comes out with the copy's, one above the
    // tree's highest, 10. The new sheet likewise follows 200 as 201.
    EXPECT_EQ(node.TrNo, 11);
    EXPECT_EQ(node.TrPNo, 10);
    ASSERT_TRUE(node.LsList && node.LsList->Count() == 1);
    EXPECT_EQ((*node.LsList)[0]->LsNo, 201);
    EXPECT_EQ((*node.LsList)[0]->LsTyp, 0x4A1000);

    auto tree = WorkTable<TTblTRW>(db);
    ASSERT_TRUE(tree->FindKey({11}));
    tree->ReadRecord();
    EXPECT_EQ(tree->GetInteger(trwPARENTNO), 10);
    EXPECT_EQ(tree->GetString(trwMSYONAME), QStringLiteral("写し"));
    TXMLTag doc;
    doc.SetTagText(tree->GetString(trwTREESANSIKI));
    TXMLNode *estima = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blwebestima")});
    EXPECT_EQ(doc.ReadString(estima, QStringLiteral("%seki_kou_bunrui")),
              QStringLiteral("010203000500"));
    EXPECT_EQ(doc.ReadString(estima, QStringLiteral("%seki_no")), QString());
    EXPECT_EQ(doc.ReadString(estima, QStringLiteral("%seki_taikeck")), QStringLiteral("9"));
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwTREENO)),
              (QMap<qint32, qint32>{{100, 10}, {200, 5}, {201, 11}}));
    // The parent's rows of the item follow the new number.
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwCALCLISTORDER)),
              (QMap<qint32, qint32>{{1, 11}, {2, 6}, {3, 11}}));
}

TEST_P(WorkRecordsTest, DefaultPrintMarksFollowThePatternAndTheItemsBelow)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("P")));
    AddTreeRow(db, 10, 3, 0);
    AddTreeRow(db, 5, 4, 10);
    AddTreeRow(db, 20, 3, 0); // no items below
    const TZQRegistry saved = GlobalSettings;
    // The settings are global, so a changed value would leak into later tests. The guard puts them
    // back on every return, including an early one from a failed ASSERT.
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    GlobalSettings.Print_HHT_02 = 1;
    GlobalSettings.Print_SG0_02 = 2;
    GlobalSettings.Print_AK0_02 = 0;
    TTrObj node10, node20;
    node10.TrNo = 10, node10.TrLvl = 3;
    node20.TrNo = 20, node20.TrLvl = 3;
    // Node 20 has nothing below it, while node 10 has item 5 with flag 8 clear. That difference
    // alone turns the mark from 1 to 0 for 0x330000 with two sheets and for 0x223000.
    struct C
    {
        int kind, pattern, calcSheets;
        const TTrObj *node;
        int mark;
    } cases[] = {
        {0x111000, 2, 0, &node10, 0}, // not printed in pattern 2
        {0x111000, 1, 0, &node10, 1},
        {0x111000, 0, 0, &node10, 1}, // no pattern: printed
        {0x330000, 2, 1, &node20, 0}, // printed only with two general calculation sheets
        {0x330000, 2, 2, &node20, 1},
        {0x330000, 2, 2, &node10, 0}, // its only item does not count in the summaries
        {0x223000, 2, 0, &node10, 0},
        {0x223000, 2, 0, &node20, 1},
        {0x555000, 2, 0, &node10, 1}, // any other kind
    };
    for (const C &c : cases)
        EXPECT_EQ(db.DefaultPrintMark(c.kind, c.pattern, c.calcSheets, *c.node), c.mark)
            << std::hex << c.kind << " pattern " << c.pattern << " node " << c.node->TrNo;
    {
        auto tree = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(tree->FindKey({5}));
        tree->ReadRecord();
        tree->Edit();
        // With flag 8 set, item 5 counts in the summaries, so the same call that gave 0 in the
        // table now gives 1.
        tree->SetFlag(8, 1);
        tree->Post();
    }
    EXPECT_EQ(db.DefaultPrintMark(0x330000, 2, 2, node10), 1);
}

} // namespace
// GoogleTest runs TEST_P bodies only for suites instantiated with parameters. The first test is a
// plain TEST and does not depend on this.
ZQ_DB_TEST_SUITE(WorkRecordsTest);
