// The bar chart without a window: its day geometry, where bars, labels, spans, link lines, cost
// curves and arrows go, the critical chain and the links built from critical numbers, and what
// clicks and drags do to the periods.
#include "ZqTest.h"

#include "schedule/editor/CoBarChart.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/TaskTree.h"
#include "sheetgrid/Book.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

using namespace zq;
using namespace zq::coedit;
using namespace zq::sched;

TEST(ChartGeometry, DaysBecomePixelsInTheWeekAndTheMonthLayout)
{
    const QDate april(2024, 4, 1);
    EXPECT_EQ(DayToX(14, 7, 12, april), 24);
    EXPECT_EQ(DayToX(3, 7, 14, april), 6);
    // Two columns a month: the 16th of May is a month and half of May's 31 days on.
    EXPECT_NEAR(double(DayToX(45, 30, 10, april)), 20 + 20 * 16.0 / 31, 1e-9);
    EXPECT_EQ(ChartEndDate(4, 7, april), QDate(2024, 4, 28));
    // Four columns are two months: June, and half of June's 30 days.
    EXPECT_EQ(ChartEndDate(4, 30, april), QDate(2024, 6, 16));
}

TEST(ChartGeometry, TheCostCurveHasPointsOnEverySecondDayOrEveryFifthOfAMonth)
{
    const QDate april(2024, 4, 1);
    QList<int> weekly, monthly;
    for (int d = 0; d < 14; ++d)
        if (IsTickDay(d, 7, april))
            weekly << d;
    for (int d = 0; d < 30; ++d)
        if (IsTickDay(d, 30, april))
            monthly << april.addDays(d).day();
    EXPECT_EQ(weekly, QList<int>({0, 2, 4, 6, 7, 9, 11, 13}));
    EXPECT_EQ(monthly, QList<int>({5, 10, 15, 20, 25, 30}));
    // A column of two days still ticks: every day.
    EXPECT_TRUE(IsTickDay(1, 2, april));
}

TEST(ChartGeometry, BarEndsAreLabelledByDateOrByDayCount)
{
    TCoScheduleInfo info;
    info.PeriodStart = QDate(2024, 4, 1);
    EXPECT_EQ(DayLabel(info, 1, 3), QStringLiteral("4/3"));
    EXPECT_EQ(DayLabel(info, 1, 31), QStringLiteral("5/1"));
    EXPECT_EQ(DayLabel(info, 0, 31), QStringLiteral("31"));
}

// A yearly non-working entry over a chart from 2024/04/01 to 2025/03/31: each year's span cut
// to the chart, the days of the whole span kept; a year without the entry's day (29 February
// 2025) is left out.
TEST(ChartGeometry, NonWorkingEntriesGiveOneSpanAYearCutToTheChart)
{
    const QDate first(2024, 4, 1), last(2025, 3, 31);
    const struct
    {
        int fromMonth, fromDay, toMonth, toDay, firstYear, lastYear;
        std::vector<std::tuple<QDate, QDate, int>> spans;
    } cases[] = {
        {3, 25, 4, 5, 2020, 9999, {{first, QDate(2024, 4, 5), 12}, {QDate(2025, 3, 25), last, 12}}},
        // Over the new year.
        {12, 25, 1, 5, 2020, 9999, {{QDate(2024, 12, 25), QDate(2025, 1, 5), 12}}},
        {3, 25, 4, 5, 2025, 9999, {{QDate(2025, 3, 25), last, 12}}},
        {3, 30, 4, 2, 2024, 2024, {{first, QDate(2024, 4, 2), 4}}},
        // A span that ends on the chart's first day is not drawn.
        {3, 28, 4, 1, 2024, 2024, {}},
        {2, 29, 3, 2, 2020, 9999, {}},
        {2, 28, 3, 2, 2020, 9999, {{QDate(2025, 2, 28), QDate(2025, 3, 2), 3}}},
        {2, 28, 3, 1, 2026, 9999, {}},
    };
    for (const auto &c : cases) {
        TCoHoliday_Item e;
        e.Name = QStringLiteral("休");
        e.StartMonth = c.fromMonth;
        e.StartDay = c.fromDay;
        e.EndMonth = c.toMonth;
        e.EndDay = c.toDay;
        e.StartYear = c.firstYear;
        e.EndYear = c.lastYear;
        std::vector<std::tuple<QDate, QDate, int>> got;
        for (const TNonWorkingSpan &span : NonWorkingSpans(e, first, last))
            got.emplace_back(span.Start, span.End, span.Days);
        EXPECT_EQ(got, c.spans) << c.fromMonth << "/" << c.fromDay << " " << c.firstYear;
    }
    TCoHoliday_Item e;
    e.Name = QStringLiteral("年末年始");
    e.StartMonth = 12;
    e.StartDay = 29;
    e.EndMonth = 1;
    e.EndDay = 3;
    EXPECT_EQ(NonWorkingLabel(e, 6), QStringLiteral("12/29～1/3(6日):年末年始"));
}

