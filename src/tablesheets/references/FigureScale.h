#pragma once
// The size a figure is shown at: its longer side is 1024 pixels at 100 %, scaled by the
// percentage and rounded as the view asks.
#include <QSize>

namespace zq {

enum class TScaleRounding { HalfEven, Truncate };

QSize ScaledFigureSize(QSize figure, int percent, TScaleRounding rounding);

// Scales of the figure viewer: -1 fits the view.
inline constexpr int kFitScale = -1;

} // namespace zq
