#include "foundation/Archiver.h"
#include "foundation/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <climits>
#include <clocale>
#include <locale.h>
#include <memory>
#include <vector>

namespace zq {

QString ArchiverResultText(int code, const QString &text)
{
    switch (code) {
    case 14:
        return QStringLiteral("ディスクの空き容量が足りません。($%1)")
            .arg(QString::number(code, 16).toUpper());
    case 112:
    case kArcDiskFull:
        return QStringLiteral("ディスクの空きが足りません。");
    case kArcReadOnly:
        return QStringLiteral("上書きしようとしているファイルは読み取り専用です。");
    case 32775:
        return QStringLiteral("ユーザーによって処理がスキップされました。");
    case kArcChecksum:
        return QStringLiteral("格納ファイルのチェックサムが合っていません。");
    case kArcCannotOpen:
        return QStringLiteral("ファイルを開けませんでした。");
    case kArcNotFound:
        return QStringLiteral("ファイルは展開先に存在していません。");
    case 32784:
        return QStringLiteral("ファイルは既に存在しています。");
    case kArcWriteError:
        return QStringLiteral("書き込みエラーが発生しました。");
    default:
        break;
    }
    const QString head = text.trimmed().isEmpty() ? QStringLiteral("異常が発生しました。") : text;
    return head + QStringLiteral("($%1)").arg(QString::number(code, 16));
}

QString ArchiverCauseText(int code, const QString &name)
{
    // A crafted name may run to thousands of characters; its start tells enough.
    const QString entry = name.size() > 80 ? name.left(79) + QChar(0x2026) : name;
    switch (code) {
    case kArcNotThisType:
        return QStringLiteral("ZIP形式の書庫でもLHA形式の書庫でもありません。");
    case kArcWrongPassword:
        return QStringLiteral("パスワードが合わないため展開できません。"
                              "このシステムの設定で書き込まれたファイルではありません。");
    case kArcChecksum:
        return QStringLiteral("格納ファイル「%1」が壊れています。").arg(entry);
    case kArcUnsafeEntry:
        return QStringLiteral("格納ファイル「%1」は、展開先の外を指す名前、リンク、または深すぎる"
                              "か長すぎる名前のため展開できません。")
            .arg(entry);
    case kArcTooLarge:
        return QStringLiteral("展開後の大きさまたは格納ファイルの数が上限を超えています。");
    case kArcDamaged:
        return QStringLiteral("書庫の構造が壊れています。");
    default:
        return {};
    }
}

namespace {

// libarchive's errno for "not an archive of a supported format" (EFTYPE where it exists).
#ifdef EFTYPE
constexpr int kFormatErrno = EFTYPE;
#else
constexpr int kFormatErrno = EILSEQ;
#endif

struct ArchiveDeleter
{
    void operator()(archive *a) const
    {
        if (a)
            archive_free(a);
    }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

struct EntryDeleter
{
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

QString ErrorText(archive *a)
{
    const char *s = archive_error_string(a);
    return s ? QString::fromUtf8(s) : QString();
}

int WriteFailureCode(int err)
{
    return err == ENOSPC || err == EDQUOT ? kArcDiskFull : kArcWriteError;
}

// A failed write stays in the save file's error, which the writer looks at after each write
// and which keeps the file from being committed: told to libarchive, it would leave the archive
// unable to free its compressor.
la_ssize_t WriteToSaveFile(archive *, void *data, const void *buf, size_t n)
{
    static_cast<QSaveFile *>(data)->write(static_cast<const char *>(buf), qint64(n));
    return la_ssize_t(n);
}

// An entry name made safe to join to the target folder, or empty when it must be refused.
QString SafeRelativeName(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// Archivers write names in UTF-8, flagged or not, or in the code page of the machine, which
// for the files this system reads is CP932. Real CP932 text is hardly ever valid UTF-8, while
// UTF-8 text often passes as CP932, so UTF-8 is tried first. Empty when neither reads.
QString DecodeEntryName(const QByteArray &raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(raw);
    if (!utf8.hasError())
        return name;
    QStringDecoder cp932("windows-31j", QStringDecoder::Flag::Stateless);
    name = cp932(raw);
    return cp932.hasError() ? QString() : name;
}

// The name's bytes as the archive holds them. The reader is given no name code page and runs
// under a UTF-8 character type, so flagged UTF-8 names pass unchanged and other names come as
// stored, whatever locale the program runs in.
QString EntryName(archive_entry *entry)
{
    const char *raw = archive_entry_pathname(entry);
    return raw ? DecodeEntryName(QByteArray(raw)) : QString();
}

// The thread's character type set to UTF-8 while an archive is read (see EntryName).
class Utf8CharacterType
{
public:
    Utf8CharacterType()
        : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr)))
    {
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~Utf8CharacterType()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    Utf8CharacterType(const Utf8CharacterType &) = delete;
    Utf8CharacterType &operator=(const Utf8CharacterType &) = delete;

private:
    locale_t m_locale;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// A name this file system can take below Root, no deeper than MaxDepth folders: checked
// before any folder of it is made.
bool FitsFileSystem(const QString &root, const QString &name, int maxDepth)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.size() - 1 > maxDepth)
        return false;
    for (const QString &part : parts)
        if (QFile::encodeName(part).size() > NAME_MAX)
            return false;
    return QFile::encodeName(root).size() + 1 + QFile::encodeName(name).size() < PATH_MAX;
}

bool IsInside(const QString &root, const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() &&
           (canonical == root || canonical.startsWith(root + QLatin1Char('/')));
}

// Files written by one extraction, removed again unless it completes.
class ExtractedFiles
{
public:
    ~ExtractedFiles()
    {
        if (m_keep)
            return;
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
            QFile::remove(*it);
        for (auto it = m_dirs.rbegin(); it != m_dirs.rend(); ++it)
            QDir().rmdir(*it);
    }
    void AddFile(const QString &path) { m_files.push_back(path); }
    void AddDir(const QString &path) { m_dirs.push_back(path); }
    void Keep() { m_keep = true; }

private:
    std::vector<QString> m_files;
    std::vector<QString> m_dirs;
    bool m_keep = false;
};

bool MakePath(const QString &root, const QString &relDir, ExtractedFiles &made)
{
    QString path = root;
    for (const QString &part : relDir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        if (info.isDir())
            continue;
        if (info.exists() || !QDir().mkdir(path))
            return false;
        made.AddDir(path);
    }
    return true;
}

// Whether the ZIP file ends with its end record, as every whole ZIP file does: one cut before its
// last byte has lost that record, or holds it where its comment length does not reach the end.
bool EndsWithZipEndRecord(const QString &path)
{
    constexpr qint64 kRecord = 22, kLongestComment = 0xFFFF;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < kRecord ||
        !f.seek(qMax<qint64>(0, f.size() - kRecord - kLongestComment)))
        return false;
    const QByteArray tail = f.readAll();
    const QByteArray signature("PK\x05\x06", 4);
    for (qsizetype at = tail.lastIndexOf(signature); at >= 0;
         at = at > 0 ? tail.lastIndexOf(signature, at - 1) : -1) {
        if (tail.size() - at < kRecord)
            continue;
        const qsizetype comment = uchar(tail[at + 20]) | uchar(tail[at + 21]) << 8;
        if (at + kRecord + comment == tail.size())
            return true;
    }
    return false;
}

// A failure reading an entry: a wrong password, a checksum, else a broken structure. The data of
// an encrypted entry that fails to read are taken for a wrong password: traditional encryption
// checks the password against one byte only, so one wrong password in 256 gets past that check and
// fails only on the garbage it decrypts. An archive that has lost its end was cut, which makes the
// data of an entry end early, encrypted or not: that is a broken archive, whatever the password.
int DataFailureCode(archive *a, archive_entry *entry = nullptr, bool whole = true)
{
    const QString text = ErrorText(a);
    if (text.contains(QLatin1String("assphrase"), Qt::CaseInsensitive))
        return kArcWrongPassword;
    if (!whole)
        return kArcDamaged;
    if (entry && archive_entry_is_data_encrypted(entry))
        return kArcWrongPassword;
    if (text.contains(QLatin1String("CRC"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("checksum"), Qt::CaseInsensitive))
        return kArcChecksum;
    return kArcDamaged;
}

} // namespace

struct TArchiveWriter::Impl
{
    // The bytes of the current entry, handed to libarchive as they come.
    class Device final : public QIODevice
    {
    public:
        explicit Device(Impl &owner)
            : m_owner(owner)
        {
        }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 n) override { return m_owner.Write(data, n); }

