// Hand-over numbers on both back ends: quantity numbers kept, repeated and missing ones renumbered
// above the highest in use (tree items before rows), and the registered-price variant numbers per
// name, 規格 and unit in the estimating system's byte order.
#include "../database/ControllerFixture.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "handover/Numbering.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

QString Block(std::initializer_list<std::pair<const char *, const char *>> sekisan,
              const char *unit = "")
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    doc.WriteString(doc.ForceNode(root, {QStringLiteral("%blcalc")}), U(unit),
                    QStringLiteral("%unt"));
    if (sekisan.size() > 0) {
        TXMLNode *block = doc.ForceNode(root, {QStringLiteral("%blsekisan")});
        for (const auto &[name, value] : sekisan)
            doc.WriteString(block, U(value), U(name));
    }
    return doc.GetTagText();
}

class NumberingTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        work = db.WorkId();
        AddAttributeRow(work, QStringLiteral("T"));
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    void Node(qint32 no, const QString &block, qint32 deleted = 0)
    {
        AddNamedTreeRow(work, no, qint16(no == 1 ? 0 : 1), no == 1 ? 0 : 1, no, "工種");
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwTREESANSIKI, block);
        t->SetInteger(trwDELCOUNT, deleted);
        t->Post();
    }
    // A row of sheet 90; level 0 with order 0 is the sheet's root row.
    void Row(qint32 no, qint16 level, const char *code, const char *name, const char *kika,
             const QString &block, qint32 deleted = 0)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, level == 0 ? 0 : 1);
        t->SetInteger(tlwTANSLISTORDER, level == 0 ? 0 : no);
        t->SetInteger(tlwSUMLISTNO, 90);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, deleted);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwZAIRCODE, U(code));
        t->SetString(tlwTANSLISTNAME, U(name));
        t->SetString(tlwTANSLISTKIKA, U(kika));
        t->SetString(tlwTANSLISTSANSIKI, block);
        t->Post();
    }
    template <class T> QString Number(qint32 no, int field, const char *name)
    {
        auto t = WorkTable<T>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return QStringLiteral("gone");
        t->ReadRecord();
        TXMLTag doc;
        doc.SetTagText(t->GetString(field));
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blsekisan")}), U(name),
                              QStringLiteral("-"));
    }
    QString NodeNo(qint32 no) { return Number<TTblTRW>(no, trwTREESANSIKI, "%uniq_suryo"); }
    QString RowNo(qint32 no) { return Number<TTblTLW>(no, tlwTANSLISTSANSIKI, "%uniq_suryo"); }
    QString Variant(qint32 no) { return Number<TTblTLW>(no, tlwTANSLISTSANSIKI, "%uniq_ytnkeda"); }
    bool Run(bool variants)
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(work);
        return NumberHandoverRows(tool, variants);
    }

    TDbZQ db;
    QString work;
};

TEST_P(NumberingTest, RepeatedAndMissingQuantityNumbersGoAboveTheHighest)
{
    Node(1, Block({{"%uniq_suryo", "7"}}));
    Node(2, Block({{"%uniq_suryo", "7"}}));
    Node(3, Block({{"%uniq_suryo", "12"}}));
    // A deleted node neither keeps nor raises a number.
    Node(4, Block({{"%uniq_suryo", "50"}}), 3);
    Row(10, 0, "", "", "", Block({{"%uniq_suryo", "-2"}}));
    Row(11, 6, "", "砂", "", Block({}));
    Row(12, 6, "", "砂", "", Block({{"%uniq_suryo", "12"}}));

    EXPECT_FALSE(Run(false));
    EXPECT_EQ(NodeNo(1), U("7"));
    EXPECT_EQ(NodeNo(2), U("13"));
    EXPECT_EQ(NodeNo(3), U("12"));
    EXPECT_EQ(NodeNo(4), U("50"));
    EXPECT_EQ(RowNo(10), U("14"));
    EXPECT_EQ(RowNo(11), U("15"));
    EXPECT_EQ(RowNo(12), U("16"));
    // The quantity half alone writes no variant numbers.
    EXPECT_EQ(Variant(11), U("-"));

    // Numbered once, a design keeps its numbers.
    EXPECT_TRUE(Run(false));
    EXPECT_EQ(NodeNo(2), U("13"));
    EXPECT_EQ(RowNo(12), U("16"));
}

TEST_P(NumberingTest, AnUnnumberedDesignIsNumberedFromOneTreeFirst)
{
    Node(1, QString());
    Node(2, Block({}));
    Row(20, 0, "", "", "", QString());
    Row(21, 6, "", "砂", "", Block({}));
    EXPECT_TRUE(Run(true));
    EXPECT_EQ(QStringList({NodeNo(1), NodeNo(2), RowNo(20), RowNo(21)}).join(u','), U("1,2,3,4"));
}

TEST_P(NumberingTest, RegisteredPricesGetOneVariantPerNameSpecAndUnit)
{
    Node(1, Block({{"%uniq_suryo", "1"}}));
    // Y100: variant 2 in use; two new 規格 that sort the other way in UTF-16 than in Shift_JIS.
    Row(30, 6, "Y100", "管", "φ100", Block({{"%uniq_ytnkeda", "2"}}, "m"));
    Row(31, 6, "Y100", "管", "亜", Block({}, "m"));
    Row(32, 6, "Y100", "管", "１", Block({}, "m"));
    // The same 規格 in another unit is another variant; the same one again shares it.
    Row(33, 6, "Y100", "管", "１", Block({}, "本"));
    Row(34, 6, "Y100", "管", "１", Block({}, "m"));
    // One variant stored as 2 and as 5 becomes 5 on both rows.
    Row(40, 6, "Y200", "砂", "", Block({{"%uniq_ytnkeda", "2"}}, "m3"));
    Row(41, 6, "Y200", "砂", "", Block({{"%uniq_ytnkeda", "5"}}, "m3"));
    // A lower-case code takes part; other codes, root rows and deleted rows do not.
    Row(50, 6, "y300", "石", "", Block({}, "t"));
    Row(51, 6, "Z400", "石", "", Block({}, "t"));
    Row(52, 0, "Y500", "", "", Block({}));
    Row(53, 6, "Y600", "石", "", Block({}, "t"), 1);

    EXPECT_TRUE(Run(true));
    const struct
    {
        qint32 row;
        const char *variant;
    } cases[] = {{30, "2"}, {32, "3"}, {34, "3"}, {33, "4"}, {31, "5"}, {40, "5"},
                 {41, "5"}, {50, "1"}, {51, "-"}, {52, "-"}, {53, "-"}};
    for (const auto &c : cases)
        EXPECT_EQ(Variant(c.row), U(c.variant)) << c.row;
}

ZQ_DB_TEST_SUITE(NumberingTest);

} // namespace
