/*
 * Exercises the session object TDbZQ from registration and login through creating, loading,
 * opening, storing and closing a work, and then its claim on that work when the connection is cut.
 * A usual path sets the database version, stores a design, logs in, copies the design into the
 * work tables with LoadDesignIntoWork and shows it through OpenDesignTree in a FakeTree. Results
 * are often checked through Db(), a separate connection, so they show what reached the database.
 * Messages collect in script->shown, which has to be cleared before a step whose messages are
 * counted. The registration, GlobalSettings, LockZQD() and SheetKindTable() live outside the
 * session objects and carry over from one session to the next.
 */
#include "database/DbZQ.h"

#include "ControllerFixture.h"
#include "DbTestFixture.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "database/DbAlias.h"
#include "database/LockZQD.h"
#include "database/MasterCaches.h"
#include "database/ObjectTables.h"
#include "database/SchemaTool.h"
#include "database/SqlDialect.h"
#include "foundation/RecentFiles.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace zq;
using namespace zqtest;

namespace {

// Ends the server session of a controller's connection, as a dropped link does, and waits
// until the server has let it go.
void CutConnection(TDbZQ &db)
{
    // pg_backend_pid() names the session that runs the query, so it has to be asked on the very
    // connection that is to be cut.
    const qint64 pid =
        db.Run(QStringLiteral("SELECT pg_backend_pid()")).Rows.at(0).at(0).toLongLong();
    // The cut needs a connection of its own: a session that ended itself could not watch the
    // result, and a query through db would make it reconnect.
    TMyDb admin;
    ASSERT_TRUE(admin.Connect(db.DatabaseName, db.Owner, db.User, db.TablePassword, false));
    admin.Run(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    // pg_terminate_backend only signals the session. Its advisory locks are released when it has
    // really ended, so a test that went on at once could still meet the old session's lock.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return admin
                       .Run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"),
                            {pid})
                       .Rows.at(0)
                       .at(0)
                       .toInt() == 0;
        },
        30000));
}

// Renames the design in the controller's work through its own connection (which reconnects
// when its connection was cut).
void RenameWorkDesign(TDbZQ &db, const QString &name)
{
    // The table object is built on the controller's own connection, so after a cut the
    // reconnection, and with it the retaking of the claim, happens within this sequence. When the
    // claim is lost, EDatabaseError leaves from here and the name stays as it was.
    TTblATW atw(&db);
    atw.DeclareWork(db.WorkId());
    atw.Open();
    atw.First();
    atw.ReadRecord();
    atw.Edit();
    atw.SetString(atw.IndexOfField(QStringLiteral("KOJINAME")), name);
    atw.Post();
    atw.Close();
}

