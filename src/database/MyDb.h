#pragma once
// A database connection over Qt Sql: an alias from the settings names an SQLite file (the
// embedded default) or a PostgreSQL database (the shared server).
#include "database/DbAlias.h"
#include "database/DbTypes.h"
#include "database/NativeSql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSqlQuery;

namespace zq {

class TSqlDialect;
class TMyTbl;

// The connection's own session: the name under which its Qt connection is registered.
class TMySession
{
public:
    TMySession();
    QString SessionName;
};

// The rows and column names a statement produced, fetched completely.
struct TSqlResult
{
    QStringList Columns;
    std::vector<std::vector<QVariant>> Rows;
    int RowsAffected = 0;
};

class TMyDb
{
public:
    TMyDb();
    virtual ~TMyDb();
    TMyDb(const TMyDb &) = delete;
    TMyDb &operator=(const TMyDb &) = delete;

    // Connects to the alias; the owner is the schema that qualifies table names on the server.
    // No login window is shown by this layer (LoginPrompt is kept for descendants).
    bool Connect(const QString &alias, const QString &owner, const QString &user,
                 const QString &password, bool loginPrompt);
    // Opens the connection, then SetupSession; engine failures throw EDatabaseError.
    bool Open();
    virtual void SetupSession();
    // Closes and reopens the connection; never throws. A failure is logged and kept in
    // LastReconnectError. A connection that could not take its session claim back writes no
    // more: every statement then fails with ClaimLostMessage, and so does every reconnection.
    bool Reconnect();
    bool ClaimLost() const { return m_claimLost; }
    QString ClaimLostMessage() const;
    const QString &LastReconnectError() const { return m_lastError; }
    void Close();
    bool Connected() const;

    QString GetDatabaseType() const;
    QString GetDriverName(const QString &alias) const;
    QString GetAliasPath(const QString &alias) const;
    void GetAliasParams(const QString &alias, QStringList &list) const;
    void GetTableNames(const QString &pattern, bool extensions, bool systemTables,
                       QStringList &list);
    static QString ExpandDatabaseName(const QString &templ, const QString &server,
                                      const QString &alias, const QString &password);

    // Exclusive lock of a table across connections (none: only the transaction on the server).
    // True when taken; the caller then ends it with CommitTable or RollbackTable. A lock taken
    // while another is held nests inside it: ending it ends the inner one and keeps the outer
    // one with what was written under it.
    bool LockTable(TMyTbl *table);
    void CommitTable();
    void RollbackTable();
    bool HoldsTableLock() const { return m_lockDepth > 0; }
    int TableLockDepth() const { return m_lockDepth; }

    // Marks the database as used by one session of Key (a user) until this connection ends;
    // false when another connection holds the mark.
    bool ClaimSession(const QString &key);
    // What follows the base name of this session's transfer tables ("IO" and eight hexadecimal
    // digits of the claimed session key, or of this connection when none is claimed): letters
    // and digits that no work number or stored table name ends in.
    QString TransferSuffix() const;

    // The longest time a statement waits for a lock another connection holds before it fails
    // with EDatabaseBusy naming the table; outside a transaction the statement is tried again
    // within that time where the database allows it.
    int BusyTimeoutMs() const { return m_busyTimeoutMs; }
    void SetBusyTimeoutMs(int ms);

    // The shared database server rather than the embedded file.
    bool IsServer() const;
    const TSqlDialect &Dialect() const;
    // The dialect's schema of tables that last as long as the connection; empty unconnected.
    QString SessionSchema() const;
    QSqlDatabase &Sql() { return m_sql; }
    const TDbAlias &Alias() const { return m_alias; }

