/*
 * Drives the figure style dialog the way a person does, by typing, ticking and clicking, and
 * checks both the fields on screen and the information written back. Each test fills a TOLEInfo,
 * passes its address to SetOLEInfo and then works on the dialog's public controls. The dialog
 * keeps what is entered in its own fields, and the TOLEInfo changes when OK is pressed. The small
 * helpers at the top hide how the edits and check boxes must be handled for input to count.
 */
#include "sheetgrid/ui/OLEStyle.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/OLEContainerEx.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// An object of 378 x 189 pixels (10 x 5 cm) shown at its natural size.
TOLEInfo Natural()
{
    TOLEInfo info;
    info.NaturalWidth = 378;
    info.NaturalHeight = 189;
    return info;
}

// Types a text into an edit as a person would: select all, type, leave.
void Type(TEditUpDown *edit, const QString &text, bool leave = true)
{
    // Selecting everything first makes the keys replace the old text instead of adding to it.
    edit->Edit()->selectAll();
    QTest::keyClicks(edit->Edit(), text);
    // The exit signal is emitted by hand, with no change of focus. With leave false a test can
    // look at the state between typing and leaving.
    if (leave)
        Q_EMIT edit->Edit()->OnExit();
}

// Clicks a check box on its box, at the left end.
void Toggle(QCheckBox *box)
{
    // A check box wider than its label does not react over its whole width, so the click goes 6
    // pixels in from the left edge and halfway down.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

double Pos(TEditUpDown *edit)
{
    return double(edit->Position());
}

} // namespace

TEST(OLEStyle, OpensWithOriginalSizeAndFullRates)
{
    TOLEInfo info = Natural();
    TOLEStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("図の書式設定"));
    EXPECT_EQ(dialog.LblOriginalWidth->text(), QStringLiteral("10 cm"));
    EXPECT_EQ(dialog.LblOriginalHeight->text(), QStringLiteral("5 cm"));
    EXPECT_EQ(dialog.EditRateWidth->Text(), QStringLiteral("100 %"));
    EXPECT_EQ(dialog.EditRateHeight->Text(), QStringLiteral("100 %"));
    EXPECT_EQ(dialog.EditSizeWidth->Text(), QStringLiteral("10 cm"));
    EXPECT_EQ(dialog.EditSizeAngle->Text(), QStringLiteral("0 °"));
    EXPECT_TRUE(dialog.ChkHoldAspect->isChecked());
    EXPECT_EQ(dialog.EditTrimLeft->Text(), QStringLiteral("0 cm"));
}

TEST(OLEStyle, RatesAndSizesFollowEachOther)
{
    TOLEInfo info = Natural();
    TOLEStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.show();
    // Aspect held: a width rate of 50 halves both sizes; the height rate follows.
    Type(dialog.EditRateWidth, QStringLiteral("50"), false);
    // Half of 10 cm and half of 5 cm. The sizes follow while the rate is being typed, before the
    // field is left.
    EXPECT_NEAR(Pos(dialog.EditSizeWidth), 5, 1e-9);
    EXPECT_NEAR(Pos(dialog.EditSizeHeight), 2.5, 1e-9);
    EXPECT_EQ(dialog.EditRateHeight->Text(), QStringLiteral("50 %"));
    EXPECT_EQ(dialog.EditRateWidth->Text(), QStringLiteral("50")); // as typed

    // A typed size takes effect on leaving the field.
    Type(dialog.EditSizeHeight, QStringLiteral("1"), false);
    // Still 5 from the step before: the typed height of 1 has no effect yet.
    EXPECT_NEAR(Pos(dialog.EditSizeWidth), 5, 1e-9);
    Q_EMIT dialog.EditSizeHeight->Edit()->OnExit();
    EXPECT_NEAR(Pos(dialog.EditSizeHeight), 1, 1e-9);
    // A height of 1 of 5 cm is 20 %, and with the aspect held the width becomes 20 % of 10 cm,
    // which is 2.
    EXPECT_NEAR(Pos(dialog.EditSizeWidth), 2, 1e-9);
    EXPECT_EQ(dialog.EditRateWidth->Text(), QStringLiteral("20 %"));
    EXPECT_EQ(dialog.EditRateHeight->Text(), QStringLiteral("20 %"));

    // Aspect free: only the width moves.
    Toggle(dialog.ChkHoldAspect);
    // An assertion that stops the test, because the checks below mean nothing while the aspect is
    // still held.
    ASSERT_FALSE(dialog.ChkHoldAspect->isChecked());
    Type(dialog.EditSizeWidth, QStringLiteral("7.5"));
    EXPECT_NEAR(Pos(dialog.EditSizeHeight), 1, 1e-9);
    // 7.5 of 10 cm is 75 %, while the height stays at 1 of 5 cm.
    EXPECT_EQ(dialog.EditRateWidth->Text(), QStringLiteral("75 %"));
    EXPECT_EQ(dialog.EditRateHeight->Text(), QStringLiteral("20 %"));
}

