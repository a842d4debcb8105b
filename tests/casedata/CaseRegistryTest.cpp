// The registration model on both back ends: a design's case becomes a job with its tree,
// sheet and unit-price rows, the save merges departments, jobs and rows into the tables, and
// what a save refuses or keeps.
#include "casedata/CaseRegistry.h"
#include "../database/DbTestFixture.h"
#include "CaseDesign.h"
#include "database/DbTblTool.h"

using namespace zq;
using namespace zqtest;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class CaseRegistryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        EnsureCaseTables(Db());
    }
    QStringList Trees(qint32 bumon, qint32 job)
    {
        TTblJTR t(&Db());
        t.Open();
        TJTRList list;
        LoadJTRList(t, list, bumon, job);
        QStringList out;
        for (const TJTRItem *r : list)
            out << QStringLiteral("%1:%2%3/%4%5/%6/%7")
                       .arg(r->DTREENO)
                       .arg(r->VTRLV3NAME)
                       .arg(r->DTRLV3SEQNO)
                       .arg(r->VTRLV4NAME)
                       .arg(r->DTRLV4SEQNO)
                       .arg(r->CDSPNO)
                       .arg(double(r->DKONKSURYO));
        return out;
    }
    int Count(const char *table) { return TableRows(Db(), QString::fromLatin1(table)).size(); }
    // A registry with one saved department "道路部".
    void SavedDepartment(TCaseRegistry &reg)
    {
        reg.LoadCases();
        reg.AddDepartment(0);
        reg.RenameDepartment(0, U("道路部"));
        reg.Save();
    }
};

} // namespace

TEST_P(CaseRegistryTest, ARegisteredDesignIsSavedAsOneJobWithItsRows)
{
    TCaseRegistry reg(Db());
    SavedDepartment(reg);
    ASSERT_EQ(reg.Displayed().Count(), 1);
    TJBMItem &dept = *reg.Displayed()[0];
    EXPECT_GT(dept.DBUMONNO, 0);

    Design design;
    EXPECT_FALSE(reg.RegisterWorkAsJob(dept, design.work, QStringLiteral("a.csv")));
    EXPECT_TRUE(reg.Modified());
    reg.Save();
    EXPECT_FALSE(reg.Modified());
    TJBMItem &saved = *reg.Displayed()[0];
    ASSERT_EQ(saved.Jobs.Count(), 1);
    const qint32 job = saved.Jobs[0]->DGYOUMUNO;
    EXPECT_EQ(job, 1);
    EXPECT_EQ(Trees(saved.DBUMONNO, job),
              U("1:掘削工1/土砂掘削1/004/40,2:掘削工1/土砂掘削2/005/50,3:盛土工1/路体盛土1/007/70")
                  .split(u','));
    EXPECT_EQ(Count("J_SUMLIST"), 1);
    TTblJTL t(&Db());
    t.Open();
    TJTLList rows;
    LoadJTLList(t, rows, saved.DBUMONNO, job, 1, 1);
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows[1]->DPARENTNO, 1); // under the first row, one level up
    EXPECT_EQ(rows[2]->DPARENTNO, 0);
    EXPECT_EQ(rows[2]->VNAME, U("普通作業員"));

    // The same design again is the same job, rebuilt; its rows are not doubled.
    design.work.Trees[3]->Qty = 41;
    EXPECT_FALSE(reg.RegisterWorkAsJob(saved, design.work, QStringLiteral("a.csv")));
    ASSERT_EQ(saved.Jobs.Count(), 1);
    EXPECT_EQ(saved.Jobs[0]->State, jsChanged);
    const qint32 bumon = saved.DBUMONNO;
    reg.Save(); // reloads the model
    EXPECT_EQ(Count("J_GYOUMU"), 1);
    EXPECT_EQ(Count("J_TREE"), 3);
    EXPECT_EQ(Trees(bumon, job).first(), U("1:掘削工1/土砂掘削1/004/41"));
}

TEST_P(CaseRegistryTest, MissingValuesAreNamedAndNoJobIsAdded)
{
    TCaseRegistry reg(Db());
    SavedDepartment(reg);
    Design design;
    design.work.District.clear();
    design.work.PeriodTo.clear();
    const auto problem =
        reg.RegisterWorkAsJob(*reg.Displayed()[0], design.work, QStringLiteral("/data/b.xlsx"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem,
              U("事例データに登録するには以下の項目の設定が必要です。\r\n[/data/b.xlsx]\r\n"
                "県道改良工事\r\n[地区名、工期(至)]"));
    EXPECT_EQ(reg.Displayed()[0]->Jobs.Count(), 0);
}

TEST_P(CaseRegistryTest, ANamelessDepartmentStopsTheSaveUntilItIsDeletedAgain)
{
    TCaseRegistry reg(Db());
    SavedDepartment(reg);
    reg.AddDepartment(1);
    reg.RenameDepartment(0, U("河川部"));
    const auto stored = [this] { return TableRows(Db(), QStringLiteral("J_BUMON")); };
    EXPECT_THROW(reg.Save(), EZQError);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored()[0].contains(U("道路部")));
    // Deleted again, the nameless row is never written and names nothing missing.
    reg.DeleteDepartment(1);
    EXPECT_NO_THROW(reg.Save());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored()[0].contains(U("河川部")));
}

TEST_P(CaseRegistryTest, DeletingADepartmentTakesItsJobsAndRowsAndOthersKeepTheirs)
{
    TCaseRegistry reg(Db());
    reg.LoadCases();
    reg.AddDepartment(0);
    reg.RenameDepartment(0, U("道路部"));
    reg.AddDepartment(1);
    reg.RenameDepartment(1, U("河川部"));
    reg.Save(); // two new departments take two numbers
    ASSERT_EQ(reg.Displayed().Count(), 2);
    EXPECT_NE(reg.Displayed()[0]->DBUMONNO, reg.Displayed()[1]->DBUMONNO);
    Design design;
    for (TJBMItem *d : reg.Displayed())
        EXPECT_FALSE(reg.RegisterWorkAsJob(*d, design.work, QStringLiteral("a.csv")));
    reg.Save();
    EXPECT_EQ(Count("J_TREE"), 6);

    // Loaded again, the jobs come without their rows: a save keeps the stored ones.
    TCaseRegistry again(Db());
    again.LoadCases();
    EXPECT_FALSE(again.MoveDepartment(0, -1));
    EXPECT_FALSE(again.MoveDepartment(1, 1));
    EXPECT_TRUE(again.MoveDepartment(0, 1));
    EXPECT_EQ(again.Displayed()[0]->VBUMONNAME, U("河川部"));
    again.DeleteDepartment(1);
    again.Save();
    EXPECT_EQ(Count("J_BUMON"), 1);
    EXPECT_EQ(Count("J_GYOUMU"), 1);
    EXPECT_EQ(Count("J_TREE"), 3);
    EXPECT_EQ(Count("J_SUMLIST"), 1);
    EXPECT_EQ(Count("J_TANSLIST"), 3);
    EXPECT_EQ(again.Displayed()[0]->VBUMONNAME, U("河川部"));
}

ZQ_DB_TEST_SUITE(CaseRegistryTest);
