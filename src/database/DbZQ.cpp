/*
 * Runs the database side of a work session: reads the registration, connects, checks the version,
 * and keeps one user's open design as a set of work tables named by a work number. Login leads
 * through ConnectForLogin, CheckDatabaseVersion and PrepareUser. OpenDesignTree then fills the
 * tree, StoreWork copies the work back to the stored tables, and EndSession or CloseDesign ends
 * the use of it. The methods share the resident Tbl objects, UserId, Modified and the user's
 * record in TblCTD, which ties the user to the work. ForEachDesignTable gives the steps that
 * handle a whole work their table pairs and order.
 */
#include "database/DbZQ.h"
#include "database/PgPassword.h"

#include "database/DbAlias.h"
#include "database/DbTblTool.h"
#include "database/LockZQD.h"
#include "database/MasterCaches.h"
#include "database/ObjectTables.h"
#include "database/SampleDesign.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/RecentFiles.h"
#include "foundation/Registry.h"
#include "foundation/SaveFile.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/SystemServices.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cmath>
#include <optional>
#include <utility>

namespace zq {

namespace {

// The thirteen tables of a work as (work class, stored class), in their fixed order.
template <class F> void ForEachDesignTable(F &&f)
{
    // The pair goes over as template arguments and no table object is made here, so callers pass a
    // lambda of the form []<class W, class D>() and build or fetch the tables themselves. An
    // exception from one call ends the walk, leaving the later tables untouched.
    f.template operator()<TTblATW, TTblATD>();
    f.template operator()<TTblTRW, TTblTRD>();
    f.template operator()<TTblSLW, TTblSLD>();
    f.template operator()<TTblCLW, TTblCLD>();
    f.template operator()<TTblTLW, TTblTLD>();
    f.template operator()<TTblFGW, TTblFGD>();
    f.template operator()<TTblAHW, TTblAHD>();
    f.template operator()<TTblEXW, TTblEXF>();
    f.template operator()<TTblULW, TTblULD>();
    f.template operator()<TTblFCW, TTblFCD>();
    f.template operator()<TTblLIW, TTblLID>();
    f.template operator()<TTblKRW, TTblKRD>();
    f.template operator()<TTblYLW, TTblYLD>();
}

QString CorruptWork(const QString &table)
{
    return QStringLiteral("作業用ファイルが壊れています。[%1]").arg(table);
}

void ShowFailure(const std::exception &e)
{
    // EZQError carries its text as a QString; what() of other exceptions is taken as text in the
    // local 8-bit encoding.
    const auto *z = dynamic_cast<const EZQError *>(&e);
    ShowError(z ? z->Message() : QString::fromLocal8Bit(e.what()));
}

// Node under the document root that LoadEnvBlock and SaveEnvBlock use for the options; the sheet
// names have their own node beside it.
const QString kEnvBlock = QStringLiteral("%blenv");
// Fields of the work's attribute record.
constexpr int kAtwKojiName = 2;
constexpr int kAtwGyomuKubn = 10;
constexpr int kAtwKojiHachu = 20;
constexpr int kAtwKojiUpCount = 42;
const QString kNameBlock = QStringLiteral("%bltpna");

} // namespace

// The free-space lookup is held as a replaceable function. CheckDiskSpace treats an empty one like
// an unknown amount of space.
TDbZQ::TDbZQ()
    : FreeSpaceMB(DiskFreeMB)
{
}

const IFormulaServices &TDbZQ::Formula() const
{
    return RequireFormulaServices(FormulaServices.get());
}

// The tables and the query were built with this database as their owner, so they must go while the
// TMyDb part still exists; the base destructor runs after this body.
TDbZQ::~TDbZQ()
{
    FreeTables();
    Query.reset();
}

// The base session is set up first because the query and every resident table are constructed on
// it.
void TDbZQ::SetupSession()
{
    TMyDb::SetupSession();
    Query = std::make_unique<TMyQry>(this);
    CreateTables();
}

// The resident table objects, in their fixed order.
// clang-format off
#define ZQ_RESIDENT_TABLES(X) \
    X(ADM) X(ZAM) X(ZRM) X(TAM) X(FGM) X(GYM) X(USM) X(TKM) X(TNK) X(PAM) \
    X(MAS) X(LIM) X(MBB) X(SKM) X(UKM) X(ATM) X(ARM) X(SCM) X(SEM) X(CTD) \
    X(ATD) X(TRD) X(SLD) X(CLD) X(TLD) X(FGD) X(AHD) X(EXF) X(ULD) X(FCD) \
    X(LID) X(KRD) X(ATW) X(TRW) X(SLW) X(CLW) X(TLW) X(FGW) X(AHW) X(EXW) \
    X(ULW) X(FCW) X(LIW) X(KRW) X(ZAM2) X(ZRM2) X(TAM2) X(FGM2) X(USM2) X(TNK2) \
    X(MBB2) X(CTD2) X(ATD2) X(TRD2) X(SLD2) X(CLD2) X(TLD2) X(FGD2) X(AHD2) X(EXF2) \
    X(ULD2) X(FCD2) X(LID2) X(KRD2) X(ATW2) X(TRW2) X(SLW2) X(CLW2) X(TLW2) X(FGW2) \
    X(AHW2) X(EXW2) X(ULW2) X(FCW2) X(LIW2) X(KRW2) X(ATW3) X(TRW3) X(SLW3)
// clang-format on

void TDbZQ::CreateTables()
{
// The class comes from the member's own unique_ptr type. decltype does not evaluate *Tbl, so the
// pointer may still be null here. A new resident table therefore needs its member and one X entry
// in the list, which serves both creating and freeing.
#define ZQ_CREATE(N) Tbl##N = std::make_unique<std::remove_reference_t<decltype(*Tbl##N)>>(this);
    ZQ_RESIDENT_TABLES(ZQ_CREATE)
#undef ZQ_CREATE
}

void TDbZQ::FreeTables()
{
#define ZQ_FREE(N) Tbl##N.reset();
    ZQ_RESIDENT_TABLES(ZQ_FREE)
#undef ZQ_FREE
}

// ---------------------------------------------------------------- option lists

namespace {

// Builds the list from literals: identifiers are plain Latin-1, captions are UTF-16. The callers
// keep the result in a static because the options are added by address and TreeCaption later reads
// the caption through that descriptor.
std::vector<TOptionDescriptor>
Descriptors(std::initializer_list<std::pair<const char *, const char16_t *>> rows)
{
    std::vector<TOptionDescriptor> list;
    for (const auto &[ident, caption] : rows)
        list.push_back({QString::fromLatin1(ident), QString::fromUtf16(caption), true});
    return list;
}

// "G,<code>,<order>"; the railway category (code 13) only in the track-work edition.
const std::vector<TOptionDescriptor> &CategoryDescriptors()
{
    // The third number sets the place on screen, not the row here: code 61 with order 40 is
    // written last but sorts before code 7 with order 50.
    static const std::vector<TOptionDescriptor> list = Descriptors({
        {"G,1,10", u"一般土木"},
        {"G,2,20", u"電気通信"},
        {"G,3,30", u"機械設備"},
        {"G,5,130", u"ダム"},
        {"G,6,70", u"公園"},
        {"G,7,50", u"下水道"},
        {"G,9,60", u"上水道"},
        {"G,11,90", u"港湾"},
        {"G,12,100", u"漁港"},
        {"G,13,140", u"鉄道"},
        {"G,31,110", u"土地改良"},
        {"G,32,120", u"集落排水"},
        {"G,41,80", u"土木・造園"},
        {"G,61,40", u"電気施設点検"},
    });
    return list;
}
constexpr int kRailwayCategory = 13;

// "<kind>,<system class>,<municipality>": M the national masters, R the others.
const std::vector<TOptionDescriptor> &MasterDescriptors()
{
    static const std::vector<TOptionDescriptor> list = Descriptors({
        {"R,101,00020", u"国土交通省(積上型積算方式)"},
        {"R,101,00021", u"国土交通省(ユニットプライス型積算方式)"},
        {"M,1,99999", u"国土交通省"},
        {"M,2,99999", u"ＵＲ都市機構"},
        {"M,3,99999", u"農林省"},
        {"M,4,99999", u"道路公団"},
        {"R,101,99999", u"ゾルベ"},
        {"R,101,01100", u"オルネ市"},
        {"R,101,12100", u"ツバロ市"},
        {"R,201,02000", u"シノベ県"},
        {"R,201,07000", u"ルサキ県"},
        {"R,201,27000", u"ヴェスラ府"},
        {"R,201,43000", u"ヤマリ県"},
        {"R,201,47000", u"ヌベラ県"},
        {"R,202,07000", u"ルサキ県(施工パッケージ型積算方式)"},
    });
    return list;
}

} // namespace

// Clears both lists first, so it can be called again, for instance after TrackWorkMode changes.
// Categories are sorted by their order number; masters keep the order of their table.
void TDbZQ::BuildOptionLists()
{
    GyomuOptions.Clear();
    for (const TOptionDescriptor &d : CategoryDescriptors()) {
        // The entry is added before it is tested because the code is read from the option that Add
        // makes out of the identifier, as 13 from "G,13,140". Outside the track-work edition it is
        // taken out again by the index Add returned.
        const int at = GyomuOptions.Add(&d);
        if (GyomuOptions[at]->Code == kRailwayCategory && !TrackWorkMode)
            GyomuOptions.Delete(at);
    }
    GyomuOptions.SortByOrder();
    MasterOptions.Clear();
    for (const TOptionDescriptor &d : MasterDescriptors())
        MasterOptions.Add(&d);
}

// ---------------------------------------------------------------- registration and login

QString TDbZQ::RegistrationKey()
{
    return GetRegistryKey() + QStringLiteral("\\Database");
}

// The first part of the registry key is dropped and the rest becomes a folder path under the
// user's configuration directory: a key A\B\C gives B/C/database.pass.
QString TDbZQ::PasswordFile()
{
    // Beside the user's settings of the registry key ("VorelSystem/<key>/database.pass").
    const QString key = GetRegistryKey().section(QLatin1Char('\\'), 1).replace(u'\\', u'/');
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(key + QStringLiteral("/database.pass"));
}

// Writes through QSaveFile, so an existing password file stays as it was until the commit
// succeeds. Failing to create or to commit the file throws.
void TDbZQ::SavePassword(const QString &password)
{
    const QString name = PasswordFile();
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EZQError(QStringLiteral("ファイル %1 を作成できません。").arg(name));
    // Owner-only access is set before the first byte is written. ReadRegistration also ignores a
    // file that group or others may read or write, so without this the password would not be found
    // again.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(password.toUtf8());
    if (!CommitSaveFile(file))
        throw EZQError(QStringLiteral("ファイル %1 を保存できません。").arg(name));
}

// Stores alias and user for the whole machine but the password for the current user. If the
// registry key cannot be opened, the exception comes before the password file is touched.
void TDbZQ::WriteRegistration(const QString &alias, const QString &user, const QString &password)
{
    {
        TRegistry reg(RegRoot::LocalMachine);
        if (!reg.OpenKey(RegistrationKey(), true))
            throw EZQError(QStringLiteral("登録情報を書き込めません。[%1]").arg(RegistrationKey()));
        reg.WriteString(QStringLiteral("Alias"), alias);
        reg.WriteString(QStringLiteral("User"), ScrambleText(user));
        // The registry value is blanked, so a password from an older set-up does not stay there;
        // the real one goes to the file below.
        reg.WriteString(QStringLiteral("Pass"), QString());
        reg.CloseKey();
    }
    SavePassword(password);
}

// Gathers alias, user and password from several places, the first source of each value winning.
// The bits 1, 2 and 4 in found record what has been seen. With the password file present (4), an
// alias in the user's key (5) and the user name in the machine's key (7), the result is true; any
// lower sum means an incomplete registration.
bool TDbZQ::ReadRegistration()
{
    Alias.clear();
    SchemaOwner.clear();
    UserName.clear();
    Password.clear();
    int found = 0;
    // The owner-only password file comes first; scrambled values are read for older set-ups.
    {
        QFile file(PasswordFile());
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // A file open to group or others counts as absent, and the registry's password is used in
        // its place.
        if (file.exists() && !(file.permissions() & others) && file.open(QIODevice::ReadOnly)) {
            Password = QString::fromUtf8(file.readAll());
            found |= 4;
        }
    }
    const auto readScope = [&](RegRoot root) {
        TRegistry reg(root);
        if (!reg.OpenKeyReadOnly(RegistrationKey()))
            return false;
        const std::pair<const char *, int> values[] = {{"Alias", 1}, {"User", 2}, {"Pass", 4}};
        for (const auto &[name, bit] : values) {
            const QString value = QString::fromLatin1(name);
            // A value already found is skipped, which gives the password file precedence over both
            // registry scopes and the user's scope precedence over the machine's. Presence alone
            // sets the bit, even for an empty value.
            if ((found & bit) || !reg.ValueExists(value))
                continue;
            const QString text = reg.ReadString(value);
            if (bit == 1)
                Alias = text;
            else if (bit == 2)
                UserName = DescrambleText(text);
            else
                Password = DescrambleText(text);
            found |= bit;
        }
        return true;
    };
    // Being able to open the user's key is enough to preset "dbo", whether or not it holds values.
    // The loop below replaces it where an Owner value exists.
    if (readScope(RegRoot::CurrentUser))
        SchemaOwner = QStringLiteral("dbo");
    readScope(RegRoot::LocalMachine);
    // A server database keeps its tables in a named schema; "dbo" stands only where none is named.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        TRegistryEx reg(root);
        if (reg.OpenKeyReadOnly(RegistrationKey()) && reg.ValueExists(QStringLiteral("Owner"))) {
            SchemaOwner = reg.ReadString(QStringLiteral("Owner"));
            break;
        }
    }
    // SchemaOwner has no bit: a missing owner does not make the registration incomplete.
    return found == 7;
}