TEST(ChartGeometry, ArrowHeadsPointTowardsLargerXWhicheverWayTheLineRuns)
{
    using Head = std::array<QPoint, 3>;
    // 8 x cos 40° = 6.13 and 8 x sin 40° = 5.14.
    EXPECT_EQ(ArrowHead(8, {0, 0}, {100, 0}, 40), (Head{QPoint(94, -5), {100, 0}, {94, 5}}));
    EXPECT_EQ(ArrowHead(8, {100, 0}, {0, 0}, 40), (Head{QPoint(-6, -5), {0, 0}, {-6, 5}}));
    EXPECT_EQ(ArrowHead(8, {50, 0}, {50, 30}, 40), (Head{QPoint(55, 24), {50, 30}, {45, 24}}));
    EXPECT_EQ(ArrowHead(0, {0, 0}, {10.5, 3}, 0), (Head{QPoint(10, 3), {10, 3}, {10, 3}}));
}

const char *const kDocument =
    "<ROOT><鏡ブロック><工事名>河川改修</工事名><工期自>20240401</工期自>"
    "<直接工事費>2800</直接工事費></鏡ブロック><体系ブロック>"
    "<体系><レベル>1</レベル><番号>1</番号><名称>道路改良</名称>"
    "<体系><レベル>2</レベル><番号>2</番号><名称>道路土工</名称>"
    "<体系><レベル>3</レベル><番号>3</番号><名称>掘削工</名称>"
    "<体系><レベル>4</レベル><番号>4</番号><名称>掘削</名称><単位>m3</単位></体系>"
    "<体系><レベル>4</レベル><番号>5</番号><名称>積込</名称><単位>m3</単位></体系>"
    "<体系><レベル>4</レベル><番号>6</番号><名称>運搬</名称><単位>m3</単位></体系>"
    "</体系></体系></体系></体系ブロック></ROOT>";

