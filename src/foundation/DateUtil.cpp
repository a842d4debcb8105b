/*
 * Reads dates from text, writes them by a pattern, and counts with them in days and months from
 * 1900. Reading goes through StrToDateFmt, which tries a strict slash parser and then a tolerant
 * one; a text that is no date ends in EConvertError, which NormalizeDateText catches to return the
 * text as it came. The arithmetic uses numbers where 1 is the start of 1900 and February 1900 has
 * 29 days, and reports failure as a null QDate.
 */
#include "DateUtil.h"

#include "foundation/Clock.h"

#include <QStringList>

namespace zq {

namespace {

const char16_t *const kWeekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

[[noreturn]] void NotADate(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1'は正しい日付ではありません。").arg(text));
}

// Strict integer: optional blanks around, optional sign, decimal digits only.
int StrictInt(const QString &part, const QString &text)
{
    bool ok = false;
    // toInt also fails for an empty part and for a number beyond int, so both end in the same
    // error.
    const int v = part.trimmed().toInt(&ok, 10);
    if (!ok)
        NotADate(text);
    return v;
}

// Day 99 stands for the last day of the month: 2024/02/99 becomes 29 February. A month outside 1
// to 12 gets 0 days there, which QDate rejects. The year has its own test because QDate accepts
// negative years.
QDate BuildDate(int year, int month, int day, const QString &text)
{
    if (day == 99)
        day = DaysInMonthEx(year, month);
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1)
        NotADate(text);
    return d;
}

// 0 to 60 fall in the 2000s and 61 to 99 in the 1900s: 60 gives 2060, 61 gives 1961.
int TwoDigitYear(int year)
{
    if (year >= 100)
        return year;
    return year > 60 ? 1900 + year : 2000 + year;
}

bool IsBlank(const QString &text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\u3000')
            return false;
    return true;
}

QDate TolerantParse(const QString &text, const QString &format)
{
    const bool hasDay = format.toUpper().contains(u'D');
    // Parts as a tokenizer yields them: a trailing separator gives a trailing empty part.
    QStringList parts;
    if (!text.isEmpty()) {
        QString cur;
        for (QChar c : text) {
            if (QStringView(u"/-. 年月日").contains(c)) {
                parts << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts << cur;
    }
    const qsizetype p = parts.size();
    qsizetype next = p - 1;
    qint64 carry = 0;
    // Takes parts from last to first, skipping empty ones; once they run out it returns what the
    // previous field left in carry. So undivided digits work: "240305" gives day 5 and carry 2403,
    // month 3 and carry 24, then year 24, which becomes 2024.
    auto take = [&]() -> qint64 {
        while (next >= 0 && parts.at(next).isEmpty())
            --next;
        if (next < 0)
            return carry;
        return StrictInt(parts.at(next--), text);
    };
    int year = 0, month = 0, day = 1;
    if (hasDay) {
        qint64 n = take();
        day = int(n % 100);
        carry = n / 100;
        n = take();
        month = int(n % 100);
        carry = n / 100;
        n = take();
        year = int(n % 10000);
        // Tells a typed year 0 from an absent one: "000305" is long enough to hold a year and
        // gives 2000, while "0305" keeps 0 and takes this year below.
        if (p >= 3 || n != 0 || (p <= 1 && text.size() >= 5))
            year = TwoDigitYear(year);
    } else {
        qint64 n = take();
        month = int(n % 100);
        carry = n / 100;
        n = take();
        year = int(n % 10000);
        if (p >= 2 || n != 0)
            year = TwoDigitYear(year);
        carry = n / 10000;
        take();
    }
    const QDate today = Today();
    // Fields still 0 come from today, so an empty text reads as today, or as the first of this
    // month when the pattern has no D.
    if (year == 0)
        year = today.year();
    if (month == 0)
        month = today.month();
    if (day == 0)
        day = today.day();
    return BuildDate(year, month, day, text);
}

} // namespace

QDate StrToDateWithFormat(const QString &text, const QString &format)
{
    // Field order from the first appearance of each letter in the pattern.
    const QString f = format.trimmed().isEmpty() ? QStringLiteral("YYYY/MM/DD") : format.toUpper();
    QString order;
    for (QChar c : f)
        if ((c == u'Y' || c == u'M' || c == u'D') && !order.contains(c))
            order += c;
    // Appending the absent letters makes order hold all three, which the lookups below rely on:
    // "MM/DD" gives M, D, Y.
    if (order.size() < 3)
        for (QChar c : {u'Y', u'M', u'D'})
            if (!order.contains(c))
                order += c;
    const QStringList parts = text.split(u'/');
    if (parts.size() < 2 || parts.size() > 3)
        NotADate(text);
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts.at(i).trimmed().isEmpty())
            NotADate(text);
        v[i] = StrictInt(parts.at(i), text);
    }
    int year = Today().year(), month = 0, day = 0;
    if (parts.size() == 3) {
        for (int i = 0; i < 3; ++i) {
            if (order.at(i) == u'Y')
                year = v[i];
            else if (order.at(i) == u'M')
                month = v[i];
            else
                day = v[i];
        }
        // The typed width decides, not the value: "24" becomes 2024, "0024" stays year 24.
        if (parts.at(order.indexOf(u'Y')).trimmed().size() <= 2)
            year = TwoDigitYear(year);
    } else {
        // Two numbers are month and day of this year, in the pattern's order.
        const bool dayFirst = order.indexOf(u'D') < order.indexOf(u'M');
        month = dayFirst ? v[1] : v[0];
        day = dayFirst ? v[0] : v[1];
    }
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1)
        NotADate(text);
    return d;
}

