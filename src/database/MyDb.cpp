#include "database/MyDb.h"

#include "database/MyTbl.h"
#include "database/SqlDialect.h"
#include "foundation/ErrorLog.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>

#include <algorithm>

namespace zq {

static QAtomicInteger<quint64> g_sessionCounter;

TMySession::TMySession()
    : SessionName(QStringLiteral("zqdb_%1").arg(g_sessionCounter.fetchAndAddRelaxed(1) + 1))
{
}

TMyDb::TMyDb() = default;

TMyDb::~TMyDb()
{
    while (m_lockDepth > 0) {
        try {
            RollbackTable();
        } catch (...) {
            LogCurrentError("TMyDb: rolling back the table lock on close");
            m_lockDepth = 0;
        }
    }
    Close();
    m_sql = QSqlDatabase();
    if (QSqlDatabase::contains(Session.SessionName))
        QSqlDatabase::removeDatabase(Session.SessionName);
}

bool TMyDb::Connect(const QString &alias, const QString &owner, const QString &user,
                    const QString &password, bool loginPrompt)
{
    DatabaseName = alias;
    Owner = owner;
    User = user;
    TablePassword = password;
    LoginPrompt = loginPrompt;
    return Open();
}

bool TMyDb::Open()
{
    OpenConnection();
    SetupSession();
    return Connected();
}

void TMyDb::OpenConnection()
{
    TDbAlias alias;
    if (!ReadDbAlias(DatabaseName, alias))
        throw EDatabaseError(
            QStringLiteral("データベースの別名「%1」が登録されていません。").arg(DatabaseName));
    if (!m_dialect || m_alias.Type != alias.Type) {
        // (A dialect of the same driver is kept: it may hold a table lock across a reconnection.)
        auto dialect = TSqlDialect::Create(alias);
        m_dialect = std::move(dialect);
        m_lockDepth = 0;
        TableLockTimeoutMs = m_dialect->DefaultLockTimeoutMs();
    }
    if (m_dialect->IsServer() && !Owner.isEmpty())
        CheckedIdentifier(Owner);
    m_statements.clear();
    if (m_sql.isOpen())
        m_sql.close();
    if (!m_sql.isValid() || m_sql.driverName() != m_dialect->QtDriver()) {
        m_sql = QSqlDatabase();
        if (QSqlDatabase::contains(Session.SessionName))
            QSqlDatabase::removeDatabase(Session.SessionName);
        m_sql = QSqlDatabase::addDatabase(m_dialect->QtDriver(), Session.SessionName);
    }
    m_alias = alias;
    m_dialect->Configure(m_sql, m_alias, User, TablePassword);
    ++m_generation;
    if (!m_sql.open())
        ThrowError(m_sql.lastError());
    m_dialect->StartSession(m_sql, Owner);
    ApplyBusyTimeout();
    m_dialect->RenewSessionClaims(*this);
}

// Where the engine itself waits only a short time, Run tries a busy statement again until the
// whole wait has passed.
static constexpr int kBusyStepMs = 200;

void TMyDb::ApplyBusyTimeout()
{
    if (!m_dialect || !Connected())
        return;
    m_dialect->SetBusyTimeout(
        m_sql, m_dialect->RetriesBusy() ? std::min(m_busyTimeoutMs, kBusyStepMs) : m_busyTimeoutMs);
}

void TMyDb::SetBusyTimeoutMs(int ms)
{
    m_busyTimeoutMs = std::max(ms, 0);
    ApplyBusyTimeout();
}

bool TMyDb::ClaimSession(const QString &key)
{
    Dialect();
    if (!m_dialect->ClaimSession(*this, key))
        return false;
    m_sessionKey = key;
    return true;
}

QString TMyDb::TransferSuffix() const
{
    const QString key = m_sessionKey.isEmpty() ? QStringLiteral("%1/%2/%3")
                                                     .arg(QSysInfo::machineHostName())
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(Session.SessionName)
                                               : m_sessionKey;
    return QStringLiteral("IO") +
           QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex().left(8))
               .toUpper();
}

void TMyDb::SetupSession()
{
    DriverName = GetDriverName(DatabaseName);
}

bool TMyDb::Reconnect()
{
    try {
        m_statements.clear();
        m_sql.close();
        if (IsServer()) {
            // The server ends the transaction, and with it the table lock, with the session.
            m_txDepth = 0;
            m_lockDepth = 0;
        }
    } catch (...) {
        m_lastError = CurrentErrorText();
        LogCurrentError("TMyDb::Reconnect: closing");
        return Connected();
    }
    try {
        OpenConnection();
        m_lastError.clear();
    } catch (...) {
        m_lastError = CurrentErrorText();
        LogCurrentError("TMyDb::Reconnect: opening");
    }
    return Connected();
}

