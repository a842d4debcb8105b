// The work-section management summary as a user opens it: the rows beside three section
// columns, and the work-section list opened from 設計書データの取り込み, where sections are moved
// and deleted (and the stored order and quantities follow) and 追加 says the import is not built.
#include "../../mainwindow/ui/WhenModal.h"
#include "../SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "foundation/CommandGuard.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmKBSel.h"
#include "summaries/ui/FrmSumK.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using namespace zq::summaries;

class FrmSumKTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        TopRows();
        Row(work, 100, 4, 4, 0, "細別m3", 0, kTallied);
        Set<TTblTRW>(100, {{trwMSYOTANI, U("m3")}, {trwKONKPLANNUM, 12.0}});
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
        TKBSections sections(db, *tool);
        for (int i = 0; i < 2; ++i) {
            TColObjItem &s = list.AddSection(true);
            s.KojiCode = QStringLiteral("K%1").arg(i);
            s.KojiName = QStringLiteral("工区%1").arg(i);
            sections.StoreSection(s);
        }
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {U("%blkbsum"), list[0].TagName()}),
                        U("5,0,1,0"), U("%konkplannum"));
        Set<TTblTRW>(100, {{trwTREESANSIKI, doc.GetTagText()}});
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    QString Cell(TFrmSumK &form, int col, int row)
    {
        return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->DisplayText(0).trimmed();
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
    TColObjList list;
};

TEST_P(FrmSumKTest, TheSectionListMovesAndDeletesSectionsAndTheSheetFollows)
{
    TFrmSumK form(db);
    form.SetupSummary(disp);
    form.resize(1200, 600);
    form.show();
    EXPECT_EQ(form.windowTitle(), U("工区管理総括表"));
    EXPECT_EQ(form.MIImportZQD->text(), U("設計書データの取り込み"));
    TSheet *sheet = form.WorkGrid()->Sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetColCount(), 10) << "three section columns at least";
    const int item = sheet->GetFixedRows() + 4;
    const int s0 = TSumKModel::kFirstSectionCol;
    EXPECT_EQ(Cell(form, s0, 2), U("工区0"));
    EXPECT_EQ(Cell(form, s0, item), U("5.0"));
    EXPECT_EQ(Cell(form, form.Model.RemainderCol(), item), U("7.000"))
        << "the item's own three places";
    // In the list: 追加 says the import is not built; 工区0 goes down, then is deleted after
    // its question.
    QStringList shown;
    WhenModalShown<TFrmKBSel>([&](TFrmKBSel &d) {
        EXPECT_EQ(d.windowTitle(), U("設計書データ取り込み"));
        EXPECT_EQ(d.LstView->topLevelItemCount(), 2);
        EXPECT_FALSE(d.BtnDel->isEnabled()) << "nothing chosen";
        CommandGuard().Clear();
        QTest::mouseClick(d.BtnAdd, Qt::LeftButton);
        shown << LastShown();
        d.LstView->setCurrentItem(d.LstView->topLevelItem(0));
        ASSERT_TRUE(d.BtnDn->isEnabled());
        EXPECT_FALSE(d.BtnUp->isEnabled());
        QTest::mouseClick(d.BtnDn, Qt::LeftButton);
        EXPECT_EQ(d.LstView->topLevelItem(1)->text(1), U("工区0"));
        script->answers = {MsgAnswer::Yes};
        QTest::mouseClick(d.BtnDel, Qt::LeftButton);
        shown << LastShown();
        EXPECT_EQ(d.LstView->topLevelItemCount(), 1);
        QTest::mouseClick(d.BtnClose, Qt::LeftButton);
    });
    CommandGuard().Clear();
    form.MIImportZQD->trigger();
    EXPECT_EQ(shown, QStringList({U("他の設計書データの取り込みは、まだ用意されていません。"),
                                  U("工区0を削除してもよろしいですか？")}));
    ASSERT_EQ(form.Model.Sections.Count(), 1);
    EXPECT_EQ(form.Model.Sections[0].KojiName, U("工区1"));
    EXPECT_EQ(Cell(form, s0, 2), U("工区1")) << "the sheet is built again";
    EXPECT_EQ(Cell(form, form.Model.RemainderCol(), item), U("12.000"));
    EXPECT_FALSE(GetText<TTblTRW>(100, trwTREESANSIKI).contains(U("blkbsum")));
    TColObjList stored;
    TKBSections(db, *tool).Read(stored);
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored[0].DspOrder, 0);
}

ZQ_DB_TEST_SUITE(FrmSumKTest);

} // namespace
