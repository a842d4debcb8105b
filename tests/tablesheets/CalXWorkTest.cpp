// A standard table's rows read from the work tables and written back.
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "tablesheets/CalXWork.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Each test starts from one level 4 node, number 3, with two sheets under it: sheet 5 holds rows
// 10 and 11, sheet 6 holds row 20. Sheet 6 is there to show that work on sheet 5 leaves other
// sheets alone. The Mem buffers stand for the editor's copy and reach the tables only through
// LoadFromWork and SaveToWork.
class CalXWork : public zqtest::DbTest
{
protected:
    std::unique_ptr<TTblTRW> tree;
    std::unique_ptr<TTblSLW> sheets;
    std::unique_ptr<TTblCLW> calc;
    TMemTRW treeRows;
    TMemSLW sheetRows;
    TMemCLW calcRows;

    void SetUp() override
    {
        DbTest::SetUp();
        tree = zqtest::MakeWorkTable<TTblTRW>(Db());
        sheets = zqtest::MakeWorkTable<TTblSLW>(Db());
        calc = zqtest::MakeWorkTable<TTblCLW>(Db());
        tree->Append();
        tree->SetInteger(trwTREENO, 3);
        tree->SetSmallint(trwTREELEVEL, 4);
        // Parent 1 is not stored here; the test that needs its name appends it.
        tree->SetInteger(trwPARENTNO, 1);
        tree->SetInteger(trwTREEORDER, 0);
        tree->SetInteger(trwRENKEICODE, 0);
        tree->SetInteger(trwDELCOUNT, 0);
        tree->SetString(trwMSYONAME, QStringLiteral("盛土工"));
        tree->Post();
        for (const qint32 no : {5, 6}) {
            sheets->Append();
            sheets->SetInteger(slwSUMLISTNO, no);
            sheets->SetSmallint(slwCONNECTFLAG, 0);
            sheets->SetInteger(slwTREENO, 3);
            sheets->SetInteger(slwSUMLISTORDER, no);
            sheets->SetInteger(slwRENKEICODE, 0);
            sheets->SetInteger(slwDELCOUNT, 0);
            sheets->SetString(slwLISTNAME, QStringLiteral("平均断面体積計算表"));
            sheets->Post();
        }
        AddRow(10, 5, 0, QStringLiteral("No.0"));
        AddRow(11, 5, 1, QStringLiteral("No.1"));
        AddRow(20, 6, 0, QStringLiteral("他"));
    }
    void TearDown() override
    {
        // The tables are closed before the base class tears down the database they work on. The
        // list names its element type because the three pointers have different table types.
        for (TMyTbl *t : std::initializer_list<TMyTbl *>{tree.get(), sheets.get(), calc.get()})
            t->Close();
        DbTest::TearDown();
    }
    // Keys are given explicitly, so 20 is the highest one stored and a key made later can be told
    // apart by being larger.
    void AddRow(qint32 no, qint32 sheet, qint32 order, const QString &station)
    {
        calc->Append();
        calc->SetInteger(clwCALCLISTNO, no);
        calc->SetInteger(clwSUMLISTNO, sheet);
        calc->SetInteger(clwCALCLISTORDER, order);
        calc->SetInteger(clwRENKEICODE, 0);
        calc->SetInteger(clwDELCOUNT, 0);
        calc->SetString(clwCALCLISTSOKUTEN, station);
        calc->Post();
    }
    TCalXWorkTables Tables() { return {*tree, *sheets, *calc}; }
    TCalXBuffers Buffers() { return {&treeRows, &sheetRows, &calcRows}; }
    // The stations of the stored rows of Sheet by key, "no:station".
    QStringList Stored(qint32 sheet)
    {
        QStringList out;
        // Loading and saving may leave a range or another index selected on this shared table.
        // Without the reset the scan could miss rows or return them in another order than by key.
        calc->CancelRange();
        calc->SelectIndex(0);
        for (calc->First(); !calc->Eof(); calc->Next()) {
            calc->ReadRecord();
            if (calc->GetInteger(clwSUMLISTNO) == sheet)
                out << QStringLiteral("%1:%2")
                           .arg(calc->GetInteger(clwCALCLISTNO))
                           .arg(calc->GetString(clwCALCLISTSOKUTEN));
        }
        return out;
    }
};

