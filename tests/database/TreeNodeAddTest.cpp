// New nodes written into a work: the tree row with its flags, master values and classification,
// the sheets a node starts with, and the unit-price sheet built from the unit-quantity master.
#include "ControllerFixture.h"
#include "TestTree.h"

#include "database/DbTblTool.h"
#include "database/UnitRowsFromMaster.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// Each test starts with work A, its attribute record, four newly created master tables and the
// work tables of db open.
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
        // These objects are needed just to create the tables and are deleted at once; the tests
        // open their own when they add rows.
        for (auto *t : std::initializer_list<TMyTbl *>{new TTblTRM(&Db()), new TTblTSM(&Db()),
                                                       new TTblZAM(&Db()), new TTblFGM(&Db())}) {
            t->CreateTable();
            delete t;
        }
        db.OpenWorkTables();
    }
    void TearDown() override
    {
        // The work tables are closed while the base fixture is still up, the reverse of the order
        // in SetUp.
        db.CloseWorkTables();
        WorkTest::TearDown();
    }
    // The code follows from the level, C3 for level 3. No number is set here; the tests read TrNo
    // after AddTreeNodeRecord has run.
    std::unique_ptr<TTrObj> Obj(qint16 level, int group, const char *name)
    {
        auto r = NewTrObj(level);
        r->TrGrp = group;
        r->TrISlt = 1;
        r->TrNam = QString::fromUtf8(name);
        r->TrCode = QStringLiteral("C%1").arg(level);
        return r;
    }
    // Kinds are compared as lower-case hexadecimal without a prefix, in list order: 0x4A1000 reads
    // 4a1000.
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
        // Columns are addressed by position: 2 takes the number, 3 and 4 the widest date range, 6
        // the level, 8 the order, 10 the material, 11 the answer and 17 the tag text.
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
        // The %blcalc block is there even without a formula; just the %txt entry is left out.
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
    // Each parent is recorded before its child is added, because the child's TrPNo is checked
    // against the number of the parent.
    TDesignNode *l0 = tree.Add(root, Obj(0, 0, "河川"));
    db.AddTreeNodeRecord(tree, l0, QString());
    TDesignNode *l1 = tree.Add(l0, Obj(1, 0, "築堤"));
    db.AddTreeNodeRecord(tree, l1, QString());
    // This sibling stays in the tree without a row of its own. It makes the next node the second
    // child, which is where the order 1 below comes from.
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
    // The column is read as node numbers keyed by sheet number, so counting this node's number
    // gives its sheet rows: three, one for each kind listed above.
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwTREENO)).values().count(work.TrNo), 3);

    // A general 種別 with the automatic general sheet under the given name; items by group.
    const TZQRegistry saved = GlobalSettings;
    // Puts the shared settings back at the end of the test, also when an assertion leaves it
    // early.
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    GlobalSettings.BasicSysAutoCGG = true;
    GlobalSettings.CalcNameDefName = 1;
    TDesignNode *l3 = tree.Add(l2, Obj(3, 0x30000, "路体盛土"));
    db.AddTreeNodeRecord(tree, l3, QStringLiteral("土量計算"));
    EXPECT_EQ(SheetKinds(*tree.GetTrObj(l3)),
              (QStringList{QStringLiteral("112000"), QStringLiteral("113000"),
                           QStringLiteral("330f00"), QStringLiteral("431000")}));
    // Index 3 is the 431000 sheet. It takes the name passed to AddTreeNodeRecord, not the name of
    // the node.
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

