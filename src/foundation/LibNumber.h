#pragma once
// Tolerant and strict conversions between text and numbers, the canonical number text and
// the comparison of reals with a fixed tolerance.
#include "foundation/ZQTypes.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zq {

// Absolute tolerance of every real comparison.
inline constexpr Extended kFloatTolerance = 1e-10L;

// The single-byte characters "+", "-", "." and "0"-"9" of Text, in order ("0" when none).
// Full-width digits are dropped, never read as digits.
QString NumberCharsOnly(const QString &Text);

// NumberCharsOnly, then strict conversion (0 when it fails), truncated toward zero;
// clamped to the 32-bit range.
int32_t StrToIntSafe(const QString &Text);

// NumberCharsOnly, then strict conversion; 0 when it fails.
Extended StrToFloatSafe(const QString &Text);

// Strict conversion of the unchanged text: optional blanks, sign, digits with at most one
// ".", optional exponent. Value is set only on success.
bool TryTextToFloat(const QString &Text, Extended &Value);

// TryTextToFloat of the text with its thousands separators (every ",") removed.
bool TryGroupedToFloat(const QString &Text, Extended &Value);

// A number text the program wrote (FloatToPlainStr and the number patterns write 10^18 and more
// with an exponent) or a user typed into a numeric cell: a number of the strict grammar,
// thousands separators allowed, is read as it stands, its exponent too; one past the extended
// range is infinite, and the text written for the largest double reads as that double. Any other
// text is read as StrToFloatSafe reads it.
Extended NumberTextValue(const QString &Text);
// NumberTextValue of a number as a cell or box shows it: full-width digits and blanks around it
// allowed.
Extended ShownNumberValue(const QString &Text);

// A number typed into a numeric cell as the program keeps number texts, which are read by their
// digits alone (StrToFloatSafe): Value gets the number and Text is written in plain digits where
// its digits read otherwise (an exponent). A text that is no number is kept, Value unchanged.
// False, both unchanged, for a number too large to be written in digits (10^18 and more).
bool WriteOutTypedNumber(QString &Text, Extended &Value);

// TryTextToFloat, then truncation toward zero (clamped to the 32-bit range).
bool TryTextToInt(const QString &Text, int32_t &Value);

// Decimal text, "-" for negatives, no separators.
QString IntToPlainStr(int64_t Value);

// The value as "0.########": at most eight decimals rounded half away from zero on its
// 18-digit expansion, no trailing zeros, "." whatever the locale; 10^18 and more in exponent
// form ("1E18").
QString FloatToPlainStr(Extended Value);
// The same text in ASCII into Out (room for 32), its length; -1 for the values whose text
// FloatToPlainStr makes the long way (10^18 and more, halves at the ninth decimal, not finite).
int FloatToPlainChars(Extended Value, char *Out);

// DecimalWhole for |Value| of 10^10 and more, worked out on the exact decimal expansion: false
// from 10^18 on and where the whole number reaches 2^62.
bool DecimalWholeLarge(Extended Value, int Decimals, Extended &Whole);
// FloatToPlainValue for |Value| from 10^10 to 10^18 (where the eight-decimal text is the
// 18-digit expansion itself), worked out on the exact decimal expansion; false outside that.
bool PlainValueLarge(Extended Value, Extended &Plain);
// The eight-decimal text of |Value| from 10^10 to 10^18 as its digits: the 18-digit expansion
// as a whole number (signed as Value) of 10^-Decimals units, Decimals 0 .. 7; false outside.
bool PlainDigitsLarge(Extended Value, int64_t &Digits, int &Decimals);

// DecimalWhole for |Value| below 10^10 (false from there on): written apart, so that where
// Whole goes no further than the caller the numbers stay in registers.
inline bool DecimalWholeSmall(Extended Value, int Decimals, Extended &Whole)
{
    static constexpr Extended kScale[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L};
    // 10^(Decimals - 17) rounded up to a double: an 80-bit constant is a slow load, and a
    // margin a little wider only sends a few more values the exact way.
    static constexpr double kMargin[] = {
        0x1.70ef54646d497p-57, 0x1.cd2b297d889bdp-54, 0x1.203af9ee75616p-50,
        0x1.6849b86a12b9cp-47, 0x1.c25c268497682p-44, 0x1.19799812dea12p-40,
        0x1.5fd7fe1796496p-37, 0x1.b7cdfd9d7bdbbp-34, 0x1.12e0be826d695p-30};
    // Half the step of the 18-digit expansion of a value of 9 (10) integer digits, in units of
    // 10^-Decimals: 0.5 * 10^(Decimals - 9) (10^(Decimals - 8)); none where it is the unit.
    static constexpr Extended kHalfStep9[] = {5e-10L, 5e-9L, 5e-8L, 5e-7L, 5e-6L,
                                              5e-5L,  5e-4L, 5e-3L, 5e-2L};
    static constexpr Extended kHalfStep10[] = {5e-9L, 5e-8L, 5e-7L, 5e-6L, 5e-5L,
                                               5e-4L, 5e-3L, 5e-2L, 0};
    // Adding 1.5 * 2^63 leaves units in the last place of the 64-bit mantissa.
    constexpr Extended kDropFraction = 0x1.8p63L;
    const Extended a = std::fabs(Value);
    if (Decimals < 0 || Decimals > 8 || !(a < 1e10L))
        return false;
    const Extended y = Value * kScale[Decimals];
    const Extended n = (y + kDropFraction) - kDropFraction; // nearest whole number
    const Extended d = y - n;                               // exact
    const Extended fromHalf = std::fabs(d) - 0.5L;
    // 18 digits move a·10^k by less than 5·a·10^(k-18), the product by less than a·10^k·2^-64.
    // From 10^8 on the margin is the half step itself, with twice the product's error.
    const Extended margin = a < 1e8L   ? a * kMargin[Decimals]
                            : a < 1e9L ? kHalfStep9[Decimals] + a * kScale[Decimals] * 0x1p-63L
                                       : kHalfStep10[Decimals] + a * kScale[Decimals] * 0x1p-63L;
    if (std::fabs(fromHalf) <= margin)
        return false;
    Whole = n; // never a negative zero: (y + c) - c is +0 when zero
    return true;
}

