/*
 * Checks which formats a clipboard offers for pasting and how a file is taken in. FillPasteFormats
 * turns the MIME data into a list of names and codes in a fixed order, and an embedded object is
 * named after the program id in its CompObj stream. For files, InsertsAsText decides between text
 * and other content, and ReadInsertedText then delivers the decoded text. The helpers build the
 * object bytes and collect the names for comparison.
 */
#include "calcsheets/PasteFormats.h"
#include "OleTestStreams.h"
#include "ZqTest.h"
#include "calcsheets/FileInsertion.h"
#include "controls/ClipboardFormats.h"
#include "controls/OleStorage.h"
#include "foundation/Cp932.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// Builds a minimal object stream: the CompObj entry, whose name starts with the character U+0001,
// carries the program id, and Book is just filler.
QByteArray ObjectOf(const QString &progId)
{
    return MakeObjectStream(WriteOleStorage(
        {{QStringLiteral("\u0001CompObj"), CompObjStream(QStringLiteral("Worksheet"), progId)},
         {QStringLiteral("Book"), "x"}}));
}

QStringList Names(const TClipboardFormatList &list)
{
    QStringList names;
    for (const auto &item : list)
        names << item->Name;
    return names;
}

} // namespace

TEST(PasteFormats, ListedInThePasteOrder)
{
    // The formats are added roughly in reverse of the expected list, so the result shows that the
    // order comes from FillPasteFormats and not from the source.
    QMimeData data;
    data.setText(QStringLiteral("a = 1"));
    data.setImageData(QImage(2, 2, QImage::Format_RGB32));
    data.setData(QStringLiteral("image/x-emf"), QByteArray(" EMF"));
    data.setData(EmbeddedObjectMimeType(), ObjectOf(QStringLiteral("Excel.Sheet.8")));
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    SetClipPayload(data, TClipFormat::Sansiki, QByteArray("payload"));
    TClipboardFormatList list;
    FillPasteFormats(list, &data);
    EXPECT_EQ(
        Names(list),
        (QStringList{QStringLiteral("計算書データ (算式オブジェクト)"), QStringLiteral("ファイル"),
                     QStringLiteral("OLE (Excel)"), QStringLiteral("メタファイル"),
                     QStringLiteral("ビットマップ"), QStringLiteral("テキスト")}));
    std::vector<int> codes;
    for (const auto &item : list)
        codes.push_back(item->Code);
    EXPECT_EQ(codes,
              (std::vector<int>{cfSansiki, cfFiles, cfOleObject, cfMetafile, cfBitmap, cfText}));

    // Only what is there; a refill starts empty.
    QMimeData metafileAndBitmap;
    // Raw image data is enough: no QImage is set here, yet the PNG bytes count as a bitmap.
    metafileAndBitmap.setData(QStringLiteral("image/x-wmf"), QByteArray("wmf"));
    metafileAndBitmap.setData(QStringLiteral("image/png"), QByteArray("png"));
    FillPasteFormats(list, &metafileAndBitmap);
    EXPECT_EQ(Names(list),
              (QStringList{QStringLiteral("メタファイル"), QStringLiteral("ビットマップ")}));
    // A null source is allowed and empties the list left by the previous fill.
    FillPasteFormats(list, nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(PasteFormats, ObjectEntriesNameTheirClass)
{
    // The name ends at the first dot or comma, so Word,Document gives Word. In .hidden nothing
    // stands before the dot, and the general name is used, as it is for bytes that hold no object.
    const struct
    {
        const char *progId;
        const char16_t *name;
    } cases[] = {
        {"Excel.Sheet.8", u"OLE (Excel)"},
        {"Package", u"OLE (Package)"},
        {"Word,Document", u"OLE (Word)"},
        {".hidden", u"OLE (パッケージオブジェクト)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OleEntryName(ObjectOf(QString::fromLatin1(c.progId))), QString::fromUtf16(c.name))
            << c.progId;
    EXPECT_EQ(OleEntryName(QByteArray("not an object")),
              QStringLiteral("OLE (パッケージオブジェクト)"));
    EXPECT_EQ(ShortClassName(QStringLiteral("AcroExch.Document.7")), QStringLiteral("AcroExch"));
}

TEST(FileInsertion, TextFilesAndDrawingsAreToldApart)
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Without a byte order mark the text has to be recognised as CP932; the next file carries the
    // UTF-8 mark.
    const QString sjis =
        write(QStringLiteral("数量.txt"), Cp932Encode(QStringLiteral("延長 = 12.5\r\n幅 = 3")));
    const QString utf8 = write(QStringLiteral("utf8.txt"),
                               QByteArray("\xEF\xBB\xBF") + QStringLiteral("高さ = 2\n").toUtf8());
    const QString dxf = write(QStringLiteral("PLAN.DXF"), QByteArray("0\nSECTION\n2\nHEADER\n"));
    const QString binary = write(QStringLiteral("x.bin"), QByteArray(64, '\x01'));
    EXPECT_TRUE(InsertsAsText(sjis));
    EXPECT_TRUE(InsertsAsText(utf8));
    EXPECT_FALSE(InsertsAsText(dxf)); // a text file, but a drawing
    EXPECT_FALSE(InsertsAsText(binary));
    EXPECT_TRUE(IsCadFile(QStringLiteral("a.Sfc")));
    // The extension needs its dot: a file merely called dxf is no drawing.
    EXPECT_FALSE(IsCadFile(QStringLiteral("dxf")));
    // Line ends become a single LF, and the UTF-8 mark of the other file does not reach the text.
    EXPECT_EQ(ReadInsertedText(sjis), QStringLiteral("延長 = 12.5\n幅 = 3"));
    EXPECT_EQ(ReadInsertedText(utf8), QStringLiteral("高さ = 2\n"));
    EXPECT_THROW(ReadInsertedText(dir.filePath(QStringLiteral("missing.txt"))), EZQError);
}
