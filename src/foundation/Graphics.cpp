/*
 * Holds the colour, cursor, length and bitmap routines. Colours are handled as 0x00BBGGRR
 * integers, and lengths are converted by way of twips. The bitmap part sizes, turns and greys
 * QImages, using the length conversion for its memory budget and the same posterizing step for
 * single colours and whole images. Cursor suppression and the screen resolution are process-wide
 * state; the resolution is fixed at its first use.
 */
#include "Graphics.h"

#include "foundation/LibRound.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace zq {

QColor ToQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

// ---- colours -------------------------------------------------------------------------------

namespace {
int RedOf(TColor c)
{
    return int(c & 0xFF);
}
int GreenOf(TColor c)
{
    return int((c >> 8) & 0xFF);
}
int BlueOf(TColor c)
{
    return int((c >> 16) & 0xFF);
}
TColor MakeColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
} // namespace

// Integer arithmetic throughout, so fractions are cut off. Red 200, green 100, blue 50 gives
// lightness 250 / 2 = 125, saturation 150 * 255 / 250 = 153 and hue 50 * 60 / 150 = 20.
void RGBToHSL(TColor color, THSL &hsl)
{
    const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    hsl.Lightness = (mx + mn) / 2;
    // Greys leave here because d would be 0 and the hue below divides by it.
    if (mx == mn) {
        hsl.Hue = 0;
        hsl.Saturation = 0;
        return;
    }
    const int d = mx - mn;
    // Neither divisor can be 0: the channels differ, so their sum is at least 1 and at most 509.
    hsl.Saturation = hsl.Lightness >= 128 ? d * 255 / (510 - mx - mn) : d * 255 / (mx + mn);
    int h;
    if (r == mx)
        h = (g - b) * 60 / d;
    else if (g == mx)
        h = (b - r) * 60 / d + 120;
    else
        h = (r - g) * 60 / d + 240;
    // Happens when red is largest and blue exceeds green: 200, 50, 100 gives -20, which becomes
    // 340.
    if (h < 0)
        h += 360;
    else if (h >= 360)
        h -= 360;
    hsl.Hue = h;
}

TColor HSLToRGB(const THSL &hsl)
{
    const int s = hsl.Saturation, l = hsl.Lightness;
    if (s == 0)
        return MakeColor(l, l, l);
    // m2 is the largest channel and m1 the smallest. Hue 20, saturation 153, lightness 125 gives
    // m2 = 125 * 408 / 255 = 200 and m1 = 50; the three calls of channel then return 200, 100 and
    // 50.
    const int m2 = l >= 128 ? s + l - s * l / 255 : l * (s + 255) / 255;
    const int m1 = 2 * l - m2;
    auto channel = [m1, m2](int h) {
        // One correction is enough while Hue is within 0..359, since the callers shift it by 120
        // at most.
        if (h < 0)
            h += 360;
        else if (h >= 360)
            h -= 360;
        if (h < 60)
            return m1 + h * (m2 - m1) / 60;
        if (h < 180)
            return m2;
        if (h < 240)
            return m1 + (240 - h) * (m2 - m1) / 60;
        return m1;
    };
    return MakeColor(channel(hsl.Hue + 120), channel(hsl.Hue), channel(hsl.Hue - 120));
}

// ---- busy cursor ---------------------------------------------------------------------------

namespace {
bool g_cursorLock = false;
int g_cursorNesting = 0;
} // namespace

// Every call with true needs one with false. After true, true, false the flag is down but the
// count is still 1, so the suppression holds until the outer operation ends.
void SuppressMouseCursor(bool lock)
{
    g_cursorLock = lock;
    g_cursorNesting += lock ? 1 : -1;
}

bool MouseCursorSuppressed()
{
    return g_cursorLock || g_cursorNesting != 0;
}

void SetMouseCursor(Qt::CursorShape cursor)
{
    if (MouseCursorSuppressed() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Let pending paints run so the cursor change shows at once (no user input here).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The arrow empties the whole stack of override cursors, including entries set elsewhere. Any
    // other shape replaces the top entry instead of adding one, so repeated calls don't pile up.
    if (cursor == Qt::ArrowCursor) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(QCursor(cursor));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursor));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- lengths -------------------------------------------------------------------------------

