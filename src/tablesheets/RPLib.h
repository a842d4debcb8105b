#pragma once
// The formula dialect that writes the general table's column formulas as spreadsheet cell
// formulas: the cell dialect with an output text for every operator and constant whose symbol
// differs from the spreadsheet's ("×" is "*", "π" is "pi()"), and the functions that stay
// visible whatever the user's display options say.
#include "formula/RPXls.h"

namespace zq {

class TRPLib : public TRPXls
{
public:
    TRPLib();
    void SetExcelOperatorTexts();

    // A token as a cell formula writes it: operators and constants by their output text where
    // they have one, everything else as typed.
    static QString OutputText(const TRPItem &token);
};

} // namespace zq
