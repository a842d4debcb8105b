#include "database/DbAlias.h"

#include <QDir>
#include <QSettings>

namespace zq {

static const QString kOrg = QStringLiteral("VorelSystem");
static const QString kApp = QStringLiteral("ZQDatabase");

bool TDbAlias::IsSQLite() const
{
    return Type.compare(kDriverSQLite, Qt::CaseInsensitive) == 0;
}
bool TDbAlias::IsPostgreSQL() const
{
    return Type.compare(kDriverPostgreSQL, Qt::CaseInsensitive) == 0;
}

QString TDbAlias::SQLiteFile() const
{
    if (QDir::isAbsolutePath(Database))
        return Database;
    return QDir(Path).filePath(Database.isEmpty() ? QStringLiteral("ZQ.db") : Database);
}

QStringList TDbAlias::Params() const
{
    QStringList l{QStringLiteral("TYPE=") + Type};
    if (IsSQLite()) {
        l << QStringLiteral("PATH=") + Path << QStringLiteral("DATABASE NAME=") + Database;
    } else {
        l << QStringLiteral("SERVER NAME=") + Server
          << QStringLiteral("PORT=") + QString::number(Port)
          << QStringLiteral("DATABASE NAME=") + Database;
    }
    return l;
}

static bool ReadFrom(QSettings::Scope scope, const QString &name, TDbAlias &a)
{
    QSettings s(QSettings::IniFormat, scope, kOrg, kApp);
    if (!s.childGroups().contains(name))
        return false;
    s.beginGroup(name);
    a.Name = name;
    a.Type = s.value(QStringLiteral("TYPE")).toString();
    a.Path = s.value(QStringLiteral("PATH")).toString();
    a.Database = s.value(QStringLiteral("DATABASE NAME")).toString();
    a.Server = s.value(QStringLiteral("SERVER NAME")).toString();
    a.Port = s.value(QStringLiteral("PORT")).toInt();
    return true;
}

bool ReadDbAlias(const QString &name, TDbAlias &alias)
{
    if (name.isEmpty())
        return false;
    return ReadFrom(QSettings::UserScope, name, alias) ||
           ReadFrom(QSettings::SystemScope, name, alias);
}

void WriteDbAlias(const TDbAlias &a, bool systemScope)
{
    QSettings s(QSettings::IniFormat, systemScope ? QSettings::SystemScope : QSettings::UserScope,
                kOrg, kApp);
    s.remove(a.Name);
    s.beginGroup(a.Name);
    s.setValue(QStringLiteral("TYPE"), a.Type);
    s.setValue(QStringLiteral("PATH"), a.Path);
    s.setValue(QStringLiteral("DATABASE NAME"), a.Database);
    s.setValue(QStringLiteral("SERVER NAME"), a.Server);
    s.setValue(QStringLiteral("PORT"), a.Port);
    s.endGroup();
    s.sync();
}

void RemoveDbAlias(const QString &name, bool systemScope)
{
    QSettings s(QSettings::IniFormat, systemScope ? QSettings::SystemScope : QSettings::UserScope,
                kOrg, kApp);
    s.remove(name);
    s.sync();
}

QStringList DbAliasNames()
{
    QStringList names =
        QSettings(QSettings::IniFormat, QSettings::UserScope, kOrg, kApp).childGroups();
    for (const QString &n :
         QSettings(QSettings::IniFormat, QSettings::SystemScope, kOrg, kApp).childGroups())
        if (!names.contains(n))
            names << n;
    return names;
}

} // namespace zq
