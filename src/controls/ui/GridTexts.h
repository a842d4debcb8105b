/*
 * Gives each grid error its Japanese message through an inline function that returns a QString.
 * QStringLiteral lays the text down at compile time, so a call neither converts nor allocates
 * anything.
 */
#pragma once
// The messages of the grid family's errors.
#include <QString>

namespace zq::GridTexts {

inline QString IndexOutOfRange()
{
    return QStringLiteral("グリッドインデックス が範囲を超えています");
}
inline QString FixedColTooBig()
{
    return QStringLiteral("固定列の数は列数より小さくなければなりません");
}
inline QString FixedRowTooBig()
{
    return QStringLiteral("固定行の数は行数より小さくなければなりません");
}
inline QString GridTooLarge()
{
    return QStringLiteral("グリッドが大きすぎます");
}
inline QString TooManyDeleted()
{
    return QStringLiteral("削除する行または列が多すぎます");
}
inline QString RowAddDelete()
{
    return QStringLiteral("グリッドの行を追加/削除することはできません");
}

} // namespace zq::GridTexts
