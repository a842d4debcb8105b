#include "database/NativeSql.h"

#include "database/DbTypes.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace zq {

namespace {

// The engine's own handle behind a Qt connection, when it is of that type (the driver names
// the type by its typedef or by its struct).
template <class T> T *Handle(QSqlDatabase &db, std::initializer_list<const char *> typeNames)
{
    if (!db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid())
        return nullptr;
    for (const char *name : typeNames)
        if (std::strcmp(h.typeName(), name) == 0)
            return *static_cast<T *const *>(h.constData());
    return nullptr;
}

QSqlError LiteError(sqlite3 *db)
{
    return QSqlError(QStringLiteral("Unable to execute statement"),
                     QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(db)));
}

QSqlError PgError(PGconn *c, const PGresult *r, const QString &what)
{
    if (PQstatus(c) != CONNECTION_OK)
        return QSqlError(what, QString::fromUtf8(PQerrorMessage(c)), QSqlError::ConnectionError);
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char *text = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    return QSqlError(what, QString::fromUtf8(text), QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QStringLiteral("XX000"));
}

// A real in the shortest text that reads back as the same real, as the server reads it.
void AppendDouble(QByteArray &out, double d)
{
    if (std::isinf(d)) {
        out += d > 0 ? "Infinity" : "-Infinity";
        return;
    }
    if (std::isnan(d)) {
        out += "NaN";
        return;
    }
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, d).ptr;
    out.append(text, end - text);
}

// One value in COPY's text form.
void AppendCopyText(QByteArray &out, const QVariant &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    if (IsIntegerMetaType(v.typeId())) {
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, v.toLongLong()).ptr - text);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? 't' : 'f';
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        AppendDouble(out, v.toDouble());
        return;
    }
    case QMetaType::QByteArray:
        out += "\\\\x";
        out += v.toByteArray().toHex();
        return;
    default:
        break;
    }
    const QByteArray text = v.typeId() == QMetaType::QString
                                ? static_cast<const QString *>(v.constData())->toUtf8()
                                : v.toString().toUtf8();
    // Runs without a character COPY escapes go over whole.
    const char *p = text.constData();
    const char *const end = p + text.size();
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        switch (*p++) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += "\\r";
            break;
        }
    }
}

} // namespace

struct TNativeSql::Impl
{
    sqlite3 *db = nullptr;
    QHash<QString, sqlite3_stmt *> statements;
    PGconn *pg = nullptr;
    QHash<QString, QByteArray> pgStatements; // the server's name of each statement
    quint64 pgNamed = 0;                     // names are never used twice on a connection

    // The connection's statement for Sql, prepared on first use; nullptr with Error set when
    // the engine refuses it, or with no error when the connection is no SQLite one.
    sqlite3_stmt *Statement(QSqlDatabase &connection, const QString &sql, QSqlError &error);
    // The statement found last and its text, held so that no other text takes its place: the
    // same text comes again and again, and a long one costs its whole length to look up.
    QString lastSql;
    sqlite3_stmt *lastStatement = nullptr;
    // Runs the insert Sql with the values (a QVariantList or TSqlValues).
    template <class Values>
    bool Insert(QSqlDatabase &connection, const QString &sql, const Values &values, qint64 &id,
                QSqlError &error);

    // The server's name of the statement Sql on C, prepared now when it is new; nullptr with
    // Error set when the server refused it.
    const QByteArray *Named(PGconn *c, const QString &sql, QSqlError &error);
    // A query sent ahead of its reading: on its way, or its outcome taken in and held.
    struct TAhead
    {
        enum TState { None, Sent, Held } State = None;
        PGconn *Conn = nullptr;
        QString Sql;
        QVariantList Values;
        bool Savepoint = false; // sent as one exchange with a savepoint around it
        bool Prepares = false;  // that exchange prepares the statement too
        PGresult *Rows = nullptr;
        QSqlError Error;
    } ahead;
    bool aheadUsed = false;
    // Takes in the outcome of the query sent ahead; the connection is then ready again.
    void Collect(PGconn *c);
    // Gives up what was sent ahead (Keep: takes it in and holds it).
    void Settle(PGconn *c, bool keep);
    void ForgetAhead();
};

