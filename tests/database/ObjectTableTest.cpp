/*
 * Checks how workbooks and pictures pass between a content object, its packed byte form and the
 * work and stored tables. Bytes go through SavePoleStream and LoadPoleStream, a TObjectBytes holds
 * them with a content kind, and the table helpers put both into records. Kinds are numbered from 1
 * in the object, but the figure table stores an index from 0. The table tests need both schemas,
 * which the fixture creates first; the stream test needs no database.
 */
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/ObjectTables.h"
#include "database/SchemaTool.h"
#include "foundation/XMLTag.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QByteArray Bmp(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "BMP");
    return bytes;
}

TEST(PoleStream, BothFormsLoadAndShortStreamsRaise)
{
    // 20 bytes repeated 50 times make the 1000 checked in the header below, where e803 reads as
    // 0x03E8; the repetition also lets packing shrink the data.
    const QByteArray raw = QByteArray("\xD0\xCF\x11\xE0 workbook bytes ", 20).repeated(50);
    const QByteArray packed = SavePoleStream(raw, true);
    EXPECT_EQ(packed.left(4), "POLE");
    EXPECT_EQ(packed.mid(8, 8), QByteArray::fromHex("e803000000000000")); // 1000, little-endian
    EXPECT_LT(packed.size(), raw.size());
    EXPECT_EQ(LoadPoleStream(packed), raw);
    EXPECT_EQ(SavePoleStream(raw, false), raw);
    EXPECT_EQ(LoadPoleStream(raw), raw);
    // A damaged compressed stream is taken as it is.
    QByteArray damaged = packed;
    // 20 bytes keep the mark, the length field and four bytes after it, so the header still reads
    // but the content cannot be unpacked.
    damaged.truncate(20);
    EXPECT_EQ(LoadPoleStream(damaged), damaged);
    // The length is given because the literal holds zero bytes. Seven bytes carry the mark but end
    // before the length field at offset 8, and this case raises an error instead of returning the
    // input.
    EXPECT_THROW(LoadPoleStream(QByteArray("POLE\0\0\0", 7)), EZQError);

    TObjectBytes c;
    c.LoadFromStreamEx(SavePoleStream(Bmp(7, 3), true), 2);
    EXPECT_EQ(c.GetContentKind(), 2);
    EXPECT_EQ(c.PixelWidth(), 7);
    EXPECT_EQ(c.PixelHeight(), 3);
    c.LoadFromStreamEx(raw, 9); // unknown kind: cleared
    EXPECT_EQ(c.GetContentKind(), 0);
    // An undecodable picture (a metafile, say) is kept byte for byte.
    c.LoadFromStreamEx(raw, 3);
    EXPECT_EQ(c.GetContentKind(), 3);
    EXPECT_EQ(c.Raw(), raw);

    struct K
    {
        int position, kind;
    } kinds[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {7, 1}, {-1, 1}};
    for (const K &k : kinds)
        EXPECT_EQ(ContentKindAt(k.position), k.kind) << k.position;
    for (int kind : {1, 2, 3, 4})
        EXPECT_EQ(IndexOfContentKind(kind), kind - 1);
    EXPECT_EQ(IndexOfContentKind(0), 0);
    EXPECT_EQ(IndexOfContentKind(5), 0);
}

class ObjectTableTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateWorkSchema(Db(), QStringLiteral("0001"));
        CreateStoredSchema(Db());
    }
};

