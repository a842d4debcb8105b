// Replacing a run of a task's periods by a new run: the combined values shown, the new periods,
// their numbers and the links of the periods around them.
#include "schedule/model/PeriodAdjust.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// These tests replace a run of neighbouring periods of one task by another number of periods with
// the same total days. Load picks the run, either the marked periods or all of them, and combines
// its values for display; CheckFields judges what was typed, and Apply builds the new periods.
// Apply also renumbers the periods after the run, redirects links from other periods to the run,
// and adjusts the process-wide period count, which the fixture sets back to 1 after each test.
const TCoScheduleMode kPlan = MakeScheduleMode(0, 0);

QStringList Links(const TPaList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << QStringLiteral("%1-%2").arg(list[i]->TaskNo).arg(list[i]->PeriodNo);
    // Sorting makes the comparison independent of the order in which links were added.
    out.sort();
    return out;
}

class PeriodAdjustTest : public ::testing::Test
{
protected:
    void TearDown() override { SetSchedulePeriodCount(1); }
    TSlObj &Task(qint32 no)
    {
        TSlObj *t = tasks.AddNew(true);
        t->InUse = 1;
        t->TaskNo = no;
        return *t;
    }
    // Writes into the vsKonkai set, the one that the plan mode above edits; periods put into
    // another set would not be seen by Load.
    static TDtObj &Period(TSlObj &task, int number, const char *start, const char *days,
                          const char *end, quint8 selection = 0)
    {
        TDtObj &p = *task.Sets[vsKonkai].Periods->FindPeriod(number, true);
        p.Start = QString::fromLatin1(start);
        p.Days = QString::fromLatin1(days);
        p.End = QString::fromLatin1(end);
        p.Crews = QStringLiteral("1");
        p.Selection = selection;
        return p;
    }
    // Enters the link on both sides, as predecessor in one period and as successor in the other.
    // It needs the periods' owners for the task numbers, so both must belong to a task.
    static void Link(TDtObj &from, TDtObj &to)
    {
        to.Links.AddLink(from.Owner->TaskNo, from.Number);
        from.Successors.AddLink(to.Owner->TaskNo, to.Number);
    }

    TSlList tasks;
};

TEST_F(PeriodAdjustTest, TwoMarkedPeriodsSplitIntoFourRenumberTheRestAndKeepTheirLinks)
{
    SetSchedulePeriodCount(3);
    TSlObj &a = Task(10);
    TDtObj &a1 = Period(a, 1, "5", "4", "8", 1);
    TDtObj &a2 = Period(a, 2, "11", "6", "16", 1);
    TDtObj &a3 = Period(a, 3, "20", "2", "21");
    TSlObj &b = Task(20);
    TDtObj &fromEnd = Period(b, 1, "17", "1", "17");
    TSlObj &c = Task(30);
    TDtObj &fromStart = Period(c, 1, "11", "1", "11");
    TDtObj &before = Period(c, 2, "1", "1", "3");
    // LinkPoint 0 ties this period to the start of its predecessor, while fromEnd keeps the
    // default and hangs on the end. This decides which new period each one is linked to after the
    // split.
    fromStart.LinkPoint = 0;
    a1.LinkPoint = 1;
    a1.LinkDay = 2;
    Link(before, a1);
    Link(a2, fromEnd);
    Link(a2, fromStart);
    Link(a2, a3);

    TCoPeriodAdjust adjust;
    ASSERT_TRUE(adjust.Load(kPlan, TCoPeriodAdjust::MarkedPeriods, a, tasks));
    // The run starts with the first period's day 5. Its days are 4 + 6 = 10, and the interval is
    // 11 - 8 = 3, from the end of the first period to the start of the second.
    const TPeriodAdjustFields shown = adjust.Fields();
    EXPECT_EQ(shown.Start, QStringLiteral("5"));
    EXPECT_EQ(shown.Days, QStringLiteral("10"));
    EXPECT_EQ(shown.Count, QStringLiteral("2"));
    EXPECT_EQ(shown.Interval, QStringLiteral("3"));
    EXPECT_EQ(shown.Crews, QStringLiteral("1"));
    EXPECT_EQ(adjust.FirstNumber(), 1);
    EXPECT_EQ(adjust.LastNumber(), 2);
    EXPECT_EQ(adjust.EndPeriod(), &a2);
    // The template carries the links from outside the run, here the predecessor of the first
    // period, and passes them to the first new period.
    EXPECT_EQ(Links(adjust.Template().Links), (QStringList{QStringLiteral("30-2")}));

    TPeriodAdjustFields typed = shown;
    typed.Count = QStringLiteral("4");
    EXPECT_EQ(TCoPeriodAdjust::CheckFields(typed), QString());
    adjust.Apply(typed);

    TDspDtList &periods = *a.Sets[vsKonkai].Periods;
    // Four new periods and the one after the run. Each new one gets 10 / 4 = 2.5 days.
    ASSERT_EQ(periods.Count(), 5);
    for (int i = 0; i < 4; ++i) {
        const TDtObj &p = *periods.GetItem(i);
        EXPECT_EQ(p.Number, i + 1);
        EXPECT_EQ(p.Days, QStringLiteral("2.5"));
        EXPECT_EQ(p.End, QStringLiteral("$"));
        // The later periods take the interval of 3 as their link day, and each follows the one
        // before it, so the gap of the old run is repeated between the new periods.
        EXPECT_EQ(p.LinkDay, i == 0 ? 2 : 3) << "the first keeps the run's link days";
        EXPECT_EQ(Links(p.Links), i == 0 ? QStringList{QStringLiteral("30-2")}
                                         : QStringList{QStringLiteral("10-%1").arg(i)});
    }
    // Two periods became four, so number 3 moves to 3 + 4 - 2 = 5. Its link to the old last period
    // 10-2 has to become 10-4, or it would point into the middle of the new run.
    EXPECT_EQ(periods.GetItem(4)->Number, 5) << "the period after the run is numbered on by 2";
    EXPECT_EQ(periods.GetItem(4)->Start, QStringLiteral("20"));
    EXPECT_EQ(Links(periods.GetItem(4)->Links), (QStringList{QStringLiteral("10-4")}));
    EXPECT_EQ(Links(fromEnd.Links), (QStringList{QStringLiteral("10-4")}))
        << "linked from the end: the last new period";
    EXPECT_EQ(Links(fromStart.Links), (QStringList{QStringLiteral("10-1")}))
        << "linked from the start: the first new period";
    EXPECT_EQ(Links(before.Successors), QStringList())
        << "mirrors are the calculation's to rebuild";
    // The count was 3 and has to grow with the highest number in use, now 5.
    EXPECT_EQ(SchedulePeriodCount(), 5);
}

