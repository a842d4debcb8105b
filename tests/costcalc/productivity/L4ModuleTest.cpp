// The conditions of a level-4 node over a small productivity master: the tree of its standard,
// the answers restored from and stored into its settings with its specification, and their
// hand-over to the unit-price rows through the standard's child links.
#include "costcalc/productivity/L4Module.h"
#include "ProductivityMasterFixture.h"
#include "costcalc/RPModule.h"
#include "database/DbTblTool.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using calcsheets::TSbtItem;

namespace {

// S001: Q1 工法 (1 標準, 2 急速; selection condition), Q2 規格 of kind 5 (1 A種, 2 B種), Q3 延長
// (a number in m, kind 5). Its links preset question 3 of child B001 from Q1 and Q2.
class L4ModuleTest : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        if (HasFatalFailure())
            return;
        AddStandard();
        AddHead("S001");
        AddAnswer("S001", 1, "工法", "4", "1", "", 1, "標準");
        AddAnswer("S001", 1, "工法", "4", "1", "", 2, "急速");
        AddAnswer("S001", 2, "規格", "5", "1", "", 1, "A種");
        AddAnswer("S001", 2, "規格", "5", "1", "", 2, "B種");
        AddAnswer("S001", 3, "延長", "5", "3", "", 1, "", "m");
        AddChildLink("S001", "B001", "J01", "2", "J03", "2");
        AddChildLink("S001", "B001", "J02", "1", "J04", "1");
        node.TrNo = 10;
        node.TrCode = QStringLiteral("S001ABCDE");
        node.TrNam = QStringLiteral("護岸基礎");
        tool.SetWorkNo(work);
    }
    QStringList Stored() const
    {
        QStringList out;
        const TXMLTag &doc = *node.TrXml;
        for (TXMLNode *n = doc.GetNode(doc.FindRoot(), {QStringLiteral("%bll4mod_data")}); n;
             n = doc.NextNode(n)) {
            QStringList parts;
            for (const char *k :
                 {"%bugakari_code", "%sequence_no", "%question_no", "%question_kind",
                  "%input_method", "%answer_no", "%answer_name", "%answer_num", "%answer_tani"})
                parts << doc.ReadString(n, QString::fromLatin1(k));
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }

    TDbTblTool tool{&db};
    TTrObj node;
};

TEST_P(L4ModuleTest, TheNodesStandardFillsTheTreeAndStoredAnswersComeBack)
{
    EXPECT_EQ(L4ProductivityCode(node, true), QStringLiteral("S001ABCD"));
    EXPECT_EQ(L4ProductivityCode(node, false), QStringLiteral("S001ABCDE"));
    // The cut code finds no standard: the root alone, nothing to answer.
    {
        TTrvMdl tree;
        TL4Module module;
        module.Setup(tree, tool, 0, node, QStringLiteral("20240601"));
        EXPECT_EQ(tree.Objects().size(), 1u);
        EXPECT_TRUE(tree.AllAnswered());
    }
    node.TrKanri = QStringLiteral("S001");
    TTrvMdl tree;
    TL4Module module;
    module.Setup(tree, tool, 0, node, QStringLiteral("20240601"));
    EXPECT_EQ(tree.Root()->Obj->Caption, QStringLiteral("護岸基礎"));
    EXPECT_EQ(tree.Root()->Children.size(), 3u);
    EXPECT_EQ(tree.Root()->Children[0]->Obj->Caption, QStringLiteral("Q01 工法"));
    TL4Module::FindAnswer(tree, 1, 2)->Selected = true;
    TL4Module::FindAnswer(tree, 2, 2)->Selected = true;
    TTrMdlObj *length = TL4Module::FindAnswer(tree, 3, 1);
    length->Selected = true;
    length->Name = QStringLiteral("12.5");
    tree.SetShowAll(0);
    module.StoreAnswers(tree);
    EXPECT_EQ(Stored(), (QStringList{"S001|1|1|4|1|2|急速||", "S001|2|2|5|1|2|B種||",
                                     "S001|3|3|5|3|1||12.5|m"}));
    EXPECT_EQ(node.TrKika, QStringLiteral("B種 12.5m"));

    TTrvMdl again;
    module.Setup(again, tool, 1, node, QStringLiteral("20240601"));
    EXPECT_TRUE(TL4Module::FindAnswer(again, 1, 2)->Selected);
    EXPECT_FALSE(TL4Module::FindAnswer(again, 1, 1)->Selected);
    EXPECT_EQ(TL4Module::FindAnswer(again, 3, 1)->Caption, QStringLiteral("12.5 m"));
    EXPECT_EQ(again.Root()->Children[0]->Obj->Caption, QStringLiteral("J01 工法"));
    EXPECT_EQ(L4AnswerLines(*node.TrXml), (QStringList{"!PJ01=2", "!PJ02=2", "!PJ03=12.5"}));
}

