#pragma once
// The database identification tool: records which master sets a master-database folder holds,
// with a digest of the combination, in the folder's "ADMINIMST.ID", copies the digest into a
// file the caller names, and reports the outcome by exit code and a marker file. One run per
// process, without a window.
#include "database/GyomuOptions.h"
#include "foundation/XMLTag.h"

#include <QString>
#include <QStringList>

namespace zq::dbid {

// The outcomes of a run.
enum TExitCode : int {
    kExitOk = 0,
    kExitNoFolder = -9998, // no "-p" folder given
    kExitNoDigest = -9990, // no digest produced, the "-f" file missing, or an error in the run
    kExitEscaped = -9999,  // an error escaped the run (the marker file could not be made)
};

// The 8-bit status a process reports for a code: its lowest byte, so 0, 242 (-9998),
// 250 (-9990) and 241 (-9999).
int PosixExitStatus(int code);

// The help text of the program (switches, table ages, exit statuses).
QString UsageText();

struct TParams
{
    QString Folder;     // "-p"
    QString DigestFile; // "-f"
};

// "-p" <folder> and "-f" <file>, compared without letter case; other arguments are ignored and
// a switch without a following argument leaves its value empty.
TParams ParseParams(const QStringList &arguments);

// The run (a windowless main form in the original; here only its work).
class TFrmMain
{
public:
    // ProgramPath names the marker file; Arguments are the command line without the program.
    TFrmMain(const QString &programPath, const QStringList &arguments);

    // Fills the master-set list and runs; the exit code (kExitEscaped when an error escapes).
    int FormCreate();
    int Execute();
    // True when a folder was given (then with exactly one trailing "/").
    bool ReadParams();
    bool OutputTypeID();
    // Builds "<folder>ADMINIMST.ID", or keeps it when the tables have not changed. Every
    // error is caught: the document is then left empty and nothing is saved.
    void BuildIdFile();
    void CreateMarkerFile();
    void DeleteMarkerFile();
    QString GetMarkerFileName() const;

    const TParams &Params() const { return m_params; }
    const TXMLTag &Xml() const { return m_xml; }
    // Why the run failed (empty after success).
    const QString &LastError() const { return m_lastError; }

    // The master tables whose ages the file records, as the caller knows them.
    static const QStringList &TableFiles();
    static QString IdFileName() { return QStringLiteral("ADMINIMST.ID"); }
    // The name of a table file's entry below "FileDT".
    static QString FileEntryName(const QString &folder, const QString &tableFile);

private:
    void FillMasterSets();
    bool Reusable(const std::vector<qint64> &ages);

    QString m_programPath;
    QStringList m_arguments;
    TParams m_params;
    TXMLTag m_xml;
    TSMstOptions m_masterSets;
    QString m_lastError;
};

// The long form of a path: the canonical path when it exists, else its canonical folder with
// the file name; the name unchanged when neither exists.
QString GetLongFileName(const QString &name);

} // namespace zq::dbid