TNativeSql::TNativeSql()
    : m(std::make_unique<Impl>())
{
}

TNativeSql::~TNativeSql()
{
    Clear();
}

void TNativeSql::Clear()
{
    ClearLite();
    // A statement the server still holds is given up where it can be; a name is never used
    // again, so one it keeps does no harm.
    const auto ready = [](PGconn *c) {
        const PGTransactionStatusType t = PQtransactionStatus(c);
        return PQstatus(c) == CONNECTION_OK && (t == PQTRANS_IDLE || t == PQTRANS_INTRANS);
    };
    if (m->pg)
        m->Settle(m->pg, false);
    if (m->pg && ready(m->pg))
        for (const QByteArray &name : std::as_const(m->pgStatements))
            PQclear(PQexec(m->pg, QByteArray("DEALLOCATE " + name).constData()));
    m->pgStatements.clear();
}

void TNativeSql::Forget(const QSqlDatabase *connection)
{
    ClearLite(connection);
    m->ForgetAhead();
    m->pgStatements.clear();
    m->pg = nullptr;
}

void TNativeSql::ClearLite(const QSqlDatabase *connection)
{
    for (sqlite3_stmt *st : std::as_const(m->statements))
        sqlite3_finalize(st);
    m->statements.clear();
    m->lastSql.clear();
    m->lastStatement = nullptr;
    // The driver's close refuses while a statement of ours lives: it reports the engine's busy
    // code and lets go of the handle, which would stay open for good.
    if (m->db && connection && !connection->isOpen() &&
        connection->lastError().nativeErrorCode() == QString::number(SQLITE_BUSY))
        sqlite3_close(m->db);
    m->db = nullptr;
}

sqlite3_stmt *TNativeSql::Impl::Statement(QSqlDatabase &connection, const QString &sql,
                                          QSqlError &error)
{
    error = QSqlError();
    sqlite3 *handle = Handle<sqlite3>(connection, {"sqlite3*"});
    if (!handle)
        return nullptr;
    if (handle != db) {
        for (sqlite3_stmt *st : std::as_const(statements))
            sqlite3_finalize(st);
        statements.clear();
        lastSql.clear();
        lastStatement = nullptr;
        db = handle;
    }
    if (lastStatement && !sql.isEmpty() && sql.constData() == lastSql.constData() &&
        sql.size() == lastSql.size())
        return lastStatement;
    lastStatement = nullptr;
    sqlite3_stmt *&st = statements[sql];
    if (!st) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            error = LiteError(handle);
            statements.remove(sql);
            return nullptr;
        }
    }
    lastSql = sql;
    lastStatement = st;
    return st;
}

