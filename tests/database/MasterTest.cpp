/*
 * Checks the master data layer against the sample masters in a test database: loading and caching
 * the tree master, finding the node for a code, filling lists, the standards and names caches, and
 * the date that decides which master rows a design sees. The fixture reloads the samples and
 * empties the process-wide caches around each test, since a cached answer would hide what the
 * database holds. Several tests use that on purpose: they delete a table and ask again, so that
 * only the cache can answer. Design records are filled into a memory buffer, and a fixed clock
 * stands in for today.
 */
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/DbTblTool.h"
#include "database/MasterCaches.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "database/ObjectTables.h"
#include "database/RowBuffers.h"
#include "database/SampleMasters.h"
#include "database/TreeMaster.h"
#include "foundation/Clock.h"
#include "foundation/XMLTag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

const QString kNational = QStringLiteral("99999");

class MasterTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_GT(LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        // The caches are shared by all tests, so they are emptied here and again in TearDown;
        // otherwise rows from a previous database would be served.
        TreeMasterCache().Clear();
        ClearMasterCaches();
    }
    void TearDown() override
    {
        TreeMasterCache().Clear();
        ClearMasterCaches();
        DbTest::TearDown();
    }

    // Loads with system 1 and the national set, which leaves the date and the category as the
    // variables. Returns the number of rows.
    int Load(TMstLstTRM &list, const QString &date, qint16 category, bool byCategory,
             TMasterNodeView *nodes = nullptr)
    {
        return LoadTreeMaster(Db(), nullptr, nodes, &list, date, kNational, 1, category,
                              byCategory);
    }

    // Rows as "sequence/start date". The sequence alone is not enough, because successive versions
    // share it: 50 exists from 20230401 and again from 20250401.
    static QStringList Rows(const TMstLstTRM &list)
    {
        QStringList rows;
        for (int i = 0; i < list.Count(); ++i)
            rows << QStringLiteral("%1/%2")
                        .arg(list.GetItem(i)->Int(trmSEQUENCENO))
                        .arg(list.GetItem(i)->Str(trmSTARTYMD));
        return rows;
    }

    void DropTable(const QString &name)
    {
        TMasterTbl t(&Db(), *MasterTableDef(QStringLiteral("M_BUGAT")));
        // "M_BUGAT" has seven characters, so what follows is the suffix: "M_BUGAT20240" gives
        // "20240", and the bare name gives an empty one.
        DeclareMBT(t, name.mid(7));
        // A table that is not in the database is passed over, so dropping it twice does no harm.
        if (t.IndexInDatabase() >= 0)
            t.DeleteTable();
    }
};

// ---------------------------------------------------------------- tree master: dates and cache

