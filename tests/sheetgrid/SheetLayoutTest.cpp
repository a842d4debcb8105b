/*
 * Checks the arithmetic that turns sheet measures into pixels, text lines, number masks and
 * rectangles. Most tests run a table of inputs and expected results through free functions. The
 * screen zoom is state shared by these functions, so tests that need another zoom set it through a
 * guard. Calls given false as their first argument are expected to ignore that zoom.
 */
#include "ZqTest.h"

#include "sheetgrid/SheetLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zq;

namespace {

// Sets the zoom for one scope, even when an ASSERT leaves the test early. The destructor puts back
// 1.0 and not the earlier value, so guards must not be nested.
struct ZoomGuard
{
    explicit ZoomGuard(Extended z) { SetScreenZoom(z); }
    ~ZoomGuard() { SetScreenZoom(1.0L); }
};

// Decimals such as 0.08 have no exact binary form, so equality would depend on the precision of
// each side.
bool Near(Extended a, Extended b)
{
    return std::fabs(double(a - b)) < 1e-9;
}

} // namespace

TEST(SheetLayout, NarrowWidthTablesFollowTheDigitWidth)
{
    // The values fit pixels divided by the width of one character, rounded to two places. At digit
    // width 8 that character takes 13 pixels: 1/13 gives 0.08 and 12/13 gives 0.92. At 15 it takes
    // 24 pixels, hence 23 entries.
    const std::vector<Extended> d8 = NarrowWidthTable(8);
    const double expected8[] = {0.08, 0.15, 0.23, 0.31, 0.38, 0.46,
                                0.54, 0.62, 0.69, 0.77, 0.85, 0.92};
    ASSERT_EQ(d8.size(), std::size(expected8));
    for (size_t i = 0; i < d8.size(); ++i)
        EXPECT_TRUE(Near(d8[i], expected8[i])) << i + 1 << " px";
    const std::vector<Extended> d15 = NarrowWidthTable(15);
    ASSERT_EQ(d15.size(), 23u);
    EXPECT_TRUE(Near(d15.front(), 0.04));
    EXPECT_TRUE(Near(d15.back(), 0.96));

    ZoomGuard zoom(1.25L);
    EXPECT_EQ(GetDigitWidth(true), 9);
    EXPECT_EQ(GetDigitWidth(false), 8);
    // A zoom of 1.25 gives digit width 9 and a character of 16 pixels: 1/16 gives 0.06 and 15/16
    // gives 0.94.
    const std::vector<Extended> d9 = NarrowWidthTable(GetDigitWidth(true));
    ASSERT_EQ(d9.size(), 15u);
    EXPECT_TRUE(Near(d9.front(), 0.06));
    EXPECT_TRUE(Near(d9.back(), 0.94));
}

TEST(SheetLayout, DigitWidthStepsWithTheZoom)
{
    const struct
    {
        Extended zoom;
        // The pairs 1.12/1.13 and 1.94/1.95 sit on either side of a step, and 3.0 shows that the
        // width stops growing at 15.
        int d;
    } cases[] = {{1.0L, 8},   {1.12L, 8},  {1.13L, 9},  {1.27L, 9},  {1.44L, 10}, {1.54L, 11},
                 {1.64L, 12}, {1.84L, 13}, {1.94L, 14}, {1.95L, 15}, {3.0L, 15}};
    for (const auto &c : cases) {
        ZoomGuard zoom(c.zoom);
        EXPECT_EQ(GetDigitWidth(true), c.d) << double(c.zoom);
    }
}

TEST(SheetLayout, ExcelWidthsAndPixelsConvertLikeExcel)
{
    const struct
    {
        double width;
        int px;
    } toPixel[] = {{0, 1},     {0.08, 1}, {0.5, 7},   {0.92, 12},
                   {0.93, 13}, {1.0, 13}, {8.38, 73}, {10, 85}};
    for (const auto &c : toPixel)
        EXPECT_EQ(ExcelWidthToPixel(false, c.width), c.px) << c.width;
    const struct
    {
        int px;
        double width;
    } toWidth[] = {{13, 1.0}, {12, 0.92}, {1, 0.08}, {72, 8.38}, {73, 8.5}, {0, -0.63}};
    for (const auto &c : toWidth)
        EXPECT_TRUE(Near(PixelToExcelWidth(false, c.px), c.width))
            << c.px << " -> " << double(PixelToExcelWidth(false, c.px));
    // A width round trip settles on a width the grid can show exactly.
    EXPECT_TRUE(Near(NormalizeExcelWidth(false, 8.38L), 8.5L));
    EXPECT_TRUE(Near(NormalizeExcelWidth(false, 0.5L), 0.54L));
}