namespace {

// Texts go to the engine in UTF-8, the form it stores: bound as UTF-16 it translates each one
// again in a buffer of its own.
class TLiteTexts
{
public:
    explicit TLiteTexts(const QVariantList &values)
    {
        qsizetype units = 0;
        for (const QVariant &v : values)
            if (v.typeId() == QMetaType::QString)
                units += static_cast<const QString *>(v.constData())->size();
        Reserve(units);
    }
    explicit TLiteTexts(const TSqlValues &values)
    {
        qsizetype units = 0;
        for (const TSqlValue &v : values)
            if (v.Kind == TSqlValue::Text)
                units += v.Str.size();
        Reserve(units);
    }
    // The text's bytes in the buffer, which lives as long as this.
    std::pair<const char *, int> Add(const QString &s)
    {
        const char *start = m_end;
        m_end = m_encoder.appendToBuffer(m_end, s);
        return {start, int(m_end - start)};
    }

private:
    void Reserve(qsizetype units)
    {
        // Three bytes at most for each UTF-16 unit: the buffer never moves while it fills.
        m_bytes.resize(units * 3);
        m_end = m_bytes.data();
    }
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QVarLengthArray<char, 2048> m_bytes;
    char *m_end = nullptr;
};

// Binds the values in their own types; bytes in place and texts in Texts, so both must outlive
// the statement's run.
void LiteBind(sqlite3_stmt *st, const QVariantList &values, TLiteTexts &texts)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int at = i + 1;
        if (v.isNull()) {
            sqlite3_bind_null(st, at);
            continue;
        }
        if (IsIntegerMetaType(v.typeId())) {
            sqlite3_bind_int64(st, at, v.toLongLong());
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString: {
            const auto [bytes, size] = texts.Add(*static_cast<const QString *>(v.constData()));
            sqlite3_bind_text(st, at, bytes, size, SQLITE_STATIC);
            break;
        }
        case QMetaType::Bool:
            sqlite3_bind_int64(st, at, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(st, at, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
            sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_STATIC);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

void LiteBind(sqlite3_stmt *st, const TSqlValues &values, TLiteTexts &texts)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const TSqlValue &v = values[i];
        const int at = int(i) + 1;
        switch (v.Kind) {
        case TSqlValue::Null:
            sqlite3_bind_null(st, at);
            break;
        case TSqlValue::Integer:
            sqlite3_bind_int64(st, at, v.Int);
            break;
        case TSqlValue::Float:
            sqlite3_bind_double(st, at, v.Real);
            break;
        case TSqlValue::Text: {
            const auto [bytes, size] = texts.Add(v.Str);
            sqlite3_bind_text(st, at, bytes, size, SQLITE_STATIC);
            break;
        }
        }
    }
}

// Leaves the statement ready for its next run, whichever way the run ends: reset (a query
// left mid-way would keep its read open) and without the values, which belong to the caller.
struct TLiteRun
{
    sqlite3_stmt *st;
    ~TLiteRun()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// A row of an SQLite statement, in the types Qt's driver gives its values.
class TLiteRow final : public TSqlRow
{
public:
    explicit TLiteRow(sqlite3_stmt *st)
        : m_st(st)
    {
    }
    QVariant Value(int column) const override
    {
        switch (sqlite3_column_type(m_st, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_st, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_st, column));
        case SQLITE_TEXT: {
            // Stored in UTF-8: read so, Qt's decoding is cheaper than the engine's.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_st, column)));
        }
        case SQLITE_BLOB: {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_st, column));
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_st, column)));
        }
        default:
            return QVariant();
        }
    }
    TSqlCell Cell(int column) const override { return CellOf(column); }
    void Cells(TSqlCell *cells, int count) const override
    {
        for (int i = 0; i < count; ++i)
            cells[i] = CellOf(i);
    }

private:
    TSqlCell CellOf(int column) const
    {
        // The column's value taken once: each sqlite3_column_* call locks the connection on
        // its own, the value's readers do not (the connection serves this thread only).
        sqlite3_value *v = sqlite3_column_value(m_st, column);
        TSqlCell c;
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            c.Kind = TSqlCell::Null;
            break;
        case SQLITE_INTEGER:
            c.Kind = TSqlCell::Integer;
            c.Int = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            c.Kind = TSqlCell::Float;
            c.Real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            c.Kind = TSqlCell::Text;
            c.Utf8 = reinterpret_cast<const char *>(sqlite3_value_text(v));
            c.Size = sqlite3_value_bytes(v);
            break;
        default:
            break;
        }
        return c;
    }

    sqlite3_stmt *m_st;
};

} // namespace

template <class Values>
bool TNativeSql::Impl::Insert(QSqlDatabase &connection, const QString &sql, const Values &values,
                              qint64 &id, QSqlError &error)
{
    sqlite3_stmt *st = Statement(connection, sql, error);
    if (!st)
        return false;
    TLiteTexts texts(values);
    const TLiteRun run{st};
    LiteBind(st, values, texts);
    if (sqlite3_step(st) != SQLITE_DONE) {
        error = LiteError(db);
        return false;
    }
    id = sqlite3_last_insert_rowid(db);
    return true;
}

