#pragma once
// A benchmark's private settings folder, made before the application: the database aliases it
// registers and any settings never reach the user's own. Its SQLite databases lie in "db".
#include "database/DbAlias.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace zqbench {

class BenchHome
{
public:
    BenchHome()
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
    }
    // Registers the SQLite database File ("<File>.db" in the folder) and answers its alias.
    QString SqliteAlias(const QString &file) const
    {
        zq::TDbAlias lite;
        lite.Name = QStringLiteral("ZQBENCH_") + file;
        lite.Type = zq::kDriverSQLite;
        lite.Path = m_home.filePath(QStringLiteral("db"));
        lite.Database = file + QStringLiteral(".db");
        zq::WriteDbAlias(lite);
        return lite.Name;
    }
    QString SqliteFile(const QString &file) const
    {
        return m_home.filePath(QStringLiteral("db/") + file + QStringLiteral(".db"));
    }

private:
    QTemporaryDir m_home;
};

} // namespace zqbench