TEST(OLEStyle, RatesReferToTheOpeningSizeWithoutTheOriginal)
{
    TOLEInfo info = Natural();
    // With this flag off the dialog opens with the 4 x 3 cm set below, not with the natural 10 x 5
    // cm.
    info.NeedsReset = false;
    info.Size = {4, 3};
    info.RefOriginal = false;
    info.HoldAspect = true;
    TOLEStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.show();
    EXPECT_FALSE(dialog.ChkRefOriginal->isChecked());
    // The reference is the opening size itself, so 4 of 4 and 3 of 3 cm both give 100 %.
    EXPECT_EQ(dialog.EditRateWidth->Text(), QStringLiteral("100 %"));
    EXPECT_EQ(dialog.EditRateHeight->Text(), QStringLiteral("100 %"));
    // Referring to the original: 4 of 10 cm.
    Toggle(dialog.ChkRefOriginal);
    EXPECT_EQ(dialog.EditRateWidth->Text(), QStringLiteral("40 %"));
    // 3 of 5 cm. The two rates may differ although the aspect is held, since changing the
    // reference leaves the sizes alone.
    EXPECT_EQ(dialog.EditRateHeight->Text(), QStringLiteral("60 %"));
    // A zero reference gives a zero rate, not an error.
    TOLEInfo empty;
    TOLEStyle none;
    none.SetOLEInfo(&empty);
    EXPECT_EQ(none.EditRateWidth->Text(), QStringLiteral("0 %"));
}

TEST(OLEStyle, AngleStepsByItsButtonsOnly)
{
    TOLEInfo info = Natural();
    TOLEStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.show();
    EXPECT_TRUE(dialog.EditSizeAngle->ReadOnly());
    // The fourth click stays at 270: the angle stops at its end and does not wrap round to 0.
    const int expected[] = {90, 180, 270, 270};
    for (int degrees : expected) {
        QTest::mouseClick(dialog.EditSizeAngle->UpButton(), Qt::LeftButton);
        EXPECT_EQ(Pos(dialog.EditSizeAngle), degrees);
    }
    EXPECT_EQ(dialog.EditSizeAngle->Text(), QStringLiteral("270 °"));
    // From 270 the clicks give 180, 90 and 0, and the fourth stays at 0.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(dialog.EditSizeAngle->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Pos(dialog.EditSizeAngle), 0);
}

TEST(OLEStyle, ResetsAndOk)
{
    TOLEInfo info = Natural();
    TOLEStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.show();
    // Typed while the aspect is still held, so the height becomes 1.5. The box is cleared only
    // afterwards.
    Type(dialog.EditSizeWidth, QStringLiteral("3"));
    QTest::mouseClick(dialog.EditSizeAngle->UpButton(), Qt::LeftButton);
    Toggle(dialog.ChkPrnAutoSize);
    Toggle(dialog.ChkHoldAspect);
    Type(dialog.EditTrimLeft, QStringLiteral("0.5"));
    Type(dialog.EditTrimBottom, QStringLiteral("1.25"));

    // Cancel leaves the information alone.
    info.Modified = false;
    QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    EXPECT_FALSE(info.Modified);
    EXPECT_NEAR(double(info.GetSize(0)), 10, 1e-2);

    // OK writes every value and marks the information modified.
    QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(info.Modified);
    EXPECT_NEAR(double(info.GetSize(0)), 3, 1e-9);
    EXPECT_NEAR(double(info.GetSize(1)), 1.5, 1e-9);
    EXPECT_EQ(info.GetAngle(), 90);
    EXPECT_FALSE(info.PrnAutoSize);
    EXPECT_FALSE(info.HoldAspect);
    EXPECT_NEAR(double(info.GetTrim(0)), 0.5, 1e-9);
    EXPECT_NEAR(double(info.GetTrim(3)), 1.25, 1e-9);

    // Size reset: natural size, angle 0, options on except the print option.
    TOLEStyle again;
    // Opens with the values just written (3 x 1.5 cm, turned by 90, aspect free), so each reset
    // has something to undo.
    again.SetOLEInfo(&info);
    again.show();
    QTest::mouseClick(again.BtnSizeReset, Qt::LeftButton);
    EXPECT_NEAR(Pos(again.EditSizeWidth), 10, 1e-2);
    EXPECT_NEAR(Pos(again.EditSizeHeight), 5, 1e-2);
    EXPECT_EQ(Pos(again.EditSizeAngle), 0);
    EXPECT_TRUE(again.ChkHoldAspect->isChecked());
    EXPECT_FALSE(again.ChkPrnAutoSize->isChecked());
    // The trims have a reset button of their own.
    QTest::mouseClick(again.BtnTrimReset, Qt::LeftButton);
    EXPECT_EQ(Pos(again.EditTrimBottom), 0);

    // OK without changes still marks the information modified.
    TOLEInfo plain = Natural();
    TOLEStyle untouched;
    untouched.SetOLEInfo(&plain);
    // Cleared after SetOLEInfo, so that a mark found later can only come from OK.
    plain.Modified = false;
    untouched.BtnOKClick();
    EXPECT_TRUE(plain.Modified);
    EXPECT_NEAR(double(plain.GetSize(0)), 10, 1e-2);
}
