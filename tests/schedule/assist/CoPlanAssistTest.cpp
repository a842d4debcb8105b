// Plans registered from a schedule's links, read back by the schedule's kind of works, and laid
// over another schedule; the assist database made from the standard-works file.
#include "../PlanTables.h"
#include "ZqTest.h"

#include "foundation/Clock.h"
#include "schedule/assist/CoCaseAssist.h"
#include "schedule/assist/CoPlanAssist.h"
#include "schedule/db/LibMDB.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/model/TaskTree.h"
#include "sheetgrid/Book.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using namespace zq;
using namespace zq::coedit;

// Two 掘削 under the same path (tasks 4 and 8), 積込 (5), and under a second level-1 item the
// same 道路土工/掘削工 path with 積込 (13) and 盛土 (14); the preparation (23) and clean-up
// (33) tasks.
const char *const kDocument =
    "<ROOT><鏡ブロック><工事名>道路改良</工事名><工期自>20240401</工期自><工期至>20240930"
    "</工期至><事業区分>道路</事業区分><工事区分>改良</工事区分><対象工事区分><名称>道路改良"
    "</名称></対象工事区分></鏡ブロック><体系ブロック>"
    "<体系><レベル>1</レベル><番号>1</番号><名称>道路改良</名称>"
    "<体系><レベル>2</レベル><番号>2</番号><名称>道路土工</名称>"
    "<体系><レベル>3</レベル><番号>3</番号><名称>掘削工</名称>"
    "<体系><レベル>4</レベル><番号>4</番号><名称>掘削</名称><数量>1</数量></体系>"
    "<体系><レベル>4</レベル><番号>5</番号><名称>積込</名称><数量>1</数量></体系>"
    "<体系><レベル>4</レベル><番号>8</番号><名称>掘削</名称><数量>1</数量></体系>"
    "</体系></体系></体系>"
    "<体系><レベル>1</レベル><番号>10</番号><名称>河川改修</名称>"
    "<体系><レベル>2</レベル><番号>11</番号><名称>道路土工</名称>"
    "<体系><レベル>3</レベル><番号>12</番号><名称>掘削工</名称>"
    "<体系><レベル>4</レベル><番号>13</番号><名称>積込</名称><数量>1</数量></体系>"
    "<体系><レベル>4</レベル><番号>14</番号><名称>盛土</名称><数量>1</数量></体系>"
    "</体系></体系></体系>"
    "<体系><レベル>1</レベル><番号>20</番号><名称>準備工</名称><体系><レベル>2</レベル><番号>21"
    "</番号><名称>準備工</名称><体系><レベル>3</レベル><番号>22</番号><名称>準備工</名称><体系>"
    "<レベル>4</レベル><番号>23</番号><名称>準備工</名称><数量>1</数量></体系></体系></体系>"
    "</体系><体系><レベル>1</レベル><番号>30</番号><名称>後片付け工</名称><体系><レベル>2"
    "</レベル><番号>31</番号><名称>後片付け工</名称><体系><レベル>3</レベル><番号>32</番号>"
    "<名称>後片付け工</名称><体系><レベル>4</レベル><番号>33</番号><名称>後片付け工</名称>"
    "<数量>1</数量></体系></体系></体系></体系></体系ブロック></ROOT>";