// Registration in both scopes, value by value.
TEST(DbZQRegistration, UserScopeWinsValueByValue)
{
    // Each row lists which of the three values a scope holds. Registered values carry the prefix
    // "m-" or "u-", so a result tells which scope it came from.
    struct Case
    {
        const char *title;
        QStringList user, machine; // "Alias", "User", "Pass" present in each scope
        bool complete;
        QString owner;
    } cases[] = {
        {"alias user, rest machine", {"Alias"}, {"User", "Pass"}, true, "dbo"},
        {"machine only", {}, {"Alias", "User", "Pass"}, true, ""},
        {"both, user wins", {"Alias", "User", "Pass"}, {"Alias", "User", "Pass"}, true, "dbo"},
        {"pass missing", {"Alias"}, {"User"}, false, "dbo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The password file goes too, as it would win over the "Pass" values registered below.
        ClearRegistration();
        for (const QString &v : c.machine)
            Register(RegRoot::LocalMachine, v, QStringLiteral("m-") + v);
        for (const QString &v : c.user)
            Register(RegRoot::CurrentUser, v, QStringLiteral("u-") + v);
        TDbZQ db;
        // An incomplete registration returns false but still fills in what it found: with "pass
        // missing" the alias is "u-Alias", the user "m-User" and the password empty.
        EXPECT_EQ(db.ReadRegistration(), c.complete);
        // In these rows the owner is "dbo" where the user's scope supplies the alias, and empty
        // where only the machine scope does.
        EXPECT_EQ(db.SchemaOwner, c.owner);
        // The user's scope is asked first, then the machine's, for one value at a time. The first
        // row therefore expects "u-Alias", "m-User" and "m-Pass" side by side.
        const auto expected = [&](const QString &v) {
            return c.user.contains(v)      ? QStringLiteral("u-") + v
                   : c.machine.contains(v) ? QStringLiteral("m-") + v
                                           : QString();
        };
        EXPECT_EQ(db.Alias, expected(QStringLiteral("Alias")));
        EXPECT_EQ(db.UserName, expected(QStringLiteral("User")));
        EXPECT_EQ(db.Password, expected(QStringLiteral("Pass")));
    }
    ClearRegistration();
}

TEST(DbZQRegistration, OwnerOnlyPasswordFileWinsOverScrambledValues)
{
    ClearRegistration();
    Register(RegRoot::LocalMachine, QStringLiteral("Alias"), QStringLiteral("A"));
    Register(RegRoot::LocalMachine, QStringLiteral("User"), QStringLiteral("U"));
    Register(RegRoot::LocalMachine, QStringLiteral("Pass"), QStringLiteral("old"));
    // "old" stays registered beside the file, so both sources exist and the password read shows
    // which one wins.
    TDbZQ::SavePassword(QStringLiteral("secret"));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // The mask holds the group and other read and write bits; a single one of them left on the
    // file makes the result non-zero and fails the check.
    EXPECT_FALSE(QFile::permissions(TDbZQ::PasswordFile()) & others);
    TDbZQ db;
    ASSERT_TRUE(db.ReadRegistration());
    EXPECT_EQ(db.Password, QStringLiteral("secret"));
    // A file that others can read is not trusted with the password.
    QFile::setPermissions(TDbZQ::PasswordFile(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The registration still counts as complete, because the password falls back to the registered
    // value. Reading again on the same object also has to replace the "secret" of the first read.
    ASSERT_TRUE(db.ReadRegistration());
    EXPECT_EQ(db.Password, QStringLiteral("old"));
    ClearRegistration();
}

TEST(DbZQOptionLists, CategoriesSortedByOrderRailwayOnlyInTrackWorkEdition)
{
    TDbZQ db;
    // Takes the codes in list order without sorting them, so the comparisons check the order as
    // well as the contents.
    const auto codes = [&] {
        QList<int> list;
        for (int i = 0; i < db.GyomuOptions.Count(); ++i)
            list << db.GyomuOptions[i]->Code;
        return list;
    };
    db.BuildOptionLists();
    // The order is not numeric: 61 stands between 3 and 7, and 5 comes last. Code 13 is left out
    // while TrackWorkMode is off.
    EXPECT_EQ(codes(), (QList<int>{1, 2, 3, 61, 7, 9, 6, 41, 11, 12, 31, 32, 5}));
    db.TrackWorkMode = true;
    db.BuildOptionLists(); // built again, not appended
    EXPECT_EQ(codes(), (QList<int>{1, 2, 3, 61, 7, 9, 6, 41, 11, 12, 31, 32, 5, 13}));
    // A known code appends its name to the fixed heading; an unknown one such as 99 gives the
    // heading alone instead of failing.
    EXPECT_EQ(db.TreeCaption(13), QStringLiteral(" 体系ツリー    鉄道"));
    EXPECT_EQ(db.TreeCaption(99), QStringLiteral(" 体系ツリー    "));

    // A fatal check, because the rows below go up to index 14 and would reach past the end of a
    // shorter list.
    ASSERT_EQ(db.MasterOptions.Count(), 15);
    // Samples the first, the third and the last entry, so a missing or shifted row in between
    // shows up at index 14.
    const struct
    {
        int index;
        int systemClass;
        const char *code;
        const char *name;
    } masters[] = {
        {0, 101, "00020", "国土交通省(積上型積算方式)"},
        {2, 1, "99999", "国土交通省"},
        {14, 202, "07000", "ルサキ県(施工パッケージ型積算方式)"},
    };
    for (const auto &m : masters) {
        const TSMstOption *o = db.MasterOptions[m.index];
        EXPECT_EQ(o->SystemClass, m.systemClass);
        EXPECT_EQ(o->CodeText, QString::fromLatin1(m.code));
        EXPECT_EQ(o->Descriptor->Caption, QString::fromUtf8(m.name));
    }
    for (int i = 0; i < db.MasterOptions.Count(); ++i)
        EXPECT_TRUE(db.MasterOptions[i]->Selected) << i;
}

TEST(DbZQVersions, FindDBVersionMatchesNumberTextOrHeader)
{
    // A row searches by one of number, text or header and leaves the other two at zero or empty.
    struct Case
    {
        quint32 number;
        QString text, header;
        bool found;
        quint32 foundNumber;
        QString foundText;
    } cases[] = {
        {0x21000, "", "", true, 0x21000, "2.10.00"}, // the first of the rows sharing a number
        {0, "2.03.02", "", true, 0x21000, "2.03.02"},
        {0, " 2024.01", "", true, 0x202401, "2024.01"}, // blanks and case do not count here
        {0, "", DBVerList()[3].ExportHeader.toLower(), true, DBVerList()[3].Number,
         DBVerList()[3].Version},
        {0, "9.99", "", false, 0, "9.99"},
    };
    for (const Case &c : cases) {
        // The record is input and output at once: a match fills in the number and text of the row
        // found. The text "2.03.02" brings back number 0x21000 but keeps its own text, although a
        // search by that number gives "2.10.00". Without a match, "9.99" and 0 stay as they were
        // passed.
        TDBVerList v{c.number, c.text, c.header, QString()};
        EXPECT_EQ(TDbZQ::FindDBVersion(v), c.found) << c.text.toStdString();
        EXPECT_EQ(v.Number, c.foundNumber) << c.text.toStdString();
        EXPECT_EQ(v.Version, c.foundText) << c.text.toStdString();
    }
}

TEST(DbZQSettingsBlock, DefaultBoolNeverOverwritesAndCaseSensitivityCompares)
{
    // The three names cover the three states: "a" has a value, "b" is present but empty and "c" is
    // missing. An empty element counts as set, so only "c" receives the default.
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT><blenv><a>0</a><b/></blenv></ROOT>"));
    TXMLNode *env = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blenv")});
    for (const char *name : {"%a", "%b", "%c"})
        TDbZQ::SetDefaultBool(doc, env, QString::fromLatin1(name), true);
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%a")), QStringLiteral("0"));
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%b")), QString());
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%c")), QStringLiteral("1"));

    // A missing setting compares like "0". An empty document therefore differs from one with "1"
    // but not from one with "0".
    struct Case
    {
        const char *a, *b;
        bool differs;
    } cases[] = {
        {"<ROOT/>",
         "<ROOT><blenv><basicsysanscasesensitive>0</basicsysanscasesensitive></blenv></ROOT>",
         false},
        {"<ROOT/>",
         "<ROOT><blenv><basicsysanscasesensitive>1</basicsysanscasesensitive></blenv></ROOT>",
         true},
        {"<ROOT><blenv><basicsysanscasesensitive>1</basicsysanscasesensitive></blenv></ROOT>",
         "<ROOT><blenv><basicsysanscasesensitive>1</basicsysanscasesensitive></blenv></ROOT>",
         false},
    };
    for (const Case &c : cases) {
        TXMLTag a, b;
        a.LoadFromString(QString::fromLatin1(c.a));
        b.LoadFromString(QString::fromLatin1(c.b));
        EXPECT_EQ(TDbZQ::CaseSensitivityDiffers(a, b), c.differs) << c.b;
    }
}

TEST_P(DbZQTest, LoginSucceedsOrFailsWithItsMessage)
{
    // The rows go from a missing administration record to a missing registration. The version text
    // is compared exactly: the blank in " 2024.01" is enough to refuse the login, although
    // FindDBVersion ignores it.
    struct Case
    {
        const char *title;
        bool registered;
        QString version; // empty: no administration record
        bool ok;
        QString message;
        // The default lets rows that use the test database's own alias leave this field out.
        QString alias = QString(); // registered in place of the test database's
    } cases[] = {
        {"no administration record", true, "", false, "管理マスタデータがありません。"},
        {"older database", true, "2.10.00", false,
         "このシステムで使用可能なデータベースのバージョンではありません。\r\n"
         "データベースを2024.01に変更されるか、2.10.00に対応するプログラムに変更してください。"},
        {"blank before the version", true, " 2024.01", false,
         "このシステムで使用可能なデータベースのバージョンではありません。\r\n"
         "データベースを2024.01に変更されるか、 2024.01に対応するプログラムに変更してください。"},
        {"current database", true, "2024.01", true, ""},
        {"unknown alias", true, "2024.01", false,
         "データベースの別名「nosuch」が登録されていません。\r\n"
         "セットアップツール（zqbdesetup）で別名を登録してください。",
         "nosuch"},
        {"no registration", false, "2024.01", false, "登録情報がありません。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Empties the administration table first, so the first row runs without a record and the
        // others have only the one written for them.
        Db().Run(QStringLiteral("DELETE FROM ") + TTblADM(&Db()).TableName());
        if (!c.version.isEmpty())
            SetVersion(c.version);
        // The order matters: the full registration comes first, then a row takes it away or
        // overrides its alias. The override goes to the user's scope because that scope wins over
        // the machine's.
        RegisterTestDb();
        if (!c.registered)
            ClearRegistration();
        if (!c.alias.isEmpty())
            Register(RegRoot::CurrentUser, QStringLiteral("Alias"), c.alias);
        script->shown.clear();
        TDbZQ db;
        QStringList waits;
        // A caption opens the wait window and an empty one closes it, so the two entries expected
        // below are one opening and one closing.
        db.WaitWindow = [&](const QString &caption) { waits << caption; };
        EXPECT_EQ(db.Login(), c.ok);
        // The wait window is up while the database is reached, and gone on every way out.
        EXPECT_EQ(waits, (QStringList{QStringLiteral("ログイン"), QString()}));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script->shown.empty());
            EXPECT_EQ(db.UserId, TDbZQ::SessionUserId());
        } else {
            ASSERT_FALSE(script->shown.empty());
            // Only the last message is compared, which leaves room for others shown before it.
            EXPECT_EQ(script->shown.back().text, c.message);
            EXPECT_EQ(script->shown.back().caption, QStringLiteral("エラー"));
        }
    }
    // The version text was left as it was: nothing is updated.
    TTblADM adm(&Db());
    adm.Open();
    ASSERT_TRUE(adm.FindKey({1}));
    adm.ReadRecord();
    EXPECT_EQ(adm.GetString(1), QStringLiteral("2024.01"));
}

// A registration in the user's scope alone names no schema: every user of a server database
// reaches the same tables.
TEST_P(DbZQTest, DefaultSchemaOwnerIsTheServersOwn)
{
    // A user scope registration yields SchemaOwner "dbo". On PostgreSQL, Connect() drops it and
    // Owner ends up empty; on SQLite, Owner stays "dbo". A machine scope registration gives an
    // empty owner on both.
    for (bool userScope : {true, false}) {
        SCOPED_TRACE(userScope);
        ClearRegistration();
        const RegRoot root = userScope ? RegRoot::CurrentUser : RegRoot::LocalMachine;
        Register(root, QStringLiteral("Alias"), AliasName);
        Register(root, QStringLiteral("User"), QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_USER")));
        Register(root, QStringLiteral("Pass"),
                 QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_PASSWORD")));
        TDbZQ db;
        ASSERT_TRUE(db.ReadRegistration());
        EXPECT_EQ(db.SchemaOwner, userScope ? QStringLiteral("dbo") : QString());
        db.Connect();
        ASSERT_TRUE(db.Connected());
        EXPECT_EQ(db.Owner, OnServer() ? QString() : db.SchemaOwner);
    }
}

// Follows one design through two sessions: K1 is copied into a work, stored again as K2, left open
// at the end of the run, reopened by the next session and finally closed with its tables.
TEST_P(DbZQTest, WorkLifeCycleFromStoredDesignToClose)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    {
        // The user's options are set before the design is opened, with a top margin that differs
        // from the design's 25. The margins checked after opening then show which source won for
        // each option.
        TRegistry reg(RegRoot::CurrentUser);
        reg.OpenKey(OptionsKeyPath(), true);
        reg.WriteInteger(QStringLiteral("PrintMarginTop"), 10);
        reg.WriteInteger(QStringLiteral("PrintMarginLeft"), 12);
        reg.CloseKey();
    }
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login());
    db.BuildOptionLists();
    // Kept because the check after closing has to look for this user's control record.
    const QString user = db.UserId;
    FakeTree tree;
    // Without a work, opening returns false and does not touch the tree, and the business category
    // reads as -1.
    EXPECT_FALSE(db.OpenDesignTree(tree, false)); // no work yet
    EXPECT_FALSE(tree.designLook);
    EXPECT_EQ(db.GetWorkBusinessCategory(), -1);

    // The order is fixed: AddWork creates the control record that gives WorkId() its number,
    // CreateWorkTables makes the tables for that number, and only then is there somewhere to copy
    // the design to.
    db.TblCTD->AddWork(user, 1, QStringLiteral("K1"));
    const QString workNo = db.WorkId();
    ASSERT_TRUE(db.CreateWorkTables()) << Shown();
    db.LoadDesignIntoWork(QStringLiteral("K1"));
    EXPECT_EQ(db.GetWorkBusinessCategory(), 7);
    EXPECT_EQ(db.TreeCaption(db.GetWorkBusinessCategory()),
              QStringLiteral(" 体系ツリー    下水道"));
    ASSERT_TRUE(db.OpenDesignTree(tree, false));
    EXPECT_TRUE(tree.designLook);
    ASSERT_TRUE(tree.root);
    EXPECT_EQ(tree.root->TrNam, QStringLiteral("河川改修（第１回）"));
    EXPECT_EQ(tree.nodes, QStringList{QStringLiteral("掘削工")});
    EXPECT_EQ(tree.progressMax, 1);
    EXPECT_FALSE(tree.progressShown);
    // The tree is cleared before it is filled and expanded and marked afterwards. The exact list
    // also catches a step done twice.
    EXPECT_EQ(tree.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("expand"),
                                       QStringLiteral("mark")}));
    // The deleted sheet stays out; the unknown one is reported and left out.
    EXPECT_EQ(tree.shownSheets, QStringList{QStringLiteral("表紙")});
    // Exactly one message: the unknown sheet is reported, while the deleted one is left out
    // silently.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("設計書データに誤りがあります。\r\n処理を続行するのは危険です。\r\n"
                             "河川改修（第１回）の謎の表が認識出来ません。"));
    script->shown.clear();
    // Opening a design also enters its orderer in the recent list. value(0) gives an empty string
    // on an empty list, so a missing entry fails the comparison instead of stopping the run.
    QStringList orderers;
    LoadRecentHachu(orderers);
    EXPECT_EQ(orderers.value(0), QStringLiteral("北部建設局"));
    // The design's block wins over the user's options; what it lacks keeps the user's value.
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 25);
    EXPECT_EQ(GlobalSettings.PrintMarginLeft, 12);

    // Storing under a new code leaves K1 with both its rows and ties the work to K2, which the
    // next session confirms from the control record.
    db.StoreWorkAsDesign(tree, QStringLiteral("K2"));
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K2")), 1); // the deleted row stays out
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K1")), 2);

    // Set by hand so that the next session can show that the state is kept in the database and not
    // just in this object.
    db.Modified = true;
    // Ending the session keeps the work for the next run. Without this call the next login would
    // warn that the last run was not ended properly, and without the Disconnect() below it would
    // be refused as a second session.
    db.EndSession(tree);
    EXPECT_TRUE(script->shown.empty());
    db.Disconnect();

    // Next run: the work reopens as modified, tied to the new code.
    TDbZQ next;
    next.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(next.Login());
    EXPECT_TRUE(script->shown.empty()); // ended properly
    ASSERT_TRUE(next.OpenDesignTree(tree, false));
    EXPECT_TRUE(next.Modified);
    EXPECT_EQ(next.TblCTD->GetString(TTblCTD::fKojiCode), QStringLiteral("K2"));

    // The further table sets go with the work (on the embedded database they are the
    // connection's own, so the session that made them is asked).
    TTblTRW ref(&next);
    ref.DeclareWork(workNo + kWorkRefSuffix);
    ref.CreateWork();
    ASSERT_GE(ref.IndexInDatabase(), 0);
    // One cached record, so that the empty cache after closing is a result of CloseDesign.
    MMECache().Add(std::make_unique<TRecMME>());
    next.CloseDesign(tree);
    for (const QString &set :
         QStringList{workNo, workNo + kWorkRefSuffix, workNo + kWorkImportSuffix}) {
        // The loop variable hides the outer db, which is already disconnected; the two connections
        // asked are those of next and of the fixture.
        for (TMyDb *db : std::initializer_list<TMyDb *>{&next, &Db()}) {
            TTblTRW t(db);
            t.DeclareWork(set);
            EXPECT_LT(t.IndexInDatabase(), 0) << set.toStdString();
            TTblATW a(db);
            a.DeclareWork(set);
            EXPECT_LT(a.IndexInDatabase(), 0) << set.toStdString();
        }
    }
    // With the user's control record gone, the session is back where a first run starts:
    // OpenDesignTree returns false again.
    TTblCTD ctd(&Db());
    ctd.Open();
    EXPECT_FALSE(ctd.FindUserWork(user));
    EXPECT_FALSE(next.OpenDesignTree(tree, false));
    EXPECT_EQ(MMECache().Count(), 0);
}

