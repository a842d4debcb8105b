#pragma once
// Window helpers: bringing a window to the front, and the hourglass over a step.
#include <QGuiApplication>
#include <QWidget>

namespace zq {

// Brings a window to the front: restored when minimised, raised and activated.
void ForceForegroundWindow(QWidget *window);

// The hourglass for as long as the object lives.
class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace zq