// Three tasks in rows 5-7 of a weekly chart from 2024/04/01, 14 pixels a column of 7 days.
class BarChart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSchedulePeriodCount(4);
        core.Doc.LoadFromString(QString::fromUtf8(kDocument));
        NormalizeTaskTree(core.Doc);
        static TCoSheetHead heads[2];
        core.ItemTree = NewCoTreeSheet(tree, treeFoot, true, &heads[0]);
        core.Data = NewCoDataSheet(data, dataFoot, false, &heads[1]);
        core.BuildTree();
        core.LoadTasks(0);
        SetSchedulePeriodCount(4);
        core.Holidays.Clear();
        core.Info.PeriodStart = core.Info.ChartStart = QDate(2024, 4, 1);
        core.Info.Unit = 7;
        core.Info.Columns = 20;
        core.Info.ContractDays = 140;
        view.ColWidth = 14;
        view.RowHeight = 20;
        view.Width = 1000;
        view.Height = 600;
        view.Measure = [](const QString &t) { return QSize(int(t.size()) * 6, 12); };
    }
    void TearDown() override { SetSchedulePeriodCount(1); }
    TSlObj &Task(int i) { return *core.TaskOfRow(kFirstBodyRow + i); }
    TTlObj &Set(int i) { return TaskKindData(core.Mode, Task(i)); }
    // A period of task I from day Start to day End.
    TDtObj &Period(int i, int n, int start, int end)
    {
        TDtObj &p = *Set(i).Periods->FindPeriod(n, true);
        p.Start = p.EffStart = QString::number(start);
        p.End = QString::number(end);
        p.Days = QString::number(end - start + 1);
        return p;
    }
    static void Link(TDtObj &from, TDtObj &to, int point = 1)
    {
        from.Successors.AddLink(to.Owner->TaskNo, to.Number);
        to.Links.AddLink(from.Owner->TaskNo, from.Number);
        to.LinkPoint = point;
    }
    std::vector<TChartShape> Of(const TChartScene &scene, TChartShape::TKind kind)
    {
        std::vector<TChartShape> out;
        for (const TChartShape &s : scene)
            if (s.Kind == kind)
                out.push_back(s);
        return out;
    }
    QStringList Texts(const TChartScene &scene)
    {
        QStringList out;
        for (const TChartShape &s : Of(scene, TChartShape::skText))
            out << s.Text;
        return out;
    }

    TBook tree, treeFoot, data, dataFoot;
    TCoEditCore core;
    TBarChart chart{core};
    TChartView view;
    zqtest::MessageScript messages;
};

TEST_F(BarChart, APeriodWithDaysGetsABarAtItsDaysAndRow)
{
    Period(0, 1, 8, 35);
    Period(1, 2, 1, 3);
    Set(1).Periods->FindPeriod(1, true)->Days = QString(); // no days: no bar
    const TChartScene scene = chart.Layout(view);
    ASSERT_EQ(chart.Bars.Count(), 2);
    // Day 8 is offset 7: one column of 14 pixels; the bar ends after day 14.
    const TDrawBarItem *a = chart.Bars.FindBar(0, 4, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QRect(QPoint(a->Left, a->Top), QPoint(a->Right, a->Bottom)),
              QRect(QPoint(44, 91), QPoint(100, 96)));
    const TDrawBarItem *b = chart.Bars.FindBar(0, 5, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::tuple(b->Left, b->Top, b->Right), std::tuple(30, 111, 36));
    EXPECT_EQ(chart.Bars.FindBar(0, 5, 1), nullptr);
    EXPECT_EQ(chart.Bars.EarliestStart(0), QDate(2024, 4, 1));
    EXPECT_EQ(chart.Bars.LatestEnd(0), QDate(2024, 5, 5));
    // Name, start and end labels; the end label of a short bar moves clear of the start label.
    EXPECT_EQ(Texts(scene),
              QStringList({QStringLiteral(" 掘削_28日"), QStringLiteral("8"), QStringLiteral("35"),
                           QStringLiteral(" 積込_3日"), QStringLiteral("1"), QStringLiteral("3")}));
    const auto labels = Of(scene, TChartShape::skText);
    EXPECT_EQ(labels[2].Box.left(), 100 + 2);
    EXPECT_EQ(labels[5].Box.left(), 30 + 16 + 6);
    // Scrolled one column and one row on, everything moves with the grid.
    view.LeftCol = 3;
    view.TopRow = 6;
    chart.Layout(view);
    a = chart.Bars.FindBar(0, 4, 1);
    EXPECT_EQ(std::tuple(a->Left, a->Top), std::tuple(30, 71));
}

TEST_F(BarChart, TheComparedBarSitsAQuarterDownTheCurrentThreeQuarters)
{
    core.SetScheduleMode(TCoEditCore::ModeForRevision(1), false);
    ASSERT_TRUE(core.HasComparison());
    for (TSlObj *t : {&Task(0), &Task(1), &Task(2)})
        for (TTlObj *set : {&TaskKindData(core.Mode, *t), &CompareKindData(core.Mode, *t)})
            if (!set->Periods)
                ResetValueSet(*set, t, true);
    Period(0, 1, 1, 7);
    TDtObj &old = *CompareKindData(core.Mode, Task(0)).Periods->FindPeriod(1, true);
    old.EffStart = QStringLiteral("1");
    old.End = QStringLiteral("7");
    old.Days = QStringLiteral("7");
    chart.Layout(view);
    // 85 + trunc(20 x 0.25) - 1 - 3 and 85 + trunc(20 x 0.75) - 1 - 3.
    EXPECT_EQ(chart.Bars.FindBar(1, 4, 1)->Top, 86);
    EXPECT_EQ(chart.Bars.FindBar(0, 4, 1)->Top, 96);
}

