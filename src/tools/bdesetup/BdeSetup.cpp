/*
 * Sets up database access: it checks and installs the Qt SQL drivers and stores an alias with its
 * user registration. On the silent route, RunSilent takes the result of ParseCommandLine, and
 * InputFromCommandLine turns the path into a folder or into server fields. SetupAlias then keeps a
 * fixed order: CheckAliasInput validates, CheckConnection tries the database, and only after that
 * are the alias and the registration written. Input errors are thrown as ESetupInput with the
 * field concerned. RunSilent turns an EZQError into a message and the result 1.
 */
#include "tools/bdesetup/BdeSetup.h"

#include "database/DbZQ.h"
#include "database/PgPassword.h"
#include "database/SqlDialect.h"
#include "foundation/LibText.h"
#include "foundation/SystemServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <unistd.h>

namespace zq::bdesetup {

namespace {

// The engine's parts: a driver and the system package that brings it.
struct TDriverPackage
{
    // The name Qt knows the driver by.
    const char *Driver;
    // The file looked for in the sqldrivers folder of Qt's plugin directory.
    const char *Plugin;
    // The name given to apt-get when the driver is missing.
    const char *Package;
};
// Both drivers are required for Answers to return true, whichever type of database an alias names.
constexpr TDriverPackage kDrivers[] = {
    {"QSQLITE", "libqsqlite.so", "libqt6sql6-sqlite"},
    {"QPSQL", "libqsqlpsql.so", "libqt6sql6-psql"},
};

// Full paths, so the search path plays no part in which program is started.
const QString kAptGet = QStringLiteral("/usr/bin/apt-get");
const QString kPkexec = QStringLiteral("/usr/bin/pkexec");

// Looks for the file on disk without loading it, so it also notices a plugin that was installed
// while the program runs.
bool PluginPresent(const TDriverPackage &d)
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/sqldrivers/") + QString::fromLatin1(d.Plugin));
}

// Puts the label into the common message and throws. It does not return, so the code after a call
// can rely on the value that was checked.
[[noreturn]] void Refuse(TInputField field, const char16_t *what)
{
    throw ESetupInput(field,
                      QStringLiteral("BDE : %1を設定してください。").arg(QString::fromUtf16(what)));
}

} // namespace

// ---------------------------------------------------------------- command line

bool TCommandLine::Silent() const
{
    // With -bde alone this is true, and so it is with a non-blank alias and path together; an
    // alias without a path gives false.
    return Install || (!TrimBlanks(Alias).isEmpty() && !TrimBlanks(Path).isEmpty());
}

// Switches match in any letter case, while values keep theirs. Other words are skipped, and a
// repeated switch replaces its earlier value. In "-alias main -path /d" the word main is consumed
// together with its switch, so the loop goes on at -path.
TCommandLine ParseCommandLine(const QStringList &arguments)
{
    const QStringList switches{QStringLiteral("-bde"), QStringLiteral("-alias"),
                               QStringLiteral("-path")};
    TCommandLine c;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString sw = arguments.at(i).toLower();
        if (sw == switches[0]) {
            c.Install = true;
            continue;
        }
        if (sw != switches[1] && sw != switches[2])
            continue;
        // A following switch is no value: "-alias -path /d" names no alias "-path".
        if (i + 1 >= arguments.size() || switches.contains(arguments.at(i + 1).toLower())) {
            // Recorded and not thrown; a second switch without a value replaces the first one
            // here.
            c.MissingValue = arguments.at(i);
            continue;
        }
        (sw == switches[1] ? c.Alias : c.Path) = arguments.at(++i);
    }
    return c;
}

