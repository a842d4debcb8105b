// The sample design in the progress-quantity table: its rows, contract quantities and breakdown
// sheets, and a progress quantity stored into its work tables.
#include "SampleWorkFixture.h"
#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "mainwindow/VstDisp.h"
#include "progress/DekidakaSheet.h"

using namespace zq;
using namespace zq::progress;
using namespace Qt::StringLiterals;

namespace {

class DekidakaSampleTest : public SampleWorkTest
{
};

} // namespace

TEST_P(DekidakaSampleTest, SampleDesignRows)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login());
    TVstNodes nodes;
    TVstDisp disp(nodes, db);
    ASSERT_TRUE(db.OpenDesignTree(disp, false));
    TDekidakaSheet sheet(db, nodes, false);
    sheet.LoadData();

    QStringList rows;
    for (size_t i = 0; i < sheet.Rows().size(); ++i)
        rows << u"%1 %2 %3 %4"_s.arg(sheet.Rows()[i].Obj->Level)
                    .arg(sheet.Rows()[i].Obj->Name, sheet.Rows()[i].Obj->KeiyakuText,
                         sheet.RemarkText(int(i)).replace(u'\n', u'|'));
    EXPECT_EQ(rows, (QStringList{
                        u"1 道路改良 0 "_s,
                        u"2 道路土工 0 "_s,
                        u"3 掘削工 0 "_s,
                        u"4 掘削(土砂) 1200 "_s,
                        u"4 掘削(軟岩) 300 第１号内訳書|"_s,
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
                        u"4 種子散布 269.052 第２号内訳書|"_s,
                        u"5 種子 2.5 "_s,
                        u"5 肥料 10 "_s,
                        u"5 軽油 1.8 "_s,
                    }));
    // The cost build-up sheet shows the same design quantities for the 細別.
    costsheet::TSethubiSheet cost(db, nodes, costsheet::cmSummary);
    cost.LoadData();
    for (const costsheet::TSBRow &r : cost.Rows()) {
        if (r.Obj->SbTyp != 4)
            continue;
        const TVstNode *n = sheet.NodeOfItem(4, r.Obj->SbNo);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(sheet.Rows()[size_t(sheet.RowOfNode(n))].Obj->KeiyakuText, r.Obj->SbKonkPlanNum)
            << r.Obj->SbName.toStdString();
    }

    // A progress quantity of the 細別 掘削(軟岩)'s 軽油 row is refused above its contract and
    // stored at once within it.
    const int oil = 5;
    ASSERT_EQ(sheet.Rows()[oil].Obj->Name, u"軽油"_s);
    zqtest::MessageScript messages;
    QString text = u"62.001"_s;
    EXPECT_FALSE(sheet.CommitCell(dcDeki, oil, text));
    EXPECT_EQ(messages->shown.size(), 1u);
    text = u"62"_s;
    EXPECT_TRUE(sheet.CommitCell(dcDeki, oil, text));
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTLW> t(tool, std::nullopt, true);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({sheet.Rows()[oil].Obj->ItemNo}));
    t->ReadRecord();
    EXPECT_TRUE(t->GetString(tlwTANSLISTSANSIKI).contains(u"%deki_val"_s));
    EXPECT_TRUE(sheet.Modified);
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, DekidakaSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
