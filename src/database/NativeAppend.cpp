/*
 * Writes rows straight through sqlite3 and libpq, using the raw handle taken out of Qt's driver.
 * LiteInsert stores one row a call and keeps its prepared statements in Impl, keyed by SQL text
 * and tied to one connection handle; a different handle empties that cache through Clear. PgCopy
 * keeps no state: it turns a flat list of values into COPY text, streams it in chunks and then
 * reads the server's verdict. Both report failures as QSqlError, built by LiteError and PgError.
 */
#include "database/NativeAppend.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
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
    // The variant holds the pointer itself, so constData points at a pointer and is dereferenced
    // once. The cast is valid only for a matching type name, hence the comparison first.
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
    // A lost connection is tested first, so that it is reported as such and not as a refused
    // statement.
    if (PQstatus(c) != CONNECTION_OK)
        return QSqlError(what, QString::fromUtf8(PQerrorMessage(c)), QSqlError::ConnectionError);
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char *text = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    // XX000, PostgreSQL's internal error class, stands in where no SQLSTATE came with the failure.
    return QSqlError(what, QString::fromUtf8(text), QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QStringLiteral("XX000"));
}

bool IsInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// One value in COPY's text form.
void AppendCopyText(QByteArray &out, const QVariant &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    if (IsInteger(v.typeId())) {
        out += QByteArray::number(v.toLongLong());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? 't' : 'f';
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        // Seventeen significant digits let any double read back unchanged: 0.1 goes out as
        // 0.10000000000000001. Infinities are spelled out in the server's own words.
        const double d = v.toDouble();
        if (std::isinf(d))
            out += d > 0 ? "Infinity" : "-Infinity";
        else
            out += QByteArray::number(d, 'g', 17);
        return;
    }
    case QMetaType::QByteArray:
        // Two backslashes reach the stream; COPY reads them as one, leaving bytea's hex form. The
        // bytes 01 FF go out as \\x01ff.
        out += "\\\\x";
        out += v.toByteArray().toHex();
        return;
    default:
        break;
    }
    // Escaping keeps data apart from COPY's own marks: a raw tab would end the column, a raw
    // newline the row, and a text \N would read as null, so it goes out as \\N. Going byte by byte
    // is sound because UTF-8 uses no ASCII byte inside a longer character.
    const QByteArray text = v.toString().toUtf8();
    for (const char ch : text) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
}

} // namespace

struct TNativeAppends::Impl
{
    sqlite3 *db = nullptr;
    QHash<QString, sqlite3_stmt *> statements;
};

TNativeAppends::TNativeAppends()
    : m(std::make_unique<Impl>())
{
}

TNativeAppends::~TNativeAppends()
{
    Clear();
}

void TNativeAppends::Clear()
{
    for (sqlite3_stmt *st : std::as_const(m->statements))
        sqlite3_finalize(st);
    m->statements.clear();
    m->db = nullptr;
}

bool TNativeAppends::LiteInsert(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                qint64 &id, QSqlError &error)
{
    error = QSqlError();
    sqlite3 *handle = Handle<sqlite3>(db, {"sqlite3*"});
    if (!handle)
        return false;
    // Prepared statements belong to the connection that made them. The new handle is stored after
    // Clear, which sets it to null.
    if (handle != m->db) {
        Clear();
        m->db = handle;
    }
    // A reference into the map: a new text gets a null entry, which the prepare below fills in
    // place. On failure the entry is removed, so the next call tries again.
    sqlite3_stmt *&st = m->statements[sql];
    if (!st) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            error = LiteError(handle);
            m->statements.remove(sql);
            return false;
        }
    }
    // Texts are bound in place: the values outlive the step.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // SQLite numbers its parameters from 1.
        const int at = i + 1;
        if (v.isNull()) {
            sqlite3_bind_null(st, at);
            continue;
        }
        if (IsInteger(v.typeId())) {
            sqlite3_bind_int64(st, at, v.toLongLong());
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString: {
            // Refers to the string inside the variant; toString would give a temporary that is
            // gone before the step. The length is in bytes, two for each UTF-16 unit, so "abc"
            // gives 6.
            const QString &s = *static_cast<const QString *>(v.constData());
            sqlite3_bind_text16(st, at, s.utf16(), int(s.size() * 2), SQLITE_STATIC);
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
            // This converted text dies with the block, so SQLite is told to take its own copy.
            sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    const int rc = sqlite3_step(st);
    // An insert that yields no rows ends with SQLITE_DONE; any other code counts as failure. The
    // error is read before the reset, while it is still the connection's latest.
    if (rc != SQLITE_DONE) {
        error = LiteError(handle);
        sqlite3_reset(st);
        return false;
    }
    id = sqlite3_last_insert_rowid(handle);
    // Without the reset the cached statement would refuse new bindings on the next call.
    sqlite3_reset(st);
    return true;
}

bool TNativeAppends::PgCopy(QSqlDatabase &db, const QString &table, const QString &columns,
                            const QVariantList &values, int width, QSqlError &error)
{
    const QString what = QStringLiteral("Unable to copy rows");
    PGconn *c = Handle<PGconn>(db, {"PGconn*", "pg_conn*"});
    if (!c) {
        error = QSqlError(what, QStringLiteral("PostgreSQLに接続されていません。"),
                          QSqlError::ConnectionError);
        return false;
    }
    const QByteArray sql = (QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns)).toUtf8();
    PGresult *r = PQexec(c, sql.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        error = PgError(c, r, what);
        PQclear(r);
        return false;
    }
    PQclear(r);
    constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer;
    buffer.reserve(kChunk + 4096);
    bool sent = true;
    for (qsizetype i = 0; i < values.size() && sent; ++i) {
        AppendCopyText(buffer, values.at(i));
        // The separator follows from the position: with a width of 3, values 0 and 1 are followed
        // by a tab and value 2 by a newline. Width must not be zero, and the list should hold
        // whole rows.
        buffer += (i + 1) % width == 0 ? '\n' : '\t';
        // Checked after each value, so a chunk may end in mid-row; COPY reads one continuous
        // stream and ignores where the chunks are cut.
        if (buffer.size() >= kChunk) {
            sent = PQputCopyData(c, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (sent && !buffer.isEmpty())
        sent = PQputCopyData(c, buffer.constData(), int(buffer.size())) == 1;
    // A message in place of null makes the server fail the COPY, so a partly sent batch is not
    // stored.
    PQputCopyEnd(c, sent ? nullptr : "send failed");
    bool ok = sent;
    if (!sent)
        error = PgError(c, nullptr, what);
    // Results are read until null, even after a failure, because libpq accepts no new command
    // before that. Only the first error is kept. An empty list of values sends no data and ends
    // here as a successful COPY of no rows.
    while (PGresult *res = PQgetResult(c)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && ok) {
            error = PgError(c, res, what);
            ok = false;
        }
        PQclear(res);
    }
    return ok;
}

} // namespace zq
