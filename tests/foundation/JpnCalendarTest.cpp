/*
 * Checks how holiday rules, eras and six-day bases turn into names and days off for real dates.
 * Rules go into lists, a calendar merges the lists, and setting a date and building its month
 * expands them into dated entries, adding substitute and in-between holidays. TMonthCalendar is
 * driven through these steps by hand, whereas TCalendarCoEx takes its lists at construction and
 * answers for dates in differing months directly. The dates were chosen for their weekday, so
 * changing one can change which rule applies.
 */
#include "foundation/JpnCalendar.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// A calendar showing year/month with the given rules, its month built.
struct Month
{
    TMonthCalendar cal;
    // The order matters: rules are merged first, the date then selects the month, and only the
    // build fills in the entries that Names and DayOff look up.
    Month(const THoliday_List &rules, int year, int month)
    {
        cal.MergeHolidays(&rules, true);
        cal.SetDate(QDate(year, month, 1));
        cal.BuildMonthHolidays();
    }
    QString Names(int y, int m, int d) const { return cal.GetHolidayNames(y, m, d); }
    bool DayOff(int y, int m, int d) const { return cal.FindDayOffIndex(y, m, d) >= 0; }
};
} // namespace

TEST(JpnCalendar, EquinoxDaysFollowTheFormulaWithinItsYears)
{
    struct Case
    {
        // A day of 0 means the year lies outside the formula's range, as for 1899 and 2151.
        int year;
        int vernal;
        int autumnal;
    };
    const Case cases[] = {
        {1977, 21, 23}, {2024, 20, 22}, {2025, 20, 23}, {2026, 20, 23}, {2027, 21, 23},
        {2012, 20, 22}, {2099, 20, 23}, {2150, 21, 23}, {2151, 0, 0},   {1899, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(EquinoxDay(c.year, false), c.vernal);
        EXPECT_EQ(EquinoxDay(c.year, true), c.autumnal);
    }
    THoliday_List rules;
    // The arguments are year, month, day, code, name, first year, last year, no-substitute flag
    // and observance flag. A year of 0 repeats yearly and a last year of 0 leaves the rule open;
    // day is 0 here because the code finds it.
    rules.AddHoliday(0, 3, 0, U("C1"), U("春分の日"), 1948, 0, 0, 0);
    rules.AddHoliday(0, 9, 0, U("ｃ２"), U("秋分の日"), 1948, 0, 0, 0); // mapped to "C2"
    EXPECT_EQ(Month(rules, 2024, 3).Names(2024, 3, 20), U("春分の日"));
    EXPECT_EQ(Month(rules, 2024, 9).Names(2024, 9, 22), U("秋分の日"));
    // An equinox day of 0 must produce no entry at all, rather than one dated day 0.
    EXPECT_EQ(Month(rules, 2151, 3).cal.MonthHolidays().Count(), 0);
    EXPECT_EQ(Month(rules, 2024, 4).cal.MonthHolidays().Count(), 0);
}

TEST(JpnCalendar, WeekRulesAndValidity)
{
    THoliday_List rules;
    // The first digit is the week and the second the weekday, Monday being 1. Full-width digits
    // work like plain ones.
    rules.AddHoliday(0, 1, 0, U("２１"), U("成人の日"), 2000, 0, 0, 0); // second Monday
    rules.AddHoliday(0, 1, 15, U(""), U("成人の日"), 1949, 1999, 0, 0);
    // Week 0 stands for every week, so 05 hits the 7th, 14th, 21st and 28th of February 2020.
    rules.AddHoliday(0, 2, 0, U("05"), U("金曜"), 2020, 0, 1, 0); // every Friday
    const Month jan(rules, 2024, 1);
    EXPECT_EQ(jan.Names(2024, 1, 8), U("成人の日"));
    // The fixed-day rule ended in 1999 and the second-Monday rule starts in 2000, so each year
    // gets just one of the two days.
    EXPECT_EQ(jan.Names(2024, 1, 15), U(""));
    const Month old(rules, 1999, 1);
    EXPECT_EQ(old.Names(1999, 1, 15), U("成人の日"));
    EXPECT_EQ(old.Names(1999, 1, 11), U(""));
    const Month feb(rules, 2020, 2);
    for (int d : {7, 14, 21, 28})
        EXPECT_TRUE(feb.DayOff(2020, 2, d)) << d;
    EXPECT_EQ(Month(rules, 2019, 2).cal.MonthHolidays().Count(), 0);
}

TEST(JpnCalendar, SubstituteAndCitizensHolidays)
{
    THoliday_List rules;
    // 2024-03-10 is a Sunday, 03-11 a Monday: the substitute moves on to Tuesday.
    rules.AddHoliday(2024, 3, 10, U(""), U("A"), 2024, 2024, 0, 0);
    rules.AddHoliday(2024, 3, 11, U(""), U("B"), 2024, 2024, 0, 0);
    // Monday 03-18 and Wednesday 03-20 hold Tuesday between them.
    rules.AddHoliday(2024, 3, 18, U(""), U("C"), 2024, 2024, 0, 0);
    rules.AddHoliday(2024, 3, 20, U(""), U("D"), 2024, 2024, 0, 0);
    // Saturday 03-23 and Monday 03-25: the Sunday between stays a Sunday.
    rules.AddHoliday(2024, 3, 23, U(""), U("E"), 2024, 2024, 0, 0);
    rules.AddHoliday(2024, 3, 25, U(""), U("F"), 2024, 2024, 0, 0);
    // A Sunday without substitute.
    rules.AddHoliday(2024, 3, 3, U(""), U("G"), 2024, 2024, 1, 0);
    // A Sunday holiday on the last day before the month moves its substitute into it.
    rules.AddHoliday(2024, 6, 30, U(""), U("H"), 2024, 2024, 0, 0);
    const Month mar(rules, 2024, 3);
    // Sunday the 10th is owed a substitute, but Monday the 11th is already a holiday and keeps its
    // own name, so the 12th takes it.
    EXPECT_EQ(mar.Names(2024, 3, 12), U("振替休日"));
    EXPECT_EQ(mar.Names(2024, 3, 19), U("国民の休日"));
    EXPECT_EQ(mar.Names(2024, 3, 24), U(""));
    // The no-substitute flag on Sunday the 3rd leaves Monday the 4th an ordinary day.
    EXPECT_EQ(mar.Names(2024, 3, 4), U(""));
    EXPECT_EQ(mar.Names(2024, 3, 11), U("B"));
    const Month jul(rules, 2024, 7);
    // June 30 is outside the built month, so building July has to look back at the day before its
    // first.
    EXPECT_EQ(jul.Names(2024, 7, 1), U("振替休日"));
}

TEST(JpnCalendar, ObservancesAreNamedButNoDayOff)
{
    THoliday_List rules;
    rules.AddHoliday(0, 7, 7, U(""), U("七夕"), 0, 0, 1, 1);
    rules.AddHoliday(0, 7, 7, U(""), U("休業日"), 0, 0, 1, 0);
    rules.AddHoliday(0, 3, 3, U(""), U("ひな祭り"), 0, 0, 0, 1);
    const Month jul(rules, 2024, 7);
    // Both names are joined with the day off first, although the observance was added first.
    EXPECT_EQ(jul.Names(2024, 7, 7), U("休業日, 七夕"));
    EXPECT_EQ(jul.cal.MonthHolidays().GetItem(jul.cal.FindDayOffIndex(2024, 7, 7)).Name,
              U("休業日"));
    THoliday_List none;
    TSixdays_List noSix;
    TCalendarCoEx co(rules, none, noSix);
    // 2024-03-03 is a Sunday, but an observance is no day off, and being a Sunday does not count
    // as a holiday here either.
    EXPECT_FALSE(co.IsHoliday(QDate(2024, 3, 3)));
    QString name = U("x");
    EXPECT_TRUE(co.GetHolidayName(QDate(2024, 7, 7), name));
    // Unlike GetHolidayNames, this gives only the day off's name. When nothing is found, the
    // caller's string is emptied.
    EXPECT_EQ(name, U("休業日"));
    EXPECT_FALSE(co.GetHolidayName(QDate(2024, 7, 8), name));
    EXPECT_EQ(name, U(""));
}

TEST(JpnCalendar, ScheduleCalendarCountsNonWorkingDaysAndExpandsEachMonth)
{
    THoliday_List holidays;
    holidays.AddHoliday(0, 1, 1, U(""), U("元日"), 1949, 0, 0, 0);
    THoliday_List nonWork;
    nonWork.AddHoliday(0, 12, 29, U(""), U("年末休暇"), 0, 0, 1, 0);
    nonWork.AddHoliday(0, 1, 1, U(""), U("元日"), 1949, 0, 0, 0); // the same rule merges
    TSixdays_List six;
    TCalendarCoEx co(holidays, nonWork, six);
    // Three rules went in, but the New Year rule is in both lists and is kept once.
    EXPECT_EQ(co.Holidays().Count(), 2);
    EXPECT_TRUE(co.IsHoliday(QDate(2023, 12, 29)));
    // Asking about a date moves the calendar to that month, so a query changes its state. The
    // January queries next force another expansion.
    EXPECT_EQ(co.Month(), 12);
    EXPECT_TRUE(co.IsHoliday(QDate(2023, 1, 1)));
    EXPECT_TRUE(co.IsHoliday(QDate(2023, 1, 2))); // 2023-01-01 is a Sunday
    EXPECT_FALSE(co.IsHoliday(QDate(2023, 12, 28)));
    // With the clear flag set, a null list simply empties the rules.
    co.MergeHolidays(nullptr, true);
    EXPECT_EQ(co.Holidays().Count(), 0);
}

TEST(JpnCalendar, ErasNewestFirst)
{
    TJpnYear_List eras;
    eras.AddEra(U("平成"), U("H"), U("1989/01/08"));
    eras.AddEra(U("令和"), U("R"), U("2019/05/01"));
    // Missing parts of a date default to 1, giving 1926-12-01 here and 1868-01-01 below.
    eras.AddEra(U("昭和"), U("S"), U("1926/12"));
    eras.AddEra(U("明治"), U("M"), U("1868"));
    eras.AddEra(U("壊れ"), U("X"), U("abc"));
    ASSERT_EQ(eras.Count(), 5);
    EXPECT_EQ(eras.GetItem(0).Name, U("令和"));
    EXPECT_EQ(eras.GetItem(2).FirstDay, QDate(1926, 12, 1));
    EXPECT_EQ(eras.GetItem(3).FirstDay, QDate(1899, 12, 30)); // unreadable: the zero date
    EXPECT_EQ(eras.GetItem(4).FirstDay, QDate(1868, 1, 1));
    struct Case
    {
        // The newest era that began in or before the year wins, so a changeover year such as 1989
        // or 2019 belongs to the new era. 1900 finds the unreadable entry because its zero date
        // falls in 1899.
        int year;
        const char *era;
    };
    for (const Case c :
         {Case{2019, "令和"}, {2018, "平成"}, {1989, "平成"}, {1988, "昭和"}, {1900, "壊れ"}}) {
        SCOPED_TRACE(c.year);
        ASSERT_NE(eras.FindByYear(c.year), nullptr);
        EXPECT_EQ(eras.FindByYear(c.year)->Name, U(c.era));
    }
    // The base year is the one before the era starts, so year minus base counts from 1: 2019 -
    // 2018 = 1.
    EXPECT_EQ(eras.FindByYear(2019)->BaseYear, 2018);
    EXPECT_EQ(eras.FindByYear(1867), nullptr);
}

TEST(JpnCalendar, SixDayCycle)
{
    TSixdays_List six;
    // Bases are added out of order on purpose. Codes 1 and 101 both start the cycle at the same
    // name.
    six.AddSixday(2024, 2, 10, 1);
    six.AddSixday(2024, 1, 11, 101);
    TMonthCalendar cal;
    cal.MergeSixdays(&six, true);
    struct Case
    {
        QDate date;
        const char *name;
    };
    const Case cases[] = {
        {{2024, 1, 11}, "先勝"}, {{2024, 1, 12}, "友引"}, {{2024, 1, 15}, "大安"},
        {{2024, 1, 17}, "先勝"}, {{2024, 2, 9}, "赤口"},  {{2024, 2, 10}, "先勝"},
        {{2024, 2, 29}, "友引"}, // the last base reaches to the end of its month
        {{2024, 3, 1}, ""},      {{2024, 1, 10}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(cal.GetRokuyoName(c.date.year(), c.date.month(), c.date.day()), U(c.name));
    }
    TSixdays_List more;
    more.AddSixday(2024, 2, 10, 1); // equal: overwrites
    more.AddSixday(2024, 3, 10, 2);
    cal.MergeSixdays(&more, false);
    EXPECT_EQ(cal.Sixdays().Count(), 3);
    // The new March base extends the February one past its month end: March 1 is 20 days on, and
    // 20 mod 6 = 2 gives the third name.
    EXPECT_EQ(cal.GetRokuyoName(2024, 3, 1), U("先負"));
    EXPECT_EQ(cal.GetRokuyoName(2024, 3, 10), U("友引"));
}

TEST(JpnCalendar, MergeOverwritesEqualRulesAndKeepsOrder)
{
    THoliday_List a;
    a.AddHoliday(0, 5, 5, U(""), U("こどもの日"), 1949, 0, 0, 0);
    THoliday_List b;
    // Differs from the stored rule only in the no-substitute flag, which is not part of the
    // comparison, so it replaces that rule.
    b.AddHoliday(0, 5, 5, U(""), U("こどもの日"), 1949, 0, 1, 0);
    b.AddHoliday(0, 5, 3, U(""), U("憲法記念日"), 1949, 0, 0, 0);
    TMonthCalendar cal;
    cal.MergeHolidays(&a, true);
    cal.MergeHolidays(&b, false);
    ASSERT_EQ(cal.Holidays().Count(), 2);
    EXPECT_EQ(cal.Holidays().GetItem(0).Name, U("憲法記念日"));
    EXPECT_EQ(cal.Holidays().GetItem(1).NoSubstitute, 1);
    // The search key joins year, month and day, and the year beside it must lie within the rule's
    // validity: 1948 comes before 1949 and finds nothing.
    EXPECT_EQ(cal.Holidays().FindFirst({1948, U("Y0M5D5N")}), -1);
    EXPECT_EQ(cal.Holidays().FindFirst({2024, U("Y0M5D5N")}), 1);
    EXPECT_EQ(cal.Holidays().FindNext({2024, U("Y0M5D5N")}, 1), -1);
}
