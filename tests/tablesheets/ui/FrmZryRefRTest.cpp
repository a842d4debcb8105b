// The unit-price search window driven by keys and clicks on the sample masters: words typed and
// a row chosen, clicks on disabled fields switching the mode, the price column of cost mode and
// a missing classification master reported without losing the window.
#include "GuiWait.h"
#include "ZqTest.h"
#include "ZryRefFixture.h"

#include "database/MasterTables.h"
#include "mainwindow/CostCalcMode.h"
#include "tablesheets/ui/FrmZryRefR.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

class FrmZryRefR : public ZryRefDb
{
protected:
    void TearDown() override
    {
        SetCostCalcMode(0);
        ZryRefDb::TearDown();
    }
    std::unique_ptr<TFrmZryRefR> Show(TZryObj *chosen, TFTankaSearch *cond)
    {
        auto form = std::make_unique<TFrmZryRefR>(Db(), kWork);
        form->Setup(chosen, false, nullptr, nullptr, cond);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static void ClickRow(QTreeWidget *list, int row)
    {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static QStringList Codes(QTreeWidget *list)
    {
        QStringList codes;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            codes << list->topLevelItem(i)->text(1);
        return codes;
    }
};

TEST_P(FrmZryRefR, TypedWordsFindRowsAndTheChosenRowGoesToTheCaller)
{
    MessageScript messages;
    TZryObj chosen;
    TFTankaSearch cond;
    auto form = Show(&chosen, &cond);
    EXPECT_EQ(form->PageControl->currentIndex(), kZryRefMaterialPage);
    EXPECT_EQ(form->LstZryList->columnCount(), 5); // no price outside cost mode
    EXPECT_FALSE(form->PnlDate->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return form->EdtZryName->hasFocus(); }));
    // The name comes through the input method, the rest from the keyboard.
    QInputMethodEvent compose(QStringLiteral("なまこん"), {});
    QCoreApplication::sendEvent(form->EdtZryName, &compose);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("生コンクリート"));
    QCoreApplication::sendEvent(form->EdtZryName, &commit);
    QTest::keyClicks(form->EdtZryName, QStringLiteral("  24"));
    QTest::keyClick(form->EdtZryName, Qt::Key_Return);
    EXPECT_EQ(Codes(form->LstZryList), QStringList{"Z1002"});
    EXPECT_FALSE(form->BtnSelect->isEnabled());
    ClickRow(form->LstZryList, 0);
    EXPECT_TRUE(form->BtnSelect->isEnabled());
    QTest::mouseClick(form->BtnSelect, Qt::LeftButton);
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(chosen.Code, QStringLiteral("Z1002"));
    EXPECT_EQ(chosen.Kika, QStringLiteral("24-8-25 BB"));
    EXPECT_TRUE(cond.Flag1);
    EXPECT_EQ(cond.Texts[1], QStringLiteral("生コンクリート  24"));
    EXPECT_TRUE(messages->shown.empty());

    // Opened again, the window shows the same search with its rows; Escape leaves it.
    auto again = Show(&chosen, &cond);
    EXPECT_EQ(again->EdtZryName->text(), QStringLiteral("生コンクリート  24"));
    EXPECT_EQ(Codes(again->LstZryList), QStringList{"Z1002"});
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_EQ(again->result(), 0);
}

TEST_P(FrmZryRefR, ClicksOnDisabledFieldsSwitchTheModeAndBoxesLeadToRows)
{
    SetCostCalcMode(1);
    TZryObj chosen;
    auto form = Show(&chosen, nullptr);
    EXPECT_EQ(form->LstZryList->columnCount(), 6);
    EXPECT_FALSE(form->EdtZryCode->isEnabled());
    QTest::mouseClick(form->EdtZryCode, Qt::LeftButton);
    EXPECT_TRUE(form->rdoZryCode->isChecked());
    EXPECT_TRUE(form->EdtZryCode->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return form->EdtZryCode->hasFocus(); }));
    EXPECT_FALSE(form->EdtZryName->isEnabled());

    QTest::mouseClick(form->CmbZryBunrui[2], Qt::LeftButton);
    EXPECT_TRUE(form->rdoZryBunrui->isChecked());
    EXPECT_FALSE(form->EdtZryCode->isEnabled());
    EXPECT_EQ(form->CmbZryBunrui[0]->count(), 2);
    EXPECT_TRUE(form->CmbZryBunrui[2]->isEnabled());
    EXPECT_FALSE(form->CmbZryBunrui[3]->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return form->CmbZryBunrui[0]->hasFocus(); }));
    for (int box = 0; box < 3; ++box) {
        QTest::keyClick(form->CmbZryBunrui[size_t(box)], Qt::Key_Down);
        EXPECT_EQ(form->CmbZryBunrui[size_t(box)]->currentIndex(), 0) << box;
    }
    EXPECT_EQ(Codes(form->LstZryList), (QStringList{"Z1001", "Z1002"}));
    const QString price = form->LstZryList->topLevelItem(0)->text(5);
    EXPECT_TRUE(price.startsWith(QStringLiteral("17,800"))) << price.toStdString();

    form->PageControl->setCurrentIndex(kZryRefMachineCostPage);
    EXPECT_EQ(form->LstZryList->topLevelItemCount(), 0);
    EXPECT_EQ(form->CmbZryBunrui[0]->currentIndex(), -1);
}

TEST_P(FrmZryRefR, AMissingClassificationMasterIsReportedAndTheWindowStaysUsable)
{
    TTblMBR(&Db()).DeleteTable();
    MessageScript messages;
    auto form = Show(nullptr, nullptr);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
    EXPECT_FALSE(messages->shown[0].text.isEmpty());
    EXPECT_TRUE(form->BtnZryFind->isEnabled());
    EXPECT_TRUE(form->BtnCancel->isEnabled());
    EXPECT_TRUE(form->PnlTop->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    form->rdoZryBunrui->click();
    EXPECT_FALSE(form->CmbZryBunrui[0]->isEnabled());
    form->rdoZryName->click();
    QTest::keyClicks(form->EdtZryName, QStringLiteral("*"));
    QTest::mouseClick(form->BtnZryFind, Qt::LeftButton);
    EXPECT_EQ(form->LstZryList->topLevelItemCount(), 5);
    EXPECT_EQ(messages->shown.size(), 1u);
}

ZQ_DB_TEST_SUITE(FrmZryRefR);

} // namespace
