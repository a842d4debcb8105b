/*
 * Normalises what is typed into the entry dialogs, checks a whole entry before it is taken, and
 * builds the texts of list rows, sums and preset names. The normalising functions clamp or empty a
 * bad value without reporting it, while the check functions return the first problem found and the
 * field it belongs to. The checks do not call the normalisers, so a caller that wants clamped or
 * padded values must run those itself. Sums and correction fields share one formatting helper and
 * are therefore cut alike.
 */
#include "schedule/model/CoEntryInput.h"

#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <QDate>
#include <algorithm>

namespace zq {

namespace {

const QString kThousands = QStringLiteral("#,##0");

QString TwoDecimalsDown(Extended value)
{
    return FormatRoundValue(kRoundDown, 2, 0, value, kThousands, 0);
}

QString Digits(int value, int width)
{
    // The width is a minimum: 7 at width 2 gives "07", while 12345 at width 4 keeps all five
    // digits.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A typed whole number in Low..High as two digits, else empty.
QString TwoDigitsWithin(const QString &text, int low, int high)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const int value = StrToIntSafe(t);
    // Both callers start their range at 1, so text that converts to 0 is emptied here as well.
    if (value < low || value > high)
        return {};
    return Digits(value, 2);
}

QString YearText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Text without a digit reads as 0 but is no year.
    bool ok = false;
    NumberCharsOnly(t).toDouble(&ok);
    const bool digit =
        std::any_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digit)
        return {};
    // No century is added to a short year: "24" is below the floor and becomes "1900".
    return Digits(std::max(StrToIntSafe(t), 1900), 4);
}

QString MissingText(const QString &what)
{
    return QStringLiteral("%1を入力してください。").arg(what);
}

// The day of a "MM/DD" text in a year without February 29 (read as March 1).
QDate SpanDate(int year, const QString &monthDay)
{
    if (monthDay == QLatin1String("02/29"))
        return QDate(year, 3, 1);
    // Reads by fixed position and so depends on the zero-padded form MonthDayText gives. A day the
    // month lacks makes an invalid date, which the caller tests for.
    return QDate(year, monthDay.left(2).toInt(), monthDay.mid(3, 2).toInt());
}

QString MonthDayText(int month, int day)
{
    // Zero padding makes text order equal calendar order for two-digit values; the start > end
    // comparison in CheckHolidayInput relies on it.
    return QString::asprintf("%.2d/%.2d", month, day);
}

} // namespace

QString NormalizeCorrectionText(const QString &Text)
{
    const QString t = TrimChars(Text, kBlanks);
    if (t.isEmpty())
        return {};
    // Held to what six typed characters give: a longer number came back cut by the field's
    // length ("999,999,999,") and was taken as that. An exponent is read as one (1e3 was 13).
    constexpr Extended kLargest = 999999.99L;
    // The clamp comes before the cut, so 1234567 ends as "999,999.99".
    return TwoDecimalsDown(std::clamp<Extended>(NumberTextValue(t), -kLargest, kLargest));
}

void NormalizeMonthDay(QString &Month, QString &Day)
{
    Month = TwoDigitsWithin(Month, 1, 12);
    Day = TwoDigitsWithin(Day, 1, 31);
    // 04/31 loses its day and keeps its month. While the month is blank, a day up to 31 stays,
    // since there is nothing to test it against.
    if (!Month.isEmpty() && !Day.isEmpty() && !QDate(2000, Month.toInt(), Day.toInt()).isValid())
        Day.clear();
}

void NormalizeYears(QString &StartYear, QString &EndYear)
{
    StartYear = YearText(StartYear);
    EndYear = YearText(EndYear);
    // Both years have passed the 1900 floor by now: an end of "24" has become 1900 and is emptied
    // beside a start of 2025. Equal years stay.
    if (!StartYear.isEmpty() && !EndYear.isEmpty() && EndYear.toInt() < StartYear.toInt())
        EndYear.clear();
}

TEntryInputError CheckRestdayInput(bool HasNameField, const QString &Name, const QString &Rate,
                                   const QString &Days)
{
    if (HasNameField && TrimChars(Name, kBlanks).isEmpty())
        return {TEntryField::Name, MissingText(QStringLiteral("補正日数の種類"))};
    const bool hasRate = !TrimChars(Rate, kBlanks).isEmpty();
    const bool hasDays = !TrimChars(Days, kBlanks).isEmpty();
    // Exactly one of the two must be filled; both and neither are errors reported on the rate
    // field. Only presence is tested, so "0" counts as entered.
    if (hasRate && hasDays)
        return {TEntryField::Rate,
                QStringLiteral("補正率と補正日数は、いずれか一方に入力してください。")};
    if (hasRate || hasDays)
        return {};
    return {TEntryField::Rate, MissingText(QStringLiteral("補正率または補正日数"))};
}