namespace {
// First half of each conversion; FromTwips must mirror it unit by unit. Only the two pixel units
// use dpi: 10 pixels at 96 dpi are 10 * 1440 / 96 = 150 twips.
Extended ToTwips(Extended dpi, int unit, Extended v)
{
    switch (unit) {
    case luTwip:
        return v;
    case luPoint:
        return v * 1440 / 72;
    case luPixel:
        return v * 1440 / dpi;
    case luInch:
        return v * 1440;
    case luCentimetre:
        return v * 1440 / 2.54L;
    case luMillimetre:
        return v * 1440 / 25.4L;
    case luMicrometre:
        return v * 1440 / 25400;
    case luScaledPixel:
        return v * 1440 / dpi * 0.92L;
    default:
        return 0;
    }
}

Extended FromTwips(Extended dpi, int unit, Extended t)
{
    switch (unit) {
    case luTwip:
        return t;
    case luPoint:
        return t * 72 / 1440;
    case luPixel:
        return dpi * t / 1440;
    case luInch:
        return t / 1440;
    case luCentimetre:
        return t * 2.54L / 1440;
    case luMillimetre:
        return t * 25.4L / 1440;
    case luMicrometre:
        return t * 25400 / 1440;
    case luScaledPixel:
        return dpi * t / 1440 / 0.92L;
    default:
        return 0;
    }
}

struct ScreenDpi
{
    Extended x = 96, y = 96;
    ScreenDpi()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            if (const QScreen *s = QGuiApplication::primaryScreen()) {
                x = s->logicalDotsPerInchX();
                y = s->logicalDotsPerInchY();
            }
    }
};
const ScreenDpi &Dpi()
{
    // Built on the first call and never refreshed. If that happens before the GUI application
    // exists, 96 stays in force for the rest of the run.
    static const ScreenDpi dpi;
    return dpi;
}
} // namespace

Extended ConvertWidth(Extended dpi, int fromUnit, int toUnit, Extended value)
{
    // 25.4 mm at 96 dpi is 1440 twips and so 96 pixels. Even a conversion to the same unit is
    // rounded to thousandths.
    const Extended v = FromTwips(dpi, toUnit, ToTwips(dpi, fromUnit, value));
    return std::round(v * 1000) / 1000;
}

Extended ConvertHeight(Extended dpi, int fromUnit, int toUnit, Extended value)
{
    return ConvertWidth(dpi, fromUnit, toUnit, value);
}

Extended ConvertWidthScreen(int fromUnit, int toUnit, Extended value)
{
    return ConvertWidth(Dpi().x, fromUnit, toUnit, value);
}
Extended ConvertHeightScreen(int fromUnit, int toUnit, Extended value)
{
    return ConvertHeight(Dpi().y, fromUnit, toUnit, value);
}
Extended ConvertWidth96(int fromUnit, int toUnit, Extended value)
{
    return ConvertWidth(96, fromUnit, toUnit, value);
}
Extended ConvertHeight96(int fromUnit, int toUnit, Extended value)
{
    return ConvertHeight(96, fromUnit, toUnit, value);
}
Extended ScreenDpiX()
{
    return Dpi().x;
}
Extended ScreenDpiY()
{
    return Dpi().y;
}
Extended ScreenDpiScale()
{
    return Dpi().y / 96;
}

// ---- bitmaps -------------------------------------------------------------------------------

int BitmapBitsPerPixel(const QImage &bitmap)
{
    switch (bitmap.format()) {
    case QImage::Format_Invalid:
        return 24;
    default:
        break;
    }
    const int depth = bitmap.depth();
    switch (depth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return depth;
    default:
        return 24;
    }
}

