/*
 * Keeps the schedule's tasks, periods, links, usage items, work classes and history entries in
 * lists that find an entry by bisection or by index. A lookup goes from task number to task, then
 * to the value set the mode selects, then to the period number in that set. The period count is
 * shared by the whole program and limits what every value set's period list shows. Bisection
 * relies on key order, so new entries either clear a sorted flag or go in where the failed search
 * ended.
 */
#include "schedule/model/ScheduleLists.h"
#include "schedule/model/CoLibData.h"

#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

int g_periodCount = 1;

template <class T> int Sign(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Days are held as texts, so they are compared as numbers: day 9 comes before day 10, although
// "10" sorts before "9" as text.
int CompareStart(const TDtObj &a, const TDtObj &b)
{
    if (const int c = Sign(StrToIntSafe(a.EffStart), StrToIntSafe(b.EffStart)))
        return c;
    return Sign(StrToIntSafe(a.End), StrToIntSafe(b.End));
}

int CompareEndDesc(const TDtObj &a, const TDtObj &b)
{
    return CompareStart(b, a);
}

// Shell sort of anything with Count, GetItem and Exchange.
template <class L> void SortPeriods(L &list, int (*compare)(const TDtObj &, const TDtObj &))
{
    // The callback reports whether it exchanged the pair; equal periods count as in order and stay
    // put.
    ShellSort(list, list.Count(), [compare](L &l, int i, int j) {
        if (compare(*l.GetItem(j), *l.GetItem(i)) >= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

} // namespace

int SchedulePeriodCount()
{
    return g_periodCount;
}

// Values below 1 become 1. No period is deleted: a lower count only hides periods, and a higher
// one shows them again.
void SetSchedulePeriodCount(int Count)
{
    g_periodCount = std::max(1, Count);
}

// ---------------------------------------------------------------- links

TPaItem *TPaList::AddNew(bool Append)
{
    // The entry's numbers are still 0 here. Fill them in before the next search, which sorts once
    // and then trusts that order.
    m_sorted = false;
    return NewItem(Append);
}

int TPaList::IndexOfLink(qint32 TaskNo, qint32 PeriodNo)
{
    // The task number decides first, so link (2, 5) comes before (3, 1).
    const auto key = [](const TPaItem &item) { return std::pair(item.TaskNo, item.PeriodNo); };
    if (!m_sorted) {
        SortBy([&](const TPaItem &a, const TPaItem &b) { return Sign(key(a), key(b)); });
        m_sorted = true;
    }
    return IndexBy(
        [&](const TPaItem &item) { return Sign(key(item), std::pair(TaskNo, PeriodNo)); });
}

TPaItem *TPaList::FindLink(qint32 TaskNo, qint32 PeriodNo)
{
    const int i = IndexOfLink(TaskNo, PeriodNo);
    return i >= 0 ? GetItem(i) : nullptr;
}

// Does not look for an existing link, so a caller that wants no duplicates must call FindLink
// first.
TPaItem *TPaList::AddLink(qint32 TaskNo, qint32 PeriodNo)
{
    TPaItem *item = AddNew(true);
    *item = {1, TaskNo, PeriodNo};
    return item;
}

// ---------------------------------------------------------------- periods

void CopyPeriodValues(TDtObj &Target, const TDtObj &Source)
{
    // A text field added to TDtObj must be listed here too, or copies silently lose it.
    for (auto field :
         {&TDtObj::Start, &TDtObj::EffStart, &TDtObj::Days, &TDtObj::Added, &TDtObj::Crews,
          &TDtObj::Critical, &TDtObj::DayCorrection, &TDtObj::RainSet, &TDtObj::Rain,
          &TDtObj::Other, &TDtObj::End, &TDtObj::StdStart, &TDtObj::StdDays, &TDtObj::StdCrews})
        Target.*field = Source.*field;
    Target.LinkStart = Source.LinkStart;
    // The copy takes over the source's owner and number, even when the target sits in another
    // task's list.
    Target.Owner = Source.Owner;
    Target.Number = Source.Number;
    Target.Priority = Source.Priority;
    Target.LinkPoint = Source.LinkPoint;
    Target.LinkDay = Source.LinkDay;
    Target.Selection = Source.Selection;
    Target.AllSettings = Source.AllSettings;
    Target.Computed = Source.Computed;
    Target.Depth = Source.Depth;
}

TDtObj *TDtListBase::AddNew(bool Append)
{
    TDtObj *period = NewItem(Append);
    period->Owner = m_owner;
    return period;
}

TDtObj *TDtListBase::FindPeriod(qint32 Number, bool Create)
{
    if (TDtObj *found = FindBy([&](const TDtObj &p) { return Sign(p.Number, Number); }))
        return found;
    if (!Create)
        return nullptr;
    // Relies on the failed search just above, which left the insertion place; another search in
    // between would break the number order.
    TDtObj *period = AddNew(false);
    period->Number = Number;
    return period;
}

void TDtListBase::SortByStart()
{
    SortBy(CompareStart);
}

void TDtListBase::SortByEndDesc()
{
    SortBy(CompareEndDesc);
}

int TDspDtList::ItemCount() const
{
    // With five stored periods and a period count of 3, searches and walks see the first three.
    return std::min(Count(), SchedulePeriodCount());
}

void TDtLinkList::SortByStart()
{
    SortPeriods(*this, CompareStart);
}

void TDtLinkList::SortByEndDesc()
{
    SortPeriods(*this, CompareEndDesc);
}

// ---------------------------------------------------------------- value sets and tasks

void ResetValueSet(TTlObj &Set, TSlObj *Task, bool CreatePeriods)
{
    // Taken out first, because assigning a fresh TTlObj would destroy the periods. When a new list
    // is made instead, the old one is freed on return and pointers to its periods become invalid.
    std::unique_ptr<TDspDtList> periods = std::move(Set.Periods);
    Set = TTlObj();
    if (CreatePeriods)
        Set.Periods = std::make_unique<TDspDtList>(Task);
    else
        Set.Periods = std::move(periods);
}

void FreeValueSetPeriods(TTlObj &Set)
{
    Set.Periods.reset();
}

TSlObj *TSlList::AddNew(bool Append)
{
    // The task number is still 0; set it before the next lookup by key, since that lookup sorts
    // the list and marks it sorted.
    m_sorted = false;
    TSlObj *task = NewItem(Append);
    for (TTlObj &set : task->Sets)
        ResetValueSet(set, task, true);
    task->Compared = std::make_unique<TWrkDtList>(task);
    task->Current = std::make_unique<TWrkDtList>(task);
    return task;
}

void TSlList::SortById()
{
    SortBy([](const TSlObj &a, const TSlObj &b) { return Sign(a.TaskNo, b.TaskNo); });
    m_sorted = true;
}

void TSlList::SortByOrder()
{
    SortBy([](const TSlObj &a, const TSlObj &b) { return Sign(a.RowOrder, b.RowOrder); });
    m_sorted = true;
}

int TSlList::IndexOfKey(qint32 TaskNo)
{
    if (!m_sorted)
        SortById();
    return IndexBy([&](const TSlObj &task) { return Sign(task.TaskNo, TaskNo); });
}

TSlObj *TSlList::FindByKey(qint32 TaskNo)
{
    const int i = IndexOfKey(TaskNo);
    return i >= 0 ? GetItem(i) : nullptr;
}

// Accepts nullptr, so the result of a failed lookup can be passed straight in.
bool TSlList::IsTask(const TSlObj *Task)
{
    return Task && Task->Node && Task->InUse;
}

bool TSlList::FindPeriod(const TCoScheduleMode &Mode, qint32 TaskNo, qint32 PeriodNo, TSlObj *&Task,
                         TDtObj *&Period)
{
    // Task stays set when only the period is missing, so a false result does not mean that Task is
    // null.
    Task = FindByKey(TaskNo);
    Period = nullptr;
    if (!Task)
        return false;
    TTlObj &set = TaskKindData(Mode, *Task);
    // The set has no list after FreeValueSetPeriods. A missing period is not created here.
    Period = set.Periods ? set.Periods->FindPeriod(PeriodNo, false) : nullptr;
    return Period != nullptr;
}

// ---------------------------------------------------------------- usage items, work classes,
// history

TUDnItem *TUDnList::FindKey(qint32 Key)
{
    // A failed search leaves the place where AddNew(false) inserts the new item in key order.
    return FindBy([&](const TUDnItem &item) { return Sign(item.Key, Key); });
}

void TTAbList::LoadFromFile(const QString &Path)
{
    Clear();
    TXMLTag file;
    file.LoadXMLFile(Path);
    // The file's root element, whatever its name.
    TXMLNode *root = file.Document()->DocumentElement();
    // Without a root element the loop is skipped and the list stays empty, as the old entries are
    // already cleared.
    for (TXMLNode *e = root ? file.GetNode(root, {QStringLiteral("工事区分")}) : nullptr; e;
         e = file.NextNode(e)) {
        TTAbItem *item = AddNew(true);
        item->Name = file.ReadAttrString(e, QStringLiteral("名称"));
        item->A = file.ReadAttrFloat(e, QStringLiteral("A"), 0);
        item->B = file.ReadAttrFloat(e, QStringLiteral("b"), 0);
        item->Prep = file.ReadAttrInteger(e, QStringLiteral("準備"), 0);
        item->Cleanup = file.ReadAttrInteger(e, QStringLiteral("後片付"), 0);
    }
}

int TCoHisLst::AddNew()
{
    m_items.Add(std::make_unique<TCoHisFld>());
    // The count, not the index: the first call returns 1 for the entry at index 0.
    return m_items.Count();
}

} // namespace zq
