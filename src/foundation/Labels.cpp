/*
 * Supplies captions, level names and other short display texts, and sorts item codes and number
 * codes into classes. Most functions depend on their arguments alone, but UmuText and
 * GetDokoDoryoRate read GlobalSettings at each call, so a changed setting shows in the next
 * result. Input outside the known ranges mostly gives an empty text or a default name.
 */
#include "foundation/Labels.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"

#include <QRegularExpression>

namespace zq {

namespace {

// Trim in the sense of removing control characters and half-width blanks.
bool IsBlankNote(const QString &note)
{
    // An empty note is blank too. The full-width blank U+3000 lies above the limit and counts as
    // content, so a note made of it is still appended.
    for (QChar c : note)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

} // namespace

QString ExpandDesignWord(const QString &text)
{
    if (!text.contains(u"$$"))
        return text;
    QString result = text;
    // The word is chosen once for the whole text: "$$条件" becomes "設計条件", while "$$一覧" becomes
    // "設計書一覧".
    const QString word = text.contains(u"条件") ? QStringLiteral("設計") : QStringLiteral("設計書");
    return result.replace(QStringLiteral("$$"), word);
}

QString AppendParenNote(const QString &text, const QString &note)
{
    return IsBlankNote(note) ? text : text + u"（" + note + u"）";
}

QString AppendSlashNote(const QString &text, const QString &note)
{
    return IsBlankNote(note) ? text : text + u"／" + note;
}

QString ActionCaption(int action)
{
    static const char16_t *const captions[] = {
        u"追　加", u"作　成", u"変　更", u"設　定", u"編　集",   u"変　更", u"開　く",
        u"削　除", u"開　く", u"開　く", u"開　く", u"読み込み", u"開　く", u"開　く"};
    // Actions count from 1, and the upper limit must follow the length of the table. Several
    // actions share a caption, so a caption does not identify its action.
    if (action < 1 || action > 14)
        return {};
    return QString::fromUtf16(captions[action - 1]);
}

QStringList GetLevelNames()
{
    // The names stand in level order from 0 to 4. The last three are spaced as GetLevelName spaces
    // them with two blanks; its level 5 is not in this list.
    return {QStringLiteral("事業区分"), QStringLiteral("工事区分"), QStringLiteral("工　　種"),
            QStringLiteral("種　　別"), QStringLiteral("細　　別")};
}

QString GetLevelName(int level, int spaces)
{
    const QString pad = RepeatStr(QStringLiteral("　"), spaces);
    switch (level) {
    case 0:
        return QStringLiteral("事業区分");
    case 1:
        return QStringLiteral("工事区分");
    case 2:
        return u"工" + pad + u"種";
    case 3:
        return u"種" + pad + u"別";
    case 4:
        return u"細" + pad + u"別";
    case 5:
        return u"材" + pad + u"料";
    default:
        return {};
    }
}

QString GetSheetName(const TLsObj &lsObj)
{
    // The first name with more than blanks wins, in this order, and is returned untrimmed.
    for (const QString *name : {&lsObj.LsNam, &lsObj.LsBlk, &lsObj.LsUserLNam})
        if (!TrimChars(*name, kBlanks).isEmpty())
            return *name;
    return QStringLiteral("計算書");
}

QString TrimToEditMax(int maxLength, const QString &text)
{
    // A limit of zero or less means no limit.
    return maxLength > 0 ? LeftBytesMB(text, maxLength) : text;
}

MsgAnswer AskSameOrLowerLevel(const QString &message)
{
    // The question has three buttons, so callers must be ready for a cancel besides the two
    // levels.
    return Messages().ShowWithTexts(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), message,
                                    MsgButtons::YesNoCancel, MsgAnswer::Yes,
                                    {QStringLiteral("同一レベル"), QStringLiteral("下位レベル")});
}

QString UmuText(int value)
{
    // Only the value 1 counts as present; any other number gives the negative mark or word.
    if (GlobalSettings.BasicVolExistStyle != 0)
        return value == 1 ? QStringLiteral("○") : QStringLiteral("×");
    return value == 1 ? QStringLiteral("有") : QStringLiteral("無");
}

QString GetDokoDoryoRate(int workKind, int soilType)
{
    const TZQRegistry &s = GlobalSettings;
    // The tables hold pointers into the settings, so no text is copied until one is chosen. Their
    // order is the soil type less 1.
    const QString *cut[] = {&s.DOKODoryoRate1, &s.DOKODoryoRate2, &s.DOKODoryoRate3,
                            &s.DOKODoryoRate4, &s.DOKODoryoRate5, &s.DOKODoryoRate6,
                            &s.DOKODoryoRate7, &s.DOKODoryoRate8};
    const QString *fill[] = {&s.DOKOMoriDoryoRate1, &s.DOKOMoriDoryoRate2, &s.DOKOMoriDoryoRate3};
    auto rate = [](const QString *value, const char16_t *blank) {
        return value->trimmed().isEmpty() ? QString::fromUtf16(blank) : *value;
    };
    QString text;
    if (workKind == 1 || workKind == 2) {
        // A soil type outside 1 to 8 leaves the text empty, and it still goes through the
        // conversion below.
        if (soilType >= 1 && soilType <= 8)
            text = rate(cut[soilType - 1], u"1.000");
    } else if (workKind >= 3 && workKind <= 6) {
        // Soil types 1 to 3 have rates of their own for these work kinds, with 1.111 for a blank
        // setting; 4 to 8 share the first table. Work kind 3 with soil type 5 therefore reads
        // DOKODoryoRate5.
        if (soilType >= 1 && soilType <= 3)
            text = rate(fill[soilType - 1], u"1.111");
        else if (soilType >= 4 && soilType <= 8)
            text = rate(cut[soilType - 1], u"1.000");
    } else {
        return {};
    }
    try {
        return FormatRoundValue(kRoundHalfUp, 3, kFmtAlign, StrToFloatSafe(text),
                                QStringLiteral("#0"), 3);
    } catch (const std::exception &) {
        return {};
    }
}

bool IsSpecialItemCode(const QString &code)
{
    // This test respects case, whereas the pattern below sees the code in upper case: "vs12" is
    // special, "op1" does not pass as an OP code.
    if (code.startsWith(u"OP") || code.left(3) == SpecialItemCodePrefix)
        return true;
    // "\\z", not "$": a code with a line feed after its digits is no such code.
    static const QRegularExpression pattern(QStringLiteral("^(V|VS|VH|VK|W)[0-9]*\\z"));
    // The digits may be missing, so "V" alone matches, but "VX1" does not.
    return pattern.match(code.toUpper()).hasMatch();
}

bool IsOPorYCode(const QString &code)
{
    if (code.startsWith(u"OP"))
        return true;
    // Case counts here, and the third character must be 9: "Y19" and "Y2935" match, "Y59" and
    // "y19" do not.
    static const QRegularExpression pattern(QStringLiteral("^Y[1-4]9[0-9]*\\z"));
    return pattern.match(code).hasMatch();
}

QString ItemSystemLabel(const QString &code, int kind)
{
    if (code.isEmpty())
        return {};
    // For these kinds the code itself is the label; the others show only which of the two systems
    // it belongs to.
    if (kind == 0 || SheetKindBase(kind) == skPriceBreakdown)
        return code;
    return IsSpecialItemCode(code) ? QStringLiteral("スペシャル") : QStringLiteral("標準体系");
}

int GyomuKbnClass(int code)
{
    // Codes up to 100 remain classes of their own, while higher ones fall into two blocks: 57
    // stays 57, 150 gives 101 and 300 gives 201.
    return code <= 100 ? code : code <= 200 ? 101 : 201;
}

int GyomuKbnGroup(int code)
{
    // Differs from GyomuKbnClass only up to 100, where all codes form one group: 57 gives 1.
    return code <= 100 ? 1 : code <= 200 ? 101 : 201;
}

bool IsCodeGroup0134(int value)
{
    // Dropping the last digit accepts 0 to 19 and 30 to 49. 25 gives 2 and 130 gives 13, so both
    // are refused.
    const int g = value / 10;
    return g == 0 || g == 1 || g == 3 || g == 4;
}

int GetProductCode(bool flag)
{
    return flag ? 10 : 9;
}

} // namespace zq
