/*
 * Checks the plan, path, case and daily-work lists together with the date text helpers. The
 * database tests build a small file in a temporary folder, write or query it through the fixture's
 * mdb object and compare what comes back. The clock is fixed before each test so that stamped
 * dates are known, and a test that needs a later day moves it on. Cached daily work depends on the
 * order of calls: CheckFile has to notice a changed file before a query returns the new rows.
 */
#include "schedule/db/CoDbLists.h"
#include "ZqTest.h"
#include "foundation/Clock.h"
#include "foundation/DateUtil.h"
#include "schedule/db/LibMDB.h"
#include "schedule/editor/SekouNichiLookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

class CoDbListsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetToday(QDate(2024, 4, 1)); }
    // The clock is set outside the fixture object, so an empty function replaces it here to keep
    // the fixed day from reaching the next test.
    void TearDown() override { SetClock({}); }
    static void SetToday(const QDate &d)
    {
        // The day is captured by value because the function is called long after d has gone out of
        // scope.
        SetClock([d] { return QDateTime(d, QTime(9, 0)); });
    }
    // Builds a database from plain SQL. The connection is local to this function, so a test opens
    // the returned path itself through mdb.
    QString MakeFile(const QString &name, const QStringList &statements)
    {
        const QString file = dir.filePath(name);
        TFileConnection make(file, false);
        for (const QString &s : statements)
            make.Db().Run(s);
        return file;
    }

    // Declared before mdb and therefore destroyed after it, so the folder is removed only once mdb
    // is gone.
    QTemporaryDir dir;
    TDbMDB mdb;
};

TEST_F(CoDbListsTest, RewritingAPlanKeepsItsRegistrationDate)
{
    const QString file =
        MakeFile(QStringLiteral("工程表アシスト.mdb"),
                 {QStringLiteral("CREATE TABLE tPlanList (dNo INTEGER, cSYMD TEXT, cEYMD TEXT, "
                                 "cJigoKubn TEXT, cKojiKubn TEXT, cTAbKubn TEXT, cName TEXT, "
                                 "cNYMD TEXT, cUYMD TEXT)")});
    TMdbDb db;
    mdb.OpenDatabase(file, QString(), db);
    TtPLItem plan;
    // The table is still empty, so the number handed out is 1, which the read at the end confirms.
    plan.dNo = mdb.NewSeqNo(*db, kTPlanList, QStringLiteral("dNo"));
    plan.cName = QStringLiteral("〇〇川護岸工事");
    plan.cSYMD = QStringLiteral("2024/04/01");
    // Matches no row during the first pass, where the recordset only serves to add one, and finds
    // that same row in the later passes.
    const QString select = QStringLiteral("select * from tPlanList where (dNo = %1)").arg(plan.dNo);
    {
        TMdbRs rs;
        mdb.OpenRecordset(*db, select, dbOpenDynaset, rs);
        std::unique_ptr<TDbFld> f = mdb.GetFields(*rs);
        rs->AddNew();
        // The last argument tells a new row from a rewritten one. Both kinds of write stamp cUYMD
        // from the clock, but only a new row gets cNYMD.
        TtPLList::WriteRow(*f, plan, true);
        rs->Update();
    }
    // Without a different day the two stamps would be equal, and an overwritten registration date
    // would go unnoticed.
    SetToday(QDate(2024, 6, 30));
    {
        TMdbRs rs;
        mdb.OpenRecordset(*db, select, dbOpenDynaset, rs);
        std::unique_ptr<TDbFld> f = mdb.GetFields(*rs);
        ASSERT_FALSE(rs->Eof());
        rs->Edit();
        plan.cName = QStringLiteral("〇〇川護岸改修工事");
        TtPLList::WriteRow(*f, plan, false);
        rs->Update();
    }
    TMdbRs rs;
    mdb.OpenRecordset(*db, select, dbOpenSnapshot, rs);
    std::unique_ptr<TDbFld> f = mdb.GetFields(*rs);
    TtPLItem back;
    TtPLList::ReadRow(*f, back, false);
    EXPECT_EQ(back.dNo, 1);
    EXPECT_EQ(back.cName, QStringLiteral("〇〇川護岸改修工事"));
    EXPECT_EQ(back.cNYMD, QStringLiteral("20240401"));
    EXPECT_EQ(back.cUYMD, QStringLiteral("20240630"));
    EXPECT_TRUE(back.cEYMD.isEmpty());
    TtPLItem dates;
    // With true only the date columns are read: the name stays empty although the row has one,
    // while cUYMD is filled.
    TtPLList::ReadRow(*f, dates, true);
    EXPECT_TRUE(dates.cName.isEmpty());
    EXPECT_EQ(dates.cUYMD, QStringLiteral("20240630"));
}

