/*
 * Turns the stored colour settings into the colours to draw with. A getter with its own setting
 * reads its GlobalSettings field at each call and lets Pick choose between that value and the
 * built-in colour, so a changed setting takes effect at the next call. The shades are calculated
 * from what those getters return and so follow the user's choice too. The rest are constants that
 * no setting reaches.
 */
#include "foundation/Colors.h"

#include "foundation/ZQRegistry.h"

namespace zq {

namespace {

TColor Pick(qint32 user, TColor builtInColor, bool builtIn)
{
    // The condition groups as (builtIn || user == -1), so the -1 marker is caught before the
    // conversion to TColor.
    return builtIn || user == -1 ? builtInColor : TColor(user);
}

TColor MakeColor(int r, int g, int b)
{
    return FromQColor(QColor(r, g, b));
}

// Each channel times 0.6, truncated.
TColor Darkened(TColor c)
{
    const QColor q = ToQColor(c);
    // In integers 6 / 10 alone would be 0, so each channel is multiplied first: 255 gives 1530,
    // then 153.
    return MakeColor(q.red() * 6 / 10, q.green() * 6 / 10, q.blue() * 6 / 10);
}

} // namespace

TColor GetColorBackOnlyDisplay(bool b)
{
    return Pick(GlobalSettings.ColorBackOnlyDisplay, 0xFFFFE7, b);
}
TColor GetColorFontMemo(bool b)
{
    return Pick(GlobalSettings.ColorFontMemo, 0x0000FF, b);
}
TColor GetColorFontNum(bool b)
{
    return Pick(GlobalSettings.ColorFontNum, 0x000000, b);
}
TColor GetColorInfoBack(bool b)
{
    return Pick(GlobalSettings.ColorInfoBack, 0xE1FFFF, b);
}
TColor GetColorFontPMemo(bool b)
{
    return Pick(GlobalSettings.ColorFontPMemo, 0x0000FF, b);
}
TColor GetColorBackPMemo(bool b)
{
    return Pick(GlobalSettings.ColorBackPMemo, 0xFFFFFF, b);
}
TColor GetColorFontTrStdCpy(bool b)
{
    return Pick(GlobalSettings.ColorFontTrStdCpy, 0xFF5F00, b);
}
TColor GetColorFontTrSpcNod(bool b)
{
    return Pick(GlobalSettings.ColorFontTrSpcNod, 0x005FFF, b);
}
TColor GetColorFontSumMInp(bool b)
{
    return Pick(GlobalSettings.ColorFontSumMInp, 0x0000FF, b);
}
TColor GetColorFontSumMRen(bool b)
{
    return Pick(GlobalSettings.ColorFontSumMRen, 0xFF5F00, b);
}
TColor GetSRKBColorBackOnlyDisplay(bool b)
{
    return Pick(GlobalSettings.SRKBColorBackOnlyDisplay, 0xFFFFE7, b);
}
TColor GetSRKBColorBackNeedUB(bool b)
{
    return Pick(GlobalSettings.SRKBColorBackNeedUB, 0xEBEB43, b);
}
TColor GetSRKBColorBackSelectSKB(bool b)
{
    return Pick(GlobalSettings.SRKBColorBackSelectSKB, 0xA7F5FC, b);
}
TColor GetSRKBColorBackSelectUB(bool b)
{
    return Pick(GlobalSettings.SRKBColorBackSelectUB, 0xFFBBC1, b);
}
TColor GetColorCRest(bool b)
{
    return Pick(GlobalSettings.KPLNColorCRest, MakeColor(252, 213, 180), b);
}
TColor GetColorCMsDt(bool b)
{
    return Pick(GlobalSettings.KPLNColorCMsDt, MakeColor(0, 0, 255), b);
}
TColor GetColorCZenk(bool b)
{
    return Pick(GlobalSettings.KPLNColorCZenk, MakeColor(255, 120, 120), b);
}
TColor GetColorCZenkDark()
{
    // Passing false lets the user's colour through; with none stored, the built-in 255, 120, 120
    // becomes 153, 72, 72.
    return Darkened(GetColorCZenk(false));
}
TColor GetColorCMsDtDark()
{
    return Darkened(GetColorCMsDt(false));
}
TColor GetColorCRestLine(bool b)
{
    THSL hsl;
    RGBToHSL(GetColorCRest(b), hsl);
    // The hue is kept, and the casts drop the fraction: a saturation of 101 gives 70.
    hsl.Saturation = int(hsl.Saturation * 0.7);
    hsl.Lightness = int(hsl.Lightness * 0.6);
    return HSLToRGB(hsl);
}
TColor GetColorBackOnlyDisplayDark()
{
    return Darkened(GetColorBackOnlyDisplay(false));
}
TColor GetColorCoMemo(bool b)
{
    // Shares the ColorFontPMemo setting, not ColorFontMemo, so a change to that setting shows in
    // both places.
    return GetColorFontPMemo(b);
}
TColor GetColorCoNum(bool b)
{
    return GetColorFontNum(b);
}
TColor GetColorCoGray()
{
    return MakeColor(217, 217, 217);
}
TColor GetColorCoLightGreen()
{
    return MakeColor(204, 255, 204);
}
TColor GetColorCoSilver()
{
    return MakeColor(192, 192, 192);
}
TColor GetColorCoLightYellow()
{
    return MakeColor(255, 255, 204);
}
TColor GetColorCoPink()
{
    return MakeColor(255, 204, 204);
}
TColor GetColorCoYellow()
{
    return MakeColor(255, 255, 0);
}
TColor GetColorCoRemainBack()
{
    return MakeColor(255, 204, 255);
}
TColor GetColorCoRemainFont()
{
    return MakeColor(255, 142, 178);
}
TColor GetColorPrintHide(bool)
{
    // No setting is read here, so the text disappears only on a white background.
    return 0xFFFFFF;
}

} // namespace zq
