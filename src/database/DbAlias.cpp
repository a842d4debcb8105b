/*
 * Resolves a database name to its connection entry. Entries live in two places: a map in memory
 * for the current run, guarded by a mutex, and INI files of the user and system scopes, where each
 * alias is a group named after it. ReadDbAlias asks the map first and then the two files, stopping
 * at the first hit. Writing, removing and listing stored aliases deal with the files alone, so
 * session aliases do not appear in DbAliasNames.
 */
#include "database/DbAlias.h"

#include "foundation/ZQTypes.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <map>

namespace zq {

// These two names determine where the INI files lie. Every QSettings here uses the same pair;
// changing one would leave existing entries unfound.
static const QString kOrg = QStringLiteral("VorelSystem");
static const QString kApp = QStringLiteral("ZQDatabase");

// Case does not matter, so "sqlite" in a hand-edited entry also matches. An unknown type answers
// false here and in IsPostgreSQL.
bool TDbAlias::IsSQLite() const
{
    return Type.compare(kDriverSQLite, Qt::CaseInsensitive) == 0;
}
bool TDbAlias::IsPostgreSQL() const
{
    return Type.compare(kDriverPostgreSQL, Qt::CaseInsensitive) == 0;
}

// With Path "/data", an empty Database gives "/data/ZQ.db", "a.db" gives "/data/a.db", and
// "/x/a.db" stays as it is, Path being ignored.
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

namespace {
QMutex g_sessionLock;
// Call it with g_sessionLock held, and keep the lock as long as the reference or an iterator is
// used.
std::map<QString, TDbAlias> &SessionAliases()
{
    static std::map<QString, TDbAlias> aliases;
    return aliases;
}
bool ReadSession(const QString &name, TDbAlias &a)
{
    QMutexLocker lock(&g_sessionLock);
    const auto it = SessionAliases().find(name);
    if (it == SessionAliases().end())
        return false;
    // Copied out under the lock, so the caller's alias does not depend on the map afterwards.
    a = it->second;
    return true;
}
QSettings::Scope ScopeOf(bool systemScope)
{
    return systemScope ? QSettings::SystemScope : QSettings::UserScope;
}
} // namespace

void AddSessionAlias(const TDbAlias &alias)
{
    QMutexLocker lock(&g_sessionLock);
    SessionAliases()[alias.Name] = alias;
}

void RemoveSessionAlias(const QString &name)
{
    QMutexLocker lock(&g_sessionLock);
    SessionAliases().erase(name);
}

static bool ReadFrom(QSettings::Scope scope, const QString &name, TDbAlias &a)
{
    QSettings s(QSettings::IniFormat, scope, kOrg, kApp);
    // Without this a user-scope lookup would also see system-scope groups, and ReadStoredDbAlias
    // could not tell the scopes apart.
    s.setFallbacksEnabled(false);
    if (!s.childGroups().contains(name))
        return false;
    // ReadOnly has no key in the file, so the caller's value stays. A missing PORT reads as 0.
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
    return ReadSession(name, alias) || ReadFrom(QSettings::UserScope, name, alias) ||
           ReadFrom(QSettings::SystemScope, name, alias);
}

bool ReadStoredDbAlias(const QString &name, bool systemScope, TDbAlias &alias)
{
    return !name.isEmpty() && ReadFrom(ScopeOf(systemScope), name, alias);
}

QString DbAliasFile(bool systemScope)
{
    return QSettings(QSettings::IniFormat, ScopeOf(systemScope), kOrg, kApp).fileName();
}

void WriteDbAlias(const TDbAlias &a, bool systemScope)
{
    QSettings s(QSettings::IniFormat, ScopeOf(systemScope), kOrg, kApp);
    // Drops the whole old group first, so no key of an earlier entry survives beside the five
    // written below.
    s.remove(a.Name);
    s.beginGroup(a.Name);
    s.setValue(QStringLiteral("TYPE"), a.Type);
    s.setValue(QStringLiteral("PATH"), a.Path);
    s.setValue(QStringLiteral("DATABASE NAME"), a.Database);
    s.setValue(QStringLiteral("SERVER NAME"), a.Server);
    s.setValue(QStringLiteral("PORT"), a.Port);
    s.endGroup();
    // Writes to disk now; status() below can then report a failure that would otherwise surface
    // only later.
    s.sync();
    // A machine-wide entry needs the administrator; never report it written when it is not.
    if (s.status() != QSettings::NoError)
        throw EZQError(QStringLiteral("データベースの別名「%1」を書き込めません。[%2]")
                           .arg(a.Name, s.fileName()));
}

void RemoveDbAlias(const QString &name, bool systemScope)
{
    QSettings s(QSettings::IniFormat, ScopeOf(systemScope), kOrg, kApp);
    s.remove(name);
    s.sync();
}

QStringList DbAliasNames()
{
    QStringList names =
        QSettings(QSettings::IniFormat, QSettings::UserScope, kOrg, kApp).childGroups();
    // The user's names come first, and a name present in both scopes is listed once, as
    // ReadDbAlias would find the user's entry first.
    for (const QString &n :
         QSettings(QSettings::IniFormat, QSettings::SystemScope, kOrg, kApp).childGroups())
        if (!names.contains(n))
            names << n;
    return names;
}

} // namespace zq
