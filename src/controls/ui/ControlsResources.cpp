/*
 * Registers the controls' compiled-in resources once, whichever thread asks first, and builds
 * icons by resource path, registering before each lookup.
 */
#include "controls/ui/ControlsResources.h"

#include <mutex>

// Q_INIT_RESOURCE must run outside any namespace.
static void InitControlsQrc()
{
    Q_INIT_RESOURCE(controls_ui);
}

namespace zq {

void InitControlsResources()
{
    static std::once_flag once;
    std::call_once(once, InitControlsQrc);
}

QIcon ControlsIcon(const QString &name)
{
    InitControlsResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

} // namespace zq
