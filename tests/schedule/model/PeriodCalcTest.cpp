// The period and link calculation: end days with rates, restrictions and non-work days, starts
// from links and after the preparation work, link mirroring and cycles, the chart range, the
// period-deletion check and the entry normalisers.
#include "schedule/model/PeriodCalc.h"

#include "ZqTest.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Checks schedule arithmetic in which days are texts counted from PeriodStart, day 1 being that
// date itself. Most tests fill a Schedule with tasks and periods, run one calculation, then check
// both the returned value and the fields written back into the period, such as Rain, Other and
// Crews. Links name their target by task number and period number, so a task's number matters more
// than its place in the list. The period count is a global setting, and a test that raises it must
// put it back. kPlan is the planning mode, which works on the vsKonkai value set; the mode made
// from 1 and 5 works on vsJisseki.
const TCoScheduleMode kPlan = MakeScheduleMode(0, 0);

// A schedule of level-4 tasks whose periods are filled by the test.
struct Schedule
{
    TSlList list;
    // Owns the tree nodes, because each task holds only a raw pointer to its node.
    std::vector<std::unique_ptr<TTrObj>> nodes;
    TCoScheduleInfo info;
    TCoHoliday_List holidays;
    TCoRestday_List restdays;
    // Day 1 is 1 April 2024, so in April 2024 a day number equals the day of the month.
    Schedule() { info.PeriodStart = QDate(2024, 4, 1); }
    // Gives every value set the same rain rate, so a test may switch to another set without losing
    // it. Tests keep the returned reference while they add more tasks.
    TSlObj &Task(qint32 no, const char *rate = "0")
    {
        TSlObj *t = list.AddNew(true);
        nodes.push_back(NewTrObj(4));
        t->Node = nodes.back().get();
        t->InUse = 1;
        t->TaskNo = no;
        t->GridRow = no;
        for (TTlObj &set : t->Sets)
            set.RainRate = QString::fromLatin1(rate);
        return *t;
    }
    // Creates the period in the vsKonkai set if it is not there yet. End stays empty unless a test
    // fills it, which matters where another period is linked to this one.
    static TDtObj &Period(TSlObj &task, int number, const char *start, const char *days)
    {
        TDtObj &p = *task.Sets[vsKonkai].Periods->FindPeriod(number, true);
        p.Start = QString::fromLatin1(start);
        p.Days = QString::fromLatin1(days);
        return p;
    }
    // Returns the end day without storing it; a test that needs p.End later has to assign it.
    // Rain, Other, DayCorrection and Crews are written into p by the call itself.
    QString End(TSlObj &task, TDtObj &p, const TCoScheduleMode &mode = kPlan)
    {
        return CalcEndDay(mode, info, list, &holidays, &restdays, p, task);
    }
};

