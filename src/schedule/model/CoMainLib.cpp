/*
 * Keeps header texts, tree levels, drawn bars and chain candidates in search order, and builds the
 * critical chain on such a candidate list. A lookup relies on the list already being in the order
 * its comparison describes, and a search that fails leaves the place where an insertion without
 * append keeps that order. The bar list notes whether it must be sorted again before a search.
 * BuildCriticalChain appends one period at a time: it rates the successors through TChainWalk,
 * ranks them in a temporary list and goes on with the first.
 */
#include "schedule/model/CoMainLib.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"

#include <set>
#include <tuple>

namespace zq {

namespace {

// Compares instead of subtracting, since the difference of two distant 32-bit values can overflow
// and turn the sign.
int CompareInt(qint32 a, qint32 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Needs only operator< of T, so whole tuples can be compared, the first differing element
// deciding.
template <class T> int Sign(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

TPCSVItem *TPCSVList::AddPair(int Code, const QString &Text)
{
    TPCSVItem *item = NewItem(true);
    item->Code = Code;
    item->Text = Text;
    return item;
}

void TPCSVList::Sort()
{
    SortBy([](const TPCSVItem &a, const TPCSVItem &b) { return Cp932Compare(a.Text, b.Text); });
}

TPCSVItem *TPCSVList::Find(const QString &Text)
{
    return FindBy([&](const TPCSVItem &item) { return Cp932Compare(item.Text, Text); });
}

TTrNodeItem *TTrNodeList::FindByNumber(qint32 Number)
{
    return FindBy([&](const TTrNodeItem &item) { return CompareInt(item.Number, Number); });
}

TTrNodeItem *TTrNodeList::FindByLevel(qint32 Level)
{
    return FindBy([&](const TTrNodeItem &item) { return CompareInt(item.Level, Level); });
}

TTrNodeItem *TTrNodeList::ForceLevel(qint32 Level)
{
    if (TTrNodeItem *item = FindByLevel(Level))
        return item;
    // The failed search above has fixed the insertion place, so no other search may come between
    // it and this call. Only Level is set; Node and Element are left for the caller to fill.
    TTrNodeItem *item = AddNew(false);
    item->Level = Level;
    return item;
}

// ---------------------------------------------------------------- bars

TDrawBarItem *TDrawBars::AddBar(bool Append)
{
    // The caller fills in the keys after this call, so even an insertion at the right place counts
    // as unsorted until the next Sort.
    m_sorted = false;
    return NewItem(Append);
}

void TDrawBars::Sort()
{
    const auto key = [](const TDrawBarItem &b) { return std::tuple(b.Kind, b.TaskNo, b.PeriodNo); };
    SortBy([&](const TDrawBarItem &a, const TDrawBarItem &b) { return Sign(key(a), key(b)); });
    m_sorted = true;
}

TDrawBarItem *TDrawBars::FindBar(qint32 Kind, qint32 TaskNo, qint32 PeriodNo)
{
    if (!m_sorted)
        Sort();
    const auto wanted = std::tuple(Kind, TaskNo, PeriodNo);
    return FindBy([&](const TDrawBarItem &b) {
        return Sign(std::tuple(b.Kind, b.TaskNo, b.PeriodNo), wanted);
    });
}

void TDrawBars::NoteStart(int Kind, const QDate &Date)
{
    QDate &d = m_earliest[Kind ? 1 : 0];
    if (Date.isValid() && (!d.isValid() || Date < d))
        d = Date;
}

void TDrawBars::NoteEnd(int Kind, const QDate &Date)
{
    QDate &d = m_latest[Kind ? 1 : 0];
    if (Date.isValid() && (!d.isValid() || Date > d))
        d = Date;
}

void TDrawBars::Clear()
{
    TFindOrderList<TDrawBarItem>::Clear();
    ForgetSearch();
    m_sorted = false;
    for (int k = 0; k < 2; ++k)
        m_earliest[k] = m_latest[k] = QDate();
}

// ---------------------------------------------------------------- critical chain

TCriticalItem *TCriticalList::Find(qint32 Reach, qint32 End, qint32 Order)
{
    // The operands are swapped against the other lists, which makes the order descending. Priority
    // is no part of this key, so a list that Sort has ordered by differing priorities cannot be
    // searched here.
    const auto wanted = std::tuple(Reach, End, Order);
    return FindBy([&](const TCriticalItem &c) {
        return Sign(wanted, std::tuple(c.Reach, c.End, c.TaskOrder));
    });
}

void TCriticalList::Sort()
{
    const auto key = [](const TCriticalItem &c) {
        return std::tuple(c.Period ? c.Period->Priority : 0, c.Reach, c.End, c.TaskOrder);
    };
    SortBy([&](const TCriticalItem &a, const TCriticalItem &b) { return Sign(key(b), key(a)); });
}

namespace {

struct TChainWalk
{
    const TCoScheduleMode &Mode;
    TSlList &Tasks;

    // The successor periods of Period that exist, with their tasks, in link order.
    template <class F> void ForEachSuccessor(TDtObj &Period, F &&Visit)
    {
        for (int i = 0; i < Period.Successors.Count(); ++i) {
            const TPaItem &link = *Period.Successors[i];
            TSlObj *task = nullptr;
            TDtObj *next = nullptr;
            if (Tasks.FindPeriod(Mode, link.TaskNo, link.PeriodNo, task, next))
                Visit(*task, *next);
        }
    }
    // Every period reached is visited once: the largest 終了 is the same, and a link cycle
    // cannot make the walk endless.
    void Reach(TDtObj &Period, qint32 &Latest, std::set<const TDtObj *> &Seen)
    {
        if (!Seen.insert(&Period).second)
            return;
        Latest = std::max(Latest, StrToIntSafe(Period.End));
        ForEachSuccessor(Period, [&](TSlObj &, TDtObj &next) { Reach(next, Latest, Seen); });
    }
    // The end of the run of same-task successors that end later.
    void RunEnd(TDtObj &Period, qint32 &End)
    {
        ForEachSuccessor(Period, [&](TSlObj &task, TDtObj &next) {
            // End must rise strictly at each step, which also ends the recursion on a link cycle.
            // From 10, successors ending at 15 and 12 give 15: the first raises End, the second is
            // then passed over.
            if (&task == Period.Owner && StrToIntSafe(next.End) > End) {
                End = StrToIntSafe(next.End);
                RunEnd(next, End);
            }
        });
    }
};

} // namespace

void BuildCriticalChain(const TCoScheduleMode &Mode, TSlList &Tasks, TCriticalList &List,
                        TSlObj *Task, TDtObj *Period)
{
    TChainWalk walk{Mode, Tasks};
    std::set<const TDtObj *> inChain;
    while (Task && Period && inChain.insert(Period).second) {
        TCriticalItem *entry = List.AddItem(true);
        entry->Task = Task;
        entry->Period = Period;
        entry->Start = StrToIntSafe(Period->EffStart);
        // This is the period's own end; RunEnd raises the end of candidates only.
        entry->End = StrToIntSafe(Period->End);
        entry->TaskOrder = Task->ChartRow;
        std::set<const TDtObj *> seen;
        entry->Reach = entry->End;
        walk.Reach(*Period, entry->Reach, seen);
        TCriticalList candidates;
        walk.ForEachSuccessor(*Period, [&](TSlObj &task, TDtObj &next) {
            qint32 reach = StrToIntSafe(next.End);
            std::set<const TDtObj *> reached;
            walk.Reach(next, reach, reached);
            const qint32 end = StrToIntSafe(next.End);
            // Candidates equal in reach, end and chart row share one entry, and the later link
            // overwrites the earlier.
            TCriticalItem *c = candidates.Find(reach, end, task.ChartRow);
            if (!c)
                c = candidates.AddItem(false);
            c->Task = &task;
            c->Period = &next;
            c->Reach = reach;
            c->Start = StrToIntSafe(next.EffStart);
            c->End = end;
            c->TaskOrder = task.ChartRow;
        });
        if (candidates.Count() == 0)
            return;
        // End is raised only after all candidates are in, because it is part of the key Find
        // searches by. With equal priority and a reach of 40, an end of 20 whose run goes on to 30
        // then ranks before an end of 25.
        for (int i = 0; i < candidates.Count(); ++i)
            walk.RunEnd(*candidates[i]->Period, candidates[i]->End);
        candidates.Sort();
        Task = candidates[0]->Task;
        Period = candidates[0]->Period;
    }
}

} // namespace zq
