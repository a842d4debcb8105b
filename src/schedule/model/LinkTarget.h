#pragma once
// Whether a period may become one more predecessor (接続) of the period whose links are being
// edited: not the period itself, not a link it already has, and no cycle of links.
#include "schedule/model/CoLibData.h"
#include "schedule/model/ScheduleLists.h"

namespace zq {

enum TLinkTargetCode {
    ltAccepted = 0,
    ltDeclined = 1,   // the user would not link a period without a schedule yet
    ltSelf = -2,      // the period being edited
    ltDuplicate = -4, // already among the working links
    ltCycle = -6,     // the link would close a cycle
};

// Checks Candidate against Edited, whose working link list Links holds the links as edited so
// far (the periods' own links give the rest of the graph). A candidate without an end day is
// asked about through the message service. Uses the periods' computed mark and depth as
// scratch values.
TLinkTargetCode CheckLinkTarget(const TCoScheduleMode &Mode, TSlList &List, TPaList &Links,
                                TDtObj &Edited, const TDtObj &Candidate);
// The working links of the link dialog: Period's links in use whose task exists (a period
// without any then starts after the end of its predecessors, one day later, and keeps that),
// then every period marked by its bar that passes the check. The first refusal is reported
// (caption "確認") and gives false.
bool FillPeriodLinks(const TCoScheduleMode &Mode, TSlList &List, TDtObj &Period, TPaList &Working);
// The added days that make a period Span days long (both ends counted): the span less the work
// days (with the rain days, per crew, in a plan mode; rounded up) and the other days.
int AddedDaysForSpan(bool PlanMode, int Span, Extended WorkDays, int RainDays, int OtherDays,
                     int Crews);
// The message a refusal is reported with; empty for an accepted or declined candidate.
QString LinkTargetRefusal(TLinkTargetCode Code);
// "期間%d" and, when the start or end is set, " [%s日～%s日]".
QString PeriodChoiceCaption(const TDtObj &Period);

} // namespace zq
