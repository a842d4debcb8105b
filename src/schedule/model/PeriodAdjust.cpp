/*
 * Merges the chosen periods of one task into a set of editable totals and replaces them with a new
 * run of equally sized periods. Load collects the periods taking part, sums their fields and
 * merges their links into a template; Apply builds the new run from the edited fields. Apply
 * depends on the task, selection and template left by a successful Load, and the task and list
 * passed there must still exist. Because links name a period by task and number, Apply detaches
 * links, swaps the periods, renumbers them and links again, in that order.
 */
#include "schedule/model/PeriodAdjust.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "schedule/model/PeriodCalc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace zq {

namespace {

Extended Num(const QString &text)
{
    return StrToFloatSafe(text);
}

QString Whole(Extended value)
{
    return QString::number(qint64(RoundValue(kRoundHalfUp, 0, value)));
}

QString WholeUp(Extended value)
{
    // The small tolerance keeps a computation error such as 3.0000000001 from becoming 4, while
    // 2.1 still gives 3.
    return QString::number(qint64(std::ceil(double(value) - 1e-9)));
}

QString PlainOrBlank(Extended value)
{
    return FloatIsZero(value) ? QString() : FloatToPlainStr(value);
}

// Removes from List every link to (TaskNo, Number).
void Unlink(TPaList &list, qint32 taskNo, qint32 number)
{
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list[i]->TaskNo == taskNo && list[i]->PeriodNo == number)
            list.Delete(i);
}

void AddUnique(TPaList &list, qint32 taskNo, qint32 number)
{
    if (!list.FindLink(taskNo, number))
        list.AddLink(taskNo, number);
}

} // namespace

// Null stands both for no marked run and for more than one, be it in one task or spread over
// several.
TSlObj *SelectedRunTask(const TCoScheduleMode &Mode, TSlList &Tasks)
{
    TSlObj *candidate = nullptr;
    for (int i = 0; i < Tasks.Count(); ++i) {
        TSlObj *task = Tasks[i];
        if (!TSlList::IsTask(task))
            continue;
        TDspDtList &periods = *TaskKindData(Mode, *task).Periods;
        int runs = 0;
        bool running = false;
        for (int j = 0; j < periods.ItemCount(); ++j) {
            const TDtObj &period = *periods[j];
            // Periods without days neither extend nor break a run: marked, empty, marked is one
            // run, while an unmarked period with days in between makes two.
            if (Num(period.Days) <= 0)
                continue;
            if (period.Selection == 1) {
                runs += running ? 0 : 1;
                running = true;
            } else {
                running = false;
            }
        }
        if (runs > 1 || (runs == 1 && candidate))
            return nullptr;
        if (runs == 1)
            candidate = task;
    }
    return candidate;
}

void AddSchedulePeriod(const TCoScheduleMode &Mode, TSlList &Tasks)
{
    const int number = SchedulePeriodCount() + 1;
    SetSchedulePeriodCount(number);
    for (int i = 0; i < Tasks.Count(); ++i)
        if (TSlList::IsTask(Tasks[i]))
            TaskKindData(Mode, *Tasks[i]).Periods->FindPeriod(number, true);
}

bool DeleteLastPeriod(const TCoScheduleMode &Mode, TSlList &Tasks)
{
    const int number = SchedulePeriodCount();
    if (number < 2) {
        ShowWarning(QStringLiteral("期間の削除はできません"));
        return false;
    }
    if (!CanDeletePeriod(Mode, Tasks, number, true))
        return false;
    // The data the user agreed to lose goes, so that a period added later starts empty.
    for (int i = 0; i < Tasks.Count(); ++i) {
        if (!TSlList::IsTask(Tasks[i]))
            continue;
        TDspDtList &periods = *TaskKindData(Mode, *Tasks[i]).Periods;
        for (int j = periods.Count() - 1; j >= 0; --j)
            if (periods[j]->Number >= number)
                periods.Delete(j);
    }
    SetSchedulePeriodCount(number - 1);
    return true;
}

void NormalizeAdjustFields(TPeriodAdjustFields &f)
{
    const auto whole = [](QString &text, int least, bool keepBlank) {
        if (keepBlank && text.trimmed().isEmpty()) {
            text.clear();
            return;
        }
        text = QString::number(std::max(least, StrToIntSafe(text)));
    };
    whole(f.Start, INT_MIN, true);
    whole(f.Added, INT_MIN, true);
    // Text that is not blank is rounded to two decimals before the limits apply, so 0.001 becomes
    // 0 and then 0.01.
    if (!f.Days.trimmed().isEmpty())
        f.Days = FloatToPlainStr(std::clamp(RoundValue(kRoundHalfUp, 2, Num(f.Days)),
                                            Extended(0.01L), Extended(9999.99L)));
    else
        f.Days.clear();
    whole(f.Crews, 1, false);
    whole(f.Count, 1, false);
    whole(f.Interval, 0, false);
}

