// Which periods may become a predecessor of the period whose links are edited: itself, a link
// it has, an unscheduled period (asked) and cycles through other periods' links.
#include "schedule/model/LinkTarget.h"

#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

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
    TDtObj &P(qint32 task, int number)
    {
        TSlObj *t = nullptr;
        TDtObj *p = nullptr;
        EXPECT_TRUE(list.FindPeriod(kPlan, task, number, t, p));
        return *p;
    }
    TLinkTargetCode Check(TDtObj &edited, TDtObj &candidate)
    {
        TPaList links;
        for (int i = 0; i < edited.Links.Count(); ++i)
            links.AddLink(edited.Links[i]->TaskNo, edited.Links[i]->PeriodNo);
        return CheckLinkTarget(kPlan, list, links, edited, candidate);
    }

    TSlList list;
};

TEST_F(LinkTargetTest, SelfDuplicatesAndCyclesAreRefused)
{
    // 10-1 follows 20-1, 20-1 follows 30-1.
    P(10, 1).Links.AddLink(20, 1);
    P(20, 1).Links.AddLink(30, 1);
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
    EXPECT_EQ(CheckLinkTarget(kPlan, list, working, P(10, 2), P(20, 1)), ltCycle)
        << "10-2 <- 20-1 <- 30-1 <- 10-2 through the working list";
    // Stored: 30-2 and 10-1 follow each other; the working list of 10-1 has dropped 30-2.
    P(10, 1).Links.AddLink(30, 2);
    P(30, 2).Links.AddLink(10, 1);
    TPaList without;
    EXPECT_EQ(CheckLinkTarget(kPlan, list, without, P(10, 1), P(20, 2)), ltAccepted)
        << "the edited period's stored links are not followed";
}

TEST_F(LinkTargetTest, AnUnscheduledCandidateIsAskedAbout)
{
    P(30, 2).End.clear();
    MessageScript messages;
    messages->answers = {MsgAnswer::No, MsgAnswer::Yes};
    EXPECT_EQ(Check(P(10, 1), P(30, 2)), ltDeclined);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages->shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Check(P(10, 1), P(30, 2)), ltAccepted);
    EXPECT_EQ(LinkTargetRefusal(ltDeclined), QString());

    EXPECT_EQ(PeriodChoiceCaption(P(30, 2)), QStringLiteral("期間2 [1日～]"));
    EXPECT_EQ(PeriodChoiceCaption(P(10, 1)), QStringLiteral("期間1 [1日～5日]"));
    P(30, 2).Start.clear();
    EXPECT_EQ(PeriodChoiceCaption(P(30, 2)), QStringLiteral("期間2"));
}

} // namespace