TEST_F(BarChart, TasksStoppingOnNonWorkingDaysLieUnderTheSpansTheOthersOver)
{
    Period(0, 1, 1, 10).Priority = 1;
    Period(1, 1, 1, 10);
    Set(1).Holiday = QStringLiteral("0");
    // Golden week: April 29 to May 5 of every year from 2020.
    core.Holidays.AddItem(QStringLiteral("連休"), 4, 29, 5, 5, 2020, 9999, true, true);
    core.Holidays.AddItem(QStringLiteral("休止"), 4, 3, 4, 4, 2020, 9999, true, true);
    const TChartScene scene = chart.Layout(view);
    std::vector<QString> order;
    for (const TChartShape &s : scene)
        if (s.Kind == TChartShape::skRect)
            order.push_back(s.Box.height() == 5 ? QStringLiteral("bar") : QStringLiteral("span"));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("bar"), QStringLiteral("span"),
                                           QStringLiteral("span"), QStringLiteral("bar")}));
    // The name label counts the period's non-working days only for a task that stops on them.
    const QStringList texts = Texts(scene);
    EXPECT_TRUE(texts.contains(QStringLiteral("*掘削_8日"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral(" 積込_10日"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("4/29～5/5(7日):連休")));
}

TEST_F(BarChart, ANonWorkingSpanOverTheNewYearIsDrawnEveryYearFromTheYearBefore)
{
    core.Info.ChartStart = QDate(2024, 1, 1);
    core.Info.Columns = 60; // to 2025/02/24
    core.Holidays.AddItem(QStringLiteral("年末年始"), 12, 25, 1, 5, 2020, 9999, true, true);
    const TChartScene scene = chart.Layout(view);
    const auto spans = Of(scene, TChartShape::skRect);
    ASSERT_EQ(spans.size(), 2u);
    // The one from 2023/12/25 is cut at the chart's first day: five days, ten pixels.
    EXPECT_EQ(spans[0].Box.left(), 30);
    EXPECT_EQ(spans[0].Box.right(), 30 + 10 - 1);
    const int x = 30 + int(DayToX(int(QDate(2024, 1, 1).daysTo(QDate(2024, 12, 25))), 7, 14,
                                  QDate(2024, 1, 1)));
    EXPECT_EQ(spans[1].Box.left(), x);
    EXPECT_EQ(spans[1].Box.width(), 24);
    EXPECT_EQ(Texts(scene).count(QStringLiteral("12/25～1/5(12日):年末年始")), 2);
}

TEST_F(BarChart, TheCostCurveClimbsWithTheDailyAmounts)
{
    // 2800 yen over 14 days: 200 a day for the whole schedule, rows 5-7 are 60 pixels high.
    Period(0, 1, 1, 14);
    Set(0).Amount = QStringLiteral("2800");
    TChartScene scene = chart.Layout(view);
    auto lines = Of(scene, TChartShape::skLine);
    ASSERT_EQ(lines.size(), 1u);
    const QPolygon &curve = lines[0].Points;
    EXPECT_EQ(curve.first(), QPoint(30, 145));
    // Day offset 2 has 3 days done; the end point after 14 days is at the top.
    EXPECT_EQ(curve[2], QPoint(34, 85 + int((1 - 3.0 / 14) * 60)));
    EXPECT_EQ(curve.last(), QPoint(58, 85));
    const QString none = QStringLiteral("0");
    core.Doc.WriteString(core.Doc.FindNode(core.Doc.FindRoot(), {kMirrorBlock}), none,
                         QStringLiteral("直接工事費"));
    scene = chart.Layout(view);
    EXPECT_TRUE(Of(scene, TChartShape::skLine).empty());
}

TEST_F(BarChart, LinkLinesRunFromTheEndOrTheStartOfThePredecessor)
{
    TDtObj &a = Period(0, 1, 1, 7);
    TDtObj &b = Period(1, 1, 8, 14); // right after a: type 4, straight
    TDtObj &c = Period(2, 1, 4, 9);  // from a's start, 3 days later: type 1, three points
    Link(a, b);
    Link(a, c, 0);
    std::vector<TChartShape> lines;
    for (const TChartShape &s : Of(chart.Layout(view), TChartShape::skLine))
        if (s.Dotted)
            lines.push_back(s);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Points, QPolygon(QList<QPoint>{{44, 93}, {44, 113}}));
    EXPECT_EQ(lines[1].Points, QPolygon(QList<QPoint>{{30, 93}, {30, 133}, {36, 133}}));
}

