// The non-working days judged from the weather data, the averaging periods, the day summary and
// the rates of the three causes.
#include "schedule/weather/XcoRates.h"

#include "foundation/DateUtil.h"
#include "foundation/JpnCalendar.h"
#include "foundation/LibRound.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

qint32 Day(int y, int m, int d)
{
    return DateToDayNumber(QDate(y, m, d));
}

void AddPrec(TXCO_PRECList &list, qint32 day, Extended mm, bool error = false)
{
    TXCO_PRECItem *item = list.AddItem(true);
    item->Date.Number = day;
    item->Precip.Value = mm;
    item->Error = error;
}

// Hours 1:00 to Count:00 of a day, all at Wbgt.
void AddHours(TXCO_WBGTList &list, qint32 day, int count, Extended wbgt)
{
    for (int h = 1; h <= count; ++h) {
        TXCO_WBGTItem *item = list.AddItem(true);
        item->Date.Number = day;
        item->Time.Number = h * 100;
        item->Wbgt.Value = wbgt;
    }
}

TEST(XcoRates, ADayAtTheThresholdIsNonWorkingOnlyWithAtOrAbove)
{
    TXCO_PRECList prec;
    AddPrec(prec, Day(2024, 7, 1), 10);
    AddPrec(prec, Day(2024, 7, 2), 30, true);
    JudgePrecipitation(prec);
    EXPECT_TRUE(prec[0]->NonWorking);
    EXPECT_FALSE(prec[1]->NonWorking) << "an error item is never non-working";
    prec.Condition = 1;
    JudgePrecipitation(prec);
    EXPECT_FALSE(prec[0]->NonWorking);

    TXCO_WBGTList wbgt;
    AddHours(wbgt, Day(2024, 7, 1), 24, 31);
    JudgeWbgt(wbgt);
    int hours = 0;
    for (int i = 0; i < wbgt.Count(); ++i)
        hours += wbgt[i]->NonWorking ? 1 : 0;
    EXPECT_EQ(hours, 10) << "8:00 to 17:00";
}

TEST(XcoRates, ThreeYearsEndingWithAFiscalYearHoldALeapDay)
{
    qint32 from = 0, to = 0;
    AveragingPeriod(2023, 3, from, to);
    EXPECT_EQ(from, Day(2021, 4, 1));
    EXPECT_EQ(to, Day(2024, 3, 31));
    EXPECT_EQ(AveragingPeriodLabel(from, to), QStringLiteral("2021/4/1～2024/3/31  1096日間"));
    AveragingPeriod(2023, 0, from, to);
    EXPECT_EQ(from, Day(2023, 4, 1));
}

TEST(XcoRates, EachDayCountsForOneCauseOnly)
{
    // Saturday 6 July to Friday 12 July 2024, every cause over the whole week.
    TXCO_SDATList summary;
    summary.HolidayFrom = summary.PrecFrom = summary.WbgtFrom = Day(2024, 7, 6);
    summary.HolidayTo = summary.PrecTo = summary.WbgtTo = Day(2024, 7, 12);
    TXCO_PRECList prec;
    TXCO_WBGTList wbgt;
    for (int d = 6; d <= 12; ++d)
        if (d != 10) // Wednesday has no precipitation
            AddPrec(prec, Day(2024, 7, d), d == 6 || d == 8 ? 20 : 0);
    AddHours(wbgt, Day(2024, 7, 8), 24, 33);  // a hot rain day
    AddHours(wbgt, Day(2024, 7, 9), 24, 33);  // a hot working day: ten hours, 1.25 days
    AddHours(wbgt, Day(2024, 7, 10), 23, 33); // an hour short: nothing
    THoliday_List holidays, nonWork;
    TSixdays_List sixdays;
    TCalendarCoEx calendar(holidays, nonWork, sixdays);
    Summarize(summary, prec, wbgt, calendar);
    ASSERT_EQ(summary.Count(), 7);
    EXPECT_EQ(summary[0]->Date.Text, QStringLiteral("2024/7/6"));
    EXPECT_EQ(summary[0]->Weekday, 7);
    EXPECT_EQ(summary[1]->Weekday, 1);
    // The rainy Saturday is a holiday only; the hot Monday a rain day only.
    EXPECT_EQ(summary[0]->HolidayFlag, 1);
    EXPECT_EQ(summary[0]->RainFlag, 1);
    EXPECT_EQ(summary[2]->RainFlag, 1);
    EXPECT_EQ(double(summary[2]->WbgtDays), 1.25);
    EXPECT_EQ(double(summary[3]->WbgtDays), 1.25);
    EXPECT_EQ(double(summary[4]->WbgtDays), 0);
    EXPECT_EQ(summary[4]->RainFlag, 0);
    EXPECT_EQ(summary.HolidayTotal, 2);
    EXPECT_EQ(summary.RainTotal, 1);
    EXPECT_EQ(double(summary.WbgtTotal), 1) << "1.25 rounded";
    EXPECT_EQ(summary.PrecErrorDays, 1);
    EXPECT_EQ(summary.WbgtErrorDays, 4) << "the days without hourly data";
}

TEST(XcoRates, OneCauseOverTheDaysTheCausesLeave)
{
    TXCO_SDATHead head;
    head.HolidayFrom = head.PrecFrom = head.WbgtFrom = Day(2023, 4, 1);
    head.HolidayTo = head.PrecTo = head.WbgtTo = Day(2024, 3, 30); // 365 days
    head.HolidayTotal = 120;
    TXcoRates rates = ComputeRates(head, 1, 1, 1);
    EXPECT_EQ(double(RoundValue(1, 2, rates.Holiday)), 0.49); // 120 / 245
    EXPECT_EQ(double(rates.Rain), 0);
    // Ten years of rain days scaled to one year of the holiday period.
    head.RainTotal = 50;
    rates = ComputeRates(head, 1, 10, 1);
    EXPECT_EQ(double(RoundValue(1, 4, rates.Holiday)), double(RoundValue(1, 4, 120.0L / 240)));
    // Every day non-working: no rate rather than a division by nothing.
    head.HolidayTotal = 365;
    head.RainTotal = 0;
    EXPECT_EQ(double(ComputeRates(head, 1, 1, 1).Holiday), 0);
}

} // namespace
