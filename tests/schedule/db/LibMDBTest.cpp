/*
 * Exercises the database layer on real files: opening, recordsets, field access, numbering,
 * scripts, locking and compaction. Each test starts from a fresh file with an empty tPlanList and
 * works through the fixture's mdb object, adding a second TDbMDB where two users have to compete.
 * Recordsets come from an open database and field objects from a recordset, so they are closed in
 * the reverse order. Compaction needs the file to itself, which is why that test closes its
 * database before running the queue.
 */
#include "schedule/db/LibMDB.h"
#include "ZqTest.h"
#include "database/DbTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

class MdbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("工程表アシスト.mdb"));
        TFileConnection make(file, false);
        make.Db().Run(QStringLiteral("CREATE TABLE tPlanList (dNo INTEGER, cName TEXT, "
                                     "cSYMD TEXT, dAmount REAL)"));
    }
    // Leaves cSYMD and dAmount without a value. The name is bound as a parameter, so it may
    // contain any characters.
    void Insert(TMdbDatabase &db, int no, const QString &name)
    {
        db.Execute(QStringLiteral("insert into tPlanList (dNo, cName) values (?, ?)"), {no, name});
    }
    // A table name cannot be bound and goes into the statement as it is, so the caller has to
    // bracket an unusual one.
    int Rows(TMdbDatabase &db, const QString &table)
    {
        return db.Db().Run(QStringLiteral("select count(*) from %1").arg(table)).Rows[0][0].toInt();
    }

    QTemporaryDir dir;
    QString file;
    TDbMDB mdb;
};

TEST_F(MdbTest, MissingFileIsReportedByName)
{
    const QString missing = dir.filePath(QStringLiteral("SekouNichi.mdb"));
    TMdbDb db;
    // Opening and locking are expected to give the same message, with the full path in it.
    const QString message = QStringLiteral("MDBファイルが見つかりません。[%1]").arg(missing);
    try {
        mdb.OpenDatabaseReadOnly(missing, QString(), db);
        FAIL() << "opened a missing file";
    } catch (const EFMDBNotFound &e) {
        EXPECT_EQ(e.Message(), message);
    }
    try {
        mdb.Lock(missing, nullptr);
        FAIL() << "locked a missing file";
    } catch (const EFMDBNotFound &e) {
        EXPECT_EQ(e.Message(), message);
    }
    EXPECT_FALSE(QFileInfo::exists(missing)) << "no empty database is made in its place";
}

TEST_F(MdbTest, ReadOnlyOpenReadsButNeverWrites)
{
    TMdbDb db;
    mdb.OpenDatabase(file, QString(), db);
    Insert(*db, 1, QStringLiteral("一"));
    // Closing also clears the handle, so the same variable can take the read-only connection next.
    mdb.CloseDatabase(db);
    EXPECT_FALSE(TDbMDB::IsAssigned(db));

    mdb.OpenDatabaseReadOnly(file, QString(), db);
    EXPECT_EQ(Rows(*db, QStringLiteral("tPlanList")), 1);
    EXPECT_THROW(Insert(*db, 2, QStringLiteral("二")), EDatabaseError);
    TMdbRs rs;
    // Opening a dynaset on a read-only database still works; the refusal comes with Edit.
    mdb.OpenRecordset(*db, QStringLiteral("select * from tPlanList"), dbOpenDynaset, rs);
    EXPECT_THROW(rs->Edit(), EDatabaseError);
    EXPECT_EQ(Rows(*db, QStringLiteral("tPlanList")), 1);
}