// Builds the price sheet of an item from four master rows of code U1 and reads back what was
// stored for each of them.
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
    // The code under %utc is what ties the item to the master rows of U1.
    TXMLTag &doc = *item->TrXml;
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")}),
                    QStringLiteral("U1"), QStringLiteral("%utc"));
    TDesignNode *node = tree.Add(parent, std::move(item));
    db.AddTreeNodeRecord(tree, node, QString());
    // The record was moved into the tree, so item is null from here on and the node has to be read
    // through the tree.
    const TTrObj &r = *tree.GetTrObj(node);
    ASSERT_EQ(SheetKinds(r), QStringList{QStringLiteral("4a1000")});
    const TLsObj &sheet = *(*r.LsList)[0];
    // The sheet as a whole is blank because one of its rows, the one with answer B, could not be
    // resolved.
    EXPECT_TRUE(sheet.LsMrk & 4);
    auto rows = WorkTable<TTblTLW>(db);
    rows->SelectIndex(1);
    // Equal bounds on the sheet number limit the walk to the rows of this sheet.
    rows->SetRange({sheet.LsNo}, {sheet.LsNo});
    QStringList got;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        got << QStringLiteral("%1:%2:%3")
                   .arg(rows->GetInteger(tlwTANSLISTORDER))
                   .arg(double(rows->GetFloat(tlwTANSLISTNUM1)))
                   .arg(rows->GetFlag(rfIncomplete));
    }
    // Each entry is order, number and incomplete flag. The answer "1,250" is read as 1250 with its
    // separator dropped, and B leaves 0 with the flag set.
    EXPECT_EQ(got, (QStringList{QStringLiteral("0:0:0"), QStringLiteral("1:1250:0"),
                                QStringLiteral("2:2.5:0"), QStringLiteral("3:0:1")}));
    // A row without a valid material gets a user material code.
    rows->Last();
    // The last row is the one with order 3, whose master row has no material, so a code found here
    // was made while the sheet was built.
    rows->ReadRecord();
    EXPECT_FALSE(rows->GetString(tlwZAIRCODE).isEmpty());
}

