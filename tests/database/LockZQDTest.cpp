/*
 * Checks the lock files that tell machines a design is already in use. Two lock objects with
 * different serials play two machines working on the same design in a temporary folder, while a
 * message script records what the user would be shown. The tests follow a lock from acquire to
 * release, including a foreign holder, an unreadable file that another thread may complete
 * meanwhile, and a folder where no lock can be written. The last one goes through a work's
 * settings block, which yields the design's file name.
 */
#include "database/LockZQD.h"

#include "ZqTest.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/XMLTag.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace zq;

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LockZQDTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TLockZQD hostA{QStringLiteral("HOST-A"), QStringLiteral("設計室"), QStringLiteral("serial-a")};
    // The empty description is deliberate: it covers the form of the holder text without a
    // description part.
    TLockZQD hostB{QStringLiteral("HOST-B"), QString(), QStringLiteral("serial-b")};
    QString Design() const { return dir.filePath(QStringLiteral("A123.zqd")); }
    QString Lock() const { return dir.filePath(QStringLiteral("A123.lck")); }
    zqtest::MessageScript script;
};

// Only the extension of the last path part is replaced. The dot in the folder name "y.d" must not
// be taken for one.
TEST_F(LockZQDTest, LockFileSitsBesideTheDesignWithItsExtensionReplaced)
{
    EXPECT_EQ(TLockZQD::LockFileName(QStringLiteral("/x/y/A123.zqd")),
              QStringLiteral("/x/y/A123.lck"));
    EXPECT_EQ(TLockZQD::LockFileName(QStringLiteral("/x/y.d/A123")),
              QStringLiteral("/x/y.d/A123.lck"));
}

TEST_F(LockZQDTest, LockHoldsTheMachineAndIsNotRewrittenByItsOwner)
{
    ASSERT_TRUE(hostA.Acquire(Design(), false));
    TXMLTag doc;
    doc.LoadFromFile(Lock());
    TXMLNode *root = doc.FindRoot();
    EXPECT_EQ(doc.ReadString(root, QStringLiteral("HostName")), QStringLiteral("HOST-A"));
    EXPECT_EQ(doc.ReadString(root, QStringLiteral("HostDesc")), QStringLiteral("設計室"));
    EXPECT_EQ(doc.ReadString(root, QStringLiteral("HWSerial")), QStringLiteral("serial-a"));

    const QByteArray before = ReadAll(Lock());
    // Ownership goes by the serial alone. Under another host name the same serial still acquires
    // the lock, and the stored bytes stay as they were.
    TLockZQD sameMachine(QStringLiteral("renamed"), QString(), QStringLiteral("serial-a"));
    EXPECT_TRUE(sameMachine.Acquire(Design(), false));
    EXPECT_EQ(ReadAll(Lock()), before);
    EXPECT_TRUE(script->shown.empty());
}

// The second argument of Acquire picks the reaction to a foreign lock: false throws with the
// holder's name, true shows the same text plus a warning and returns false.
TEST_F(LockZQDTest, ForeignLockRefusesStrictAndWarnsLenient)
{
    struct Case
    {
        TLockZQD *holder;
        TLockZQD *other;
        QString expectedHolder;
    };
    const Case cases[] = {
        {&hostA, &hostB, QStringLiteral("HOST-A / 設計室")},
        {&hostB, &hostA, QStringLiteral("HOST-B")}, // empty description: no " / "
    };
    for (const Case &c : cases) {
        // Starts each case without a lock, even if a failed check in the previous case left one
        // behind.
        QFile::remove(Lock());
        script->shown.clear();
        ASSERT_TRUE(c.holder->Acquire(Design(), false));
        const QString message =
            QStringLiteral("以下のコンピュータで使われています。\r\n\r\n") + c.expectedHolder;
        try {
            c.other->Acquire(Design(), false);
            ADD_FAILURE() << "strict acquire of a foreign lock succeeded";
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), message);
        }
        EXPECT_FALSE(c.other->Acquire(Design(), true));
        // Exactly one message also proves that the strict attempt before it showed none, as the
        // script was cleared at the start of the case.
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].kind, MsgKind::Error);
        EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(script->shown[0].text,
                  message +
                      QStringLiteral("\r\n\r\n(警告) データ保存時に競合する可能性があります。"));
        // The other machine's release leaves the lock; the holder's own release removes it.
        c.other->Release(Design());
        EXPECT_TRUE(QFileInfo::exists(Lock()));
        c.holder->Release(Design());
        EXPECT_FALSE(QFileInfo::exists(Lock()));
    }
}