TEST_F(CoDbListsTest, PathsInsertedAfterTheirSearchStayOrderedAndFound)
{
    // Deliberately unsorted, with an empty second level in one path and two paths that differ only
    // in the last level.
    const char16_t *paths[][4] = {{u"河川土工", u"掘削工", u"", u"掘削"},
                                  {u"護岸工", u"基礎工", u"", u"基礎"},
                                  {u"河川土工", u"盛土工", u"", u"盛土"},
                                  {u"仮設工", u"", u"", u"締切"},
                                  {u"河川土工", u"掘削工", u"", u"床掘"}};
    TtPDList list;
    for (const auto &p : paths) {
        TtPDItem key;
        key.cMyNameJ = QString::fromUtf16(p[0]);
        key.cMyNameK = QString::fromUtf16(p[1]);
        key.cMyNameL = QString::fromUtf16(p[2]);
        key.cMyNameM = QString::fromUtf16(p[3]);
        // AddNew is given no key and the item is filled in only afterwards, so the failed search
        // has to come directly before it.
        ASSERT_EQ(list.FindByPath(key, false), nullptr);
        *list.AddNew(false) = key;
    }
    // Strictly smaller also rules out duplicates. By character code the order is 仮設工, then 河川土工
    // with 掘削工/床掘, 掘削工/掘削 and 盛土工, then 護岸工.
    for (int i = 1; i < list.Count(); ++i) {
        const TtPDItem &a = *list.GetItem(i - 1), &b = *list.GetItem(i);
        EXPECT_LT(std::tie(a.cMyNameJ, a.cMyNameK, a.cMyNameL, a.cMyNameM),
                  std::tie(b.cMyNameJ, b.cMyNameK, b.cMyNameL, b.cMyNameM));
    }
    // Only the cLnkName fields are set. With true they are matched against the cMyName fields of
    // the entries; with false the key's own cMyName fields count, and those are empty, so nothing
    // is found.
    TtPDItem link;
    link.cLnkNameJ = QStringLiteral("護岸工");
    link.cLnkNameK = QStringLiteral("基礎工");
    link.cLnkNameM = QStringLiteral("基礎");
    const TtPDItem *found = list.FindByPath(link, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->cMyNameM, QStringLiteral("基礎"));
    EXPECT_EQ(list.FindByPath(link, false), nullptr);
}

TEST_F(CoDbListsTest, CasesSortByTheirSimilarityThenTheLaterUpdate)
{
    TtCLList cases;
    const auto add = [&](int no, Extended jigo, int matched, int rows, const char *updated) {
        TtCLItem *c = cases.AddNew(true);
        c->dNo = no;
        c->SimJigo = jigo;
        c->MatchCount = matched;
        for (int i = 0; i < rows; ++i)
            c->Rows->AddNew(true);
        c->cUYMD = QString::fromLatin1(updated);
    };
    add(1, 50, 7, 12, "20230101");
    add(2, 100, 0, 0, "20200101");
    add(3, 50, 7, 12, "20240101");
    add(4, 50, 12, 12, "20190101");
    // 7 of 12 rows is 58.3 percent, which comes back rounded as 60. The case without rows gives 0
    // instead of dividing by zero.
    EXPECT_EQ(CaseMatchPercent(*cases.GetItem(0)), 60);
    EXPECT_EQ(CaseMatchPercent(*cases.GetItem(1)), 0);
    EXPECT_EQ(CaseMatchPercent(*cases.GetItem(3)), 100);
    cases.SortBySimilarity();
    std::vector<int> order;
    for (const auto &c : cases)
        order.push_back(c->dNo);
    // Case 2 leads with similarity 100 although nothing matched. Among the three at 50, case 4
    // wins by its full match despite the oldest date, and 3 precedes 1 because 2024 is later than
    // 2023.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(CoDbListsTest, DailyWorkQueriesAreCachedUntilTheFileChanges)
{
    const QString create = QStringLiteral(
        "CREATE TABLE tNichiSagyou (cBugaCd TEXT, cSymd TEXT, cEymd TEXT, vJyoken TEXT, "
        "dSagyouRyou REAL, cNymd TEXT, cYymd TEXT)");
    const QString file = MakeFile(
        QStringLiteral("SekouNichi.mdb"),
        {create,
         QStringLiteral("INSERT INTO tNichiSagyou VALUES ('B1', '20200401', '20991231', "
                        "'土質=\"砂\"', 120, '', '')"),
         QStringLiteral("INSERT INTO tNichiSagyou VALUES ('B1', '20200401', '20991231', NULL, "
                        "80, '', '')"),
         QStringLiteral("INSERT INTO tNichiSagyou VALUES ('B1', '20300401', '20991231', NULL, "
                        "70, '', '')"),
         QStringLiteral("INSERT INTO tNichiSagyou VALUES ('B2', '20200401', '20991231', NULL, "
                        "60, '', '')")});
    TMDbCacheList cache;
    // A file the cache has not seen counts as changed; asking again without a change gives false.
    EXPECT_TRUE(cache.CheckFile(file));
    EXPECT_FALSE(cache.CheckFile(file));
    {
        TMdbDb db;
        mdb.OpenDatabaseReadOnly(file, QString(), db);
        const TtNSList &rows = StandardDailyWork(cache, mdb, *db, QStringLiteral("B1"),
                                                 ToMasterYmd(QStringLiteral("20240401")));
        // Of the four rows, one starts only in 2030 and one belongs to B2. The other two come back
        // in a different order from the one they were inserted in.
        ASSERT_EQ(rows.Count(), 2);
        EXPECT_TRUE(rows.GetItem(0)->vJyoken.isEmpty()) << "the row without a condition first";
        EXPECT_EQ(rows.GetItem(0)->dSagyouRyou, 80);
        EXPECT_EQ(rows.GetItem(1)->vJyoken, QStringLiteral("土質=\"砂\""));
    }
    // Another file in its place: the next query reads it.
    QFile::remove(file);
    MakeFile(QStringLiteral("SekouNichi.mdb"),
             {create, QStringLiteral("INSERT INTO tNichiSagyou VALUES ('B1', '20200401', "
                                     "'20991231', NULL, 95, '', '')")});
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Both files may be written within the same moment, so the new one is dated a minute ahead to
    // make the change certain to show. Qt needs the file open to set its time.
    touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                        QFileDevice::FileModificationTime);
    touched.close();
    TMdbDb db;
    mdb.OpenDatabaseReadOnly(file, QString(), db);
    // The connection already points at the new file with its single row, yet two rows come back: a
    // query alone does not look for a change.
    EXPECT_EQ(StandardDailyWork(cache, mdb, *db, QStringLiteral("B1"), QStringLiteral("20240401"))
                  .Count(),
              2)
        << "still the cached rows";
    // This call notices the new file, and only after it does the same query read the database
    // again.
    EXPECT_TRUE(cache.CheckFile(file));
    const TtNSList &fresh =
        StandardDailyWork(cache, mdb, *db, QStringLiteral("B1"), QStringLiteral("20240401"));
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.GetItem(0)->dSagyouRyou, 95);
}

