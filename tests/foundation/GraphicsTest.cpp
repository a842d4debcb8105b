/*
 * Checks the colour, length, grey and bitmap helpers against worked values, mostly from tables of
 * cases run in a loop. The expected numbers fix details that callers can notice: truncation,
 * rounding, and the outcome for an odd unit code, a null image or an unsupported format. Several
 * functions change the image passed to them, so the tests build a new image or restore a copy
 * before the next call.
 */
#include "foundation/Graphics.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(Graphics, HslConversionBothWays)
{
    struct Case
    {
        TColor color;
        // Hue is in degrees, while saturation and lightness run from 0 to 255. Pure red has
        // lightness (255 + 0) / 2, cut to 127; grey 0x80 gives (128 + 128) / 2 = 128.
        int h, s, l;
    } toHsl[] = {
        {0x0000FF, 0, 255, 127},   // red
        {0x00FF00, 120, 255, 127}, // green
        {0xFF0000, 240, 255, 127}, // blue
        {0x808080, 0, 0, 128},     // grey
        {0xFF00FF, 300, 255, 127}, // magenta: negative hue wraps
    };
    for (const Case &c : toHsl) {
        THSL hsl;
        RGBToHSL(c.color, hsl);
        EXPECT_EQ(hsl.Hue, c.h) << std::hex << c.color;
        EXPECT_EQ(hsl.Saturation, c.s) << std::hex << c.color;
        EXPECT_EQ(hsl.Lightness, c.l) << std::hex << c.color;
    }
    EXPECT_EQ(HSLToRGB({0, 0, 200}), 0xC8C8C8u);
    // The way back is not exact: lightness was cut to 127, and 2 * 127 = 254, so 0xFF returns as
    // 0xFE.
    EXPECT_EQ(HSLToRGB({0, 255, 127}), 0x0000FEu);
    EXPECT_EQ(HSLToRGB({240, 255, 127}), 0xFE0000u);
    // Here the low channel is 2 * 200 - 255 = 145 = 0x91, with red and green full.
    EXPECT_EQ(HSLToRGB({60, 255, 200}), 0x91FFFFu); // light yellow, lightness above 128
}

TEST(Graphics, LengthConversionGoesThroughTwips)
{
    struct Case
    {
        Extended dpi;
        // Codes 9 and 0 give a result of 0 rather than an error, whichever side they stand on.
        int from, to;
        Extended value, expected;
    } cases[] = {
        {96, luMillimetre, luPixel, 25.4L, 96},
        {96, luPoint, luTwip, 1, 20},
        {96, 9, luTwip, 5, 0},
        {96, luTwip, 0, 5, 0},
        {300, luMillimetre, luPixel, 210, 2480.315L}, // rounded to 3 decimals
        {96, luPixel, luScaledPixel, 92, 100},
        {72, luInch, luCentimetre, 1, 2.54L},
        {96, luMicrometre, luMillimetre, 1500, 1.5L},
    };
    for (const Case &c : cases) {
        // The tolerance is tighter than the rounding: 210 / 25.4 * 300 is 2480.31496..., which
        // would miss 2480.315 if left unrounded.
        EXPECT_NEAR(double(ConvertWidth(c.dpi, c.from, c.to, c.value)), double(c.expected), 1e-9)
            << c.from << "->" << c.to;
        EXPECT_EQ(ConvertHeight(c.dpi, c.from, c.to, c.value),
                  ConvertWidth(c.dpi, c.from, c.to, c.value));
    }
    EXPECT_EQ(ConvertWidth96(luInch, luPixel, 2), 192);
}

TEST(Graphics, GreyAndPosterize)
{
    struct Case
    {
        // White depends on bits: 255 for 8 bits, 31 for 5. With two levels, one step below white
        // already falls to 0.
        int value, levels, bits, expected;
    } cases[] = {
        {255, 2, 8, 255}, // only pure white stays white
        {254, 2, 8, 0},   {0, 2, 8, 0},  {200, 3, 8, 43},
        {127, 7, 8, 55}, // (255-127)/(256/6) is exactly 3: no rounding up from noise
        {31, 2, 5, 31},   {30, 2, 5, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosterizeLevel(c.value, c.levels, c.bits), c.expected)
            << c.value << " levels " << c.levels << " bits " << c.bits;
    // A level count of 0 leaves plain grey. Red weighs about 0.299, so 255 becomes 76 = 0x4C.
    EXPECT_EQ(GreyColor(0x0000FF, 0), 0x4C4C4Cu);
    EXPECT_EQ(GreyColor(0xFFFFFF, 2), 0xFFFFFFu);
    EXPECT_EQ(GreyColor(0xF0F0F0, 2), 0x000000u);
}

TEST(Graphics, RecolorBitmapTurnsPixelsOrColourTableGrey)
{
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 0, 0, 128));
    RecolorBitmap(argb, 0);
    EXPECT_EQ(argb.format(), QImage::Format_ARGB32);
    EXPECT_EQ(argb.pixel(0, 0), qRgba(76, 76, 76, 128)); // alpha kept

    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(0, 255, 0));
    rgb.setPixel(1, 0, qRgb(255, 255, 255));
    RecolorBitmap(rgb, 2);
    EXPECT_EQ(rgb.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(rgb.pixel(1, 0), qRgb(255, 255, 255));

    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 255), qRgba(0, 255, 0, 10)});
    indexed.fill(1);
    RecolorBitmap(indexed, 0);
    // Palette images get their grey in the table, so entry 0 changes too although no pixel uses
    // it.
    EXPECT_EQ(indexed.colorTable(), (QList<QRgb>{qRgb(29, 29, 29), qRgba(150, 150, 150, 10)}));

    QImage rgb555(1, 1, QImage::Format_RGB555);
    // Written and read as raw bits, because pixel() widens channels to 8 bits. White must be
    // judged on the 5-bit scale: 31 shifted up to 248 would count as below 255 and turn black.
    reinterpret_cast<quint16 *>(rgb555.scanLine(0))[0] = 0x7FFF; // white in 5-bit channels
    RecolorBitmap(rgb555, 2);
    EXPECT_EQ(reinterpret_cast<const quint16 *>(rgb555.constScanLine(0))[0], 0x7FFF);
}

