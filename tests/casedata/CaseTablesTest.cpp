// The case tables on both back ends: rows written and loaded back, the dates a write stamps,
// the next job number, deleting a job's rows and the master names of a design's region.
#include "../database/DbTestFixture.h"
#include "casedata/CaseModel.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "foundation/Clock.h"

using namespace zq;
using namespace zqtest;

namespace {

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Creates the case tables and holds the clock at a fixed time, so that the dates stamped by a
// write can be compared with literals.
class CaseTablesTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        EnsureCaseTables(Db());
        SetClock([] { return QDateTime(QDate(2025, 6, 10), QTime(9, 0)); });
    }
    void TearDown() override
    {
        // Takes the fixed clock away again, as it would otherwise stay in force for tests that run
        // later in the same process.
        SetClock({});
        DbTest::TearDown();
    }
    // Saves one job through a table object of its own. Append opens the new record, the write
    // function fills its fields and Post stores it; the flag true goes with an appended record,
    // false with an edited one.
    void AddJob(qint32 bumon, qint32 job)
    {
        TTblJGM t(&Db());
        t.Open();
        TJGMItem item;
        item.DBUMONNO = bumon;
        item.DGYOUMUNO = job;
        item.VGYOUMUNAME = Text("道路改良工事");
        t.Append();
        WriteJGMRecord(t, item, true);
        t.Post();
    }
    // Reads through a newly opened table, so the numbers come from the database and not from a
    // record buffer used for writing.
    QList<qint32> Jobs(qint32 bumon)
    {
        TTblJGM t(&Db());
        t.Open();
        TJGMList list;
        LoadJGMList(t, list, bumon);
        QList<qint32> numbers;
        for (const TJGMItem *j : list)
            numbers << j->DGYOUMUNO;
        return numbers;
    }
};

} // namespace

TEST_P(CaseTablesTest, RowsComeBackAsWrittenInKeyOrder)
{
    {
        // The inner block ends the life of the writing table before a second one is opened for
        // reading.
        TTblJTL t(&Db());
        t.Open();
        // Written as 3, 1, 2, so that the ascending order after loading cannot come from the order
        // of writing.
        for (qint32 no : {3, 1, 2}) {
            TJTLItem row;
            row.DBUMONNO = 1;
            row.DGYOUMUNO = 2;
            row.DTREENO = 3;
            row.DSUMLISTNO = 4;
            row.DTANSLISTNO = no;
            row.DTREELEVEL = 1;
            // This value and the 12.5 below are exact in binary, which allows the checks to
            // compare them without a tolerance.
            row.DTANISURYO = 0.125;
            row.CCODE = QStringLiteral("Z1001");
            row.VNAME = Text("普通作業員");
            row.VKIKA = Text("人力");
            row.VTANI = Text("人");
            row.DKONKSURYO = 12.5;
            // The line break and the markup inside the text must survive the round trip unchanged.
            row.VSANSIKI = Text("<ROOT>\r\n条件</ROOT>");
            t.Append();
            WriteJTLRecord(t, row, true);
            t.Post();
        }
        TJTLItem other; // another sheet
        other.DBUMONNO = 1;
        other.DGYOUMUNO = 2;
        other.DTREENO = 3;
        // Only the sheet number separates this row from the ones above. Loading sheet 4 must leave
        // it out and give three rows, not four.
        other.DSUMLISTNO = 5;
        other.DTANSLISTNO = 1;
        t.Append();
        WriteJTLRecord(t, other, true);
        t.Post();
    }
    TTblJTL t(&Db());
    t.Open();
    TJTLList list;
    LoadJTLList(t, list, 1, 2, 3, 4);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->DTANSLISTNO, 1);
    EXPECT_EQ(list[2]->DTANSLISTNO, 3);
    const TJTLItem &r = *list[1];
    EXPECT_EQ(r.VNAME, Text("普通作業員"));
    EXPECT_EQ(r.VTANI, Text("人"));
    EXPECT_EQ(double(r.DTANISURYO), 0.125);
    EXPECT_EQ(double(r.DKONKSURYO), 12.5);
    EXPECT_EQ(r.VSANSIKI, Text("<ROOT>\r\n条件</ROOT>"));
    // The row was written without a creation date, so this one was filled in by the write from the
    // fixed clock.
    EXPECT_EQ(r.CNYMD, QStringLiteral("20250610"));
    EXPECT_EQ(r.State, jsLoaded);

    EXPECT_TRUE(Jobs(7).isEmpty());
    AddJob(1, 1);
    AddJob(2, 1);
    TTblJBM bm(&Db());
    bm.Open();
    // Department number and display number are equal in both rows, so the check of the order below
    // holds whichever of them sorts the list.
    for (qint32 no : {2, 1}) {
        TJBMItem d;
        d.DBUMONNO = no;
        d.VBUMONNAME = Text("道路部");
        d.DDSPNO = no;
        bm.Append();
        WriteJBMRecord(bm, d, true);
        bm.Post();
    }
    TJBMList departments;
    LoadJBMList(bm, departments);
    ASSERT_EQ(departments.Count(), 2);
    EXPECT_EQ(departments[0]->DBUMONNO, 1);
}

