/*
 * Handles files and folders on a Unix system, for text stored as CP932 bytes. Reading runs from a
 * buffered line reader, which splits on raw bytes, to decoding of the joined bytes; saving and
 * copying go through one atomic writer. Those paths report failure by throwing EFileError, while
 * the append and temporary-name helpers return false or an empty string. GetWorkFolder hands out
 * one folder per process, owned by a TRunFolder. That object holds a file lock for its whole life,
 * which tells other runs of the same user that the folder is in use.
 */
#include "TextFile.h"

#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

// ---------------------------------------------------------------- byte classes

namespace {
// Bits are OR-ed in, so one byte can belong to several classes: 'A' is a hex digit, a letter and a
// name character at once. Callers must test single bits, not compare the whole value.
std::array<quint16, 256> BuildClasses()
{
    std::array<quint16, 256> t{};
    auto mark = [&t](int from, int to, quint16 bit) {
        for (int b = from; b <= to; ++b)
            t[b] |= bit;
    };
    mark(0x00, 0x1F, ccControl);
    mark(0x7F, 0x7F, ccControl);
    mark(0xFD, 0xFF, ccControl);
    // 0x09 to 0x0D are already marked as control bytes, so tab, LF and CR carry both bits.
    // IsTextFile relies on this to let them pass.
    mark(0x09, 0x0D, ccSpace);
    mark(0x20, 0x20, ccSpace);
    mark('0', '9', ccDigit);
    mark('0', '9', ccHexDigit);
    mark('A', 'F', ccHexDigit);
    mark('a', 'f', ccHexDigit);
    mark('A', 'Z', ccAlpha);
    mark('a', 'z', ccAlpha);
    mark(0x21, 0x2F, ccPunct);
    mark(0x3A, 0x40, ccPunct);
    mark(0x5B, 0x60, ccPunct);
    mark(0x7B, 0x7E, ccPunct);
    // The two lead-byte ranges leave out 0xA0 to 0xDF, because CP932 uses 0xA1 to 0xDF for
    // single-byte half-width katakana.
    mark(0x81, 0x9F, ccLeadByte);
    mark(0xE0, 0xFC, ccLeadByte);
    mark(0x40, 0x7A, ccNameChar);
    mark(0x80, 0xFC, ccNameChar);
    mark(0xA1, 0xDF, ccHankakuKana);
    mark(0x00, 0x20, ccNotShortName);
    for (unsigned char c : QByteArray("\"*+,./:;<=>?[\\]|"))
        t[c] |= ccNotShortName;
    mark(0x00, 0x1F, ccNotFileName);
    for (unsigned char c : QByteArray("\"*./:<>?\\|"))
        t[c] |= ccNotFileName;
    return t;
}
} // namespace

quint16 CharClassOf(unsigned char Byte)
{
    // Built on the first call and kept; initialization of a local static is thread-safe in C++.
    static const std::array<quint16, 256> table = BuildClasses();
    return table[Byte];
}

// ---------------------------------------------------------------- TTXTFile

TTXTFile::TTXTFile(const QString &FileName, QIODevice::OpenMode Mode)
    : m_fileName(FileName)
    , m_file(FileName)
    , m_buf(BufferSize)
{
    if (!m_file.open(Mode))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"を開けません。%2").arg(FileName, m_file.errorString()));
}

bool TTXTFile::Eof() const
{
    // Both tests are needed: the device reaches its end as soon as the last block is buffered,
    // while lines may still wait in m_buf. A file ending in CR LF gives no extra empty line after
    // it.
    return m_pos >= m_count && m_file.atEnd();
}

// Overwrites the buffer from the start, so it may be called only when m_pos has reached m_count;
// otherwise unread bytes are lost. False means end of file, while a read error throws.
bool TTXTFile::Fill()
{
    const qint64 got = m_file.read(m_buf.data(), BufferSize);
    if (got < 0)
        throw EFileError(QStringLiteral("ファイル\"%1\"を読み込めません。").arg(m_fileName));
    m_count = qint32(got);
    m_pos = 0;
    return got > 0;
}

