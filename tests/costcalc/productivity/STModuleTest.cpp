// The productivity module's condition check over a small productivity master: the condition
// tree of the standard valid at the row's date, the stored answers restored, the statuses and
// the rebuilds each state of the stored answers leads to, with and without the dialog.
#include "costcalc/productivity/STModule.h"
#include "ProductivityMasterFixture.h"
#include "calcsheets/SbtItem.h"
#include "controls/VstNodes.h"
#include "foundation/Digest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using calcsheets::TSbtItem;

namespace {

// Plays the user in the condition dialog. The module fills `tree`, ShowModal lets `answer` edit it
// as a user would, and `result` is the button: 1 for OK, 0 for cancel.
struct Dialog : ISTConditionDialog
{
    TTrvMdl tree;
    std::function<void(TTrvMdl &)> answer;
    int result = 1;
    TTrvMdl &Tree() override { return tree; }
    int ShowModal() override
    {
        // Calling an empty std::function throws, so a dialog without a script just returns its
        // result and leaves the tree as the module built it.
        if (answer)
            answer(tree);
        return result;
    }
};

// Selects answer A of question Q of a tree.
void Choose(TTrvMdl &tree, int q, int a)
{
    // Every answer of the question is written, not just the chosen one, so choosing answer 2 also
    // clears answer 1. Objects without a parent are passed over before their question number is
    // read.
    for (const auto &o : tree.Objects())
        if (o->Kind == 2 && o->Parent && o->Parent->Number == q)
            o->Selected = o->Number == a;
    // Selected is set directly, so the tree has to work out anew which questions are open.
    // Choosing answer 2 of question 1 opens question 2, which a following Choose may then answer.
    tree.Reevaluate(nullptr);
}

// Each test puts a row with a Stored block on the sheet, runs the module on it and compares what
// the row holds afterwards. KeyOf computes independently the key the module should store, so a
// block stored with KeyOf of its own answers counts as unchanged, and one with another key as
// changed.
class STModuleTest : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure must
        // be tested here before the standard is added to the database.
        if (!HasFatalFailure())
            AddStandard();
    }
    // A stored block: key, then answers (question, answer).
    static QString Stored(const QString &key, std::initializer_list<std::pair<int, int>> answers)
    {
        TXMLTag doc;
        // The block is created even without answers. That keeps a row with an empty block apart
        // from a row with no settings at all, which the tests write as QString().
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
        if (!key.isEmpty())
            doc.WriteString(block, key, QStringLiteral("%st_jmd5"));
        for (const auto &[q, a] : answers) {
            // Each answer gets a node of its own, so a question with several answers appears once
            // per answer, as in {{5, 1}, {5, 3}}.
            TXMLNode *n = doc.AddNode(block, {QStringLiteral("%blst_jyoken")});
            doc.WriteInteger(n, q, QStringLiteral("%st_j"));
            doc.WriteInteger(n, a, QStringLiteral("%st_a"));
        }
        return doc.GetTagText();
    }
    // The key of answer 1 to question 1 (and of Q2's answer when given).
    QString KeyOf(std::initializer_list<std::pair<int, int>> answers) const
    {
        // The hashed text is one line with the master's date and the row's date, then two lines
        // per answer. Answer 2 to question 1 adds "!J01=2" and "!DJ01=2", each ended by CR LF.
        // Since it is a hash, the order of the answers and the line ends count too.
        QString text = QStringLiteral("'%1/20240601\r\n").arg(adminDate);
        for (const auto &[q, a] : answers)
            text += QString::asprintf("!J%.2d=%d\r\n!DJ%.2d=%d\r\n", q, a, q, a);
        return MD5String(text);
    }
    struct Outcome
    {
        bool rebuilt;
        int status;
        QString key;
    };
    // Runs a fresh module over one row, so nothing but the row, the sheet and the database carries
    // over from one call to the next. Without a dialog the module is told not to show one and gets
    // no factory.
    Outcome Check(TVstNode *node, bool batch = false, Dialog *dialog = nullptr, bool shift = false)
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(work);
        TSTModule module;
        module.BatchRecalc = batch;
        module.ShiftHeld = [shift] { return shift; };
        // The factory must hand over ownership, but the test's Dialog lives on the test's stack
        // and is still needed there. Borrowed is the object the module may destroy; it only
        // forwards to the Dialog.
        if (dialog)
            module.DialogFactory = [dialog](const TSbtItem &) {
                struct Borrowed : ISTConditionDialog
                {
                    Dialog *d;
                    TTrvMdl &Tree() override { return d->Tree(); }
                    int ShowModal() override { return d->ShowModal(); }
                };
                auto b = std::make_unique<Borrowed>();
                b->d = dialog;
                // The conversion to the interface pointer is spelled out because the lambda's
                // return type is deduced from it, and DialogFactory expects the interface.
                return std::unique_ptr<ISTConditionDialog>(std::move(b));
            };
        module.Execute(sheet, tool, QStringLiteral("20240601"), dialog != nullptr, node, sheet.view,
                       nullptr);
        TSbtItem *item = node->DataAs<TSbtItem>();
        TXMLNode *block =
            item->Body.FindNode(item->Body.FindRoot(), {QStringLiteral("%blst_data")});
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns an Outcome.
        EXPECT_NE(block, nullptr);
        // The status is kept twice, in the item and in its stored block, and the two must agree
        // after each check, whatever its outcome.
        EXPECT_EQ(item->Body.ReadString(block, QStringLiteral("%st_jsts")),
                  QString::number(item->Err.FurtherCode));
        return {module.Rebuilt(), item->Err.FurtherCode,
                item->Body.ReadString(block, QStringLiteral("%st_jmd5"))};
    }

    // One sheet per test. Tests that loop over cases add a new top row for each case, so the rows
    // of earlier cases stay on it.
    FakeSheet sheet;
};