TEST(CalcEndDay, LengthensPeriodsByRateRestrictionsAndCrews)
{
    // The end is start + total days - 1. Working days are divided by the crews and the added days
    // come on top undivided: 10 / 2 + 3 = 8 days from day 1 end on day 8. Crews that are empty or
    // 0 count as 1, and 1 is written back. Restrictions lengthen the work before rain is taken:
    // (10 + 2) * 0.5 = 6 rain days, so 10 + 2 + 6 = 18. Correction days are rounded up, 10 * 0.15
    // = 1.5 becoming 2. Added days alone bring no rain.
    const struct
    {
        const char *start, *days, *add, *crews, *rate, *restRate, *restDays;
        const char *end, *rain, *correction, *crewsAfter;
    } cases[] = {
        {"1", "10", "", "1", "0.5", "", "", "15", "5", "", "1"}, // 10 days and 5 days of rain
        {"5", "0", "", "", "0", "", "", "4", "", "", "1"},       // no working days: ends before
        {"5", "0", "2", "", "0.5", "", "", "6", "", "", "1"},    // only the added days
        {"1", "10", "", "0", "0", "", "", "10", "", "", "1"},
        {"1", "10", "", "2", "0", "", "", "5", "", "", "2"},
        {"1", "10", "3", "2", "0", "", "", "8", "", "", "2"},
        {"1", "10", "", "1", "0", "0.15", "", "12", "", "2", "1"}, // 1.5 correction days
        {"1", "10", "", "1", "0.5", "", "2", "18", "6", "2", "1"},
        {"1", "2.5", "", "1", "0", "", "", "3", "", "", "1"}, // a fraction takes a whole day
        {"", "10", "", "", "0", "", "", "", "", "", ""},      // no start: nothing
    };
    for (const auto &c : cases) {
        Schedule s;
        TSlObj &task = s.Task(1, c.rate);
        TDtObj &p = Schedule::Period(task, 1, c.start, c.days);
        p.Added = QString::fromLatin1(c.add);
        p.Crews = QString::fromLatin1(c.crews);
        if (*c.restRate || *c.restDays)
            s.restdays.AddItem(QStringLiteral("道路の荷重制限"), QString::fromLatin1(c.restRate),
                               QString::fromLatin1(c.restDays), true);
        // This entry is disabled, so its 30 days must not show up in any row.
        s.restdays.AddItem(QStringLiteral("無効"), QString(), QStringLiteral("30"), false);
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.days << "/" << c.add << "/"
                                        << c.crews << "/" << c.rate << "/" << c.restRate);
        EXPECT_EQ(s.End(task, p), QString::fromLatin1(c.end));
        EXPECT_EQ(p.Rain, QString::fromLatin1(c.rain));
        EXPECT_EQ(p.DayCorrection, QString::fromLatin1(c.correction));
        EXPECT_EQ(p.Crews, QString::fromLatin1(c.crewsAfter));
    }
}

TEST(CalcEndDay, OutsideThePlanModesTheRateDoesNotCount)
{
    Schedule s;
    TSlObj &task = s.Task(1, "0.5");
    TDtObj &p = *task.Sets[vsJisseki].Periods->FindPeriod(1, true);
    p.Start = QStringLiteral("1");
    p.Days = QStringLiteral("10");
    p.Rain = QStringLiteral("9");
    // With the rate counted the end would be day 15. The 9 entered as Rain must also be cleared,
    // or it would stay behind as a stale result.
    EXPECT_EQ(s.End(task, p, MakeScheduleMode(1, 5)), QStringLiteral("10"));
    EXPECT_EQ(p.Rain, QString());
    // Closure or weather days replace the rate by the period's own rain days.
    TSlObj &other = s.Task(2, "0.5");
    other.Sets[vsKonkai].SiteClosure = QStringLiteral("2");
    TDtObj &q = Schedule::Period(other, 1, "1", "10");
    // The rate would give 10 * 0.5 = 5 rain days and end on day 15; the period's own 4 days end it
    // on day 14.
    q.RainSet = QStringLiteral("4");
    EXPECT_EQ(s.End(other, q), QStringLiteral("14"));
}