TEST_F(PeriodAdjustTest, MergingEveryPeriodOfTheOnlyLongTaskLowersThePeriodCount)
{
    SetSchedulePeriodCount(3);
    TSlObj &a = Task(10);
    Period(a, 1, "1", "3", "3");
    Period(a, 2, "4", "3", "6");
    Period(a, 3, "7", "4", "10");
    TSlObj &b = Task(20);
    Period(b, 1, "1", "2", "2");
    // A period with zero days and no end still occupies its number, so the count cannot fall below
    // 2 when the other task is merged.
    Period(b, 2, "3", "0", "");

    TCoPeriodAdjust adjust;
    ASSERT_TRUE(adjust.Load(kPlan, TCoPeriodAdjust::AllPeriods, a, tasks));
    TPeriodAdjustFields typed = adjust.Fields();
    EXPECT_EQ(typed.Count, QStringLiteral("3"));
    EXPECT_EQ(typed.Interval, QStringLiteral("1"));
    typed.Count = QStringLiteral("7");
    EXPECT_EQ(TCoPeriodAdjust::CheckFields(typed), QString()) << "10 days: 1.43 each";
    typed.Count = QStringLiteral("1");
    adjust.Apply(typed);
    ASSERT_EQ(a.Sets[vsKonkai].Periods->Count(), 1);
    // The merged period gets the sum 3 + 3 + 4 = 10. The gaps between the old periods are not
    // counted as working days.
    EXPECT_EQ(a.Sets[vsKonkai].Periods->GetItem(0)->Days, QStringLiteral("10"));
    EXPECT_EQ(SchedulePeriodCount(), 2) << "period 2 of task 20 still holds the column";

    TCoPeriodAdjust none;
    // No period has its selection set, so there is no run to replace. Load reports this with
    // false, and the fields and Apply are of use only after it has returned true.
    EXPECT_FALSE(none.Load(kPlan, TCoPeriodAdjust::MarkedPeriods, a, tasks))
        << "nothing marked: nothing takes part";
}

TEST_F(PeriodAdjustTest, PeriodsOfLessThanHalfADayAreRefused)
{
    // The limit applies to days divided by count: 3 / 7 is about 0.43 and refused, 4 / 7 about
    // 0.57 and accepted. A count of 0 and a text that is no number get the same message, which
    // asks for a count.
    const struct
    {
        const char *days, *count, *message;
    } cases[] = {
        {"3", "7", "１期間当りの日数は0.5以上となるように調整してください。"},
        {"4", "7", ""},
        {"10", "0", "期間数を指定してください。"},
        {"10", "abc", "期間数を指定してください。"},
    };
    for (const auto &c : cases) {
        // The remaining fields stay empty, so the result rests on the days and the count alone.
        TPeriodAdjustFields f;
        f.Days = QString::fromLatin1(c.days);
        f.Count = QString::fromLatin1(c.count);
        EXPECT_EQ(TCoPeriodAdjust::CheckFields(f), QString::fromUtf8(c.message))
            << c.days << "/" << c.count;
    }
}

} // namespace
