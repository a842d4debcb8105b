#pragma once
// The registration of chosen files as jobs of a department: each design file or estimate file
// becomes a design in the work tables of the tool user, is read back as a case and put into the
// registry as a job; problems are collected as lines of the result log.
#include <QString>
#include <QStringList>

namespace zq {

class TCaseRegistry;
class TDbTblTool;
class TDbZQ;
class TTblATW;
class TTblSLW;
class TTblTLW;
class TTblTRW;
struct TJBMItem;

// The user ID under which the registration builds its temporary work.
inline const QString kCaseToolUser = QStringLiteral("ZQUSERTOOL");
// From this many files on, a run is a batch: no message box per file.
inline constexpr int kCaseBatchFiles = 11;

// What a run needs of its window.
class ICaseRunHost
{
public:
    virtual ~ICaseRunHost() = default;
    // The bar's position, 0 to 100; events may run.
    virtual void SetProgress(int percent) = 0;
    virtual void SetStatusText(const QString &text) = 0;
};

// Appends Lines to the result log file (made when missing, never emptied); raises EZQError
// naming the file when it cannot be written.
void WriteResultLog(const QStringList &lines);

class TCaseRegistrationRun
{
public:
    TCaseRegistrationRun(TDbZQ &db, TCaseRegistry &registry, ICaseRunHost &host);

    // The department the jobs go into; without one every file is passed over.
    TJBMItem *Department = nullptr;
    bool Batch = false;
    // "[YYYY-MM-DD HH:MM:SS] message" lines of the run's problems.
    QStringList Log;

    // The number of files registered. Files of other extensions are passed over unlogged.
    int RegisterFiles(const QStringList &files);
    bool RegisterDesignFile(const QString &fileName);
    bool RegisterEstimateFile(const QString &fileName);
    // One case from the open work tables of the tool's work into the department.
    bool RegisterWorkAsJob(const QString &fileName, TDbTblTool &tool, TTblATW &atw, TTblTRW &trw,
                           TTblSLW &slw, TTblTLW &tlw);

    // Logs Text; outside batch mode also shows it as a warning.
    void Problem(const QString &text);
    void AddLog(const QString &text);

    // "<program>[処理結果].log" beside the program.
    static QString ResultLogFileName();
    // Appends the log lines to the result log file (made when missing, never emptied).
    void AppendResultLog() const { WriteResultLog(Log); }

private:
    // The work number of the tool user's control record, registered when missing.
    QString ToolWorkNo();
    void RemoveToolWork();

    TDbZQ &m_db;
    TCaseRegistry &m_registry;
    ICaseRunHost &m_host;
};

} // namespace zq
