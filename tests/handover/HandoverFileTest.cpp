// The hand-over file's frame: repeated row numbers and codes repaired in place, the declared
// encoding rewritten, and the reading frame that works on a copy and refuses what is no
// hand-over file without touching it.
#include "handover/xml/HandoverFile.h"
#include "foundation/Cp932.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zq;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// An empty code leaves the code element out of the row; a null one must not be given, since the
// first character is read.
struct TRow
{
    int level;
    const char *code;
    int number;
};

// A hand-over file as the program writes it, with the rows given.
QByteArray HandoverBytes(std::initializer_list<TRow> rows, const char *encoding = "Shift_JIS")
{
    // The encoding argument changes the declared name and nothing more: the row text is CP932
    // whatever is declared.
    QByteArray text = QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding +
                      "\"?>\r\n<RENKEI_KANRI>\r\n  <KOJI_CODE>K1</KOJI_CODE>\r\n";
    for (const TRow &r : rows) {
        // The circled digit is a CP932 extension that plain Shift_JIS lacks, and decoders of the
        // two differ on the wave mark, so this name shows when the wrong one was used.
        text += QByteArray("  <RENKEI_DATA>\r\n    <L3_NAME>") + Cp932Encode(U("護岸工①～")) +
                QByteArray("</L3_NAME>\r\n    <TREE_LEVEL>") + QByteArray::number(r.level) +
                QByteArray("</TREE_LEVEL>\r\n");
        if (*r.code)
            text += QByteArray("    <MSYO_CODE>") + r.code + "</MSYO_CODE>\r\n";
        text += "    <UNIQUESURYOKEISAN>" + QByteArray::number(r.number) +
                "</UNIQUESURYOKEISAN>\r\n  </RENKEI_DATA>\r\n";
    }
    return text + "</RENKEI_KANRI>\r\n";
}

