// The rating of registered jobs against a design: the rates and keys, the order and
// preselection of jobs, and both stages over jobs saved on both back ends.
#include "casedata/CaseSimilarity.h"
#include "../database/DbTestFixture.h"
#include "CaseDesign.h"
#include "casedata/CaseRegistry.h"

using namespace zq;
using namespace zqtest;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(CaseSimilarity, RatesAndKeys)
{
    // Both quantities miss the design's 10 by 2, one below and one above, and both rate 83.33. The
    // rate thus follows the distance and not the direction; a plain ratio of 8 to 10 would give
    // 80.
    const std::pair<double, double> quantities[] = {{10, 8}, {10, 12}};
    for (auto [design, other] : quantities)
        EXPECT_EQ(double(SimQuantityRate(design, other)), 83.33) << other;
    EXPECT_EQ(double(SimQuantityRate(10, 10)), 100.0);
    // A design quantity of zero has nothing to be measured against and rates 0 for a job quantity
    // of 5.
    EXPECT_EQ(double(SimQuantityRate(0, 5)), 0.0);
    // The blanks around the text, one ASCII and one ideographic, do not lower the rate.
    EXPECT_EQ(double(SimTextRate(U(" 土砂掘削　"), U("土砂掘削"))), 100.0);
    EXPECT_LT(double(SimTextRate(U("土砂掘削"), U("岩盤掘削"))), 100.0);

    // A hyphen and what follows it are cut off, and WYB01 loses its digits too. Z1001 keeps its
    // digits, so digits are not cut in general, and the case of the letters stays as it is.
    const std::pair<const char *, const char *> codes[] = {{"ABC12-3", "ABC12"},
                                                           {"ABC12-45", "ABC12"},
                                                           {"WYB01", "WYB"},
                                                           {"ab1-2", "ab1"},
                                                           {"Z1001", "Z1001"}};
    for (auto [code, key] : codes)
        EXPECT_EQ(SimCodeKey(QString::fromLatin1(code)), QString::fromLatin1(key)) << code;

    EXPECT_EQ(TMJIList::OfficeKey(U("南多摩 建設　事務所")),
              TMJIList::OfficeKey(U("南多摩建設事務所")));
    // Full-width letters and digits fold to the half-width ones. The half-width kana stands on
    // both sides, so the check says nothing about its conversion.
    EXPECT_EQ(TMJIList::OfficeKey(U("ＡＢＣ１２ｶﾞ")), TMJIList::OfficeKey(U("ABC12ｶﾞ")));
    TMJIList offices;
    // The first two spellings have the same key. The second one adds nothing, and the spelling
    // that came first stays as the name.
    offices.AddOffice(U("第一 事務所"));
    offices.AddOffice(U("第一事務所"));
    offices.AddOffice(U("第二事務所"));
    EXPECT_EQ(offices.Count(), 2);
    EXPECT_EQ(offices.Find(TMJIList::OfficeKey(U("第一事務所")))->Name, U("第一 事務所"));

    TL6RowList rows;
    // Find looks for the pair of code and row: B is added three times with different rows, and
    // none of them counts as present before its own Add.
    for (auto [code, row] : {std::pair{"B", 7}, {"A", 3}, {"B", 2}, {"C", 1}, {"B", 5}}) {
        EXPECT_FALSE(rows.Find(QString::fromLatin1(code), row));
        rows.Add(QString::fromLatin1(code), row);
    }
    QList<qint32> found;
    // FindNext takes no argument, as the list itself remembers the code and position of the last
    // FindFirst. A second search on the same list inside this loop would disturb it. The rows come
    // out ascending although they were added as 7, 2, 5.
    for (TL6RowItem *i = rows.FindFirst(QStringLiteral("B")); i; i = rows.FindNext())
        found << i->Row;
    EXPECT_EQ(found, (QList<qint32>{2, 5, 7}));
    EXPECT_FALSE(rows.FindFirst(QStringLiteral("D")));
}

