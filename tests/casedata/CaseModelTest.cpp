// The case model of a small design on both back ends: which tree entries, sheets and rows it
// takes, their display order, nesting, occurrence numbers, conditions and shown quantities.
#include "casedata/CaseModel.h"
#include "../database/DbTestFixture.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

using namespace zq;
using namespace zqtest;

namespace {

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

constexpr int kPrice = 0x4A1000;

// A test fills the four work tables through the helpers, one posted record per call, and then
// calls Load to build the model from them. The tests choose all numbers, parents and orders
// themselves; the helpers do not check that they fit together.
class CaseModelTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base comes first because everything below works on Db().
        DbTest::SetUp();
        TTblMKN(&Db()).CreateTable();
        TTblMCH(&Db()).CreateTable();
        atw = MakeWorkTable<TTblATW>(Db());
        trw = MakeWorkTable<TTblTRW>(Db());
        slw = MakeWorkTable<TTblSLW>(Db());
        tlw = MakeWorkTable<TTblTLW>(Db());
    }
    // The fields are addressed by position. The test reads 17 and 18 back as Prefecture and
    // District, and 28 as PeriodTo.
    void Attributes()
    {
        atw->Append();
        atw->SetString(2, Text("県道改良工事"));
        atw->SetString(3, Text("八王子市元本郷町"));
        atw->SetString(17, Text("東京都"));
        atw->SetString(18, Text("八王子市"));
        atw->SetString(20, Text("南多摩建設事務所"));
        atw->SetString(27, QStringLiteral("20240401"));
        atw->SetString(28, QStringLiteral("20250331"));
        atw->SetString(41, QStringLiteral("20240401"));
        atw->SetSmallint(42, 1);
        atw->SetInteger(atwDelCount, 0);
        atw->Post();
    }
    // order is the place among the entries of the same parent, not a running number over the tree.
    // A del of 1 or a picked of 0 is how a test makes an entry that the model must leave out.
    void Tree(qint32 no, qint16 level, qint32 parent, qint32 order, const char *name,
              const char *unit = "", double qty = 0, int del = 0, int picked = 1,
              const QString &conditions = QString())
    {
        trw->Append();
        trw->SetInteger(trwTREENO, no);
        trw->SetSmallint(trwTREELEVEL, level);
        trw->SetInteger(trwPARENTNO, parent);
        trw->SetInteger(trwTREEORDER, order);
        trw->SetInteger(trwRENKEICODE, 0);
        trw->SetInteger(trwDELCOUNT, del);
        trw->SetSmallint(trwSENTAKUSIGN, qint16(picked));
        trw->SetString(trwMSYONAME, Text(name));
        trw->SetString(trwMSYOTANI, Text(unit));
        trw->SetFloat(trwKONKPLANNUM, qty);
        trw->SetString(trwTREESANSIKI, conditions);
        trw->Post();
    }
    // tree is the number of the entry that holds the sheet. The selection sign is fixed at 1, so
    // only kind and del vary what the model takes.
    void Sheet(qint32 no, qint32 tree, qint32 order, int kind, int del = 0)
    {
        slw->Append();
        slw->SetInteger(slwSUMLISTNO, no);
        slw->SetSmallint(slwCONNECTFLAG, 0);
        slw->SetInteger(slwTREENO, tree);
        slw->SetInteger(slwSUMLISTORDER, order);
        slw->SetInteger(slwRENKEICODE, 0);
        slw->SetInteger(slwDELCOUNT, del);
        slw->SetSmallint(slwSENTAKUSIGN, 1);
        slw->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        slw->Post();
    }
    // Level 0 is used for the head row of a sheet, whose sansiki text carries the sheet's unit
    // quantity. Rows of level 1 also have parent 0, and deeper rows name the number of the row
    // above them.
    void Row(qint32 no, qint32 sheet, qint16 level, qint32 parent, qint32 order, const char *code,
             const char *name, const QString &sansiki = QString())
    {
        tlw->Append();
        tlw->SetInteger(tlwTANSLISTNO, no);
        tlw->SetSmallint(tlwTANSLISTLEVEL, level);
        tlw->SetInteger(tlwPARENTNO, parent);
        tlw->SetInteger(tlwTANSLISTORDER, order);
        tlw->SetInteger(tlwSUMLISTNO, sheet);
        tlw->SetInteger(tlwRENKEICODE, 0);
        tlw->SetInteger(tlwDELCOUNT, 0);
        tlw->SetSmallint(tlwSENTAKUSIGN, 1);
        tlw->SetString(tlwTANSLISTKUBN, SheetKindCode(kPrice));
        tlw->SetString(tlwZAIRCODE, QString::fromLatin1(code));
        tlw->SetString(tlwTANSLISTNAME, Text(name));
        tlw->SetString(tlwTANSLISTSANSIKI, sansiki);
        tlw->Post();
    }
    // Builds the sansiki text of a row: quantity and unit under %blcalc and, if condition is not
    // null, one work condition numbered 1 in a block beside it.
    static QString Calc(const char *per, const char *unit, const char *condition = nullptr)
    {
        TXMLTag doc;
        doc.NewDocument();
        TXMLNode *root = doc.ForceRoot();
        TXMLNode *calc = doc.ForceNode(root, {QStringLiteral("%blcalc")});
        doc.WriteString(calc, QString::fromLatin1(per), QStringLiteral("%per"));
        doc.WriteString(calc, Text(unit), QStringLiteral("%unt"));
        if (condition) {
            TXMLNode *c =
                doc.AddNode(root, {QStringLiteral("%blst_data"), QStringLiteral("%blst_jyoken")});
            doc.WriteString(c, QStringLiteral("1"), QStringLiteral("%st_j"));
            doc.WriteString(c, Text(condition), QStringLiteral("%st_aname"));
        }
        return doc.GetTagText();
    }
    // Element-condition blocks directly under the root, as the tree row keeps them.
    static QString TreeConditions(std::initializer_list<const char *> answers)
    {
        TXMLTag doc;
        doc.NewDocument();
        TXMLNode *root = doc.ForceRoot();
        doc.ForceNode(root, {QStringLiteral("%blcalc")});
        int no = 0;
        for (const char *a : answers) {
            TXMLNode *b = doc.AddNode(root, {QStringLiteral("%bll4mod_data")});
            // Questions count from 1 and get no name, which is why the expected condition lines
            // begin with Q01 and Q02.
            doc.WriteInteger(b, ++no, QStringLiteral("%question_no"));
            doc.WriteString(b, Text(a), QStringLiteral("%answer_name"));
        }
        return doc.GetTagText();
    }
    void Load(TJAT_WorkItem &work)
    {
        TDbTblTool tool(&Db());
        LoadCaseWork(tool, *atw, *trw, *slw, *tlw, work);
    }

    std::unique_ptr<TTblATW> atw;
    std::unique_ptr<TTblTRW> trw;
    std::unique_ptr<TTblSLW> slw;
    std::unique_ptr<TTblTLW> tlw;
};

} // namespace

