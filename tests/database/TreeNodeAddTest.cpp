// New nodes written into a work: the tree row with its flags, master values and classification,
// the sheets a node starts with, and the unit-price sheet built from the unit-quantity master.
#include "ControllerFixture.h"
#include "TestTree.h"

#include "database/DbTblTool.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>

using namespace zq;
using namespace zqtest;

namespace {

class TreeNodeAddTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("A")));
        auto atw = WorkTable<TTblATW>(db);
        atw->Append();
        atw->SetString(atwKojiCode, QStringLiteral("A"));
        atw->SetSmallint(atwSystemKubn, 1);
        atw->SetString(atwJichitaiCode, QStringLiteral("00000"));
        TXMLTag doc;
        doc.ForceRoot();
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
        for (auto *t : std::initializer_list<TMyTbl *>{new TTblTRM(&Db()), new TTblTSM(&Db()),
                                                       new TTblZAM(&Db()), new TTblFGM(&Db())}) {
            t->CreateTable();
            delete t;
        }
        db.OpenWorkTables();
    }
    void TearDown() override
    {
        db.CloseWorkTables();
        WorkTest::TearDown();
    }
    std::unique_ptr<TTrObj> Obj(qint16 level, int group, const char *name)
    {
        auto r = NewTrObj(level);
        r->TrGrp = group;
        r->TrISlt = 1;
        r->TrNam = QString::fromUtf8(name);
        r->TrCode = QStringLiteral("C%1").arg(level);
        return r;
    }
    QStringList SheetKinds(const TTrObj &node)
    {
        QStringList out;
        for (int i = 0; i < node.LsList->Count(); ++i)
            out << QString::number((*node.LsList)[i]->LsTyp, 16);
        return out;
    }
    // A unit-quantity master row of code U1.
    void UnitMaster(int no, int level, int order, const char *zair, const char *answer,
                    const QString &calc)
    {
        TTblTSM t(&Db());
        t.Open();
        t.Append();
        t.SetVariant(0, 1);
        t.SetVariant(1, QStringLiteral("00000"));
        t.SetVariant(2, no);
        t.SetVariant(3, QStringLiteral("00000000"));
        t.SetVariant(4, QStringLiteral("99999999"));
        t.SetVariant(6, level);
        t.SetVariant(7, QStringLiteral("U1"));
        t.SetVariant(8, order);
        t.SetVariant(10, QString::fromLatin1(zair));
        t.SetVariant(11, QString::fromUtf8(answer));
        TXMLTag doc;
        doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
        if (!calc.isEmpty())
            doc.WriteString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}), calc,
                            QStringLiteral("%txt"));
        t.SetVariant(17, doc.GetTagText());
        t.Post();
        t.Close();
    }
    TDbZQ db;
};

