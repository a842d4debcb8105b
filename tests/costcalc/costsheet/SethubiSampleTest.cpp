// The sample design on the cost build-up sheet: its rows, the quantities its general calculation
// sheet and its 代価表 give, computed by hand from the sample's tables.
#include "SampleWorkFixture.h"
#include "controls/VstNodes.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/unitprice/CalPMasterRefresh.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/VstDisp.h"

#include <QRegularExpression>

using namespace zq;
using namespace zq::costsheet;
using namespace Qt::StringLiterals;

namespace {

// The user's log-in and, once opened, the design tree and the cost build-up sheet on it.
struct TSampleCosts
{
    TDbZQ Db;
    TVstNodes Nodes;
    TVstDisp Disp{Nodes, Db};
    std::optional<TSethubiSheet> Sheet;
};

class SethubiSampleTest : public SampleWorkTest
{
protected:
    static void LogIn(TDbZQ &db)
    {
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
    }
    // The design tree and the public-works cost sheet as the program opens them, loaded.
    static void OpenCostSheet(TSampleCosts &costs)
    {
        ASSERT_TRUE(costs.Db.OpenDesignTree(costs.Disp, false));
        costs.Sheet.emplace(costs.Db, costs.Nodes, cmPublicWorks);
        costs.Sheet->LoadData();
    }
    // Every column of the work's 代価表 rows.
    static QStringList PriceSheetRows(TDbZQ &db)
    {
        TTblTLW table(&db);
        table.DeclareWork(db.WorkId());
        return zqtest::TableRows(db, table.TableName());
    }
    // Refreshes both 代価表 from the masters at the work's plan date and district and stores
    // them as a recalculation run does: the shipped rows stay as they are.
    void ExpectPriceSheetsAsComputed(TDbZQ &db)
    {
        // The two 代価表 and 掘削(軟岩)'s 単位数量計算書.
        const QStringList shipped = PriceSheetRows(db);
        ASSERT_EQ(shipped.size(), 9);
        // Each sheet's unit quantity is the one its answer gives: the sheet's own window works
        // it out again from the answer on any change, and the prices are per that quantity.
        {
            TTblTLW rows(&db);
            rows.DeclareWork(db.WorkId());
            rows.Open();
            int roots = 0;
            for (rows.First(); !rows.Eof(); rows.Next()) {
                rows.ReadRecord();
                if (rows.GetSmallint(tlwTANSLISTLEVEL) != 0 ||
                    rows.GetString(tlwTANSLISTKUBN) != u"CPD00"_s)
                    continue;
                ++roots;
                const QString memo = rows.GetString(tlwTANSLISTSANSIKI);
                const auto tag = [&memo](const char *name) {
                    const QRegularExpression re(u"^%"_s + QLatin1String(name) + u"=(.*)$"_s,
                                                QRegularExpression::MultilineOption);
                    return StrToFloatSafe(re.match(memo).captured(1).trimmed());
                };
                EXPECT_EQ(double(tag("ans")), double(tag("per"))) << rows.GetInteger(tlwSUMLISTNO);
            }
            rows.Close();
            EXPECT_EQ(roots, 2);
        }
        const std::optional<TWorkAttributes> work = ReadOpenWork(db);
        ASSERT_TRUE(work);
        EXPECT_EQ(work->PlanYmd, u"20240401"_s);
        TFSekoChikuItem area;
        {
            TDbTblTool tool(&db);
            tool.SetWorkNo(db.WorkId());
            TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
            ASSERT_TRUE(ReadAttributeRecord(*attributes));
            GetSekoChiku(&*attributes, area);
        }
        EXPECT_EQ(area.ChikuCode, u"1301"_s);
        for (const qint32 no : {7, 22}) {
            TLsObj sheet;
            sheet.LsNo = no;
            sheet.LsTyp = skPriceBreakdown;
            unitprice::TCalPWork calc(db, sheet);
            ASSERT_TRUE(calc.Open()) << no;
            unitprice::RefreshMasterPrices(calc, work->PlanYmd, area);
            calc.Save();
        }
        const QStringList computed = PriceSheetRows(db);
        EXPECT_EQ(computed, shipped) << computed.join(u'\n').toStdString();
    }
};

class SethubiRevisedSampleTest : public SethubiSampleTest
{
protected:
    SethubiRevisedSampleTest() { DesignCode = u"SAMPLE0000002"_s; }
};

} // namespace

