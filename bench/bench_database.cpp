// The table cursor beside its peers, in one run: 100 000 rows of 20 columns appended in one
// transaction and read back in key order, on SQLite beside plain Qt SQL and the SQLite C API and
// (when the ZQ_TEST_PG_* variables name a server) on PostgreSQL beside libpq's prepared inserts
// and COPY; table files exported and imported (into SQLite, and into PostgreSQL when there is
// one) beside writing and reading the same bytes, at two sizes, with the peak memory of each job.
#include "BenchRatios.h"

#include "database/DbAlias.h"
#include "database/MyDb.h"
#include "database/MyTbl.h"
#include "database/SchemaTool.h"
#include "database/WorkTableFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

constexpr int kRows = 100000;

// Twenty columns: the key, four small integers, five integers, five texts, five reals.
constexpr int kSmall = 4, kInt = 5, kText = 5, kReal = 5;

class TTblBench : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override
    {
        DeclareName(QStringLiteral("ZQBENCHDAT"));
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
        AddIndex(QStringLiteral("BNCIDX_KEY"), {QStringLiteral("ROWNO")}, ixPrimary | ixUnique);
    }
};

QString Text(int row, int column)
{
    return QStringLiteral("掘削工 %1-%2").arg(row).arg(column);
}

// The same row for every writer.
void FillRow(TMyTbl &t, int row)
{
    int f = 1;
    t.SetInteger(f++, row);
    for (int i = 0; i < kSmall; ++i)
        t.SetSmallint(f++, qint16((row + i) % 1000));
    for (int i = 0; i < kInt; ++i)
        t.SetInteger(f++, row * 7 + i);
    for (int i = 0; i < kText; ++i)
        t.SetString(f++, Text(row, i));
    for (int i = 0; i < kReal; ++i)
        t.SetFloat(f++, row * 0.25L + i);
}

QString Env(const char *name)
{
    return QString::fromLocal8Bit(std::getenv(name));
}

// ---------------------------------------------------------------- the cursor

