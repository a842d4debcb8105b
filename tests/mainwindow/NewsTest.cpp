/*
 * Runs the news check against a local HTTP server, a temporary INI file and a fixed clock, and
 * judges it by what it lists, its error state, the requests that arrived and the keys left in the
 * INI file. The fixture sets up one news and one version document; a test changes what it needs,
 * calls Run, then reads the returned check, Value and the request log. The INI file and the log
 * carry over between the runs of one test, so the order of runs matters. Plain tests of the proxy,
 * version and date helpers need none of this.
 */
#include "mainwindow/News.h"
#include "GuiWait.h"
#include "LocalHttpServer.h"
#include "ZqTest.h"
#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/IniFile.h"
#include "foundation/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using zqtest::LocalHttpServer;

namespace {

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// The texts go in unescaped, so a caller must pass values that are valid inside XML. An empty
// start or end leaves the period open on that side.
QByteArray NewsXml(const char *fileName, const char *updated, const char *start, const char *end,
                   const char *comment)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><File><FileName>") +
           fileName + "</FileName><Updated>" + updated + "</Updated></File><News><SYMD>" + start +
           "</SYMD><EYMD>" + end + "</EYMD><Comment>" + comment + "</Comment></News></ROOT>";
}

// Unlike the news document this one has no update time; whether its notice is due depends on the
// version and on VERS in the INI file.
QByteArray VersionXml(const char *fileName, const char *version, const char *comment)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><File><FileName>") +
           fileName + "</FileName></File><Version><PGVer>" + version + "</PGVer><Comment>" +
           comment + "</Comment></Version></ROOT>";
}

// A news server, an INI file and a fixed clock.
class NewsCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetNow(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
        WriteIni("[NOTIFY]\r\nSUPPORTURL=\r\n");
        Serve("NEWS.Info", NewsXml("NEWS.Info", "2024/05/01 12:00", "2024/05/01", "2024/05/31",
                                   "保守点検のお知らせ"));
        Serve("2024.Info", VersionXml("2024.Info", "2024.01.00", ""));
    }
    // Drops the fixed time, which would otherwise stay in force for tests that run after this one.
    void TearDown() override { SetClock({}); }

    void SetNow(const QDateTime &now)
    {
        // The time is captured by value because the clock function outlives this call.
        SetClock([now] { return now; });
    }
    // Replaces the whole file, so keys recorded by an earlier run, LAST among them, are gone
    // afterwards.
    void WriteIni(const QByteArray &bytes)
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void Serve(const char *file, const QByteArray &body)
    {
        m_server.Serve(QByteArray("/news/Info/") + file, {200, body, {}});
    }
    QString Ini() const { return m_dir.filePath(QStringLiteral("zq.ini")); }
    // Reads the file afresh on each call. The default "(none)" tells a missing key from one that
    // is present but empty.
    QString Value(const char *key) const
    {
        return TIniFile(Ini()).ReadString(U("NOTIFY"), U(key), U("(none)"));
    }
    TNewsSource Source(const QString &version = U("2024.01.00")) const
    {
        // The address stops at news/ and the check adds Info/ and the file name itself, which is
        // why Serve registers its bodies under /news/Info/.
        return {m_server.Base() + U("news/"), QString(), QString(), version};
    }
    // Hands the check back after it has ended, so that a test can still query its title and
    // messages or call RecordRead on it.
    std::unique_ptr<TNewsCheck> Run(bool force, TNewsSource source, bool *listed,
                                    int timeoutMs = 2000)
    {
        auto check = std::make_unique<TNewsCheck>(Ini(), std::move(source));
        check->SetTimeout(timeoutMs);
        *listed = Finish(*check, force);
        return check;
    }
    static bool Finish(TNewsCheck &check, bool force)
    {
        // An empty optional means that the check did not end. That counts as a failure here and is
        // passed on as "nothing listed", so the calling test can continue.
        const std::optional<bool> listed = zqtest::RunToEnd(check, force);
        EXPECT_TRUE(listed.has_value()) << "the check did not end";
        EXPECT_FALSE(check.Running());
        return listed.value_or(false);
    }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
};

} // namespace

