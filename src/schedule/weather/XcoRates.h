#pragma once
// The non-working-day rate from the weather data: which days and hours are non-working, the
// averaging periods of past fiscal years, the day-by-day summary of holidays, rain days and hot
// hours, and one rate per cause.
#include "schedule/weather/XcoWeather.h"

namespace zq {

class TCalendarCoEx;

// NonWorking of every day: no error and the precipitation at (condition 0) or above
// (condition 1) the list's threshold.
void JudgePrecipitation(TXCO_PRECList &List);
// NonWorking of every hour: inside the list's working hours, no error, and the WBGT at or above
// its threshold by its condition.
void JudgeWbgt(TXCO_WBGTList &List);

// From 1 April of FiscalYear - max(0, Years - 1) to 31 March of FiscalYear + 1, as serial day
// numbers.
void AveragingPeriod(int FiscalYear, int Years, qint32 &From, qint32 &To);
// "YYYY/M/D～YYYY/M/D  N日間".
QString AveragingPeriodLabel(qint32 From, qint32 To);

// One day item per day from the earliest period start to the latest period end, with that
// day's precipitation and hourly items, its holiday, rain and WBGT flags and the totals inside
// each cause's averaging period (the periods already set in Summary).
void Summarize(TXCO_SDATList &Summary, const TXCO_PRECList &Prec, const TXCO_WBGTList &Wbgt,
               TCalendarCoEx &Calendar);

// A day's precipitation or hourly items that are missing or hold an error.
template <typename List> bool FaultyDayData(const List &Items)
{
    if (Items.Count() == 0)
        return true;
    for (int k = 0; k < Items.Count(); ++k)
        if (Items[k]->Error)
            return true;
    return false;
}

struct TXcoRates
{
    Extended Holiday = 0;
    Extended Rain = 0;
    Extended Wbgt = 0;
};
// Each cause's non-working days over the working days its period leaves after all three
// causes, every count scaled to that period's number of years.
TXcoRates ComputeRates(const TXCO_SDATHead &Summary, int HolidayYears, int PrecYears,
                       int WbgtYears);

} // namespace zq
