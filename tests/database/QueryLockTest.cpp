/*
 * Checks parameter queries, table locks, nested transactions and busy writes against a small test
 * table. The lock tests drive two connections, one holding a lock or an open transaction while the
 * other tries to get past it. A TMyTransaction keeps its rows after Commit() and drops them when
 * it leaves its scope without one; a TTableLock is gone at the end of its scope either way. Some
 * expectations differ between the server and the file database, where locks are files in the
 * database folder.
 */
#include "DbTestFixture.h"
#include "TestTables.h"
#include "ZqTest.h"

#include "database/DbAlias.h"
#include "database/MyQry.h"
#include "foundation/XMLTag.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zq;
using zqtest::TTblTest;

namespace {

// Each test on this fixture starts with three rows (code, number, quantity): C1, 1, 1.5; it's, 2,
// 3.0; C3, 3, 4.5. The counts and keys used below rest on these.
class QueryLockTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        TTblTest t(&Db());
        t.CreateTable();
        t.Open();
        for (int i = 1; i <= 3; ++i) {
            t.Append();
            // The apostrophe in the second code would break a statement that pasted the value into
            // its text, so it tests the binding on insert, query and delete.
            t.SetString(TTblTest::fCode,
                        i == 2 ? QStringLiteral("it's") : QStringLiteral("C%1").arg(i));
            t.SetInteger(TTblTest::fSeq, i);
            t.SetFloat(TTblTest::fQty, i * 1.5);
            t.Post();
        }
    }
};

TEST_P(QueryLockTest, QueryBindsItsParameters)
{
    TTblTest t(&Db());
    TMyQry q(&Db());
    // The quoted :NOTAPARAM is plain text, and :LO and :lo are one parameter, which leaves two: LO
    // and CODE. With LO = 2 the condition covers numbers 2 to 3, so C1 drops out.
    q.GetSQL()
        << QStringLiteral("SELECT CODE, SEQNO AS Nr, QTY FROM ") + t.TableName()
        << QStringLiteral(
               "WHERE CODE <> ':NOTAPARAM' AND (SEQNO >= :LO OR CODE = :CODE) AND SEQNO <= :lo + 1")
        << QStringLiteral("ORDER BY SEQNO");
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("LO")).SetAsInteger(2);
    // Bound as a value this matches no code; pasted into the statement it would change the
    // condition itself.
    q.ParamByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("' OR 1=1 --"));
    EXPECT_THROW(q.ParamByName(QStringLiteral("NOTAPARAM")), EDatabaseError);
    q.Open();
    QStringList seen;
    for (; !q.Eof(); q.Next())
        seen << q.FieldByName(QStringLiteral("CODE")).AsString() + QLatin1Char('/') +
                    QString::number(q.FieldByName(QStringLiteral("NR")).AsInteger());
    EXPECT_EQ(seen.join(QLatin1Char(' ')), QStringLiteral("it's/2 C3/3"));
    EXPECT_THROW(q.FieldByName(QStringLiteral("MISSING")), EDatabaseError);

    // A table reads its fields from a bound query by their declared names.
    TMyQry all(&Db());
    all.GetSQL() << QStringLiteral("SELECT * FROM ") + t.TableName() +
                        QStringLiteral(" WHERE SEQNO = 3");
    all.Open();
    t.SetSource(&all);
    // Between SetSource and ClearSource, ReadRecord fills the table's fields from the query's
    // current row: row 3, quantity 3 * 1.5 = 4.5.
    t.ReadRecord();
    t.ClearSource();
    EXPECT_EQ(t.Fields()[TTblTest::fCode].StringValue, "C3");
    EXPECT_EQ(t.Fields()[TTblTest::fQty].FloatValue, 4.5L);

    TMyQry del(&Db());
    del.GetSQL() << QStringLiteral("DELETE FROM ") + t.TableName() +
                        QStringLiteral(" WHERE CODE = :C");
    del.ParamByName(QStringLiteral("C")).SetAsString(QStringLiteral("it's"));
    // ExecSQL returns 0 although a row was deleted; the number of rows comes from RowsAffected.
    // One of three is gone, so two remain.
    EXPECT_EQ(del.ExecSQL(), 0);
    EXPECT_EQ(del.RowsAffected(), 1);
    EXPECT_EQ(t.CountRecords(), 2);
}

