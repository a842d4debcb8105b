// The conditions of a level-4 node over a small productivity master: the tree of its standard,
// the answers restored from and stored into its settings with its 規格, and their
// hand-over to the unit-price rows through the standard's child links.
#include "costcalc/productivity/L4Module.h"
#include "L4WorkFixture.h"
#include "ProductivityMasterFixture.h"
#include "costcalc/RPModule.h"
#include "costcalc/productivity/L4Apply.h"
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
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before the master is filled further.
        if (HasFatalFailure())
            return;
        AddStandard();
        AddHead("S001");
        AddAnswer("S001", 1, "工法", "4", "1", "", 1, "標準");
        AddAnswer("S001", 1, "工法", "4", "1", "", 2, "急速");
        AddAnswer("S001", 2, "規格", "5", "1", "", 1, "A種");
        AddAnswer("S001", 2, "規格", "5", "1", "", 2, "B種");
        AddAnswer("S001", 3, "延長", "5", "3", "", 1, "", "m");
        // If J01 of S001 is 2, J03 of B001 becomes 2. The next link sets J04 to 1 if J02 is 1.
        AddChildLink("S001", "B001", "J01", "2", "J03", "2");
        AddChildLink("S001", "B001", "J02", "1", "J04", "1");
        node.TrNo = 10;
        node.TrCode = QStringLiteral("S001ABCDE");
        node.TrNam = QStringLiteral("護岸基礎");
        tool.SetWorkNo(work);
    }
    // Gives one string per stored element in document order. A field without a value leaves an
    // empty part, so the nine positions stay fixed. TrXml must exist by then; in the first test
    // StoreAnswers has filled it.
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
    // With TrKanri not yet set the code comes from TrCode, whose nine characters are cut to eight
    // when the argument is true.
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
    // TrKanri now names a standard that is in the master, so Setup finds it although TrCode is
    // unchanged.
    node.TrKanri = QStringLiteral("S001");
    TTrvMdl tree;
    TL4Module module;
    module.Setup(tree, tool, 0, node, QStringLiteral("20240601"));
    EXPECT_EQ(tree.Root()->Obj->Caption, QStringLiteral("護岸基礎"));
    EXPECT_EQ(tree.Root()->Children.size(), 3u);
    EXPECT_EQ(tree.Root()->Children[0]->Obj->Caption, QStringLiteral("Q01 工法"));
    TL4Module::FindAnswer(tree, 1, 2)->Selected = true;
    TL4Module::FindAnswer(tree, 2, 2)->Selected = true;
    // Question 3 takes an entered number. It is put into Name here, but is stored as %answer_num
    // with an empty %answer_name.
    TTrMdlObj *length = TL4Module::FindAnswer(tree, 3, 1);
    length->Selected = true;
    length->Name = QStringLiteral("12.5");
    tree.SetShowAll(0);
    module.StoreAnswers(tree);
    EXPECT_EQ(Stored(), (QStringList{"S001|1|1|4|1|2|急速||", "S001|2|2|5|1|2|B種||",
                                     "S001|3|3|5|3|1||12.5|m"}));
    // Built from the selected answers of kind 5 in question order, so 急速 of kind 4 is left out.
    // The unit follows the number without a blank, unlike in the tree caption further down.
    EXPECT_EQ(node.TrKika, QStringLiteral("B種 12.5m"));

    // A second tree filled from the same node shows that the selections come from the stored
    // elements and not from the first tree.
    TTrvMdl again;
    module.Setup(again, tool, 1, node, QStringLiteral("20240601"));
    EXPECT_TRUE(TL4Module::FindAnswer(again, 1, 2)->Selected);
    EXPECT_FALSE(TL4Module::FindAnswer(again, 1, 1)->Selected);
    EXPECT_EQ(TL4Module::FindAnswer(again, 3, 1)->Caption, QStringLiteral("12.5 m"));
    // The third argument of Setup picks the letter of the captions: 0 gave Q01 above, 1 gives J01
    // here.
    EXPECT_EQ(again.Root()->Children[0]->Obj->Caption, QStringLiteral("J01 工法"));
    // A choice yields its answer number, a number question the number entered: question 3 has
    // answer number 1 but gives 12.5.
    EXPECT_EQ(L4AnswerLines(*node.TrXml), (QStringList{"!PJ01=2", "!PJ02=2", "!PJ03=12.5"}));
}

TEST_P(L4ModuleTest, HandedOverAnswersReplaceOnlyTheirQuestionsOfTheMatchingRows)
{
    node.TrKanri = QStringLiteral("S001");
    FakeSheet sheet;
    // Both rows start from the same text, answers 1=1 and 3=1 with a state of -1102, so a later
    // difference between them comes from their codes alone. S001 has a link to B001 but none to
    // Z999.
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
    // Lists the answers as question=answer in stored order, with the state as the last entry.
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
    // Without a link the answers stay as they were, but the stored state and FurtherCode are reset
    // to 0 just as on the matching row.
    EXPECT_EQ(answers(b), (QStringList{"1=1", "3=1", "0"}));
    EXPECT_EQ(a->DataAs<TSbtItem>()->Err.FurtherCode, 0);
    EXPECT_EQ(b->DataAs<TSbtItem>()->Err.FurtherCode, 0);
}

