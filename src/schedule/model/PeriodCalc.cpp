/*
 * Works out the start, end, rain and closure days of schedule periods from their links, lengths,
 * crews and calendars, and keeps the links between periods consistent. ComputeAll clears the old
 * results and runs TComputation, which finishes the predecessors of a period before taking its
 * start, end and effective start from CalcStartDay and CalcEndDay. Days are held as texts with
 * whole day numbers and become dates through DayToDate. The periods' Computed and Depth fields
 * serve both this calculation and RemoveLinkCycles as working marks, so the two must not be
 * interleaved. ComputeRange reads finished starts and ends and therefore belongs after ComputeAll.
 * TDtObjCalc runs the same formulas on one private period for trial values.
 */
#include "schedule/model/PeriodCalc.h"

#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/StationText.h"
#include "foundation/TreeRecords.h"

#include <algorithm>

namespace zq {

namespace {

// A walk over non-work days stops after this many days: a list that leaves no working day
// would otherwise never end.
constexpr int kMaxWalkDays = 36600;

QString IntText(qint64 value)
{
    return IntToPlainStr(value);
}

// Each period of the edited value set of the task that the walks see.
template <class F> void ForEachPeriod(const TCoScheduleMode &mode, TSlObj &task, F &&f)
{
    // The set may have no period list at all, which counts as having no periods.
    TTlObj &set = TaskKindData(mode, task);
    if (!set.Periods)
        return;
    for (int i = 0; i < set.Periods->ItemCount(); ++i)
        f(*set.Periods->GetItem(i));
}

// Walks the list by index, so f must not reorder it; callers whose work calls FindPeriod collect
// the tasks or periods first.
template <class F> void ForEachTaskPeriod(const TCoScheduleMode &mode, TSlList &list, F &&f)
{
    for (int i = 0; i < list.Count(); ++i) {
        TSlObj &task = *list[i];
        ForEachPeriod(mode, task, [&](TDtObj &p) { f(task, p); });
    }
}

bool IsLevel4(const TSlObj &task)
{
    return task.Node && task.Node->TrLvl == 4;
}

// Depth-first calculation that stores its progress in the periods themselves: Computed marks a
// finished period, Depth one on the current path. It keeps references, so list, mode, info and the
// preparation vector must outlive it.
class TComputation
{
public:
    TComputation(TSlList &list, const TCoScheduleMode &mode, const TCoScheduleInfo &info,
                 const std::vector<TSlObj *> &preparation, TCoHoliday_List *holidays,
                 TCoRestday_List *restdays)
        : m_list(list)
        , m_mode(mode)
        , m_info(info)
        , m_preparation(preparation)
        , m_holidays(holidays)
        , m_restdays(restdays)
    {
    }
    void Compute(TSlObj &task, TDtObj &period);
    // Period after whose end the unlinked periods flagged LinkStart are placed. It is null until
    // ComputeAll has finished that period, so the anchor's own predecessors are not placed behind
    // it.
    TDtObj *Anchor = nullptr;

private:
    TSlList &m_list;
    const TCoScheduleMode &m_mode;
    const TCoScheduleInfo &m_info;
    const std::vector<TSlObj *> &m_preparation;
    TCoHoliday_List *m_holidays;
    TCoRestday_List *m_restdays;
};

// Each of the three calculations of a period clears only its own text when it fails.
template <class F> QString Guarded(F &&f)
{
    // A blank result carries on sensibly: CalcEndDay answers a blank start with a blank end.
    try {
        return f();
    } catch (const std::exception &) {
        return QString();
    }
}

void TComputation::Compute(TSlObj &task, TDtObj &period)
{
    // A period already on the current path closes a cycle: it is left as it is.
    if (period.Computed || period.Depth > 0)
        return;
    ++period.Depth;
    // Predecessors come first because CalcStartDay reads their Start and End texts. A link whose
    // period is not found is passed over.
    for (int i = 0; i < period.Links.Count(); ++i) {
        TSlObj *t = nullptr;
        TDtObj *p = nullptr;
        if (m_list.FindPeriod(m_mode, period.Links[i]->TaskNo, period.Links[i]->PeriodNo, t, p))
            Compute(*t, *p);
    }
    --period.Depth;
    const bool preparation =
        std::find(m_preparation.begin(), m_preparation.end(), &task) != m_preparation.end();
    if (period.LinkStart && period.Links.Count() == 0 && !preparation && Anchor) {
        // The start is only pushed later, never earlier: with an anchor end of 10, a start of 5
        // becomes 11 while a start of 15 stays.
        const int after = StrToIntSafe(Anchor->End) + 1;
        if (after > StrToIntSafe(period.Start))
            period.Start = IntText(after);
        // An asterisk is a placeholder that takes over the start just settled.
        if (period.StdStart == u"*")
            period.StdStart = period.Start;
    } else {
        // The null holiday list selects the link rule of CalcStartDay; a period without links
        // keeps its start.
        period.Start =
            Guarded([&] { return CalcStartDay(m_mode, m_info, m_list, nullptr, period, task); });
    }
    // The flag works once: after this the stored start counts as an ordinary one in later
    // calculations.
    period.LinkStart = 0;
    period.End = Guarded(
        [&] { return CalcEndDay(m_mode, m_info, m_list, m_holidays, m_restdays, period, task); });
    // Must follow the final Start, which it shifts past non-work days. Without a holiday list it
    // falls back to the link rule and equals Start.
    period.EffStart =
        Guarded([&] { return CalcStartDay(m_mode, m_info, m_list, m_holidays, period, task); });
    period.Computed = 1;
}

// Depth-first check of the predecessors; false when Period is already on the current path.
bool CheckLinkCycle(const TCoScheduleMode &mode, TSlList &list, TDtObj &period)
{
    // In this check Computed means "already found free of cycles", not that the days are worked
    // out.
    if (period.Computed)
        return true;
    if (++period.Depth >= 2) {
        --period.Depth;
        return false;
    }
    // Runs backwards because Delete shifts the later links down.
    for (int i = period.Links.Count() - 1; i >= 0; --i) {
        TSlObj *t = nullptr;
        TDtObj *target = nullptr;
        // A link to the period itself is passed over here and stays; Compute ignores it through
        // Depth.
        if (!list.FindPeriod(mode, period.Links[i]->TaskNo, period.Links[i]->PeriodNo, t, target) ||
            target == &period)
            continue;
        // The link that closes the cycle is cut. With A linked to B and B to A, a check from A
        // goes A, B, A, reaches Depth 2 and fails, so B loses its link to A while A keeps its link
        // to B.
        if (CheckLinkCycle(mode, list, *target))
            target->Computed = 1;
        else
            period.Links.Delete(i);
    }
    --period.Depth;
    return true;
}

// A period counts as holding data when start, days and end are all filled; a partly filled one
// does not block a deletion.
bool HoldsData(TSlObj &task, int kind, int number)
{
    TTlObj &set = ValueSetOfKind(kind, task);
    TDtObj *p = set.Periods ? set.Periods->FindPeriod(number, false) : nullptr;
    return p && !p->Start.isEmpty() && !p->Days.isEmpty() && !p->End.isEmpty();
}

} // namespace

// Day numbers are relative to Base: a Day equal to DayOffset is Base itself.
QDate DayToDate(int Day, const QDate &Base)
{
    return AddDaysToDate(Day - DayOffset, Base);
}

// Takes the later date first and counts both ends: equal dates give 1, and a ToDate one day before
// FromDate gives 0.
int DaysInclusive(const QDate &ToDate, const QDate &FromDate)
{
    return DateToDayNumber(ToDate) - DateToDayNumber(FromDate) + 1;
}

// May return null, but only when the period follows the schedule's settings and the caller passed
// no list.
TCoHoliday_List *HolidayListOf(TCoHoliday_List *Schedule, TDtObj &Period)
{
    return Period.AllSettings ? Schedule : &Period.Holidays;
}

TCoRestday_List *RestdayListOf(TCoRestday_List *Schedule, TDtObj &Period)
{
    return Period.AllSettings ? Schedule : &Period.Restdays;
}

// The task's value set must have Holiday "1" for any date to count; ComputeAll sets it to "0" for
// tasks outside level 4.
bool IsNonWorkDay(const TTlObj &Set, TCoHoliday_List *Schedule, TDtObj &Period, const QDate &Date)
{
    const TCoHoliday_List *list = HolidayListOf(Schedule, Period);
    return Set.Holiday == u"1" && list && list->FindForDate(Date);
}

// An entry with a rate adds that share of Days, one without adds its fixed days. For 20 days, a
// rate of 0.1 and a fixed 3 give 2 + 3 = 5. Disabled entries are skipped, and a null list gives 0.
Extended RestDaySum(TCoRestday_List *Schedule, TDtObj &Period, Extended Days)
{
    const TCoRestday_List *list = RestdayListOf(Schedule, Period);
    Extended sum = 0;
    for (int i = 0; list && i < list->Count(); ++i) {
        const TCoRestday_Item &e = *list->GetItem(i);
        if (!e.Enabled)
            continue;
        sum += e.Rate.isEmpty() ? StrToFloatSafe(e.Days) : Days * StrToFloatSafe(e.Rate);
    }
    return RoundValue(1, 2, sum);
}

// Two calculations in one, chosen by Holidays. With a list, Period.Start is moved to the first
// working day; with null, the start is derived from the links, and Info and Task are not used.
QString CalcStartDay(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TSlList &List,
                     TCoHoliday_List *Holidays, TDtObj &Period, TSlObj &Task)
{
    if (Holidays) {
        const TTlObj &set = TaskKindData(Mode, Task);
        const int start = StrToIntSafe(Period.Start);
        int skipped = 0;
        // A period without days is not moved. With days, a start of 5 where days 5 and 6 are
        // non-work days becomes 7.
        if (StrToFloatSafe(Period.Days) > 0) {
            QDate d = DayToDate(start, Info.PeriodStart);
            while (skipped < kMaxWalkDays && IsNonWorkDay(set, Holidays, Period, d)) {
                ++skipped;
                d = d.addDays(1);
            }
        }
        return IntText(start + skipped);
    }
    if (Period.Links.Count() == 0)
        return Period.Start;
    // Both maxima begin at 0, so if no link can be resolved the result is LinkDay alone.
    int maxStart = 0;
    int maxEnd = 0;
    for (int i = 0; i < Period.Links.Count(); ++i) {
        TSlObj *t = nullptr;
        TDtObj *p = nullptr;
        if (!List.FindPeriod(Mode, Period.Links[i]->TaskNo, Period.Links[i]->PeriodNo, t, p))
            continue;
        maxStart = std::max(maxStart, StrToIntSafe(p->Start));
        maxEnd = std::max(maxEnd, StrToIntSafe(p->End));
    }
    // LinkPoint 0 counts from the latest predecessor start, any other value from the latest end.
    // Ends of 10 and 14 with LinkDay 1 give 15.
    return IntText(Period.LinkDay + (Period.LinkPoint == 0 ? maxStart : maxEnd));
}

// Besides returning the end, this rewrites Crews, DayCorrection, Rain and Other of the period.
// With a blank start or blank days it returns before touching them.
QString CalcEndDay(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TSlList &List,
                   TCoHoliday_List *Holidays, TCoRestday_List *Restdays, TDtObj &Period,
                   TSlObj &Task)
{
    (void)List;
    if (Period.Start.isEmpty() || Period.Days.isEmpty())
        return QString();
    TTlObj &set = TaskKindData(Mode, Task);
    const Extended e = StrToFloatSafe(Period.Days);
    const int add = StrToIntSafe(Period.Added);
    int crews = StrToIntSafe(Period.Crews);
    if (crews <= 0)
        crews = 1;
    // The corrected count is written back, so the period shows the number that was divided by.
    Period.Crews = IntText(crews);
    const Extended g = RestDaySum(Restdays, Period, e);
    Period.DayCorrection =
        !FloatIsZero(g) && !FloatIsZero(e) ? FloatToPlainStr(RoundValue(3, 0, g)) : QString();
    const Extended rate = StrToFloatSafe(set.RainRate);
    const bool plan = IsPlanMode(Mode);
    // Result text only: the length below is worked out from the rate again and does not read it.
    Period.Rain = plan && !FloatIsZero(rate) && !FloatIsZero(e)
                      ? FloatToPlainStr(RoundValue(3, 0, rate * (e + g)))
                      : QString();
    // Outside plan mode the length is just days plus added days. In plan mode rest days and rain
    // join in and the sum is shared among the crews, but the added days are not. For 8 days, 2
    // rest days, 2 crews and 1 added day, a rate of 0.2 gives 10 * 1.2 / 2 + 1 = 7; with closure
    // weather days, a RainSet of 4 replaces the rate and gives 14 / 2 + 1 = 8.
    Extended t = 0;
    if (!plan)
        t = e + add;
    else if (ClosureWeatherDays(set, false) != 0)
        t = RoundValue(3, 0, (StrToIntSafe(Period.RainSet) + e + g) / crews) + add;
    else
        t = RoundValue(3, 0, (e + g) * (rate + 1) / crews) + add;
    const int start = StrToIntSafe(Period.Start);
    int w = 0;
    int h = 0;
    // Walks from the start until t working days are found. A fraction takes a whole day, so 2.5
    // needs 3, and non-work days after the last working day are not counted.
    for (QDate d = DayToDate(start, Info.PeriodStart); w < t && w + h < kMaxWalkDays;
         d = d.addDays(1)) {
        if (IsNonWorkDay(set, Holidays, Period, d))
            ++h;
        else
            ++w;
    }
    Period.Other = h ? IntText(h) : QString();
    // The start day is itself the first day, hence the minus 1: start 5 with 3 working days and 1
    // non-work day ends on 8. A length of 0 ends on the day before the start.
    return IntText(start + w + h - 1);
}

// With both Task and Period it counts the non-work days from start to end inclusive and changes
// nothing. Otherwise it counts the matching dates from Info.Earliest to Info.Latest and records
// them in the entries.
QString CountHolidays(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TSlObj *Task,
                      TCoHoliday_List &Holidays, TDtObj *Period)
{
    int count = 0;
    if (Task && Period) {
        const TTlObj &set = TaskKindData(Mode, *Task);
        const QDate last = DayToDate(StrToIntSafe(Period->End), Info.PeriodStart);
        for (QDate d = DayToDate(StrToIntSafe(Period->Start), Info.PeriodStart);
             d.isValid() && d <= last; d = d.addDays(1))
            count += IsNonWorkDay(set, &Holidays, *Period, d) ? 1 : 0;
        return IntText(count);
    }
    for (QDate d = Info.Earliest; d.isValid() && Info.Latest.isValid() && d <= Info.Latest;
         d = d.addDays(1)) {
        if (auto *entry = const_cast<TCoHoliday_Item *>(Holidays.FindForDate(d))) {
            // Adds to whatever Count holds; a caller wanting a fresh figure must zero it first.
            ++entry->Count;
            ++count;
        }
    }
    return IntText(count);
}

// Recalculates the edited value set of the whole list. Depth is not reset here and must be 0 on
// entry, since Compute skips a period whose Depth is above 0.
bool ComputeAll(TSlList &List, const TCoScheduleMode &Mode, const TCoScheduleInfo &Info,
                const std::vector<TSlObj *> &Preparation, TCoHoliday_List *Holidays,
                TCoRestday_List *Restdays)
{
    ForEachTaskPeriod(Mode, List, [](TSlObj &, TDtObj &p) { p.Computed = 0; });
    for (int i = 0; i < List.Count(); ++i) {
        TSlObj &task = *List[i];
        if (!task.Node)
            continue;
        const bool level4 = IsLevel4(task);
        ForEachPeriod(Mode, task, [&](TDtObj &p) {
            // At level 4 the start is input for periods without links and has to survive; at the
            // other levels it is dropped.
            if (!level4) {
                p.Start.clear();
                p.EffStart.clear();
            }
            p.Rain.clear();
            p.Other.clear();
            p.End.clear();
        });
        if (!level4)
            TaskKindData(Mode, task).Holiday = QStringLiteral("0");
    }
    TComputation run(List, Mode, Info, Preparation, Holidays, Restdays);
    if (!Preparation.empty()) {
        TSlObj &prep = *Preparation.front();
        TTlObj &set = TaskKindData(Mode, prep);
        // Searches from the back for the last preparation period with a start. It is computed
        // before it becomes the anchor, because its End is what Compute reads.
        for (int i = set.Periods ? set.Periods->ItemCount() - 1 : -1; i >= 0; --i) {
            TDtObj &p = *set.Periods->GetItem(i);
            if (p.Start.isEmpty())
                continue;
            run.Compute(prep, p);
            run.Anchor = &p;
            break;
        }
    }
    // The searches of the links sort the list by number: walk a copy of its order.
    std::vector<TSlObj *> tasks;
    for (int i = 0; i < List.Count(); ++i)
        tasks.push_back(List[i]);
    for (TSlObj *task : tasks)
        if (IsLevel4(*task))
            ForEachPeriod(Mode, *task, [&](TDtObj &p) { run.Compute(*task, p); });
    return true;
}

// Periods missing a start or end are ignored, and both results stay invalid when none qualifies.
// Base must not be the same object as Earliest or Latest, which are cleared before Base is read.
void GetBounds(TSlList &List, const TCoScheduleMode &Mode, QDate &Earliest, const QDate &Base,
               QDate &Latest, bool UseCompared)
{
    Earliest = QDate();
    Latest = QDate();
    for (int i = 0; i < List.Count(); ++i) {
        TTlObj &set = UseCompared ? CompareKindData(Mode, *List[i]) : TaskKindData(Mode, *List[i]);
        for (int j = 0; set.Periods && j < set.Periods->ItemCount(); ++j) {
            const TDtObj &p = *set.Periods->GetItem(j);
            if (p.Start.isEmpty() || p.End.isEmpty())
                continue;
            const QDate d = DayToDate(StrToIntSafe(p.Start), Base);
            if (d.isValid() && (!Earliest.isValid() || d < Earliest))
                Earliest = d;
            const QDate e = DayToDate(StrToIntSafe(p.End), Base);
            if (e.isValid() && (!Latest.isValid() || e > Latest))
                Latest = e;
        }
    }
}

void ComputeRange(TSlList &List, const TCoScheduleMode &Mode, TCoScheduleInfo &Info, int BarChart)
{
    GetBounds(List, Mode, Info.Earliest, Info.PeriodStart, Info.Latest, false);
    // An invalid date counts as absent, so the other one wins; two invalid dates give an invalid
    // one.
    const auto earlier = [](const QDate &a, const QDate &b) {
        return !a.isValid() ? b : !b.isValid() ? a : std::min(a, b);
    };
    const auto later = [](const QDate &a, const QDate &b) {
        return !a.isValid() ? b : !b.isValid() ? a : std::max(a, b);
    };
    Info.DisplayStart = earlier(Info.PeriodStart, Info.Earliest);
    // A chart start before the display start is kept; a later one is pulled back so that the first
    // displayed day is on the chart.
    if (!Info.ChartStart.isValid() || Info.ChartStart > Info.DisplayStart)
        Info.ChartStart = Info.DisplayStart;
    if (Info.Unit >= 30 && Info.ChartStart.isValid())
        Info.ChartStart = QDate(Info.ChartStart.year(), Info.ChartStart.month(), 1);
    Info.DisplayEnd = later(Info.PeriodEnd, Info.Latest);
    Info.SpanDays = DaysInclusive(Info.DisplayEnd, Info.DisplayStart);
    Info.ChartDays = DaysInclusive(Info.DisplayEnd, Info.ChartStart);
    Info.Unit = BarChart == 0 ? 7 : 30;
    // One column per week, or two per calendar month touched: a chart reaching over three months
    // has (2 + 1) * 2 = 6.
    Extended columns =
        Info.Unit == 7
            ? RoundValue(3, 0, Extended(Info.ChartDays) / 7)
            : (DateToMonthNumber(Info.DisplayEnd) - DateToMonthNumber(Info.ChartStart) + 1) * 2;
    // Rounds to whole pairs and adds one, so the number is odd: 6 columns become 7.
    Info.Columns = int(RoundValue(3, 0, columns / 2)) * 2 + 1;
    Info.ContractDays = DaysInclusive(Info.PeriodEnd, Info.PeriodStart);
    Info.PlannedDays = DaysInclusive(Info.Latest, Info.Earliest);
}

// Links are the authority and Successors their mirror: broken links are dropped and the mirror is
// brought into line. A null Period treats the whole list.
void SyncLinks(const TCoScheduleMode &Mode, TSlList &List, TDtObj *Period)
{
    const auto treat = [&](TDtObj &p) {
        const qint32 ownTask = p.Owner ? p.Owner->TaskNo : 0;
        for (int i = p.Links.Count() - 1; i >= 0; --i) {
            TSlObj *t = nullptr;
            TDtObj *target = nullptr;
            if (!List.FindPeriod(Mode, p.Links[i]->TaskNo, p.Links[i]->PeriodNo, t, target)) {
                p.Links.Delete(i);
                continue;
            }
            // Checked first so that repeated runs do not add the same successor twice.
            if (!target->Successors.FindLink(ownTask, p.Number))
                target->Successors.AddLink(ownTask, p.Number);
        }
        // The mirror of a link from a period that no longer exists goes too.
        for (int i = p.Successors.Count() - 1; i >= 0; --i) {
            TSlObj *t = nullptr;
            TDtObj *source = nullptr;
            if (!List.FindPeriod(Mode, p.Successors[i]->TaskNo, p.Successors[i]->PeriodNo, t,
                                 source))
                p.Successors.Delete(i);
        }
        // Removes this period's entry from the successors of all periods it does not link to. This
        // scans the whole list for every period treated.
        ForEachTaskPeriod(Mode, List, [&](TSlObj &task, TDtObj &q) {
            if (p.Links.FindLink(task.TaskNo, q.Number))
                return;
            const int at = q.Successors.IndexOfLink(ownTask, p.Number);
            if (at >= 0)
                q.Successors.Delete(at);
        });
    };
    if (Period) {
        treat(*Period);
        return;
    }
    List.SortById();
    // The pointers are gathered before any treatment because FindPeriod may re-sort the list. They
    // stay valid, as treat changes links and not periods.
    std::vector<TDtObj *> all;
    ForEachTaskPeriod(Mode, List, [&](TSlObj &, TDtObj &p) { all.push_back(&p); });
    for (TDtObj *p : all)
        treat(*p);
}

// Only Links are cut; the matching Successors entries remain until SyncLinks runs. Computed is
// left as the check's mark, which ComputeAll clears before its own use.
void RemoveLinkCycles(const TCoScheduleMode &Mode, TSlList &List)
{
    ForEachTaskPeriod(Mode, List, [](TSlObj &, TDtObj &p) { p.Depth = 0; });
    std::vector<TSlObj *> rows;
    for (int i = 0; i < List.Count(); ++i)
        if (TSlList::IsTask(List[i]))
            rows.push_back(List[i]);
    // The order decides which link of a cycle is lost, so rows are checked from the top of the
    // grid down and equal rows keep their list order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TSlObj *a, const TSlObj *b) { return a->GridRow < b->GridRow; });
    for (TSlObj *task : rows)
        ForEachPeriod(Mode, *task, [&](TDtObj &p) {
            // Each starting period gets a full check of its own, without marks from the one
            // before.
            ForEachTaskPeriod(Mode, List, [](TSlObj &, TDtObj &q) { q.Computed = 0; });
            CheckLinkCycle(Mode, List, p);
        });
}

// Decides and asks but deletes nothing. Data in a value kind other than the one being edited
// refuses outright; data in the edited kind needs a Yes for each task holding it, and without
// Interactive it refuses silently.
bool CanDeletePeriod(const TCoScheduleMode &Mode, TSlList &List, int Number, bool Interactive)
{
    // Kinds whose data blocks the deletion; asked is the kind of the current mode, which may be
    // given up after the question.
    std::vector<int> first;
    int asked = vkKonkai;
    if (IsImplementationMode(Mode)) {
        first = {vkKonkai, vkTousho, vkZenkai, vkJisseki};
        asked = vkJissi;
    } else if (IsActualMode(Mode)) {
        first = {vkKonkai, vkTousho, vkZenkai, vkJissi};
        asked = vkJisseki;
    } else {
        first = {vkTousho, vkZenkai, vkJissi, vkJisseki};
    }
    for (int i = 0; i < List.Count(); ++i) {
        TSlObj &task = *List[i];
        if (!TSlList::IsTask(&task))
            continue;
        for (int kind : first) {
            if (!HoldsData(task, kind, Number))
                continue;
            if (Interactive)
                ShowWarning(
                    QStringLiteral("%1[期間%2]に設定されているデータが存在するため削除出来ません。")
                        .arg(ValueKindCaption(kind))
                        .arg(Number));
            return false;
        }
        if (!HoldsData(task, asked, Number))
            continue;
        if (!Interactive ||
            AskYesNo(
                QStringLiteral("[期間%1]に設定されているデータは削除されますがよろしいですか？")
                    .arg(Number),
                MsgAnswer::No) != MsgAnswer::Yes)
            return false;
    }
    return true;
}

// Blank text stays blank and is not raised to Min. The limits apply after rounding, so 0.001 at
// two digits with Min 0.01 gives 0.01, and Max wins if the limits contradict each other.
QString NormalizeRealText(const QString &Text, int Digits, bool UseMin, Extended Min, bool UseMax,
                          Extended Max)
{
    if (TrimChars(Text, kBlanks).isEmpty())
        return QString();
    // A typed exponent counts (1e2 was 12), and the value stays within what the stored text
    // holds in digits: from 10^18 on it is written with an exponent, which every tolerant
    // reader of the schedule's texts takes by its digits.
    constexpr Extended kLargest = 999999999999999999.0L;
    const Extended typed = NumberTextValue(HalfWidthIfNumber(Text));
    Extended v = RoundValue(1, Digits, std::clamp<Extended>(typed, -kLargest, kLargest));
    if (UseMin && v < Min)
        v = Min;
    if (UseMax && v > Max)
        v = Max;
    return FloatToPlainStr(v);
}

QString NormalizeIntText(const QString &Text, bool UseMin, int Min, bool UseMax, int Max)
{
    const QString real = NormalizeRealText(Text, 0, UseMin, Min, UseMax, Max);
    // The real value has already been held to 18 digits, which fits into qint64.
    return real.isEmpty() ? real : IntText(qint64(StrToFloatSafe(real)));
}

bool IsCountUnit(const QString &Unit)
{
    // The test for empty is needed because contains accepts an empty text. As a substring test it
    // also accepts neighbouring characters together, such as 回日.
    return !Unit.isEmpty() && QStringLiteral("式回日").contains(Unit);
}

bool IsDayUnit(const QString &Unit)
{
    return Unit == u"日";
}

bool IsLumpSumUnit(const QString &Unit)
{
    return Unit == u"式";
}

// With flag 4 and a count unit a fixed pattern is returned and Value plays no part; otherwise the
// task's rounding settings decide. A task without a node has a blank unit and takes the second
// way.
QString FormatQuantity(const TSlObj &Task, int Flags, Extended Value)
{
    const QString unit = Task.Node ? Task.Node->TrTani : QString();
    if ((Flags & 4) && IsCountUnit(unit))
        return QStringLiteral("#,##0    ");
    return FormatRoundValue(Task.RoundKind, Task.RoundDigits, Flags, Value, QStringLiteral("#,##0"),
                            3);
}

QString FormatKindQuantity(const TSlObj &Task, const TTlObj &Set, int Flags)
{
    return FormatQuantity(Task, Flags, StrToFloatSafe(Set.Quantity));
}

// ---------------------------------------------------------------- what-if calculation

TDtObjCalc::TDtObjCalc()
{
    // The one period this object works on; Setup and Recalc use Period() without a null check and
    // rely on it.
    m_list.AddNew(true);
}

TDtObj *TDtObjCalc::Period() const
{
    return m_list.Count() ? m_list.GetItem(0) : nullptr;
}

// Keeps the passed pointers without owning them, so they must outlive later Recalc calls. The
// returned period belongs to this object; its own rest day and holiday lists start empty and must
// be filled through that pointer if they are to count.
TDtObj *TDtObjCalc::Setup(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info,
                          TCoHoliday_List *Holidays, TCoRestday_List *Restdays,
                          const TDtObj &Source, TSlObj *Task, TSlList *List)
{
    m_mode = Mode;
    m_info = Info;
    m_holidays = Holidays;
    m_restdays = Restdays;
    m_task = Task;
    m_tasks = List;
    TDtObj &p = *Period();
    CopyPeriodValues(p, Source);
    p.Links.Clear();
    p.Successors.Clear();
    p.Restdays.Clear();
    p.Holidays.Clear();
    return &p;
}

// Same order as Compute, but predecessors are not recalculated: their current Start and End are
// used. Nothing changes unless links, task and list are all given.
void TDtObjCalc::Recalc(const QString &Start, const QString &Days, const QString &Add,
                        const QString &Crews, const TPaList *Links, int LinkPoint, int LinkDay)
{
    if (!Links || !m_task || !m_tasks)
        return;
    TDtObj &p = *Period();
    p.LinkStart = 0;
    p.Start = Start;
    p.Days = Days;
    p.Added = Add;
    p.Crews = Crews;
    p.Priority = 0;
    p.LinkPoint = LinkPoint;
    p.LinkDay = LinkDay;
    // Links must not be the period's own list, as it is emptied before the copy.
    p.Links.Clear();
    for (int i = 0; i < Links->Count(); ++i)
        if (Links->GetItem(i)->InUse)
            p.Links.AddLink(Links->GetItem(i)->TaskNo, Links->GetItem(i)->PeriodNo);
    // The typed start survives only when no link is in use; otherwise the link rule replaces it.
    p.Start = Guarded([&] { return CalcStartDay(m_mode, m_info, *m_tasks, nullptr, p, *m_task); });
    p.End = Guarded(
        [&] { return CalcEndDay(m_mode, m_info, *m_tasks, m_holidays, m_restdays, p, *m_task); });
    p.EffStart =
        Guarded([&] { return CalcStartDay(m_mode, m_info, *m_tasks, m_holidays, p, *m_task); });
    p.Computed = 1;
}

QString TDtObjCalc::TextAt(int Position) const
{
    const TDtObj *p = Period();
    if (!p)
        return QString();
    // The order is what Position refers to, counted from 1: 1 is Start, 11 is End. A new field
    // changes the numbers after it and the limit of 14 below.
    const QString TDtObj::*fields[] = {&TDtObj::Start,         &TDtObj::EffStart, &TDtObj::Days,
                                       &TDtObj::Added,         &TDtObj::Crews,    &TDtObj::Critical,
                                       &TDtObj::DayCorrection, &TDtObj::RainSet,  &TDtObj::Rain,
                                       &TDtObj::Other,         &TDtObj::End,      &TDtObj::StdStart,
                                       &TDtObj::StdDays,       &TDtObj::StdCrews};
    return Position >= 1 && Position <= 14 ? p->*fields[Position - 1] : QString();
}

} // namespace zq
