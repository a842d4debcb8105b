/*
 * Builds the hint texts as plain strings from an item or the sheet header, changing neither.
 * ItemHintText starts with the code line, adds the corrections only for priced codes that are not
 * composites, and ends with the date line. OverheadHintText lays out the header's figures as a
 * small table whose columns are measured in CP932 bytes.
 */
#include "costcalc/unitprice/CalPHint.h"

#include "costcalc/unitprice/CalPPriceTable.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <cmath>
#include <vector>

namespace zq::unitprice {

using namespace Qt::StringLiterals;
using namespace calcsheets;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Brings its own line break, so an empty result leaves no blank line behind. A date of 20240401
// gives 2024/04/01; one shorter than 8 characters gives nothing.
QString DateLine(const TCalPHintFacts &facts, const TSbtItem &item)
{
    const QString ymd = item.Sub.mstymd.trimmed();
    if (!facts.Revised || ymd.length() < 8)
        return QString();
    return kCrLf + u"適用年月日："_s + ymd.left(4) + u"/"_s + ymd.mid(4, 2) + u"/"_s +
           ymd.mid(6, 2);
}

QString PlainRate(Extended value)
{
    return FloatToPlainStr(value);
}

// Each part starts with three blanks, so whichever parts apply can simply be joined on the code's
// line.
QString PricedCorrections(const TCalPHintFacts &facts, const TSbtItem &item, const QString &rowKika)
{
    const QString &code = item.Sub.Code;
    const bool misc = IsSyozappiCode(code);
    QString text;
    if (!item.Komk.TankaHoseiKeisu.isEmpty())
        text += u"   単価補正係数："_s + item.Komk.TankaHoseiKeisu;
    // Unless the item's flag is "1" the rate is shown as 0%, even if another rate is stored.
    if (!misc && facts.TrackWork)
        text += item.Sub.hoseitaiflg != u"1"_s
                    ? u"   歩掛補正率：0％"_s
                    : u"   歩掛補正率："_s + PlainRate(item.Komk.BugakariHoseiRtu) + u"％"_s;
    // This rate is taken from the text of the row's cell, not from the item; an empty cell gives
    // the request to enter it.
    if (misc && !IsCodeZS3(code))
        text += rowKika.isEmpty() ? u"   ※数量欄に諸雑費率(％)を入力してください。"_s
                                  : u"   諸雑費率："_s + rowKika;
    if (IsRoumuCode(code))
        text += u"   労務一括割増率："_s + PlainRate(item.Komk.RoumuHoseiRtu) + u"％"_s;
    // A coefficient of zero, within 1e-10, is shown as 1, meaning no correction.
    if (IsZairyoCode(code) && !facts.TrackWork)
        text += std::fabs(item.Komk.ZairyoHoseiKeisu) <= 1e-10L
                    ? u"   材料補正係数：1"_s
                    : u"   材料補正係数："_s + PlainRate(item.Komk.ZairyoHoseiKeisu);
    return text;
}

// The label padded with blanks to Bytes CP932 bytes.
QString PadBytes(const QString &text, int bytes)
{
    // A kanji takes two bytes in CP932, so a label of four kanji counts 8 and gets 10 blanks to
    // reach 18. A longer text is kept whole, as the count is held at 0.
    return text + QString(std::max<qsizetype>(0, bytes - Cp932Length(text)), QLatin1Char(' '));
}

QString RightBytes(const QString &text, int bytes)
{
    return QString(std::max<qsizetype>(0, bytes - Cp932Length(text)), QLatin1Char(' ')) + text;
}

struct THintLine
{
    QString Label;
    Extended Value;
    QString Unit;
};

} // namespace

QString ItemHintText(const TCalPHintFacts &facts, const TSbtItem &item, const QString &codeLabel,
                     const QString &rowKika)
{
    QString text = u"歩掛コード："_s + codeLabel;
    const QString &code = item.Sub.Code;
    // Composites and codes without a price return here, so they show no corrections.
    if (IsCompositeItem(&item) || !IsTankaCode(code)) {
        if (IsCompositeItem(&item) && !IsSpecialItemCode(code) && !item.Komk.Siki8Code.isEmpty())
            text += kCrLf + u"関連コード："_s + item.Komk.Siki8Code;
        return text + DateLine(facts, item);
    }
    return text + PricedCorrections(facts, item, rowKika) + DateLine(facts, item);
}

// Any kind other than 0 and 1 takes the last set of figures, which has no line for supplied goods.
// The amounts are read from the header's first price entry as they stand; only the two excluded
// amounts are added up here.
QString OverheadHintText(int kind, const QString &kindName, const TSbtItem &header)
{
    const auto &v = header.Tanka[0].Values;
    const QString yen = u"円"_s, pct = u"％"_s;
    std::vector<THintLine> lines;
    switch (kind) {
    case 0:
        lines = {{u"純々工事費"_s, v[dvHeadTaisyoKJ], yen},
                 {u"支給品費"_s, v[dvHeadTaisyoKS], yen},
                 {u"非対象額"_s, v[dvHeadHitaisyoKJ] + v[dvHeadHitaisyoKS], yen},
                 {kindName + u"対象額"_s, v[dvHeadTaisyoK], yen},
                 {kindName + u"率"_s, v[dvHeadRitsuK], pct},
                 {kindName + u"計上額"_s, v[dvHeadKinK], yen}};
        break;
    case 1:
        lines = {{u"純工事費"_s, v[dvHeadTaisyoGJ], yen},
                 {u"支給品費"_s, v[dvHeadTaisyoGS], yen},
                 {u"非対象額"_s, v[dvHeadHitaisyoGJ] + v[dvHeadHitaisyoGS], yen},
                 {kindName + u"対象額"_s, v[dvHeadTaisyoG], yen},
                 {kindName + u"率"_s, v[dvHeadRitsuG], pct},
                 {kindName + u"計上額"_s, v[dvHeadKinG], yen}};
        break;
    default:
        lines = {{u"工事原価"_s, v[dvHeadTaisyoIJ], yen},
                 {u"非対象額"_s, v[dvHeadHitaisyoIJ], yen},
                 {kindName + u"対象額"_s, v[dvHeadTaisyoI], yen},
                 {kindName + u"率"_s, v[dvHeadRitsuI], pct},
                 {kindName + u"計上額"_s, v[dvHeadKinI], yen}};
        break;
    }
    QStringList out;
    for (const THintLine &line : lines) {
        // The number is formatted before padding because the width counts the bytes of the
        // finished text.
        const QString value = FormatRoundValue(2, 2, kFmtOptionalDecimals | kFmtAlign, line.Value,
                                               QStringLiteral("#,##0"), 2);
        out << PadBytes(line.Label, 18) + u"│"_s + RightBytes(value, 16) + line.Unit;
    }
    return out.join(kCrLf);
}

} // namespace zq::unitprice