TEST(CalcEndDay, NonWorkDaysAreSkippedAndCounted)
{
    Schedule s;
    // 2024-04-01 and 04-02 are days 1 and 2; 04-06 is day 6.
    s.holidays.AddItem(QStringLiteral("休工"), 4, 1, 4, 2, 2024, 2024, true, true);
    s.holidays.AddItem(QStringLiteral("記念日"), 4, 6, 0, 0, 2024, 2024, true, true);
    TSlObj &task = s.Task(1);
    // Five working days from day 1 fall on days 3, 4, 5, 7 and 8, since 1, 2 and 6 are non-work
    // days. The end is therefore day 8 with 3 days skipped.
    TDtObj &p = Schedule::Period(task, 1, "1", "5");
    p.End = s.End(task, p);
    EXPECT_EQ(p.End, QStringLiteral("8"));
    EXPECT_EQ(p.Other, QStringLiteral("3"));
    // Days 1 and 2 are skipped, so the start moves to day 3. The result is only returned, and
    // p.Start keeps its "1" for the calls below.
    EXPECT_EQ(CalcStartDay(kPlan, s.info, s.list, &s.holidays, p, task), QStringLiteral("3"));
    // Counts from the period's Start to its End, days 1 to 8, which is why End had to be stored
    // above.
    EXPECT_EQ(CountHolidays(kPlan, s.info, &task, s.holidays, &p), QStringLiteral("3"));
    // Without working days the start is not moved.
    TDtObj &empty = Schedule::Period(task, 2, "1", "0");
    EXPECT_EQ(CalcStartDay(kPlan, s.info, s.list, &s.holidays, empty, task), QStringLiteral("1"));
    // Holidays not skipped for the value set, or the period's own empty list.
    task.Sets[vsKonkai].Holiday = QStringLiteral("0");
    EXPECT_EQ(s.End(task, p), QStringLiteral("5"));
    // The 3 left by the earlier calculation has to go once no day is skipped.
    EXPECT_EQ(p.Other, QString());
    task.Sets[vsKonkai].Holiday = QStringLiteral("1");
    // With 0 the period uses its own list instead of the schedule's; that list is empty, so
    // nothing is skipped and the end is day 5.
    p.AllSettings = 0;
    EXPECT_EQ(s.End(task, p), QStringLiteral("5"));
    // A list that leaves no working day still ends.
    p.AllSettings = 1;
    s.holidays.AddItem(QStringLiteral("通年"), 1, 1, 12, 31, 2000, 9999, true, true);
    // Every date is now a non-work day, so a search for the next working day would never succeed.
    // What matters is that the call returns with some end; the day itself is not fixed here.
    EXPECT_FALSE(s.End(task, p).isEmpty());
    // Over the schedule's range: every date with an entry, counted on the entry.
    s.info.Earliest = QDate(2024, 3, 30);
    s.info.Latest = QDate(2024, 4, 2);
    TCoHoliday_List range;
    range.AddItem(QStringLiteral("休工"), 4, 1, 4, 5, 2024, 2024, true, true);
    // The range covers 30 March to 2 April and the entry 1 to 5 April, so only 1 and 2 April lie
    // in both.
    EXPECT_EQ(CountHolidays(kPlan, s.info, nullptr, range, nullptr), QStringLiteral("2"));
    EXPECT_EQ(range[0]->Count, 2);
}

TEST(CalcStartDay, FollowsThePredecessors)
{
    Schedule s;
    TSlObj &a = s.Task(1);
    TSlObj &b = s.Task(2);
    TSlObj &c = s.Task(3);
    TDtObj &pa = Schedule::Period(a, 1, "2", "5");
    pa.End = QStringLiteral("10");
    TDtObj &pb = Schedule::Period(b, 1, "4", "5");
    pb.End = QStringLiteral("12");
    TDtObj &pc = Schedule::Period(c, 1, "1", "5");
    EXPECT_EQ(CalcStartDay(kPlan, s.info, s.list, nullptr, pc, c), QStringLiteral("1"));
    pc.Links.AddLink(1, 1);
    pc.Links.AddLink(2, 1);
    pc.Links.AddLink(9, 1); // a task that does not exist is passed over
    // The latest predecessor decides: the ends are 10 and 12, and the start is the day after 12.
    EXPECT_EQ(CalcStartDay(kPlan, s.info, s.list, nullptr, pc, c), QStringLiteral("13"));
    // With link point 0 the distance is measured from the predecessors' starts, not their ends:
    // the later start is 4, and 4 + 3 = 7.
    pc.LinkPoint = 0;
    pc.LinkDay = 3;
    EXPECT_EQ(CalcStartDay(kPlan, s.info, s.list, nullptr, pc, c), QStringLiteral("7"));
}

