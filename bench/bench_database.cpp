// The table cursor beside its peers, in one run: 100 000 rows of 20 columns appended in one
// transaction and read back in key order, on SQLite beside plain Qt SQL and the SQLite C API and
// (when the ZQ_TEST_PG_* variables name a server) on PostgreSQL beside libpq's prepared inserts,
// COPY and single-row mode; table files exported and imported (into SQLite, and into PostgreSQL
// when there is one) beside writing and reading the same bytes, at two sizes, with the peak
// memory of each job. The peers work on a table of the cursor's own shape (the hidden row
// identity, a unique index on the key) and read it in the cursor's order, so both sides do the
// same work; each side notes what it stored or read, and a ratio stands only where they agree.
// The cursor and peer runs are repeated three times and compared by their medians.
#include "BenchRatios.h"

#include "database/DbAlias.h"
#include "database/MyDb.h"
#include "database/MyTbl.h"
#include "database/SchemaTool.h"
#include "database/WorkTableFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <string>

using namespace zq;

namespace {

// All values derived from a row number up to this one fit their columns: the largest integer is
// 100000*7+4 = 700004, and the small integers are taken modulo 1000.
constexpr int kRows = 100000;

// Twenty columns: the key, four small integers, five integers, five texts, five reals.
constexpr int kSmall = 4, kInt = 5, kText = 5, kReal = 5;

// The table the cursor is measured on. Its columns have to stay in the order of BenchColumns,
// since the peers build and read theirs from that list and the signatures compare the two.
class TTblBench : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override
    {
        DeclareName(QStringLiteral("ZQBENCHDAT"));
        // A nameless entry takes position 0, so ROWNO is field 1 and the last real is field 20.
        // FillRow and CursorRead both start counting at 1 for this reason.
        AddField(QString(), ftUnknown, 0, 0, 0);
        AddField(QStringLiteral("ROWNO"), ftInteger, 0, 1, 0);
        for (int i = 0; i < kSmall; ++i)
            AddField(QStringLiteral("S%1").arg(i), ftSmallint, 0, 0, 0);
        for (int i = 0; i < kInt; ++i)
            AddField(QStringLiteral("I%1").arg(i), ftInteger, 0, 0, 0);
        for (int i = 0; i < kText; ++i)
            AddField(QStringLiteral("T%1").arg(i), ftString, 40, 0, 0);
        for (int i = 0; i < kReal; ++i)
            AddField(QStringLiteral("R%1").arg(i), ftFloat, 0, 0, 0);
        // The unique index on ROWNO gives the cursor its key order; the peers build a matching
        // one, so that both sides pay for keeping an index while they append.
        AddIndex(QStringLiteral("BNCIDX_KEY"), {QStringLiteral("ROWNO")}, ixPrimary | ixUnique);
    }
};

QString Text(int row, int column)
{
    // Row 5, column 2 gives "掘削工 5-2": 7 characters but 13 bytes in UTF-8. Each character is one
    // UTF-16 unit, so QString::size() equals the LENGTH the databases compute. The longest text
    // has 12 characters, well inside the 40 of the column.
    return QStringLiteral("掘削工 %1-%2").arg(row).arg(column);
}

// The same row for every writer.
void FillRow(TMyTbl &t, int row)
{
    // Fields are set by position, counted on from 1 in the order DeclareTable adds them. A column
    // added in one place and not the other shifts everything behind it.
    int f = 1;
    t.SetInteger(f++, row);
    for (int i = 0; i < kSmall; ++i)
        t.SetSmallint(f++, qint16((row + i) % 1000));
    for (int i = 0; i < kInt; ++i)
        t.SetInteger(f++, row * 7 + i);
    for (int i = 0; i < kText; ++i)
        t.SetString(f++, Text(row, i));
    // Multiples of a quarter have an exact binary form, so the sums come out the same in whatever
    // order they are added. Row 3 gives 0.75, 1.75, 2.75, 3.75 and 4.75.
    for (int i = 0; i < kReal; ++i)
        t.SetFloat(f++, row * 0.25L + i);
}

QString Env(const char *name)
{
    // An unset variable gives a null pointer, which fromLocal8Bit turns into an empty string, so
    // unset and empty count as the same.
    return QString::fromLocal8Bit(std::getenv(name));
}

// The twenty columns in their order, each written through the form of its kind ("%1" standing
// for its name): the key and the small integers and integers, the texts, the reals.
struct TBenchColumns
{
    // Numbers begins with the key and then holds the small integers and the integers, ten entries
    // in all; Texts and Reals have five each.
    QStringList Numbers, Texts, Reals;
    QStringList All() const { return Numbers + Texts + Reals; }
};
// One list of columns serves for table definitions, column lists and sums, depending on the forms
// passed in: the text form "LENGTH(%1)" yields LENGTH(T0) to LENGTH(T4), and a bare "%1" yields
// just the names.
TBenchColumns BenchColumns(const QString &key, const QString &small, const QString &integer,
                           const QString &text, const QString &real)
{
    TBenchColumns c;
    c.Numbers << key.arg(QStringLiteral("ROWNO"));
    for (int i = 0; i < kSmall; ++i)
        c.Numbers << small.arg(QStringLiteral("S%1").arg(i));
    for (int i = 0; i < kInt; ++i)
        c.Numbers << integer.arg(QStringLiteral("I%1").arg(i));
    for (int i = 0; i < kText; ++i)
        c.Texts << text.arg(QStringLiteral("T%1").arg(i));
    for (int i = 0; i < kReal; ++i)
        c.Reals << real.arg(QStringLiteral("R%1").arg(i));
    return c;
}

QString ColumnList()
{
    // With bare names the result runs ROWNO, S0 to S3, I0 to I4, T0 to T4, R0 to R4. Counted from
    // 0, the numbers are columns 0 to 9, the texts 10 to 14 and the reals 15 to 19, which is what
    // the peers' reading loops rely on.
    const QString name = QStringLiteral("%1");
    return BenchColumns(name, name, name, name, name).All().join(QStringLiteral(", "));
}

// The cursor's own shape: the row identity, then the columns; the key gets a unique index.
QString PeerTableSql(const QString &name, const QString &identity, const QString &text,
                     const QString &real)
{
    const TBenchColumns c = BenchColumns(
        QStringLiteral("%1 INTEGER NOT NULL"), QStringLiteral("%1 SMALLINT"),
        QStringLiteral("%1 INTEGER"), QStringLiteral("%1 ") + text, QStringLiteral("%1 ") + real);
    // The three-argument arg() replaces all markers in one pass, so nothing inside an inserted
    // piece is taken for a marker itself.
    return QStringLiteral("CREATE TABLE %1 (%2, %3)")
        .arg(name, identity, c.All().join(QStringLiteral(", ")));
}

