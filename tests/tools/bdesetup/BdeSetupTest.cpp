#include "tools/bdesetup/BdeSetup.h"

#include "SetupTestUtil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace zq;
using namespace zq::bdesetup;
using namespace zqtest;

namespace {

const QString kAlias = QStringLiteral("ZQSETUPTEST");

TEST(BdeSetupCommandLine, SwitchesAndSilence)
{
    struct Case
    {
        QStringList arguments;
        bool install;
        QString alias, path;
        bool silent;
        QString missing = {};
    } cases[] = {
        {{}, false, "", "", false},
        {{"-bde"}, true, "", "", true},
        {{"-alias", "A"}, false, "A", "", false},
        {{"-alias", "A", "-bde"}, true, "A", "", true},
        {{"-ALIAS", "A", "-Path", "/d", "other"}, false, "A", "/d", true},
        {{"-alias", "　", "-path", "/d"}, false, "　", "/d", false},
        {{"-path", "/d", "-alias"}, false, "", "/d", false, "-alias"},
        {{"-alias", "-path", "/d"}, false, "", "/d", false, "-alias"},
        {{"-alias", "A", "-PATH", "-bde"}, true, "A", "", true, "-PATH"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const TCommandLine cl = ParseCommandLine(c.arguments);
        EXPECT_EQ(cl.Install, c.install);
        EXPECT_EQ(cl.Alias, c.alias);
        EXPECT_EQ(cl.Path, c.path);
        EXPECT_EQ(cl.Silent(), c.silent);
        EXPECT_EQ(cl.MissingValue, c.missing);
    }
}

// A switch without its value is answered with the usage, also where no display is.
TEST(BdeSetupCommandLine, SwitchWithoutValueShowsTheUsage)
{
    for (const QStringList &arguments :
         {QStringList{"-alias"}, QStringList{"-alias", "-path", "/tmp"}, QStringList{"-path"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZQ_BDESETUP_PROGRAM), arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const QString error = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(error.contains(arguments.first() + QStringLiteral(" の後に値がありません")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("使い方: zqbdesetup"))) << error.toStdString();
    }
}

TEST(BdeSetupInput, PathNamesAFolderOrTheServer)
{
    struct Case
    {
        QString path;
        QString type, folder, server, port, database, user;
    } cases[] = {
        {" /srv/zq　", kDriverSQLite, "/srv/zq", "", "", "", ""},
        {"data/zq", kDriverSQLite, "data/zq", "", "", "", ""},
        {"postgresql://zq@db.example:6543/master", kDriverPostgreSQL, "", "db.example", "6543",
         "master", "zq"},
        {"postgres://db.example/master", kDriverPostgreSQL, "", "db.example", "", "master", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TAliasInput in = InputFromCommandLine(kAlias, c.path);
        EXPECT_EQ(in.Type, c.type);
        EXPECT_EQ(in.Folder, c.folder);
        EXPECT_EQ(in.Server, c.server);
        EXPECT_EQ(in.Port, c.port);
        EXPECT_EQ(in.Database, c.database);
        EXPECT_EQ(in.User, c.user);
        EXPECT_TRUE(in.Password.isEmpty());
    }
    try {
        InputFromCommandLine(kAlias, QStringLiteral("postgresql://zq:secret@host/db"));
        ADD_FAILURE() << "a password on the command line was taken";
    } catch (const ESetupInput &e) {
        EXPECT_EQ(e.Field(), TInputField::Password);
        EXPECT_FALSE(e.Message().contains(QStringLiteral("secret")));
    }
}

TEST(BdeSetupInput, ErrorsNameTheirFieldAndMessage)
{
    QTemporaryDir dir;
    const auto sqlite = [&](QString alias, QString folder) {
        TAliasInput in;
        in.Alias = alias;
        in.Folder = folder;
        return in;
    };
    const auto server = [](QString host, QString port, QString database) {
        TAliasInput in;
        in.Alias = QStringLiteral("ZQ");
        in.Type = kDriverPostgreSQL;
        in.Server = host;
        in.Port = port;
        in.Database = database;
        return in;
    };
    struct Case
    {
        const char *title;
        TAliasInput input;
        TInputField field;
        QString message;
    } cases[] = {
        {"no alias", sqlite("　 ", dir.path()), TInputField::Alias,
         "BDE : エリアスを設定してください。"},
        {"alias that is no plain name", sqlite("a/b", dir.path()), TInputField::Alias,
         "BDE : エリアスには半角英数字と _ . - だけが使えます。"},
        {"no folder", sqlite("ZQ", " "), TInputField::Folder, "BDE : フォルダを設定してください。"},
        {"folder missing", sqlite("ZQ", dir.path() + "/none"), TInputField::Folder,
         "BDE : フォルダを設定してください。"},
        {"no server", server("", "", "db"), TInputField::Server,
         "BDE : サーバを設定してください。"},
        {"port not a number", server("h", "54x", "db"), TInputField::Port,
         "BDE : ポートを設定してください。"},
        {"port out of range", server("h", "70000", "db"), TInputField::Port,
         "BDE : ポートを設定してください。"},
        {"no database", server("h", "5432", "　"), TInputField::Database,
         "BDE : データベースを設定してください。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        try {
            CheckAliasInput(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const ESetupInput &e) {
            EXPECT_EQ(e.Field(), c.field);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Good input, blanks trimmed; an empty port is the driver's default.
    const TDbAlias a = CheckAliasInput(server(" h ", "", "db　"));
    EXPECT_EQ(a.Params(),
              (QStringList{"TYPE=POSTGRESQL", "SERVER NAME=h", "PORT=0", "DATABASE NAME=db"}));
    EXPECT_EQ(CheckAliasInput(sqlite(" ZQ ", dir.path() + "/.")).Path, dir.path());
}

TEST(BdeSetupAlias, AnExistingAliasOnlyChangesWhereItsDatabaseIs)
{
    StartClean(kAlias);
    QTemporaryDir dir;
    TDbAlias old;
    old.Name = kAlias;
    old.Type = kDriverSQLite;
    old.Path = QStringLiteral("/old");
    old.Database = QStringLiteral("master.db");
    // The alias to set: an SQLite folder, or a server when Port is given.
    const auto target = [](const char *where, int port = 0) {
        TDbAlias a;
        a.Name = kAlias;
        a.Type = port ? kDriverPostgreSQL : kDriverSQLite;
        (port ? a.Server : a.Path) = QString::fromLatin1(where);
        a.Port = port;
        a.Database = port ? QStringLiteral("zq") : QString();
        return a;
    };
    struct Case
    {
        const char *title;
        bool existing; // the old alias is there
        TDbAlias target;
        QStringList stored;
    } cases[] = {
        {"new alias", false, target("/new"), {"TYPE=SQLITE", "PATH=/new", "DATABASE NAME="}},
        {"same kind keeps its file name",
         true,
         target("/new"),
         {"TYPE=SQLITE", "PATH=/new", "DATABASE NAME=master.db"}},
        {"other kind is written anew",
         true,
         target("h", 5433),
         {"TYPE=POSTGRESQL", "SERVER NAME=h", "PORT=5433", "DATABASE NAME=zq"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        RemoveDbAlias(kAlias, true);
        if (c.existing)
            WriteDbAlias(old, true);
        SetBDEAlias(c.target);
        TDbAlias stored;
        ASSERT_TRUE(ReadStoredDbAlias(kAlias, true, stored));
        EXPECT_EQ(stored.Params(), c.stored);
        EXPECT_FALSE(ReadStoredDbAlias(kAlias, false, stored)); // machine-wide only
    }
    RemoveDbAlias(kAlias, true);
}

TEST(BdeSetupEngine, InstallsOnlyWhenTheEngineDoesNotAnswer)
{
    struct Case
    {
        bool answers, installWorks;
        bool installed, fails;
        int installs;
    } cases[] = {
        {true, true, false, false, 0},
        {false, true, true, false, 1},
        {false, false, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answers << c.installWorks);
        FakeEngine engine;
        engine.answers = c.answers;
        engine.installWorks = c.installWorks;
        bool installed = false;
        bool failed = false;
        try {
            installed = InstallBDE(engine);
        } catch (const EZQError &) {
            failed = true;
        }
        EXPECT_EQ(installed, c.installed);
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(engine.installs, c.installs);
    }
}

TEST(BdeSetupEngine, EnablingRule)
{
    using A = TSetupAction;
    struct Case
    {
        bool enable, answers;
        A chosen;
        bool install, admin, alias, fields;
        A result;
    } cases[] = {
        {true, true, A::Admin, true, true, true, false, A::Admin},
        {true, true, A::Alias, true, true, true, true, A::Alias},
        {true, false, A::Alias, true, false, false, false, A::Install},
        {true, false, A::Admin, true, false, false, false, A::Install},
        {false, true, A::Alias, false, true, true, false, A::Alias},
        {false, false, A::Install, false, false, false, false, A::Install},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.answers << int(c.chosen));
        const TControlStates s = EnableRule(c.enable, c.answers, c.chosen);
        EXPECT_EQ(s.Install, c.install);
        EXPECT_EQ(s.Admin, c.admin);
        EXPECT_EQ(s.Alias, c.alias);
        EXPECT_EQ(s.AliasFields, c.fields);
        EXPECT_EQ(s.Chosen, c.result);
    }
}

class BdeSetupSilent : public testing::TestWithParam<DbBackend>
{
protected:
    void SetUp() override { StartClean(kAlias); }
    void TearDown() override { StartClean(kAlias); }
    QTemporaryDir dir;
};

TEST_P(BdeSetupSilent, WritesTheRegistrationTheMainProgramReads)
{
    const TTarget target = TargetOf(GetParam(), dir.path());
    FakeEngine engine;
    engine.answers = false;
    QString message;
    ASSERT_EQ(RunSilent(ParseCommandLine({"-bde", "-alias", kAlias, "-path", target.path}), engine,
                        message),
              0)
        << message.toStdString();
    EXPECT_EQ(engine.installs, 1);
    const TRegistration r = Stored(kAlias);
    EXPECT_EQ(r.alias, kAlias);
    EXPECT_EQ(r.user, target.user);
    EXPECT_TRUE(r.pass.isEmpty()); // never a password in the settings
    EXPECT_TRUE(r.passwordPermissions & QFile::ReadOwner);
    EXPECT_EQ(r.passwordPermissions &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
    ExpectMainProgramConnects(kAlias);
}

TEST_P(BdeSetupSilent, InputErrorsEndTheRunAndWriteNothing)
{
    FakeEngine engine;
    const QString missing = dir.path() + QStringLiteral("/none");
    const QString file = dir.path() + QStringLiteral("/file.txt");
    QFile(file).open(QIODevice::WriteOnly);
    struct Case
    {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"-bde", "-alias", kAlias}, "BDE : フォルダを設定してください。"},
        {{"-alias", kAlias, "-path", missing}, "BDE : フォルダ「" + missing + "」がありません。"},
        {{"-alias", kAlias, "-path", file}, "BDE : 「" + file + "」はフォルダではありません。"},
        {{"-alias", "bad name", "-path", dir.path()},
         "BDE : エリアスには半角英数字と _ . - だけが使えます。"},
        {{"-alias", kAlias, "-path", "postgresql:///db"}, "BDE : サーバを設定してください。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QString message;
        EXPECT_EQ(RunSilent(ParseCommandLine(c.arguments), engine, message), 1);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(Stored(kAlias), TRegistration{});
    }
}

// The connection is tried before anything is saved: a folder whose file is no database, a
// server that does not answer.
TEST_P(BdeSetupSilent, ADatabaseThatDoesNotAnswerIsNotSaved)
{
    FakeEngine engine;
    QString path = dir.path();
    QString expected;
    if (GetParam() == DbBackend::SQLite) {
        QFile garbage(dir.filePath(QStringLiteral("ZQ.db")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        expected =
            QStringLiteral("BDE : 「%1」はデータベースとして開けません。").arg(garbage.fileName());
    } else {
        path = QStringLiteral("postgresql://zq@127.0.0.1:1/master"); // nothing listens there
        expected = QStringLiteral("BDE : データベースに接続できません。");
    }
    QString message;
    EXPECT_EQ(RunSilent(ParseCommandLine({"-alias", kAlias, "-path", path}), engine, message), 1);
    EXPECT_TRUE(message.startsWith(expected)) << message.toStdString();
    EXPECT_EQ(Stored(kAlias), TRegistration{});
    if (GetParam() == DbBackend::SQLite) {
        QFile garbage(dir.filePath(QStringLiteral("ZQ.db")));
        ASSERT_TRUE(garbage.open(QIODevice::ReadOnly));
        EXPECT_EQ(garbage.readAll(), QByteArray(4096, 'x')); // left as it was
    }
}

INSTANTIATE_TEST_SUITE_P(Db, BdeSetupSilent, testing::ValuesIn(DbBackends()), DbBackendName);

// A server login with a password: the tool saves it only when the server takes it, and a new user
// of the computer, who has no password of it, is asked once and then logs in by himself.
TEST(BdeSetupServerLogin, ASecondRoleLogsInAsANewUserWould)
{
    if (Env("ZQ_TEST_PG_HOST").isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    StartClean(kAlias);
    const auto clean = qScopeGuard([] { StartClean(kAlias); });
    TServerRole role(QStringLiteral("zqpw_%1").arg(QCoreApplication::applicationPid()),
                     QStringLiteral("秘密:pa\\ss"));
    ASSERT_TRUE(role.RequirePassword()) << "the server does not ask the role for its password";

    TAliasInput in;
    in.Alias = kAlias;
    in.Type = kDriverPostgreSQL;
    in.Server = Env("ZQ_TEST_PG_HOST");
    in.Port = Env("ZQ_TEST_PG_PORT");
    in.Database = Env("ZQ_TEST_PG_DB");
    in.User = role.Name();
    in.Password = QStringLiteral("wrong");
    try {
        SetupAlias(in);
        ADD_FAILURE() << "a wrong password was saved";
    } catch (const ESetupInput &e) {
        EXPECT_EQ(e.Field(), TInputField::Password);
    }
    EXPECT_EQ(Stored(kAlias), TRegistration{});
    in.Password = role.Password();
    SetupAlias(in);

    // Another user of the computer: a home of his own, the machine-wide registration.
    TNewUserHome home;
    QStringList asked;
    bool waiting = false;
    const auto login = [&](QStringList answers) {
        const TPasswordPrompt previous = SetPasswordPrompt(
            [&](const QString &alias, const QString &user, bool again) -> std::optional<QString> {
                asked << QStringLiteral("%1 %2 %3").arg(alias, user).arg(again);
                EXPECT_FALSE(waiting) << "asked behind the wait window";
                if (answers.isEmpty())
                    return std::nullopt;
                return answers.takeFirst();
            });
        const auto restore = qScopeGuard([&] { SetPasswordPrompt(previous); });
        TDbZQ db;
        db.FreeSpaceMB = nullptr;
        db.WaitWindow = [&](const QString &caption) { waiting = !caption.isEmpty(); };
        db.WaitWindow(QStringLiteral("ログイン")); // as the login shows it
        EXPECT_TRUE(db.ReadRegistration());
        db.Connect();
        return db.Connected();
    };
    EXPECT_FALSE(login({})) << "cancelled";
    EXPECT_EQ(asked,
              QStringList{kAlias + QStringLiteral(" ") + role.Name() + QStringLiteral(" 0")});
    asked.clear();
    EXPECT_TRUE(login({QStringLiteral("typo"), role.Password()}));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.value(1).endsWith(QStringLiteral(" 1")));
    const QFileInfo kept(home.Path() + QStringLiteral("/.pgpass"));
    ASSERT_TRUE(kept.isFile());
    EXPECT_EQ(kept.permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
    // The next start asks nothing.
    asked.clear();
    EXPECT_TRUE(login({}));
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