TEST(EvalL4ConditionTest, QuestionNamesReadTheLevelFourAnswers)
{
    TRPModule e;
    TRPItems tokens;
    TRPLines lines;
    // Two variables with different values: the conditions below ask for J01 but have to read PJ01,
    // so 2 holds and 5 does not.
    e.Tokenize({QStringLiteral("!PJ01=2"), QStringLiteral("!J01=5")}, tokens, false);
    ASSERT_EQ(e.Compile(tokens, lines), 0);
    Extended r = 0;
    e.Calculate(tokens, lines, r);
    EXPECT_TRUE(EvalL4Condition(e, QStringLiteral("(J01=2)")));
    EXPECT_FALSE(EvalL4Condition(e, QStringLiteral("(J01=5)")));
    // A full-width blank counts as no condition and holds, while the unfinished expression after
    // it does not.
    EXPECT_TRUE(EvalL4Condition(e, QStringLiteral("　")));
    EXPECT_FALSE(EvalL4Condition(e, QStringLiteral("(J01=")));
}

ZQ_DB_TEST_SUITE(L4ModuleTest);

} // namespace

namespace {

// Stands in for the unit-price sheet and records what ApplyL4Answers asks of it: the codes of the
// rows to load and the number of roundings. InsertItem and DeleteItem are forwarded because
// functions of FakeSheet do not by themselves implement those of the other base.
struct L4Sheet : FakeSheet, IL4Sheet
{
    QStringList loaded;
    int rounded = 0;
    std::vector<TVstNode *> AllNodes() override { return view.GetAllItems(); }
    std::vector<TVstNode *> TopNodes() override
    {
        std::vector<TVstNode *> out;
        for (int i = 0; i < view.TopCount(); ++i)
            out.push_back(view.TopNode(i));
        return out;
    }
    QString NewMaterialCode() override { return QStringLiteral("W0001"); }
    void ApplyMaterialRounding(TSbtItem &) override { ++rounded; }
    void LoadNodeRows(TVstNode *node) override { loaded << node->DataAs<TSbtItem>()->Sub.Code; }
    TVstNode *InsertItem(TVstNode *parent) override { return FakeSheet::InsertItem(parent); }
    void DeleteItem(TVstNode *node) override { FakeSheet::DeleteItem(node); }
};

// Appends one answer of kind 6, so the order of the calls is the order of the answers. ForceRoot
// makes a missing root, so an empty document will do.
void AddPackageAnswer(TXMLTag &doc, int q, int a, const char *code, const char *name)
{
    TXMLNode *n = doc.AddNode(doc.ForceRoot(), {QStringLiteral("%bll4mod_data")});
    doc.WriteInteger(n, q, QStringLiteral("%question_no"));
    doc.WriteString(n, QStringLiteral("6"), QStringLiteral("%question_kind"));
    doc.WriteString(n, QStringLiteral("1"), QStringLiteral("%input_method"));
    doc.WriteInteger(n, a, QStringLiteral("%answer_no"));
    doc.WriteString(n, QString::fromUtf8(name), QStringLiteral("%answer_name"));
    doc.WriteString(n, QString::fromLatin1(code), QStringLiteral("%answer_code"));
}

TEST_P(L4ModuleTest, PackageAnswersSelectTheirItemsOrCreateThemAndOthersEndUnselected)
{
    L4Sheet sheet;
    TVstNode *package = sheet.Add(nullptr, QStringLiteral("P100"));
    TVstNode *special = sheet.Add(nullptr, QStringLiteral("W0100"));
    special->DataAs<TSbtItem>()->Sub.Name = QStringLiteral("仮設材");
    TVstNode *other = sheet.Add(nullptr, QStringLiteral("R001"));
    node.TrXml = std::make_unique<TXMLTag>();
    AddPackageAnswer(*node.TrXml, 1, 1, "P100", "型枠");
    // The code * names no item, so the name decides: this answer selects W0100, which is called
    // 仮設材.
    AddPackageAnswer(*node.TrXml, 1, 2, "*", "仮設材");
    AddPackageAnswer(*node.TrXml, 2, 1, "P200", "足場");
    AddPackageAnswer(*node.TrXml, 2, 2, "P300", "支保"); // no answer record: nothing made
    TTrMdlObj record;
    record.Tani = QStringLiteral("m2");
    // Gives a record for question 2, answer 1 alone. P200 is not on the sheet and is made with its
    // help; P300 gets null and is skipped.
    const auto find = [&record](int q, int a) { return q == 2 && a == 1 ? &record : nullptr; };
    EXPECT_TRUE(ApplyL4Answers(
        sheet, node, {101, QStringLiteral("27000"), QStringLiteral("20240601")}, find, tool));
    EXPECT_EQ(sheet.loaded, (QStringList{"P100", "W0100", "P200"}));
    // Three rows were added above and one was made, at the end. This has to be an assertion
    // because the next line dereferences row 3.
    ASSERT_EQ(sheet.view.TopCount(), 4);
    const TSbtItem *made = sheet.view.TopNode(3)->DataAs<TSbtItem>();
    // The name comes from the stored answer, the unit from the record.
    EXPECT_EQ(made->Sub.Name, QStringLiteral("足場"));
    EXPECT_EQ(made->Sub.Tani, QStringLiteral("m2"));
    EXPECT_EQ(sheet.rounded, 1);
    EXPECT_EQ(package->DataAs<TSbtItem>()->ISlt, 1);
    EXPECT_EQ(special->DataAs<TSbtItem>()->ISlt, 1);
    EXPECT_EQ(other->DataAs<TSbtItem>()->ISlt, 0);
}

TEST(CanRunProductivityModuleTest, OnlyOneComposedItemThatIsNeitherSpecialNorUpdated)
{
    TVstNodes view;
    TSbtItem item;
    item.Sub.Code = QStringLiteral("B001");
    item.Sub.ZairDist = 2;
    // The node holds a pointer to the item, so the changes made to the item further down are seen
    // without building the node again.
    TVstNode *node = view.AddChild(nullptr, QStringLiteral("B001"), TVstData(&item));
    EXPECT_TRUE(CanRunProductivityModule(node, 1, true, false));
    EXPECT_FALSE(CanRunProductivityModule(node, 2, true, false));
    // The lock counts only when the last argument is true.
    item.ZryLock = true;
    EXPECT_FALSE(CanRunProductivityModule(node, 1, true, true));
    EXPECT_TRUE(CanRunProductivityModule(node, 1, true, false));
    // A code such as W0001 is refused while the third argument is true and accepted when it is
    // false.
    item.Sub.Code = QStringLiteral("W0001");
    EXPECT_FALSE(CanRunProductivityModule(node, 1, true, false));
    EXPECT_TRUE(CanRunProductivityModule(node, 1, false, false));
    item.Sub.ZairDist = 1;
    EXPECT_FALSE(CanRunProductivityModule(node, 1, false, false));
    EXPECT_EQ(ProductivityModuleDate(item, true, QStringLiteral("20240601")),
              QStringLiteral("20240601"));
    // While mstymd was empty the given date came back. Now the item's own date wins, provided the
    // second argument is true.
    item.Sub.mstymd = QStringLiteral("20240401");
    EXPECT_EQ(ProductivityModuleDate(item, true, QStringLiteral("20240601")),
              QStringLiteral("20240401"));
    EXPECT_EQ(ProductivityModuleDate(item, false, QStringLiteral("20240601")),
              QStringLiteral("20240601"));
}

} // namespace