// Connects with the registered data and falls back to asking for a password when a PostgreSQL
// server wants one. It may return without a connection and without an exception when the user
// cancels the question, so callers must test Connected().
void TDbZQ::Connect()
{
    // "dbo" is the default schema of the server the registration was made for; on PostgreSQL
    // the default is the search path's, so that every user sees the same tables.
    QString owner = SchemaOwner;
    TDbAlias alias;
    const bool server = ReadDbAlias(Alias, alias) && alias.IsPostgreSQL();
    if (owner == QLatin1String("dbo") && server)
        owner.clear();
    try {
        TMyDb::Connect(Alias, owner, UserName, Password, false);
    } catch (const EZQError &) {
        // A server that wants a password this user has not given yet asks for it once; it is
        // then kept in the user's own password file.
        if (!server || !PasswordPrompt() || !PgWantsPassword(alias, UserName))
            throw;
        // The question is not asked behind a window that says to wait.
        if (WaitWindow)
            WaitWindow(QString());
        // The flag is false for the first question and true after each refusal, so the prompt can
        // tell the user that the last password was not accepted. The continue below reaches the
        // loop's step and sets it.
        for (bool again = false;; again = true) {
            const std::optional<QString> password = PasswordPrompt()(alias.Name, UserName, again);
            // No value means the user gave up. The original error is dropped here, and Login then
            // ends quietly because Connected() is false.
            if (!password)
                return;
            try {
                TMyDb::Connect(Alias, owner, UserName, *password, false);
            } catch (const EZQError &) {
                // Only a refusal over the password asks again; other errors, such as a lost
                // server, go to the caller.
                if (PgWantsPassword(alias, UserName))
                    continue;
                throw;
            }
            // The password is kept in memory once the connection stands. If it cannot be saved,
            // the session goes on with a warning and the question comes again next time.
            Password = *password;
            try {
                SavePgPassword(alias, UserName, *password);
            } catch (const EZQError &e) {
                ShowWarning(e.Message());
            }
            break;
        }
    }
    // The return value is not used: here the check only informs the user, while CreateWorkTables
    // refuses to go on when it fails.
    if (Connected())
        CheckDiskSpace();
}