QString UsageText()
{
    return QStringLiteral(
        "使い方: zqbdesetup [-bde] [-alias <エリアス> -path <フォルダ>]\n"
        "\n"
        "スイッチがなければ設定画面を開きます。-bde を付けるか、エリアスとフォルダを両方\n"
        "指定すると画面を出さずに実行します。\n"
        "  -bde     データベースのドライバ (SQLite, PostgreSQL) がなければインストールします\n"
        "  -alias   データベースの別名。別名と登録情報をコンピュータ全体の設定に書き込みます\n"
        "  -path    SQLiteデータベース (ZQ.db) のフォルダ、またはサーバのデータベース\n"
        "           postgresql://<ユーザ>@<サーバ>[:<ポート>]/<データベース>\n"
        "保存する前にデータベースへ接続できることを確かめます。\n"
        "パスワードはコマンドラインでは受け付けません。設定画面で入力すると、本人だけが\n"
        "読めるファイルに保存します (PostgreSQL は ~/.pgpass も使えます)。ほかのユーザは\n"
        "プログラムの初回のログインでパスワードを入力し、それぞれの ~/.pgpass に保存します。\n"
        "終了コード: 0 成功、1 失敗 (理由は標準エラー出力)、2 スイッチの値がない\n");
}

QString TrimBlanks(const QString &text)
{
    return TrimChars(text, kBlanks);
}

// ---------------------------------------------------------------- engine

bool TQtSqlEngine::Answers()
{
    // A driver Qt does not list still counts once Install has succeeded and its plugin file
    // exists.
    for (const TDriverPackage &d : kDrivers)
        if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(d.Driver)) &&
            !(m_installed && PluginPresent(d)))
            return false;
    return true;
}

void TQtSqlEngine::Install()
{
    // InstallBDE calls this after Answers has returned false, so at least one driver is missing
    // and the list is not empty.
    QStringList packages;
    for (const TDriverPackage &d : kDrivers)
        if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(d.Driver)))
            packages << QString::fromLatin1(d.Package);
    QString program = kAptGet;
    QStringList arguments =
        QStringList{QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-q")} +
        packages;
    // The administrator's rights are asked for by the system's own prompt.
    if (::geteuid() != 0) {
        // For an ordinary user who lacks the PostgreSQL driver the command becomes:
        // /usr/bin/pkexec /usr/bin/apt-get install -y -q libqt6sql6-psql.
        arguments.prepend(program);
        program = kPkexec;
    }
    // This checks the program that is started directly, which is pkexec and not apt-get for an
    // ordinary user.
    if (!QFileInfo(program).isExecutable())
        throw EZQError(QStringLiteral("BDEのインストーラがありません。[%1]").arg(program));
    if (RunAndWait(program, arguments, true) <= 32)
        throw EZQError(QStringLiteral("BDEのインストーラを起動できません。[%1]").arg(program));
    // A result above 32 is not taken as proof of success: each driver must be listed by Qt or have
    // its plugin file in place.
    for (const TDriverPackage &d : kDrivers)
        if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(d.Driver)) && !PluginPresent(d))
            throw EZQError(QStringLiteral("BDEをインストールできませんでした。[%1]")
                               .arg(QString::fromLatin1(d.Package)));
    // Set only after every driver has passed the check, because Answers relies on it to accept a
    // plugin file alone.
    m_installed = true;
}

void TQtSqlEngine::StartAdmin()
{
    const QString file = DbAliasFile(true);
    if (!QFileInfo(file).isFile())
        throw EZQError(QStringLiteral("BDEの設定ファイルがありません。[%1]").arg(file));
    if (!OpenDocument(file))
        throw EZQError(QStringLiteral("BDE Administrator を起動できません。[%1]").arg(file));
}

// Returns true only when an installation was carried out; an engine that already answers is left
// alone.
bool InstallBDE(IDbEngine &engine)
{
    if (engine.Answers())
        return false;
    engine.Install();
    return true;
}

// ---------------------------------------------------------------- alias and registration

