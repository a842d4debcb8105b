/*
 * Keeps one command guard and one set of run flags for the whole process, and clears the guard
 * from the event dispatcher's aboutToBlock signal.
 */
#include "foundation/CommandGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace zq {

bool TCommandGuard::Enter()
{
    if (m_set)
        return false;
    m_set = true;
    return true;
}

TCommandGuard &CommandGuard()
{
    static TCommandGuard guard;
    return guard;
}

TRunStateFlags &RunStateFlags()
{
    static TRunStateFlags flags;
    return flags;
}

void InstallCommandGuardIdleHandler()
{
    static QMetaObject::Connection idle;
    if (idle)
        return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Without a dispatcher the connection stays empty, so a later call can still install the
    // handler.
    if (!dispatcher)
        return;
    idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp,
                            [] { CommandGuard().Clear(); });
}

} // namespace zq
