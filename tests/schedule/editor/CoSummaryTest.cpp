// The work-type summary of a schedule and the bar chart's header.
#include "ZqTest.h"

#include "schedule/editor/CoEditCore.h"
#include "schedule/editor/CoSummary.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/SheetStart.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::coedit;

// Checks three steps behind the schedule's summary views: merging periods, folding tasks into a
// summary value set, and labelling the bar chart's header. The period tests work on bare task
// objects and need no document or sheet. The header tests build a new chart sheet for each test,
// fill a schedule info by hand and read the label cells back as text.
struct TSpan
{
    int Start, End;
};

QStringList Merged(const std::vector<TSpan> &spans)
{
    // MergeSummaryPeriods changes the list in place, so the result is read from the same list.
    // Days counts both end days: 1 to 10 gives 10.
    TSlObj task;
    TDtListBase list(&task);
    for (const TSpan &s : spans) {
        TDtObj *p = list.AddNew(true);
        p->Start = p->EffStart = QString::number(s.Start);
        p->End = QString::number(s.End);
        p->Days = QString::number(s.End - s.Start + 1);
    }
    MergeSummaryPeriods(task, list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << QStringLiteral("%1:%2-%3/%4")
                   .arg(list[i]->Number)
                   .arg(list[i]->Start, list[i]->End, list[i]->Days);
    return out;
}

TEST(SummaryPeriods, AdjoiningAndOverlappingPeriodsMerge)
{
    // Day 11 follows day 10 directly, so the first pair joins; a start on day 12 leaves day 11
    // free and keeps two periods. The last case is unsorted, and 5-12 bridges the other two.
    const struct
    {
        std::vector<TSpan> spans;
        QStringList merged;
    } cases[] = {
        {{{1, 10}, {11, 20}}, {QStringLiteral("1:1-20/20")}},
        {{{1, 10}, {12, 20}}, {QStringLiteral("1:1-10/10"), QStringLiteral("2:12-20/9")}},
        {{{1, 10}, {3, 5}}, {QStringLiteral("1:1-10/10")}},
        {{{12, 20}, {1, 10}, {5, 12}}, {QStringLiteral("1:1-20/20")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Merged(c.spans), c.merged) << c.merged.join(u' ').toStdString();
}

TEST(SummaryPeriods, OneTaskWithHolidaysWorkedMakesTheSummaryWorkThem)
{
    TSlObj summary, a, b;
    TTlObj set, first, second;
    ResetValueSet(set, &summary, true);
    ResetValueSet(first, &a, true);
    ResetValueSet(second, &b, true);
    TDtListBase list(&summary);
    AddSummaryPeriods(summary, list, set, first);
    EXPECT_EQ(set.Holiday, QStringLiteral("1"));
    second.Holiday = QStringLiteral("0");
    TDtObj *p = second.Periods->FindPeriod(1, true);
    p->Start = QStringLiteral("3");
    p->End = QStringLiteral("8");
    p->Holidays.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, true, true);
    // The same set and list take both tasks in turn, so this call must turn the "1" left by the
    // first into "0" and still leave one period.
    AddSummaryPeriods(summary, list, set, second);
    EXPECT_EQ(set.Holiday, QStringLiteral("0"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Holidays.Count(), 1);
}

class ChartHeader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the address given to the sheet stays valid after SetUp returns.
        static TCoSheetHead head;
        chart = NewCoChartSheet(book, foot, &head);
    }
    // Chart columns count from 1, after the fixed ones.
    QString Text(int chartCol, int row)
    {
        return chart->GetCell(chart->GetFixedCols() + chartCol, row, 0)->ValueText(0);
    }
    TBook book, foot;
    TSheet *chart = nullptr;
};

TEST_F(ChartHeader, WeeklyColumnsLabelEveryFourteenDays)
{
    TCoScheduleInfo info;
    info.ChartStart = info.DisplayStart = QDate(2024, 4, 1);
    info.Unit = 7;
    info.Columns = 6;
    BuildChartHeader(*chart, info);
    EXPECT_EQ(chart->GetColCount(), 1 + 6);
    EXPECT_EQ(Text(1, 1), QStringLiteral("【全体工程表】"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("4/1"));
    EXPECT_EQ(Text(1, 3), QStringLiteral("1"));
    EXPECT_EQ(Text(2, 2), QString());
    // Two 7-day columns per label: 4/1 plus 14 days.
    EXPECT_EQ(Text(3, 2), QStringLiteral("4/15"));
    EXPECT_EQ(Text(3, 3), QStringLiteral("15"));
    // A chart starting before the display start shows no day numbers.
    info.DisplayStart = QDate(2024, 4, 8);
    // Rebuilds the same sheet, so the 15 from the first build must disappear.
    BuildChartHeader(*chart, info);
    EXPECT_EQ(Text(3, 3), QString());
}

TEST_F(ChartHeader, TheMonthLayoutLabelsOneMonthPerLabel)
{
    TCoScheduleInfo info;
    info.ChartStart = info.DisplayStart = QDate(2024, 1, 31);
    info.Unit = 30;
    info.Columns = 6;
    BuildChartHeader(*chart, info);
    EXPECT_EQ(Text(1, 2), QStringLiteral("1/31"));
    EXPECT_EQ(Text(3, 2), QStringLiteral("2/29"));
    // Months count from the chart's start, not from the previous label: 2/29 is cut to February's
    // length, yet March returns to 31.
    EXPECT_EQ(Text(5, 2), QStringLiteral("3/31"));
    EXPECT_EQ(Text(1, 3), QString());
}

} // namespace
