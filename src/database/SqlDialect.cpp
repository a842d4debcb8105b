#include "database/SqlDialect.h"

#include "database/LockFile.h"
#include "database/MyDb.h"
#include "foundation/ErrorLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace zq {

TSqlDialect::~TSqlDialect() = default;

static void ExecOrThrow(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(
            QStringLiteral("データベースエラーが発生しました。\n%1").arg(q.lastError().text()));
}

// ---------------------------------------------------------------- SQLite

namespace {

const QString kReadOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");

class TSQLiteDialect final : public TSqlDialect
{
public:
    ~TSQLiteDialect() override
    {
        while (!m_locks.empty())
            Unlock();
        ReleaseSessionClaims();
    }

    QString QtDriver() const override { return QStringLiteral("QSQLITE"); }
    QString DriverName() const override { return kDriverSQLite; }
    bool IsServer() const override { return false; }

    void Configure(QSqlDatabase &db, const TDbAlias &alias, const QString &,
                   const QString &) const override
    {
        const QString file = alias.SQLiteFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        db.setDatabaseName(file);
        db.setConnectOptions(
            alias.ReadOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;%1").arg(kReadOnlyOption)
                           : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }

    void StartSession(QSqlDatabase &db, const QString &) const override
    {
        // A file opened for reading keeps its journal mode: changing it would write.
        if (db.connectOptions().contains(kReadOnlyOption)) {
            ExecOrThrow(db, QStringLiteral("PRAGMA case_sensitive_like=ON"));
            return;
        }
        ExecOrThrow(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        ExecOrThrow(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Pages an import changes stay in memory until its commit (up to 64 MB) instead of
        // going to the log again each time a full cache spills them.
        ExecOrThrow(db, QStringLiteral("PRAGMA cache_size=-65536"));
        // The connection's own tables are rolled back from memory: they go with the
        // connection, so nothing on disk needs to survive a crash for them, and an import
        // into them writes pages only once the cache holds no more.
        ExecOrThrow(db, QStringLiteral("PRAGMA temp.journal_mode=MEMORY"));
        ExecOrThrow(db, QStringLiteral("PRAGMA temp.cache_size=-65536"));
        // LIKE compares letter case as the server does.
        ExecOrThrow(db, QStringLiteral("PRAGMA case_sensitive_like=ON"));
    }

    QString ColumnType(quint8 type, int size) const override
    {
        switch (type) {
        case ftString:
            return QStringLiteral("VARCHAR(%1)").arg(size);
        case ftSmallint:
            return QStringLiteral("SMALLINT");
        case ftInteger:
            return QStringLiteral("INTEGER");
        case ftFloat:
            return QStringLiteral("REAL");
        case ftBlob:
            return QStringLiteral("BLOB");
        default:
            return QStringLiteral("TEXT");
        }
    }
    QString RowIdColumn() const override
    {
        return QStringLiteral("ZQROWID INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    // Nulls come first ascending and last descending by nature.
    QString OrderTerm(const QString &c, bool desc) const override
    {
        return desc ? c + QStringLiteral(" DESC") : c;
    }
    QString IndexColumn(const QString &c) const override { return c; }
    QString StoredName(const QString &name) const override { return name; }
    // Takes the write lock at once, so a transaction never fails half-way on a busy database.
    QString BeginSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool StatementSavepoints() const override { return false; }
    QString TableListSql() const override
    {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                              "LIKE 'sqlite_%' UNION ALL SELECT 'temp.' || name FROM "
                              "sqlite_temp_master WHERE type = 'table' AND name NOT LIKE "
                              "'sqlite_%' ORDER BY 1");
    }
    QString SessionSchema() const override { return QStringLiteral("temp"); }

    // A lost file connection shows as a closed connection; nothing else is cured by reopening.
    bool IsTransient(const QSqlError &) const override { return false; }
    bool IsKeyViolation(const QSqlError &e) const override
    {
        const int code = e.nativeErrorCode().toInt();
        return code == 2067 || code == 1555 ||
               e.databaseText().contains(QLatin1String("UNIQUE constraint"));
    }
    bool IsBusy(const QSqlError &e) const override
    {
        const int code = e.nativeErrorCode().toInt() & 0xff;
        return code == 5 || code == 6; // busy, locked
    }
    void SetBusyTimeout(QSqlDatabase &db, int ms) const override
    {
        ExecOrThrow(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max(ms, 0)));
    }
    bool RetriesBusy() const override { return true; }

    int DefaultLockTimeoutMs() const override { return 60000; }

    // The lock is an exclusively locked file "<table>.ltb" beside the database; the kernel
    // releases it when a run ends, so a file left by a crash blocks nobody. A table this
    // connection holds already is taken again at once.
    bool LockTableFor(TMyDb &db, const QString &table) override
    {
        const QString base = table.isEmpty() ? QStringLiteral("ZQDB") : table;
        for (const THeld &held : m_locks) {
            if (held.Name == base) {
                m_locks.push_back({base, -1, QString()});
                return true;
            }
        }
        const QString path = QFileInfo(db.Alias().SQLiteFile())
                                 .absoluteDir()
                                 .filePath(base + QStringLiteral(".ltb"));
        const int fd = WaitLockFile(path, db.TableLockTimeoutMs);
        if (fd < 0)
            return false;
        m_locks.push_back({base, fd, path});
        return true;
    }

    void EndTableLock(TMyDb &, bool) override { Unlock(); }

    // A locked file "<database file>.<key digest>.ses" beside the database, held open.
    bool ClaimSession(TMyDb &db, const QString &key) override
    {
        if (m_sessions.count(key))
            return true;
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex().left(16));
        const QFileInfo file(db.Alias().SQLiteFile());
        const int fd = TryLockFile(file.absoluteDir().filePath(file.fileName() + QLatin1Char('.') +
                                                               digest + QStringLiteral(".ses")));
        if (fd < 0)
            return false;
        m_sessions.emplace(key, fd);
        return true;
    }
    // The files stay locked across reconnections.
    bool RenewSessionClaims(TMyDb &) override { return true; }
    void ReleaseSessionClaims() override
    {
        for (const auto &[key, fd] : m_sessions)
            ::close(fd);
        m_sessions.clear();
    }

private:
    struct THeld
    {
        QString Name;
        int Fd = -1; // none: a second hold of a table this connection holds already
        QString Path;
    };

    void Unlock()
    {
        if (m_locks.empty())
            return;
        const THeld held = m_locks.back();
        m_locks.pop_back();
        if (held.Fd >= 0)
            ReleaseLockFile(held.Fd, held.Path);
    }

    std::vector<THeld> m_locks; // innermost last
    std::map<QString, int> m_sessions;
};

// ---------------------------------------------------------------- PostgreSQL

class TPostgresDialect final : public TSqlDialect
{
public:
    QString QtDriver() const override { return QStringLiteral("QPSQL"); }
    QString DriverName() const override { return kDriverPostgreSQL; }
    bool IsServer() const override { return true; }

    void Configure(QSqlDatabase &db, const TDbAlias &alias, const QString &user,
                   const QString &password) const override
    {
        db.setHostName(alias.Server);
        if (alias.Port > 0)
            db.setPort(alias.Port);
        db.setDatabaseName(alias.Database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }

    void StartSession(QSqlDatabase &db, const QString &owner) const override
    {
        ExecOrThrow(db, QStringLiteral("SET client_min_messages TO WARNING"));
        if (owner.isEmpty())
            return;
        CheckedIdentifier(owner);
        QSqlQuery probe(db);
        probe.prepare(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"));
        probe.addBindValue(StoredName(owner));
        if (!probe.exec())
            throw EDatabaseError(probe.lastError().text());
        const bool exists = probe.next();
        probe.finish();
        if (!exists)
            ExecOrThrow(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + owner);
        ExecOrThrow(db, QStringLiteral("SET search_path TO ") + owner + QStringLiteral(", public"));
    }

    QString ColumnType(quint8 type, int size) const override
    {
        // Text compares by code point, as on the embedded database.
        switch (type) {
        case ftString:
            return QStringLiteral("VARCHAR(%1) COLLATE \"C\"").arg(size);
        case ftSmallint:
            return QStringLiteral("SMALLINT");
        case ftInteger:
            return QStringLiteral("INTEGER");
        case ftFloat:
            return QStringLiteral("DOUBLE PRECISION");
        case ftBlob:
            return QStringLiteral("BYTEA");
        default:
            return QStringLiteral("TEXT COLLATE \"C\"");
        }
    }
    QString RowIdColumn() const override { return QStringLiteral("ZQROWID BIGSERIAL PRIMARY KEY"); }
    QString OrderTerm(const QString &c, bool desc) const override
    {
        return desc ? c + QStringLiteral(" DESC NULLS LAST") : c + QStringLiteral(" NULLS FIRST");
    }
    QString IndexColumn(const QString &c) const override
    {
        return c + QStringLiteral(" NULLS FIRST");
    }
    QString StoredName(const QString &name) const override { return name.toLower(); }
    QString BeginSql() const override { return QStringLiteral("BEGIN"); }
    bool StatementSavepoints() const override { return true; }
    QString TableListSql() const override
    {
        return QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                              "ORDER BY tablename");
    }
    // On the server the side sets stay with the owner's other tables.
    QString SessionSchema() const override { return {}; }

    bool IsTransient(const QSqlError &e) const override
    {
        const QString state = e.nativeErrorCode();
        // No SQLSTATE: the client lost the connection; class 08 and 57P0x: the server ended it.
        return e.type() == QSqlError::ConnectionError || state.isEmpty() ||
               state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0"));
    }
    bool IsKeyViolation(const QSqlError &e) const override
    {
        return e.nativeErrorCode() == QLatin1String("23505");
    }
    // Lock not available (the wait ran out) or a deadlock the server broke.
    bool IsBusy(const QSqlError &e) const override
    {
        return e.nativeErrorCode() == QLatin1String("55P03") ||
               e.nativeErrorCode() == QLatin1String("40P01");
    }
    void SetBusyTimeout(QSqlDatabase &db, int ms) const override
    {
        ExecOrThrow(db, QStringLiteral("SET lock_timeout = %1").arg(std::max(ms, 1)));
    }
    // A statement inside a transaction cannot be repeated once it failed, so the server waits.
    bool RetriesBusy() const override { return false; }

    int DefaultLockTimeoutMs() const override { return 30000; }

    // A transaction holding an exclusive table lock; other writers wait, readers go on. Inside
    // an open transaction (another lock, say) the lock is a savepoint of it, so giving it up
    // keeps what the transaction wrote before.
    bool LockTableFor(TMyDb &db, const QString &table) override
    {
        try {
            db.BeginTransaction();
        } catch (const EDatabaseError &) {
            return false;
        }
        // The lock's own transaction or savepoint is given up when a step fails, so the steps
        // need none of their own.
        try {
            db.RunPlain(QStringLiteral("SET LOCAL lock_timeout = %1").arg(db.TableLockTimeoutMs));
            if (!table.isEmpty())
                db.RunPlain(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table));
            db.RunPlain(
                QStringLiteral("SET LOCAL lock_timeout = %1").arg(std::max(db.BusyTimeoutMs(), 1)));
            return true;
        } catch (const EDatabaseError &) {
            try {
                db.EndTransaction(false);
            } catch (...) {
                LogCurrentError("LockTableFor: rolling back after a refused lock");
            }
            return false;
        }
    }

    void EndTableLock(TMyDb &db, bool commit) override { db.EndTransaction(commit); }

    ~TPostgresDialect() override { ReleaseSessionClaims(); }

    // A session-level advisory lock, which the server gives up with the connection; and, as
    // the server cannot tell a program whose connection is down from one that ended, a lock
    // file of the machine's user that the program holds while it runs.
    bool ClaimSession(TMyDb &db, const QString &key) override
    {
        if (m_claims.count(key))
            return true;
        const int local = TryLockFile(LocalClaimFile(db, key));
        if (local < 0)
            return false;
        if (!TryAdvisoryLock(db, key)) {
            ::close(local);
            return false;
        }
        m_claims.emplace(key, local);
        return true;
    }
    bool RenewSessionClaims(TMyDb &db) override
    {
        // Sessions of this connection are known by a name of their own, so that a lock still
        // held by the session that went down can be told from another program's.
        db.RunPlain(QStringLiteral("SELECT set_config('application_name', ?, false)"),
                    {SessionName(db)});
        for (const auto &[key, fd] : m_claims)
            if (!TryAdvisoryLock(db, key) && !TakeBackFromOwnSession(db, key))
                return false;
        return true;
    }
    // The server gives the advisory locks up with the connection.
    void ReleaseSessionClaims() override
    {
        for (const auto &[key, fd] : m_claims)
            ::close(fd);
        m_claims.clear();
    }

private:
    static QString SessionName(TMyDb &db)
    {
        return QStringLiteral("zq/%1/%2")
            .arg(QCoreApplication::applicationPid())
            .arg(db.Session.SessionName)
            .left(63);
    }

    // The lock file of the user's programs on one database, schema and session key.
    static QString LocalClaimFile(TMyDb &db, const QString &key)
    {
        const TDbAlias &a = db.Alias();
        const QByteArray digest = QCryptographicHash::hash(QStringLiteral("%1\n%2\n%3\n%4\n%5")
                                                               .arg(a.Server)
                                                               .arg(a.Port)
                                                               .arg(a.Database, db.Owner, key)
                                                               .toUtf8(),
                                                           QCryptographicHash::Md5);
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        return folder + QStringLiteral("/zq-") + QString::fromLatin1(digest.toHex().left(16)) +
               QStringLiteral(".ses");
    }

    static bool TryAdvisoryLock(TMyDb &db, const QString &key)
    {
        const TSqlResult r = db.Run(QStringLiteral("SELECT pg_try_advisory_lock(?)"),
                                    {SessionClaimNumber(db.Owner, key)});
        return !r.Rows.empty() && r.Rows.at(0).at(0).toBool();
    }

    // The lock is held by this connection's own session from before the connection went down,
    // which the server has not noticed yet: that session is ended and the lock taken back.
    static bool TakeBackFromOwnSession(TMyDb &db, const QString &key)
    {
        const quint64 number = quint64(SessionClaimNumber(db.Owner, key));
        const TSqlResult held = db.Run(
            QStringLiteral(
                "SELECT l.pid FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
                "AND l.classid::bigint = ? AND l.objid::bigint = ? AND a.application_name = ? "
                "AND l.pid <> pg_backend_pid()"),
            {qint64(number >> 32), qint64(number & 0xFFFFFFFFu), SessionName(db)});
        if (held.Rows.empty())
            return false;
        db.Run(QStringLiteral("SELECT pg_terminate_backend(?)"), {held.Rows.front().front()});
        // The ended session gives its locks up when its process has gone.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (TryAdvisoryLock(db, key))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    std::map<QString, int> m_claims; // key: the lock file's descriptor
};

} // namespace

// The key of the mark: the schema and the session key, so that schemas of one server database
// stay apart.
qint64 SessionClaimNumber(const QString &owner, const QString &key)
{
    const QByteArray digest = QCryptographicHash::hash((owner + QLatin1Char('\n') + key).toUtf8(),
                                                       QCryptographicHash::Md5);
    qint64 number = 0;
    for (int i = 0; i < 8; ++i)
        number = qint64((quint64(number) << 8) | quint8(digest.at(i)));
    return number;
}

std::unique_ptr<TSqlDialect> TSqlDialect::Create(const TDbAlias &alias)
{
    if (alias.IsSQLite())
        return std::make_unique<TSQLiteDialect>();
    if (alias.IsPostgreSQL())
        return std::make_unique<TPostgresDialect>();
    throw EDatabaseError(QStringLiteral("データベースの別名「%1」のドライバー「%2」は使えません。")
                             .arg(alias.Name, alias.Type));
}

} // namespace zq
