#pragma once
// Rounding kinds, digit positions and the one rounding routine of the system. Rounding is
// decided on the value's "0.########" text, so representation noise never changes a result.
#include "foundation/ZQTypes.h"

#include <QString>
#include <cstdint>

namespace zq {

// Rounding kinds (one byte). Any other value means no rounding.
inline constexpr uint8_t kRoundHalfUp = 1;     // 四捨五入
inline constexpr uint8_t kRoundDown = 2;       // 切り捨て
inline constexpr uint8_t kRoundUp = 3;         // 切り上げ
inline constexpr uint8_t kRoundHalfUpFive = 4; // 四捨五入(５単位)
inline constexpr uint8_t kRoundDownFive = 5;   // 切り捨て(５単位)
inline constexpr uint8_t kRoundUpFive = 6;     // 切り上げ(５単位)

// Digit positions: 1..6 decimal places, 0..-3 units to thousands; below -900 a number of
// significant digits (-901 = one significant digit).
inline constexpr int32_t kSignificantDigitsBase = -900;

// The most decimals a rounding pattern holds, whatever the position: the significant digits of
// an 80-bit real.
inline constexpr int kMaxPatternDecimals = 18;

// FormatRoundValue flags.
inline constexpr int kFmtOptionalDecimals = 1; // "#" in place of "0" for the decimals
inline constexpr int kFmtAlign = 2;            // pad to the column's decimal width
inline constexpr int kFmtMaskOnly = 4;         // the pattern only, no value
inline constexpr int kFmtSheetMask = 8;        // the pattern only, padding quoted for a sheet

// List index 0..5 -> kind 1..6; anything else -> 0.
uint8_t RoundKindFromIndex(int Index);
// Kind 1..6 -> list index 0..5 (top bit ignored); anything else -> -1.
int RoundKindToIndex(uint8_t Kind);
// "四捨五入" ... (top bit ignored); "＊＊＊＊" for other kinds.
QString RoundKindName(uint8_t Kind);
// "整数位　１桁", "小数以下２桁", "有効数位３桁" ...; "＊＊＊＊＊＊" for other codes.
QString DigitPosName(int32_t Pos);

// The effective number of decimal places of position Pos for the value X.
int SignificantDigitPos(int32_t Pos, Extended X);

// Rounds X by Kind at position Pos.
Extended RoundValue(uint8_t Kind, int32_t Pos, Extended X);

// RoundValue for half-up, down and up at 1 to 8 decimals, decided on the whole 10^-8 units of
// the eight-decimal texts; false for other kinds and places, for zero, and where the texts lie
// beyond the units' reach (RoundValue then decides).
bool RoundAtDecimals(uint8_t Kind, int32_t Digits, Extended X, Extended &Result);

// Decimals that X has up to the position Pos.
int DecimalsAtPos(int32_t Pos, Extended X);
// Decimals X really has, at most 3.
int DecimalsOfValue(Extended X);
// DecimalsOfValue of the text's value; 0 for a blank text.
int DecimalsOfText(const QString &Text);

// Rounds X and formats it with BaseFormat (e.g. "#,##0") extended by the position's decimals,
// or (flags 4 and 8) returns that number pattern. Width is the column's decimal width.
QString FormatRoundValue(uint8_t Kind, int32_t Pos, int Flags, Extended X,
                         const QString &BaseFormat, int Width);
// The number pattern of a digit position.
QString FormatRoundMask(int32_t Pos, int Flags, const QString &BaseFormat, int Width);

} // namespace zq
