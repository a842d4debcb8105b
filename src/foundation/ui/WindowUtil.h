#pragma once
#include <QWidget>

namespace zq {

// Brings a window to the front: restored when minimised, raised and activated.
void ForceForegroundWindow(QWidget *window);

} // namespace zq
