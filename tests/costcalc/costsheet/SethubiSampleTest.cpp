// The sample design on the cost build-up sheet: its rows, the quantities its general calculation
// sheet and its 代価表 give, computed by hand from the sample's tables.
#include "SampleWorkFixture.h"
#include "controls/VstNodes.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "mainwindow/VstDisp.h"

using namespace zq;
using namespace zq::costsheet;
using namespace Qt::StringLiterals;

namespace {

class SethubiSampleTest : public SampleWorkTest
{
};

} // namespace

TEST_P(SethubiSampleTest, SampleDesignRows)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login());
    TVstNodes nodes;
    TVstDisp disp(nodes, db);
    ASSERT_TRUE(db.OpenDesignTree(disp, false));
    TSethubiSheet sheet(db, nodes, cmPublicWorks);
    sheet.LoadData();

    QStringList rows;
    for (const TSBRow &r : sheet.Rows())
        rows << u"%1 %2 %3%4 %5"_s.arg(r.Obj->SbTyp)
                    .arg(r.Obj->SbName, r.Obj->SbKonkNum, r.Obj->SbVarFlag ? u"*"_s : QString(),
                         r.Obj->SbPer);
    // 掘削工 is a general 種別: its 細別 take the answers of its 一般計算書, the variables 土砂 and
    // 軟岩, so the computed quantities stand. Materials of the sample have no answer yet.
    EXPECT_EQ(rows, (QStringList{
                        u"1 道路改良 0 "_s,
                        u"2 道路土工 0 "_s,
                        u"3 掘削工 0 "_s,
                        u"4 掘削(土砂) 1200* "_s,
                        u"4 掘削(軟岩) 300* 100"_s,
                        u"5 軽油  "_s,
                        u"5 火薬  "_s,
                        u"3 盛土工 0 "_s,
                        u"4 路体盛土 960.5 "_s,
                        u"4 路床盛土 229.207 "_s,
                        u"3 側溝工 0 "_s,
                        u"4 側溝 117.1 "_s,
                        u"4 集水桝 9 "_s,
                        u"4 側溝撤去 1 "_s,
                        u"2 法面工 0 "_s,
                        u"3 植生工 0 "_s,
                        u"4 種子散布 269.052 100"_s,
                        u"5 種子  "_s,
                        u"5 肥料  "_s,
                        u"5 軽油  "_s,
                    }));
    EXPECT_EQ(sheet.L6TrObjs().size(), 5u);
    EXPECT_EQ(sheet.KojiUpCount, 0);
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, SethubiSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