// Two slashes mean three fields, where the pattern's order counts. The tolerant parser reads day,
// month and year from the end of the text and asks the pattern only whether it has a D.
QDate StrToDateFmt(const QString &text, const QString &format)
{
    if (text.count(u'/') == 2) {
        try {
            return StrToDateWithFormat(text, format);
        } catch (const EConvertError &) {
            // the tolerant parser gets its turn
        }
    }
    return TolerantParse(text, format);
}

QString FormatDatePattern(const QDate &date, const QString &pattern)
{
    QString out;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        const QChar u = c.toUpper();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(pattern).mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (u != u'Y' && u != u'M' && u != u'D') {
            out += c;
            ++i;
            continue;
        }
        // The run length picks the form: for 5 March 2024, "YY.M.D" gives 24.3.5, "DDD" gives 火
        // and "DDDD" gives 火曜日.
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toUpper() == u)
            ++run;
        i += run;
        if (u == u'Y') {
            out += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, u'0')
                            : QString::number(date.year()).rightJustified(4, u'0');
        } else if (u == u'M') {
            out += run == 1 ? QString::number(date.month())
                            : QString::number(date.month()).rightJustified(2, u'0');
        } else if (run <= 2) {
            out += run == 1 ? QString::number(date.day())
                            : QString::number(date.day()).rightJustified(2, u'0');
        } else {
            out += WeekdayName(date);
            if (run >= 4)
                out += QStringLiteral("曜日");
        }
    }
    return out;
}

QString FormatDateText(const QString &text, const QString &format, const QString &defaultText)
{
    // Has to precede parsing, which would read an empty text as today.
    if (IsBlank(text))
        return defaultText;
    const QDate d = StrToDateFmt(text, format);
    if (d.isNull())
        return defaultText;
    return FormatDatePattern(d, format);
}

QString NormalizeDateText(const QString &text, const QString &format)
{
    try {
        return FormatDateText(text, format, QString());
    } catch (const EConvertError &) {
    }
    // "2024/03" under "YYYY/MM/DD": read by the pattern without its day.
    QString monthFormat = format;
    // The first pass takes 3 as the day and 24 as the month of "2024/03" and fails. Under "YYYYMM"
    // it reads as 1 March 2024, which the full pattern writes as "2024/03/01".
    monthFormat.remove(QChar(u'D'), Qt::CaseInsensitive);
    monthFormat.remove(QChar(u'/'));
    try {
        const QDate d = StrToDateFmt(text, monthFormat);
        if (!d.isNull())
            return FormatDatePattern(d, format);
    } catch (const EConvertError &) {
    }
    return text;
}

QString ToMasterYmd(const QString &ymd)
{
    if (ymd.isEmpty())
        return QString();
    QString month = ymd.mid(4, 2);
    // Months 01 to 03 get a blank for their zero, 04 to 09 keep it: "20240305" becomes "2024 305".
    if (month.size() == 2 && month[0] == u'0' && month[1] >= u'1' && month[1] <= u'3')
        month[0] = u' ';
    const QString day = ymd.mid(6, 2);
    return ymd.left(4) + month + (day.isEmpty() ? QStringLiteral("01") : day);
}

QString FirstOfMonthYmd(const QString &text)
{
    if (text.isEmpty())
        return QString();
    try {
        const QString ymd = FormatDateText(text, QStringLiteral("YYYYMMDD"), QString());
        // Blank text arrives as an empty ymd and a five-digit year as nine characters; both give
        // an empty result.
        return ymd.size() == 8 ? ymd.left(6) + QStringLiteral("01") : QString();
    } catch (const EZQError &) {
        return QString();
    }
}