TEST_P(DbZQTest, FreeSpaceOfTheDatabaseFolderWarnsAndRefuses)
{
    TDbZQ db;
    // Set by hand because neither Login() nor ReadRegistration() runs in this test.
    db.Alias = AliasName;
    // The qualified call reaches the base class's Connect, which takes its parameters directly and
    // so needs no registration.
    db.TMyDb::Connect(AliasName, Owner, QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_USER")),
                      QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_PASSWORD")), false);
    // Below 100 MB is refused, from 100 to below 120 passes with a warning, and from 120 on passes
    // silently. A negative figure such as -1 passes silently as well. The kind is not looked at in
    // rows where nothing is shown.
    struct Case
    {
        double mb;
        bool ok;
        MsgKind kind;
        bool shown;
    } cases[] = {
        {99.99, false, MsgKind::Error, true},    {100, true, MsgKind::Warning, true},
        {119.9, true, MsgKind::Warning, true},   {120, true, MsgKind::Information, false},
        {-1, true, MsgKind::Information, false},
    };
    QStringList asked;
    double current = 0;
    // Captures current by reference, so the loop changes the reported space without setting a new
    // function.
    db.FreeSpaceMB = [&](const QString &folder) {
        asked << folder;
        return current;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mb);
        current = c.mb;
        script->shown.clear();
        // On the server the check passes for every row, shows nothing and, as the empty list of
        // folders after the loop confirms, does not even ask for the free space.
        EXPECT_EQ(db.CheckDiskSpace(), OnServer() || c.ok);
        // The server database's space is not ours to check.
        const bool shown = !OnServer() && c.shown;
        ASSERT_EQ(script->shown.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(script->shown[0].kind, c.kind);
            EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("場所 (/")));
        }
    }
    EXPECT_EQ(asked.isEmpty(), OnServer());
    if (OnServer())
        return;
    // Goes through the path of a file "x" in the folder to get the folder's absolute form. Only
    // the path text is worked out, so the file need not exist.
    EXPECT_EQ(asked.value(0), QFileInfo(Folder() + QStringLiteral("/x")).absolutePath());
    // Too little room: the work's tables are not created.
    current = 50;
    script->shown.clear();
    // The control record is added and gives the work its number before the space is checked, so
    // the refusal below concerns the tables alone.
    db.TblCTD->AddWork(QStringLiteral("someone"), 1, QStringLiteral("K1"));
    EXPECT_FALSE(db.CreateWorkTables());
    EXPECT_EQ(script->shown.size(), 1u);
    TTblATW atw(&Db());
    atw.DeclareWork(db.WorkId());
    EXPECT_LT(atw.IndexInDatabase(), 0);
}

