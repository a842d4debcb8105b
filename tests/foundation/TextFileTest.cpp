/*
 * Checks text reading and writing, folder clean-up and temporary names on real files, mostly
 * inside a QTemporaryDir that is removed when the test ends. Write and Read use QFile directly, so
 * contents are prepared and judged independently of the functions under test, while ReadLines goes
 * through TTXTFile. The tests also fix how calls report failure, be it EFileError, false or an
 * empty name. The later ones cover the per-user run folders; the last starts this program again as
 * another user, with an environment variable that enables the otherwise skipped SecondUserRun.
 */
#include "foundation/TextFile.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"

#include "foundation/Archiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zq;

namespace {
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The folder must exist already. A failed ASSERT returns from this helper only, so the calling
// test is marked as failed but goes on.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives a marker text, so that a comparison does not take it for an
// empty file.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Eof is asked before each read, so an empty file gives an empty list and not one empty line.
QList<QByteArray> ReadLines(const QString &path)
{
    TTXTFile f(path);
    QList<QByteArray> lines;
    QByteArray line;
    while (!f.Eof()) {
        f.ReadLine(line);
        lines << line;
    }
    return lines;
}
} // namespace

TEST(TextFile, LinesEndAtCrLfOrZeroOnly)
{
    struct Case
    {
        QByteArray bytes;
        QList<QByteArray> lines;
    };
    const QByteArray longLine(40000, 'x');
    // With BufferSize - 1 letters in front, the CR is the last byte of the first buffer and the LF
    // the first byte of the next.
    const QByteArray atRefill = QByteArray(TTXTFile::BufferSize - 1, 'a'); // CR and LF in two reads
    // A lone LF or CR is ordinary data. CR CR LF does not end a line either, so a CR that directly
    // follows another CR does not begin a pair. A line end at the end of the file adds no empty
    // line after it: two pairs give two empty lines, not three.
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\r\n", {"a\nb"}},
        {"a\r\r\nb", {"a\r\r\nb"}},
        {QByteArray("a\0b", 3), {"a", "b"}},
        {"x\r", {"x\r"}},
        {"", {}},
        {"\r\n\r\n", {"", ""}},
        {longLine + "\r\nend", {longLine, "end"}},
        {atRefill + "\r\nb", {atRefill, "b"}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        Write(path, c.bytes);
        EXPECT_EQ(ReadLines(path), c.lines) << n;
    }
    // Files are named by case index, and 7 is the line of 40000 bytes. ReadLine returns the length
    // of the last chunk it took, here 40000 % ChunkSize, while the array receives the whole line;
    // callers must use its size for the length.
    TTXTFile f(dir.filePath(QStringLiteral("7")));
    QByteArray line;
    EXPECT_EQ(f.ReadLine(line), 40000 % TTXTFile::ChunkSize);
    EXPECT_EQ(line.size(), 40000);
    EXPECT_THROW(TTXTFile(dir.filePath(QStringLiteral("missing"))), EFileError);
}

TEST(TextFile, TextFilesRoundTripInCp932)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(U("t.txt"));
    SaveTextFile(path, U("掘削工\r\n～ｶﾞ"));
    EXPECT_EQ(Read(path), Cp932Encode(U("掘削工\r\n～ｶﾞ")));
    // Saving writes the text as given, without a final line end. Loading ends each line with CR
    // LF, so the result is one line end longer than what was saved.
    EXPECT_EQ(LoadTextFile(path), U("掘削工\r\n～ｶﾞ\r\n"));
    EXPECT_TRUE(AppendTextLine(path, U("追記")));
    EXPECT_TRUE(AppendTextLines(dir.filePath(U("new.log")), {U("a"), U("b")}));
    EXPECT_EQ(Read(dir.filePath(U("new.log"))), QByteArray("a\r\nb\r\n"));
    // The file did not end in a line end, so the appended text continues its last line instead of
    // starting a new one.
    EXPECT_EQ(LoadTextFile(path), U("掘削工\r\n～ｶﾞ追記\r\n"));
    EXPECT_FALSE(AppendTextLine(dir.path(), U("x"))); // a folder: false, nothing raised

    CopyFileStream(path, dir.filePath(U("copy.txt")));
    EXPECT_EQ(Read(dir.filePath(U("copy.txt"))), Read(path));
    EXPECT_THROW(CopyFileStream(dir.filePath(U("none")), dir.filePath(U("c2"))), EFileError);
    // A copy that fails on its source must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(U("c2"))));
}