// Entries 7 (deleted) and 8 (not picked) must be missing from the result. Entries 5 and 6 share a
// parent with orders 12 and 1, so 岩掘削 comes out before 土砂掘削 although it was stored after it.
TEST_P(CaseModelTest, TakesPickedUpEntriesInDisplayOrderWithAttributesFilledIn)
{
    Attributes();
    Tree(1, 0, 0, 1, "道路改良");
    Tree(2, 1, 1, 2, "道路土工");
    Tree(3, 2, 2, 1, "掘削工");
    Tree(4, 3, 3, 3, "掘削");
    Tree(5, 4, 4, 12, "土砂掘削", "式", 2.5, 0, 1, TreeConditions({"普通土", "あり"}));
    Tree(6, 4, 4, 1, "岩掘削", "式", 0);
    Tree(7, 4, 4, 2, "削除済", "m3", 1, 1);
    Tree(8, 4, 4, 3, "未選択", "m3", 1, 0, 0);
    TJAT_WorkItem work;
    Load(work);

    EXPECT_EQ(work.Name, Text("県道改良工事"));
    EXPECT_EQ(work.PeriodTo, QStringLiteral("20250331")); // no second end date
    EXPECT_EQ(work.Revision, 1);
    EXPECT_EQ(work.Prefecture, Text("東京都")); // no prefecture code: the stored name
    EXPECT_EQ(work.District, Text("八王子市"));
    EXPECT_EQ(work.Business, Text("道路改良")); // from the first entries of levels 0 and 1
    EXPECT_EQ(work.WorkClass, Text("道路土工"));

    QStringList names;
    for (const TJTR_WorkItem *e : work.Trees)
        names << e->Name;
    EXPECT_EQ(names, Text("道路改良,道路土工,掘削工,掘削,岩掘削,土砂掘削").split(u','));
    const TJTR_WorkItem &lump = *work.Trees[5];
    // The key joins the orders from level 0 down to the entry, 1, 2, 1, 3 and 12, each padded to
    // three digits. The padding makes text order agree with number order; unpadded, 12 would sort
    // before 2.
    EXPECT_EQ(lump.OrderKey, QStringLiteral("001002001003012"));
    // With the unit 式 the stored 2.5 is shown as 1, while the 0 of 岩掘削 below stays 0.
    EXPECT_EQ(double(lump.DispQty), 1.0);
    EXPECT_EQ(lump.RoundMethod, 1);
    EXPECT_EQ(lump.RoundDigits, 0);
    EXPECT_EQ(double(work.Trees[4]->DispQty), 0.0);
    QString text;
    ASSERT_TRUE(ConditionsText(lump.Conditions.get(), text));
    // This entry was stored with an empty condition text and gets a null pointer, not an empty
    // list, so code using Conditions has to test it first.
    EXPECT_EQ(text, Text("Q01/普通土\r\nQ02/あり\r\n"));
    EXPECT_FALSE(work.Trees[0]->Conditions);
}

