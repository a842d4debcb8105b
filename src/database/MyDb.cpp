#include "database/MyDb.h"

#include "database/MyTbl.h"
#include "database/NativeSql.h"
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
#include <charconv>
#include <limits>
#include <optional>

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
    m_native.Forget(&m_sql);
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
    if (!m_dialect->RenewSessionClaims(*this)) {
        // Another session took up the claim while the connection was down: writing on would
        // put this program's rows over that session's work.
        m_claimLost = true;
        m_sql.close();
        throw EDatabaseError(ClaimLostMessage());
    }
}

QString TMyDb::ClaimLostMessage() const
{
    return QStringLiteral(
               "データベースとの接続が切れている間に、同じユーザー（%1）の別のプログラムがこの"
               "データベースを使い始めたおそれがあります。\r\n作業中のデータを守るため、この"
               "プログラムはデータベースへの書き込みを止めました。プログラムを終了してください。")
        .arg(m_sessionKey);
}

void TMyDb::RequireClaims() const
{
    if (m_claimLost)
        throw EDatabaseError(ClaimLostMessage());
}

// Where the engine itself waits only a short time, Run tries a busy statement again until the
// whole wait has passed.
static constexpr int kBusyStepMs = 200;

void TMyDb::ApplyBusyTimeout()
{
    if (!m_dialect || !Connected())
        return;
    EndReadAhead();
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
    if (m_claimLost) {
        m_lastError = ClaimLostMessage();
        return false;
    }
    try {
        DropAppends();
        m_rowIds.clear();
        m_statements.clear();
        m_native.Forget(&m_sql);
        m_sql.close();
        if (IsServer()) {
            // The server ends the transaction, and with it the table lock, with the session.
            m_txDepth = 0;
            m_lockDepth = 0;
            m_spoiledAt = 0;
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
    DropAppends();
    m_rowIds.clear();
    if (m_dialect)
        m_dialect->ReleaseSessionClaims();
    m_sessionKey.clear();
    m_claimLost = false;
    m_statements.clear();
    m_native.Forget(&m_sql);
    if (m_sql.isValid() && m_sql.isOpen())
        m_sql.close();
    m_txDepth = 0;
    m_spoiledAt = 0;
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

QString TMyDb::SessionSchema() const
{
    return m_dialect ? m_dialect->SessionSchema() : QString();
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
    m_native.ClearLite();
    auto q = std::make_unique<QSqlQuery>(m_sql);
    q->setForwardOnly(true); // rows are read once, in order
    if (!q->prepare(sql))
        ThrowError(q->lastError());
    return *m_statements.emplace(sql, std::move(q)).first->second;
}

void TMyDb::Fence(const QString &step)
{
    RequireClaims();
    if (!Connected())
        throw EDatabaseError(QStringLiteral("データベースに接続されていません。"), true);
    EndReadAhead();
    QSqlQuery q(m_sql);
    if (!q.exec(step))
        ThrowError(q.lastError());
}

// Outside a transaction a busy statement left nothing behind and may run again, until the
// whole wait has passed.
template <class F> void TMyDb::UntilNotBusy(F &&attempt)
{
    const bool again = m_txDepth == 0 && m_dialect && m_dialect->RetriesBusy();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            attempt();
            return;
        } catch (const EDatabaseBusy &) {
            if (!again || clock.elapsed() >= m_busyTimeoutMs)
                throw;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

TSqlResult TMyDb::Run(const QString &sql, const QVariantList &binds)
{
    RequireClaims();
    FlushAppends();
    TSqlResult result;
    UntilNotBusy([&] { result = RunOnce(sql, binds); });
    return result;
}

TSqlResult TMyDb::RunPlain(const QString &sql, const QVariantList &binds)
{
    RequireClaims();
    FlushAppends();
    TSqlResult result;
    UntilNotBusy([&] { result = RunOnce(sql, binds, false); });
    return result;
}

namespace {
// A row of a query Qt's driver runs.
class TQtRow final : public TSqlRow
{
public:
    explicit TQtRow(const QSqlQuery &q)
        : m_q(q)
    {
    }
    QVariant Value(int column) const override { return m_q.value(column); }

private:
    const QSqlQuery &m_q;
};
} // namespace

void TMyDb::RunRows(const QString &sql, const QVariantList &binds,
                    const std::function<void(const TSqlRow &)> &row, const TSqlWhole *whole)
{
    RequireClaims();
    SendGathered();
    bool any = false;
    const std::function<void(const TSqlRow &)> counted = [&](const TSqlRow &r) {
        any = true;
        row(r);
    };
    const std::function<void(const QSqlQuery &)> viaQt = [&](const QSqlQuery &q) {
        counted(TQtRow(q));
    };
    UntilNotBusy([&] {
        try {
            // A query changes nothing and waits for no lock, so it needs no fence of its own: a
            // failure ends the transaction.
            if (RunNative(sql, binds, &counted, true, whole))
                return;
            RunOnce(sql, binds, false, &viaQt);
        } catch (const EDatabaseBusy &e) {
            if (any) // rows were handed on: the query cannot simply run again
                throw EDatabaseError(e.Message());
            throw;
        }
    });
}

static QString Marks(int n)
{
    QString marks;
    marks.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        marks += i ? QLatin1String(", ?") : QLatin1String("?");
    return marks;
}

// Rows gathered for one COPY: enough that the exchanges between two streams, when the server
// waits, are few; few enough to bound memory (a stream's rows are held until its outcome is
// read, to be stored one by one if it is refused).
static constexpr int kAppendRows = 8192;
static constexpr int kAppendValues = 1 << 18;
// Row identities taken from the sequence at a time.
static constexpr int kRowIdBlock = 16384;
static_assert(kRowIdBlock >= kAppendRows, "a block holds a whole gathering");
// Bytes of a stream sent at a time.
static constexpr qsizetype kCopyChunk = 1 << 16;
// Rows made while the stream before is still being stored: at most this many bytes, and the
// outcome looked for every so many rows.
static constexpr qsizetype kDeferredText = 1 << 20;
static constexpr int kDonePollRows = 64;

namespace {

// The values of both forms as the rest of the layer takes them.
const QVariantList &AsVariants(const QVariantList &values)
{
    return values;
}

QVariantList AsVariants(const TSqlValues &values)
{
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const TSqlValue &v : values)
        list << ToVariant(v);
    return list;
}

qsizetype ValueCount(const QVariantList &values)
{
    return values.size();
}

qsizetype ValueCount(const TSqlValues &values)
{
    return qsizetype(values.size());
}

} // namespace

template <class Values>
qint64 TMyDb::AppendLiteRow(const QString &table, const QString &columns, Values &&values,
                            bool gather)
{
    if (gather && m_txDepth > 0)
        return GatherLiteRow(table, columns, std::move(values));
    // The embedded engine numbers the row itself.
    const qsizetype count = ValueCount(values);
    if (m_insert.Table != table || m_insert.Columns != columns || m_insert.Width != count) {
        m_insert.Table = table;
        m_insert.Columns = columns;
        m_insert.Width = int(count);
        m_insert.Sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, columns, Marks(int(count)));
    }
    FlushAppends();
    CheckNotSpoiled();
    qint64 id = 0;
    // Bound in place, in their own types; a refused row is still reported at once.
    UntilNotBusy([&] {
        QSqlError error;
        if (Connected() && m_native.LiteInsert(m_sql, m_insert.Sql, values, id, error))
            return;
        if (error.isValid())
            ThrowError(error, m_insert.Sql);
        RunOnce(m_insert.Sql, AsVariants(values), true, nullptr, &id);
    });
    return id;
}

qint64 TMyDb::AppendRow(const QString &table, const QString &columns, TSqlValues values,
                        bool gather)
{
    Dialect();
    RequireClaims();
    if (!IsServer())
        return AppendLiteRow(table, columns, std::move(values), gather);
    return AppendRow(table, columns, AsVariants(values), gather);
}

qint64 TMyDb::AppendRow(const QString &table, const QString &columns, QVariantList values,
                        bool gather)
{
    Dialect();
    RequireClaims();
    if (!IsServer())
        return AppendLiteRow(table, columns, std::move(values), gather);
    if (m_txDepth == 0 || !gather) {
        // A row whose key is taken is left out rather than refused, so the statement needs no
        // fence: the transaction goes on, and the row is reported here.
        const QString sql =
            QStringLiteral(
                "INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING RETURNING ZQROWID")
                .arg(table, columns, Marks(int(values.size())));
        FlushAppends();
        std::optional<qint64> id;
        const std::function<void(const TSqlRow &)> taken = [&](const TSqlRow &r) {
            id = r.Value(0).toLongLong();
        };
        UntilNotBusy([&] {
            if (RunNative(sql, values, &taken))
                return;
            const TSqlResult r = RunOnce(sql, values, false);
            if (!r.Rows.empty())
                id = r.Rows.front().at(0).toLongLong();
        });
        if (!id)
            throw EKeyViolation(
                QStringLiteral("キーが重複しています。\nテーブル %1 には同じキーの行があります。")
                    .arg(table.section(QLatin1Char('.'), -1)));
        return *id;
    }
    if (m_appends.Rows > 0 && (m_appends.Table != table || m_appends.Columns != columns ||
                               m_appends.Width != values.size() + 1))
        FlushAppends();
    // The stream needs no statement while it is open: the identities of its rows are at hand.
    if (m_appends.Rows > 0 && m_rowIds[table].empty())
        SendAppends();
    // A refusal of the stream before is raised once this row is gathered, as it would be by
    // the Post that ends a gathering: the row is not lost to a caller that gives it up then.
    std::exception_ptr refused;
    if (m_appends.Rows == 0)
        refused = StartAppends(table, columns, int(values.size()) + 1);
    else if (m_appends.Deferred &&
             (m_appends.Text.size() >= kDeferredText ||
              (m_appends.Rows % kDonePollRows == 0 && TNativeSql::PgCopyDone(m_sql))))
        refused = OpenAppends();
    const qint64 id = NextRowId(table);
    if (m_appends.Deferred) {
        TNativeSql::PgCopyRow(m_appends.Text, values, id);
    } else if (m_appends.Streaming) {
        // Each row goes out as it comes, so that the server stores it while the next is made.
        TNativeSql::PgCopyRow(m_appends.Text, values, id);
        if (m_appends.Text.size() >= kCopyChunk) {
            if (!m_appends.SendFailed)
                m_appends.SendFailed = !TNativeSql::PgCopyPut(m_sql, m_appends.Text);
            m_appends.Text.clear();
        }
    }
    m_appends.Values.append(std::move(values));
    m_appends.Values.append(id);
    ++m_appends.Rows;
    if (m_appends.Rows >= std::min(kAppendRows, std::max(1, kAppendValues / m_appends.Width)))
        SendAppends();
    if (refused)
        std::rethrow_exception(refused);
    return id;
}

// Row by row: every row that can be stored is, and the first failure is raised.
template <class F> static void StoreEachRow(int rows, F &&store)
{
    std::exception_ptr first;
    for (int r = 0; r < rows; ++r) {
        try {
            store(r);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// Rows of one embedded statement: the engine's work per statement (the table's highest identity
// read and written back among it) is shared by this many rows.
static constexpr int kLiteAppendRows = 32;
static constexpr int kLiteAppendValues = 4096;

namespace {

void AddRowValues(QVariantList &&values, qint64 id, QVariantList &into, TSqlValues &)
{
    into.append(std::move(values));
    into.append(id);
}

void AddRowValues(TSqlValues &&values, qint64 id, QVariantList &, TSqlValues &into)
{
    if (into.empty())
        into.reserve(size_t(kLiteAppendValues) + values.size() + 1);
    into.insert(into.end(), std::make_move_iterator(values.begin()),
                std::make_move_iterator(values.end()));
    TSqlValue identity;
    identity.Kind = TSqlValue::Integer;
    identity.Int = id;
    into.push_back(std::move(identity));
}

} // namespace

template <class Values>
qint64 TMyDb::GatherLiteRow(const QString &table, const QString &columns, Values &&values)
{
    constexpr bool typed = std::is_same_v<std::decay_t<Values>, TSqlValues>;
    const int width = int(ValueCount(values)) + 1;
    if (m_appends.Rows > 0 && (m_appends.Table != table || m_appends.Columns != columns ||
                               m_appends.Width != width || m_appends.Typed != typed))
        FlushAppends();
    CheckNotSpoiled();
    qint64 id = m_appends.LastId + 1;
    if (m_appends.Rows == 0 && m_liteNextId > 0 && m_liteNextTable == table) {
        // The gathering before, of this table, went out on its own, nothing ran since.
        id = m_liteNextId;
    } else if (m_appends.Rows == 0) {
        // Numbered as the engine numbers them: after the highest identity the table ever had,
        // so that no identity of a deleted row comes back. The transaction holds the write
        // lock, and every other statement stores the gathered rows first, so none takes these.
        // Each schema numbers its own tables.
        const QString bare = table.section(QLatin1Char('.'), -1);
        const QString schema = table.contains(QLatin1Char('.'))
                                   ? table.section(QLatin1Char('.'), 0, -2)
                                   : QStringLiteral("main");
        const TSqlResult r =
            Run(QStringLiteral("SELECT max(coalesce((SELECT seq FROM %2.sqlite_sequence WHERE name "
                               "= ?), 0), coalesce((SELECT max(ZQROWID) FROM %1), 0))")
                    .arg(table, schema),
                {bare});
        const qint64 highest = r.Rows.empty() ? 0 : r.Rows.front().at(0).toLongLong();
        if (highest >= std::numeric_limits<qint64>::max())
            throw EDatabaseError(
                QStringLiteral("テーブル %1 の行番号を取得できません。").arg(bare));
        id = highest + 1;
    }
    if (m_appends.Rows == 0) {
        m_appends.Table = table;
        m_appends.Columns = columns;
        m_appends.Width = width;
        m_appends.Typed = typed;
    }
    m_appends.LastId = id;
    AddRowValues(std::move(values), id, m_appends.Values, m_appends.Cells);
    ++m_appends.Rows;
    if (m_appends.Rows >=
        std::min(kLiteAppendRows, std::max(1, kLiteAppendValues / m_appends.Width))) {
        SendAppends();
        m_liteNextId = id + 1;
        m_liteNextTable = table;
    }
    return id;
}

namespace {

// The values of row R of a gathering rows of Width values wide.
QVariantList RowSlice(const QVariantList &values, int r, int width)
{
    return values.mid(qsizetype(r) * width, width);
}

TSqlValues RowSlice(const TSqlValues &values, int r, int width)
{
    const auto from = values.begin() + qsizetype(r) * width;
    return TSqlValues(from, from + width);
}

qint64 RowIdAt(const QVariantList &values, qsizetype at)
{
    return values.at(at).toLongLong();
}

qint64 RowIdAt(const TSqlValues &values, qsizetype at)
{
    return values[size_t(at)].Int;
}

} // namespace

void TMyDb::StoreLiteAppends(const TPendingAppends &batch)
{
    if (batch.Typed)
        StoreLiteRows(batch, batch.Cells);
    else
        StoreLiteRows(batch, batch.Values);
}

template <class Values>
void TMyDb::StoreLiteRows(const TPendingAppends &batch, const Values &values)
{
    const auto columns = [&]() -> QString { return batch.Columns + QStringLiteral(", ZQROWID"); };
    const auto row = [&]() -> QString {
        return QLatin1Char('(') + Marks(batch.Width) + QLatin1Char(')');
    };
    const auto insert = [&](const QString &sql, const Values &bound) {
        UntilNotBusy([&] {
            QSqlError error;
            qint64 id = 0;
            if (Connected() && m_native.LiteInsert(m_sql, sql, bound, id, error))
                return;
            if (error.isValid())
                ThrowError(error, sql);
            RunOnce(sql, AsVariants(bound), true, nullptr, &id);
        });
    };
    // A whole gathering goes as one statement (always of the same text); the rest, and the
    // rows of a gathering the engine refused, one by one, every row that can be stored is,
    // and the first failure is raised.
    const int full = std::min(kLiteAppendRows, std::max(1, kLiteAppendValues / batch.Width));
    if (batch.Rows == full && full > 1) {
        // The one text of a table's whole gatherings, made once.
        TInsertText &whole = m_wholeInsert;
        if (whole.Table != batch.Table || whole.Columns != batch.Columns ||
            whole.Width != batch.Width) {
            QStringList rows;
            for (int r = 0; r < batch.Rows; ++r)
                rows << row();
            whole.Table = batch.Table;
            whole.Columns = batch.Columns;
            whole.Width = batch.Width;
            whole.Sql = QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES %3")
                            .arg(batch.Table, columns(), rows.join(QStringLiteral(", ")));
        }
        // A statement of many rows that may stop half-way keeps a journal of its own to undo
        // itself, a copy of every page it changes; stopping keeps the rows before instead, and
        // those few are taken out here when it does.
        try {
            insert(whole.Sql, values);
            return;
        } catch (const EDatabaseBusy &) {
            throw;
        } catch (const EDatabaseError &e) {
            if (e.Transient())
                throw;
        }
        RunOnce(QStringLiteral("DELETE FROM %1 WHERE ZQROWID BETWEEN ? AND ?").arg(batch.Table),
                {RowIdAt(values, batch.Width - 1), RowIdAt(values, ValueCount(values) - 1)});
    }
    const QString single =
        QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(batch.Table, columns(), row());
    StoreEachRow(batch.Rows, [&](int r) { insert(single, RowSlice(values, r, batch.Width)); });
}

// The query of a block of identities of the table Table names (a mark or a literal). The
// sequence is looked up once for the block (OFFSET 0 keeps the planner from folding the look-up
// into every row, where it costs several times the nextval itself).
static QString RowIdBlockSql(const QString &table)
{
    return QStringLiteral(
               "SELECT string_agg(v::text, ',' ORDER BY v) FROM (SELECT nextval(s.seq) AS v FROM "
               "(SELECT pg_get_serial_sequence(%1, 'zqrowid')::regclass AS seq OFFSET 0) AS s, "
               "generate_series(1, %2)) AS taken")
        .arg(table)
        .arg(kRowIdBlock);
}

qint64 TMyDb::NextRowId(const QString &table)
{
    // Each gathering finds its identities taken when the one before it went out, so no row
    // waits here for the rows on their way.
    std::vector<qint64> &ids = TakeRowIds(table, 1);
    const qint64 id = ids.back();
    ids.pop_back();
    return id;
}

std::vector<qint64> &TMyDb::TakeRowIds(const QString &table, int needed)
{
    std::vector<qint64> &ids = m_rowIds[table];
    if (ids.size() >= size_t(needed))
        return ids;
    // Taken from the sequence of the identity column, as the column's default would take them,
    // so that rows other connections append never meet them; enough for a whole gathering, so
    // that none is taken while rows are on their way.
    // They come as one text in ascending order: a row each would cost more than taking them.
    SettleCopy();
    QByteArray list;
    const std::function<void(const TSqlRow &)> take = [&](const TSqlRow &row) {
        list = row.Value(0).toString().toLatin1();
    };
    const QString sql = RowIdBlockSql(QStringLiteral("?"));
    if (!RunNative(sql, {table}, &take))
        for (const auto &row : RunOnce(sql, {table}, false).Rows)
            list = row.at(0).toString().toLatin1();
    AddRowIds(table, list);
    return ids;
}

void TMyDb::AddRowIds(const QString &table, const QByteArray &list)
{
    std::vector<qint64> &ids = m_rowIds[table];
    std::vector<qint64> taken;
    taken.reserve(kRowIdBlock + ids.size());
    for (const char *p = list.constData(), *end = p + list.size(); p < end; ++p) {
        qint64 id = 0;
        const auto read = std::from_chars(p, end, id);
        if (read.ec != std::errc() || (read.ptr != end && *read.ptr != ','))
            throw EDatabaseError(
                QStringLiteral("テーブル %1 の行番号を取得できません。").arg(table));
        taken.push_back(id);
        p = read.ptr;
    }
    std::reverse(taken.begin(), taken.end());
    if (taken.empty() && ids.empty())
        throw EDatabaseError(QStringLiteral("テーブル %1 の行番号を取得できません。").arg(table));
    // The ones held before go first.
    taken.insert(taken.end(), ids.begin(), ids.end());
    ids = std::move(taken);
}

void TMyDb::ReadAhead(const QString &sql, const QVariantList &binds)
{
    // Never among gathered rows: those go out first, as the read would have them.
    if (m_claimLost || !Connected() || !IsServer() || m_spoiledAt > 0 || m_appends.Rows > 0 ||
        m_copy.Rows > 0)
        return;
    m_native.PgReadAhead(m_sql, sql, binds);
}

void TMyDb::FlushAppends()
{
    EndReadAhead();
    SendGathered();
}

void TMyDb::SendGathered()
{
    m_liteNextId = 0; // another statement runs: the next gathering numbers its rows anew
    SendAppends();
    SettleCopy();
}

std::exception_ptr TMyDb::StartAppends(const QString &table, const QString &columns, int width)
{
    m_appends.Table = table;
    m_appends.Columns = columns;
    m_appends.Width = width;
    // While the server still stores the stream before, the rows of this one are made and held;
    // its identities are at hand already.
    if (m_copy.Rows > 0 && m_rowIds[table].size() >= size_t(kAppendRows)) {
        m_appends.Deferred = true;
        return nullptr;
    }
    return OpenAppends();
}

std::exception_ptr TMyDb::OpenAppends()
{
    m_appends.Deferred = false;
    const QString &table = m_appends.Table;
    // The outcome of the stream before is read first; its savepoint is given up together with
    // taking the new stream's, in the exchange that opens it.
    QString prefix;
    std::exception_ptr refused;
    if (m_copy.Rows > 0) {
        TPendingAppends batch = std::move(m_copy);
        m_copy = TPendingAppends();
        QSqlError error;
        QByteArray ids;
        if (TNativeSql::PgCopyResult(m_sql, error, &ids)) {
            prefix = QStringLiteral("RELEASE SAVEPOINT zq_stmt; ");
            if (batch.TakesIds)
                AddRowIds(batch.Table, ids);
        } else {
            try {
                StoreRefusedAppends(batch, error);
            } catch (const EDatabaseBusy &) {
                throw;
            } catch (const EDatabaseError &e) {
                // A lost connection or a busy table goes no further; a refused row does.
                if (e.Transient() || !Connected() || m_spoiledAt > 0)
                    throw;
                refused = std::current_exception();
            }
        }
    }
    const int rest = kAppendRows - m_appends.Rows;
    const size_t held = TakeRowIds(table, rest).size();
    // The identities of the two streams after this one are taken by the server once this one
    // is stored, while the rows of the next are being made; they come with its outcome.
    QString suffix;
    m_appends.TakesIds = held < size_t(rest) + 2 * size_t(kAppendRows);
    if (m_appends.TakesIds)
        suffix = RowIdBlockSql(QLatin1Char('\'') + CheckedTableName(table) + QLatin1Char('\''));
    // One COPY stream under its own savepoint; when the server refuses it, nothing of it stays.
    prefix += QStringLiteral("SAVEPOINT zq_stmt; ");
    QSqlError error;
    m_appends.Streaming = m_native.PgCopyStart(
        m_sql, prefix, table, m_appends.Columns + QStringLiteral(", ZQROWID"), error, suffix);
    if (m_appends.Streaming) {
        // The rows made meanwhile go out at once.
        if (!m_appends.Text.isEmpty())
            m_appends.SendFailed = !TNativeSql::PgCopyPut(m_sql, m_appends.Text);
        m_appends.Text.clear();
        return refused;
    }
    m_appends.TakesIds = false;
    m_appends.Text.clear();
    m_appends.StartError = error;
    if (!error.isValid()) {
        // Nothing ran: the rows go one by one when they are sent, inside a savepoint as well.
        if (prefix.startsWith(QLatin1String("RELEASE")))
            Fence(QStringLiteral("RELEASE SAVEPOINT zq_stmt"));
        Fence(QStringLiteral("SAVEPOINT zq_stmt"));
    }
    return refused;
}

void TMyDb::SendAppends()
{
    if (m_appends.Rows == 0 || m_flushing)
        return;
    m_flushing = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_flushing};
    // A stream put off opens now; a refusal of the one before is raised once this one is on
    // its way.
    std::exception_ptr refused;
    if (m_appends.Deferred)
        refused = OpenAppends();
    TPendingAppends batch = std::move(m_appends);
    m_appends = TPendingAppends();
    if (!IsServer()) {
        StoreLiteAppends(batch);
        return;
    }
    if (batch.Streaming) {
        // The server finishes the stream while the caller goes on.
        if (!batch.SendFailed && !batch.Text.isEmpty())
            batch.SendFailed = !TNativeSql::PgCopyPut(m_sql, batch.Text);
        TNativeSql::PgCopyEnd(m_sql, batch.SendFailed);
        batch.Text = QByteArray();
        m_copy = std::move(batch);
    } else {
        StoreRefusedAppends(batch, batch.StartError);
    }
    if (refused)
        std::rethrow_exception(refused);
}

void TMyDb::SettleCopy()
{
    if (m_copy.Rows == 0)
        return;
    TPendingAppends batch = std::move(m_copy);
    m_copy = TPendingAppends();
    QSqlError error;
    QByteArray ids;
    if (TNativeSql::PgCopyResult(m_sql, error, &ids)) {
        Fence(QStringLiteral("RELEASE SAVEPOINT zq_stmt"));
        if (batch.TakesIds)
            AddRowIds(batch.Table, ids);
        return;
    }
    StoreRefusedAppends(batch, error);
}

void TMyDb::StoreRefusedAppends(const TPendingAppends &batch, const QSqlError &error)
{
    const QString columns = batch.Columns + QStringLiteral(", ZQROWID");
    const QString row = QLatin1Char('(') + Marks(batch.Width) + QLatin1Char(')');
    const QString single =
        QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(batch.Table, columns, row);
    // No error: the stream could not be sent at all, and the rows go one by one.
    if (error.isValid() &&
        (!Connected() || error.type() == QSqlError::ConnectionError || m_dialect->IsBusy(error)))
        ThrowError(error, single);
    if (error.isValid())
        Fence(QStringLiteral("ROLLBACK TO SAVEPOINT zq_stmt"));
    Fence(QStringLiteral("RELEASE SAVEPOINT zq_stmt"));
    StoreEachRow(batch.Rows,
                 [&](int r) { RunOnce(single, RowSlice(batch.Values, r, batch.Width)); });
}

void TMyDb::DropAppends()
{
    EndReadAhead();
    m_liteNextId = 0;
    if (m_appends.Streaming) {
        // The stream is given up; the server refuses what it took of it.
        TNativeSql::PgCopyEnd(m_sql, true);
        QSqlError ignored;
        TNativeSql::PgCopyResult(m_sql, ignored);
    }
    m_appends = TPendingAppends();
    if (m_copy.Rows > 0) {
        // The outcome no longer matters; the connection is ready again once it is read.
        m_copy = TPendingAppends();
        QSqlError ignored;
        TNativeSql::PgCopyResult(m_sql, ignored);
    }
}

bool TMyDb::RunNative(const QString &sql, const QVariantList &binds,
                      const std::function<void(const TSqlRow &)> *rows, bool query,
                      const TSqlWhole *whole)
{
    if (!Connected())
        return false;
    CheckNotSpoiled();
    QSqlError error;
    int affected = 0;
    if (IsServer() ? m_native.PgRun(m_sql, sql, binds, rows, affected, error, query, whole)
                   : rows && m_native.LiteRows(m_sql, sql, binds, *rows, error))
        return true;
    if (!error.isValid())
        return false;
    SpoilTransaction();
    ThrowError(error, sql);
}

void TMyDb::SpoilTransaction()
{
    // On the server the failure ends the transaction; the embedded database is held to the same
    // rule, so that both keep the same rows.
    if (m_txDepth > 0 && m_spoiledAt == 0)
        m_spoiledAt = m_txDepth;
}

TSqlResult TMyDb::RunOnce(const QString &sql, const QVariantList &binds, bool fenced,
                          const std::function<void(const QSqlQuery &)> *rows, qint64 *insertId)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("データベースに接続されていません。"), true);
    CheckNotSpoiled();
    EndReadAhead();
    const bool fence = fenced && m_txDepth > 0 && m_dialect->StatementSavepoints();
    // A statement without a fence that fails inside a transaction has ended it: nothing more
    // runs in it, and it is not committed.
    const auto spoil = [&] {
        if (!fence)
            SpoilTransaction();
    };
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
        spoil();
        if (fence && Connected())
            Fence(QStringLiteral("ROLLBACK TO SAVEPOINT zq_stmt"));
        ThrowError(err, sql);
    }
    try {
        if (q->isSelect() && rows) {
            while (q->next())
                (*rows)(*q);
        } else if (q->isSelect()) {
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
        if (q->lastError().isValid() && q->lastError().type() != QSqlError::NoError)
            ThrowError(q->lastError(), sql);
    } catch (...) {
        // The rows may have been refused by their reader, not by the database.
        if (q->lastError().type() != QSqlError::NoError)
            spoil();
        q->finish();
        if (fence && Connected())
            Fence(QStringLiteral("RELEASE SAVEPOINT zq_stmt"));
        throw;
    }
    result.RowsAffected = q->numRowsAffected();
    if (insertId)
        *insertId = q->lastInsertId().toLongLong();
    q->finish();
    if (fence)
        Fence(QStringLiteral("RELEASE SAVEPOINT zq_stmt"));
    return result;
}

void TMyDb::SchemaChanged()
{
    m_rowIds.clear(); // a table made anew numbers its rows from a new sequence
    m_statements.clear();
    m_native.Clear();
    ++m_generation;
}

// ---- transactions

void TMyDb::CheckNotSpoiled() const
{
    if (m_spoiledAt > 0)
        throw EDatabaseError(QStringLiteral("データベースの処理が途中で失敗したため、このトランザク"
                                            "ションの処理は続けられません。"));
}

void TMyDb::BeginTransaction()
{
    // Rows gathered before belong to the outer level, whatever becomes of this one.
    FlushAppends();
    CheckNotSpoiled();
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
    // A level a failed statement ended is given up whatever was asked; giving it up lets the
    // levels around it go on.
    const bool spoiled = m_spoiledAt > 0 && m_txDepth >= m_spoiledAt;
    if (commit && !spoiled) {
        try {
            FlushAppends();
        } catch (...) {
            EndTransaction(false); // what could not be stored is not committed without it
            throw;
        }
    } else {
        DropAppends(); // gathered at this level, which is given up
    }
    const int level = --m_txDepth;
    if (spoiled && m_spoiledAt > level)
        m_spoiledAt = 0;
    if (Connected()) {
        if (level == 0) {
            EndOutermost(commit && !spoiled);
        } else if (commit && !spoiled) {
            // Not through Run: releasing its statement fence would take this savepoint with it.
            Fence(QStringLiteral("RELEASE SAVEPOINT zq_tx%1").arg(level));
        } else {
            Fence(QStringLiteral("ROLLBACK TO SAVEPOINT zq_tx%1").arg(level));
            Fence(QStringLiteral("RELEASE SAVEPOINT zq_tx%1").arg(level));
        }
    }
    if (commit && spoiled)
        throw EDatabaseError(QStringLiteral("データベースの処理が途中で失敗したため、変更は保存さ"
                                            "れませんでした。"));
}

void TMyDb::EndOutermost(bool commit)
{
    // The statement fence is not wanted around the end of the transaction itself. A commit
    // that finds the database busy has changed nothing and may be tried again.
    QElapsedTimer clock;
    clock.start();
    EndReadAhead();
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