TEST_P(SethubiSampleTest, SampleDesignRows)
{
    TSampleCosts costs;
    ASSERT_NO_FATAL_FAILURE(LogIn(costs.Db));
    ASSERT_NO_FATAL_FAILURE(OpenCostSheet(costs));
    const TSethubiSheet &sheet = *costs.Sheet;

    QStringList rows;
    for (const TSBRow &r : sheet.Rows())
        rows << u"%1 %2 %3%4 %5"_s.arg(r.Obj->SbTyp)
                    .arg(r.Obj->SbName, r.Obj->SbKonkNum, r.Obj->SbVarFlag ? u"*"_s : QString(),
                         r.Obj->SbPer);
    // 掘削工 is a general 種別: its 細別 take the answers of its 一般計算書, the variables 土砂 and
    // 軟岩, so the computed quantities stand. The materials show their quantities per 100.
    EXPECT_EQ(rows, (QStringList{
                        u"1 道路改良 0 "_s,
                        u"2 道路土工 0 "_s,
                        u"3 掘削工 0 "_s,
                        u"4 掘削(土砂) 1200* "_s,
                        u"4 掘削(軟岩) 300* 100.000"_s,
                        u"5 軽油 62 "_s,
                        u"5 火薬 15 "_s,
                        u"3 盛土工 0 "_s,
                        u"4 路体盛土 960.5 "_s,
                        u"4 路床盛土 229.207 "_s,
                        u"3 側溝工 0 "_s,
                        u"4 側溝 117.1 "_s,
                        u"4 集水桝 9 "_s,
                        u"4 側溝撤去 1 "_s,
                        u"2 法面工 0 "_s,
                        u"3 植生工 0 "_s,
                        u"4 種子散布 269.052 100.000"_s,
                        u"5 種子 2.5 "_s,
                        u"5 肥料 10 "_s,
                        u"5 軽油 1.8 "_s,
                    }));
    EXPECT_EQ(sheet.L6TrObjs().size(), 5u);
    EXPECT_EQ(sheet.KojiUpCount, 0);
}

// The sample's two 代価表 hold what the program computes from the sample masters for the
// design's date and district (a recalculation run's refresh and store change nothing), and so
// their 細別 show a unit price and an amount on the cost build-up sheet.
TEST_P(SethubiSampleTest, PriceSheetsHoldTheirComputedPricesAndTheirItemsShowAmounts)
{
    TSampleCosts costs;
    ASSERT_NO_FATAL_FAILURE(LogIn(costs.Db));
    ExpectPriceSheetsAsComputed(costs.Db);

    ASSERT_NO_FATAL_FAILURE(OpenCostSheet(costs));
    QStringList priced;
    for (const TSBRow &r : costs.Sheet->Rows())
        if (r.Obj->SbTyp == 4 && !r.Obj->SbTanka.isEmpty())
            priced << u"%1 %2 %3"_s.arg(r.Obj->SbName, r.Obj->SbTanka, r.Obj->SbKingaku);
    // Per 100 m3: 軽油 62 L at 152 and 火薬 15 kg at 1380; per 100 m2: 種子 2.5 kg at 2650, 肥料
    // 10 kg at 186 and 軽油 1.8 L at 152. The amount takes the unit price rounded to the yen.
    EXPECT_EQ(priced, (QStringList{u"掘削(軟岩) 301.24 90300"_s, u"種子散布 87.586 23407.524"_s}));
}

// The sample is linked with the estimating system: its cost view ends with the overhead
// statement its masters give, 一般管理費等 among it, by the settings a design starts with.
TEST_P(SethubiSampleTest, TheCostViewEndsWithTheSamplesOverheads)
{
    TSampleCosts costs;
    ASSERT_NO_FATAL_FAILURE(LogIn(costs.Db));
    ASSERT_NO_FATAL_FAILURE(OpenCostSheet(costs));
    costs.Sheet->RebuildOverheadRows();
    QStringList summary;
    for (const TSBRow &r : costs.Sheet->Rows())
        if (!r.Node)
            summary << u"%1 %2"_s.arg(r.Obj->SbName, r.Obj->SbKingaku);
    // No main work type is set yet, so no 共通仮設費 or 現場管理費; 一般管理費等 is 20.29 % (the
    // rate below the masters' lower bound of 5,000,000) of 113,707, 23,071.15, to the yen.
    EXPECT_EQ(summary,
              (QStringList{u"直接工事費 113707"_s, u"純工事費 113707"_s, u"工事原価 113707"_s,
                           u"一般管理費等 23071"_s, u"工事価格 136778"_s, u"工事費計 136778"_s}));
}

// The first revision's copy of the sample holds its 代価表 as computed too.
TEST_P(SethubiRevisedSampleTest, PriceSheetsHoldTheirComputedPrices)
{
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(LogIn(db));
    ExpectPriceSheetsAsComputed(db);
}

INSTANTIATE_TEST_SUITE_P(Db, SethubiRevisedSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, SethubiSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
