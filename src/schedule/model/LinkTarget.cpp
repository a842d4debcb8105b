/*
 * Decides which periods may be linked as predecessors of the period being edited, and works out
 * related texts and day counts. CheckLinkTarget tests for simple refusals first, may ask the user,
 * and then walks the predecessor graph from the edited period over a trial list that already holds
 * the candidate. The walk keeps its state in the Depth and Computed values of the periods, which
 * are reset before it starts. FillPeriodLinks checks one marked period after another and adds each
 * accepted one to the working links, so later checks see it.
 */
#include "schedule/model/LinkTarget.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"

namespace zq {

namespace {

template <class F> void ForEachPeriod(const TCoScheduleMode &mode, TSlList &list, F &&f)
{
    for (int i = 0; i < list.Count(); ++i) {
        TTlObj &set = TaskKindData(mode, *list[i]);
        if (!set.Periods)
            continue;
        for (int p = 0; p < set.Periods->Count(); ++p)
            f(*set.Periods->GetItem(p));
    }
}

// Depth-first over the predecessors; false when the walk comes back to a period on its path.
// The edited period follows the trial links instead of its own.
bool Visit(const TCoScheduleMode &mode, TSlList &list, const TDtObj &edited, TPaList &trial,
           TDtObj &period)
{
    // The predecessors of this period were already walked without a cycle, so a second path to it
    // needs no new walk.
    if (period.Computed)
        return true;
    // Depth counts how often the period is on the current path. If A is edited and candidate B
    // already links to A, the walk goes A, B, A, and the second entry raises A to 2. A failed walk
    // leaves the depths raised.
    if (++period.Depth >= 2)
        return false;
    TPaList &links = &period == &edited ? trial : period.Links;
    for (int i = 0; i < links.Count(); ++i) {
        TSlObj *task = nullptr;
        TDtObj *target = nullptr;
        // A link to a period that is not found, or to the period itself, does not count as a
        // cycle.
        if (!list.FindPeriod(mode, links[i]->TaskNo, links[i]->PeriodNo, task, target) ||
            target == &period)
            continue;
        if (!Visit(mode, list, edited, trial, *target))
            return false;
        target->Computed = 1;
    }
    --period.Depth;
    return true;
}

QString DayText(const QString &day)
{
    return day.isEmpty() ? QString() : day + u'日';
}

} // namespace

TLinkTargetCode CheckLinkTarget(const TCoScheduleMode &Mode, TSlList &List, TPaList &Links,
                                TDtObj &Edited, const TDtObj &Candidate)
{
    if (&Candidate == &Edited)
        return ltSelf;
    const qint32 taskNo = Candidate.Owner ? Candidate.Owner->TaskNo : 0;
    if (Links.FindLink(taskNo, Candidate.Number))
        return ltDuplicate;
    if (StrToIntSafe(Candidate.End) <= 0 &&
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                        QStringLiteral("接続先の工程は、まだ日程が決定されていません。\r\n"
                                       "接続してよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return ltDeclined;
    // The trial is a separate list, so Links gains no entry here; on acceptance, adding the link
    // is left to the caller.
    TPaList trial;
    trial.AddLink(taskNo, Candidate.Number);
    for (int i = 0; i < Links.Count(); ++i)
        if (!trial.FindLink(Links[i]->TaskNo, Links[i]->PeriodNo))
            trial.AddLink(Links[i]->TaskNo, Links[i]->PeriodNo);
    ForEachPeriod(Mode, List, [](TDtObj &p) {
        p.Depth = 0;
        p.Computed = 0;
    });
    return Visit(Mode, List, Edited, trial, Edited) ? ltAccepted : ltCycle;
}

bool FillPeriodLinks(const TCoScheduleMode &Mode, TSlList &List, TDtObj &Period, TPaList &Working)
{
    Working.Clear();
    for (int i = 0; i < Period.Links.Count(); ++i) {
        const TPaItem &link = *Period.Links[i];
        if (link.InUse && List.FindByKey(link.TaskNo))
            Working.AddLink(link.TaskNo, link.PeriodNo);
    }
    if (Working.Count() == 0) {
        Period.LinkPoint = 1;
        Period.LinkDay = 1;
    }
    TLinkTargetCode code = ltAccepted;
    for (int t = 0; t < List.Count() && code == ltAccepted; ++t) {
        TSlObj &task = *List[t];
        TTlObj &set = TaskKindData(Mode, task);
        if (!TSlList::IsTask(&task) || !set.Periods)
            continue;
        for (int i = 0; i < set.Periods->ItemCount() && code == ltAccepted; ++i) {
            const TDtObj &marked = *set.Periods->GetItem(i);
            // Marked periods that are already linked are passed over, so they raise no duplicate
            // message.
            if (marked.Selection != 1 || Working.FindLink(task.TaskNo, marked.Number))
                continue;
            code = CheckLinkTarget(Mode, List, Working, Period, marked);
            // On a later refusal the links added up to then remain in Working.
            if (code == ltAccepted)
                Working.AddLink(task.TaskNo, marked.Number);
        }
    }
    QString refusal;
    switch (code) {
    case ltAccepted:
        return true;
    case ltSelf:
        refusal = QStringLiteral("自作業は選択出来ません。");
        break;
    case ltDeclined:
        refusal = QStringLiteral("接続出来ません。");
        break;
    default:
        refusal = LinkTargetRefusal(code);
        break;
    }
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm), refusal, MsgButtons::Ok,
                    MsgAnswer::Ok);
    return false;
}

int AddedDaysForSpan(bool PlanMode, int Span, Extended WorkDays, int RainDays, int OtherDays,
                     int Crews)
{
    const int crews = Crews == 0 ? 1 : Crews;
    const Extended work = PlanMode ? (WorkDays + RainDays) / crews : WorkDays;
    // With a span of 20, 10 work days, 5 rain days, 2 crews and 3 other days, plan mode gives 15 /
    // 2 = 7.5, rounded up to 8, so 20 - 8 - 3 = 9. Otherwise rain and crews are ignored and the
    // result is 7. A span that is too short gives a negative number.
    return Span - int(RoundValue(kRoundUp, 0, work)) - OtherDays;
}

QString LinkTargetRefusal(TLinkTargetCode Code)
{
    switch (Code) {
    case ltSelf:
        return QStringLiteral("他の期間を選択してください。");
    case ltDuplicate:
        return QStringLiteral("その項目は既に選択されています。");
    case ltCycle:
        return QStringLiteral("その作業は先行作業で選択されています。");
    default:
        return {};
    }
}

QString PeriodChoiceCaption(const TDtObj &Period)
{
    QString caption = QStringLiteral("期間%1").arg(Period.Number);
    // One missing day leaves its side blank: a start of 5 without an end gives [5日～].
    if (!Period.Start.isEmpty() || !Period.End.isEmpty())
        caption += QStringLiteral(" [%1～%2]").arg(DayText(Period.Start), DayText(Period.End));
    return caption;
}

} // namespace zq
