#include "database/DbZQ.h"

#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbAlias.h"
#include "database/ObjectTables.h"
#include "database/SchemaTool.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QFile>

using namespace zq;

namespace {

void ClearRegistration()
{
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

void Register(RegRoot root, const QString &name, const QString &value)
{
    TRegistry reg(root);
    reg.OpenKey(TDbZQ::RegistrationKey(), true);
    reg.WriteString(name, name == QLatin1String("Alias") ? value : ScrambleText(value));
    reg.CloseKey();
}

// Registration in both scopes, value by value.
TEST(DbZQRegistration, UserScopeWinsValueByValue)
{
    struct Case {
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
        ClearRegistration();
        for (const QString &v : c.machine)
            Register(RegRoot::LocalMachine, v, QStringLiteral("m-") + v);
        for (const QString &v : c.user)
            Register(RegRoot::CurrentUser, v, QStringLiteral("u-") + v);
        TDbZQ db;
        EXPECT_EQ(db.ReadRegistration(), c.complete);
        EXPECT_EQ(db.SchemaOwner, c.owner);
        const auto expected = [&](const QString &v) {
            return c.user.contains(v) ? QStringLiteral("u-") + v
                   : c.machine.contains(v) ? QStringLiteral("m-") + v : QString();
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
    TDbZQ::SavePassword(QStringLiteral("secret"));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFile::permissions(TDbZQ::PasswordFile()) & others);
    TDbZQ db;
    ASSERT_TRUE(db.ReadRegistration());
    EXPECT_EQ(db.Password, QStringLiteral("secret"));
    // A file that others can read is not trusted with the password.
    QFile::setPermissions(TDbZQ::PasswordFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(db.ReadRegistration());
    EXPECT_EQ(db.Password, QStringLiteral("old"));
    ClearRegistration();
}

// A fake of the main window's tree view.
class FakeTree : public IDesignTreeView {
public:
    bool designLook = false;
    int clears = 0;
    QString root;
    QStringList nodes;
    int saves = 0;
    void ClearTree() override
    {
        ++clears;
        root.clear();
        nodes.clear();
    }
    void SetDesignLook(bool open) override { designLook = open; }
    void InsertRoot(const QString &caption) override { root = caption; }
    void LoadChildren(TTblTRW &tree) override
    {
        for (tree.First(); !tree.Eof(); tree.Next()) {
            tree.ReadRecord();
            if (tree.GetInteger(6) == 0)
                nodes << tree.GetString(12);
        }
    }
    void SaveNodeStates(TTblTRW &) override { ++saves; }
};

class DbZQTest : public zqtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateStoredSchema(Db());
        ClearRegistration();
        Register(RegRoot::CurrentUser, QStringLiteral("Alias"), AliasName);
        Register(RegRoot::CurrentUser, QStringLiteral("User"), QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_USER")));
        Register(RegRoot::CurrentUser, QStringLiteral("Pass"), QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_PASSWORD")));
        if (!Owner.isEmpty()) {
            TRegistry reg(RegRoot::CurrentUser);
            reg.OpenKey(TDbZQ::RegistrationKey(), true);
            reg.WriteString(QStringLiteral("Owner"), Owner);
            reg.CloseKey();
        }
    }
    void TearDown() override
    {
        ClearRegistration();
        DbTest::TearDown();
    }
    void SetVersion(const QString &version)
    {
        TTblADM adm(&Db());
        adm.Open();
        adm.Append();
        adm.SetInteger(0, 1);
        adm.SetString(1, version);
        adm.SetString(2, QStringLiteral("20240101"));
        adm.Post();
        adm.Close();
    }
    // A stored design: its attribute record and two tree rows, one of them deleted.
    void StoreDesign(const QString &code)
    {
        TTblATD atd(&Db());
        atd.Open();
        atd.Append();
        atd.SetString(0, code);
        atd.SetString(2, QStringLiteral("河川改修"));
        atd.SetSmallint(42, 1);
        TXMLTag doc;
        doc.LoadFromString(QStringLiteral("<ROOT><blenv><printmargintop>25</printmargintop></blenv></ROOT>"));
        atd.SetXML(atwKojiSansiki, &doc);
        atd.Post();
        atd.Close();
        TTblTRD trd(&Db());
        trd.Open();
        const struct { int no; int del; const char *name; } rows[] = {{1, 0, "掘削工"}, {2, 3, "盛土工"}};
        for (const auto &r : rows) {
            trd.Append();
            trd.SetString(0, code);
            trd.SetInteger(1, r.no);
            trd.SetSmallint(2, 1);
            trd.SetInteger(3, 0);
            trd.SetInteger(4, r.no);
            trd.SetInteger(5, 0);
            trd.SetInteger(6, r.del);
            trd.SetString(12, QString::fromUtf8(r.name));
            trd.Post();
        }
        trd.Close();
    }
    int StoredRows(TMyTbl &&table, const QString &code)
    {
        return table.CountRecords(QStringLiteral("KOJICODE = ?"), {code});
    }
    // What was shown so far, for failure output.
    std::string Shown()
    {
        QStringList texts;
        for (const auto &m : script->shown)
            texts << m.text;
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    zqtest::MessageScript script;
};

TEST_P(DbZQTest, LoginSucceedsOrFailsWithItsMessage)
{
    struct Case {
        const char *title;
        bool registered;
        QString version; // empty: no administration record
        bool ok;
        QString message;
    } cases[] = {
        {"no administration record", true, "", false, "管理マスタデータがありません。"},
        {"older database", true, "2.10.00", false,
         "このシステムで使用可能なデータベースのバージョンではありません。\r\n"
         "データベースを2024.01に変更されるか、2.10.00に対応するプログラムに変更してください。"},
        {"blank before the version", true, " 2024.01", false,
         "このシステムで使用可能なデータベースのバージョンではありません。\r\n"
         "データベースを2024.01に変更されるか、 2024.01に対応するプログラムに変更してください。"},
        {"current database", true, "2024.01", true, ""},
        {"no registration", false, "2024.01", false, "登録情報がありません。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Db().Run(QStringLiteral("DELETE FROM ") + TTblADM(&Db()).TableName());
        if (!c.version.isEmpty())
            SetVersion(c.version);
        if (!c.registered)
            ClearRegistration();
        script->shown.clear();
        TDbZQ db;
        EXPECT_EQ(db.Login(), c.ok);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script->shown.empty());
            EXPECT_EQ(db.UserId, TDbZQ::SessionUserId());
        } else {
            ASSERT_FALSE(script->shown.empty());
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

TEST_P(DbZQTest, WorkLifeCycleFromStoredDesignToClose)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    {
        TRegistry reg(RegRoot::CurrentUser);
        reg.OpenKey(OptionsKeyPath(), true);
        reg.WriteInteger(QStringLiteral("PrintMarginTop"), 10);
        reg.WriteInteger(QStringLiteral("PrintMarginLeft"), 12);
        reg.CloseKey();
    }
    TDbZQ db;
    ASSERT_TRUE(db.Login());
    const QString user = db.UserId;
    FakeTree tree;
    EXPECT_FALSE(db.OpenDesignTree(tree, false)); // no work yet
    EXPECT_FALSE(tree.designLook);

    db.TblCTD->AddWork(user, 1, QStringLiteral("K1"));
    const QString workNo = db.WorkId();
    ASSERT_TRUE(db.CreateWorkTables()) << Shown();
    db.LoadDesignIntoWork(QStringLiteral("K1"));
    ASSERT_TRUE(db.OpenDesignTree(tree, false));
    EXPECT_TRUE(tree.designLook);
    EXPECT_EQ(tree.root, QStringLiteral("河川改修（第１回）"));
    EXPECT_EQ(tree.nodes, QStringList{QStringLiteral("掘削工")});
    // The design's block wins over the user's options; what it lacks keeps the user's value.
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 25);
    EXPECT_EQ(GlobalSettings.PrintMarginLeft, 12);

    db.StoreWorkAsDesign(tree, QStringLiteral("K2"));
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K2")), 1); // the deleted row stays out
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K1")), 2);

    db.Modified = true;
    db.EndSession(tree);
    EXPECT_TRUE(script->shown.empty());

    // Next run: the work reopens as modified, tied to the new code.
    TDbZQ next;
    ASSERT_TRUE(next.Login());
    EXPECT_TRUE(script->shown.empty()); // ended properly
    ASSERT_TRUE(next.OpenDesignTree(tree, false));
    EXPECT_TRUE(next.Modified);
    EXPECT_EQ(next.TblCTD->GetString(TTblCTD::fKojiCode), QStringLiteral("K2"));

    // The further table sets go with the work.
    TTblTRW ref(&Db());
    ref.DeclareWork(workNo + kWorkRefSuffix);
    ref.CreateWork();
    next.CloseDesign(tree);
    for (const QString &set : QStringList{workNo, workNo + kWorkRefSuffix, workNo + kWorkImportSuffix}) {
        TTblTRW t(&Db());
        t.DeclareWork(set);
        EXPECT_LT(t.IndexInDatabase(), 0) << set.toStdString();
        TTblATW a(&Db());
        a.DeclareWork(set);
        EXPECT_LT(a.IndexInDatabase(), 0) << set.toStdString();
    }
    TTblCTD ctd(&Db());
    ctd.Open();
    EXPECT_FALSE(ctd.FindUserWork(user));
    EXPECT_FALSE(next.OpenDesignTree(tree, false));
}

TEST_P(DbZQTest, FailureHalfWayThroughALoadLeavesTheWorkEmpty)
{
    SetVersion(kDbVersionText);
    StoreDesign(QStringLiteral("K1"));
    TDbZQ db;
    ASSERT_TRUE(db.Login());
    db.TblCTD->AddWork(db.UserId, 1, QStringLiteral("K1"));
    ASSERT_TRUE(db.CreateWorkTables()) << Shown();
    // The stored figure table is gone: the copy fails after the tree was copied.
    TTblFGD(&Db()).DeleteTable();
    Db().SchemaChanged();
    db.LoadDesignIntoWork(QStringLiteral("K1"));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].kind, MsgKind::Error);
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
    // A settings file's block builds on the prepared "\Default" key.
    {
        TRegistry reg(RegRoot::LocalMachine);
        reg.OpenKey(DefaultKeyPath(), true);
        reg.WriteInteger(QStringLiteral("PrintMarginTop"), 10);
        reg.WriteBool(QStringLiteral("BasicSktnAuto"), false);
        reg.CloseKey();
    }
    struct Case {
        const char *title;
        QString block; // tag text of the design's document; empty: no "%blenv"
        int marginTop;
        int ctrlBase;
        bool sktnAuto;
    } cases[] = {
        {"no block", "", 10, 0, false},
        {"design value", "<ROOT><blenv><printmargintop>25</printmargintop></blenv></ROOT>", 25, 0, false},
        {"not a number", "<ROOT><blenv><printmargintop>abc</printmargintop></blenv></ROOT>", 0, 0, false},
        {"empty element", "<ROOT><blenv><printmargintop/></blenv></ROOT>", 10, 0, false},
        {"zero or one", "<ROOT><blenv><kplnctrlbase>3</kplnctrlbase><basicsktnauto>1</basicsktnauto></blenv></ROOT>",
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
        db.LoadEnvBlock(record, &doc);
        EXPECT_EQ(record.PrintMarginTop, c.marginTop);
        EXPECT_EQ(record.KPLNCtrlBase, c.ctrlBase);
        EXPECT_EQ(record.BasicSktnAuto, c.sktnAuto);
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
    TSheetKind *cvs = nullptr;
    for (TSheetKind &k : SheetKindTable())
        if (k.Mnemonic == QLatin1String("CVS"))
            cvs = &k;
    ASSERT_NE(cvs, nullptr);
    struct Case { QString text; bool flag; QString name; } cases[] = {
        {"1,河川名", true, "河川名"},
        {"1", true, ""},
        {"0,\"a,b\"", false, "a,b"},
    };
    for (const Case &c : cases) {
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
    saved.BasicCalCUZairLine = true;
    saved.BasicCalCPZairLine = false;
    saved.ColorPalette[7] = 0x123456;
    saved.Print_CGG_02 = 5;
    TXMLTag doc;
    db.SaveEnvBlock(saved, &doc);
    TXMLNode *env = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blenv")});
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%basiccalcuzairline")), QStringLiteral("1"));
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%Print_CGG_02")), QStringLiteral("5"));
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("ColorPalette07")), QString::number(0x123456));
    EXPECT_EQ(doc.ReadString(env, QStringLiteral("%basicsysnotify"), QStringLiteral("absent")), QStringLiteral("absent"));
    TZQRegistry loaded;
    db.LoadEnvBlock(loaded, &doc);
    EXPECT_EQ(loaded, saved);
}

ZQ_DB_TEST_SUITE(DbZQTest);

} // namespace