    private:
        Impl &m_owner;
    };

    QString target;
    QString password;
    // Declared before the archive, which writes its end into it when it is freed unclosed.
    std::unique_ptr<QSaveFile> out;
    ArchivePtr a;
    Device device{*this};
    std::unique_ptr<archive_entry, EntryDeleter> entry; // begun, its header not yet written
    bool open = false;                                  // the header of the entry is written
    qint64 entryBytes = 0;
    int failure = kArcOk;
    QString error;

    int Fail(int code, const QString &text)
    {
        if (failure == kArcOk) {
            failure = code;
            error = text;
        }
        return failure;
    }
    int ArchiveFailure()
    {
        return Fail(WriteFailureCode(archive_errno(a.get())), ErrorText(a.get()));
    }
    // The entry's header goes out with its first bytes: an entry that gets none is written as
    // an empty one (stored, not encrypted), which is the only form readers take for it.
    int WriteHeader(qint64 size)
    {
        if (size >= 0)
            archive_entry_set_size(entry.get(), size);
        const bool written = archive_write_header(a.get(), entry.get()) == ARCHIVE_OK;
        entry.reset();
        return written ? kArcOk : ArchiveFailure();
    }
    int EndEntry()
    {
        if (failure == kArcOk && entry)
            WriteHeader(0);
        open = false;
        return failure;
    }
    qint64 Write(const char *data, qint64 n)
    {
        if (failure != kArcOk)
            return -1;
        if (entry) {
            if (n == 0)
                return 0;
            if (WriteHeader(-1) != kArcOk)
                return -1;
            open = true;
        }
        if (!open)
            return -1;
        // The plain ZIP form holds the sizes of an entry in 32 bits.
        entryBytes += n;
        if (entryBytes > 0xFFFFFFFFLL) {
            Fail(kArcTooLarge, QString());
            return -1;
        }
        if (archive_write_data(a.get(), data, size_t(n)) != n) {
            ArchiveFailure();
            return -1;
        }
        if (out->error() != QFileDevice::NoError) {
            Fail(out->error() == QFileDevice::ResourceError ? kArcDiskFull : kArcWriteError,
                 out->errorString());
            return -1;
        }
        return n;
    }
};