TEST(CaseSimilarity, JobsOrderByRateThenLaterPeriodAndTheBestArePreselected)
{
    // Rates the first jobs with the given numbers, sorts, preselects and returns the names in list
    // order, with a plus behind each selected one. The list items only point into the vector, so
    // it must not grow while they are in use.
    auto judge = [](std::vector<TJGMItem> &jobs, std::initializer_list<double> rates) {
        auto list = std::make_unique<TJSim_JGMList>();
        int i = 0;
        for (double r : rates) {
            TJSim_JGMItem *j = list->AddNew();
            j->Job = &jobs[size_t(i++)];
            j->Rate = r;
        }
        list->Sort();
        PreselectJobs(*list);
        QStringList out;
        for (const auto &j : *list)
            out << QStringLiteral("%1%2").arg(j->Job->VGYOUMUNAME, j->Selected ? u"+" : u"");
        return out.join(u' ');
    };
    std::vector<TJGMItem> jobs(6);
    // Jobs a and c share the start 20240401, so only their ends, 20240901 and 20241001, put c
    // first. Job b starts a year earlier and comes third although its raw rate is above that of c.
    const char *starts[] = {"20240401", "20230401", "20240401", "20220401", "20210401", "20200401"};
    const char *ends[] = {"20240901", "20231001", "20241001", "20221001", "20211001", "20201001"};
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].VGYOUMUNAME = QString(QChar(u'a' + int(i)));
        jobs[i].CKOKIS = QString::fromLatin1(starts[i]);
        jobs[i].CKOKIE = QString::fromLatin1(ends[i]);
    }
    // Equal to two decimals: the later start, then the later end first.
    EXPECT_EQ(judge(jobs, {90.001, 90, 89.999, 80, 70, 60}), QStringLiteral("c+ a+ b+ d+ e+ f"));
    // Rates down to 70 are selected in both calls and 60 is not. That makes five of six jobs above
    // and three of four here, so the preselection is no fixed number of jobs.
    EXPECT_EQ(judge(jobs, {90, 80, 70, 60}), QStringLiteral("a+ b+ c+ d"));
}

// Registers three jobs in one department, saves them and loads them back through the tables, so
// the judgement works on rows that have been through the database.
class CaseJudgementTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        EnsureCaseTables(Db());
        TCaseRegistry reg(Db());
        reg.LoadCases();
        reg.AddDepartment(0);
        reg.RenameDepartment(0, U("道路部"));
        reg.Save();
        TJBMItem &dept = *reg.Displayed()[0];
        Design same;
        Design other; // another job of the same classes with another middle of the tree
        other.work.Name = U("市道改良工事");
        // The entry at index 3 is the level 4 one that the judgement test looks at. Another name
        // above it and another quantity keep this job from matching the design fully.
        other.work.Trees[2]->Name = U("法面工");
        other.work.Trees[3]->Qty = 10;
        Design river;
        river.work.Name = U("河川工事");
        river.work.Business = U("河川");
        for (Design *d : {&same, &other, &river})
            EXPECT_FALSE(reg.RegisterWorkAsJob(dept, d->work, QStringLiteral("x.csv")));
        reg.Save();
        departments.Clear();
        TTblJBM bm(&Db());
        bm.Open();
        // The departments must be loaded first: the number of the loaded department selects the
        // jobs that go into its list.
        LoadJBMList(bm, departments);
        TTblJGM gm(&Db());
        gm.Open();
        LoadJGMList(gm, departments[0]->Jobs, departments[0]->DBUMONNO);
    }
    TJBMList departments;
};