// A lock file that cannot be read locks nobody out for good. A young one may be another
// machine's lock being written: it is read again until it is old enough, then taken over.
TEST_F(LockZQDTest, UnreadableLockIsReadAgainWhileYoungThenTakenOver)
{
    // The bytes of a genuine lock of the other machine, made in a folder of its own. They are kept
    // here because that folder is deleted at the end of the block.
    QByteArray foreign;
    {
        QTemporaryDir other;
        const QString design = other.filePath(QStringLiteral("A123.zqd"));
        ASSERT_TRUE(hostB.Acquire(design, false));
        foreign = ReadAll(TLockZQD::LockFileName(design));
    }
    // The age in milliseconds below which an unreadable lock counts as still being written. The
    // 60000 ms old file is past it at once, while a new one has to be read again for about 700 ms.
    hostA.WritingLockMs = 700;
    const struct
    {
        const char *what;
        int ageMs;
        bool completed; // another machine finishes writing its lock meanwhile
        bool taken;
    } cases[] = {
        {"old", 60000, false, true},
        {"young, stays unreadable", 0, false, true},
        {"young, completed by its writer", 0, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(Lock());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("PXML garbage");
            f.close();
            // Reopened so that no later write can renew the modification time set next. ReadWrite
            // keeps the content, whereas WriteOnly alone would truncate it.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addMSecs(-c.ageMs),
                                      QFileDevice::FileModificationTime));
        }
        // Release never removes what it cannot read.
        hostA.Release(Design());
        ASSERT_EQ(ReadAll(Lock()), QByteArray("PXML garbage"));

        std::thread writer([&] {
            if (!c.completed)
                return;
            // Well inside the 700 ms, so the completed lock appears while Acquire is still reading
            // again. QSaveFile renames on commit, so the reader meets either the garbage or the
            // whole lock, not half of it.
            QThread::msleep(150);
            QSaveFile f(Lock());
            f.open(QIODevice::WriteOnly);
            f.write(foreign);
            f.commit();
        });
        QElapsedTimer clock;
        clock.start();
        bool taken = false;
        try {
            taken = hostA.Acquire(Design(), false);
        } catch (const EZQError &e) {
            // Reached in the case where the writer finishes: the lock is now a readable foreign
            // one, so the strict call throws and "taken" stays false.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("以下のコンピュータで使われています。\r\n\r\nHOST-B"));
        }
        // The thread uses the loop's variables by reference and changes the file, so it must end
        // before the results are checked.
        writer.join();
        EXPECT_EQ(taken, c.taken);
        if (c.ageMs == 0 && c.taken) {
            EXPECT_GE(clock.elapsed(), 500); // read again until old enough, not at once
        }
        TXMLTag doc;
        doc.LoadFromBytes(ReadAll(Lock()));
        ASSERT_TRUE(doc.FindRoot());
        EXPECT_EQ(doc.ReadString(doc.FindRoot(), QStringLiteral("HWSerial")),
                  c.taken ? QStringLiteral("serial-a") : QStringLiteral("serial-b"));
        EXPECT_TRUE(script->shown.empty());
    }
}

TEST_F(LockZQDTest, FolderWithoutRoomForALockStillOpensTheDesign)
{
    // The folder "gone" is not created, so no lock can be written. Acquire still answers true and
    // leaves no file.
    const QString missing = dir.filePath(QStringLiteral("gone/B.zqd"));
    EXPECT_TRUE(hostA.Acquire(missing, false));
    EXPECT_FALSE(QFileInfo::exists(TLockZQD::LockFileName(missing)));
}

// The work's settings block names the design file it last came from or went to.
TEST_F(LockZQDTest, WorkFileIsLockedAndReleasedUnlessKept)
{
    TMemATW atw;
    atw.AddRow();
    EXPECT_TRUE(hostA.AcquireImpExp(atw, true)); // no file named: nothing to lock
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    TXMLTag doc;
    TXMLNode *env = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blenv")});
    // The name is joined from folder and file, and the missing separator has to be supplied: the
    // result must equal Design().
    doc.WriteString(env, dir.path(), QStringLiteral("%impexpfilepath")); // no trailing separator
    doc.WriteString(env, QStringLiteral("A123.zqd"), QStringLiteral("%impexpfilename"));
    atw.SetXML(atwKojiSansiki, &doc);
    EXPECT_EQ(TLockZQD::ImpExpFileName(atw), Design());
    EXPECT_TRUE(hostA.AcquireImpExp(atw, true));
    EXPECT_TRUE(QFileInfo::exists(Lock()));
    // The lenient mode again: hostA's lock makes hostB get false instead of an exception.
    EXPECT_FALSE(hostB.AcquireImpExp(atw, true));
    // The second argument names a file whose lock stays. It equals the work's own file here, so
    // nothing is removed until the call without it.
    hostA.ReleaseImpExp(atw, Design()); // the file being written keeps its lock
    EXPECT_TRUE(QFileInfo::exists(Lock()));
    hostA.ReleaseImpExp(atw);
    EXPECT_FALSE(QFileInfo::exists(Lock()));
}

} // namespace