TArchiveWriter::TArchiveWriter(const QString &target, const QString &password)
    : m(std::make_unique<Impl>())
{
    m->target = target;
    m->password = password;
}

// An archive given up is closed into its save file, which is then dropped uncommitted: marking
// it failed instead would keep libarchive from freeing its compressor and buffers.
TArchiveWriter::~TArchiveWriter() = default;

int TArchiveWriter::Open()
{
    const QFileInfo targetInfo(m->target);
    if (targetInfo.exists() && (targetInfo.isDir() || !targetInfo.isWritable() ||
                                !(targetInfo.permissions() & QFileDevice::WriteOwner)))
        return m->Fail(kArcReadOnly, QString());
    m->out = std::make_unique<QSaveFile>(m->target);
    if (!m->out->open(QIODevice::WriteOnly))
        return m->Fail(m->out->error() == QFileDevice::PermissionsError ? kArcReadOnly
                                                                        : kArcWriteError,
                       m->out->errorString());
    m->a.reset(archive_write_new());
    archive *a = m->a.get();
    archive_write_set_format_zip(a);
    // Entries of a size not known before they are written keep the plain ZIP form. zlib's
    // level 3 deflates table files in a third of the time of its default level 6, for files
    // about a tenth larger: the time is the user's wait at every save.
    archive_write_set_options(a, "zip:hdrcharset=UTF-8,zip:!zip64,zip:compression-level=3");
    if (!m->password.isEmpty()) {
        if (archive_write_set_options(a, "zip:encryption=traditional") != ARCHIVE_OK ||
            archive_write_set_passphrase(a, m->password.toUtf8().constData()) != ARCHIVE_OK)
            return m->Fail(kArcWriteError, ErrorText(a));
    }
    if (archive_write_open(a, m->out.get(), nullptr, WriteToSaveFile, nullptr) != ARCHIVE_OK)
        return m->Fail(kArcWriteError, ErrorText(a));
    // No padding to a whole block after the directory: other programs (LibreOffice) look for the
    // end of the directory at the very end of the file.
    archive_write_set_bytes_in_last_block(a, 1);
    m->device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return kArcOk;
}

int TArchiveWriter::BeginEntry(const QString &name, qint64 size, qint64 time)
{
    if (const int code = m->EndEntry(); code != kArcOk)
        return code;
    m->entry.reset(archive_entry_new());
    archive_entry *e = m->entry.get();
    archive_entry_set_pathname_utf8(e, name.toUtf8().constData());
    if (size >= 0)
        archive_entry_set_size(e, size);
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_mtime(e, time >= 0 ? time : QDateTime::currentSecsSinceEpoch(), 0);
    m->entryBytes = 0;
    return kArcOk;
}

QIODevice *TArchiveWriter::Entry()
{
    return &m->device;
}

int TArchiveWriter::Commit()
{
    if (const int code = m->EndEntry(); code != kArcOk)
        return code;
    if (archive_write_close(m->a.get()) != ARCHIVE_OK)
        return m->ArchiveFailure();
    if (!CommitSaveFile(*m->out))
        return m->Fail(m->out->error() == QFileDevice::ResourceError ? kArcDiskFull
                                                                     : kArcWriteError,
                       m->out->errorString());
    return kArcOk;
}

int TArchiveWriter::Failure() const
{
    return m->failure;
}

QString TArchiveWriter::LastError() const
{
    return m->error;
}

