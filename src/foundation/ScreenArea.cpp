/*
 * Answers questions about the screen through one shared pointer, which refers to the Qt-backed
 * source until a caller installs another. The pointer does not own its target: whoever installs a
 * source keeps it alive until it is replaced. Without a GUI application a 1024 x 768 screen is
 * reported.
 */
#include "ScreenArea.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace zq {

namespace {
class RealScreens : public IScreenArea
{
public:
    QSize ScreenSize() const override
    {
        const QScreen *s = Primary();
        return s ? s->geometry().size() : QSize(1024, 768);
    }
    QRect WorkArea(const QRect &rect) const override
    {
        if (!Primary())
            return QRect(0, 0, 1024, 768);
        const QScreen *s = QGuiApplication::screenAt(rect.center());
        for (const QScreen *candidate : QGuiApplication::screens())
            if (!s && candidate->geometry().intersects(rect))
                s = candidate;
        return (s ? s : Primary())->availableGeometry();
    }

private:
    static const QScreen *Primary()
    {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                   ? QGuiApplication::primaryScreen()
                   : nullptr;
    }
};
RealScreens g_real;
IScreenArea *g_area = &g_real;
} // namespace

IScreenArea &Screens()
{
    return *g_area;
}

IScreenArea *SetScreenArea(IScreenArea *area)
{
    // Null stands for the real screens, so passing the result back later restores the earlier
    // state.
    IScreenArea *previous = g_area == &g_real ? nullptr : g_area;
    g_area = area ? area : &g_real;
    return previous;
}

} // namespace zq
