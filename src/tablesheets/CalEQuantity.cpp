// The calculated quantity of the unit-quantity table.
#include "tablesheets/CalEQuantity.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "output/ExcelFormula.h"

#include <cmath>

namespace zq {

QString CalEQuantityText(const QString &unit, const QString &survey, const QString &basis,
                         const TMarumeItem &rounding)
{
    if (unit.trimmed().isEmpty())
        return QString();
    // The texts are shown or typed numbers, which may carry an exponent.
    const Extended b = NumberTextValue(basis);
    // Dividing by zero raises nothing in floating point: the zero is looked for.
    if (b == 0)
        return QStringLiteral("0");
    const Extended quantity = NumberTextValue(unit) * NumberTextValue(survey) / b;
    if (!std::isfinite(quantity))
        return QStringLiteral("0");
    return FormatRoundValue(rounding.Kind, rounding.Digits, kFmtAlign, quantity,
                            QStringLiteral("#,##0"), 3);
}

QString CalEQuantityFormula(const TMarumeItem &rounding, const QString &unitCell,
                            const QString &surveyCell, const QString &basisCell)
{
    return RoundFormulaText(rounding.Kind, rounding.Digits,
                            unitCell + u'*' + surveyCell + u'/' + basisCell);
}

} // namespace zq