TEST(Graphics, RotationMovesEveryPixelClockwise)
{
    for (QImage::Format format :
         {QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8,
          QImage::Format_RGB16, QImage::Format_RGB888, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        // Eleven 1-bit pixels leave a partly used byte, and 33 bytes of RGB888 are padded to 36,
        // so mistakes with leftover bits or row stride show up.
        QImage src(11, 3, format);
        if (src.depth() <= 8) {
            QList<QRgb> table;
            for (int i = 0; i < (src.depth() == 1 ? 2 : 256); ++i)
                table << qRgb(i, 255 - i, i / 2);
            src.setColorTable(table);
        }
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                // For palette formats setPixel takes an index, which must stay inside the table:
                // the largest is 10 * 16 + 2 = 162.
                if (src.depth() <= 8)
                    src.setPixel(x, y, src.depth() == 1 ? (x * 7 + y) % 3 == 0 : x * 16 + y);
                else
                    src.setPixel(x, y, qRgb(x * 20, y * 80, (x + y) * 8));
            }
        const QImage turned = RotateBitmap90(src);
        ASSERT_EQ(turned.format(), format);
        // Fatal, because the loop below would read outside an image of the wrong size.
        ASSERT_EQ(turned.size(), QSize(3, 11));
        EXPECT_EQ(turned.colorTable(), src.colorTable());
        // Source (x, y) lands on (2 - y, x), so the top left pixel (0, 0) goes to the top right,
        // (2, 0).
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                ASSERT_EQ(turned.pixel(src.height() - 1 - y, x), src.pixel(x, y)) << x << "," << y;
    }

    // Two pixels side by side: 90 puts the left one on top, 270 the right one; the source is
    // replaced by the turned image.
    QImage pair(2, 1, QImage::Format_RGB32);
    pair.setPixel(0, 0, qRgb(255, 0, 0));
    pair.setPixel(1, 0, qRgb(0, 0, 255));
    QImage source = pair;
    QImage r90 = RotateBitmap(source, 90);
    EXPECT_EQ(r90.size(), QSize(1, 2));
    EXPECT_EQ(r90.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(source.size(), QSize(1, 2));
    // Reset needed: the previous call left the turned 1 x 2 image in source.
    source = pair;
    QImage r270 = RotateBitmap(source, 270);
    EXPECT_EQ(r270.pixel(0, 0), qRgb(0, 0, 255));
    source = pair;
    // -90 is not treated as 270, nor 89 as 90; both return the image unchanged.
    EXPECT_EQ(RotateBitmap(source, -90), pair);
    EXPECT_EQ(RotateBitmap(source, 89), pair);

    struct Bad
    {
        QImage image;
        const char *message;
    } bad[] = {
        {QImage(), "Bitmap Size Error"},
        {QImage(2, 2, QImage::Format_RGBA64), "Illegal Bitmap"},
    };
    for (const Bad &b : bad) {
        try {
            RotateBitmap90(b.image);
            ADD_FAILURE() << "no error for " << b.message;
        } catch (const EBitmapRotate &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(b.message));
        }
    }
}

TEST(Graphics, FitBitmapSizeShrinksIntoTheMemoryBudget)
{
    struct Case
    {
        QImage::Format format;
        int w, h;
        // When false, the result is two thirds of the final size: 3354 * 2 / 3 = 2236.
        bool final;
        QSize expected;
    } cases[] = {
        // ceil(W/8) * H * 24 must stay within 49215699: 20000 shrinks five times by 4/5.
        {QImage::Format_RGB888, 20000, 20000, true, {3354, 3354}},
        {QImage::Format_RGB888, 20000, 20000, false, {2236, 2236}},
        {QImage::Format_Mono, 20000, 20000, true, {16000, 16000}},
        {QImage::Format_Invalid, 300, 200, true, {300, 200}}, // no format yet: 24-bit
        {QImage::Format_RGB32, 0, 100, true, {0, 0}},         // nothing to allocate
    };
    for (const Case &c : cases) {
        // The 1 x 1 image only carries the format in. At 24 bits, 4193 is still too big (525 *
        // 4193 * 24 = 52,831,800) and 3354 fits (420 * 3354 * 24 = 33,808,320). Mono counts 1 bit
        // instead: 2500 * 20000 = 50,000,000 is just over, so one step to 16000 is enough.
        QImage image = c.format == QImage::Format_Invalid ? QImage() : QImage(1, 1, c.format);
        FitBitmapSize(image, c.w, c.h, c.final);
        EXPECT_EQ(image.size(), c.expected) << c.w << "x" << c.h << " format " << int(c.format);
        if (!image.isNull()) {
            EXPECT_EQ(image.format(),
                      c.format == QImage::Format_Invalid ? QImage::Format_RGB888 : c.format);
        }
    }
}