TEST_P(DbZQTest, BusinessCategoryIsChosenOrKept)
{
    TDbZQ db;
    db.BuildOptionLists();
    // The current category has to reach the chooser as its preselection, which is why preset
    // starts at a different value.
    db.GyomuKubn = 1;
    QString caption;
    int32_t preset = -1;
    int32_t answer = 0; // 0: the dialog is closed without a choice
    // Stands in for the dialog: returning false means closed without a choice and leaves code
    // unset, true hands back the chosen code. The list must be the session's own, so addresses are
    // compared.
    db.CategoryChooser = [&](const TGkbnOptions &categories, int32_t preselected,
                             const QString &cancel, int32_t &code) {
        EXPECT_EQ(&categories, &db.GyomuOptions);
        caption = cancel;
        preset = preselected;
        if (answer == 0)
            return false;
        code = answer;
        return true;
    };
    answer = 7;
    EXPECT_TRUE(db.SelectBusinessCategory());
    EXPECT_EQ(caption, QStringLiteral("終了"));
    EXPECT_EQ(preset, 1);
    EXPECT_EQ(db.GyomuKubn, 7);
    answer = 0;
    // Changing offers a cancel caption where the first selection offers an exit caption. Giving up
    // returns false and keeps the 7 chosen before.
    EXPECT_FALSE(db.ChangeBusinessCategory());
    EXPECT_EQ(caption, QStringLiteral("キャンセル"));
    EXPECT_EQ(db.GyomuKubn, 7);
}

