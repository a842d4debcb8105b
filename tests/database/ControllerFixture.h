#pragma once
// A controller on the test database: registration, login and a fresh work, and a fake of the
// main window's tree view.
#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/LockZQD.h"
#include "database/MasterTables.h"
#include "database/SchemaTool.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/Registry.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace zqtest {

using namespace zq;

inline void Register(RegRoot root, const QString &name, const QString &value)
{
    TRegistry reg(root);
    reg.OpenKey(TDbZQ::RegistrationKey(), true);
    reg.WriteString(name, name == QLatin1String("Alias") ? value : ScrambleText(value));
    reg.CloseKey();
}

// A fake of the main window's tree view.
class FakeTree : public IDesignTreeView
{
public:
    bool designLook = false;
    std::unique_ptr<TTrObj> root;
    QStringList nodes;
    QStringList shownSheets; // names of the sheets in the sheet list
    int progressMax = -1;
    bool progressShown = false;
    QStringList calls;
    void ClearTree() override
    {
        calls << QStringLiteral("clear");
        root.reset();
        nodes.clear();
        shownSheets.clear();
    }
    void SetDesignLook(bool open) override { designLook = open; }
    void InsertRoot(std::unique_ptr<TTrObj> top) override { root = std::move(top); }
    void ShowRootSheets() override
    {
        for (int i = 0; i < root->LsList->Count(); ++i)
            shownSheets << (*root->LsList)[i]->LsNam;
    }
    void ShowProgress(const QString &, int maximum) override
    {
        progressMax = maximum;
        progressShown = true;
    }
    void HideProgress() override { progressShown = false; }
    void LoadChildren(TTblTRW &tree) override
    {
        EXPECT_TRUE(progressShown);
        for (tree.First(); !tree.Eof(); tree.Next()) {
            tree.ReadRecord();
            if (tree.GetInteger(6) == 0)
                nodes << tree.GetString(12);
        }
    }
    void ExpandRoot() override { calls << QStringLiteral("expand"); }
    void UpdateRootMark() override { calls << QStringLiteral("mark"); }
    void SaveNodeStates(TTblTRW &) override { calls << QStringLiteral("save"); }
};

class DbZQTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateStoredSchema(Db());
        TTblLIM lists(&Db()); // the list master that new sheets take their roundings from
        lists.CreateTable();
        RegisterTestDb();
    }
    void RegisterTestDb()
    {
        ClearRegistration();
        Register(RegRoot::CurrentUser, QStringLiteral("Alias"), AliasName);
        Register(RegRoot::CurrentUser, QStringLiteral("User"),
                 QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_USER")));
        Register(RegRoot::CurrentUser, QStringLiteral("Pass"),
                 QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_PASSWORD")));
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
    // Appends a row with the given values of fields 0, 1, 2 ...; a null value leaves its field
    // alone.
    static void AppendRow(TMyTbl &table, std::initializer_list<QVariant> values)
    {
        table.Append();
        int field = 0;
        for (const QVariant &v : values) {
            if (!v.isNull())
                table.SetVariant(field, v);
            ++field;
        }
        table.Post();
    }
    // A stored design: its attribute record, two tree rows and three sheets of the top node, one
    // row and one sheet deleted and one sheet of a kind nobody knows. ImpExp names the design
    // file the work was last read from.
    void StoreDesign(const QString &code, const QString &impExp = QString())
    {
        TTblATD atd(&Db());
        atd.Open();
        atd.Append();
        atd.SetString(0, code);
        atd.SetString(2, QStringLiteral("河川改修"));
        atd.SetSmallint(10, 7);
        atd.SetString(20, QStringLiteral("北部建設局"));
        atd.SetSmallint(42, 1);
        TXMLTag doc;
        doc.LoadFromString(
            QStringLiteral("<ROOT><blenv><printmargintop>25</printmargintop></blenv></ROOT>"));
        if (!impExp.isEmpty()) {
            TXMLNode *env = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blenv")});
            doc.WriteString(env, QFileInfo(impExp).absolutePath(),
                            QStringLiteral("%impexpfilepath"));
            doc.WriteString(env, QFileInfo(impExp).fileName(), QStringLiteral("%impexpfilename"));
        }
        atd.SetXML(atwKojiSansiki, &doc);
        atd.Post();
        atd.Close();
        TTblSLD sld(&Db());
        sld.Open();
        const struct
        {
            int no;
            int order;
            int del;
            QString kind;
            const char *name;
        } sheets[] = {
            {1, 0, 0, SheetKindCode(0x111000), "表紙"},
            {2, 1, 5, SheetKindCode(0x114000), "目次"},
            {3, 2, 0, QStringLiteral("ZZZ00"), "謎の表"},
        };
        for (const auto &r : sheets)
            AppendRow(sld,
                      {code, r.no, 0, 0, r.order, 0, r.del, {}, r.kind, QString::fromUtf8(r.name)});
        sld.Close();
        TTblTRD trd(&Db());
        trd.Open();
        const struct
        {
            int no;
            int del;
            const char *name;
        } rows[] = {{1, 0, "掘削工"}, {2, 3, "盛土工"}};
        for (const auto &r : rows)
            AppendRow(
                trd,
                {code, r.no, 1, 0, r.no, 0, r.del, {}, {}, {}, {}, {}, QString::fromUtf8(r.name)});
        trd.Close();
    }
    int StoredRows(TMyTbl &&table, const QString &code)
    {
        return table.CountRecords(QStringLiteral("KOJICODE = ?"), {code});
    }
    // Logs in and gives the user a new work with its empty tables.
    void StartWork(TDbZQ &db, const QString &code)
    {
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login()) << Shown();
        db.TblCTD->AddWork(db.UserId, 1, code);
        ASSERT_TRUE(db.CreateWorkTables()) << Shown();
    }
    // StartWork, then the stored design copied into the new work.
    void StartStoredWork(TDbZQ &db, const QString &code)
    {
        ASSERT_NO_FATAL_FAILURE(StartWork(db, code));
        db.LoadDesignIntoWork(code);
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

// A controller's work with helpers that write and read its tables directly.
class WorkTest : public DbZQTest
{
protected:
    void Start(TDbZQ &db, const QString &code)
    {
        SetVersion(kDbVersionText);
        StartWork(db, code);
    }
    // The connection of the controller under test, where the test has one: the side sets of
    // a work are that connection's own, so the helpers reach them through it.
    TMyDb *sideSets = nullptr;
    template <class T> std::unique_ptr<T> WorkTable(const QString &work)
    {
        auto t = std::make_unique<T>(sideSets && IsSessionWorkNo(work) ? sideSets : &Db());
        t->DeclareWork(work);
        t->Open();
        return t;
    }
    template <class T> std::unique_ptr<T> WorkTable(TDbZQ &db) { return WorkTable<T>(db.WorkId()); }
    // The revision count (KOJIUPCOUNT) of the work's attribute row.
    void SetRevisionCount(const QString &work, int count)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(t->IndexOfField(QStringLiteral("KOJIUPCOUNT")), qint16(count));
        t->Post();
    }
    // The attribute row of Db's work "T" over the tree master of business category 1, system 1
    // and municipality 00000 valid on 2024-04-01, of work class KojiKubn.
    void AddMasterAttributeRow(TDbZQ &db, const QString &kojiKubn)
    {
        auto atw = WorkTable<TTblATW>(db);
        atw->Append();
        atw->SetString(atwKojiCode, QStringLiteral("T"));
        atw->SetSmallint(atw->IndexOfField(QStringLiteral("GYOMUKUBN")), 1);
        atw->SetSmallint(atwSystemKubn, 1);
        atw->SetString(atwJichitaiCode, QStringLiteral("00000"));
        atw->SetString(atw->IndexOfField(QStringLiteral("KOJIKUBN")), kojiKubn);
        atw->SetString(atw->IndexOfField(QStringLiteral("KOJIBUGAKYMD")),
                       QStringLiteral("20240401"));
        atw->SetInteger(atwDelCount, 0);
        TXMLTag doc;
        doc.ForceRoot();
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
    }
    // The work's attribute row under Code, with an empty formula document.
    void AddAttributeRow(const QString &work, const QString &code)
    {
        auto atw = WorkTable<TTblATW>(work);
        atw->Append();
        atw->SetString(atwKojiCode, code);
        atw->SetString(2, QStringLiteral("河川改修"));
        atw->SetInteger(atwDelCount, 0);
        TXMLTag doc;
        doc.ForceRoot();
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
    }
    void AddTreeRow(TDbZQ &db, qint32 no, qint16 level, qint32 parent)
    {
        auto t = WorkTable<TTblTRW>(db);
        t->Append();
        t->SetInteger(trwTREENO, no);
        t->SetSmallint(trwTREELEVEL, level);
        t->SetInteger(trwPARENTNO, parent);
        t->SetInteger(trwTREEORDER, 0);
        t->SetInteger(trwRENKEICODE, 0);
        t->SetInteger(trwDELCOUNT, 0);
        t->Post();
    }
    // A named tree row of sheet group Group with its flag text (picked up, expanded and shown by
    // default).
    void AddNamedTreeRow(const QString &work, qint32 no, qint16 level, qint32 parent, qint32 order,
                         const char *name, int group = 0, const char *flag = "000001100")
    {
        auto t = WorkTable<TTblTRW>(work);
        t->Append();
        t->SetInteger(trwTREENO, no);
        t->SetSmallint(trwTREELEVEL, level);
        t->SetInteger(trwPARENTNO, parent);
        t->SetInteger(trwTREEORDER, order);
        t->SetInteger(trwRENKEICODE, 0);
        t->SetInteger(trwDELCOUNT, 0);
        t->SetSmallint(trwSENTAKUSIGN, 1);
        t->SetString(trwMSYONAME, QString::fromUtf8(name));
        t->SetString(trwFLAG, QString::fromLatin1(flag).leftJustified(32, u'0'));
        t->SetString(trwLISTKUBN, SheetGroupCode(group));
        t->Post();
    }
    void AddSheet(TDbZQ &db, qint32 no, qint32 treeNo, int kind)
    {
        auto t = WorkTable<TTblSLW>(db);
        t->Append();
        t->SetInteger(slwSUMLISTNO, no);
        t->SetSmallint(slwCONNECTFLAG, 0);
        t->SetInteger(slwTREENO, treeNo);
        t->SetInteger(slwSUMLISTORDER, no);
        t->SetInteger(slwRENKEICODE, 0);
        t->SetInteger(slwDELCOUNT, 0);
        t->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        t->Post();
    }
    // A new unit-price row of Sheet in Work with its keys (parent 0, not deleted); the caller
    // sets the other fields and posts it.
    std::unique_ptr<TTblTLW> NewUnitRow(const QString &work, qint32 no, qint32 sheet, qint16 level,
                                        qint32 order)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, 0);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        return t;
    }
    void AddCalcRow(TDbZQ &db, qint32 no, qint32 sheet, qint32 order, qint32 del = 0)
    {
        auto t = WorkTable<TTblCLW>(db);
        t->Append();
        t->SetInteger(clwCALCLISTNO, no);
        t->SetInteger(clwSUMLISTNO, sheet);
        t->SetInteger(clwCALCLISTORDER, order);
        t->SetInteger(clwRENKEICODE, 0);
        t->SetInteger(clwDELCOUNT, del);
        t->Post();
    }
    template <class T> QMap<qint32, qint32> ColumnOf(TDbZQ &db, int noField, int valueField)
    {
        QMap<qint32, qint32> out;
        auto t = WorkTable<T>(db);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            out[t->GetInteger(noField)] = t->GetInteger(valueField);
        }
        return out;
    }
};

// The stored design "K1" open as the user's work, and the path of a design file in a folder of
// the test's own.
class OpenWorkTest : public DbZQTest
{
protected:
    void SetUp() override
    {
        DbZQTest::SetUp();
        SetVersion(kDbVersionText);
        StoreDesign(QStringLiteral("K1"));
        ASSERT_NO_FATAL_FAILURE(StartStoredWork(db, QStringLiteral("K1")));
        file = dir.filePath(QStringLiteral("河川改修.zqd"));
    }
    void TearDown() override
    {
        LockZQD().Release(file);
        db.Close();
        DbZQTest::TearDown();
    }
    TDbZQ db;
    QTemporaryDir dir;
    QString file;
};

} // namespace zqtest