void TDbZQ::Disconnect()
{
    Close();
}

// Applies to SQLite databases, whose file lies on a disk this program can measure. Whatever cannot
// be determined (no database name, no alias, another kind of database, unknown free space) counts
// as enough. False is returned below 100 MB only.
bool TDbZQ::CheckDiskSpace()
{
    if (DatabaseName.isEmpty())
        return true;
    TDbAlias alias;
    if (!ReadDbAlias(DatabaseName, alias) || !alias.IsSQLite())
        return true;
    const QString folder = QFileInfo(alias.SQLiteFile()).absolutePath();
    const double free = FreeSpaceMB ? FreeSpaceMB(folder) : -1;
    if (free < 0)
        return true;
    // The fraction is cut off before comparing: 99.9 becomes 99 and is refused, 119.5 becomes 119
    // and gives a warning with the result true, 120 passes without a message.
    const qint64 mb = qint64(std::trunc(free));
    // The file system that holds the folder stands where a drive would.
    QString place = QStorageInfo(folder).rootPath();
    if (place.isEmpty())
        place = folder;
    if (!place.endsWith(QLatin1Char('/')))
        place += QLatin1Char('/');
    if (mb < 100) {
        ShowError(
            QStringLiteral("データベースが格納されているドライブの空き容量が不足しています。\r\n"
                           "このシステムは１００ＭＢ以上の空き容量が必要です。\r\n場所 (%1)")
                .arg(place));
        return false;
    }
    if (mb < 120)
        ShowWarning(QStringLiteral("データベースが格納されているドライブの空き容量が不足しはじめて"
                                   "います。\r\n場所 (%1)")
                        .arg(place));
    return true;
}

namespace {

// A registered database that cannot be reached, in words the user can act on.
class EDatabaseUnreachable : public EZQError
{
public:
    using EZQError::EZQError;
};

const QString kRunSetup = QStringLiteral("セットアップツール（zqbdesetup）で");

// Turns the driver's text into advice, by looking for fixed English phrases. A server that answers
// in another language falls through to the last message, which names the server and the alias.
QString ServerProblem(const TDbAlias &alias, const QString &driverText)
{
    const QString server = QStringLiteral("%1:%2").arg(
        alias.Server.isEmpty() ? QStringLiteral("localhost") : alias.Server,
        alias.Port ? QString::number(alias.Port) : QStringLiteral("5432"));
    // This test must stand before the one for "does not exist": a missing user is reported as role
    // "x" does not exist, which contains both phrases and would otherwise be taken for a missing
    // database.
    if (driverText.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive) ||
        driverText.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        driverText.contains(QLatin1String("role \""), Qt::CaseInsensitive))
        return QStringLiteral("データベースサーバー（%1）にログインできません。\r\n"
                              "ユーザー名とパスワードを%2登録し直してください。")
            .arg(server, kRunSetup);
    if (driverText.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
        return QStringLiteral("データベースサーバー（%1）にデータベース「%2」がありません。\r\n"
                              "%3データベースを作成してください。")
            .arg(server, alias.Database, kRunSetup);
    return QStringLiteral("データベースサーバー（%1）に接続できません。\r\n"
                          "サーバーが起動しているか、ネットワークと別名「%2」の設定を確かめて"
                          "ください。")
        .arg(server, alias.Name);
}

// Whether an SQLite file holds Table, looked at read-only so that nothing is written into a
// file that is no database of this system; nothing when that cannot be told without opening it
// for writing.
std::optional<bool> SQLiteFileHoldsTable(const QString &file, const QString &table)
{
    QFile f(file);
    // An unreadable file gives no answer rather than false, so ConnectForLogin still tries to open
    // it and reports the real error.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The header is 16 bytes with a closing zero byte, hence the explicit length; without it
    // QByteArray would stop at the zero. An empty or shorter file compares unequal and gives
    // false.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return false;
    f.close();
    const QString connection = QStringLiteral("zq_login_check");
    std::optional<bool> holds;
    {
        // The inner block ends the lives of the connection object and the query before
        // removeDatabase, which Qt requires: a connection still in use would be reported and its
        // queries would stop working.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        check.setDatabaseName(file);
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (check.open()) {
            QSqlQuery q(check);
            // The names are compared in upper case on both sides, so the spelling used when the
            // table was created does not matter.
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                     "WHERE type = 'table' AND upper(name) = ?"));
            q.addBindValue(table.toUpper());
            // When opening or the query fails, holds stays without a value and the caller decides.
            if (q.exec() && q.next())
                holds = q.value(0).toInt() > 0;
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return holds;
}

// Opens the registered database for the login without creating anything on the way: a missing
// database file, a database without this system's tables and a server that refuses are each
// reported as what the user can do about them.
void ConnectForLogin(TDbZQ &db)
{
    TDbAlias alias;
    if (!ReadDbAlias(db.Alias, alias))
        throw EDatabaseUnreachable(
            QStringLiteral("データベースの別名「%1」が登録されていません。\r\n%2別名を登録して"
                           "ください。")
                .arg(db.Alias, kRunSetup));
    // The text is prepared here because it serves twice: before connecting, for a file that is
    // absent or holds no ADM table, and after connecting, when the program's tables are not found.
    const QString missing =
        QStringLiteral("データベースの別名「%1」の場所にこのシステムのデータベースがありません。"
                       "\r\n場所 (%2)\r\n%3データベースを作成してください。")
            .arg(db.Alias, alias.IsSQLite() ? alias.SQLiteFile() : alias.Database, kRunSetup);
    // The file is tested first because opening a missing SQLite database for writing would create
    // it. An undecided look at the tables counts as true, leaving the decision to the connection
    // itself.
    if (alias.IsSQLite() &&
        (!QFileInfo(alias.SQLiteFile()).isFile() ||
         !SQLiteFileHoldsTable(alias.SQLiteFile(), TTblADM(&db).TableName()).value_or(true)))
        throw EDatabaseUnreachable(missing);
    try {
        db.Connect();
    } catch (const EDatabaseError &e) {
        LogCurrentError("TDbZQ::Login");
        if (alias.IsPostgreSQL())
            throw EDatabaseUnreachable(ServerProblem(alias, e.Message()));
        throw EDatabaseUnreachable(
            QStringLiteral("データベース（%1）を開けません。\r\n"
                           "ファイルが壊れていないか確かめるか、%2データベースを作成し直して"
                           "ください。")
                .arg(alias.SQLiteFile(), kRunSetup));
    }
    // Connect can return without a connection after a cancelled password, so the tables are looked
    // for only when there is one. The connection is closed before reporting, which keeps Login
    // from leaving a foreign database open.
    if (db.Connected() && !HasProgramTables(db)) {
        db.Disconnect();
        throw EDatabaseUnreachable(missing);
    }
}

} // namespace

