/*
 * Drives THintMenuItem through its show and hide delays with a running event loop. ShowFor starts
 * a wait, the loop is pumped until the hint appears or goes, and the timer queries then tell
 * whether anything is still pending.
 */
#include "foundation/ui/HintWindow.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace zq;

namespace {
// Latches the first Show event, so a hint that flashes up between two polls is still caught.
// Returning false lets the event go on to the widget.
struct ShowWatch : QObject
{
    bool shown = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            shown = true;
        return false;
    }
};
} // namespace

TEST(HintWindow, MenuItemHintShowsBesideThePointerAndGoesAway)
{
    THintMenuItem hint;
    QAction item(QStringLiteral("開く"));
    item.setStatusTip(QStringLiteral("設計書を開きます"));
    hint.SetDelays(10, 300);
    hint.ShowFor(&item);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return hint.isVisible(); }));
    EXPECT_EQ(hint.text(), QStringLiteral("設計書を開きます"));
    const QPoint at = QCursor::pos();
    const QFontMetrics fm(hint.font());
    // The pointer must not move between showing and this check: at (100, 200) the hint starts at
    // (116, 216).
    EXPECT_EQ(hint.geometry(), QRect(at.x() + 16, at.y() + 16,
                                     fm.horizontalAdvance(hint.text()) + 6, fm.height() + 4));
    EXPECT_FALSE(hint.ShowTimerActive());
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !hint.isVisible(); }));
    EXPECT_FALSE(hint.HideTimerActive());
}

TEST(HintWindow, EmptyHintOrClosedMenuRemovesTheHintAtOnce)
{
    THintMenuItem hint;
    QAction item(QStringLiteral("開く")), blank(QStringLiteral("閉じる"));
    item.setStatusTip(QStringLiteral("設計書を開きます"));
    for (QAction *next : {&blank, static_cast<QAction *>(nullptr)}) {
        // With a hide delay of a minute, a hint that is gone after the next ShowFor was removed by
        // that call, not by its timer.
        hint.SetDelays(1, 60000);
        hint.ShowFor(&item);
        ASSERT_TRUE(zqtest::WaitUntil([&] { return hint.isVisible(); }));
        hint.ShowFor(next);
        EXPECT_FALSE(hint.isVisible());
        EXPECT_FALSE(hint.ShowTimerActive());
        EXPECT_FALSE(hint.HideTimerActive());
    }
}

TEST(HintWindow, HideDelayShorterThanShowDelayNeverShows)
{
    THintMenuItem hint;
    ShowWatch watch;
    hint.installEventFilter(&watch);
    QAction item(QStringLiteral("開く"));
    item.setStatusTip(QStringLiteral("設計書を開きます"));
    hint.SetDelays(40, 5);
    hint.ShowFor(&item);
    ASSERT_TRUE(
        zqtest::WaitUntil([&] { return !hint.ShowTimerActive() && !hint.HideTimerActive(); }));
    // Runs well past the 40 ms show delay, so a late show would still reach the watcher.
    zqtest::RunEvents(100);
    EXPECT_FALSE(watch.shown);
    EXPECT_FALSE(hint.isVisible());
}
