#pragma once
// The user's colours of the interface and the print-outs. A stored -1 means the built-in colour.
#include "foundation/Graphics.h"

namespace zq {

// With BuiltIn on, or when the user has no colour, each gives the built-in colour.
TColor GetColorBackOnlyDisplay(bool builtIn);
TColor GetColorFontMemo(bool builtIn);
TColor GetColorFontNum(bool builtIn);
TColor GetColorInfoBack(bool builtIn);
TColor GetColorFontPMemo(bool builtIn);
TColor GetColorBackPMemo(bool builtIn);
TColor GetColorFontTrStdCpy(bool builtIn);
TColor GetColorFontTrSpcNod(bool builtIn);
TColor GetColorFontSumMInp(bool builtIn);
TColor GetColorFontSumMRen(bool builtIn);
TColor GetSRKBColorBackOnlyDisplay(bool builtIn);
TColor GetSRKBColorBackNeedUB(bool builtIn);
TColor GetSRKBColorBackSelectSKB(bool builtIn);
TColor GetSRKBColorBackSelectUB(bool builtIn);
// The construction schedule's three colours of the settings: the previous period's work days,
// this period's work days and the restraint period.
TColor GetColorCZenk(bool builtIn);
TColor GetColorCMsDt(bool builtIn);
TColor GetColorCRest(bool builtIn);
// Shades of them: each channel of the user's colour times 0.6; the restraint period's line with
// its saturation times 0.7 and its lightness times 0.6.
TColor GetColorCZenkDark();
TColor GetColorCMsDtDark();
TColor GetColorCRestLine(bool builtIn);
// "システム色：入力不可(無効状態)": the read-only background times 0.6.
TColor GetColorBackOnlyDisplayDark();
// The schedule sheets' "システム色：メモ" and "システム色：数値".
TColor GetColorCoMemo(bool builtIn);
TColor GetColorCoNum(bool builtIn);
// Fixed colours of the schedule's sheets, chart and workbook.
TColor GetColorCoGray();
TColor GetColorCoLightGreen();
TColor GetColorCoSilver();
TColor GetColorCoLightYellow();
TColor GetColorCoPink();
TColor GetColorCoYellow();
TColor GetColorCoRemainBack(); // "システム色：設定残日数、雨休率の部分"
TColor GetColorCoRemainFont();
// The colour that hides text in print-outs: always white.
TColor GetColorPrintHide(bool ignored = false);

} // namespace zq