class HandoverFileTest : public ::testing::Test
{
protected:
    // Opening for writing truncates, so repeated calls with the same name replace the file. The
    // QFile closes on return, and the caller finds all bytes on disk.
    QString Write(const QByteArray &bytes, const char *name = "連携.xml")
    {
        const QString path = dir.filePath(U(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lists one element over the rows in file order; a row without it gives a dash, so the
    // positions still line up with the rows.
    static QStringList Values(const QString &path, const char *name)
    {
        TXMLTag doc;
        doc.SetRootName(kHandoverRoot);
        doc.LoadXMLFile(path);
        QStringList values;
        for (TXMLNode *row = doc.GetNode(doc.FindRoot(), {kHandoverRow}); row;
             row = doc.NextNode(row))
            values << doc.ReadString(row, U(name), QStringLiteral("-"));
        return values;
    }
    // The tests compare this count with one taken beforehand, so files already lying in the work
    // folder do no harm.
    static int CopiesLeft()
    {
        return QDir(GetWorkFolder()).entryList({QStringLiteral("ZQX*")}, QDir::Files).size();
    }
    QTemporaryDir dir;
};

TEST_F(HandoverFileTest, RepeatedNumbersAndCodesAreRepairedInPlace)
{
    const QString file = Write(HandoverBytes({
        {3, "0320100001001", 5},
        {3, "0320100001001", 5},
        {3, "0320100001001", 9},
        {4, "", 0},
        {3, "0320100001002", 9},
        // Rows of level 5 and deeper keep their codes.
        {5, "0320100001001", 20},
        {6, "0320100001001", 21},
    }));
    RepairFileSerials(file);
    // The first row with a number keeps it. The highest in the file is 21, so the second 5 becomes
    // 22 and the second 9 becomes 23, while the 0 stays as it is.
    EXPECT_EQ(Values(file, "UNIQUESURYOKEISAN").join(u','), U("5,22,9,0,23,20,21"));
    // 002 is taken further down: the repeats count on to 003 and 004.
    EXPECT_EQ(Values(file, "MSYO_CODE").join(u','),
              U("0320100001001,0320100001003,0320100001004,-,0320100001002,0320100001001,"
                "0320100001001"));
    const QByteArray written = Read(file);
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"));
    // The repair must keep line ends, indentation and the CP932 bytes, as the raw bytes are
    // compared here and not the parsed text.
    const QByteArray row = QByteArray("\r\n  <RENKEI_DATA>\r\n    <L3_NAME>") +
                           Cp932Encode(U("護岸工①～")) + QByteArray("</L3_NAME>\r\n");
    EXPECT_TRUE(written.contains(row));
}

TEST_F(HandoverFileTest, WhatIsNoHandoverFileIsRefusedAndLeftAsItWas)
{
    // In turn: a row that is not closed, a foreign root, a DOCTYPE that declares an entity, and an
    // empty file.
    const QByteArray cases[] = {
        "<?xml version=\"1.0\"?>\r\n<RENKEI_KANRI><RENKEI_DATA></RENKEI_KANRI>",
        "<?xml version=\"1.0\"?>\r\n<OTHER_ROOT/>",
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE RENKEI_KANRI [<!ENTITY a \"aaaaaaaa\">]>\r\n"
        "<RENKEI_KANRI><KOJI_CODE>&a;</KOJI_CODE></RENKEI_KANRI>",
        "",
    };
    const QString expected = U("\"連携.xml\"は積算連携用のファイルではありません。\r\n"
                               "積算連携用のファイル(XML)を指定してください。");
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        const QString file = Write(bytes);
        const int before = CopiesLeft();
        try {
            RepairFileSerials(file);
            // Reached when nothing was thrown; it records the failure and lets the loop go on to
            // the next case.
            ADD_FAILURE() << "repaired";
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        EXPECT_EQ(Read(file), bytes);
        try {
            THandoverReadFrame frame(file);
            ADD_FAILURE() << "read";
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        // The count was taken before both calls, so a refused frame must have removed its copy or
        // made none.
        EXPECT_EQ(CopiesLeft(), before);
    }
}

TEST_F(HandoverFileTest, TheDeclaredEncodingIsRewrittenAndNothingElse)
{
    // A missing file is passed over: no exception, and none is created.
    RewriteEncoding(dir.filePath(QStringLiteral("missing.xml")), QStringLiteral("MS932"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.xml"))));

    const QByteArray original = HandoverBytes({{3, "0320100001001", 1}});
    const QString file = Write(original);
    RewriteEncoding(file, QStringLiteral("MS932"));
    QByteArray expected = original;
    // The name occurs once in these bytes, in the declaration, so the comparison covers everything
    // around it byte for byte.
    expected.replace("Shift_JIS", "MS932");
    EXPECT_EQ(Read(file), expected);
}

TEST_F(HandoverFileTest, TheReadingFrameWorksOnACopy)
{
    const int before = CopiesLeft();
    // An encoding name the parser does not know is read as Shift_JIS.
    const QByteArray original = HandoverBytes({{3, "0320100001001", 1}}, "x-unknown-jis");
    const QString file = Write(original);
    {
        // The inner block ends the frame's life, since its copy is counted both during and after
        // it.
        THandoverReadFrame frame(file);
        EXPECT_EQ(frame.Doc().ReadString(frame.Root(), QStringLiteral("KOJI_CODE")), U("K1"));
        EXPECT_EQ(frame.Doc().ReadString(frame.Doc().GetNode(frame.Root(), {kHandoverRow}),
                                         QStringLiteral("L3_NAME")),
                  U("護岸工①～"));
        EXPECT_EQ(CopiesLeft(), before + 1);
        frame.Finish(false);
    }
    EXPECT_EQ(Read(file), original);
    EXPECT_EQ(CopiesLeft(), before);

    {
        THandoverReadFrame frame(file);
        // The repair touches the copy; the chosen file receives it through Finish(true), which
        // declares MS932 when no name is passed.
        RepairFileSerials(frame.CopyName());
        frame.Finish(true);
    }
    EXPECT_TRUE(Read(file).startsWith("<?xml version=\"1.0\" encoding=\"MS932\"?>\r\n"));
    EXPECT_EQ(Values(file, "L3_NAME"), QStringList{U("護岸工①～")});
    EXPECT_EQ(CopiesLeft(), before);
    // A variant that keeps its files declared Shift_JIS gets the repaired copy so declared.
    {
        THandoverReadFrame frame(file);
        RepairFileSerials(frame.CopyName());
        frame.Finish(true, QStringLiteral("Shift_JIS"));
    }
    EXPECT_TRUE(Read(file).startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"));
    EXPECT_EQ(Values(file, "L3_NAME"), QStringList{U("護岸工①～")});

    // An import that fails leaves the chosen file as it was and takes its copy with it.
    const QByteArray kept = Read(file);
    try {
        // Unwinding destroys the frame without a Finish, so its destructor alone has to remove the
        // copy.
        THandoverReadFrame frame(file);
        throw EZQError(QStringLiteral("取込失敗"));
    } catch (const EZQError &) {
    }
    EXPECT_EQ(Read(file), kept);
    EXPECT_EQ(CopiesLeft(), before);
}

} // namespace