TEST(TextFile, WritersTellWhichCharactersCouldNotBeWritten)
{
    struct Case
    {
        const char *title;
        std::function<void(const QString &)> write;
        QByteArray bytes; // of the file afterwards
    };
    // 😀 and ¥ have no CP932 form, so each becomes the bytes 81 AC and is named in the warning. 〜
    // and − are written as their close equivalents, 81 60 and 81 7C. The literal is split before
    // the 1 because a hexadecimal escape takes in all the hex digits that follow it.
    const Case cases[] = {
        {"save", [](const QString &p) { SaveTextFile(p, U("掘削〜😀工\r\n¥1")); },
         "\x8c\x40\x8d\xed\x81\x60\x81\xac\x8d\x48\r\n\x81\xac"
         "1"},
        {"append",
         [](const QString &p) {
             EXPECT_TRUE(AppendTextLines(p, {U("a😀"), U("−¥")}));
         },
         "a\x81\xac\r\n\x81\x7c\x81\xac\r\n"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const QString path = dir.filePath(QString::fromLatin1(c.title));
        // Must exist before the write, so that the warning raised there is recorded in it.
        zqtest::MessageScript messages;
        c.write(path);
        EXPECT_EQ(Read(path), c.bytes);
        // what is read back is what the file holds, in every byte
        EXPECT_EQ(Cp932Encode(LoadTextFile(path)),
                  c.bytes + (c.bytes.endsWith("\n") ? "" : "\r\n"));
        // One call gives one message, however many characters were replaced; in the append case
        // they come from two different lines.
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].kind, MsgKind::Warning);
        const QString text = messages->shown[0].text;
        EXPECT_TRUE(text.contains(U("😀（U+1F600）、¥（U+00A5）"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
    }
}

TEST(TextFile, TextTestCountsControlBytesInSamples)
{
    struct Case
    {
        const char *what;
        QList<int> controls;
        int size;
        char control;
        bool text;
    };
    // Six control bytes within the samples make a file binary, five do not. Position counts as
    // well: the seven at 300 to 306 of a 2000-byte file lie outside the samples and leave it a
    // text. Tab, CR and LF are not counted, and an empty file is text.
    const Case cases[] = {
        {"six controls", {1, 40, 80, 120, 160, 200}, 1000, '\x01', false},
        {"five controls", {1, 40, 80, 120, 160}, 1000, '\x01', true},
        {"tab cr lf are white space", {1, 2, 3, 4, 5, 6, 7, 8}, 1000, '\t', true},
        {"outside the samples", {300, 301, 302, 303, 304, 305, 306}, 2000, '\x02', true},
        {"empty", {}, 0, '\x01', true},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        QByteArray bytes(c.size, 'a');
        for (int p : c.controls)
            bytes[p] = c.control;
        const QString path = dir.filePath(U(c.what));
        Write(path, bytes);
        EXPECT_EQ(IsTextFile(path), c.text) << c.what;
    }
    // The mask picks out the two name flags: a dot carries both, a plus only ccNotShortName. The
    // two checks after these compare the whole value, so a flag added to those characters would
    // fail them.
    EXPECT_EQ(CharClassOf('.') & (ccNotShortName | ccNotFileName), ccNotShortName | ccNotFileName);
    EXPECT_EQ(CharClassOf('+') & (ccNotShortName | ccNotFileName), ccNotShortName);
    EXPECT_EQ(CharClassOf(0x82), ccLeadByte | ccNameChar);
    EXPECT_EQ(CharClassOf(0xB1), ccNameChar | ccHankakuKana);
}

TEST(TextFile, TrailingDelimiters)
{
    struct Case
    {
        const char *in;
        bool include;
        const char *out;
    };
    // All delimiters at the end are dropped, slash and backslash alike, and exactly one slash
    // follows if include is set. So /a/b/ stays as it is, and an empty path becomes / with include
    // but stays empty without it.
    const Case cases[] = {
        {"/a/b//", false, "/a/b"}, {"C:\\x\\\\", false, "C:\\x"},
        {"/a/b", true, "/a/b/"},   {"/a/b/", true, "/a/b/"},
        {"", true, "/"},           {"", false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetTrailingDelimiter(U(c.in), c.include), U(c.out)) << c.in;
}

TEST(TextFile, FolderDeletionStaysInsideTheFolder)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(U("outside"));
    QDir().mkpath(outside);
    Write(outside + U("/keep.txt"), "k");
    const QString target = dir.filePath(U("target"));
    QDir().mkpath(target + U("/sub/deeper"));
    Write(target + U("/a.txt"), "1");
    Write(target + U("/.hidden"), "2");
    Write(target + U("/sub/deeper/b.txt"), "3");
    // Links to a folder and to a file outside the target: deletion has to remove the links without
    // following them, which the content of keep.txt proves further down.
    QFile::link(outside, target + U("/link-to-outside"));
    QFile::link(outside + U("/keep.txt"), target + U("/sub/file-link"));
    QFile::link(target, dir.filePath(U("link-to-target")));

    DeleteFolderFiles(dir.filePath(U("link-to-target")), true, true); // a link is not a folder here
    EXPECT_TRUE(QFile::exists(target + U("/a.txt")));
    // An empty path or a missing folder is passed over without an error.
    DeleteFolderFiles(QString(), true, true);
    DeleteFolderFiles(dir.filePath(U("missing")), true, true);

    // With both flags false only files directly in the folder go, hidden ones included, and sub
    // keeps its content. With both true the whole tree goes, target included.
    DeleteFolderFiles(target, false, false);
    EXPECT_FALSE(QFile::exists(target + U("/a.txt")));
    EXPECT_FALSE(QFile::exists(target + U("/.hidden")));
    EXPECT_TRUE(QFile::exists(target + U("/sub/deeper/b.txt")));

    DeleteFolderFiles(target, true, true);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(Read(outside + U("/keep.txt")), QByteArray("k"));

    PrepareFolder(target);
    Write(target + U("/x.dat"), "12345");
    Write(target + U("/y.dat"), "123");
    Write(target + U("/z.txt"), "1");
    // 5 + 3 = 8 bytes; z.txt does not match the pattern and is not counted.
    EXPECT_EQ(FilesSize(target + U("/*.dat")), 8);
    EXPECT_TRUE(DeleteFiles(target + U("/*.dat")));
    // Nothing matches any more, and deleting nothing is reported as false.
    EXPECT_FALSE(DeleteFiles(target + U("/*.dat")));
    EXPECT_FALSE(DeleteFiles(QString()));
    // The last argument asks for an empty folder: z.txt, spared by the pattern above, must go
    // while the folder itself stays.
    PrepareFolder(target, {}, true);
    EXPECT_TRUE(FolderExists(target));
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot));
}

