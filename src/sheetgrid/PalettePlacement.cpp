/*
 * Moves a dialog's requested corner up or left when it would overrun the screen's bottom or right
 * edge.
 */
#include "PalettePlacement.h"

namespace zq {

std::optional<QPoint> TPalettePlacement::Position(const QRect &screen, const QSize &size, int x,
                                                  int y, int lift)
{
    if (x < 0 || y < 0)
        return std::nullopt;
    const int screenBottom = screen.top() + screen.height();
    const int screenRight = screen.left() + screen.width();
    // With bottom 1080, height 300, y 900 and lift 40, top becomes 740.
    const int top = y + size.height() > screenBottom ? screenBottom - size.height() - lift : y;
    const int left = x + size.width() > screenRight ? screenRight - size.width() : x;
    return QPoint(left, top);
}

} // namespace zq