bool TNativeSql::LiteInsert(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                            qint64 &id, QSqlError &error)
{
    return m->Insert(db, sql, values, id, error);
}

bool TNativeSql::LiteInsert(QSqlDatabase &db, const QString &sql, const TSqlValues &values,
                            qint64 &id, QSqlError &error)
{
    return m->Insert(db, sql, values, id, error);
}

bool TNativeSql::LiteRows(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                          const std::function<void(const TSqlRow &)> &row, QSqlError &error)
{
    sqlite3_stmt *st = m->Statement(db, sql, error);
    if (!st)
        return false;
    TLiteTexts texts(values);
    const TLiteRun run{st};
    LiteBind(st, values, texts);
    const TLiteRow current(st);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            error = LiteError(m->db);
            return false;
        }
        row(current);
    }
}

namespace {

// The statement with PostgreSQL's numbered parameters in place of each "?" outside quotes.
QByteArray PgStatementText(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// A value in the text form the server reads for any column type; a null for none.
bool PgParamText(const QVariant &v, QByteArray &out)
{
    if (v.isNull())
        return false;
    if (IsIntegerMetaType(v.typeId())) {
        out = QByteArray::number(v.toLongLong());
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool() ? "t" : "f";
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        out.clear();
        AppendDouble(out, v.toDouble());
        return true;
    }
    case QMetaType::QByteArray:
        out = "\\x" + v.toByteArray().toHex();
        return true;
    default:
        out = v.toString().toUtf8();
        return true;
    }
}

// Type numbers of the server's built-in types.
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kNumericOid = 1700,
};

// A row of a PostgreSQL result, in the types Qt's driver gives its values.
class TPgRow final : public TSqlRow
{
public:
    const PGresult *Result = nullptr;
    int Row = 0;
    QVariant Value(int column) const override
    {
        if (PQgetisnull(Result, Row, column))
            return QVariant();
        const char *text = PQgetvalue(Result, Row, column);
        const int length = PQgetlength(Result, Row, column);
        switch (PQftype(Result, column)) {
        // The server writes whole numbers as plain digits: no locale, no blanks to skip.
        case kInt8Oid: {
            qlonglong v = 0;
            std::from_chars(text, text + length, v);
            return QVariant(v);
        }
        case kInt2Oid:
        case kInt4Oid: {
            int v = 0;
            std::from_chars(text, text + length, v);
            return QVariant(v);
        }
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid: {
            // The server writes the shortest text that reads back as the same real.
            double d = 0;
            const auto read = std::from_chars(text, text + length, d);
            if (read.ec == std::errc() && read.ptr == text + length)
                return QVariant(d);
            return QVariant(QByteArray::fromRawData(text, length).toDouble());
        }
        case kBoolOid:
            return QVariant(text[0] == 't');
        case kByteaOid: {
            size_t size = 0;
            unsigned char *bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
            QByteArray b(reinterpret_cast<const char *>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return QVariant(b);
        }
        default:
            return QVariant(QString::fromUtf8(text, length));
        }
    }
};

// Reads every result of the statement sent last, so the connection is ready for the next one
// whichever way the reading ended.
struct TPgDrain
{
    PGconn *c;
    ~TPgDrain()
    {
        while (PGresult *r = PQgetResult(c))
            PQclear(r);
    }
};

} // namespace

