/*
 * Gives each database test a place of its own and clears it away afterwards: a file in a temporary
 * folder on SQLite, a schema named by Owner on PostgreSQL. SetUp writes an alias under a unique
 * name and connects through it; TearDown disconnects, drops the schema and removes alias and
 * folder. PostgreSQL takes part when the environment names a server, and the connection details
 * come from there too.
 */
#include "DbTestFixture.h"

#include "database/MyQry.h"

#include "ZqTest.h"
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "foundation/Registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace zqtest {

// An unset variable gives a null pointer, which fromLocal8Bit turns into an empty string, so unset
// and empty read alike.
static QString Env(const char *name)
{
    return QString::fromLocal8Bit(std::getenv(name));
}

static bool HavePostgres()
{
    return !Env("ZQ_TEST_PG_HOST").isEmpty() && !Env("ZQ_TEST_PG_PORT").isEmpty() &&
           !Env("ZQ_TEST_PG_DB").isEmpty();
}

std::vector<DbBackend> DbBackends()
{
    std::vector<DbBackend> b{DbBackend::SQLite};
    if (HavePostgres())
        b.push_back(DbBackend::PostgreSQL);
    return b;
}

// GoogleTest accepts only letters, digits and underscores in these suffixes.
std::string DbBackendName(const ::testing::TestParamInfo<DbBackend> &info)
{
    return info.param == DbBackend::SQLite ? "SQLite" : "PostgreSQL";
}

void ClearRegistration()
{
    using namespace zq;
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        TRegistry reg(root);
        if (reg.OpenKey(TDbZQ::RegistrationKey(), false)) {
            for (const char *name : {"Alias", "User", "Pass", "Owner"})
                reg.DeleteValue(QString::fromLatin1(name));
            reg.CloseKey();
        }
    }
    QFile::remove(TDbZQ::PasswordFile());
}

// setPath affects only QSettings objects created later, so this has to run before the settings are
// first used.
void UsePrivateSystemSettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       TempRoot() + QStringLiteral("/system"));
}

static std::atomic<int> g_counter{0};

void DbTest::SetUp()
{
    // The process id keeps parallel test runs apart and the counter the tests within one run: the
    // third test of process 4711 gets ZQTEST_4711_3 and the schema zqt_4711_3.
    const int n = ++g_counter;
    const QString tag = QStringLiteral("%1_%2").arg(::getpid()).arg(n);
    AliasName = QStringLiteral("ZQTEST_") + tag;
    zq::TDbAlias alias;
    alias.Name = AliasName;
    m_folder = QDir(TempRoot()).filePath(QStringLiteral("db_") + tag);
    QDir().mkpath(m_folder);
    if (GetParam() == DbBackend::SQLite) {
        alias.Type = zq::kDriverSQLite;
        alias.Path = m_folder;
        alias.Database = QStringLiteral("test.db");
    } else {
        alias.Type = zq::kDriverPostgreSQL;
        alias.Server = Env("ZQ_TEST_PG_HOST");
        alias.Port = Env("ZQ_TEST_PG_PORT").toInt();
        alias.Database = Env("ZQ_TEST_PG_DB");
        Owner = QStringLiteral("zqt_") + tag;
    }
    // Connect finds the database by the alias name, so the alias must be written first.
    zq::WriteDbAlias(alias);
    m_db = Connect();
}

std::unique_ptr<zq::TMyDb> DbTest::Connect() const
{
    auto db = std::make_unique<zq::TMyDb>();
    db->Connect(AliasName, Owner, Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"), false);
    return db;
}

void DbTest::BreakConnection()
{
    if (GetParam() == DbBackend::SQLite) {
        m_db->Sql().close();
        return;
    }
    // The process id has to be asked on the connection that is to die; a second connection then
    // ends it, leaving m_db in place with a dead session.
    const int pid = m_db->Run(QStringLiteral("SELECT pg_backend_pid()")).Rows.at(0).at(0).toInt();
    auto other = Connect();
    other->Run(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
}

void DbTest::TearDown()
{
    // Closed before the drop, which would otherwise wait for locks still held by an open
    // transaction.
    m_db.reset();
    if (GetParam() == DbBackend::PostgreSQL) {
        zq::TMyDb admin;
        admin.Connect(AliasName, QString(), Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"),
                      false);
        admin.Run(
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(zq::CheckedIdentifier(Owner)));
    }
    zq::RemoveDbAlias(AliasName);
    QDir(m_folder).removeRecursively();
}

// Rows are sorted by the first column, so rows that share its value come in no fixed order. Fields
// are joined by '|', and an empty one still keeps its place: 1, empty and a give "1||a".
QStringList TableRows(zq::TMyDb &db, const QString &table)
{
    zq::TMyQry q(&db);
    q.GetSQL() << QStringLiteral("SELECT * FROM ") + zq::CheckedTableName(table)
               << QStringLiteral("ORDER BY 1");
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << q.FieldValue(q.FieldName(i)).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace zqtest
