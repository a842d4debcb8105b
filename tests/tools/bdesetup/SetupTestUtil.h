#pragma once
// What the set-up tool's tests share: an engine whose answers are scripted, private machine-wide
// settings, and a snapshot of everything a registration consists of.
#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "tools/bdesetup/BdeSetup.h"

#include <QDir>
#include <QFile>
#include <QSettings>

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

} // namespace zqtest