const QString kLiteIdentity = QStringLiteral("ZQROWID INTEGER PRIMARY KEY AUTOINCREMENT");
const QString kPgIdentity = QStringLiteral("ZQROWID BIGSERIAL PRIMARY KEY");

// What a writer stored, as every side computes it in SQL: the rows, and the sums of their
// numbers and of the lengths of their texts.
QString SignatureSql(const QString &table)
{
    // Each group of columns is added up within the row before SUM runs over the rows. Row 1
    // contributes 1 + (1+2+3+4) + (7+8+9+10+11) = 56, five texts of 7 characters = 35, and 11.25
    // for the reals. A NULL in one column makes that row's group NULL, SUM skips it, and the
    // signature shows the loss.
    const QString name = QStringLiteral("%1");
    const TBenchColumns c =
        BenchColumns(name, name, name, QStringLiteral("LENGTH(%1)"), QStringLiteral("%1"));
    return QStringLiteral("SELECT COUNT(*), SUM(%1), SUM(%2), SUM(%3) FROM %4")
        .arg(c.Numbers.join(u'+'), c.Texts.join(u'+'), c.Reals.join(u'+'), table);
}

// The sums of what a reader read, formatted alike on every side (each is a whole number or a
// quarter, so every side adds them exactly).
std::string ReadSignature(int rows, double sum)
{
    char text[64];
    // Two decimals show a quarter in full, so equal sums give equal strings, and the strings are
    // what is compared.
    std::snprintf(text, sizeof text, "%d rows, sum %.2f", rows, sum);
    return text;
}

// ---------------------------------------------------------------- the cursor