void FitBitmapSize(QImage &bitmap, int width, int height, bool final)
{
    // Format and colour table are saved before the bitmap is emptied below, because allocate needs
    // them for each new image.
    const QImage::Format format =
        bitmap.format() == QImage::Format_Invalid ? QImage::Format_RGB888 : bitmap.format();
    const QList<QRgb> colors = bitmap.colorTable();
    // 420 x 210 mm at 300 dpi, taken four times, comes to about 49.2 million, compared below with
    // a size in bytes.
    const long double budget = std::trunc(4 * ConvertWidth(300, luMillimetre, luPixel, 420) *
                                          ConvertHeight(300, luMillimetre, luPixel, 210));
    const long double bits = BitmapBitsPerPixel(bitmap);
    auto allocate = [&](int w, int h) {
        QImage image(w, h, format);
        if (image.isNull())
            return false;
        if (!colors.isEmpty())
            image.setColorTable(colors);
        // A new QImage has undefined pixels; this clears them, to colour index 0 in an indexed
        // image.
        image.fill(0);
        bitmap = image;
        return true;
    };
    bitmap = QImage();
    // Shrink until the image fits the budget and can be had; a side of 0 can never be had.
    while (width > 0 && height > 0) {
        // Bytes without row padding, the width taken in blocks of 8 pixels. At 24 bits, 5000 x
        // 5000 needs 625 * 5000 * 24 = 75,000,000 and is too large; one step down, 4000 x 4000
        // needs 48,000,000 and fits.
        const long double needed = std::ceil(width / 8.0L) * height * bits;
        if (needed <= budget && allocate(width, height))
            break;
        width = int(std::trunc(4.0L * width / 5));
        height = int(std::trunc(4.0L * height / 5));
    }
    // The full size has just proved obtainable. It is freed before the smaller one is requested,
    // so the two never occupy memory together: 4000 x 4000 ends as 2666 x 2666.
    if (!final && !bitmap.isNull()) {
        bitmap = QImage();
        allocate(int(std::trunc(2.0L * width / 3)), int(std::trunc(2.0L * height / 3)));
    }
}

QImage RotateBitmap90(const QImage &bitmap)
{
    if (bitmap.width() == 0 || bitmap.height() == 0)
        throw EBitmapRotate(QStringLiteral("Bitmap Size Error"));
    const int depth = bitmap.depth();
    if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        throw EBitmapRotate(QStringLiteral("Illegal Bitmap"));
    const int w = bitmap.width(), h = bitmap.height();
    QImage out(h, w, bitmap.format());
    if (out.isNull())
        throw EBitmapRotate(QStringLiteral("Illegal Bitmap"));
    // Pixels are copied as raw values, so indexed images need the same table. The two resolutions
    // change places along with the axes.
    out.setColorTable(bitmap.colorTable());
    out.setDotsPerMeterX(bitmap.dotsPerMeterY());
    out.setDotsPerMeterY(bitmap.dotsPerMeterX());
    if (depth == 1) {
        // Needed because the loop writes only bits that are set and skips the others.
        out.fill(0);
        const bool lsb = bitmap.format() == QImage::Format_MonoLSB;
        // Format_MonoLSB keeps the leftmost pixel in the lowest bit of a byte, Format_Mono in the
        // highest. Reading and writing must use the same order.
        auto bitAt = [lsb](const uchar *line, int x) {
            return lsb ? (line[x >> 3] >> (x & 7)) & 1 : (line[x >> 3] >> (7 - (x & 7))) & 1;
        };
        for (int y = 0; y < h; ++y) {
            const uchar *src = bitmap.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                if (!bitAt(src, x))
                    continue;
                const int dx = h - 1 - y;
                uchar *dst = out.scanLine(x);
                dst[dx >> 3] |= lsb ? uchar(1 << (dx & 7)) : uchar(0x80 >> (dx & 7));
            }
        }
        return out;
    }
    const int bytes = depth / 8;
    for (int y = 0; y < h; ++y) {
        const uchar *src = bitmap.constScanLine(y);
        // Source row y becomes column h - 1 - y and source column x becomes row x. In an image two
        // rows high, the top left pixel moves to the top right.
        const int dx = h - 1 - y;
        for (int x = 0; x < w; ++x)
            std::memcpy(out.scanLine(x) + dx * bytes, src + x * bytes, size_t(bytes));
    }
    return out;
}

