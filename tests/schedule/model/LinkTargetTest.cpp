// Which periods may become a predecessor of the period whose links are edited: itself, a link
// it has, an unscheduled period (asked) and cycles through other periods' links.
#include "schedule/model/LinkTarget.h"

#include "ZqTest.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// These tests decide whether a candidate period may become a predecessor of the period being
// edited. CheckLinkTarget gets the links as edited so far in a separate working list and follows
// the stored links of the other periods to find a way back to the edited one. FillPeriodLinks
// builds such a working list from the stored links and the marked bars, and reports the first
// refusal in a message. The fixture supplies three tasks with two periods each, and this mode
// makes the vsKonkai sets the ones looked at.
const TCoScheduleMode kPlan = MakeScheduleMode(0, 0);

// Tasks 10, 20, 30 with two periods each, scheduled (end day 5) unless a test clears the end.
class LinkTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSchedulePeriodCount(2);
        for (qint32 no : {10, 20, 30}) {
            TSlObj *t = list.AddNew(true);
            // The vector owns the tree nodes and the tasks hold plain pointers to them. The vector
            // may grow meanwhile, because that moves the unique_ptrs and not the nodes.
            nodes.push_back(NewTrObj(4));
            t->Node = nodes.back().get();
            t->InUse = 1;
            t->TaskNo = no;
            for (int n : {1, 2}) {
                TDtObj &p = *t->Sets[vsKonkai].Periods->FindPeriod(n, true);
                p.Start = QStringLiteral("1");
                p.End = QStringLiteral("5");
            }
        }
    }
    void TearDown() override { SetSchedulePeriodCount(1); }
    // Looks the period up in the list through the same mode as the code under test. It is meant
    // for periods that exist, since the pointer found is dereferenced right away.
    TDtObj &P(qint32 task, int number)
    {
        TSlObj *t = nullptr;
        TDtObj *p = nullptr;
        EXPECT_TRUE(list.FindPeriod(kPlan, task, number, t, p));
        return *p;
    }
    // Copies the edited period's stored links into a working list, as if editing had just begun.
    // Tests in which the two differ call CheckLinkTarget directly.
    TLinkTargetCode Check(TDtObj &edited, TDtObj &candidate)
    {
        TPaList links;
        for (int i = 0; i < edited.Links.Count(); ++i)
            links.AddLink(edited.Links[i]->TaskNo, edited.Links[i]->PeriodNo);
        return CheckLinkTarget(kPlan, list, links, edited, candidate);
    }

    // Members are destroyed in reverse order, so the list of tasks goes before the nodes that its
    // tasks point to.
    std::vector<std::unique_ptr<TTrObj>> nodes;
    TSlList list;
};

TEST_F(LinkTargetTest, SelfDuplicatesAndCyclesAreRefused)
{
    // 10-1 follows 20-1, 20-1 follows 30-1.
    P(10, 1).Links.AddLink(20, 1);
    P(20, 1).Links.AddLink(30, 1);
    // The candidate would come before the edited period. For 30-1 with candidate 10-1, the links
    // lead from 10-1 to 20-1 and on to 30-1, the edited period itself, so it is a cycle. Links
    // belong to periods and not to tasks, so 10-2, which has none, is accepted for the same edited
    // period.
    const struct
    {
        qint32 editedTask;
        int editedNo;
        qint32 candidateTask;
        int candidateNo;
        TLinkTargetCode code;
    } cases[] = {
        {10, 1, 10, 1, ltSelf},
        {10, 1, 10, 2, ltAccepted}, // another period of the same task
        {10, 1, 20, 1, ltDuplicate},
        {20, 1, 10, 1, ltCycle}, // A follows B: A cannot precede B
        {30, 1, 10, 1, ltCycle}, // through a chain of two links
        {30, 1, 10, 2, ltAccepted},
        {30, 2, 10, 1, ltAccepted}, // another period of the chain's start
        {20, 2, 10, 1, ltAccepted},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Check(P(c.editedTask, c.editedNo), P(c.candidateTask, c.candidateNo)), c.code)
            << c.editedTask << "-" << c.editedNo << " <- " << c.candidateTask << "-"
            << c.candidateNo;
    EXPECT_EQ(LinkTargetRefusal(ltSelf), QStringLiteral("他の期間を選択してください。"));
    EXPECT_EQ(LinkTargetRefusal(ltDuplicate), QStringLiteral("その項目は既に選択されています。"));
    EXPECT_EQ(LinkTargetRefusal(ltCycle), QStringLiteral("その作業は先行作業で選択されています。"));
}

