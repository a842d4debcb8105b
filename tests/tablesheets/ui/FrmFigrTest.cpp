#include "tablesheets/ui/FrmFigr.h"
#include "../../controls/ui/GridTestUtil.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;

namespace {

TMarume Roundings()
{
    TMarume m;
    m.C.Kind = 1, m.C.Digits = 3;
    m.S.Kind = 1, m.S.Digits = 2;
    m.E[0].Kind = 1, m.E[0].Digits = 2;
    m.E[1].Kind = 1, m.E[1].Digits = 2;
    m.E[2].Kind = 1, m.E[2].Digits = 0;
    return m;
}

QString Cell(TDesignGrid *grid, int col, int row)
{
    QString text;
    grid->Sheet()->GetEditText(col, row, text, true);
    return text;
}

class FrmFigrTest : public ::testing::Test
{
protected:
    void Open(bool volume)
    {
        dialog.Setup(volume, &rec, Roundings(), 5);
        zqtest::ShowActive(dialog, {760, 420});
    }
    // Types a dimension into the current cell and enters it; the cursor moves on.
    void Enter(const char *text)
    {
        zqtest::Type(QString::fromUtf8(text));
        zqtest::Key(Qt::Key_Return);
    }
    // Keys as the window system hands them: to the dialog's window, which passes them on to
    // the control that has the focus.
    void WindowType(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(dialog.windowHandle(), *c);
    }
    void WindowEnter() { QTest::keyClick(dialog.windowHandle(), Qt::Key_Return); }
    TRecFigr rec;
    TFrmFigr dialog;
};

} // namespace

TEST_F(FrmFigrTest, TypedTrapezoidShowsItsLinesAndVolumeAndOKReturnsThem)
{
    Open(true);
    EXPECT_EQ(dialog.CmbFig->count(), 6);
    EXPECT_EQ(dialog.LblSury->text(), QStringLiteral("体  積(m3)"));
    dialog.CmbFig->setCurrentIndex(fkTrapezoid);
    EXPECT_EQ(Cell(dialog.DesignGrid, 1, 4), QStringLiteral("Ｃ"));
    EXPECT_EQ(Cell(dialog.DesignGrid, 1, 5), QStringLiteral("延長"));
    EXPECT_FALSE(dialog.DesignGrid->Sheet()->GetRowRecord(6, 0)->Visible);

    dialog.DesignGrid->setFocus();
    dialog.DesignGrid->GotoCell(2, 2);
    EXPECT_EQ(dialog.PictureVariant(), 1);
    // A = 1.5, B = 2.5, C = 0.8, 延長 10, ヶ所数 2: (1.5 + 2.5) x 0.8 / 2 = 1.6, x 10 x 2 = 32.
    for (const char *dim : {"1.5", "2.5", "0.8", "10"})
        Enter(dim);
    EXPECT_EQ(dialog.DesignGrid->Row(), 7);
    // Nothing is evaluated while the cell editor is open: the count still counts as 0.
    zqtest::Type(QStringLiteral("2"));
    EXPECT_EQ(dialog.EdtSury->text().trimmed(), QStringLiteral("0.00"));
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(dialog.EdtSury->text().trimmed(), QStringLiteral("32.00"));
    // Enter in the last cell with a quantity goes on to 変　更.
    EXPECT_EQ(QApplication::focusWidget(), dialog.BtnOK);

    const TSheet *formulas = dialog.FormulaGrid->Sheet();
    EXPECT_EQ(Cell(dialog.FormulaGrid, 1, 2), QStringLiteral("Round((Ａ＋Ｂ)×Ｃ÷2,3)＝単位面積"));
    EXPECT_EQ(Cell(dialog.FormulaGrid, 1, 4), QStringLiteral("Round(単位体積×ヶ所数,2)＝体積"));
    EXPECT_EQ(formulas->GetRowCount(), 6);
    dialog.BtnAnswer->click();
    EXPECT_TRUE(dialog.AnswerGrid->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.BtnAnswer->text(), QStringLiteral("算式表示"));
    EXPECT_TRUE(Cell(dialog.AnswerGrid, 1, 2).contains(QStringLiteral("1.5")));

    dialog.BtnOK->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(rec.Kind, fkTrapezoid);
    EXPECT_EQ(rec.Dims, (TFigureDims{"1.5", "2.5", "0.8", "10", "", "2"}));
    EXPECT_TRUE(rec.Formula.startsWith(QStringLiteral("#!Ａ=1.50\r\n#!Ｂ=2.50\r\n#!Ｃ=0.80\r\n")));
    EXPECT_TRUE(rec.Formula.endsWith(QStringLiteral("Round(単位体積×ヶ所数,2)＝体積")));
}