// Returns true only when connection, version and user are all in order. Exceptions end here as
// messages; none of the std::exception family reaches the caller.
bool TDbZQ::Login()
{
    LoginUnreachable = false;
    try {
        {
            if (WaitWindow)
                WaitWindow(QStringLiteral("ログイン"));
            // The guard takes the wait window down at the end of this block, and also when an
            // exception leaves it, so the messages of the handlers and of the later steps do not
            // appear behind it.
            const auto hide = qScopeGuard([&] {
                if (WaitWindow)
                    WaitWindow(QString());
            });
            if (ReadRegistration()) {
                // A database chosen by the user replaces the registered alias for this login; user
                // and password stay those of the registration.
                if (!ChosenAlias.isEmpty())
                    Alias = ChosenAlias;
                ConnectForLogin(*this);
            } else {
                ShowError(QStringLiteral("登録情報がありません。"));
            }
        }
        if (!Connected())
            return false;
        if (!CheckDatabaseVersion())
            return false;
        return PrepareUser();
    } catch (const EDatabaseUnreachable &e) {
        LoginUnreachable = true;
        ShowError(e.Message());
        return false;
    } catch (const std::exception &e) {
        ShowFailure(e);
        return false;
    }
}

// Compares the version text in the administration record with the one this program was built for.
// Both texts from the record are kept in GlobalSettings even when the check fails.
bool TDbZQ::CheckDatabaseVersion()
{
    TblADM->Open();
    const auto close = qScopeGuard([&] { TblADM->Close(); });
    TblADM->SelectIndex(0);
    if (!TblADM->FindKey({1})) {
        ShowError(QStringLiteral("管理マスタデータがありません。"));
        return false;
    }
    TblADM->ReadRecord();
    const QString version = TblADM->GetString(1);
    GlobalSettings.DBVersionText = version;
    GlobalSettings.DBVersionDate = TblADM->GetString(2);
    if (version == kDbVersionText)
        return true;
    // The stored version is looked up by its text to learn its number. An update is considered
    // only for a known version with a number below that of the first row, so a newer or unknown
    // database goes straight to the message.
    TDBVerList found{0, version, QString(), QString()};
    if (FindDBVersion(found) && found.Number < DBVerList()[0].Number &&
        CheckDatabaseUpdate(*this, false))
        return true;
    ShowError(
        QStringLiteral("このシステムで使用可能なデータベースのバージョンではありません。\r\n"
                       "データベースを%1に変更されるか、%2に対応するプログラムに変更してください。")
            .arg(kDbVersionText, version));
    return false;
}

// One matching field out of number, version text and export header is enough, and the first such
// row of the list wins. The row then overwrites the whole argument; without a match the argument
// stays unchanged. Texts are compared trimmed and without regard to case.
bool TDbZQ::FindDBVersion(TDBVerList &version)
{
    const auto same = [](const QString &a, const QString &b) {
        return a.trimmed().toUpper() == b.trimmed().toUpper();
    };
    for (const TDBVerList &row : DBVerList()) {
        if (row.Number == version.Number || same(row.Version, version.Version) ||
            same(row.ExportHeader, version.ExportHeader)) {
            version = row;
            return true;
        }
    }
    return false;
}

bool CheckDatabaseUpdate(TDbZQ &controller, bool silent)
{
    // There are no update steps for any older version: the database is left as it is.
    (void)controller;
    (void)silent;
    return false;
}

// Forms the key under which the user's work is found again, for example user1@host1, cut to 64
// characters. The same login on another machine is therefore a different user with a separate
// work.
QString TDbZQ::SessionUserId()
{
    QString user = GetLoginUserName();
    if (user.isEmpty())
        user = QStringLiteral("ZQUSER");
    return QString(user + QLatin1Char('@') + GetLocalHostName()).left(64);
}

// Sets UserId, which the later methods use to find the work, and claims it for this process.
// Without the claim nothing else is read and the login fails.
bool TDbZQ::PrepareUser()
{
    UserId = SessionUserId();
    // Sessions of one user share one work: a second one would close the first one's design.
    if (!ClaimSession(UserId)) {
        ShowError(
            QStringLiteral("このデータベースは同じユーザー（%1）の別のプログラムで使用中です。"
                           "\r\nそのプログラムを終了してから、もう一度実行してください。")
                .arg(UserId));
        return false;
    }
    TblUSM->Open();
    TblCTD->Open();
    const auto close = qScopeGuard([&] {
        TblUSM->Close();
        TblCTD->Close();
    });
    TblUSM->SelectIndex(0);
    TblCTD->SelectIndex(0);
    // The switch is on just while the user's fields are filled, and the guard turns it off again
    // even if one of the assignments throws.
    TblUSM->BufferOnly = true;
    {
        const auto bufferOnly = qScopeGuard([&] { TblUSM->BufferOnly = false; });
        TblUSM->SetString(0, UserId);
        TblUSM->SetString(1, QStringLiteral("＊%1＊").arg(GetLoginUserName()));
        TblUSM->SetString(2, QString());
        TblUSM->SetSmallint(3, 0);
    }
    if (TblCTD->FindUserWork(UserId)) {
        TblCTD->ReadRecord();
        // OpenDesignTree sets this field to 1 and EndSession puts it back to 0. Finding 1 at login
        // means the last session ended without EndSession, so the user is warned but may go on.
        if (TblCTD->GetSmallint(TTblCTD::fContStut) == 1)
            ShowError(
                QStringLiteral("前回使用時に正しく終了処理が行われませんでした。\r\n"
                               "現在開いている作成中のデータに欠損がないか、ご確認ください。"));
    }
    return true;
}

// ---------------------------------------------------------------- business category

bool TDbZQ::ChooseCategory(const QString &cancelCaption)
{
    int32_t code = GyomuKubn;
    if (!CategoryChooser || !CategoryChooser(GyomuOptions, GyomuKubn, cancelCaption, code))
        return false;
    GyomuKubn = qint16(code);
    return true;
}

bool TDbZQ::SelectBusinessCategory()
{
    return ChooseCategory(QStringLiteral("終了"));
}

bool TDbZQ::ChangeBusinessCategory()
{
    return ChooseCategory(QStringLiteral("キャンセル"));
}

