#pragma once
// Makes a top-level window the application's active window for keyboard tests.
#include "GuiWait.h"

#include <QApplication>
#include <QWidget>

namespace zqtest {

// Activates the window and waits until the application has taken it as its active window: a
// shortcut reaches only that one. The platform may call a window active before, and a late
// activation of a window shown earlier can still arrive after the newer one's.
inline bool ActivateWindow(QWidget &window)
{
    window.activateWindow();
    return WaitUntil([&] { return QApplication::activeWindow() == &window; });
}

} // namespace zqtest