TEST_P(DbZQTest, NewDesignGetsTheTopSheetsAndKeepsItsPrintStartPage)
{
    SetVersion(kDbVersionText);
    TDbZQ db;
    // A fatal failure inside StartWork only returns from that helper; this macro makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(StartWork(db, QStringLiteral("N1")));
    FakeTree tree;
    // A work without its attribute record is damaged; all twelve tables were opened by then.
    EXPECT_THROW(db.OpenWorkTables(), EZQError);
    // A failed OpenWorkTables leaves the tables open, so the caller has to call CloseWorkTables
    // after an exception too.
    EXPECT_TRUE(db.TblKRW->Active());
    db.CloseWorkTables();
    EXPECT_FALSE(db.TblKRW->Active());
    {
        TTblATW atw(&Db());
        // Supplies the missing attribute record through the other connection. Field 0 holds the
        // design code and field 2 the name that comes back in the caption of the tree's root.
        atw.DeclareWork(db.WorkId());
        atw.Open();
        atw.Append();
        atw.SetString(0, QStringLiteral("N1"));
        atw.SetString(2, QStringLiteral("新規"));
        atw.Post();
    }
    // Passing true marks a new design and adds the top sheets. The later openings pass false and
    // have to find the same sheets in the database.
    ASSERT_TRUE(db.OpenDesignTree(tree, true)) << Shown();
    EXPECT_EQ(tree.root->TrNam, QStringLiteral("新規（第０回）"));
    EXPECT_EQ(tree.shownSheets,
              (QStringList{QStringLiteral("表紙"), QStringLiteral("目次"),
                           SheetKindName(0x221000, 0xFFF000), SheetKindName(0x222000, 0xFFF000)}));
    // The rows are there for the next opening, in the same order.
    FakeTree again;
    ASSERT_TRUE(db.OpenDesignTree(again, false));
    EXPECT_EQ(again.shownSheets, tree.shownSheets);
    // LsOrder has to run from 0 without gaps, and LsNo has to match the first opening, so the rows
    // were read back and not made anew.
    for (int i = 0; i < again.root->LsList->Count(); ++i) {
        EXPECT_EQ((*again.root->LsList)[i]->LsOrder, i);
        EXPECT_EQ((*again.root->LsList)[i]->LsNo, (*tree.root->LsList)[i]->LsNo);
    }

    // A design that has no start page stored yet reports 1.
    EXPECT_EQ(db.GetPrintStartPage(), 1);
    db.SetPrintStartPage(5);
    EXPECT_EQ(db.GetPrintStartPage(), 5);

    // The settings dialog stores the design's block; the design counts as changed, and the
    // block's neighbours stay.
    db.OpenWorkTables();
    {
        // Closes the tables when the block is left, even by an exception, and so before
        // OpenDesignTree is called again below.
        const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
        TZQRegistry record;
        LoadOptions(record, false);
        record.PrintMarginTop = 41;
        // Cleared so that the flag checked after the next call can only have been set by
        // SaveEnvBlock.
        db.Modified = false;
        db.SaveEnvBlock(record);
        EXPECT_TRUE(db.Modified);
    }
    // Wiped so that the 41 expected below can only come from the design's block when the design is
    // opened.
    GlobalSettings.PrintMarginTop = 0;
    FakeTree third;
    ASSERT_TRUE(db.OpenDesignTree(third, false));
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 41);
    EXPECT_EQ(db.GetPrintStartPage(), 5);
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