// Loads kDocument into an edit core over in-memory books, with a fixed clock and two periods per
// task. The helpers schedule periods, make plan headers and rows, and read back the links that a
// plan or case has set.
class PlanAssist : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stamps cNYMD and cUYMD are compared as exact texts, so the time must not come from
        // the real clock.
        SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0)); });
        core.Doc.LoadFromString(QString::fromUtf8(kDocument));
        NormalizeTaskTree(core.Doc);
        // Static storage keeps these addresses valid after SetUp returns, while the sheets are
        // still in use; the tests share the three heads.
        static TCoSheetHead heads[3];
        core.ItemTree = NewCoTreeSheet(tree, treeFoot, true, &heads[0]);
        core.Data = NewCoDataSheet(data, dataFoot, false, &heads[1]);
        // The chart lies on the same two books as the data sheet, while the item tree has its own
        // pair.
        core.Chart = NewCoChartSheet(data, dataFoot, &heads[2]);
        core.BuildTree();
        core.LoadTasks(0);
        SetSchedulePeriodCount(2); // the document keeps one
    }
    void TearDown() override
    {
        // The period count and the clock are set through free functions, not on the core, so
        // without this they would carry over into later tests.
        SetSchedulePeriodCount(1);
        SetClock({});
    }
    // The number must be a task of kDocument, because the result of the search is dereferenced at
    // once.
    TSlObj &Task(int no) { return *core.Tasks.FindByKey(no); }
    TDtObj &Period(int task, int n)
    {
        return *TaskKindData(core.Mode, Task(task)).Periods->FindPeriod(n, true);
    }
    void Schedule(int task, int n, const char *start, const char *end)
    {
        Period(task, n).Start = QString::fromUtf8(start);
        Period(task, n).End = QString::fromUtf8(end);
    }
    QString MakeDatabase(const QString &name)
    {
        const QString file = dir.filePath(name);
        zqtest::MakePlanDatabase(file);
        return file;
    }
    // The three categories equal those in kDocument, so ReadPlanList with core.Doc finds the plan;
    // a test that changes one of them gets a plan the list leaves out.
    static TtPLItem Header(const char *name)
    {
        TtPLItem h;
        h.cSYMD = QStringLiteral("20240401");
        h.cEYMD = QStringLiteral("20240930");
        h.cJigoKubn = QStringLiteral("道路");
        h.cKojiKubn = QStringLiteral("改良");
        h.cTAbKubn = QStringLiteral("道路改良");
        h.cName = QString::fromUtf8(name);
        return h;
    }
    // A row for a task under 道路改良/道路土工/掘削工. With an empty link the predecessor's names stay empty
    // and linkJ is ignored, which makes a row without predecessor; otherwise the predecessor lies
    // under linkJ with the same two middle levels.
    static TtPDItem PlanRow(const char *own, const char *linkJ, const char *link, int kbm, int day,
                            int top = 0)
    {
        TtPDItem r;
        r.cMyNameJ = QStringLiteral("道路改良");
        r.cMyNameK = QStringLiteral("道路土工");
        r.cMyNameL = QStringLiteral("掘削工");
        r.cMyNameM = QString::fromUtf8(own);
        if (*link) {
            r.cLnkNameJ = QString::fromUtf8(linkJ);
            r.cLnkNameK = QStringLiteral("道路土工");
            r.cLnkNameL = QStringLiteral("掘削工");
            r.cLnkNameM = QString::fromUtf8(link);
        }
        r.dPKbm = kbm;
        r.dPDay = day;
        r.dPTop = top;
        return r;
    }
    using TLinks = std::vector<std::pair<int, int>>;
    // The predecessors of a period as pairs of task and period, sorted so that a comparison does
    // not depend on the order in which the links were added.
    TLinks Links(int task, int n)
    {
        TLinks links;
        const TPaList &l = Period(task, n).Links;
        for (int i = 0; i < l.Count(); ++i)
            links.emplace_back(l[i]->TaskNo, l[i]->PeriodNo);
        std::sort(links.begin(), links.end());
        return links;
    }

    QTemporaryDir dir;
    // Declared before core, so the books are destroyed after it.
    TBook tree, treeFoot, data, dataFoot;
    TCoEditCore core;
    zqtest::MessageScript messages;
};

