#pragma once
// Text files read line by line, file and folder utilities, temporary names and folders.
// Text in files is CP932; paths use "/" (a trailing "\" is taken as a delimiter too).
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zq {

// A file that cannot be opened, read or written; the message names the file.
ZQ_DECLARE_ERROR(EFileError, EZQError)

// Byte classes of CP932 text (a table of 256 flag sets).
enum TCharClass : quint16 {
    ccControl = 0x0001,
    ccSpace = 0x0002,
    ccDigit = 0x0004,
    ccHexDigit = 0x0008,
    ccAlpha = 0x0010,
    ccPunct = 0x0020,
    ccLeadByte = 0x0040,
    ccNameChar = 0x0080,
    ccHankakuKana = 0x0100,
    ccNotShortName = 0x0200,
    ccNotFileName = 0x0400,
};
quint16 CharClassOf(unsigned char Byte);

// Reads a file line by line through one large buffer. A CR LF pair or a zero byte ends a
// line; a lone CR or LF is an ordinary character. Lines of any length are read whole.
class TTXTFile
{
public:
    enum { BufferSize = 61441, ChunkSize = 16383 };
    // Opens FileName for reading (or, with a write mode, for writing); raises EFileError.
    explicit TTXTFile(const QString &FileName, QIODevice::OpenMode Mode = QIODevice::ReadOnly);
    const QString &FileName() const { return m_fileName; }
    bool Eof() const;
    // The next line's bytes; the result is the byte count of the line's last chunk.
    int ReadLine(QByteArray &Line);
    // The same, decoded from CP932.
    int ReadLine(QString &Line);
    QFile &File() { return m_file; }

private:
    bool Fill();

    QString m_fileName;
    QFile m_file;
    std::vector<char> m_buf;
    qint32 m_count = 0;
    qint32 m_pos = 0;
};

bool FileExistsQuiet(const QString &FileName);
bool FolderExists(const QString &Path);
// There are no 8.3 names here: the absolute path of an existing path, empty otherwise.
QString GetShortPath(const QString &Path);
QString SetTrailingDelimiter(const QString &Path, bool Include);
// Empties an existing folder (EmptyIt) or creates it (one level); Permissions, when given,
// are set on a created folder.
void PrepareFolder(const QString &Path, QFile::Permissions Permissions = {}, bool EmptyIt = false);
// Deletes the folder's files (and with Recursive its sub-folders); links are removed, never
// followed. Nothing happens for an empty path, the file-system root or a non-folder.
void DeleteFolderFiles(const QString &Path, bool Recursive, bool RemoveFolder);
bool DeleteFiles(const QString &Mask);
qint64 FilesSize(const QString &Mask);
void CopyFileStream(const QString &Source, const QString &Dest);
QString LoadTextFile(const QString &FileName);
// The writers put characters CP932 lacks as its substitute and tell the user which
// (Cp932EncodeOutput).
void SaveTextFile(const QString &FileName, const QString &Text);
bool AppendTextLine(const QString &FileName, const QString &Line);
bool AppendTextLines(const QString &FileName, const QStringList &Lines);
// "[YYYY-MM-DD HH:MM:SS] Text" with the current time; empty for an empty text.
QString FormatLogLine(const QString &Text);
// Appends Text to Lines, time-stamped by FormatLogLine when Stamp is set.
void AddLogLine(QStringList &Lines, const QString &Text, bool Stamp);
// Appends the lines to a log file (created when missing); false on any error.
bool AppendLogFile(const QString &FileName, const QStringList &Lines);
bool IsTextFile(const QString &FileName);

// Writes a file through a temporary file beside it that replaces the target only when
// `write` has finished; the target is untouched when it throws.
void SaveFileAtomic(const QString &FileName, const std::function<void(QIODevice *)> &write);

QString GetSystemTempFolder();
QString GetBaseTempFolder();
// Creates a new empty file Folder/Prefix<hex>Extension (".tmp" without one) that did not
// exist before; the full path, or empty when the folder cannot take it.
QString CreateTempFileName(const QString &Folder, const QString &Prefix,
                           const QString &Extension = QString());
// A fresh name for the caller to fill. The file is created (and left empty) so that no
// one else can take the name in between.
QString MakeTempFileName(const QString &Folder, const QString &Prefix,
                         const QString &Extension = QString());
// Creates a new folder Folder/Prefix<hex>; its path with a trailing "/", or empty.
QString CreateTempFolder(const QString &Folder, const QString &Prefix);
// The run's own folder (with a trailing "/") in the user's own folder below the base temporary
// folder, created on first use; raises EFileError when none can be made.
QString GetWorkFolder();

// The folder of one run of the program, "ZQ$<hex>/" in the user's own temporary folder
// "<base>_ZQTEMP_<user id>/", which only the user may enter (another user's folder of that name
// is refused, never shared). The run holds a lock on "ZQ$<hex>.lck" beside it while it lives;
// folders of the same user's runs that ended without removing theirs (killed, crashed) lose
// that lock and are removed when the next run makes its folder. Raises EFileError with the
// user's message when no folder can be made; removes the folder when destroyed.
class TRunFolder
{
public:
    explicit TRunFolder(const QString &base);
    ~TRunFolder();
    TRunFolder(const TRunFolder &) = delete;
    TRunFolder &operator=(const TRunFolder &) = delete;
    const QString &Path() const { return m_path; }
    // Makes the folder again when it was removed while the run goes on (freeing the shared
    // objects at the end of a session empties and removes it); the run still holds its lock.
    void Restore();
    // The user's own folder below Base.
    static QString UserFolder(const QString &base);

private:
    QString m_user;
    QString m_path;
    QString m_lockFile;
    int m_lock = -1;
};
QString GetSpecialFolderPath(QStandardPaths::StandardLocation Folder);
QString FolderOrMyDocuments(const QString &Folder);
// A file of the program's folder in the user's data folder (made when missing): where the logs
// the user opens are written, never the program's own folder.
QString UserDataFilePath(const QString &Name);

} // namespace zq
