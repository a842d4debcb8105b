#pragma once
// The period and link calculation of a schedule: from the entered start, days, added days,
// crews and links of each period to its effective start, correction days, rain and holiday
// days, skipped holidays and end day, over all tasks in link order; the chart range; link
// mirroring and cycle removal; the period-deletion check; the entry normalisers.
#include "schedule/model/CoLibData.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace zq {

// Day 1 is the first day of the construction period.
inline constexpr int DayOffset = 1;
// The last day number the day fields hold: their four digits. Past it a schedule ran for
// centuries and its bar chart took more memory than a computer has.
inline constexpr int kLastScheduleDay = 9999;
// The date of a day number; null without a base date.
QDate DayToDate(int Day, const QDate &Base);
// Days from FromDate to ToDate, both counted.
int DaysInclusive(const QDate &ToDate, const QDate &FromDate);

// The schedule's period and range summary; a null date stands for "not set".
struct TCoScheduleInfo
{
    QDate PeriodStart; // 工期自: the base date of all day numbers
    QDate PeriodEnd;   // 工期至
    qint32 ContractDays = 0;
    Extended Rate = 0; // the schedule-wide 雨休率
    QDate Earliest;    // earliest start of any period
    QDate Latest;      // latest end of any period
    qint32 PlannedDays = 0;
    QDate ChartStart; // 開始日: first date of the chart
    qint32 ChartDays = 0;
    qint32 Unit = 0; // 7 weekly or 30 half-month columns
    qint32 Columns = 0;
    QDate DisplayStart;
    QDate DisplayEnd;
    qint32 SpanDays = 0;
};

// The schedule-wide list when the period uses the schedule's settings, else the period's own.
TCoHoliday_List *HolidayListOf(TCoHoliday_List *Schedule, TDtObj &Period);
TCoRestday_List *RestdayListOf(TCoRestday_List *Schedule, TDtObj &Period);
// A non-work day of the period: holidays are skipped for the value set and the selected list
// has an entry for the date.
bool IsNonWorkDay(const TTlObj &Set, TCoHoliday_List *Schedule, TDtObj &Period, const QDate &Date);

// Days added by the enabled restrictions: days x rate for an entry with a rate, else its days.
Extended RestDaySum(TCoRestday_List *Schedule, TDtObj &Period, Extended Days);
// Without a non-work-day list: the start that the links give. With one: the first working day
// at or after the start.
QString CalcStartDay(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TSlList &List,
                     TCoHoliday_List *Holidays, TDtObj &Period, TSlObj &Task);
// The end day; also rewrites the period's crews, 日補, 雨休 and 他.
QString CalcEndDay(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TSlList &List,
                   TCoHoliday_List *Holidays, TCoRestday_List *Restdays, TDtObj &Period,
                   TSlObj &Task);
// Without task and period: the dates from the earliest to the latest day for which the list has
// an entry (each found entry counts its use). With both: the non-work days of the period.
QString CountHolidays(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TSlObj *Task,
                      TCoHoliday_List &Holidays, TDtObj *Period);

// Recalculates every period of every task, predecessors first, the periods that start after
// the preparation work after its last period.
bool ComputeAll(TSlList &List, const TCoScheduleMode &Mode, const TCoScheduleInfo &Info,
                const std::vector<TSlObj *> &Preparation, TCoHoliday_List *Holidays,
                TCoRestday_List *Restdays);
// Earliest start and latest end date over the periods with start and end.
void GetBounds(TSlList &List, const TCoScheduleMode &Mode, QDate &Earliest, const QDate &Base,
               QDate &Latest, bool UseCompared);
// Fills the range fields; BarChart is the option KPLNBarChart (0 weekly, else half-monthly).
void ComputeRange(TSlList &List, const TCoScheduleMode &Mode, TCoScheduleInfo &Info, int BarChart);

// Removes predecessor links to periods that do not exist and makes every successor entry mirror
// exactly one predecessor entry (only Period's when given).
void SyncLinks(const TCoScheduleMode &Mode, TSlList &List, TDtObj *Period);
// Removes the links that close a cycle, walking the tasks in their grid order.
void RemoveLinkCycles(const TCoScheduleMode &Mode, TSlList &List);
// Whether period Number may be deleted: refused when a kind that is not edited holds data in
// it; the edited kind holding data is asked about (Interactive) or refused.
bool CanDeletePeriod(const TCoScheduleMode &Mode, TSlList &List, int Number, bool Interactive);

// Entry texts: blank stays blank; otherwise read as a number (full width and "。" allowed),
// rounded, kept within the limits that are switched on.
QString NormalizeIntText(const QString &Text, bool UseMin, int Min, bool UseMax, int Max);
QString NormalizeRealText(const QString &Text, int Digits, bool UseMin, Extended Min, bool UseMax,
                          Extended Max);
// The display text of a quantity of the task (flag 4: a mask for count units).
QString FormatQuantity(const TSlObj &Task, int Flags, Extended Value);
QString FormatKindQuantity(const TSlObj &Task, const TTlObj &Set, int Flags);
bool IsCountUnit(const QString &Unit);
bool IsDayUnit(const QString &Unit);
bool IsLumpSumUnit(const QString &Unit);

// The dialogs' what-if calculation of one period, on a scratch copy.
class TDtObjCalc
{
public:
    TDtObjCalc();
    TDtObj *Setup(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info,
                  TCoHoliday_List *Holidays, TCoRestday_List *Restdays, const TDtObj &Period,
                  TSlObj *Task, TSlList *List);
    // Nothing without Links; else the scratch period takes the values and the in-use links and
    // is calculated as the whole schedule would calculate it.
    void Recalc(const QString &Start, const QString &Days, const QString &Add, const QString &Crews,
                const TPaList *Links, int LinkPoint, int LinkDay);
    TDtObj *Period() const;
    // Texts by their position among the fourteen (1 開始 ... 11 終了, 12-14 the standard values).
    QString GetStartText(int I) const { return TextAt(1 + I); }
    QString GetRainText(int I) const { return TextAt(8 + I); }
    QString GetOtherText(int I) const { return TextAt(9 + I); }
    QString GetEndText(int I) const { return TextAt(10 + I); }

private:
    QString TextAt(int Position) const;

    TDtListBase m_list;
    TCoScheduleMode m_mode;
    TCoScheduleInfo m_info;
    TCoHoliday_List *m_holidays = nullptr;
    TCoRestday_List *m_restdays = nullptr;
    TSlObj *m_task = nullptr;
    TSlList *m_tasks = nullptr;
};

} // namespace zq
