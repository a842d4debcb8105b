#pragma once
// The master database behind a master-database folder, as the identification tool sees it:
// which database it is, the age of each master table and the connection to it.
//
// A table's age is a number that changes whenever the table may have changed. The tables of
// an SQLite database share one file, so there it is the file's modification time in
// milliseconds since 1970 (its write-ahead log counted), the same for every table. A server
// database has no files: there it is a digest of the table's rows, read with the rights to read
// the masters only, so that the tool installs nothing other writers of the masters depend on. A
// missing file or table has the age -1.
#include "database/DbAlias.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zq {
class TDbZQ;
class TMyDb;
} // namespace zq

namespace zq::dbid {

class TMasterDatabase
{
public:
    // Finds the master database of Folder, in this order: the registered SQLite database when
    // its file lies in the folder, the folder's own database file ("ZQ.db"), the registered
    // PostgreSQL database. Raises EZQError when none applies. Nothing is opened yet.
    explicit TMasterDatabase(const QString &folder);
    ~TMasterDatabase();
    TMasterDatabase(const TMasterDatabase &) = delete;
    TMasterDatabase &operator=(const TMasterDatabase &) = delete;

    const TDbAlias &Alias() const { return m_alias; }
    // The ages of the named tables (on a server this connects first).
    std::vector<qint64> Ages(const QStringList &tables);
    // The connected database (connecting on first use).
    TMyDb &Db();

private:
    std::unique_ptr<TDbZQ> m_db;
    TDbAlias m_alias;
    bool m_sessionAlias = false;
    // The SQLite file's age, taken before the first connection touches the file.
    qint64 m_fileAge = -1;
};

// The age of an SQLite database file: the later modification time of the file and its
// write-ahead log in milliseconds since 1970; -1 when the file is missing.
qint64 DatabaseFileAge(const QString &file);

// Server table ages: 60 bits of the MD5 digest of a table's row count and its rows' texts in a
// fixed order (a positive number), -1 for a missing table.
std::vector<qint64> ReadContentAges(TMyDb &db, const QStringList &tables);

// Removes the change triggers, their function and stamp table that earlier versions of the tool
// installed, as far as the login may; a trigger left in place keeps refusing the writes of roles
// without rights on the stamp table.
void RemoveChangeStamps(TMyDb &db, const QStringList &tables);

} // namespace zq::dbid