TEST(QueryDigest, DependsOnTextAndValues)
{
    // No connection is needed for a digest, so the query gets a null one. An invalid variant means
    // the text has no parameter to set.
    auto digest = [](const QString &sql, const QVariant &v) {
        TMyQry q(nullptr);
        q.GetSQL() << sql;
        if (v.isValid())
            q.ParamByName(QStringLiteral("P")).SetAsVariant(v);
        return q.GetDigest();
    };
    const QString a = QStringLiteral("SELECT * FROM T WHERE X = :P");
    EXPECT_EQ(digest(a, 1), digest(a, 1));
    EXPECT_NE(digest(a, 1), digest(a, 2));
    EXPECT_NE(digest(a, 1), digest(a + QLatin1Char(' '), 1));
    EXPECT_EQ(digest(QStringLiteral("SELECT 1"), QVariant()).size(), 32);
}

TEST_P(QueryLockTest, SecondConnectionWaitsForTheTableLock)
{
    TTblTest mine(&Db());
    ASSERT_TRUE(Db().LockTable(&mine));
    std::atomic<bool> started{false}, got{false};
    std::atomic<qint64> gotAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread other([&] {
        // The second connection is opened inside the thread that uses it; the two sides share just
        // the atomics and the clock.
        auto db = Connect();
        TTblTest theirs(db.get());
        started = true;
        got = db->LockTable(&theirs);
        gotAt = clock.elapsed();
        if (got) {
            theirs.Open();
            theirs.Append();
            theirs.SetString(TTblTest::fCode, QStringLiteral("B"));
            theirs.SetInteger(TTblTest::fSeq, 9);
            theirs.Post();
            theirs.Close();
            db->CommitTable();
        }
    });
    // started is set just before LockTable, so the 1.5 seconds after this loop give the thread
    // time to reach the lock and be seen waiting there.
    while (!started)
        QThread::msleep(10);
    QThread::msleep(1500);
    EXPECT_FALSE(got.load()); // still waiting
    // Taken before the commit: the other thread can get the lock as soon as CommitTable runs, and
    // a time read afterwards could be later than gotAt.
    const qint64 releasedAt = clock.elapsed();
    Db().CommitTable();
    other.join();
    EXPECT_TRUE(got.load());
    EXPECT_GE(gotAt.load(), releasedAt);
    EXPECT_EQ(mine.CountRecords(), 4);
}

TEST_P(QueryLockTest, FailedLockStopsTheUpdate)
{
    TTblTest mine(&Db());
    ASSERT_TRUE(Db().LockTable(&mine));
    auto db = Connect();
    // Short enough to give up while the first connection still holds the lock. The constructor of
    // TTableLock then throws, so the line that sets updated is not reached.
    db->TableLockTimeoutMs = 300;
    TTblTest theirs(db.get());
    bool updated = false;
    try {
        TTableLock lock(*db, &theirs);
        updated = true;
        lock.Commit();
    } catch (const ETableLockError &e) {
        EXPECT_TRUE(e.Message().contains(theirs.TableName()));
    }
    EXPECT_FALSE(updated);
    Db().RollbackTable();

    // Without a holder the lock is taken at once, also over a lock file a crashed run left.
    QFile(Folder() + QStringLiteral("/ZQTESTDAT.ltb")).open(QIODevice::WriteOnly);
    {
        // The table is edited with its first row as the current one, so one row gets the name; the
        // uncommitted lock after it must not undo that, as the count of 1 shows.
        TTableLock lock(*db, &theirs);
        theirs.Open();
        theirs.Edit();
        theirs.SetString(TTblTest::fName, QStringLiteral("locked"));
        theirs.Post();
        theirs.Close();
        lock.Commit();
    }
    {
        // Not committed: on the server the update inside the lock is rolled back too.
        TTableLock lock(*db, &theirs);
    }
    EXPECT_FALSE(db->HoldsTableLock());
    TMyQry q(&Db());
    q.GetSQL() << QStringLiteral("SELECT COUNT(*) AS N FROM ZQTESTDAT WHERE NAME = 'locked'");
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
}