// A line ends at CR LF, at a NUL byte or at the end of the file, and the terminator is dropped. A
// lone LF is ordinary data. The result is not the line length: the count drops by ChunkSize
// whenever it gets there, so a line of exactly ChunkSize ordinary bytes returns 0. Use Line.size()
// for the length.
int TTXTFile::ReadLine(QByteArray &Line)
{
    Line.clear();
    int chunk = 0; // bytes in the current chunk
    auto next = [this](char &c) {
        if (m_pos >= m_count && !Fill())
            return false;
        c = m_buf[m_pos++];
        return true;
    };
    char c;
    while (next(c)) {
        if (c == '\0')
            break;
        if (c == '\r') {
            char d;
            // The byte after a CR may lie in the next block; next() refills the buffer, so a CR LF
            // pair split between two blocks is still recognized.
            if (!next(d)) {
                Line.append(c); // a CR as the file's last byte stays
                ++chunk;
                break;
            }
            if (d == '\n')
                break;
            Line.append(c);
            Line.append(d);
            chunk += 2;
        } else {
            Line.append(c);
            ++chunk;
        }
        // A CR pair adds two at once and can step past ChunkSize: from ChunkSize - 1 the count
        // goes to ChunkSize + 1 and wraps to 1.
        while (chunk >= ChunkSize)
            chunk -= ChunkSize;
    }
    return chunk;
}

// Decodes only after the whole line is collected, so a two-byte character is not cut at a buffer
// edge. The result is the byte count of the other overload, not a number of characters.
int TTXTFile::ReadLine(QString &Line)
{
    QByteArray bytes;
    const int n = ReadLine(bytes);
    Line = Cp932Decode(bytes);
    return n;
}

// ---------------------------------------------------------------- file utilities

bool FileExistsQuiet(const QString &FileName)
{
    const QFileInfo fi(FileName);
    return fi.exists() && !fi.isDir();
}

bool FolderExists(const QString &Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isDir();
}

// Returns the absolute path, not a shortened one, and an empty string when nothing exists at Path.
QString GetShortPath(const QString &Path)
{
    const QFileInfo fi(Path);
    return fi.exists() ? fi.absoluteFilePath() : QString();
}

namespace {
bool IsDelimiter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// True for paths that must never be emptied: nothing, or the root of the file system.
bool IsRootOrEmpty(const QString &path)
{
    if (path.trimmed().isEmpty())
        return true;
    // Cleaning resolves forms such as "/tmp/.." to "/", and the canonical path below also catches
    // a symbolic link that leads to the root.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return clean == QLatin1String("/") ||
           QFileInfo(clean).canonicalFilePath() == QLatin1String("/");
}
} // namespace

// With Include, an empty path becomes "/", the root, so callers should rule out empty input first.
// Without it all trailing delimiters go: "a//" becomes "a", and "/" becomes empty.
QString SetTrailingDelimiter(const QString &Path, bool Include)
{
    if (Include)
        return (!Path.isEmpty() && IsDelimiter(Path.back())) ? Path : Path + QLatin1Char('/');
    QString p = Path;
    while (!p.isEmpty() && IsDelimiter(p.back()))
        p.chop(1);
    return p;
}

// An existing folder is emptied with its subfolders but stays in place, and its permissions are
// left alone. Otherwise only the last path level is created, so the parent must exist. Permissions
// apply only to a folder made here, and failure is not reported.
void PrepareFolder(const QString &Path, QFile::Permissions Permissions, bool EmptyIt)
{
    if (EmptyIt && FolderExists(Path)) {
        DeleteFolderFiles(Path, true, false);
        return;
    }
    const QString p = SetTrailingDelimiter(Path, false);
    if (QDir().mkdir(p) && Permissions)
        QFile::setPermissions(p, Permissions);
}

