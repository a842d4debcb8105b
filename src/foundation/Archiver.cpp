#include "foundation/Archiver.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <memory>
#include <optional>
#include <sys/mman.h>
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

QString ErrorText(archive *a)
{
    const char *s = archive_error_string(a);
    return s ? QString::fromUtf8(s) : QString();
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

void PutLE(QByteArray &to, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to.append(char(value >> (8 * i)));
}

// Traditional PKWARE encryption, as zip -P writes it: three keys stepped by each plain byte
// through the CRC-32 table, whose stream is laid over the bytes.
class TZipCipher
{
public:
    // The keys are first stepped by the password's bytes, as if they were encrypted.
    explicit TZipCipher(QByteArray password) { Encrypt(password.data(), password.size()); }
    void Encrypt(char *data, qsizetype n)
    {
        // Kept in locals: the bytes written may alias the members.
        quint32 k0 = m_k0, k1 = m_k1, k2 = m_k2;
        for (qsizetype i = 0; i < n; ++i) {
            const quint32 t = (k2 | 2) & 0xFFFF;
            const auto plain = uchar(data[i]);
            data[i] = char(plain ^ uchar((t * (t ^ 1)) >> 8));
            k0 = m_table[(k0 ^ plain) & 0xFF] ^ (k0 >> 8);
            k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
            k2 = m_table[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
        }
        m_k0 = k0;
        m_k1 = k1;
        m_k2 = k2;
    }

private:
    const z_crc_t *m_table = get_crc_table();
    quint32 m_k0 = 0x12345678, m_k1 = 0x23456789, m_k2 = 0x34567890;
};

// Room for up to a capacity of bytes, reserved at once and backed by memory only where it is
// written, in large pages where the system has them: an entry held whole is neither copied as
// it grows nor brought in 4 KB at a time.
class TRoom
{
public:
    TRoom() = default;
    TRoom(const TRoom &) = delete;
    TRoom &operator=(const TRoom &) = delete;
    ~TRoom()
    {
        if (m_data)
            ::munmap(m_data, size_t(m_mapped));
    }
    // Nullptr when the room cannot be had.
    char *Reserve(qint64 capacity)
    {
        if (m_data && m_mapped >= capacity)
            return m_data;
        constexpr qint64 kLargePage = qint64(2) << 20;
        const qint64 bytes = (capacity + kLargePage - 1) / kLargePage * kLargePage;
        void *p = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        ::madvise(p, size_t(bytes), MADV_HUGEPAGE);
        if (m_data)
            ::munmap(m_data, size_t(m_mapped));
        m_data = static_cast<char *>(p);
        m_mapped = bytes;
        return m_data;
    }

    char *Data() const { return m_data; }

private:
    char *m_data = nullptr;
    qint64 m_mapped = 0;
};

struct CompressorDeleter
{
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

// What the central directory says of one entry.
struct TZipRecord
{
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint16 time = 0;
    quint16 date = 0;
    quint32 crc = 0;
    quint32 packed = 0;
    quint32 plain = 0;
    quint32 offset = 0;
    quint32 mtime = 0;
};

// The level zip uses unless told otherwise.
constexpr int kDeflateLevel = 6;
constexpr quint16 kEncrypted = 0x0001, kSizesAfterData = 0x0008, kUtf8Name = 0x0800;
constexpr quint16 kStored = 0, kDeflated = 8;
// Version 2.0 to extract: deflate and traditional encryption, no Zip64.
constexpr quint16 kVersion = 20;

} // namespace

struct TArchiveWriter::Impl
{
    // The bytes of the current entry, handed on as they come.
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
    QByteArray password;
    qint64 heldBytes = 0;
    std::unique_ptr<QSaveFile> out;
    Device device{*this};
    std::vector<TZipRecord> records;
    qint64 offset = 0; // bytes of the archive written so far
    int failure = kArcOk;
    QString error;

    // The entry begun and not yet ended.
    bool inEntry = false;
    bool holdEntry = false; // not known to be longer than HeldBytes
    TZipRecord entry;
    qint64 entryBytes = 0;
    // Its bytes while they fit in HeldBytes: compressed whole when the entry ends.
    TRoom held;
    qint64 heldSize = 0;
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    TRoom packed;
    // A longer entry goes through a stream compressor as its bytes come.
    std::optional<z_stream> stream;
    std::optional<TZipCipher> cipher;
    std::vector<char> chunk;

    ~Impl()
    {
        if (stream)
            deflateEnd(&*stream);
    }

    int Fail(int code, const QString &text)
    {
        if (failure == kArcOk) {
            failure = code;
            error = text;
        }
        return failure;
    }
    bool Put(const char *data, qint64 n)
    {
        if (out->write(data, n) == n) {
            offset += n;
            return true;
        }
        Fail(out->error() == QFileDevice::ResourceError ? kArcDiskFull : kArcWriteError,
             out->errorString());
        return false;
    }
    bool Put(const QByteArray &bytes) { return Put(bytes.constData(), bytes.size()); }
    // The plain ZIP form holds sizes and offsets in 32 bits.
    bool Fits(qint64 n)
    {
        if (n <= 0xFFFFFFFFLL)
            return true;
        Fail(kArcTooLarge, QString());
        return false;
    }

    // The entry's local header, then the encryption header when there is a password.
    bool WriteHeader()
    {
        if (!Fits(offset))
            return false;
        entry.offset = quint32(offset);
        QByteArray h;
        PutLE(h, 0x04034b50, 4);
        PutLE(h, kVersion, 2);
        PutLE(h, entry.flags, 2);
        PutLE(h, entry.method, 2);
        PutLE(h, entry.time, 2);
        PutLE(h, entry.date, 2);
        const bool after = entry.flags & kSizesAfterData;
        PutLE(h, after ? 0 : entry.crc, 4);
        PutLE(h, after ? 0 : entry.packed, 4);
        PutLE(h, after ? 0 : entry.plain, 4);
        PutLE(h, quint32(entry.name.size()), 2);
        PutLE(h, 9, 2);
        h += entry.name;
        AppendTimeField(h);
        if (!(entry.flags & kEncrypted))
            return Put(h);
        cipher.emplace(password);
        // Eleven random bytes, then the byte a reader checks the password against: the top of
        // the CRC, or of the time when the CRC comes only after the data.
        quint32 random[3];
        QRandomGenerator::system()->fillRange(random);
        char salt[12];
        std::memcpy(salt, random, sizeof salt);
        salt[11] = char(after ? entry.time >> 8 : entry.crc >> 24);
        cipher->Encrypt(salt, 12);
        h.append(salt, 12);
        return Put(h);
    }
    void AppendTimeField(QByteArray &h) const
    {
        PutLE(h, 0x5455, 2); // the extended time stamp: seconds since 1970, UTC
        PutLE(h, 5, 2);
        PutLE(h, 1, 1);
        PutLE(h, entry.mtime, 4);
    }
    // Compressed bytes of the entry, encrypted in place.
    bool PutPacked(char *data, qsizetype n)
    {
        if (cipher)
            cipher->Encrypt(data, n);
        return Put(data, n);
    }

    qint64 Write(const char *data, qint64 n)
    {
        if (failure != kArcOk || !inEntry)
            return -1;
        entryBytes += n;
        if (!Fits(entryBytes))
            return -1;
        if (!stream && holdEntry && heldSize + n <= heldBytes) {
            if (char *room = held.Reserve(heldBytes)) {
                std::memcpy(room + heldSize, data, size_t(n));
                heldSize += n;
                return n;
            }
        }
        if (!stream && !BeginStream())
            return -1;
        entry.crc = libdeflate_crc32(entry.crc, data, size_t(n));
        return Deflate(data, n, Z_NO_FLUSH) ? n : -1;
    }
    bool BeginStream()
    {
        stream.emplace();
        *stream = {};
        if (deflateInit2(&*stream, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            stream.reset();
            Fail(kArcWriteError, QString());
            return false;
        }
        entry.method = kDeflated;
        entry.flags |= kSizesAfterData | (password.isEmpty() ? 0 : kEncrypted);
        if (!WriteHeader())
            return false;
        entry.crc = libdeflate_crc32(0, held.Data(), size_t(heldSize));
        const bool fed = Deflate(held.Data(), heldSize, Z_NO_FLUSH);
        heldSize = 0;
        return fed;
    }
    bool Deflate(const char *data, qint64 n, int flush)
    {
        if (n == 0 && flush == Z_NO_FLUSH)
            return true;
        chunk.resize(1 << 16);
        z_stream &z = *stream;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef *>(chunk.data());
            z.avail_out = uInt(chunk.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) {
                Fail(kArcWriteError, QString());
                return false;
            }
            const qsizetype made = qsizetype(chunk.size()) - z.avail_out;
            if (made > 0 && !PutPacked(chunk.data(), made))
                return false;
        } while (z.avail_out == 0);
        return true;
    }
    // The entry whole: compressed at once, or empty (stored, not encrypted: the only form
    // readers take for an entry without bytes).
    bool WriteHeld()
    {
        entry.plain = quint32(heldSize);
        if (heldSize == 0) {
            entry.method = kStored;
            return WriteHeader();
        }
        if (!compressor)
            compressor.reset(libdeflate_alloc_compressor(kDeflateLevel));
        const size_t bound =
            compressor ? libdeflate_deflate_compress_bound(compressor.get(), size_t(heldSize)) : 0;
        char *room = compressor ? packed.Reserve(qint64(bound)) : nullptr;
        if (!room) {
            Fail(kArcWriteError, QString());
            return false;
        }
        const auto n = qint64(libdeflate_deflate_compress(compressor.get(), held.Data(),
                                                          size_t(heldSize), room, bound));
        const qint64 size = n + (password.isEmpty() ? 0 : 12);
        if (!Fits(size))
            return false;
        entry.method = kDeflated;
        entry.crc = libdeflate_crc32(0, held.Data(), size_t(heldSize));
        entry.flags |= password.isEmpty() ? 0 : kEncrypted;
        entry.packed = quint32(size);
        heldSize = 0;
        return WriteHeader() && PutPacked(room, n);
    }
    bool EndStream()
    {
        if (!Deflate(nullptr, 0, Z_FINISH))
            return false;
        const qint64 n = qint64(stream->total_out) + (password.isEmpty() ? 0 : 12);
        deflateEnd(&*stream);
        stream.reset();
        if (!Fits(n))
            return false;
        entry.packed = quint32(n);
        entry.plain = quint32(entryBytes);
        QByteArray d;
        PutLE(d, 0x08074b50, 4);
        PutLE(d, entry.crc, 4);
        PutLE(d, entry.packed, 4);
        PutLE(d, entry.plain, 4);
        return Put(d);
    }
    int EndEntry()
    {
        if (failure == kArcOk && inEntry) {
            if (stream ? EndStream() : WriteHeld())
                records.push_back(entry);
        }
        inEntry = false;
        cipher.reset();
        return failure;
    }
    bool WriteDirectory()
    {
        if (records.size() > 0xFFFF) {
            Fail(kArcTooLarge, QString());
            return false;
        }
        const qint64 start = offset;
        QByteArray d;
        for (const TZipRecord &r : records) {
            PutLE(d, 0x02014b50, 4);
            PutLE(d, 3 << 8 | kVersion, 2); // made on Unix: the attributes below are its modes
            PutLE(d, kVersion, 2);
            PutLE(d, r.flags, 2);
            PutLE(d, r.method, 2);
            PutLE(d, r.time, 2);
            PutLE(d, r.date, 2);
            PutLE(d, r.crc, 4);
            PutLE(d, r.packed, 4);
            PutLE(d, r.plain, 4);
            PutLE(d, quint32(r.name.size()), 2);
            PutLE(d, 9, 2);
            PutLE(d, 0, 2); // comment
            PutLE(d, 0, 2); // disk
            PutLE(d, 0, 2); // internal attributes
            PutLE(d, 0100644u << 16, 4);
            PutLE(d, r.offset, 4);
            d += r.name;
            PutLE(d, 0x5455, 2);
            PutLE(d, 5, 2);
            PutLE(d, 1, 1);
            PutLE(d, r.mtime, 4);
        }
        const qsizetype size = d.size();
        if (!Fits(start + size))
            return false;
        PutLE(d, 0x06054b50, 4);
        PutLE(d, 0, 2);
        PutLE(d, 0, 2);
        PutLE(d, quint32(records.size()), 2);
        PutLE(d, quint32(records.size()), 2);
        PutLE(d, quint32(size), 4);
        PutLE(d, quint32(start), 4);
        PutLE(d, 0, 2);
        return Put(d);
    }
};

TArchiveWriter::TArchiveWriter(const QString &target, const QString &password, qint64 heldBytes)
    : m(std::make_unique<Impl>())
{
    m->target = target;
    m->password = password.toUtf8();
    m->heldBytes = heldBytes;
}

// An archive given up leaves its save file uncommitted, which removes it.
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
    m->device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return kArcOk;
}

int TArchiveWriter::BeginEntry(const QString &name, qint64 size, qint64 time)
{
    if (const int code = m->EndEntry(); code != kArcOk)
        return code;
    if (!m->out)
        return m->Fail(kArcWriteError, QString());
    TZipRecord &e = m->entry;
    e = {};
    e.name = name.toUtf8();
    if (e.name.size() > 0xFFFF)
        return m->Fail(kArcTooLarge, QString());
    if (std::any_of(e.name.cbegin(), e.name.cend(), [](char c) { return uchar(c) >= 0x80; }))
        e.flags |= kUtf8Name;
    const qint64 secs = time >= 0 ? time : QDateTime::currentSecsSinceEpoch();
    e.mtime = quint32(qBound<qint64>(0, secs, 0xFFFFFFFFLL));
    // The DOS form: local time in two-second steps from 1980.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs).toLocalTime();
    const QDate day = local.date();
    if (day.year() >= 1980 && day.year() <= 2107) {
        const QTime t = local.time();
        e.date = quint16((day.year() - 1980) << 9 | day.month() << 5 | day.day());
        e.time = quint16(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    } else {
        e.date = 1 << 5 | 1;
    }
    m->entryBytes = 0;
    m->holdEntry = size <= m->heldBytes;
    m->inEntry = true;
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
    if (!m->out)
        return m->Fail(kArcWriteError, QString());
    if (!m->WriteDirectory())
        return m->failure;
    if (!m->out->commit())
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
