#pragma once
// The work-type summary of a schedule (one row per 工種, its tasks' periods merged) and the
// calendar header of the bar-chart sheet.
#include "schedule/model/PeriodCalc.h"

namespace zq {

class TSheet;

// Appends the task set's periods that have a start and an end to List, with their non-work
// days; a task that does not skip holidays makes the summary set skip none.
void AddSummaryPeriods(TSlObj &Summary, TDtListBase &List, TTlObj &SummarySet, TTlObj &TaskSet);
// Sorts List by start and merges each period with the following ones that start at most one
// day after its end; renumbers the periods.
void MergeSummaryPeriods(TSlObj &Summary, TDtListBase &List);
// Row 1 "【全体工程表】" over the chart columns, a date label every second column (the day
// number under it when the chart starts at the display start), all from the schedule's range.
void BuildChartHeader(TSheet &Chart, const TCoScheduleInfo &Info);

} // namespace zq