    // Runs one statement with bound values and fetches its rows; throws EDatabaseError
    // (EDatabaseBusy when another connection's lock outlasted the wait).
    TSqlResult Run(const QString &sql, const QVariantList &binds = {});
    // Run for a statement that fails neither on data nor on locks (session settings, sequence
    // numbers): inside a transaction it takes no savepoint of its own.
    TSqlResult RunPlain(const QString &sql, const QVariantList &binds = {});
    // Runs a query and hands each row to Row as it is read, nothing kept in between. The query
    // takes no savepoint: inside a transaction on the server its failure ends the transaction.
    // Whole: as for TNativeSql::PgRun (rows sent ahead only).
    void RunRows(const QString &sql, const QVariantList &binds,
                 const std::function<void(const TSqlRow &)> &row, const TSqlWhole *whole = nullptr);
    // Sends the query Sql ahead of the RunRows that will run it with the same values, so that
    // the server works on it while the caller goes on (on the server only). Rows and failure
    // are then those RunRows gives; any statement other than a query before that gives it up,
    // so that its rows are read after that statement, as they would be.
    void ReadAhead(const QString &sql, const QVariantList &binds);
    // Takes in what has arrived of a query sent ahead, without waiting.
    void PollReadAhead() { m_native.PgPollReadAhead(m_sql); }
    // Whether the last RunRows read rows sent ahead.
    bool RowsReadAhead() const { return m_native.PgReadAheadUsed(); }
    // Appends one row to Table (a checked name): Columns names the columns of Values, the row
    // identity not among them; the new row's identity. A row whose key is taken is refused with
    // EKeyViolation and the transaction goes on. With Gather, inside a transaction on the
    // server, the rows are gathered and sent many to a statement under one savepoint: before any
    // other statement runs and before the transaction ends, when a failure raises the error of
    // the first row that could not be stored (every other row is stored).
    qint64 AppendRow(const QString &table, const QString &columns, QVariantList values,
                     bool gather = false);
    // The same with values in their own types, bound without a QVariant each on the embedded
    // engine; the rows stored are those of the QVariant form.
    qint64 AppendRow(const QString &table, const QString &columns, TSqlValues values,
                     bool gather = false);
    // Sends the rows AppendRow gathered and waits for their outcome.
    void FlushAppends();
    // Up to three attempts, reconnecting after a transient error (not inside a transaction).
    template <class F> auto Retrying(F &&attempt) -> decltype(attempt())
    {
        for (int i = 1;; ++i) {
            try {
                return attempt();
            } catch (const EDatabaseError &e) {
                if (!e.Transient() || i >= 3 || m_txDepth > 0)
                    throw;
                Reconnect();
            }
        }
    }

    // Low-level transaction nesting; use TMyTransaction. A statement that ran without a
    // savepoint of its own (a query, a settings statement) and failed inside a transaction ends
    // the level it ran in, as the server does: nothing more runs until that level is ended, and
    // committing it rolls it back and throws EDatabaseError. The levels around it go on.
    void BeginTransaction();
    void EndTransaction(bool commit);
    int TransactionDepth() const { return m_txDepth; }
    // Changes whenever the connection was reopened or a table was created or dropped.
    quint64 Generation() const { return m_generation; }
    void SchemaChanged();

    TMySession Session;
    QString DatabaseName;
    QString DriverName;
    QString Owner;
    QString User;
    QString TablePassword;
    bool LoginPrompt = false;
    // Longest wait for a table lock (set from the driver at connection).
    int TableLockTimeoutMs = 60000;

private:
    void OpenConnection();
    void RequireClaims() const;
    void ApplyBusyTimeout();
    void CheckNotSpoiled() const;
    TSqlResult RunOnce(const QString &sql, const QVariantList &binds, bool fenced = true,
                       const std::function<void(const QSqlQuery &)> *rows = nullptr,
                       qint64 *insertId = nullptr);
    QSqlQuery &Prepared(const QString &sql);
    // Runs the statement through the engine's own client library, without a fence; false when
    // the connection is not one it serves (the caller then goes through Qt).
    // Query: the statement changes nothing (rows sent ahead for another query are kept).
    bool RunNative(const QString &sql, const QVariantList &binds,
                   const std::function<void(const TSqlRow &)> *rows, bool query = false,
                   const TSqlWhole *whole = nullptr);
    // Gives up a query sent ahead, before a statement of Qt's.
    void EndReadAhead() { m_native.PgSettleReadAhead(m_sql); }
    // FlushAppends without giving up a query sent ahead.
    void SendGathered();
    // Notes that a statement without a fence failed inside a transaction.
    void SpoilTransaction();
    template <class F> void UntilNotBusy(F &&attempt);
    qint64 NextRowId(const QString &table);
    // The identities held for the table, at least Needed of them (taken a block at a time).
    std::vector<qint64> &TakeRowIds(const QString &table, int needed);
    // On the server: opens the COPY stream of the rows gathered next (their identities taken
    // first), after reading the outcome of the stream before: the refusal of a row of that
    // stream comes back to be raised, the rows of the new stream go on. While the stream before
    // is still being stored and the identities are at hand, the opening is put off (OpenAppends
    // does it once the outcome has come) and the new rows wait.
    std::exception_ptr StartAppends(const QString &table, const QString &columns, int width);
    // Opens the stream StartAppends put off.
    std::exception_ptr OpenAppends();
    // Adds a block of identities the server gave as text to those held for Table.
    void AddRowIds(const QString &table, const QByteArray &list);
    // Ends the stream of the gathered rows (on the embedded database: stores them) and goes on
    // while the server works them through.
    void SendAppends();
    // Waits for the outcome of the rows sent last.
    void SettleCopy();
    void DropAppends();
    // Sql names the table of a busy statement.
    [[noreturn]] void ThrowError(const QSqlError &error, const QString &sql = QString()) const;
    // Runs a statement directly, outside the statement fence.
    void Fence(const QString &step);
    // The end of the outermost transaction, tried again while the database is busy.
    void EndOutermost(bool commit);