TEST(News, ProxyServerValues)
{
    struct Case
    {
        const char *value;
        const char *host;
        int port;
    };
    // The entry for http is taken wherever it stands in the list, and an address without a scheme
    // serves too. A list with https alone gives no proxy. The port ends at the first character
    // that is not a digit, so "80x" gives 80.
    const Case cases[] = {
        {"http=proxy.example:8080;https=secure.example:443", "proxy.example", 8080},
        {"https=secure.example:443;http=plain.example:3128", "plain.example", 3128},
        {"gate.example:3128", "gate.example", 3128},
        {"https=secure.example:443", nullptr, 0},
        {"", nullptr, 0},
        {"http=odd.example:80x", "odd.example", 80},
    };
    for (const Case &c : cases) {
        const std::optional<TProxyAddress> proxy = ParseProxyServer(U(c.value));
        // Stops the test on a mismatch, so that below a proxy that was found goes with a host that
        // is not null.
        ASSERT_EQ(proxy.has_value(), c.host != nullptr) << c.value;
        if (proxy) {
            EXPECT_EQ(proxy->Host, U(c.host)) << c.value;
            EXPECT_EQ(proxy->Port, c.port) << c.value;
        }
    }
}

TEST(News, VersionKeysPutReleasesAfterTheirBuilds)
{
    struct Case
    {
        const char *program;
        const char *offered;
        bool newer;
    };
    // Within one version number the order is α, then β, then the release without a suffix:
    // 2024.01.00β3 is older than 2024.01.00, while β9 is not newer than it. Equal versions are not
    // newer, and an empty version sorts before a real one.
    const Case cases[] = {
        {"2024.01.00", "2024.01.00", false},
        {"2024.01.00β3", "2024.01.00", true},
        {"2024.01.00α1", "2024.01.00β1", true},
        {"2024.01.00", "2024.01.00β9", false},
        {"2023.12.05", "2024.01.00", true},
        {"2024.02.00", "2024.01.00", false},
        {"", "2024.01.00", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionKey(U(c.program)) < VersionKey(U(c.offered)), c.newer)
            << c.program << " / " << c.offered;
}

TEST(News, StampTexts)
{
    // Seconds are cut off, not rounded, and a date alone becomes midnight. Text that is no date,
    // or has a month 13, gives an empty stamp.
    const std::pair<const char *, const char *> cases[] = {
        {"2024/5/1 9:05", "2024/05/01 09:05"},
        {"2024/05/01 09:05:59", "2024/05/01 09:05"},
        {"2024/05/01", "2024/05/01 00:00"},
        {"2024-05-01T09:05:00", "2024/05/01 09:05"},
        {"", ""},
        {"soon", ""},
        {"2024/13/01 00:00", ""},
    };
    for (const auto &[text, stamp] : cases)
        EXPECT_EQ(FormatStampText(U(text)), U(stamp)) << text;
}

TEST_F(NewsCheckTest, FetchesOnceADayOverPlainHttp)
{
    bool listed = false;
    auto check = Run(false, Source(), &listed);
    EXPECT_TRUE(listed);
    EXPECT_EQ(check->Title(), TNewsTitle::Found);
    EXPECT_EQ(check->Messages(), QStringList{U("保守点検のお知らせ")});
    EXPECT_TRUE(check->NewsShown());
    EXPECT_EQ(Value("LAST"), U("2024/05/10"));
    // The first request asks for headers alone; the two GETs then fetch the news file and the
    // version file.
    const QList<QByteArray> methods{"HEAD", "GET", "GET"};
    ASSERT_EQ(m_server.Requests().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_server.Requests()[i].Method, methods[i]);
    EXPECT_EQ(m_server.Requests()[2].Target, QByteArray("/news/Info/2024.Info"));
    EXPECT_TRUE(m_server.Requests()[0].Authorization.isEmpty());

    // The second start of the day fetches nothing; the next day fetches again.
    check = Run(false, Source(), &listed);
    EXPECT_FALSE(listed);
    // Still three: LAST already holds 2024/05/10, so the unforced run ends without a request.
    // RecordRead was not called, so a read mark is not the reason.
    EXPECT_EQ(m_server.Requests().size(), 3);
    SetNow(QDateTime(QDate(2024, 5, 11), QTime(8, 0)));
    check = Run(false, Source(), &listed);
    EXPECT_EQ(m_server.Requests().size(), 6);
    EXPECT_EQ(Value("LAST"), U("2024/05/11"));
}

TEST_F(NewsCheckTest, ReadNewsComeBackOnlyWhenUpdatedOrForced)
{
    // The read time equals the Updated time of the served news, and equal counts as read. LAST is
    // missing here, so the unforced run does fetch.
    WriteIni("[NOTIFY]\nNEWS=2024/05/01 12:00\n");
    bool listed = true;
    auto check = Run(false, Source(), &listed);
    EXPECT_FALSE(listed);
    EXPECT_TRUE(check->Messages().isEmpty());
    check = Run(true, Source(), &listed);
    EXPECT_TRUE(listed);

    // Past its last day a notice is gone, forced or not.
    Serve("NEWS.Info",
          NewsXml("NEWS.Info", "2024/05/09 12:00", "2024/04/01", "2024/05/09", "古い"));
    check = Run(true, Source(), &listed);
    EXPECT_FALSE(listed);
    // A file under another name is ignored.
    Serve("NEWS.Info", NewsXml("OTHER.Info", "2024/05/09 12:00", "", "", "別のファイル"));
    // The period is left open, so the foreign file name is what keeps this notice out.
    check = Run(true, Source(), &listed);
    EXPECT_FALSE(listed);
    EXPECT_EQ(check->Title(), TNewsTitle::Nothing);
}

TEST_F(NewsCheckTest, VersionNoticeAndItsRecheckDate)
{
    // An empty comment leaves no news to list, so the results below depend on the version notice
    // alone.
    Serve("NEWS.Info", NewsXml("NEWS.Info", "", "", "", ""));
    Serve("2024.Info", VersionXml("2024.Info", "2024.01.00", "新しいバージョンがあります"));
    bool listed = true;
    auto check = Run(true, Source(U("2024.01.00")), &listed);
    // The offered version equals the program's own, and forcing the check does not change that.
    EXPECT_FALSE(listed);

    SetNow(QDateTime(QDate(2024, 1, 31), QTime(10, 15)));
    check = Run(false, Source(U("2024.01.00β2")), &listed);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(check->RecheckVisible());
    EXPECT_FALSE(check->NewsShown());
    check->RecordRead(30);
    // 30 stands for a month, not for thirty days, which would give 2024/03/01. One month after
    // January 31 is cut back to the last day of February, the 29th in 2024.
    EXPECT_EQ(Value("VERS"), U("2024/02/29 00:00"));
    EXPECT_EQ(Value("NEWS"), U("(none)"));

    // Not again before that day, even on a later start.
    SetNow(QDateTime(QDate(2024, 2, 28), QTime(10, 0)));
    check = Run(false, Source(U("2024.01.00β2")), &listed);
    EXPECT_FALSE(listed);
    // Nothing was listed in this run, so recording must not move the date already set.
    check->RecordRead(7);
    EXPECT_EQ(Value("VERS"), U("2024/02/29 00:00"));
    // The notice is due again from the first minute of the recorded day.
    SetNow(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    check = Run(false, Source(U("2024.01.00β2")), &listed);
    EXPECT_TRUE(listed);
    check->RecordRead(3);
    // Small numbers are plain days: February 29 plus 3 is March 3.
    EXPECT_EQ(Value("VERS"), U("2024/03/03 00:00"));
}

TEST_F(NewsCheckTest, ReadingRecordsTheTimeOfTheNewsShown)
{
    bool listed = false;
    auto check = Run(true, Source(), &listed);
    ASSERT_TRUE(listed);
    EXPECT_FALSE(check->RecheckVisible());
    check->RecordRead(3);
    // What is stored is the current time of the clock, not the Updated time 2024/05/01 12:00. VERS
    // stays missing because no version notice was shown.
    EXPECT_EQ(Value("NEWS"), U("2024/05/10 09:30"));
    EXPECT_EQ(Value("VERS"), U("(none)"));
}

TEST_F(NewsCheckTest, BasicLoginOnlyWithUserAndPassword)
{
    m_server.RequireLogin("zq", "合言葉");
    TNewsSource source = Source();
    source.UserID = U("zq");
    source.Password = U("合言葉");
    bool listed = false;
    auto check = Run(true, source, &listed);
    EXPECT_TRUE(listed);
    // User and password are joined as UTF-8 bytes before the Base64 step, which matters for the
    // Japanese password.
    EXPECT_EQ(m_server.Requests()[0].Authorization, "Basic " + QByteArray("zq:合言葉").toBase64());

    // With the password missing no login is sent at all, not even the user name, and the server's
    // 401 becomes the error code.
    source.Password.clear();
    check = Run(true, source, &listed);
    EXPECT_FALSE(listed);
    EXPECT_TRUE(m_server.Requests().back().Authorization.isEmpty());
    EXPECT_EQ(check->Title(), TNewsTitle::NoNetwork);
    EXPECT_EQ(check->ErrorCode(), 401);
}

TEST_F(NewsCheckTest, OneRedirectIsFollowed)
{
    const QByteArray moved = "/moved/NEWS.Info";
    m_server.Serve("/news/Info/NEWS.Info", {302, {}, {{"Location", moved}}});
    m_server.Serve(moved, {200, NewsXml("NEWS.Info", "2024/05/01 12:00", "", "", "移転先"), {}});
    bool listed = false;
    auto check = Run(true, Source(), &listed);
    EXPECT_TRUE(listed) << check->ErrorText().toStdString();
    EXPECT_EQ(check->Messages(), QStringList{U("移転先")});

    // A second redirect is not followed.
    m_server.Serve(moved, {302, {}, {{"Location", "/again/NEWS.Info"}}});
    check = Run(true, Source(), &listed);
    EXPECT_FALSE(listed);
    EXPECT_EQ(check->Title(), TNewsTitle::NoNetwork);
    // The status of the second redirect is reported as the error, as for other refused answers.
    EXPECT_EQ(check->ErrorCode(), 302);
    for (const auto &r : m_server.Requests())
        EXPECT_NE(r.Target, QByteArray("/again/NEWS.Info"));
}

TEST_F(NewsCheckTest, MalformedDocumentIsRefusedAndChangesNothing)
{
    WriteIni("[NOTIFY]\nNEWS=2024/04/01 00:00\nVERS=2024/04/01 00:00\n");
    // The root element is not closed, so the document breaks off although its file name is the
    // expected one.
    Serve("NEWS.Info", "<ROOT><File><FileName>NEWS.Info</FileName>");
    bool listed = true;
    auto check = Run(true, Source(), &listed);
    EXPECT_FALSE(listed);
    EXPECT_EQ(check->ErrorCode(), -201);
    EXPECT_EQ(check->Title(), TNewsTitle::NoNetwork);
    EXPECT_EQ(check->Messages(), QStringList{U("お知らせまたはバージョン情報が取得できません。")});
    // After a failed check there is nothing that was read, so both older stamps have to survive
    // this call.
    check->RecordRead(3);
    EXPECT_EQ(Value("NEWS"), U("2024/04/01 00:00"));
    EXPECT_EQ(Value("VERS"), U("2024/04/01 00:00"));
}

TEST_F(NewsCheckTest, NoServerOrNoAnswerIsReportedNotThrown)
{
    TNewsSource closed = Source();
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, which
        // leaves an address where nothing listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed.URL = QStringLiteral("http://127.0.0.1:%1/news/").arg(probe.serverPort());
    }
    LocalHttpServer silent;
    // This server accepts the request but does not answer, so here the timeout has to end the
    // check.
    silent.Silent();
    TNewsSource hanging = Source();
    hanging.URL = silent.Base() + U("news/");
    for (const TNewsSource &source : {closed, hanging}) {
        auto check = std::make_unique<TNewsCheck>(Ini(), source);
        check->SetTimeout(300);
        EXPECT_FALSE(Finish(*check, true));
        EXPECT_EQ(check->Title(), TNewsTitle::NoNetwork);
        EXPECT_FALSE(check->ErrorText().isEmpty());
    }

    // Without an address nothing is fetched and the day is not used up; the check ends at once.
    WriteIni("");
    for (const bool force : {false, true}) {
        // An address of blanks counts as none.
        TNewsCheck check(Ini(), {QStringLiteral(" "), QString(), QString(), U("2024.01.00")});
        bool ended = false;
        check.Start(force, [&](bool listed) {
            EXPECT_FALSE(listed);
            ended = true;
        });
        // No event loop has run since Start, so the callback must have been called from within
        // Start itself.
        EXPECT_TRUE(ended);
    }
    EXPECT_EQ(Value("LAST"), U("(none)"));
}

TEST_F(NewsCheckTest, TheAddressIsTheFolderOfTheNewsFiles)
{
    TNewsSource source = Source();
    source.URL.chop(1); // ".../news" without its "/"
    bool listed = false;
    auto check = Run(true, source, &listed);
    EXPECT_TRUE(listed) << check->ErrorText().toStdString();
    ASSERT_EQ(m_server.Requests().size(), 3);
    EXPECT_EQ(m_server.Requests()[1].Target, QByteArray("/news/Info/NEWS.Info"));
    EXPECT_EQ(check->FileURL(U("NEWS.Info")), m_server.Base() + U("news/Info/NEWS.Info"));
}

// A server that trickles its answer is cut off at the deadline of the whole request, one that
// sends far more than a news file at the cap, announced or not; the check ends either way.
TEST_F(NewsCheckTest, SlowOrHugeAnswersAreCutOff)
{
    // At 50 ms a byte the connection is not idle for long, so a limit on silence alone would not
    // end it. The deadline of 1500 ms covers the whole request and falls after about 30 of the 200
    // bytes.
    LocalHttpServer::Answer trickle{200, QByteArray(200, 'x'), {}};
    trickle.TrickleMs = 50; // ten seconds in all
    LocalHttpServer::Answer announced{200, {}, {}};
    announced.StreamBytes = 300LL * 1024 * 1024;
    LocalHttpServer::Answer unannounced = announced;
    unannounced.AnnounceLength = false;
    struct Case
    {
        const char *title;
        LocalHttpServer::Answer answer;
        int deadlineMs;
        const char *error;
        // Upper bound on the bytes the server got rid of. It lies well above what the check may
        // accept, because data already on its way in socket buffers is counted too.
        qint64 sentBelow;
    } cases[] = {
        {"a byte now and then", trickle, 1500, "サーバーが時間内に応答しません。", 200},
        {"300 MB announced", announced, 10000, "サーバーの応答が大きすぎます", 64LL * 1024 * 1024},
        {"300 MB unannounced", unannounced, 10000, "サーバーの応答が大きすぎます",
         64LL * 1024 * 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        LocalHttpServer server;
        server.Serve("/news/Info/NEWS.Info", c.answer);
        TNewsSource source = Source();
        source.URL = server.Base() + U("news/");
        bool listed = true;
        auto check = Run(true, source, &listed, c.deadlineMs);
        EXPECT_FALSE(listed);
        EXPECT_EQ(check->Title(), TNewsTitle::NoNetwork);
        EXPECT_TRUE(check->ErrorText().startsWith(U(c.error))) << check->ErrorText().toStdString();
        EXPECT_LT(server.Sent(), c.sentBelow);
        // The connection was given up, not read to its end.
        EXPECT_TRUE(zqtest::WaitUntil([&] { return server.Sending() == 0; }));
        // Asked again once sending has stopped, since more bytes could have gone out after the
        // first look.
        EXPECT_LT(server.Sent(), c.sentBelow);
    }
}

TEST_F(NewsCheckTest, ProxyOfTheInternetSettingsCarriesTheRequests)
{
    TRegistryEx reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(QString::fromUtf16(kInternetSettingsKey), true));
    reg.WriteInteger(U("ProxyEnable"), 1);
    // The http entry points at the test server and the https entry at another port, so picking the
    // wrong one fails.
    reg.WriteString(U("ProxyServer"),
                    QStringLiteral("http=127.0.0.1:%1;https=127.0.0.1:1").arg(m_server.Port()));
    reg.CloseKey();
    TNewsSource source = Source();
    // Names under .invalid do not resolve, so the request can succeed through the proxy alone.
    source.URL = U("http://news.invalid/news/");
    bool listed = false;
    auto check = Run(true, source, &listed);
    // The proxy is switched off before the result is judged, because a failing ASSERT returns at
    // once and would leave it on for later tests.
    ASSERT_TRUE(reg.OpenKey(QString::fromUtf16(kInternetSettingsKey), false));
    reg.WriteInteger(U("ProxyEnable"), 0);
    reg.CloseKey();
    EXPECT_TRUE(listed) << check->ErrorText().toStdString();
    ASSERT_FALSE(m_server.Requests().isEmpty());
    // A proxy receives the full address as the request target, not just the path.
    EXPECT_EQ(m_server.Requests()[0].Target, QByteArray("http://news.invalid/news/Info/NEWS.Info"));
}