QString SlashYmd(const QString &ymd)
{
    if (ymd.isEmpty())
        return QString();
    return ymd.left(4) + u'/' + ymd.mid(4, 2) + u'/' + ymd.right(2);
}

QString DateEditToYmd(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QString ymd = NormalizeDateText(text, QStringLiteral("YYYYMMDD"));
    // NormalizeDateText hands back a text it cannot read; such a text is no date.
    return QDate::fromString(ymd, QStringLiteral("yyyyMMdd")).isValid() ? ymd : QString();
}

QString YmdToDateEdit(const QString &ymd)
{
    if (ymd.isEmpty())
        return QString();
    return NormalizeDateText(ymd, QStringLiteral("YYYY/MM/DD"));
}

int YearOfDate(const QDate &date)
{
    return date.year();
}
int MonthOfDate(const QDate &date)
{
    return date.month();
}
int DayOfDate(const QDate &date)
{
    return date.day();
}

// 1900 counts as a leap year so that day number 60 is 29 February 1900, a day QDate lacks.
bool IsLeapYearEx(int year)
{
    if (year == 1900)
        return true;
    return year % 4 == 0 && !(year % 100 == 0 && year % 400 != 0);
}

int DaysInMonthEx(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYearEx(year) ? 1 : 0);
}

// Sums the day, the months before it and the whole years: 5 March 2024 is 5 + 60 + 44925 + 366 =
// 45356.
int DateToDayNumber(const QDate &date)
{
    if (!date.isValid())
        return 0;
    int n = date.day();
    for (int m = 1; m < date.month(); ++m)
        n += DaysInMonthEx(date.year(), m);
    // From 1901 on, whole years since 1900 (1900 itself with its 366 days).
    if (date.year() > 1900)
        n += int(QDate(1900, 12, 31).daysTo(QDate(date.year() - 1, 12, 31))) + 366;
    return n;
}

// Number 60 has no QDate and gives null. Above it the base is 30 December 1899, a day earlier than
// below it, to absorb that extra day: 59 is 28 February 1900, 61 is 1 March.
QDate DayNumberToDate(int number)
{
    if (number < 1 || number == 60)
        return {};
    if (number < 60)
        return QDate(1900, 1, 1).addDays(number - 1);
    return QDate(1899, 12, 30).addDays(number);
}

int DateToMonthNumber(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return date.year() > 1900 ? (date.year() - 1900) * 12 + date.month() : date.month();
}

QDate MonthNumberToDate(int number)
{
    if (number <= 0)
        return {};
    // Subtracting 1 first keeps December in its own year: 12 gives December 1900, 13 January 1901.
    return QDate(1900 + (number - 1) / 12, (number - 1) % 12 + 1, 1);
}

QDate AddYearsToDate(int years, const QDate &date)
{
    if (!date.isValid())
        return {};
    const int y = date.year() + years;
    // The day is cut to the month's length, so 29 February 2024 plus one year is 28 February 2025.
    const QDate d(y, date.month(), std::min(date.day(), DaysInMonthEx(y, date.month())));
    return d.isValid() && y >= 1 ? d : QDate();
}

QDate AddMonthsToDate(int months, const QDate &date)
{
    if (!date.isValid())
        return {};
    // Month numbers carry over year ends; a result before January 1900 is null. 31 January 2024
    // plus one month is 29 February.
    const QDate first = MonthNumberToDate(DateToMonthNumber(date) + months);
    if (!first.isValid())
        return {};
    const QDate d(first.year(), first.month(),
                  std::min(date.day(), DaysInMonthEx(first.year(), first.month())));
    return d.isValid() ? d : QDate();
}

QDate AddDaysToDate(int days, const QDate &date)
{
    if (!date.isValid())
        return {};
    return DayNumberToDate(DateToDayNumber(date) + days);
}

QString WeekdayName(const QDate &date)
{
    if (!date.isValid())
        return {};
    // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to index 0.
    return QString::fromUtf16(kWeekdays[date.dayOfWeek() % 7]);
}

// Positive when b is the later date. 0 also stands for a failed read, and an empty text counts as
// today.
int DaysBetweenDateTexts(const QString &a, const QString &b)
{
    try {
        const QDate da = StrToDateFmt(a, QStringLiteral("YYYY/MM/DD"));
        const QDate db = StrToDateFmt(b, QStringLiteral("YYYY/MM/DD"));
        return int(da.daysTo(db));
    } catch (const EZQError &) {
        return 0;
    }
}

} // namespace zq
