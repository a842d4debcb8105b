/*
 * Starts a fake companion script through the launcher classes and checks how they detect a running
 * companion, pass arguments and report failures. The fixture gives each test its own directory and
 * lock name, and tells the script through environment variables where its lock, stop and log files
 * are and how to behave. These variables must be set before Execute, because a child process
 * receives its environment when it starts. The tests then compare the launcher's answers with the
 * script's log and with the messages recorded by MessageScript.
 */
#include "foundation/ExeCall.h"
#include "ZqTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// A copy of the fake companion named like a companion of the program "<dir>/zqmain".
class ExeCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter separates the tests of one run, and the process id in the lock name
        // separates test programs running at the same time. A shared name would make one test see
        // another's companion as running.
        static int serial = 0;
        m_dir = zqtest::TempRoot() + QStringLiteral("/execall%1").arg(++serial);
        QDir().mkpath(m_dir);
        m_name =
            QStringLiteral("ZQ TEST(%1-%2)").arg(QCoreApplication::applicationPid()).arg(serial);
        const QString companion = m_dir + QStringLiteral("/zqmain_ZQD");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_TEST_DATA_DIR "/fake_companion.sh"), companion));
        QFile::setPermissions(companion, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The launcher and the script must agree on one lock file, so its path is derived from the
        // same name that the tests pass to the launchers.
        qputenv("ZQ_FAKE_LOCK", ExeCallLockPath(m_name).toLocal8Bit());
        qputenv("ZQ_FAKE_STOP", Stop().toLocal8Bit());
        qputenv("ZQ_FAKE_LOG", Log().toLocal8Bit());
        // The environment belongs to the whole process, so this also undoes a mode left behind by
        // an earlier test.
        qputenv("ZQ_FAKE_MODE", "hold");
    }
    // Creating the stop file tells a holding companion to end. A test may call this itself before
    // the framework does, since opening the file again does no harm.
    void TearDown() override
    {
        QFile stop(Stop());
        stop.open(QIODevice::WriteOnly);
    }
    QString Program() const { return m_dir + QStringLiteral("/zqmain"); }
    QString Stop() const { return m_dir + QStringLiteral("/stop"); }
    QString Log() const { return m_dir + QStringLiteral("/log"); }
    // Holds one entry per start of the script, so its size counts the processes really created.
    // Without a log file the list is empty.
    QStringList Starts() const
    {
        QFile f(Log());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString m_dir;
    QString m_name;
};

} // namespace

TEST_F(ExeCallTest, RunningCompanionHoldsItsLockAndRefusesASecondStart)
{
    zqtest::MessageScript script;
    TZQRZQD_ExeCall call(m_name);
    const QStringList args = {QStringLiteral("-jkbn"), QStringLiteral("a b\"; rm -rf x")};
    call.Execute(Program(), args, true);
    EXPECT_TRUE(call.Started());
    EXPECT_TRUE(call.MutexExists());
    // The arguments arrive one by one, untouched by any shell.
    EXPECT_EQ(Starts(), QStringList{QStringLiteral("[-jkbn][a b\"; rm -rf x]")});

    // Refused before any process is created, by the plain launcher and by a second companion one.
    TExeCall plain(m_name);
    try {
        // The plain launcher takes the companion's own file name, whereas the companion launchers
        // take the main program's and derive the other from it.
        plain.Execute(call.CompanionFileName(Program()), {}, true);
        ADD_FAILURE() << "a second start was not refused";
    } catch (const EExeCallAlready &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("既に実行中のため起動できませんでした。"));
    }
    TZQRZQD_ExeCall second(m_name);
    // Here the refusal does not reach the caller as an exception: the launcher shows a message and
    // returns. The unchanged log below proves that no second process ran.
    second.Execute(Program(), args, true);
    EXPECT_EQ(Starts().size(), 1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(script->shown[0].text, QStringLiteral("他設計参照用プログラムは既に実行中です。"));

    // On a companion launcher this call also shows a warning while the companion runs, which is
    // why a second message is expected next.
    EXPECT_TRUE(call.IsRunning());
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].caption, QStringLiteral("警告"));
    EXPECT_EQ(script->shown[1].text, QStringLiteral("他設計参照用プログラムを終了してください"));

    // Once the companion ends its lock is free again.
    TearDown();
    // The companion ends in its own time, so the test polls for up to ten seconds. If it never
    // ends, the checks below fail instead of the test hanging.
    QDeadlineTimer deadline(10000);
    while (call.IsRunning() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(call.IsRunning());
    EXPECT_FALSE(call.MutexExists());
}

