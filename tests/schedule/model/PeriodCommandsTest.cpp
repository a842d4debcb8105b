// The period commands of the schedule without its window: which task's marked periods form the
// one run that 期間の調整 works on, and adding and deleting the last period of every task.
#include "schedule/model/PeriodAdjust.h"

#include "ZqTest.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

const TCoScheduleMode kPlan = MakeScheduleMode(0, 0);

// Tasks 10 and 20 with three scheduled periods of 2 days each, none marked.
class PeriodCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSchedulePeriodCount(3);
        for (qint32 no : {10, 20}) {
            TSlObj *t = tasks.AddNew(true);
            nodes.push_back(NewTrObj(4));
            t->Node = nodes.back().get();
            t->InUse = 1;
            t->TaskNo = no;
            for (int n : {1, 2, 3}) {
                P(t, n).Start = QString::number(2 * n - 1);
                P(t, n).Days = QStringLiteral("2");
                P(t, n).End = QString::number(2 * n);
            }
        }
    }
    void TearDown() override { SetSchedulePeriodCount(1); }
    static TDtObj &P(TSlObj *task, int number)
    {
        return *task->Sets[vsKonkai].Periods->FindPeriod(number, true);
    }
    TSlObj *T(int i) { return tasks[i]; }

    std::vector<std::unique_ptr<TTrObj>> nodes;
    TSlList tasks;
};

TEST_F(PeriodCommandsTest, OnlyOneUnbrokenRunOfMarkedPeriodsNamesItsTask)
{
    EXPECT_EQ(SelectedRunTask(kPlan, tasks), nullptr) << "nothing marked";
    P(T(0), 2).Selection = 1;
    P(T(0), 3).Selection = 1;
    EXPECT_EQ(SelectedRunTask(kPlan, tasks), T(0));
    // Periods 1 and 3 with period 2 (which has days) between them: two runs.
    P(T(0), 2).Selection = 0;
    P(T(0), 1).Selection = 1;
    EXPECT_EQ(SelectedRunTask(kPlan, tasks), nullptr);
    // A period without days does not break the run.
    P(T(0), 2).Days.clear();
    EXPECT_EQ(SelectedRunTask(kPlan, tasks), T(0));
    // Runs in two tasks.
    P(T(1), 1).Selection = 1;
    EXPECT_EQ(SelectedRunTask(kPlan, tasks), nullptr);
}

TEST_F(PeriodCommandsTest, AddingAndDeletingTheLastPeriod)
{
    AddSchedulePeriod(kPlan, tasks);
    EXPECT_EQ(SchedulePeriodCount(), 4);
    for (int i : {0, 1})
        EXPECT_EQ(T(i)->Sets[vsKonkai].Periods->ItemCount(), 4);

    // Period 4 holds nothing: it goes without a question.
    MessageScript messages;
    EXPECT_TRUE(DeleteLastPeriod(kPlan, tasks));
    EXPECT_EQ(SchedulePeriodCount(), 3);
    EXPECT_TRUE(messages->shown.empty());

    // Period 3 is scheduled: No keeps it, Yes takes it away for good.
    messages->answers = {MsgAnswer::No};
    EXPECT_FALSE(DeleteLastPeriod(kPlan, tasks));
    EXPECT_EQ(SchedulePeriodCount(), 3);
    messages->answers = {MsgAnswer::Yes, MsgAnswer::Yes}; // asked for each task
    EXPECT_TRUE(DeleteLastPeriod(kPlan, tasks));
    EXPECT_EQ(SchedulePeriodCount(), 2);
    AddSchedulePeriod(kPlan, tasks);
    EXPECT_TRUE(P(T(0), 3).Days.isEmpty()) << "a period added again starts empty";

    SetSchedulePeriodCount(1);
    messages->shown.clear();
    EXPECT_FALSE(DeleteLastPeriod(kPlan, tasks));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("期間の削除はできません"));
}

} // namespace
