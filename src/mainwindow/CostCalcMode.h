#pragma once
// The state of the public-works cost build-up as the main window keeps it for the whole
// program: 1 while the build-up is open, 2 and 0 in its other states. The unit-price search
// shows prices in state 1 only.
#include <QtGlobal>

namespace zq {

quint8 CostCalcMode();
void SetCostCalcMode(quint8 mode);

} // namespace zq
