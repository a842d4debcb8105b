#include "DbTestFixture.h"
#include "TestTables.h"
#include "ZqTest.h"

#include "database/MyQry.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace zq;
using zqtest::TTblTest;

namespace {

class TableTest : public zqtest::DbTest
{
protected:
    // "CODE+SEQNO" of every row from the cursor's position to the end.
    static QString Walk(TTblTest &t)
    {
        QStringList keys;
        for (; !t.Eof(); t.Next())
            keys << t.GetString(TTblTest::fCode) + QString::number(t.GetInteger(TTblTest::fSeq));
        return keys.join(QLatin1Char(' '));
    }
    static QString WalkBack(TTblTest &t)
    {
        QStringList keys;
        for (t.Last(); !t.Bof(); t.Prior())
            keys << t.GetString(TTblTest::fCode) + QString::number(t.GetInteger(TTblTest::fSeq));
        return keys.join(QLatin1Char(' '));
    }
    // Appends 32 gathered rows through Add, the tenth with the key B5 that is taken: the key is
    // raised when the rows go in, and every other row is stored, once.
    void ExpectTakenKeyRaised(TTblTest &t, const std::function<void(const char *, int)> &add)
    {
        bool raised = false;
        try {
            for (int i = 1; i <= 32; ++i)
                add(i == 10 ? "B" : "D", i == 10 ? 5 : i);
            Db().Run(QStringLiteral("SELECT 1"));
        } catch (const EKeyViolation &) {
            raised = true;
        }
        t.Cancel();
        EXPECT_TRUE(raised);
        const TSqlResult d =
            Db().Run(QStringLiteral("SELECT count(*), count(DISTINCT SEQNO) FROM %1 WHERE CODE = ?")
                         .arg(t.TableName()),
                     {QStringLiteral("D")});
        EXPECT_EQ(d.Rows.front().at(0).toInt(), 31);
        EXPECT_EQ(d.Rows.front().at(1).toInt(), 31);
    }
    static void Add(TTblTest &t, const QString &code, int seq, int kind, Extended qty,
                    const QString &name)
    {
        t.Append();
        t.SetString(TTblTest::fCode, code);
        t.SetInteger(TTblTest::fSeq, seq);
        t.SetSmallint(TTblTest::fKind, qint16(kind));
        t.SetFloat(TTblTest::fQty, qty);
        t.SetString(TTblTest::fName, name);
        t.Post();
    }
};

TEST_P(TableTest, CreateFillRangeFindEditDeleteCount)
{
    TTblTest t(&Db());
    EXPECT_LT(t.IndexInDatabase(), 0);
    t.CreateTable();
    EXPECT_GE(t.IndexInDatabase(), 0);
    t.Open();
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_TRUE(t.IsEmpty());

    Add(t, "B", 2, 1, 2.5, "b2");
    Add(t, "A", 1, 2, 1.0, "");
    Add(t, "B", 1, 1, 0.1L + 0.2L, "b1");
    Add(t, "C", 5, 2, -3.25, "c5");
    Add(t, "B", 3, 3, 100, "");
    Add(t, "A", 2, 1, 7, "a2");

    t.First();
    EXPECT_EQ(Walk(t), "A1 A2 B1 B2 B3 C5");
    EXPECT_EQ(WalkBack(t), "C5 B3 B2 B1 A2 A1");
    EXPECT_EQ(t.RecordCount(), 6);

    // Empty texts are empty fields, which come first in an index.
    t.SelectIndex(1);
    t.First();
    EXPECT_EQ(Walk(t), "A2 B1 B2 A1 C5 B3");
    t.SetRange({1, "b"}, {2});
    EXPECT_EQ(Walk(t), "B1 B2 A1 C5");
    t.SetRange({2, ""}, {3});
    EXPECT_EQ(Walk(t), "A1 C5 B3");
    EXPECT_EQ(WalkBack(t), "B3 C5 A1");
    EXPECT_EQ(t.RecordCount(), 3);

    t.SelectIndex(0);
    t.SetRange({"B"}, {"B"});
    EXPECT_EQ(Walk(t), "B1 B2 B3");
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_FALSE(t.FindKey({"A", 1})); // outside the range
    EXPECT_TRUE(t.FindKey({"B", 2}));
    EXPECT_EQ(t.GetFloat(TTblTest::fQty), 2.5L);
    t.CancelRange();

    ASSERT_TRUE(t.FindKey({"B", 1}));
    EXPECT_EQ(t.GetFloat(TTblTest::fQty), Extended(double(0.1L + 0.2L)));
    EXPECT_FALSE(t.FindKey({"Z"}));
    EXPECT_EQ(t.GetString(TTblTest::fName), "b1"); // a failed search leaves the cursor
    ASSERT_TRUE(t.FindKey({"A"}));                 // partial key
    EXPECT_EQ(t.GetInteger(TTblTest::fSeq), 1);
    EXPECT_EQ(t.GetString(TTblTest::fName), "");
    t.Next();
    EXPECT_EQ(t.GetString(TTblTest::fName), "a2"); // the walk goes on from a found row

    // Editing a row, and moving a row by editing its key.
    ASSERT_TRUE(t.FindKey({"A", 2}));
    t.Edit();
    t.SetString(TTblTest::fName, "x");
    t.SetFloat(TTblTest::fQty, 9.5);
    t.Post();
    ASSERT_TRUE(t.FindKey({"A", 2}));
    EXPECT_EQ(t.GetString(TTblTest::fName), "x");
    EXPECT_EQ(t.GetFloat(TTblTest::fQty), 9.5L);
    ASSERT_TRUE(t.FindKey({"A", 1}));
    t.Edit();
    t.SetString(TTblTest::fCode, "D");
    t.Post();
    t.Next();
    EXPECT_TRUE(t.Eof()); // the row followed its key to the end
    t.First();
    EXPECT_EQ(Walk(t), "A2 B1 B2 B3 C5 D1");

    // Deleting moves to the following row, or after the last one to the row before it.
    ASSERT_TRUE(t.FindKey({"B", 2}));
    t.Delete();
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.GetInteger(TTblTest::fSeq), 3);
    ASSERT_TRUE(t.FindKey({"D", 1}));
    t.Delete();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.GetString(TTblTest::fCode), "C");
    t.First();
    EXPECT_EQ(Walk(t), "A2 B1 B3 C5");

    EXPECT_EQ(t.CountRecords(), 4);
    EXPECT_EQ(t.CountRecords(QStringLiteral("KIND = ?"), {1}), 2);
    t.Close();
    // An empty text is stored as one, so a statement bound to "" finds the row.
    EXPECT_EQ(t.CountRecords(QStringLiteral("NAME = ?"), {QString()}), 1);
}