// Four scheduled periods give four rows in task and period order: 4/1, 4/2, 8/1 and 13/1. Tasks 4
// and 8 have the same path and name, so dMySeq tells them apart as 0 and 1, both as a row's own
// task and as a predecessor.
TEST_F(PlanAssist, RowsNameTheirTasksByPathAndOrdinal)
{
    Schedule(4, 1, "1", "5");
    Schedule(4, 2, "10", "12");
    Period(4, 2).Links.AddLink(4, 1);
    Period(4, 2).Priority = 1;
    Period(4, 2).LinkDay = 2;
    Schedule(5, 1, "3", ""); // no end: not registered
    Schedule(8, 1, "6", "9");
    Period(8, 1).Links.AddLink(4, 2);
    Period(8, 1).Links.AddLink(99, 1); // vanished
    Period(8, 1).LinkPoint = 0;
    Period(8, 1).LinkDay = 3;
    Schedule(13, 1, "2", "4");
    Period(13, 1).Links.AddLink(8, 1);
    TtPDList rows;
    BuildPlanRows(core, rows);
    using TRow = std::tuple<QString, QString, int, int, QString, QString, int, int, int, int, int>;
    std::vector<TRow> got;
    for (int i = 0; i < rows.Count(); ++i) {
        const TtPDItem &r = *rows[i];
        // The two middle levels are the same for all rows, so they are checked here and left out
        // of the tuples.
        EXPECT_EQ(r.cMyNameK + r.cMyNameL, QStringLiteral("道路土工掘削工"));
        got.emplace_back(r.cMyNameJ, r.cMyNameM, r.dMySeq, r.dMyDtNo, r.cLnkNameJ, r.cLnkNameM,
                         r.dLnkSeq, r.dLnkDtNo, r.dPTop, r.dPKbm, r.dPDay);
    }
    const QString road = QStringLiteral("道路改良"), river = QStringLiteral("河川改修"),
                  dig = QStringLiteral("掘削"), load = QStringLiteral("積込");
    // The last three numbers are dPTop, dPKbm and dPDay, which carry the period's Priority,
    // LinkPoint and LinkDay. Period 4/2 sets priority 1 and 2 days and gives 1, 1, 2; 13/1 keeps
    // its defaults and gives 0, 1, 1; 4/1 has no link and gives 0, 0, 1. The link of 8/1 to the
    // vanished task 99 leaves no row.
    const std::vector<TRow> expected = {
        {road, dig, 0, 0, QString(), QString(), 0, 0, 0, 0, 1},
        {road, dig, 0, 2, road, dig, 0, 1, 1, 1, 2},
        {road, dig, 1, 1, road, dig, 0, 2, 0, 0, 3},
        {river, load, 0, 1, road, dig, 1, 1, 0, 1, 1},
    };
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(rows[1]->cLnkNameK == u"道路土工" && rows[1]->cLnkNameL == u"掘削工");
}