TAliasInput InputFromCommandLine(const QString &alias, const QString &path)
{
    TAliasInput in;
    in.Alias = alias;
    const QString location = TrimBlanks(path);
    // Whatever does not parse as a valid URL with one of the two schemes below is taken as a
    // folder.
    const QUrl url(location, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() ||
        (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        in.Folder = location;
        return in;
    }
    if (!url.password().isEmpty())
        throw ESetupInput(TInputField::Password,
                          QStringLiteral("BDE : パスワードはコマンドラインでは指定できません。"));
    in.Type = kDriverPostgreSQL;
    in.Server = url.host();
    // The port is -1 when the URL names none; the empty text then becomes 0 in CheckAliasInput.
    in.Port = url.port() < 0 ? QString() : QString::number(url.port());
    // The path begins with a slash, so "/zq" gives the database name "zq".
    in.Database = url.path().mid(1);
    in.User = url.userName();
    return in;
}

// Returns a trimmed alias or throws at the first field that fails. SQLite needs an existing
// folder; PostgreSQL needs a server and a database, with the port optional. User and password are
// not looked at here.
TDbAlias CheckAliasInput(const TAliasInput &input)
{
    TDbAlias a;
    a.Name = TrimBlanks(input.Alias);
    if (a.Name.isEmpty())
        Refuse(TInputField::Alias, u"エリアス");
    // The name becomes a section of the settings file.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!plain.match(a.Name).hasMatch())
        throw ESetupInput(TInputField::Alias,
                          QStringLiteral("BDE : エリアスには半角英数字と _ . - だけが使えます。"));
    a.Type = input.Type;
    if (a.IsSQLite()) {
        const QString folder = TrimBlanks(input.Folder);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            Refuse(TInputField::Folder, u"フォルダ");
        // An absolute path does not depend on the working directory of the program that reads it
        // later. From /srv, "data/../zq" becomes "/srv/zq".
        a.Path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        return a;
    }
    if (!a.IsPostgreSQL())
        throw EZQError(
            QStringLiteral("BDE : データベースの種類が正しくありません。[%1]").arg(a.Type));
    a.Server = TrimBlanks(input.Server);
    if (a.Server.isEmpty())
        Refuse(TInputField::Server, u"サーバ");
    const QString port = TrimBlanks(input.Port);
    bool ok = true;
    // toInt gives 0 for text that is no number, the same value an empty port gets, so ok has to
    // tell them apart. 5433 passes, while 65536 and "abc" are refused.
    a.Port = port.isEmpty() ? 0 : port.toInt(&ok);
    if (!ok || a.Port < 0 || a.Port > 65535)
        Refuse(TInputField::Port, u"ポート");
    a.Database = TrimBlanks(input.Database);
    if (a.Database.isEmpty())
        Refuse(TInputField::Database, u"データベース");
    return a;
}

// When an alias of this name and type is already stored, only its location fields are replaced and
// its other settings are kept. With another type, or no stored entry, the new alias is written as
// it is.
void SetBDEAlias(const TDbAlias &alias)
{
    TDbAlias stored;
    if (ReadStoredDbAlias(alias.Name, true, stored) &&
        stored.Type.compare(alias.Type, Qt::CaseInsensitive) == 0) {
        if (alias.IsSQLite()) {
            stored.Path = alias.Path;
        } else {
            stored.Server = alias.Server;
            stored.Port = alias.Port;
            stored.Database = alias.Database;
        }
        WriteDbAlias(stored, true);
        return;
    }
    WriteDbAlias(alias, true);
}

void WriteDatabaseKey(const QString &alias, const QString &user, const QString &password)
{
    TDbZQ::WriteRegistration(alias, user, password);
}

namespace {

// An existing SQLite file is opened read-only, so that a check creates no database.
void CheckSQLiteFile(const TDbAlias &alias)
{
    const QString file = alias.SQLiteFile();
    const QFileInfo info(file);
    // A missing file is accepted when its folder can be written to; nothing is created here.
    if (!info.exists()) {
        if (!QFileInfo(info.absolutePath()).isWritable())
            throw ESetupInput(
                TInputField::Folder,
                QStringLiteral("BDE : フォルダ「%1」に書き込めません。").arg(info.absolutePath()));
        return;
    }
    const QString connection = QStringLiteral("zqbdesetup-check");
    QString error;
    {
        // The block ends the lives of db and query before removeDatabase is called, because Qt
        // requires that nothing still uses the connection by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // SQLite does not read the contents when it opens a file, so a file that is no
            // database shows itself only at the first query.
            if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        throw ESetupInput(
            TInputField::Folder,
            QStringLiteral("BDE : 「%1」はデータベースとして開けません。\n[%2]").arg(file, error));
}

void CheckServerLogin(const TDbAlias &alias, const QString &user, const QString &password)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::Create(alias);
    const QString connection = QStringLiteral("zqbdesetup-check");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->QtDriver(), connection);
        dialect->Configure(db, alias, user, password);
        if (!db.open())
            error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (error.isEmpty())
        return;
    // PgWantsPassword decides which field the error points to: the password, or else the server
    // together with the driver's own text.
    if (PgWantsPassword(alias, user))
        throw ESetupInput(
            TInputField::Password,
            QStringLiteral(
                "BDE : ユーザ「%1」でログインできません。\nパスワードを確かめてください。")
                .arg(user));
    throw ESetupInput(TInputField::Server,
                      QStringLiteral("BDE : データベースに接続できません。サーバ、ポート、"
                                     "データベース、ユーザを確かめてください。\n[%1]")
                          .arg(error.trimmed()));
}

} // namespace

