// User names and material codes of a work, and the names-code sequence numbers of its tree.
#include "ControllerFixture.h"

#include "database/DesignTables.h"
#include "foundation/SharedTexts.h"

using namespace zq;
using namespace zqtest;

namespace {

// Checks how user codes and sequence numbers are handed out within a work. Each test starts a work
// through StartCodedWork, seeds tree or material rows by writing straight to the tables, calls the
// controller, and reads the stored counters or sequence numbers back. The helpers find their rows
// by the controller's current work number, so StartCodedWork has to run before the others.
// ResetWork lets one test go through several starting states without a new login.
class UserCodesTest : public DbZQTest
{
protected:
    // A logged-in controller with a work whose attribute record has the given system class and
    // counters KOJISPNO, KOJISPL4NO, KOJISPL5NO.
    void StartCodedWork(TDbZQ &db, int systemKubn, qint32 spNo, qint32 l4No, qint32 l5No)
    {
        SetVersion(kDbVersionText);
        ASSERT_NO_FATAL_FAILURE(StartWork(db, QStringLiteral("C1")));
        ResetWork(db, systemKubn, spNo, l4No, l5No);
    }
    // Empties the work's tree and gives it a new attribute record.
    void ResetWork(TDbZQ &db, int systemKubn, qint32 spNo, qint32 l4No, qint32 l5No)
    {
        TTblTRW tree(&Db());
        tree.DeclareWork(db.WorkId());
        tree.Open();
        // There is no Next in this loop: it relies on Delete leaving the cursor on the following
        // row, and a Next on top of that would skip rows.
        for (tree.First(); !tree.Eof();)
            tree.Delete();
        TTblATW atw(&Db());
        atw.DeclareWork(db.WorkId());
        atw.Open();
        for (atw.First(); !atw.Eof();)
            atw.Delete();
        atw.Append();
        atw.SetString(atwKojiCode, QStringLiteral("C1"));
        atw.SetSmallint(atwSystemKubn, qint16(systemKubn));
        atw.SetInteger(atwKojiSpNo, spNo);
        atw.SetInteger(atwKojiSpL4No, l4No);
        atw.SetInteger(atwKojiSpL5No, l5No);
        atw.Post();
    }
    // Opens the table anew on each call, so it reads what the controller has stored by then. It
    // takes the work's first attribute record, and ResetWork leaves exactly one.
    qint32 Counter(TDbZQ &db, int field)
    {
        TTblATW atw(&Db());
        atw.DeclareWork(db.WorkId());
        atw.Open();
        atw.First();
        atw.ReadRecord();
        return atw.GetInteger(field);
    }
    struct TreeRow
    {
        qint32 no, level, parent, order;
        const char *code, *seq;
        int del = 0;
        int standard = 0, special = 0;
    };
    void AddTreeRows(TDbZQ &db, std::initializer_list<TreeRow> rows)
    {
        TTblTRW tree(&Db());
        tree.DeclareWork(db.WorkId());
        tree.Open();
        TMyTransaction tx(Db());
        for (const TreeRow &r : rows) {
            tree.Append();
            tree.SetInteger(trwTREENO, r.no);
            tree.SetSmallint(trwTREELEVEL, qint16(r.level));
            tree.SetInteger(trwPARENTNO, r.parent);
            tree.SetInteger(trwTREEORDER, r.order);
            tree.SetInteger(trwRENKEICODE, 0);
            tree.SetInteger(trwDELCOUNT, r.del);
            tree.SetString(trwMSYOCODE, QString::fromUtf8(r.code));
            tree.SetString(trwMSYOCODESEQ, QString::fromLatin1(r.seq));
            tree.SetFlag(14, r.standard);
            tree.SetFlag(19, r.special);
            tree.Post();
        }
        tx.Commit();
    }
    void AddMaterialCode(TDbZQ &db, const QString &code)
    {
        TTblTLW rows(&Db());
        rows.DeclareWork(db.WorkId());
        rows.Open();
        const qint32 no = rows.NewIntegerKey(tlwTANSLISTNO);
        rows.Append();
        rows.SetInteger(tlwTANSLISTNO, no);
        for (int f : {tlwTANSLISTLEVEL, tlwPARENTNO, tlwTANSLISTORDER, tlwSUMLISTNO, tlwRENKEICODE})
            rows.SetInteger(f, 0);
        rows.SetString(tlwZAIRCODE, code);
        rows.Post();
    }
    // MSYOCODESEQ by tree number.
    QMap<qint32, QString> Sequences(TDbZQ &db)
    {
        QMap<qint32, QString> out;
        TTblTRW tree(&Db());
        tree.DeclareWork(db.WorkId());
        tree.Open();
        for (tree.First(); !tree.Eof(); tree.Next()) {
            tree.ReadRecord();
            out[tree.GetInteger(trwTREENO)] = tree.GetString(trwMSYOCODESEQ);
        }
        return out;
    }
};

// The next number is one above the larger of the counter and the highest code of the same form in
// the tree. With counter 7 and Y290012 in the tree it is 13; with counter 20 and OPK00004 it is
// 21. In system class 1, levels 2 and 3 count in KOJISPNO and level 4 in KOJISPL4NO; the class 201
// cases count in KOJISPL4NO even at level 2.
TEST_P(UserCodesTest, NamesCodesRiseAboveTheCounterAndTheTreesHighestCode)
{
    struct Case
    {
        const char *title;
        int systemKubn, level;
        qint32 spNo, l4No;
        const char *inTree; // one code already in the tree, or ""
        // Without storing, the returned code is still Y290013, but the counter ends at 12, the
        // tree's highest number, instead of 13.
        bool store;
        const char *code;
        qint32 spNoAfter, l4NoAfter;
    } cases[] = {
        {"municipal, tree above counter", 201, 2, 0, 7, "Y290012", true, "Y290013", 0, 13},
        {"municipal, not stored keeps the raised counter", 201, 2, 0, 7, "Y290012", false,
         "Y290013", 0, 12},
        {"deep level, nothing yet", 1, 4, 5, 0, "", true, "OPM00001", 5, 1},
        {"levels 1-3, counter above tree", 1, 3, 20, 0, "OPK00004", true, "OPK00021", 21, 0},
        {"other form in tree ignored", 1, 2, 0, 0, "OPM00050", true, "OPK00001", 1, 0},
    };
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartCodedWork(db, 1, 0, 0, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ResetWork(db, c.systemKubn, c.spNo, c.l4No, 0);
        if (*c.inTree)
            AddTreeRows(db, {{1, c.level, 0, 0, c.inTree, ""}});
        QString code;
        EXPECT_TRUE(db.NewMsyoCode(db.WorkId(), code, c.level, c.store));
        EXPECT_EQ(code, QString::fromLatin1(c.code));
        EXPECT_EQ(Counter(db, atwKojiSpNo), c.spNoAfter);
        EXPECT_EQ(Counter(db, atwKojiSpL4No), c.l4NoAfter);
    }
}

// The stored material code 00009 outranks counter 3, so the first new number is 10. The next call
// gives 11 although the test adds no material row for 10, because the counter has moved on.
TEST_P(UserCodesTest, MaterialCodesReplaceOnlyEmptyOrSpecialCodes)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartCodedWork(db, 1, 0, 0, 3));
    AddMaterialCode(db, SpecialItemCodePrefix + QStringLiteral("00009"));
    // An ordinary code is kept and uses up no number, so the counter still reads 3.
    QString code = QStringLiteral("ABC123");
    EXPECT_FALSE(db.NewZairCode(db.WorkId(), code, true));
    EXPECT_EQ(code, QStringLiteral("ABC123"));
    EXPECT_EQ(Counter(db, atwKojiSpL5No), 3);

    code.clear();
    EXPECT_FALSE(db.NewZairCode(db.WorkId(), code, true)); // replaced, but was not special
    EXPECT_EQ(code, SpecialItemCodePrefix + QStringLiteral("00010"));
    code = QStringLiteral("OPX");
    EXPECT_TRUE(db.NewZairCode(db.WorkId(), code, true));
    EXPECT_EQ(code, SpecialItemCodePrefix + QStringLiteral("00011"));
    EXPECT_EQ(Counter(db, atwKojiSpL5No), 11);
}