TEST_P(TreeNodeAddTest, AStandardDrawingReplacesTheSheetsUnitRows)
{
    // Master rows of drawing U1: the root with a figure and its roundings, then materials.
    const auto master = [&](int no, int level, int order, const char *zair, const char *answer,
                            const char *calc, const char *quit = "99999999") {
        // Writes to the same table as UnitMaster, but under another JICHITAICODE, with roundings
        // on the level 0 row and an end date that can be chosen.
        TTblTSM t(&Db());
        t.Open();
        t.Append();
        t.SetInteger(tsmSYSTEMKUBN, 1);
        t.SetString(tsmJICHITAICODE, QStringLiteral("99999"));
        t.SetInteger(tsmTANINO, no);
        t.SetString(tsmSTARTYMD, QStringLiteral("00000000"));
        t.SetString(tsmQUITYMD, QString::fromLatin1(quit));
        t.SetInteger(tsmTANILEVEL, level);
        t.SetString(tsmTANICODE, QStringLiteral("U1"));
        t.SetInteger(tsmTANIORDER, order);
        t.SetString(tsmZAIRCODE, QString::fromLatin1(zair));
        t.SetString(tsmANSWERVAR, QString::fromUtf8(answer));
        t.SetString(tsmTANIMARUME, level == 0 ? QStringLiteral("%smcal=1\n%sketa=1") : QString());
        // The tag text is a block opened by %blcalc and closed by /%blcalc, with the given entry
        // on the line between them.
        t.SetString(tsmTANISANSIKI,
                    QStringLiteral("%blcalc\n") + QString::fromUtf8(calc) + u"\n/%blcalc"_s);
        t.Post();
        t.Close();
    };
    master(1, 0, 0, "", "", "%fig=5");
    master(2, 1, 1, "Z1", "1,234", "%txt=5 = B"); // the number beats the formula
    master(3, 1, 2, "Z9", "B", "%txt=2.5 = B");   // the formula's variable
    master(4, 1, 3, "", "C", "%txt=1 = B");       // neither: unresolved
    master(5, 1, 4, "Z1", "7", "", "00000001");   // out of its dates
    {
        // Figure 5 has to exist under the code that the root row names in %fig.
        TTblFGM figures(&Db());
        figures.Open();
        figures.Append();
        figures.SetInteger(fgmFIGRCODE, 5);
        figures.SetString(fgmFIGRNAME, QStringLiteral("断面図"));
        figures.Post();
        TTblZAM materials(&Db());
        materials.Open();
        materials.Append();
        materials.SetInteger(zamSYSTEMKUBN, 1);
        materials.SetString(zamJICHITAICODE, QStringLiteral("00000"));
        // Z1 is the one material with a master row; Z9 stays unknown, so the row that uses it is
        // expected to have an empty name.
        materials.SetString(zamZAIRCODE, QStringLiteral("Z1"));
        materials.SetString(zamSTARTYMD, QStringLiteral("00000000"));
        materials.SetString(zamQUITYMD, QStringLiteral("99999999"));
        materials.SetString(zamZAIRNAME, QStringLiteral("砕石"));
        materials.SetString(zamZAIRKIKA, QStringLiteral("RC-40"));
        materials.Post();
    }
    std::unique_ptr<TTrObj> item = NewTrObj(4);
    TTrObj &node = *item;
    node.LsList = std::make_unique<TLsObjOwnList>();
    // The sheet starts as a variant of the kind, so the check of LsTyp below shows that applying
    // the drawing brings it back to the base kind.
    TLsObj &sheet = *AddLsObj(node, SetSheetKindVariant(skUnitQuantityCalc, 0x100));
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    db.AddListRecord(node, sheet, tool);
    // Reads the stored rows anew on each call as order, name, number, incomplete flag, whether a
    // material code is present, and the figure, so the checks after each application see the
    // current state.
    const auto rows = [&] {
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(1);
        t->SetRange({sheet.LsNo}, {sheet.LsNo});
        QStringList got;
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            TXMLTag doc;
            doc.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
            got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(t->GetInteger(tlwTANSLISTORDER))
                       .arg(t->GetString(tlwTANSLISTNAME))
                       .arg(double(t->GetFloat(tlwTANSLISTNUM1)))
                       .arg(t->GetFlag(rfIncomplete))
                       .arg(t->GetString(tlwZAIRCODE).isEmpty() ? u"-"_s : u"code"_s)
                       .arg(
                           doc.ReadString(doc.FindNode(doc.FindRoot(), {u"%blcalc"_s}), u"%fig"_s));
        }
        return got;
    };
    const TUnitMasterKey drawing{1, QStringLiteral("99999"), QStringLiteral("U1")};
    const TUnitRowsResult first = ApplyStandardDrawing(db, sheet, drawing);
    EXPECT_EQ(sheet.LsTyp, skUnitQuantityCalc) << "the base kind";
    EXPECT_TRUE(first.Incomplete);
    EXPECT_FALSE(first.SheetRounding.isEmpty());
    const QStringList once = rows();
    // Five master rows give four, because the one that ends at 00000001 is no longer valid.
    ASSERT_EQ(once.size(), 4);
    // Field 5, counted from 0, is the %fig entry of the root row.
    const QString figure = once.at(0).section(u':', 5);
    EXPECT_NE(figure, QString()) << "the figure is the work's copy";
    // Row 1 takes 1234 from its answer although its formula says 5, and its name from the material
    // master. Row 2 gets 2.5 through the variable B. Row 3 asks for C, which its formula does not
    // define, so it stays at 0 and incomplete.
    EXPECT_EQ(once.mid(1),
              (QStringList{u"1:砕石:1234:0:code:"_s, u"2::2.5:0:code:"_s, u"3::0:1:code:"_s}));
    // Applied again the old rows go; a drawing with no row valid at the date is refused first.
    ApplyStandardDrawing(db, sheet, drawing);
    // Four and not eight: the second application replaces the rows of the first.
    EXPECT_EQ(rows().size(), 4);
    try {
        ApplyStandardDrawing(db, sheet, {1, QStringLiteral("99999"), QStringLiteral("NONE")});
        ADD_FAILURE() << "refused";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), kNoValidDrawingRows);
    }
    // The refused call left the earlier rows in place, which shows that the check for valid master
    // rows comes before the old rows are removed.
    EXPECT_EQ(rows().size(), 4);
}

ZQ_DB_TEST_SUITE(TreeNodeAddTest);

} // namespace