TPeriodShare PeriodShareOf(const TPeriodAdjustFields &Fields)
{
    const int n = std::max(1, StrToIntSafe(Fields.Count));
    // Rounds the share up to the next hundredth: 10 days over 3 periods give 3.34 each, so the run
    // can come out slightly longer than the total. The tolerance keeps an exact share from moving
    // up by 0.01.
    const Extended days = std::ceil(double(Num(Fields.Days) / n) * 100 - 1e-6) / 100;
    TPeriodShare share;
    share.Days = FloatToPlainStr(RoundValue(kRoundHalfUp, 2, days > 0 ? days : 1));
    share.Added = int(std::ceil(double(Num(Fields.Added) / n) - 1e-9));
    // Crews are not divided by the count: each period of the run gets the full number.
    share.Crews = std::max(1, int(std::ceil(double(Num(Fields.Crews)) - 1e-9)));
    return share;
}

Extended TCoPeriodAdjust::RunQuantity() const
{
    if (!m_task)
        return 0;
    TTlObj &set = TaskKindData(m_mode, *m_task);
    const Extended quantity = Num(set.Quantity);
    const Extended standard = Num(set.StdDays);
    if (standard <= 0 || quantity <= 0)
        return 0;
    // The quantity is taken in proportion to the days: 100 units over 20 standard days give 25 for
    // 5 days, while 30 days are capped at 100.
    return std::min(quantity, quantity * Num(m_fields.Days) / standard);
}

QString TCoPeriodAdjust::RangeText(int Count, const QString &Start, const QString &End) const
{
    const QString days = QStringLiteral("[%1日～%2日]").arg(Start, End);
    if (Count < 2)
        return QStringLiteral("期間%1 %2").arg(m_first).arg(days);
    return QStringLiteral("期間%1～%2 %3").arg(m_first).arg(m_first + Count - 1).arg(days);
}

bool TCoPeriodAdjust::IsSelected(qint32 TaskNo, qint32 Number)
{
    return m_selection.FindLink(TaskNo, Number) != nullptr;
}

bool TCoPeriodAdjust::Load(const TCoScheduleMode &Mode, int SelectionMode, TSlObj &Task,
                           TSlList &Tasks)
{
    m_mode = Mode;
    m_selectionMode = SelectionMode;
    m_task = &Task;
    m_tasks = &Tasks;
    m_selection.Clear();
    m_template.Links.Clear();
    m_template.Successors.Clear();
    m_template.LinkPoint = m_template.LinkDay = 1;
    m_startPeriod = m_endPeriod = nullptr;
    TTlObj &set = TaskKindData(Mode, Task);
    if (set.Periods) {
        for (int i = 0; i < set.Periods->ItemCount(); ++i) {
            const TDtObj &p = *set.Periods->GetItem(i);
            // A period without days takes no part, even when all periods are chosen.
            if (Num(p.Days) <= 0 || (SelectionMode == MarkedPeriods && p.Selection != 1))
                continue;
            if (IsSelected(Task.TaskNo, p.Number))
                continue;
            m_selection.AddLink(Task.TaskNo, p.Number);
            // On equal starts the period found first stays, because the comparison is strict. Its
            // link settings become those of the whole run.
            if (!m_startPeriod || Num(p.Start) < Num(m_startPeriod->Start))
                m_startPeriod = &p;
            if (!m_endPeriod || Num(p.End) > Num(m_endPeriod->End))
                m_endPeriod = &p;
        }
    }
    if (m_selection.Count() == 0)
        return false;
    m_template.LinkPoint = m_startPeriod->LinkPoint;
    m_template.LinkDay = m_startPeriod->LinkDay;

    const bool byClosure = ClosureWeatherDays(set, false) != 0;
    Extended start = 0, days = 0, added = 0, perCrew = 0, rain = 0, other = 0, gaps = 0;
    int count = 0;
    const TDtObj *previous = nullptr;
    m_first = m_last = 0;
    m_selection.FindLink(0, 0); // sorts by task and period number
    for (int i = 0; i < m_selection.Count(); ++i) {
        TSlObj *task = nullptr;
        TDtObj *p = nullptr;
        if (!Tasks.FindPeriod(Mode, m_selection[i]->TaskNo, m_selection[i]->PeriodNo, task, p))
            continue;
        if (count == 0 || Num(p->Start) < start)
            start = Num(p->Start);
        m_first = count == 0 ? p->Number : std::min(m_first, p->Number);
        m_last = std::max(m_last, p->Number);
        days += Num(p->Days);
        added += Num(p->Added);
        const Extended crews = Num(p->Crews);
        // Summing days per crew weights each period by its length: 6 days with 2 crews and 4 days
        // with 1 give 3 + 4 = 7, and 10 / 7 is rounded up to 2 crews below. A crew count of zero
        // is taken as one.
        perCrew += FloatIsZero(crews) ? Num(p->Days) : Num(p->Days) / crews;
        if (IsPlanMode(Mode))
            rain += Num(byClosure ? p->RainSet : p->Rain);
        other += Num(p->Other);
        // Measured from end day to start day, so a period starting on the day after the previous
        // end adds 1. Gaps of 1 and 2 average 1.5, which becomes an interval of 2.
        if (previous)
            gaps += Num(p->Start) - Num(previous->End);
        previous = p;
        ++count;
        for (TPaList *own : {&p->Links, &p->Successors}) {
            TPaList &into = own == &p->Links ? m_template.Links : m_template.Successors;
            for (int l = 0; l < own->Count(); ++l) {
                TSlObj *t = nullptr;
                TDtObj *target = nullptr;
                // Links among the chosen periods get in here too; Apply leaves them out through
                // IsSelected.
                if (Tasks.FindPeriod(Mode, (*own)[l]->TaskNo, (*own)[l]->PeriodNo, t, target))
                    AddUnique(into, (*own)[l]->TaskNo, (*own)[l]->PeriodNo);
            }
        }
    }
    m_fields.Start = start > 0 ? Whole(start) : QString();
    m_fields.Days = FloatToPlainStr(RoundValue(kRoundHalfUp, 2, days));
    m_fields.Added = added > 0 ? Whole(added) : QString();
    m_fields.Crews = perCrew > 0 ? WholeUp(days / perCrew) : QStringLiteral("1");
    m_fields.Rain = PlainOrBlank(rain);
    m_fields.Other = PlainOrBlank(other);
    m_fields.Count = QString::number(count);
    m_fields.Interval = count > 1 ? WholeUp(gaps / (count - 1)) : QStringLiteral("1");
    return true;
}