    QSqlDatabase m_sql;
    TDbAlias m_alias;
    std::unique_ptr<TSqlDialect> m_dialect;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    int m_txDepth = 0;
    int m_spoiledAt = 0; // the transaction level a failed statement ended, 0 for none
    int m_lockDepth = 0;
    int m_busyTimeoutMs = 20000;
    QString m_sessionKey;
    bool m_claimLost = false;
    quint64 m_generation = 0;
    QString m_lastError;

    // Rows appended inside a transaction on the server and not yet sent.
    struct TPendingAppends
    {
        QString Table;
        QString Columns;
        int Width = 0; // values of one row, its identity included
        int Rows = 0;
        QVariantList Values;
        TSqlValues Cells;   // embedded, rows of typed values: in place of Values
        bool Typed = false; // the rows are in Cells
        qint64 LastId = 0;  // embedded: the identity of the last row
        // Server: the rows go out on an open COPY as they are gathered.
        bool Streaming = false;
        // The stream opens once the outcome of the one before has come: its rows wait in Text.
        bool Deferred = false;
        bool TakesIds = false;   // the stream's exchange ends with a block of identities
        bool SendFailed = false; // part of the stream could not be sent
        QSqlError StartError;    // why the stream could not be opened
        QByteArray Text;         // rows of the stream not yet sent
    } m_appends;
    TPendingAppends m_copy; // sent, their outcome not yet read
    // Stores row by row what the server refused as one stream, raising the first failure.
    void StoreRefusedAppends(const TPendingAppends &batch, const QSqlError &error);
    // Embedded: gathers a row of an append inside a transaction, numbering it; stores the rows.
    template <class Values>
    qint64 GatherLiteRow(const QString &table, const QString &columns, Values &&values);
    // Embedded: AppendRow for either form of values.
    template <class Values>
    qint64 AppendLiteRow(const QString &table, const QString &columns, Values &&values,
                         bool gather);
    void StoreLiteAppends(const TPendingAppends &batch);
    template <class Values> void StoreLiteRows(const TPendingAppends &batch, const Values &values);
    qint64 m_liteNextId = 0; // embedded: the identity of the next gathered row, 0 to be read
    QString m_liteNextTable; // the table m_liteNextId numbers
    std::map<QString, std::vector<qint64>> m_rowIds; // identities taken from the sequence
    bool m_flushing = false;
    // The insert of the last embedded append, made once for a run of rows.
    struct TInsertText
    {
        QString Table;
        QString Columns;
        int Width = -1;
        QString Sql;
    } m_insert;
    TInsertText m_wholeInsert; // the insert of a whole embedded gathering
    TNativeSql m_native;
};

// A transaction (a savepoint when nested) that rolls back unless committed.
class TMyTransaction
{
public:
    explicit TMyTransaction(TMyDb &db);
    ~TMyTransaction();
    TMyTransaction(const TMyTransaction &) = delete;
    TMyTransaction &operator=(const TMyTransaction &) = delete;
    void Commit();

private:
    TMyDb &m_db;
    bool m_open = true;
};

// A table lock for one update: throws ETableLockError when the lock cannot be taken, so the
// update never runs unprotected; rolls back unless committed.
class TTableLock
{
public:
    TTableLock(TMyDb &db, TMyTbl *table);
    ~TTableLock();
    TTableLock(const TTableLock &) = delete;
    TTableLock &operator=(const TTableLock &) = delete;
    void Commit();

private:
    TMyDb &m_db;
    bool m_open = true;
};

} // namespace zq
