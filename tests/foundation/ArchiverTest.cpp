/*
 * Packs folders and single entries into encrypted ZIPs, extracts them again and checks both the
 * result code and what is left on disk. Nearly all tests share a fixture that gives each one a
 * fresh temporary folder holding a source tree, one archive path and an output folder. Archives
 * come from the packer itself, from raw entries written through libarchive, from byte-level
 * builders or from a stored file, and go back through the extractor. Failing cases also check that
 * no output remains and that an existing target keeps its old bytes. The disk-full test limits
 * file sizes for the whole process, and a table at the end pins the message text for result codes.
 */
#include "foundation/Archiver.h"
#include "ArchiveFixtures.h"
#include "ZqTest.h"
#include "foundation/TextFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <climits>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace zq;

namespace {

// Mixes ASCII, katakana and a space, so tests using the default password also cover text outside
// ASCII. Tests that hand the password to an outside program use a plain ASCII one instead.
const QString kPassword = QStringLiteral("pass-ワード 1");

// Creates missing parent folders and replaces a file that is already there. A failed assertion
// returns from this helper only; the calling test is marked failed but runs on.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so this alone cannot tell a missing file from an
// empty one.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder with its bytes, by relative path.
QMap<QString, QByteArray> Files(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files count too, so a leftover with a leading dot would show. Folders are not listed:
    // a test that must prove no empty folder remains lists the output folder with QDir::AllEntries
    // as well.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), Read(path));
    }
    return files;
}

// Every byte value, then bytes that do not compress, so that a cut archive cuts into data.
QByteArray AllBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // The seed is fixed, so separate calls return the same 40256 bytes and a test can compare
    // against a fresh call. The top byte of each step is taken because the low bits of such a
    // generator repeat after short periods.
    quint32 x = 12345;
    for (int i = 0; i < 40000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.append(char(x >> 24));
    }
    return bytes;
}

struct RawEntry
{
    // Raw bytes, not text, so a name can hold "..", backslashes or a drive letter exactly as the
    // test spells it.
    QByteArray name;
    QByteArray data;
    unsigned type = AE_IFREG;
    QByteArray link = {}; // symlink target
};

// A ZIP written entry by entry, names as given, for archives our packer would never make.
void WriteRawZip(const QString &path, const std::vector<RawEntry> &entries)
{
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const RawEntry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (!e.link.isEmpty())
            archive_entry_set_symlink(entry, e.link.constData());
        // The size has to be set before the header is written. The data follows its header, and
        // closing the archive at the end adds the central directory, without which the ZIP is
        // incomplete.
        archive_entry_set_size(entry, e.data.size());
        archive_write_header(a, entry);
        if (!e.data.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

class ArchiverTest : public ::testing::Test
{
protected:
    // Removed with everything in it when the fixture goes, so no test sees files of another.
    QTemporaryDir tmp;
    QString src() const { return tmp.filePath(QStringLiteral("src")); }
    QString out() const { return tmp.filePath(QStringLiteral("out")); }
    QString zip() const { return tmp.filePath(QStringLiteral("design.zqd")); }

    // Five files chosen for their differences: short text, 200000 bytes that compress well, bytes
    // that do not compress inside a subfolder, an empty file, and a name outside ASCII. Other
    // tests rely on the two EXT names and on the count of five.
    void MakeSource()
    {
        Write(src() + QStringLiteral("/ZQ.TXT"), "ZQ System Export Version 2024.01\r\nK1\r\n");
        Write(src() + QStringLiteral("/ATW.XML"), QByteArray(200000, 'x'));
        Write(src() + QStringLiteral("/EXT/FGD1.dat"), AllBytes());
        Write(src() + QStringLiteral("/EXT/empty.dat"), QByteArray());
        Write(src() + QStringLiteral("/計算書.txt"), "\x8c\x76\x8e\x5a");
    }
    int Pack(const QString &password = kPassword)
    {
        TArchiver archiver;
        archiver.Password = password;
        return archiver.Pack(src(), zip());
    }
    // Uses a new archiver for each call, so no password, limit or error carries over. The output
    // folder is not emptied here; tests that extract repeatedly remove it themselves where
    // leftovers would matter.
    int Extract(const QString &password = kPassword, TArchiveType type = TArchiveType::Zip,
                const TArchiveLimits &limits = {})
    {
        TArchiver archiver;
        archiver.Password = password;
        archiver.ArchiveType = type;
        archiver.Limits = limits;
        return archiver.Extract(zip(), out());
    }
};

TEST_F(ArchiverTest, PackedFolderExtractsByteForByte)
{
    MakeSource();
    ASSERT_EQ(Pack(), kArcOk);
    ASSERT_EQ(Extract(), kArcOk);
    EXPECT_EQ(Files(out()), Files(src()));
    // Guards the comparison above, which would also hold if both folders were empty.
    EXPECT_EQ(Files(out()).size(), 5);
}

TEST_F(ArchiverTest, EntriesAreEncryptedAndAWrongPasswordLeavesNothing)
{
    MakeSource();
    ASSERT_EQ(Pack(), kArcOk);
    EXPECT_FALSE(Read(zip()).contains("ZQ System Export"));
    // No password and a wrong one must give the same code.
    for (const QString &password : {QString(), QStringLiteral("wrong")}) {
        SCOPED_TRACE(password.toStdString());
        EXPECT_EQ(Extract(password), kArcWrongPassword);
        EXPECT_TRUE(Files(out()).isEmpty());
    }
}

TEST_F(ArchiverTest, StandardToolsReadThePackedFile)
{
    MakeSource();
    ASSERT_EQ(Pack(QStringLiteral("tool-pass")), kArcOk);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    ASSERT_FALSE(unzip.isEmpty()) << "unzip is one of the packages the tests install";
    QProcess p;
    // With -p unzip writes only the file's content to standard output, so the output can be
    // compared byte for byte.
    p.start(unzip, {QStringLiteral("-P"), QStringLiteral("tool-pass"), QStringLiteral("-p"), zip(),
                    QStringLiteral("EXT/FGD1.dat")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), AllBytes());

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Python is optional and its check is skipped without it, while a missing unzip fails the test
    // above.
    if (python.isEmpty())
        return;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys,zipfile;z=zipfile.ZipFile(sys.argv[1]);"
                                    "sys.stdout.buffer.write(z.read('ZQ.TXT',pwd=b'tool-pass'))"),
                     zip()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("ZQ System Export Version 2024.01\r\nK1\r\n"));
}