TEST(TextFile, TemporaryNamesAreCreatedExclusively)
{
    QTemporaryDir dir;
    QSet<QString> seen;
    // The name is the prefix, one to four capital hexadecimal digits and the suffix. The dollar
    // signs and dots are escaped because they have a meaning in a pattern.
    const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral(".*/ZQ\\$[0-9A-F]{1,4}\\.\\$\\$\\$")));
    // Each call leaves its file in place, so the names taken pile up and later calls have to avoid
    // more of them.
    for (int i = 0; i < 300; ++i) {
        const QString name = CreateTempFileName(dir.path(), U("ZQ$"), U(".$$$"));
        ASSERT_TRUE(form.match(name).hasMatch()) << name.toStdString();
        EXPECT_TRUE(QFile::exists(name));
        EXPECT_FALSE(seen.contains(name)); // an existing name is never handed out
        seen.insert(name);
    }
    EXPECT_TRUE(MakeTempFileName(dir.path(), U("XT$")).endsWith(U(".tmp")));
    // A folder that does not exist gives an empty name and no exception, so callers must test for
    // it.
    EXPECT_EQ(CreateTempFileName(dir.filePath(U("missing")), U("ZQ$"), U(".$$$")), QString());

    const QString work = GetWorkFolder();
    EXPECT_TRUE(work.startsWith(TRunFolder::UserFolder(GetBaseTempFolder()) + U("ZQ$")));
    EXPECT_TRUE(work.endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetWorkFolder(), work); // one name for the whole run
    const QString a = CreateTempFolder(dir.path(), U("PK$"));
    EXPECT_NE(a, CreateTempFolder(dir.path(), U("PK$")));
    EXPECT_TRUE(FolderExists(a));
    EXPECT_EQ(FolderOrMyDocuments(dir.path()), dir.path());
    EXPECT_EQ(FolderOrMyDocuments(dir.filePath(U("none"))),
              GetSpecialFolderPath(QStandardPaths::DocumentsLocation));
}

