/*
 * Holds one SQLite file open for the life of an object and runs SQL on it, either for its effect
 * or to boil a result set down to a digest string. Each failed open, Exec or prepare leaves its
 * message in m_error, which a later success does not clear. Rows and Texts answer an empty string
 * when the statement cannot be prepared.
 */
#pragma once
// SQLite's own connection to a benchmark design's file: the peer that does the same work
// through the C API.
#include "BenchDigest.h"

#include <QString>
#include <sqlite3.h>

#include <string>

namespace zqbench {

class TSqlitePeer
{
public:
    explicit TSqlitePeer(const QString &file)
    {
        // SQLite normally hands back a handle even when the open fails, so the message can be read
        // from it and the destructor still has to close it.
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            m_error = sqlite3_errmsg(m_db);
    }
    ~TSqlitePeer() { sqlite3_close(m_db); }
    bool Exec(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        // The message is SQLite's own allocation: it is copied before it is freed, and may be
        // null.
        m_error = message ? message : "error";
        sqlite3_free(message);
        return false;
    }
    // The rows of a two-column query, the second with three decimals.
    std::string Rows(const QString &sql)
    {
        zqbench::LineDigest digest;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_db);
            return {};
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            digest.Add(QStringLiteral("%1|%2\n")
                           .arg(sqlite3_column_int64(stmt, 0))
                           .arg(sqlite3_column_double(stmt, 1), 0, 'f', 3));
        sqlite3_finalize(stmt);
        return digest.Text("rows");
    }
    // The rows of a query, every column as its text.
    std::string Texts(const QString &sql)
    {
        zqbench::LineDigest digest;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_db);
            return {};
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QString line;
            // A NULL column gives a null pointer, which becomes an empty text, so NULL and '' look
            // alike here.
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                line += QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))) +
                        QLatin1Char('|');
            digest.Add(line + QLatin1Char('\n'));
        }
        sqlite3_finalize(stmt);
        return digest.Text("rows");
    }
    const std::string &Error() const { return m_error; }
    sqlite3 *Handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    std::string m_error;
};

} // namespace zqbench
