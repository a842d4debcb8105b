#include "foundation/XMLStream.h"
#include "foundation/Cp932.h"
#include "foundation/XMLTag.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Rows whose texts need escaping, references, CR LF and two-byte characters; enough of them
// that the file runs over several read chunks.
void FillRows(TXMLTag &doc, int rows)
{
    TXMLNode *root = doc.NewDocument();
    for (int i = 0; i < rows; ++i) {
        TXMLNode *row = doc.AddNode(root, {QStringLiteral("DATA")});
        doc.AddString(row, QString::number(i), QStringLiteral("NO"));
        doc.AddString(row, QStringLiteral("掘削工<%1>&\"x\"\r\n二行目😀").arg(i),
                      QStringLiteral("NAME"));
        doc.AddString(row, QString(), QStringLiteral("EMPTY"));
    }
}

QByteArray Streamed(TXMLTag &doc)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    TXMLRowWriter writer(&out);
    for (TXMLNode *row = doc.GetNode(doc.FindRoot(), {QStringLiteral("DATA")}); row;
         row = doc.NextNode(row))
        writer.Write(row);
    writer.Finish();
    return bytes;
}

QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

TEST(XMLRowStream, WritesTheBytesOfTheWholeDocumentAndReadsItsRowsBack)
{
    QTemporaryDir dir;
    for (int rows : {0, 1, 3000}) {
        SCOPED_TRACE(rows);
        TXMLTag doc;
        FillRows(doc, rows);
        const QByteArray whole = Cp932Encode(doc.SaveToString());
        const QByteArray streamed = Streamed(doc);
        EXPECT_EQ(streamed, whole);

        TXMLRowReader reader(WriteFile(dir, streamed));
        EXPECT_EQ(reader.RootName(), QStringLiteral("ROOT"));
        TXMLNode *expected = doc.GetNode(doc.FindRoot(), {QStringLiteral("DATA")});
        int n = 0;
        while (TXMLNodePtr row = reader.Next()) {
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(row->Name(), QStringLiteral("DATA"));
            for (const char *name : {"NO", "NAME", "EMPTY"})
                EXPECT_EQ(doc.GetNodeText(row.get(), QString::fromLatin1(name)),
                          doc.GetNodeText(expected, QString::fromLatin1(name)))
                    << n << name;
            expected = doc.NextNode(expected);
            ++n;
        }
        EXPECT_EQ(n, rows);
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

TEST(XMLRowStream, ReadsTwoByteCharactersSplitAcrossChunks)
{
    // A row of two-byte characters placed so that a lead byte ends each 64 KiB piece once.
    QTemporaryDir dir;
    for (int pad = 0; pad < 2; ++pad) {
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT><DATA><T>";
        QByteArray bytes = head + QByteArray(pad, 'a');
        const QString text = QString(40000, QChar(u'表')); // 0x955C: its trail byte is "\"
        bytes += Cp932Encode(text) + "</T></DATA></ROOT>\r\n";
        TXMLRowReader reader(WriteFile(dir, bytes));
        TXMLNodePtr row = reader.Next();
        ASSERT_NE(row, nullptr);
        TXMLTag doc;
        EXPECT_EQ(doc.GetNodeText(row.get(), QStringLiteral("T")),
                  QString(pad, QLatin1Char('a')) + text);
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

TEST(XMLRowStream, BrokenFilesSayWhatIsWrongInJapanese)
{
    QTemporaryDir dir;
    const struct
    {
        const char *bytes;
        const char *says;
    } cases[] = {
        {"", "ファイルが空です。"},
        {"<?xml version=\"1.0\"?><ROOT><DATA><A>1</A>", "ファイルが途中で終わっています。"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ROOT><DATA></ROOT>", "XMLの書式に誤り"},
        {"<?xml version=\"1.0\"?>", "ファイルが途中で終わっています。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        TXMLRowReader reader(WriteFile(dir, QByteArray(c.bytes)));
        try {
            while (reader.Next()) {
            }
            ADD_FAILURE() << "no error";
        } catch (const EParserException &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.says))) << e.what();
        }
    }
}

} // namespace
