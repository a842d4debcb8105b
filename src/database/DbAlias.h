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

    bool IsSQLite() const;
    bool IsPostgreSQL() const;
    // The SQLite file the alias names.
    QString SQLiteFile() const;
    // The entry as NAME=VALUE lines.
    QStringList Params() const;
};

inline const QString kDriverSQLite = QStringLiteral("SQLITE");
inline const QString kDriverPostgreSQL = QStringLiteral("POSTGRESQL");

// Reads an alias: the user's entry first, then the machine-wide one; false when neither exists.
bool ReadDbAlias(const QString &name, TDbAlias &alias);
// Writes an alias into the user's settings (or the machine-wide ones).
void WriteDbAlias(const TDbAlias &alias, bool systemScope = false);
void RemoveDbAlias(const QString &name, bool systemScope = false);
QStringList DbAliasNames();

} // namespace zq
