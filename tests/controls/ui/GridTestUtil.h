#pragma once
// Shows grids in an active window and drives them with keys and the mouse.
#include "controls/ui/GridEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace zqtest {

// Shows a top-level widget at a fixed size and makes it the active window.
inline void ShowActive(QWidget &w, QSize size = {420, 300})
{
    w.resize(size);
    w.show();
    QApplication::setActiveWindow(w.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
}

inline QPoint CellCenter(const zq::TCustomGridEx &g, int col, int row)
{
    return g.CellRect(col, row).center();
}

inline void ClickCell(zq::TCustomGridEx &g, int col, int row,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, CellCenter(g, col, row));
}

// The pointer moved over a widget with no button held.
inline void Hover(QWidget *w, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A key pressed where the focus is, as a person would press it.
inline void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), mods);
}

// Types text where the focus is, one key event carrying each character (the test library
// knows only ASCII keys).
inline void Type(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (ch.unicode() < 0x80) {
            QTest::keyClick(target, ch.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
}

} // namespace zqtest