void Connect(TMyDb &db, const QString &alias, const QString &owner)
{
    db.Connect(alias, owner, Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"), false);
}

// Gather: the rows may be stored many at a time (an import's way); else each Post stores its
// row and reports a refused one itself.
void CursorAppend(benchmark::State &state, const QString &alias, const QString &owner,
                  bool gather = true)
{
    TMyDb db;
    Connect(db, alias, owner);
    for (auto _ : state) {
        state.PauseTiming();
        TTblBench t(&db);
        t.CreateTable();
        t.Open();
        t.GatherAppends = gather;
        state.ResumeTiming();
        TMyTransaction tx(db);
        for (int i = 1; i <= kRows; ++i) {
            t.Append();
            FillRow(t, i);
            t.Post();
        }
        tx.Commit();
        state.PauseTiming();
        if (t.RecordCount() != kRows)
            state.SkipWithError("rows lost");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CursorRead(benchmark::State &state, const QString &alias, const QString &owner)
{
    TMyDb db;
    Connect(db, alias, owner);
    TTblBench t(&db);
    t.Open();
    for (auto _ : state) {
        Extended sum = 0;
        int n = 0;
        for (t.First(); !t.Eof(); t.Next(), ++n) {
            int f = 1;
            sum += t.GetInteger(f++);
            for (int i = 0; i < kSmall; ++i)
                sum += t.GetSmallint(f++);
            for (int i = 0; i < kInt; ++i)
                sum += t.GetInteger(f++);
            for (int i = 0; i < kText; ++i)
                sum += t.GetString(f++).size();
            for (int i = 0; i < kReal; ++i)
                sum += t.GetFloat(f++);
        }
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("rows lost");
    }
    t.Close();
    state.SetItemsProcessed(state.iterations() * kRows);
}

QString ColumnList()
{
    QStringList names{QStringLiteral("ROWNO")};
    for (int i = 0; i < kSmall; ++i)
        names << QStringLiteral("S%1").arg(i);
    for (int i = 0; i < kInt; ++i)
        names << QStringLiteral("I%1").arg(i);
    for (int i = 0; i < kText; ++i)
        names << QStringLiteral("T%1").arg(i);
    for (int i = 0; i < kReal; ++i)
        names << QStringLiteral("R%1").arg(i);
    return names.join(QStringLiteral(", "));
}

QString PeerTableSql(const QString &name, const QString &text, const QString &real)
{
    QStringList defs{QStringLiteral("ROWNO INTEGER NOT NULL PRIMARY KEY")};
    for (int i = 0; i < kSmall; ++i)
        defs << QStringLiteral("S%1 SMALLINT").arg(i);
    for (int i = 0; i < kInt; ++i)
        defs << QStringLiteral("I%1 INTEGER").arg(i);
    for (int i = 0; i < kText; ++i)
        defs << QStringLiteral("T%1 %2").arg(i).arg(text);
    for (int i = 0; i < kReal; ++i)
        defs << QStringLiteral("R%1 %2").arg(i).arg(real);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, defs.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------- SQLite peers

void QtSqlAppend(benchmark::State &state, const QString &file)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        for (auto _ : state) {
            state.PauseTiming();
            QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS PEERDAT"));
            QSqlQuery(db).exec(PeerTableSql(QStringLiteral("PEERDAT"),
                                            QStringLiteral("VARCHAR(80)"), QStringLiteral("REAL")));
            state.ResumeTiming();
            db.transaction();
            QSqlQuery q(db);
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
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void QtSqlRead(benchmark::State &state, const QString &file)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(file);
        db.open();
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT %1 FROM PEERDAT ORDER BY ROWNO").arg(ColumnList()));
            double sum = 0;
            int n = 0;
            for (; q.next(); ++n) {
                for (int c = 0; c < 10; ++c)
                    sum += q.value(c).toInt();
                for (int c = 10; c < 15; ++c)
                    sum += q.value(c).toString().size();
                for (int c = 15; c < 20; ++c)
                    sum += q.value(c).toDouble();
            }
            benchmark::DoNotOptimize(sum);
            if (n != kRows)
                state.SkipWithError("rows lost");
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CApiAppend(benchmark::State &state, const std::string &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    const std::string insert = "INSERT INTO PEERDAT (" + ColumnList().toStdString() + ") VALUES (" +
                               QStringList(20, QStringLiteral("?")).join(u',').toStdString() + ")";
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DROP TABLE IF EXISTS PEERDAT", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     PeerTableSql(QStringLiteral("PEERDAT"), QStringLiteral("VARCHAR(80)"),
                                  QStringLiteral("REAL"))
                         .toStdString()
                         .c_str(),
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
        for (int r = 1; r <= kRows; ++r) {
            int c = 1;
            sqlite3_bind_int(st, c++, r);
            for (int i = 0; i < kSmall; ++i)
                sqlite3_bind_int(st, c++, (r + i) % 1000);
            for (int i = 0; i < kInt; ++i)
                sqlite3_bind_int(st, c++, r * 7 + i);
            for (int i = 0; i < kText; ++i) {
                const QByteArray t = Text(r, i).toUtf8();
                sqlite3_bind_text(st, c++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            for (int i = 0; i < kReal; ++i)
                sqlite3_bind_double(st, c++, r * 0.25 + i);
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void CApiRead(benchmark::State &state, const std::string &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string select =
        "SELECT " + ColumnList().toStdString() + " FROM PEERDAT ORDER BY ROWNO";
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr);
        double sum = 0;
        int n = 0;
        for (; sqlite3_step(st) == SQLITE_ROW; ++n) {
            for (int c = 0; c < 10; ++c)
                sum += sqlite3_column_int(st, c);
            for (int c = 10; c < 15; ++c) {
                // Text as the program holds it.
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                sum += QString::fromUtf8(p, sqlite3_column_bytes(st, c)).size();
            }
            for (int c = 15; c < 20; ++c)
                sum += sqlite3_column_double(st, c);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("rows lost");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- PostgreSQL peers

PGconn *PgConnect()
{
    const std::string info = "host=" + Env("ZQ_TEST_PG_HOST").toStdString() +
                             " port=" + Env("ZQ_TEST_PG_PORT").toStdString() +
                             " user=" + Env("ZQ_TEST_PG_USER").toStdString() +
                             " dbname=" + Env("ZQ_TEST_PG_DB").toStdString();
    return PQconnectdb(info.c_str());
}

bool PgExec(PGconn *c, const std::string &sql)
{
    PGresult *r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
}

// The values of one row as text, the form libpq sends them in.
std::vector<std::string> PgRow(int r)
{
    std::vector<std::string> v;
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
    PgExec(c, "SET search_path TO " + schema);
    PgExec(c, "DROP TABLE IF EXISTS peerdat");
    PgExec(c, PeerTableSql(QStringLiteral("peerdat"), QStringLiteral("VARCHAR(40)"),
                           QStringLiteral("DOUBLE PRECISION"))
                  .toStdString());
}

void PgPrepared(benchmark::State &state, const std::string &schema)
{
    PGconn *c = PgConnect();
    for (auto _ : state) {
        state.PauseTiming();
        PgCreatePeer(c, schema);
        state.ResumeTiming();
        PgExec(c, "BEGIN");
        std::string marks;
        for (int i = 1; i <= 20; ++i)
            marks += (i > 1 ? ",$" : "$") + std::to_string(i);
        PQclear(PQprepare(
            c, "ins",
            ("INSERT INTO peerdat (" + ColumnList().toStdString() + ") VALUES (" + marks + ")")
                .c_str(),
            20, nullptr));
        for (int r = 1; r <= kRows; ++r) {
            const std::vector<std::string> v = PgRow(r);
            const char *values[20];
            for (int i = 0; i < 20; ++i)
                values[i] = v[size_t(i)].c_str();
            PGresult *res = PQexecPrepared(c, "ins", 20, values, nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_COMMAND_OK)
                state.SkipWithError("insert failed");
            PQclear(res);
        }
        PgExec(c, "COMMIT");
        PgExec(c, "DEALLOCATE ins");
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PgCopy(benchmark::State &state, const std::string &schema)
{
    PGconn *c = PgConnect();
    for (auto _ : state) {
        state.PauseTiming();
        PgCreatePeer(c, schema);
        state.ResumeTiming();
        PgExec(c, "BEGIN");
        PQclear(
            PQexec(c, ("COPY peerdat (" + ColumnList().toStdString() + ") FROM STDIN").c_str()));
        std::string buffer;
        for (int r = 1; r <= kRows; ++r) {
            const std::vector<std::string> v = PgRow(r);
            for (size_t i = 0; i < v.size(); ++i) {
                buffer += v[i]; // the texts hold no tab, line feed or backslash
                buffer += i + 1 < v.size() ? '\t' : '\n';
            }
            if (buffer.size() > 65536) {
                PQputCopyData(c, buffer.data(), int(buffer.size()));
                buffer.clear();
            }
        }
        PQputCopyData(c, buffer.data(), int(buffer.size()));
        PQputCopyEnd(c, nullptr);
        PGresult *res = PQgetResult(c);
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            state.SkipWithError("copy failed");
        PQclear(res);
        PgExec(c, "COMMIT");
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PgRead(benchmark::State &state, const std::string &schema)
{
    PGconn *c = PgConnect();
    PgExec(c, "SET search_path TO " + schema);
    for (auto _ : state) {
        // Rows one at a time, as a cursor over a large table has to take them.
        PQsendQuery(
            c, ("SELECT " + ColumnList().toStdString() + " FROM peerdat ORDER BY ROWNO").c_str());
        PQsetSingleRowMode(c);
        double sum = 0;
        int n = 0;
        while (PGresult *res = PQgetResult(c)) {
            if (PQresultStatus(res) == PGRES_SINGLE_TUPLE) {
                for (int k = 0; k < 10; ++k)
                    sum += std::atoi(PQgetvalue(res, 0, k));
                for (int k = 10; k < 15; ++k)
                    sum += QString::fromUtf8(PQgetvalue(res, 0, k)).size();
                for (int k = 15; k < 20; ++k)
                    sum += std::atof(PQgetvalue(res, 0, k));
                ++n;
            }
            PQclear(res);
        }
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("rows lost");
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
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}
void ResetPeak()
{
    malloc_trim(0); // freed heap goes back first, so that taking it again counts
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
    auto fill = [&](int from, int to) {
        TMyTransaction tx(db);
        for (int r = from; r <= to; ++r) {
            tl.Append();
            for (int i = 0; i < tl.FieldCount(); ++i) {
                const TMyFldItem &f = tl.Fields()[size_t(i)];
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
    fill(1, 1000);
    QString name;
    ExportTLW(tl, nullptr, v, false, folder, name);
    const qint64 perThousand = QFile(folder + name).size();
    const int rows = int(qint64(megabytes) * 1000 * 1024 * 1024 / perThousand);
    fill(1001, rows);
}

void TableFileExport(benchmark::State &state, const QString &alias, int megabytes)
{
    TMyDb db;
    Connect(db, alias, QString());
    const QString no = QStringLiteral("%1").arg(megabytes, 4, 10, QLatin1Char('0'));
    CreateWorkSchema(db, no);
    TTblTLW tl(&db);
    DeclareWorkTLW(tl, no);
    tl.Open();
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    FillUnitQuantities(db, tl, megabytes, folder);
    const TDBVerList v{0x202401, QString(), QString(), QString()};
    QString name;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakMB();
        ExportTLW(tl, nullptr, v, false, folder, name);
        peak = PeakMB() - before;
    }
    const qint64 bytes = QFile(folder + name).size();
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes);
    // Kept for the import and the byte peers.
    QFile::remove(QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(megabytes));
    QFile::copy(folder + name,
                QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(megabytes));
}

void TableFileImport(benchmark::State &state, const QString &alias, const QString &owner,
                     int megabytes)
{
    TMyDb db;
    Connect(db, alias, owner);
    const QString no = QStringLiteral("%1").arg(megabytes, 4, 10, QLatin1Char('0'));
    CreateWorkSchema(db, no);
    TTblTLW tl(&db);
    DeclareWorkTLW(tl, no);
    tl.Open();
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile::copy(QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(megabytes),
                folder + QStringLiteral("TLW.XML"));
    const TDBVerList v{0x202401, QString(), QString(), QString()};
    QString name;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakMB();
        ImportTLW(tl, nullptr, v, folder, name);
        peak = PeakMB() - before;
    }
    const qint64 bytes = QFile(folder + name).size();
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes);
}

void WriteSameBytes(benchmark::State &state, int megabytes)
{
    QFile source(QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(megabytes));
    source.open(QIODevice::ReadOnly);
    const qint64 bytes = source.size();
    QTemporaryDir dir;
    double peak = 0;
    for (auto _ : state) {
        // Chunks as they would come, written to a file of their own.
        state.PauseTiming();
        source.seek(0);
        std::vector<QByteArray> chunks;
        while (!source.atEnd())
            chunks.push_back(source.read(1 << 16));
        ResetPeak();
        const double before = PeakMB();
        state.ResumeTiming();
        QFile out(dir.filePath(QStringLiteral("copy.xml")));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray &c : chunks)
            out.write(c);
        out.close();
        peak = PeakMB() - before;
    }
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * bytes);
}

void ReadSameBytes(benchmark::State &state, int megabytes)
{
    const QString path = QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(megabytes);
    qint64 total = 0;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakMB();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        char buffer[1 << 16];
        qint64 n;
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
    WriteDbAlias(lite);
    QDir().mkpath(lite.Path);
    const QString peerFile = home.filePath(QStringLiteral("db/peer.db"));
    const QString capiFile = home.filePath(QStringLiteral("db/capi.db"));

    auto reg = [](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    reg("Append100k/SQLite/Cursor", [&](benchmark::State &s) { CursorAppend(s, lite.Name, {}); });
    reg("Append100k/SQLite/QtSql", [&](benchmark::State &s) { QtSqlAppend(s, peerFile); });
    reg("Append100k/SQLite/CApi",
        [&](benchmark::State &s) { CApiAppend(s, capiFile.toStdString()); });
    reg("ReadKeyOrder100k/SQLite/Cursor",
        [&](benchmark::State &s) { CursorRead(s, lite.Name, {}); });
    reg("ReadKeyOrder100k/SQLite/QtSql", [&](benchmark::State &s) { QtSqlRead(s, peerFile); });
    reg("ReadKeyOrder100k/SQLite/CApi",
        [&](benchmark::State &s) { CApiRead(s, capiFile.toStdString()); });

    const bool pg = !Env("ZQ_TEST_PG_HOST").isEmpty() && !Env("ZQ_TEST_PG_DB").isEmpty();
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
        PgExec(c, "CREATE SCHEMA IF NOT EXISTS " + schema.toStdString());
        PQfinish(c);
        const std::string s = schema.toStdString();
        reg("Append100k/PostgreSQL/Cursor",
            [=](benchmark::State &st) { CursorAppend(st, server.Name, schema); });
        reg("Append100k/PostgreSQL/CursorEachRow",
            [=](benchmark::State &st) { CursorAppend(st, server.Name, schema, false); });
        reg("Append100k/PostgreSQL/LibpqPrepared",
            [=](benchmark::State &st) { PgPrepared(st, s); });
        reg("Append100k/PostgreSQL/LibpqCopy", [=](benchmark::State &st) { PgCopy(st, s); });
        reg("ReadKeyOrder100k/PostgreSQL/Cursor",
            [=](benchmark::State &st) { CursorRead(st, server.Name, schema); });
        reg("ReadKeyOrder100k/PostgreSQL/Libpq", [=](benchmark::State &st) { PgRead(st, s); });
    }

    for (int mb : {5, 50}) {
        const std::string size = "/" + std::to_string(mb) + "MB";
        reg("TableFileExport" + size,
            [&, mb](benchmark::State &s) { TableFileExport(s, lite.Name, mb); });
        reg("WriteSameBytes" + size, [mb](benchmark::State &s) { WriteSameBytes(s, mb); });
        reg("TableFileImport" + size,
            [&, mb](benchmark::State &s) { TableFileImport(s, lite.Name, {}, mb); });
        if (pg)
            reg("TableFileImport/PostgreSQL" + size, [&, mb](benchmark::State &s) {
                TableFileImport(s, QStringLiteral("ZQBENCH_PG"), schema, mb);
            });
        reg("ReadSameBytes" + size, [mb](benchmark::State &s) { ReadSameBytes(s, mb); });
    }

    const int rc = zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        struct TRatios : std::vector<zqbench::Ratio>
        {
            // Every benchmark here runs once, which its name says.
            void push_back(const zqbench::Ratio &x)
            {
                std::vector<zqbench::Ratio>::push_back(
                    {x.subject + "/iterations:1", x.peer + "/iterations:1"});
            }
        } r;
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
        // Growth with the size of the file: 50 MB against 5 MB.
        r.push_back({"TableFileExport/50MB", "TableFileExport/5MB"});
        r.push_back({"TableFileImport/50MB", "TableFileImport/5MB"});
        r.push_back({"TableFileImport/PostgreSQL/50MB", "TableFileImport/PostgreSQL/5MB"});
        return r;
    });
    for (int mb : {5, 50})
        QFile::remove(QDir::tempPath() + QStringLiteral("/zqbench_TLW_%1.XML").arg(mb));
    if (pg) {
        PGconn *c = PgConnect();
        PgExec(c, "DROP SCHEMA IF EXISTS " + schema.toStdString() + " CASCADE");
        PQfinish(c);
    }
    return rc;
}
