// The work-type summary rows and the bar-chart header.
#include "schedule/editor/CoSummary.h"

#include "schedule/editor/CoEditCore.h"

#include "foundation/LibNumber.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <QScopeGuard>

namespace zq {

using namespace CellCode;
using namespace coedit;

namespace {

// Appends to whatever the target already holds, so a merged period ends up with the non-work days
// of both its parts; duplicates are not filtered here.
void AddHolidays(TCoHoliday_List &target, const TCoHoliday_List &source)
{
    for (int i = 0; i < source.Count(); ++i) {
        const TCoHoliday_Item &h = *source.GetItem(i);
        target.AddItem(h.Name, h.StartMonth, h.StartDay, h.EndMonth, h.EndDay, h.StartYear,
                       h.EndYear, h.Enabled, false);
    }
}

// Only tests that both texts are filled; their content is first read as a number when
// MergeSummaryPeriods compares them.
bool Placed(const TDtObj &p)
{
    return !p.Start.isEmpty() && !p.End.isEmpty();
}

} // namespace

void AddSummaryPeriods(TSlObj &Summary, TDtListBase &List, TTlObj &SummarySet, TTlObj &TaskSet)
{
    // The flag can only fall to "0" here and is not raised again, so one such task decides for the
    // whole summary row, whatever the order of the tasks.
    if (TaskSet.Holiday != u"1")
        SummarySet.Holiday = QStringLiteral("0");
    if (!TaskSet.Periods)
        return;
    const TDspDtList &periods = *TaskSet.Periods;
    for (int i = 0; i < periods.ItemCount(); ++i) {
        const TDtObj &source = *periods[i];
        if (!Placed(source))
            continue;
        TDtObj *p = List.AddNew(true);
        p->Owner = &Summary;
        // Provisional number in order of arrival; MergeSummaryPeriods sorts the list and numbers
        // it again.
        p->Number = List.Count();
        p->Start = source.Start;
        p->EffStart = source.EffStart;
        p->Days = source.Days;
        p->Other = source.Other;
        p->End = source.End;
        AddHolidays(p->Holidays, source.Holidays);
    }
}

void MergeSummaryPeriods(TSlObj &Summary, TDtListBase &List)
{
    (void)Summary;
    // Only direct neighbours are compared below, so the merge depends on this order.
    List.SortByStart();
    for (int i = 0; i < List.Count(); ++i) {
        TDtObj &p = *List[i];
        if (!Placed(p))
            continue;
        // The index i stays put while its successors are absorbed, which lets chains collapse: 1
        // to 5, 6 to 10 and 11 to 12 become 1 to 12. With an end of 5, a start of 6 still joins (6
        // > 5 + 1 is false), while a start of 7 ends the run.
        while (i + 1 < List.Count()) {
            TDtObj &q = *List[i + 1];
            if (!Placed(q) || StrToIntSafe(q.Start) > StrToIntSafe(p.End) + 1)
                break;
            // A following period that ends earlier changes neither end nor days: 1 to 10 followed
            // by 3 to 5 stays 1 to 10. Otherwise Days is counted anew from start to end, both
            // included, so 1 to 5 and 6 to 8 give 8. The non-work days below are taken over in
            // both cases.
            if (StrToIntSafe(q.End) >= StrToIntSafe(p.End)) {
                p.End = q.End;
                p.Days = QString::number(StrToIntSafe(p.End) - StrToIntSafe(p.Start) + 1);
                if (StrToIntSafe(q.Other) > StrToIntSafe(p.Other))
                    p.Other = q.Other;
            }
            AddHolidays(p.Holidays, q.Holidays);
            List.Delete(i + 1);
        }
    }
    for (int i = 0; i < List.Count(); ++i)
        List[i]->Number = i + 1;
}

void BuildChartHeader(TSheet &Chart, const TCoScheduleInfo &Info)
{
    const int fixed = Chart.GetFixedCols();
    // At least one column, so that the title written to the first chart column below has a cell
    // inside the sheet.
    const int columns = std::max(Info.Columns, 1);
    const int first = fixed + 1;
    const int last = fixed + columns;
    // Covers the wider of the old and the new column range and runs before the count is set, so
    // that columns about to be dropped are included.
    for (int r = 1; r <= kHeadRows; ++r)
        for (int c = first; c <= std::max(last, Chart.GetColCount()); ++c)
            Chart.MergeCells(c, r, -1, -1);
    Chart.SetColCount(last);
    for (int c = first; c <= last; ++c) {
        Chart.GetColRecord(c, 1)->Size = 4.5L;
        for (int r = 1; r <= kHeadRows; ++r) {
            TCellObj *cell = Chart.CellForWrite(c, r);
            cell->DataType = DtText;
            cell->Protect = PrAll;
            Chart.SetCellValue(c, r, false, false, QString(), 0);
        }
        // Without the line between rows 2 and 3, the date and the day number under it read as one
        // label.
        Chart.CellForWrite(c, 3)->Borders[bsTop].Style = 0;
    }
    Chart.SetCellValue(first, 1, false, false, QStringLiteral("【全体工程表】"), 0);
    for (int r : {1, 4}) {
        Chart.CellForWrite(first, r)->HAlign = HaCenter;
        // The last argument is the number of further columns, so ten chart columns give 9; a
        // single column needs no merge.
        if (last > first)
            Chart.MergeCells(first, r, 0, last - first);
    }
    const bool monthly = Info.Unit >= 30;
    const int unit = std::max(Info.Unit, 1);
    // Each label stands for two columns. By month, k moves on one month per label; otherwise the
    // date moves by offset times unit, so a unit of 7 gives days 0, 14 and 28 after the chart
    // start. Counting from ChartStart each time keeps a start on the 31st from drifting after a
    // shorter month.
    for (int offset = 0, k = 0; first + offset <= last; offset += 2, ++k) {
        const int c = first + offset;
        const QDate date =
            monthly ? Info.ChartStart.addMonths(k) : Info.ChartStart.addDays(qint64(offset) * unit);
        TCellObj *label = Chart.CellForWrite(c, 2);
        label->HAlign = HaLeft;
        label->VAlign = VaBottom;
        Chart.SetCellValue(
            c, 2, false, false,
            date.isValid() ? QStringLiteral("%1/%2").arg(date.month()).arg(date.day()) : QString(),
            0);
        TCellObj *day = Chart.CellForWrite(c, 3);
        day->HAlign = HaLeft;
        day->VAlign = VaTop;
        // The validity test is needed because two invalid dates compare equal. With a unit of 7
        // the numbers run 1, 15, 29.
        const bool numbered =
            !monthly && Info.ChartStart.isValid() && Info.ChartStart == Info.DisplayStart;
        Chart.SetCellValue(c, 3, false, false,
                           numbered ? QString::number(offset * unit + 1) : QString(), 0);
    }
}

// Folds neighbouring tasks with the same key into the first of them, which survives with InUse set
// to 1; the others are deleted at the end. Only adjacent entries are compared, so the list must
// arrive grouped by tree position. Level 2 groups by work type, 3 by kind, and other values keep
// the item in the key.
void TCoEditCore::SummariseTasks(TSlList &List, int Level)
{
    for (int i = 0; i < List.Count(); ++i)
        List[i]->InUse = 0;
    struct TKey
    {
        // Nodes are compared by address, so two work types with the same name stay apart.
        const TCoNode *WorkType = nullptr, *Kind = nullptr, *Item = nullptr;
        bool operator==(const TKey &) const = default;
    };
    TSlObj *kept = nullptr;
    TKey previous;
    for (int i = 0; i < List.Count(); ++i) {
        TSlObj &e = *List[i];
        const TCoNode *item = NodeOf(e);
        TKey key;
        key.Kind = item ? item->Parent : nullptr;
        key.WorkType = key.Kind ? key.Kind->Parent : nullptr;
        key.Item = item;
        if (Level == 2)
            key.Kind = key.Item = nullptr;
        else if (Level == 3)
            key.Item = nullptr;
        // The test on kept matters for the first entry: a task without a node has an all-null key,
        // which would equal the initial previous.
        if (kept && key == previous) {
            for (size_t k = 0; k < e.Sets.size(); ++k)
                kept->Sets[k].Amount = FloatToPlainStr(StrToFloatSafe(kept->Sets[k].Amount) +
                                                       StrToFloatSafe(e.Sets[k].Amount));
        } else {
            kept = &e;
            kept->InUse = 1;
            kept->TaskNo = 0;
            // From here on kept stands for the work type instead of its item, which is why the key
            // is remembered in previous.
            kept->Node = key.WorkType ? key.WorkType->Rec.get() : nullptr;
            kept->TreeNode = nullptr;
        }
        previous = key;
        // Also runs when kept is e itself, so the first task's periods reach the summary lists by
        // the same path as those of the tasks folded in later.
        AddSummaryPeriods(*kept, *kept->Compared, CompareKindData(Mode, *kept),
                          CompareKindData(Mode, e));
        AddSummaryPeriods(*kept, *kept->Current, TaskKindData(Mode, *kept), TaskKindData(Mode, e));
    }
    for (int i = 0; i < List.Count(); ++i)
        if (List[i]->InUse) {
            MergeSummaryPeriods(*List[i], *List[i]->Compared);
            MergeSummaryPeriods(*List[i], *List[i]->Current);
        }
    // Backwards, so that a deletion does not shift the entries still to be visited.
    for (int i = List.Count() - 1; i >= 0; --i)
        if (!List[i]->InUse)
            List.Delete(i);
    List.SortByOrder();
}

// Fills new entries from the item rows at level 4, in row order. SummariseTasks can then overwrite
// Node, TaskNo and InUse without changing those fields in the item tree's own tasks.
void TCoEditCore::CopyItemTasks(TSlList &List) const
{
    if (!ItemTree)
        return;
    for (int row = kFirstBodyRow; row <= ItemTree->GetRowCount(); ++row) {
        TSlObj *task = TaskOfRow(row);
        if (!task || !task->Node || task->Node->TrLvl != 4)
            continue;
        TSlObj *s = List.AddNew(true);
        s->InUse = task->InUse;
        s->TaskNo = task->TaskNo;
        s->RowOrder = row;
        s->Node = task->Node;
        s->TreeNode = task->TreeNode;
        s->Element = task->Element;
        for (size_t k = 0; k < s->Sets.size(); ++k)
            CopyValueSet(s->Sets[k], task->Sets[k], s);
        s->RoundKind = task->RoundKind;
        s->RoundDigits = task->RoundDigits;
        s->GridRow = task->GridRow;
        s->NormalTask = task->NormalTask;
        s->ChartRow = task->ChartRow;
    }
}

void TCoEditCore::BuildWorkTypeView()
{
    if (SummaryValid || !KindTree || !ItemTree)
        return;
    // Set before the work starts, so a nested call returns at once; the guard below clears Busy on
    // every way out.
    SummaryValid = true;
    Summary.Busy = true;
    const auto done = qScopeGuard([this] { Summary.Busy = false; });
    // One body row is kept as the template for height and cell formats. Each insertion below goes
    // in above it, so row + 1 is the template every time, and it is removed once all summary rows
    // stand.
    while (KindTree->GetRowCount() > kFirstBodyRow)
        KindTree->DeleteRow(kFirstBodyRow, true);
    Summary.Clear();
    CopyItemTasks(Summary);
    SummariseTasks(Summary, 2);
    int row = kFirstBodyRow;
    for (int i = 0; i < Summary.Count(); ++i) {
        TSlObj *s = Summary[i];
        if (!TSlList::IsTask(s))
            continue;
        KindTree->InsertRow(row, false);
        KindTree->GetRowRecord(row, 1)->Size = KindTree->GetRowRecord(row + 1, 1)->Size;
        for (int c = 1; c <= KindTree->GetColCount(); ++c)
            KindTree->CellForWrite(c, row)->AssignFormat(*KindTree->CellForWrite(c, row + 1));
        AttachRowTask(*KindTree, row, s);
        s->GridRow = row;
        KindTree->SetCellValue(1, row, false, false, s->Node->TrNam, 0);
        ++row;
    }
    KindTree->DeleteRow(KindTree->GetRowCount(), true);
    if (KindChart) {
        // The chart takes its rows from the finished tree, so this has to follow the removal of
        // the template row.
        MatchChartRows(*KindChart, *KindTree);
        BuildChartHeader(*KindChart, Info);
    }
}

} // namespace zq