// Reads the category from the user's work, or gives -1 when there is none. It uses its own table
// objects, so the positions of the resident ones stay as they are. A work whose attribute table is
// empty is reported as corrupt.
qint16 TDbZQ::GetWorkBusinessCategory()
{
    TTblCTD control(this);
    control.Open();
    const auto close = qScopeGuard([&] { control.Close(); });
    if (!control.FindUserWork(UserId))
        return -1;
    control.ReadRecord();
    TTblATW atw(this);
    atw.DeclareWork(control.GetString(TTblCTD::fWorkId));
    atw.Open();
    const auto closeAtw = qScopeGuard([&] { atw.Close(); });
    atw.SelectIndex(0);
    atw.First();
    if (atw.Eof())
        throw EZQError(CorruptWork(atw.TableName()));
    atw.ReadRecord();
    return atw.GetSmallint(kAtwGyomuKubn);
}

QString TDbZQ::TreeCaption(int code) const
{
    const TGkbnOption *category = GyomuOptions.FindByCode(code);
    return QStringLiteral(" 体系ツリー    %1")
        .arg(category ? category->Descriptor->Caption : QString());
}

// ---------------------------------------------------------------- the design's settings block

void TDbZQ::LoadEnvBlock(TZQRegistry &record, TXMLTag *document)
{
    LoadOptions(record, document != nullptr);
    TXMLTag *doc = document ? document : TblATW->GetXML(atwKojiSansiki);
    if (!doc)
        return;
    TXMLNode *root = doc->FindRoot();
    TXMLNode *env = root ? doc->FindNode(root, {kEnvBlock}) : nullptr;
    if (env) {
        for (const TOptionDesc &d : OptionTable()) {
            const QString item = d.DesignItemName();
            // An element without text keeps the value it would replace.
            const std::optional<QString> text =
                item.isEmpty() ? std::nullopt : doc->GetNodeText(env, item);
            if (!text || text->isEmpty())
                continue;
            switch (d.Type) {
            case OptionType::Bool:
                d.Set(record, doc->ReadBool(env, item, d.Get(record).toBool()));
                break;
            case OptionType::Int:
            case OptionType::Short:
                // Numbers from the document pass through Normalised before they are set; the
                // present value serves as the default for text that cannot be read.
                d.Set(record, d.Normalised(doc->ReadInteger(env, item, d.Get(record).toInt())));
                break;
            case OptionType::Str:
                d.Set(record, doc->ReadString(env, item, d.Get(record).toString()));
                break;
            }
        }
    }
    TXMLNode *names = root ? doc->FindNode(root, {kNameBlock}) : nullptr;
    if (!names)
        return;
    for (TSheetKind &kind : SheetKindTable()) {
        TCSVList line;
        // Each sheet name is kept as a small CSV line of flag and name: "1,ABC" switches the
        // user's name on and sets it to ABC, while "0" switches it off and clears the name. An
        // empty line leaves the kind as it was.
        line.SetCSVText(doc->ReadString(names, kind.Mnemonic));
        if (line.GetCSVText().isEmpty())
            continue;
        kind.UserNameFlag = !line.isEmpty() && StrToIntSafe(line[0]) == 1;
        kind.UserName = line.size() < 2 ? QString() : line[1];
    }
}

// Adds a value to documents that lack it; an existing node is left alone whatever it holds.
void TDbZQ::SetDefaultBool(TXMLTag &doc, TXMLNode *node, const QString &name, bool value)
{
    if (!doc.FindNode(node, {name}))
        doc.WriteBool(node, value, name);
}

// Replaces each shared summary setting by one per group: the value of %basicsumastyle goes to
// %basicsumastyle_0 and %basicsumastyle_1, and the old node is deleted. It must run once, on a
// document that still has the old keys; a second run would overwrite the split values with the
// reader's defaults.
void TDbZQ::SplitEnvSummaryGroups(TXMLTag &doc, TXMLNode *env)
{
    const QString groups[] = {QStringLiteral("_0"), QStringLiteral("_1")};
    for (const char *k :
         {"%basicsumadspmssk", "%basicsuma2line", "%basicsumadspcode", "%basicsumadsplvl6"}) {
        const QString key = QString::fromLatin1(k);
        const bool v = doc.ReadBool(env, key);
        for (const QString &g : groups)
            doc.WriteBool(env, v, key + g);
        doc.DeleteNode(env, {key});
    }
    const QString styleKey = QStringLiteral("%basicsumastyle");
    const QString nameKey = QStringLiteral("%basicsumalvl6name");
    const int style = doc.ReadInteger(env, styleKey);
    const QString name = doc.ReadString(env, nameKey);
    for (const QString &g : groups) {
        doc.WriteInteger(env, style, styleKey + g);
        doc.WriteString(env, name, nameKey + g);
    }
    doc.DeleteNode(env, {styleKey});
    doc.DeleteNode(env, {nameKey});
}

// Rewrites two settings from true or false to 1 or 0 under the same names. The names carry the
// group suffix, so SplitEnvSummaryGroups has to come first.
void TDbZQ::EnvSummaryDisplayToNumber(TXMLTag &doc, TXMLNode *env)
{
    for (const char *k : {"%basicsumadspmssk_0", "%basicsumadspmssk_1"})
        doc.WriteInteger(env, doc.ReadBool(env, QString::fromLatin1(k)) ? 1 : 0,
                         QString::fromLatin1(k));
}

bool TDbZQ::CaseSensitivityDiffers(TXMLTag &docA, TXMLTag &docB)
{
    const auto sensitive = [](TXMLTag &doc) {
        TXMLNode *root = doc.FindRoot();
        TXMLNode *env = root ? doc.FindNode(root, {kEnvBlock}) : nullptr;
        return doc.ReadBool(env, QStringLiteral("%basicsysanscasesensitive"), false);
    };
    return sensitive(docA) != sensitive(docB);
}

// Counterpart of LoadEnvBlock. With a document it only fills that document; without one it changes
// the document of the current TblATW record and posts it, so TblATW must be open and on its
// record. Missing nodes are created on the way.
void TDbZQ::SaveEnvBlock(TZQRegistry &record, TXMLTag *document)
{
    TXMLTag *doc = document ? document : TblATW->GetXML(atwKojiSansiki);
    if (!doc)
        throw EZQError(CorruptWork(TblATW->TableName()));
    TXMLNode *root = doc->ForceRoot();
    TXMLNode *env = doc->ForceNode(root, {kEnvBlock});
    for (const TOptionDesc &d : OptionTable()) {
        const QString item = d.DesignItemName();
        // Options without an item name in the design are not part of it and are left out, as in
        // LoadEnvBlock.
        if (item.isEmpty())
            continue;
        const QVariant value = d.Get(record);
        switch (d.Type) {
        case OptionType::Bool:
            doc->WriteBool(env, value.toBool(), item);
            break;
        case OptionType::Int:
        case OptionType::Short:
            doc->WriteInteger(env, value.toInt(), item);
            break;
        case OptionType::Str:
            doc->WriteString(env, value.toString(), item);
            break;
        }
    }
    TXMLNode *names = doc->ForceNode(root, {kNameBlock});
    for (const TSheetKind &kind : SheetKindTable()) {
        TCSVList line;
        line << (kind.UserNameFlag ? QStringLiteral("1") : QStringLiteral("0")) << kind.UserName;
        doc->WriteString(names, line.GetCSVText(), kind.Mnemonic);
    }
    if (document)
        return;
    TblATW->Edit();
    TblATW->SetXML(atwKojiSansiki, doc);
    TblATW->Post();
    // Marks the design as changed; EndSession writes this to the user's record and OpenDesignTree
    // reads it back.
    Modified = true;
}