// Inner transactions are savepoints of the outer one: a rolled-back inner one loses only its
// own rows, also while a table lock holds the outer transaction.
TEST_P(QueryLockTest, NestedTransactionsKeepAndDropTheirOwnRows)
{
    TTblTest t(&Db());
    const auto insert = [&](const QString &code) {
        Db().Run(QStringLiteral("INSERT INTO ZQTESTDAT (CODE, SEQNO) VALUES (?, ?)"), {code, 9});
    };
    for (bool underLock : {false, true}) {
        SCOPED_TRACE(underLock ? "under a table lock" : "plain");
        Db().Run(QStringLiteral("DELETE FROM ZQTESTDAT"));
        {
            // Declared before the outer transaction and so destroyed after it; the lock is also
            // committed last, since the transactions are nested inside it.
            std::unique_ptr<TTableLock> lock;
            if (underLock)
                lock = std::make_unique<TTableLock>(Db(), &t);
            TMyTransaction outer(Db());
            insert(QStringLiteral("outer"));
            {
                TMyTransaction kept(Db());
                insert(QStringLiteral("kept"));
                {
                    TMyTransaction deeper(Db());
                    insert(QStringLiteral("deeper"));
                    deeper.Commit();
                }
                kept.Commit();
            }
            {
                // Left without Commit(), so its destructor rolls back to the point where it began;
                // outer and kept stay untouched.
                TMyTransaction dropped(Db());
                insert(QStringLiteral("dropped"));
            }
            outer.Commit();
            if (lock)
                lock->Commit();
        }
        // Depth 0 shows that each level was closed. Of the four inserts, dropped is the one
        // missing from the sorted list.
        EXPECT_EQ(Db().TransactionDepth(), 0);
        QStringList codes;
        for (const auto &row :
             Db().Run(QStringLiteral("SELECT CODE FROM ZQTESTDAT ORDER BY CODE")).Rows)
            codes << row.at(0).toString();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("deeper"), QStringLiteral("kept"),
                                      QStringLiteral("outer")}));
    }
}