TEST_P(MasterTest, LoadTreeMasterTakesExactlyTheRowsValidOnTheDate)
{
    struct Case
    {
        const char *date;
        QStringList present;
        QStringList absent;
    };
    // Item 130 is valid on a single day: in on 20240601, out the day before and the day after.
    // Item 140 ends on 20240531. Item 50 changes versions on 20250401, and only one of the two may
    // appear.
    const Case cases[] = {
        // A row valid from and to the date itself is in; one that ended the day before is out.
        {"20240601",
         {"50/20230401", "130/20240601", "120/19000101"},
         {"140/20200401", "50/20250401"}},
        {"20240531", {"140/20200401", "50/20230401"}, {"130/20240601"}},
        {"20240602", {"50/20230401"}, {"130/20240601", "140/20200401"}},
        {"20250401", {"50/20250401"}, {"50/20230401", "130/20240601"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        TMstLstTRM list;
        const int n = Load(list, QString::fromLatin1(c.date), 1, true);
        const QStringList rows = Rows(list);
        EXPECT_EQ(n, rows.size());
        for (const QString &r : c.present)
            EXPECT_TRUE(rows.contains(r)) << r.toStdString();
        for (const QString &r : c.absent)
            EXPECT_FALSE(rows.contains(r)) << r.toStdString();
        // Primary-key order, one category only.
        for (int i = 1; i < list.Count(); ++i)
            EXPECT_LE(list.GetItem(i - 1)->Int(trmSEQUENCENO), list.GetItem(i)->Int(trmSEQUENCENO));
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.GetItem(i)->Int(trmGYOMUKUBN), 1);
    }
}

TEST_P(MasterTest, NodeViewFollowsListOrderAndLevels)
{
    TMstLstTRM list;
    TMemNodeView view;
    Load(list, QStringLiteral("20240601"), 1, true, &view);
    TMasterNode *top = view.FindFirst();
    ASSERT_TRUE(top);
    EXPECT_EQ(view.Caption(top), QStringLiteral("一般土木"));
    // Loaded by category, the view has one top node; the roots of other categories must not stand
    // beside it.
    EXPECT_EQ(view.GetNextSibling(top), nullptr);
    // Captions of the first branch down to the material, and the two work categories.
    QStringList chain;
    // Follows the first child at each level until there is none, which leads from the category
    // down to a material.
    for (TMasterNode *n = top; n; n = view.GetFirstChild(n))
        chain << view.Caption(n);
    EXPECT_EQ(chain, (QStringList{"一般土木", "道路改良", "道路土工", "掘削工", "掘削(土砂)",
                                  "再生クラッシャラン"}));
    TMasterNode *road = view.GetFirstChild(top);
    EXPECT_EQ(view.Caption(view.GetNextSibling(road)), QStringLiteral("河川改修"));
    int count = 0;
    // FindNext walks the whole view, so the equal count at the end proves that each list row
    // became one node.
    for (TMasterNode *n = view.FindFirst(); n; n = view.FindNext(n)) {
        ++count;
        ASSERT_TRUE(view.Item(n));
        EXPECT_EQ(view.Item(n)->Str(trmMSYONAME), view.Caption(n));
    }
    EXPECT_EQ(count, list.Count());
}

TEST_P(MasterTest, CacheReadsTheDatabaseOnceForEveryCategoryOfOneKey)
{
    // The counter runs on through the whole process, so the test looks at its increase and not its
    // value.
    const int before = TreeMasterDatabaseReads();
    TMstLstTRM first, second, all;
    const int n1 = Load(first, QStringLiteral("20240601"), 1, true);
    // The category is not part of the cache key: rows of all categories are read once and picked
    // out per call.
    const int n2 = Load(second, QStringLiteral("20240601"), 2, true);
    const int nAll = Load(all, QStringLiteral("20240601"), 0, false);
    EXPECT_EQ(TreeMasterDatabaseReads() - before, 1);
    EXPECT_EQ(n2, 5);
    // The two extra rows belong to neither category 1 nor category 2 and appear only when the
    // category is ignored.
    EXPECT_EQ(nAll, n1 + n2 + 2);
    // Copies: the caller's list may change without touching the cache.
    first.Clear();
    TMstLstTRM again;
    EXPECT_EQ(Load(again, QStringLiteral("20240601"), 1, true), n1);
    EXPECT_EQ(TreeMasterDatabaseReads() - before, 1);
    // A null list neither reads nor caches.
    EXPECT_EQ(LoadTreeMaster(Db(), nullptr, nullptr, nullptr, QStringLiteral("20200101"), kNational,
                             1, 1, true),
              0);
    EXPECT_EQ(TreeMasterDatabaseReads() - before, 1);
    // The call without a list must not leave an entry for its date either, or a later load would
    // find an empty answer.
    EXPECT_EQ(TreeMasterCache().Find(false, 0, QStringLiteral("20200101"), kNational, 1), nullptr);
}

TEST_P(MasterTest, SixthKeyEvictsTheLeastRecentlyUsed)
{
    const QStringList dates{"20240401", "20240501", "20240601", "20240701", "20240801", "20240901"};
    TMstLstTRM list;
    const int start = TreeMasterDatabaseReads();
    for (int i = 0; i < 5; ++i)
        Load(list, dates[i], 0, false);
    Load(list, dates[0], 0, false); // used again: now the most recent
    EXPECT_EQ(TreeMasterDatabaseReads() - start, 5);
    // The sixth key reads the database and pushes out dates[1]. dates[0] was loaded first but used
    // again since, so it stays: its next load leaves the count at 6, while dates[1] needs a
    // seventh read.
    Load(list, dates[5], 0, false);
    EXPECT_EQ(TreeMasterCache().Count(), TTrmCacheList::kMaxEntries);
    EXPECT_EQ(TreeMasterDatabaseReads() - start, 6);
    Load(list, dates[0], 0, false);
    EXPECT_EQ(TreeMasterDatabaseReads() - start, 6);
    Load(list, dates[1], 0, false); // the one evicted
    EXPECT_EQ(TreeMasterDatabaseReads() - start, 7);
}

// ---------------------------------------------------------------- master node of a design node

TEST_P(MasterTest, FindTreeMasterNodeResolvesCodesByPathAndCategory)
{
    TMstLstTRM list;
    TMemNodeView view;
    Load(list, QStringLiteral("20240601"), 0, false, &view);
    // The look-up by code expects a sorted list, so this comes after the load and before the first
    // search.
    list.Sort();
    struct Case
    {
        const char *code;
        int category;
        const char *path; // nullptr: no calculation document
        int sequence;     // of the node found; 0: none
    };
    // The stored path is compared first as a whole and then with leading codes skipped. For
    // "BX,C2100,D1110,E1111" the part from C2100 on matches item 180. When only the last code is
    // left, levels 3 and 4 fall back to the category, but a level 5 material finds nothing.
    const Case cases[] = {
        {"A1000", 1, nullptr, 10},
        {"E1111", 1, "B1000,C1100,D1110,E1111", 50},
        {"E1111", 1, "B2000,C2100,D1110,E1111", 180},
        {"E1111", 1, "BX,C2100,D1110,E1111", 180}, // first level differs: skip 1
        {"E1111", 1, "BX,CX,D1110,E1111", 50},     // skip 2: first occurrence
        {"E1111", 1, "BX,CX,DX,E1111", 50},        // level 4 falls back to the category
        {"M1001", 1, "B1000,C1100,D1110,E1111,M1001", 51},
        {"M1001", 1, "BX,CX,DX,EX,M1001", 0},    // level 5 without a path match: none
        {"D1110", 2, "BX,CX,D1110", 1030},       // level 3 falls back to the category
        {"D1110", 1, "B3000,C3100,D1110", 1030}, // category taken from the path's top code
        {"D1110", 2, nullptr, 1030},
        {"D1110", 1, nullptr, 40},
        {"B2000", 1, nullptr, 150},
        {"NOCODE", 1, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + (c.path ? c.path : "-"));
        TXMLTag doc;
        // The path sits in "%trdna" inside the "%blcalc" block, the same place where copied design
        // nodes carry theirs.
        if (c.path) {
            TXMLNode *root = doc.ForceRoot();
            doc.WriteString(doc.ForceNode(root, {QStringLiteral("%blcalc")}),
                            QString::fromLatin1(c.path), QStringLiteral("%trdna"));
        }
        TMasterNode *n = FindTreeMasterNode(view, list, QString::fromLatin1(c.code),
                                            qint16(c.category), c.path ? &doc : nullptr);
        if (c.sequence == 0) {
            EXPECT_EQ(n, nullptr);
        } else {
            ASSERT_TRUE(n);
            EXPECT_EQ(view.Item(n)->Int(trmSEQUENCENO), c.sequence);
        }
    }
}

// ---------------------------------------------------------------- query-built look-ups

TEST_P(MasterTest, QueryTreeMasterBindsItsKeys)
{
    TMstLstTRM list;
    TMemNodeView view;
    // The last argument limits the depth: 0 returns only the roots, as the last query below shows,
    // and 2 gives six rows here.
    EXPECT_EQ(QueryTreeMaster(Db(), &view, list, 1, 1, kNational, QStringLiteral("20240601"), 2),
              6);
    int nodes = 0;
    for (TMasterNode *n = view.FindFirst(); n; n = view.FindNext(n))
        ++nodes;
    EXPECT_EQ(nodes, 6);
    // Keys from an imported file are values, never SQL.
    EXPECT_EQ(QueryTreeMaster(Db(), nullptr, list, -1, -1, QStringLiteral("99999') Or ('1'='1"),
                              QString(), 9),
              0);
    // The three categories' roots of the national set and of ヴェスラ府's.
    EXPECT_EQ(QueryTreeMaster(Db(), nullptr, list, -1, -1, QString(), QString(), 0), 6);
}

TEST_P(MasterTest, RegionAndCostListsAreValidAtTheDate)
{
    QStringList t1, t2, t3;
    FillKenLists(Db(), &t1, &t2, &t3, QStringLiteral("20240601"));
    EXPECT_EQ(t1, (QStringList{"13：東京都", "14：神奈川県", "27：大阪府"}));
    EXPECT_EQ(t2, (QStringList{"1300", "1400", "2700"}));
    // Without a date no row is valid. The lists still hold the three regions from before, so this
    // also shows that they are emptied first; the third list may be null.
    FillKenLists(Db(), &t1, &t2, nullptr, QString());
    EXPECT_TRUE(t1.isEmpty() && t2.isEmpty());

    // Takes only the districts of region 13, whose codes begin with the region's.
    FillChikuLists(Db(), &t1, &t2, QStringLiteral("13"), QStringLiteral("20240601"));
    EXPECT_EQ(t1, (QStringList{"1301：東京23区", "1302：多摩地区"}));

    TDesignMasterKey design{QStringLiteral("20240601"), 1, kNational, 1, false};
    FillKousyuLists(Db(), design, &t1, &t2, &t3);
    EXPECT_EQ(t2, (QStringList{"0101", "0102"}));
    FillYougoLists(Db(), design, &t1, &t2, &t3, 0);
    EXPECT_EQ(t1, (QStringList{"運搬費", "準備費"}));
    Extended k = 0;
    // The factor needs both codes to match: 0101 with 1201 has one, 0102 with the same area has
    // none and is reported by false.
    EXPECT_TRUE(GetDaitoshiKeisu(Db(), design, QStringLiteral("0101"), QStringLiteral("1201"), k));
    EXPECT_NEAR(double(k), 1.02, 1e-12);
    EXPECT_FALSE(GetDaitoshiKeisu(Db(), design, QStringLiteral("0102"), QStringLiteral("1201"), k));

    TUnitNameCache cache;
    QStringList units;
    FillTaniList(Db(), cache, units, 1, kNational);
    units.sort();
    EXPECT_EQ(units, (QStringList{"m2", "m3", "式"}));
    // The same key is answered from the cache.
    TMasterTbl tree(&Db(), TableDefTRM());
    // With the tree table gone a new query could not succeed, so three units afterwards can only
    // come from the cache.
    tree.DeleteTable();
    FillTaniList(Db(), cache, units, 1, kNational);
    EXPECT_EQ(units.size(), 3);
    TUnitNameCache materials;
    FillZairTaniList(Db(), materials, units, 1, kNational);
    EXPECT_TRUE(units.contains(QStringLiteral("t")));
}

// The new names hold from 20170401 on, with the day before still giving the old ones. A design
// with the track flag keeps the old name for item 10 even in 2024 and has no name for overhead 3,
// and category 2 changes the name of overhead 0.
TEST_P(MasterTest, CostNameTablesSwitchOnTheFirstOfApril2017)
{
    struct Case
    {
        const char *date;
        bool track;
        int category;
        QString overhead3, kasetu10, overhead0;
    };
    const Case cases[] = {
        {"20170331", false, 1, "イメージアップ経費", "イメージアップ経費", "共通仮設費"},
        {"20170401", false, 1, "現場環境改善費", "現場環境改善費", "共通仮設費"},
        {"20240601", true, 1, "", "イメージアップ経費", "共通仮設費"},
        {"20240601", true, 2, "", "イメージアップ経費", "一般共通費"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        const TDesignMasterKey d{QString::fromLatin1(c.date), 1, kNational, qint16(c.category),
                                 c.track};
        EXPECT_EQ(GetSyokeihiName(3, d), c.overhead3);
        EXPECT_EQ(GetSyokeihiName(0, d), c.overhead0);
        EXPECT_EQ(GetKasetuItemName(10, d), c.kasetu10);
    }
    const TDesignMasterKey d{QStringLiteral("20240601"), 1, kNational, 1, false};
    // The two numbers after the item choose the variant of one name: 1 and 0 the rate part, 0 and
    // 1 the itemised part, 0 and 2 the plain name.
    EXPECT_EQ(GetSyokeihiNameEx(1, 1, 0, d), QStringLiteral("現場管理費(率計上)"));
    EXPECT_EQ(GetSyokeihiNameEx(1, 0, 1, d), QStringLiteral("現場管理費積上げ分"));
    EXPECT_EQ(GetSyokeihiNameEx(1, 0, 2, d), QStringLiteral("現場管理費"));
    EXPECT_EQ(GetCostLevelNameEx(3, false), QStringLiteral("（直接工事費）"));
    EXPECT_EQ(GetCostLevelNameEx(9, true), QStringLiteral("工事費計"));
}

// ---------------------------------------------------------------- productivity standards

TEST(MasterSuffix, DetailTablesAreChosenByFiscalYearFromApril)
{
    struct Case
    {
        const char *code, *cls, *date, *suffix;
    };
    const Case cases[] = {
        {"BA1", "1", "20240331", "20230"},  {"BA1", "1", "20240401", "20240"},
        {"BA1", "1", "2024 4*1", "20240"},  {"BA1", "1", "", "00000"},
        {"wk12", "6", "20240401", "20241"}, {"DGS5", "6", "20240401", "20242"},
        {"D912", "6", "20240401", "20242"}, {"X1", "6", "20240401", "20240"},
        {"WK12", "1", "20240401", "20240"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DetailTableSuffix(QString::fromLatin1(c.code), QString::fromLatin1(c.cls),
                                    QString::fromLatin1(c.date)),
                  QString::fromLatin1(c.suffix))
            << c.code << " " << c.date;
    // Half-width and full-width spaces are trimmed before the comparison. Only the word for "none"
    // becomes empty, other text is kept without its spaces.
    EXPECT_EQ(NoneToEmpty(QStringLiteral(" 無　")), QString());
    EXPECT_EQ(NoneToEmpty(QStringLiteral(" 有 ")), QStringLiteral("有"));
}

TEST_P(MasterTest, SuffixTableNamesAreCheckedAndCarryTheSuffix)
{
    TTblMBJ table(&Db());
    EXPECT_EQ(table.TableName().section(QLatin1Char('.'), -1), QStringLiteral("M_BUGAJ"));
    DeclareMBJ(table, QStringLiteral("20240"));
    EXPECT_EQ(table.TableName().section(QLatin1Char('.'), -1), QStringLiteral("M_BUGAJ20240"));
    // The index takes the suffix as well, so the tables of different years do not share an index
    // name.
    EXPECT_EQ(table.Indexes().at(0).Name, QStringLiteral("MBJIDX_PRIMARYKEY20240"));
    // The suffix becomes part of a table name and cannot be bound as a value, so it is checked
    // before anything changes: after the exception the table still has its former name.
    EXPECT_THROW(DeclareMBJ(table, QStringLiteral("2024;DROP TABLE M_BUGAK")), EDatabaseError);
    EXPECT_EQ(table.TableName().section(QLatin1Char('.'), -1), QStringLiteral("M_BUGAJ20240"));
    TDbTblTool tool(&Db());
    EXPECT_THROW(tool.GetTable<TTblMZT>(QStringLiteral("x y"), false), EDatabaseError);
}

TEST_P(MasterTest, StandardsCacheReadsDetailsOnceAndKeepsNoDataAnswers)
{
    TDbTblTool tool(&Db());
    // The statement is the same for each code and only the bound value differs. The cache must
    // therefore count the parameter as part of its key, or all three standards would share one
    // record.
    auto query = [&](const char *code) {
        TMyQry *q = tool.GetQuery();
        q->GetSQL() = QStringList{QStringLiteral("SELECT * FROM M_BUGAKANRI"),
                                  QStringLiteral("WHERE BUGAKARICODE = :ACODE")};
        q->ParamByName(QStringLiteral("ACODE")).SetAsString(QString::fromLatin1(code));
        return q;
    };
    TLstMBA &cache = MBADetailCache();
    TRecMBA *a = cache.FetchWithDetails(*query("BA0001"), tool);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->NoData, 0);
    EXPECT_TRUE(a->DetailsLoaded);
    EXPECT_EQ(a->Conditions.Count(), 2);
    EXPECT_EQ(a->Components.Count(), 2);
    EXPECT_EQ(a->Constants.Count(), 1);
    EXPECT_EQ(a->Children.Count(), 0);
    // No table for fiscal 2023: the bare table is read.
    TRecMBA *b = cache.FetchWithDetails(*query("BA0002"), tool);
    EXPECT_EQ(b->Components.Count(), 1);
    // A code without rows also gets a record, marked by NoData. It is cached like the others,
    // which makes the count 3 and spares the database a repeated search.
    TRecMBA *none = cache.FetchWithDetails(*query("NOSUCH"), tool);
    EXPECT_EQ(none->NoData, 1);
    EXPECT_EQ(cache.Count(), 3);
    // Strictly ascending keys prove both the sort order and that no key is stored twice.
    for (int i = 1; i < cache.Count(); ++i)
        EXPECT_LT(cache.GetItem(i - 1)->Key, cache.GetItem(i)->Key);

    // Answered from the cache: the database is not asked again.
    TMasterTbl heads(&Db(), TableDefMBA());
    // From here on a query for the heads must fail, so getting the same pointers back shows that
    // neither the hit nor the no-data answer went to the database.
    heads.DeleteTable();
    EXPECT_EQ(cache.FetchWithDetails(*query("BA0001"), tool), a);
    EXPECT_EQ(cache.FetchWithDetails(*query("NOSUCH"), tool), none);
    ClearMasterCaches();
    EXPECT_EQ(cache.Count(), 0);
    // With the cache empty the missing table is noticed, and the failed fetch must leave no record
    // behind.
    EXPECT_THROW(cache.FetchWithDetails(*query("BA0001"), tool), EDatabaseError);
    EXPECT_EQ(cache.Count(), 0);
}

// Details are read in several steps, and a record may enter the cache only when all of them have
// succeeded. Otherwise the next fetch would return a standard that lacks its constants and looks
// complete.
TEST_P(MasterTest, StandardWhoseDetailsFailHalfWayIsNotCached)
{
    TDbTblTool tool(&Db());
    TMyQry *q = tool.GetQuery();
    q->GetSQL() =
        QStringList{QStringLiteral("SELECT * FROM M_BUGAKANRI WHERE BUGAKARICODE = :ACODE")};
    q->ParamByName(QStringLiteral("ACODE")).SetAsString(QStringLiteral("BA0001"));
    // The constants table of the year and the bare one are gone: conditions and components
    // read, constants fail.
    DropTable(QStringLiteral("M_BUGAT20240"));
    // Both have to go, because the reader falls back to the bare table when the one for the year
    // does not exist.
    DropTable(QStringLiteral("M_BUGAT"));
    TLstMBA &cache = MBADetailCache();
    EXPECT_THROW(cache.FetchWithDetails(*q, tool), EDatabaseError);
    EXPECT_EQ(cache.Count(), 0);
    // Once the table is back, the standard is read completely.
    TTblMBT constants(&Db());
    // Creates the bare table without rows. The second fetch therefore succeeds through the
    // fallback, with both conditions and no constants.
    constants.CreateTable();
    TRecMBA *a = cache.FetchWithDetails(*q, tool);
    EXPECT_TRUE(a->DetailsLoaded);
    EXPECT_EQ(a->Conditions.Count(), 2);
    EXPECT_EQ(a->Constants.Count(), 0);
}

TEST_P(MasterTest, NamesCacheAnswersRepeatedQueries)
{
    TDbTblTool tool(&Db());
    TMyQry *q = tool.GetQuery();
    q->GetSQL() = QStringList{QStringLiteral("SELECT * FROM M_MEISYO WHERE CCD = :ACCD")};
    TLstMME &cache = MMECache();
    q->ParamByName(QStringLiteral("ACCD")).SetAsString(QStringLiteral("R001"));
    TRecMME *r = cache.Fetch(*q);
    EXPECT_EQ(r->Str(8), QStringLiteral("普通作業員"));
    q->ParamByName(QStringLiteral("ACCD")).SetAsString(QStringLiteral("Z1001"));
    TRecMME *z = cache.Fetch(*q);
    EXPECT_NE(r, z);
    EXPECT_EQ(z->Str(9), QStringLiteral("18-8-40 BB"));
    q->ParamByName(QStringLiteral("ACCD")).SetAsString(QStringLiteral("R001"));
    // The record has to be the same object as before, although another key was added in between.
    // Only two keys exist, so the count stays at 2.
    EXPECT_EQ(cache.Fetch(*q), r);
    EXPECT_EQ(cache.Count(), 2);
}

// ---------------------------------------------------------------- lists and buffers

TEST(MasterLists, YearEditionsSortAndAnswerDates)
{
    TLstMAS_NSD list;
    // An empty text is accepted and gives an empty list.
    list.LoadXML(QString());
    EXPECT_EQ(list.Count(), 0);
    list.LoadXML(QStringLiteral(
        "<ROOT><CONV_TABLE><JICHITAI_CODE>13000</JICHITAI_CODE></CONV_TABLE>"
        "<CONV_TABLE><JICHITAI_CODE>99999</JICHITAI_CODE>"
        "<CONV_DATA><NENDHAN>R07</NENDHAN><TEKIYOUYMD>20250401</TEKIYOUYMD></CONV_DATA>"
        "<CONV_DATA><NENDHAN>R05</NENDHAN><TEKIYOUYMD>20230401</TEKIYOUYMD></CONV_DATA>"
        "<CONV_DATA><NENDHAN>R06</NENDHAN><TEKIYOUYMD>20240401</TEKIYOUYMD></CONV_DATA></"
        "CONV_TABLE></ROOT>"));
    // The municipality 13000 has no edition and adds no entry. The other three stand in the text
    // as R07, R05, R06 and are sorted by their start date.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Nendhan, QStringLiteral("R05"));
    EXPECT_EQ(list.GetItem(2)->Nendhan, QStringLiteral("R07"));
    EXPECT_EQ(list.IndexOfNendo(QStringLiteral("99999"), QStringLiteral("R06")), 1);
    EXPECT_EQ(list.IndexOfNendo(QStringLiteral("13000"), QStringLiteral("R06")), -1);
    // Gives the first edition that starts after the date, not the one in force: 20240601 is
    // followed by R07 from 20250401, index 2. With no later edition the last one is taken, and an
    // unknown municipality gives -1.
    EXPECT_EQ(list.IndexOfDate(QStringLiteral("99999"), QStringLiteral("20240601")), 2);
    EXPECT_EQ(list.IndexOfDate(QStringLiteral("99999"), QStringLiteral("20300101")), 2);
    EXPECT_EQ(list.IndexOfDate(QStringLiteral("99999"), QStringLiteral("20000101")), 0);
    EXPECT_EQ(list.IndexOfDate(QStringLiteral("13000"), QStringLiteral("20240601")), -1);
}

TEST_P(MasterTest, ApplyDateOfAYearEditionComesFromTheAssistanceMaster)
{
    TDbTblTool tool(&Db());
    EXPECT_EQ(NendoStartYmd(tool, 1, kNational, QStringLiteral("R06")), QStringLiteral("20240401"));
    // The answer is empty both for an edition the record does not hold and, below, for a system
    // without a record.
    EXPECT_EQ(NendoStartYmd(tool, 1, kNational, QStringLiteral("R09")), QString());
    EXPECT_EQ(NendoStartYmd(tool, 2, kNational, QStringLiteral("R06")), QString());
}

TEST_P(MasterTest, YearEditionOfADateComesFromTheAssistanceMaster)
{
    TDbTblTool tool(&Db());
    struct Case
    {
        qint16 system;
        const char *municipality, *ymd, *edition;
    };
    // The same choice as IndexOfDate, but answered with the edition's name, and with an empty text
    // where there is nothing to choose from. 20240101 lies before the start of R06 on 20240401 and
    // so gives R06.
    const Case cases[] = {
        {1, "99999", "20240101", "R06"}, // the first edition dated after the day
        {1, "99999", "20240601", "R07"},
        {1, "99999", "20300101", "R07"}, // none later: the last one
        {1, "13000", "20240601", ""},    // no editions of the municipality
        {2, "99999", "20240601", ""},    // no assistance record of the system
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ymd);
        EXPECT_EQ(NendoOfYmd(tool, c.system, QString::fromLatin1(c.municipality),
                             QString::fromLatin1(c.ymd)),
                  QString::fromLatin1(c.edition));
    }
}

// ---------------------------------------------------------------- a design's master date

// An attribute record of a design.
struct Attributes
{
    const char *bugak, *plan, *nendo;
    qint16 system = 1;
    qint16 category = 1;
    // Clears the buffer first, so one buffer can serve all cases of a test without values left
    // over from the last.
    void FillInto(TMemATW &mem) const
    {
        mem.Clear();
        mem.AddRow();
        mem.SetString(mem.IndexOfField(QStringLiteral("KOJIBUGAKYMD")), QString::fromLatin1(bugak));
        mem.SetString(mem.IndexOfField(QStringLiteral("KOJIPLANYMD")), QString::fromLatin1(plan));
        mem.SetString(mem.IndexOfField(QStringLiteral("NENDOHAN")), QString::fromLatin1(nendo));
        mem.SetSmallint(mem.IndexOfField(QStringLiteral("SYSTEMKUBN")), system);
        mem.SetSmallint(mem.IndexOfField(QStringLiteral("GYOMUKUBN")), category);
        mem.SetString(mem.IndexOfField(QStringLiteral("JICHITAICODE")), kNational);
    }
};

// Replaces the global clock for the lifetime of the object. The destructor puts the default back
// even when a failed ASSERT leaves the test early, so other tests do not inherit the date.
struct FixedToday
{
    explicit FixedToday(QDate d)
    {
        SetClock([d] { return QDateTime(d, QTime(9, 0)); });
    }
    ~FixedToday() { SetClock({}); }
};

TEST_P(MasterTest, MasterDateIsTheFirstDateTheDesignGives)
{
    FixedToday today(QDate(2026, 12, 16));
    struct Case
    {
        Attributes attr;
        const char *ymd, *masterYmd;
        TBugakFrom from;
    };
    // The sources are tried in order: the unit price date, the plan date, the start of the year
    // edition, then today. A text of blanks counts as empty. The master date differs from the
    // plain one in the January and March rows, where a blank replaces the month's leading zero:
    // 20240115 becomes "2024 115".
    const Case cases[] = {
        {{"2024/6/1", "20230101", "R07"}, "20240601", "20240601", TBugakFrom::BugakYmd},
        {{"", "2024/1/15", "R07"}, "20240115", "2024 115", TBugakFrom::PlanYmd},
        {{"  ", "", "R07"}, "20250401", "20250401", TBugakFrom::Nendo}, // from the year edition
        // an edition the master lacks: today, and said so
        {{"", "", "R09"}, "20261216", "20261216", TBugakFrom::NendoMissing},
        // no assistance record of the system
        {{"", "", "R06", 2}, "20261216", "20261216", TBugakFrom::NendoMissing},
        {{"", "", ""}, "20261216", "20261216", TBugakFrom::NoDate},
        {{"2024/03", "", ""},
         "20240301",
         "2024 301",
         TBugakFrom::BugakYmd}, // a year and month only
    };
    TDbTblTool tool(&Db());
    TMemATW mem;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.attr.bugak) + "|" + c.attr.plan + "|" + c.attr.nendo);
        c.attr.FillInto(mem);
        const TBugakYmd date = GetBugakYmd(tool, &mem);
        EXPECT_EQ(date.Ymd, QString::fromLatin1(c.ymd));
        EXPECT_EQ(date.From, c.from);
        EXPECT_EQ(GetBugakMasterYmd(tool, &mem).Ymd, QString::fromLatin1(c.masterYmd));
    }
    // Without a record there is no date to read, and today is used.
    EXPECT_EQ(GetBugakYmd(tool, nullptr).Ymd, QStringLiteral("20261216"));
    EXPECT_TRUE(GetBugakYmd(tool, nullptr).IsToday());
    Attributes{"20240601", "", ""}.FillInto(mem);
    EXPECT_EQ(ResolveBugakYmd(tool, &mem, QString()).Ymd, QStringLiteral("20240601"));
    // A date given by the caller goes before the record's own and is brought to eight digits.
    EXPECT_EQ(ResolveBugakYmd(tool, &mem, QStringLiteral("2025/2/3")).Ymd,
              QStringLiteral("20250203"));
    // With neither a record nor a date the answer stays empty here, while GetBugakYmd would give
    // today.
    EXPECT_EQ(ResolveBugakYmd(tool, nullptr, QString()).Ymd, QString());
}

