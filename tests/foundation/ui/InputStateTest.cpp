/*
 * Switches three kinds of edit widget to display-only and checks read-only state, background and
 * tab focus, then switches the line edit back. The background comes from the shared
 * GlobalSettings, which a test has to set before the call and reset afterwards.
 */
#include "foundation/ui/InputState.h"
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace zq;

TEST(InputState, DisplayOnlyTakesTheUserColourAndLeavesTheTabOrder)
{
    GlobalSettings.ColorBackOnlyDisplay = 0xC0C0C0;
    QLineEdit edit;
    QSpinBox spin;
    QPlainTextEdit memo;
    SetEditInputState(&edit, false);
    SetEditUpDownInputState(&spin, false);
    SetMemoInputState(&memo, false);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(spin.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(edit.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(memo.focusPolicy() & Qt::TabFocus);

    GlobalSettings.ColorBackOnlyDisplay = 0x0000FF; // red in the low byte
    // Setting the same state again must pick up the changed colour.
    SetEditInputState(&edit, false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 0, 0));

    SetEditInputState(&edit, true);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_TRUE(edit.focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // The settings are global, so later tests would otherwise inherit the red background.
    GlobalSettings = TZQRegistry{};
}
