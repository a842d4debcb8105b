// Appending and reading back 100 000 rows through the table cursor, on SQLite and (when the
// ZQ_TEST_PG_* variables name a server) on PostgreSQL.
#include "database/DbAlias.h"
#include "database/MyDb.h"
#include "database/MyTbl.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace zq;

namespace {

constexpr int kRows = 100000;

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
        AddField(QStringLiteral("LEVELNO"), ftSmallint, 0, 0, 0);
        AddField(QStringLiteral("NAME"), ftString, 40, 0, 0);
        AddField(QStringLiteral("QTY"), ftFloat, 0, 0, 0);
        AddField(QStringLiteral("FLAG"), ftString, 32, 0, 0);
        AddIndex(QStringLiteral("BNCIDX_KEY"), {QStringLiteral("ROWNO")}, ixPrimary | ixUnique);
    }
};

QString Env(const char *name)
{
    return QString::fromLocal8Bit(std::getenv(name));
}

void AppendAndRead(benchmark::State &state, const QString &alias, const QString &owner)
{
    TMyDb db;
    db.Connect(alias, owner, Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"), false);
    for (auto _ : state) {
        TTblBench t(&db);
        t.CreateTable();
        t.Open();
        for (int i = 1; i <= kRows; ++i) {
            t.Append();
            t.SetInteger(1, i);
            t.SetSmallint(2, qint16(i % 5));
            t.SetString(3, QStringLiteral("掘削工 %1").arg(i));
            t.SetFloat(4, i * 0.25L);
            t.Post();
        }
        Extended sum = 0;
        int n = 0;
        for (t.First(); !t.Eof(); t.Next(), ++n)
            sum += t.GetFloat(4) + t.GetInteger(1) + t.GetString(3).size();
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("rows lost");
        t.Close();
        t.DeleteTable();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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
    benchmark::RegisterBenchmark(
        "TMyTbl_AppendRead100k/SQLite",
        [&](benchmark::State &s) { AppendAndRead(s, lite.Name, QString()); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    if (!Env("ZQ_TEST_PG_HOST").isEmpty() && !Env("ZQ_TEST_PG_DB").isEmpty()) {
        TDbAlias pg;
        pg.Name = QStringLiteral("ZQBENCH_PG");
        pg.Type = kDriverPostgreSQL;
        pg.Server = Env("ZQ_TEST_PG_HOST");
        pg.Port = Env("ZQ_TEST_PG_PORT").toInt();
        pg.Database = Env("ZQ_TEST_PG_DB");
        WriteDbAlias(pg);
        const QString schema = QStringLiteral("zqbench_%1").arg(QCoreApplication::applicationPid());
        benchmark::RegisterBenchmark(
            "TMyTbl_AppendRead100k/PostgreSQL",
            [=](benchmark::State &s) {
                AppendAndRead(s, pg.Name, schema);
                TMyDb admin;
                admin.Connect(pg.Name, QString(), Env("ZQ_TEST_PG_USER"),
                              Env("ZQ_TEST_PG_PASSWORD"), false);
                admin.Run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