QImage RotateBitmap(QImage &bitmap, int degrees)
{
    // Division cuts towards zero: 89 gives no turn and 450 gives five, carried out as one.
    // Negative angles leave the image unturned.
    const int turns = degrees / 90;
    // Four turns bring every pixel back, so only the remainder is carried out.
    for (int i = 0; i < (turns > 0 ? turns % 4 : 0); ++i)
        bitmap = RotateBitmap90(bitmap);
    QImage copy = bitmap;
    // QImage shares its pixels between copies; detaching gives the caller an image independent of
    // the source.
    copy.detach();
    return copy;
}

int PosterizeLevel(int value, int levels, int bits)
{
    const long double e = std::ldexp(1.0L, bits);
    // f counts steps down from full brightness: the top value gives 0 and is returned as full
    // white.
    const Extended f = RoundValue(kRoundUp, 0, (e - value - 1) / (e / (levels - 1)));
    if (f == 0)
        return int(e) - 1;
    // With 8 bits and 4 levels, f of 1, 2 and 3 gives g of 191, 223 and 255, so the results are
    // 64, 32 and 0.
    const int g = int(std::trunc(e / 2 / levels * (f + 1) + (e / 2 - 1))) & 0xFF;
    return int(e) - 1 - g;
}

TColor GreyColor(TColor color, int levels)
{
    // These weights differ slightly from those in PixelGrey, so the two functions are not
    // interchangeable to the last unit.
    int y =
        int(std::nearbyint(0.299 * RedOf(color) + 0.587 * GreenOf(color) + 0.114 * BlueOf(color)));
    if (levels > 0)
        y = PosterizeLevel(y, levels, 8);
    return MakeColor(y, y, y);
}

int PixelGrey(int r, int g, int b, int levels, int bits)
{
    // The weights add up to 1.000001, so the sum can pass the channel maximum; the cap keeps the
    // result within Bits bits.
    int y =
        std::min(int(std::nearbyint(0.298912 * r + 0.586611 * g + 0.114478 * b)), (1 << bits) - 1);
    if (levels > 0)
        y = PosterizeLevel(y, levels, bits);
    return y;
}

void RecolorBitmap(QImage &bitmap, int levels)
{
    if (bitmap.isNull())
        return;
    // Indexed images change only in their table; the pixel indices stay untouched.
    if (bitmap.colorCount() > 0) {
        QList<QRgb> table = bitmap.colorTable();
        for (QRgb &c : table) {
            const int y = PixelGrey(qRed(c), qGreen(c), qBlue(c), levels, 8);
            c = qRgba(y, y, y, qAlpha(c));
        }
        bitmap.setColorTable(table);
        return;
    }
    const QImage::Format original = bitmap.format();
    if (original == QImage::Format_RGB555) {
        for (int row = 0; row < bitmap.height(); ++row) {
            auto *line = reinterpret_cast<quint16 *>(bitmap.scanLine(row));
            for (int x = 0; x < bitmap.width(); ++x) {
                const quint16 p = line[x];
                // Channels stay in their 5-bit range. Pure red 0x7C00 gives 31 * 0.298912, rounded
                // to 9, and without posterizing the pixel becomes 0x2529.
                const int y = PixelGrey((p >> 10) & 0x1F, (p >> 5) & 0x1F, p & 0x1F, levels, 5);
                line[x] = quint16((y << 10) | (y << 5) | y);
            }
        }
        return;
    }
    if (original == QImage::Format_RGB888) {
        for (int row = 0; row < bitmap.height(); ++row) {
            uchar *line = bitmap.scanLine(row);
            for (int x = 0; x < bitmap.width(); ++x) {
                uchar *p = line + 3 * x;
                const int y = PixelGrey(p[0], p[1], p[2], levels, 8);
                p[0] = p[1] = p[2] = uchar(y);
            }
        }
        return;
    }
    // Every other format goes through 32-bit pixels whose alpha byte is kept.
    const QImage::Format work =
        bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // For premultiplied formats this also restores the plain colour values, so the grey is not
    // darkened by transparency.
    QImage image = bitmap.convertToFormat(work);
    for (int row = 0; row < image.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int y = PixelGrey(qRed(c), qGreen(c), qBlue(c), levels, 8);
            line[x] = qRgba(y, y, y, qAlpha(c));
        }
    }
    // Converted back so that the caller's bitmap keeps its format.
    bitmap = image.convertToFormat(original);
}

} // namespace zq