// A lock taken while another is held nests inside it: ending the inner one, committed or
// not, keeps the outer lock and what was written under it.
TEST_P(QueryLockTest, NestedTableLocksKeepTheOuterLockAndItsRows)
{
    TTblTest t(&Db());
    zqtest::TTblStoredT other(&Db());
    other.CreateTable();
    const auto insert = [&](const QString &code) {
        Db().Run(QStringLiteral("INSERT INTO ZQTESTDAT (CODE, SEQNO) VALUES (?, ?)"), {code, 9});
    };
    const struct
    {
        const char *what;
        bool sameTable;
        bool commitInner;
    } cases[] = {
        {"other table, committed", false, true},
        {"other table, rolled back", false, false},
        {"same table, committed", true, true},
        {"same table, rolled back", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Db().Run(QStringLiteral("DELETE FROM ZQTESTDAT"));
        {
            TTableLock outer(Db(), &t);
            insert(QStringLiteral("outer"));
            {
                TTableLock inner(Db(), c.sameTable ? static_cast<TMyTbl *>(&t) : &other);
                insert(QStringLiteral("inner"));
                if (c.commitInner)
                    inner.Commit();
            }
            // The inner lock has ended, committed or not, and the count stands at 1, not 0: the
            // outer lock is still held.
            EXPECT_EQ(Db().TableLockDepth(), 1);
            insert(QStringLiteral("after"));
            // The outer table stays locked against everybody else.
            auto db = Connect();
            // Set low because this attempt has to fail in each of the four cases and would
            // otherwise wait out the default time.
            db->TableLockTimeoutMs = 200;
            TTblTest theirs(db.get());
            EXPECT_FALSE(db->LockTable(&theirs));
            outer.Commit();
        }
        EXPECT_FALSE(Db().HoldsTableLock());
        QStringList codes;
        for (const auto &row :
             Db().Run(QStringLiteral("SELECT CODE FROM ZQTESTDAT ORDER BY CODE")).Rows)
            codes << row.at(0).toString();
        // A lock file holds no rows of its own; on the server the inner lock is a savepoint.
        QStringList expected{QStringLiteral("after"), QStringLiteral("inner"),
                             QStringLiteral("outer")};
        if (OnServer() && !c.commitInner)
            expected.removeAll(QStringLiteral("inner"));
        EXPECT_EQ(codes, expected);
    }
}

// A write that meets another connection's lock waits a bounded time, then fails with a message
// naming the table; the edited row stays in the buffer and the next try stores it.
TEST_P(QueryLockTest, BusyWriteWaitsBoundedNamesTheTableAndKeepsTheEdit)
{
    auto holder = Connect();
    TTblTest held(holder.get());
    TTblTest t(&Db());
    // The wait is checked below against 500 ms, a margin under the 600 set here, so small timer
    // differences do not fail the test.
    Db().SetBusyTimeoutMs(600);
    {
        TMyTransaction tx(*holder);
        held.Open();
        ASSERT_TRUE(held.FindKey({QStringLiteral("C1"), 1}));
        held.Edit();
        held.SetString(TTblTest::fName, QStringLiteral("theirs"));
        held.Post();

        t.Open();
        ASSERT_TRUE(t.FindKey({QStringLiteral("C1"), 1}));
        t.Edit();
        t.SetString(TTblTest::fName, QStringLiteral("mine"));
        QElapsedTimer clock;
        clock.start();
        try {
            t.Post();
            ADD_FAILURE() << "a write past another connection's lock was stored";
        } catch (const EDatabaseBusy &e) {
            EXPECT_GE(clock.elapsed(), 500);
            EXPECT_EQ(e.Message(),
                      QStringLiteral("テーブル「ZQTESTDAT」は他のユーザーが使用中です。"
                                     "しばらくしてから再度実行してください。"));
        }
        // A failed Post leaves the table in edit state with its value, which is why the second
        // Post below needs no new Edit. It runs after tx.Commit() and overwrites theirs with mine.
        EXPECT_EQ(t.State(), TTableState::Edit);
        EXPECT_EQ(t.GetString(TTblTest::fName), QStringLiteral("mine"));
        tx.Commit();
    }
    t.Post();
    TMyQry q(&Db());
    q.GetSQL() << QStringLiteral("SELECT NAME FROM ZQTESTDAT WHERE CODE = 'C1'");
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("mine"));
}

// A query with declared fields: the typed setters change the column of the current row as it
// was read, which a table bound to the query then reads; the database keeps its rows.
TEST_P(QueryLockTest, QuerySettersWriteTheCurrentRowsColumns)
{
    class TQryTest : public TMyQry
    {
    public:
        using TMyQry::TMyQry;

    protected:
        // Declares the same fields as the test table, so the TTblTest field numbers serve the
        // query too.
        void DeclareQuery() override { zqtest::DeclareTestFields(*this); }
    };
    TQryTest q(&Db());
    EXPECT_THROW(q.SetInteger(TTblTest::fSeq, 1), EDatabaseError); // not open: no row
    q.GetSQL() << QStringLiteral("SELECT * FROM ZQTESTDAT ORDER BY SEQNO");
    q.Open();
    q.Next();
    TXMLTag doc;
    doc.WriteString(doc.ForceRoot(), QStringLiteral("値"), QStringLiteral("%item"));
    // 70000 does not fit in 16 bits and -3 needs the sign, so a setter that used the wrong width
    // would show.
    q.SetInteger(TTblTest::fSeq, 70000);
    q.SetSmallint(TTblTest::fKind, -3);
    q.SetFloat(TTblTest::fQty, 2.25L);
    q.SetString(TTblTest::fName, QStringLiteral("新しい名"));
    q.SetVariant(TTblTest::fData, QByteArray("\x01\x02"));
    q.SetXML(TTblTest::fDoc, &doc);
    EXPECT_EQ(q.GetInteger(TTblTest::fSeq), 70000);
    EXPECT_EQ(q.GetSmallint(TTblTest::fKind), -3);
    EXPECT_EQ(q.GetFloat(TTblTest::fQty), 2.25L);
    EXPECT_EQ(q.GetString(TTblTest::fName), QStringLiteral("新しい名"));
    EXPECT_EQ(q.GetVariant(TTblTest::fData).toByteArray(), QByteArray("\x01\x02"));
    EXPECT_EQ(q.GetXML(TTblTest::fDoc)->GetTagText(), doc.GetTagText());

    TTblTest t(&Db());
    t.SetSource(&q);
    t.ReadRecord();
    t.ClearSource();
    EXPECT_EQ(t.Fields()[TTblTest::fSeq].IntegerValue, 70000);
    EXPECT_EQ(t.Fields()[TTblTest::fName].StringValue, QStringLiteral("新しい名"));
    EXPECT_EQ(t.Fields()[TTblTest::fDoc].XMLValue->GetTagText(), doc.GetTagText());

    q.SetXML(TTblTest::fDoc, nullptr);
    EXPECT_EQ(q.GetString(TTblTest::fDoc), QString());
    q.First();
    EXPECT_EQ(q.GetInteger(TTblTest::fSeq), 1); // other rows keep what was read
    EXPECT_EQ(t.CountRecords(QStringLiteral("SEQNO = ?"), {70000}), 0);
}

