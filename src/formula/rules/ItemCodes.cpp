/*
 * Tests item codes against patterns anchored at their first letters, and cuts or joins codes at a
 * width that depends on the level. The kinds overlap, so one code can pass several tests; some
 * tests subtract the miscellaneous costs for that reason, and CodeKindLabel relies on the order of
 * its table. GetCodeHead, GetCodeTail and MakeCodeWithTail all take the width from MainWidth,
 * which keeps their cuts in agreement. Nothing is stored between calls.
 */
#include "formula/rules/ItemCodes.h"

#include "database/GyomuOptions.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/RegExp.h"
#include "foundation/SharedTexts.h"

namespace zq {

namespace {

bool Matches(const QString &code, const QString &pattern)
{
    return !code.isEmpty() && RegExpTest(code, pattern, reIgnoreCase);
}

int MainWidth(int level, const QString &code)
{
    // Unlike the patterns, this comparison with the prefix is case-sensitive.
    return level > 4 && LeftStrMB(code, 3) != SpecialItemCodePrefix ? 12 : 10;
}

const QString kDash = QStringLiteral("-");

} // namespace

bool IsSekoCode(const QString &code)
{
    return Matches(code, QStringLiteral("^C|^D|^W|^K"));
}
bool IsSekoPCode(const QString &code)
{
    // CB, WCB and DCB codes also pass IsSekoCode, so code that tells the two apart must ask this
    // test first.
    return Matches(code, QStringLiteral("^[WD]CB|^CB"));
}
bool IsTankaCode(const QString &code)
{
    // Codes in X and IH enter through the second test; ZS codes already match the letter Z.
    return Matches(code, QStringLiteral("^[MRZYLQV]")) || IsSyozappiCode(code);
}
bool IsRoumuCode(const QString &code)
{
    return Matches(code, QStringLiteral("^R"));
}
bool IsZairyoCode(const QString &code)
{
    // The exclusion matters for ZS codes, which start with Z as well: "Z01" is material, "ZS3" is
    // not.
    return Matches(code, QStringLiteral("^[ZYA]")) && !IsSyozappiCode(code);
}
bool IsZairyoPriceCode(const QString &code)
{
    return Matches(code, QStringLiteral("^[ZYA]")) && !IsSyozappiCode(code);
}
bool IsDenkiCode(const QString &code)
{
    // The length counts CP932 bytes, so V with eight digits (9 bytes) fails and V with nine digits
    // passes.
    return Matches(code, QStringLiteral("^[V]")) && Cp932Length(code) > 9;
}
bool IsSyozappiCode(const QString &code)
{
    return Matches(code, QStringLiteral("^X|^ZS|^IH"));
}
bool IsKikaiCode(const QString &code)
{
    return Matches(code, QStringLiteral("^M|^MP"));
}
bool IsTorokuCode(const QString &code)
{
    return Matches(code, QStringLiteral("^Y"));
}
bool IsPricedCode(const QString &code)
{
    return IsTankaCode(code) && !IsSyozappiCode(code);
}
bool IsCodeZS3(const QString &code)
{
    return Matches(code, QStringLiteral("^ZS3"));
}
bool IsCodeZS8(const QString &code)
{
    return Matches(code, QStringLiteral("^ZS8"));
}
bool IsChinryoCode(const QString &code)
{
    return Matches(code, QStringLiteral("^L"));
}
bool IsSijoCode(const QString &code)
{
    return Matches(code, QStringLiteral("^Q"));
}
bool IsUntenCode(const QString &code)
{
    return Matches(code, QStringLiteral("^K"));
}
bool IsZLQVCode(const QString &code)
{
    return Matches(code, QStringLiteral("^[ZLQV]")) && !IsSyozappiCode(code);
}
bool IsZLYVCode(const QString &code)
{
    return Matches(code, QStringLiteral("^[ZLYV]")) && !IsSyozappiCode(code);
}
bool IsDokusonCode(const QString &code)
{
    return Matches(code, QStringLiteral("^N"));
}
bool IsCommentCode(const QString &code)
{
    return Matches(code, QStringLiteral("^#"));
}
bool IsSonmoCode(const QString &code)
{
    return Matches(code, QStringLiteral("^ZX"));
}

int GetCodeKind(const QString &code)
{
    // The two groups share no first letter, so the order of these tests does not affect the
    // result.
    return IsTankaCode(code) ? 1 : IsSekoCode(code) ? 2 : 0;
}

bool IsDJCode(const QString &code)
{
    return Matches(code, QStringLiteral("^DJ[0-9]*$"));
}
bool IsJCode(const QString &code)
{
    return Matches(code, QStringLiteral("^J[0-9]*$"));
}
bool IsTCode(const QString &code)
{
    return Matches(code, QStringLiteral("^T[0-9]*$"));
}

int GetJTCodeKind(const QString &code)
{
    // A DJ code gives 1 here and still counts as a construction code in GetCodeKind, because it
    // begins with D.
    return IsTCode(code) ? 2 : IsJCode(code) || IsDJCode(code) ? 1 : 0;
}

QString GetCodeHead(int level, const QString &code)
{
    return TrimChars(LeftStrMB(code, MainWidth(level, code)), kDash);
}

QString GetCodeTail(int level, const QString &code)
{
    const int width = MainWidth(level, code);
    const int length = LengthMB(code);
    // A code that fits into the main width has no tail; leaving here also keeps the length passed
    // below positive.
    if (length <= width)
        return QString();
    return TrimChars(RightStrMB(code, length - width), kDash);
}

QString MakeCodeWithTail(int level, const QString &mainCode, const QString &tail)
{
    // With an empty tail the code is returned unchanged, including any tail it already has.
    if (tail.isEmpty())
        return mainCode;
    // The main part is padded with dashes or cut to the width, so an old tail is dropped, and the
    // last three characters of the new tail follow. An ordinary "C123456" at level 5 with tail "7"
    // gives "C123456-----" plus "--7"; GetCodeHead and GetCodeTail strip the dashes again.
    const int width = MainWidth(level, mainCode);
    return LeftStrMB(mainCode + RepeatStr(kDash, width), width) +
           RightStrMB(QStringLiteral("---") + tail, 3);
}

QString GetKyoyoLabel(const QString &name, const QString &daysText, const QString &category)
{
    const QString days = TrimChars(daysText, kBlanks);
    if (days.isEmpty())
        return name;
    const bool fixedCategory = category == u"A" || category == u"B";
    const int32_t v = StrToIntSafe(days);
    if (v < 20)
        return name;
    // A value of 50 with category A or B marks the name, and with another category leaves it as it
    // is. Values from 20 upwards other than 50 replace the name altogether.
    if (v == 50)
        return fixedCategory ? TrimChars(name, kBlanks) + QStringLiteral("･変") : name;
    if (v == 60)
        return fixedCategory ? QStringLiteral("供用日･固") : QStringLiteral("供用日");
    return QStringLiteral("供用日");
}

QString CodeKindLabel(int level, const QString &code)
{
    if (code.isEmpty())
        return QString();
    struct Rule
    {
        bool (*test)(const QString &);
        const char16_t *label;
    };
    // The first match wins, so narrow kinds stand before wide ones: ZS and ZX before material, Y
    // as registered before material, K as machine operation and CB as package before construction.
    static const Rule rules[] = {
        {IsSyozappiCode, u"諸雑費"},
        {IsRoumuCode, u"労務"},
        {IsTorokuCode, u"登録"},
        {IsSonmoCode, u"損耗"},
        {IsZairyoCode, u"材料"},
        {IsDenkiCode, u"電気"},
        {IsKikaiCode, u"機械損料"},
        {IsChinryoCode, u"賃料"},
        {IsSijoCode, u"市場"},
        {IsUntenCode, u"機械運転"},
        {IsSekoPCode, u"施工P"},
        {IsSekoCode, u"施工"},
        {IsSpecialItemCode, u"スペシャル"},
        {IsDokusonCode, u"独損"},
        {IsCommentCode, u"ｺﾒﾝﾄ"},
    };
    QString label = QStringLiteral("不明");
    for (const Rule &rule : rules) {
        if (rule.test(code)) {
            label = QString::fromUtf16(rule.label);
            break;
        }
    }
    return level > 0 ? QStringLiteral("L%1：%2").arg(level).arg(label) : label;
}

bool IsOptionGyomu(const TGkbnOptions &categories, int code)
{
    const TGkbnOption *entry = categories.FindByCode(kOptionGyomuCode);
    // Without an entry for the optional category the result is false even for kOptionGyomuCode
    // itself.
    return entry && entry->Code == code;
}

} // namespace zq
