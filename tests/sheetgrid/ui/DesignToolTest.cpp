// The row-height and column-width dialog: captions, the size it gives back and how it closes.
#include "sheetgrid/ui/DesignTool.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// GetSize reads the text in the box as it stands, without OK being pressed, and gives row heights
// in whole pixels. With 0.75 points to the pixel, as at 96 dpi, 13.6 points are 18.13 pixels,
// which round to 18 and so to 13.5 points; 15 is exactly 20 pixels. Text that is not a number
// gives 0.
TEST(FrmDesignTool, CaptionAndTypedSizeInWholePixels)
{
    TFrmDesignTool dialog;
    dialog.Setup(true, 13.5L);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("行高の変更"));
    EXPECT_EQ(dialog.EdtSize->text(), QStringLiteral("13.5"));
    dialog.Setup(false, 8.38L);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("列幅の変更"));
    EXPECT_EQ(dialog.EdtSize->text(), QStringLiteral("8.38"));
    struct Case
    {
        const char *typed;
        double size;
    };
    const Case cases[] = {{"13.6", 13.5}, {"13.5", 13.5}, {"15", 15.0}, {"abc", 0.0}, {"", 0.0}};
    dialog.Setup(true, 13.5L); // row heights in whole pixels
    for (const Case &c : cases) {
        dialog.EdtSize->setText(QString::fromUtf8(c.typed));
        EXPECT_NEAR(double(dialog.GetSize()), c.size, 1e-9) << c.typed;
    }
}

// The flag given to Setup decides the rounding as well as the caption: a width goes to two
// decimals, so 9.375 gives 9.38, while 0.5 stays as typed.
TEST(FrmDesignTool, ColumnWidthsKeepTheirUnit)
{
    TFrmDesignTool dialog;
    dialog.Setup(false, 8.38L);
    struct Case
    {
        const char *typed;
        double width;
    };
    // Widths are kept to hundredths, as the sheet keeps them; no conversion through points.
    const Case cases[] = {
        {"10", 10.0}, {"8.38", 8.38}, {"9.375", 9.38}, {"0.5", 0.5}, {"abc", 0.0}};
    for (const Case &c : cases) {
        dialog.EdtSize->setText(QString::fromUtf8(c.typed));
        EXPECT_NEAR(double(dialog.GetSize()), c.width, 1e-9) << c.typed;
    }
}

// GetSize turns abc into 0, which the range in the message includes, so OK has to look at the
// typed text and not just at the size. 410 and 256 lie just above the two upper limits.
TEST(FrmDesignTool, OkRefusesASizeOutsideItsRangeAndStaysOpen)
{
    zqtest::MessageScript messages;
    QWidget editor;
    editor.resize(600, 400);
    editor.show();
    struct Case
    {
        bool row;
        const char *typed;
        const char *message;
    };
    const Case cases[] = {
        {true, "-4.5", "行の高さには0～409.5の数値を入力してください。"},
        {true, "abc", "行の高さには0～409.5の数値を入力してください。"},
        {true, "410", "行の高さには0～409.5の数値を入力してください。"},
        {false, "256", "列の幅には0～255の数値を入力してください。"},
    };
    for (const Case &c : cases) {
        messages->shown.clear();
        TFrmDesignTool dialog(&editor);
        dialog.Setup(c.row, 13.5L);
        // ShowModalOver blocks until the dialog closes, so the steps are queued beforehand and run
        // in the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&dialog, &c, &messages] {
            ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.isVisible(); }));
            dialog.EdtSize->setText(QString::fromUtf8(c.typed));
            dialog.BtnOK->click();
            EXPECT_TRUE(dialog.isVisible()) << c.typed;
            ASSERT_EQ(messages->shown.size(), 1u);
            EXPECT_EQ(messages->shown[0].text, QString::fromUtf8(c.message));
            // A size in range is then taken.
            dialog.EdtSize->setText(QStringLiteral("15"));
            // This second OK closes the dialog and lets ShowModalOver return.
            dialog.BtnOK->click();
        });
        EXPECT_EQ(dialog.ShowModalOver(&editor), int(QDialog::Accepted));
        EXPECT_NEAR(double(dialog.GetSize()), 15.0, 1e-9);
    }
}

TEST(FrmDesignTool, OkAndCancelAnswerTheModalShow)
{
    QWidget editor;
    editor.resize(600, 400);
    editor.show();
    for (bool ok : {true, false}) {
        TFrmDesignTool dialog(&editor);
        dialog.Setup(true, 13.5L);
        // Queued before the modal show for the same reason as in the test above; the button
        // clicked last decides the result.
        QTimer::singleShot(0, &dialog, [&dialog, ok] {
            ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.isVisible(); }));
            dialog.EdtSize->setFocus();
            // Entering the size selects it, so typing replaces it.
            ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.EdtSize->hasSelectedText(); }));
            QTest::keyClicks(dialog.EdtSize, QStringLiteral("20"));
            // Enter in the size moves on to OK instead of closing.
            QTest::keyClick(dialog.EdtSize, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            (ok ? dialog.BtnOK : dialog.BtnCancel)->click();
        });
        EXPECT_EQ(dialog.ShowModalOver(&editor),
                  ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The typed text survives Cancel too, so a caller has to go by the result of ShowModalOver
        // and not by the text. Reading exactly 20 also shows that the typing replaced 13.5 instead
        // of adding to it.
        EXPECT_EQ(dialog.EdtSize->text(), QStringLiteral("20"));
    }
}

} // namespace