TEST_P(ObjectTableTest, WorkbooksTravelAsObjectsOrNoData)
{
    TTblEXW work(&Db());
    DeclareWorkEXW(work, QStringLiteral("0001"));
    work.Open();
    // The text has 39 characters, so the count of 40 takes in the closing zero and the comparison
    // also covers a zero byte.
    const QByteArray book = QByteArray("PK\3\4 not a real workbook, kept as it is", 40);
    TObjectBytes c;
    c.SetContent(book, 1);
    work.Append();
    work.SetInteger(exwExcelNo, 1);
    work.SetInteger(exwExcelOrder, 1);
    SaveWorkExcel(work, c);
    work.Post();
    c.ClearContent();
    work.Append();
    work.SetInteger(exwExcelNo, 2);
    work.SetInteger(exwExcelOrder, 2);
    SaveWorkExcel(work, c);
    work.Post();

    TTblEXF stored(&Db());
    stored.Open();
    stored.CopyFromWork(work, QStringLiteral("K"), false);
    stored.First();
    TObjectBytes loaded;
    stored.LoadExcel(loaded);
    EXPECT_EQ(loaded.GetContentKind(), 1);
    EXPECT_EQ(loaded.Raw(), book);
    EXPECT_EQ(stored.GetVariant(exwData).toByteArray().left(4), "POLE");
    stored.Next();
    // The second work row was saved from cleared content; this marker then fills its data field,
    // and loading it gives kind 0.
    EXPECT_EQ(stored.GetVariant(exwData).toByteArray(), "NO DATA!");
    TObjectBytes none;
    stored.LoadExcel(none);
    EXPECT_EQ(none.GetContentKind(), 0);
}

TEST_P(ObjectTableTest, FiguresKeepContentKindAndSettings)
{
    TTblFGW work(&Db());
    DeclareWorkFGW(work, QStringLiteral("0001"));
    work.Open();
    TObjectBytes c;
    c.SetContent(Bmp(4, 5), 2);
    TOLEInfo &info = c.GetInfo();
    info.Normalize();
    info.Size = {12.5L, 8.25L};
    info.Angle = 90;
    info.HoldAspect = false;
    info.Trim = {0.5L, 1, 1.5L, 2};
    work.Append();
    work.SetInteger(fgwFigrCode, 1);
    // A foreign block put in before saving: SaveWorkFigure has to add its settings beside it,
    // which the read of %x further down proves.
    work.SetString(fgwForm, QStringLiteral("%blother\r\n%x=1\r\n/%blother\r\n"));
    SaveWorkFigure(work, c);
    work.Post();
    work.First();
    EXPECT_EQ(work.GetSmallint(fgwKubn), 1);
    EXPECT_LE(work.GetString(fgwForm).size(), 200);

    TObjectBytes back;
    LoadWorkFigure(work, back);
    EXPECT_EQ(back.GetContentKind(), 2);
    EXPECT_EQ(back.PixelWidth(), 4);
    const TOLEInfo &b = back.GetInfo();
    EXPECT_EQ(b.Size[0], 12.5L);
    EXPECT_EQ(b.Size[1], 8.25L);
    EXPECT_EQ(b.Angle, 90);
    EXPECT_FALSE(b.HoldAspect);
    EXPECT_TRUE(b.RefOriginal);
    EXPECT_EQ(b.Trim[2], 1.5L);
    EXPECT_EQ(b.Trim[3], 2);
    EXPECT_FALSE(b.NaturalChanged);
    EXPECT_FALSE(b.NeedsReset);
    TXMLTag doc;
    doc.SetTagText(work.GetString(fgwForm));
    EXPECT_EQ(doc.ReadInteger(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blother")}),
                              QStringLiteral("%x")),
              1);

    // An unknown kind index loads as an object and is stored back as index 0; a settings
    // block without a height leaves the size to the content; empty switches take defaults.
    work.Edit();
    // Index 7 lies outside 0 to 3 and so loads as kind 1, whose own index is 0; that is why saving
    // the loaded object turns 7 into 0.
    work.SetSmallint(fgwKubn, 7);
    work.SetString(fgwForm,
                   QStringLiteral("%blfigr\r\n%figwidth=3\r\n%holdaspect=\r\n/%blfigr\r\n"));
    work.Post();
    TObjectBytes odd;
    LoadWorkFigure(work, odd);
    EXPECT_EQ(odd.GetContentKind(), 1);
    EXPECT_TRUE(odd.GetInfo().NaturalChanged);
    EXPECT_TRUE(odd.GetInfo().HoldAspect);
    work.Edit();
    SaveWorkFigure(work, odd);
    work.Post();
    EXPECT_EQ(work.GetSmallint(fgwKubn), 0);
}

ZQ_DB_TEST_SUITE(ObjectTableTest);

} // namespace
