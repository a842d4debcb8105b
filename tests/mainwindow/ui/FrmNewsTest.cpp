/*
 * Drives the news window against a local HTTP server, with a fixed clock, a temporary ini file and
 * a URL opener that records instead of opening. The fixture serves one news file and one version
 * file; a test then runs the check, presses a button and reads back what the window wrote to the
 * NOTIFY section. The stored dates derive from the fixed clock, so it must be set before a window
 * is used. Both the clock and the opener are global and are put back after each test.
 */
#include "mainwindow/ui/FrmNews.h"
#include "GuiWait.h"
#include "LocalHttpServer.h"
#include "ZqTest.h"
#include "foundation/Clock.h"
#include "foundation/IniFile.h"
#include "foundation/SystemServices.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;

namespace {

class FrmNewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored stamps follow from this moment: NEWS becomes 2024/01/31 09:30. January 31 also
        // exercises month arithmetic, as February has no such day.
        SetClock([] { return QDateTime(QDate(2024, 1, 31), QTime(9, 30)); });
        // Returning true reports the address as opened, so no browser starts and the window sees a
        // success.
        m_previous = SetUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        m_server.Serve("/zq/Info/NEWS.Info",
                       {200,
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><File><FileName>NEWS.Info"
                        "</FileName><Updated>2024/01/30 10:00</Updated></File><News><Comment>"
                        "単価データを更新しました。</Comment></News></ROOT>",
                        {}});
        // The version served equals the one Source() reports for the program, so it is no news and
        // its comment must stay out of the list.
        m_server.Serve(
            "/zq/Info/2024.Info",
            {200,
             "<?xml version=\"1.0\"?><ROOT><File><FileName>2024.Info</FileName></File>"
             "<Version><PGVer>2024.01.00</PGVer><Comment>同じ版</Comment></Version></ROOT>",
             {}});
        WriteIni("[NOTIFY]\nSUPPORTURL=https://support.example.jp/news\n");
    }
    void TearDown() override
    {
        // The recording opener captures this fixture and must not outlive it.
        SetUrlOpener(m_previous);
        SetClock({});
    }
    void WriteIni(const QByteArray &bytes)
    {
        // Truncating drops values recorded earlier, so a test that calls this again starts without
        // NEWS, VERS and LAST. The file is closed, and so flushed, when f goes out of scope.
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString Ini() const { return m_dir.filePath(QStringLiteral("zq.ini")); }
    // Reads the file afresh on each call. The "(none)" default marks a key that was never written.
    QString Value(const char *key) const
    {
        return TIniFile(Ini()).ReadString(QStringLiteral("NOTIFY"), QString::fromLatin1(key),
                                          QStringLiteral("(none)"));
    }
    // Runs the check to its end and returns whether there was something to list. A check that does
    // not end fails the test and counts as false.
    static bool Check(TFrmNOTIFY &form, bool force)
    {
        const std::optional<bool> listed = zqtest::RunToEnd(form, force);
        EXPECT_TRUE(listed.has_value()) << "the check did not end";
        return listed.value_or(false);
    }
    // The zq/ suffix makes the requests match the paths served in SetUp.
    TNewsSource Source() const
    {
        return {m_server.Base() + QStringLiteral("zq/"), QString(), QString(),
                QStringLiteral("2024.01.00")};
    }

    zqtest::MessageScript script;
    zqtest::LocalHttpServer m_server;
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;
    TUrlOpener m_previous;
};

} // namespace