TEST_P(TableTest, WalksPagesAndDeletesWhileWalking)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    {
        TMyTransaction tx(Db());
        // 150 rows share kind 1 with an empty name, so the walk crosses pages inside a run of
        // equal (and empty) index values.
        for (int i = 1; i <= 300; ++i)
            Add(t, i % 2 ? "O" : "E", i, i <= 150 ? 1 : 2, i,
                i <= 150 ? QString() : QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')));
        tx.Commit();
    }
    t.SelectIndex(1);
    t.First();
    int n = 0, last = 0;
    bool ordered = true;
    for (; !t.Eof(); t.Next(), ++n) {
        const int seq = t.GetInteger(TTblTest::fSeq);
        ordered = ordered && seq > last; // ties in the index keep insertion order
        last = seq;
    }
    EXPECT_EQ(n, 300);
    EXPECT_TRUE(ordered);
    int back = 0;
    for (t.Last(); !t.Bof(); t.Prior())
        ++back;
    EXPECT_EQ(back, 300);

    // Delete every row whose number is divisible by 3 while walking the odd codes.
    t.SelectIndex(0);
    t.SetRange({"O"}, {"O"});
    while (!t.Eof()) {
        if (t.GetInteger(TTblTest::fSeq) % 3 == 0)
            t.Delete();
        else
            t.Next();
    }
    EXPECT_EQ(t.RecordCount(), 100);
    t.CancelRange();
    EXPECT_EQ(t.CountRecords(), 250);
}

TEST_P(TableTest, ValuesKeepTheirTypes)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    const QByteArray bytes("\x00\x01\xff zq\x00", 7);
    t.Append();
    t.SetString(TTblTest::fCode, "V");
    t.SetInteger(TTblTest::fSeq, -2147483647 - 1);
    t.SetSmallint(TTblTest::fKind, -32768);
    t.SetFloat(TTblTest::fQty, 1.0L / 3);
    t.SetString(TTblTest::fName, QStringLiteral("掘削工ｶﾞｰﾄﾞ長い名前"));
    t.SetString(TTblTest::fNote, QStringLiteral("一行目\r\n二行目 'quoted' \"x\""));
    t.SetVariant(TTblTest::fData, bytes);
    EXPECT_EQ(t.Fields()[TTblTest::fQty].FloatValue, 1.0L / 3); // the buffer keeps the full value
    t.Post();
    t.Close();
    t.Open();
    EXPECT_EQ(t.GetInteger(TTblTest::fSeq), -2147483647 - 1);
    EXPECT_EQ(t.GetSmallint(TTblTest::fKind), -32768);
    EXPECT_EQ(double(t.GetFloat(TTblTest::fQty)), 1.0 / 3);
    // A text longer than its column is cut at a character boundary (10 CP932 bytes).
    EXPECT_EQ(t.GetString(TTblTest::fName), QStringLiteral("掘削工ｶﾞｰﾄ"));
    EXPECT_EQ(t.GetString(TTblTest::fNote), QStringLiteral("一行目\r\n二行目 'quoted' \"x\""));
    EXPECT_EQ(t.GetVariant(TTblTest::fData).toByteArray(), bytes);
    // A double-byte character (a surrogate pair too) that would pass the tenth byte goes whole.
    for (const auto &[text, kept] : std::initializer_list<std::pair<QString, QString>>{
             {QStringLiteral("ｱ掘削工ｶﾞ長"), QStringLiteral("ｱ掘削工ｶﾞ")},
             {QStringLiteral("ｱ\U00020BB7掘削工長"), QStringLiteral("ｱ\U00020BB7掘削工")},
             {QStringLiteral("掘削工ｶﾞｰﾄ"), QStringLiteral("掘削工ｶﾞｰﾄ")},
             {QStringLiteral("掘削工ｶﾞｰ長"), QStringLiteral("掘削工ｶﾞｰ")}}) {
        t.Edit();
        t.SetString(TTblTest::fName, text);
        EXPECT_EQ(t.GetString(TTblTest::fName), kept) << text.toStdString();
        t.Cancel();
    }

    // A closed table answers from its buffers.
    t.Close();
    EXPECT_EQ(t.GetSmallint(TTblTest::fKind), -32768);
    t.Open();
    t.Edit();
    EXPECT_THROW(t.SetInteger(TTblTest::fKind, 40000), EDatabaseError);
    t.Cancel();
}

TEST_P(TableTest, RefusedWritesChangeNothing)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    Add(t, "A", 1, 1, 1, "a");

    t.Append();
    t.SetString(TTblTest::fCode, "A");
    EXPECT_THROW(t.Post(), EDatabaseError); // SEQNO is required
    t.Cancel();

    {
        // A refused row inside a transaction spoils neither the transaction nor the table.
        TMyTransaction tx(Db());
        EXPECT_THROW(Add(t, "A", 1, 2, 2, "dup"), EKeyViolation);
        t.Cancel();
        Add(t, "A", 2, 2, 2, "b");
        tx.Commit();
    }
    t.First();
    EXPECT_EQ(Walk(t), "A1 A2");

    EXPECT_THROW(t.SetString(TTblTest::fName, "x"), EDatabaseError); // not editing
}

// A statement that takes no savepoint of its own (a query) and fails ends the transaction level
// it ran in on both databases: nothing more is stored in it, its commit is refused and rolls it
// back, and the level around it goes on with what it wrote before.
TEST_P(TableTest, AFailedQueryEndsItsTransactionLevelOnBothDatabases)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    {
        TMyTransaction outer(Db());
        Add(t, "A", 1, 0, 0, "before");
        {
            TMyTransaction inner(Db());
            Add(t, "B", 1, 0, 0, "inner");
            EXPECT_THROW(Db().RunPlain(QStringLiteral("SELECT NOSUCHCOLUMN FROM ZQTESTDAT")),
                         EDatabaseError);
            EXPECT_THROW(Add(t, "B", 2, 0, 0, "after the failure"), EDatabaseError);
            t.Cancel();
            EXPECT_THROW(inner.Commit(), EDatabaseError);
        }
        Add(t, "C", 1, 0, 0, "outer again");
        outer.Commit();
    }
    t.First();
    EXPECT_EQ(Walk(t), "A1 C1");
}

TEST_P(TableTest, ReplacingTableKeepsTheOldOneUntilTheNewOneStands)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    Add(t, "A", 1, 1, 1, "a");
    t.Close();

    t.AddIndex(QStringLiteral("BROKEN"), {QStringLiteral("NOSUCHFIELD")}, 0);
    EXPECT_THROW(t.CreateTable(), EDatabaseError);
    EXPECT_GE(t.IndexInDatabase(), 0);
    EXPECT_EQ(t.CountRecords(), 1);

    TTblTest fresh(&Db());
    fresh.CreateTable();
    EXPECT_EQ(fresh.CountRecords(), 0);
    fresh.DeleteTable();
    EXPECT_LT(fresh.IndexInDatabase(), 0);
}

