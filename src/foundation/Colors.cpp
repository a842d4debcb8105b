#include "foundation/Colors.h"

#include "foundation/ZQRegistry.h"

namespace zq {

namespace {

TColor Pick(qint32 user, TColor builtInColor, bool builtIn)
{
    return builtIn || user == -1 ? builtInColor : TColor(user);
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
TColor GetKPLNColorCRest(bool b)
{
    return Pick(GlobalSettings.KPLNColorCRest, 0xB4D5FC, b);
}
TColor GetKPLNColorCMsDt(bool b)
{
    return Pick(GlobalSettings.KPLNColorCMsDt, 0xFF0000, b);
}
TColor GetKPLNColorCZenk(bool b)
{
    return Pick(GlobalSettings.KPLNColorCZenk, 0x7878FF, b);
}
TColor GetColorPrintHide(bool)
{
    return 0xFFFFFF;
}

} // namespace zq
