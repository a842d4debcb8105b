// "計算区分の設定" and "規格番号入力" driven with the mouse and keys: cells toggled through their
// panels, a cycle refused with the dialog left open, the wheel over a class box scrolling the
// list, and the 規格番号 typed, left and confirmed.
#include "costcalc/unitprice/ui/FrmSekPaKbn.h"
#include "../BreakdownItems.h"
#include "ActivateWindow.h"
#include "ZqTest.h"
#include "controls/ui/CheckBoxCell.h"
#include "controls/ui/VstView.h"
#include "costcalc/unitprice/ui/FrmBugaKika.h"
#include "foundation/XMLTag.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::unitprice;
using namespace zqtest;
using namespace Qt::StringLiterals;

// The fixture builds a parent with 14 child items, opens the dialog on it and lets each test act
// through real mouse and wheel events. Results are read back from the items' stored keys, not only
// from the widgets. The parent is item 0, so dialog row n belongs to item n + 1. The tests of the
// second dialog need no tree and create their own form.
class FrmSekPaKbnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = Add(nullptr, u"CB01"_s, {});
        Add(parent, u"X001"_s, {{"%st_zsflg", "1"}});
        Add(parent, u"X002"_s, {{"%st_zsflg", "2"}});
        // Twelve plain items after the two flagged ones make 14 rows, enough for the list to need
        // scrolling at the smallest size.
        for (int i = 0; i < 12; ++i)
            Add(parent, u"Z1"_s + QString::number(i), {});
        // The tree must be complete by now, as the rows are expected to match the parent's
        // children.
        form.Setup(classes, nullptr, {}, parent, view);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    TVstNode *Add(TVstNode *under, const QString &code,
                  std::initializer_list<std::pair<const char *, const char *>> keys)
    {
        return made.Add(view, under, code, keys);
    }
    QString Key(int item, const char *key) const { return made.Key(item, key); }
    // A click on the panel around a cell, beside the cell itself.
    static void ClickPanel(QFrame *panel)
    {
        // Two pixels from the left edge at half height, so the click lands on the panel and not on
        // the cell inside it.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, panel->height() / 2));
    }

    TKanrihiList classes{{u""_s, 0, u"空白:上位レベルの区分に従う"_s},
                         {u"2"_s, 1, u"2:共通仮設費対象外"_s}};
    TVstView view;
    BreakdownItems made;
    // A reference into made, which therefore has to be declared before it.
    std::vector<std::unique_ptr<TSbtItem>> &items = made.items;
    TVstNode *parent = nullptr;
    TFrmSekPaKbn form;
};

TEST_F(FrmSekPaKbnTest, ACycleIsRefusedAndTheDialogStays)
{
    const auto &rows = form.KomkList();
    // An assertion rather than an expectation, because the rows are indexed directly below.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0].ZZ->text(), u"1"_s);
    // Column n stands for ZZ n + 1, so Z[0] on the row with ZZ 1 would make that row its own base.
    EXPECT_FALSE(rows[0].Z[0]->isEnabled()); // its own column
    EXPECT_FALSE(rows[2].Z[2]->isEnabled()); // no holder of 3
    // X001 into the base of ZZ 2, X002 into that of ZZ 1.
    ClickPanel(rows[0].ZPanel[1]);
    // Clicks the cell itself, where the line above clicked its panel; both ways must tick the
    // cell. Now 1 feeds 2 and 2 feeds 1.
    QTest::mouseClick(rows[1].Z[0], Qt::LeftButton);
    EXPECT_TRUE(rows[0].Z[1]->Checked());
    EXPECT_TRUE(rows[1].Z[0]->Checked());
    // A disabled cell takes no click.
    ClickPanel(rows[2].ZPanel[2]);
    EXPECT_FALSE(rows[2].Z[2]->Checked());
    // Has to exist before OK is clicked, as it records the messages shown from then on.
    MessageScript script;
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, u"警告"_s);
    EXPECT_EQ(script->shown[0].text, u"諸雑費の設定が循環参照しています。確認してください。"_s);
    EXPECT_TRUE(form.isVisible());
    // The refused OK wrote nothing: the tick made on row 0 has not reached item 1.
    EXPECT_EQ(Key(1, "%st_zs2"), u"<none>"_s);

    // A second click on the panel unticks X002 from the base of ZZ 1, which breaks the cycle and
    // leaves only X001 in the base of ZZ 2.
    ClickPanel(rows[1].ZPanel[0]);
    rows[2].Kanrihi->setCurrentIndex(1); // the first Z item
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    // Still the one message from the first attempt, so the second OK raised none.
    EXPECT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    // The stored value is the column's number: a tick in Z[1] becomes "2" under %st_zs2.
    EXPECT_EQ(Key(1, "%st_zs2"), u"2"_s);
    EXPECT_EQ(Key(2, "%st_zs1"), u"<none>"_s);
    EXPECT_EQ(Key(3, "%st_kanrihi"), u"2"_s);
    // The class must reach the item's own field as well as its stored key.
    EXPECT_EQ(items[3]->Sub.kanrihikbn, u"2"_s);
}