void DeleteFolderFiles(const QString &Path, bool Recursive, bool RemoveFolder)
{
    if (IsRootOrEmpty(Path))
        return;
    // The trailing delimiter must go first, or the link test would look at the folder behind a
    // link instead of the link itself.
    const QFileInfo top(SetTrailingDelimiter(Path, false));
    if (top.isSymLink() || !top.isDir())
        return;
    // Depth first with an explicit list; a link is removed as a link, never entered.
    struct Item
    {
        QString path;
        bool remove;
        bool listed;
    };
    // Each folder is visited twice: first to delete its files and push its subfolders, then, once
    // those are popped, to remove it. For a/b, a is listed, b is listed and removed, and then a
    // comes up again. Without Recursive, subfolders stay, and rmdir then fails on a parent that
    // still holds them.
    std::vector<Item> stack{{top.absoluteFilePath(), RemoveFolder, false}};
    while (!stack.empty()) {
        Item &it = stack.back();
        if (it.listed) {
            if (it.remove)
                QDir().rmdir(it.path);
            stack.pop_back();
            continue;
        }
        it.listed = true;
        const QString folder = it.path;
        QDir dir(folder);
        // Hidden and System are needed to see dot files, broken links and special files; any entry
        // left out would make the later rmdir fail.
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
        std::vector<Item> subs;
        for (const QFileInfo &e : entries) {
            if (e.isSymLink() || !e.isDir())
                QFile::remove(e.absoluteFilePath()); // failures are ignored
            else if (Recursive)
                subs.push_back({e.absoluteFilePath(), true, false});
        }
        // Pushing can reallocate the vector and invalidate the reference "it", so the subfolders
        // are gathered first and "it" is not touched after this point.
        for (Item &s : subs)
            stack.push_back(std::move(s));
    }
}

namespace {
// Wildcards count only in the last path component; the part before it names one literal folder, or
// the current folder when there is none. Folders never match.
QFileInfoList MatchFiles(const QString &Mask)
{
    if (Mask.isEmpty())
        return {};
    const QString m = QDir::fromNativeSeparators(Mask);
    const QFileInfo fi(m);
    QDir dir = fi.dir();
    return dir.entryInfoList({fi.fileName()}, QDir::Files | QDir::Hidden | QDir::System,
                             QDir::Name);
}
} // namespace

// True only if at least one file matched and every match was removed. It stops at the first
// failure, and files deleted before that stay deleted.
bool DeleteFiles(const QString &Mask)
{
    bool result = false;
    for (const QFileInfo &f : MatchFiles(Mask)) {
        result = QFile::remove(f.absoluteFilePath());
        if (!result)
            break;
    }
    return result;
}

qint64 FilesSize(const QString &Mask)
{
    qint64 total = 0;
    for (const QFileInfo &f : MatchFiles(Mask))
        total += f.size();
    return total;
}

// The callback has no result to check, so it must throw to report a failed write; returning
// normally leads to the commit.
void SaveFileAtomic(const QString &FileName, const std::function<void(QIODevice *)> &write)
{
    QSaveFile out(FileName);
    if (!out.open(QIODevice::WriteOnly))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"を作成できません。%2").arg(FileName, out.errorString()));
    write(&out); // an exception leaves the target as it was: QSaveFile discards its file
    if (!CommitSaveFile(out))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"に書き込めません。%2").arg(FileName, out.errorString()));
}

void CopyFileStream(const QString &Source, const QString &Dest)
{
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"を開けません。%2").arg(Source, in.errorString()));
    // The source is already open here, so a missing source throws before the destination is
    // touched. A read or write error inside the callback throws too, which abandons the new file.
    SaveFileAtomic(Dest, [&](QIODevice *out) {
        std::vector<char> buf(61440);
        for (;;) {
            const qint64 got = in.read(buf.data(), qint64(buf.size()));
            if (got < 0)
                throw EFileError(QStringLiteral("ファイル\"%1\"を読み込めません。").arg(Source));
            if (got == 0)
                break;
            if (out->write(buf.data(), got) != got)
                throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(Dest));
        }
    });
}

QString LoadTextFile(const QString &FileName)
{
    TTXTFile f(FileName);
    QByteArray all, line;
    // Each line gets CR LF back, even a last line that had none: "a" loads as "a\r\n". A NUL byte
    // also turns into a line break. The bytes are joined first and decoded once.
    while (!f.Eof()) {
        f.ReadLine(line);
        all += line;
        all += "\r\n";
    }
    return Cp932Decode(all);
}

