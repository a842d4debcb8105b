// Figure sizes at a scale.
#include "FigureScale.h"

#include <algorithm>
#include <cmath>

namespace zq {

QSize ScaledFigureSize(QSize figure, int percent, TScaleRounding rounding)
{
    const int longer = std::max(figure.width(), figure.height());
    if (longer <= 0)
        return {};
    const long double factor = 1024.0L / longer;
    const auto round = [rounding](long double x) {
        return int(rounding == TScaleRounding::HalfEven ? std::nearbyint(x) : std::trunc(x));
    };
    return {round(factor * figure.width() * percent / 100),
            round(factor * percent / 100 * figure.height())};
}

} // namespace zq
