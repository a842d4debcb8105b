/*
 * Checks the tool that condenses the master sets and options of a database into ADMINIMST.ID, by
 * calling its TFrmMain in this process and, in the last test, by starting the program itself.
 * DbIdTest works on a registered database, either a SQLite file or a server schema, while
 * DbIdFolderTest has only a folder with a SQLite file and no registration. A test inserts master
 * rows, runs the tool and compares the file as ReadIdFile returns it, together with exit codes and
 * the marker file. The master tables must exist before a run, so both fixtures create them in
 * SetUp.
 */
#include "tools/dbid/DbIdTool.h"

#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "foundation/Cp932.h"
#include "foundation/Registry.h"
#include "foundation/XMLTag.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>

using namespace zq;
using namespace zq::dbid;
using namespace zqtest;

namespace {

// MD5 of empty input, which is the type id when no master set and no option is found.
const QString kEmptyDigest = QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");

QString Env(const char *name)
{
    // An unset variable gives an empty string, so the registration can be written without a user
    // or password.
    return QString::fromLocal8Bit(qgetenv(name));
}

QByteArray ReadAll(const QString &file)
{
    // A file that cannot be opened reads the same as an empty one.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SetModified(const QString &file, std::chrono::seconds sinceEpoch)
{
    using namespace std::chrono;
    // The file clock may count from another epoch than the system clock, so the Unix time has to
    // be converted.
    std::filesystem::last_write_time(file.toStdString(),
                                     file_clock::from_sys(sys_seconds(sinceEpoch)));
}

QString Digest(const QString &text)
{
    // The digest runs over CP932 bytes, not UTF-8, which matters for the Japanese option names,
    // and is compared as upper-case hex.
    return QString::fromLatin1(
        QCryptographicHash::hash(Cp932Encode(text), QCryptographicHash::Md5).toHex().toUpper());
}

// The master tables the tool reads, created on a database.
void CreateMasters(TMyDb &db)
{
    for (const TTableDef *def : {&TableDefADM(), &TableDefTRM(), &TableDefTAM()}) {
        TMasterTbl table(&db, *def);
        DeclareSuffixTable(table, *def, QString());
        table.CreateTable();
    }
}

void AddTreeRow(TMyDb &db, int systemClass, const QString &code)
{
    // Counts on through all tests of the process and is never reset. Each row thus gets its own
    // SEQUENCENO, and the same class and code can be inserted twice, as the duplicate case needs.
    static int seq = 0;
    db.Run(QStringLiteral("INSERT INTO TREEMST (GYOMUKUBN, SYSTEMKUBN, JICHITAICODE, SEQUENCENO, "
                          "TREEORDER, STARTYMD, QUITYMD, TREELEVEL, MSYOCODE, MSYONAME) VALUES "
                          "(1, ?, ?, ?, 0, '20240101', '99991231', 1, 'C', '土工')"),
           {systemClass, code, ++seq});
}

void AddRefNo(TMyDb &db, int refNo)
{
    db.Run(QStringLiteral("INSERT INTO TANSUREFERMST (TANREFNO, TANREFLEVEL, PARENTNO, "
                          "TANREFORDER, SYSTEMKUBN) VALUES (?, 1, 0, 0, 1)"),
           {refNo});
}

// The parts of ADMINIMST.ID the tests compare. entryNames and ages run in parallel: the same index
// in both belongs to one table file.
struct TIdFile
{
    QString typeId;
    QStringList database, options;
    QStringList entryNames;
    // Kept as text, since most checks only ask whether an age differs from an earlier one.
    QStringList ages;
};

TIdFile ReadIdFile(const QString &file)
{
    TXMLTag xml;
    xml.LoadFromFile(file);
    TIdFile r;
    TXMLNode *root = xml.FindRoot();
    r.typeId = xml.ReadString(root, QStringLiteral("TypeID"));
    // Both elements hold a run of ID children, so one loop serves them, with a pointer to the list
    // it fills.
    for (const auto &[list, name] : {std::pair{&r.database, QStringLiteral("Database")},
                                     std::pair{&r.options, QStringLiteral("Options")}})
        for (TXMLNode *n = xml.GetNode(root, {name, QStringLiteral("ID")}); n; n = xml.NextNode(n))
            *list << xml.ReadString(n, QString());
    // These children carry generated names, so they are walked as siblings instead of being looked
    // up by name. The IsElement test skips other nodes between them, and without a FileDT element
    // both lists stay empty.
    if (TXMLNode *entries = xml.FindNode(root, {QStringLiteral("FileDT")}))
        for (TXMLNode *n = entries->FirstChildElement(); n; n = n->NextSibling())
            if (n->IsElement()) {
                r.entryNames << n->Name();
                r.ages << xml.ReadString(n, QString());
            }
    return r;
}

// A master database on the fixture's connection, registered as the main program's database.
class DbIdTest : public DbTest
{
protected:
    void SetUp() override
    {
        // Has to come before the registration is cleared and written, because those calls work on
        // the system-wide settings.
        UsePrivateSystemSettings();
        DbTest::SetUp();
        CreateMasters(Db());
        ClearRegistration();
        TDbZQ::WriteRegistration(AliasName, Env("ZQ_TEST_PG_USER"), Env("ZQ_TEST_PG_PASSWORD"));
        // WriteRegistration takes no schema name, so where the fixture has one it is added to the
        // same key by hand.
        if (!Owner.isEmpty()) {
            TRegistry reg(RegRoot::LocalMachine);
            reg.OpenKey(TDbZQ::RegistrationKey(), true);
            reg.WriteString(QStringLiteral("Owner"), Owner);
            reg.CloseKey();
        }
        // The marker file goes next to the program path, so this folder must exist although no
        // program lies in it.
        QDir().mkpath(ProgramFolder());
    }
    void TearDown() override
    {
        // The clean-up here comes before the base class's, as ProgramFolder() is derived from the
        // base fixture's Folder().
        ClearRegistration();
        QDir(ProgramFolder()).removeRecursively();
        DbTest::TearDown();
    }
    // Lies beside the database folder, not in it: for /tmp/x it is /tmp/x_bin. Marker files
    // therefore stay apart from the tables.
    QString ProgramFolder() const { return Folder() + QStringLiteral("_bin"); }
    QString IdFile() const { return Folder() + QStringLiteral("/ADMINIMST.ID"); }
    int Run(QStringList arguments, QString *error = nullptr)
    {
        // Each run gets a new TFrmMain, so nothing carries over in memory and only the files and
        // the database link one run to the next. The first argument plays the program's path, from
        // which the marker name zqdbid.NG follows.
        TFrmMain run(ProgramFolder() + QStringLiteral("/zqdbid"), arguments);
        const int code = run.FormCreate();
        if (error)
            *error = run.LastError();
        return code;
    }
    int Run() { return Run({QStringLiteral("-p"), Folder()}); }
    // A change to the master tables that leaves their master sets as they are: a touch of the
    // file, or new names on the server (whose ages follow the rows).
    void Touch()
    {
        // Every call appends another character to the names, so a second Touch is again a real
        // change of the rows.
        if (OnServer())
            Db().Run(QStringLiteral("UPDATE TREEMST SET MSYONAME = MSYONAME || '改'"));
        else
            std::filesystem::last_write_time(Db().Alias().SQLiteFile().toStdString(),
                                             std::filesystem::file_time_type::clock::now());
    }
};

TEST_P(DbIdTest, TypeIdDigestsTheMasterSetsAndOptionsFound)
{
    // The second case has rows that must count for nothing: 7 and 31253 give no option, whereas 8,
    // 31254 and 50000 together give two. The third mixes the order, repeats 201,47000 and adds the
    // unknown class 999, so five rows end as three sorted entries.
    struct Case
    {
        const char *title;
        std::vector<std::pair<int, QString>> trees;
        std::vector<int> refNos;
        QStringList database, options;
    } cases[] = {
        {"no master set", {}, {}, {}, {}},
        {"only unknown sets and numbers", {{999, "12345"}, {1, "00001"}}, {7, 31253}, {}, {}},
        {"sets in key order, each once, then both options",
         {{201, "47000"}, {1, "99999"}, {201, "47000"}, {101, "00020"}, {999, "x"}},
         {50000, 31254, 8},
         {"M,1,99999", "R,101,00020", "R,201,47000"},
         {"東北マスタ", "ヌベラ県図集"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // All cases share one database, so the rows of the case before are removed and the tables
        // kept.
        Db().Run(QStringLiteral("DELETE FROM TREEMST"));
        Db().Run(QStringLiteral("DELETE FROM TANSUREFERMST"));
        for (const auto &[systemClass, code] : c.trees)
            AddTreeRow(Db(), systemClass, code);
        for (int no : c.refNos)
            AddRefNo(Db(), no);
        // Opening the file through a temporary creates it and closes it again at the end of the
        // statement, so the tool finds it empty.
        const QString digestFile = Folder() + QStringLiteral("/digest.txt");
        QFile(digestFile).open(QIODevice::WriteOnly); // must exist beforehand
        QString error;
        ASSERT_EQ(Run({QStringLiteral("-p"), Folder(), QStringLiteral("-f"), digestFile}, &error),
                  kExitOk)
            << error.toStdString();
        const TIdFile id = ReadIdFile(IdFile());
        EXPECT_EQ(id.database, c.database);
        EXPECT_EQ(id.options, c.options);
        // The entries are joined without a separator, master sets before options. The third case
        // digests M,1,99999R,101,00020R,201,47000 followed directly by the two option names.
        const QString expected = Digest(c.database.join(QString()) + c.options.join(QString()));
        EXPECT_EQ(id.typeId, expected);
        // Checks against a fixed value as well, because a mistake shared by the Digest helper and
        // the tool would not show in the comparison above.
        if (c.database.isEmpty() && c.options.isEmpty()) {
            EXPECT_EQ(id.typeId, kEmptyDigest);
        }
        // The digest file holds the bare digits, with no line end.
        EXPECT_EQ(ReadAll(digestFile), expected.toLatin1());
        // One age per table file, named by the file's upper-case full path.
        QStringList names;
        // The ID prefix keeps the name valid XML, where an element may not begin with a digit as a
        // hex digest can. Only the folder part is upper-cased here; the file name is taken as
        // TableFiles() gives it, and the order must match too.
        for (const QString &file : TFrmMain::TableFiles())
            names << QStringLiteral("ID") +
                         Digest(QFileInfo(Folder()).canonicalFilePath().toUpper() +
                                QLatin1Char('/') + file);
        EXPECT_EQ(id.entryNames, names);
        for (const QString &age : id.ages)
            EXPECT_GT(age.toLongLong(), 0) << age.toStdString();
    }
}

TEST_P(DbIdTest, UnchangedTablesKeepTheFileAndAChangeRebuildsIt)
{
    AddTreeRow(Db(), 1, QStringLiteral("99999"));
    ASSERT_EQ(Run(), kExitOk);
    const QByteArray first = ReadAll(IdFile());
    const TIdFile before = ReadIdFile(IdFile());
    const auto old = std::chrono::seconds(978307200); // 2001-01-01
    // Dating the file far back makes any rewrite visible, even one with the same bytes within the
    // same second.
    SetModified(IdFile(), old);
    const auto unchanged = [&] {
        return QFileInfo(IdFile()).lastModified().toSecsSinceEpoch() == old.count();
    };

    // Another spelling of the folder is the same folder.
    const QString respelt = Folder() + QStringLiteral("/../") + QFileInfo(Folder()).fileName();
    for (const QString &folder : {Folder(), respelt}) {
        // The upper-case switch must work like -p.
        ASSERT_EQ(Run({QStringLiteral("-P"), folder}), kExitOk);
        EXPECT_EQ(ReadAll(IdFile()), first);
        EXPECT_TRUE(unchanged()) << folder.toStdString();
    }

    Touch();
    ASSERT_EQ(Run(), kExitOk);
    EXPECT_FALSE(unchanged());
    const TIdFile touched = ReadIdFile(IdFile());
    // Only the ages may move: a touch changes neither the master sets nor the type id derived from
    // them.
    EXPECT_NE(touched.ages, before.ages);
    EXPECT_EQ(touched.database, before.database);
    EXPECT_EQ(touched.typeId, before.typeId);

    // New content shows up in the rebuilt file.
    AddTreeRow(Db(), 2, QStringLiteral("99999"));
    // The kernel stamps the write a tick late at times, behind the exact time Touch set before.
    Touch();
    ASSERT_EQ(Run(), kExitOk);
    EXPECT_EQ(ReadIdFile(IdFile()).database,
              (QStringList{QStringLiteral("M,1,99999"), QStringLiteral("M,2,99999")}));
}

TEST_P(DbIdTest, FailuresLeaveTheMarkerAndGiveTheirCodes)
{
    // The name is the program path given in Run with .NG appended.
    const QString marker = ProgramFolder() + QStringLiteral("/zqdbid.NG");
    const QString missing = Folder() + QStringLiteral("/missing.txt");
    const QString empty = Folder() + QStringLiteral("_empty");
    QDir().mkpath(empty);
    // The code and idWritten are independent: with a missing digest file the run fails, yet
    // ADMINIMST.ID has already been written by then.
    struct Case
    {
        const char *title;
        QStringList arguments;
        int code;
        bool idWritten;
    } cases[] = {
        {"no folder", {QStringLiteral("-f"), missing}, kExitNoFolder, false},
        {"switch without folder", {QStringLiteral("-p")}, kExitNoFolder, false},
        {"named digest file missing",
         {QStringLiteral("-p"), Folder(), QStringLiteral("-f"), missing},
         kExitNoDigest,
         true},
        {"success", {QStringLiteral("-p"), Folder()}, kExitOk, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The id file is removed so that its existence speaks for this run alone. The marker is
        // deliberately not removed: the last case succeeds after a failed one and so shows that
        // success clears an old marker. Keep that case last.
        QFile::remove(IdFile());
        EXPECT_EQ(Run(c.arguments), c.code);
        EXPECT_EQ(QFileInfo::exists(marker), c.code != kExitOk);
        EXPECT_EQ(QFileInfo::exists(IdFile()), c.idWritten);
        // The tool must not create the digest file it was told to fill.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST_P(DbIdTest, UnreadableIdFileStaysAsItIs)
{
    // A container header whose body does not inflate.
    const QByteArray broken = QByteArray("PXML") + QByteArray(12, '\x01') + "not zlib";
    QFile f(IdFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    QString error;
    // An id file that exists but cannot be read is an error and not the same as an absent one, so
    // the tool stops with a reason instead of building a new file over it.
    EXPECT_EQ(Run({QStringLiteral("-p"), Folder()}, &error), kExitNoDigest);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(IdFile()), broken);
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/zqdbid.NG")));
}

TEST_P(DbIdTest, OtherRolesStillWriteTheMastersAfterARun)
{
    if (!OnServer())
        GTEST_SKIP() << "roles are the server's";
    // What an earlier version of the tool installed: a stamp table that a trigger on the masters
    // writes, which a role without rights on it cannot.
    Db().Run(QStringLiteral("CREATE TABLE zqchangestamp (tablename VARCHAR(64) PRIMARY KEY, "
                            "stamp BIGINT NOT NULL)"));
    Db().Run(QStringLiteral(
        "CREATE FUNCTION zq_change_stamp() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
        "INSERT INTO zqchangestamp VALUES (TG_TABLE_NAME, 1) ON CONFLICT (tablename) DO UPDATE "
        "SET stamp = zqchangestamp.stamp + 1; RETURN NULL; END $body$"));
    // A PostgreSQL trigger function runs with the rights of the role that fires it unless declared
    // otherwise. While this trigger exists, an insert by a role without rights on zqchangestamp
    // therefore fails as a whole.
    Db().Run(QStringLiteral("CREATE TRIGGER zq_change_stamp AFTER INSERT OR UPDATE OR DELETE ON "
                            "treemst FOR EACH STATEMENT EXECUTE FUNCTION zq_change_stamp()"));
    AddTreeRow(Db(), 1, QStringLiteral("99999"));
    // This run has to remove the trigger; the inserts by the other role below depend on it.
    ASSERT_EQ(Run(), kExitOk);
    const QString before = ReadIdFile(IdFile()).ages.join(u',');

    // Roles belong to the whole server and not to a schema, so the process id keeps parallel test
    // runs apart.
    const QString role = QStringLiteral("zqdbid_writer_%1").arg(QCoreApplication::applicationPid());
    Db().Run(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    // The guard also runs when an ASSERT leaves the test early. DROP OWNED comes first because a
    // role that still holds granted rights cannot be dropped.
    const auto drop = qScopeGuard([&] {
        Db().Run(QStringLiteral("DROP OWNED BY %1").arg(role));
        Db().Run(QStringLiteral("DROP ROLE %1").arg(role));
    });
    Db().Run(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(Owner, role));
    // The stamp table is left out of the grants on purpose, so a surviving trigger would make the
    // inserts below throw.
    Db().Run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON adminimst, treemst, "
                            "tansurefermst TO %1")
                 .arg(role));
    Db().Run(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(Owner, role));
    {
        // The inner scope ends the other role's connection before the guard drops the role.
        TMyDb writer;
        writer.Connect(AliasName, Owner, role, QString(), false);
        ASSERT_TRUE(writer.Connected());
        EXPECT_NO_THROW(AddTreeRow(writer, 2, QStringLiteral("99999")));
        EXPECT_NO_THROW(AddRefNo(writer, 31254));
    }
    // An empty result means that the trigger is gone.
    EXPECT_TRUE(Db().Run(QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = "
                                        "'zq_change_stamp'"))
                    .Rows.empty());
    // The other role's rows count as a change of the masters.
    ASSERT_EQ(Run(), kExitOk);
    const TIdFile after = ReadIdFile(IdFile());
    // On the server the ages follow the rows, so inserts made through another connection and role
    // must show as well.
    EXPECT_NE(after.ages.join(u','), before);
    EXPECT_EQ(after.database,
              (QStringList{QStringLiteral("M,1,99999"), QStringLiteral("M,2,99999")}));
    EXPECT_EQ(after.options, QStringList{QStringLiteral("東北マスタ")});
}

ZQ_DB_TEST_SUITE(DbIdTest);

// A folder with its own SQLite database file and nothing registered.
class DbIdFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UsePrivateSystemSettings();
        ClearRegistration();
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(Folder());
        TDbAlias alias;
        alias.Name = QStringLiteral("DBID_FOLDER_TEST");
        alias.Type = kDriverSQLite;
        alias.Path = Folder();
        AddSessionAlias(alias);
        {
            // The inner scope destroys the connection before its alias is removed.
            TMyDb db;
            db.Connect(alias.Name, QString(), QString(), QString(), false);
            CreateMasters(db);
            AddTreeRow(db, 101, QStringLiteral("00021"));
        }
        RemoveSessionAlias(alias.Name);
    }
    // A subfolder, so that dir itself holds no database and can serve as the folder without one.
    QString Folder() const { return dir.path() + QStringLiteral("/master"); }
    QTemporaryDir dir;
};

TEST_F(DbIdFolderTest, FolderDatabaseWithoutRegistration)
{
    TFrmMain run(dir.path() + QStringLiteral("/zqdbid"), {QStringLiteral("-p"), Folder()});
    ASSERT_EQ(run.FormCreate(), kExitOk) << run.LastError().toStdString();
    EXPECT_EQ(ReadIdFile(Folder() + QStringLiteral("/ADMINIMST.ID")).database,
              QStringList{QStringLiteral("R,101,00021")});
    EXPECT_TRUE(run.LastError().isEmpty());

    // Without a database in it, a folder gives no digest.
    TFrmMain other(dir.path() + QStringLiteral("/zqdbid"), {QStringLiteral("-p"), dir.path()});
    EXPECT_EQ(other.FormCreate(), kExitNoDigest);
    EXPECT_TRUE(other.LastError().contains(QStringLiteral("見つかりません")));
}

// The program itself: 8-bit exit statuses and the reason on standard error. It runs from a
// copy in a folder of its own, where its marker file goes.
TEST_F(DbIdFolderTest, ProgramExitStatusesAndReasons)
{
    const QString program = dir.path() + QStringLiteral("/bin/zqdbid");
    QDir().mkpath(dir.path() + QStringLiteral("/bin"));
    // QFile::copy takes over the permissions as well, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_DBID_PROGRAM), program));
    const QString marker = program + QStringLiteral(".NG");
    const QString digest = dir.path() + QStringLiteral("/digest.txt");
    // Each row gives the status, whether a marker file stays behind and a text that standard error
    // must contain. The marker row puts a folder in the marker's place, so the run fails although
    // its arguments are those of the success row.
    struct Case
    {
        const char *title;
        QStringList arguments;
        bool markerIsFolder; // the marker cannot be made
        int status;
        bool markerLeft;
        const char *stderrHas;
    } cases[] = {
        {"help", {QStringLiteral("--help")}, false, 0, false, ""},
        {"no folder", {}, false, 242, true, "-p"},
        {"digest file missing",
         {QStringLiteral("-p"), Folder(), QStringLiteral("-f"), digest},
         false,
         250,
         true,
         "digest.txt"},
        {"marker cannot be made", {QStringLiteral("-p"), Folder()}, true, 241, false, "zqdbid.NG"},
        {"success", {QStringLiteral("-p"), Folder()}, false, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The case before may have left a folder or a file under this name, and each of the two
        // calls removes only one kind.
        QDir(marker).removeRecursively();
        QFile::remove(marker);
        if (c.markerIsFolder)
            QDir().mkpath(marker);
        QProcess p;
        p.start(program, c.arguments);
        // Also fails when the program could not be started, not just when it runs longer than 60
        // seconds.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.status);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (c.status == 0) {
            // A successful run must be silent on standard error, so the text of the table counts
            // only for failures.
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        } else {
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrHas))) << err.toStdString();
        }
        // Asks for a file and not for mere existence, because the folder put there by the marker
        // case is still present and must not count as a marker.
        EXPECT_EQ(QFileInfo(marker).isFile(), c.markerLeft);
        // The help goes to standard output and has to list the exit statuses, of which 250 is
        // taken as a sample.
        if (c.arguments == QStringList{QStringLiteral("--help")}) {
            EXPECT_TRUE(p.readAllStandardOutput().contains("250"));
        }
    }
}

} // namespace