TEST_P(MasterTest, TodayInPlaceOfAMissingEditionIsReportedToTheUser)
{
    FixedToday today(QDate(2026, 12, 16));
    TDbTblTool tool(&Db());
    TMemATW mem;
    struct Case
    {
        Attributes attr;
        bool warned;
    };
    const Case cases[] = {
        {{"", "", "R09"}, true},
        {{"", "", ""}, false}, // a design without dates is meant to use today's
        {{"", "", "R07"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attr.nendo);
        c.attr.FillInto(mem);
        // Made anew for each case, so the messages counted below belong to this case alone.
        zqtest::MessageScript messages;
        EXPECT_EQ(WarnNendoMissing(GetBugakYmd(tool, &mem)), c.warned);
        // Stops the test on a wrong count, because the first message is read next and might not
        // exist.
        ASSERT_EQ(messages->shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(messages->shown[0].kind, MsgKind::Warning);
            EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("2026/12/16")));
        }
    }
}

TEST_P(MasterTest, LoadTreeMasterForTakesTheDesignsKeysAndDate)
{
    TMemATW mem;
    struct Case
    {
        Attributes attr;
        bool byCategory;
        const char *date; // the same load by hand
    };
    // The first three cases reach their date by three ways: directly, through edition R07, which
    // starts on 20250401, and from the plan date. The last repeats the third without the category
    // filter.
    const Case cases[] = {
        {{"20240601", "", "", 1, 1}, true, "20240601"},
        {{"", "", "R07", 1, 1}, true, "20250401"},
        {{"", "20240531", "", 1, 2}, true, "20240531"},
        {{"", "20240531", "", 1, 2}, false, "20240531"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        c.attr.FillInto(mem);
        TMstLstTRM forDesign, byHand;
        TMemNodeView view;
        const int n = LoadTreeMasterFor(Db(), nullptr, &view, &forDesign, mem, c.byCategory);
        EXPECT_EQ(n, Load(byHand, QString::fromLatin1(c.date), c.attr.category, c.byCategory));
        EXPECT_GT(n, 0);
        EXPECT_EQ(Rows(forDesign), Rows(byHand));
        ASSERT_TRUE(view.FindFirst());
        // The view's nodes refer to the very records of the caller's list, so the list must live,
        // unchanged, as long as the view is used.
        EXPECT_EQ(view.Item(view.FindFirst()), forDesign.GetItem(0));
    }
}

// ---------------------------------------------------------------- materials and figures

TEST_P(MasterTest, MaterialRulesComeFromTheNewestRowValidAtTheDate)
{
    struct Case
    {
        const char *code, *date;
        bool found;
        const char *cnv, *rule;
    };
    // The rule of Z1001 changes on 20250401: the day before still gives the old texts. On 20230331
    // no row is valid yet. Z2001 shows the difference between a row with empty texts, which is
    // found, and no row at all.
    const Case cases[] = {
        {"Z1001", "20240601", true, "%unt=t\r\n%base=2", "%zmcal=1\r\n%zketa=2"},
        {"Z1001", "20250331", true, "%unt=t\r\n%base=2", "%zmcal=1\r\n%zketa=2"},
        {"Z1001", "20250401", true, "", "%zmcal=2\r\n%zketa=1"},
        {"Z1001", "20230331", false, "", ""},
        {"Z2001", "20240601", true, "", ""},
        {"NONE", "20240601", false, "", ""},
    };
    TTblZAM table(&Db());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.date);
        // Filled beforehand so that an empty result proves the function wrote to them.
        QString cnv = QStringLiteral("x"), rule = QStringLiteral("x");
        EXPECT_EQ(FindZairyoMarumeTexts(table, 1, kNational, QString::fromLatin1(c.code),
                                        QString::fromLatin1(c.date), cnv, rule),
                  c.found);
        if (c.found) {
            EXPECT_EQ(cnv, QString::fromLatin1(c.cnv));
            EXPECT_EQ(rule, QString::fromLatin1(c.rule));
        }
        // The table has to be closed after a hit and after a miss alike, since the next case uses
        // it again.
        EXPECT_FALSE(table.Active());
    }
}

