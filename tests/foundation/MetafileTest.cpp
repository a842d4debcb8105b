/*
 * Checks metafile recognition, size, rotation and recolouring on pictures built in memory, then
 * the length limit of a packed stream. MetafileFromBitmap supplies a small enhanced metafile,
 * which several tests extend or damage by writing little-endian fields at fixed offsets. Records
 * walks the result record by record, and Transformed applies the turn found there to a point, so
 * rotation is judged by where corners land. The offsets assume a 108-byte header followed directly
 * by the bitmap record.
 */
#include "foundation/Metafile.h"
#include "foundation/Graphics.h"
#include "foundation/ObjectBytes.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace zq;

namespace {

quint32 U32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void Put32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

float F32(const QByteArray &b, qsizetype at)
{
    const quint32 bits = U32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Visits the records of an enhanced metafile.
void Records(const QByteArray &emf, const std::function<void(qsizetype, quint32)> &visit)
{
    // Each record starts with its type and its size in bytes, and the size leads to the next one.
    // The bound keeps both fields readable; type 14 is visited before it ends the walk.
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const quint32 type = U32(emf, at);
        visit(at, type);
        at += U32(emf, at + 4);
        if (type == 14)
            break;
    }
}

// Applies the first world transform of a metafile to a point.
QPointF Transformed(const QByteArray &emf, QPointF p)
{
    qsizetype at = -1;
    Records(emf, [&](qsizetype r, quint32 type) {
        if (type == 36 && at < 0)
            at = r + 8;
    });
    EXPECT_GE(at, 0);
    if (at < 0)
        return {};
    // The six floats are the two matrix rows and then the shift, applied to a row vector. For a
    // turn of 90 degrees, (40, 0) gets x = 20 from the shift alone and y = 40 * 1.
    return {p.x() * F32(emf, at) + p.y() * F32(emf, at + 8) + F32(emf, at + 16),
            p.x() * F32(emf, at + 4) + p.y() * F32(emf, at + 12) + F32(emf, at + 20)};
}

QImage Stripes()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 1, qRgb(0, 0, 255));
    return image;
}

// A small metafile with a description and one record of each colour kind.
QByteArray ColourfulMetafile()
{
    QByteArray emf = MetafileFromBitmap(Stripes(), 40, 20);
    // The closing record takes the last 20 bytes. Inserting before it keeps it last and leaves the
    // bitmap record at offset 108, where the tests look for it.
    const qsizetype eof = emf.size() - 20;
    QByteArray records;
    const quint32 red = 0x000000FF;
    // Each list is a whole record: type, size in bytes, fields. The size must match the words
    // given, as 7 * 4 = 28 for the pen, or a walk loses its place. Colours keep red in the low
    // byte.
    for (const auto &r : std::initializer_list<std::vector<quint32>>{
             {24, 12, red},                               // text colour
             {25, 12, 0x0000FF00},                        // background colour
             {38, 28, 1, 0, 1, 0, red},                   // pen
             {39, 24, 2, 0, 0x00FF0000, 0},               // brush
             {95, 52, 3, 0, 0, 0, 0, 0, 1, 0, red, 0, 0}, // extended pen
         })
        for (quint32 v : r)
            Put32(records, v);
    emf.insert(eof, records);
    return emf;
}

} // namespace

TEST(Metafile, KindAndSizeFromTheHeaders)
{
    const QByteArray emf = MetafileFromBitmap(Stripes(), 378, 189);
    EXPECT_EQ(MetafileKind(emf), TMetafileKind::Enhanced);
    EXPECT_EQ(MetafilePixelSize(emf), QSize(378, 189));
    EXPECT_EQ(U32(emf, 48), quint32(emf.size()));

    // Placeable: a box of 1440 x 720 units at 1440 per inch is 96 x 48 pixels.
    const QByteArray wmf = QByteArray::fromHex("d7cdc69a"
                                               "0000"
                                               "0000"
                                               "0000"
                                               "a005"
                                               "d002"
                                               "a005"
                                               "00000000"
                                               "0000"
                                               "010009000003120000000000000000000000");
    EXPECT_EQ(MetafileKind(wmf), TMetafileKind::Placeable);
    EXPECT_EQ(MetafilePixelSize(wmf), QSize(96, 48));

    // Plain: the window extent (height first in the record) gives the size.
    const QByteArray plain = QByteArray::fromHex("010009000003120000000000"
                                                 "0000"
                                                 "00000000"
                                                 "05000000"
                                                 "0c02"
                                                 "3200"
                                                 "6400"
                                                 "03000000"
                                                 "0000");
    EXPECT_EQ(MetafileKind(plain), TMetafileKind::Windows);
    // The bytes 3200 and 6400 are 0x0032 = 50 and 0x0064 = 100, hence 100 wide and 50 high.
    EXPECT_EQ(MetafilePixelSize(plain), QSize(100, 50));

    EXPECT_EQ(MetafileKind(QByteArray("BM not a metafile at all")), TMetafileKind::None);
    EXPECT_TRUE(MetafilePixelSize(QByteArray("xyz")).isEmpty());
}