// The parent's name comes from the tree table, while the node's level is read from the buffer.
// Lowering the level to 3 in the buffer alone therefore switches the label to the node's own name,
// and an empty buffer gives an empty label.
TEST_P(CalXWork, KindLabelShowsTheParentOfALevelFourNode)
{
    tree->Append();
    tree->SetInteger(trwTREENO, 1);
    tree->SetSmallint(trwTREELEVEL, 3);
    tree->SetInteger(trwPARENTNO, 0);
    tree->SetInteger(trwTREEORDER, 0);
    tree->SetInteger(trwRENKEICODE, 0);
    tree->SetInteger(trwDELCOUNT, 0);
    tree->SetString(trwMSYONAME, QStringLiteral("土工"));
    tree->Post();
    ASSERT_TRUE(LoadFromWork(Tables(), 5, Buffers()));
    EXPECT_EQ(KindLabelName(*tree, treeRows), u"土工");
    treeRows.SetRow(0);
    treeRows.SetSmallint(trwTREELEVEL, 3);
    EXPECT_EQ(KindLabelName(*tree, treeRows), u"盛土工");
    TMemTRW none;
    EXPECT_TRUE(KindLabelName(*tree, none).isEmpty());
}

// Row 10 is marked deleted, row 11 gets a new station and a third row is added without a key. One
// SaveToWork call has to tell the three apart by the delete mark and the key.
TEST_P(CalXWork, RowsAreUpdatedInsertedAndDeletedInOneSave)
{
    ASSERT_TRUE(LoadFromWork(Tables(), 5, Buffers()));
    ASSERT_EQ(calcRows.Count(), 2);
    ASSERT_EQ(treeRows.Count(), 1);
    EXPECT_EQ(treeRows.GetString(trwMSYONAME), u"盛土工");
    calcRows.SetRow(0);
    calcRows.SetInteger(clwDELCOUNT, 1);
    calcRows.SetRow(1);
    calcRows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("No.1+5"));
    calcRows.AddRow();
    calcRows.SetInteger(clwSUMLISTNO, 5);
    calcRows.SetInteger(clwCALCLISTORDER, 2);
    calcRows.SetInteger(clwRENKEICODE, 0);
    calcRows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("No.2"));
    sheetRows.SetString(slwLISTNAME, QStringLiteral("土工"));
    SaveToWork(Db(), Tables(), Buffers());

    // The save writes the new key back into the buffer, whose current row is still the added one.
    // The key must exceed 20, the highest in the whole table, though that row belongs to sheet 6.
    const qint32 fresh = calcRows.GetInteger(clwCALCLISTNO);
    EXPECT_GT(fresh, 20);
    EXPECT_EQ(Stored(5),
              QStringList({QStringLiteral("11:No.1+5"), QStringLiteral("%1:No.2").arg(fresh)}));
    EXPECT_EQ(Stored(6), QStringList({QStringLiteral("20:他")}));
    // Reloading shows that the sheet's new name was stored as well, and that the deleted row no
    // longer comes back.
    ASSERT_TRUE(LoadFromWork(Tables(), 5, Buffers()));
    EXPECT_EQ(sheetRows.GetString(slwLISTNAME), u"土工");
    EXPECT_EQ(calcRows.Count(), 2);
}

TEST_P(CalXWork, MissingSheetLoadsNothing)
{
    // A leftover row is put in first, so the counts of 0 below prove that a failed load empties
    // the buffers and does not just leave them as they were.
    calcRows.AddRow();
    EXPECT_FALSE(LoadFromWork(Tables(), 9, Buffers()));
    EXPECT_EQ(calcRows.Count(), 0);
    EXPECT_EQ(sheetRows.Count(), 0);
}

// TEST_P bodies run only once their suite is instantiated, so this line has to stay after the
// fixture for the tests above to run at all.
ZQ_DB_TEST_SUITE(CalXWork);

} // namespace