TEST_F(ExeCallTest, CompanionThatEndsAtOnceIsReportedByHowItEnded)
{
    // A process that ends at once is judged by its exit: an error means it could not start, and a
    // clean end means another instance was already there. In the "missing" row the mode has no
    // effect, as no script is started.
    struct Case
    {
        const char *mode;
        bool missing;
        bool failure; // else "already running"
    } cases[] = {
        {"fail", false, true},  // exits with an error: it could not start
        {"hold", true, true},   // no such program
        {"quit", false, false}, // a second instance that ends cleanly
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        qputenv("ZQ_FAKE_MODE", c.mode);
        TExeCall call(m_name);
        const QString file =
            c.missing ? m_dir + QStringLiteral("/none") : m_dir + QStringLiteral("/zqmain_ZQD");
        try {
            call.Execute(file, {}, false);
            ADD_FAILURE() << "no error raised";
        } catch (const EExeCallError &e) {
            EXPECT_TRUE(c.failure);
            EXPECT_EQ(e.Message(), QStringLiteral("プログラムが起動できません。"));
        } catch (const EExeCallAlready &e) {
            EXPECT_FALSE(c.failure);
        }
        EXPECT_FALSE(call.Started());
        EXPECT_FALSE(call.IsRunning());
    }
}

TEST_F(ExeCallTest, CompanionLaunchersNameTheirProgramAndReportFailures)
{
    zqtest::MessageScript script;
    TZQRZQD_ExeCall rzqd(m_name);
    TZQWLST_ExeCall wlst(m_name);
    EXPECT_EQ(rzqd.CompanionFileName(QStringLiteral("/opt/zq/zqmain")),
              QStringLiteral("/opt/zq/zqmain_ZQD"));
    // The suffix goes before the extension, which keeps its upper case.
    EXPECT_EQ(rzqd.CompanionFileName(QStringLiteral("C:/ZQ/ZQMAIN.EXE")),
              QStringLiteral("C:/ZQ/ZQMAIN_ZQD.EXE"));
    EXPECT_EQ(wlst.CompanionFileName(QStringLiteral("/opt/zq/zqmain")),
              QStringLiteral("/opt/zq/zqmain_WLS"));

    const QString missing = m_dir + QStringLiteral("/missing");
    try {
        // The companion launcher replaces the general message with its own, which names the
        // derived companion file and not the program passed in.
        rzqd.Execute(missing, {}, true);
        ADD_FAILURE() << "no error raised";
    } catch (const EExeCallError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("他設計参照用プログラムの呼び出しに失敗しました。\r\n[") +
                      missing + QStringLiteral("_ZQD]"));
    }
    qputenv("ZQ_FAKE_MODE", "fail");
    // QFile::copy also copies the permissions, so the second companion is executable like the
    // first.
    ASSERT_TRUE(
        QFile::copy(m_dir + QStringLiteral("/zqmain_ZQD"), m_dir + QStringLiteral("/zqmain_WLS")));
    try {
        wlst.Execute(Program(), {}, true);
        ADD_FAILURE() << "no error raised";
    } catch (const EExeCallError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("図面用語一覧表作成プログラムの呼び出しに失敗しました。\r\n[") +
                      m_dir + QStringLiteral("/zqmain_WLS]"));
    }
    // Failed starts reach the caller as exceptions only; unlike a refused second start, they show
    // no message.
    EXPECT_TRUE(script->shown.empty());
    EXPECT_FALSE(wlst.IsRunning());
}