// Value rounded half away from zero at Decimals (0..8) places as a text of its 18-digit
// expansion rounds it, as a whole number of 10^-Decimals units (an integral real) below 2^62,
// decided without the text where that is safe: |Value| below 10^10 and not within reach of a
// tie, where the rounding to 18 digits that the text makes first could tip it, or of 10^10 and
// more, where the expansion is worked out exactly. False where only the text can decide.
inline bool DecimalWhole(Extended Value, int Decimals, Extended &Whole)
{
    if (!(std::fabs(Value) < 1e10L))
        return Decimals >= 0 && Decimals <= 8 &&
               DecimalWholeLarge(Value, Decimals, Whole); // refuses NaN and infinities
    return DecimalWholeSmall(Value, Decimals, Whole);
}

// Whether two reals hold the same bits, sign of zero included: what is worked out from a real
// is a function of them alone.
inline bool SameBits(const Extended &A, const Extended &B)
{
    uint64_t a = 0, b = 0;
    uint16_t ea = 0, eb = 0;
    std::memcpy(&a, &A, 8);
    std::memcpy(&b, &B, 8);
    std::memcpy(&ea, reinterpret_cast<const char *>(&A) + 8, 2);
    std::memcpy(&eb, reinterpret_cast<const char *>(&B) + 8, 2);
    return a == b && ea == eb;
}

// The "0.########" text of Value as a whole number of 10^-8 units (see DecimalWhole).
inline bool PlainWhole(Extended Value, Extended &Whole)
{
    return DecimalWhole(Value, 8, Whole);
}

// A whole number below 2^62 held in a real, as an integer.
inline int64_t WholeToInt64(Extended Whole)
{
    // A whole number is stored as it is whatever the rounding mode, and without the switch of
    // that mode a conversion makes.
    int64_t units = 0;
    asm("fistpll %0" : "=m"(units) : "t"(Whole) : "st");
    return units;
}

// FloatToPlainStr(Value) read back through its text.
Extended FloatToPlainValueByText(Extended Value);
// FloatToPlainValue where DecimalWholeSmall cannot decide it.
Extended FloatToPlainValueApart(Extended Value);

// FloatToPlainStr(Value) read back: the value as its eight-decimal text shows it.
inline Extended FloatToPlainValue(Extended Value)
{
    Extended whole = 0;
    if (DecimalWholeSmall(Value, 8, whole))
        return whole / 1e8L;
    return FloatToPlainValueApart(Value);
}

// PlainWhole as a 64-bit integer.
inline bool PlainUnits(Extended Value, int64_t &Units)
{
    Extended whole = 0;
    if (!PlainWhole(Value, whole))
        return false;
    Units = WholeToInt64(whole);
    return true;
}

// The eight-decimal text of Value as a whole number of 10^-Scale units, trailing zeros
// included: Scale 8 where PlainUnits decides it, else for values of eleven to eighteen integer
// digits the decimals of their 18-digit expansion (PlainDigitsLarge). False where only the
// text can decide, or the text is in exponent form.
inline bool PlainScaledUnits(Extended Value, int64_t &Units, int &Scale)
{
    if (PlainUnits(Value, Units)) {
        Scale = 8;
        return true;
    }
    return !(std::fabs(Value) < 1e10L) && PlainDigitsLarge(Value, Units, Scale);
}

// Exact powers of ten 10^0 .. 10^27 (the ones an 80-bit real holds exactly).
inline constexpr int kMaxExactPow10 = 27;
inline constexpr Extended kExactPow10[kMaxExactPow10 + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
inline Extended ExactPow10(int n)
{
    return kExactPow10[n];
}

// Reads Text (mapped to half-width upper case) as a number in base Radix: "0"-"9" are 0-9,
// every other character counts from "A" = 10, without validation.
int64_t ParseBaseNumber(const QString &Text, int Radix);

inline bool FloatEquals(Extended A, Extended B)
{
    return std::fabs(A - B) <= kFloatTolerance;
}
bool FloatLess(Extended A, Extended B);
bool FloatGreater(Extended A, Extended B);
bool FloatLessOrEqual(Extended A, Extended B);
bool FloatGreaterOrEqual(Extended A, Extended B);
inline bool FloatIsZero(Extended X)
{
    return std::fabs(X) <= kFloatTolerance;
}

} // namespace zq