TEST(Metafile, QuarterTurnsSwapTheSizeAndTurnClockwise)
{
    const QByteArray emf = MetafileFromBitmap(Stripes(), 40, 20);
    struct Case
    {
        int degrees;
        QSize size;
        QPointF topLeftGoesTo;
        QPointF topRightGoesTo;
    };
    // Angles wrap: 450 behaves as 90 and -90 as 270. Turned by 90 degrees, the top left corner
    // lands at the top right of the 20 x 40 result, (20, 0).
    const Case cases[] = {
        {90, {20, 40}, {20, 0}, {20, 40}},  {180, {40, 20}, {40, 20}, {0, 20}},
        {270, {20, 40}, {0, 40}, {0, 0}},   {-90, {20, 40}, {0, 40}, {0, 0}},
        {450, {20, 40}, {20, 0}, {20, 40}}, {360, {40, 20}, {0, 0}, {40, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degrees);
        const QByteArray turned = RotateMetafile(emf, c.degrees);
        EXPECT_EQ(MetafileKind(turned), TMetafileKind::Enhanced);
        EXPECT_EQ(MetafilePixelSize(turned), c.size);
        // The header holds the total size in bytes at offset 48, so it has to follow the records
        // added by the turn.
        EXPECT_EQ(U32(turned, 48), quint32(turned.size()));
        const QPointF a = Transformed(turned, {0, 0}), b = Transformed(turned, {40, 0});
        EXPECT_NEAR(a.x(), c.topLeftGoesTo.x(), 1e-3);
        EXPECT_NEAR(a.y(), c.topLeftGoesTo.y(), 1e-3);
        EXPECT_NEAR(b.x(), c.topRightGoesTo.x(), 1e-3);
        EXPECT_NEAR(b.y(), c.topRightGoesTo.y(), 1e-3);
        // The picture's own records follow unchanged.
        EXPECT_TRUE(turned.contains(emf.mid(108, U32(emf, 112))));
    }
    // Less than a quarter turn: the metafile itself.
    EXPECT_EQ(RotateMetafile(emf, 89), emf);
    EXPECT_THROW(RotateMetafile(QByteArray("not a metafile"), 90), EMetafileError);
}

TEST(Metafile, OwnWorldTransformsActInsideTheTurn)
{
    QByteArray emf = MetafileFromBitmap(Stripes(), 40, 20);
    QByteArray set;
    // Type and size come first: 8 bytes plus six floats of 4 make 32. The matrix doubles both
    // axes.
    for (quint32 v : {35u, 32u})
        Put32(set, v);
    for (float f : {2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f}) {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        Put32(set, bits);
    }
    emf.insert(108, set);
    const QByteArray turned = RotateMetafile(emf, 90);
    QList<quint32> modes;
    Records(turned, [&](qsizetype at, quint32 type) {
        // A type 35 record replaces the current transform, which would cancel the turn, so none
        // may remain.
        EXPECT_NE(type, 35u);
        if (type == 36)
            modes.append(U32(turned, at + 32));
    });
    // The turn, then the turn again with the picture's transform multiplied in.
    EXPECT_EQ(modes, (QList<quint32>{4, 4, 2}));
}

TEST(Metafile, RecolorTurnsColourRecordsAndBitmapsGrey)
{
    QByteArray emf = ColourfulMetafile();
    const QByteArray before = emf;
    ASSERT_TRUE(RecolorMetafile(emf, 0));
    ASSERT_EQ(emf.size(), before.size());
    QList<quint32> colours;
    Records(emf, [&](qsizetype at, quint32 type) {
        // Byte offset of the colour within each record type; 8, for example, is the third word,
        // right after type and size. Other types give -1 and are skipped.
        const int offset = type == 24 || type == 25 ? 8
                           : type == 38             ? 24
                           : type == 39             ? 16
                           : type == 95             ? 40
                                                    : -1;
        if (offset > 0)
            colours.append(U32(emf, at + offset));
    });
    const quint32 redGrey = GreyColor(0xFF, 0), greenGrey = GreyColor(0xFF00, 0);
    EXPECT_EQ(colours,
              (QList<quint32>{redGrey, greenGrey, redGrey, GreyColor(0xFF0000, 0), redGrey}));
    // 0x4C is 76, the grey expected for the red pixel too, so drawn lines and bitmaps agree.
    EXPECT_EQ(redGrey, 0x4C4C4Cu);

    // The bitmap: bottom-up rows, so the top row starts the second line of bits.
    const qsizetype bits = 108 + 120, stride = 12;
    // A row is 4 pixels of 3 bytes, 12 in all. Pixel (2, 1) lies in the bottom row, which is
    // stored first, so it starts at bits + 6.
    const auto pixel = [&](int x, int y) {
        const qsizetype at = bits + (1 - y) * stride + 3 * x;
        return QList<int>{uchar(emf[at]), uchar(emf[at + 1]), uchar(emf[at + 2])};
    };
    EXPECT_EQ(pixel(0, 0), (QList<int>{76, 76, 76}));    // red
    EXPECT_EQ(pixel(1, 0), (QList<int>{150, 150, 150})); // green
    EXPECT_EQ(pixel(2, 1), (QList<int>{29, 29, 29}));    // blue
    EXPECT_EQ(pixel(3, 1), (QList<int>{255, 255, 255}));

    // Two levels: only white stays white.
    QByteArray two = before;
    ASSERT_TRUE(RecolorMetafile(two, 2));
    // Red greys to 76 and falls to black; the byte at offset 9 belongs to the white pixel (3, 1).
    EXPECT_EQ(uchar(two[bits + stride]), 0);
    EXPECT_EQ(uchar(two[bits + 3 * 3]), 255);
}

TEST(Metafile, RecolorLeavesDamagedRecordsAlone)
{
    QByteArray emf = ColourfulMetafile();
    // A record whose size runs past the end.
    QByteArray cut = emf.left(emf.size() - 8);
    const QByteArray cutBefore = cut;
    // Cutting 8 bytes leaves 12 of the 20-byte closing record. The failure is all or nothing: the
    // intact colour records before it stay untouched too.
    EXPECT_FALSE(RecolorMetafile(cut, 0));
    EXPECT_EQ(cut, cutBefore);

    // A bitmap that claims more rows than its bits hold is kept as it is.
    QByteArray tall = emf;
    // Overwrites the row count in the bitmap header, which starts 80 bytes into the record. Fifty
    // rows of 12 bytes would need 600 bytes, but only 24 are there.
    qToLittleEndian<qint32>(50, tall.data() + 108 + 80 + 8);
    const QByteArray bitsBefore = tall.mid(108 + 120, 24);
    // One unusable bitmap does not fail the whole recolouring.
    EXPECT_TRUE(RecolorMetafile(tall, 0));
    EXPECT_EQ(tall.mid(108 + 120, 24), bitsBefore);

    QByteArray wmf = QByteArray::fromHex("010009000003120000000000000000000000");
    EXPECT_FALSE(RecolorMetafile(wmf, 0));
}

TEST(Metafile, DescriptionSurvivesTheTurn)
{
    QByteArray emf = MetafileFromBitmap(Stripes(), 40, 20);
    // Give it a description: author and title, NUL-separated.
    const QString text = QStringLiteral("作者\u0000図面\u0000\u0000");
    QByteArray desc;
    for (QChar c : text) {
        char raw[2];
        qToLittleEndian(c.unicode(), raw);
        desc.append(raw, 2);
    }
    desc.append(2, '\0'); // records keep to whole 32-bit words
    emf.insert(108, desc);
    // The header size must grow from 108 to 108 + 16 = 124, or a walk would take the description
    // for a record. The count written next is 7 characters, without the padding.
    qToLittleEndian<quint32>(quint32(108 + desc.size()), emf.data() + 4);
    qToLittleEndian<quint32>(quint32(text.size()), emf.data() + 60);
    qToLittleEndian<quint32>(108, emf.data() + 64);
    EXPECT_EQ(ReadEmfHeader(emf).Description, text);
    EXPECT_EQ(ReadEmfHeader(RotateMetafile(emf, 270)).Description, text);
}

TEST(PoleHeader, LengthsBeyondTheCapAreRefusedBeforeAllocating)
{
    const QByteArray raw = MetafileFromBitmap(Stripes(), 40, 20);
    QByteArray packed = SavePoleStream(raw, true);
    EXPECT_EQ(LoadPoleStream(packed), raw);
    // The length is a 64-bit field at offset 8. The cases are the first value above the cap, a
    // huge one, and one that would be -1 if read as signed.
    for (quint64 length : {quint64(kMaxPoleLength) + 1, quint64(1) << 62, ~quint64(0)}) {
        SCOPED_TRACE(length);
        QByteArray forged = packed;
        qToLittleEndian(length, forged.data() + 8);
        EXPECT_THROW(LoadPoleStream(forged), EZQError);
    }
    // Within the cap a wrong length is no error: the bytes are taken as they are.
    QByteArray shorter = packed;
    qToLittleEndian<quint64>(5, shorter.data() + 8);
    // The input comes back whole, header included, instead of being unpacked.
    EXPECT_EQ(LoadPoleStream(shorter), shorter);
}