// RegisterPlan calls back with the plan's name when it is already registered. A refusal returns
// false and leaves the stored rows alone; a yes replaces the rows under the old number. The number
// is written into the header passed in.
TEST_F(PlanAssist, ARegisteredPlanIsReplacedUnderItsNumberOnlyWhenConfirmed)
{
    const QString file = MakeDatabase(QStringLiteral("工程表アシスト.mdb"));
    Schedule(4, 1, "1", "5");
    Schedule(8, 1, "6", "9");
    Period(8, 1).Links.AddLink(4, 1);
    TtPDList rows;
    BuildPlanRows(core, rows);
    ASSERT_EQ(rows.Count(), 2);
    QStringList asked;
    // Makes a callback with a fixed answer that also logs the name, so asked shows how often the
    // question came.
    const auto answer = [&](bool yes) {
        return [&asked, yes](const QString &name) {
            asked << name;
            return yes;
        };
    };
    TtPLItem a = Header("A工事"), b = Header("B工事"), other = Header("C工事");
    other.cTAbKubn = QStringLiteral("河川");
    // A blank category is stored as no value and still found again.
    TtPLItem blank = Header("");
    blank.cJigoKubn.clear();
    ASSERT_TRUE(RegisterPlan(file, blank, rows, answer(true)));
    ASSERT_TRUE(RegisterPlan(file, blank, rows, answer(true)));
    // Two registrations but one question: the first call finds no such plan and takes number 1,
    // the second asks and keeps that number.
    EXPECT_EQ(std::pair(blank.dNo, asked), std::pair(1, QStringList(QString())));
    // Empties the file again, so the next plan gets number 1 and the three below become 1, 2 and
    // 3.
    DeletePlans(file, {&blank});
    asked.clear();
    ASSERT_TRUE(RegisterPlan(file, a, rows, answer(true)));
    ASSERT_TRUE(RegisterPlan(file, b, rows, answer(true)));
    ASSERT_TRUE(RegisterPlan(file, other, rows, answer(true)));
    EXPECT_EQ(std::tuple(a.dNo, b.dNo, other.dNo), std::tuple(1, 2, 3));
    EXPECT_TRUE(asked.isEmpty());

    // A later day shows which stamp moves on replacement: cNYMD keeps the day of the first
    // registration, cUYMD takes the new one.
    SetClock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); });
    TtPDList fewer;
    *fewer.AddNew(true) = *rows[1];
    TtPLItem again = Header("A工事");
    EXPECT_FALSE(RegisterPlan(file, again, fewer, answer(false)));
    TtPDList back;
    ReadPlanRows(file, 1, back);
    // Still the two rows of the first registration, although the refused call brought one.
    EXPECT_EQ(back.Count(), 2);
    ASSERT_TRUE(RegisterPlan(file, again, fewer, answer(true)));
    // One question from the refused call and one from the confirmed call.
    EXPECT_EQ(asked, QStringList({QStringLiteral("A工事"), QStringLiteral("A工事")}));
    EXPECT_EQ(again.dNo, 1);
    ReadPlanRows(file, 1, back);
    // ReadPlanRows refills the list instead of appending, so the two rows read before are gone.
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(std::tuple(back[0]->dSeq, back[0]->cLnkNameM, back[0]->cUYMD),
              std::tuple(1, QStringLiteral("掘削"), QStringLiteral("20240601")));

    TtPLList plans;
    ReadPlanList(file, core.Doc, plans);
    ASSERT_EQ(plans.Count(), 2); // not the plan of another category
    // Picks the plan by its number, so the test does not depend on the order of the list.
    const TtPLItem *kept = plans[0]->dNo == 1 ? plans[0] : plans[1];
    EXPECT_EQ(std::tuple(kept->cNYMD, kept->cUYMD),
              std::tuple(QStringLiteral("20240501"), QStringLiteral("20240601")));

    DeletePlans(file, {plans[0]});
    EXPECT_FALSE(plans[0]->Live);
    // Kept in a variable because the next ReadPlanList refills plans, and plans[0] is then the
    // other plan.
    const qint32 gone = plans[0]->dNo;
    ReadPlanList(file, core.Doc, plans);
    ASSERT_EQ(plans.Count(), 1);
    EXPECT_NE(plans[0]->dNo, gone);
    ReadPlanRows(file, gone, back);
    EXPECT_EQ(back.Count(), 0);
}

// ApplyPlan finds rows by path and replaces the links a task had. The first period is linked to
// the predecessors the row names, and a later scheduled period to the one before it in the same
// task.
TEST_F(PlanAssist, APlanLinksTheFirstPeriodOfEveryTaskOfTheSamePath)
{
    for (int task : {4, 5, 8, 13})
        Period(task, 1).Start = QStringLiteral("1");
    Period(4, 2).Start = QStringLiteral("5");
    Period(13, 2).Start = QStringLiteral("4");
    Period(14, 1).Start.clear();      // never linked
    Period(4, 1).Links.AddLink(5, 1); // removed
    TtPDList plan;
    *plan.AddNew(true) = PlanRow("積込", "道路改良", "掘削", 1, 2, 1);
    *plan.AddNew(true) = PlanRow("掘削", "道路改良", "床掘", 1, 1); // no such task
    *plan.AddNew(true) = PlanRow("掘削", "", "", 0, 1);
    *plan.AddNew(true) = PlanRow("盛土", "道路改良", "積込", 1, 1);
    TtPDItem river = PlanRow("積込", "道路改良", "掘削", 0, 4);
    // Same task path as the first row but under 河川改修, which has no 掘削 of its own, so the link
    // crosses to tasks 4 and 8 under the other level-1 item.
    river.cMyNameJ = QStringLiteral("河川改修");
    *plan.AddNew(true) = river;
    int steps = 0;
    ApplyPlan(core, plan, [&] { ++steps; });
    EXPECT_EQ(steps, 3);
    // The old link to task 5 is removed, and the row naming 床掘 adds none because no task has that
    // name.
    EXPECT_EQ(Links(4, 1), TLinks());
    EXPECT_EQ(Links(4, 2), TLinks({{4, 1}}));
    // 接続点 1: the predecessor's last scheduled period.
    EXPECT_EQ(Links(5, 1), TLinks({{4, 2}, {8, 1}}));
    // Taken from the row's dPTop 1, dPKbm 1 and dPDay 2.
    EXPECT_EQ(std::tuple(Period(5, 1).Priority, Period(5, 1).LinkPoint, Period(5, 1).LinkDay),
              std::tuple(quint8(1), 1, 2));
    EXPECT_EQ(Links(8, 1), TLinks());
    // Its own level-1 item's row wins over the row of the other item: 接続点 0, the first.
    EXPECT_EQ(Links(13, 1), TLinks({{4, 1}, {8, 1}}));
    EXPECT_EQ(std::tuple(Period(13, 1).LinkPoint, Period(13, 1).LinkDay), std::tuple(0, 4));
    EXPECT_EQ(Links(13, 2), TLinks({{13, 1}}));
    // The link between a task's own periods has point 1 and 1 day, not the 0 and 4 of the row.
    EXPECT_EQ(std::tuple(Period(13, 2).LinkPoint, Period(13, 2).LinkDay), std::tuple(1, 1));
    EXPECT_EQ(Links(14, 1), TLinks());
}

