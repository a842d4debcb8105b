/*
 * Runs the news check as a chain of callbacks and decides by comparing dates and versions what to
 * list. Start stamps the day, opens the connection, fetches the news file and then the version
 * file, and ends in Finish; an error at any step goes through Fail to the same end. Both files are
 * loaded into the one document of m_http, so the second request must wait until the first has been
 * tested. Dates are kept as fixed-width text, year first, so that comparing strings compares
 * times. RecordRead belongs after a check, since it writes what the tests left in m_newsShown and
 * m_recheck.
 */
#include "mainwindow/News.h"

#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/IniFile.h"
#include "foundation/LibNumber.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"

#include <QRegularExpression>

namespace zq {

void TNotificate::Fetch(const QString &url, TDone done, TFailed failed, TXMLTag *document)
{
    // The callback keeps a reference to this document, so one passed by the caller must outlive
    // the request.
    TXMLTag &doc = document ? *document : m_document;
    doc.NewDocument();
    Get(
        url,
        [this, &doc, done = std::move(done), failed](const QByteArray &body) {
            // An empty body is not parsed but still counts as done, with the document left as
            // emptied above.
            if (!body.isEmpty()) {
                try {
                    doc.LoadFromBytes(body);
                } catch (const EZQError &e) {
                    doc.NewDocument();
                    m_errorCode = -201;
                    return failed(EHTTPError(e.Message()));
                }
            }
            done();
        },
        failed);
}

bool TNotificate::FileNameIs(const QString &name, TXMLTag *document) const
{
    const TXMLTag &doc = document ? *document : m_document;
    TXMLNode *file = doc.GetNode(doc.FindRoot(), {QStringLiteral("File")});
    return file && doc.ReadString(file, QStringLiteral("FileName")) == name;
}

QByteArray VersionKey(const QString &version)
{
    static const QRegularExpression split(QStringLiteral("[.αβ]"));
    const QStringList parts = version.split(split);
    int n[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        n[i] = StrToIntSafe(parts[i]);
    // Rebuilds the padded plain form from the first three parts, missing ones being 0.
    // "2024.01.00" equals it and gets the 0xFF byte; "2024.01.00β3" gives the same three numbers
    // but differs from the form, so it gets none. "2024.1.0" gets none either.
    const QString normal = QStringLiteral("%1.%2.%3")
                               .arg(n[0], 4, 10, QLatin1Char('0'))
                               .arg(n[1], 2, 10, QLatin1Char('0'))
                               .arg(n[2], 2, 10, QLatin1Char('0'));
    QByteArray key = Cp932Encode(version);
    if (version == normal)
        key.append('\xFF');
    return key;
}

QString FormatStampText(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = cut < 0 ? t : t.left(cut);
    const QString timePart = cut < 0 ? QString() : t.mid(cut + 1).trimmed();
    QDate date;
    try {
        date = StrToDateWithFormat(datePart, QString());
    } catch (const EZQError &) {
        date = QDate::fromString(datePart, Qt::ISODate);
    }
    // Without a time part the stamp means midnight. Seconds are accepted but dropped: "9:30:15"
    // and "9:30" both come out as 09:30.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, QStringLiteral("H:m:s"));
        if (!time.isValid())
            time = QTime::fromString(timePart, QStringLiteral("H:m"));
    }
    if (!date.isValid() || !time.isValid())
        return QString();
    return QDateTime(date, time).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

TNewsSource TNewsSource::FromInstallation()
{
    TNewsSource s;
    s.URL = GetNotificationURL();
    s.UserID = GetNotificationUserID();
    s.Password = GetNotificationPassword();
    try {
        s.ProgramVersion = TVersion(ProgramFilePath()).GetProductVersion();
    } catch (const EZQError &) {
        // A program without a version block compares as the oldest.
    }
    return s;
}

namespace {

QString NowText()
{
    return Now().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString TodayText()
{
    return Today().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

TNewsCheck::TNewsCheck(QString iniFileName, TNewsSource source)
    : m_iniFile(std::move(iniFileName))
    , m_source(std::move(source))
{
    const QString major = m_source.ProgramVersion.section(u'.', 0, 0);
    m_newsFile = QStringLiteral("%1.Info").arg(QStringLiteral("NEWS"));
    m_versionFile = QStringLiteral("%1.Info").arg(major);
}

QString TNewsCheck::ReadIni(const char16_t *ident) const
{
    return TIniFile(m_iniFile).ReadString(QString::fromUtf16(kNotifySection),
                                          QString::fromUtf16(ident), QString());
}

bool TNewsCheck::Due()
{
    QDate last;
    try {
        last = StrToDateWithFormat(ReadIni(u"LAST"), QString());
    } catch (const EZQError &) {
        // unreadable counts as missing
    }
    const int lastDay = last.isValid() ? DateToDayNumber(last) : 0;
    // Any day other than today is due, a later one included. The stamp is written before anything
    // is fetched, so a check that then fails still counts as the day's check.
    if (lastDay == DateToDayNumber(Today()))
        return false;
    TIniFile(m_iniFile).WriteString(QString::fromUtf16(kNotifySection), QStringLiteral("LAST"),
                                    TodayText());
    return true;
}

bool TNewsCheck::VersionNoticeDue() const
{
    const QString vers = FormatStampText(ReadIni(u"VERS"));
    // A missing or unreadable VERS makes the notice due. "2024/05/13 00:00" is reached from the
    // first minute of that day.
    return vers.isEmpty() || NowText() >= vers;
}

void TNewsCheck::Found(const QString &text)
{
    m_messages << text;
    m_title = TNewsTitle::Found;
}

QString TNewsCheck::FileURL(const QString &name) const
{
    QString folder = m_source.URL.trimmed();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Info/") + name;
}

void TNewsCheck::Start(bool force, TFinished finished)
{
    m_http.Close();
    m_force = force;
    m_listed = false;
    m_finished = std::move(finished);
    m_running = true;
    // No address of its own: a check is made only where the installation names one.
    if (m_source.URL.trimmed().isEmpty())
        return Finish();
    Step([this] {
        // Due comes first in the condition because it also writes LAST; with the operands swapped
        // a forced check would leave the day unstamped.
        if (!Due() && !m_force)
            return Finish();
        if (!m_force && VersionNoticeDue())
            m_recheck = true;
        const bool login = !m_source.UserID.isEmpty() && !m_source.Password.isEmpty();
        m_http.Open(
            FileURL(m_newsFile), login ? m_source.UserID : QString(),
            login ? m_source.Password : QString(),
            [this] {
                FetchFile(m_newsFile, &TNewsCheck::NewsTest, [this] {
                    FetchFile(m_versionFile, &TNewsCheck::VersionTest, [this] { Finish(); });
                });
            },
            [this](const EHTTPError &e) { Fail(e.Message()); });
    });
}

void TNewsCheck::Cancel()
{
    // Emptied before the connection is closed, so that anything still reaching Finish finds no
    // receiver to call.
    m_finished = {};
    m_http.Close();
    m_running = false;
}

void TNewsCheck::Step(const std::function<void()> &step)
{
    try {
        step();
    } catch (const EZQError &e) {
        Fail(e.Message());
    } catch (const std::exception &e) {
        Fail(QString::fromUtf8(e.what()));
    }
}

void TNewsCheck::FetchFile(const QString &name, bool (TNewsCheck::*test)(bool),
                           const std::function<void()> &next)
{
    m_http.Fetch(
        FileURL(name),
        [this, name, test, next] {
            Step([&] {
                // An answer that names another file is not tested, but next runs all the same, so
                // a wrong news file does not hold up the version check.
                if (m_http.FileNameIs(name) && (this->*test)(m_force))
                    m_listed = true;
                next();
            });
        },
        [this](const EHTTPError &e) { Fail(e.Message()); });
}

void TNewsCheck::Fail(const QString &error)
{
    // Replaces a Found title, while messages and m_listed stay: if the news were listed and the
    // version file then fails, there are two messages and the receiver still gets true.
    m_title = TNewsTitle::NoNetwork;
    m_messages << QStringLiteral("お知らせまたはバージョン情報が取得できません。");
    m_error = error;
    Finish();
}

// Can be reached twice, as when the receiver throws inside Step. The exchange has emptied
// m_finished by then, so the receiver is not called again.
void TNewsCheck::Finish()
{
    m_http.Close();
    m_running = false;
    // Last: the receiver may end this check.
    if (TFinished finished = std::exchange(m_finished, {}))
        finished(m_listed);
}

bool TNewsCheck::NewsTest(bool force)
{
    TXMLTag &doc = m_http.Document();
    TXMLNode *root = doc.FindRoot();
    const QString updated = FormatStampText(
        doc.ReadString(doc.GetNode(root, {QStringLiteral("File")}), QStringLiteral("Updated")));
    // An unreadable Updated is empty text and never counts as later, whereas an empty NEWS entry
    // makes any readable stamp new.
    if (!force && !(updated > FormatStampText(ReadIni(u"NEWS"))))
        return false;
    TXMLNode *news = doc.GetNode(root, {QStringLiteral("News")});
    const QString format = QStringLiteral("YYYY/MM/DD");
    const QString start = FormatDateText(doc.ReadString(news, QStringLiteral("SYMD")), format,
                                         QStringLiteral("0000/00/00"));
    const QString end = FormatDateText(doc.ReadString(news, QStringLiteral("EYMD")), format,
                                       QStringLiteral("9999/99/99"));
    const QString text = doc.ReadText(news, QStringLiteral("Comment"));
    const QString today = TodayText();
    // Both end days belong to the period, and 0000/00/00 and 9999/99/99 lie outside all real
    // dates, leaving that side open. Force does not lift these conditions.
    if (today < start || today > end || text.isEmpty())
        return false;
    Found(text);
    m_newsShown = true;
    return true;
}

bool TNewsCheck::VersionTest(bool force)
{
    if (!force && !VersionNoticeDue())
        return false;
    TXMLTag &doc = m_http.Document();
    TXMLNode *version = doc.GetNode(doc.FindRoot(), {QStringLiteral("Version")});
    // An equal version is not listed. For a program at "2024.01.00β3" and a file offering
    // "2024.01.00" the first ten bytes agree, then the lead byte of β is below 0xFF, so the
    // release is listed.
    if (!(VersionKey(m_source.ProgramVersion) <
          VersionKey(doc.ReadString(version, QStringLiteral("PGVer")))))
        return false;
    const QString comment = doc.ReadText(version, QStringLiteral("Comment"));
    if (comment.isEmpty())
        return false;
    Found(comment);
    if (!force)
        m_recheck = true;
    return true;
}

void TNewsCheck::RecordRead(int recheckDays)
{
    TIniFile ini(m_iniFile);
    const QString section = QString::fromUtf16(kNotifySection);
    if (m_newsShown)
        ini.WriteString(section, QStringLiteral("NEWS"), NowText());
    if (m_recheck) {
        // From 2024/05/10, 3 gives "2024/05/13 00:00" and 30 gives one calendar month, "2024/06/10
        // 00:00". Whole months are counted from 30 up, so 45 would also mean one.
        const QDate from = Today();
        const QDate next = recheckDays >= 30 ? AddMonthsToDate(recheckDays / 30, from)
                                             : AddDaysToDate(recheckDays, from);
        ini.WriteString(section, QStringLiteral("VERS"),
                        next.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00"));
    }
}

QString TNewsCheck::SupportAddress() const
{
    const QString address = ReadIni(u"SUPPORTURL").trimmed();
    return address.isEmpty() ? GetSupportURL() : address;
}

} // namespace zq