TEST_F(FrmNewsTest, ListsTheNewsAndRecordsWhatWasRead)
{
    TFrmNOTIFY form(nullptr, Source(), Ini());
    ASSERT_TRUE(Check(form, false));
    EXPECT_EQ(form.LblTitle->text(), QStringLiteral("新着情報が見つかりました"));
    EXPECT_EQ(form.MsgList->toPlainText(), QStringLiteral("単価データを更新しました。"));
    EXPECT_TRUE(form.MsgList->isReadOnly());
    form.show();
    ASSERT_TRUE(form.CmbChkVer->isVisible());
    EXPECT_EQ(form.CmbChkVer->currentText(), QStringLiteral("３日後に再確認する"));
    form.CmbChkVer->setFocus();
    // Two entries below the three-day choice. The date expected below, 2024/02/29 00:00, is what
    // one calendar month after January 31 gives when cut to the last day of a leap February.
    QTest::keyClick(form.CmbChkVer, Qt::Key_Down);
    QTest::keyClick(form.CmbChkVer, Qt::Key_Down);
    QTest::mouseClick(form.BtnClose, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(Value("NEWS"), QStringLiteral("2024/01/31 09:30"));
    EXPECT_EQ(Value("VERS"), QStringLiteral("2024/02/29 00:00"));
    EXPECT_EQ(Value("LAST"), QStringLiteral("2024/01/31"));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(FrmNewsTest, WebButtonOpensOnlyWebAddresses)
{
    // The flag says whether the address may reach the opener. A refused one gives one message
    // instead, yet the window still closes as accepted and records the news as read.
    const std::pair<const char *, bool> cases[] = {
        {"https://support.example.jp/news", true},
        {"javascript:alert(1)", false},
        {"sh -c reboot", false},
    };
    for (const auto &[address, opens] : cases) {
        WriteIni(QByteArray("[NOTIFY]\nSUPPORTURL=") + address + "\n");
        m_opened.clear();
        script->shown.clear();
        TFrmNOTIFY form(nullptr, Source(), Ini());
        Check(form, true);
        form.show();
        QTest::mouseClick(form.BtnGoHP, Qt::LeftButton);
        EXPECT_EQ(m_opened.size(), opens ? 1 : 0) << address;
        EXPECT_EQ(script->shown.size(), opens ? 0u : 1u) << address;
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
        EXPECT_EQ(Value("NEWS"), QStringLiteral("2024/01/31 09:30")) << address;
    }
}

TEST_F(FrmNewsTest, WithoutNetworkTheWindowSaysSo)
{
    TNewsSource source = Source();
    // Nothing is expected to listen on port 1 of the local machine, so the failure needs no real
    // network outage.
    source.URL = QStringLiteral("http://127.0.0.1:1/zq/");
    TFrmNOTIFY form(nullptr, source, Ini());
    EXPECT_FALSE(Check(form, true));
    EXPECT_EQ(form.LblTitle->text(), QStringLiteral("ネットワーク接続を確認してください"));
    EXPECT_EQ(form.LblTitle->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form.MsgList->toPlainText(),
              QStringLiteral("お知らせまたはバージョン情報が取得できません。"));
    // isHidden looks at the widget's own state, so it tells an explicit hide even when the window
    // is not on screen.
    EXPECT_TRUE(form.CmbChkVer->isHidden());
    QTest::mouseClick(form.BtnClose, Qt::LeftButton);
    // A failed check leaves no trace in the ini file, even after the window is closed, so unread
    // news is not marked as read.
    EXPECT_EQ(Value("NEWS"), QStringLiteral("(none)"));
    EXPECT_EQ(Value("VERS"), QStringLiteral("(none)"));
}

TEST_F(FrmNewsTest, ClosingTheWindowGivesUpTheCheck)
{
    zqtest::LocalHttpServer::Answer slow{200, QByteArray(100, 'x'), {}};
    slow.TrickleMs = 100; // ten seconds in all
    // Replaces the answer from SetUp with one slow enough for the close to fall in the middle of
    // the transfer.
    m_server.Serve("/zq/Info/NEWS.Info", slow);
    TFrmNOTIFY form(nullptr, Source(), Ini());
    bool ended = false;
    form.Start(true, [&](bool) { ended = true; });
    form.ShowModalOver(nullptr);
    // Closing before the server has begun to send would not test the interruption of a running
    // transfer.
    ASSERT_TRUE(zqtest::WaitUntil([&] { return m_server.Sending() > 0; }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusBar->currentMessage(), QStringLiteral("お知らせ情報を確認しています..."));
    QTest::mouseClick(form.BtnClose, Qt::LeftButton);
    EXPECT_FALSE(form.NewsCheck().Running());
    // The check stops at once, but the server notices the dropped connection only as events are
    // processed, hence the wait.
    EXPECT_TRUE(zqtest::WaitUntil([&] { return m_server.Sending() == 0; }));
    // An abandoned check does not call its completion callback, and nothing is recorded.
    EXPECT_FALSE(ended);
    EXPECT_EQ(Value("NEWS"), QStringLiteral("(none)"));
}
