#pragma once
// Numbers typed into the numeric cells of the sheets, checked before they are kept.
#include "foundation/ZQTypes.h"

#include <QString>

namespace zq {

// "<Caption>「<Text>」は大きすぎるため、入力前の値に戻しました。"
QString TooLargeNumberText(const QString &Caption, const QString &Text);

// WriteOutTypedNumber; false, with the warning "<Caption>「<Text>」は大きすぎるため、
// 入力前の値に戻しました。", for a number too large to be written in digits.
bool StorableNumber(const QString &Caption, QString &Text, Extended &Value);

} // namespace zq
