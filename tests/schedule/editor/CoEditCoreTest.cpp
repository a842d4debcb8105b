// The schedule editor's rows without a window: a document's tasks on the item and data sheets,
// committed values normalised into the edited value set, and the row calculation.
#include "ZqTest.h"

#include "schedule/editor/CoEditCore.h"
#include "schedule/model/TaskTree.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::coedit;

// One branch of nested 体系 elements runs down three levels and ends in two level 4 tasks, numbers 4
// and 5, which become the two body rows. The expected figures rest on their quantities of 100 and
// 50 m3 and on the 0.20 rate: 100 / 3 gives 33.33 days, 50 / 10 gives 5. Change a figure here and
// the expectations move with it.
const char *const kDocument =
    "<ROOT><鏡ブロック><工事名>河川改修</工事名><工期自>20240401</工期自><雨休率>0.20</雨休率>"
    "</鏡ブロック><体系ブロック>"
    "<体系><レベル>1</レベル><番号>1</番号><名称>道路改良</名称>"
    "<体系><レベル>2</レベル><番号>2</番号><名称>道路土工</名称>"
    "<体系><レベル>3</レベル><番号>3</番号><名称>掘削工</名称>"
    "<体系><レベル>4</レベル><番号>4</番号><名称>掘削</名称><規格>土砂</規格><単位>m3</単位>"
    "<数量>100</数量><施工日数>12</施工日数><工程履歴 番号=\"0\"><雨休率>0.20</雨休率></工程履歴>"
    "</体系>"
    "<体系><レベル>4</レベル><番号>5</番号><名称>積込</名称><単位>m3</単位><数量>50</数量>"
    "</体系>"
    "</体系></体系></体系></体系ブロック></ROOT>";

// Each test gets a fresh fixture, so edits to the rows don't carry over. The helpers default to
// the first body row, which is task 4.
class ScheduleRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The period count lives outside the core and outlasts a test. It is set to 1 here and
        // again in TearDown, or the test that loads two periods would shift the columns of the
        // tests after it.
        SetSchedulePeriodCount(1);
        core.Doc.LoadFromString(QString::fromUtf8(kDocument));
        NormalizeTaskTree(core.Doc);
        // Static heads live until the program ends, so they outlast each fixture's sheets; the
        // same three are handed in again for every test.
        static TCoSheetHead heads[3];
        core.ItemTree = NewCoTreeSheet(tree, treeFoot, true, &heads[0]);
        core.Data = NewCoDataSheet(data, dataFoot, false, &heads[1]);
        // The chart goes into the same pair of books as the data sheet, while the item tree has
        // its own pair.
        core.Chart = NewCoChartSheet(data, dataFoot, &heads[2]);
        // Order matters: sheets first, then the tree, then the tasks, then the calculation. Tests
        // therefore start from rows that are already filled and calculated.
        core.BuildTree();
        core.LoadTasks(0);
        core.RecalcSchedule(0);
    }
    void TearDown() override { SetSchedulePeriodCount(1); }
    QString Shown(int col, int row = kFirstBodyRow)
    {
        return core.Data->GetCell(col, row, 0)->DisplayText(0);
    }
    // Returns the live values of the task for the core's current mode, so an edit shows through it
    // at once. TaskOfRow gives null for a heading row, so only a body row may be passed.
    TTlObj &Set(int row = kFirstBodyRow) { return TaskKindData(core.Mode, *core.TaskOfRow(row)); }
    int Back(int col, int row = kFirstBodyRow)
    {
        return core.Data->GetCell(col, row, 0)->BackColor;
    }
    // Sends the text down the core's own edit path, as a committed cell would go. Mind the order:
    // this helper takes the column first, ApplyCellEdit takes the row before the column.
    void Type(int col, const char *text, int row = kFirstBodyRow)
    {
        core.ApplyCellEdit(false, QString::fromUtf8(text), row, col);
    }

    TBook tree, treeFoot, data, dataFoot;
    TCoEditCore core;
    zqtest::MessageScript messages;
};

