/*
 * Checks the date helpers with tables of input and expected output: tolerant and strict parsing,
 * formatting, the compact year-month-day texts, serial day and month numbers, and date arithmetic.
 * Parsing can fill a missing year or month from the current date, so the tests that parse or
 * format free text first fix the clock at 10 June 2025. The parsing and formatting functions
 * report unreadable text by raising EConvertError, while several of the others return a neutral
 * result such as an empty text, a null date or 0.
 */
#include "foundation/DateUtil.h"
#include "ZqTest.h"
#include "foundation/Clock.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Fixes "today" for one test.
struct FixedToday
{
    explicit FixedToday(QDate d)
    {
        // The lambda holds its own copy of d, because the clock is read after this constructor has
        // returned.
        SetClock([d] { return QDateTime(d, QTime(9, 0)); });
    }
    // Takes the fixed clock out again even when a test stops early, so the date does not leak into
    // the next test.
    ~FixedToday() { SetClock({}); }
};
} // namespace

TEST(DateUtil, TolerantParserReadsTheUsualShapes)
{
    FixedToday today(QDate(2025, 6, 10));
    struct Case
    {
        const char *text, *format;
        QDate expected;
    };
    // Digits without separators are read by their count: eight hold a full year, six a two-digit
    // year, four a month and day. Two-digit years fall in either century: 24 gives 2024, 61 gives
    // 1961. Day 99 stands for the last day of the month, so 2024/2/99 is 29 February. A lone
    // number is the day when the format has one ("15" gives 2025-06-15), but the month under
    // YYYY/MM ("3" gives 2025-03-01).
    const Case cases[] = {
        {"2024/3/15", "YYYY/MM/DD", {2024, 3, 15}},
        {"2024-03-15", "YYYY/MM/DD", {2024, 3, 15}},
        {"2024.3.15", "YYYY/MM/DD", {2024, 3, 15}},
        {"2024年3月15日", "YYYY/MM/DD", {2024, 3, 15}},
        {"20240315", "YYYY/MM/DD", {2024, 3, 15}},
        {"240315", "YYYY/MM/DD", {2024, 3, 15}},
        {"991231", "YYYY/MM/DD", {1999, 12, 31}},
        {"000101", "YYYY/MM/DD", {2000, 1, 1}},
        {"61/1/2", "YYYY/MM/DD", {1961, 1, 2}},
        {"24/1/2", "YYYY/MM/DD", {2024, 1, 2}},
        {"61-1-2", "YYYY/MM/DD", {1961, 1, 2}},
        {"3/15", "YYYY/MM/DD", {2025, 3, 15}},
        {"0315", "YYYY/MM/DD", {2025, 3, 15}},
        {"15", "YYYY/MM/DD", {2025, 6, 15}},
        {"2024/2/99", "YYYY/MM/DD", {2024, 2, 29}},
        {"2023/2/99", "YYYY/MM/DD", {2023, 2, 28}},
        {"2024/3", "YYYY/MM", {2024, 3, 1}},
        {"202403", "YYYY/MM", {2024, 3, 1}},
        {"3", "YYYY/MM", {2025, 3, 1}},
        {"20240315", "YYYYMMDD", {2024, 3, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDateFmt(U(c.text), U(c.format)), c.expected);
    }
}

TEST(DateUtil, UnreadableTextsRaise)
{
    FixedToday today(QDate(2025, 6, 10));
    // 2024/2/30 raises although day 99 is accepted above, so too large a day is not clamped in
    // general.
    for (const char *text : {"R6/3/15", "2024/2/30", "abc", "2024/13/1", "2023/2/29"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToDateFmt(U(text), U("YYYY/MM/DD")), EConvertError);
    }
    // This parser follows the format's separators, so it refuses the eight plain digits that
    // StrToDateFmt accepts. It still fills in a missing year from the clock.
    EXPECT_THROW(StrToDateWithFormat(U("20240315"), U("YYYY/MM/DD")), EConvertError);
    EXPECT_EQ(StrToDateWithFormat(U("15/3/2024"), U("DD/MM/YYYY")), QDate(2024, 3, 15));
    EXPECT_EQ(StrToDateWithFormat(U("3/15"), U("YYYY/MM/DD")), QDate(2025, 3, 15));
}

TEST(DateUtil, FormatDateText)
{
    FixedToday today(QDate(2025, 6, 10));
    EXPECT_EQ(FormatDateText(U(""), U("YYYY/MM/DD"), U("未定")), U("未定"));
    // A half-width and a full-width blank together count as empty and give the fallback text.
    // Other unreadable text raises instead, as the "x" case below shows.
    EXPECT_EQ(FormatDateText(U(" 　"), U("YYYY/MM/DD"), U("x")), U("x"));
    EXPECT_EQ(FormatDateText(U("20240315"), U("YYYY/MM/DD"), U("")), U("2024/03/15"));
    EXPECT_EQ(FormatDateText(U("2024/3/5"), U("YYYY年MM月DD日"), U("")), U("2024年03月05日"));
    EXPECT_EQ(FormatDateText(U("2024/3"), U("YYYYMM"), U("")), U("202403"));
    EXPECT_THROW(FormatDateText(U("x"), U("YYYY/MM/DD"), U("")), EConvertError);
    // A single M or D writes no leading zero, and DDD writes the short weekday name.
    EXPECT_EQ(FormatDatePattern(QDate(2024, 3, 5), U("YYYY年M月D日(DDD)")), U("2024年3月5日(火)"));
}

TEST(DateUtil, NormalizeDateTextFallsBackToYearAndMonth)
{
    FixedToday today(QDate(2025, 6, 10));
    struct Case
    {
        const char *text, *format, *expected;
    };
    // Unlike FormatDateText, this function hands unreadable text back unchanged instead of
    // raising.
    const Case cases[] = {
        {"2024/3/15", "YYYYMMDD", "20240315"},  {"20240315", "YYYY/MM/DD", "2024/03/15"},
        {"2024/03", "YYYYMMDD", "20240301"}, // not a full date: read as year and month
        {"2024/3", "YYYY/MM/DD", "2024/03/01"}, {"", "YYYYMMDD", ""},
        {"R6/3/15", "YYYYMMDD", "R6/3/15"}, // neither: the text stays
        {"2024/13", "YYYYMMDD", "2024/13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NormalizeDateText(U(c.text), U(c.format)), U(c.expected));
    }
}

TEST(DateUtil, ToMasterYmdMarksTheFirstQuarterMonths)
{
    struct Case
    {
        const char *ymd, *expected;
    };
    // For January to March the month's leading zero becomes a blank, so the text stays eight
    // characters long; April keeps its zero. A six-digit text first gets day 01: 202402 becomes
    // 20240201, then "2024 201".
    const Case cases[] = {
        {"20240105", "2024 105"}, {"20240331", "2024 331"}, {"20240401", "20240401"},
        {"202411", "20241101"},   {"202402", "2024 201"},   {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ymd);
        EXPECT_EQ(ToMasterYmd(U(c.ymd)), U(c.expected));
    }
}

TEST(DateUtil, FirstOfMonthYmdKeepsYearAndMonth)
{
    struct Case
    {
        const char *text, *expected;
    };
    // The text must be a real date and is not merely cut after the month: 20241341 gives an empty
    // text, not 20241301.
    const Case cases[] = {
        {"20240615", "20240601"},
        {"2024/02/29", "20240201"},
        {"20241231", "20241201"},
        {"", ""},
        {"abc", ""},
        {"20241341", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirstOfMonthYmd(U(c.text)), U(c.expected));
    }
}

TEST(DateUtil, LeapYearsAndMonthLengths)
{
    struct Case
    {
        int year;
        bool leap;
    };
    // 1900 counts as a leap year here, unlike in the Gregorian calendar. This agrees with the day
    // numbers tested below, which leave a place for 29 February 1900.
    for (const Case c :
         {Case{1900, true}, {2000, true}, {2100, false}, {2024, true}, {2023, false}}) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(IsLeapYearEx(c.year), c.leap);
        EXPECT_EQ(DaysInMonthEx(c.year, 2), c.leap ? 29 : 28);
    }
    EXPECT_EQ(DaysInMonthEx(2024, 13), 0);
    EXPECT_EQ(DaysInMonthEx(2024, 0), 0);
}

TEST(DateUtil, SerialDayAndMonthNumbers)
{
    struct Case
    {
        QDate date;
        int day;
    };
    // Day 1 is 1 January 1900. Number 60 belongs to the nonexistent 29 February, so 1 March is 61
    // and 1 January 1901 is 1 + 366 = 367.
    const Case cases[] = {
        {{1900, 1, 1}, 1},   {{1900, 2, 28}, 59},    {{1900, 3, 1}, 61},
        {{1901, 1, 1}, 367}, {{2024, 3, 15}, 45366}, {{1899, 12, 31}, 365},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateToDayNumber(c.date), c.day);
        // Earlier dates do not survive the way back: 31 December 1899 gives 365, which is also the
        // number of 30 December 1900.
        if (c.date.year() >= 1900) {
            EXPECT_EQ(DayNumberToDate(c.day), c.date);
        }
    }
    EXPECT_TRUE(DayNumberToDate(60).isNull());
    EXPECT_TRUE(DayNumberToDate(0).isNull());
    // Months count from January 1900 as 1, so January 1901 is 12 + 1 = 13. The day is lost, and
    // the way back gives the first of the month.
    EXPECT_EQ(DateToMonthNumber(QDate(1901, 1, 5)), 13);
    EXPECT_EQ(DateToMonthNumber(QDate(1900, 7, 5)), 7);
    EXPECT_EQ(MonthNumberToDate(13), QDate(1901, 1, 1));
    EXPECT_TRUE(MonthNumberToDate(0).isNull());
}

