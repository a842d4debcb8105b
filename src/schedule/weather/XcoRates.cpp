// The non-working-day rate from the weather data.
#include "schedule/weather/XcoRates.h"

#include "foundation/DateUtil.h"
#include "foundation/JpnCalendar.h"
#include "foundation/LibRound.h"

#include <algorithm>

namespace zq {

namespace {

// The condition matters only when both values are equal: 10.0 against a threshold of 10.0 meets
// condition 0 but not condition 1. Any value other than 1 is treated like 0.
bool Meets(Extended value, Extended threshold, int condition)
{
    return condition == 1 ? value > threshold : value >= threshold;
}

// Times are numbered hour x 100 and both ends count, so 8 to 17 covers 800 to 1700, which is ten
// hourly items.
bool InHours(const TXCO_WBGTItem &item, int startHour, int endHour)
{
    return item.Time.Number >= startHour * 100 && item.Time.Number <= endHour * 100;
}

bool Inside(qint32 day, qint32 from, qint32 to)
{
    return day >= from && day <= to;
}

QString SlashDate(qint32 day)
{
    const QDate d = DayNumberToDate(day);
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

// The flag is assigned for every item, so this can run again after the threshold or condition
// changes and leaves no old result behind.
void JudgePrecipitation(TXCO_PRECList &List)
{
    for (int i = 0; i < List.Count(); ++i) {
        TXCO_PRECItem &item = *List[i];
        item.NonWorking = !item.Error && Meets(item.Precip.Value, List.Threshold, List.Condition);
    }
}

void JudgeWbgt(TXCO_WBGTList &List)
{
    for (int i = 0; i < List.Count(); ++i) {
        TXCO_WBGTItem &item = *List[i];
        item.NonWorking = !item.Error && InHours(item, List.StartHour, List.EndHour) &&
                          Meets(item.Wbgt.Value, List.Threshold, List.Condition);
    }
}

void AveragingPeriod(int FiscalYear, int Years, qint32 &From, qint32 &To)
{
    // Fiscal year 2023 with 5 years gives 1 April 2019 to 31 March 2024. Years of 0 and 1 both
    // give a single fiscal year.
    From = DateToDayNumber(QDate(FiscalYear - std::max(0, Years - 1), 4, 1));
    To = DateToDayNumber(QDate(FiscalYear + 1, 3, 31));
}

QString AveragingPeriodLabel(qint32 From, qint32 To)
{
    return QStringLiteral("%1～%2  %3日間").arg(SlashDate(From), SlashDate(To)).arg(To - From + 1);
}

// The caller sets the three periods first; they are read after Clear, which must therefore leave
// them alone. The day items are made first, then the weather items are copied into them, and only
// then are flags and totals worked out, since each day's result needs its complete data.
void Summarize(TXCO_SDATList &Summary, const TXCO_PRECList &Prec, const TXCO_WBGTList &Wbgt,
               TCalendarCoEx &Calendar)
{
    Summary.Clear();
    TXCO_SDATHead &head = Summary;
    head.HolidayTotal = head.RainTotal = 0;
    head.WbgtTotal = 0;
    head.PrecErrorDays = head.WbgtErrorDays = 0;
    const qint32 first = std::min({head.HolidayFrom, head.PrecFrom, head.WbgtFrom});
    const qint32 last = std::max({head.HolidayTo, head.PrecTo, head.WbgtTo});
    for (qint32 day = first; day <= last; ++day) {
        TXCO_SDATItem *item = Summary.AddItem(true);
        const QDate date = DayNumberToDate(day);
        item->Date.Text = SlashDate(day);
        item->Date.Number = day;
        item->Date.DateTime = day;
        // Qt counts Monday as 1 to Sunday as 7; this turns it into Sunday 1 to Saturday 7, which
        // the holiday test below relies on.
        item->Weekday = date.dayOfWeek() % 7 + 1;
    }
    // One item was added per day without gaps, so the distance from the first day is the index.
    // Weather data outside the span gets no item and is dropped.
    const auto dayItem = [&](qint32 day) -> TXCO_SDATItem * {
        return day >= first && day <= last ? Summary[day - first] : nullptr;
    };
    for (int i = 0; i < Prec.Count(); ++i)
        if (TXCO_SDATItem *item = dayItem(Prec[i]->Date.Number))
            *item->PrecDay->AddItem(true) = *Prec[i];
    for (int i = 0; i < Wbgt.Count(); ++i)
        if (TXCO_SDATItem *item = dayItem(Wbgt[i]->Date.Number))
            *item->WbgtDay->AddItem(true) = *Wbgt[i];

    for (int i = 0; i < Summary.Count(); ++i) {
        TXCO_SDATItem &item = *Summary[i];
        const qint32 day = item.Date.Number;
        const QDate date = DayNumberToDate(day);
        item.CalendarHoliday = Calendar.IsHoliday(date);
        Calendar.GetHolidayName(date, item.HolidayName);
        item.HolidayFlag = item.Weekday == 1 || item.Weekday == 7 || item.CalendarHoliday ? 1 : 0;
        // The flag is set for every day of the span, but only days inside the holiday period enter
        // the total.
        if (Inside(day, head.HolidayFrom, head.HolidayTo))
            head.HolidayTotal += item.HolidayFlag;

        item.RainFlag = 0;
        if (item.PrecDay->Count() == 1) {
            for (int k = 0; k < item.PrecDay->Count(); ++k)
                if (Meets((*item.PrecDay)[k]->Precip.Value, Prec.Threshold, Prec.Condition))
                    item.RainFlag = 1;
            // A day is counted for one cause only, holiday before rain before WBGT. Rain on a
            // Sunday sets RainFlag but adds nothing to RainTotal.
            if (Inside(day, head.PrecFrom, head.PrecTo) && item.HolidayFlag == 0)
                head.RainTotal += item.RainFlag;
        }

        item.WbgtDays = 0;
        // Only a day with all 24 hourly items is evaluated; any other day keeps 0.
        if (item.WbgtDay->Count() == 24) {
            int hours = 0;
            for (int k = 0; k < item.WbgtDay->Count(); ++k) {
                const TXCO_WBGTItem &hour = *(*item.WbgtDay)[k];
                if (InHours(hour, Wbgt.StartHour, Wbgt.EndHour) &&
                    Meets(hour.Wbgt.Value, Wbgt.Threshold, Wbgt.Condition))
                    ++hours;
            }
            // One working day is eight hours.
            item.WbgtDays = Extended(hours) / 8;
            if (Inside(day, head.WbgtFrom, head.WbgtTo) && item.HolidayFlag == 0 &&
                item.RainFlag == 0)
                head.WbgtTotal += item.WbgtDays;
        }

        if (Inside(day, head.PrecFrom, head.PrecTo) && FaultyDayData(*item.PrecDay))
            ++head.PrecErrorDays;
        if (Inside(day, head.WbgtFrom, head.WbgtTo) && FaultyDayData(*item.WbgtDay))
            ++head.WbgtErrorDays;
    }
    // The fractions of all days are summed before rounding; three days of 0.125 together count as
    // 0.375, not as three rounded values.
    head.WbgtTotal = RoundValue(1, 0, head.WbgtTotal);
}

// With 1200 holidays and 200 rain days in 10 years and 25 WBGT days in 5, a year has 120 + 20 + 5
// = 145 non-working days. A ten-year period of 3653 days leaves 3653 - 1450 = 2203 working days,
// so the holiday rate is 1200 / 2203, about 0.545. The five-year WBGT period of 1827 days leaves
// 1102, giving 25 / 1102, about 0.023.
TXcoRates ComputeRates(const TXCO_SDATHead &Summary, int HolidayYears, int PrecYears, int WbgtYears)
{
    // A cause with zero years adds nothing to the yearly sum instead of dividing by zero.
    const auto perYear = [](Extended total, int years) {
        return years != 0 ? total / years : Extended(0);
    };
    const Extended yearly = perYear(Summary.HolidayTotal, HolidayYears) +
                            perYear(Summary.RainTotal, PrecYears) +
                            perYear(Summary.WbgtTotal, WbgtYears);
    const auto rate = [&](Extended total, qint32 from, qint32 to, int years) {
        const Extended workingDays = Extended(to - from + 1) - years * yearly;
        // Every day of the period non-working leaves nothing to divide by.
        return workingDays > 0 ? total / workingDays : Extended(0);
    };
    return {rate(Summary.HolidayTotal, Summary.HolidayFrom, Summary.HolidayTo, HolidayYears),
            rate(Summary.RainTotal, Summary.PrecFrom, Summary.PrecTo, PrecYears),
            rate(Summary.WbgtTotal, Summary.WbgtFrom, Summary.WbgtTo, WbgtYears)};
}

} // namespace zq