TEST_P(DbZQTest, DesignFileLockFollowsTheWork)
{
    SetVersion(kDbVersionText);
    // The lock file takes the design file's path with the extension changed, so A123.zqd is
    // guarded by A123.lck in the same folder.
    const QString design = Folder() + QStringLiteral("/A123.zqd");
    const QString lock = Folder() + QStringLiteral("/A123.lck");
    StoreDesign(QStringLiteral("K1"), design);
    // The setting is shared by the whole run, so its value is kept here and put back after the
    // loop.
    const bool wasEnabled = LockZQD().Enabled;
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        LockZQD().Enabled = enabled;
        TDbZQ db;
        ASSERT_NO_FATAL_FAILURE(StartWork(db, QStringLiteral("K1")));
        db.LoadDesignIntoWork(QStringLiteral("K1"));
        FakeTree tree;
        ASSERT_TRUE(db.OpenDesignTree(tree, false));
        // With locking enabled the file exists while the design is open and goes when it is
        // closed. With locking disabled it does not appear at all.
        EXPECT_EQ(QFileInfo::exists(lock), enabled);
        db.CloseDesign(tree);
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
    LockZQD().Enabled = wasEnabled;
}

TEST_P(DbZQTest, FailedStoreLeavesNoHalfCopiedDesign)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartStoredWork(db, QStringLiteral("K1")));
    FakeTree tree;
    ASSERT_TRUE(db.OpenDesignTree(tree, false));
    script->shown.clear();
    // The last stored table is gone: the tree and sheets were copied before the copy failed.
    TTblKRD(&Db()).DeleteTable();
    Db().SchemaChanged();
    // This call reports the failure as a message, where StoreWork throws. The checks after it need
    // all of K2 gone, including the rows copied before the missing table was reached.
    db.StoreWorkAsDesign(tree, QStringLiteral("K2"));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].kind, MsgKind::Error);
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K2")), 0);
    EXPECT_EQ(StoredRows(TTblSLD(&Db()), QStringLiteral("K2")), 0);
    TTblCTD ctd(&Db());
    ctd.Open();
    ASSERT_TRUE(ctd.FindUserWork(db.UserId));
    ctd.ReadRecord();
    // The work is tied to the new code only after a complete store, so after the failure it still
    // belongs to K1.
    EXPECT_EQ(ctd.GetString(TTblCTD::fKojiCode), QStringLiteral("K1"));

    // The work was never ended (the run broke off): the next login warns and goes on.
    db.Disconnect();
    script->shown.clear();
    TDbZQ next;
    // A run that was not ended properly brings a warning but does not stop the login.
    EXPECT_TRUE(next.Login());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("前回使用時に正しく終了処理が行われませんでした。\r\n"
                             "現在開いている作成中のデータに欠損がないか、ご確認ください。"));
}

// Another user working on a stored design would store their copy over this one later: storing
// under that code is refused with the design in use and its code, and nothing is stored.
TEST_P(DbZQTest, StoringUnderACodeAnotherUserWorksOnIsRefused)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    StoreDesign(QStringLiteral("K2"));
    // A control record of user "other" with K2 is all it takes to make that design count as in
    // use; no second program has to run.
    Db().Run(QStringLiteral("INSERT INTO CONTROLDAT (USERID, FILEID, WORKID, DATAID, KOJICODE, "
                            "CONTSTUT, HNKOFLAG) VALUES ('other', 1, '9001', 0, 'K2', 1, 0)"));
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartStoredWork(db, QStringLiteral("K1")));
    FakeTree tree;
    try {
        // StoreWork throws EZQError where StoreWorkAsDesign shows a message. If it returns, the
        // line after it records the failure, as EXPECT_THROW could not compare the text.
        db.StoreWork(tree, QStringLiteral("K2"), true);
        ADD_FAILURE() << "stored over another user's design";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("指定された設計書は現在使用中です。\r\n設計書コード　K2"));
    }
    // The refusal must also give up the table lock, or other users would be kept waiting by a
    // store that did not happen.
    EXPECT_FALSE(db.HoldsTableLock());
    // K2 keeps its original two rows. Storing as K3 next shows that the same session goes on
    // working after the refusal.
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K2")), 2);
    db.StoreWork(tree, QStringLiteral("K3"), true);
    EXPECT_EQ(StoredRows(TTblATD(&Db()), QStringLiteral("K3")), 1);
}

TEST_P(DbZQTest, FailureHalfWayThroughALoadLeavesTheWorkEmpty)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    TDbZQ db;
    ASSERT_NO_FATAL_FAILURE(StartWork(db, QStringLiteral("K1")));
    // The stored figure table is gone: the copy fails after the tree was copied.
    TTblFGD(&Db()).DeleteTable();
    Db().SchemaChanged();
    // The failure is reported as a message and the call returns, so the control record and the
    // work tables are still there to be looked at.
    db.LoadDesignIntoWork(QStringLiteral("K1"));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].kind, MsgKind::Error);
    // Elements of an initializer_list are const, so a unique_ptr could not be moved out of one.
    // Raw pointers are listed instead, and each is taken over at the top of the loop body.
    for (TMyTbl *t : std::initializer_list<TMyTbl *>{new TTblATW(&Db()), new TTblTRW(&Db())}) {
        std::unique_ptr<TMyTbl> owned(t);
        static_cast<TDesignWorkTbl *>(t)->DeclareWork(db.WorkId());
        t->Open();
        EXPECT_TRUE(t->IsEmpty()) << t->TableName().toStdString();
        t->Close();
    }
}