int TArchiver::Pack(const QString &folder, const QString &target)
{
    m_lastError.clear();
    m_lastEntry.clear();
    TArchiveWriter out(target, Password);
    if (const int code = out.Open(); code != kArcOk) {
        m_lastError = out.LastError();
        return code;
    }
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    const QDir base(folder);
    std::vector<char> buffer(1 << 20);
    for (const QString &path : files) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            m_lastError = in.errorString();
            return kArcCannotOpen;
        }
        if (const int code = out.BeginEntry(base.relativeFilePath(path), in.size(),
                                            QFileInfo(path).lastModified().toSecsSinceEpoch());
            code != kArcOk) {
            m_lastError = out.LastError();
            return code;
        }
        for (;;) {
            const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
            if (n < 0) {
                m_lastError = in.errorString();
                return kArcCannotOpen;
            }
            if (n == 0)
                break;
            if (out.Entry()->write(buffer.data(), n) != n) {
                m_lastError = out.LastError();
                return out.Failure();
            }
        }
    }
    const int code = out.Commit();
    m_lastError = out.LastError();
    return code;
}

int TArchiver::Extract(const QString &archivePath, const QString &folder)
{
    m_lastError.clear();
    m_lastEntry.clear();
    if (!QFileInfo(archivePath).isFile())
        return kArcCannotOpen;
    if (!QDir().mkpath(folder))
        return kArcWriteError;
    const QString root = QFileInfo(folder).canonicalFilePath();

    const Utf8CharacterType utf8Names;
    ArchivePtr a(archive_read_new());
    if (ArchiveType == TArchiveType::Zip) {
        archive_read_support_format_zip(a.get());
        if (!Password.isEmpty())
            archive_read_add_passphrase(a.get(), Password.toUtf8().constData());
    } else {
        // LHA archives come from old Japanese DOS and Windows archivers only; the reader takes
        // no other names.
        archive_read_support_format_lha(a.get());
        archive_read_set_options(a.get(), "lha:hdrcharset=CP932");
    }
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 65536) !=
        ARCHIVE_OK) {
        m_lastError = ErrorText(a.get());
        return archive_errno(a.get()) == kFormatErrno ? kArcNotThisType : kArcCannotOpen;
    }

    ExtractedFiles made;
    int entries = 0;
    qint64 total = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            m_lastError = ErrorText(a.get());
            if (entries == 0 && archive_errno(a.get()) == kFormatErrno)
                return kArcNotThisType;
            return DataFailureCode(a.get());
        }
        if (++entries > Limits.MaxEntries)
            return kArcTooLarge;
        const QString stored = EntryName(entry);
        m_lastEntry = stored;
        const QString name = SafeRelativeName(stored);
        const auto type = archive_entry_filetype(entry);
        if (name.isEmpty() || archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
            (type != AE_IFREG && type != AE_IFDIR) ||
            !FitsFileSystem(root, name, Limits.MaxDepth)) {
            m_lastError = stored;
            return kArcUnsafeEntry;
        }
        if (type == AE_IFDIR) {
            if (!MakePath(root, name, made))
                return kArcUnsafeEntry;
            continue;
        }
        // A size the header declares is refused before anything of it is written.
        if (archive_entry_size_is_set(entry) &&
            (archive_entry_size(entry) > Limits.MaxEntryBytes ||
             archive_entry_size(entry) > Limits.MaxTotalBytes - total))
            return kArcTooLarge;
        const QString relDir = name.section(QLatin1Char('/'), 0, -2);
        if (!MakePath(root, relDir, made) || !IsInside(root, root + QLatin1Char('/') + relDir))
            return kArcUnsafeEntry;
        const QString path = root + QLatin1Char('/') + name;
        if (QFileInfo(path).isSymLink() || QFileInfo(path).isDir())
            return kArcUnsafeEntry;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_lastError = out.errorString();
            return kArcWriteError;
        }
        made.AddFile(path);
        qint64 entryBytes = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0) {
                m_lastError = ErrorText(a.get());
                return DataFailureCode(a.get(), entry,
                                       ArchiveType != TArchiveType::Zip ||
                                           EndsWithZipEndRecord(archivePath));
            }
            entryBytes += n;
            total += n;
            if (entryBytes > Limits.MaxEntryBytes || total > Limits.MaxTotalBytes)
                return kArcTooLarge;
            if (out.write(buffer.data(), n) != n) {
                m_lastError = out.errorString();
                return out.error() == QFileDevice::ResourceError ? kArcDiskFull : kArcWriteError;
            }
        }
        if (!out.flush()) {
            m_lastError = out.errorString();
            return kArcWriteError;
        }
    }
    made.Keep();
    m_lastEntry.clear();
    return kArcOk;
}

} // namespace zq