TEST_F(FrmSekPaKbnTest, TheWheelOverAClassBoxScrollsTheList)
{
    form.resize(form.minimumSize());
    QScrollBar *bar = form.PnlScrLSField->verticalScrollBar();
    // The scroll range appears only once the new size is laid out; without a range the wheel could
    // not move the bar.
    ASSERT_TRUE(WaitUntil([bar] { return bar->maximum() > 0; }));
    QComboBox *box = form.KomkList()[0].Kanrihi;
    const int before = bar->value();
    // An angle delta of -120 is one notch of a common mouse wheel, turned towards the user.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_GT(bar->value(), before);
    // The box has a second entry, so a wheel step it took itself would have moved it to index 1.
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST(FrmBugaKikaTest, ATypedNumberIsCheckedWhenTheFieldIsLeft)
{
    TFrmBugaKika form;
    form.Setup({{1, u"H=1.0m"_s}, {2, u"H=2.0m"_s}, {3, u"H=3.0m"_s}});
    form.SetKikaNum(u"3"_s);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(ActivateWindow(form));
    // The list pads the number to two digits, while the field keeps it as plain "3".
    EXPECT_EQ(form.CmbKikaNum->currentText(), u"03 H=3.0m"_s);
    EXPECT_EQ(form.EdtKikaNum->text(), u"3"_s);

    // The number is checked when focus leaves the field, so the field must really have focus
    // first.
    form.EdtKikaNum->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return form.EdtKikaNum->hasFocus(); }));
    // End and Backspace remove the "3", so the field holds just "7", which is not among 1 to 3.
    QTest::keyClick(form.EdtKikaNum, Qt::Key_End);
    QTest::keyClick(form.EdtKikaNum, Qt::Key_Backspace);
    QTest::keyClicks(form.EdtKikaNum, u"7"_s);
    QTest::keyClick(form.EdtKikaNum, Qt::Key_Return); // moves on
    // An unknown number is dropped: field, list choice and result all become empty.
    EXPECT_EQ(form.EdtKikaNum->text(), u""_s);
    EXPECT_EQ(form.CmbKikaNum->currentIndex(), -1);
    EXPECT_EQ(form.GetKikaNum(), u""_s);

    // A number typed and confirmed at once.
    form.EdtKikaNum->setFocus();
    // The field was emptied above, so it now reads "2"; no Return follows, and OK alone has to
    // take the number over.
    QTest::keyClicks(form.EdtKikaNum, u"2"_s);
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.GetKikaNum(), u"2"_s);
    EXPECT_EQ(form.GetKikaName(), u"H=2.0m"_s);
}

TEST(FrmBugaKikaTest, ChoosingFromTheListFillsTheField)
{
    TFrmBugaKika form;
    form.Setup({{1, u"H=1.0m"_s}, {12, u"H=12m"_s}});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // With no number set beforehand, nothing is chosen.
    EXPECT_EQ(form.CmbKikaNum->currentIndex(), -1);
    form.CmbKikaNum->setFocus();
    // The first Down goes from no choice to index 0, the second to index 1. That entry has number
    // 12, so the field shows the entry's number and not its position.
    QTest::keyClick(form.CmbKikaNum, Qt::Key_Down);
    QTest::keyClick(form.CmbKikaNum, Qt::Key_Down);
    EXPECT_EQ(form.CmbKikaNum->currentIndex(), 1);
    EXPECT_EQ(form.EdtKikaNum->text(), u"12"_s);
    EXPECT_EQ(form.GetKikaName(), u"H=12m"_s);
}

} // namespace
