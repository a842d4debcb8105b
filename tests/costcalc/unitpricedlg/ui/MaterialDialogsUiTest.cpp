// The registered-price picker and the price reference driven as a user would: a click on a row
// fills the edits and decides the mode, typing looks the texts up, 選　択 and 新規登録 hand the
// choice back, and the reference hands back the chosen price.
#include "ZqTest.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "controls/ui/EditUpDown.h"
#include "costcalc/unitprice/ui/FrmZryRefY.h"
#include "costcalc/unitprice/ui/FrmZryRefYF.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::unitprice;

namespace {

QString L(const char *text)
{
    return QString::fromUtf8(text);
}

TFYTankaItem Price(const char *ymd, const char *name, const char *kika, Extended price)
{
    return {L("Y0001"), L(ymd), L(name), L(kika), L("m2"), 0, price};
}

// ASCII by keys, anything else as an input method's commit.
void Type(QWidget *field, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(field, QString(c));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(field, &commit);
    }
}

void ClickRow(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    ASSERT_TRUE(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

class PickerUi : public ::testing::Test
{
protected:
    void Open(bool showPrice, const std::vector<TFYTankaItem> &registered)
    {
        item.Code = L("Y0001");
        item.Name = L("型枠");
        item.Kika = L("小型");
        item.Tani = L("m2");
        form.Setup(&item, &list, L("工種A"), L("20240615"), showPrice, {L("m2"), L("本"), L("m3")},
                   registered);
        form.show();
    }
    TZryObj item;
    TFYTankaList list;
    TFrmZryRefY form;
    zqtest::MessageScript messages;
};

TEST_F(PickerUi, TheOwnRowOpensAndARegisteredRowOfTheMonthIsSelected)
{
    Open(true, {Price("20240601", "型枠", "大型", 2500), Price("20240401", "型枠", "小型", 900)});
    EXPECT_EQ(form.windowTitle(), L("登録単価選択 - 工種A"));
    EXPECT_EQ(form.EdtStQtYMD->text(), L("2024年06月"));
    EXPECT_EQ(form.EdtYCode->text(), L("Y0001"));
    ASSERT_EQ(form.LstYList->topLevelItemCount(), 3);
    // The item's own row is focused: it has no price, so the dialog registers.
    EXPECT_EQ(form.LstYList->currentItem()->text(4), L("小型"));
    EXPECT_EQ(form.LstYList->currentItem()->text(6), L("未登録"));
    EXPECT_TRUE(form.BtnAdd->isEnabled());
    EXPECT_FALSE(form.BtnSelect->isEnabled());
    EXPECT_FALSE(form.EudYTanka->Edit()->isReadOnly());

    ClickRow(form.LstYList, 1); // 2024年06月 大型 2,500円
    EXPECT_EQ(form.EdtYKika->text(), L("大型"));
    EXPECT_EQ(form.EudYTanka->Text(), L("2,500"));
    EXPECT_FALSE(form.BtnAdd->isEnabled());
    EXPECT_TRUE(form.BtnSelect->isEnabled());
    EXPECT_TRUE(form.EudYTanka->Edit()->isReadOnly());

    // The column left of the month cannot be widened.
    form.LstYList->header()->resizeSection(0, 40);
    EXPECT_EQ(form.LstYList->columnWidth(0), 0);

    form.BtnSelect->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(item.Kika, L("大型"));
    EXPECT_EQ(list.Count(), 0); // registered already: nothing new for the list
}

TEST_F(PickerUi, TypingLooksTheTextsUpAndANewVariantIsRegistered)
{
    Open(true, {Price("20240601", "型枠", "大型", 2500)});
    form.EdtYKika->setFocus();
    form.EdtYKika->selectAll();
    Type(form.EdtYKika, L("大型"));
    EXPECT_EQ(form.LstYList->currentItem()->text(4), L("大型"));
    EXPECT_TRUE(form.BtnSelect->isEnabled());
    QTest::keyClicks(form.EdtYKika, L("X"));
    EXPECT_TRUE(form.LstYList->selectedItems().isEmpty());
    EXPECT_TRUE(form.BtnAdd->isEnabled());

    // An empty name is refused with a warning.
    form.EdtYName->clear();
    form.BtnAdd->click();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, L("名称を入力してください。"));
    EXPECT_EQ(messages->shown[0].caption, L("警告"));
    EXPECT_FALSE(form.result() == 1 && !form.isVisible());

    Type(form.EdtYName, L("型枠"));
    form.EudYTanka->Edit()->setFocus();
    form.EudYTanka->Edit()->selectAll();
    QTest::keyClicks(form.EudYTanka->Edit(), L("3200"));
    form.BtnAdd->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(item.Kika, L("大型X"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->InpTanka, 3200);
    EXPECT_EQ(list[0]->Ymd, L("20240601"));
}

// Name, 規格 and unit stop at what the registered prices' columns keep (96, 96 and 16 bytes, a
// full-width character two): a longer commit is cut there with a word, and the item and the
// list get the texts shown.
TEST_F(PickerUi, TextsStopAtWhatTheirColumnsKeep)
{
    Open(true, {});
    const struct
    {
        QLineEdit *edit;
        int kept;
    } fields[] = {{form.EdtYName, 48}, {form.EdtYKika, 48}, {form.CmbYTani->lineEdit(), 8}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.edit->objectName().toStdString());
        f.edit->setFocus();
        f.edit->selectAll();
        messages->shown.clear();
        QInputMethodEvent commit;
        commit.setCommitString(QString(f.kept + 5, u'型'));
        QApplication::sendEvent(f.edit, &commit);
        EXPECT_EQ(f.edit->text(), QString(f.kept, u'型'));
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_TRUE(messages->shown[0].text.contains(L("入りきらない部分")));
    }
    form.BtnAdd->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(item.Name, QString(48, u'型'));
    EXPECT_EQ(item.Kika, QString(48, u'型'));
    EXPECT_EQ(item.Tani, QString(8, u'型'));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Name, QString(48, u'型'));
}

