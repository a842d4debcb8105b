#pragma once
// Statements run through the engine's own client library on the connection Qt opened, where
// Qt's driver would add work of its own: on SQLite each value is bound in its own type to a
// statement prepared once and rows are read straight from the engine; on PostgreSQL appended
// rows go to the server as COPY streams. Failures come back as the QSqlError the Qt driver
// would have given, so that one mapping turns them into errors.
#include "database/DbTypes.h"

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlDatabase;

namespace zq {

// A column of a row as the engine holds it, for readers that go without a QVariant: a whole
// number, a real, a text in UTF-8 (valid until the next row is read), none, or Other for what
// only Value gives (a blob, or every column of an engine that gives no cells).
struct TSqlCell
{
    enum TKind { Null, Integer, Float, Text, Other };
    TKind Kind = Other;
    qint64 Int = 0;
    double Real = 0;
    const char *Utf8 = nullptr;
    qsizetype Size = 0;
};

// One row of a query as it is read: the value of a column by its number (a null QVariant for
// none), valid until the next row is read.
class TSqlRow
{
public:
    virtual ~TSqlRow() = default;
    virtual QVariant Value(int column) const = 0;
    virtual TSqlCell Cell(int column) const
    {
        (void)column;
        return {};
    }
    // The cells of columns 0 to Count - 1 as Cell gives each, read in one call for the row.
    virtual void Cells(TSqlCell *cells, int count) const
    {
        for (int i = 0; i < count; ++i)
            cells[i] = Cell(i);
    }
};

// Receives the last row of a query's rows and their count before the rows are handed over.
using TSqlWhole = std::function<void(const TSqlRow &last, int rows)>;

class TNativeSql
{
public:
    TNativeSql();
    ~TNativeSql();
    TNativeSql(const TNativeSql &) = delete;
    TNativeSql &operator=(const TNativeSql &) = delete;

    // SQLite: runs the insert Sql (prepared once per text) with the values; false, with Error
    // set, when the engine refused the row; Id receives the new row's identity. False with no
    // error when the connection is not an SQLite one (the caller then goes through Qt).
    bool LiteInsert(QSqlDatabase &db, const QString &sql, const QVariantList &values, qint64 &id,
                    QSqlError &error);
    bool LiteInsert(QSqlDatabase &db, const QString &sql, const TSqlValues &values, qint64 &id,
                    QSqlError &error);
    // SQLite: runs the query Sql with the values and hands each row to Row; false, with Error
    // set, when the engine failed (Row may have run for the rows before), and false with no
    // error when the connection is not an SQLite one.
    bool LiteRows(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                  const std::function<void(const TSqlRow &)> &row, QSqlError &error);
    // PostgreSQL: runs the statement Sql (prepared once per text on the connection) with the
    // values, handing each row it gives to Row (when given) as the server sends it; false, with
    // Error set, when the server refused it (Row may have run for the rows before), and false
    // with no error when the connection is not a PostgreSQL one or a query of Qt's still holds
    // it.
    // A query sent ahead (PgReadAhead) with the same text and values is not run again: its rows
    // and its outcome are read. Query marks a statement that changes nothing: rows sent ahead
    // for another query are then held for their own reading; any other statement gives them up.
    // When the rows sent ahead are all at hand, Whole (when given) first receives the last of
    // them and their count, so that the caller can send the next query ahead before it takes
    // them.
    bool PgRun(QSqlDatabase &db, const QString &sql, const QVariantList &values,
               const std::function<void(const TSqlRow &)> *row, int &rowsAffected, QSqlError &error,
               bool query = false, const TSqlWhole *whole = nullptr);
    // PostgreSQL: sends the query Sql with the values ahead of its reading, so that the server
    // works on it while the caller goes on; inside a transaction under a savepoint of its own,
    // so that its failure ends nothing unless it is read. False when nothing was sent (the
    // connection is not a PostgreSQL one or is busy).
    bool PgReadAhead(QSqlDatabase &db, const QString &sql, const QVariantList &values);
    // Takes in what was sent ahead and gives it up (Keep: holds its rows for their reading),
    // readying the connection for statements of Qt's.
    void PgSettleReadAhead(QSqlDatabase &db, bool keep = false);
    // Takes in what has arrived of the rows sent ahead, without waiting, so that the server can
    // go on sending them.
    void PgPollReadAhead(QSqlDatabase &db);
    // Whether the last PgRun read rows sent ahead.
    bool PgReadAheadUsed() const;
    // PostgreSQL: runs Prefix (statements without rows, "" for none) and "COPY Table (Columns)
    // FROM STDIN" in one exchange and leaves the server taking rows; false, with Error set, when
    // the server refused either or the connection is not a PostgreSQL one, and false with no
    // error while a query of Qt's still holds the connection. After a true the rows go in with
    // PgCopyPut, then PgCopyEnd and PgCopyResult, before anything else runs on the connection.
    // Suffix (a query, "" for none) runs after the COPY, in the same exchange; PgCopyResult
    // gives its first value.
    bool PgCopyStart(QSqlDatabase &db, const QString &prefix, const QString &table,
                     const QString &columns, QSqlError &error, const QString &suffix = QString());
    // Adds one row, the values and then the identity, in COPY's text form to Text.
    static void PgCopyRow(QByteArray &text, const QVariantList &values, qint64 id);
    // Sends Text (whole rows) on the open COPY and empties it; false when it could not be sent.
    static bool PgCopyPut(QSqlDatabase &db, QByteArray &text);
    // Ends the open COPY (giving it up when Failed) and returns while the server finishes it.
    static void PgCopyEnd(QSqlDatabase &db, bool failed);
    // Waits for the outcome of the ended COPY: false, with Error set, when the server refused
    // its rows (the statement then left nothing behind inside its savepoint).
    // Value receives the first value of the query after the COPY (empty for none).
    static bool PgCopyResult(QSqlDatabase &db, QSqlError &error, QByteArray *value = nullptr);
    // Whether the outcome of the ended COPY has come, without waiting for it.
    static bool PgCopyDone(QSqlDatabase &db);
    // Gives up every prepared statement (a table changed).
    void Clear();
    // Forgets every prepared statement without a word to the server (the connection is being
    // closed or was lost). With the connection given, an SQLite connection its driver failed
    // to close because of these statements is closed here.
    void Forget(const QSqlDatabase *connection = nullptr);
    // Gives up the prepared statements of SQLite only (the connection as for Forget).
    void ClearLite(const QSqlDatabase *connection = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace zq