TEST_F(LinkTargetTest, TheWorkingLinksCountInsteadOfTheEditedPeriodsOwn)
{
    // Stored: 20-1 follows 10-1. Edited so far: that link removed, 30-1 added to 20-1's links.
    P(20, 1).Links.AddLink(10, 1);
    P(30, 1).Links.AddLink(10, 2);
    TPaList working;
    working.AddLink(30, 1);
    // The stored link of 20-1 leads only to 10-1, which has no links yet. The way back to 10-2
    // runs through 30-1 in the working list, whose stored link is 10-2, so that list has to be
    // searched too.
    EXPECT_EQ(CheckLinkTarget(kPlan, list, working, P(10, 2), P(20, 1)), ltCycle)
        << "10-2 <- 20-1 <- 30-1 <- 10-2 through the working list";
    // Stored: 30-2 and 10-1 follow each other; the working list of 10-1 has dropped 30-2.
    P(10, 1).Links.AddLink(30, 2);
    P(30, 2).Links.AddLink(10, 1);
    TPaList without;
    // The stored links of 10-1 would lead to 30-2 and back to 10-1. They must not count, because
    // the working list replaces them and is empty.
    EXPECT_EQ(CheckLinkTarget(kPlan, list, without, P(10, 1), P(20, 2)), ltAccepted)
        << "the edited period's stored links are not followed";
}

TEST_F(LinkTargetTest, AnUnscheduledCandidateIsAskedAbout)
{
    // A period without an end day counts as not scheduled. It may still be chosen, but only after
    // the user has agreed.
    P(30, 2).End.clear();
    MessageScript messages;
    // The answers are used up in order: the first check is declined, the second accepted.
    messages->answers = {MsgAnswer::No, MsgAnswer::Yes};
    EXPECT_EQ(Check(P(10, 1), P(30, 2)), ltDeclined);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages->shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Check(P(10, 1), P(30, 2)), ltAccepted);
    // Declining needs no text of its own, since the user has just answered the question; the
    // caller has nothing more to show.
    EXPECT_EQ(LinkTargetRefusal(ltDeclined), QString());

    // The missing end day leaves the range open after the wave sign. Without a start day the whole
    // bracket is dropped, as the last check shows.
    EXPECT_EQ(PeriodChoiceCaption(P(30, 2)), QStringLiteral("期間2 [1日～]"));
    EXPECT_EQ(PeriodChoiceCaption(P(10, 1)), QStringLiteral("期間1 [1日～5日]"));
    P(30, 2).Start.clear();
    EXPECT_EQ(PeriodChoiceCaption(P(30, 2)), QStringLiteral("期間2"));
}

TEST_F(LinkTargetTest, MarkedBarsBecomePredecessorsUntilOneWouldCloseACycle)
{
    MessageScript messages;
    TDtObj &edited = P(10, 1);
    // Both values differ from 1 beforehand, so the checks below can tell that filling without any
    // links resets them.
    edited.LinkPoint = 0;
    edited.LinkDay = 4;
    TPaList working;
    EXPECT_TRUE(FillPeriodLinks(kPlan, list, edited, working));
    EXPECT_EQ(working.Count(), 0);
    EXPECT_EQ(edited.LinkPoint, 1) << "without links: after the predecessors' end";
    EXPECT_EQ(edited.LinkDay, 1);

    edited.Links.AddLink(30, 1);
    // Filling leaves this link out of the working list, because its task is not in the list of
    // tasks.
    edited.Links.AddLink(99, 1); // a task that is gone
    P(20, 2).Selection = 1;
    P(30, 1).Selection = 1; // linked already
    EXPECT_TRUE(FillPeriodLinks(kPlan, list, edited, working));
    // The two are 30-1 and 20-2. 30-1 is both stored and marked but is entered once, without the
    // message for duplicates.
    ASSERT_EQ(working.Count(), 2);
    EXPECT_TRUE(working.FindLink(30, 1));
    EXPECT_TRUE(working.FindLink(20, 2));
    EXPECT_TRUE(messages->shown.empty());

    P(20, 2).Links.AddLink(10, 1); // 20-2 follows the edited period
    EXPECT_FALSE(FillPeriodLinks(kPlan, list, edited, working));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("その作業は先行作業で選択されています。"));
    // The mark that caused the cycle is removed, so the refusal that follows can only come from
    // the edited period being marked itself.
    P(20, 2).Selection = 0;
    edited.Selection = 1;
    EXPECT_FALSE(FillPeriodLinks(kPlan, list, edited, working));
    EXPECT_EQ(messages->shown.back().text, QStringLiteral("自作業は選択出来ません。"));
}

TEST(AddedDaysForSpanTest, TheSpanLessWorkRainAndOtherDays)
{
    // Work and rain are added, divided by the crews and rounded up; that and the other days are
    // then taken from the span: 6 + 2 = 8, and 10 - 8 - 1 = 1.
    EXPECT_EQ(AddedDaysForSpan(true, 10, 6, 2, 1, 1), 1);
    EXPECT_EQ(AddedDaysForSpan(true, 10, 6, 2, 1, 0), 1) << "no crews count as one";
    // Rain is shared among the crews as well: (6.5 + 2) / 2 = 4.25 becomes 5, and 10 - 5 - 1 = 4.
    EXPECT_EQ(AddedDaysForSpan(true, 10, 6.5L, 2, 1, 2), 4) << "4.25 working days round up to 5";
    // Without the rain 6.2 becomes 7, and 10 - 7 - 1 = 2. With it, 8.2 would become 9 and leave 0.
    EXPECT_EQ(AddedDaysForSpan(false, 10, 6.2L, 2, 1, 1), 2) << "rain counts only in a plan mode";
    EXPECT_EQ(AddedDaysForSpan(true, 9, 6, 2, 1, 1), 0);
}

} // namespace
