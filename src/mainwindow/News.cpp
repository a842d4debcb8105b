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

void TNotificate::Fetch(const QString &url, TXMLTag *document)
{
    TXMLTag &doc = document ? *document : m_document;
    doc.NewDocument();
    const QByteArray body = Get(url);
    if (body.isEmpty())
        return;
    try {
        doc.LoadFromBytes(body);
    } catch (...) {
        doc.NewDocument();
        m_errorCode = -201;
        throw;
    }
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
    if (lastDay == DateToDayNumber(Today()))
        return false;
    TIniFile(m_iniFile).WriteString(QString::fromUtf16(kNotifySection), QStringLiteral("LAST"),
                                    TodayText());
    return true;
}

bool TNewsCheck::VersionNoticeDue() const
{
    const QString vers = FormatStampText(ReadIni(u"VERS"));
    return vers.isEmpty() || NowText() >= vers;
}

void TNewsCheck::Found(const QString &text)
{
    m_messages << text;
    m_title = TNewsTitle::Found;
}

bool TNewsCheck::Check(bool force)
{
    if (m_source.URL.isEmpty())
        return false;
    const bool due = Due();
    if (!due && !force)
        return false;
    if (!force && VersionNoticeDue())
        m_recheck = true;
    bool listed = false;
    try {
        const QString base = m_source.URL + QStringLiteral("Info/");
        const bool login = !m_source.UserID.isEmpty() && !m_source.Password.isEmpty();
        m_http.Open(base + m_newsFile, login ? m_source.UserID : QString(),
                    login ? m_source.Password : QString());
        m_http.Fetch(base + m_newsFile);
        if (m_http.FileNameIs(m_newsFile) && NewsTest(force))
            listed = true;
        m_http.Fetch(base + m_versionFile);
        if (m_http.FileNameIs(m_versionFile) && VersionTest(force))
            listed = true;
    } catch (const std::exception &e) {
        m_http.Close();
        m_title = TNewsTitle::NoNetwork;
        m_messages << QStringLiteral("お知らせまたはバージョン情報が取得できません。");
        const auto *error = dynamic_cast<const EZQError *>(&e);
        m_error = error ? error->Message() : QString::fromUtf8(e.what());
        return listed;
    }
    m_http.Close();
    return listed;
}

bool TNewsCheck::NewsTest(bool force)
{
    TXMLTag &doc = m_http.Document();
    TXMLNode *root = doc.FindRoot();
    const QString updated = FormatStampText(
        doc.ReadString(doc.GetNode(root, {QStringLiteral("File")}), QStringLiteral("Updated")));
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