void Connect(TMyDb &db, const QString &alias, const QString &owner)
{
    db.Connect(alias, owner, Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"), false);
}

// The sums a reader adds: every number, and the length of every text.
struct TReadSum
{
    // Row 1 adds 56 for its numbers, 35 for the lengths of its texts and 11.25 for its reals,
    // 102.25 together. A double holds the total over all rows exactly.
    double sum = 0;
    int rows = 0;
};

// What a writer stored, read through the cursor's own connection.
std::string StoredSignature(TMyDb &db, const QString &table)
{
    const TSqlResult r = db.Run(SignatureSql(table));
    const auto &row = r.Rows.at(0);
    // LiteSignature and PgSignature use this same layout. The signatures are compared as text, so
    // a change of format has to be made in all three.
    return QStringLiteral("%1 rows, %2, %3, %4")
        .arg(row.at(0).toLongLong())
        .arg(row.at(1).toLongLong())
        .arg(row.at(2).toLongLong())
        .arg(row.at(3).toDouble(), 0, 'f', 2)
        .toStdString();
}

void AppendRows(TMyDb &db, TTblBench &t)
{
    // One transaction spans all the rows, and its commit falls into the timed part, just as the
    // peers' COMMIT does.
    TMyTransaction tx(db);
    for (int i = 1; i <= kRows; ++i) {
        t.Append();
        FillRow(t, i);
        t.Post();
    }
    tx.Commit();
}

// Gather: the rows may be stored many at a time (an import's way); else each Post stores its
// row and reports a refused one itself.
void CursorAppend(benchmark::State &state, const std::string &name, const QString &alias,
                  const QString &owner, bool gather)
{
    TMyDb db;
    Connect(db, alias, owner);
    for (auto _ : state) {
        // Making and opening the table is left out of the time; the peers rebuild theirs with the
        // clock stopped too. The connection is made once, before the loop.
        state.PauseTiming();
        TTblBench t(&db);
        t.CreateTable();
        t.Open();
        // Set before the first Append, so the whole load runs in one mode.
        t.GatherAppends = gather;
        state.ResumeTiming();
        AppendRows(db, t);
        state.PauseTiming();
        zqbench::NoteResult(name, StoredSignature(db, t.TableName()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CursorRead(benchmark::State &state, const std::string &name, const QString &alias,
                const QString &owner)
{
    TMyDb db;
    Connect(db, alias, owner);
    TTblBench t(&db);
    // A negative answer is taken to mean that the table isn't there yet, as when a filter selected
    // only the read. Otherwise the rows of the earlier append are read as they stand.
    if (t.IndexInDatabase() < 0) {
        // Run without the append before it: the rows are stored here first.
        t.CreateTable();
        t.Open();
        t.GatherAppends = true;
        AppendRows(db, t);
        t.Close();
    }
    t.Open();
    for (auto _ : state) {
        TReadSum r;
        for (t.First(); !t.Eof(); t.Next(), ++r.rows) {
            // The getters walk the fields in the order FillRow set them, and each must be the
            // getter of that column's type.
            int f = 1;
            r.sum += t.GetInteger(f++);
            for (int i = 0; i < kSmall; ++i)
                r.sum += t.GetSmallint(f++);
            for (int i = 0; i < kInt; ++i)
                r.sum += t.GetInteger(f++);
            // Using the length means that the string really has to be fetched and converted, and
            // it matches what the peers add.
            for (int i = 0; i < kText; ++i)
                r.sum += t.GetString(f++).size();
            for (int i = 0; i < kReal; ++i)
                r.sum += double(t.GetFloat(f++));
        }
        // The row count is part of the signature, so a read that stopped early doesn't pass for a
        // full one.
        zqbench::NoteResult(name, ReadSignature(r.rows, r.sum));
    }
    t.Close();
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- SQLite peers

// The SQLite peers' table, made anew as the cursor makes its own.
QStringList LitePeerTable()
{
    // The order matters: dropping the table also drops its index, which frees the name PEERDAT_IX0
    // for the third statement. The column list of the inserts leaves ZQROWID out, so SQLite
    // numbers the rows itself.
    return {QStringLiteral("DROP TABLE IF EXISTS PEERDAT"),
            PeerTableSql(QStringLiteral("PEERDAT"), kLiteIdentity, QStringLiteral("VARCHAR(40)"),
                         QStringLiteral("REAL")),
            QStringLiteral("CREATE UNIQUE INDEX PEERDAT_IX0 ON PEERDAT (ROWNO)")};
}

// The row identity comes last, as column 20, and also settles the order between equal keys.
const QString kLiteRead =
    QStringLiteral("SELECT %1, ZQROWID FROM PEERDAT ORDER BY ROWNO, ZQROWID").arg(ColumnList());

std::string LiteSignature(const QString &file)
{
    // Opens a connection of its own, which sees only committed rows, so it has to be called after
    // the writer's commit. If the query gives no row the result is an empty string.
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, SignatureSql(QStringLiteral("PEERDAT")).toUtf8().constData(), -1, &st,
                       nullptr);
    std::string text;
    if (sqlite3_step(st) == SQLITE_ROW)
        text = QStringLiteral("%1 rows, %2, %3, %4")
                   .arg(sqlite3_column_int64(st, 0))
                   .arg(sqlite3_column_int64(st, 1))
                   .arg(sqlite3_column_int64(st, 2))
                   .arg(sqlite3_column_double(st, 3), 0, 'f', 2)
                   .toStdString();
    // The statement goes before the connection: sqlite3_close refuses to close while one is still
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return text;
}

// The rows stored into a new PEERDAT in one transaction; false when one was refused.
bool CApiInsertRows(sqlite3 *db)
{
    const std::string insert = "INSERT INTO PEERDAT (" + ColumnList().toStdString() + ") VALUES (" +
                               QStringList(20, QStringLiteral("?")).join(u',').toStdString() + ")";
    // Without an explicit transaction SQLite would commit after every single insert, and the run
    // would mainly measure those commits.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
    bool ok = true;
    for (int r = 1; r <= kRows; ++r) {
        int c = 1;
        sqlite3_bind_int(st, c++, r);
        for (int i = 0; i < kSmall; ++i)
            sqlite3_bind_int(st, c++, (r + i) % 1000);
        for (int i = 0; i < kInt; ++i)
            sqlite3_bind_int(st, c++, r * 7 + i);
        for (int i = 0; i < kText; ++i) {
            const QByteArray t = Text(r, i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array dies at the end of
            // this loop pass, before sqlite3_step uses the value.
            sqlite3_bind_text(st, c++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        for (int i = 0; i < kReal; ++i)
            sqlite3_bind_double(st, c++, r * 0.25 + i);
        // The step stands left of the &&, so it runs for each row even after an earlier one
        // failed, while ok stays false once it has become false.
        ok = sqlite3_step(st) == SQLITE_DONE && ok;
        // A statement that has been stepped must be reset before new values can be bound to it.
        // The old bindings remain, but the next pass overwrites all twenty.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
}

// A peer's file as its append leaves it, made here when a run left the append out.
void EnsureLitePeer(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // The probe fails when PEERDAT doesn't exist, and only then are the rows made. A table that is
    // there is taken as it is, without counting its rows.
    if (sqlite3_exec(db, "SELECT 1 FROM PEERDAT LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        for (const QString &sql : LitePeerTable())
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        CApiInsertRows(db);
    }
    sqlite3_close(db);
}

void QtSqlAppend(benchmark::State &state, const std::string &name, const QString &file)
{
    {
        // The connection lives in a block of its own, because the handle and its queries must be
        // gone before removeDatabase is called on its name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(file);
        db.open();
        // Both peers that append set write-ahead logging and synchronous=NORMAL, so they do the
        // same amount of syncing and differ only in the interface.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        for (auto _ : state) {
            state.PauseTiming();
            for (const QString &sql : LitePeerTable())
                QSqlQuery(db).exec(sql);
            state.ResumeTiming();
            db.transaction();
            QSqlQuery q(db);
            // Prepared once per round, inside the timed part, and then executed for each row with
            // new values. CApiInsertRows prepares its statement within the time as well.
            q.prepare(QStringLiteral("INSERT INTO PEERDAT (%1) VALUES (%2)")
                          .arg(ColumnList(), QStringList(20, QStringLiteral("?")).join(u',')));
            for (int r = 1; r <= kRows; ++r) {
                int c = 0;
                q.bindValue(c++, r);
                for (int i = 0; i < kSmall; ++i)
                    q.bindValue(c++, (r + i) % 1000);
                for (int i = 0; i < kInt; ++i)
                    q.bindValue(c++, r * 7 + i);
                for (int i = 0; i < kText; ++i)
                    q.bindValue(c++, Text(r, i));
                for (int i = 0; i < kReal; ++i)
                    q.bindValue(c++, r * 0.25 + i);
                if (!q.exec())
                    state.SkipWithError("insert failed");
            }
            db.commit();
            state.PauseTiming();
            // The commit has gone through by now, so the separate connection in LiteSignature can
            // see the rows.
            zqbench::NoteResult(name, LiteSignature(file));
            state.ResumeTiming();
        }
    }
    // Frees the connection name "peer", which the next repetition and QtSqlRead register again.
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void QtSqlRead(benchmark::State &state, const std::string &name, const QString &file)
{
    EnsureLitePeer(file);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(file);
        db.open();
        for (auto _ : state) {
            QSqlQuery q(db);
            // Has to be set before exec. Qt then keeps no cache of the rows already passed, which
            // would cost time and memory that the other readers don't spend.
            q.setForwardOnly(true);
            q.exec(kLiteRead);
            TReadSum r;
            for (; q.next(); ++r.rows) {
                // The column ranges follow ColumnList: ten integers, five texts, five reals.
                for (int c = 0; c < 10; ++c)
                    r.sum += q.value(c).toInt();
                for (int c = 10; c < 15; ++c)
                    r.sum += q.value(c).toString().size();
                for (int c = 15; c < 20; ++c)
                    r.sum += q.value(c).toDouble();
                // The row identity isn't part of the sum, but it is fetched all the same so that
                // each reader takes all 21 columns.
                benchmark::DoNotOptimize(q.value(20).toLongLong());
            }
            zqbench::NoteResult(name, ReadSignature(r.rows, r.sum));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CApiAppend(benchmark::State &state, const std::string &name, const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // The journal mode is stored in the database file, while synchronous holds only for this
    // connection and so has to be set again with each open.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &sql : LitePeerTable())
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // The timed part covers everything from BEGIN to COMMIT, including the preparing of the
        // insert.
        if (!CApiInsertRows(db))
            state.SkipWithError("insert failed");
        state.PauseTiming();
        zqbench::NoteResult(name, LiteSignature(file));
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CApiRead(benchmark::State &state, const std::string &name, const QString &file)
{
    EnsureLitePeer(file);
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // Converted to UTF-8 once, before the clock runs; preparing the statement is timed in each
    // round, as exec does it on the Qt side.
    const QByteArray select = kLiteRead.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr);
        TReadSum r;
        for (; sqlite3_step(st) == SQLITE_ROW; ++r.rows) {
            for (int c = 0; c < 10; ++c)
                r.sum += sqlite3_column_int(st, c);
            for (int c = 10; c < 15; ++c) {
                // Text as the program holds it.
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                // The byte count is asked for after the text, since sqlite3_column_text may
                // convert the value and the count must be that of the converted form. The pointer
                // holds until the next step, and fromUtf8 copies out of it before then.
                r.sum += QString::fromUtf8(p, sqlite3_column_bytes(st, c)).size();
            }
            for (int c = 15; c < 20; ++c)
                r.sum += sqlite3_column_double(st, c);
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 20));
        }
        sqlite3_finalize(st);
        zqbench::NoteResult(name, ReadSignature(r.rows, r.sum));
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- PostgreSQL peers

PGconn *PgConnect()
{
    // The string carries no password, so libpq looks for one in its own places, such as PGPASSWORD
    // or the password file, when the server asks. The caller owns the connection and has to end it
    // with PQfinish.
    const std::string info = "host=" + Env("ZQ_TEST_PG_HOST").toStdString() +
                             " port=" + Env("ZQ_TEST_PG_PORT").toStdString() +
                             " user=" + Env("ZQ_TEST_PG_USER").toStdString() +
                             " dbname=" + Env("ZQ_TEST_PG_DB").toStdString();
    return PQconnectdb(info.c_str());
}

bool PgExec(PGconn *c, const std::string &sql)
{
    // Accepts a command without rows and a query with rows alike, so it also serves as the probe
    // in PgRead. The status must be read before PQclear frees the result.
    PGresult *r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
}

// The values of one row as text, the form libpq sends them in.
std::vector<std::string> PgRow(int r)
{
    std::vector<std::string> v;
    // Twenty values in the order of ColumnList; PgPrepared indexes exactly twenty of them.
    v.reserve(20);
    v.push_back(std::to_string(r));
    for (int i = 0; i < kSmall; ++i)
        v.push_back(std::to_string((r + i) % 1000));
    for (int i = 0; i < kInt; ++i)
        v.push_back(std::to_string(r * 7 + i));
    for (int i = 0; i < kText; ++i)
        v.push_back(Text(r, i).toStdString());
    for (int i = 0; i < kReal; ++i)
        v.push_back(std::to_string(r * 0.25 + i));
    return v;
}

void PgCreatePeer(PGconn *c, const std::string &schema)
{
    // The search path stays in force for the whole connection, so the bare name peerdat in later
    // statements, PgSignature's included, means the table in this schema.
    PgExec(c, "SET search_path TO " + schema);
    PgExec(c, "DROP TABLE IF EXISTS peerdat");
    PgExec(c, PeerTableSql(QStringLiteral("peerdat"), kPgIdentity,
                           QStringLiteral("VARCHAR(40) COLLATE \"C\""),
                           QStringLiteral("DOUBLE PRECISION"))
                  .toStdString());
    // NULLS FIRST is the same order PgRead asks for, so the server can use this index to return
    // the rows in order instead of sorting them.
    PgExec(c, "CREATE UNIQUE INDEX peerdat_ix0 ON peerdat (ROWNO NULLS FIRST)");
}

std::string PgSignature(PGconn *c)
{
    // The server sends its numbers as text, so they are parsed before being put into the common
    // layout. A failed query leaves the signature empty.
    PGresult *r = PQexec(c, SignatureSql(QStringLiteral("peerdat")).toUtf8().constData());
    std::string text;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        text = QStringLiteral("%1 rows, %2, %3, %4")
                   .arg(std::atoll(PQgetvalue(r, 0, 0)))
                   .arg(std::atoll(PQgetvalue(r, 0, 1)))
                   .arg(std::atoll(PQgetvalue(r, 0, 2)))
                   .arg(std::atof(PQgetvalue(r, 0, 3)), 0, 'f', 2)
                   .toStdString();
    PQclear(r);
    return text;
}

void PgPrepared(benchmark::State &state, const std::string &name, const std::string &schema)
{
    PGconn *c = PgConnect();
    for (auto _ : state) {
        state.PauseTiming();
        PgCreatePeer(c, schema);
        state.ResumeTiming();
        PgExec(c, "BEGIN");
        // Builds the markers "$1,$2" up to "$20", one for each entry of ColumnList.
        std::string marks;
        for (int i = 1; i <= 20; ++i)
            marks += (i > 1 ? ",$" : "$") + std::to_string(i);
        // No parameter types are passed, so the server takes them from the columns. The result of
        // PQprepare has to be cleared like that of a query.
        PQclear(PQprepare(
            c, "ins",
            ("INSERT INTO peerdat (" + ColumnList().toStdString() + ") VALUES (" + marks + ")")
                .c_str(),
            20, nullptr));
        for (int r = 1; r <= kRows; ++r) {
            const std::vector<std::string> v = PgRow(r);
            // The pointers refer to the strings in v, which outlives the call. The two null arrays
            // behind the values mean zero-terminated text, so no lengths are needed.
            const char *values[20];
            for (int i = 0; i < 20; ++i)
                values[i] = v[size_t(i)].c_str();
            PGresult *res = PQexecPrepared(c, "ins", 20, values, nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_COMMAND_OK)
                state.SkipWithError("insert failed");
            PQclear(res);
        }
        PgExec(c, "COMMIT");
        // A prepared statement lasts as long as the connection, and a further round on it would
        // have the name "ins" refused as already in use.
        PgExec(c, "DEALLOCATE ins");
        state.PauseTiming();
        zqbench::NoteResult(name, PgSignature(c));
        state.ResumeTiming();
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The rows copied into a new peerdat in one transaction; false when the server refused them.
bool PgCopyRows(PGconn *c)
{
    PgExec(c, "BEGIN");
    // From here on the connection expects copy data, and no other command may be sent until the
    // copy has been ended.
    PQclear(PQexec(c, ("COPY peerdat (" + ColumnList().toStdString() + ") FROM STDIN").c_str()));
    std::string buffer;
    for (int r = 1; r <= kRows; ++r) {
        const std::vector<std::string> v = PgRow(r);
        for (size_t i = 0; i < v.size(); ++i) {
            buffer += v[i]; // the texts hold no tab, line feed or backslash
            // A tab stands between two values and a line feed after the last, which is how COPY's
            // text format marks columns and rows.
            buffer += i + 1 < v.size() ? '\t' : '\n';
        }
        // Rows are sent in pieces of a little over 64 KB. A call for each row would cost more, and
        // holding back all the rows would take memory for the whole table.
        if (buffer.size() > 65536) {
            PQputCopyData(c, buffer.data(), int(buffer.size()));
            buffer.clear();
        }
    }
    // Sends what remains below the threshold; without this the last rows would be missing.
    PQputCopyData(c, buffer.data(), int(buffer.size()));
    PQputCopyEnd(c, nullptr);
    // Whether the server took the rows is known only from this result, not from the calls that
    // sent them. If it refused them, the transaction has failed and the COMMIT below ends it as a
    // rollback.
    PGresult *res = PQgetResult(c);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    PgExec(c, "COMMIT");
    return ok;
}

void PgCopy(benchmark::State &state, const std::string &name, const std::string &schema)
{
    PGconn *c = PgConnect();
    for (auto _ : state) {
        state.PauseTiming();
        PgCreatePeer(c, schema);
        state.ResumeTiming();
        if (!PgCopyRows(c))
            state.SkipWithError("copy failed");
        state.PauseTiming();
        zqbench::NoteResult(name, PgSignature(c));
        state.ResumeTiming();
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PgRead(benchmark::State &state, const std::string &name, const std::string &schema)
{
    PGconn *c = PgConnect();
    PgExec(c, "SET search_path TO " + schema);
    // The probe fails when the table is missing. COPY is then used to fill it, being the quickest
    // way to the same rows.
    if (!PgExec(c, "SELECT 1 FROM peerdat LIMIT 1")) {
        // Run without the appends before it: the rows are stored here first.
        PgCreatePeer(c, schema);
        PgCopyRows(c);
    }
    const std::string select = "SELECT " + ColumnList().toStdString() +
                               ", ZQROWID FROM peerdat ORDER BY ROWNO NULLS FIRST, ZQROWID";
    for (auto _ : state) {
        // Rows one at a time, as a cursor over a large table has to take them.
        PQsendQuery(c, select.c_str());
        // Single-row mode has to be chosen right after the query is sent and before its first
        // result is taken; otherwise libpq collects the whole table in memory first.
        PQsetSingleRowMode(c);
        TReadSum r;
        // Each row comes as a result of its own, and a last one without rows closes the query.
        // That one isn't counted, but it is cleared like the others, and the loop runs until the
        // null pointer so the connection is free again.
        while (PGresult *res = PQgetResult(c)) {
            if (PQresultStatus(res) == PGRES_SINGLE_TUPLE) {
                for (int k = 0; k < 10; ++k)
                    r.sum += std::atoi(PQgetvalue(res, 0, k));
                for (int k = 10; k < 15; ++k)
                    r.sum += QString::fromUtf8(PQgetvalue(res, 0, k)).size();
                for (int k = 15; k < 20; ++k)
                    r.sum += std::atof(PQgetvalue(res, 0, k));
                benchmark::DoNotOptimize(std::atoll(PQgetvalue(res, 0, 20)));
                ++r.rows;
            }
            PQclear(res);
        }
        zqbench::NoteResult(name, ReadSignature(r.rows, r.sum));
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- table files

// The highest resident memory since the last reset, in MB; the reset makes it the current.
double PeakMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line gives kilobytes after its six-character label: a value of 20480 becomes 20 MB.
    // Without such a line, as on a system without /proc, the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}
void ResetPeak()
{
    malloc_trim(0); // freed heap goes back first, so that taking it again counts
    // The temporary stream is flushed and closed at the end of the statement, so the reset has
    // taken effect when the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct TFileJob
{
    QString folder;
    qint64 bytes = 0;
};

// A work's unit-quantity table filled until its table file holds about Megabytes.
void FillUnitQuantities(TMyDb &db, TTblTLW &tl, int megabytes, const QString &folder)
{
    const TDBVerList v{0x202401, QString(), QString(), QString()};
    // Fills a range of row numbers in a transaction of its own. The values are chosen by each
    // field's type, so the function doesn't have to know the table's columns.
    auto fill = [&](int from, int to) {
        TMyTransaction tx(db);
        for (int r = from; r <= to; ++r) {
            tl.Append();
            for (int i = 0; i < tl.FieldCount(); ++i) {
                const TMyFldItem &f = tl.Fields()[size_t(i)];
                // DELCOUNT is kept at 0, while other integer columns take the row number. Texts
                // are cut to half the declared size of their column.
                if (f.DataType == ftSmallint)
                    tl.SetSmallint(i, qint16(r % 7));
                else if (f.DataType == ftInteger)
                    tl.SetInteger(i, f.Name == QLatin1String("DELCOUNT") ? 0 : r);
                else if (f.DataType == ftFloat)
                    tl.SetFloat(i, r * 1.25L);
                else if (f.DataType == ftString && f.Size > 0)
                    tl.SetString(i, QStringLiteral("数量%1").arg(r).left(f.Size / 2));
                else if (f.DataType == ftMemo || f.DataType == ftString)
                    tl.SetString(i, QStringLiteral("%blcalc\r\n%calc=幅×高さ×%1\r\n").arg(r));
            }
            tl.Post();
        }
        tx.Commit();
    };
    // The size of a row in the file isn't known beforehand, so a thousand rows are exported first
    // and measured.
    fill(1, 1000);
    QString name;
    ExportTLW(tl, nullptr, v, false, folder, name);
    const qint64 perThousand = QFile(folder + name).size();
    // If the thousand rows took 2 000 000 bytes, 5 MB would need 5*1000*1048576/2000000 = 2621
    // rows, and rows 1001 to 2621 are added. The product is formed in 64 bits because at 50 MB it
    // passes 52 billion. If the result is below 1001, the second fill adds nothing.
    const int rows = int(qint64(megabytes) * 1000 * 1024 * 1024 / perThousand);
    fill(1001, rows);
}

// A work's unit-quantity table, open, in a work schema of its own.
struct TWorkTable
{
    TWorkTable(const QString &alias, const QString &owner, const QString &no)
    {
        // Each step builds on the one before: a connection, then the work's schema, then the table
        // declared for that work, and only then the opening.
        Connect(Db, alias, owner);
        CreateWorkSchema(Db, no);
        DeclareWorkTLW(Table, no);
        Table.Open();
    }
    // Db has to stay before Table: Table is given its address when it is built, and members are
    // destroyed in reverse order, so the table goes while its database still exists.
    TMyDb Db;
    TTblTLW Table{&Db};
};

QString NumberedWork(int megabytes)
{
    // Pads to four digits: 5 gives work 0005 and 50 gives 0050, so the two sizes don't share a
    // work.
    return QStringLiteral("%1").arg(megabytes, 4, 10, QLatin1Char('0'));
}

// The exported table file the import and the byte peers read.
QString KeptTableFile(int megabytes)
{
    // The file lies outside the benchmarks' own temporary folders because it has to outlive the
    // one that wrote it. The name depends only on the size, and main removes it at the end.
    return QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(megabytes);
}

void KeepTableFile(const QString &file, int megabytes)
{
    // QFile::copy doesn't overwrite, so an existing file has to go first or the old one would
    // stay.
    QFile::remove(KeptTableFile(megabytes));
    QFile::copy(file, KeptTableFile(megabytes));
}

// The kept table file as the export leaves it, made here when a run left the export out.
void EnsureTableFile(const QString &alias, int megabytes)
{
    // Only the presence of the file is checked, not its contents or size.
    if (QFile::exists(KeptTableFile(megabytes)))
        return;
    TWorkTable w(alias, QString(), NumberedWork(megabytes));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    FillUnitQuantities(w.Db, w.Table, megabytes, folder);
    QString name;
    ExportTLW(w.Table, nullptr, {0x202401, QString(), QString(), QString()}, false, folder, name);
    KeepTableFile(folder + name, megabytes);
}

void TableFileExport(benchmark::State &state, const QString &alias, int megabytes)
{
    TWorkTable w(alias, QString(), NumberedWork(megabytes));
    QTemporaryDir dir;
    // The closing slash is needed, because folder and file name are simply joined here and below.
    const QString folder = dir.path() + QLatin1Char('/');
    FillUnitQuantities(w.Db, w.Table, megabytes, folder);
    const TDBVerList v{0x202401, QString(), QString(), QString()};
    QString name;
    double peak = 0;
    for (auto _ : state) {
        // The order counts: after the reset the peak equals the memory in use now, so "before" is
        // the starting level and the difference is what the export itself added.
        ResetPeak();
        const double before = PeakMB();
        ExportTLW(w.Table, nullptr, v, false, folder, name);
        peak = PeakMB() - before;
    }
    // The real size of the written file is used for the counters and the bytes per second, since
    // the filling only aims at the number of megabytes.
    const qint64 bytes = QFile(folder + name).size();
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes);
    // Kept last, so that the import and the byte peers work on exactly the file this run produced.
    KeepTableFile(folder + name, megabytes);
}

// Source: the alias the export writes from, when the kept file has to be made first.
void TableFileImport(benchmark::State &state, const QString &alias, const QString &owner,
                     int megabytes, const QString &source)
{
    // Done before w is opened: it may build and fill a work with the same number, and its own
    // connection and table are closed again when it returns.
    EnsureTableFile(source, megabytes);
    TWorkTable w(alias, owner, NumberedWork(megabytes));
    TTblTLW &tl = w.Table;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The import is handed only the folder, so the copy has to lie there under the name TLW.XML.
    QFile::copy(KeptTableFile(megabytes), folder + QStringLiteral("TLW.XML"));
    const TDBVerList v{0x202401, QString(), QString(), QString()};
    QString name;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakMB();
        ImportTLW(tl, nullptr, v, folder, name);
        peak = PeakMB() - before;
    }
    // The name comes back from ImportTLW, so the size is that of the file it names.
    const qint64 bytes = QFile(folder + name).size();
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The files below a folder, names and bytes, as a digest.
std::string FolderDigest(const QString &folder)
{
    // Names are taken relative to the folder, so two folders with the same contents agree wherever
    // they lie. They are sorted because a directory is listed in no fixed order.
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QString &name : files) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::ReadOnly);
        // The name goes into the hash along with the bytes, so a file that is right but wrongly
        // named changes the digest. Of the MD5, the first 16 hexadecimal digits are kept.
        hash.addData(QByteArray(name.toUtf8() + '\n' + f.readAll() + '\n'));
    }
    return QStringLiteral("%1 files, %2")
        .arg(files.size())
        .arg(QString::fromLatin1(hash.result().toHex().left(16)))
        .toStdString();
}

QString CsvFolder(int megabytes, const char *side)
{
    return QDir::tempPath() + QStringLiteral("/zqbench_csv_%1_%2").arg(megabytes).arg(side);
}

// The CSV form of the unit-quantity table: the table file and one side file for each text of
// its rows, written into a folder of their own.
QString CsvWork(int megabytes)
{
    // The letter keeps these works apart from those of NumberedWork: 3 gives C003 and 30 gives
    // C030.
    return QStringLiteral("C%1").arg(megabytes, 3, 10, QLatin1Char('0'));
}

void FillCsvWork(TWorkTable &w, int megabytes)
{
    // Only the trial export of FillUnitQuantities goes in here, and it vanishes with the folder.
    // That export is made with another version number than ExportCsv uses, so the megabytes don't
    // state the size of the CSV file; the MB counter shows the real one.
    QTemporaryDir scratch;
    FillUnitQuantities(w.Db, w.Table, megabytes, scratch.path() + QLatin1Char('/'));
}

// Into a folder emptied first.
void ExportCsv(TTblTLW &tl, const QString &folder, QString &file)
{
    ExportTLW(tl, nullptr, {0x50300, QString(), QString(), QString()}, false,
              folder + QLatin1Char('/'), file);
}

void TableFileExportCsv(benchmark::State &state, const std::string &name, const QString &alias,
                        int megabytes)
{
    TWorkTable w(alias, QString(), CsvWork(megabytes));
    FillCsvWork(w, megabytes);
    const QString folder = CsvFolder(megabytes, "ours");
    QString file;
    for (auto _ : state) {
        // The folder is emptied off the clock. Files left from an earlier run would otherwise
        // count in the digest and among the side files.
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        ExportCsv(w.Table, folder, file);
    }
    // The folder is left in place on purpose, as PythonCsvWrite reads its rows from there.
    zqbench::NoteResult(name, FolderDigest(folder));
    state.counters["MB"] = double(QFile(folder + QLatin1Char('/') + file).size()) / (1024 * 1024);
    // QDir::count includes the entries "." and "..", hence the two taken off.
    state.counters["side_files"] = double(QDir(folder + QStringLiteral("/EXT")).count() - 2);
}

// Python's csv module writing the same rows and side files (bench/csv_write.py), timed by the
// script itself.
void PythonCsvWrite(benchmark::State &state, const std::string &name, const QString &alias,
                    int megabytes)
{
    const QString source = CsvFolder(megabytes, "ours");
    if (!QDir(source).exists()) {
        // Run without our export: it writes the rows Python reads first.
        TWorkTable w(alias, QString(), CsvWork(megabytes));
        // Follows the same path as TableFileExportCsv, filling and exporting alike, so Python gets
        // the same rows whichever benchmark runs first.
        FillCsvWork(w, megabytes);
        QDir().mkpath(source);
        QString file;
        ExportCsv(w.Table, source, file);
    }
    const QString target = CsvFolder(megabytes, "python");
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ZQ_BENCH_DIR "/csv_write.py"), source, target,
                      QStringLiteral("TLW.CSV")});
        // Waits up to ten minutes. The wait also reports failure when the interpreter couldn't be
        // started, and the benchmark then ends with the script's error output and no result.
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            return state.SkipWithError(
                QByteArray("Python failed: " + python.readAllStandardError()).constData());
        // The script's output is divided by 1000 to give the seconds SetIterationTime expects:
        // 1250 becomes 1.25. The start of the interpreter stays out of the time. The value counts
        // only because main registers this benchmark with UseManualTime.
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble() / 1000.0);
    }
    zqbench::NoteResult(name, FolderDigest(target));
}

void WriteSameBytes(benchmark::State &state, const QString &alias, int megabytes)
{
    EnsureTableFile(alias, megabytes);
    QFile source(KeptTableFile(megabytes));
    source.open(QIODevice::ReadOnly);
    const qint64 bytes = source.size();
    QTemporaryDir dir;
    double peak = 0;
    for (auto _ : state) {
        // Chunks as they would come, written to a file of their own.
        state.PauseTiming();
        // The source stays open across rounds, so it is wound back before the chunks of 65 536
        // bytes are read again.
        source.seek(0);
        std::vector<QByteArray> chunks;
        while (!source.atEnd())
            chunks.push_back(source.read(1 << 16));
        // Taken after the chunks are loaded, so they belong to the starting level and the peak
        // shows only what the writing adds.
        ResetPeak();
        const double before = PeakMB();
        state.ResumeTiming();
        QFile out(dir.filePath(QStringLiteral("copy.xml")));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray &c : chunks)
            out.write(c);
        // Closing flushes the buffered rest, so that cost falls within the measured time.
        out.close();
        peak = PeakMB() - before;
    }
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes);
}

void ReadSameBytes(benchmark::State &state, const QString &alias, int megabytes)
{
    EnsureTableFile(alias, megabytes);
    const QString path = KeptTableFile(megabytes);
    qint64 total = 0;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakMB();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        // One fixed buffer is used over and over, so memory doesn't grow with the file. The loop
        // ends at 0 for the end of the file and at a negative value for a read error.
        char buffer[1 << 16];
        qint64 n;
        // Started afresh in each round; the bytes per second multiply the total of one round by
        // the number of rounds.
        total = 0;
        while ((n = in.read(buffer, sizeof buffer)) > 0)
            total += n;
        peak = PeakMB() - before;
    }
    state.counters["MB"] = double(total) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * total);
}

} // namespace

int main(int argc, char **argv)
{
    // Aliases go into a private settings folder, never into the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);

    TDbAlias lite;
    lite.Name = QStringLiteral("ZQBENCH_SQLITE");
    lite.Type = kDriverSQLite;
    lite.Path = home.filePath(QStringLiteral("db"));
    lite.Database = QStringLiteral("bench.db");
    // The benchmarks connect by alias name, so the alias has to be written before the first of
    // them runs.
    WriteDbAlias(lite);
    // SQLite creates a missing database file but not a missing folder.
    QDir().mkpath(lite.Path);
    // The Qt and the C API peers each have their own file, so neither replaces the other's
    // PEERDAT, and each reader meets the rows its own append left.
    const QString peerFile = home.filePath(QStringLiteral("db/peer.db"));
    const QString capiFile = home.filePath(QStringLiteral("db/capi.db"));

    auto reg = [](const std::string &name, auto fn) {
        // One iteration each, since a single pass already handles a whole table or file. The
        // pointer is returned so that callers can add settings such as UseManualTime.
        return benchmark::RegisterBenchmark(name.c_str(), fn)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    // The cursor beside its peers: three rounds each, compared by their medians.
    auto peers = [&](const std::string &name, auto fn) {
        // Copies the function and the name, because the benchmark runs long after this call has
        // returned. The name is also the key under which the result is noted.
        reg(name, [=](benchmark::State &s) { fn(s, name); })
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    };
    // On the embedded database each Post stores its row, gathered or not.
    peers("Append100k/SQLite/Cursor", [&](benchmark::State &s, const std::string &n) {
        CursorAppend(s, n, lite.Name, {}, false);
    });
    peers("Append100k/SQLite/QtSql",
          [&](benchmark::State &s, const std::string &n) { QtSqlAppend(s, n, peerFile); });
    peers("Append100k/SQLite/CApi",
          [&](benchmark::State &s, const std::string &n) { CApiAppend(s, n, capiFile); });
    peers("ReadKeyOrder100k/SQLite/Cursor",
          [&](benchmark::State &s, const std::string &n) { CursorRead(s, n, lite.Name, {}); });
    peers("ReadKeyOrder100k/SQLite/QtSql",
          [&](benchmark::State &s, const std::string &n) { QtSqlRead(s, n, peerFile); });
    peers("ReadKeyOrder100k/SQLite/CApi",
          [&](benchmark::State &s, const std::string &n) { CApiRead(s, n, capiFile); });

    // Both the host and the database must be named; otherwise the PostgreSQL benchmarks aren't
    // registered at all.
    const bool pg = !Env("ZQ_TEST_PG_HOST").isEmpty() && !Env("ZQ_TEST_PG_DB").isEmpty();
    // The process number in the name keeps runs that share a server out of each other's tables.
    const QString schema = QStringLiteral("zqbench_%1").arg(QCoreApplication::applicationPid());
    if (pg) {
        TDbAlias server;
        server.Name = QStringLiteral("ZQBENCH_PG");
        server.Type = kDriverPostgreSQL;
        server.Server = Env("ZQ_TEST_PG_HOST");
        server.Port = Env("ZQ_TEST_PG_PORT").toInt();
        server.Database = Env("ZQ_TEST_PG_DB");
        WriteDbAlias(server);
        PGconn *c = PgConnect();
        // The schema has to exist before the peers put it on their search path and before the
        // cursor works in it.
        PgExec(c, "CREATE SCHEMA IF NOT EXISTS " + schema.toStdString());
        PQfinish(c);
        const std::string sc = schema.toStdString();
        // Captured by value, unlike the SQLite ones: server and sc end with this block, but the
        // benchmarks run later.
        peers("Append100k/PostgreSQL/Cursor", [=](benchmark::State &st, const std::string &n) {
            CursorAppend(st, n, server.Name, schema, true);
        });
        peers("Append100k/PostgreSQL/CursorEachRow",
              [=](benchmark::State &st, const std::string &n) {
                  CursorAppend(st, n, server.Name, schema, false);
              });
        peers("Append100k/PostgreSQL/LibpqPrepared",
              [=](benchmark::State &st, const std::string &n) { PgPrepared(st, n, sc); });
        peers("Append100k/PostgreSQL/LibpqCopy",
              [=](benchmark::State &st, const std::string &n) { PgCopy(st, n, sc); });
        peers("ReadKeyOrder100k/PostgreSQL/Cursor",
              [=](benchmark::State &st, const std::string &n) {
                  CursorRead(st, n, server.Name, schema);
              });
        peers("ReadKeyOrder100k/PostgreSQL/Libpq",
              [=](benchmark::State &st, const std::string &n) { PgRead(st, n, sc); });
    }

    for (int mb : {5, 50}) {
        const std::string size = "/" + std::to_string(mb) + "MB";
        // Registered in the order they depend on each other: the export leaves the kept file that
        // the other benchmarks of this size read. If a filter skips it, EnsureTableFile makes the
        // file instead.
        reg("TableFileExport" + size,
            [&, mb](benchmark::State &s) { TableFileExport(s, lite.Name, mb); });
        reg("WriteSameBytes" + size,
            [&, mb](benchmark::State &s) { WriteSameBytes(s, lite.Name, mb); });
        reg("TableFileImport" + size,
            [&, mb](benchmark::State &s) { TableFileImport(s, lite.Name, {}, mb, lite.Name); });
        if (pg)
            reg("TableFileImport/PostgreSQL" + size, [&, mb](benchmark::State &s) {
                // The alias name is written out because the server object belongs to the block
                // above and no longer exists here.
                TableFileImport(s, QStringLiteral("ZQBENCH_PG"), schema, mb, lite.Name);
            });
        reg("ReadSameBytes" + size,
            [&, mb](benchmark::State &s) { ReadSameBytes(s, lite.Name, mb); });
    }
    // The CSV form beside Python's csv module, at two sizes (the larger writes about 50 000 side
    // files).
    for (int mb : {3, 30}) {
        const std::string ours = "TableFileExportCsv/" + std::to_string(mb) + "MB";
        const std::string python = "PythonCsvWrite/" + std::to_string(mb) + "MB";
        // The export comes before Python, which reads the folder it leaves behind.
        reg(ours,
            [&, mb, ours](benchmark::State &s) { TableFileExportCsv(s, ours, lite.Name, mb); });
        reg(python, [&, mb, python](benchmark::State &s) {
            PythonCsvWrite(s, python, lite.Name, mb);
        })->UseManualTime();
    }

    // The code is kept rather than returned at once, so that the clean-up below still takes place.
    const int rc = zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        std::vector<zqbench::Ratio> r;
        // The pairs are formed by combining all names, so the list also holds some that are never
        // registered, such as Append100k/SQLite/CursorEachRow.
        for (const char *db : {"SQLite", "PostgreSQL"}) {
            const std::string d = db;
            for (const char *subject : {"Cursor", "CursorEachRow"})
                for (const char *peer : {"QtSql", "CApi", "LibpqPrepared", "LibpqCopy"})
                    r.push_back(
                        {"Append100k/" + d + "/" + subject, "Append100k/" + d + "/" + peer});
            for (const char *peer : {"QtSql", "CApi", "Libpq"})
                r.push_back(
                    {"ReadKeyOrder100k/" + d + "/Cursor", "ReadKeyOrder100k/" + d + "/" + peer});
        }
        for (const char *size : {"/5MB", "/50MB"}) {
            r.push_back(
                {std::string("TableFileExport") + size, std::string("WriteSameBytes") + size});
            r.push_back(
                {std::string("TableFileImport") + size, std::string("ReadSameBytes") + size});
            r.push_back({std::string("TableFileImport/PostgreSQL") + size,
                         std::string("ReadSameBytes") + size});
        }
        for (const char *size : {"/3MB", "/30MB"})
            r.push_back(
                {std::string("TableFileExportCsv") + size, std::string("PythonCsvWrite") + size});
        r.push_back({"TableFileExportCsv/30MB", "TableFileExportCsv/3MB", false});
        // Growth with the size of the file: 50 MB against 5 MB.
        r.push_back({"TableFileExport/50MB", "TableFileExport/5MB", false});
        r.push_back({"TableFileImport/50MB", "TableFileImport/5MB", false});
        r.push_back({"TableFileImport/PostgreSQL/50MB", "TableFileImport/PostgreSQL/5MB", false});
        return r;
    });
    // The sizes must match the loops above. A kept file left behind would be taken as it is by
    // EnsureTableFile in the next run, even if the export had changed since.
    for (int mb : {5, 50})
        QFile::remove(KeptTableFile(mb));
    for (int mb : {3, 30})
        for (const char *side : {"ours", "python"})
            QDir(CsvFolder(mb, side)).removeRecursively();
    if (pg) {
        PGconn *c = PgConnect();
        // CASCADE is needed because the schema may still hold the tables the benchmarks created in
        // it, peerdat among them.
        PgExec(c, "DROP SCHEMA IF EXISTS " + schema.toStdString() + " CASCADE");
        PQfinish(c);
    }
    return rc;
}