TEST_F(ScheduleRows, EveryTaskGetsARowWithItsTreeNames)
{
    // An assertion that stops the test, because the cell reads below need both body rows to exist.
    ASSERT_EQ(core.ItemTree->GetRowCount(), kHeadRows + 2);
    EXPECT_EQ(core.Data->GetRowCount(), kHeadRows + 2);
    EXPECT_EQ(core.Chart->GetRowCount(), kHeadRows + 2);
    const auto text = [&](int col, int row) {
        return core.ItemTree->GetCell(col, row, 0)->ValueText(0);
    };
    // 工種 and 種別: the task's grandparent and parent.
    EXPECT_EQ(text(1, kFirstBodyRow), QStringLiteral("道路土工"));
    EXPECT_EQ(text(2, kFirstBodyRow), QStringLiteral("掘削工"));
    EXPECT_EQ(text(3, kFirstBodyRow), QStringLiteral("掘削"));
    EXPECT_EQ(text(4, kFirstBodyRow), QStringLiteral("土砂"));
    EXPECT_EQ(text(3, kFirstBodyRow + 1), QStringLiteral("積込"));
    EXPECT_EQ(core.TaskOfRow(kFirstBodyRow + 1)->TaskNo, 5);
    // kHeadRows is itself the last heading row, so it has no task and the result is null.
    EXPECT_EQ(core.TaskOfRow(kHeadRows), nullptr);
    EXPECT_EQ(Shown(kColUnit), QStringLiteral("m3"));
    // The cell shows three decimals, while the stored text stays 100.
    EXPECT_EQ(Shown(kColQuantity), QStringLiteral("100.000"));
    // The quantity is the design's: protected; the daily amount of a normal task is open.
    EXPECT_NE(core.Data->GetCell(kColQuantity, kFirstBodyRow, 0)->Protect, 0);
    EXPECT_EQ(core.Data->GetCell(kColDaily, kFirstBodyRow, 0)->Protect, 0);
    EXPECT_EQ(core.Data->GetColCount(), RemarksCol());
}

TEST_F(ScheduleRows, TheRowFollowsItsDailyAmountRateAndClosureDays)
{
    // Answers are queued before the edit that raises the question. No keeps the new standard days
    // out of period 1.
    messages->answers = {MsgAnswer::No};
    Type(kColDaily, "3");
    EXPECT_EQ(Set().StdDays, QStringLiteral("33.33"));
    // The shown text ends in a blank that the stored value doesn't have, and the comparison is
    // exact.
    EXPECT_EQ(Shown(kColStdDays), QStringLiteral("33.33 "));
    // 33.333... x 0.2 = 6.67, rounded up.
    EXPECT_EQ(Set().RainByRate, QStringLiteral("7"));
    // With closure and weather days both empty, the total is simply the figure from the rate.
    EXPECT_EQ(Set().RainTotal, QStringLiteral("7"));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("期間１の日数も変更しますか？"));
    EXPECT_NE(Set().Periods->FindPeriod(1, false)->Days, QStringLiteral("33.33"));

    messages->answers = {MsgAnswer::No, MsgAnswer::No};
    Type(kColClosure, "2");
    Type(kColWeather, "3");
    // Entered days replace the rate: 2 + 3 = 5 instead of 7, and the rate's cell turns to the
    // disabled colour. Clearing both entries below brings back the 7 and the plain background, -1.
    EXPECT_EQ(Set().RainTotal, QStringLiteral("5"));
    EXPECT_EQ(Back(kColRainByRate), kColorDisabledBack);
    Type(kColClosure, "");
    Type(kColWeather, "");
    EXPECT_EQ(Set().RainTotal, QStringLiteral("7"));
    EXPECT_EQ(Back(kColRainByRate), -1);
}

TEST_F(ScheduleRows, YesCarriesTheStandardDaysAndClosureIntoPeriodOne)
{
    // One Yes is for the days and one for the closure days.
    messages->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    Type(kColDaily, "8");
    TDtObj *first = Set().Periods->FindPeriod(1, false);
    // 100 / 8 = 12.5. The stored text drops trailing zeros, while the cell shows two decimals.
    EXPECT_EQ(first->Days, QStringLiteral("12.5"));
    EXPECT_EQ(Shown(PeriodCol(1, pcDays)), QStringLiteral("12.50"));
    Type(kColClosure, "4");
    EXPECT_EQ(first->RainSet, QStringLiteral("4"));
    // The rain cell of the period is open once closure days are set.
    EXPECT_EQ(core.Data->GetCell(PeriodCol(1, pcRain), kFirstBodyRow, 0)->Protect, 0);
    EXPECT_FALSE(first->End.isEmpty());
}