TEST_P(TableTest, KeyGenerators)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    t.SelectIndex(2); // SEQNO
    EXPECT_EQ(t.NewIntegerKey(TTblTest::fSeq), 1);
    for (int k : {1, 2, 3})
        Add(t, "K", k, 0, 0, "");
    EXPECT_EQ(t.NewIntegerKey(TTblTest::fSeq), 4);
    Add(t, "K", 2147483647, 0, 0, "");
    EXPECT_EQ(t.NewIntegerKey(TTblTest::fSeq), 4); // wraps to 1; 1, 2, 3 are taken

    t.SelectIndex(1); // KIND
    Db().Run(QStringLiteral("DELETE FROM ") + t.TableName());
    Add(t, "S", 1, 32767, 0, "");
    Add(t, "S", 2, 2, 0, "");
    EXPECT_EQ(t.NewSmallintKey(TTblTest::fKind), 1);
    Db().Run(QStringLiteral("DELETE FROM ") + t.TableName());
    Db().Run(QStringLiteral(
                 "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 32767) "
                 "INSERT INTO %1 (CODE, SEQNO, KIND) SELECT 'F', n, n FROM s")
                 .arg(t.TableName()));
    try {
        t.NewSmallintKey(TTblTest::fKind);
        ADD_FAILURE() << "a full key space gave a key";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Index is Full");
    }
}

TEST_P(TableTest, ReconnectsAfterTheConnectionWasLost)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    Add(t, "A", 1, 1, 1, "a");
    t.Close();
    BreakConnection();
    t.Open(); // the retry rule reconnects
    EXPECT_EQ(t.GetString(TTblTest::fName), "a");
    EXPECT_TRUE(Db().Connected());
}

// Empty text is stored as text: a key with an empty text part stays unique, and a statement
// bound to "" finds the rows a walk of the table finds (with rows that older versions wrote with
// nothing in place of the empty text).
TEST_P(TableTest, EmptyTextKeysStayUniqueAndAreFoundByQueries)
{
    zqtest::TTblStoredT t(&Db());
    t.CreateTable();
    t.Open();
    const auto add = [&](const QString &code, int no) {
        t.Append();
        t.SetString(0, code);
        t.SetInteger(1, no);
        t.Post();
    };
    add(QString(), 1);
    EXPECT_THROW(add(QString(), 1), EKeyViolation);
    t.Cancel();
    add(QStringLiteral(""), 2);
    add(QStringLiteral("K"), 1);
    Db().Run(QStringLiteral("INSERT INTO ZQSTOREDDAT (KOJICODE, ROWNO) VALUES (NULL, 3)"));

    TMyQry q(&Db());
    q.GetSQL() << QStringLiteral("SELECT ROWNO FROM ZQSTOREDDAT WHERE KOJICODE = :C AND TITLE = :T "
                                 "ORDER BY ROWNO");
    q.ParamByName(QStringLiteral("C")).SetAsString(QString());
    q.ParamByName(QStringLiteral("T")).SetAsString(QStringLiteral(""));
    q.Open();
    QStringList found;
    for (; !q.Eof(); q.Next())
        found << q.FieldByName(QStringLiteral("ROWNO")).AsString();
    EXPECT_EQ(found.join(QLatin1Char(' ')), QStringLiteral("1 2"));

    QStringList walked;
    t.SetRange({QString()}, {QString()});
    for (t.First(); !t.Eof(); t.Next())
        walked << QString::number(t.GetInteger(1));
    EXPECT_EQ(walked.join(QLatin1Char(' ')), QStringLiteral("3 1 2"));
    t.CancelRange();
    EXPECT_TRUE(t.FindKey({QString(), 3}));
    EXPECT_TRUE(t.FindKey({QStringLiteral(""), 2}));
    EXPECT_FALSE(t.FindKey({QString(), 4}));
}

// Values that a database would change or refuse on its own are refused with a message naming
// the field or parameter before they reach it; nothing is written.
TEST_P(TableTest, GatheredAppendsAreStoredInOrderOrTheFailureIsRaised)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    t.GatherAppends = true;
    // Enough rows to fill several statements; edits and reads in between see every row.
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 700; ++i)
            Add(t, "A", i, i % 3, i * 0.5L, QStringLiteral("n%1").arg(i));
        EXPECT_EQ(t.GetInteger(TTblTest::fSeq), 700); // the cursor stands on the posted row
        t.Edit();
        t.SetString(TTblTest::fName, QStringLiteral("last"));
        t.Post();
        EXPECT_EQ(t.RecordCount(), 700);
        Add(t, "B", 1, 0, 0, "b");
        tx.Commit();
    }
    ASSERT_TRUE(t.FindKey({"A", 700}));
    EXPECT_EQ(t.GetString(TTblTest::fName), QStringLiteral("last"));
    ASSERT_TRUE(t.FindKey({"A", 351}));
    EXPECT_EQ(double(t.GetFloat(TTblTest::fQty)), 175.5);
    EXPECT_EQ(t.RecordCount(), 701);

    // A nested transaction given up takes its rows along and keeps the outer ones.
    {
        TMyTransaction outer(Db());
        Add(t, "C", 1, 0, 0, "kept");
        {
            TMyTransaction inner(Db());
            Add(t, "C", 2, 0, 0, "dropped");
        }
        Add(t, "C", 3, 0, 0, "kept");
        outer.Commit();
    }
    t.SetRange({"C"}, {"C"});
    EXPECT_EQ(Walk(t), "C1 C3");
    t.CancelRange();

    // A duplicate key fails the commit at the latest; the transaction ends without the rows
    // and the table keeps what it had.
    EXPECT_THROW(
        {
            TMyTransaction tx(Db());
            Add(t, "D", 1, 0, 0, "d");
            Add(t, "A", 5, 0, 0, "duplicate");
            Add(t, "D", 2, 0, 0, "d");
            tx.Commit();
        },
        EKeyViolation);
    t.Cancel(); // where the row was refused at once, it is still being inserted
    EXPECT_EQ(t.RecordCount(), 703);
    EXPECT_FALSE(t.FindKey({"D", 1}));

    // Outside a transaction each row is stored at once.
    Add(t, "E", 1, 0, 0, "e");
    TTblTest other(&Db());
    other.Open();
    EXPECT_TRUE(other.FindKey({"E", 1}));
}