TEST_P(STModuleTest, TheTreeHoldsTheStandardValidAtTheDateWithTheStoredAnswers)
{
    TVstNode *node =
        sheet.Add(nullptr, QStringLiteral("B001"), Stored(QString(), {{1, 2}, {2, 1}}));
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TSTModule module;
    TTrvMdl tree;
    // Execute reads the project; the tree alone is built here.
    module.Execute(sheet, tool, QStringLiteral("20240601"), false, node, sheet.view, nullptr);
    // Built with the module that has just run Execute, and without preset values, so the selection
    // comes from the stored answers alone.
    const QString key = module.BuildConditionTree(tree, node, nullptr, tool);
    EXPECT_EQ(key, KeyOf({{1, 2}, {2, 1}}));
    TSbtItem *item = node->DataAs<TSbtItem>();
    EXPECT_EQ(item->StartDate, QStringLiteral("20240401"));
    EXPECT_EQ(item->WorkText1, QStringLiteral("0001"));
    QStringList captions;
    // An asterisk marks a selected answer, so one list checks the order of the objects, their
    // captions and the selection together.
    for (const auto &o : tree.Objects())
        captions << o->Caption + (o->Selected ? QStringLiteral("*") : QString());
    EXPECT_EQ(captions, (QStringList{"床掘り", "J01 土質", "1 砂", "2 粘性土*", "J02 施工",
                                     "1 排水*", "2 土留"}));
    EXPECT_TRUE(tree.AllAnswered());
}