TEST_P(L4ModuleTest, HandedOverAnswersReplaceOnlyTheirQuestionsOfTheMatchingRows)
{
    node.TrKanri = QStringLiteral("S001");
    FakeSheet sheet;
    const QString stored = [] {
        TXMLTag doc;
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
        for (const auto &[q, a] : {std::pair{1, 1}, std::pair{3, 1}}) {
            TXMLNode *n = doc.AddNode(block, {QStringLiteral("%blst_jyoken")});
            doc.WriteInteger(n, q, QStringLiteral("%st_j"));
            doc.WriteInteger(n, a, QStringLiteral("%st_a"));
        }
        doc.WriteString(block, QStringLiteral("-1102"), QStringLiteral("%st_jsts"));
        return doc.GetTagText();
    }();
    TVstNode *a = sheet.Add(nullptr, QStringLiteral("B001"), stored);
    TVstNode *b = sheet.Add(nullptr, QStringLiteral("Z999"), stored);
    a->DataAs<TSbtItem>()->Err.FurtherCode = kStatusRecheck;
    b->DataAs<TSbtItem>()->Err.FurtherCode = kStatusRecheck;
    TransferL4Answers(101, QStringLiteral("27000"), QStringLiteral("20240601"),
                      {QStringLiteral("!PJ01=2"), QStringLiteral("!PJ02=2")}, {a, b}, &node, tool);
    const auto answers = [](TVstNode *n) {
        QStringList out;
        TXMLTag &doc = n->DataAs<TSbtItem>()->Body;
        TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
        for (TXMLNode *j = doc.GetNode(block, {QStringLiteral("%blst_jyoken")}); j;
             j = doc.NextNode(j))
            out << doc.ReadString(j, QStringLiteral("%st_j")) + QLatin1Char('=') +
                       doc.ReadString(j, QStringLiteral("%st_a"));
        out << doc.ReadString(block, QStringLiteral("%st_jsts"));
        return out;
    };
    // J01 = 2 maps to %J03 = 2; J02 is not 1, so %J04 is not set.
    EXPECT_EQ(answers(a), (QStringList{"1=1", "3=2", "0"}));
    EXPECT_EQ(answers(b), (QStringList{"1=1", "3=1", "0"}));
    EXPECT_EQ(a->DataAs<TSbtItem>()->Err.FurtherCode, 0);
    EXPECT_EQ(b->DataAs<TSbtItem>()->Err.FurtherCode, 0);
}

TEST(EvalL4ConditionTest, QuestionNamesReadTheLevelFourAnswers)
{
    TRPModule e;
    TRPItems tokens;
    TRPLines lines;
    e.Tokenize({QStringLiteral("!PJ01=2"), QStringLiteral("!J01=5")}, tokens, false);
    ASSERT_EQ(e.Compile(tokens, lines), 0);
    Extended r = 0;
    e.Calculate(tokens, lines, r);
    EXPECT_TRUE(EvalL4Condition(e, QStringLiteral("(J01=2)")));
    EXPECT_FALSE(EvalL4Condition(e, QStringLiteral("(J01=5)")));
    EXPECT_TRUE(EvalL4Condition(e, QStringLiteral("　")));
    EXPECT_FALSE(EvalL4Condition(e, QStringLiteral("(J01=")));
}

ZQ_DB_TEST_SUITE(L4ModuleTest);

} // namespace
