/*
 * Brings the top-level window holding a widget to the front, taking it out of the minimised state
 * first.
 */
#include "WindowUtil.h"

namespace zq {

void ForceForegroundWindow(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = window->window();
    if (top->isMinimized())
        top->setWindowState((top->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    top->show();
    top->raise();
    top->activateWindow();
}

} // namespace zq