// Entries written as their bytes come, of sizes not known before, in pieces or none at all,
// make a plain ZIP that standard tools read; an archive not committed leaves the old file.
TEST_F(ArchiverTest, EntriesWrittenPieceByPieceMakeAPlainZipOnlyOnCommit)
{
    // 8 times 40256 gives 322048 bytes. In pieces of 7777 that is 41 full writes and a last one of
    // 3191; in pieces of 1 << 20 it is a single write.
    const QByteArray big = AllBytes().repeated(8);
    const struct
    {
        const char *name;
        QByteArray bytes;
        qsizetype piece;
    } entries[] = {{"CLW.XML", big, 7777},
                   {"EXT/empty.dat", {}, 1},
                   {"ZQ.TXT", "Z", 1},
                   {"計算書.txt", big, 1 << 20}};
    Write(zip(), "old design");
    const auto writeAll = [&](TArchiveWriter &w) {
        ASSERT_EQ(w.Open(), kArcOk);
        // Nothing closes an entry explicitly: the next BeginEntry, or Commit after the last one,
        // has to finish it. The empty entry never enters the write loop, so it is begun and gets
        // no bytes.
        for (const auto &e : entries) {
            ASSERT_EQ(w.BeginEntry(QString::fromUtf8(e.name)), kArcOk);
            for (qsizetype at = 0; at < e.bytes.size(); at += e.piece)
                ASSERT_EQ(w.Entry()->write(e.bytes.mid(at, e.piece)),
                          std::min(e.piece, e.bytes.size() - at));
        }
    };
    {
        // The inner scope destroys the writer without a Commit. The checks after it expect the old
        // bytes and no second file beside the archive.
        TArchiveWriter dropped(zip(), kPassword);
        writeAll(dropped);
    }
    EXPECT_EQ(Read(zip()), QByteArray("old design"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("design.zqd")});

    TArchiveWriter archive(zip(), QStringLiteral("tool-pass"));
    writeAll(archive);
    ASSERT_EQ(archive.Commit(), kArcOk);
    QMap<QString, QByteArray> expected;
    for (const auto &e : entries)
        expected.insert(QString::fromUtf8(e.name), e.bytes);
    TArchiver archiver;
    archiver.Password = QStringLiteral("tool-pass");
    ASSERT_EQ(archiver.Extract(zip(), out()), kArcOk);
    EXPECT_EQ(Files(out()), expected);
    // Every entry needs no more than version 2.0 to extract: no Zip64 records.
    const QByteArray bytes = Read(zip());
    int headers = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0;
         at = bytes.indexOf("PK\x03\x04", at + 4)) {
        // The two bytes after the signature are the version needed to extract, low byte first:
        // 0x14 is 20, meaning 2.0. The explicit length keeps the zero byte, at which a plain
        // string literal would end.
        EXPECT_EQ(bytes.mid(at + 4, 2), QByteArray("\x14\x00", 2)) << at;
        ++headers;
    }
    EXPECT_EQ(headers, 4);
    // The end record is the file's last 22 bytes: programs that look for it there (LibreOffice)
    // refuse a file padded after it.
    EXPECT_EQ(bytes.lastIndexOf("PK\x05\x06"), bytes.size() - 22);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    ASSERT_FALSE(unzip.isEmpty()) << "unzip is one of the packages the tests install";
    QProcess p;
    // The -t option unpacks every entry in memory and checks its checksum, so exit code 0 covers
    // all four entries, the empty one included.
    p.start(unzip,
            {QStringLiteral("-t"), QStringLiteral("-P"), QStringLiteral("tool-pass"), zip()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
}

TEST_F(ArchiverTest, EntriesLeavingTheFolderAreRefused)
{
    // The offending entry comes last in each case. In the first one a harmless file precedes it,
    // which shows that the whole archive is refused and not just the one entry.
    const std::vector<std::vector<RawEntry>> cases = {
        {{"ok.txt", "a"}, {"../escape.txt", "x"}}, {{"/tmp/absolute-zq-test.txt", "x"}},
        {{"EXT\\..\\..\\escape.txt", "x"}},        {{"C:/escape.txt", "x"}},
        {{"link", "", AE_IFLNK, "/etc/passwd"}},
    };
    for (const auto &entries : cases) {
        SCOPED_TRACE(entries.back().name.toStdString());
        QFile::remove(zip());
        WriteRawZip(zip(), entries);
        EXPECT_EQ(Extract(QString()), kArcUnsafeEntry);
        EXPECT_TRUE(Files(out()).isEmpty());
        // Both relative names lead here: "../escape.txt" is one level above the output folder, and
        // "EXT\..\..\escape.txt" enters EXT, leaves it and then leaves the output folder too.
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("escape.txt"))));
        EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-zq-test.txt")));
}

