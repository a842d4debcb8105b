#pragma once
// Named connection entries ("aliases") of the database layer, kept in the settings:
// the driver and either the SQLite file or the PostgreSQL server and database.
#include <QString>
#include <QStringList>

namespace zq {

struct TDbAlias
{
    QString Name;
    QString Type;     // "SQLITE" or "POSTGRESQL"
    QString Path;     // SQLite: the folder of the database file
    QString Database; // SQLite: the file name inside Path (or an absolute file); PostgreSQL: the
                      // database
    QString Server;   // PostgreSQL host
    int Port = 0;     // PostgreSQL port (0: the driver's default)
    bool ReadOnly = false; // SQLite: the file is opened for reading only

    bool IsSQLite() const;
    bool IsPostgreSQL() const;
    // The SQLite file the alias names.
    QString SQLiteFile() const;
    // The entry as NAME=VALUE lines.
    QStringList Params() const;
};

inline const QString kDriverSQLite = QStringLiteral("SQLITE");
inline const QString kDriverPostgreSQL = QStringLiteral("POSTGRESQL");

// Reads an alias: one of this run first, then the user's entry, then the machine-wide one;
// false when none exists.
bool ReadDbAlias(const QString &name, TDbAlias &alias);
// Reads the entry of one scope only.
bool ReadStoredDbAlias(const QString &name, bool systemScope, TDbAlias &alias);
// Writes an alias into the user's settings (or the machine-wide ones); raises EZQError when the
// settings cannot be written.
void WriteDbAlias(const TDbAlias &alias, bool systemScope = false);
void RemoveDbAlias(const QString &name, bool systemScope = false);
QStringList DbAliasNames();
// The file that keeps the aliases of a scope.
QString DbAliasFile(bool systemScope);

// An alias that exists for this run only, never written to the settings (a database opened on
// a folder that no entry names); it hides a stored entry of the same name.
void AddSessionAlias(const TDbAlias &alias);
void RemoveSessionAlias(const QString &name);

} // namespace zq