TEST_F(BarChart, TheChainFollowsThePrioritySuccessorThenTheLatestReach)
{
    TDtObj &a = Period(0, 1, 1, 5);
    TDtObj &b = Period(1, 1, 6, 10);
    TDtObj &c = Period(2, 1, 6, 8);
    TDtObj &d = Period(2, 2, 9, 20);
    Link(a, b);
    Link(a, c);
    Link(c, d);
    TCriticalList chain;
    BuildCriticalChain(core.Mode, core.Tasks, chain, &Task(0), &a);
    ASSERT_EQ(chain.Count(), 3);
    // c reaches day 20 through d: it beats b, which ends later itself.
    EXPECT_EQ(chain[1]->Period, &c);
    EXPECT_EQ(chain[2]->Period, &d);
    b.Priority = 1;
    chain.Clear();
    BuildCriticalChain(core.Mode, core.Tasks, chain, &Task(0), &a);
    ASSERT_EQ(chain.Count(), 2);
    EXPECT_EQ(chain[1]->Period, &b);
    // A link cycle ends the chain instead of walking on for ever.
    Link(b, a);
    chain.Clear();
    BuildCriticalChain(core.Mode, core.Tasks, chain, &Task(0), &a);
    EXPECT_EQ(chain.Count(), 2);
}

TEST_F(BarChart, ArrowsFollowTheChainAndAStartLinkShortensThePreviousArrow)
{
    TDtObj &a = Period(0, 1, 1, 7);
    const auto arrows = [&] { return Of(chart.Layout(view), TChartShape::skArrow); };
    EXPECT_TRUE(arrows().empty()); // a chain of one period draws nothing
    TDtObj &b = Period(1, 1, 15, 21);
    Link(a, b);
    auto shown = arrows();
    // a's arrow, b's arrow and the elbow between them: two plain segments and a headed one.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(std::tuple(shown[0].From, shown[0].To), std::tuple(QPointF(30, 98), QPointF(44, 98)));
    EXPECT_EQ(shown[1].From, QPointF(58, 118));
    EXPECT_EQ(std::tuple(shown[2].Head, shown[3].Head, shown[4].Head), std::tuple(0, 0, 8));
    EXPECT_EQ(std::tuple(shown[2].To, shown[4].To), std::tuple(QPointF(44, 108), QPointF(58, 118)));
    // Following a's start, b pulls a's arrow on to its own start.
    b.LinkPoint = 0;
    shown = arrows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].To, QPointF(58, 98));
}

