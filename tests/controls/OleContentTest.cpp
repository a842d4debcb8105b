/*
 * Tests how embedded content is loaded, kept, measured and drawn. TOLEContent takes bytes through
 * LoadFromStreamEx or a file through LoadFile and holds them as kind 1 for an object, 2 for a
 * bitmap, 3 for a metafile or 4 for a JPEG picture; the tests compare its bytes, its natural size
 * in pixels and the image Rendered gets from Draw. Objects are wrapped twice: their streams go
 * into a compound file, which MakeObjectStream puts behind a header. LayoutContent is tested
 * apart, with plain numbers.
 */
#include "controls/OleContent.h"
#include "OleTestStreams.h"
#include "controls/MetafileRender.h"
#include "controls/OleClassInfo.h"
#include "foundation/Cp932.h"
#include "foundation/Metafile.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace zq;

namespace {

// A file that cannot be opened is reported as a failure but does not stop the test; the caller
// then goes on with empty bytes.
QByteArray ReadData(const char *name)
{
    QFile file(QStringLiteral(ZQ_TEST_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

QImage TwoColours(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The painter is a temporary, so it has finished by the end of this line, before the image is
    // returned. An odd width gives the extra column to blue: 3 pixels make 1 red and 2 blue.
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

QImage Rendered(const TOLEContent &content, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    content.Draw(painter, image.rect());
    return image;
}

// Mean absolute difference per channel, 0..255.
double MeanDifference(const QImage &a, const QImage &b)
{
    // The loops run over the size of a, so b must be at least as large, and a must not be empty or
    // the final division is by zero.
    const QImage x = a.convertToFormat(QImage::Format_RGB32),
                 y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// LibreOffice's conversion puts the picture at its size in the middle of an A4 page.
QImage Reference(const char *name, QSize size)
{
    QImage page;
    EXPECT_TRUE(page.loadFromData(ReadData(name)));
    return page.copy((page.width() - size.width()) / 2, (page.height() - size.height()) / 2,
                     size.width(), size.height());
}

// Builds the stream from ten little-endian 32-bit numbers, 40 bytes in all, followed by the data.
// Format, cx, cy and the data length vary, the rest is fixed. The sizes are in hundredths of a
// millimetre, so a cx of 2000 is 2 cm.
QByteArray PresentationStream(int format, qint32 cx, qint32 cy, const QByteArray &data)
{
    QByteArray b;
    for (quint32 v : {0xFFFFFFFFu, quint32(format), 4u, 1u, 0xFFFFFFFFu, 2u, 0u, quint32(cx),
                      quint32(cy), quint32(data.size())}) {
        char raw[4];
        qToLittleEndian(v, raw);
        b.append(raw, 4);
    }
    return b + data;
}

} // namespace

TEST(OleClassInfo, ExtensionsOfKnownClasses)
{
    // Class names match in any case, and the version at the end counts: Excel.Sheet.8 gives .xls,
    // Excel.Sheet.12 gives .xlsx. An unknown or empty name gives an empty extension.
    const struct
    {
        const char *progId;
        const char *ext;
    } cases[] = {
        {"Excel.Sheet.8", ".xls"},   {"excel.SHEET.8", ".xls"},
        {"Excel.Sheet.12", ".xlsx"}, {"Excel.Sheet.5", ".xls"},
        {"Word.Document.8", ".doc"}, {"PowerPoint.Show.12", ".pptx"},
        {"Paint.Picture", ".bmp"},   {"AcroExch.Document", ".pdf"},
        {"Unknown.Thing", ""},       {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetOleFileExt(QString::fromLatin1(c.progId)), QString::fromLatin1(c.ext))
            << c.progId;
    EXPECT_EQ(GetExcelProgID(), QStringLiteral("Excel.Application"));
}

TEST(OleStorage, ObjectStreamsKeepTheirBytes)
{
    // The 5000 bytes exceed the 4096 below which a compound file keeps a stream in its mini
    // stream, so long and short streams are both covered. The slash puts a stream inside a
    // sub-storage, and ReadOleStorage must give back the same path.
    const QByteArray storage =
        WriteOleStorage({{QStringLiteral("\u0001CompObj"),
                          CompObjStream(QStringLiteral("Microsoft Excel ワークシート"),
                                        QStringLiteral("Excel.Sheet.8"))},
                         {QStringLiteral("Workbook"), QByteArray(5000, 'w')},
                         {QStringLiteral("sub/inner"), QByteArray("deep")}});
    EXPECT_TRUE(IsCompoundFile(storage));
    const QList<TOleStream> streams = ReadOleStorage(storage);
    ASSERT_EQ(streams.size(), 3);
    const auto inner = std::find_if(streams.begin(), streams.end(), [](const TOleStream &s) {
        return s.Name == QStringLiteral("sub/inner");
    });
    ASSERT_NE(inner, streams.end());
    EXPECT_EQ(inner->Data, QByteArray("deep"));

    int aspect = 0;
    // The stream starts with BDOC and carries the aspect beside the storage; ObjectStreamStorage
    // hands back both. A wrong signature, a stream cut off at 100 bytes and a signature with
    // nothing behind it each raise EOleError.
    const QByteArray stream = MakeObjectStream(storage, kDrawAspectIcon);
    EXPECT_EQ(stream.left(4), QByteArray("BDOC"));
    EXPECT_EQ(ObjectStreamStorage(stream, &aspect), storage);
    EXPECT_EQ(aspect, kDrawAspectIcon);
    for (const QByteArray &bad :
         {QByteArray("BDOX\1\0\0\0\0\0\0\0"), stream.left(100), QByteArray("BDOC")})
        EXPECT_THROW(ObjectStreamStorage(bad), EOleError);

    // Loaded, saved and loaded again: the bytes never change.
    TOLEContent content;
    content.LoadFromStreamEx(SavePoleStream(stream, true), 1);
    EXPECT_EQ(content.GetContentKind(), 1);
    EXPECT_EQ(content.GetOleClassName(), QStringLiteral("Excel.Sheet.8"));
    EXPECT_EQ(content.ObjectInfo().UserType, QStringLiteral("Microsoft Excel ワークシート"));
    EXPECT_EQ(content.GetObjectFileExt(), QStringLiteral(".xls"));
    // The comparison includes the header, so the icon aspect has to survive loading and saving
    // too.
    EXPECT_EQ(content.SaveToStreamEx(false), stream);
    TOLEContent again;
    again.LoadFromStreamEx(content.SaveToStreamEx(true), 1);
    EXPECT_EQ(again.Storage(), storage);
    // The storage itself is the document a program opens.
    EXPECT_EQ(again.ObjectInfo().Document, storage);
}

TEST(OleStorage, PackagedFilesOpenAsThemselvesAndComeBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("数量表.csv"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("a,b\r\n1,2\r\n");
    out.close();

    TOLEContent content;
    content.LoadFile(file); // not a picture format: an object packaging the file
    EXPECT_EQ(content.GetContentKind(), 1);
    EXPECT_EQ(content.GetOleClassName(), QStringLiteral("Package"));
    EXPECT_EQ(content.ObjectInfo().Label, QStringLiteral("数量表.csv"));
    EXPECT_EQ(content.ObjectInfo().Document, QByteArray("a,b\r\n1,2\r\n"));
    EXPECT_EQ(content.GetObjectFileExt(), QStringLiteral(".csv"));
    // No preview: the placeholder at 4 x 2 cm.
    EXPECT_EQ(content.GetInfo().NaturalWidth, 151);
    EXPECT_EQ(content.GetInfo().NaturalHeight, 76);

    // Taking back the same bytes counts as no change and returns false. Different bytes return
    // true and change the storage, while the label stays.
    EXPECT_FALSE(content.TakeBackDocument(QByteArray("a,b\r\n1,2\r\n")));
    const QByteArray before = content.Storage();
    ASSERT_TRUE(content.TakeBackDocument(QByteArray("a,b\r\n3,4\r\n")));
    EXPECT_NE(content.Storage(), before);
    EXPECT_EQ(content.ObjectInfo().Document, QByteArray("a,b\r\n3,4\r\n"));
    EXPECT_EQ(content.ObjectInfo().Label, QStringLiteral("数量表.csv"));

    // A compound file dropped in is the object's storage byte for byte.
    const QByteArray xls = WriteOleStorage(
        {{QStringLiteral("\u0001CompObj"),
          CompObjStream(QStringLiteral("Worksheet"), QStringLiteral("Excel.Sheet.8"))},
         {QStringLiteral("Workbook"), QByteArray(700, 'x')}});
    const QString xlsFile = dir.filePath(QStringLiteral("book.xls"));
    QFile xout(xlsFile);
    ASSERT_TRUE(xout.open(QIODevice::WriteOnly));
    xout.write(xls);
    xout.close();
    // This file is a compound file already, so it is not packaged, and it replaces the package
    // loaded before. What is taken back afterwards need not be a compound file itself.
    content.LoadFile(xlsFile);
    EXPECT_EQ(content.Storage(), xls);
    EXPECT_TRUE(content.TakeBackDocument(QByteArray("replaced")));
    EXPECT_EQ(content.ObjectInfo().Document, QByteArray("replaced"));
}

// A PNG picture becomes a bitmap picture and a ".jpeg" one a JPEG picture kept byte for byte;
// neither is packaged as an object.
TEST(OleStorage, PicturesOfOtherFormatsArePictures)
{
    QTemporaryDir dir;
    const QImage image = TwoColours(4, 2);
    struct Case
    {
        const char *Name, *Format;
        int Kind;
    };
    for (const Case &c : {Case{"断面.png", "PNG", 2}, Case{"断面.jpeg", "JPEG", 4}}) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QString::fromUtf8(c.Name));
        const QByteArray bytes = Encoded(image, c.Format);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        TOLEContent content;
        content.LoadFile(file);
        EXPECT_EQ(content.GetContentKind(), c.Kind);
        EXPECT_EQ(content.GetInfo().NaturalWidth, 4);
        EXPECT_EQ(content.GetInfo().NaturalHeight, 2);
        // The PNG is converted, so its file bytes are not expected back; the comparison is for the
        // JPEG alone.
        if (c.Kind == 4) {
            EXPECT_EQ(content.Raw(), bytes);
        }
    }
}

TEST(OleStorage, PreviewsComeFromThePresentationStream)
{
    // A bitmap preview of 3 x 2 pixels, 2 x 1 cm.
    const QByteArray bmp = Encoded(TwoColours(3, 2), "BMP");
    // Drops the 14-byte file header of the BMP; the presentation stream holds the bitmap from its
    // info header on.
    const QByteArray dib = bmp.mid(14);
    const QByteArray storage = WriteOleStorage(
        {{QStringLiteral("\u0002OlePres000"), PresentationStream(8, 2000, 1000, dib)},
         {QStringLiteral("\u0001CompObj"),
          CompObjStream(QStringLiteral("Drawing"), QStringLiteral("Some.Drawing.1"))}});
    TOLEContent content;
    content.LoadFromStreamEx(MakeObjectStream(storage), 1);
    TOLEInfo &info = content.GetInfo();
    // The natural size follows the 2 x 1 cm of the stream, not the 3 x 2 pixels of the bitmap: 2 /
    // 2.54 * 96 = 75.6 gives 76. The size in cm comes from the rounded pixels, hence about 2.011
    // and not 2.
    EXPECT_EQ(info.NaturalWidth, 76);
    EXPECT_EQ(info.NaturalHeight, 38);
    EXPECT_NEAR(double(info.GetSize(0)), 76 / 96.0 * 2.54, 1e-9);
    // Stretched to 30 columns, the one red column of three covers about columns 0 to 9; both
    // points tested lie well away from that border.
    const QImage drawn = Rendered(content, {30, 20});
    EXPECT_EQ(drawn.pixel(2, 10), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(28, 10), qRgb(0, 0, 255));

    // An enhanced-metafile preview is drawn through the metafile path.
    const QByteArray emf = ReadData("emf-shapes.emf");
    // 5080 x 2540 hundredths of a millimetre are 2 x 1 inches, so 192 x 96 pixels is the natural
    // size. This storage has no class stream; the preview alone is enough to draw it.
    TOLEContent vector;
    vector.LoadFromStreamEx(
        MakeObjectStream(WriteOleStorage(
            {{QStringLiteral("\u0002OlePres000"), PresentationStream(14, 5080, 2540, emf)}})),
        1);
    const QImage shapes = Rendered(vector, {192, 96});
    EXPECT_EQ(shapes.pixel(50, 45), qRgb(0, 255, 0));

    // Without a preview: a frame with the class name.
    TOLEContent plain;
    plain.LoadFromStreamEx(MakeObjectStream(WriteOleStorage(
                               {{QStringLiteral("\u0001CompObj"),
                                 CompObjStream(QString(), QStringLiteral("Excel.Sheet.8"))}})),
                           1);
    const QImage framed = Rendered(plain, {151, 76});
    EXPECT_EQ(framed.pixel(0, 0), QColor(Qt::darkGray).rgb());
    EXPECT_EQ(framed.pixel(150, 75), QColor(Qt::darkGray).rgb());
    // Counts dark pixels well inside the frame. Qt::darkGray has a grey value of 128, above the
    // limit of 100, so the frame's colour would not pass for text.
    int dark = 0;
    for (int x = 10; x < 140; ++x)
        for (int y = 20; y < 56; ++y)
            dark += qGray(framed.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20); // the class name is written inside
}

TEST(OleContent, PicturesLoadByKindAndKeepTheirBytes)
{
    const QByteArray bmp = Encoded(TwoColours(16, 8), "BMP");
    const QByteArray jpg = Encoded(TwoColours(40, 20), "JPEG");
    const QByteArray emf = ReadData("emf-shapes.emf");
    const QByteArray wmf = ReadData("wmf-shapes.wmf");
    const struct
    {
        QByteArray data;
        int kind;
        QSize size;
    } cases[] = {{bmp, 2, {16, 8}}, {jpg, 4, {40, 20}}, {emf, 3, {192, 96}}, {wmf, 3, {192, 96}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        for (bool compressed : {true, false}) {
            TOLEContent content;
            content.LoadFromStreamEx(SavePoleStream(c.data, compressed), c.kind);
            EXPECT_EQ(content.GetContentKind(), c.kind);
            EXPECT_EQ(content.Raw(), c.data);
            EXPECT_EQ(LoadPoleStream(content.SaveToStreamEx(true)), c.data);
            TOLEInfo &info = content.GetInfo();
            EXPECT_EQ(QSize(info.NaturalWidth, info.NaturalHeight), c.size);
            EXPECT_TRUE(info.NeedsReset);
            EXPECT_NEAR(double(info.GetSize(0)), c.size.width() / 96.0 * 2.54, 1e-9);
            EXPECT_TRUE(info.HoldAspect);
        }
    }
    // Damaged pictures raise and leave nothing; an unknown kind clears.
    TOLEContent content;
    EXPECT_THROW(content.LoadFromStreamEx(QByteArray(40, 'x'), 2), EZQError);
    EXPECT_EQ(content.GetContentKind(), 0);
    EXPECT_THROW(content.LoadFromStreamEx(QByteArray(40, 'x'), 3), EZQError);
    EXPECT_THROW(content.LoadFromStreamEx(QByteArray(40, 'x'), 1), EOleError);
    content.LoadFromStreamEx(bmp, 9);
    EXPECT_EQ(content.GetContentKind(), 0);
}

TEST(OleContent, FormatsAreFoundByExtensionAndKindFromTheEnd)
{
    TFileFormatsList formats;
    EXPECT_EQ(formats.Count(), 4);
    // Extensions match in any case. Two formats share kind 3, and the search from the end meets
    // emf before wmf. Values out of range fall back: position 7 gives kind 1, and kind 0 gives
    // position 0.
    EXPECT_EQ(formats.FindExt(QStringLiteral("JPG"))->Kind, 4);
    EXPECT_EQ(formats.FindExt(QStringLiteral("wmf"))->Kind, 3);
    EXPECT_EQ(formats.FindKind(3)->Ext, QStringLiteral("emf"));
    EXPECT_EQ(formats.FindExt(QStringLiteral("png")), nullptr);
    EXPECT_EQ(formats.FindKind(1), nullptr);
    EXPECT_EQ(ContentKindAt(2), 3);
    EXPECT_EQ(ContentKindAt(7), 1);
    EXPECT_EQ(IndexOfContentKind(4), 3);
    EXPECT_EQ(IndexOfContentKind(0), 0);
}

TEST(OleContent, LayoutFitsTrimsAndPlaces)
{
    // 200 x 100 pixels shown, trims of 10 pixels left and 20 top (in cm).
    const auto info = [] {
        TOLEInfo i;
        i.NeedsReset = false;
        i.Size = {PixelsToCmX(200), PixelsToCmY(100)};
        i.Trim = {PixelsToCmX(10), PixelsToCmY(20), 0, 0};
        return i;
    };
    // Trimming leaves 190 x 80 of the 200 x 100. Place is where that remainder lands, Draw where
    // the whole picture goes so that the trimmed edges fall outside Place. At half scale the trims
    // halve too: in the first scale case Place starts at (95 - 40) / 2 = 27 and Draw at 27 - 10 =
    // 17. Stretch leaves the trims unscaled, so Draw is 50 + 10 by 60 + 20.
    const struct
    {
        TSizeMode mode;
        QSize area;
        QRect place;
        QRect draw;
    } cases[] = {
        // Clip: at the origin, cut where the control ends.
        {TSizeMode::smClip, {100, 50}, {0, 0, 190, 80}, {-10, -20, 200, 100}},
        // Scale: 190 x 80 shrunk to the width of 95, trims with it.
        {TSizeMode::smScale, {95, 95}, {0, 27, 95, 40}, {-5, 17, 100, 50}},
        // Scale into a tall area is limited by the height.
        {TSizeMode::smScale, {400, 40}, {152, 0, 95, 40}, {147, -10, 100, 50}},
        {TSizeMode::smCenter, {390, 180}, {100, 50, 190, 80}, {90, 30, 200, 100}},
        {TSizeMode::smStretch, {50, 60}, {0, 0, 50, 60}, {-10, -20, 60, 80}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        TOLEInfo i = info();
        const TOLELayout layout =
            LayoutContent(i, c.area.width(), c.area.height(), c.mode, false, false);
        ASSERT_TRUE(layout.Visible);
        EXPECT_EQ(layout.Place, c.place);
        EXPECT_EQ(layout.Draw, c.draw);
        EXPECT_EQ(layout.Clip, c.mode == TSizeMode::smClip || c.mode == TSizeMode::smStretch
                                   ? QRect(QPoint(0, 0), c.area)
                                   : c.place);
    }
    // Trims that take the whole width leave nothing.
    TOLEInfo all = info();
    // With the 10 already trimmed on the left this makes up the full width of 200.
    all.Trim[2] = PixelsToCmX(190);
    EXPECT_FALSE(LayoutContent(all, 100, 100, TSizeMode::smScale, false, false).Visible);
    // An export always fits and centres, whatever the mode.
    TOLEInfo fit = info();
    // The last argument marks the export: the clip mode is passed over and the place equals that
    // of the first scale case above.
    EXPECT_EQ(LayoutContent(fit, 95, 95, TSizeMode::smClip, false, true).Place,
              QRect(0, 27, 95, 40));
}

TEST(OleContent, MetafilesMatchLibreOfficesRendering)
{
    // Tolerance: anti-aliasing and half-pixel placement differ between the renderers, so the
    // mean channel difference may reach 6 of 255 and any 8 x 8 block's mean 48. The enhanced
    // converter draws wide pens one pixel wide (a known gap of libemf2svg): 12 and 64 there.
    for (const char *name : {"emf-shapes", "wmf-shapes"}) {
        SCOPED_TRACE(name);
        const bool enhanced = name[0] == 'e';
        const QByteArray file = QByteArray(name) + (enhanced ? ".emf" : ".wmf");
        const QByteArray bytes = ReadData(file.constData());
        TOLEContent content;
        content.LoadFromStreamEx(bytes, 3);
        const QSize size(192, 96);
        const QImage ours = Rendered(content, size);
        const QByteArray png = QByteArray(name) + ".png";
        const QImage theirs = Reference(png.constData(), size);
        EXPECT_LT(MeanDifference(ours, theirs), enhanced ? 12.0 : 6.0);
        // One block is 1/288 of the picture, too little to show in the overall mean, so a
        // misplaced detail is caught here. Both sides divide by 8, so no strip is left out, and
        // ASSERT_LT ends the test at the first bad block.
        for (int by = 0; by + 8 <= size.height(); by += 8)
            for (int bx = 0; bx + 8 <= size.width(); bx += 8)
                ASSERT_LT(MeanDifference(ours.copy(bx, by, 8, 8), theirs.copy(bx, by, 8, 8)),
                          enhanced ? 64.0 : 48.0)
                    << bx << "," << by;
        // Scaled to twice the size, the picture follows.
        const QImage big = Rendered(content, size * 2);
        // The shrinking smooths the picture once more, and the limits here are 2 higher than at
        // natural size.
        EXPECT_LT(MeanDifference(big.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                 theirs),
                  enhanced ? 14.0 : 8.0);
    }
}

TEST(OleContent, TurnedMetafilesDrawTurned)
{
    const QByteArray emf = MetafileFromBitmap(TwoColours(40, 20), 40, 20);
    TOLEContent content;
    content.LoadFromStreamEx(RotateMetafile(emf, 90), 3);
    EXPECT_EQ(content.GetInfo().NaturalWidth, 20);
    EXPECT_EQ(content.GetInfo().NaturalHeight, 40);
    const QImage turned = Rendered(content, {20, 40});
    // Red was on the left: a quarter turn clockwise puts it at the top.
    EXPECT_EQ(qRed(turned.pixel(10, 5)) > 200 && qBlue(turned.pixel(10, 5)) < 60, true);
    EXPECT_EQ(qBlue(turned.pixel(10, 35)) > 200 && qRed(turned.pixel(10, 35)) < 60, true);

    QByteArray grey = emf;
    // RecolorMetafile changes the bytes it is given, so it works on a copy and emf stays as it
    // was.
    ASSERT_TRUE(RecolorMetafile(grey, 0));
    content.LoadFromStreamEx(grey, 3);
    const QImage drawn = Rendered(content, {40, 20});
    const QRgb p = drawn.pixel(5, 10);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
    // Pure red has a luminance of 0.299 * 255, about 76.
    EXPECT_NEAR(qRed(p), 76, 3);
}

TEST(OleClassInfo, ProgramsAreToldFromDocuments)
{
    // Name or content alone can be enough: tool.py and START.BAT are told by their names,
    // notes.txt by its first line. The explicit lengths of the binary samples keep a zero byte in
    // the array, and "\x7f" stands apart from "ELF" because the E would be read as another hex
    // digit.
    const struct
    {
        const char *name;
        QByteArray data;
        bool program;
    } cases[] = {
        {"setup.exe", QByteArray("MZ\x90\0", 4), true},
        {"run.sh", QByteArray("#!/bin/sh\necho\n"), true},
        {"notes.txt", QByteArray("#!/bin/sh\necho\n"), true}, // by its content
        {"tool.py", QByteArray("print(1)\n"), true},
        {"open.desktop", QByteArray("[Desktop Entry]\nExec=x\n"), true},
        {"START.BAT", QByteArray("echo\r\n"), true},
        {"a.out",
         QByteArray("\x7f"
                    "ELF\2\1\1",
                    7),
         true},
        {"数量.csv", QByteArray("1,2\r\n"), false},
        {"book.xls", QByteArray("\xD0\xCF\x11\xE0", 4), false},
        {"plan.dxf", QByteArray("0\nSECTION\n"), false},
        {"memo.txt", QByteArray("延長"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsProgramDocument(QString::fromUtf8(c.name), c.data), c.program) << c.name;
}