TEST_F(FrmFigrTest, AnInvalidFigureShowsTheErrorAndStillReturnsItsDimensions)
{
    rec = {fkCircle, {"2", "360.5", "", "", "", "1"}, {}};
    Open(false);
    EXPECT_EQ(dialog.CmbFig->count(), 5);
    EXPECT_EQ(dialog.EdtSury->text().trimmed(), QStringLiteral("図形エラー"));
    EXPECT_EQ(dialog.EdtSury->palette().color(QPalette::Text), QColor(Qt::red));
    // Enter on the count cell stays in the grid while the figure is in error.
    dialog.DesignGrid->setFocus();
    dialog.DesignGrid->GotoCell(2, 7);
    zqtest::Key(Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), dialog.BtnOK);

    dialog.BtnOK->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(rec.Dims[1], QStringLiteral("360.5"));
    EXPECT_EQ(rec.Formula, QString());
}

TEST_F(FrmFigrTest, FinalFormulaCollapsesByTheOptionAndHiddenRowsKeepTheirEntries)
{
    rec = {fkTrapezoid, {"1", "2", "3", "", "", "1"}, {}};
    Open(false);
    dialog.CmbFig->setCurrentIndex(fkRectangle);
    EXPECT_FALSE(dialog.DesignGrid->Sheet()->GetRowRecord(4, 0)->Visible);
    EXPECT_EQ(Cell(dialog.DesignGrid, 2, 4), QStringLiteral("3"));

    const bool option = GlobalSettings.BasicCalF1Count;
    const auto restore = qScopeGuard([option] { GlobalSettings.BasicCalF1Count = option; });
    GlobalSettings.BasicCalF1Count = true;
    EXPECT_EQ(dialog.FinalFormula(),
              QStringLiteral("#!Ａ=1.00\r\n#!Ｂ=2.00\r\n#!ヶ所数=1.00\r\nRound(Ａ×Ｂ,2)＝面積"));
    GlobalSettings.BasicCalF1Count = false;
    EXPECT_TRUE(dialog.FinalFormula().endsWith(QStringLiteral("Round(単位面積×ヶ所数,2)＝面積")));
}

TEST_F(FrmFigrTest, EnterFromTheWindowWalksTheDimensionsAndTakesThemOnChange)
{
    Open(true);
    dialog.CmbFig->setCurrentIndex(fkRectangle);
    ASSERT_EQ(QApplication::focusWidget(), dialog.CmbFig);
    // Enter on the figure list goes on to the first value; then each Enter to the next shown one.
    WindowEnter();
    for (const char *dim : {"2", "3", "10", "2"}) {
        WindowType(dim);
        WindowEnter();
    }
    EXPECT_EQ(Cell(dialog.DesignGrid, 2, 2), QStringLiteral("2"));
    EXPECT_EQ(Cell(dialog.DesignGrid, 2, 3), QStringLiteral("3"));
    EXPECT_EQ(Cell(dialog.DesignGrid, 2, 5), QStringLiteral("10"));
    EXPECT_EQ(Cell(dialog.DesignGrid, 2, 7), QStringLiteral("2"));
    EXPECT_EQ(dialog.EdtSury->text().trimmed(), QStringLiteral("120.00"));
    ASSERT_EQ(QApplication::focusWidget(), dialog.BtnOK);
    WindowEnter();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(rec.Dims, (TFigureDims{"2", "3", "", "10", "", "2"}));
}

// A dimension of 10^18 or more stays in exponent form in its cell; the figure is computed from
// that number, not from the digits of its text (1E20 was taken as 120).
TEST_F(FrmFigrTest, ADimensionShownWithAnExponentIsComputedAsThatNumber)
{
    struct TCase
    {
        const char *Typed, *Shown, *Quantity, *FirstLine;
    };
    const TCase cases[] = {
        {"1E20", "1E20", "8E20", "#!Ａ=1E20"},
        {"123456789012345678901234", "1.23456789012346E23", "9.87654312098768E23",
         "#!Ａ=1.23456789012346E23"},
        {"1.5e1", "15", "140.00", "#!Ａ=15.00"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        rec = {};
        Open(true);
        dialog.CmbFig->setCurrentIndex(fkTrapezoid);
        dialog.DesignGrid->setFocus();
        dialog.DesignGrid->GotoCell(2, 2);
        // (A + 2.5) x 0.8 / 2 x 10 x 2
        for (const char *dim : {c.Typed, "2.5", "0.8", "10", "2"})
            Enter(dim);
        EXPECT_EQ(Cell(dialog.DesignGrid, 2, 2), QString::fromUtf8(c.Shown));
        EXPECT_EQ(dialog.EdtSury->text().trimmed(), QString::fromUtf8(c.Quantity));
        dialog.BtnOK->click();
        EXPECT_TRUE(rec.Formula.startsWith(QString::fromUtf8(c.FirstLine) + u"\r\n"));
    }
}