// PrepareAssistDatabase fails and creates nothing while the standard file is missing. Once it
// exists, the assist file gets its tables without the plans, and the standard file keeps its own.
TEST_F(PlanAssist, TheAssistDatabaseIsMadeOnceFromTheEmptiedTemplate)
{
    const QString assist = dir.filePath(QStringLiteral("工程表アシスト.mdb"));
    const QString standard = dir.filePath(QStringLiteral("工程表標準工事.mdb"));
    EXPECT_FALSE(PrepareAssistDatabase(standard, assist));
    EXPECT_FALSE(QFile::exists(assist));
    MakeDatabase(QStringLiteral("工程表標準工事.mdb"));
    Schedule(4, 1, "1", "5");
    TtPDList rows;
    BuildPlanRows(core, rows);
    TtPLItem header = Header("標準");
    // The empty callback will do here, as no plan is registered yet and so nothing has to be
    // asked. The call also sets header.dNo, used below to look for leftover rows.
    ASSERT_TRUE(RegisterPlan(standard, header, rows, {}));
    ASSERT_TRUE(PrepareAssistDatabase(standard, assist));
    TtPLList plans;
    ReadPlanList(assist, core.Doc, plans);
    TtPDList back;
    ReadPlanRows(assist, header.dNo, back);
    EXPECT_EQ(std::pair(plans.Count(), back.Count()), std::pair(0, 0));
    ReadPlanList(standard, core.Doc, plans);
    EXPECT_EQ(plans.Count(), 1);
    // An existing assist file is kept as it is.
    ASSERT_TRUE(RegisterPlan(assist, header, rows, {}));
    ASSERT_TRUE(PrepareAssistDatabase(standard, assist));
    ReadPlanList(assist, core.Doc, plans);
    // Making the file anew would have emptied it and given 0.
    EXPECT_EQ(plans.Count(), 1);
}