TEST_F(ScheduleRows, ValuesOutsideAColumnsLimitsAreClamped)
{
    messages->answers = {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No};
    // The cases run in turn on one row. 1200 is cut to 999 and -150 to -99; 3.6 rounds to 4, 0.456
    // to 0.46 and 2.0005 to 2.001. Full-width digits are read as 1234.5 and round to 1235.
    const struct
    {
        int col;
        const char *typed;
        // A pointer to member lets one loop check a different field in each case.
        QString TTlObj::*field;
        const char *stored;
    } cases[] = {
        {kColClosure, "1200", &TTlObj::SiteClosure, "999"},
        {kColWeather, "3.6", &TTlObj::Weather, "4"},
        {kColRainRate, "-150", &TTlObj::RainRate, "-99"},
        {kColRainRate, "0.456", &TTlObj::RainRate, "0.46"},
        {kColAmount, "１２３４．５", &TTlObj::Amount, "1235"},
        {kColDaily, "2.0005", &TTlObj::DailyAmount, "2.001"},
    };
    for (const auto &c : cases) {
        Type(c.col, c.typed);
        EXPECT_EQ(Set().*c.field, QString::fromUtf8(c.stored)) << c.typed;
    }
    // Lower limits matter here: 0 crews becomes 1, a start of -3 becomes day 1, and 0 days becomes
    // 0.01 instead of staying empty or zero. 12000 days stops at 9999.99.
    const struct
    {
        TPeriodCell cell;
        const char *typed;
        QString TDtObj::*field;
        const char *stored;
    } periods[] = {
        {pcCrews, "0", &TDtObj::Crews, "1"},
        {pcStart, "-3", &TDtObj::Start, "1"},
        {pcDays, "12000", &TDtObj::Days, "9999.99"},
        {pcDays, "0", &TDtObj::Days, "0.01"},
    };
    for (const auto &p : periods) {
        Type(PeriodCol(1, p.cell), p.typed);
        EXPECT_EQ(Set().Periods->FindPeriod(1, false)->*p.field, QString::fromUtf8(p.stored))
            << p.typed;
    }
}

TEST_F(ScheduleRows, DaysLeftComparesTheStandardDaysWithThePeriods)
{
    // A schedule stored with two periods.
    TCoHisLst history;
    ReadHistoryList(core.Doc, history);
    history[0]->Present = 1;
    history[0]->PeriodCount = 2;
    WriteHistoryList(core.Doc, history);
    // The count written to the document takes effect only on loading, which also sets the shared
    // period count.
    core.LoadTasks(0);
    ASSERT_EQ(SchedulePeriodCount(), 2);
    messages->answers = {};
    // 100 m3 at 9.524 a day: 10.50 days.
    Type(kColDaily, "9.524");
    // 100 / 9.524 = 10.4998, which rounds to 10.50 and is stored as 10.5.
    EXPECT_EQ(Set().StdDays, QStringLiteral("10.5"));
    // With two periods the days are not carried over: the message says so.
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("期間が複数あるため、期間欄の日数は手動で更新する必要があります。"));
    Type(PeriodCol(1, pcDays), "4");
    Type(PeriodCol(2, pcDays), "3.25");
    // 10.5 - (4 + 3.25) = 3.25 days are left, and the cell is coloured. Raising period 1 to 7.25
    // makes the periods sum to 10.5, so nothing is left and the colour goes.
    EXPECT_EQ(Set().DaysLeft, QStringLiteral("3.25"));
    EXPECT_EQ(Back(kColDaysLeft), kColorRemainBack);
    Type(PeriodCol(1, pcDays), "7.25");
    EXPECT_EQ(Set().DaysLeft, QStringLiteral("0"));
    EXPECT_EQ(Back(kColDaysLeft), -1);
    EXPECT_EQ(core.Data->GetColCount(), 34);
}

TEST_F(ScheduleRows, AnEditOfSeveralRowsAsksOnce)
{
    // A single answer has to serve both rows.
    messages->answers = {MsgAnswer::Yes};
    core.ApplyToRows(QStringLiteral("10"), kFirstBodyRow, kFirstBodyRow + 1, kColDaily);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("期間１の日数も変更しますか？"));
    // Both rows took the value and carried their standard days into period 1.
    EXPECT_EQ(Set(kFirstBodyRow + 1).DailyAmount, QStringLiteral("10"));
    // 100 / 10 = 10 days for the first row, 50 / 10 = 5 for the second.
    EXPECT_EQ(Set().Periods->FindPeriod(1, false)->Days, QStringLiteral("10"));
    EXPECT_EQ(Set(kFirstBodyRow + 1).Periods->FindPeriod(1, false)->Days, QStringLiteral("5"));
    // The remembered answer is cleared once the rows are done, so it can't decide a later edit.
    EXPECT_EQ(core.PeriodDaysAnswer, 0);
}