// ---------------------------------------------------------------- the user's work

bool TDbZQ::CreateWorkTables()
{
    if (!CheckDiskSpace())
        return false;
    try {
        CreateWorkSet(WorkId());
    } catch (const std::exception &e) {
        // Called on failure as well as on success, because the set of tables may have been touched
        // before the error.
        SchemaChanged();
        ShowFailure(e);
        return false;
    }
    SchemaChanged();
    return true;
}

void TDbZQ::CreateWorkSet(const QString &workNo)
{
    TTblCTD control(this);
    // The lock encloses the transaction: it is taken before the first table is created and
    // committed after the transaction, so others do not get in before the tables are there.
    TTableLock lock(*this, &control);
    {
        TMyTransaction tx(*this);
        ForEachDesignTable([&]<class W, class D>() {
            W table(this);
            table.DeclareWork(workNo);
            table.CreateWork();
        });
        tx.Commit();
    }
    lock.Commit();
}

void TDbZQ::LoadDesignIntoWork(const QString &kojiCode)
{
    const QString workNo = WorkId();
    // The new code is read from the record TblCTD stands on, so the caller must have positioned it
    // on the user's work.
    const QString newCode = TblCTD->GetString(TTblCTD::fKojiCode);
    try {
        TDbTblTool tool(this);
        tool.SetWorkNo(workNo);
        TMyTransaction tx(*this);
        ForEachDesignTable([&]<class W, class D>() {
            D *stored = tool.GetTable<D>(QString(), true);
            W *work = tool.GetWorkTable<W>(true);
            // The attribute record is the one table that needs the new design code as well as the
            // old one; the other twelve are copied by the old code alone.
            if constexpr (std::is_same_v<W, TTblATW>)
                CopyStoredATW(*stored, *work, kojiCode, newCode);
            else
                stored->CopyToWork(*work, kojiCode);
            tool.ReleaseTable(work, true);
            tool.ReleaseTable(stored, true);
        });
        // Commits after the last table, so an error on the way skips it. The error is shown here
        // and not passed on to the caller.
        tx.Commit();
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

std::array<TDesignWorkTbl *, 12> TDbZQ::ResidentWorkTables() const
{
    // These twelve are the work tables with a resident object. TTblYLW has none and is reached
    // through ForEachDesignTable.
    return {TblATW.get(), TblTRW.get(), TblSLW.get(), TblCLW.get(), TblTLW.get(), TblFGW.get(),
            TblAHW.get(), TblEXW.get(), TblULW.get(), TblFCW.get(), TblLIW.get(), TblKRW.get()};
}

void TDbZQ::OpenWorkTables()
{
    const QString workNo = WorkId();
    const auto tables = ResidentWorkTables();
    // The work number decides which tables are meant, so all are declared before the first is
    // opened. At the end TblATW stands on its record with the fields read, which LoadTree and
    // LoadEnvBlock rely on; a work without that record counts as corrupt.
    for (TDesignWorkTbl *t : tables)
        t->DeclareWork(workNo);
    for (TDesignWorkTbl *t : tables)
        t->Open();
    for (TDesignWorkTbl *t : tables)
        t->SelectIndex(0);
    TblATW->First();
    if (TblATW->Eof())
        throw EZQError(CorruptWork(TblATW->TableName()));
    TblATW->ReadRecord();
}

void TDbZQ::CloseWorkTables()
{
    for (TDesignWorkTbl *t : ResidentWorkTables())
        t->Close();
}

// Shows the user's design, or an empty look with the result false when there is no work. The
// caller need not open TblCTD.
bool TDbZQ::OpenDesignTree(IDesignTreeView &tree, bool newDesign)
{
    TblCTD->Open();
    const auto close = qScopeGuard([&] {
        TblCTD->Close();
        QCoreApplication::processEvents();
    });
    if (!TblCTD->FindUserWork(UserId)) {
        tree.SetDesignLook(false);
        TblCTD->ClearBuffers();
        return false;
    }
    tree.SetDesignLook(true);
    TblCTD->ReadRecord();
    TblCTD->Edit();
    // Marks the session as running before the tree is loaded, so a crash from here on is noticed
    // at the next login. EndSession clears it.
    TblCTD->SetSmallint(TTblCTD::fContStut, 1);
    TblCTD->Post();
    Modified = TblCTD->GetSmallint(TTblCTD::fHnkoFlag) == 1;
    const auto hide = qScopeGuard([&] { tree.HideProgress(); });
    LoadTree(tree, newDesign);
    return true;
}

void TDbZQ::LoadTree(IDesignTreeView &tree, bool newDesign)
{
    tree.ClearTree();
    QCoreApplication::processEvents();
    // Set up before the tables are opened, so that an error halfway through OpenWorkTables also
    // closes the ones already open.
    auto closeWork = qScopeGuard([&] { CloseWorkTables(); });
    OpenWorkTables();
    if (LockZQD().Enabled)
        LockZQD().AcquireImpExp(*TblATW, true); // another machine's lock only warns
    // The design's settings must be in GlobalSettings before sheets and branches are built, since
    // the code below depends on them.
    LoadEnvBlock(GlobalSettings);
    AddRecentHachu(TblATW->GetString(kAtwKojiHachu));

    const qint16 revision = TblATW->GetSmallint(kAtwKojiUpCount);
    auto root = std::make_unique<TTrObj>();
    root->TrLvl = -1;
    // The caption joins the work's name and its revision; for revision 2 the suffix is built as
    // (第2回) and then converted to full-width characters.
    root->TrNam = TblATW->GetString(kAtwKojiName) +
                  LCMapStr(QStringLiteral("(第%1回)").arg(revision), kMapFullWidth);
    root->TrISlt = 1;
    root->LsList = std::make_unique<TLsObjOwnList>();
    root->TrXml = std::make_unique<TXMLTag>();
    // The reference is taken before ownership moves to the tree, because root is empty afterwards.
    // The object itself stays in place, so the sheets can still be added to it below.
    TTrObj &top = *root;
    tree.InsertRoot(std::move(root));

    // One client names the original-design summary by the design's revision.
    if (GlobalSettings.CityCode == QLatin1String("27000")) {
        if (TSheetKind *kind = FindSheetKind(skOriginalSummary))
            kind->Name = revision <= 0 ? QStringLiteral("当初設計数量総括表")
                                       : QStringLiteral("変更設計数量総括表");
    }

    TDbTblTool tool(this);
    tool.SetWorkNo(WorkId());
    if (newDesign) {
        // A new design has no sheets yet, so four standard ones are created, each as an entry in
        // the tree and a record in the work.
        for (int kind : {skCover, skContents, skOriginalSummary, skDesignSummary}) {
            TLsObj *entry = AddLsObj(top, kind);
            AddListRecord(top, *entry, tool);
        }
    } else {
        TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
        sheets->SelectIndex(1);
        // Both ends of the range are 0, 0, which picks the sheets of the root. Rows with a
        // DELCOUNT other than 0 are deleted ones and are passed over.
        sheets->SetRange({0, 0}, {0, 0});
        for (sheets->First(); !sheets->Eof(); sheets->Next()) {
            sheets->ReadRecord();
            if (sheets->GetInteger(slwDELCOUNT) != 0)
                continue;
            // A sheet kind the program does not know is reported and skipped; loading goes on with
            // the next record.
            if (TLsObj *entry = AddLsObj(top, SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN))))
                LoadLsObj(*sheets, *entry);
            else
                ShowError(ExpandDesignWord(
                              QStringLiteral(
                                  "$$データに誤りがあります。\r\n処理を続行するのは危険です。\r\n"
                                  "%1の%2が認識出来ません。"))
                              .arg(top.TrNam, sheets->GetString(slwLISTNAME)));
        }
    }
    tree.ShowRootSheets();
    // The total leaves out deleted branches, as the sheet loop above does, and comes before
    // LoadChildren so that the progress has its end value.
    tree.ShowProgress(QStringLiteral("体系ツリーを読み込んでいます。"),
                      TblTRW->CountRecords(QStringLiteral("DELCOUNT = 0")));
    tree.LoadChildren(*TblTRW);
    tree.ExpandRoot();
    tree.UpdateRootMark();
    // The guard is dismissed and the tables closed by hand because the renumbering comes after the
    // closing, as it does in StoreWork.
    closeWork.dismiss();
    CloseWorkTables();
    RenumberMsyoCodeSeq(); // lost numbers show only in the result; loading goes on
}