// Checks the scores by which case tasks are compared, the gap between two candidates, and the
// lookup of amounts and keys in sorted lists. The order of arguments matters: 100 and 50 give
// 66.67, but 50 and 100 give 50.00. Two zeros give 0, and a full score of 100 against anything
// less counts as a gap of 100.
TEST(CaseMeasures, SimilaritiesGapsAndBands)
{
    const struct
    {
        Extended got;
        const char *shown;
    } values[] = {
        {SimilarityPercent(100, 50), "66.67"},
        {SimilarityPercent(50, 100), "50.00"},
        {SimilarityPercent(0, 0), "0.00"},
        {SimilarityPercentInt(2, 2), "100.00"},
        {SimilarityPercentInt(1, 0), "66.67"},
        {ScoreGap(99, 100), "100.00"},
        {ScoreGap(97, 99), "2.00"},
        {ScoreGap(100, 100), "0.00"},
    };
    for (const auto &v : values)
        EXPECT_EQ(QString::number(double(v.got), 'f', 2), QString::fromUtf8(v.shown));

    TtCLItem one, other;
    TtRJItem a{&one}, b{&one};
    a.SimNameM = a.SimNameL = b.SimNameL = 100;
    b.SimNameM = 97;
    EXPECT_EQ(CandidateGap(a, b), 100) << "a level-4 score of 100 against less";
    a.SimNameM = 99;
    EXPECT_EQ(CandidateGap(a, b), 0) << "2 apart is close";
    b.SimSeq = 66;
    // The level-4 scores 99 and 97 still count as equal, so the gap now comes from SimSeq, 66
    // against 0.
    EXPECT_EQ(CandidateGap(a, b), 66);
    b.Case = &other;
    // Candidates of different cases are fully apart, whatever their scores.
    EXPECT_EQ(CandidateGap(a, b), 100);

    // Each value is the lower bound of a band in units of 10,000, and the amount is rounded to
    // that unit first. So 9,995,000 is 999.5, rounds to 1000 and reaches the second band, while
    // 9,994,999 rounds to 999 and stays in the first. Amounts above the last bound fall in the
    // last band, and a negative one finds none.
    TAstAIList bands;
    for (int value : {0, 1000, 3000, 5000, 10000, 30000, 50000, 100000})
        bands.SetBandItem(nullptr, value);
    const auto band = [&](Extended amount) {
        const TAstAIItem *item = bands.FindValue(true, amount);
        return item ? int(item->Value) : -1;
    };
    EXPECT_EQ(band(25000000), 1000);
    EXPECT_EQ(band(9994999), 0);
    EXPECT_EQ(band(9995000), 1000);
    EXPECT_EQ(band(1200000000000.0L), 100000);
    EXPECT_EQ(band(-50000), -1);
    // With false the number is taken as it is and must equal a band's value.
    ASSERT_NE(bands.FindValue(false, 3000), nullptr);
    EXPECT_EQ(bands.FindValue(false, 2999), nullptr);
    TAstAIList keys;
    for (const char *key : {"85", "81", "90"})
        keys.SetKeyItem(QString::fromUtf8(key), nullptr);
    // The keys went in as 85, 81, 90 and are kept sorted; FindKey accepts an exact match only.
    EXPECT_EQ(keys[0]->Key + keys[1]->Key + keys[2]->Key, QStringLiteral("818590"));
    EXPECT_EQ(keys.FindKey(QStringLiteral("82")), nullptr);
}