TEST(ComputeAll, CalculatesInLinkOrderAfterThePreparationWork)
{
    Schedule s;
    TSlObj &prep = s.Task(-4);
    // The preparation work takes days 1 to 5, so a period that has to follow it starts on day 6 at
    // the earliest.
    Schedule::Period(prep, 1, "1", "5");
    TSlObj &a = s.Task(20);
    TDtObj &pa = Schedule::Period(a, 1, "1", "3");
    // LinkStart asks for a start after the preparation work. It is used up by the calculation,
    // which sets it back to 0 and replaces the "*" in StdStart with the day found.
    pa.LinkStart = 1;
    pa.StdStart = QStringLiteral("*");
    TSlObj &b = s.Task(10); // before its predecessor in the list
    TDtObj &pb = Schedule::Period(b, 1, "1", "2");
    // Task 10 comes first by number and needs the end of task 20, so neither list order nor number
    // order gives the right result: 20 must end on day 8 before 10 can start on day 9.
    pb.Links.AddLink(20, 1);
    TDtObj &pb2 = Schedule::Period(b, 2, "30", "2");
    // A stale end that must be overwritten: 2 days from day 30 end on day 31.
    pb2.End = QStringLiteral("99");
    // A ring does not keep the calculation from ending.
    TSlObj &r = s.Task(30);
    TDtObj &r1 = Schedule::Period(r, 1, "1", "1");
    TDtObj &r2 = Schedule::Period(r, 2, "1", "1");
    r1.Links.AddLink(30, 2);
    r2.Links.AddLink(30, 1);
    // Period 2 of tasks 10 and 30 takes part only while the count is 2. The count is global, so it
    // goes back to 1 straight after the call.
    SetSchedulePeriodCount(2);
    EXPECT_TRUE(ComputeAll(s.list, kPlan, s.info, {&prep}, &s.holidays, &s.restdays));
    SetSchedulePeriodCount(1);
    EXPECT_EQ(pa.Start, QStringLiteral("6"));
    EXPECT_EQ(pa.StdStart, QStringLiteral("6"));
    EXPECT_EQ(pa.LinkStart, 0);
    EXPECT_EQ(pa.End, QStringLiteral("8"));
    EXPECT_EQ(pb.Start, QStringLiteral("9"));
    EXPECT_EQ(pb.EffStart, QStringLiteral("9"));
    EXPECT_EQ(pb.End, QStringLiteral("10"));
    EXPECT_EQ(pb2.End, QStringLiteral("31"));
    // Each period of the ring is calculated exactly once; which of them comes first is left open.
    EXPECT_EQ(r1.Computed + r2.Computed, 2);
    // Every period is calculated even when the first link search sorts the list.
    TSlList fresh;
    std::vector<std::unique_ptr<TTrObj>> nodes;
    std::vector<TDtObj *> periods;
    // The numbers run downwards, so sorting by task number reorders the whole list in the middle
    // of the walk. A walk by position could then skip one period and meet another twice.
    for (int no : {50, 40, 30, 20, 10}) {
        TSlObj *t = fresh.AddNew(true);
        nodes.push_back(NewTrObj(4));
        t->Node = nodes.back().get();
        t->InUse = 1;
        t->TaskNo = no;
        TDtObj &p = Schedule::Period(*t, 1, "1", "1");
        if (no == 30)
            p.Links.AddLink(10, 1);
        // Pointers to the periods are kept because positions in the list no longer match the order
        // of creation.
        periods.push_back(&p);
    }
    ComputeAll(fresh, kPlan, s.info, {}, &s.holidays, &s.restdays);
    for (TDtObj *p : periods)
        EXPECT_EQ(p->Computed, 1) << p->Owner->TaskNo;

    QDate earliest, latest;
    GetBounds(s.list, kPlan, earliest, s.info.PeriodStart, latest, false);
    EXPECT_EQ(earliest, QDate(2024, 4, 1));
    // Day 10 is the end of task 10's first period. Its second period ends on day 31 and would give
    // 1 May if it still counted.
    EXPECT_EQ(latest, QDate(2024, 4, 10)); // period 2 is past the period count now
}