TEST(DateUtil, ArithmeticClampsToTheMonth)
{
    EXPECT_EQ(AddMonthsToDate(1, QDate(2024, 1, 31)), QDate(2024, 2, 29));
    EXPECT_EQ(AddMonthsToDate(-1, QDate(2024, 3, 31)), QDate(2024, 2, 29));
    EXPECT_EQ(AddMonthsToDate(13, QDate(2023, 12, 31)), QDate(2025, 1, 31));
    EXPECT_EQ(AddYearsToDate(1, QDate(2024, 2, 29)), QDate(2025, 2, 28));
    EXPECT_EQ(AddDaysToDate(1, QDate(2024, 2, 28)), QDate(2024, 2, 29));
    EXPECT_EQ(AddDaysToDate(-366, QDate(2025, 3, 1)), QDate(2024, 2, 29));
    EXPECT_TRUE(AddDaysToDate(1, QDate()).isNull());
    // The result would lie in the year 24, which QDate itself could hold, yet the function answers
    // with a null date.
    EXPECT_TRUE(AddMonthsToDate(-2000 * 12, QDate(2024, 1, 1)).isNull());
    EXPECT_EQ(WeekdayName(QDate(2024, 3, 17)), U("日"));
    EXPECT_EQ(WeekdayName(QDate(2024, 3, 16)), U("土"));
    EXPECT_EQ(WeekdayName(QDate()), U(""));
    // The result is the second date minus the first, hence 10 - 15 = -5. Unreadable text gives 0,
    // which a caller cannot tell from two equal dates.
    EXPECT_EQ(DaysBetweenDateTexts(U("2024/03/15"), U("2024/03/10")), -5);
    EXPECT_EQ(DaysBetweenDateTexts(U("2024/02/28"), U("2024/03/01")), 2);
    EXPECT_EQ(DaysBetweenDateTexts(U("x"), U("2024/03/01")), 0);
}
