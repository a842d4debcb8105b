/*
 * Checks how SetMouseCursor sets and clears the application's override cursor, and how
 * SuppressMouseCursor makes changes in between have no effect.
 */
#include "ZqTest.h"
#include "foundation/Graphics.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace zq;

TEST(BusyCursor, OnlyTheOutermostOperationChangesTheCursor)
{
    SetMouseCursor(Qt::WaitCursor);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    SuppressMouseCursor(true);
    SuppressMouseCursor(true);
    // One release after two calls leaves one open, so the cursor stays locked.
    SuppressMouseCursor(false);
    SetMouseCursor(Qt::ArrowCursor); // an inner operation: ignored
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SuppressMouseCursor(false);

    SetMouseCursor(Qt::ArrowCursor);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}
