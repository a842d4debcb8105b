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
// The message a refusal is reported with; empty for an accepted or declined candidate.
QString LinkTargetRefusal(TLinkTargetCode Code);
// "期間%d" and, when the start or end is set, " [%s日～%s日]".
QString PeriodChoiceCaption(const TDtObj &Period);

} // namespace zq
