/*
 * Builds mouse events by hand and delivers them through QApplication::sendEvent, so the target's
 * handler has finished when a helper returns. Press, Move and Release all go through SendMouse,
 * and Click is a Press and a Release at one position.
 */
#pragma once
// Mouse events sent straight to a widget, for the widget tests (with the waits on the event loop).
#include "GuiWait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace zqtest {

inline void SendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

inline void Press(QWidget *target, const QPoint &pos,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(target, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

inline void Move(QWidget *target, const QPoint &pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // A move has no button of its own, only those held. The default acts as a left-button drag;
    // pass Qt::NoButton for a plain hover.
    SendMouse(target, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void Release(QWidget *target, const QPoint &pos,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton)
{
    // After a release the button no longer counts as held.
    SendMouse(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

inline void Click(QWidget *target, const QPoint &pos,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Press(target, pos, modifiers);
    Release(target, pos, modifiers);
}

} // namespace zqtest
