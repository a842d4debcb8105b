#pragma once
// Column widths in Excel character units, row heights in points, and the small text and rectangle
// routines that lay out cell texts. Widths reproduce Excel's pixel widths for narrow columns.

#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zq {

// The screen zoom of the sheet output (1.0 at start).
void SetScreenZoom(Extended Zoom);
Extended GetScreenZoom();
// Pixels of one digit: 8 without the zoom, else following the zoom (8..15).
int GetDigitWidth(bool UseZoom);
// The widths of 1 .. d + p - 1 pixels for digit width d (index 0 is 1 pixel).
std::vector<Extended> NarrowWidthTable(int DigitWidth);

int ExcelWidthToPixel(bool UseZoom, Extended Width);
Extended PixelToExcelWidth(bool UseZoom, int Pixels);
int PointToPixel(bool UseZoom, Extended Points);
Extended PixelToPoint(bool UseZoom, int Pixels);
// The width to keep for a column the grid shows Pixels wide: the one that lays out as Pixels
// again (PixelToExcelWidth may round up to a width one pixel wider).
Extended GridExcelWidth(bool UseZoom, int Pixels);
// A width (height) the grid can show exactly.
Extended NormalizeExcelWidth(bool UseZoom, Extended Width);
Extended NormalizeRowHeight(bool UseZoom, Extended Points);

// Characters of a font size that fit a column width.
int CharsInColWidth(int FontSize, Extended Width);
// Lines of Width bytes that Length bytes (0: the text's CP932 length) need.
int CountTextLines(const QString &Text, int Length, int8_t Width);
// Breaks Text into lines of at most Width CP932 bytes; a double-byte character is never split.
QString WrapTextLines(const QString &Text, int Width, int MaxLines, bool NoTrailingSeparator,
                      const QString &Separator);
QString WrapTextCRLF(const QString &Text, int Width);
// A right-aligned number mask as wide as Width (Text gives only its length).
QString MakeNumberFormat(const QString &Text, int Decimals, int Width);

TRect DeflateCellRect(const TRect &Rect, int N);
TRect DeflateCellRect(const TRect &First, const TRect &Last, int N);
TRect DeflateTextRect(const TRect &Rect, int N);
TRect DeflateTextRect(const TRect &First, const TRect &Last, int N);
TRect UpperHalfRect(const TRect &Rect, int N);
TRect LowerHalfRect(const TRect &Rect, int N);

} // namespace zq