// Gathered rows are numbered after every identity the table ever gave, also when its rows were
// deleted, and beside rows another cursor appends one by one in the same transaction; each is
// found by key before and after the commit.
TEST_P(TableTest, GatheredAppendsTakeIdentitiesNeverGivenBefore)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    t.GatherAppends = true;
    TTblTest other(&Db());
    other.Open();
    const auto highest = [&] {
        return Db()
            .Run(QStringLiteral("SELECT max(ZQROWID) FROM ") + t.TableName())
            .Rows.front()
            .at(0)
            .toLongLong();
    };
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 40; ++i)
            Add(t, "A", i, 0, 0, "a");
        tx.Commit();
    }
    const qint64 before = highest();
    Db().Run(QStringLiteral("DELETE FROM ") + t.TableName());
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 70; ++i) {
            Add(t, "B", i, 0, 0, "b");
            if (i == 35 || i == 64)
                Add(other, "C", i, 0, 0, "c"); // one at a time, amid a gathering
            if (i == 50) {
                EXPECT_TRUE(other.FindKey({"B", 49}));
            }
        }
        EXPECT_TRUE(other.FindKey({"B", 70}));
        tx.Commit();
    }
    const TSqlResult r = Db().Run(QStringLiteral("SELECT min(ZQROWID), count(*), count(DISTINCT "
                                                 "ZQROWID) FROM ") +
                                  t.TableName());
    EXPECT_GT(r.Rows.front().at(0).toLongLong(), before);
    EXPECT_EQ(r.Rows.front().at(1).toInt(), 72);
    EXPECT_EQ(r.Rows.front().at(2).toInt(), 72);
    t.SetRange({"C"}, {"C"});
    EXPECT_EQ(Walk(t), "C35 C64");
    t.CancelRange();
    ASSERT_TRUE(t.FindKey({"B", 33}));
    t.Edit(); // the identity the row was given is the one it is stored under
    t.SetString(TTblTest::fName, QStringLiteral("x"));
    t.Post();
    ASSERT_TRUE(other.FindKey({"B", 33}));
    EXPECT_EQ(other.GetString(TTblTest::fName), QStringLiteral("x"));

    // A gathering with a key that is taken: every other row is stored, once, and the failure
    // is raised when the rows go in.
    {
        TMyTransaction tx(Db());
        ExpectTakenKeyRaised(
            t, [&](const char *code, int seq) { Add(t, code, seq, 0, 0, QStringLiteral("d")); });
        ASSERT_TRUE(other.FindKey({"B", 5}));
        EXPECT_EQ(other.GetString(TTblTest::fName), QStringLiteral("b"));
    }
}

// A row refused among thousands gathered is raised while later rows are still being posted;
// the caller gives up the row it was posting and goes on: only the refused row is missing, the
// one whose Post raised the refusal is stored once, and the transaction commits.
TEST_P(TableTest, ARefusedRowAmongManyGatheredLeavesTheOthersAndTheTransaction)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    for (int i = 1; i <= 5; ++i)
        Add(t, "B", i, 0, 0, "b");
    t.GatherAppends = true;
    constexpr int kRows = 20000; // several gatherings of every engine
    int raised = 0;
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= kRows; ++i) {
            try {
                Add(t, i == 10 ? "B" : "D", i == 10 ? 5 : i, 0, i * 0.25L, QStringLiteral("d"));
            } catch (const EKeyViolation &) {
                ++raised;
                t.Cancel();
            }
        }
        try {
            Db().Run(QStringLiteral("SELECT 1"));
        } catch (const EKeyViolation &) {
            ++raised;
        }
        tx.Commit();
    }
    t.GatherAppends = false;
    EXPECT_EQ(raised, 1);
    const TSqlResult d = Db().Run(
        QStringLiteral("SELECT count(*), count(DISTINCT SEQNO), sum(QTY) FROM %1 WHERE CODE = ?")
            .arg(t.TableName()),
        {QStringLiteral("D")});
    EXPECT_EQ(d.Rows.front().at(0).toInt(), kRows - 1);
    EXPECT_EQ(d.Rows.front().at(1).toInt(), kRows - 1);
    EXPECT_DOUBLE_EQ(d.Rows.front().at(2).toDouble(), (kRows * (kRows + 1) / 2 - 10) * 0.25);
    ASSERT_TRUE(t.FindKey({"B", 5}));
    EXPECT_EQ(t.GetString(TTblTest::fName), QStringLiteral("b"));
}

// Gathered rows of many streams, the identities of the later ones taken while the earlier ones
// are stored, and rows another connection appends meanwhile: every identity is given once. A
// gathering of many streams rolled back leaves the table as it was.
TEST_P(TableTest, GatheredStreamsGiveEveryIdentityOnceAndARolledBackOneLeavesNothing)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    t.GatherAppends = true;
    // The embedded database has one writer at a time: no other connection writes meanwhile.
    const std::unique_ptr<TMyDb> second = OnServer() ? Connect() : nullptr;
    std::unique_ptr<TTblTest> other;
    if (second) {
        other = std::make_unique<TTblTest>(second.get());
        other->Open();
    }
    constexpr int kRows = 40000;
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= kRows; ++i) {
            Add(t, QStringLiteral("D"), i, 0, i, QStringLiteral("d"));
            if (other && i % 5000 == 0)
                Add(*other, QStringLiteral("E"), i, 0, 0, QStringLiteral("e"));
        }
        tx.Commit();
    }
    const QString counts =
        QStringLiteral("SELECT count(*), count(DISTINCT ZQROWID), sum(QTY) FROM ") + t.TableName();
    const TSqlResult stored = Db().Run(counts);
    const int expected = kRows + (other ? kRows / 5000 : 0);
    EXPECT_EQ(stored.Rows.front().at(0).toInt(), expected);
    EXPECT_EQ(stored.Rows.front().at(1).toInt(), expected);
    EXPECT_DOUBLE_EQ(stored.Rows.front().at(2).toDouble(), double(kRows) * (kRows + 1) / 2);

    const QStringList before = zqtest::TableRows(Db(), t.TableName());
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 20000; ++i)
            Add(t, QStringLiteral("F"), i, 0, 0, QStringLiteral("f"));
    }
    EXPECT_EQ(zqtest::TableRows(Db(), t.TableName()), before);
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 10; ++i)
            Add(t, QStringLiteral("G"), i, 0, 0, QStringLiteral("g"));
        tx.Commit();
    }
    const TSqlResult after = Db().Run(counts);
    EXPECT_EQ(after.Rows.front().at(0).toInt(), expected + 10);
    EXPECT_EQ(after.Rows.front().at(1).toInt(), expected + 10);
}

// Rows stored many at a time read back exactly as rows stored one by one: texts with the
// characters a bulk stream escapes, empty text apart from no value, extreme numbers, any bytes.
TEST_P(TableTest, GatheredAppendsKeepEveryValueExactly)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    const struct
    {
        QString text;
        int kind;
        double qty;
        QByteArray data;
    } rows[] = {
        {QString(), -32768, 0.1, bytes},
        {QStringLiteral("a\\b\\N"), 32767, -1e300, QByteArray("\\x00", 4)},
        {QStringLiteral("tab\tlf\ncr\r"), 0, 1.0 / 3, QByteArray()},
        {QString::fromUtf8("\\.\U0001F600漢字"), 7, 123456789.123456789, QByteArray(1, '\0')},
    };
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    for (bool gather : {false, true}) {
        t.GatherAppends = gather;
        TMyTransaction tx(Db());
        int seq = gather ? 100 : 0;
        for (const auto &r : rows) {
            t.Append();
            t.SetString(TTblTest::fCode, QStringLiteral("G"));
            t.SetInteger(TTblTest::fSeq, ++seq);
            t.SetSmallint(TTblTest::fKind, qint16(r.kind));
            t.SetFloat(TTblTest::fQty, r.qty);
            t.SetString(TTblTest::fName, r.text.left(5));
            t.SetString(TTblTest::fNote, r.text);
            t.SetVariant(TTblTest::fData, r.data);
            t.Post();
        }
        tx.Commit();
    }
    t.GatherAppends = false;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QStringList seen;
        for (int seq : {i + 1, i + 101}) {
            ASSERT_TRUE(t.FindKey({QStringLiteral("G"), seq}));
            EXPECT_EQ(t.GetSmallint(TTblTest::fKind), rows[i].kind);
            EXPECT_EQ(double(t.GetFloat(TTblTest::fQty)), rows[i].qty);
            EXPECT_EQ(t.GetString(TTblTest::fNote), rows[i].text);
            EXPECT_EQ(t.GetVariant(TTblTest::fData).toByteArray(), rows[i].data);
            seen << t.GetString(TTblTest::fName);
        }
        EXPECT_EQ(seen.at(0), seen.at(1));
    }
    // A query bound to "" finds the empty texts of both kinds of row.
    EXPECT_EQ(t.CountRecords(QStringLiteral("NOTE = ?"), {QStringLiteral("")}), 2);
}