TEST_F(CoDbListsTest, TheStandardDaysReadTheDailyWorkOfTheFileWhenItExists)
{
    TMDbCacheList cache;
    // A missing file means no rows here, not an exception, so a caller needs no check of its own.
    EXPECT_TRUE(TSekouNichiLookup(dir.filePath(QStringLiteral("none.mdb")), cache)
                    .Rows(QStringLiteral("B1"), QStringLiteral("20240401"))
                    .empty());
    const QString file =
        MakeFile(QStringLiteral("SekouNichi.mdb"),
                 {QStringLiteral("CREATE TABLE tNichiSagyou (cBugaCd TEXT, cSymd TEXT, cEymd TEXT, "
                                 "vJyoken TEXT, dSagyouRyou REAL, cNymd TEXT, cYymd TEXT)"),
                  QStringLiteral("INSERT INTO tNichiSagyou VALUES ('B1', '20200401', '20991231', "
                                 "'J01=1', 120, '', '')")});
    TSekouNichiLookup lookup(file, cache);
    const std::vector<TNichiSagyouRow> rows =
        lookup.Rows(QStringLiteral("B1"), QStringLiteral("20240401"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Condition, QStringLiteral("J01=1"));
    EXPECT_EQ(double(rows[0].DailyAmount), 120);
}

TEST_F(CoDbListsTest, DateTexts)
{
    // Empty and unreadable texts both fall back to the fixed day, while a readable date is padded:
    // 2023/12/5 becomes 20231205.
    EXPECT_EQ(TodayText(QString()), QStringLiteral("20240401"));
    EXPECT_EQ(TodayText(QStringLiteral("2023/12/5")), QStringLiteral("20231205"));
    EXPECT_EQ(TodayText(QStringLiteral("何か")), QStringLiteral("20240401"));
    EXPECT_EQ(MonthOfDateText(QStringLiteral("2023/12/05")), 12);
    // 0 stands for no month, for an empty text as well as for one that is not a date.
    EXPECT_EQ(MonthOfDateText(QStringLiteral("")), 0);
    EXPECT_EQ(MonthOfDateText(QStringLiteral("まだ")), 0);
    EXPECT_EQ(DayCountText(QStringLiteral("12")), QStringLiteral("12日"));
    EXPECT_TRUE(DayCountText(QString()).isEmpty());
}

} // namespace
