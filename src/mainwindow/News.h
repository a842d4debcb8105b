#pragma once
// The news check: fetches the news file and the file of the program's major version from the
// installation's news address, decides from the dates kept in the INI file's [NOTIFY] section
// what is new, and records what the user has read.
#include "foundation/XMLTag.h"
#include "mainwindow/Http.h"

#include <QStringList>
#include <functional>

namespace zq {

class TNotificate : public THTTP
{
public:
    // Starts a GET of the URL into the document (nullptr: the own one), emptied first; Done runs
    // once it is loaded. An unreadable body sets the error code -201 and goes to Failed.
    void Fetch(const QString &url, TDone done, TFailed failed, TXMLTag *document = nullptr);
    // True when ROOT/File/FileName of the document equals Name exactly.
    bool FileNameIs(const QString &name, TXMLTag *document = nullptr) const;
    TXMLTag &Document() { return m_document; }

private:
    TXMLTag m_document;
};

// The sort key of a program version: a plain release ("2024.01.00") sorts after its α and β
// builds ("2024.01.00β3"); compared as the CP932 bytes.
QByteArray VersionKey(const QString &version);
// A date and time as "YYYY/MM/DD HH:MM"; empty when the text is not one.
QString FormatStampText(const QString &text);

inline constexpr char16_t kNotifySection[] = u"NOTIFY";

// Where the news come from and what this program is.
struct TNewsSource
{
    QString URL; // the folder of the news files; none: no check is made
    QString UserID;
    QString Password;
    QString ProgramVersion;
    // The resource file's news address and login, and the program's product version.
    static TNewsSource FromInstallation();
};

enum class TNewsTitle { Nothing, Found, NoNetwork };

class TNewsCheck
{
public:
    TNewsCheck(QString iniFileName, TNewsSource source);

    using TFinished = std::function<void(bool listed)>;
    // Starts the daily check, or a forced one, and returns at once; Finished runs when it has
    // ended, with true when news or a newer version were listed. Without an address, or when
    // the day's check was made, it ends before Start returns, having asked nobody.
    void Start(bool force, TFinished finished);
    // Gives up a running check: its requests are cut off and Finished does not run.
    void Cancel();
    bool Running() const { return m_running; }
    bool Listed() const { return m_listed; }
    // The news folder's file Name: the address is a folder, "/" added where it lacks one.
    QString FileURL(const QString &name) const;
    // Records what the user read: the time of the news shown, and when the version notice
    // comes back (RecheckDays 3, 7 or 30 for a month), when it was offered.
    void RecordRead(int recheckDays);
    // [NOTIFY] SUPPORTURL, else the resource file's support address.
    QString SupportAddress() const;

    const QString &NewsFileName() const { return m_newsFile; }
    const QString &VersionFileName() const { return m_versionFile; }
    TNewsTitle Title() const { return m_title; }
    const QStringList &Messages() const { return m_messages; }
    const QString &ErrorText() const { return m_error; }
    bool RecheckVisible() const { return m_recheck; }
    bool NewsShown() const { return m_newsShown; }
    int ErrorCode() const { return m_http.ErrorCode(); }
    // Limits of each request: its whole time and the largest file.
    void SetTimeout(int ms) { m_http.SetTimeout(ms); }
    void SetBodyLimit(qint64 bytes) { m_http.SetBodyLimit(bytes); }

private:
    bool Due();
    bool VersionNoticeDue() const;
    bool NewsTest(bool force);
    bool VersionTest(bool force);
    void Found(const QString &text);
    QString ReadIni(const char16_t *ident) const;
    // The steps after each answer; a step that raises ends the check as a network failure.
    void Step(const std::function<void()> &step);
    // Fetches the news folder's file Name; when its name is right and Test lists it, the check
    // has found something. Next follows.
    void FetchFile(const QString &name, bool (TNewsCheck::*test)(bool),
                   const std::function<void()> &next);
    void Fail(const QString &error);
    void Finish();

    QString m_iniFile;
    TNewsSource m_source;
    QString m_newsFile;
    QString m_versionFile;
    TNotificate m_http;
    TNewsTitle m_title = TNewsTitle::Nothing;
    QStringList m_messages;
    QString m_error;
    bool m_recheck = false;
    bool m_newsShown = false;
    bool m_force = false;
    bool m_running = false;
    bool m_listed = false;
    TFinished m_finished;
};

} // namespace zq