// A walk that reads a few fields gets them as stored, pages on its index as a full walk does,
// and refuses a field it did not read, and an edit; afterwards every field reads again.
TEST_P(TableTest, WalksReadingSomeFieldsRefuseTheOthers)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 150; ++i)
            Add(t, "W", i, i % 4, i * 1.5L, QStringLiteral("n%1").arg(i));
        tx.Commit();
    }
    t.SelectIndex(1); // KIND, NAME
    const QString full = [&] {
        t.First();
        return Walk(t);
    }();
    t.ReadOnlyFields({TTblTest::fQty});
    QStringList quantities;
    for (t.First(); !t.Eof(); t.Next())
        quantities << QString::number(double(t.GetFloat(TTblTest::fQty)));
    EXPECT_EQ(quantities.size(), 150);
    EXPECT_EQ(quantities.at(0), QStringLiteral("150")); // kind 0, name "n100" comes first
    t.SelectIndex(2); // SEQNO: its field comes along, the walk stays in order
    t.First();
    EXPECT_EQ(t.GetInteger(TTblTest::fSeq), 1);
    EXPECT_THROW(t.GetString(TTblTest::fCode), EDatabaseError);
    EXPECT_THROW(t.GetString(TTblTest::fNote), EDatabaseError);
    EXPECT_THROW(t.Edit(), EDatabaseError);
    t.ReadOnlyFields({});
    t.SelectIndex(1);
    t.First();
    EXPECT_EQ(Walk(t), full);
    t.First();
    EXPECT_EQ(t.GetString(TTblTest::fName), QStringLiteral("n100"));
}

// Texts are looked through many characters at a time: a character no table file can hold is
// found at any place of a long text, and tabs, line ends and the last ordinary characters pass.
TEST(StorableText, ACharacterNoFileHoldsIsFoundAtAnyPlace)
{
    const char16_t refused[] = {0x00, 0x01, 0x1F, 0xFFFE, 0xFFFF};
    const char16_t kept[] = {u'\t', u'\n', u'\r', 0x20, 0x7F, 0xFFFD, 0xE000};
    for (int length = 0; length <= 40; ++length)
        for (int at = 0; at <= length; ++at) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += i % 3 == 0 ? QChar(u'掘') : QChar(char16_t(0x21 + i));
            for (const char16_t c : kept) {
                const QString with = QString(text).insert(at, QChar(c));
                EXPECT_NO_THROW(CheckStorableText(with, QStringLiteral("F")))
                    << length << " " << at;
            }
            for (const char16_t c : refused) {
                const QString with = QString(text).insert(at, QChar(c));
                try {
                    CheckStorableText(with, QStringLiteral("F"));
                    ADD_FAILURE() << "kept " << int(c) << " at " << at << " of " << length;
                } catch (const EDatabaseError &e) {
                    EXPECT_TRUE(e.Message().contains(
                        c == 0 ? QStringLiteral("NUL文字")
                               : QStringLiteral("文字コード%1）").arg(uint(c))))
                        << e.what();
                }
            }
        }
}

TEST_P(TableTest, NaNAndNulCharactersAreRefusedBeforeTheDatabase)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    Add(t, "A", 1, 1, 1, "a");
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString kTooLarge = QStringLiteral(
        "フィールド「QTY」の値が保存できる数値の範囲を超えています。保存できません。");
    const struct
    {
        const char *what;
        std::function<void()> write;
        QString message;
    } cases[] = {
        {"float field", [&] { t.SetFloat(TTblTest::fQty, Extended(nan)); },
         QStringLiteral("フィールド「QTY」の値が数値ではありません（NaN）。保存できません。")},
        {"float field past the double range", [&] { t.SetFloat(TTblTest::fQty, 1e4000L); },
         kTooLarge},
        {"float field past the negative double range",
         [&] { t.SetFloat(TTblTest::fQty, -1.8e308L); }, kTooLarge},
        {"buffer past the double range written as a record",
         [&] {
             t.BufferOnly = true;
             t.SetFloat(TTblTest::fQty, 1e400L);
             t.BufferOnly = false;
             t.WriteRecord();
         },
         kTooLarge},
        {"query parameter past the double range",
         [&] {
             TMyQry q(&Db());
             q.GetSQL() << QStringLiteral("UPDATE ZQTESTDAT SET QTY = :Q");
             q.ParamByName(QStringLiteral("Q")).SetAsFloat(1e400L);
             q.ExecSQL();
         },
         QStringLiteral(
             "パラメータ「Q」の値が保存できる数値の範囲を超えています。保存できません。")},
        {"text field", [&] { t.SetString(TTblTest::fName, nul); },
         QStringLiteral("フィールド「NAME」の文字列にNUL文字（文字コード0）が含まれています。"
                        "保存できません。")},
        {"memo field", [&] { t.SetString(TTblTest::fNote, nul); },
         QStringLiteral("フィールド「NOTE」の文字列にNUL文字（文字コード0）が含まれています。"
                        "保存できません。")},
        {"text field, control character",
         [&] { t.SetString(TTblTest::fName, QStringLiteral("a\x01")); },
         QStringLiteral("フィールド「NAME」の文字列に制御文字（文字コード1）が含まれています。"
                        "保存できません。")},
        {"memo field, control character",
         [&] { t.SetString(TTblTest::fNote, QStringLiteral("行\r\n\x1b")); },
         QStringLiteral("フィールド「NOTE」の文字列に制御文字（文字コード27）が含まれています。"
                        "保存できません。")},
        {"buffers written as a record",
         [&] {
             t.BufferOnly = true;
             t.SetFloat(TTblTest::fQty, Extended(nan));
             t.BufferOnly = false;
             t.WriteRecord();
         },
         QStringLiteral("フィールド「QTY」の値が数値ではありません（NaN）。保存できません。")},
        {"query parameter",
         [&] {
             TMyQry q(&Db());
             q.GetSQL() << QStringLiteral("UPDATE ZQTESTDAT SET NAME = :N");
             q.ParamByName(QStringLiteral("N")).SetAsString(nul);
             q.ExecSQL();
         },
         QStringLiteral("パラメータ「N」の文字列にNUL文字（文字コード0）が含まれています。"
                        "保存できません。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(t.FindKey({"A", 1}));
        t.Edit();
        try {
            c.write();
            t.Post();
            ADD_FAILURE() << "stored";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        t.BufferOnly = false;
        t.Cancel();
        TMyQry q(&Db());
        q.GetSQL() << QStringLiteral("SELECT QTY, NAME, NOTE FROM ZQTESTDAT");
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("QTY")).AsFloat(), 1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("a"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("NOTE")).AsString(), QString());
    }
    // The largest double, and a real that rounds to it, are stored as they are.
    const double most = std::numeric_limits<double>::max();
    for (const Extended v : {Extended(most), Extended(-most), Extended(most) * (1 + 1e-17L)}) {
        ASSERT_TRUE(t.FindKey({"A", 1}));
        t.Edit();
        t.SetFloat(TTblTest::fQty, v);
        t.Post();
        ASSERT_TRUE(t.FindKey({"A", 1}));
        EXPECT_EQ(double(t.GetFloat(TTblTest::fQty)), v < 0 ? -most : most);
    }
}