TEST_P(STModuleTest, TheStatusAndTheRebuildFollowTheStoredAnswers)
{
    // The key decides most cases. NEW waits for the user unless in batch, ORG is left alone
    // although it differs from the computed key, and another key that differs causes a rebuild.
    // Answer 2 to question 1 opens question 2, so {{1, 2}} alone is incomplete: it asks for a
    // recheck, and batch rebuilds it even when the key matches.
    struct Case
    {
        const char *what;
        QString settings;
        bool batch;
        bool rebuilt;
        int status;
    } cases[] = {
        {"new row", Stored(QStringLiteral("NEW"), {}), false, false, kStatusUnset},
        {"new row, batch, complete", Stored(QStringLiteral("NEW"), {{1, 1}}), true, true, 0},
        {"new row, batch, incomplete", Stored(QStringLiteral("NEW"), {{1, 2}}), true, true,
         kStatusRecheck},
        {"no answers", QString(), false, false, 0},
        {"unchanged", Stored(KeyOf({{1, 1}}), {{1, 1}}), false, false, 0},
        {"changed", Stored(QStringLiteral("0123"), {{1, 1}}), false, true, 0},
        {"incomplete", Stored(KeyOf({{1, 2}}), {{1, 2}}), false, false, kStatusRecheck},
        {"incomplete, batch", Stored(KeyOf({{1, 2}}), {{1, 2}}), true, true, kStatusRecheck},
        {"estimate data", Stored(QStringLiteral("ORG"), {{1, 1}}), false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TVstNode *node = sheet.Add(nullptr, QStringLiteral("B001"), c.settings);
        // A row below makes the rebuild visible: it survives when the module leaves the row alone
        // and is gone after a rebuild.
        sheet.Add(node, QStringLiteral("R001"));
        const Outcome out = Check(node, c.batch);
        EXPECT_EQ(out.rebuilt, c.rebuilt);
        EXPECT_EQ(out.status, c.status);
        // A rebuild clears the rows below before it builds them.
        EXPECT_EQ(node->ChildCount(), c.rebuilt ? 0 : 1);
    }
}

TEST_P(STModuleTest, ARebuildStoresTheAnswersTheKeyAndTheStandardsUnit)
{
    // The key "x" can match no computed key, so the complete answers count as changed and the
    // rebuild runs.
    TVstNode *node =
        sheet.Add(nullptr, QStringLiteral("B001"), Stored(QStringLiteral("x"), {{1, 2}, {2, 2}}));
    const Outcome out = Check(node);
    ASSERT_TRUE(out.rebuilt);
    EXPECT_EQ(out.key, KeyOf({{1, 2}, {2, 2}}));
    TSbtItem *item = node->DataAs<TSbtItem>();
    // The names of the chosen answers, joined by a blank, become the specification; the node's
    // text puts the standard's name before them.
    EXPECT_EQ(item->Sub.Kika, QStringLiteral("粘性土 土留"));
    EXPECT_EQ(node->Text(), QStringLiteral("床掘り／粘性土 土留"));
    EXPECT_EQ(item->Sub.Tani, QStringLiteral("m3"));
    EXPECT_EQ(item->Sub.PerAnsr, QStringLiteral("10"));
    TXMLTag &doc = item->Body;
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
    QStringList answers;
    // The input held only the numbers. The rebuild writes the records again with the names of
    // question and answer, so answer 2 to question 1 reads back as 1/土質/2/粘性土.
    for (TXMLNode *n = doc.GetNode(block, {QStringLiteral("%blst_jyoken")}); n; n = doc.NextNode(n))
        answers << doc.ReadString(n, QStringLiteral("%st_j")) + QLatin1Char('/') +
                       doc.ReadString(n, QStringLiteral("%st_jname")) + QLatin1Char('/') +
                       doc.ReadString(n, QStringLiteral("%st_a")) + QLatin1Char('/') +
                       doc.ReadString(n, QStringLiteral("%st_aname"));
    EXPECT_EQ(answers, (QStringList{"1/土質/2/粘性土", "2/施工/2/土留"}));
    // Checked again, the row is unchanged.
    EXPECT_FALSE(Check(node).rebuilt);
}

TEST_P(STModuleTest, ForcedRebuildTreatsEveryCompleteAnswerSetAsChanged)
{
    // Key and answers match, the state that otherwise leads to no rebuild, so a rebuild here can
    // come only from the force object. It takes effect by existing and must be created before
    // Check.
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("B001"), Stored(KeyOf({{1, 1}}), {{1, 1}}));
    TForceModuleRebuild force;
    EXPECT_TRUE(Check(node).rebuilt);
}

