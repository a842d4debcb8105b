#pragma once
// The screen as windows see it: the pixel size that names remembered placements and the work
// area (screen less task bars) that windows are kept inside. Replaceable, so that a placement can
// be checked against any screen.
#include <QRect>
#include <QSize>

namespace zq {

class IScreenArea
{
public:
    virtual ~IScreenArea() = default;
    // Width and height of the primary screen in pixels.
    virtual QSize ScreenSize() const = 0;
    // The work area of the monitor that holds Rect, else that of the primary monitor.
    virtual QRect WorkArea(const QRect &rect) const = 0;
};

// The source in use; never null.
IScreenArea &Screens();
// Installs a source (nullptr restores the real screens); returns the previous one.
IScreenArea *SetScreenArea(IScreenArea *area);

} // namespace zq