void TMyDb::Close()
{
    if (m_dialect)
        m_dialect->ReleaseSessionClaims();
    m_sessionKey.clear();
    m_statements.clear();
    if (m_sql.isValid() && m_sql.isOpen())
        m_sql.close();
    m_txDepth = 0;
    ++m_generation;
}

bool TMyDb::Connected() const
{
    return m_sql.isValid() && m_sql.isOpen();
}

QString TMyDb::GetDatabaseType() const
{
    return m_dialect ? m_dialect->DriverName() : QString();
}

QString TMyDb::GetDriverName(const QString &alias) const
{
    TDbAlias a;
    if (!ReadDbAlias(alias, a))
        return QString();
    return a.IsPostgreSQL() ? kDriverPostgreSQL : a.IsSQLite() ? kDriverSQLite : a.Type;
}

QString TMyDb::GetAliasPath(const QString &alias) const
{
    TDbAlias a;
    return ReadDbAlias(alias, a) ? a.Path : QString();
}

void TMyDb::GetAliasParams(const QString &alias, QStringList &list) const
{
    list.clear();
    TDbAlias a;
    if (ReadDbAlias(alias, a))
        list = a.Params();
}

void TMyDb::GetTableNames(const QString &pattern, bool, bool, QStringList &list)
{
    list.clear();
    const QRegularExpression re(pattern.isEmpty()
                                    ? QStringLiteral(".*")
                                    : QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    for (const auto &row : Run(Dialect().TableListSql()).Rows) {
        const QString name = row.at(0).toString();
        if (re.match(name).hasMatch())
            list << name;
    }
}

// Replaces the first occurrence of a placeholder, letters compared without case; the
// replacement is taken literally.
static QString ReplaceFirst(const QString &text, const QString &placeholder, const QString &by)
{
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString r = text;
    r.replace(at, placeholder.size(), by);
    return r;
}

QString TMyDb::ExpandDatabaseName(const QString &templ, const QString &server, const QString &alias,
                                  const QString &password)
{
    QString r = templ.isEmpty() ? alias : templ;
    r = ReplaceFirst(r, QStringLiteral("$DBSERVER$"), server);
    r = ReplaceFirst(r, QStringLiteral("$DBALIAS$"), alias);
    r = ReplaceFirst(r, QStringLiteral("$DBPASS$"), password);
    return r;
}

bool TMyDb::IsServer() const
{
    return m_dialect && m_dialect->IsServer();
}

const TSqlDialect &TMyDb::Dialect() const
{
    if (!m_dialect)
        throw EDatabaseError(QStringLiteral("データベースに接続されていません。"), true);
    return *m_dialect;
}

// ---- statements

// The table a statement names first (without its schema), for the message of a busy statement.
static QString StatementTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("\\b(?:FROM|INTO|UPDATE|TABLE)\\s+([A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1).section(QLatin1Char('.'), -1) : QString();
}

void TMyDb::ThrowError(const QSqlError &e, const QString &sql) const
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (m_dialect && m_dialect->IsBusy(e)) {
        const QString table = StatementTable(sql);
        throw EDatabaseBusy(BusyMessage(table.isEmpty()
                                            ? QStringLiteral("データベース")
                                            : QStringLiteral("テーブル「%1」").arg(table)));
    }
    if (m_dialect && m_dialect->IsKeyViolation(e))
        throw EKeyViolation(QStringLiteral("キーが重複しています。\n%1").arg(text));
    const bool transient = e.type() == QSqlError::ConnectionError || !Connected() ||
                           (m_dialect && m_dialect->IsTransient(e));
    throw EDatabaseError(QStringLiteral("データベースエラーが発生しました。\n%1").arg(text),
                         transient);
}

QSqlQuery &TMyDb::Prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    if (m_statements.size() > 256)
        m_statements.clear();
    auto q = std::make_unique<QSqlQuery>(m_sql);
    if (!q->prepare(sql))
        ThrowError(q->lastError());
    return *m_statements.emplace(sql, std::move(q)).first->second;
}

void TMyDb::Fence(const QString &step)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("データベースに接続されていません。"), true);
    QSqlQuery q(m_sql);
    if (!q.exec(step))
        ThrowError(q.lastError());
}

