#pragma once
// What the set-up tool's tests share: an engine whose answers are scripted, private machine-wide
// settings, and a snapshot of everything a registration consists of.
#include "DbTestFixture.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "database/PgPassword.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "tools/bdesetup/BdeSetup.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <vector>

namespace zqtest {

class FakeEngine : public zq::bdesetup::IDbEngine
{
public:
    bool answers = true;
    bool installWorks = true;
    int installs = 0;
    int admins = 0;
    bool Answers() override { return answers; }
    void Install() override
    {
        ++installs;
        if (!installWorks)
            throw zq::EZQError(QStringLiteral("BDEをインストールできませんでした。"));
        answers = true;
    }
    void StartAdmin() override { ++admins; }
};

// Machine-wide settings go to a private folder; no registration, alias or password file is left.
inline void StartClean(const QString &alias)
{
    using namespace zq;
    UsePrivateSystemSettings();
    ClearRegistration();
    RemoveDbAlias(alias, true);
    RemoveDbAlias(alias, false);
}

// Everything a registration consists of, as stored.
struct TRegistration
{
    QString alias, user, pass; // values of the machine-wide key (user descrambled)
    QStringList aliasParams;   // the machine-wide alias
    QByteArray passwordFile;
    QFile::Permissions passwordPermissions;
    bool operator==(const TRegistration &) const = default;
};

inline TRegistration Stored(const QString &aliasName)
{
    using namespace zq;
    TRegistration r;
    TRegistry reg(RegRoot::LocalMachine);
    if (reg.OpenKeyReadOnly(TDbZQ::RegistrationKey())) {
        r.alias = reg.ReadString(QStringLiteral("Alias"));
        r.user = DescrambleText(reg.ReadString(QStringLiteral("User")));
        r.pass = reg.ReadString(QStringLiteral("Pass"));
    }
    TDbAlias alias;
    if (ReadStoredDbAlias(aliasName, true, alias))
        r.aliasParams = alias.Params();
    QFile file(TDbZQ::PasswordFile());
    if (file.open(QIODevice::ReadOnly))
        r.passwordFile = file.readAll();
    r.passwordPermissions = file.permissions();
    return r;
}

inline std::ostream &operator<<(std::ostream &os, const TRegistration &r)
{
    return os << r.alias.toStdString() << " | " << r.user.toStdString() << " | "
              << r.aliasParams.join(u';').toStdString() << " | " << r.passwordFile.toStdString();
}

inline QString Env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Where the registration of a back end points: a folder, or the test server as the command
// line names it.
struct TTarget
{
    QString path; // "-path"
    QString folder, server, port, database, user;
};
inline TTarget TargetOf(DbBackend backend, const QString &folder)
{
    TTarget t;
    if (backend == DbBackend::SQLite) {
        t.path = t.folder = folder;
        return t;
    }
    t.server = Env("ZQ_TEST_PG_HOST");
    t.port = Env("ZQ_TEST_PG_PORT");
    t.database = Env("ZQ_TEST_PG_DB");
    t.user = Env("ZQ_TEST_PG_USER");
    t.path = QStringLiteral("postgresql://%1@%2:%3/%4").arg(t.user, t.server, t.port, t.database);
    return t;
}

// The main program's reading of the registration and its login to the database.
inline void ExpectMainProgramConnects(const QString &aliasName)
{
    zq::TDbZQ db;
    db.FreeSpaceMB = nullptr;
    ASSERT_TRUE(db.ReadRegistration());
    EXPECT_EQ(db.Alias, aliasName);
    db.Connect();
    ASSERT_TRUE(db.Connected());
    EXPECT_EQ(db.Run(QStringLiteral("SELECT 1")).Rows.size(), 1u);
}

// A login role of the test server that must give its password: the server's host-based rules get
// a line for it in front (the test server trusts every other login), taken out again at the end.
class TServerRole
{
public:
    TServerRole(QString name, QString password)
        : m_name(std::move(name))
        , m_password(std::move(password))
    {
        m_admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_admin.setHostName(Env("ZQ_TEST_PG_HOST"));
        m_admin.setPort(Env("ZQ_TEST_PG_PORT").toInt());
        m_admin.setDatabaseName(Env("ZQ_TEST_PG_DB"));
        m_admin.setUserName(Env("ZQ_TEST_PG_USER"));
        m_admin.setPassword(Env("ZQ_TEST_PG_PASSWORD"));
        if (!m_admin.open())
            return;
        QString literal = m_password;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        Exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(m_name, literal));
        QSqlQuery q = Exec(QStringLiteral("SELECT setting, pg_read_file(setting) FROM pg_settings "
                                          "WHERE name = 'hba_file'"));
        if (q.next()) {
            m_hbaFile = q.value(0).toString();
            m_hba = q.value(1).toString();
        }
    }
    ~TServerRole()
    {
        if (!m_hbaFile.isEmpty())
            WriteRules({});
        Exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_name));
        m_admin.close();
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    const QString &Name() const { return m_name; }
    const QString &Password() const { return m_password; }

    // True once the server asks the role for its password.
    bool RequirePassword()
    {
        if (m_hbaFile.isEmpty())
            return false;
        QStringList mine;
        for (const char *from : {"127.0.0.1/32", "::1/128"})
            mine << QStringLiteral("host all %1 %2 scram-sha-256").arg(m_name, QLatin1String(from));
        WriteRules(mine);
        zq::TDbAlias server;
        server.Type = zq::kDriverPostgreSQL;
        server.Server = Env("ZQ_TEST_PG_HOST");
        server.Port = Env("ZQ_TEST_PG_PORT").toInt();
        server.Database = Env("ZQ_TEST_PG_DB");
        return WaitUntil([&] { return zq::PgWantsPassword(server, m_name); }, 20000);
    }

private:
    QSqlQuery Exec(const QString &sql)
    {
        QSqlQuery q(m_admin);
        if (!q.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }
    // The rules in front, then the server's own lines (comments left out).
    void WriteRules(const QStringList &first)
    {
        QStringList lines = first;
        for (const QString &line : m_hba.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
                lines << QString(line).replace(QLatin1Char('\t'), QLatin1Char(' '));
        QStringList values;
        for (const QString &line : lines)
            values << QStringLiteral("($zq$%1$zq$, %2)").arg(line).arg(values.size());
        Exec(QStringLiteral("COPY (SELECT l FROM (VALUES %1) AS t(l, n) ORDER BY n) TO '%2'")
                 .arg(values.join(u','), m_hbaFile));
        Exec(QStringLiteral("SELECT pg_reload_conf()"));
    }

    QString m_name;
    QString m_password;
    QSqlDatabase m_admin;
    QString m_hbaFile;
    QString m_hba;
};

// Another user of the computer: a home folder of his own while it lives.
class TNewUserHome
{
public:
    TNewUserHome()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "PGPASSFILE"})
            m_saved.emplace_back(name, qgetenv(name));
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toLocal8Bit());
        qunsetenv("PGPASSFILE");
    }
    ~TNewUserHome()
    {
        for (const auto &[name, value] : m_saved)
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
    }
    QString Path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

} // namespace zqtest
