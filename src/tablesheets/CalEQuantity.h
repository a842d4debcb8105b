#pragma once
// The calculated quantity (計算数量) of a row of the unit-quantity table (単位数量計算表): the
// row's unit quantity times the sheet's survey quantity over the survey basis, by the survey
// rounding, as the table shows it and as its Excel formula.
#include "formula/Marume.h"

#include <QString>

namespace zq {

// U × Q ÷ B in extended precision, rounded and formatted by Rounding; blank for a blank unit
// quantity; "0" for a survey basis of 0 or texts that give no finite quantity.
QString CalEQuantityText(const QString &unit, const QString &survey, const QString &basis,
                         const TMarumeItem &rounding);
// The Excel formula of it from the cells that hold the three values: the product and quotient
// wrapped in the survey rounding (the units-of-five kinds on a fifth, times five).
QString CalEQuantityFormula(const TMarumeItem &rounding, const QString &unitCell,
                            const QString &surveyCell, const QString &basisCell);

} // namespace zq