// By parent and order the tree runs 1, 3, 2, 4, 5, 6, 7, 8, 9. Within code 1234, row 3 keeps 001,
// row 2 gives up its duplicate for 002, and row 4 gets 003. Row 5 gets 001 because row 6 already
// holds 002. Row 9 keeps 005, so a group need not start at 001.
TEST_P(UserCodesTest, SequenceNumbersAreUniquePerNamesCodeInTreeOrder)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartCodedWork(db, 1, 0, 0, 0));
    AddTreeRows(db, {
                        {1, 1, 0, 0, "A1", ""},
                        {2, 2, 1, 1, "1234", "001"}, // later in tree order than 3
                        {3, 2, 1, 0, "1234", "001"}, // first holder of 001 in tree order
                        {4, 2, 1, 2, "1234", ""},
                        {5, 2, 1, 3, "ｂ7", "xx"},    // half-width upper: joins B7; bad number
                        {6, 2, 1, 4, "B7", "002"},    // valid and unique: not written
                        {7, 2, 1, 5, "OPK00001", ""}, // user codes are left alone
                        {8, 2, 1, 6, "1234", "", 9},  // deleted rows are not numbered
                        {9, 1, 0, 1, "C9", "005"},
                    });
    // The result is false for this run, which replaces the duplicate in row 2 and the bad number
    // in row 5. The repeat below changes nothing and returns true.
    EXPECT_FALSE(db.RenumberMsyoCodeSeq());
    const QMap<qint32, QString> seq = Sequences(db);
    EXPECT_EQ(seq[1], QStringLiteral("001"));
    EXPECT_EQ(seq[3], QStringLiteral("001"));
    EXPECT_EQ(seq[2], QStringLiteral("002"));
    EXPECT_EQ(seq[4], QStringLiteral("003"));
    EXPECT_EQ(seq[5], QStringLiteral("001"));
    EXPECT_EQ(seq[6], QStringLiteral("002"));
    EXPECT_EQ(seq[7], QString());
    EXPECT_EQ(seq[8], QString());
    EXPECT_EQ(seq[9], QStringLiteral("005"));
    // Numbers that are valid and unique stay: a second run loses nothing.
    EXPECT_TRUE(db.RenumberMsyoCodeSeq());
    EXPECT_EQ(Sequences(db), seq);
}

