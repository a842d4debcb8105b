// Deleting, purging and restoring sheets with the figures and sheets their blocks refer to;
// copying figures; old calculation blocks.
#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

using namespace zq;

namespace {

const QString kWork = QStringLiteral("0001");
const QString kOther = QStringLiteral("0002");

class SheetCopyTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        for (const QString &work : {kWork, kOther}) {
            CreateWork<TTblSLW>(work);
            CreateWork<TTblCLW>(work);
            CreateWork<TTblTLW>(work);
            CreateWork<TTblFGW>(work);
            CreateWork<TTblTRW>(work);
            CreateWork<TTblATW>(work);
        }
    }
    template <class T> void CreateWork(const QString &work)
    {
        T t(&Db());
        t.DeclareWork(work);
        t.CreateWork();
    }
    static TXMLTag *Doc(TXMLTag &doc, const QString &xml)
    {
        if (!xml.isEmpty())
            doc.LoadFromString(xml);
        return &doc;
    }
    void AddSheet(qint32 no, const QString &xml, int del = 0, int kind = 0x441000,
                  qint32 treeNo = 0, Extended previous = 0)
    {
        TTblSLW t(&Db());
        t.DeclareWork(kWork);
        t.Open();
        t.Append();
        t.SetInteger(slwSUMLISTNO, no);
        t.SetSmallint(slwCONNECTFLAG, 0);
        t.SetInteger(slwTREENO, treeNo);
        t.SetInteger(slwSUMLISTORDER, no);
        t.SetInteger(slwDELCOUNT, del);
        t.SetInteger(slwRENKEICODE, 0);
        t.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        t.SetFloat(slwZENKSUMLISTNUM1, previous);
        TXMLTag doc;
        t.SetXML(slwSUMLISTSANSIKI, Doc(doc, xml));
        t.Post();
    }
    template <class T>
    void AddRow(int noField, qint32 no, int sheetField, qint32 sheet, int orderField, qint32 order,
                int delField, int del, int docField, const QString &xml,
                std::initializer_list<std::pair<int, qint32>> extra = {})
    {
        T t(&Db());
        t.DeclareWork(kWork);
        t.Open();
        t.Append();
        // Every required key field first, then the ones the row is about.
        for (int f = 1; f <= 6; ++f)
            if (t.Fields()[size_t(f)].DataType != ftString)
                t.SetInteger(f, 0);
        t.SetInteger(noField, no);
        t.SetInteger(sheetField, sheet);
        t.SetInteger(orderField, order);
        t.SetInteger(delField, del);
        for (const auto &[field, value] : extra)
            t.SetInteger(field, value);
        TXMLTag doc;
        t.SetString(docField, Doc(doc, xml)->GetTagText());
        t.Post();
    }
    void AddCalcRow(qint32 no, qint32 sheet, qint32 order, int del, const QString &xml = QString())
    {
        AddRow<TTblCLW>(clwCALCLISTNO, no, clwSUMLISTNO, sheet, clwCALCLISTORDER, order,
                        clwDELCOUNT, del, clwCALCLISTSANSIKI, xml);
    }
    void AddUnitRow(qint32 no, qint32 sheet, int del, const QString &xml = QString(),
                    qint32 parent = 0)
    {
        AddRow<TTblTLW>(tlwTANSLISTNO, no, tlwSUMLISTNO, sheet, tlwTANSLISTORDER, no, tlwDELCOUNT,
                        del, tlwTANSLISTSANSIKI, xml, {{tlwPARENTNO, parent}});
    }
    void AddFigure(const QString &work, qint32 no, const QString &name)
    {
        TTblFGW t(&Db());
        t.DeclareWork(work);
        t.Open();
        t.Append();
        t.SetInteger(fgwFIGRCODE, no);
        t.SetInteger(fgwDELCOUNT, 0);
        t.SetString(fgwFIGRNAME, name);
        t.Post();
    }
    // DELCOUNT by number of every row of a table of the work; absent rows are missing.
    template <class T> QMap<qint32, qint32> DelCounts(int noField, int delField)
    {
        QMap<qint32, qint32> out;
        T t(&Db());
        t.DeclareWork(kWork);
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            out[t.GetInteger(noField)] = t.GetInteger(delField);
        }
        return out;
    }
    // Sheet 1 refers to figure 1 and links sheet 2, whose row draws figure 2; a unit row of
    // sheet 1 links sheet 3. Row 11 was deleted before under number 3.
    void BuildLinkedSheets()
    {
        AddFigure(kWork, 1, QStringLiteral("f1"));
        AddFigure(kWork, 2, QStringLiteral("f2"));
        AddSheet(1, QStringLiteral("<ROOT><blcalc><fig>1</fig><cgf0>2</cgf0></blcalc></ROOT>"));
        AddSheet(2, QString());
        AddSheet(3, QString());
        AddSheet(4, QString()); // not referred to
        AddCalcRow(10, 1, 0, 0);
        AddCalcRow(11, 1, 1, 3);
        AddCalcRow(
            20, 2, 0, 0,
            QStringLiteral("<ROOT><blcalc><line><fig>2</fig><txt>a</txt></line></blcalc></ROOT>"));
        AddUnitRow(30, 1, 0,
                   QStringLiteral("<ROOT><blcalc><line><txt>a</txt></line><line><cln>3</"
                                  "cln><txt>b</txt></line></blcalc></ROOT>"));
    }
};

