#pragma once
// Rows appended through the engine's own client library on the connection Qt opened, for jobs
// that append many rows at once: on SQLite each value is bound in its own type to a statement
// prepared once; on PostgreSQL the rows go to the server as one COPY stream. Failures come back
// as the QSqlError the Qt driver would have given, so that one mapping turns them into errors.
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlDatabase;

namespace zq {

class TNativeAppends
{
public:
    TNativeAppends();
    ~TNativeAppends();
    TNativeAppends(const TNativeAppends &) = delete;
    TNativeAppends &operator=(const TNativeAppends &) = delete;

    // SQLite: runs the insert Sql (prepared once per text) with the values; false, with Error
    // set, when the engine refused the row; Id receives the new row's identity. False with no
    // error when the connection is not an SQLite one (the caller then goes through Qt).
    bool LiteInsert(QSqlDatabase &db, const QString &sql, const QVariantList &values, qint64 &id,
                    QSqlError &error);
    // PostgreSQL: "COPY Table (Columns) FROM STDIN" with Rows rows of Width values each; false,
    // with Error set, when the server refused (the statement then left nothing behind inside
    // its savepoint) or the connection is not a PostgreSQL one.
    static bool PgCopy(QSqlDatabase &db, const QString &table, const QString &columns,
                       const QVariantList &values, int width, QSqlError &error);
    // Gives up every prepared statement (before the connection closes or a table changes).
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace zq
