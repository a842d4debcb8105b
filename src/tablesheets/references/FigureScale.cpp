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
    if (rounding == TScaleRounding::Truncate) {
        // In whole numbers: a size that comes out whole is never cut one pixel short by the
        // binary form of the factor (1 000 pixels at 50 % are 512, not 511).
        const auto cut = [&](int side) {
            return int(qint64(side) * percent * 1024 / (qint64(100) * longer));
        };
        return {cut(figure.width()), cut(figure.height())};
    }
    const long double factor = 1024.0L / longer;
    const auto round = [rounding](long double x) {
        return int(rounding == TScaleRounding::HalfEven ? std::nearbyint(x) : std::trunc(x));
    };
    return {round(factor * figure.width() * percent / 100),
            round(factor * percent / 100 * figure.height())};
}

} // namespace zq