TEST_P(SheetCopyTest, DeletionFollowsReferencesAndRestoreBringsBackExactlyThatDeletion)
{
    BuildLinkedSheets();
    TDbTblTool tool(&Db());
    tool.SetWorkNo(kWork);
    EXPECT_FALSE(tool.MarkListDeleted(99, 7, false));
    ASSERT_TRUE(tool.MarkListDeleted(1, 7, false));
    const QMap<qint32, qint32> sheetsDeleted{{1, 7}, {2, 7}, {3, 7}, {4, 0}};
    EXPECT_EQ((DelCounts<TTblSLW>(slwSUMLISTNO, slwDELCOUNT)), sheetsDeleted);
    EXPECT_EQ((DelCounts<TTblCLW>(clwCALCLISTNO, clwDELCOUNT)),
              (QMap<qint32, qint32>{{10, 7}, {11, 3}, {20, 7}}));
    EXPECT_EQ((DelCounts<TTblTLW>(tlwTANSLISTNO, tlwDELCOUNT)), (QMap<qint32, qint32>{{30, 7}}));
    EXPECT_EQ((DelCounts<TTblFGW>(fgwFIGRCODE, fgwDELCOUNT)),
              (QMap<qint32, qint32>{{1, 7}, {2, 7}}));

    ASSERT_TRUE(tool.RestoreList(1, 7));
    EXPECT_EQ((DelCounts<TTblSLW>(slwSUMLISTNO, slwDELCOUNT)),
              (QMap<qint32, qint32>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ((DelCounts<TTblCLW>(clwCALCLISTNO, clwDELCOUNT)),
              (QMap<qint32, qint32>{{10, 0}, {11, 3}, {20, 0}}));
    EXPECT_EQ((DelCounts<TTblTLW>(tlwTANSLISTNO, tlwDELCOUNT)), (QMap<qint32, qint32>{{30, 0}}));
    EXPECT_EQ((DelCounts<TTblFGW>(fgwFIGRCODE, fgwDELCOUNT)),
              (QMap<qint32, qint32>{{1, 0}, {2, 0}}));
}

TEST_P(SheetCopyTest, PurgeRemovesTheSheetItsRowsAndEverythingTheyReferTo)
{
    BuildLinkedSheets();
    TDbTblTool tool(&Db());
    tool.SetWorkNo(kWork);
    ASSERT_TRUE(tool.MarkListDeleted(1, 7, true));
    EXPECT_EQ((DelCounts<TTblSLW>(slwSUMLISTNO, slwDELCOUNT)), (QMap<qint32, qint32>{{4, 0}}));
    // A row deleted under another number is not this deletion's to purge.
    EXPECT_EQ((DelCounts<TTblCLW>(clwCALCLISTNO, clwDELCOUNT)), (QMap<qint32, qint32>{{11, 3}}));
    EXPECT_TRUE((DelCounts<TTblTLW>(tlwTANSLISTNO, tlwDELCOUNT)).isEmpty());
    EXPECT_TRUE((DelCounts<TTblFGW>(fgwFIGRCODE, fgwDELCOUNT)).isEmpty());
}

TEST_P(SheetCopyTest, GeneralCalcSheetRestoresOnlyTheLastRowOfEachItemStillUnderItsNode)
{
    {
        TTblTRW tree(&Db());
        tree.DeclareWork(kWork);
        tree.Open();
        for (auto [no, parent] : {std::pair{50, 5}, {51, 6}}) {
            tree.Append();
            tree.SetInteger(trwTREENO, no);
            tree.SetSmallint(trwTREELEVEL, 4);
            tree.SetInteger(trwPARENTNO, parent);
            tree.SetInteger(trwTREEORDER, 0);
            tree.SetInteger(trwRENKEICODE, 0);
            tree.Post();
        }
    }
    AddSheet(1, QString(), 7, 0x431000, 5);
    AddCalcRow(1, 1, 50, 7); // an earlier row of item 50: stays deleted
    AddCalcRow(2, 1, 50, 7); // the last row of item 50
    AddCalcRow(3, 1, 51, 7); // item 51 now lives under another node
    AddCalcRow(4, 1, 52, 7); // item 52 is gone
    TDbTblTool tool(&Db());
    tool.SetWorkNo(kWork);
    ASSERT_TRUE(tool.RestoreList(1, 7));
    EXPECT_EQ((DelCounts<TTblCLW>(clwCALCLISTNO, clwDELCOUNT)),
              (QMap<qint32, qint32>{{1, 7}, {2, 0}, {3, 7}, {4, 7}}));
}

TEST_P(SheetCopyTest, FigureCopiesIntoTheTargetWorkUnderItsNextNumber)
{
    AddFigure(kWork, 4, QStringLiteral("図A"));
    AddFigure(kOther, 1, QStringLiteral("既存"));
    TDbTblTool tool(&Db());
    tool.SetSourceWorkNo(kWork);
    tool.SetTargetWorkNo(kOther, false, false);
    qint32 newNo = -1;
    EXPECT_FALSE(tool.CopyFigure(9, newNo));
    EXPECT_EQ(newNo, 0);
    ASSERT_TRUE(tool.CopyFigure(4, newNo));
    EXPECT_EQ(newNo, 2);
    TTblFGW target(&Db());
    target.DeclareWork(kOther);
    target.Open();
    ASSERT_TRUE(target.FindKey({2}));
    target.ReadRecord();
    EXPECT_EQ(target.GetString(fgwFIGRNAME), QStringLiteral("図A"));
}

TEST_P(SheetCopyTest, SheetCopiesWithItsRowsAndReferencesRenumberedInTheTarget)
{
    AddFigure(kWork, 7, QStringLiteral("f7"));
    AddSheet(1,
             QStringLiteral("<ROOT><blcalc_old/><blcalc><fig>7</fig><cgn0>2</cgn0></blcalc>"
                            "<bltpna><tpna>見出し</tpna><headsabt>x</headsabt></bltpna></ROOT>"),
             0, 0x441000, 5, 3);
    AddSheet(2, QString(), 0, 0x441000, 5);
    AddCalcRow(
        10, 1, 0, 0,
        QStringLiteral("<ROOT><blcalc><line><cln>99</cln><txt>a</txt></line></blcalc></ROOT>"));
    AddCalcRow(11, 1, 1, 4);
    AddUnitRow(20, 1, 0);
    AddUnitRow(21, 1, 0,
               QStringLiteral("<ROOT><blcalc><zcd>WYB00001</zcd></blcalc><blwebestima/></ROOT>"),
               20);
    AddUnitRow(30, 2, 0);
    {
        TTblATW atw(&Db());
        atw.DeclareWork(kOther);
        atw.Open();
        atw.Append();
        atw.SetString(atwKojiCode, QStringLiteral("T"));
        atw.SetInteger(atwKojiSpL5No, 4);
        atw.Post();
    }
    SpecialItemCodePrefix = QStringLiteral("WYB");
    TDbTblTool tool(&Db());
    tool.SetSourceWorkNo(kWork);
    tool.SetTargetWorkNo(kOther, true, false);
    TTrObj node;
    node.TrNo = 40;
    qint32 newNo = 0;
    EXPECT_FALSE(tool.CopySheet(9, newNo, nullptr, &node, nullptr));
    EXPECT_EQ(newNo, 0);
    ASSERT_TRUE(tool.CopySheet(1, newNo, nullptr, &node, nullptr));
    EXPECT_EQ(newNo, 1);

    TTblSLW sheets(&Db());
    sheets.DeclareWork(kOther);
    sheets.Open();
    ASSERT_TRUE(sheets.FindKey({1}));
    sheets.ReadRecord();
    EXPECT_EQ(sheets.GetInteger(slwTREENO), 40);
    EXPECT_EQ(sheets.GetFloat(slwZENKSUMLISTNUM1), 0);
    TXMLTag *doc = sheets.GetXML(slwSUMLISTSANSIKI);
    TXMLNode *calc = doc->FindNode(doc->FindRoot(), {QStringLiteral("%blcalc")});
    EXPECT_EQ(doc->ReadString(calc, QStringLiteral("%fig")), QStringLiteral("1"));
    EXPECT_EQ(doc->ReadString(calc, QStringLiteral("%cgn0")), QStringLiteral("2"));
    EXPECT_EQ(doc->FindNode(doc->FindRoot(), {QStringLiteral("%blcalc_old")}), nullptr);
    TXMLNode *tpna = doc->FindNode(doc->FindRoot(), {QStringLiteral("%bltpna")});
    EXPECT_EQ(doc->FindNode(tpna, {QStringLiteral("%headsabt")}), nullptr);
    EXPECT_EQ(doc->ReadString(tpna, QStringLiteral("%tpna")), QStringLiteral("見出し"));
    // The linked sheet belongs to the copy that refers to it.
    ASSERT_TRUE(sheets.FindKey({2}));
    sheets.ReadRecord();
    EXPECT_EQ(sheets.GetInteger(slwTREENO), 1);

    TTblCLW calcRows(&Db());
    calcRows.DeclareWork(kOther);
    calcRows.Open();
    ASSERT_EQ(calcRows.RecordCount(), 1); // the deleted row stays behind
    calcRows.First();
    calcRows.ReadRecord();
    TXMLTag rowDoc;
    rowDoc.SetTagText(calcRows.GetString(clwCALCLISTSANSIKI));
    EXPECT_EQ(rowDoc.ReadString(rowDoc.FindNode(rowDoc.FindRoot(), {QStringLiteral("%blcalc"),
                                                                    QStringLiteral("line")}),
                                QStringLiteral("%cln")),
              QStringLiteral("0")); // a missing sheet
    TTblTLW unitRows(&Db());
    unitRows.DeclareWork(kOther);
    unitRows.Open();
    ASSERT_EQ(unitRows.RecordCount(), 3);
    // The linked sheet's row was copied first (number 1); rows 20 and 21 became 2 and 3.
    ASSERT_TRUE(unitRows.FindKey({3}));
    unitRows.ReadRecord();
    EXPECT_EQ(unitRows.GetInteger(tlwPARENTNO), 2);
    EXPECT_EQ(unitRows.GetInteger(tlwSUMLISTNO), 1);
    EXPECT_EQ(unitRows.GetString(tlwZAIRCODE), QStringLiteral("WYB00005"));
    rowDoc.SetTagText(unitRows.GetString(tlwTANSLISTSANSIKI));
    EXPECT_EQ(rowDoc.ReadString(rowDoc.FindNode(rowDoc.FindRoot(), {QStringLiteral("%blcalc")}),
                                QStringLiteral("%zcd")),
              QStringLiteral("WYB00005"));
    EXPECT_EQ(rowDoc.FindNode(rowDoc.FindRoot(), {QStringLiteral("%blwebestima")}), nullptr);
}

TEST_P(SheetCopyTest, TreeRowCopiesAsAnOrdinaryNodeWithRoundedIncrease)
{
    {
        TTblATW atw(&Db());
        for (const auto &[work, system] : {std::pair{kWork, 1}, std::pair{kOther, 2}}) {
            atw.DeclareWork(work);
            atw.Open();
            atw.Append();
            atw.SetString(atwKojiCode, work);
            atw.SetSmallint(atwSystemKubn, qint16(system));
            atw.Post();
            atw.Close();
        }
        TTblTRW tree(&Db());
        tree.DeclareWork(kWork);
        tree.Open();
        tree.Append();
        tree.SetInteger(trwTREENO, 3);
        tree.SetSmallint(trwTREELEVEL, 2);
        tree.SetInteger(trwPARENTNO, 1);
        tree.SetInteger(trwTREEORDER, 0);
        tree.SetInteger(trwRENKEICODE, 0);
        tree.SetString(trwMSYOCODE, QStringLiteral("A100"));
        tree.SetString(trwMSYOCODESEQ, QStringLiteral("002"));
        tree.SetString(trwTREEMARUME, QStringLiteral("%amcal=0\r\n%aketa=1\r\n"));
        tree.SetFloat(trwKONKCALCNUM, 12.346);
        tree.SetFloat(trwZENKCALCNUM, 10);
        tree.SetFlag(14, 1);
        TXMLTag doc;
        doc.LoadFromString(QStringLiteral(
            "<ROOT><blsekisan><x>1</x></blsekisan><blcalc><y>2</y></blcalc></ROOT>"));
        tree.SetString(trwTREESANSIKI, doc.GetTagText());
        tree.Post();
    }
    TFormulaServices services;
    TDbTblTool tool(&Db());
    tool.Formula = &services;
    tool.SetSourceWorkNo(kWork);
    tool.SetTargetWorkNo(kOther, true, false);
    TTrObj node;
    node.TrLvl = 2;
    node.TrSyukei = {1, 1, QStringLiteral("K1")};
    EXPECT_FALSE(tool.CopyTreeRow(8, node, 0, 0));
    ASSERT_TRUE(tool.CopyTreeRow(3, node, 7, 2));
    EXPECT_EQ(node.TrNo, 1);
    EXPECT_EQ(node.TrCode, QStringLiteral("OPK00001")); // another master system: a user code
    EXPECT_EQ(node.TrSpc, 1);
    EXPECT_EQ(node.TrStd, 0);
    TTblTRW tree(&Db());
    tree.DeclareWork(kOther);
    tree.Open();
    ASSERT_TRUE(tree.FindKey({1}));
    tree.ReadRecord();
    EXPECT_EQ(tree.GetInteger(trwPARENTNO), 7);
    EXPECT_EQ(tree.GetInteger(trwTREEORDER), 2);
    EXPECT_EQ(tree.GetString(trwMSYOCODESEQ), QString());
    EXPECT_EQ(tree.GetFloat(trwZENKCALCNUM), 0);
    EXPECT_NEAR(double(tree.GetFloat(trwZOUGENNUM)), 12.3, 1e-9); // 四捨五入 to one decimal
    EXPECT_EQ(tree.GetString(trwSYUKEITAIKUBN), QStringLiteral("01"));
    EXPECT_EQ(tree.GetString(trwKASETUKOUFLAG), QStringLiteral("003"));
    TXMLTag doc;
    doc.SetTagText(tree.GetString(trwTREESANSIKI));
    EXPECT_EQ(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blsekisan")}), nullptr);
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}),
                             QStringLiteral("%y")),
              QStringLiteral("2"));
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blwebestima")}),
                             QStringLiteral("%seki_taikeck")),
              QStringLiteral("9"));
}

