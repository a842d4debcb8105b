// Sizes, times and attributes of a design file as its properties show them.
#include "mainwindow/FileProperties.h"
#include "ZqTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// The figure is cut, not rounded, to three significant digits: 1023 / 1024 = 0.999 shows as 0.99,
// and 117.7 MB shows as 117. At 1000 the text is still plain bytes, while 1023 already counts in
// KB.
TEST(FormatFileSize, UnitsAndBytes)
{
    const struct
    {
        qint64 size;
        const char *text;
    } cases[] = {
        {1000, "1,000 バイト"},
        {1023, "0.99 KB (1,023 バイト)"},
        {1536, "1.50 KB (1,536 バイト)"},
        {4096, "4.00 KB (4,096 バイト)"},
        {123456789, "117 MB (123,456,789 バイト)"},
        {15 * 1024 * 1024 + 512 * 1024, "15.5 MB (16,252,928 バイト)"},
        {qint64(3) << 40, "3.00 TB (3,298,534,883,328 バイト)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFileSize(c.size), QString::fromUtf8(c.text)) << c.size;
}

TEST(FileProperties, ExistingAndNewFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("河川.zqd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1536, 'x'));
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner);
    // The second argument is the block size: 1,536 bytes are rounded up to one whole block of
    // 4,096 for the size on disk.
    TFileProperties p = ReadFileProperties(path, 4096);
    EXPECT_EQ(p.Caption(), QStringLiteral("河川.zqdのプロパティ"));
    EXPECT_EQ(p.Folder, dir.path());
    EXPECT_EQ(p.Size, QStringLiteral("1.50 KB (1,536 バイト)"));
    EXPECT_EQ(p.SizeOnDisk, QStringLiteral("4.00 KB (4,096 バイト)"));
    // The write time differs from run to run, so just the length of its text is fixed.
    EXPECT_EQ(p.Modified.size(), 19);
    EXPECT_TRUE(p.ReadOnly);
    EXPECT_FALSE(p.Hidden);

    p = ReadFileProperties(dir.filePath(QStringLiteral("新規.zqd")));
    EXPECT_FALSE(p.Exists);
    EXPECT_EQ(p.Size, QStringLiteral("(新規)"));
    EXPECT_EQ(p.SizeOnDisk, QStringLiteral("(新規)"));
    EXPECT_TRUE(p.Modified.isEmpty());
    EXPECT_FALSE(p.ReadOnly);
    // A name made of nothing but an ideographic space and a plain space gives an empty caption.
    EXPECT_TRUE(ReadFileProperties(QStringLiteral("/tmp/　 ")).Caption().isEmpty());
}

} // namespace