QString TCoPeriodAdjust::CheckFields(const TPeriodAdjustFields &Fields)
{
    const int n = StrToIntSafe(Fields.Count);
    // Checked first because the count divides the days next. One day over 2 periods just passes,
    // over 3 it is refused.
    if (n <= 0)
        return QStringLiteral("期間数を指定してください。");
    if (Num(Fields.Days) / n < 0.5L)
        return QStringLiteral("１期間当りの日数は0.5以上となるように調整してください。");
    return {};
}

void TCoPeriodAdjust::Apply(const TPeriodAdjustFields &Fields)
{
    TSlObj &task = *m_task;
    const qint32 taskNo = task.TaskNo;
    TDspDtList &periods = *TaskKindData(m_mode, task).Periods;
    const int n = std::max(1, StrToIntSafe(Fields.Count));
    const int interval = std::max(0, StrToIntSafe(Fields.Interval));
    const TPeriodShare share = PeriodShareOf(Fields);

    // 1. The surrounding periods forget every link to this task's periods.
    for (int i = 0; i < periods.Count(); ++i) {
        TDtObj &p = *periods.GetItem(i);
        for (bool predecessors : {true, false}) {
            TPaList &own = predecessors ? p.Links : p.Successors;
            for (int l = own.Count() - 1; l >= 0; --l) {
                TSlObj *t = nullptr;
                TDtObj *target = nullptr;
                if (!m_tasks->FindPeriod(m_mode, own[l]->TaskNo, own[l]->PeriodNo, t, target)) {
                    own.Delete(l);
                    continue;
                }
                // The entry is removed on the far side, while the successor lists of the periods
                // kept are what step 6 restores links from.
                Unlink(predecessors ? target->Successors : target->Links, taskNo, p.Number);
            }
        }
    }
    // 2. Room for the new periods.
    SetSchedulePeriodCount(std::max(SchedulePeriodCount(), periods.Count() + n - SelectedCount()));

    // 3. The new run.
    std::vector<std::unique_ptr<TDtObj>> run;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<TDtObj>();
        p->Owner = &task;
        p->Start = Fields.Start.isEmpty() ? QString() : QString::number(StrToIntSafe(Fields.Start));
        p->Days = share.Days;
        p->Added = share.Added > 0 ? QString::number(share.Added) : QString();
        p->Crews = QString::number(share.Crews);
        p->End = QStringLiteral("$");
        // The first period takes over how the old run was tied to its predecessors; the others
        // follow the one before them with the interval as link day.
        p->LinkPoint = i == 0 ? m_template.LinkPoint : 1;
        p->LinkDay = i == 0 ? m_template.LinkDay : interval;
        run.push_back(std::move(p));
    }
    // Ownership moves to the task's list in step 4, so these plain pointers are what still
    // identifies the new periods afterwards.
    std::vector<TDtObj *> created;
    for (const auto &p : run)
        created.push_back(p.get());

    // 4. In place of the periods taking part.
    int at = -1;
    if (m_selectionMode == AllPeriods) {
        periods.Clear();
    } else {
        for (int i = periods.Count() - 1; i >= 0; --i)
            if (periods.GetItem(i)->Selection == 1) {
                periods.Delete(i);
                // Going backwards, the last value kept is the lowest deleted index, so the run
                // goes in where the first marked period stood.
                at = i;
            }
    }
    if (at < 0)
        at = periods.Count();
    for (auto &p : run)
        periods.Insert(at++, std::move(p));

    // 5. Numbered again in list order.
    std::map<qint32, qint32> renumbered; // old → new, this task only
    for (int i = 0; i < periods.Count(); ++i) {
        TDtObj &p = *periods.GetItem(i);
        // Replacing period 2 of 1, 2, 3 by two new ones makes the list 1, 2, 3, 4 and records that
        // 3 became 4. Unchanged numbers get no entry, and translate passes them through.
        if (p.Number > 0 && p.Number != i + 1)
            renumbered.emplace(p.Number, i + 1);
        p.Number = i + 1;
    }
    const auto translate = [&](const TPaItem &link) {
        if (link.TaskNo == taskNo)
            if (const auto it = renumbered.find(link.PeriodNo); it != renumbered.end())
                return std::pair{link.TaskNo, it->second};
        return std::pair{link.TaskNo, link.PeriodNo};
    };
    const auto find = [&](std::pair<qint32, qint32> key) {
        TSlObj *t = nullptr;
        TDtObj *p = nullptr;
        return m_tasks->FindPeriod(m_mode, key.first, key.second, t, p) ? p : nullptr;
    };
    const auto isNew = [&](const TDtObj *p) {
        return std::find(created.begin(), created.end(), p) != created.end();
    };

    // 6. The successors of the periods kept link to them again.
    for (int i = 0; i < periods.Count(); ++i) {
        TDtObj &p = *periods.GetItem(i);
        if (isNew(&p))
            continue;
        for (int l = 0; l < p.Successors.Count(); ++l) {
            const TPaItem &s = *p.Successors[l];
            // The selection holds the numbers from before step 5, so this test must use the link
            // as stored and come before translate. Links to replaced periods are rebuilt in step 7
            // from the template.
            if (IsSelected(s.TaskNo, s.PeriodNo))
                continue;
            if (TDtObj *target = find(translate(s)))
                AddUnique(target->Links, taskNo, p.Number);
        }
    }
    // 7. The links of the run as a whole.
    TDtObj &firstNew = *created.front();
    TDtObj &lastNew = *created.back();
    for (int l = 0; l < m_template.Links.Count(); ++l) {
        const TPaItem &link = *m_template.Links[l];
        if (IsSelected(link.TaskNo, link.PeriodNo))
            continue;
        const auto key = translate(link);
        if (find(key))
            AddUnique(firstNew.Links, key.first, key.second);
    }
    for (int l = 0; l < m_template.Successors.Count(); ++l) {
        const TPaItem &link = *m_template.Successors[l];
        if (IsSelected(link.TaskNo, link.PeriodNo))
            continue;
        // A successor that counts from the end of its predecessors is linked to the last new
        // period, otherwise to the first.
        if (TDtObj *target = find(translate(link)))
            AddUnique(target->Links, taskNo,
                      target->LinkPoint != 0 ? lastNew.Number : firstNew.Number);
    }
    // 8. The new periods follow one another.
    for (size_t i = 1; i < created.size(); ++i)
        AddUnique(created[i]->Links, taskNo, created[i - 1]->Number);

    // 9. Period columns no task uses any more are dropped.
    const auto used = [&](int number) {
        for (int t = 0; t < m_tasks->Count(); ++t)
            for (TTlObj &s : (*m_tasks)[t]->Sets)
                if (s.Periods)
                    for (int i = 0; i < s.Periods->Count(); ++i)
                        if (s.Periods->GetItem(i)->Number == number)
                            return true;
        return false;
    };
    // Only columns at the end go, and at least one is left; an unused number in the middle stays.
    while (SchedulePeriodCount() > 1 && !used(SchedulePeriodCount()))
        SetSchedulePeriodCount(SchedulePeriodCount() - 1);
}

} // namespace zq
