#pragma once
// Dates from the many shapes users type, formatting by pattern, and the serial day and month
// numbers of the schedule and cost calculations. A date is a QDate; the null QDate stands for
// "no date" (the value 0 of the arithmetic below).
#include "foundation/ZQTypes.h"

#include <QDate>
#include <QString>

namespace zq {

// A text that is not a date.
ZQ_DECLARE_ERROR(EConvertError, EZQError)

// A text with exactly two "/" is read by the pattern's field order; any other text (or one
// that fails there) by the tolerant parser, which raises on a non-numeric part or an
// impossible date. Missing year, month or day come from today; day 99 is the month's last day.
QDate StrToDateFmt(const QString &text, const QString &format);
// Reads "a/b/c" (or "a/b") in the field order of format (blank: year, month, day); a two-digit
// year above 60 is 19xx, else 20xx; raises EConvertError on failure.
QDate StrToDateWithFormat(const QString &text, const QString &format);
// Default when text is blank; otherwise the date of StrToDateFmt written with format
// (conversion errors propagate).
QString FormatDateText(const QString &text, const QString &format, const QString &defaultText);
// The date in Text written with Format; a text that is not a full date is read once more as a
// year and month. A text that reads as neither comes back unchanged.
QString NormalizeDateText(const QString &text, const QString &format);
// The key compared with master validity dates: year, month with "01"-"03" written " 1"-" 3",
// then the day ("01" when missing). Empty stays empty.
QString ToMasterYmd(const QString &ymd);
// The month of the date in Text as "YYYYMM01"; empty for an empty text or one that is not a date.
QString FirstOfMonthYmd(const QString &text);
// "YYYY/MM/DD" cut from an eight-character text without checking it; empty for an empty text.
QString SlashYmd(const QString &ymd);
// What a date edit box holds, as "YYYYMMDD"; empty for an empty box or a text that is not a
// date (which must never be stored as one).
QString DateEditToYmd(const QString &text);
// A stored "YYYYMMDD" as a date edit box shows it, "YYYY/MM/DD"; empty for an empty text.
QString YmdToDateEdit(const QString &ymd);
// Writes a date by a pattern: YYYY (YY), MM (M), DD (D), DDD/DDDD weekday names, quoted literals;
// any other character stands for itself. Letters are case-insensitive.
QString FormatDatePattern(const QDate &date, const QString &pattern);

int YearOfDate(const QDate &date);
int MonthOfDate(const QDate &date);
int DayOfDate(const QDate &date);

// Leap years as spreadsheets count them: 1900 is one.
bool IsLeapYearEx(int year);
// 0 for a month outside 1..12.
int DaysInMonthEx(int year, int month);

// Serial day number: 1900-01-01 is 1 and 1900 has a February 29 (1900-03-01 is 61). Before 1900
// the result is the day of the year.
int DateToDayNumber(const QDate &date);
// Inverse of DateToDayNumber; null when no date has that number (60, or below 1).
QDate DayNumberToDate(int number);
// (year - 1900) * 12 + month from 1901; the month alone up to 1900.
int DateToMonthNumber(const QDate &date);
// The first day of the serial month; null for a number <= 0.
QDate MonthNumberToDate(int number);

// Date arithmetic; a day past the target month's end is clamped to it; null when no date results.
QDate AddYearsToDate(int years, const QDate &date);
QDate AddMonthsToDate(int months, const QDate &date);
QDate AddDaysToDate(int days, const QDate &date);

// "日" .. "土"; empty for a null date.
QString WeekdayName(const QDate &date);
// Days from a to b ("YYYY/MM/DD" texts), negative when a is later; 0 on any error.
int DaysBetweenDateTexts(const QString &a, const QString &b);

} // namespace zq
