// The period conditions of the non-working-day rate in the schedule document.
#include "schedule/weather/XcoConditions.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

#include <cmath>

namespace zq {

namespace {

// Node names in the document, in the index order shared by Rate, Days and Computed; renaming one
// loses the values already saved under it.
const QString kCauses[3] = {QStringLiteral("不能日数その他"), QStringLiteral("不能日数降雨"),
                            QStringLiteral("不能日数WBGT")};
const QString kRate = QStringLiteral("率");
const QString kDays = QStringLiteral("日数");
const QString kComputed = QStringLiteral("計算値");
// Full-width dash for "no rate"; an ASCII hyphen does not match it and would be parsed as a
// number.
const QString kDash = QStringLiteral("－");

// Loading passes create = false so that reading adds no nodes to the document; storing forces the
// path into being.
TXMLNode *ConditionsNode(TXMLTag &doc, bool create)
{
    TXMLNode *root = doc.FindRoot();
    if (!root)
        return nullptr;
    const QStringList path = {QStringLiteral("鏡ブロック"), QStringLiteral("工期設定条件")};
    return create ? doc.ForceNode(root, path) : doc.FindNode(root, path);
}

QString Whole(Extended value)
{
    return FormatRoundValue(1, 0, 0, value, QStringLiteral("#0"), 0);
}

} // namespace

// The Text of a rate comes from the node's content, its Value from the computed-value attribute,
// so the two may differ when the shown rate is not the computed one.
TFieldData LoadConditions(TXMLTag &Doc, std::array<TEntExtended, 3> *Computed)
{
    TFieldData data;
    // Cleared before the early return, so a document without conditions leaves no stale values
    // with the caller.
    if (Computed)
        *Computed = {};
    TXMLNode *conditions = ConditionsNode(Doc, false);
    if (!conditions)
        return data;
    data.KSJDay.Text =
        Doc.ReadString(Doc.FindNode(conditions, {QStringLiteral("実工事日数")}), kDays);
    for (size_t i = 0; i < 3; ++i) {
        TXMLNode *cause = Doc.FindNode(conditions, {kCauses[i]});
        data.Rate[i].Text = Doc.ReadString(cause, kRate);
        TXMLNode *rate = cause ? Doc.FindNode(cause, {kRate}) : nullptr;
        const QString computed = TrimChars(Doc.ReadAttrString(rate, kComputed), kBlanks);
        data.Rate[i].Value = StrToFloatSafe(computed);
        if (Computed)
            (*Computed)[i] = {computed, data.Rate[i].Value};
        data.Days[i].Text = Doc.ReadString(cause, kDays);
    }
    return data;
}

// Returns 1 when Data differs from Loaded, else 2, also when the conditions node cannot be had and
// nothing is written. Loaded should be what LoadConditions returned, or the comparison means
// nothing.
int StoreConditions(TXMLTag &Doc, const TFieldData &Data, const TFieldData &Loaded,
                    const std::array<TEntExtended, 3> *Computed)
{
    TXMLNode *conditions = ConditionsNode(Doc, true);
    if (!conditions)
        return 2;
    Doc.WriteString(Doc.ForceNode(conditions, {QStringLiteral("実工事日数")}), Data.KSJDay.Text,
                    kDays);
    bool changed = Data.KSJDay.Text != Loaded.KSJDay.Text;
    for (size_t i = 0; i < 3; ++i) {
        TXMLNode *cause = Doc.ForceNode(conditions, {kCauses[i]});
        TXMLNode *rate = Doc.WriteString(cause, Data.Rate[i].Text, kRate);
        // This text only decides whether the attribute is kept; the number written is always
        // Data's Value.
        const QString &computed = Computed ? (*Computed)[i].Text : Data.Rate[i].Text;
        if (TrimChars(computed, kBlanks).isEmpty())
            Doc.RemoveAttr(rate, kComputed);
        else
            Doc.WriteAttrString(rate, FloatToPlainStr(Data.Rate[i].Value), kComputed);
        Doc.WriteString(cause, Data.Days[i].Text, kDays);
        // Value is compared besides the text, since a new computed rate can leave the displayed
        // text as it was.
        changed = changed || Data.Rate[i].Text != Loaded.Rate[i].Text ||
                  Data.Days[i].Text != Loaded.Days[i].Text ||
                  !FloatIsZero(Data.Rate[i].Value - Loaded.Rate[i].Value);
    }
    return changed ? 1 : 2;
}

QString RateFieldText(const QString &Text)
{
    const QString text = TrimChars(Text, kBlanks);
    if (text.isEmpty())
        return kDash;
    if (text == kDash)
        return text;
    return FormatRoundValue(1, 2, 0, StrToFloatSafe(text), QStringLiteral("#0"), 2);
}

// Work days times rate: 120 days at 0.45 give 54. With either one blank, or the rate a dash, the
// current text stays.
QString NonWorkDaysText(const QString &WorkDays, const QString &Rate, const QString &Current)
{
    const QString days = TrimChars(WorkDays, kBlanks), rate = TrimChars(Rate, kBlanks);
    if (days.isEmpty() || rate.isEmpty() || rate == kDash)
        return Current;
    return Whole(StrToFloatSafe(days) * StrToFloatSafe(rate));
}

// Solves work days + work days × rate = available days. For 200 scheduled days less 20, 10 and 25,
// a rate of 0.45 gives 145 / 1.45 = 100. A rate of -1 would divide by zero and yields an empty
// text.
QString WorkingDaysText(int ScheduledDays, int Preparation, int Cleanup, int NonWorkDays,
                        Extended Rate)
{
    const Extended divisor = Rate + 1;
    if (divisor == 0)
        return QString();
    return Whole(Extended(ScheduledDays - Preparation - Cleanup - NonWorkDays) / divisor);
}

} // namespace zq