TEST_P(CaseTablesTest, AWriteKeepsTheCreationDateAndStampsTheUpdate)
{
    AddJob(1, 1); // appended on 2025-06-10
    AddJob(1, 2);
    // The clock moves on after both jobs were appended, so creation and update dates can be told
    // apart.
    SetClock([] { return QDateTime(QDate(2025, 7, 1), QTime(9, 0)); });
    TTblJGM t(&Db());
    t.Open();
    TJGMList list;
    LoadJGMList(t, list, 1);
    ASSERT_EQ(list.Count(), 2);
    // Only the item in memory loses the date; the stored row still has 20250610. The write then
    // stamps 20250701, which shows that it goes by the item and not by the stored record.
    list[1]->CNYMD.clear(); // a record without a creation date
    for (TJGMItem *job : list) {
        t.SelectIndex(0);
        // The key is department and job number. The record has to be found before Edit, as the
        // write goes into the current one.
        ASSERT_TRUE(t.FindKey({job->DBUMONNO, job->DGYOUMUNO}));
        t.Edit();
        WriteJGMRecord(t, *job, false);
        t.Post();
    }
    LoadJGMList(t, list, 1);
    EXPECT_EQ(list[0]->CNYMD, QStringLiteral("20250610"));
    EXPECT_EQ(list[1]->CNYMD, QStringLiteral("20250701"));
    EXPECT_EQ(list[0]->CUYMD, QStringLiteral("20250701"));
    EXPECT_EQ(list[1]->CUYMD, QStringLiteral("20250701"));
}

TEST_P(CaseTablesTest, NextJobNumberCountsUpAndWraps)
{
    TDbTblTool tool(&Db());
    // A department without jobs starts at 1. With 1, 2 and 7 the result is 8: the highest number
    // plus one, and the gap from 3 to 6 is not filled.
    EXPECT_EQ(NextJobNumber(tool, 1), 1);
    for (qint32 no : {1, 2, 7})
        AddJob(1, no);
    EXPECT_EQ(NextJobNumber(tool, 1), 8);
    // The largest value a qint32 can hold, so adding one would overflow. The count starts over at
    // 1, and once 1 is taken as well the next number is 2.
    AddJob(2, 2147483647);
    EXPECT_EQ(NextJobNumber(tool, 2), 1);
    AddJob(2, 1);
    EXPECT_EQ(NextJobNumber(tool, 2), 2);
}

TEST_P(CaseTablesTest, DeleteCaseRowsTakesOneJobOrTheWholeDepartment)
{
    for (qint32 no : {1, 2, 3})
        AddJob(1, no);
    AddJob(2, 1);
    TDbTblTool tool(&Db());
    TTblJGM t(&Db());
    DeleteCaseRows(tool, t, 1, 2);
    EXPECT_EQ(Jobs(1), (QList<qint32>{1, 3}));
    // Job number 0 stands for the whole department and so cannot be the number of a single job.
    // Department 2 keeps its job, although job number 1 existed in both.
    DeleteCaseRows(tool, t, 1, 0);
    EXPECT_TRUE(Jobs(1).isEmpty());
    EXPECT_EQ(Jobs(2), (QList<qint32>{1}));
}

TEST_P(CaseTablesTest, RegionNamesComeFromTheMastersValidAtTheDate)
{
    TTblMKN ken(&Db());
    ken.CreateTable();
    ken.Open();
    // Adds a record for the same prefecture code 13, with the first and last day of validity in
    // fields 1 and 2 and the name in field 3.
    auto addKen = [&](const char *from, const char *to, const char *name) {
        ken.Append();
        ken.SetString(0, QStringLiteral("13"));
        ken.SetString(1, QString::fromLatin1(from));
        ken.SetString(2, QString::fromLatin1(to));
        ken.SetString(3, Text(name));
        ken.SetString(4, QStringLiteral("1300"));
        ken.Post();
    };
    // The two periods adjoin without overlap, so a date selects one name: 20240401 falls into the
    // first record and 19500101 into the second.
    addKen("20000101", "20991231", "東京都");
    addKen("19000101", "19991231", "東京府");
    TTblMCH chiku(&Db());
    chiku.CreateTable();
    chiku.Open();
    chiku.Append();
    // Here the prefecture code is in field 1, the district code in field 2, the validity in fields
    // 3 and 4 and the name in field 5.
    chiku.SetString(0, QStringLiteral("3"));
    chiku.SetString(1, QStringLiteral("13"));
    chiku.SetString(2, QStringLiteral("0100"));
    chiku.SetString(3, QStringLiteral("20000101"));
    chiku.SetString(4, QStringLiteral("20991231"));
    chiku.SetString(5, Text("区部"));
    chiku.Post();

    TDbTblTool tool(&Db());
    EXPECT_EQ(PrefectureName(tool, QStringLiteral("20240401"), QStringLiteral("13")),
              Text("東京都"));
    EXPECT_EQ(PrefectureName(tool, QStringLiteral("19500101"), QStringLiteral("13")),
              Text("東京府"));
    // A code without a master record comes back as it is, so the reader still sees something; the
    // missing district 0200 below behaves alike. An empty code stays empty.
    EXPECT_EQ(PrefectureName(tool, QStringLiteral("20240401"), QStringLiteral("27")),
              QStringLiteral("27"));
    EXPECT_TRUE(PrefectureName(tool, QStringLiteral("20240401"), QString()).isEmpty());
    EXPECT_EQ(DistrictName(tool, QStringLiteral("20240401"), QStringLiteral("13"),
                           QStringLiteral("0100")),
              Text("区部"));
    EXPECT_EQ(DistrictName(tool, QStringLiteral("20240401"), QStringLiteral("13"),
                           QStringLiteral("0200")),
              QStringLiteral("0200"));
}

ZQ_DB_TEST_SUITE(CaseTablesTest);
