#include "foundation/ZQResource.h"

#include "foundation/ZQRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zq {

QString GetSystemID()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper();
}

QString GetRegistryKey()
{
    const QString name = GlobalSettings.RegistryKeyName.trimmed().isEmpty()
                             ? GetSystemID()
                             : GlobalSettings.RegistryKeyName;
    return QStringLiteral("Software\\VorelSystem\\") + name;
}

} // namespace zq
