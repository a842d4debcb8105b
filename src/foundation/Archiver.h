#pragma once
// ZIP and LHA archives of whole folders over libarchive: ZIP with traditional PKWARE
// passwords (what standard unzip tools read), LHA for reading only. Results are the archiver
// codes the callers' messages are keyed by: 0 for success, kArcNotThisType when the file is
// not an archive of the requested type.
//
// Extraction trusts nothing in the archive: only regular files and folders below the target
// folder are written (no absolute names, "..", links or device entries, no names deeper or
// longer than the caps allow), and the number and sizes of the entries are capped so that a
// small file cannot fill the disk. Entry names are read as UTF-8 when they are valid UTF-8,
// else as CP932 (what Japanese Windows archivers wrote), whatever the archive's flags say.
#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

namespace zq {

enum class TArchiveType { Zip, Lha };

// Archiver result codes.
inline constexpr int kArcOk = 0;
inline constexpr int kArcDiskFull = 32773;
inline constexpr int kArcReadOnly = 32774;
inline constexpr int kArcChecksum = 32780;
inline constexpr int kArcCannotOpen = 32781;
inline constexpr int kArcNotFound = 32783;
inline constexpr int kArcWriteError = 32787;
inline constexpr int kArcNotThisType = 32809;
// Not in the message table: they read as the caller's text with the code.
inline constexpr int kArcUnsafeEntry = 0x8100;   // a name or entry kind that leaves the folder
inline constexpr int kArcTooLarge = 0x8101;      // over the entry-count or size caps
inline constexpr int kArcDamaged = 0x8102;       // a broken archive structure
inline constexpr int kArcWrongPassword = 0x8103; // the entries need another password

// The message of an archiver result code; Text is the caller's text for codes outside the
// table (blank: "異常が発生しました。").
QString ArchiverResultText(int code, const QString &text);
// What caused a failed extraction or packing, in words, for the line under that message;
// Entry names the entry concerned (empty when none). Empty when the message says it all.
QString ArchiverCauseText(int code, const QString &entry);

struct TArchiveLimits
{
    int MaxEntries = 100000;
    qint64 MaxEntryBytes = qint64(4) << 30;
    qint64 MaxTotalBytes = qint64(8) << 30;
    // Folders above an entry; a deeper name is refused before any folder is made.
    int MaxDepth = 16;
};

// A ZIP archive written entry by entry, as TArchiver::Pack writes a folder (names in UTF-8,
// traditional password encryption when a password is given): into a file beside the target,
// which Commit syncs and renames over it. Nothing of it is left unless it is committed.
class TArchiveWriter
{
public:
    TArchiveWriter(const QString &target, const QString &password);
    ~TArchiveWriter();
    TArchiveWriter(const TArchiveWriter &) = delete;
    TArchiveWriter &operator=(const TArchiveWriter &) = delete;

    // kArcOk, or why the target cannot be written: kArcReadOnly for a target that exists and
    // may not be written, kArcWriteError.
    int Open();
    // Starts the entry Name (a path below the archive's top, "/" between folders) of Size bytes
    // (-1: not known before it is written), last changed at Time (seconds since 1970; -1: now);
    // its bytes go to Entry() until the next entry or Commit. An entry takes up to 4 GB.
    int BeginEntry(const QString &name, qint64 size = -1, qint64 time = -1);
    // The bytes of the current entry. A write that fails returns -1 and leaves its code in
    // Failure().
    QIODevice *Entry();
    // Ends the archive and puts it in place of the target.
    int Commit();
    // The code of the first failed step (kArcOk while none failed) and libarchive's or the
    // file's text for it.
    int Failure() const;
    QString LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

class TArchiver
{
public:
    TArchiveType ArchiveType = TArchiveType::Zip;
    // The archive password; empty packs and reads without encryption.
    QString Password;
    TArchiveLimits Limits;

    // Packs every file below Folder (sub-folders included, paths relative to Folder) into
    // Target, written beside it and renamed over it only when complete. A target that exists
    // and may not be written gives kArcReadOnly before anything is packed.
    int Pack(const QString &folder, const QString &target);
    // Extracts Archive into Folder (created when missing). On failure the files written so far
    // are removed again.
    int Extract(const QString &archive, const QString &folder);
    // libarchive's text for the last failure, for logs.
    QString LastError() const { return m_lastError; }
    // The entry the last failure concerned (empty when none).
    QString LastEntry() const { return m_lastEntry; }

private:
    QString m_lastError;
    QString m_lastEntry;
};

} // namespace zq
