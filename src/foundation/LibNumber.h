#pragma once
// Tolerant and strict conversions between text and numbers, the canonical number text and
// the comparison of reals with a fixed tolerance.
#include "foundation/ZQTypes.h"

#include <QString>
#include <cstdint>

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

// TryTextToFloat, then truncation toward zero (clamped to the 32-bit range).
bool TryTextToInt(const QString &Text, int32_t &Value);

// Decimal text, "-" for negatives, no separators.
QString IntToPlainStr(int64_t Value);

// The value as "0.########": at most eight decimals rounded half away from zero on its
// 18-digit expansion, no trailing zeros, "." whatever the locale; 10^18 and more in exponent
// form ("1E18").
QString FloatToPlainStr(Extended Value);

// FloatToPlainStr(Value) read back: the value as its eight-decimal text shows it.
Extended FloatToPlainValue(Extended Value);

// The "0.########" text of Value as a whole number of 10^-8 units, decided without the text
// where that is safe (|Value| below 10^8 and not within reach of a tie at the eighth decimal);
// false where only the text can decide.
bool PlainUnits(Extended Value, int64_t &Units);

// Exact powers of ten 10^0 .. 10^27 (the ones an 80-bit real holds exactly).
inline constexpr int kMaxExactPow10 = 27;
Extended ExactPow10(int n);

// Reads Text (mapped to half-width upper case) as a number in base Radix: "0"-"9" are 0-9,
// every other character counts from "A" = 10, without validation.
int64_t ParseBaseNumber(const QString &Text, int Radix);

bool FloatEquals(Extended A, Extended B);
bool FloatLess(Extended A, Extended B);
bool FloatGreater(Extended A, Extended B);
bool FloatLessOrEqual(Extended A, Extended B);
bool FloatGreaterOrEqual(Extended A, Extended B);
bool FloatIsZero(Extended X);

} // namespace zq