TEST_F(MdbTest, DynasetStoresTextsAsGivenAndEmptyAsNoValue)
{
    // Pasted into a statement, this text would end the string and run a delete. It has to be
    // stored and found again character for character.
    const QString quoted = QStringLiteral("O'Brien \"橋\"'); delete from tPlanList; --");
    TMdbDb db;
    mdb.OpenDatabase(file, QString(), db);
    Insert(*db, 1, QStringLiteral("残す"));
    TMdbRs rs;
    mdb.OpenRecordset(*db, QStringLiteral("select * from tPlanList where (dNo = 1)"), dbOpenDynaset,
                      rs);
    std::unique_ptr<TDbFld> fields = mdb.GetFields(*rs);
    rs->AddNew();
    fields->SetValue(QStringLiteral("dNo"), 2);
    fields->SetValue(QStringLiteral("cName"), quoted);
    fields->SetValue(QStringLiteral("cSYMD"), QString());
    rs->Update();
    // After Update the recordset is back on the row that was current before AddNew, so this edits
    // row 1 and not the new row 2. The ordered read at the end shows it: 直した first, then the
    // quoted text.
    rs->Edit();
    fields->SetValue(QStringLiteral("cName"), QStringLiteral("直した"));
    rs->Update();
    EXPECT_EQ(fields->GetString(QStringLiteral("cName"), QString()), QStringLiteral("直した"));
    // The field object belongs to this recordset, so both are closed together before the variables
    // are used again.
    mdb.CloseRecordset(rs, fields);

    mdb.OpenRecordset(*db, QStringLiteral("select * from tPlanList where cName = ? order by dNo"),
                      dbOpenSnapshot, rs, {quoted});
    fields = mdb.GetFields(*rs);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(fields->GetInteger(QStringLiteral("dNo"), 0), 2);
    // The empty text given for cSYMD was stored as null, so GetString returns the caller's default
    // instead of an empty text.
    EXPECT_TRUE(mdb.FieldValue(*rs, QStringLiteral("cSYMD")).isNull());
    EXPECT_EQ(fields->GetString(QStringLiteral("cSYMD"), QStringLiteral("なし")),
              QStringLiteral("なし"));
    EXPECT_THROW(rs->Edit(), EDatabaseError) << "a snapshot is read only";
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    mdb.CloseRecordset(rs, fields);

    mdb.OpenRecordset(*db, QStringLiteral("select cName from tPlanList order by dNo"),
                      dbOpenSnapshot, rs);
    fields = mdb.GetFields(*rs);
    EXPECT_EQ(fields->GetString(QStringLiteral("cName"), QString()), QStringLiteral("直した"));
    rs->MoveNext();
    EXPECT_EQ(fields->GetString(QStringLiteral("cName"), QString()), quoted);
}

TEST_F(MdbTest, FieldsAreFoundByNameInAnyOrderAndCase)
{
    TMdbDb db;
    mdb.OpenDatabase(file, QString(), db);
    db->Execute(QStringLiteral("insert into tPlanList values (?, ?, ?, ?)"),
                {QVariant(7), QStringLiteral("12日"), QStringLiteral("20240401"), QVariant(3.9)});
    TMdbRs rs;
    mdb.OpenRecordset(*db, QStringLiteral("select * from tPlanList"), dbOpenSnapshot, rs);
    std::unique_ptr<TDbFld> fields = mdb.GetFields(*rs);
    // In table order, then backwards, then in other letter case.
    EXPECT_EQ(fields->GetInteger(QStringLiteral("dNo"), 0), 7);
    // The number is taken from the leading digits, so 12日 gives 12.
    EXPECT_EQ(fields->GetInteger(QStringLiteral("cName"), 0), 12);
    EXPECT_EQ(fields->GetString(QStringLiteral("cSYMD"), QString()), QStringLiteral("20240401"));
    // 3.9 is cut to 3; rounding would give 4.
    EXPECT_EQ(fields->GetInteger(QStringLiteral("dAmount"), 0), 3);
    EXPECT_EQ(fields->GetFloat(QStringLiteral("DAMOUNT"), 0), Extended(3.9));
    EXPECT_EQ(fields->GetFloat(QStringLiteral("csymd"), 0), Extended(20240401));
    EXPECT_EQ(fields->GetInteger(QStringLiteral("DNO"), 0), 7);
    // With false a missing column gives a null pointer, whereas GetValue throws an error naming
    // the column.
    EXPECT_EQ(fields->FindField(QStringLiteral("cUYMD"), false), nullptr);
    try {
        fields->GetValue(QStringLiteral("cUYMD"));
        FAIL() << "read a column the recordset lacks";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[cUYMD]が見つかりません"));
    }
}

TEST_F(MdbTest, NewSeqNoTakesTheFirstFreeSuccessor)
{
    TMdbDb db;
    mdb.OpenDatabase(file, QString(), db);
    EXPECT_EQ(mdb.NewSeqNo(*db, QStringLiteral("tPlanList"), QStringLiteral("dNo")), 1);
    for (int no : {1, 2, 5})
        Insert(*db, no, QString());
    // With 1, 2 and 5 taken, the gap at 3 is used rather than 6. Once 3 and 4 are filled as well,
    // 6 is next.
    EXPECT_EQ(mdb.NewSeqNo(*db, QStringLiteral("tPlanList"), QStringLiteral("dNo")), 3);
    Insert(*db, 3, QString());
    Insert(*db, 4, QString());
    EXPECT_EQ(mdb.NewSeqNo(*db, QStringLiteral("tPlanList"), QStringLiteral("dNo")), 6);
    // A table name that carries a second statement ends in an error instead of a number.
    EXPECT_THROW(
        mdb.NewSeqNo(*db, QStringLiteral("tPlanList; drop table x"), QStringLiteral("dNo")),
        EDatabaseError);
}

