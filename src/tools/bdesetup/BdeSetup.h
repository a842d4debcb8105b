#pragma once
// The database set-up tool: makes sure the database engine (the SQL drivers of the embedded
// and the server database) is installed, opens its configuration, and writes the database
// alias together with the machine-wide registration that the main program reads at login.
// Runs as a small form, or silently from its command line.
#include "database/DbAlias.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>

namespace zq::bdesetup {

// "-bde" (install the engine), "-alias" <name>, "-path" <folder>; switches compared in lower
// case, other arguments ignored.
struct TCommandLine
{
    bool Install = false;
    QString Alias;
    QString Path;
    // A switch given without its value (at the end, or before another switch).
    QString MissingValue;
    // Silent when installing, or when both alias and folder are given (blanks trimmed).
    bool Silent() const;
};
TCommandLine ParseCommandLine(const QStringList &arguments);

// The help text of the program.
QString UsageText();

// The half-width and full-width blanks at both ends removed.
QString TrimBlanks(const QString &text);

// The database engine as the tool sees it.
class IDbEngine
{
public:
    virtual ~IDbEngine() = default;
    // Whether the engine answers: both SQL drivers load.
    virtual bool Answers() = 0;
    // Installs what is missing and waits until the installer ends; raises EZQError when it
    // cannot be started or installed nothing.
    virtual void Install() = 0;
    // Opens the engine's configuration (the file of the machine-wide aliases).
    virtual void StartAdmin() = 0;
};

// The Qt SQL drivers, installed from the system's packages by the package installer (started
// by its full path, through pkexec unless the tool runs as the administrator).
class TQtSqlEngine : public IDbEngine
{
public:
    bool Answers() override;
    void Install() override;
    void StartAdmin() override;

private:
    // Drivers installed in this run load only in a new process; their files count then.
    bool m_installed = false;
};

// Installs the engine when it does not answer; true when it installed it.
bool InstallBDE(IDbEngine &engine);

// What the alias action is given: the alias, where the database is, the user and password.
struct TAliasInput
{
    QString Alias;
    QString Type = kDriverSQLite; // kDriverSQLite or kDriverPostgreSQL
    QString Folder;               // SQLite: the folder of the database file
    QString Server;               // PostgreSQL
    QString Port;                 // PostgreSQL; empty for the driver's default
    QString Database;             // PostgreSQL
    QString User;
    QString Password;
};

// The input field that an input error belongs to.
enum class TInputField { Alias, Folder, Server, Port, Database, Password };

// An input error of the alias action, with the field to focus.
class ESetupInput : public EZQError
{
public:
    ESetupInput(TInputField field, const QString &message)
        : EZQError(message)
        , m_field(field)
    {
    }
    TInputField Field() const { return m_field; }

private:
    TInputField m_field;
};

// The alias input of the command line: "-path" names a folder, or the server database as
// "postgresql://[user@]host[:port]/database" (a password there is refused: command lines are
// visible to every user of the computer).
TAliasInput InputFromCommandLine(const QString &alias, const QString &path);

// Checks the input (each text trimmed of blanks) and returns the alias it describes; raises
// ESetupInput for the first field in error.
TDbAlias CheckAliasInput(const TAliasInput &input);

// Changes or adds the machine-wide alias: an alias of the same kind keeps everything but
// where its database is; any other is written anew.
void SetBDEAlias(const TDbAlias &alias);

// Writes the machine-wide registration (alias and user) and the user's owner-only password file.
void WriteDatabaseKey(const QString &alias, const QString &user, const QString &password);

// Logs in to the alias's database as the main program will, without creating anything: an
// SQLite file that is there must open as a database (a folder without one must be writable), a
// server must accept the user. Raises ESetupInput with the reason.
void CheckConnection(const TDbAlias &alias, const QString &user, const QString &password);

// The alias action: checks the input and the connection, then sets the alias and writes the
// registration; nothing is written when a check fails.
void SetupAlias(const TAliasInput &input);

// The silent run: installs when asked, then sets up the alias when one was named (a folder that
// does not exist is named in the message). 0 on success; 1 with the reason in Message on failure.
int RunSilent(const TCommandLine &commandLine, IDbEngine &engine, QString &message);

// The actions of the form and which of its controls are enabled.
enum class TSetupAction { Install, Admin, Alias };
struct TControlStates
{
    bool Install = false; // the installation choice, the execute and close buttons
    bool Admin = false;
    bool Alias = false;
    bool AliasFields = false;
    TSetupAction Chosen = TSetupAction::Admin;
};
// The installation choice and the buttons follow Enable; the administrator and alias choices
// need an answering engine, and without it the installation is chosen; the alias fields need
// Enable and the alias choice.
TControlStates EnableRule(bool enable, bool engineAnswers, TSetupAction chosen);

// The texts of the tool's messages.
inline constexpr char16_t kMsgAliasSet[] = u"BDEエリアスを設定しました";
inline constexpr char16_t kMsgInstalled[] = u"BDEをインストールしました";
inline constexpr char16_t kMsgAlreadyInstalled[] = u"BDEはインストール済みです";

} // namespace zq::bdesetup