TEST_F(ScheduleRows, CellsAPasteFilledGoIntoTheirTasks)
{
    // As a paste of two rows from a spreadsheet leaves them: texts in the cells only.
    core.Data->SetCellValue(kColClosure, kFirstBodyRow, false, false, QStringLiteral("1200"), 0);
    core.Data->SetCellValue(kColClosure, kFirstBodyRow + 1, false, false, QStringLiteral("3"), 0);
    core.Data->SetCellValue(RemarksCol(), kFirstBodyRow + 1, false, false, QStringLiteral("夜間"),
                            0);
    messages->answers = {MsgAnswer::No};
    // Pasted texts get the same limits as typed ones, and the corrected value is written back:
    // 1200 becomes 999 in the task and in the cell.
    core.CommitChangedCells();
    EXPECT_EQ(Set().SiteClosure, QStringLiteral("999"));
    EXPECT_EQ(Shown(kColClosure), QStringLiteral("999"));
    EXPECT_EQ(Set(kFirstBodyRow + 1).SiteClosure, QStringLiteral("3"));
    EXPECT_EQ(Set(kFirstBodyRow + 1).Remarks, QStringLiteral("夜間"));
    ASSERT_EQ(messages->shown.size(), 1u) << "asked once for both rows";
    // The design's quantity takes no paste.
    core.Data->SetCellValue(kColQuantity, kFirstBodyRow, false, false, QStringLiteral("5"), 0);
    core.CommitChangedCells();
    EXPECT_EQ(Set().Quantity, QStringLiteral("100"));
}

TEST_F(ScheduleRows, RefreshedRowsFollowTheDocument)
{
    // Element is the task's node in the document. Writing to it leaves the row's task unchanged
    // until the refresh below.
    TXMLNode *e = core.TaskOfRow(kFirstBodyRow + 1)->Element;
    core.Doc.WriteString(e, QStringLiteral("8"), sched::kNumber);
    // A task element renamed to the preparation work becomes a chain task.
    core.Doc.WriteString(core.TaskOfRow(kFirstBodyRow)->Element, sched::kPreparation, sched::kName);
    // Rows keep their places; numbers and names are read again, and protection follows the new
    // kind of task, so the daily amount closes.
    core.RefreshTaskRows();
    EXPECT_EQ(core.TaskOfRow(kFirstBodyRow + 1)->TaskNo, 8);
    EXPECT_EQ(core.TaskOfRow(kFirstBodyRow + 1)->Node->TrNo, 8);
    EXPECT_EQ(core.TaskOfRow(kFirstBodyRow)->NormalTask, 0);
    EXPECT_NE(core.Data->GetCell(kColDaily, kFirstBodyRow, 0)->Protect, 0);
}

TEST_F(ScheduleRows, APeriodWithAPredecessorHasAProtectedStart)
{
    TDtObj *second =
        TaskKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow + 1)).Periods->FindPeriod(1, false);
    // Links the second row's period 1 to period 1 of task 4, the first row. This changes the model
    // only, so the recalculation must follow before the start cell is protected.
    second->Links.AddLink(4, 1);
    core.RecalcSchedule(0);
    EXPECT_NE(core.Data->GetCell(PeriodCol(1, pcStart), kFirstBodyRow + 1, 0)->Protect, 0);
    EXPECT_EQ(core.Data->GetCell(PeriodCol(1, pcStart), kFirstBodyRow, 0)->Protect, 0);
    // A protected cell takes nothing typed.
    Type(PeriodCol(1, pcStart), "9", kFirstBodyRow + 1);
    EXPECT_NE(second->Start, QStringLiteral("9"));
}

TEST_F(ScheduleRows, StoredTasksComeBackFromTheDocument)
{
    messages->answers = {MsgAnswer::No};
    core.SaveFlags = 1;
    Type(kColDaily, "4");
    Type(RemarksCol(), "夜間施工");
    Type(kColUsage1, "2");
    core.StoreTasks(0);
    TCoEditCore again;
    // The document is all that passes to the second core, so the values found there must have been
    // stored in it. No recalculation is run on the second core: loading alone has to restore them.
    again.Doc.CopyFrom(core.Doc);
    TBook t, tf, d, df;
    static TCoSheetHead heads[2];
    again.ItemTree = NewCoTreeSheet(t, tf, true, &heads[0]);
    again.Data = NewCoDataSheet(d, df, false, &heads[1]);
    again.BuildTree();
    again.LoadTasks(0);
    TTlObj &set = TaskKindData(again.Mode, *again.TaskOfRow(kFirstBodyRow));
    EXPECT_EQ(set.DailyAmount, QStringLiteral("4"));
    EXPECT_EQ(set.Remarks, QStringLiteral("夜間施工"));
    EXPECT_EQ(set.Usage[0], QStringLiteral("2"));
    EXPECT_EQ(again.Data->GetCell(RemarksCol(), kFirstBodyRow, 0)->ValueText(0),
              QStringLiteral("夜間施工"));
}