TEST(Links, SyncLinksMirrorsPredecessorsAndDropsDanglingOnes)
{
    Schedule s;
    TSlObj &a = s.Task(1);
    TSlObj &b = s.Task(2);
    TDtObj &pa = Schedule::Period(a, 1, "1", "1");
    TDtObj &pb = Schedule::Period(b, 1, "1", "1");
    pb.Links.AddLink(1, 1);
    pb.Links.AddLink(7, 1);      // deleted task
    pa.Successors.AddLink(2, 5); // mirror of a link that is gone
    // A null period means the whole schedule. Links is the side that decides: links to missing
    // tasks are dropped and Successors is rebuilt from what remains.
    SyncLinks(kPlan, s.list, nullptr);
    ASSERT_EQ(pb.Links.Count(), 1);
    EXPECT_NE(pb.Links.FindLink(1, 1), nullptr);
    ASSERT_EQ(pa.Successors.Count(), 1);
    EXPECT_NE(pa.Successors.FindLink(2, 1), nullptr);
    pb.Links.Clear();
    // Passing one period brings its links up to date, and that reaches into the other task: the
    // successor entry at pa goes as well.
    SyncLinks(kPlan, s.list, &pb);
    EXPECT_EQ(pa.Successors.Count(), 0);
}

TEST(Links, RemoveLinkCyclesBreaksARingOnce)
{
    Schedule s;
    TSlObj &a = s.Task(1);
    TSlObj &b = s.Task(2);
    TSlObj &c = s.Task(3);
    TSlObj &d = s.Task(4);
    TDtObj &pa = Schedule::Period(a, 1, "1", "1");
    TDtObj &pb = Schedule::Period(b, 1, "1", "1");
    TDtObj &pc = Schedule::Period(c, 1, "1", "1");
    TDtObj &pd = Schedule::Period(d, 1, "1", "1");
    // Builds the ring: task 1 follows 3, 2 follows 1 and 3 follows 2.
    pa.Links.AddLink(3, 1);
    pb.Links.AddLink(1, 1);
    pc.Links.AddLink(2, 1);
    pd.Links.AddLink(1, 1); // into the ring from outside
    RemoveLinkCycles(kPlan, s.list);
    // One of the three links has to go and no more. Which one is not fixed, so only the sum is
    // checked.
    EXPECT_EQ(pa.Links.Count() + pb.Links.Count() + pc.Links.Count(), 2);
    EXPECT_EQ(pd.Links.Count(), 1);
    // Depth must be back at 0 on every period, including the one outside the ring.
    for (TDtObj *p : {&pa, &pb, &pc, &pd})
        EXPECT_EQ(p->Depth, 0);
}

TEST(ComputeRange, ChartColumnsAndStart)
{
    Schedule s;
    TSlObj &task = s.Task(1);
    s.info.PeriodStart = QDate(2024, 1, 15);
    s.info.PeriodEnd = QDate(2024, 3, 20);
    TDtObj &p = Schedule::Period(task, 1, "1", "10");
    p.End = QStringLiteral("10");
    ComputeRange(s.list, kPlan, s.info, 1);
    EXPECT_EQ(s.info.Unit, 30);
    EXPECT_EQ(s.info.Columns, 7);
    EXPECT_EQ(s.info.ChartStart, QDate(2024, 1, 15));
    // Both ends count: 17 days in January, 29 in February and 20 in March make 66.
    EXPECT_EQ(s.info.ContractDays, 66);
    EXPECT_EQ(s.info.PlannedDays, 10);
    // The same call again now starts the chart on the first of the month, so the result depends on
    // state kept from the first call. A test of ChartStart has to mind how often the range was
    // computed.
    ComputeRange(s.list, kPlan, s.info, 1);
    EXPECT_EQ(s.info.ChartStart, QDate(2024, 1, 1));

    // Weekly: 105 days give 15 weeks and 17 columns.
    Schedule w;
    TSlObj &t = w.Task(1);
    TDtObj &q = Schedule::Period(t, 1, "1", "10");
    q.End = QStringLiteral("105");
    ComputeRange(w.list, kPlan, w.info, 0);
    EXPECT_EQ(w.info.Unit, 7);
    EXPECT_EQ(w.info.ChartDays, 105);
    EXPECT_EQ(w.info.Columns, 17);
    // Day 105 is 104 days after 1 April, which is 14 July.
    EXPECT_EQ(w.info.DisplayEnd, QDate(2024, 7, 14));
}

