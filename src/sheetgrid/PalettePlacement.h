#pragma once
// Where the colour and border palettes open: at a point (under a tool button or the mouse),
// kept on the screen, or centred over their owner when no point is given.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace zq {

class TPalettePlacement
{
public:
    // The top-left corner for a dialog of Size asked for at (X, Y) on Screen; nothing when X or
    // Y is negative (centre over the owner). Lift is how far a dialog that would reach below the
    // screen ends above its bottom.
    static std::optional<QPoint> Position(const QRect &screen, const QSize &size, int x, int y,
                                          int lift);
};

} // namespace zq