TEST_F(ScheduleRows, FindMatchesFoldedWidthCaseAndKana)
{
    // Only the node's name is changed, neither document nor cell, so the search has to read the
    // node.
    core.TaskOfRow(kFirstBodyRow + 1)->Node->TrNam = QStringLiteral("ブロック積ABC");
    EXPECT_EQ(core.FindTaskRow(QStringLiteral("ﾌﾞﾛｯｸ"), kHeadRows, true, false), kFirstBodyRow + 1);
    EXPECT_EQ(core.FindTaskRow(QStringLiteral("abc"), kHeadRows, true, false), kFirstBodyRow + 1);
    // The last argument makes case count, so abc no longer finds ABC; 0 means no hit.
    EXPECT_EQ(core.FindTaskRow(QStringLiteral("abc"), kHeadRows, true, true), 0);
    // 掘削 is the first body row's own name, yet a search begun at that row returns 0.
    EXPECT_EQ(core.FindTaskRow(QStringLiteral("掘削"), kFirstBodyRow, false, false), 0);
}

TEST_F(ScheduleRows, TheWorkTypeViewSumsTheTasksOfAWorkType)
{
    TBook kinds, kindsFoot, chart, chartFoot;
    static TCoSheetHead heads[2];
    // The work type sheets must be in place before BuildWorkTypeView fills them; the fixture
    // doesn't set them up.
    core.KindTree = NewCoTreeSheet(kinds, kindsFoot, false, &heads[0]);
    core.KindChart = NewCoChartSheet(chart, chartFoot, &heads[1]);
    messages->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    Type(kColAmount, "1000");
    Type(kColAmount, "250", kFirstBodyRow + 1);
    Type(PeriodCol(1, pcDays), "5");
    Type(PeriodCol(1, pcDays), "3", kFirstBodyRow + 1);
    core.BuildWorkTypeView();
    // Both tasks lie under 道路土工, so they share one summary row.
    ASSERT_EQ(core.KindTree->GetRowCount(), kHeadRows + 1);
    EXPECT_EQ(core.KindChart->GetRowCount(), kHeadRows + 1);
    EXPECT_EQ(core.KindTree->GetCell(1, kFirstBodyRow, 0)->ValueText(0),
              QStringLiteral("道路土工"));
    TSlObj *summary = TCoEditCore::RowTask(*core.KindTree, kFirstBodyRow);
    ASSERT_NE(summary, nullptr);
    // 1000 + 250 = 1250.
    EXPECT_EQ(TaskKindData(core.Mode, *summary).Amount, QStringLiteral("1250"));
    // Both tasks start on day 1: their periods make one.
    ASSERT_EQ(summary->Current->Count(), 1);
    EXPECT_EQ((*summary->Current)[0]->Start, QStringLiteral("1"));
    // Spans of 5 and 3 days from day 1 overlap, so the merged period ends with the longer one, the
    // first task's.
    EXPECT_EQ(
        (*summary->Current)[0]->End,
        TaskKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow)).Periods->FindPeriod(1, false)->End);
    // Built once until the schedule is recalculated.
    EXPECT_TRUE(core.SummaryValid);
    // Recalculating drops the summary's valid mark, so the view has to be built again before its
    // figures are used.
    core.RecalcSchedule(0);
    EXPECT_FALSE(core.SummaryValid);
}

// ModeForRevision is static, so no document or sheet is needed.
TEST(ScheduleMode, RevisionsChooseTheComparedKind)
{
    EXPECT_EQ(TCoEditCore::ModeForRevision(0).Mode, 0);
    // Mode numbers don't rise with the revision: revision 1 gives mode 2, captioned 当初, while
    // revision 3 gives mode 1, captioned 前回.
    EXPECT_EQ(TCoEditCore::ModeForRevision(1).Mode, 2);
    EXPECT_EQ(TCoEditCore::ModeForRevision(3).Mode, 1);
    EXPECT_EQ(CompareCaption(TCoEditCore::ModeForRevision(1)), QStringLiteral("当初"));
    EXPECT_EQ(CompareCaption(TCoEditCore::ModeForRevision(3)), QStringLiteral("前回"));
}

} // namespace