TEST_P(MasterTest, SampleFigureLoadsWithItsStyle)
{
    TTblFGM table(&Db());
    table.Open();
    // Loading reads the current row, so the record has to be found first.
    ASSERT_TRUE(table.FindKey({1}));
    TObjectBytes figure;
    table.LoadFigure(figure);
    // Position 1 of the kinds table: a bitmap, measured from the picture itself.
    EXPECT_EQ(figure.GetContentKind(), 2);
    EXPECT_EQ(figure.PixelWidth(), 240);
    EXPECT_EQ(figure.PixelHeight(), 120);
    const TOLEInfo &info = figure.GetInfo();
    EXPECT_FALSE(info.NaturalChanged);
    EXPECT_EQ(double(info.Size[0]), 4.0);
    EXPECT_EQ(double(info.Size[1]), 2.0);
    EXPECT_FALSE(info.HoldAspect);
    EXPECT_TRUE(info.RefOriginal);
    EXPECT_FALSE(info.NeedsReset);

    // Another position and no style: an object, sized from itself, aspect kept.
    table.Edit();
    table.SetSmallint(fgmFIGRKUBN, 7);
    table.SetString(fgmFIGRFORM, QString());
    table.Post();
    table.LoadFigure(figure);
    EXPECT_EQ(figure.GetContentKind(), 1);
    EXPECT_TRUE(figure.GetInfo().NaturalChanged);
    EXPECT_TRUE(figure.GetInfo().HoldAspect);
}

