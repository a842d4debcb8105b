// The rounding settings dialog driven by clicks and keys: rows that differ show grayed or empty
// boxes until the user sets them, five-unit kinds drop one significant digit, the link shows the
// item's rounding read-only, unused rows stay hidden, and the tally sheet's question keeps the
// dialog open on No.
#include "calcsheets/ui/FrmMarumeLs.h"
#include "ZqTest.h"
#include "foundation/SheetKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// One table row's own rounding, starting from the defaults. A test sets just the fields it is
// about, so two rows differ in nothing else.
struct Row
{
    TLsCnvMarume cnv;
    TMarume marume;
    Row() { InitMarume(skPriceBreakdown, marume); }
};

// The members cnv and marume are the working copy that the dialog edits. The rows themselves
// change when OkAndApply copies the result back to them.
class FrmMarumeLsTest : public ::testing::Test
{
protected:
    // The row-level protocol over Rows, then the dialog shown (not modally).
    void Open(std::vector<Row *> rows, int kind, bool design = false)
    {
        form = std::make_unique<TFrmMarumeLs>(nullptr, nullptr);
        // The order matters: everything starts as common, the first row gives the working copy,
        // and each further row is merged into it to mark what differs. Setup comes last because it
        // shows the outcome of the merging.
        form->SetAllCommon();
        cnv = rows.front()->cnv;
        marume = rows.front()->marume;
        for (size_t i = 1; i < rows.size(); ++i)
            form->MergeRow(cnv, rows[i]->cnv, marume, rows[i]->marume);
        TLsObj sheet;
        sheet.LsTyp = kind;
        // The flag for several rows is true from two rows on; among other things it hides
        // BtnMarumeUpd.
        form->Setup(nullptr, nullptr, sheet, nullptr, &cnv, marume, rows.size() > 1, design);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // OK fills the working copy, then ApplyToRow carries it to each row. A setting that still
    // differs between the rows is left as it was in each.
    void OkAndApply(std::vector<Row *> rows)
    {
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
        ASSERT_EQ(form->result(), QDialog::Accepted);
        for (Row *r : rows)
            form->ApplyToRow(cnv, r->cnv, marume, r->marume);
    }
    // Picks an entry of a closed list with the arrow keys, as a user does.
    static void Pick(QComboBox *box, const QString &text)
    {
        box->setFocus();
        const int target = box->findText(text);
        // A missing entry gives -1. Stopping here matters, since the Up loop below could never
        // reach that index.
        ASSERT_GE(target, 0) << text.toStdString();
        // A box for differing rows has no current entry, so one Down gives it a position from
        // which the loops can count.
        if (box->currentIndex() < 0)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() < target)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > target)
            QTest::keyClick(box, Qt::Key_Up);
    }

    zqtest::MessageScript script;
    std::unique_ptr<TFrmMarumeLs> form;
    TLsCnvMarume cnv;
    TMarume marume;
};