TEST_P(STModuleTest, TheDialogsOkRebuildsChangedAnswersAndShiftForcesIt)
{
    // The rows start with answer 1 and a matching key. Choosing 1 again changes nothing, so only
    // Shift rebuilds; choosing 2 leaves question 2 open, so OK gives the unset status without a
    // rebuild.
    struct Case
    {
        const char *what;
        int q1; // the answer chosen for question 1 in the dialog
        int result;
        bool shift;
        bool rebuilt;
        int status;
    } cases[] = {
        {"unchanged", 1, 1, false, false, 0},
        {"unchanged with Shift", 1, 1, true, true, 0},
        {"changed", 2, 1, false, false, kStatusUnset}, // 粘性土 opens question 2, unanswered
        {"cancelled", 2, 0, false, false, kStatusRecheck},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TVstNode *node =
            sheet.Add(nullptr, QStringLiteral("B001"), Stored(KeyOf({{1, 1}}), {{1, 1}}));
        // Starting from recheck makes the outcomes tell apart: OK on complete answers must bring
        // the status to 0, while cancelling must leave recheck standing.
        node->DataAs<TSbtItem>()->Err.FurtherCode = kStatusRecheck;
        Dialog dialog;
        dialog.result = c.result;
        dialog.answer = [&c](TTrvMdl &t) { Choose(t, 1, c.q1); };
        const Outcome out = Check(node, false, &dialog, c.shift);
        EXPECT_EQ(out.rebuilt, c.rebuilt);
        EXPECT_EQ(out.status, c.status);
    }
    // Complete and changed: rebuilt.
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("B001"), Stored(KeyOf({{1, 1}}), {{1, 1}}));
    Dialog dialog;
    dialog.answer = [](TTrvMdl &t) {
        // The order matters: question 2 is open only once answer 2 of question 1 is chosen.
        Choose(t, 1, 2);
        Choose(t, 2, 1);
    };
    EXPECT_TRUE(Check(node, false, &dialog).rebuilt);
    EXPECT_EQ(node->DataAs<TSbtItem>()->Sub.Kika, QStringLiteral("粘性土 排水"));
}

TEST(ConditionStatusTextTest, EachStatusHasItsMessage)
{
    EXPECT_EQ(ConditionStatusText(kStatusUnset),
              QStringLiteral("積算条件を確認してください(未設定またはエラー)"));
    EXPECT_EQ(ConditionStatusText(kStatusRecheck),
              QStringLiteral("積算条件を確認してください(条件の再確認が必要)"));
    EXPECT_EQ(ConditionStatusText(kStatusMasterChanged),
              QStringLiteral("積算条件を確認してください(基準改定により条件の再確認が必要)"));
    EXPECT_TRUE(ConditionStatusText(0).isEmpty());
}

// A TEST_P suite runs only when it is instantiated, and a derived fixture is a suite of its own,
// so each fixture below has its own line.
ZQ_DB_TEST_SUITE(STModuleTest);

} // namespace

