#pragma once
// Plans of the schedule's assist databases: the dependency network of a schedule stored as a
// plan (its tasks named by the four levels of their work-breakdown path), the plans that fit a
// schedule's kind of works, and a chosen plan's network laid over the schedule; the assist
// database made from the standard-works database.
#include "schedule/db/CoDbLists.h"
#include "schedule/model/ScheduleLists.h"

#include <functional>
#include <vector>

namespace zq {

class TCoEditCore;
class TXMLTag;

// The periods of the task's current value set that have a start, in list order.
TDtLinkList ScheduledPeriods(const TCoScheduleMode &Mode, TSlObj &Task);

// The four level names of a task: its own name at its level and its ancestors' above it,
// empty above level 1 (J is level 1, M level 4).
TtTRItem TaskPathOf(const TCoEditCore &Core, const TSlObj &Task);

// The period rows of the schedule's level-4 tasks as a plan stores them (dNo and dSeq unset):
// one row per scheduled period without predecessors, else one per link still pointing at an
// existing period.
void BuildPlanRows(TCoEditCore &Core, TtPDList &Rows);

// Stores the plan in the database File: an existing plan of the same period, categories and
// name is replaced under its number once ConfirmOverwrite(its name) agrees (false: nothing
// written, result false); otherwise the plan gets the next free number. Rows are written with
// dNo and dSeq 1, 2, ...
bool RegisterPlan(const QString &File, TtPLItem &Header, TtPDList &Rows,
                  const std::function<bool(const QString &name)> &ConfirmOverwrite);

// The plans of File whose 事業区分, 工事区分 and 対象工事区分 are the document's, newest period
// start first.
void ReadPlanList(const QString &File, TXMLTag &Doc, TtPLList &Plans);
// Deletes the plans' rows and headers (last first) and clears their Live flag.
void DeletePlans(const QString &File, const std::vector<TtPLItem *> &Plans);
void ReadPlanRows(const QString &File, qint32 PlanNo, TtPDList &Rows);

// Lays the plan's network over the schedule: every link removed, the scheduled periods of each
// task chained, then the first scheduled period of every level-4 task linked to the periods
// the plan names as predecessors of a task of the same path (all four levels, else levels 2-4).
// Step runs after each stage of the work.
void ApplyPlan(TCoEditCore &Core, const TtPDList &Rows, const std::function<void()> &Step = {});

// The assist database Assist made from the template when missing (its plans emptied,
// compacted); false when neither file exists.
bool PrepareAssistDatabase(const QString &Template, const QString &Assist);

} // namespace zq