TEST_P(TreeNodeAddTest, NodesStartWithTheirRowAndSheets)
{
    TestTree tree;
    TDesignNode *root = tree.Add(nullptr, NewTrObj(-1));
    TDesignNode *l0 = tree.Add(root, Obj(0, 0, "河川"));
    db.AddTreeNodeRecord(tree, l0, QString());
    TDesignNode *l1 = tree.Add(l0, Obj(1, 0, "築堤"));
    db.AddTreeNodeRecord(tree, l1, QString());
    tree.Add(l1, Obj(2, 0, "先の工種"));
    TDesignNode *l2 = tree.Add(l1, Obj(2, 0, "盛土工"));
    db.AddTreeNodeRecord(tree, l2, QString());
    const TTrObj &work = *tree.GetTrObj(l2);
    EXPECT_EQ(SheetKinds(work), (QStringList{QStringLiteral("112000"), QStringLiteral("113000"),
                                             QStringLiteral("223000")}));
    EXPECT_EQ(work.TrPNo, tree.GetTrObj(l1)->TrNo);
    EXPECT_EQ(work.TrOrder, 1);
    auto rows = WorkTable<TTblTRW>(db);
    ASSERT_TRUE(rows->FindKey({work.TrNo}));
    rows->ReadRecord();
    EXPECT_EQ(rows->GetInteger(trwPARENTNO), work.TrPNo);
    EXPECT_EQ(rows->GetInteger(trwTREEORDER), 1);
    EXPECT_EQ(double(rows->GetFloat(trwKONKCALCNUM)), 1.0);
    EXPECT_EQ(rows->GetFlag(trfPrintMark), 1);
    EXPECT_EQ(rows->GetFlag(trfQuantityInput), 1);
    // The parents have no classification code, so neither has the node.
    EXPECT_EQ(work.TrXml->ReadString(
                  work.TrXml->FindNode(work.TrXml->FindRoot(), {QStringLiteral("%blwebestima")}),
                  QStringLiteral("%seki_kou_bunrui")),
              QString());
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwTREENO)).values().count(work.TrNo), 3);

    // A general 種別 with the automatic general sheet under the given name; items by group.
    const TZQRegistry saved = GlobalSettings;
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    GlobalSettings.BasicSysAutoCGG = true;
    GlobalSettings.CalcNameDefName = 1;
    TDesignNode *l3 = tree.Add(l2, Obj(3, 0x30000, "路体盛土"));
    db.AddTreeNodeRecord(tree, l3, QStringLiteral("土量計算"));
    EXPECT_EQ(SheetKinds(*tree.GetTrObj(l3)),
              (QStringList{QStringLiteral("112000"), QStringLiteral("113000"),
                           QStringLiteral("330f00"), QStringLiteral("431000")}));
    EXPECT_EQ((*tree.GetTrObj(l3)->LsList)[3]->LsNam, QStringLiteral("土量計算"));
    TDesignNode *volume = tree.Add(l3, Obj(4, 0x40000, "敷均し"));
    db.AddTreeNodeRecord(tree, volume, QString());
    EXPECT_EQ(SheetKinds(*tree.GetTrObj(volume)), QStringList{QStringLiteral("340000")});
    EXPECT_TRUE(tree.GetTrObj(volume)->TrMrk & 4); // an item with list class starts blank
    // Group 0x60000 always gets a price sheet, even without a unit-quantity code.
    TDesignNode *record = tree.Add(l3, Obj(4, 0x60000, "調書"));
    db.AddTreeNodeRecord(tree, record, QString());
    EXPECT_EQ(SheetKinds(*tree.GetTrObj(record)),
              (QStringList{QStringLiteral("360000"), QStringLiteral("4a1000")}));
}

TEST_P(TreeNodeAddTest, PriceSheetRowsComeFromTheUnitQuantityMaster)
{
    UnitMaster(1, 0, 0, "", "", QString());        // the figure row
    UnitMaster(2, 1, 1, "Z1", "1,250", QString()); // a number: no formula needed
    UnitMaster(3, 1, 2, "Z9", "2.5", QString());
    UnitMaster(4, 1, 3, "", "B", QString()); // no number and no such variable: blank
    TestTree tree;
    TDesignNode *root = tree.Add(nullptr, NewTrObj(-1));
    TDesignNode *parent = tree.Add(root, Obj(3, 0x30000, "種別"));
    auto item = Obj(4, 0, "細別");
    TXMLTag &doc = *item->TrXml;
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")}),
                    QStringLiteral("U1"), QStringLiteral("%utc"));
    TDesignNode *node = tree.Add(parent, std::move(item));
    db.AddTreeNodeRecord(tree, node, QString());
    const TTrObj &r = *tree.GetTrObj(node);
    ASSERT_EQ(SheetKinds(r), QStringList{QStringLiteral("4a1000")});
    const TLsObj &sheet = *(*r.LsList)[0];
    EXPECT_TRUE(sheet.LsMrk & 4);
    auto rows = WorkTable<TTblTLW>(db);
    rows->SelectIndex(1);
    rows->SetRange({sheet.LsNo}, {sheet.LsNo});
    QStringList got;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        got << QStringLiteral("%1:%2:%3")
                   .arg(rows->GetInteger(tlwTANSLISTORDER))
                   .arg(double(rows->GetFloat(tlwTANSLISTNUM1)))
                   .arg(rows->GetFlag(rfIncomplete));
    }
    EXPECT_EQ(got, (QStringList{QStringLiteral("0:0:0"), QStringLiteral("1:1250:0"),
                                QStringLiteral("2:2.5:0"), QStringLiteral("3:0:1")}));
    // A row without a valid material gets a user material code.
    rows->Last();
    rows->ReadRecord();
    EXPECT_FALSE(rows->GetString(tlwZAIRCODE).isEmpty());
}

ZQ_DB_TEST_SUITE(TreeNodeAddTest);

} // namespace