TEST_P(DbZQTest, DesignBlockOverridesTheUsersOptions)
{
    // A settings file's block builds on the user's prepared "\Default" key.
    {
        TRegistry reg;
        reg.OpenKey(DefaultKeyPath(), true);
        reg.WriteInteger(QStringLiteral("PrintMarginTop"), 10);
        reg.WriteBool(QStringLiteral("BasicSktnAuto"), false);
        reg.CloseKey();
    }
    // An empty element keeps the user's 10, while text that is not a number reads as 0. The
    // control base accepts only 0 and 1 here: 3 and -1 both leave it at 0.
    struct Case
    {
        const char *title;
        QString block; // tag text of the design's document; empty: no "%blenv"
        int marginTop;
        int ctrlBase;
        bool sktnAuto;
    } cases[] = {
        {"no block", "", 10, 0, false},
        {"design value", "<ROOT><blenv><printmargintop>25</printmargintop></blenv></ROOT>", 25, 0,
         false},
        {"not a number", "<ROOT><blenv><printmargintop>abc</printmargintop></blenv></ROOT>", 0, 0,
         false},
        {"empty element", "<ROOT><blenv><printmargintop/></blenv></ROOT>", 10, 0, false},
        {"zero or one",
         "<ROOT><blenv><kplnctrlbase>3</kplnctrlbase><basicsktnauto>1</basicsktnauto></blenv></"
         "ROOT>",
         10, 0, true},
        {"minus one", "<ROOT><blenv><kplnctrlbase>-1</kplnctrlbase></blenv></ROOT>", 10, 0, false},
        {"one", "<ROOT><blenv><kplnctrlbase>1</kplnctrlbase></blenv></ROOT>", 10, 1, false},
    };
    TDbZQ db;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TXMLTag doc;
        if (!c.block.isEmpty())
            doc.LoadFromString(c.block);
        TZQRegistry record;
        // The document is passed in, so no work has to be open and the session is not even
        // connected.
        db.LoadEnvBlock(record, &doc);
        EXPECT_EQ(record.PrintMarginTop, c.marginTop);
        EXPECT_EQ(record.KPLNCtrlBase, c.ctrlBase);
        EXPECT_EQ(record.BasicSktnAuto, c.sktnAuto);
        // Comparing the whole record shows that without a block no option at all departs from the
        // prepared defaults.
        if (c.block.isEmpty()) {
            TZQRegistry fromDefault;
            LoadOptions(fromDefault, true);
            EXPECT_EQ(record, fromDefault);
        }
    }
}

TEST_P(DbZQTest, SheetKindNamesAndSavedBlocksReadBack)
{
    TDbZQ db;
    // Points into the shared table, so LoadEnvBlock's changes to this entry are seen directly.
    TSheetKind *cvs = nullptr;
    for (TSheetKind &k : SheetKindTable())
        if (k.Mnemonic == QLatin1String("CVS"))
            cvs = &k;
    ASSERT_NE(cvs, nullptr);
    // The text is a flag, then an optional name after a comma. "1" alone empties the name, and
    // quotes let a name contain a comma: 0,"a,b" gives a switched-off flag and the name a,b.
    struct Case
    {
        QString text;
        bool flag;
        QString name;
    } cases[] = {
        {"1,河川名", true, "河川名"},
        {"1", true, ""},
        {"0,\"a,b\"", false, "a,b"},
    };
    for (const Case &c : cases) {
        // Both fields start out different from what is expected, so a load that skipped one of
        // them would be noticed.
        cvs->UserNameFlag = !c.flag;
        cvs->UserName = QStringLiteral("before");
        TXMLTag doc;
        TXMLNode *names = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%bltpna")});
        doc.WriteString(names, c.text, QStringLiteral("CVS"));
        TZQRegistry record;
        db.LoadEnvBlock(record, &doc);
        EXPECT_EQ(cvs->UserNameFlag, c.flag) << c.text.toStdString();
        EXPECT_EQ(cvs->UserName, c.name) << c.text.toStdString();
    }

    // Saving and loading again keeps every option, the two material-line options apart.
    TZQRegistry saved;
    LoadOptions(saved, true);
    saved.PrintMarginTop = 33;
    // The two similar options get opposite values; if they shared one stored name, one of them
    // would come back wrong.
    saved.BasicCalCUZairLine = true;
    saved.BasicCalCPZairLine = false;
    saved.ColorPalette[7] = 0x123456;
    saved.Print_CGG_02 = 5;
    TXMLTag doc;
    db.SaveEnvBlock(saved, &doc);
    TXMLNode *env = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blenv")});
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%basiccalcuzairline")), QStringLiteral("1"));
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%Print_CGG_02")), QStringLiteral("5"));
    // A palette entry is stored under its index in two digits, here 07, and its value as a decimal
    // number.
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("ColorPalette07")), QString::number(0x123456));
    // The fallback text tells a missing entry from an empty one: this option must not be written
    // to the block.
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%basicsysnotify"), QStringLiteral("absent")),
              QStringLiteral("absent"));
    TZQRegistry loaded;
    db.LoadEnvBlock(loaded, &doc);
    EXPECT_EQ(loaded, saved);
}