// The dialog marks a differing box through the Base colour of its palette, so that is the colour
// to compare.
QColor BaseOf(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

// The rows differ in three ways: the active mark, the unit, and the first case's digits (1 against
// the default 3). The user settles the first two and leaves the third alone.
TEST_F(FrmMarumeLsTest, DifferingRowsShowGrayedBoxesUntilTheUserSetsThem)
{
    Row a, b;
    a.cnv.Active = 1;
    a.cnv.Unit = QStringLiteral("m3");
    b.cnv.Unit = QStringLiteral("t");
    a.cnv.CaseDigits[0] = 1;
    Open({&a, &b}, skPriceBreakdown);
    TFrmMarumeLs::TSide &own = form->Side[0];
    // One row is active and the other is not, which gives the half-checked state; two different
    // units give an empty text.
    EXPECT_EQ(own.ChkTani->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(own.MarumeTaniList->currentText(), QString());
    // Gray here means the button colour used as the background, together with no chosen entry.
    EXPECT_EQ(BaseOf(own.Clm[mbCase1]), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(own.Clm[mbCase1]->currentIndex(), -1);
    EXPECT_FALSE(form->BtnMarumeUpd->isVisible()) << "several rows";

    // A click takes the box from half checked to checked, and the unit list can then be typed
    // into.
    QTest::mouseClick(own.ChkTani, Qt::LeftButton);
    ASSERT_EQ(own.ChkTani->checkState(), Qt::Checked);
    ASSERT_TRUE(own.MarumeTaniList->isEnabled());
    own.MarumeTaniList->setFocus();
    QTest::keyClicks(own.MarumeTaniList->lineEdit(), QStringLiteral("kg"));
    // Once the user has typed a unit, the box returns to the normal background.
    EXPECT_EQ(BaseOf(own.MarumeTaniList), QApplication::palette().color(QPalette::Base));
    OkAndApply({&a, &b});
    for (Row *r : {&a, &b}) {
        EXPECT_EQ(r->cnv.Active, 1);
        EXPECT_EQ(r->cnv.Unit, QStringLiteral("kg"));
    }
    // The digits were never touched, so OK must not level them: each row keeps its own 1 or 3.
    EXPECT_EQ(a.cnv.CaseDigits[0], 1);
    EXPECT_EQ(b.cnv.CaseDigits[0], 3);
}

TEST_F(FrmMarumeLsTest, FiveUnitKindOffersNoSignificantDigit)
{
    Row a;
    a.cnv.CaseKind[0] = 3;
    // -901 is the stored form of 有効数位１桁, as the first expectation shows.
    a.cnv.CaseDigits[0] = -901;
    Open({&a}, skPriceBreakdown);
    QComboBox *kind = form->Side[0].Typ[mbCase1], *digits = form->Side[0].Clm[mbCase1];
    EXPECT_EQ(digits->currentText(), QStringLiteral("有効数位１桁"));
    // The five-unit kind takes that entry out of the digits list, and as it was the chosen one,
    // the box falls back to three decimals.
    Pick(kind, QStringLiteral("切り上げ(５単位)"));
    EXPECT_EQ(digits->currentText(), QStringLiteral("小数以下３桁"));
    EXPECT_EQ(digits->findText(QStringLiteral("有効数位１桁")), -1);
    // Going back to the plain kind brings the entry back into the list but not as the choice: the
    // three decimals stay.
    Pick(kind, QStringLiteral("切り上げ"));
    EXPECT_GE(digits->findText(QStringLiteral("有効数位１桁")), 0);
    EXPECT_EQ(digits->currentText(), QStringLiteral("小数以下３桁"));
}

TEST_F(FrmMarumeLsTest, LinkShowsTheReadOnlyLinkedView)
{
    Row a;
    Open({&a}, skPriceBreakdown);
    ASSERT_TRUE(form->PnlMSSK->isVisible());
    // Side 0 holds the row's own rounding and side 1 the linked view. They share the place, so the
    // link swaps which one is visible.
    EXPECT_TRUE(form->Side[0].PnlRangeTop->isVisible());
    EXPECT_FALSE(form->Side[1].PnlRangeTop->isVisible());
    QTest::mouseClick(form->ChkSaibLink, Qt::LeftButton);
    for (int side = 0; side < 2; ++side) {
        const TFrmMarumeLs::TSide &s = form->Side[size_t(side)];
        EXPECT_EQ(s.PnlRangeTop->isVisible(), side == 1);
        EXPECT_EQ(s.PnlTaniTop->isVisible(), side == 1);
    }
    // The linked side is shown but disabled, since its values come from the item.
    EXPECT_FALSE(form->Side[1].PnlRangeTop->isEnabled());
    Pick(form->CmbLinkMode, QStringLiteral("細別の数位の１位下位"));
    // The item has the default rounding (three decimals): one place below stays at three.
    EXPECT_EQ(form->Side[1].Clm[mbCase1]->currentText(), QStringLiteral("小数以下３桁"));
    OkAndApply({&a});
    // The link mark is stored as FollowTree and the chosen mode as DigitShift, here 1 for one
    // place below.
    EXPECT_EQ(a.cnv.FollowTree, 1);
    EXPECT_EQ(a.cnv.DigitShift, 1);
}

TEST_F(FrmMarumeLsTest, UnusedRowsStayHiddenAndDesignModeShowsUseMarks)
{
    for (bool design : {false, true}) {
        // A new row in each pass keeps the design pass free of what the first pass left.
        Row a;
        a.marume.E[1].Used = 0;
        a.marume.C.Used = 1;
        a.marume.C.Caption = QStringLiteral("算出数量");
        Open({&a}, skGeneralCalc, design);
        // Box, Chk, Nam and Lbl are indexed from mbE1, whereas Clm takes the mb value itself, as
        // in Clm[mbC] below.
        const size_t c = mbC - mbE1;
        EXPECT_TRUE(form->Box[c]->isVisible());
        EXPECT_FALSE(form->Box[mbE2 - mbE1]->isVisible());
        // Design mode puts a check box and a name edit where the normal mode has a plain label.
        // The label's text is filled in both.
        EXPECT_EQ(form->Chk[c]->isVisible(), design);
        EXPECT_EQ(form->Nam[c]->isVisible(), design);
        EXPECT_EQ(form->Lbl[c]->isVisible(), !design);
        EXPECT_EQ(form->Lbl[c]->text(), QStringLiteral("算出数量"));
        EXPECT_FALSE(form->PnlMSSK->isVisible());
        EXPECT_EQ(form->Tabs->tabText(0), QStringLiteral("計算書情報"));
        EXPECT_GE(form->Clm[mbC]->findText(QStringLiteral("小数以下６桁")), 0);
        if (design) {
            // Used starts at 1, so the click clears it. The old caption is deleted first so that
            // the committed text stands alone.
            QTest::mouseClick(form->Chk[c], Qt::LeftButton);
            form->Nam[c]->selectAll();
            QTest::keyClick(form->Nam[c], Qt::Key_Delete);
            // Japanese comes through the input method.
            QInputMethodEvent typed;
            typed.setCommitString(QStringLiteral("計算数量"));
            QApplication::sendEvent(form->Nam[c], &typed);
        }
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
        // The first pass changes nothing, so OK must give back the same mark and caption.
        EXPECT_EQ(marume.C.Used, design ? 0 : 1);
        EXPECT_EQ(marume.C.Caption,
                  design ? QStringLiteral("計算数量") : QStringLiteral("算出数量"));
    }
}

TEST_F(FrmMarumeLsTest, NoToTheTallyQuestionKeepsTheDialogOpen)
{
    form = std::make_unique<TFrmMarumeLs>(nullptr, nullptr);
    TLsObj sheet;
    sheet.LsTyp = skQuantityTally;
    TMarume m;
    InitMarume(skQuantityTally, m);
    // The S row has to be in use, because unused rows are hidden and the test picks digits in its
    // box.
    m.S.Used = 1;
    form->Setup(nullptr, nullptr, sheet, nullptr, nullptr, m, false, false);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Pick(form->Clm[mbS], QStringLiteral("小数以下１桁"));
    // The message raised by OK takes this answer. After No the stored digits are still 3, but the
    // box keeps the 1 the user picked, so the next OK can go on from there.
    script->answers = {MsgAnswer::No};
    QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(m.S.Digits, 3);
    EXPECT_EQ(form->Clm[mbS]->currentText(), QStringLiteral("小数以下１桁"));
    script->answers = {MsgAnswer::Yes};
    QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(m.S.Digits, 1);
    // After Yes the digits are written, and the dialog also reports that the summary changed.
    EXPECT_TRUE(form->SummaryChanged());
}

} // namespace