TEntryInputError CheckHolidayInput(const THolidayInput &In)
{
    if (TrimChars(In.Name, kBlanks).isEmpty())
        return {TEntryField::Name, MissingText(QStringLiteral("工事抑制期間の種類"))};
    const auto empty = [](const QString &s) { return s.trimmed().isEmpty(); };
    // Month and day share one message; the reported field is the blank one, the month when both
    // are blank.
    if (empty(In.StartMonth) || empty(In.StartDay))
        return {empty(In.StartMonth) ? TEntryField::StartMonth : TEntryField::StartDay,
                MissingText(QStringLiteral("期間 自"))};
    if (empty(In.EndMonth) || empty(In.EndDay))
        return {empty(In.EndMonth) ? TEntryField::EndMonth : TEntryField::EndDay,
                MissingText(QStringLiteral("期間 至"))};
    const QString start = MonthDayText(StrToIntSafe(In.StartMonth), StrToIntSafe(In.StartDay));
    const QString end = MonthDayText(StrToIntSafe(In.EndMonth), StrToIntSafe(In.EndDay));
    // Equal ends mean a single day and skip the width test.
    if (start != end) {
        const QDate from = SpanDate(2001, start);
        // An end earlier in the calendar than the start falls in the next year: 12/28 to 01/04
        // runs from 2001 into 2002 and counts 8 days. With both ends counted, 01/01 to 12/26 is
        // exactly 360 days and passes, while 12/27 is refused.
        const QDate to = SpanDate(start > end ? 2002 : 2001, end);
        // A range the day fields could not hold is as unusable as one that is too wide.
        if (!from.isValid() || !to.isValid() ||
            DateToDayNumber(to) - DateToDayNumber(from) + 1 > 360)
            return {TEntryField::StartMonth, QStringLiteral("日付の範囲が大きすぎます。")};
    }
    if (empty(In.StartYear))
        return {TEntryField::StartYear, MissingText(QStringLiteral("開始適用年"))};
    if (empty(In.EndYear))
        return {TEntryField::EndYear, MissingText(QStringLiteral("終了適用年"))};
    // Both years are known to be filled here; equal years pass as a range of one year.
    if (StrToIntSafe(In.EndYear) < StrToIntSafe(In.StartYear))
        return {TEntryField::StartYear,
                QStringLiteral("%1の範囲を正しく入力してください。").arg(QStringLiteral("適用年"))};
    return {};
}

QStringList EntryRowTexts(const TCoRestday_Item &Item)
{
    // Rate and days carry a trailing blank even when empty, so code reading these columns back
    // must trim them.
    return {Item.Name, Item.Rate + u' ', Item.Days + u' ',
            Item.Enabled ? QStringLiteral("有効") : QString()};
}

QStringList EntryRowTexts(const TCoHoliday_Item &Item)
{
    QString range = Digits(Item.StartMonth, 2) + u'月' + Digits(Item.StartDay, 2) + u'日';
    if (Item.StartMonth != Item.EndMonth || Item.StartDay != Item.EndDay)
        range += QStringLiteral("～") + Digits(Item.EndMonth, 2) + u'月' + Digits(Item.EndDay, 2) +
                 u'日';
    return {range, Item.Name, Digits(Item.StartYear, 4), Digits(Item.EndYear, 4),
            Item.Enabled ? QStringLiteral("有効") : QString()};
}

TRestdaySums RestdaySums(const TCoRestday_List &List)
{
    Extended rate = 0, days = 0;
    // The flags keep a sum of zero apart from no sum: rates of 5 and -5 give "0.00", while no rate
    // at all gives an empty text.
    bool anyRate = false, anyDays = false;
    for (int i = 0; i < List.Count(); ++i) {
        const TCoRestday_Item &item = *List[i];
        if (!item.Enabled)
            continue;
        if (!item.Rate.trimmed().isEmpty()) {
            rate += StrToFloatSafe(item.Rate);
            anyRate = true;
        }
        if (!item.Days.trimmed().isEmpty()) {
            days += StrToFloatSafe(item.Days);
            anyDays = true;
        }
    }
    // Entries are added uncut and only the total is cut, so small fractions can still add up to a
    // shown digit.
    return {anyRate ? TwoDecimalsDown(rate) : QString(),
            anyDays ? TwoDecimalsDown(days) : QString()};
}

QStringList RestdayPresetNames()
{
    return {QStringLiteral("鉄道近接、航空制限などの立地に係る制約条件"),
            QStringLiteral("車両の山積制限や搬出入時間の制限"),
            QStringLiteral("道路の荷重制限"),
            QStringLiteral("スクールゾーンにおける搬入出時間の制限"),
            QStringLiteral("工程・工期の見直しが必要となる場合に要する日数"),
            QStringLiteral("周辺に配慮した作業や搬出入時間の制限"),
            QStringLiteral("荷揚げ設備による制約")};
}

QStringList HolidayPresetNames()
{
    return {QStringLiteral("余裕日"),
            QStringLiteral("夏季休暇"),
            QStringLiteral("年末年始休暇"),
            QStringLiteral("河川の出水期"),
            QStringLiteral("冬期休止期間"),
            QStringLiteral("特別休暇・不稼働日"),
            QStringLiteral("交通規制が行われる時期"),
            QStringLiteral("農業用水等の落水時期"),
            QStringLiteral("魚類等の産卵時期・期間"),
            QStringLiteral("生息動植物への配慮"),
            QStringLiteral("騒音規制等への対応"),
            QString()};
}

} // namespace zq