TEST_F(BarChart, CriticalNumbersChainThePeriodsFromTheirEnds)
{
    TDtObj &a = Period(0, 1, 1, 5);
    TDtObj &b = Period(1, 1, 1, 5);
    TDtObj &c = Period(2, 1, 1, 5);
    TDtObj &d = Period(2, 2, 6, 9);
    a.Critical = QStringLiteral("1");
    b.Critical = QStringLiteral("2");
    c.Critical = QStringLiteral("3");
    Link(c, d);
    d.LinkDay = 5;
    ApplyCriticalSequence(core, false, false);
    EXPECT_EQ(a.Successors.Count(), 1);
    ASSERT_NE(b.Links.FindLink(4, 1), nullptr);
    ASSERT_NE(c.Links.FindLink(5, 1), nullptr);
    EXPECT_EQ(std::tuple(c.LinkPoint, c.LinkDay), std::tuple(1, 1));
    // d, without a number, keeps its predecessor, and c gets the mirror of that link back.
    EXPECT_NE(d.Links.FindLink(6, 1), nullptr);
    EXPECT_NE(c.Successors.FindLink(6, 2), nullptr);
    // With Shift every period loses its links first, also those without a number.
    Link(a, d);
    ApplyCriticalSequence(core, true, false);
    EXPECT_EQ(d.Links.Count(), 0);
    EXPECT_NE(b.Links.FindLink(4, 1), nullptr);
}

TEST_F(BarChart, OnlyTheFirstNumberOfARunKeepsItsPredecessors)
{
    TDtObj &p1 = Period(0, 1, 1, 5);
    TDtObj &p2 = Period(0, 2, 6, 9);
    TDtObj &p5 = Period(1, 1, 1, 5);
    TDtObj &p6 = Period(1, 2, 6, 9);
    TDtObj &q3a = Period(2, 1, 1, 3);
    TDtObj &q3b = Period(2, 2, 4, 6);
    TDtObj &q4 = Period(2, 3, 7, 9);
    TDtObj &free = Period(2, 4, 10, 12);
    p1.Critical = QStringLiteral("1");
    p2.Critical = QStringLiteral("2");
    p5.Critical = QStringLiteral("5");
    p6.Critical = QStringLiteral("6");
    q3a.Critical = q3b.Critical = QStringLiteral("8");
    q4.Critical = QStringLiteral("9");
    Link(free, p5);
    Link(free, p6);
    free.StdStart = QStringLiteral("2");
    ApplyCriticalSequence(core, false, true);
    EXPECT_NE(p5.Links.FindLink(6, 4), nullptr); // 5 starts a run: kept
    EXPECT_EQ(p6.Links.FindLink(6, 4), nullptr); // 6 follows 5 now
    EXPECT_NE(p6.Links.FindLink(5, 1), nullptr);
    EXPECT_NE(p2.Links.FindLink(4, 1), nullptr);
    EXPECT_EQ(p5.Links.FindLink(4, 2), nullptr); // nothing links 2 to 5
    EXPECT_NE(q4.Links.FindLink(6, 1), nullptr); // both 8s come before the 9
    EXPECT_NE(q4.Links.FindLink(6, 2), nullptr);
    EXPECT_EQ(free.Start, QStringLiteral("2")); // Ctrl: back to the planned start
}

TEST_F(BarChart, ClicksSelectAndShiftSpreadsTheAnchorsState)
{
    Period(0, 1, 1, 7);
    Period(0, 4, 22, 28);
    Period(1, 1, 1, 7);
    chart.Layout(view);
    TDspDtList &periods = *Set(0).Periods;
    ASSERT_EQ(periods.FindPeriod(2, false), nullptr);
    chart.Click(35, 93, false, 20);
    EXPECT_EQ(periods.FindPeriod(1, false)->Selection, 1);
    // Shift on period 4: periods 2 to 4 take period 1's state, the missing ones made empty.
    chart.Click(30 + 3 * 14 + 2, 93, true, 20);
    ASSERT_NE(periods.FindPeriod(2, false), nullptr);
    EXPECT_EQ(periods.FindPeriod(2, false)->Selection, 1);
    EXPECT_EQ(periods.FindPeriod(3, false)->Selection, 1);
    EXPECT_EQ(periods.FindPeriod(4, false)->Selection, 1);
    // 6 pixels below a 5-pixel bar of a 20-pixel row still hit it: a second click deselects.
    chart.Click(35, 96 + 6, false, 20);
    EXPECT_EQ(periods.FindPeriod(1, false)->Selection, 0);
    TSlObj *task = nullptr;
    TDtObj *marked = chart.DoubleClick(35, 113, 20, task);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(std::tuple(task, marked->Selection), std::tuple(&Task(1), quint8(2)));
    chart.Click(35, 113, false, 20); // the link target deselects too
    EXPECT_EQ(marked->Selection, 0);
    chart.Click(500, 93, false, 20); // beside every bar
    EXPECT_EQ(periods.FindPeriod(4, false)->Selection, 0);
}

