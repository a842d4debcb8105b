/*
 * Keeps process-wide texts. Each message role has two wordings in a constant table indexed by
 * TUpdateMsg; choosing a mode converts one column into the array that lookups read, so callers
 * name a role and need not know the mode. The remaining texts do not depend on the mode: some are
 * constants, two are variables that other code may overwrite.
 */
#include "foundation/SharedTexts.h"

#include <array>

namespace zq {

namespace {

// Both wordings of a role carry the same %s and $$ placeholders, so a caller can fill either one
// alike; nothing here replaces them.
struct Pair
{
    const char16_t *update;
    const char16_t *change;
};

// In the order of TUpdateMsg.
constexpr Pair kTexts[UpdateMsgCount] = {
    {u"更新処理は異常終了しました。", u"設計書変更処理は異常終了しました。"},
    {u"更新処理は実行されませんでした。", u"設計書変更処理は実行されませんでした。"},
    {u"未完成のデータがあるため、更新は出来ません。",
     u"未完成のデータがあるため、設計書変更は出来ません。"},
    {u"更新済みの$$データの為、シミュレーションは出来ません。",
     u"設計書変更済みの$$データの為、シミュレーションは出来ません。"},
    {u"この代価表は更新済みです。", u"この代価表は設計書変更済みです。"},
    {u"この代価表は更新済みです。\r\n変更を行っても結果は反映されません。",
     u"この代価表は設計書変更済みです。\r\n設計書変更を行っても結果は反映されません。"},
    {u"この%sは更新済みです。", u"この%sは設計書変更済みです。"},
    {u"\"%s\"は更新済みのため切り取りすることは出来ません。",
     u"\"%s\"は設計書変更済みのため切り取りすることは出来ません。"},
    {u"\"%s\"は更新済みのため移動することは出来ません。",
     u"\"%s\"は設計書変更済みのため移動することは出来ません。"},
    {u"\"%s\"は更新済みのため削除することは出来ません。",
     u"\"%s\"は設計書変更済みのため削除することは出来ません。"},
    {u"更新済みのツリーへ%sすることは出来ません。",
     u"設計書変更済みのツリーへ%sすることは出来ません。"},
    {u"\"%s\"は更新済みのため上書きすることは出来ません。",
     u"\"%s\"は設計書変更済みのため上書きすることは出来ません。"},
    {u"\"%s\"は更新された標準体系のため非選択にすることは出来ません。",
     u"\"%s\"は設計書変更された標準体系のため非選択にすることは出来ません。"},
    {u"\"%s\"は更新済みのため下位に追加することは出来ません。",
     u"\"%s\"は設計書変更済みのため下位に追加することは出来ません。"},
    {u"\"%s\"は更新済みのため非選択にすることは出来ません。",
     u"\"%s\"は設計書変更済みのため非選択にすることは出来ません。"},
    {u"選択された段落は更新前の算式を保持しています。\r\n削除を行うと差分の出力結果に影響が出ます"
     u"。",
     u"選択された段落は設計書変更前の算式を保持しています。\r\n削除を行うと差分の出力結果に影響が出"
     u"ます。"},
    {u"更新回数を%s回目にします。", u"変更回数を%s回目にします。"},
    {u"更新処理は正常終了しました。", u"設計書変更処理は正常終了しました。"},
    {u"(更新済み)", u"(設計書変更済み)"},
    {u"更新後と更新前で違いは見つかりませんでした。",
     u"設計書変更後と設計書変更前で違いは見つかりませんでした。"},
    {u"$$データの更新差分リストを作成します。\r\nよろしいですか？",
     u"$$データの設計書差分リストを作成します。\r\nよろしいですか？"},
    {u"%s以下のツリーの更新差分リストを作成します。\r\nよろしいですか？",
     u"%s以下のツリーの設計書差分リストを作成します。\r\nよろしいですか？"},
};

std::array<QString, UpdateMsgCount> Select(bool updateMode)
{
    std::array<QString, UpdateMsgCount> t;
    for (int i = 0; i < UpdateMsgCount; ++i)
        t[size_t(i)] = QString::fromUtf16(updateMode ? kTexts[i].update : kTexts[i].change);
    return t;
}

// Built at the first call, so a lookup made while other static objects are still being initialised
// finds the texts ready, in update mode.
std::array<QString, UpdateMsgCount> &Current()
{
    static std::array<QString, UpdateMsgCount> texts = Select(true);
    return texts;
}

} // namespace

void SelectUpdateMessages(bool updateMode)
{
    // The elements are assigned in place: a reference obtained earlier from UpdateMessage stays
    // valid but shows the new wording.
    Current() = Select(updateMode);
}

const QString &UpdateMessage(TUpdateMsg role)
{
    // There is no range check: role has to be one of the 22 enumerators, whose order kTexts
    // follows.
    return Current()[size_t(role)];
}

const QString MsgCGDirectInputSeveral =
    QStringLiteral("一般計算書が複数存在する場合は直接入力は出来ません。");
const QString MsgCGDirectInputNotStandard =
    QStringLiteral("一般計算書が標準タイプ以外の場合は直接入力は出来ません。");
const QString MsgCGDisconnect =
    QStringLiteral("一般計算書との接続が切断されます。\r\n変更してよろしいですか？");
const QString MsgCGDisconnectNamed = QStringLiteral("一般計算書との接続が切断されます。\r\n[%s]");

QString SpecialItemCodePrefix = QStringLiteral("WYB");
QString NumberColumnHeading = QStringLiteral("No.");

// Each of these names begins with the common name below.
const QStringList BorderLineNames = {QStringLiteral("linetop"),  QStringLiteral("linebottom"),
                                     QStringLiteral("lineleft"), QStringLiteral("lineright"),
                                     QStringLiteral("linedown"), QStringLiteral("lineup")};
const QString BorderLineCommonName = QStringLiteral("line");

} // namespace zq
