#pragma once
// Number-pattern formatting ("#,##0.00", "0.########", "0.00E+00", sections split by ";")
// and the decimal digits of an 80-bit real that it is built on.
#include "foundation/ZQTypes.h"

#include <QString>
#include <string>

namespace zq {

// A real as decimal digits: value = ±0.Digits × 10^Exponent. Digits has no leading or
// trailing zeros; it is empty for zero.
struct DecimalDigits
{
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
    // Number of digits before the decimal point (0 for |value| < 1).
    int IntegerDigits() const { return IsZero() ? 0 : Exponent; }
};

// The value's decimal expansion with 18 significant digits (the precision of the 80-bit real).
// Not for infinities or NaN.
DecimalDigits ToDecimalDigits(Extended value);

// Rounds half away from zero, keeping `decimals` digits after the point (negative: to tens,
// hundreds, ...).
void RoundDecimalsAt(DecimalDigits &d, int decimals);

// Rounds half away from zero to `count` significant digits.
void RoundSignificant(DecimalDigits &d, int count);

// Formats `value` with a number pattern:
//   0   digit, always written          #   digit, written when significant
//   .   decimal point (dropped when no decimal follows)
//   ,   thousands separators in the integer part
//   E+ E- e+ e-   scientific notation, the zeros after it give the exponent's least digits
//   "x" 'x'   literal text; any other character is written as it stands
//   ;   separates the sections for positive, negative and zero values
// Rounding is half away from zero at the pattern's last decimal, on the value's
// 18-significant-digit expansion. Values with more than 18 integer digits are written in the
// general exponent form ("1E18", "-1.5E20"). The point is always "." and the separator ","
// whatever the locale.
QString FormatFloatPattern(const QString &pattern, Extended value);
// The same, always worked out on the value's decimal digits (what FormatFloatPattern falls back
// to where the binary value cannot decide).
QString FormatFloatPatternByText(const QString &pattern, Extended value);

} // namespace zq