const QByteArray *TNativeSql::Impl::Named(PGconn *c, const QString &sql, QSqlError &error)
{
    if (c != pg) {
        pgStatements.clear();
        pg = c;
    }
    auto named = pgStatements.constFind(sql);
    if (named != pgStatements.constEnd())
        return &*named;
    const QByteArray name = "zq_native_" + QByteArray::number(++pgNamed);
    PGresult *r = PQprepare(c, name.constData(), PgStatementText(sql).constData(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        error = PgError(c, r, QStringLiteral("Unable to execute statement"));
    PQclear(r);
    if (!ok)
        return nullptr;
    return &*pgStatements.insert(sql, name);
}

namespace {

// The values of a statement in the server's text form, null where none.
struct TPgParams
{
    explicit TPgParams(const QVariantList &values)
        : texts(size_t(values.size()))
        , params(size_t(values.size()), nullptr)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            if (PgParamText(values.at(i), texts[size_t(i)]))
                params[size_t(i)] = texts[size_t(i)].constData();
    }
    int Count() const { return int(params.size()); }
    std::vector<QByteArray> texts;
    std::vector<const char *> params;
};

} // namespace

void TNativeSql::Impl::Collect(PGconn *c)
{
    if (ahead.State != TAhead::Sent)
        return;
    ahead.State = TAhead::Held;
    const QString what = QStringLiteral("Unable to execute statement");
    const auto note = [&](PGresult *r) {
        if (!ahead.Error.isValid())
            ahead.Error = PgError(c, r, what);
    };
    if (!ahead.Savepoint) {
        while (PGresult *r = PQgetResult(c)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK && !ahead.Rows && !ahead.Error.isValid()) {
                ahead.Rows = r;
                continue;
            }
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                note(r);
            PQclear(r);
        }
    } else {
        // The exchange gives one outcome a step (each closed by a null), then its end.
        enum Step { Savepoint, Prepare, Rows, Release, End };
        std::vector<Step> steps{Savepoint};
        if (ahead.Prepares)
            steps.push_back(Prepare);
        steps.insert(steps.end(), {Rows, Release, End});
        bool inSavepoint = false;
        size_t at = 0;
        while (at < steps.size()) {
            PGresult *r = PQgetResult(c);
            if (!r) {
                if (PQstatus(c) != CONNECTION_OK || steps[at] == End)
                    break;
                ++at;
                continue;
            }
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (status == PGRES_TUPLES_OK && steps[at] == Rows && !ahead.Rows) {
                ahead.Rows = r;
                continue;
            }
            if (status == PGRES_COMMAND_OK && steps[at] == Savepoint)
                inSavepoint = true;
            else if (status != PGRES_COMMAND_OK && status != PGRES_PIPELINE_ABORTED)
                note(r);
            PQclear(r);
        }
        PQexitPipelineMode(c);
        if (ahead.Error.isValid() && ahead.Prepares)
            pgStatements.remove(ahead.Sql); // the server holds no such statement
        // The failure ends nothing: the transaction goes on from the savepoint.
        if (ahead.Error.isValid() && inSavepoint && PQstatus(c) == CONNECTION_OK)
            PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT zq_ahead; RELEASE SAVEPOINT zq_ahead"));
    }
    if (PQstatus(c) != CONNECTION_OK)
        note(nullptr);
    if (ahead.Error.isValid() && ahead.Rows) {
        PQclear(ahead.Rows);
        ahead.Rows = nullptr;
    }
}

void TNativeSql::Impl::Settle(PGconn *c, bool keep)
{
    if (ahead.State == TAhead::None)
        return;
    // A connection opened since holds nothing of it.
    if (c == ahead.Conn)
        Collect(c);
    if (!keep || c != ahead.Conn)
        ForgetAhead();
}

void TNativeSql::Impl::ForgetAhead()
{
    if (ahead.Rows)
        PQclear(ahead.Rows);
    ahead = TAhead();
}

