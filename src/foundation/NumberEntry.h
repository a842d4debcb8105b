#pragma once
// Numbers typed into the numeric cells of the sheets, checked before they are kept.
#include "foundation/ZQTypes.h"

#include <QString>
#include <initializer_list>

namespace zq {

// "<Caption>「<Text>」は大きすぎるため、入力前の値に戻しました。"
QString TooLargeNumberText(const QString &Caption, const QString &Text);

// WriteOutTypedNumber; false, with the warning "<Caption>「<Text>」は大きすぎるため、
// 入力前の値に戻しました。", for a number too large to be written in digits.
bool StorableNumber(const QString &Caption, QString &Text, Extended &Value);

// The bounds of a rounding's value ranges as typed, kept as texts that are read by their digits:
// each written out in digits where it has an exponent (WriteOutTypedNumber). False, with the error
// "範囲「<Text>」は大きすぎます。18桁までの数値を入力してください。", at the first bound too large
// to be written so; the bounds before it are written out already.
bool StorableRangeBounds(std::initializer_list<QString *> Bounds);

} // namespace zq
