/*
 * Converts between the numbers of a stored row and the texts an item shows. Reading rounds by the
 * item's targets, so the roundings must be in the item before it is called; writing parses the
 * texts again and therefore stores the rounded values.
 */
#include "calcsheets/CalGQuantities.h"

#include "calcsheets/Recalc.h"
#include "calcsheets/SbtItem.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

namespace zq::calcsheets {

namespace {

QString Rounded(Extended x, const TMarumeItem &target)
{
    return FormatQuantity(x, target.Kind, target.Digits);
}

Extended Stored(const QString &text)
{
    Extended x = 0;
    // Full-width digits are narrowed first, so that they parse like plain ones.
    const QString half = LCMapStr(text, kMapHalfWidth).trimmed();
    return !half.isEmpty() && TryGroupedToFloat(half, x) ? x : 0;
}

} // namespace

void ReadCalGQuantities(TSbtItem &item, const TCalGNumbers &numbers, bool variant)
{
    const TMarumeItem &s = item.Marume.S;
    const TMarumeItem &z = variant ? item.Marume.G : item.Marume.S;
    // The previous quantities further down are filled even when the variable is empty.
    if (item.Answer.trimmed().isEmpty()) {
        item.Sryo.clear();
        item.SryoCyos.clear();
    } else {
        item.SryoCyos = Rounded(numbers.Num1, s);
        item.Sryo = Rounded(variant ? numbers.Num2 : numbers.Num1, z);
    }
    item.ZenkSryo1 = Rounded(numbers.ZenkNum1, s);
    item.ZenkSryo2 = Rounded(numbers.ZenkNum2, z);
}

TCalGNumbers CalGQuantitiesToStore(const TSbtItem &item, bool variant)
{
    TCalGNumbers numbers;
    numbers.Num2 = Stored(item.Sryo);
    numbers.Num1 = variant ? Stored(item.SryoCyos) : numbers.Num2;
    return numbers;
}

} // namespace zq::calcsheets
