/*
 * Converts spreadsheet column widths and row heights to and from screen pixels, wraps and counts
 * text measured in CP932 bytes, and insets cell rectangles. Column conversions start from a digit
 * width in pixels and treat widths below one character through a separate table; row conversions
 * go through a DPI value. Both depend on one shared zoom factor, read only when the caller passes
 * UseZoom, so pixel values computed before a zoom change must be computed again after it.
 */
#include "SheetLayout.h"

#include "foundation/Cp932.h"
#include "foundation/Graphics.h"
#include "foundation/LibRound.h"

#include <cmath>

namespace zq {

namespace {

Extended g_zoom = 1.0L;

// Cell margin in pixels beside the digits of a column.
int CellMargin(int d)
{
    return 2 * ((d + 3) / 4) + 1;
}

Extended ZoomOf(bool UseZoom)
{
    return UseZoom ? g_zoom : 1.0L;
}

Extended RowDpi(bool UseZoom)
{
    return UseZoom ? std::trunc(g_zoom * 96) : 96;
}

} // namespace

void SetScreenZoom(Extended Zoom)
{
    g_zoom = Zoom;
}

Extended GetScreenZoom()
{
    return g_zoom;
}

int GetDigitWidth(bool UseZoom)
{
    if (!UseZoom || g_zoom <= 1.12L)
        return 8;
    // Upper bounds must stay ascending, because the first one that holds wins: zoom 1.25 gives 9
    // and 1.5 gives 11.
    struct Step
    {
        Extended upTo;
        int d;
    };
    static const Step steps[] = {{1.27L, 9},  {1.44L, 10}, {1.54L, 11},
                                 {1.64L, 12}, {1.84L, 13}, {1.94L, 14}};
    for (const Step &s : steps)
        if (g_zoom <= s.upTo)
            return s.d;
    return 15;
}

// Entry n-1 holds the width of a column n pixels wide, for columns too narrow for one digit plus
// margin. With digit width 8 the margin is 5, so 12 entries run from 1/13 = 0.08 to 12/13 = 0.92.
std::vector<Extended> NarrowWidthTable(int DigitWidth)
{
    const int full = DigitWidth + CellMargin(DigitWidth);
    std::vector<Extended> table;
    for (int n = 1; n < full; ++n)
        table.push_back(RoundValue(kRoundHalfUp, 2, Extended(n) / full));
    return table;
}

int ExcelWidthToPixel(bool UseZoom, Extended Width)
{
    const int d = GetDigitWidth(UseZoom);
    const std::vector<Extended> table = NarrowWidthTable(d);
    // The table ascends, so the first entry that reaches Width is the narrowest fit; a width of 0
    // yields 1 pixel. Without the tolerance, a double slightly above its entry would slip to the
    // next pixel.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] >= Width - 1e-9L) // widths often come in as doubles
            return int(i) + 1;
    // Unzoomed, 8.38 gives 8.38 * 8 + 5 = 72.04 and so 73 pixels.
    return int(std::trunc(RoundValue(kRoundUp, 0, Width * d + 5 * ZoomOf(UseZoom))));
}

Extended PixelToExcelWidth(bool UseZoom, int Pixels)
{
    const int d = GetDigitWidth(UseZoom);
    const Extended w = RoundValue(kRoundHalfUp, 2, std::trunc(Pixels - 5 * ZoomOf(UseZoom)) / d);
    if (w >= 1)
        return w;
    const std::vector<Extended> table = NarrowWidthTable(d);
    // Below one character the linear formula no longer applies: 12 pixels would give 7/8 = 0.88,
    // while the table gives 0.92.
    if (Pixels >= 1 && Pixels <= int(table.size()))
        return table[size_t(Pixels - 1)];
    return w;
}

int PointToPixel(bool UseZoom, Extended Points)
{
    const Extended px = ConvertHeight(RowDpi(UseZoom), luPoint, luPixel, Points);
    if (!std::isfinite(px))
        return 18;
    return int(std::trunc(px));
}

Extended PixelToPoint(bool UseZoom, int Pixels)
{
    return ConvertHeight(RowDpi(UseZoom), luPixel, luPoint, Pixels);
}

// Finds a width that lays out within Pixels. Unzoomed, 72 pixels first gives 67/8 = 8.38, which
// lays out as 73, so one step down to 8.37 (71.96, rounded up to 72) settles it.
Extended GridExcelWidth(bool UseZoom, int Pixels)
{
    Extended w = PixelToExcelWidth(UseZoom, Pixels);
    // Hundredths rounded half up, widths laid out rounded up: step down until it fits.
    for (int i = 0; i < 100 && w > 0.01L && ExcelWidthToPixel(UseZoom, w) > Pixels; ++i)
        w = RoundValue(kRoundHalfUp, 2, w - 0.01L);
    return w;
}

// The round trip snaps a width to one that whole pixels can show: unzoomed, 8.38 becomes 73 pixels
// and then 8.5.
Extended NormalizeExcelWidth(bool UseZoom, Extended Width)
{
    return PixelToExcelWidth(UseZoom, ExcelWidthToPixel(UseZoom, Width));
}

Extended NormalizeRowHeight(bool UseZoom, Extended Points)
{
    return PixelToPoint(UseZoom, PointToPixel(UseZoom, Points));
}

int CharsInColWidth(int FontSize, Extended Width)
{
    return int(std::trunc(Width / (PixelToExcelWidth(false, FontSize) + 0.13L)));
}

int CountTextLines(const QString &Text, int Length, int8_t Width)
{
    if (Width < 1 || Length < 0)
        return 0;
    // A Length of 0 means the caller has not measured the text.
    if (Length == 0)
        Length = int(Cp932Length(Text));
    // Rounds up, so 25 bytes at width 10 make 3 lines; a count above 127 is reported as 1.
    const int count = (Length + Width - 1) / Width;
    return count > 127 ? 1 : count;
}

namespace {

// MaxLines below 0: no limit.
QString WrapLines(const QString &Text, int Width, int MaxLines, bool NoTrailingSeparator,
                  const QString &Separator)
{
    QString out, line;
    int lineBytes = 0;
    int lines = 0;
    auto full = [&] { return MaxLines >= 0 && lines >= MaxLines; };
    for (qsizetype i = 0; i < Text.size() && !full(); ++i) {
        // A surrogate pair is one character.
        qsizetype len = (Text.at(i).isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
        const QString ch = Text.mid(i, len);
        i += len - 1;
        // Only the carriage return breaks a line, so a CR LF pair counts once.
        if (ch == u"\n")
            continue;
        if (ch == u"\r") {
            out += line;
            out += Separator;
            line.clear();
            lineBytes = 0;
            ++lines;
            continue;
        }
        const int bytes = Cp932CharBytes(ch.toUcs4().value(0));
        // The lineBytes test lets a character wider than Width take a line of its own instead of
        // emitting an empty one first.
        if (lineBytes > 0 && lineBytes + bytes > Width) {
            out += line;
            ++lines;
            if (!(NoTrailingSeparator && full()))
                out += Separator;
            line.clear();
            lineBytes = 0;
            if (full())
                break;
        }
        line += ch;
        lineBytes += bytes;
    }
    if (!full() && !line.isEmpty()) {
        out += line;
        if (!NoTrailingSeparator)
            out += Separator;
    }
    return out;
}

} // namespace

QString WrapTextLines(const QString &Text, int Width, int MaxLines, bool NoTrailingSeparator,
                      const QString &Separator)
{
    return WrapLines(Text, Width, MaxLines, NoTrailingSeparator, Separator);
}

QString WrapTextCRLF(const QString &Text, int Width)
{
    return WrapLines(Text, Width, -1, true, QStringLiteral("\r\n"));
}

QString MakeNumberFormat(const QString &Text, int Decimals, int Width)
{
    QString mask = QStringLiteral("#,##0");
    // For 0 to 3 decimals the part after the last digit placeholder is four characters wide, which
    // keeps masks equally long: 2 decimals add ".00" and one space.
    if (Decimals > 0)
        mask += u'.' + QString(Decimals, u'0') + QString(std::max(0, 3 - Decimals), u' ');
    else
        mask += QString(4, u' ');
    // Text contributes only its length; it is not part of the result.
    const int pad = Width - int(Text.size());
    return (pad > 0 ? QString(pad, u' ') : QString()) + mask;
}

TRect DeflateCellRect(const TRect &Rect, int N)
{
    // The left and top edges move one pixel less than the right and bottom, so N = 1 leaves Left
    // and Top unchanged.
    return {Rect.Left + N - 1, Rect.Top + N - 1, Rect.Right - N, Rect.Bottom - N};
}

TRect DeflateCellRect(const TRect &First, const TRect &Last, int N)
{
    return DeflateCellRect(TRect{First.Left, First.Top, Last.Right, Last.Bottom}, N);
}

TRect DeflateTextRect(const TRect &Rect, int N)
{
    TRect r = DeflateCellRect(Rect, N);
    ++r.Left;
    --r.Right;
    return r;
}

TRect DeflateTextRect(const TRect &First, const TRect &Last, int N)
{
    return DeflateTextRect(TRect{First.Left, First.Top, Last.Right, Last.Bottom}, N);
}

// Pairs with LowerHalfRect, leaving a gap between the halves. With N = 1 and a text rectangle from
// 0 to 20, the upper half ends at 9 and the lower starts at 11.
TRect UpperHalfRect(const TRect &Rect, int N)
{
    TRect r = DeflateTextRect(Rect, N);
    r.Bottom -= N + (r.Bottom - r.Top) / 2;
    return r;
}

TRect LowerHalfRect(const TRect &Rect, int N)
{
    TRect r = DeflateTextRect(Rect, N);
    r.Top += N + (r.Bottom - r.Top) / 2;
    return r;
}

} // namespace zq
