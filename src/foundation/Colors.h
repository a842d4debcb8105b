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
// The construction schedule's bars: the restraint period, this and the previous period's work.
TColor GetKPLNColorCRest(bool builtIn);
TColor GetKPLNColorCMsDt(bool builtIn);
TColor GetKPLNColorCZenk(bool builtIn);
// The colour that hides text in print-outs: always white.
TColor GetColorPrintHide(bool ignored = false);

} // namespace zq
