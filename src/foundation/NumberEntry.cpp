/*
 * Both checks hand typed text to WriteOutTypedNumber and turn a refusal into a message to the user
 * and a false result. One takes a single captioned value, the other walks a list of bounds.
 */
#include "NumberEntry.h"

#include "LibNumber.h"
#include "MessageService.h"

namespace zq {

// Both texts go in through one arg call, so a "%2" inside Caption stays as typed.
QString TooLargeNumberText(const QString &Caption, const QString &Text)
{
    return QStringLiteral("%1「%2」は大きすぎるため、入力前の値に戻しました。").arg(Caption, Text);
}

bool StorableNumber(const QString &Caption, QString &Text, Extended &Value)
{
    if (WriteOutTypedNumber(Text, Value))
        return true;
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                    TooLargeNumberText(Caption, Text), MsgButtons::Ok, MsgAnswer::Ok);
    return false;
}

bool StorableRangeBounds(std::initializer_list<QString *> Bounds)
{
    for (QString *bound : Bounds) {
        Extended value = 0;
        if (WriteOutTypedNumber(*bound, value))
            continue;
        ShowError(QStringLiteral("範囲「%1」は大きすぎます。18桁までの数値を入力してください。")
                      .arg(bound->trimmed()));
        return false;
    }
    return true;
}

} // namespace zq