// Numbers have three digits, so 999 is the last one. Row 1000 stays blank and the call returns
// false, yet the rows before it are still numbered.
TEST_P(UserCodesTest, ThousandthItemOfOneCodeGetsNoNumber)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartCodedWork(db, 1, 0, 0, 0));
    {
        TTblTRW tree(&Db());
        tree.DeclareWork(db.WorkId());
        tree.Open();
        TMyTransaction tx(Db());
        // TREEORDER follows the row number, so row 1000 comes last and is the one left over.
        // MSYOCODESEQ is not set, so the rows start without a number.
        for (int i = 1; i <= 1000; ++i) {
            tree.Append();
            tree.SetInteger(trwTREENO, i);
            tree.SetSmallint(trwTREELEVEL, 1);
            tree.SetInteger(trwTREEORDER, i);
            tree.SetInteger(trwPARENTNO, 0);
            tree.SetInteger(trwRENKEICODE, 0);
            tree.SetInteger(trwDELCOUNT, 0);
            tree.SetString(trwMSYOCODE, QStringLiteral("X"));
            tree.Post();
        }
        tx.Commit();
    }
    EXPECT_FALSE(db.RenumberMsyoCodeSeq());
    const QMap<qint32, QString> seq = Sequences(db);
    EXPECT_EQ(seq[1], QStringLiteral("001"));
    EXPECT_EQ(seq[999], QStringLiteral("999"));
    EXPECT_EQ(seq[1000], QString());
}

} // namespace
ZQ_DB_TEST_SUITE(UserCodesTest);