namespace {

// B002 (unit （T04）): Q5 施工 with several answers (1, 2, 3). Constants: T01 = 2; T02 the
// code Z100; T03 = 5 for answer 1 and another 5 for answer 3; T04 the unit 式. Components:
// the unit quantity T01, R001 × T03 (summary keys A, B), T02 × 1, M009 only for answer 2, and
// X without quantity claiming key A.
class STModuleRebuildTest : public STModuleTest
{
protected:
    void SetUp() override
    {
        STModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        AddHead("B002", "（T04）", 1);
        for (int a = 1; a <= 3; ++a)
            AddAnswer("B002", 5, "施工", "1", "2", "", a,
                      a == 1   ? "排水"
                      : a == 2 ? "土留"
                               : "夜間");
        AddConstant("B002", 1, "", "", 2);
        AddConstant("B002", 2, "", "Z100", 0);
        // Both rows define constant T03 under different conditions. With answers 1 and 3 chosen
        // both hold and their values add up, 5 + 5 = 10; with one of them T03 would be 5.
        AddConstant("B002", 3, "J05=1", "", 5);
        AddConstant("B002", 3, "J05=3", "", 5);
        AddConstant("B002", 4, "", "式", 0);
        AddComponent("B002", "TANISURYO", "", "T01");
        AddComponent("B002", "R001", "作業員", "T03", "", "", "A", "B");
        // The code column names a constant here, so the row's code is the text of T02, Z100. The
        // names master has no entry for it.
        AddComponent("B002", "T02", "雑材料", "1");
        AddComponent("B002", "M009", "土留材", "1", "J05=2");
        AddComponent("B002", "X", "", "", "", "A");
        AddName("R001", "普通作業員", "", "人", "1", "1");
    }
};

TEST_P(STModuleRebuildTest, ComponentsBecomeLowerRowsFromTheAnswersAndConstants)
{
    TVstNode *node =
        sheet.Add(nullptr, QStringLiteral("B002"), Stored(QStringLiteral("x"), {{5, 1}, {5, 3}}));
    ASSERT_TRUE(Check(node).rebuilt);
    TSbtItem *item = node->DataAs<TSbtItem>();
    EXPECT_EQ(item->Sub.Tani, QStringLiteral("式"));
    EXPECT_EQ(item->Sub.PerAnsr, QStringLiteral("2"));
    EXPECT_EQ(item->Sub.Kika, QStringLiteral("排水 夜間"));
    // Of the five components two become rows. TANISURYO supplies the unit quantity 2 of the row
    // itself, M009 needs answer 2, and X only takes key A from the worker's row.
    ASSERT_EQ(node->ChildCount(), 2);
    const TSbtItem *worker = node->Child(0)->DataAs<TSbtItem>();
    EXPECT_EQ(worker->Sub.Code, QStringLiteral("R001"));
    EXPECT_EQ(worker->Sub.Name, QStringLiteral("普通作業員"));
    EXPECT_EQ(worker->Sub.Tani, QStringLiteral("人"));
    EXPECT_EQ(worker->Answer, QStringLiteral("10")); // 5 for answer 1, plus 5 for answer 3
    EXPECT_EQ(worker->Sub.kanrihikbn, QStringLiteral("1"));
    EXPECT_EQ(worker->Sub.hoseitaiflg, QStringLiteral("1"));
    EXPECT_EQ(node->Child(0)->Text(), QStringLiteral("普通作業員"));
    const TXMLTag &doc = worker->Body;
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(doc.FindNode(block, {QStringLiteral("%st_zs1")}), nullptr); // claimed by X
    EXPECT_EQ(doc.ReadString(block, QStringLiteral("%st_zs2")), QStringLiteral("B"));
    EXPECT_EQ(doc.ReadString(block, QStringLiteral("%st_kanrihi")), QStringLiteral("1"));
    // A code the names master does not hold keeps the component's name.
    const TSbtItem *material = node->Child(1)->DataAs<TSbtItem>();
    EXPECT_EQ(material->Sub.Code, QStringLiteral("Z100"));
    EXPECT_EQ(material->Sub.Name, QStringLiteral("雑材料"));
    EXPECT_EQ(material->Answer, QStringLiteral("1"));
}

TEST(STModuleWrapRoundingTest, TheRoundingTextChoosesFunctionAndDigits)
{
    // In these rows the first letter picks the function, and a letter without a known function,
    // such as Q, is used as its name. A digit right after it gives -900 less the digit (P3 gives
    // -903), while C2 gives -1 and U2 gives 2. Without a digit the expression stays unwrapped.
    struct Case
    {
        const char *marume, *expected;
    } cases[] = {
        {"P3", "round(x,-903)"},
        {"IC2", "rounddown(x,-1)"},
        {"XU2", "roundup(x,2)"},
        {"P", "x"},
        {"", "x"},
        {"Q1", "Q(x,-901)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSTModule::WrapRounding(QStringLiteral("x"), QString::fromLatin1(c.marume)),
                  QString::fromLatin1(c.expected))
            << c.marume;
}

ZQ_DB_TEST_SUITE(STModuleRebuildTest);

} // namespace

namespace {

// C100: Q1 規模 (1 小, 2 大); for 大 its link presets question 1 of child C200 to answer 1, and
// its component C200 is a construction item with its own standard (Q1 機種: 1 小型, 2 大型).
class STModuleChildTest : public STModuleTest
{
protected:
    void SetUp() override
    {
        STModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        AddHead("C100", "m3", 1);
        AddAnswer("C100", 1, "規模", "1", "1", "", 1, "小");
        AddAnswer("C100", 1, "規模", "1", "1", "", 2, "大");
        // Reads as: when question 1 of C100 has answer 2, question 1 of the child C200 gets answer
        // 1.
        AddChildLink("C100", "C200", "J01", "2", "J01", "1");
        AddComponent("C100", "C200", "運転", "1");
        AddHead("C200", "h", 1);
        AddAnswer("C200", 1, "機種", "1", "1", "", 1, "小型");
        AddAnswer("C200", 1, "機種", "1", "1", "", 2, "大型");
        AddName("C200", "バックホウ運転", "0.8m3", "h", "", "");
    }
};

TEST_P(STModuleChildTest, ALowerConstructionItemRunsItsStandardWithThePresetAnswers)
{
    // Answer 2 meets the link's condition and answer 1 does not, so the same child is checked with
    // and without a preset. Its code, name and ZairDist must not depend on that.
    for (const int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        TVstNode *node =
            sheet.Add(nullptr, QStringLiteral("C100"), Stored(QStringLiteral("x"), {{1, answer}}));
        ASSERT_TRUE(Check(node).rebuilt);
        ASSERT_EQ(node->ChildCount(), 1);
        const TSbtItem *child = node->Child(0)->DataAs<TSbtItem>();
        EXPECT_EQ(child->Sub.Code, QStringLiteral("C200"));
        EXPECT_EQ(child->Sub.Name, QStringLiteral("バックホウ運転 0.8m3"));
        EXPECT_EQ(child->Sub.ZairDist, 2);
        if (answer == 2) {
            // Preset: answered and rebuilt at once.
            EXPECT_EQ(child->Sub.Kika, QStringLiteral("小型"));
            EXPECT_EQ(child->Err.FurtherCode, 0);
        } else {
            // Nothing preset: the child waits for its conditions.
            EXPECT_TRUE(child->Sub.Kika.isEmpty());
        }
    }
}

ZQ_DB_TEST_SUITE(STModuleChildTest);

} // namespace

namespace {

// B003 has one question that takes several answers, numbered 1 to 3. All three share the same
// name, so the tests compare their numbers.
class STModulePresetTest : public STModuleTest
{
protected:
    void SetUp() override
    {
        STModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        AddHead("B003");
        for (int a = 1; a <= 3; ++a)
            AddAnswer("B003", 5, "施工", "1", "2", "", a, "条件");
    }
    // The answers of question 5 chosen with the preset %J05 = Value over a stored answer 1.
    QList<int> Chosen(int value)
    {
        TVstNode *node = sheet.Add(nullptr, QStringLiteral("B003"), Stored(QString(), {{5, 1}}));
        TDbTblTool tool(&db);
        tool.SetWorkNo(work);
        TSTModule module;
        module.Execute(sheet, tool, QStringLiteral("20240601"), false, node, sheet.view, nullptr);
        TRPItems vars;
        TRPItem *v = vars.NewItem();
        // The preset is found by name: %j05 addresses question 5 by its two-digit number.
        v->SetName(QStringLiteral("%j05"));
        v->SetKind(RPKind::Name);
        v->SetValue(TRPValue::FromInteger(value));
        TTrvMdl tree;
        module.BuildConditionTree(tree, node, &vars, tool);
        QList<int> out;
        for (TTrMdlObj *a : tree.SelectedAnswers())
            out << a->Number;
        return out;
    }
};

TEST_P(STModulePresetTest, APresetAnswerOfSeveralReplacesNotCountedOrClearsTheQuestion)
{
    // The fixture adds no answer 0, so the tree supplies it itself. Presetting 0 drops the stored
    // answer 1, while presetting 3 joins it, giving 1 and 3.
    EXPECT_EQ(Chosen(0), QList<int>{0}); // only 計上しない
    EXPECT_EQ(Chosen(3), (QList<int>{1, 3}));
}

ZQ_DB_TEST_SUITE(STModulePresetTest);

} // namespace