TEST_F(PickerUi, OutsideTheCostModeThereIsNoPriceButNewVariantsStillReachTheList)
{
    Open(false, {});
    EXPECT_TRUE(form.LstYList->isColumnHidden(6));
    EXPECT_FALSE(form.EudYTanka->isVisible());
    QTest::keyClicks(form.EdtYKika, L("2"));
    form.BtnAdd->click();
    EXPECT_EQ(form.result(), 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Kika, L("小型2"));
    EXPECT_EQ(list[0]->InpTanka, 0);
}

TEST(RegisteredPriceReferenceUi, TheRequestsRowIsChosenAndItsPriceHandedBack)
{
    TVstTree tree;
    calcsheets::TSbtItem a;
    a.Sub.Code = L("Y0001");
    a.Sub.Name = L("型枠");
    a.Sub.Tani = L("m2");
    a.Sub.mstymd = L("20240610");
    a.Tanka[0].InpTnk = L("1200.5");
    TVstNode *node = tree.AddChild(nullptr, a.Sub.Name, &a);
    TFYTankaItem request{L("Y0001"), L("20240601"), L("型枠"), {}, L("m2"), 0, 0};
    {
        TFrmZryRefYF form;
        form.Setup(node, &request, {Price("20240401", "型枠", "", 990)});
        form.show();
        ASSERT_EQ(form.LstYList->topLevelItemCount(), 2);
        EXPECT_EQ(form.LstYList->currentItem()->text(6), L("1,200.5  円"));
        ClickRow(form.LstYList, 0);
        form.BtnSelect->click();
        EXPECT_EQ(form.result(), 1);
    }
    EXPECT_EQ(request.InpTanka, 990);
    {
        // Without a node nothing is listed and nothing can be chosen.
        TFrmZryRefYF form;
        form.Setup(nullptr, &request, {Price("20240401", "型枠", "", 990)});
        form.show();
        EXPECT_EQ(form.LstYList->topLevelItemCount(), 0);
        EXPECT_FALSE(form.BtnSelect->isEnabled());
    }
}

} // namespace