// The table-lock files of a database folder that several users share: whoever creates one,
// with whatever umask, every user of the folder can take it or wait for it.
TEST_P(QueryLockTest, LockFilesServeEveryUserOfASharedFolder)
{
    if (OnServer())
        GTEST_SKIP() << "table-lock files belong to the file database";
    QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/zqshared-XXXXXX"));
    // Qt packs these permissions as hexadecimal digits, read-write-execute for owner, user, group
    // and others. QTemporaryDir makes a folder for its owner alone, which other users could not
    // enter.
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
    TDbAlias alias;
    alias.Name = AliasName + QStringLiteral("_SHARED");
    alias.Type = kDriverSQLite;
    alias.Path = shared.path();
    alias.Database = QStringLiteral("shared.db");
    WriteDbAlias(alias);
    // Declared before db, so the alias goes after the connection object is destroyed, also when an
    // ASSERT or a skip leaves the test early.
    const auto removeAlias = qScopeGuard([&] { RemoveDbAlias(alias.Name); });
    TMyDb db;
    db.Connect(alias.Name, QString(), QString(), QString(), false);
    TTblTest mine(&db);

    // With mask 077 a file created as 0666 would end up as 0600, so the 0666 expected below cannot
    // come from a plain create. The mask belongs to the whole process and is restored before the
    // ASSERT can return.
    const mode_t umaskBefore = ::umask(077);
    const bool locked = db.LockTable(&mine);
    ::umask(umaskBefore);
    ASSERT_TRUE(locked);
    struct stat st
    {
    };
    ASSERT_EQ(
        ::stat(QFile::encodeName(shared.filePath(QStringLiteral("ZQTESTDAT.ltb"))).constData(),
               &st),
        0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's session needs the right to become that user";
    // Another user of the folder (uid "nobody") asks for the lock: 0 waited and gave up,
    // 1 refused with an error, 2 took it.
    const auto otherUser = [&] {
        // The child runs in a copy of the test process and leaves through _exit, so that it does
        // not run the parent's destructors, such as the guard removing the alias, or go on with
        // the test suite.
        const pid_t pid = ::fork();
        if (pid == 0) {
            int code = 1;
            try {
                TMyDb theirs;
                theirs.Connect(alias.Name, QString(), QString(), QString(), false);
                // The group changes first, because after setuid the process may no longer change
                // it. Code 3 means the switch failed.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
                theirs.TableLockTimeoutMs = 300;
                TTblTest table(&theirs);
                code = theirs.LockTable(&table) ? 2 : 0;
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(otherUser(), 0); // waits for the holder
    db.CommitTable();
    EXPECT_EQ(otherUser(), 2);
    ASSERT_TRUE(db.LockTable(&mine)); // and the file that user left serves this one again
    db.CommitTable();
}

ZQ_DB_TEST_SUITE(QueryLockTest);

} // namespace