TEST_F(BarChart, DraggingShiftsADayPerFourPixels)
{
    TDtObj &a = Period(0, 1, 8, 14);
    TDtObj &b = Period(1, 1, 15, 21);
    TDtObj &c = Period(2, 1, 1, 7);
    Link(a, b);
    a.Selection = b.Selection = c.Selection = 1;
    chart.Layout(view);
    const auto drag = [&](QPoint from, int dx) {
        chart.HoverCursor(from.x(), from.y());
        chart.Press(from.x(), from.y(), false);
        chart.Move(from.x() + dx, from.y());
        return chart.Release(from.x() + dx, from.y());
    };
    ASSERT_EQ(drag({48, 93}, 41), TBarChart::reDrop);
    EXPECT_FALSE(chart.Stretching());
    chart.ApplyDrag();
    // a moves 10 days; b follows it through the recalculation; c has no predecessor.
    EXPECT_EQ(a.Start, QStringLiteral("18"));
    EXPECT_EQ(std::tuple(b.Start, b.LinkDay), std::tuple(QStringLiteral("15"), 1));
    EXPECT_EQ(c.Start, QStringLiteral("11"));
    a.Selection = 0;
    ASSERT_EQ(drag({60, 113}, -39), TBarChart::reDrop);
    chart.ApplyDrag();
    EXPECT_EQ(b.LinkDay, 1 - 9); // a follower moves by its link days
    // Pressed in the last pixels of a bar: the right end stretches, only 加算 changes.
    c.Start = QStringLiteral("1");
    chart.Layout(view);
    const TDrawBarItem *bar = chart.Bars.FindBar(0, 6, 1);
    EXPECT_EQ(chart.HoverCursor(bar->Right - 1, 133), TBarChart::crStretch);
    EXPECT_EQ(chart.HoverCursor(bar->Right - 4, 133), TBarChart::crHand);
    ASSERT_EQ(drag({bar->Right - 1, 133}, 8), TBarChart::reDrop);
    EXPECT_TRUE(chart.Stretching());
    chart.ApplyDrag();
    EXPECT_EQ(std::tuple(c.Start, c.Added), std::tuple(QStringLiteral("1"), QStringLiteral("2")));
}

TEST_F(BarChart, TwoPixelsOfJitterAreAClickThreeADropThatShiftsNothing)
{
    TDtObj &a = Period(0, 1, 8, 14);
    a.Selection = 1;
    chart.Layout(view);
    chart.Press(48, 93, false);
    EXPECT_EQ(chart.Release(50, 95), TBarChart::reClick);
    chart.Press(48, 93, true);
    EXPECT_EQ(chart.Release(48, 93), TBarChart::reDoubleClick);
    chart.Press(48, 93, false);
    chart.Move(51, 93);
    EXPECT_EQ(chart.Release(51, 93), TBarChart::reDrop);
    chart.ApplyDrag();
    EXPECT_EQ(a.Start, QStringLiteral("8"));
    // A drag over empty chart space moves nothing, even with the outlines of a drag before.
    chart.Press(48, 93, false);
    chart.Move(90, 93);
    chart.Release(90, 93);
    chart.Press(300, 300, false);
    chart.Move(340, 300);
    EXPECT_EQ(chart.Release(340, 300), TBarChart::reDrop);
    chart.ApplyDrag();
    EXPECT_EQ(a.Start, QStringLiteral("8"));
    // A double click beside every bar clears the marks of the edited bars.
    chart.Press(300, 300, true);
    EXPECT_EQ(chart.Release(300, 300), TBarChart::reNone);
    EXPECT_EQ(a.Selection, 0);
}

} // namespace