// Writes one new sheet record for an entry just added to the tree and gives the entry its number.
// The entry must already have its order, kind and name.
void TDbZQ::AddListRecord(TTrObj &node, TLsObj &entry, TDbTblTool &tool)
{
    const IFormulaServices &formula = Formula();
    TPooledTable<TTblLIM> lists(tool, std::nullopt, true);
    lists->SelectIndex(0);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    // The key is fetched before Append, while the table still shows the existing records.
    const qint32 no = sheets->NewIntegerKey(slwSUMLISTNO);
    sheets->Append();
    sheets->SetInteger(slwSUMLISTNO, no);
    sheets->SetSmallint(slwCONNECTFLAG, entry.LsCon);
    sheets->SetInteger(slwTREENO, node.TrNo);
    sheets->SetInteger(slwSUMLISTORDER, entry.LsOrder);
    sheets->SetInteger(slwRENKEICODE, 0);
    sheets->SetInteger(slwDELCOUNT, 0);
    sheets->SetSmallint(slwSENTAKUSIGN, 1);
    sheets->SetString(slwSUMLISTKUBN, SheetKindCode(entry.LsTyp));
    sheets->SetString(slwLISTNAME, entry.LsNam);
    sheets->SetString(slwLISTSYBT, QString());
    sheets->SetString(slwSUMLISTTEKIYO, QString());
    sheets->SetSmallint(slwSUMLISTKOJO, 0);
    sheets->SetString(slwSUMLISTMARUME, QString());
    // Relies on the quantity fields from slwSUMLISTNUM1 to slwZENKSUMLISTNUM4 having consecutive
    // numbers.
    for (int quantity = slwSUMLISTNUM1; quantity <= slwZENKSUMLISTNUM4; ++quantity)
        sheets->SetFloat(quantity, 0);
    sheets->SetFlag(slfIncomplete, (entry.LsMrk & 4) ? 1 : 0);
    sheets->SetFlag(slfPrintMark, 1);
    sheets->SetFlag(slfLinkMark, 1);
    TXMLTag doc;
    formula.WriteTpna(entry, doc);
    sheets->SetXML(slwSUMLISTSANSIKI, &doc);
    entry.LsNo = no;
    // The list master is searched by the base kind, so variants of a sheet share its rounding.
    // Without a master row the rounding set above stays.
    if (lists->FindKey({SheetKindCode(SheetKindBase(entry.LsTyp))})) {
        lists->ReadRecord();
        QString rounding;
        formula.MergeSheetRounding(entry, TSheetRounding::Columns, {lists->GetString(limMARUME)},
                                   rounding);
        sheets->SetString(slwSUMLISTMARUME, rounding);
    }
    sheets->Post();
}

// Reads back what AddListRecord wrote: the fields first, then the XML part. The caller must have
// read the record. Both selection marks start as 1.
void TDbZQ::LoadLsObj(TTblSLW &sheets, TLsObj &entry) const
{
    ReadLsObjFields(sheets, entry);
    entry.LsISlt = 1;
    entry.LsWSlt = 1;
    Formula().ReadTpna(entry, *sheets.GetXML(slwSUMLISTSANSIKI));
}