namespace {

// Adds nothing to L4WorkTest but a suite name of its own, which Google Test ties to one fixture
// class.
class L4NodeRowTest : public L4WorkTest
{
};

TEST_P(L4NodeRowTest, TheNodesSettingsAreReadAgainAndStoredWithItsKikaku)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TTrObj node;
    node.TrNo = 10;
    TXMLTag stored;
    AddPackageAnswer(stored, 1, 2, "P100", "型枠");
    // The text goes into the table row and not into the node, so the answers found after the
    // reload come from the database.
    SetTreeText(10, stored.GetTagText());
    ASSERT_TRUE(ReloadL4NodeSettings(tool, node));
    EXPECT_EQ(L4AnswerLines(*node.TrXml), QStringList{QStringLiteral("!PJ01=2")});
    node.TrKika = QStringLiteral("B種 12.5m");
    // Added to the reloaded document, so the store has to write the old answer and the new one
    // together.
    AddPackageAnswer(*node.TrXml, 2, 1, "P200", "足場");
    ASSERT_TRUE(StoreL4Node(tool, node));
    TXMLTag back;
    back.SetTagText(TreeText(10));
    EXPECT_EQ(L4AnswerLines(back), (QStringList{"!PJ01=2", "!PJ02=1"}));
    auto t = WorkTable<TTblTRW>(work);
    ASSERT_TRUE(t->FindKey({10}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(trwMSYOKIKA), QStringLiteral("B種 12.5m"));

    // No row has this number, and both functions report that by returning false.
    TTrObj missing;
    missing.TrNo = 9999;
    EXPECT_FALSE(ReloadL4NodeSettings(tool, missing));
    EXPECT_FALSE(StoreL4Node(tool, missing));
}

ZQ_DB_TEST_SUITE(L4NodeRowTest);

} // namespace