TEST_F(MdbTest, ScriptKeepsBracketedSemicolonsAndSkipsEmptyStatements)
{
    TMdbDb db;
    mdb.OpenDatabase(file, QString(), db);
    db->Execute(QStringLiteral("create table [t;x] (a INTEGER)"));
    db->Execute(QStringLiteral("insert into [t;x] values (1)"));
    Insert(*db, 1, QString());
    // Three semicolons outside brackets cut this into four pieces, two of them only line breaks.
    // The one inside [t;x] does not split, and the full-width spaces around the second delete do
    // no harm.
    mdb.ExecuteScript(*db, QStringLiteral("delete from tPlanList;\r\n;　delete from [t;x]　;\r\n"));
    EXPECT_EQ(Rows(*db, QStringLiteral("tPlanList")), 0);
    EXPECT_EQ(Rows(*db, QStringLiteral("[t;x]")), 0);
}

TEST_F(MdbTest, LockIsHeldAgainstOthersUntilUnlocked)
{
    // The lock is a file beside the database, with the same name and the extension .ltb.
    const QString lockFile = ChangeFileExt(file, QStringLiteral(".ltb"));
    ASSERT_TRUE(mdb.Lock(file, nullptr));
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    TDbMDB other;
    // A lock that is taken is retried until the timeout, so a short one keeps the expected failure
    // quick.
    other.LockTimeoutMs = 300;
    EXPECT_FALSE(other.Lock(file, nullptr));
    mdb.Unlock();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    // Now the roles are swapped: the former holder is kept out in the same way.
    EXPECT_TRUE(other.Lock(file, nullptr));
    mdb.LockTimeoutMs = 300;
    EXPECT_FALSE(mdb.Lock(file, nullptr));
}

TEST_F(MdbTest, CompactionKeepsEveryRowAndWaitsForUsers)
{
    {
        TMdbDb db;
        mdb.OpenDatabase(file, QString(), db);
        // The 600 inserts share one transaction, which has to be committed before the delete
        // below.
        TMyTransaction tx(db->Db());
        // Long names make the file large enough for the drop in size to be clear.
        const QString filler(400, QLatin1Char('x'));
        for (int no = 1; no <= 600; ++no)
            Insert(*db, no, filler + QString::number(no));
        tx.Commit();
        db->Execute(QStringLiteral("delete from tPlanList where dNo > 100"));

        // While it is open nobody compacts it.
        const qint64 before = QFileInfo(file).size();
        // An open database makes this return without an exception and leave the file as it was.
        mdb.Compact(file, QString());
        EXPECT_EQ(QFileInfo(file).size(), before);
    }
    const qint64 before = QFileInfo(file).size();
    mdb.QueueCompact(file, QString());
    mdb.QueueCompact(file, QString());
    mdb.QueueCompact(dir.filePath(QStringLiteral("gone.mdb")), QString());
    // The second request for the same file adds nothing, and a file that does not exist is not
    // queued.
    EXPECT_EQ(mdb.QueuedFiles(), QStringList{file});
    mdb.CompactQueued();
    EXPECT_TRUE(mdb.QueuedFiles().isEmpty());
    // Only 100 of the 600 rows are left, so well under half the size is needed.
    EXPECT_LT(QFileInfo(file).size(), before / 2);
    EXPECT_FALSE(QFileInfo::exists(ChangeFileExt(file, QStringLiteral(".$$$"))));
    EXPECT_FALSE(QFileInfo::exists(ChangeFileExt(file, QStringLiteral(".ltb"))));

    TMdbDb db;
    mdb.OpenDatabaseReadOnly(file, QString(), db);
    const TSqlResult r = db->Db().Run(
        QStringLiteral("select count(*), sum(dNo), min(length(cName)) from tPlanList"));
    // Rows 1 to 100 add up to 5050, and the shortest name is 400 filler characters plus one digit,
    // so lost, doubled or truncated rows would show.
    EXPECT_EQ(r.Rows[0][0].toInt(), 100);
    EXPECT_EQ(r.Rows[0][1].toInt(), 5050);
    EXPECT_EQ(r.Rows[0][2].toInt(), 401);
}

} // namespace