TEST_P(CaseJudgementTest, TheSameTreeRatesHighestAndGivesTheOnlyCandidate)
{
    Design design;
    // The judgement works on the design's own work: the referenced jobs and the candidates appear
    // in it afterwards.
    TCaseJudgement judgement(Db(), design.work);
    judgement.ExtractJobs(*departments[0], {});
    ASSERT_EQ(judgement.Jobs().Count(), 2); // the river job is of another business
    const TJSim_JGMItem &best = *judgement.Jobs()[0];
    EXPECT_EQ(best.Job->VGYOUMUNAME, U("県道改良工事"));
    // The first job was registered from an unchanged Design, just like the one judged here, which
    // is why the rate is exactly 100.
    EXPECT_EQ(double(SimJobRate(best)), 100.0);
    EXPECT_LT(double(SimJobRate(*judgement.Jobs()[1])), 100.0);
    EXPECT_TRUE(judgement.Jobs()[1]->Selected);

    judgement.JudgeSelectedJobs();
    EXPECT_EQ(design.work.RefJobs.Count(), 2);
    EXPECT_EQ(best.Job->RefNo, 1);
    const TJTR_WorkItem &entry = *design.work.Trees[3];
    ASSERT_EQ(entry.Level, 4);
    // Both jobs were judged, yet the entry gets one candidate: the second job, with its other name
    // at index 2 and quantity 10, contributes none.
    ASSERT_EQ(entry.Candidates.Count(), 1);
    const TJSim_JTRItem &c = *entry.Candidates[0];
    EXPECT_EQ(c.JudgedJob, &best);
    EXPECT_EQ(c.JobTreeRow->DTREENO, 1);
    EXPECT_EQ(double(SimFullScore(c)), 100.0);
    EXPECT_EQ(c.JobTreeRow->Sheets.Count(), 1);

    TJSimFilter filter;
    filter.Prefecture = U("大阪府");
    // A new extraction also drops the candidates of the judgement before it. Both lists are empty
    // afterwards, so the references best and c are not read again below.
    judgement.ExtractJobs(*departments[0], filter);
    EXPECT_EQ(judgement.Jobs().Count(), 0);
    EXPECT_EQ(design.work.Trees[3]->Candidates.Count(), 0);
    // The prefecture is reset, so that the period alone decides the next extraction.
    filter = {};
    filter.PeriodFrom = QStringLiteral("20240402"); // the jobs start on 2024-04-01
    judgement.ExtractJobs(*departments[0], filter);
    EXPECT_EQ(judgement.Jobs().Count(), 0);
}

TEST_P(CaseJudgementTest, ExtractionBoxesListTheRegisteredNamesOnce)
{
    TCaseRegistry reg(Db());
    reg.LoadCases();
    Design osaka;
    osaka.work.Name = U("府道工事");
    osaka.work.Prefecture = U("大阪府");
    osaka.work.District = U("北部");
    osaka.work.Office = U("北部 事務所");
    Design osaka2;
    osaka2.work.Name = U("府道工事２");
    osaka2.work.Prefecture = U("大阪府");
    osaka2.work.District = U("南部");
    // This office differs from the one before only by a blank and so has the same key, while the
    // districts of the two jobs differ.
    osaka2.work.Office = U("北部事務所");
    for (Design *d : {&osaka, &osaka2})
        EXPECT_FALSE(reg.RegisterWorkAsJob(*reg.Displayed()[0], d->work, QStringLiteral("o.csv")));
    reg.Save();
    // Five jobs give two prefectures. The Osaka jobs were saved last and still come first, so the
    // list does not follow the order of saving.
    EXPECT_EQ(CasePrefectures(Db()), U("大阪府,東京都").split(u','));
    EXPECT_EQ(CaseDistricts(Db(), U("大阪府")), U("北部,南部").split(u','));
    EXPECT_EQ(CaseDistricts(Db(), U("東京都")), QStringList{U("区部")});
    TMJIList offices;
    LoadCaseOffices(Db(), offices);
    ASSERT_EQ(offices.Count(), 1); // the jobs of the first fixture have no office
    EXPECT_EQ(offices[0]->Key, TMJIList::OfficeKey(U("北部事務所")));
}

ZQ_DB_TEST_SUITE(CaseJudgementTest);