// Rows appended as typed values are the rows the cursor's setters store, value for value and
// none for none, one by one and gathered: odd texts, texts cut before a character that would run
// past the field's bytes, extreme numbers, and a field left as a new row has it.
TEST_P(TableTest, TypedAppendsStoreTheRowsTheCursorStores)
{
    const struct
    {
        QString name, note;
        int kind;
        double qty;
        bool setQty;
    } cases[] = {
        {QString(), QString(), 0, 0, true},
        {QStringLiteral("あいうえおか"), QStringLiteral("tab\tlf\ncr\r\n"), -32768, -1e300, true},
        {QStringLiteral("abcdefghiあ"), QString::fromUtf8("\U0001F600漢字～"), 32767, 1.0 / 3,
         true},
        {QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻ"), QStringLiteral("x").repeated(5000), 7, -0.0, false},
    };
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    TMyTypedAppend typed(t);
    const auto fill = [&](auto &row, const char *code, int seq) {
        const auto &c = cases[size_t(seq) % std::size(cases)];
        row.Append();
        row.SetString(TTblTest::fCode, QString::fromLatin1(code));
        row.SetInteger(TTblTest::fSeq, seq);
        row.SetSmallint(TTblTest::fKind, qint16(c.kind));
        if (c.setQty)
            row.SetFloat(TTblTest::fQty, c.qty);
        row.SetString(TTblTest::fName, c.name);
        row.SetString(TTblTest::fNote, c.note);
        row.Post();
    };
    // Forty rows a kind: a whole gathering of 32 and single rows after it.
    for (const bool gather : {false, true}) {
        t.GatherAppends = gather;
        TMyTransaction tx(Db());
        for (int n = 0; n < 40; ++n)
            fill(t, "C", gather ? 100 + n : n);
        for (int n = 0; n < 40; ++n)
            fill(typed, "T", gather ? 100 + n : n);
        tx.Commit();
    }
    t.GatherAppends = false;
    const auto rows = [&](const char *code) {
        return Db()
            .Run(QStringLiteral("SELECT SEQNO, KIND, QTY, NAME, FLAG, NOTE, DATA, SANSIKI FROM %1 "
                                "WHERE CODE = ? ORDER BY SEQNO")
                     .arg(t.TableName()),
                 {QString::fromLatin1(code)})
            .Rows;
    };
    const auto byCursor = rows("C"), byType = rows("T");
    ASSERT_EQ(byCursor.size(), 80u);
    ASSERT_EQ(byType.size(), byCursor.size());
    for (size_t r = 0; r < byType.size(); ++r)
        for (size_t c = 0; c < byType[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(byType[r][c].isNull(), byCursor[r][c].isNull());
            EXPECT_EQ(byType[r][c], byCursor[r][c]);
        }
    // What both stored: cut texts, an empty text apart from no value, the value never set.
    EXPECT_EQ(byType[1][3].toString(), QStringLiteral("あいうえお"));
    EXPECT_EQ(byType[2][3].toString(), QStringLiteral("abcdefghi"));
    EXPECT_EQ(byType[3][3].toString(), QStringLiteral("ｱｲｳｴｵｶｷｸｹｺ"));
    EXPECT_FALSE(byType[0][3].isNull());
    EXPECT_TRUE(byType[3][2].isNull());
    EXPECT_EQ(byType[2][1].toInt(), 32767);
    // The cursor stands on no row after a typed append, and moves as ever.
    typed.Append();
    typed.SetString(TTblTest::fCode, QStringLiteral("U"));
    typed.SetInteger(TTblTest::fSeq, 1);
    typed.Post();
    EXPECT_TRUE(t.Eof());
    ASSERT_TRUE(t.FindKey({"U", 1}));
    EXPECT_EQ(t.GetString(TTblTest::fName), QString());
}

// A typed row is refused where the cursor refuses its row, with the same words, and nothing of
// it is stored; a gathered row whose key is taken is raised when the rows go in, every other row
// stored once.
TEST_P(TableTest, TypedAppendsRefuseWhatTheCursorRefuses)
{
    TTblTest t(&Db());
    t.CreateTable();
    t.Open();
    TMyTypedAppend typed(t);
    const QString nul = QStringLiteral("a") + QChar(0);
    const struct
    {
        const char *what;
        std::function<void()> write;
        QString message;
    } cases[] = {
        {"NaN", [&] { typed.SetFloat(TTblTest::fQty, Extended(std::nan(""))); },
         QStringLiteral("フィールド「QTY」の値が数値ではありません（NaN）。保存できません。")},
        {"past the double range", [&] { typed.SetFloat(TTblTest::fQty, -1e4000L); },
         QStringLiteral(
             "フィールド「QTY」の値が保存できる数値の範囲を超えています。保存できません。")},
        {"NUL", [&] { typed.SetString(TTblTest::fName, nul); },
         QStringLiteral("フィールド「NAME」の文字列にNUL文字（文字コード0）が含まれています。"
                        "保存できません。")},
        {"control character", [&] { typed.SetString(TTblTest::fNote, QStringLiteral("行\x1b")); },
         QStringLiteral("フィールド「NOTE」の文字列に制御文字（文字コード27）が含まれています。"
                        "保存できません。")},
        {"smallint out of range", [&] { typed.SetInteger(TTblTest::fKind, 40000); },
         QStringLiteral("値 40000 はフィールド「KIND」の範囲を超えています。")},
        {"required text empty", [&] { typed.SetString(TTblTest::fCode, QString()); },
         QStringLiteral("フィールド「CODE」に値が必要です。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        typed.Append();
        typed.SetString(TTblTest::fCode, QStringLiteral("A"));
        typed.SetInteger(TTblTest::fSeq, 1);
        try {
            c.write();
            typed.Post();
            ADD_FAILURE() << "stored";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(t.RecordCount(), 0);
    }

    for (int i = 1; i <= 5; ++i)
        Add(t, "B", i, 0, 0, "b");
    t.GatherAppends = true;
    {
        TMyTransaction tx(Db());
        ExpectTakenKeyRaised(t, [&](const char *code, int seq) {
            typed.Append();
            typed.SetString(TTblTest::fCode, QString::fromLatin1(code));
            typed.SetInteger(TTblTest::fSeq, seq);
            typed.Post();
        });
    }
    t.GatherAppends = false;
    EXPECT_EQ(t.RecordCount(), 5); // the transaction given up took them along
}

// A gathering of one table that went out whole does not number the next table's gathered rows:
// they come after that table's own identities.
TEST_P(TableTest, GatheringsOfTwoTablesNumberTheirOwnRows)
{
    TTblTest a(&Db());
    a.CreateTable();
    a.Open();
    zqtest::TTblWorkT b(&Db());
    b.CreateTable();
    b.Open();
    const auto addB = [&](int n) {
        b.Append();
        b.SetInteger(1, n);
        b.Post();
    };
    for (int n = 1; n <= 40; ++n)
        addB(n);
    a.GatherAppends = b.GatherAppends = true;
    {
        TMyTransaction tx(Db());
        for (int i = 1; i <= 32; ++i) // exactly one whole gathering
            Add(a, "A", i, 0, 0, "a");
        addB(41);
        tx.Commit();
    }
    EXPECT_EQ(a.RecordCount(), 32);
    EXPECT_EQ(b.RecordCount(), 41);
    EXPECT_TRUE(FindRowByKey(b, 41));
}

// The table made anew with 300 rows of code A, SEQNO 2, 4, .. 600 with empty names, committed.
static void FillEvenRows(TMyDb &db, TTblTest &t)
{
    t.CreateTable();
    t.Open();
    TMyTransaction tx(db);
    for (int i = 1; i <= 300; ++i) {
        t.Append();
        t.SetString(TTblTest::fCode, QStringLiteral("A"));
        t.SetInteger(TTblTest::fSeq, 2 * i);
        t.Post();
    }
    tx.Commit();
}

// Moves onto the row of SEQNO Seq (42: the 21st row, on the first page of a walk).
static void WalkTo(TTblTest &t, int seq)
{
    t.First();
    for (int i = 1; i < seq / 2; ++i)
        t.Next();
    EXPECT_EQ(t.GetInteger(TTblTest::fSeq), seq);
}

static void WalkTo42(TTblTest &t)
{
    WalkTo(t, 42);
}

// "SEQNO" of each row from the cursor's position on, "SEQNO=NAME" where the name is not empty.
static QString WalkNamed(TTblTest &t)
{
    QStringList rows;
    for (; !t.Eof(); t.Next()) {
        const QString name = t.GetString(TTblTest::fName);
        rows << QString::number(t.GetInteger(TTblTest::fSeq)) +
                    (name.isEmpty() ? QString() : QLatin1Char('=') + name);
    }
    return rows.join(QLatin1Char(' '));
}

// The rows 2 .. 600 as WalkNamed gives them, with Change applied to the list of SEQNO texts.
static QString EvenRows(int from, const std::function<void(QStringList &)> &change = {})
{
    QStringList rows;
    for (int seq = from; seq <= 600; seq += 2)
        rows << QString::number(seq);
    if (change)
        change(rows);
    return rows.join(QLatin1Char(' '));
}

TEST_P(TableTest, StatementsBetweenPagesAreSeenByTheRestOfTheWalk)
{
    // The walk stops on the first page (rows 2 .. 40 read; the second page, 66 .. 192, on its
    // way) or on the second, read ahead (the third, 194 .. 448, on its way); the next pages are
    // read after the statement, whatever was on its way before it.
    struct Stop
    {
        int at, updated, deleted, inserted;
    };
    for (const Stop stop : {Stop{42, 80, 90, 81}, Stop{100, 250, 260, 251}}) {
        SCOPED_TRACE(stop.at);
        const QString seq = QString::number(stop.updated), gone = QString::number(stop.deleted),
                      added = QString::number(stop.inserted),
                      after = QString::number(stop.inserted + 1);
        struct Case
        {
            const char *what;
            std::function<void(TMyDb &, TTblTest &other)> statement;
            std::function<void(QStringList &)> change;
        };
        const QString table = QStringLiteral("ZQTESTDAT");
        const std::vector<Case> cases{
            {"update ahead",
             [&](TMyDb &db, TTblTest &) {
                 db.Run(QStringLiteral("UPDATE %1 SET NAME = ? WHERE SEQNO = %2").arg(table, seq),
                        {QStringLiteral("changed")});
             },
             [&](QStringList &r) { r[r.indexOf(seq)] = seq + QStringLiteral("=changed"); }},
            {"delete ahead",
             [&](TMyDb &db, TTblTest &) {
                 db.Run(QStringLiteral("DELETE FROM %1 WHERE SEQNO IN (%2, 300)").arg(table, gone));
             },
             [&](QStringList &r) {
                 r.removeOne(gone);
                 r.removeOne(QStringLiteral("300"));
             }},
            {"insert ahead through another cursor",
             [&](TMyDb &, TTblTest &other) {
                 Add(other, QStringLiteral("A"), stop.inserted, 0, 0, "new");
             },
             [&](QStringList &r) { r.insert(r.indexOf(after), added + QStringLiteral("=new")); }},
            {"another cursor reads",
             [&](TMyDb &, TTblTest &other) {
                 other.SelectIndex(2);
                 other.Last();
                 EXPECT_EQ(other.GetInteger(TTblTest::fSeq), 600);
             }},
            {"a transaction begins and commits a change",
             [&](TMyDb &db, TTblTest &) {
                 TMyTransaction tx(db);
                 db.Run(QStringLiteral("UPDATE %1 SET NAME = ? WHERE SEQNO = 598").arg(table),
                        {QStringLiteral("tx")});
                 tx.Commit();
             },
             [](QStringList &r) {
                 r[r.indexOf(QStringLiteral("598"))] = QStringLiteral("598=tx");
             }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            TTblTest t(&Db());
            FillEvenRows(Db(), t);
            TTblTest other(&Db());
            other.Open();
            WalkTo(t, stop.at);
            c.statement(Db(), other);
            EXPECT_EQ(WalkNamed(t), EvenRows(stop.at, c.change));
            other.Close();
            t.Close();
        }
    }
}

TEST_P(TableTest, AWalkGoesOnAfterItsTransactionIsRolledBack)
{
    TTblTest t(&Db());
    FillEvenRows(Db(), t);
    TTblTest other(&Db());
    other.Open();
    {
        TMyTransaction tx(Db());
        Db().Run(QStringLiteral("UPDATE ZQTESTDAT SET NAME = ? WHERE SEQNO IN (4, 80)"),
                 {QStringLiteral("gone")});
        Add(other, QStringLiteral("A"), 81, 0, 0, "gone");
        WalkTo42(t);
        // The rows read before stay as they were read; the rest come after the rollback.
    }
    EXPECT_EQ(WalkNamed(t), EvenRows(42));
    t.First();
    EXPECT_EQ(WalkNamed(t), EvenRows(2));
    // The connection goes on as before.
    {
        TMyTransaction tx(Db());
        Add(other, QStringLiteral("A"), 81, 0, 0, "kept");
        tx.Commit();
    }
    EXPECT_EQ(t.CountRecords(QStringLiteral("NAME = ?"), {QStringLiteral("kept")}), 1);
}

TEST_P(TableTest, APageTheServerCannotSendFailsWhereTheWalkReachesIt)
{
    // The server refuses to send a text its connection's encoding cannot carry: the row 80,
    // on the second page, cannot be read in SJIS. The embedded database has no such failure
    // and reads each page only where the walk reaches it.
    if (!OnServer())
        GTEST_SKIP() << "no text the embedded database refuses to read";
    TTblTest t(&Db());
    FillEvenRows(Db(), t);
    Db().Run(QStringLiteral("UPDATE ZQTESTDAT SET NOTE = chr(128512) WHERE SEQNO = 80"));
    TTblTest other(&Db());
    other.Open();
    const auto walkInSjis = [&](const std::function<void()> &between) {
        Db().RunPlain(QStringLiteral("SET client_encoding = 'SJIS'"));
        WalkTo42(t);
        between();
    };
    const auto toUtf8 = [&] { Db().RunPlain(QStringLiteral("SET client_encoding = 'UTF8'")); };

    // Outside a transaction: raised by the move onto the second page, not before.
    walkInSjis([] {});
    int read = 20;
    bool raised = false;
    try {
        for (; !t.Eof(); t.Next())
            ++read;
    } catch (const EDatabaseError &) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(read, 32);
    toUtf8();

    // Inside a transaction a page never reached ends nothing, and a statement between the
    // pages runs as it would.
    {
        TMyTransaction tx(Db());
        walkInSjis([&] {
            Add(other, QStringLiteral("B"), 1, 0, 0, "stored");
            t.SelectIndex(2);
        });
        toUtf8();
        tx.Commit();
    }
    EXPECT_EQ(t.CountRecords(QStringLiteral("CODE = ?"), {QStringLiteral("B")}), 1);

    // Reached inside a transaction, it ends that transaction as a failed query does.
    t.SelectIndex(0);
    {
        TMyTransaction tx(Db());
        Add(other, QStringLiteral("C"), 1, 0, 0, "lost");
        walkInSjis([] {});
        raised = false;
        try {
            for (; !t.Eof(); t.Next()) {
            }
        } catch (const EDatabaseError &) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_THROW(tx.Commit(), EDatabaseError);
    }
    toUtf8();
    EXPECT_EQ(t.CountRecords(QStringLiteral("CODE = ?"), {QStringLiteral("C")}), 0);
    EXPECT_EQ(t.CountRecords(), 301);
}

ZQ_DB_TEST_SUITE(TableTest);

// ---- declarations without a database

TEST(TableFlags, PackedIntoTheirHostText)
{
    struct Case
    {
        QString stored;
        int hostSize;
        int flag;
        int value;
        QString expected;
    };
    const Case cases[] = {
        {QString(), 32, 3, 1, QStringLiteral("0001") + QString(28, QLatin1Char('0'))},
        {QStringLiteral("12"), 4, 3, 1, QStringLiteral("1201")},
        {QStringLiteral("12"), 4, 0, 7, QStringLiteral("7200")},
        {QStringLiteral("123456"), 4, 1, 0, QStringLiteral("1034")},
        {QStringLiteral("0000"), 4, 2, 12, QStringLiteral("0010")}, // cut to the flag's width
    };
    for (const Case &c : cases) {
        TMyFlgItem f{c.flag + 1, 1, 0};
        EXPECT_EQ(FlagStore(c.stored, c.hostSize, f, c.value), c.expected)
            << c.stored.toStdString();
    }
    EXPECT_EQ(FlagValue(QString(), {3, 1, 0}), 0);
    EXPECT_EQ(FlagValue(QStringLiteral("0090"), {3, 1, 0}), 9);
    EXPECT_EQ(FlagValue(QStringLiteral("a b"), {2, 1, 0}), 0);
}

TEST(TableFlags, AccessorsOnTwoHosts)
{
    class TTwoHosts : public TMyTbl
    {
    public:
        using TMyTbl::TMyTbl;

    protected:
        void DeclareTable() override
        {
            DeclareName(QStringLiteral("TWOHOSTS"));
            AddField(QStringLiteral("FLAG"), ftString, 32, 0, 0);
            AddField(QStringLiteral("TOTALFLAG"), ftString, 32, 0, 0);
            AddFlag(0, 1);
            AddFlag(1, 1);
            AddFlag(0, 1);
            AddFlag(1, 1);
        }
    } t(nullptr);
    t.BufferOnly = true;
    EXPECT_EQ(t.Flags()[2].Start, 2);
    EXPECT_EQ(t.Flags()[3].Start, 2);
    t.SetFlagBoolean(2, true);
    t.SetFlagCode4(3, TFlagCode4::Second);
    t.SetFlagSmallint(1, 5);
    EXPECT_EQ(t.GetString(0), QStringLiteral("01") + QString(30, QLatin1Char('0')));
    EXPECT_EQ(t.GetString(1), QStringLiteral("51") + QString(30, QLatin1Char('0')));
    EXPECT_EQ(t.GetFlagCode1(1), TFlagCode1::First); // 5 is neither 0 nor 1
    EXPECT_FALSE(t.GetFlagBoolean(1));
    EXPECT_TRUE(t.GetFlagBoolean(2));
    EXPECT_EQ(t.GetFlagInteger(1), 5);
}

TEST(DatabaseNames, ExpandDatabaseName)
{
    struct Case
    {
        const char *templ, *server, *alias, *password, *expected;
    };
    const Case cases[] = {
        {"", "S", "X", "P", "X"},
        {"srv=$dbserver$;db=$DBALIAS$;pw=$DbPass$", "host1", "ZQ", "p$1\\",
         "srv=host1;db=ZQ;pw=p$1\\"},
        {"$DBALIAS$-$DBALIAS$", "", "A", "", "A-$DBALIAS$"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMyDb::ExpandDatabaseName(QString::fromUtf8(c.templ), QString::fromUtf8(c.server),
                                            QString::fromUtf8(c.alias),
                                            QString::fromUtf8(c.password)),
                  QString::fromUtf8(c.expected));
}

TEST(DatabaseNames, IdentifiersFromDataAreChecked)
{
    for (const char *bad : {"", "A B", "A;DROP", "T\"", "ＡＢ", "a.b.c", "T\n", "zqt_1.T\n"})
        EXPECT_THROW(CheckedTableName(QString::fromUtf8(bad)), EDatabaseError) << bad;
    for (const char *good : {"TREEDAT0001", "zqt_1.TREEDAT", "_x9"})
        EXPECT_NO_THROW(CheckedTableName(QString::fromUtf8(good))) << good;
    for (const char *bad : {"T\n", "\nT", "T\r\n", "Ｔ"})
        EXPECT_FALSE(IsSafeIdentifier(QString::fromUtf8(bad))) << bad;
}

} // namespace