TSqlResult TMyDb::Run(const QString &sql, const QVariantList &binds)
{
    // Outside a transaction a busy statement left nothing behind and may run again.
    const bool again = m_txDepth == 0 && m_dialect && m_dialect->RetriesBusy();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            return RunOnce(sql, binds);
        } catch (const EDatabaseBusy &) {
            if (!again || clock.elapsed() >= m_busyTimeoutMs)
                throw;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

TSqlResult TMyDb::RunOnce(const QString &sql, const QVariantList &binds)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("データベースに接続されていません。"), true);
    const bool fence = m_txDepth > 0 && m_dialect->StatementSavepoints();
    if (fence)
        Fence(QStringLiteral("SAVEPOINT zq_stmt"));
    TSqlResult result;
    std::unique_ptr<QSqlQuery> direct;
    QSqlQuery *q = nullptr;
    bool ok;
    if (binds.isEmpty()) {
        // Statements without values run directly (the server prepares only plain DML).
        direct = std::make_unique<QSqlQuery>(m_sql);
        direct->setForwardOnly(true);
        q = direct.get();
        ok = q->exec(sql);
    } else {
        try {
            q = &Prepared(sql);
        } catch (...) {
            if (fence)
                Fence(QStringLiteral("ROLLBACK TO SAVEPOINT zq_stmt"));
            throw;
        }
        for (int i = 0; i < binds.size(); ++i) {
            // An empty text is bound as text (the drivers bind a null QString as nothing).
            const QVariant &v = binds.at(i);
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                q->bindValue(i, QStringLiteral(""));
            else
                q->bindValue(i, v);
        }
        ok = q->exec();
    }
    if (!ok) {
        const QSqlError err = q->lastError();
        q->finish();
        if (fence && Connected())
            Fence(QStringLiteral("ROLLBACK TO SAVEPOINT zq_stmt"));
        ThrowError(err, sql);
    }
    if (q->isSelect()) {
        const QSqlRecord rec = q->record();
        const int n = rec.count();
        for (int i = 0; i < n; ++i)
            result.Columns << rec.fieldName(i);
        while (q->next()) {
            std::vector<QVariant> row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row[size_t(i)] = q->value(i);
            result.Rows.push_back(std::move(row));
        }
    }
    result.RowsAffected = q->numRowsAffected();
    q->finish();
    if (fence)
        Fence(QStringLiteral("RELEASE SAVEPOINT zq_stmt"));
    return result;
}

void TMyDb::SchemaChanged()
{
    m_statements.clear();
    ++m_generation;
}

// ---- transactions

void TMyDb::BeginTransaction()
{
    if (m_txDepth == 0)
        Run(Dialect().BeginSql());
    else
        Fence(QStringLiteral("SAVEPOINT zq_tx%1").arg(m_txDepth));
    ++m_txDepth;
}

void TMyDb::EndTransaction(bool commit)
{
    if (m_txDepth <= 0)
        return;
    const int level = --m_txDepth;
    if (!Connected())
        return;
    if (level == 0) {
        EndOutermost(commit);
    } else if (commit) {
        // Not through Run: releasing its statement fence would take this savepoint with it.
        Fence(QStringLiteral("RELEASE SAVEPOINT zq_tx%1").arg(level));
    } else {
        Fence(QStringLiteral("ROLLBACK TO SAVEPOINT zq_tx%1").arg(level));
        Fence(QStringLiteral("RELEASE SAVEPOINT zq_tx%1").arg(level));
    }
}

void TMyDb::EndOutermost(bool commit)
{
    // The statement fence is not wanted around the end of the transaction itself. A commit
    // that finds the database busy has changed nothing and may be tried again.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QSqlQuery q(m_sql);
        if (q.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")))
            return;
        const QSqlError err = q.lastError();
        if (!m_dialect->IsBusy(err) || !m_dialect->RetriesBusy() ||
            clock.elapsed() >= m_busyTimeoutMs)
            ThrowError(err);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

TMyTransaction::TMyTransaction(TMyDb &db)
    : m_db(db)
{
    m_db.BeginTransaction();
}

TMyTransaction::~TMyTransaction()
{
    if (m_open) {
        try {
            m_db.EndTransaction(false);
        } catch (...) {
            LogCurrentError("TMyTransaction: rolling back");
        }
    }
}

void TMyTransaction::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    m_db.EndTransaction(true);
}

// ---- table locks

bool TMyDb::LockTable(TMyTbl *table)
{
    const QString name = table ? table->TableName() : QString();
    if (!name.isEmpty())
        CheckedTableName(name);
    Dialect();
    if (!m_dialect->LockTableFor(*this, name))
        return false;
    ++m_lockDepth;
    return true;
}

void TMyDb::CommitTable()
{
    if (m_lockDepth <= 0)
        return;
    --m_lockDepth;
    m_dialect->EndTableLock(*this, true);
}

void TMyDb::RollbackTable()
{
    if (m_lockDepth <= 0)
        return;
    --m_lockDepth;
    m_dialect->EndTableLock(*this, false);
}

TTableLock::TTableLock(TMyDb &db, TMyTbl *table)
    : m_db(db)
{
    if (!m_db.LockTable(table))
        throw ETableLockError(
            BusyMessage(table ? QStringLiteral("テーブル「%1」").arg(table->TableName())
                              : QStringLiteral("データベース")));
}

TTableLock::~TTableLock()
{
    if (m_open) {
        try {
            m_db.RollbackTable();
        } catch (...) {
            LogCurrentError("TTableLock: rolling back");
        }
    }
}

void TTableLock::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    m_db.CommitTable();
}

} // namespace zq
