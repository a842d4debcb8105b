#include "DbTestFixture.h"
#include "TestTables.h"
#include "ZqTest.h"

#include "database/MyQry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zq;
using zqtest::TTblTest;

namespace {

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
    q.GetSQL()
        << QStringLiteral("SELECT CODE, SEQNO AS Nr, QTY FROM ") + t.TableName()
        << QStringLiteral(
               "WHERE CODE <> ':NOTAPARAM' AND (SEQNO >= :LO OR CODE = :CODE) AND SEQNO <= :lo + 1")
        << QStringLiteral("ORDER BY SEQNO");
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("LO")).SetAsInteger(2);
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
    t.ReadRecord();
    t.ClearSource();
    EXPECT_EQ(t.Fields()[TTblTest::fCode].StringValue, "C3");
    EXPECT_EQ(t.Fields()[TTblTest::fQty].FloatValue, 4.5L);

    TMyQry del(&Db());
    del.GetSQL() << QStringLiteral("DELETE FROM ") + t.TableName() +
                        QStringLiteral(" WHERE CODE = :C");
    del.ParamByName(QStringLiteral("C")).SetAsString(QStringLiteral("it's"));
    EXPECT_EQ(del.ExecSQL(), 0);
    EXPECT_EQ(del.RowsAffected(), 1);
    EXPECT_EQ(t.CountRecords(), 2);
}

TEST(QueryDigest, DependsOnTextAndValues)
{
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
    while (!started)
        QThread::msleep(10);
    QThread::msleep(1500);
    EXPECT_FALSE(got.load()); // still waiting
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
                TMyTransaction dropped(Db());
                insert(QStringLiteral("dropped"));
            }
            outer.Commit();
            if (lock)
                lock->Commit();
        }
        EXPECT_EQ(Db().TransactionDepth(), 0);
        QStringList codes;
        for (const auto &row :
             Db().Run(QStringLiteral("SELECT CODE FROM ZQTESTDAT ORDER BY CODE")).Rows)
            codes << row.at(0).toString();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("deeper"), QStringLiteral("kept"),
                                      QStringLiteral("outer")}));
    }
}

ZQ_DB_TEST_SUITE(QueryLockTest);

} // namespace