TEST(SheetCopyModel, MapOrderUsesTheWizardsChoiceOrMatchingNames)
{
    TTrObj a1, a2, b1, b2;
    a1.TrNo = 11, a1.TrCode = QStringLiteral("X");
    a2.TrNo = 12, a2.TrCode = QStringLiteral("Y");
    b1.TrNo = 21, b1.TrCode = QStringLiteral("X");
    b2.TrNo = 22, b2.TrCode = QStringLiteral("Y");
    TCopyMdl model;
    model.A = {&a1, &a2};
    model.B = {&b1, &b2};
    EXPECT_TRUE(model.SameNames());
    EXPECT_EQ(model.MapOrder(12), 22);
    EXPECT_EQ(model.MapOrder(99), -1);
    model.C = {&a2, &a1}; // the user swapped them
    EXPECT_EQ(model.MapOrder(12), 21);
    model.C.clear();
    b2.TrCode = QStringLiteral("Z");
    EXPECT_FALSE(model.SameNames());
    EXPECT_EQ(model.MapOrder(11), -1);
    model.Clear();
    EXPECT_TRUE(model.A.empty() && model.B.empty() && model.C.empty());
}

TEST(SheetCopyBlocks, OldCalculationBlocksAreRemoved)
{
    struct C
    {
        const char *xml;
        bool changed;
        const char *after;
    } cases[] = {
        {"<ROOT><blcalc_old/><blcalc><dstm>1</dstm><valm4>2</valm4><fig>3</fig></blcalc></ROOT>",
         true, "<ROOT><blcalc><fig>3</fig></blcalc></ROOT>"},
        {"<ROOT><blcalc><fig>3</fig></blcalc></ROOT>", false,
         "<ROOT><blcalc><fig>3</fig></blcalc></ROOT>"},
        {"<ROOT/>", false, "<ROOT/>"},
    };
    for (const C &c : cases) {
        TXMLTag doc, expected;
        doc.LoadFromString(QString::fromLatin1(c.xml));
        expected.LoadFromString(QString::fromLatin1(c.after));
        EXPECT_EQ(TDbTblTool::RemoveOldCalcBlocks(doc), c.changed) << c.xml;
        EXPECT_EQ(doc.GetTagText(), expected.GetTagText()) << c.xml;
    }
}

} // namespace
ZQ_DB_TEST_SUITE(SheetCopyTest);