void SaveTextFile(const QString &FileName, const QString &Text)
{
    TCp932Report report;
    // The text is encoded in full before the target is opened, and written as it stands, with no
    // line end added.
    const QByteArray bytes = Cp932EncodeOutput(Text, FileName);
    SaveFileAtomic(FileName, [&](QIODevice *out) {
        if (out->write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(FileName));
    });
}

// Creates the file if needed and adds CR LF to each line. This is not atomic: after a false
// result, earlier lines may already be in the file.
bool AppendTextLines(const QString &FileName, const QStringList &Lines)
{
    TCp932Report report;
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    for (const QString &line : Lines) {
        const QByteArray bytes = Cp932EncodeOutput(line, FileName) + "\r\n";
        if (f.write(bytes) != bytes.size())
            return false;
    }
    // Writes are buffered, so a full disk may show up only at this flush.
    return f.flush();
}

bool AppendTextLine(const QString &FileName, const QString &Line)
{
    return AppendTextLines(FileName, {Line});
}

QString FormatLogLine(const QString &Text)
{
    if (Text.isEmpty())
        return QString();
    // The two-argument arg() replaces both markers in one pass, so a "%1" inside Text is kept as
    // text.
    return QStringLiteral("[%1] %2").arg(Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                         Text);
}

// A stamped empty Text still adds an empty line, since FormatLogLine gives blank text no time.
void AddLogLine(QStringList &Lines, const QString &Text, bool Stamp)
{
    Lines << (Stamp ? FormatLogLine(Text) : Text);
}

// Adds no time stamps itself; lines that need one must get it earlier, through AddLogLine.
bool AppendLogFile(const QString &FileName, const QStringList &Lines)
{
    return AppendTextLines(FileName, Lines);
}

// Judges by up to five samples of 256 bytes and allows five control bytes in total, so a sixth
// makes the file binary. An empty file counts as text; one that cannot be opened does not.
bool IsTextFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The step is skipped after each sample. For 10000 bytes it is 2000, giving samples at 0,
    // 2256, 4512, 6768 and 9024. For 1000 bytes it is 256, and the third sample would start at
    // 1024, past the end, so the loop stops.
    const qint64 step = std::max<qint64>(f.size() / 5, 256);
    int bad = 0;
    char buf[256];
    for (int sample = 0; sample < 5; ++sample) {
        const qint64 got = f.read(buf, sizeof buf);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const quint16 cls = CharClassOf(static_cast<unsigned char>(buf[i]));
            if ((cls & ccControl) && !(cls & ccSpace))
                ++bad;
        }
        if (bad > 5)
            return false;
        f.seek(f.pos() + step);
    }
    return true;
}

// ---------------------------------------------------------------- temporary names

QString GetSystemTempFolder()
{
    const QString t = QDir::tempPath();
    if (FolderExists(t))
        return SetTrailingDelimiter(t, true);
    return SetTrailingDelimiter(QCoreApplication::applicationDirPath(), true);
}

QString GetBaseTempFolder()
{
    // Chosen once per process, so a Temp folder created later is not noticed. The application
    // object must exist before the first call, because applicationDirPath needs it.
    static const QString base = [] {
        const QString own = SetTrailingDelimiter(QCoreApplication::applicationDirPath(), true) +
                            QStringLiteral("Temp/");
        return FolderExists(own) ? own : GetSystemTempFolder();
    }();
    return base;
}

namespace {
QString RandomHex()
{
    // One to four digits without padding: 255 gives "FF". There are only 65536 values, so callers
    // must expect clashes and retry.
    return QString::number(QRandomGenerator::global()->bounded(0x10000), 16).toUpper();
}
} // namespace

// The file is left behind empty to reserve the name, and deleting it is up to the caller. Only
// three characters of Prefix are used, and Extension must bring its own dot: "report" with 255 and
// no extension gives "repFF.tmp".
QString CreateTempFileName(const QString &Folder, const QString &Prefix, const QString &Extension)
{
    if (!FolderExists(Folder))
        return {};
    const QString dir = SetTrailingDelimiter(Folder, true);
    const QString ext = Extension.isEmpty() ? QStringLiteral(".tmp") : Extension;
    // Exclusive creation: the name is ours only if no file had it (O_CREAT | O_EXCL).
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = dir + Prefix.left(3) + RandomHex() + ext;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!QFileInfo::exists(path))
            return {}; // not a name clash: the folder cannot take files
    }
    return {};
}