bool TNativeSql::PgReadAhead(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    if (!c)
        return false;
    m->Settle(c, false);
    const PGTransactionStatusType t = PQtransactionStatus(c);
    if ((t != PQTRANS_IDLE && t != PQTRANS_INTRANS) || PQpipelineStatus(c) != PQ_PIPELINE_OFF)
        return false;
    Impl::TAhead &a = m->ahead;
    a.Conn = c;
    a.Sql = sql;
    a.Values = values;
    a.Savepoint = t == PQTRANS_INTRANS;
    const TPgParams params(values);
    if (!a.Savepoint) {
        // Outside a transaction a failure ends nothing: it is held for the reading.
        QSqlError error;
        const QByteArray *named = m->Named(c, sql, error);
        if (!named || !PQsendQueryPrepared(c, named->constData(), params.Count(),
                                           params.params.data(), nullptr, nullptr, 0)) {
            m->ForgetAhead();
            return false;
        }
        a.State = Impl::TAhead::Sent;
        return true;
    }
    // One exchange: the savepoint, the statement prepared where it is new, its rows, the
    // savepoint given up.
    if (c != m->pg) {
        m->pgStatements.clear();
        m->pg = c;
    }
    auto named = m->pgStatements.constFind(sql);
    a.Prepares = named == m->pgStatements.constEnd();
    if (a.Prepares)
        named = m->pgStatements.insert(sql, "zq_native_" + QByteArray::number(++m->pgNamed));
    if (!PQenterPipelineMode(c)) {
        if (a.Prepares)
            m->pgStatements.remove(sql);
        m->ForgetAhead();
        return false;
    }
    a.State = Impl::TAhead::Sent; // whatever went out is read back by Collect
    const bool sent =
        PQsendQueryParams(c, "SAVEPOINT zq_ahead", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        (!a.Prepares ||
         PQsendPrepare(c, named->constData(), PgStatementText(sql).constData(), 0, nullptr)) &&
        PQsendQueryPrepared(c, named->constData(), params.Count(), params.params.data(), nullptr,
                            nullptr, 0) &&
        PQsendQueryParams(c, "RELEASE SAVEPOINT zq_ahead", 0, nullptr, nullptr, nullptr, nullptr,
                          0) &&
        PQpipelineSync(c);
    PQflush(c);
    if (!sent)
        m->Settle(c, false);
    return sent;
}

void TNativeSql::PgSettleReadAhead(QSqlDatabase &db, bool keep)
{
    if (m->ahead.State == Impl::TAhead::None)
        return;
    m->Settle(Handle<PGconn>(db, {"PGconn*", "pg_conn*"}), keep);
}

void TNativeSql::PgPollReadAhead(QSqlDatabase &db)
{
    if (m->ahead.State != Impl::TAhead::Sent)
        return;
    if (PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"}); c == m->ahead.Conn)
        PQconsumeInput(c);
}

bool TNativeSql::PgReadAheadUsed() const
{
    return m->aheadUsed;
}

bool TNativeSql::PgRun(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                       const std::function<void(const TSqlRow &)> *row, int &rowsAffected,
                       QSqlError &error, bool query, const TSqlWhole *whole)
{
    error = QSqlError();
    rowsAffected = 0;
    m->aheadUsed = false;
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    if (!c)
        return false;
    Impl::TAhead &a = m->ahead;
    if (a.State != Impl::TAhead::None && a.Conn == c && a.Sql == sql && a.Values == values) {
        // Sent ahead: its rows and its failure are those the statement gives now.
        m->Collect(c);
        m->aheadUsed = true;
        error = a.Error;
        // The rows are held apart: the connection is free for the next query sent ahead.
        const std::unique_ptr<PGresult, void (*)(PGresult *)> held(a.Rows, PQclear);
        a.Rows = nullptr;
        m->ForgetAhead();
        if (held && row) {
            TPgRow current;
            current.Result = held.get();
            const int n = PQntuples(held.get());
            if (whole && n > 0) {
                current.Row = n - 1;
                (*whole)(current, n);
            }
            for (current.Row = 0; current.Row < n; ++current.Row) {
                (*row)(current);
                if (current.Row % 128 == 127)
                    PgPollReadAhead(db);
            }
        }
        return !error.isValid();
    }
    m->Settle(c, query);
    // A query of Qt's that has not handed over all its rows yet keeps the connection; Qt then
    // runs the statement, after taking in those rows.
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE)
        return false;
    const QString what = QStringLiteral("Unable to execute statement");
    const QByteArray *named = m->Named(c, sql, error);
    if (!named)
        return false;
    const TPgParams params(values);
    if (!PQsendQueryPrepared(c, named->constData(), params.Count(), params.params.data(), nullptr,
                             nullptr, 0)) {
        error = PgError(c, nullptr, what);
        return false;
    }
    const TPgDrain drain{c};
    if (row)
        PQsetSingleRowMode(c);
    TPgRow current;
    while (PGresult *r = PQgetResult(c)) {
        const std::unique_ptr<PGresult, void (*)(PGresult *)> owned(r, PQclear);
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            current.Result = r;
            for (current.Row = 0; row && current.Row < PQntuples(r); ++current.Row)
                (*row)(current);
            break;
        case PGRES_COMMAND_OK:
            rowsAffected = std::atoi(PQcmdTuples(r));
            break;
        default:
            if (!error.isValid())
                error = PgError(c, r, what);
            break;
        }
    }
    return !error.isValid();
}

