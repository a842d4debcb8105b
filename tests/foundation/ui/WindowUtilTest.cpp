/*
 * Checks that ForceForegroundWindow, given a child widget, restores the minimised window holding
 * it, and that a null widget is accepted.
 */
#include "foundation/ui/WindowUtil.h"
#include "ZqTest.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace zq;

TEST(WindowUtil, ForegroundRestoresAMinimisedWindow)
{
    QWidget top;
    QWidget *child = new QWidget(&top);
    top.showMinimized();
    ASSERT_TRUE(top.isMinimized());
    ForceForegroundWindow(child);
    EXPECT_FALSE(top.isMinimized());
    EXPECT_TRUE(top.isVisible());
    ForceForegroundWindow(nullptr); // nothing to do
}