TEST(SheetLayout, RowHeightsConvertAtNinetySixDpi)
{
    // A point is 96/72 of a pixel, so 13.5 gives 18. 10 points give 13.33, cut to 13 pixels, which
    // is 9.75 points on the way back.
    EXPECT_EQ(PointToPixel(false, 13.5L), 18);
    EXPECT_EQ(PointToPixel(false, 10), 13);
    EXPECT_TRUE(Near(PixelToPoint(false, 18), 13.5L));
    EXPECT_TRUE(Near(NormalizeRowHeight(false, 10), 9.75L));
    ZoomGuard zoom(1.5L);
    EXPECT_EQ(PointToPixel(true, 13.5L), 27);
}

TEST(SheetLayout, CountTextLinesUsesBytes)
{
    // A half-width character counts as 1 byte and a kana as 2. Ten digits at width 4 need 3 lines,
    // three kana make 6 bytes and need 2, and width 0 gives no lines.
    EXPECT_EQ(CountTextLines(QStringLiteral("0123456789"), 0, 4), 3);
    EXPECT_EQ(CountTextLines(QStringLiteral("0123456789"), 0, 0), 0);
    EXPECT_EQ(CountTextLines(QStringLiteral("あいう"), 0, 4), 2);
    EXPECT_EQ(CountTextLines(QString(), -1, 4), 0);
    EXPECT_EQ(CountTextLines(QString(), 1000, 1), 1);
}

TEST(SheetLayout, WrappingNeverSplitsADoubleByteCharacter)
{
    const struct
    {
        const char16_t *text;
        int width, maxLines;
        bool noTrailing;
        // With width 3, "aあ" fills a line exactly, but two kana need 4 bytes and so take a line
        // each. Half-width kana count 1 byte. When maxLines is reached the remaining text is
        // dropped, and noTrailing only decides whether the last line is followed by the separator.
        const char16_t *expected;
    } cases[] = {
        {u"abcdef", 4, 10, false, u"abcd|ef|"},    {u"abcdef", 4, 10, true, u"abcd|ef"},
        {u"aあいう", 3, 10, false, u"aあ|い|う|"}, {u"あいう", 5, 10, false, u"あい|う|"},
        {u"ab\r\ncd", 10, 10, false, u"ab|cd|"},   {u"abcdefgh", 2, 2, true, u"ab|cd"},
        {u"abcdefgh", 2, 2, false, u"ab|cd|"},     {u"ｱｲｳｴ", 3, 10, false, u"ｱｲｳ|ｴ|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WrapTextLines(QString::fromUtf16(c.text), c.width, c.maxLines, c.noTrailing,
                                QStringLiteral("|")),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString() << " width " << c.width;
    EXPECT_EQ(WrapTextCRLF(QStringLiteral("aあいう"), 3), QStringLiteral("aあ\r\nい\r\nう"));
}

TEST(SheetLayout, NumberFormatMasksAreRightAligned)
{
    // The masks fit this count: leading blanks make up the width less the text length, 10 - 3 = 7,
    // and none when that is negative. Trailing blanks stand in for a point and three decimals, so
    // 2 decimals leave 1 blank and 0 decimals leave 4.
    EXPECT_EQ(MakeNumberFormat(QStringLiteral("abc"), 2, 10), QStringLiteral("       #,##0.00 "));
    EXPECT_EQ(MakeNumberFormat(QStringLiteral("abc"), 0, 2), QStringLiteral("#,##0    "));
    EXPECT_EQ(MakeNumberFormat(QString(), 5, 0), QStringLiteral("#,##0.00000"));
}

TEST(SheetLayout, CellRectanglesDeflate)
{
    const TRect r{10, 20, 50, 60};
    // The left and top edges move in by 1, the right and bottom by 2. The text rectangle moves in
    // one more on the left and right. The halves split at the middle, 40, and deflate from there
    // to 38 and 41.
    EXPECT_EQ(DeflateCellRect(r, 2), (TRect{11, 21, 48, 58}));
    EXPECT_EQ(DeflateTextRect(r, 2), (TRect{12, 21, 47, 58}));
    EXPECT_EQ(DeflateTextRect(TRect{10, 20, 30, 40}, TRect{30, 40, 50, 60}, 2),
              (TRect{12, 21, 47, 58}));
    EXPECT_EQ(UpperHalfRect(r, 2), (TRect{12, 21, 47, 38}));
    EXPECT_EQ(LowerHalfRect(r, 2), (TRect{12, 41, 47, 58}));
}

TEST(SheetLayout, AGridWidthLaysOutAsTheSamePixels)
{
    // 72 pixels read as 8.38, which lays out as 73: the grid keeps 8.37.
    EXPECT_EQ(ExcelWidthToPixel(false, PixelToExcelWidth(false, 72)), 73);
    EXPECT_TRUE(Near(GridExcelWidth(false, 72), 8.37));
    EXPECT_TRUE(Near(GridExcelWidth(false, 77), 9.0));
    EXPECT_TRUE(Near(GridExcelWidth(false, 12), 0.92)); // the narrow table
    // Every width the grid lays out (without the screen zoom).
    for (int px = 1; px <= 2000; ++px)
        EXPECT_EQ(ExcelWidthToPixel(false, GridExcelWidth(false, px)), px) << px << " px";
}