// Stores without replacing: StoreWork then leaves the attribute table out of the copy. Errors end
// here as a message.
void TDbZQ::StoreWorkAsDesign(IDesignTreeView &tree, const QString &kojiCode)
{
    try {
        StoreWork(tree, kojiCode, false);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

// Copies the whole work to the stored tables under kojiCode and points the user's record at that
// design. With replace false the attribute table is skipped. Errors go to the caller.
void TDbZQ::StoreWork(IDesignTreeView &tree, const QString &kojiCode, bool replace)
{
    OpenWorkTables();
    {
        const auto closeWork = qScopeGuard([&] { CloseWorkTables(); });
        // The open and closed state of the branches lives in the tree view and has to be written
        // to the work before it is copied. The tables are closed again before the renumbering.
        tree.SaveNodeStates(*TblTRW);
    }
    RenumberMsyoCodeSeq();
    TDbTblTool tool(this);
    tool.SetWorkNo(WorkId());
    // Another user working on the design would later store their copy over this one. The lock
    // comes first, as where works are registered, and holds until the work is stored.
    TTblADM adm(this);
    TTableLock lock(*this, &adm);
    if (!TblCTD->OtherHolder(UserId, kojiCode).isEmpty())
        throw EZQError(
            ExpandDesignWord(QStringLiteral("指定された$$は現在使用中です。\r\n$$コード　%1"))
                .arg(kojiCode));
    // The copy and the change of the user's record share one transaction, so the record does not
    // name a design whose tables were not stored. It is committed before the lock is given up.
    TMyTransaction tx(*this);
    ForEachDesignTable([&]<class W, class D>() {
        if (replace || !std::is_same_v<W, TTblATW>) {
            D *stored = tool.GetTable<D>(QString(), true);
            W *work = tool.GetWorkTable<W>(true);
            stored->CopyFromWork(*work, kojiCode, !replace);
            tool.ReleaseTable(work, true);
            tool.ReleaseTable(stored, true);
        }
    });
    TblCTD->Open();
    const auto close = qScopeGuard([&] { TblCTD->Close(); });
    if (TblCTD->FindUserWork(UserId)) {
        TblCTD->ReadRecord();
        TblCTD->Edit();
        TblCTD->SetString(TTblCTD::fKojiCode, kojiCode);
        TblCTD->SetSmallint(TTblCTD::fDataId, 0);
        TblCTD->Post();
    }
    tx.Commit();
    lock.Commit();
}

// Closes the session but keeps the work, so that OpenDesignTree finds it again next time.
void TDbZQ::EndSession(IDesignTreeView &tree)
{
    TblCTD->Open();
    const auto close = qScopeGuard([&] { TblCTD->Close(); });
    if (!TblCTD->FindUserWork(UserId))
        throw EZQError(QStringLiteral("終了処理が正しく行えませんでした。"));
    TblCTD->ReadRecord();
    OpenWorkTables();
    {
        const auto closeWork = qScopeGuard([&] { CloseWorkTables(); });
        tree.SaveNodeStates(*TblTRW);
    }
    // The running mark is cleared after the tree states are saved. If saving throws, the mark
    // stays 1 and the next login warns the user.
    TblCTD->Edit();
    TblCTD->SetSmallint(TTblCTD::fContStut, 0);
    TblCTD->SetSmallint(TTblCTD::fHnkoFlag, Modified ? 1 : 0);
    TblCTD->Post();
    TblCTD->ClearBuffers();
}

void TDbZQ::DropWorkSet(TDbTblTool &tool, const QString &workNo)
{
    ForEachDesignTable([&]<class W, class D>() {
        W *table = tool.GetTable<W>(workNo, false);
        const auto release = qScopeGuard([&] { tool.ReleaseTable(table, true); });
        // Tables that do not exist are passed over, so the method also clears a set that was only
        // partly created. The guard returns the table to the tool even when the deletion throws.
        if (table->IndexInDatabase() >= 0)
            table->DeleteTable();
    });
}

// Adds the rows of one work to another, whose tables must exist already. The attribute table is
// left out, so the target keeps its own record.
void TDbZQ::CopyWorkRows(const QString &from, const QString &to)
{
    TMyTransaction tx(*this);
    ForEachDesignTable([&]<class W, class D>() {
        if constexpr (!std::is_same_v<W, TTblATW>) {
            W source(this), target(this);
            source.DeclareWork(from);
            target.DeclareWork(to);
            QStringList columns;
            // One column list, taken from the target, serves both INSERT and SELECT, so values are
            // matched by name and not by position. For columns A and B the statement reads INSERT
            // INTO target (A, B) SELECT A, B FROM source ORDER BY ZQROWID, which adds the rows in
            // source order. Names cannot be bound as parameters, hence the checks on each.
            for (const TMyFldItem &f : target.Fields())
                if (f.DataType != ftUnknown && !f.Name.isEmpty())
                    columns << CheckedIdentifier(f.Name);
            const QString list = columns.join(QStringLiteral(", "));
            Run(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY ZQROWID")
                    .arg(CheckedTableName(target.TableName()), list,
                         CheckedTableName(source.TableName())));
        }
    });
    tx.Commit();
}

// Removes the user's work altogether: the design lock, the tables, then the record. Changes not
// stored before are lost.
void TDbZQ::CloseDesign(IDesignTreeView &tree)
{
    TblCTD->Open();
    const auto close = qScopeGuard([&] {
        TblCTD->Close();
        QCoreApplication::processEvents();
    });
    if (!TblCTD->FindUserWork(UserId))
        throw EZQError(CorruptWork(TblCTD->TableName()));
    TblCTD->ReadRecord();
    const QString workNo = WorkId();
    // The lock is released from the attribute record, so this must happen before the tables are
    // dropped. If the table or its row is already gone, closing still goes on.
    if (LockZQD().Enabled) {
        TTblATW atw(this);
        atw.DeclareWork(workNo);
        if (atw.IndexInDatabase() >= 0) {
            atw.Open();
            const auto closeAtw = qScopeGuard([&] { atw.Close(); });
            atw.SelectIndex(0);
            atw.First();
            if (!atw.Eof()) {
                atw.ReadRecord();
                LockZQD().ReleaseImpExp(atw);
            }
        }
    }
    {
        TDbTblTool tool(this);
        const auto clear = qScopeGuard([&] { tree.ClearTree(); });
        // Besides the work itself, its reference and import copies use the same number with a
        // suffix. The tree is emptied even if one of the drops throws.
        for (const QString &suffix : {QString(), kWorkRefSuffix, kWorkImportSuffix})
            DropWorkSet(tool, workNo + suffix);
    }
    SchemaChanged();
    // The record goes only once its tables went, so a failed drop leaves the work findable.
    TblCTD->Delete();
    TblCTD->ClearBuffers();
    // The next design reads its masters afresh.
    ClearMasterCaches();
}

namespace {

// The print-state block of the work's settings document, on the attribute record of Tool's work.
template <class F> auto WithKeepState(TDbZQ &db, F &&f)
{
    // The tool is declared before the pooled table, so the table goes back to it first. Both live
    // only for this call, and f must not keep the record, document or node it is given.
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    atw->SelectIndex(0);
    atw->First();
    if (atw->Eof())
        throw EZQError(CorruptWork(atw->TableName()));
    atw->ReadRecord();
    TXMLTag *doc = atw->GetXML(atwKojiSansiki);
    if (!doc)
        throw EZQError(CorruptWork(atw->TableName()));
    // The block is created if absent, but in the document in memory; it reaches the database only
    // if f posts it, as SetKeepState does.
    TXMLNode *block = doc->ForceNode(doc->ForceRoot(), {QStringLiteral("%blkeepstate")});
    return f(*atw, *doc, block);
}

const QString kPrintStartPage = QStringLiteral("%printstartpageno");

} // namespace

qint16 TDbZQ::GetPrintStartPage()
{
    const QString text = GetKeepState(kPrintStartPage);
    // A work that has no start page stored begins at page 1.
    return qint16(text.isEmpty() ? 1 : StrToIntSafe(text));
}

void TDbZQ::SetPrintStartPage(qint16 page)
{
    SetKeepState(kPrintStartPage, QString::number(page));
}

QString TDbZQ::GetKeepState(const QString &item)
{
    return WithKeepState(*this, [&item](TTblATW &, TXMLTag &doc, TXMLNode *block) {
        return doc.ReadString(block, item);
    });
}

void TDbZQ::SetKeepState(const QString &item, const QString &value)
{
    WithKeepState(*this, [&](TTblATW &atw, TXMLTag &doc, TXMLNode *block) {
        doc.WriteString(block, value, item);
        // The changed document is put back and posted at once. Modified is not set, so a print
        // state alone does not mark the design as changed.
        atw.Edit();
        atw.SetXML(atwKojiSansiki, &doc);
        atw.Post();
    });
}

// Registers a work for the user and creates its tables, to be undone by the destructor unless it
// is kept. A failed creation shows only in m_created, so the caller has to look at it before using
// the work.
TNewWork::TNewWork(TDbZQ &db, qint16 dataId, const QString &kojiCode)
    : m_db(db)
{
    m_db.TblCTD->AddWork(m_db.UserId, dataId, kojiCode);
    m_workNo = m_db.WorkId();
    m_created = m_db.CreateWorkTables();
}

TNewWork::~TNewWork()
{
    if (m_kept)
        return;
    try {
        TDbTblTool tool(&m_db);
        // The tables go before the record, as in CloseDesign, and by the number remembered at the
        // start. DropWorkSet copes with tables that were not created.
        m_db.DropWorkSet(tool, m_workNo);
        m_db.TblCTD->RemoveWork(m_db.UserId);
    } catch (...) {
        // An exception must not leave a destructor, as it would end the program, so the failure is
        // just logged.
        LogCurrentError("taking a new work back");
    }
}

} // namespace zq