TEST(MasterLists, RecordBuffersFindByCode)
{
    TMemMDH mdh;
    const char *rows[][2] = {
        {"0102", "1201"}, {"0101", "1201"}, {"0101", "1101"}, {"0102", "1101"}};
    for (auto &r : rows) {
        mdh.AddRow();
        mdh.SetString(3, QString::fromLatin1(r[0]));
        mdh.SetString(5, QString::fromLatin1(r[1]));
        // Stores the row's number at insertion, 1 to 4, which still identifies it after the sort.
        // The pair 0101 and 1201 was added second, hence the 2.0 below.
        mdh.SetFloat(7, mdh.Count());
    }
    mdh.SortByCode();
    const int i = mdh.FindCode(QStringLiteral("0101"), QStringLiteral("1201"));
    ASSERT_GE(i, 0);
    // FindCode only returns an index; the row must be made current before its fields can be read.
    mdh.SetRow(i);
    EXPECT_EQ(double(mdh.GetFloat(7)), 2.0);
    // A missing code gives a negative index, and the exact value is left open.
    EXPECT_LT(mdh.FindCode(QStringLiteral("0103"), QStringLiteral("1201")), 0);

    TMemMRN mrn;
    for (const char *c : {"1201", "1101", "1102"}) {
        mrn.AddRow();
        mrn.SetString(3, QString::fromLatin1(c));
    }
    mrn.SortByCode();
    // Sorted, the codes run 1101, 1102, 1201, so the one added last is found at index 1.
    EXPECT_EQ(mrn.FindCode(QStringLiteral("1102")), 1);
    TTblTNK tnk(nullptr);
    // The table has no database behind it, so it must work as a plain buffer before a value is
    // set.
    tnk.BufferOnly = true;
    tnk.SetTanka(10, 12.5L);
    // Price number 10 is stored in field 15, so the price number is not the field index.
    EXPECT_EQ(double(tnk.GetFloat(15)), 12.5);
}

TEST_P(MasterTest, MasterFilesWithUnknownColumnsAreRefused)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("PARAMMST.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two known columns and one unknown one. The load must stop with an error that names both the
    // file and the column, rather than pass over the column.
    f.write("PAMKUBN,PAMCODE,NOSUCHCOLUMN\n01,X,Y\n");
    f.close();
    try {
        LoadMasterFiles(Db(), dir.path());
        FAIL() << "no error";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PARAMMST.csv")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NOSUCHCOLUMN")));
    }
}

ZQ_DB_TEST_SUITE(MasterTest);

} // namespace
