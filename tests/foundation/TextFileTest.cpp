#include "foundation/TextFile.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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
    const QByteArray atRefill = QByteArray(TTXTFile::BufferSize - 1, 'a'); // CR and LF in two reads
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
    EXPECT_EQ(LoadTextFile(path), U("掘削工\r\n～ｶﾞ\r\n"));
    EXPECT_TRUE(AppendTextLine(path, U("追記")));
    EXPECT_TRUE(AppendTextLines(dir.filePath(U("new.log")), {U("a"), U("b")}));
    EXPECT_EQ(Read(dir.filePath(U("new.log"))), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(LoadTextFile(path), U("掘削工\r\n～ｶﾞ追記\r\n"));
    EXPECT_FALSE(AppendTextLine(dir.path(), U("x"))); // a folder: false, nothing raised

    CopyFileStream(path, dir.filePath(U("copy.txt")));
    EXPECT_EQ(Read(dir.filePath(U("copy.txt"))), Read(path));
    EXPECT_THROW(CopyFileStream(dir.filePath(U("none")), dir.filePath(U("c2"))), EFileError);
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
        zqtest::MessageScript messages;
        c.write(path);
        EXPECT_EQ(Read(path), c.bytes);
        // what is read back is what the file holds, in every byte
        EXPECT_EQ(Cp932Encode(LoadTextFile(path)),
                  c.bytes + (c.bytes.endsWith("\n") ? "" : "\r\n"));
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
    QFile::link(outside, target + U("/link-to-outside"));
    QFile::link(outside + U("/keep.txt"), target + U("/sub/file-link"));
    QFile::link(target, dir.filePath(U("link-to-target")));

    DeleteFolderFiles(dir.filePath(U("link-to-target")), true, true); // a link is not a folder here
    EXPECT_TRUE(QFile::exists(target + U("/a.txt")));
    DeleteFolderFiles(QString(), true, true);
    DeleteFolderFiles(dir.filePath(U("missing")), true, true);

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
    EXPECT_EQ(FilesSize(target + U("/*.dat")), 8);
    EXPECT_TRUE(DeleteFiles(target + U("/*.dat")));
    EXPECT_FALSE(DeleteFiles(target + U("/*.dat")));
    EXPECT_FALSE(DeleteFiles(QString()));
    PrepareFolder(target, {}, true);
    EXPECT_TRUE(FolderExists(target));
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot));
}

TEST(TextFile, TemporaryNamesAreCreatedExclusively)
{
    QTemporaryDir dir;
    QSet<QString> seen;
    const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral(".*/ZQ\\$[0-9A-F]{1,4}\\.\\$\\$\\$")));
    for (int i = 0; i < 300; ++i) {
        const QString name = CreateTempFileName(dir.path(), U("ZQ$"), U(".$$$"));
        ASSERT_TRUE(form.match(name).hasMatch()) << name.toStdString();
        EXPECT_TRUE(QFile::exists(name));
        EXPECT_FALSE(seen.contains(name)); // an existing name is never handed out
        seen.insert(name);
    }
    EXPECT_TRUE(MakeTempFileName(dir.path(), U("XT$")).endsWith(U(".tmp")));
    EXPECT_EQ(CreateTempFileName(dir.filePath(U("missing")), U("ZQ$"), U(".$$$")), QString());

    const QString work = GetWorkFolder();
    EXPECT_TRUE(work.startsWith(GetBaseTempFolder() + U("_ZQTEMP_/ZQ$")));
    EXPECT_TRUE(work.endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetWorkFolder(), work); // one name for the whole run
    const QString a = CreateTempFolder(dir.path(), U("PK$"));
    EXPECT_NE(a, CreateTempFolder(dir.path(), U("PK$")));
    EXPECT_TRUE(FolderExists(a));
    EXPECT_EQ(FolderOrMyDocuments(dir.path()), dir.path());
    EXPECT_EQ(FolderOrMyDocuments(dir.filePath(U("none"))),
              GetSpecialFolderPath(QStandardPaths::DocumentsLocation));
}
