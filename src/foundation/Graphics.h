#pragma once
// Colour, length and bitmap helpers shared by grids, editors, figures and print output.
// Metafiles have their own routines (Metafile.h).
#include "foundation/ZQTypes.h"

#include <QColor>
#include <QImage>
#include <Qt>

namespace zq {

// 0x00BBGGRR, red in the low byte.
using TColor = quint32;

// The one conversion between the stored colour form and Qt's; the top byte is ignored.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);

struct THSL
{
    int Hue = 0;        // degrees 0..359
    int Saturation = 0; // 0..255
    int Lightness = 0;  // 0..255
};

void RGBToHSL(TColor color, THSL &hsl);
TColor HSLToRGB(const THSL &hsl);

// Process-wide busy cursor: only the outermost long operation may change it.
// Lock true raises the nesting count, false lowers it.
void SuppressMouseCursor(bool lock);
// True while a suppression is in force (cursor changes are ignored).
bool MouseCursorSuppressed();
// Sets the application-wide cursor (ArrowCursor takes the busy cursor away); does nothing while
// suppressed.
void SetMouseCursor(Qt::CursorShape cursor);

// Length units.
enum : int {
    luTwip = 1,
    luPoint = 2,
    luPixel = 3,
    luInch = 4,
    luCentimetre = 5,
    luMillimetre = 6,
    luMicrometre = 7,
    luScaledPixel = 8 // one unit is 0.92 pixel
};

// Converts through twips (1440 to the inch); the result is rounded to 3 decimals; an unknown
// unit gives 0.
Extended ConvertWidth(Extended dpi, int fromUnit, int toUnit, Extended value);
Extended ConvertHeight(Extended dpi, int fromUnit, int toUnit, Extended value);
Extended ConvertWidthScreen(int fromUnit, int toUnit, Extended value);
Extended ConvertHeightScreen(int fromUnit, int toUnit, Extended value);
Extended ConvertWidth96(int fromUnit, int toUnit, Extended value);
Extended ConvertHeight96(int fromUnit, int toUnit, Extended value);
// The screen's pixels per inch, read once (96 without a screen).
Extended ScreenDpiX();
Extended ScreenDpiY();
// Vertical screen resolution / 96.
Extended ScreenDpiScale();

ZQ_DECLARE_ERROR(EBitmapRotate, EZQError)

// Bits per pixel as the memory budget counts them: 1, 4, 8, 16, 24 or 32; anything else 24.
int BitmapBitsPerPixel(const QImage &bitmap);

// Gives the bitmap a blank image of Width x Height, shrinking both sides by 4/5 until it fits the
// memory budget of four A3 pages at 300 dpi; unless Final, the size set is then 2/3 of that.
// A bitmap without a format is made 24-bit.
void FitBitmapSize(QImage &bitmap, int width, int height, bool final);

// A quarter turn clockwise, every pixel copied unchanged; raises EBitmapRotate.
QImage RotateBitmap90(const QImage &bitmap);
// Degrees div 90 quarter turns clockwise; the source itself is replaced by the turned image and a
// copy returned.
QImage RotateBitmap(QImage &bitmap, int degrees);

// Grey of a colour (round half to even), posterized to Levels when Levels > 0.
TColor GreyColor(TColor color, int levels);
int PosterizeLevel(int value, int levels, int bits);
// Grey of one pixel's channels of Bits bits each, posterized to Levels when Levels > 0.
int PixelGrey(int r, int g, int b, int levels, int bits);
// Turns a bitmap grey in place: pixels, or the colour table of indexed bitmaps; alpha is kept.
void RecolorBitmap(QImage &bitmap, int levels);

} // namespace zq