TEST(TextFile, EachUserHasAPrivateFolderAndFoldersOfEndedRunsAreRemoved)
{
    QTemporaryDir base;
    const QString user = TRunFolder::UserFolder(base.path());
    EXPECT_EQ(user, base.path() + QStringLiteral("/_ZQTEMP_%1/").arg(::geteuid()));
    // What a killed run left: its folder with an unpacked table file, its lock no longer held;
    // and the folder of a run that kept no lock file.
    QDir().mkpath(user + U("ZQ$DEAD/PK$1.zqd"));
    Write(user + U("ZQ$DEAD/PK$1.zqd/TRW.XML"), "<ROOT/>");
    Write(user + U("ZQ$DEAD.lck"), "");
    QDir().mkpath(user + U("ZQ$OLD"));
    // Opens the folder to others on purpose, to show that creating a TRunFolder narrows an
    // existing one back to its owner.
    QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    {
        TRunFolder live(base.path());
        EXPECT_TRUE(live.Path().startsWith(user + U("ZQ$"))) << live.Path().toStdString();
        EXPECT_TRUE(FolderExists(live.Path()));
        EXPECT_FALSE(QFileInfo::exists(user + U("ZQ$DEAD")));
        EXPECT_FALSE(QFileInfo::exists(user + U("ZQ$DEAD.lck")));
        EXPECT_FALSE(QFileInfo::exists(user + U("ZQ$OLD")));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(user).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u); // only the user may enter
        // A second run of the same user leaves the live one's folder alone.
        Write(live.Path() + U("x"), "1");
        // The lock of the live run must count as held even though both objects belong to the same
        // process.
        TRunFolder second(base.path());
        EXPECT_NE(second.Path(), live.Path());
        EXPECT_EQ(Read(live.Path() + U("x")), QByteArray("1"));
        // Removed while the run goes on (a session's end frees it): the same folder is made
        // again, private, and the next run does not take it for a dead one.
        ASSERT_TRUE(QDir(live.Path()).removeRecursively());
        live.Restore();
        ASSERT_EQ(::stat(QFile::encodeName(live.Path()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        TRunFolder third(base.path());
        EXPECT_TRUE(FolderExists(live.Path()));
    }
    // All three objects were destroyed at the closing brace, and each took its folder and lock
    // file with it, so nothing remains under the user's folder.
    EXPECT_TRUE(QDir(user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Something else under the user's name is refused with a message, never an empty path.
    ASSERT_TRUE(QDir(user).removeRecursively());
    // The path ends in a slash, which is cut off because the link itself must bear the user's
    // folder name. Its target is a real folder, so the refusal rests on its being a link.
    ASSERT_TRUE(QFile::link(base.path(), user.chopped(1)));
    EXPECT_THROW(TRunFolder{base.path()}, EFileError);
    // Only root can give a folder to another owner. Root could also write in it regardless, so the
    // refusal has to come from comparing owners and not from a failed access.
    if (::geteuid() == 0) {
        QFile::remove(user.chopped(1));
        QDir().mkpath(user);
        ASSERT_EQ(::chown(QFile::encodeName(user).constData(), 65534, 65534), 0);
        try {
            TRunFolder refused(base.path());
            ADD_FAILURE() << "another user's folder was used";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().contains(U("別のユーザー"))) << e.Message().toStdString();
        }
    }
}

// Run by the next test as a second user of the machine: its own folder, and a design file's
// archive written and read there.
TEST(TextFile, SecondUserRun)
{
    if (!qEnvironmentVariableIsSet("ZQ_SECOND_USER_RUN"))
        GTEST_SKIP() << "run by ASecondUserOfTheMachineWorksInAFolderOfTheirOwn";
    const QString work = GetWorkFolder();
    ASSERT_TRUE(work.startsWith(TRunFolder::UserFolder(GetBaseTempFolder()))) << work.toStdString();
    // The returned folder ends in a slash, like the work folder, which is why file names are
    // simply appended to both.
    const QString source = CreateTempFolder(work, U("SR$"));
    ASSERT_FALSE(source.isEmpty());
    Write(source + U("ZQ.TXT"), "ZQ System Export Version 2024.01\r\n");
    const QString packed = CreateTempFileName(work, U("PK$"), U(".$$$"));
    ASSERT_FALSE(packed.isEmpty());
    // One object packs and extracts, so both steps use the same Password, and the result is
    // compared with the text first written.
    TArchiver archiver;
    archiver.Password = U("pass");
    ASSERT_EQ(archiver.Pack(source, packed), kArcOk);
    ASSERT_EQ(archiver.Extract(packed, work + U("out")), kArcOk);
    EXPECT_EQ(Read(work + U("out/ZQ.TXT")), QByteArray("ZQ System Export Version 2024.01\r\n"));
}

TEST(TextFile, ASecondUserOfTheMachineWorksInAFolderOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the second user's program";
    GetWorkFolder(); // the first user's run, under the same temporary folder
    QProcess second;
    second.setProgram(QCoreApplication::applicationFilePath());
    second.setArguments({U("--gtest_filter=TextFile.SecondUserRun")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this variable the child would skip its only test and still exit with 0, and the
    // check at the end would prove nothing. The rest of the environment is inherited.
    env.insert(U("ZQ_SECOND_USER_RUN"), U("1"));
    second.setProcessEnvironment(env);
    // Runs in the child after the fork and before the program is loaded, so it keeps to plain
    // system calls. The user is changed last because without root the other two calls would be
    // refused. If one fails, the child exits with 97 and never runs the test as root.
    second.setChildProcessModifier([] {
        // nobody: no supplementary groups, then group and user, in that order.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(97);
    });
    // Joins standard output and error, so that a failure message shows all that the child printed.
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start();
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
}