// Load reads the cases of the schedule's kind of works and selects those in use; Apply then gives
// each task the links of the case task that fits it best, replacing what it had.
TEST_F(PlanAssist, TheBestCaseTasksLinksCoverTheSchedule)
{
    const QString file = dir.filePath(QStringLiteral("工程事例データ.mdb"));
    zqtest::MakeCaseDatabase(file);
    {
        // The inner block ends this connection's life before Load opens the same file.
        TFileConnection fill(file, false);
        const char *cases[] = {
            "1, '20230401', '道路', '改良', '道路改良', 5000000",  // in use
            "2, '20230501', '道路', '改良', '道路改良', 9000000",  // covers a third of its rows
            "3, '20230601', '河川', '改良', '道路改良', 5000000"}; // another kind of works
        for (const char *c : cases)
            fill.Db().Run(QStringLiteral("INSERT INTO tCaseList (dNo, cSYMD, cJigoKubn, "
                                         "cKojiKubn, cTAbKubn, dKojiKingaku) VALUES (%1)")
                              .arg(QString::fromUtf8(c)));
        const char *rows[] = {
            "1, 1, '道路改良', '道路土工', '掘削工', '積込', '道路改良', '道路土工', '掘削工', "
            "'掘削', 1, 1, 2",
            "1, 2, '道路改良', '道路土工', '掘削工', '掘削', '', '', '', '', 0, 0, 1",
            "1, 3, '道路改良', '道路土工', '掘削工', '積込', '', '', '', '', 0, 0, 1",
            "2, 1, '道路改良', '道路土工', '掘削工', '盛土', '道路改良', '道路土工', '掘削工', "
            "'掘削', 0, 0, 1",
            "2, 2, '橋梁', '下部工', '橋台工', '躯体', '', '', '', '', 0, 0, 1",
            "2, 3, '橋梁', '上部工', '架設工', '架設', '', '', '', '', 0, 0, 1",
            "3, 1, '道路改良', '道路土工', '掘削工', '盛土', '道路改良', '道路土工', '掘削工', "
            "'掘削', 0, 0, 1"};
        // The trailing 0 is dMySeq, the same for every row. Task 8, the second 掘削, has ordinal 1
        // and so scores SimilarityPercentInt(1, 0), 66.67, against the case's 掘削, where task 4
        // scores 100.
        for (const char *r : rows)
            fill.Db().Run(QStringLiteral("INSERT INTO tCaseData (dNo, dSeq, cMyNameJ, cMyNameK, "
                                         "cMyNameL, cMyNameM, cLnkNameJ, cLnkNameK, cLnkNameL, "
                                         "cLnkNameM, dPTop, dPKbm, dPDay, dMySeq) VALUES (%1, 0)")
                              .arg(QString::fromUtf8(r)));
    }
    SetSchedulePeriodCount(1); // the sheets' columns, for the recalculation
    for (int task : {4, 5, 8, 13, 14, 23, 33})
        Period(task, 1).Days = QStringLiteral("2");
    Period(5, 1).Links.AddLink(14, 1); // replaced
    SyncLinks(core.Mode, core.Tasks, nullptr);
    core.RecalcSchedule(0);

    TCoCaseAssist assist;
    int steps = 0;
    // The first callback stays empty; the second counts steps through both Load and Apply, hence
    // the sum checked after Apply.
    const TCoCaseAssist::TProgress progress{{}, [&] { ++steps; }};
    assist.Load(core, file, QStringLiteral(";pwd=x"), false, progress);
    EXPECT_EQ(assist.Cases.Count(), 2) << "the case of another kind is not read";
    ASSERT_EQ(assist.InUse.size(), 1u);
    EXPECT_EQ(assist.InUse[0]->dNo, 1);
    // One of its three rows fits the schedule; the measure gives 30, not 33.
    EXPECT_EQ(CaseMatchPercent(*assist.Cases[1]), 30);
    QStringList entries;
    for (int i = 0; i < assist.Entries.Count(); ++i)
        entries << assist.Entries[i]->NameM + QString::number(assist.Entries[i]->Seq);
    // The number after the name is the ordinal among tasks of the same path: task 8 is 掘削1, while
    // task 13 starts again at 0 under its own level-1 item. The clean-up task 33 has no entry.
    EXPECT_EQ(entries, QStringList({QStringLiteral("掘削0"), QStringLiteral("積込0"),
                                    QStringLiteral("掘削1"), QStringLiteral("積込0"),
                                    QStringLiteral("盛土0"), QStringLiteral("準備工0")}));

    assist.Apply(core, progress);
    EXPECT_EQ(steps, 3 + 3);
    // 積込 follows the end of 掘削's last period (the second 掘削 scores 66.7 only), also
    // under the other level-1 item.
    EXPECT_EQ(Links(5, 1), TLinks({{4, 1}}));
    // From the first row of case 1, whose dPTop, dPKbm and dPDay are 1, 1 and 2.
    EXPECT_EQ(std::tuple(Period(5, 1).Priority, Period(5, 1).LinkPoint, Period(5, 1).LinkDay),
              std::tuple(quint8(1), 1, 2));
    EXPECT_EQ(Links(13, 1), TLinks({{4, 1}}));
    EXPECT_EQ(Links(8, 1), TLinks()) << "its case task has no predecessor";
    EXPECT_EQ(Links(14, 1), TLinks()) << "only the case in use counts";
    // The clean-up follows every other task that has no successor. Task 4 is missing because 5 and
    // 13 already follow it.
    EXPECT_EQ(Links(33, 1), TLinks({{5, 1}, {8, 1}, {13, 1}, {14, 1}, {23, 1}}));
}

} // namespace