TEST(CanDeletePeriod, RefusesOtherKindsDataAndAsksForTheEditedOne)
{
    zqtest::MessageScript script;
    Schedule s;
    TSlObj &task = s.Task(1);
    TDtObj &current = Schedule::Period(task, 2, "1", "3");
    current.End = QStringLiteral("3");
    // Without permission to ask, a period that holds data is refused silently; the count of two
    // messages below proves that this call shows none.
    EXPECT_FALSE(CanDeletePeriod(kPlan, s.list, 2, false));
    // Answers are used up in order, one for each question: the first call is refused, the second
    // agreed to.
    script->answers = {MsgAnswer::No, MsgAnswer::Yes};
    EXPECT_FALSE(CanDeletePeriod(kPlan, s.list, 2, true));
    EXPECT_TRUE(CanDeletePeriod(kPlan, s.list, 2, true));
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("[期間2]に設定されているデータは削除されますがよろしいですか？"));
    EXPECT_TRUE(CanDeletePeriod(kPlan, s.list, 1, false));

    TDtObj &initial = *task.Sets[vsTousho].Periods->FindPeriod(2, true);
    // Data for the same period in another value set cannot be agreed away. The call shows a
    // warning instead of a question, so no further answer is prepared.
    initial.Start = initial.Days = initial.End = QStringLiteral("1");
    EXPECT_FALSE(CanDeletePeriod(kPlan, s.list, 2, true));
    EXPECT_EQ(script->shown.back().caption, QStringLiteral("警告"));
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("当初[期間2]に設定されているデータが存在するため削除出来ません。"));
    // In an actual mode the plan's data is the other kind's.
    EXPECT_FALSE(CanDeletePeriod(MakeScheduleMode(1, 5), s.list, 2, false));
}

TEST(EntryTexts, AreNormalisedNotRefused)
{
    // Both normalisers run with limits 0 and 99. Empty text, or a lone full-width space, stays
    // empty instead of becoming 0, while text that is no number becomes 0. Full-width digits and
    // "。" as the decimal point are accepted. Halves round up in decimal: 2.5 gives 3, and 1.005
    // gives 1.01, although the nearest binary double lies just below 1.005. Exponents are worked
    // out before limiting, so 1e2 is 100 and is cut to 99.
    const struct
    {
        const char *text;
        const char *integer, *real;
    } cases[] = {
        {"", "", ""},           {"　", "", ""},      {"12", "12", "12"},    {"２．５", "3", "2.5"},
        {"2。44", "2", "2.44"}, {"-3", "0", "0"},    {"150", "99", "99"},   {"abc", "0", "0"},
        {"1.005", "1", "1.01"}, {"1e2", "99", "99"}, {"2.5e1", "25", "25"}, {"１２", "12", "12"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NormalizeIntText(QString::fromUtf8(c.text), true, 0, true, 99),
                  QString::fromUtf8(c.integer))
            << c.text;
        EXPECT_EQ(NormalizeRealText(QString::fromUtf8(c.text), 2, true, 0, true, 99),
                  QString::fromUtf8(c.real))
            << c.text;
    }
    // Each limit counts only when its flag is set, so the 0 passed as minimum does not raise -3.
    EXPECT_EQ(NormalizeIntText(QStringLiteral("-3"), false, 0, false, 0), QStringLiteral("-3"));
    // Without limits a value stays within the 18 digits its text is written in.
    const struct
    {
        // 1e400 is beyond the range of a double, so the overflow itself has to end at the 18-digit
        // bound with its sign kept.
        const char *text, *integer, *real;
    } unlimited[] = {
        {"99999999999999999999", "999999999999999999", "999999999999999999"},
        {"1e400", "999999999999999999", "999999999999999999"},
        {"-1e400", "-999999999999999999", "-999999999999999999"},
        {"1.5e3", "1500", "1500"},
    };
    for (const auto &c : unlimited) {
        EXPECT_EQ(NormalizeIntText(QString::fromUtf8(c.text), false, 0, false, 0),
                  QString::fromUtf8(c.integer))
            << c.text;
        EXPECT_EQ(NormalizeRealText(QString::fromUtf8(c.text), 3, false, 0, false, 0),
                  QString::fromUtf8(c.real))
            << c.text;
    }
    for (const char *unit : {"式", "回", "日", "式回"})
        EXPECT_TRUE(IsCountUnit(QString::fromUtf8(unit))) << unit;
    for (const char *unit : {"", "m3", "日間"})
        EXPECT_FALSE(IsCountUnit(QString::fromUtf8(unit))) << unit;
    EXPECT_TRUE(IsDayUnit(QStringLiteral("日")));
    EXPECT_TRUE(IsLumpSumUnit(QStringLiteral("式")));

    TSlObj task;
    auto node = NewTrObj(4);
    node->TrTani = QStringLiteral("式");
    task.Node = node.get();
    task.RoundKind = 1;
    task.RoundDigits = 2;
    EXPECT_EQ(FormatQuantity(task, 4, 1), QStringLiteral("#,##0    "));
    // An Extended argument gives the number itself, with thousands separators and two decimals,
    // where the call above gives a format pattern.
    EXPECT_EQ(FormatQuantity(task, 0, Extended(1234.5)), QStringLiteral("1,234.50"));
}