// Sessions of one user share one work and would close each other's design: a second session
// of the same user on the same database is refused with a message until the first one ends.
TEST_P(DbZQTest, SecondSessionOfTheSameUserIsRefusedUntilTheFirstEnds)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    TDbZQ first;
    ASSERT_NO_FATAL_FAILURE(StartStoredWork(first, QStringLiteral("K1")));
    const QString workNo = first.WorkId();
    script->shown.clear();
    {
        // The refused session lives only in this block, so its destructor has run before the first
        // session's work is checked. Neither the refused login nor the clean-up may touch that
        // work.
        TDbZQ second;
        EXPECT_FALSE(second.Login());
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].kind, MsgKind::Error);
        EXPECT_EQ(
            script->shown[0].text,
            QStringLiteral("このデータベースは同じユーザー（%1）の別のプログラムで使用中です。"
                           "\r\nそのプログラムを終了してから、もう一度実行してください。")
                .arg(TDbZQ::SessionUserId()));
    }
    // The first session's work is whole.
    FakeTree tree;
    ASSERT_TRUE(first.OpenDesignTree(tree, false));
    EXPECT_EQ(first.WorkId(), workNo);
    EXPECT_EQ(tree.nodes, QStringList{QStringLiteral("掘削工")});

    // Ending the session and disconnecting frees the claim. The next login then succeeds and finds
    // the same work number, not a new work.
    first.EndSession(tree);
    first.Disconnect();
    script->shown.clear();
    TDbZQ next;
    next.FormulaServices = std::make_unique<TFormulaServices>();
    EXPECT_TRUE(next.Login()) << Shown();
    ASSERT_TRUE(next.OpenDesignTree(tree, false));
    EXPECT_EQ(next.WorkId(), workNo);
}

ZQ_DB_TEST_SUITE(DbZQTest);

// A program with its work on the server, whose connection the tests cut.
class ClaimTest : public DbZQTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as OnServer() and the helpers rely on the fixture. The skip
        // returns from SetUp and leaves out the test body, but TearDown still runs, so closing
        // first must also work when it was not started.
        DbZQTest::SetUp();
        if (!OnServer())
            GTEST_SKIP() << "the embedded database keeps its claims in files across reconnections";
        SetVersion(kDbVersionText);
        StoreDesign(QStringLiteral("K1"));
        ASSERT_NO_FATAL_FAILURE(StartStoredWork(first, QStringLiteral("K1")));
    }
    void TearDown() override
    {
        // The program's connection is closed before the base class takes down the database it
        // uses.
        first.Close();
        DbZQTest::TearDown();
    }
    TDbZQ first;
};

// The server cannot tell a program whose connection is down from one that ended. While the
// first program's connection is cut, a second program of the same user is refused; the first
// takes its claim back when it reconnects and stores its work whole.
TEST_P(ClaimTest, ACutConnectionKeepsTheWorkOfItsProgramAndTheSecondProgramWaits)
{
    // With its session gone, the server holds no lock for the first program. The second login must
    // be refused all the same, before the first has reconnected.
    CutConnection(first);

    script->shown.clear();
    {
        TDbZQ second;
        EXPECT_FALSE(second.Login());
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("別のプログラムで使用中")))
            << Shown();
    }
    // The first use of the cut connection: it reconnects, takes the claim back and writes the name
    // in one go.
    RenameWorkDesign(first, QStringLiteral("河川改修（変更）"));
    EXPECT_FALSE(first.ClaimLost());
    FakeTree tree;
    first.StoreWork(tree, QStringLiteral("K1"), true);
    // Reads the stored table through the fixture's connection, so the new name has gone through
    // the work and into the design.
    EXPECT_EQ(Db().Run(QStringLiteral("SELECT KOJINAME FROM ATTRIBUTEDAT WHERE KOJICODE = 'K1'"))
                  .Rows.at(0)
                  .at(0)
                  .toString(),
              QStringLiteral("河川改修（変更）"));
    first.EndSession(tree);
    first.Disconnect();
    TDbZQ next;
    next.FormulaServices = std::make_unique<TFormulaServices>();
    EXPECT_TRUE(next.Login()) << Shown();
}

// When another session holds the claim after the reconnection, the program writes nothing more
// and says why; a lock its own cut session still holds is taken back.
TEST_P(ClaimTest, AProgramThatCannotTakeItsClaimBackStopsWriting)
{
    // The key of the advisory lock that stands for the claim, worked out from the schema owner and
    // the user. Taking the same number on another connection is how the test plays a rival holder.
    const qint64 claim = SessionClaimNumber(first.Owner, first.UserId);

    // The cut session is not yet gone on the server: it is this program's own and is ended.
    CutConnection(first);
    auto stale = Connect();
    // Gives this connection the name of the first program's own session, made of process id and
    // session name, by which a leftover lock is recognised as its own. The false makes the name
    // last for the session, not just the transaction.
    stale->Run(QStringLiteral("SELECT set_config('application_name', ?, false)"),
               {QStringLiteral("zq/%1/%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(first.Session.SessionName)});
    // The lock is bound to the session and stays until that session ends. The rename below can
    // therefore only succeed if the stale session is ended.
    ASSERT_TRUE(stale->Run(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {claim})
                    .Rows.at(0)
                    .at(0)
                    .toBool());
    RenameWorkDesign(first, QStringLiteral("一"));
    EXPECT_FALSE(first.ClaimLost());

    // Another session's: nothing is written from then on.
    CutConnection(first);
    // This connection takes the same lock without being given the first program's name, so it
    // counts as a stranger and must be left alone.
    auto other = Connect();
    ASSERT_TRUE(other->Run(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {claim})
                    .Rows.at(0)
                    .at(0)
                    .toBool());
    // The second attempt shows that the loss is lasting: trying again gives the same message and
    // does not slip through on a fresh connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            RenameWorkDesign(first, QStringLiteral("二"));
            ADD_FAILURE() << "written without the claim";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), first.ClaimLostMessage());
        }
    }
    EXPECT_TRUE(first.ClaimLost());
    EXPECT_TRUE(first.ClaimLostMessage().contains(first.UserId));
    TTblATW atw(&Db());
    atw.DeclareWork(first.WorkId());
    // The name from before the loss is still there, so neither refused attempt left "二" in the
    // work table.
    EXPECT_EQ(Db().Run(QStringLiteral("SELECT KOJINAME FROM ") + atw.TableName())
                  .Rows.at(0)
                  .at(0)
                  .toString(),
              QStringLiteral("一"));
}

ZQ_DB_TEST_SUITE(ClaimTest);

} // namespace