// Of the four sheets, 11 is a cover and 13 is deleted, which leaves 10 and 12. Sheet 12 has order
// 0 and therefore comes before sheet 10 with order 1.
TEST_P(CaseModelTest, PriceSheetsCollectTheirTopRowsAndNumberNames)
{
    Tree(1, 0, 0, 1, "道路改良");
    Tree(5, 4, 1, 1, "土砂掘削", "m3", 100);
    Sheet(10, 5, 1, kPrice);
    Sheet(11, 5, 2, skCover);
    Sheet(12, 5, 0, kPrice);
    Sheet(13, 5, 3, kPrice, 1);
    // This head row gives sheet 10 its unit quantity of 10 and does not appear among the sheet's
    // rows.
    Row(100, 10, 0, 0, 0, "", "", Calc("10", "m3"));
    Row(101, 10, 1, 0, 1, "Z001", "普通作業員");
    // Rows 102 and 104 are both on level 2, but only 104, whose parent has the code VS01, is
    // expected in the sheet's own list. Row 102 under Z001 is found only in work.Rows, marked as
    // nested.
    Row(102, 10, 2, 101, 1, "Z002", "内訳");
    Row(103, 10, 1, 0, 2, "VS01", "普通作業員");
    Row(104, 10, 2, 103, 1, "Z003", "燃料");
    Row(105, 10, 1, 0, 3, "Z004", "特殊作業員", Calc("0.5", "人", "昼間"));
    TJAT_WorkItem work;
    Load(work);

    ASSERT_EQ(work.Sheets.Count(), 2);
    const TJTR_WorkItem *entry = work.Trees.FindByTreeNo(5);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->Sheets.Count(), 2);
    EXPECT_EQ(entry->Sheets[0]->SumListNo, 12);
    const TJSL_WorkItem &sheet = *entry->Sheets[1];
    EXPECT_EQ(double(sheet.UnitQty), 10.0);

    QStringList rows;
    for (const TJTL_WorkItem *r : sheet.Rows)
        rows << QStringLiteral("%1:%2:%3").arg(r->TansListNo).arg(r->OrderKey).arg(r->SeqNo);
    // Each part is row number, order key and occurrence. Row 103 repeats the name of 101 and gets
    // 2, although 102 lies between them on a deeper level; 105 has a new name and starts at 1. The
    // key of 104 is its parent's 002 followed by its own 001.
    EXPECT_EQ(rows, QStringLiteral("101:001:1,103:002:2,104:002001:1,105:003:1").split(u','));
    const TJTL_WorkItem *nested = work.Rows.FindByTansListNo(102);
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->Nested);
    EXPECT_EQ(nested->SeqNo, 1);
    const TJTL_WorkItem *last = sheet.Rows[3];
    EXPECT_EQ(double(last->UnitQty), 0.5);
    EXPECT_EQ(last->Unit, Text("人"));
    ASSERT_TRUE(last->Conditions);
    EXPECT_EQ((*last->Conditions)[0]->Answer, Text("昼間"));
}

ZQ_DB_TEST_SUITE(CaseModelTest);
