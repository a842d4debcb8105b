#pragma once
// Everything that differs between SQLite and PostgreSQL: connection set-up, column types,
// ordering of nulls, identifier case, transient and key errors, and the table lock.
#include "database/DbAlias.h"

#include <QString>
#include <memory>

class QSqlDatabase;
class QSqlError;

namespace zq {

class TMyDb;

class TSqlDialect
{
public:
    virtual ~TSqlDialect();
    // The dialect of an alias; throws EDatabaseError for an unknown driver.
    static std::unique_ptr<TSqlDialect> Create(const TDbAlias &alias);

    virtual QString QtDriver() const = 0;
    virtual QString DriverName() const = 0;
    // A shared database server (PostgreSQL) rather than the embedded file database.
    virtual bool IsServer() const = 0;
    virtual void Configure(QSqlDatabase &db, const TDbAlias &alias, const QString &user,
                           const QString &password) const = 0;
    // Session settings made after every (re)connection; throws EDatabaseError.
    virtual void StartSession(QSqlDatabase &db, const QString &owner) const = 0;

    virtual QString ColumnType(quint8 dataType, int size) const = 0;
    // The hidden identity column of every table.
    virtual QString RowIdColumn() const = 0;
    // ORDER BY term with nulls before every value in ascending order.
    virtual QString OrderTerm(const QString &column, bool descending) const = 0;
    virtual QString IndexColumn(const QString &column) const = 0;
    // A name as the database stores it (PostgreSQL folds unquoted names to lower case).
    virtual QString StoredName(const QString &name) const = 0;
    virtual QString BeginSql() const = 0;
    // Whether a failed statement spoils the surrounding transaction unless fenced by a savepoint.
    virtual bool StatementSavepoints() const = 0;
    // One column: the names of the tables of the current schema, and those of the session
    // schema qualified by it.
    virtual QString TableListSql() const = 0;
    // The schema whose tables only this connection sees and which goes with it, written to
    // without a journal on disk: empty where the side sets are kept as every other table.
    virtual QString SessionSchema() const = 0;

    virtual bool IsTransient(const QSqlError &error) const = 0;
    virtual bool IsKeyViolation(const QSqlError &error) const = 0;
    // A statement that gave up waiting for a lock of another connection.
    virtual bool IsBusy(const QSqlError &error) const = 0;
    // How long one statement waits for such a lock before it fails as busy.
    virtual void SetBusyTimeout(QSqlDatabase &db, int ms) const = 0;
    // Whether a busy statement outside a transaction is tried again, in short waits between
    // which the window stays responsive, until the whole wait has passed (else the engine waits
    // the whole time at once).
    virtual bool RetriesBusy() const = 0;

    // Table locks (true when taken): a lock taken while others are held nests inside them, and
    // the end of a lock ends the innermost one only.
    virtual bool LockTableFor(TMyDb &db, const QString &table) = 0;
    virtual void EndTableLock(TMyDb &db, bool commit) = 0;
    virtual int DefaultLockTimeoutMs() const = 0;

    // Marks the database as used by one session of Key, until the connection ends; false when
    // another connection holds that mark, or another program of the machine's user that may
    // still be alive holds it (its connection may only be down for a while).
    virtual bool ClaimSession(TMyDb &db, const QString &key) = 0;
    // Takes the marks again after a reconnection; false when one of them is lost (another
    // session took it while the connection was down), and the session must write no more.
    virtual bool RenewSessionClaims(TMyDb &db) = 0;
    // Gives the marks up (the connection is being closed).
    virtual void ReleaseSessionClaims() = 0;
};

// The number of the server's mark for session Key in schema Owner.
qint64 SessionClaimNumber(const QString &owner, const QString &key);

} // namespace zq