QString MakeTempFileName(const QString &Folder, const QString &Prefix, const QString &Extension)
{
    return CreateTempFileName(Folder, Prefix, Extension);
}

// The result ends in "/" and the caller owns the folder. Any mkdir failure leads to another try,
// so a folder that cannot be written to yields an empty string only after 1000 attempts.
QString CreateTempFolder(const QString &Folder, const QString &Prefix)
{
    if (!FolderExists(Folder))
        return {};
    const QString dir = SetTrailingDelimiter(Folder, true);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = dir + Prefix.left(3) + RandomHex();
        if (QFileInfo::exists(path))
            continue;
        if (QDir().mkdir(path)) // mkdir fails when the name exists: atomic
            return path + QLatin1Char('/');
    }
    return {};
}

QString GetWorkFolder()
{
    // Created on first use and destroyed at normal exit, which removes the folder. If the
    // constructor throws, the pointer stays empty and the next call tries again.
    static std::unique_ptr<TRunFolder> run;
    if (!run)
        run = std::make_unique<TRunFolder>(GetBaseTempFolder());
    else
        run->Restore();
    return run->Path();
}

namespace {

// Must run before any other call that could change errno.
QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void FolderFailure(const QString &folder, const QString &cause)
{
    throw EFileError(
        QStringLiteral("作業用フォルダ\"%1\"を作成できません。\n%2").arg(folder, cause));
}

// Makes Folder the user's private folder: created 0700, or an existing folder of the user's
// own made private again; anything else (a link, a file, another user's folder) is refused.
void MakePrivateFolder(const QString &folder)
{
    // Without the trailing "/", which would make lstat follow a link.
    const QByteArray path = QFile::encodeName(SetTrailingDelimiter(folder, false));
    // Creating first and examining only on EEXIST leaves no gap between a check and the creation.
    if (::mkdir(path.constData(), 0700) == 0)
        return;
    if (errno != EEXIST)
        FolderFailure(folder, ErrnoText());
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        FolderFailure(folder, ErrnoText());
    if (!S_ISDIR(st.st_mode))
        FolderFailure(folder, QStringLiteral("同じ名前のファイルまたはリンクがあります。"));
    if (st.st_uid != ::geteuid())
        FolderFailure(
            folder, QStringLiteral("別のユーザー（ユーザーID %1）のフォルダです。").arg(st.st_uid));
    // Any group or other bit triggers the reset: 0755 & 077 is 055, so chmod runs, while 0700
    // gives 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        FolderFailure(folder, ErrnoText());
}

// Takes the lock on the open file FD without waiting; true when it is ours and still the file
// named Path (a run may have removed that file after it was opened here).
bool LockedAsNamed(int fd, const QByteArray &path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat held
    {
    }, named{};
    // Equal inode and device numbers prove that the name still leads to the locked file. Without
    // this, a run could hold a lock on a deleted file while another run creates and locks a new
    // one under the same name.
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

// The lock of an existing run's folder, taken without waiting; -1 while a live run holds it.
int TakeRunLock(const QString &lockFile)
{
    const QByteArray path = QFile::encodeName(lockFile);
    // There is no O_CREAT, so a vanished lock file is not made anew. O_CLOEXEC keeps child
    // programs from inheriting the descriptor, which would hold the lock after this process ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!LockedAsNamed(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes what runs of the user left behind: folders whose lock no live run holds, and lock
// files without a folder.
void RemoveLeftRuns(const QString &userFolder)
{
    const QDir dir(userFolder);
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QString &name : dir.entryList({QStringLiteral("ZQ$*")}, all)) {
        if (name.endsWith(QLatin1String(".lck")))
            continue;
        const QString lockFile = dir.filePath(name + QStringLiteral(".lck"));
        const bool hasLock = QFileInfo::exists(lockFile);
        // A folder without a lock file counts as abandoned and is deleted at once. This is why the
        // TRunFolder constructor must create and lock the file before it makes the folder.
        const int fd = hasLock ? TakeRunLock(lockFile) : -1;
        if (hasLock && fd < 0)
            continue; // a live run's
        QDir(dir.filePath(name)).removeRecursively();
        if (fd >= 0) {
            // The lock file goes last and while still locked. If cleanup is cut short before this,
            // the remaining lock file is picked up by the second loop of a later run.
            QFile::remove(lockFile);
            ::close(fd);
        }
    }
    for (const QString &name : dir.entryList({QStringLiteral("ZQ$*.lck")}, all)) {
        // Cuts off the four characters of ".lck" to get the folder name. A run that is just
        // starting may have a lock file and no folder yet; its held lock makes TakeRunLock fail
        // below, so it is spared.
        if (QFileInfo::exists(dir.filePath(name.chopped(4))))
            continue;
        const int fd = TakeRunLock(dir.filePath(name));
        if (fd < 0)
            continue;
        QFile::remove(dir.filePath(name));
        ::close(fd);
    }
}

} // namespace

QString TRunFolder::UserFolder(const QString &base)
{
    // The effective user ID keeps users who share a base folder apart: user 1000 under /tmp gets
    // "/tmp/_ZQTEMP_1000/".
    return SetTrailingDelimiter(base, true) + QStringLiteral("_ZQTEMP_%1/").arg(::geteuid());
}

TRunFolder::TRunFolder(const QString &base)
{
    const QString user = UserFolder(base);
    MakePrivateFolder(user);
    RemoveLeftRuns(user);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Eight hex digits padded with zeros: the value 43981 gives "ZQ$0000abcd". RemoveLeftRuns
        // finds runs by this "ZQ$" prefix, so both must change together.
        const QString name = QStringLiteral("ZQ$%1").arg(QRandomGenerator::global()->generate(), 8,
                                                         16, QLatin1Char('0'));
        const QString lockFile = user + name + QStringLiteral(".lck");
        const QByteArray lockPath = QFile::encodeName(lockFile);
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            FolderFailure(user, ErrnoText());
        }
        // Between open and flock another run's cleanup may have taken or removed the new lock
        // file; the name is then given up and another one is tried.
        if (!LockedAsNamed(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        if (::mkdir(QFile::encodeName(user + name).constData(), 0700) != 0) {
            // Removing and closing the lock file can change errno, so the mkdir error is saved
            // first and put back for the message.
            const int err = errno;
            QFile::remove(lockFile);
            ::close(fd);
            if (err == EEXIST)
                continue;
            errno = err;
            FolderFailure(user + name, ErrnoText());
        }
        // The members are set only once everything has succeeded. If the constructor throws, the
        // destructor does not run, so the failure paths above close the descriptor themselves.
        m_user = user;
        m_path = user + name + QLatin1Char('/');
        m_lockFile = lockFile;
        m_lock = fd;
        return;
    }
    FolderFailure(user, QStringLiteral("空いている名前が見つかりません。"));
}

// Recreates the run's folder, and the user folder if needed, when something has deleted them
// meanwhile. The path stays the same, but the former contents are gone.
void TRunFolder::Restore()
{
    if (QFileInfo(m_path).isDir())
        return;
    MakePrivateFolder(m_user);
    const QByteArray path = QFile::encodeName(SetTrailingDelimiter(m_path, false));
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        FolderFailure(m_path, ErrnoText());
}

TRunFolder::~TRunFolder()
{
    // The folder goes first and the lock is released last, so another run's cleanup does not touch
    // this folder while it is being deleted.
    QDir(m_path).removeRecursively();
    QFile::remove(m_lockFile);
    ::close(m_lock);
}

QString GetSpecialFolderPath(QStandardPaths::StandardLocation Folder)
{
    return QStandardPaths::writableLocation(Folder);
}

QString FolderOrMyDocuments(const QString &Folder)
{
    return FolderExists(Folder) ? Folder : GetSpecialFolderPath(QStandardPaths::DocumentsLocation);
}

// Creates the folder with any missing parents, but not the file. A failure of mkpath is not
// reported here and shows only when the caller opens the path.
QString UserDataFilePath(const QString &Name)
{
    const QString folder = GetSpecialFolderPath(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/VorelSystem/ZQMAIN");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + Name;
}

} // namespace zq