bool TNativeSql::PgCopyStart(QSqlDatabase &db, const QString &prefix, const QString &table,
                             const QString &columns, QSqlError &error, const QString &suffix)
{
    error = QSqlError();
    const QString what = QStringLiteral("Unable to copy rows");
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    if (!c) {
        error = QSqlError(what, QStringLiteral("PostgreSQLに接続されていません。"),
                          QSqlError::ConnectionError);
        return false;
    }
    m->Settle(c, false);
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE)
        return false; // a query of Qt's still holds the connection
    // The statements before the COPY stop at the first that fails, whose error comes back.
    QString text = prefix + QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns);
    if (!suffix.isEmpty())
        text += QStringLiteral("; ") + suffix;
    const QByteArray sql = text.toUtf8();
    PGresult *r = PQexec(c, sql.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        error = PgError(c, r, what);
        PQclear(r);
        const TPgDrain drain{c};
        return false;
    }
    PQclear(r);
    return true;
}

void TNativeSql::PgCopyRow(QByteArray &text, const QVariantList &values, qint64 id)
{
    for (const QVariant &v : values) {
        AppendCopyText(text, v);
        text += '\t';
    }
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr - digits);
    text += '\n';
}

bool TNativeSql::PgCopyPut(QSqlDatabase &db, QByteArray &text)
{
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    const bool sent = c && PQputCopyData(c, text.constData(), int(text.size())) == 1;
    text.clear();
    return sent;
}

void TNativeSql::PgCopyEnd(QSqlDatabase &db, bool failed)
{
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    if (!c)
        return;
    // The server works the last rows through while the caller goes on; PgCopyResult tells how
    // it went.
    PQputCopyEnd(c, failed ? "send failed" : nullptr);
    PQflush(c);
}

bool TNativeSql::PgCopyDone(QSqlDatabase &db)
{
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    return !c || !PQconsumeInput(c) || !PQisBusy(c);
}

bool TNativeSql::PgCopyResult(QSqlDatabase &db, QSqlError &error, QByteArray *value)
{
    error = QSqlError();
    if (value)
        value->clear();
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    if (!c) {
        error = QSqlError(QStringLiteral("Unable to copy rows"),
                          QStringLiteral("PostgreSQLに接続されていません。"),
                          QSqlError::ConnectionError);
        return false;
    }
    bool ok = true;
    while (PGresult *res = PQgetResult(c)) {
        if (PQresultStatus(res) == PGRES_TUPLES_OK) {
            if (value && ok && PQntuples(res) > 0 && PQnfields(res) > 0)
                *value = QByteArray(PQgetvalue(res, 0, 0), PQgetlength(res, 0, 0));
        } else if (PQresultStatus(res) != PGRES_COMMAND_OK && ok) {
            error = PgError(c, res, QStringLiteral("Unable to copy rows"));
            ok = false;
        }
        PQclear(res);
    }
    if (ok && PQstatus(c) != CONNECTION_OK) {
        error = PgError(c, nullptr, QStringLiteral("Unable to copy rows"));
        ok = false;
    }
    return ok;
}

} // namespace zq