void CheckConnection(const TDbAlias &alias, const QString &user, const QString &password)
{
    if (alias.IsSQLite())
        CheckSQLiteFile(alias);
    else
        CheckServerLogin(alias, user, password);
}

// The order matters: if a check throws, neither the alias nor the registration has been written.
// Blanks around the user and password are cut off first, so the login that was tried is the one
// that is passed on for storing.
void SetupAlias(const TAliasInput &input)
{
    const TDbAlias alias = CheckAliasInput(input);
    const QString user = TrimBlanks(input.User);
    const QString password = TrimBlanks(input.Password);
    CheckConnection(alias, user, password);
    SetBDEAlias(alias);
    WriteDatabaseKey(alias.Name, user, password);
}

namespace {

// A folder named on the command line that is not there is named in the message.
const TAliasInput &CheckedFolder(const TAliasInput &input)
{
    // An empty folder passes, because server input has none and CheckAliasInput refuses it for
    // SQLite. The argument itself is returned, so the result is valid only as long as the input
    // lives; the temporary in RunSilent lasts until SetupAlias returns.
    const QFileInfo folder(input.Folder);
    if (input.Folder.isEmpty() || folder.isDir())
        return input;
    throw ESetupInput(
        TInputField::Folder,
        folder.exists() ? QStringLiteral("BDE : 「%1」はフォルダではありません。").arg(input.Folder)
                        : QStringLiteral("BDE : フォルダ「%1」がありません。").arg(input.Folder));
}

} // namespace

int RunSilent(const TCommandLine &commandLine, IDbEngine &engine, QString &message)
{
    try {
        // The installation comes first, because the connection check that follows needs the
        // drivers.
        if (commandLine.Install)
            InstallBDE(engine);
        if (!commandLine.Alias.isEmpty())
            SetupAlias(CheckedFolder(InputFromCommandLine(commandLine.Alias, commandLine.Path)));
        return 0;
    } catch (const EZQError &e) {
        // The message is set only on this path; on success the caller's text stays unchanged.
        message = e.Message();
        return 1;
    }
}

// ---------------------------------------------------------------- enabling rule

TControlStates EnableRule(bool enable, bool engineAnswers, TSetupAction chosen)
{
    TControlStates s;
    s.Install = enable;
    // These two follow the engine alone, so they stay available even while enable is false.
    s.Admin = s.Alias = engineAnswers;
    // Without a working engine the choice falls back to Install: if Alias was chosen and
    // engineAnswers is false, Chosen becomes Install and AliasFields is false.
    s.Chosen = s.Admin ? chosen : TSetupAction::Install;
    s.AliasFields = enable && s.Alias && s.Chosen == TSetupAction::Alias;
    return s;
}

} // namespace zq::bdesetup
