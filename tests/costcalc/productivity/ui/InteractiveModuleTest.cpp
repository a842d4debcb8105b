// The productivity module run interactively through the construction-condition dialog: the
// answers clicked in the dialog are stored in the row and rebuild it, Cancel changes nothing.
#include "../../../mainwindow/ui/WhenModal.h"
#include "../ProductivityMasterFixture.h"
#include "PressAnswer.h"
#include "costcalc/productivity/ui/FrmMdlModule.h"
#include "costcalc/ui/TrvMdlView.h"
#include "database/DbTblTool.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zq;
using namespace zqtest;
using calcsheets::TSbtItem;

namespace {

// Runs the productivity module on a sheet row while handlers click through the condition dialog
// that it opens. Each handler is armed before Run, since the module call does not return until the
// dialog is closed. The first run is cancelled and must leave the row unchanged, so the second can
// start from the same node.
class InteractiveModuleTest : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        // The standard is added only if the base SetUp succeeded, since a fatal failure there does
        // not stop this function.
        if (!HasFatalFailure())
            AddStandard();
    }
    bool Run(TVstNode *node)
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(work);
        TSTModule module;
        SetupInteractiveModule(module, nullptr);
        module.Execute(sheet, tool, QStringLiteral("20240601"), true, node, sheet.view, nullptr);
        // Tells a run that rebuilt the row from one that was cancelled.
        return module.Rebuilt();
    }
    static void Press(TFrmL6MODULE &d, int question, int answer)
    {
        PressAnswer(d, question, answer);
    }

    FakeSheet sheet;
};

TEST_P(InteractiveModuleTest, TheAnswersClickedRebuildTheRowAndCancelKeepsIt)
{
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("B001"));
    TSbtItem *item = node->DataAs<TSbtItem>();
    WhenModalShown<TFrmL6MODULE>([](TFrmL6MODULE &d) { d.BtnCancel->click(); });
    EXPECT_FALSE(Run(node));
    EXPECT_TRUE(item->Sub.Kika.isEmpty());

    WhenModalShown<TFrmL6MODULE>([](TFrmL6MODULE &d) {
        EXPECT_EQ(d.EdtCode->text(), QStringLiteral("B001"));
        Press(d, 1, 2);
        EXPECT_FALSE(d.BtnOK->isEnabled()); // 粘性土 opens question 2
        Press(d, 2, 1);
        EXPECT_TRUE(d.BtnOK->isEnabled());
        d.BtnOK->click();
    });
    EXPECT_TRUE(Run(node));
    // The texts of the two chosen answers, joined by a space.
    EXPECT_EQ(item->Sub.Kika, QStringLiteral("粘性土 排水"));
    EXPECT_EQ(item->Err.FurtherCode, 0);
    EXPECT_EQ(item->Sub.Tani, QStringLiteral("m3"));
}

ZQ_DB_TEST_SUITE(InteractiveModuleTest);

} // namespace