TEST(DtObjCalc, RecalculatesAScratchCopy)
{
    Schedule s;
    TSlObj &a = s.Task(1);
    TDtObj &pa = Schedule::Period(a, 1, "1", "4");
    pa.End = QStringLiteral("4");
    TSlObj &b = s.Task(2, "0.5");
    TDtObj &pb = Schedule::Period(b, 1, "1", "2");
    pb.Links.AddLink(1, 1);
    TDtObjCalc calc;
    TDtObj *scratch = calc.Setup(kPlan, s.info, &s.holidays, &s.restdays, pb, &b, &s.list);
    EXPECT_NE(scratch, &pb);
    // The copy starts without the period's links, although pb has one; the links to calculate with
    // are handed to Recalc.
    EXPECT_EQ(scratch->Links.Count(), 0);
    EXPECT_EQ(calc.GetStartText(0), QStringLiteral("1"));
    calc.Recalc(QStringLiteral("1"), QStringLiteral("2"), QString(), QString(), nullptr, 1, 1);
    EXPECT_EQ(calc.GetEndText(1), QString()); // nothing without links
    TPaList links;
    links.AddLink(1, 1);
    links.AddNew(true)->TaskNo = 1; // not in use
    // Task 1 ends on day 4, so the start moves from the 1 passed in to day 5. Two working days and
    // 2 * 0.5 = 1 rain day then end on day 7.
    calc.Recalc(QStringLiteral("1"), QStringLiteral("2"), QString(), QString(), &links, 1, 1);
    // Positions: start, effective start ...; 雨休 N, 雨休, 他, 終了.
    EXPECT_EQ(calc.GetStartText(0), QStringLiteral("5"));
    EXPECT_EQ(calc.GetStartText(1), QStringLiteral("5"));
    EXPECT_EQ(calc.GetRainText(1), QStringLiteral("1"));
    EXPECT_EQ(calc.GetOtherText(1), QString());
    EXPECT_EQ(calc.GetEndText(1), QStringLiteral("7"));
    // Only the link in use is taken over into the copy.
    EXPECT_EQ(calc.Period()->Links.Count(), 1);
    EXPECT_EQ(pb.End, QString()); // the period itself is untouched
}

} // namespace