TEST_F(ArchiverTest, NamesDeeperOrLongerThanTheCapsAreRefusedBeforeAnyFolderIsMade)
{
    // 2000 times "d/" plus "x.txt" is 4005 bytes, below the usual Linux path limit of 4096, so it
    // is the depth that stands out here and not the length.
    const QByteArray deep = QByteArray("d/").repeated(2000) + "x.txt";
    const QByteArray longPart = QByteArray(NAME_MAX + 1, 'n');
    // The last case has 16 folders of 250 characters and a file name of 250: 16 * 251 + 250 = 4266
    // bytes. Each part fits a limit of 255, so only the whole path is too long.
    const struct
    {
        const char *what;
        QByteArray name;
    } cases[] = {
        {"2000 folders deep", deep},
        {"a name longer than the file system takes", "EXT/" + longPart},
        {"a path longer than the file system takes",
         QByteArray(QByteArray(250, 'p') + "/").repeated(16) + QByteArray(250, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Write(zip(), zqtest::StoredZip({{"ZQ.TXT", "x"}, {c.name, "y"}}));
        // Built here and not through Extract(), because the refused entry's name is read from the
        // same object afterwards.
        TArchiver archiver;
        EXPECT_EQ(archiver.Extract(zip(), out()), kArcUnsafeEntry);
        EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_FALSE(archiver.LastEntry().isEmpty());
    }
    // A few levels are what the caps allow.
    Write(zip(), zqtest::StoredZip({{"a/b/c/d.txt", "z"}}));
    TArchiveLimits four;
    // "a/b/c/d.txt" lies in three folders. A cap of 3 lets it through and 2 does not, so the file
    // name itself is not counted as a level.
    four.MaxDepth = 3;
    EXPECT_EQ(Extract(QString(), TArchiveType::Zip, four), kArcOk);
    four.MaxDepth = 2;
    QDir(out()).removeRecursively();
    EXPECT_EQ(Extract(QString(), TArchiveType::Zip, four), kArcUnsafeEntry);
}

TEST_F(ArchiverTest, NamesReadAsUtf8FlaggedOrNotAndOldNamesAsCp932)
{
    const QString kanji = QStringLiteral("河川改修表ソ.txt"); // 表 and ソ end in "\\" in CP932
    const QByteArray utf8 = kanji.toUtf8();
    const QByteArray cp932 = QStringEncoder("windows-31j").encode(kanji);
    // Makes sure the sample holds the awkward byte: a reader that turned backslashes into
    // separators before decoding would split this name into folders.
    ASSERT_TRUE(cp932.contains('\\'));
    const struct
    {
        const char *what;
        QByteArray archive;
    } cases[] = {
        {"UTF-8 with the flag", zqtest::StoredZip({{utf8, "1", true}})},
        {"UTF-8 without the flag", zqtest::StoredZip({{utf8, "1", false}})},
        {"CP932 without the flag", zqtest::StoredZip({{cp932, "1", false}})},
        {"CP932 in LHA", zqtest::LhaArchive({{cp932, "1"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(out()).removeRecursively();
        Write(zip(), c.archive);
        TArchiver archiver;
        archiver.ArchiveType = c.archive.startsWith("PK") ? TArchiveType::Zip : TArchiveType::Lha;
        ASSERT_EQ(archiver.Extract(zip(), out()), kArcOk)
            << archiver.LastError().toStdString() << " " << archiver.LastEntry().toStdString();
        // Comparing the full list of relative paths also proves that the name was not split and
        // that no second file appeared.
        EXPECT_EQ(Files(out()).keys(), QStringList{kanji});
    }
    // Bytes that are neither are refused, not guessed.
    Write(zip(), zqtest::StoredZip({{"\xff\xfe\x80.txt", "1"}}));
    EXPECT_EQ(Extract(QString()), kArcUnsafeEntry);
}

TEST_F(ArchiverTest, SizeAndCountCapsStopABomb)
{
    WriteRawZip(zip(), {{"zeros.bin", QByteArray(4 << 20, '\0')}});
    // 4194304 zeros pack to under 100000 bytes, so the archive's own size gives no hint; the cap
    // of 1048576 has to act on the unpacked bytes.
    EXPECT_LT(QFileInfo(zip()).size(), 100000);
    TArchiveLimits small;
    small.MaxTotalBytes = 1 << 20;
    EXPECT_EQ(Extract(QString(), TArchiveType::Zip, small), kArcTooLarge);
    EXPECT_TRUE(Files(out()).isEmpty());
    // A size the header declares is refused before a byte of it is written.
    Write(zip(), zqtest::StoredZip({{"big.bin", QByteArray(2 << 20, ' ')}}));
    EXPECT_EQ(Extract(QString(), TArchiveType::Zip, small), kArcTooLarge);
    EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    std::vector<RawEntry> many;
    // Twenty entries of one byte each are far below any byte cap used here, so the cap of 10
    // entries is what refuses them. The same archive extracts fully under the default limits
    // further down.
    for (int i = 0; i < 20; ++i)
        many.push_back({QByteArray::number(i), "x"});
    QFile::remove(zip());
    WriteRawZip(zip(), many);
    TArchiveLimits few;
    few.MaxEntries = 10;
    EXPECT_EQ(Extract(QString(), TArchiveType::Zip, few), kArcTooLarge);
    EXPECT_TRUE(Files(out()).isEmpty());
    EXPECT_EQ(Extract(QString()), kArcOk);
    EXPECT_EQ(Files(out()).size(), 20);
}

TEST_F(ArchiverTest, OtherFormatsAreReportedAsNotThisTypeAndLhaIsRead)
{
    const QByteArray data = AllBytes();
    Write(zip(),
          zqtest::LhaArchive({{"ZQ.TXT", "ZQ System Export Version 2.03\r\n"}, {"ATW.CSV", data}}));
    // The default type is ZIP, so a valid LHA file must be reported as another format, not as
    // damaged. That lets a caller go on and try the next type, as the line below does.
    EXPECT_EQ(Extract(), kArcNotThisType);
    ASSERT_EQ(Extract(QString(), TArchiveType::Lha), kArcOk);
    EXPECT_EQ(Read(out() + QStringLiteral("/ATW.CSV")), data);

    QFile::remove(zip());
    Write(zip(), QByteArray("plain text, not an archive"));
    EXPECT_EQ(Extract(), kArcNotThisType);
    EXPECT_EQ(Extract(QString(), TArchiveType::Lha), kArcNotThisType);
}

// Traditional encryption checks a password against one byte, so one wrong password in 256 gets
// past it and then inflates garbage: that too is a password that does not match, not a broken file.
// The fixture was packed with "right"; "w298" passes its check byte.
TEST_F(ArchiverTest, AWrongPasswordPastTheCheckByteIsStillAWrongPassword)
{
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(ZQ_TEST_DATA_DIR "/password_check_byte_passes.zip"), zip()));
    for (const char *password : {"w298", "w1"}) {
        SCOPED_TRACE(password);
        EXPECT_EQ(Extract(QString::fromLatin1(password)), kArcWrongPassword);
        EXPECT_TRUE(Files(out()).isEmpty());
    }
    // Shows that the stored archive itself is intact, so the failures above come from the
    // passwords alone.
    EXPECT_EQ(Extract(QStringLiteral("right")), kArcOk);
    EXPECT_EQ(Files(out()).size(), 1);
}

// A cut archive is a broken one, also where the cut ends encrypted data early with the right
// password: not a password that does not match.
TEST_F(ArchiverTest, TruncatedArchiveIsDamagedAndLeavesNothing)
{
    MakeSource();
    // The second round packs without a password, so every cut is tried on encrypted and on plain
    // data.
    for (const QString &password : {kPassword, QString()}) {
        ASSERT_EQ(Pack(password), kArcOk);
        const QByteArray bytes = Read(zip());
        // The entry after EXT/FGD1.dat starts 30 header bytes before its name.
        const qsizetype data = bytes.indexOf("EXT/FGD1.dat") + 12;
        const qsizetype next = bytes.indexOf("EXT/empty.dat") - 30;
        // If the name were missing, indexOf would give -1 and data would be 11, which fails here.
        // The next check confirms that the empty file follows and that the data stayed over 40000
        // bytes, leaving room for the cuts.
        ASSERT_GT(data, 12);
        ASSERT_GT(next - data, 40000);
        const struct
        {
            const char *where;
            qsizetype size;
        } cuts[] = {
            {"in the first bytes of the data", data + 6},
            {"in the middle of the data", (data + next) / 2},
            {"in the record after the data", next - 6},
            {"in half", bytes.size() / 2},
        };
        for (const auto &cut : cuts) {
            SCOPED_TRACE(std::string(cut.where) + (password.isEmpty() ? ", plain" : ", encrypted"));
            QDir(out()).removeRecursively();
            Write(zip(), bytes.left(cut.size));
            EXPECT_EQ(Extract(password), kArcDamaged);
            EXPECT_TRUE(Files(out()).isEmpty());
        }
        // The whole archive with another password is still that.
        Write(zip(), bytes);
        // An archive packed without a password has none to mismatch, so this check is for the
        // encrypted round only.
        if (!password.isEmpty()) {
            EXPECT_EQ(Extract(QStringLiteral("other")), kArcWrongPassword);
        }
        EXPECT_EQ(Extract(password), kArcOk);
    }
}

// A file and a folder of one name cannot both be extracted, whichever comes first.
TEST_F(ArchiverTest, AFileAndAFolderOfOneNameAreRefusedAndLeaveNothing)
{
    // Covers a file before the folder it blocks, the reverse order, and a folder that has an entry
    // of its own.
    const std::vector<std::vector<RawEntry>> cases = {
        {{"EXT", "a"}, {"EXT/FGD1.dat", "x"}},
        {{"EXT/FGD1.dat", "x"}, {"EXT", "a"}},
        {{"EXT/", "", AE_IFDIR}, {"EXT", "a"}},
    };
    for (const auto &entries : cases) {
        SCOPED_TRACE(entries.front().name.toStdString() + " " + entries.back().name.toStdString());
        QDir(out()).removeRecursively();
        QFile::remove(zip());
        WriteRawZip(zip(), entries);
        EXPECT_EQ(Extract(QString()), kArcUnsafeEntry);
        EXPECT_TRUE(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(ArchiverTest, ReadOnlyTargetIsRefusedBeforePackingAndKept)
{
    MakeSource();
    Write(zip(), "old design");
    QFile::setPermissions(zip(), QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(Pack(), kArcReadOnly);
    EXPECT_EQ(Read(zip()), QByteArray("old design"));
    // Making the file writable again must be enough for the same call to succeed, which shows that
    // the refusal came from the permission alone.
    QFile::setPermissions(zip(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(Pack(), kArcOk);
    EXPECT_EQ(Extract(), kArcOk);
    EXPECT_EQ(Files(out()), Files(src()));
    EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("*.zqd.*")}, QDir::Files).isEmpty());
}

namespace {

// A disk that is full past Bytes more bytes of any file this process writes: writes beyond
// fail as they do on a full disk, for as long as the object lives.
class TFullDisk
{
public:
    // Lowers only the soft limit, so the destructor may raise it again without special rights.
    // Going past the limit raises SIGXFSZ, which ends a process by default; with the signal
    // ignored, the write just returns an error. The limit applies to the size each file reaches
    // and holds for the whole process.
    explicit TFullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFullDisk()
    {
        // The limit goes back first, so the signal is still ignored for as long as the low limit
        // applies.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
};

// Bytes that do not compress, so that what is packed is as large as what is given.
QByteArray Noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The seed must not be zero: shifts and exclusive-or would then yield zero forever. Being
    // fixed, it gives the same bytes on every run.
    uint32_t x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

} // namespace

TEST_F(ArchiverTest, AFullDiskLeavesTheOldFileAndIsReported)
{
    // Below the size a file keeps buffered, so that the bytes meet the full disk only as the
    // file is committed, and above it.
    for (const int size : {10000, 200000}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = Noise(size);
        Write(zip(), "old design");
        int packed = kArcOk;
        {
            // Declared before the writer and so destroyed after it: the writer also cleans up
            // while the disk counts as full. The result is kept in a variable and checked once the
            // limit is lifted.
            TFullDisk full(4096);
            TArchiveWriter archive(zip(), kPassword);
            packed = archive.Open();
            if (packed == kArcOk)
                packed = archive.BeginEntry(QStringLiteral("ATW.XML"));
            // A short write gives no code of its own, so the reason is fetched from the writer.
            // The small size may be accepted whole here and fail only in Commit.
            if (packed == kArcOk && archive.Entry()->write(bytes) != bytes.size())
                packed = archive.Failure();
            if (packed == kArcOk)
                packed = archive.Commit();
        }
        EXPECT_NE(packed, kArcOk);
        EXPECT_EQ(Read(zip()), QByteArray("old design"));

        const QString text = tmp.filePath(QStringLiteral("設定.txt"));
        Write(text, "old text");
        bool refused = false;
        try {
            // Text files report the failure by an exception instead of a code. The text is one
            // byte per character, so both sizes pass the limit of 4096.
            TFullDisk full(4096);
            SaveTextFile(text, QString(size, u'x'));
        } catch (const EFileError &) {
            refused = true;
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(Read(text), QByteArray("old text"));
        // The two are the archive and the text file. Hidden files are counted, so a temporary file
        // left by either writer would make it three.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(ArchiverResultTextTest, MessagesByCode)
{
    const QString caller =
        QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。");
    // The first six codes have a text of their own that replaces the caller's. For 0x8029 the
    // caller's text is kept with the code appended in hexadecimal, and for 0x801b a caller's text
    // of spaces counts as none, so a general sentence takes its place.
    const struct
    {
        int code;
        QString text;
        const char *expected;
    } cases[] = {
        {14, caller, "ディスクの空き容量が足りません。($E)"},
        {112, caller, "ディスクの空きが足りません。"},
        {32773, caller, "ディスクの空きが足りません。"},
        {32774, caller, "上書きしようとしているファイルは読み取り専用です。"},
        {32780, caller, "格納ファイルのチェックサムが合っていません。"},
        {32787, caller, "書き込みエラーが発生しました。"},
        {0x8029, caller, "インポートファイルに異常があるため処理出来ませんでした。($8029)"},
        {0x801b, QStringLiteral("  "), "異常が発生しました。($801b)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArchiverResultText(c.code, c.text), QString::fromUtf8(c.expected)) << c.code;
}

} // namespace
