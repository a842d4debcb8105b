// The calculation basis window shows the package row's texts in its labels, gives each term
// the matching row as its hint, and closes with 閉じる or Escape.
#include "costcalc/productivity/ui/FrmSPKonkyo.h"
#include "PackageRowSample.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Sets up the calculation basis window from the sample package and compares its labels with the
// figures the sample wrote. It then closes the same window twice, first with Escape and then with
// the button.
TEST(FrmSPKonkyoTest, TheLabelsShowThePackageAndEscapeCloses)
{
    PackageRowSample sample;
    TFrmSPKonkyo d;
    d.Setup(sample.Package);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("計算根拠"));
    EXPECT_EQ(d.EdtName->text(), QStringLiteral("コンクリートブロック積"));
    EXPECT_TRUE(d.EdtName->isReadOnly());
    EXPECT_EQ(d.EdtKika->text(), QStringLiteral("間知 控35cm"));
    EXPECT_EQ(d.LblHEAD_MSTTanka->text(), QStringLiteral("12,800"));
    EXPECT_EQ(d.LblHEAD_SPTanka->text(), QStringLiteral("13,250"));
    EXPECT_EQ(d.LblHEAD_SPMaeTanka->text(), QStringLiteral("13,245.678"));
    // The sample writes the ratios 45, 30 and 10 but no fourth one, which appears as 0.
    EXPECT_EQ(d.LblHEAD_H_HS->text(), QStringLiteral("100 - 45 - 30 - 10 - 0"));
    EXPECT_EQ(d.LblHEAD_HB[TSPKonkyo::Labour]->text(), QStringLiteral("35 + 5.5 + 0 + 0"));
    const auto &second = d.LblMEIS[TSPKonkyo::Labour][1];
    // The first price comes from the row R002 below the package, the second from the term itself.
    EXPECT_EQ(second.TS->text(), QStringLiteral("28,100"));
    EXPECT_EQ(second.TB->text(), QStringLiteral("27,000"));
    EXPECT_EQ(second.HS->toolTip(), QStringLiteral("R002\r\n特殊作業員"));
    // The sample has no market term, so its label shows 0 instead of staying blank.
    EXPECT_EQ(d.LblMEIS[TSPKonkyo::Market][0].TB->text(), QStringLiteral("0"));
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("LblMEIS_K_TB1"))->text(),
              QStringLiteral("30,000"));

    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    d.show();
    d.BtnCancel->click();
    EXPECT_FALSE(d.isVisible());
}

} // namespace
