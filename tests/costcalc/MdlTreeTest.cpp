// The condition tree without its view: opening questions by mode, choosing single, multiple,
// number and text answers, conditions over earlier answers, and the nodes each display mode
// keeps.
#include "costcalc/MdlTree.h"

#include "../common/ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Records what the tree asks of its host and answers the entry request from a field, so a test
// fixes in advance what the user enters or that they cancel.
struct Host : IMdlTreeHost
{
    int disabled = 0;
    int expanded = 0;
    // What the entry "types"; nothing: cancelled.
    std::optional<QString> entry;
    // Counts switches to disabled; a call with true adds 0, so the field tells how often the host
    // was disabled, not whether it is disabled now.
    void SetHostEnabled(bool enabled) override { disabled += enabled ? 0 : 1; }
    void ExpandAll() override { ++expanded; }
    // A missing entry returns false and leaves the answer as it was. Otherwise the unit follows
    // after a space: entry "2.5" with Tani "m" gives the caption "2.5 m".
    bool EditAnswer(TTrMdlObj &a) override
    {
        if (!entry)
            return false;
        a.Name = *entry;
        a.Caption = a.Tani.isEmpty() ? *entry : *entry + QLatin1Char(' ') + a.Tani;
        return true;
    }
};

// Q1 one of three; Q2 several, only when Q1 is 2; Q3 a number in m; Q4 規格, one of two.
class MdlTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host is set before Build, because building already calls it: the first question test
        // finds ExpandAll counted without a single click.
        tree.SetHost(&host);
        Build(2);
    }
    // Can run again inside a test to change the mode. Clear drops the old nodes, so the root and
    // question pointers are set anew here, and a pointer copied before a rebuild must not be used
    // after it.
    void Build(int mode)
    {
        tree.Clear();
        tree.SetMode(mode);
        root = tree.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {}, QStringLiteral("床掘り"), {}, 0, {},
                            {}, {});
        q1 = Question(1, "1", "1", "", "土質");
        Answer(q1, 1, "1", "砂");
        Answer(q1, 2, "1", "粘性土");
        Answer(q1, 3, "1", "岩");
        // The condition has a half-width space in front and a full-width one behind, to show that
        // both are trimmed from Jyoken.
        q2 = Question(2, "1", "2", " j01=2　", "施工");
        // Number 0 is the answer a multiple question falls back to when no other is selected.
        Answer(q2, 0, "2", "計上しない");
        Answer(q2, 1, "2", "排水");
        Answer(q2, 2, "2", "土留");
        q3 = Question(3, "1", "3", "", "深さ");
        Answer(q3, 1, "3", "", "m");
        // The one question of kind "5", which is what lets it open in mode 1 while the others stay
        // closed.
        q4 = Question(4, "5", "1", "", "規格");
        Answer(q4, 1, "1", "標準");
        Answer(q4, 2, "1", "特殊");
        // Conditions refer to answers of other questions, so they are evaluated once the whole
        // tree stands; the nodes to show are settled after that.
        tree.Reevaluate(nullptr);
        tree.SetShowAll(0);
    }
    // The condition and name are read as UTF-8, since they hold full-width characters; kind and
    // method are plain ASCII.
    TMdlNode *Question(int no, const char *kind, const char *method, const char *cond,
                       const char *name)
    {
        return tree.AddItem(root, 1, qint16(no), QString::fromLatin1(kind),
                            QString::fromLatin1(method), {}, QString::fromUtf8(cond), {},
                            QString::fromUtf8(name), {}, 0, {}, {}, {});
    }
    // The answer takes its kind from the question, but its method is passed separately and has to
    // match the one given to Question.
    void Answer(TMdlNode *q, int no, const char *method, const char *name, const char *unit = "")
    {
        tree.AddItem(q, 2, qint16(no), q->Obj->QuestionKind, QString::fromLatin1(method), {}, {},
                     {}, QString::fromUtf8(name), QString::fromUtf8(unit), 0, {}, {}, {});
    }
    // Searches the data objects, which stay when their nodes are hidden, so it also finds answers
    // that Node cannot.
    TTrMdlObj *Obj(TMdlNode *q, int no)
    {
        for (TTrMdlObj *a : q->Obj->Children)
            if (a->Number == no)
                return a;
        return nullptr;
    }
    // The node of answer No of Q, or nullptr when it is not shown.
    TMdlNode *Node(TMdlNode *q, int no)
    {
        for (auto &c : q->Children)
            if (c->Obj->Number == no)
                return c.get();
        return nullptr;
    }
    // The answer's node must be shown at that moment, so tests open the question first. In these
    // tests the result is true for a cancelled entry and false for an accepted answer.
    bool Click(TMdlNode *q, int no)
    {
        TMdlNode *n = Node(q, no);
        EXPECT_NE(n, nullptr) << no;
        return tree.ClickNode(n);
    }
    // Reads the data objects, so a selected answer counts even when its question is closed.
    QList<int> Selected(TMdlNode *q)
    {
        QList<int> out;
        for (TTrMdlObj *a : q->Obj->Children)
            if (a->Selected)
                out << a->Number;
        return out;
    }
    QList<int> Shown(TMdlNode *q)
    {
        QList<int> out;
        for (auto &c : q->Children)
            out << c->Obj->Number;
        return out;
    }

    // Declared before the tree, so it is destroyed after it and the pointer given to SetHost stays
    // valid for the tree's whole life.
    Host host;
    TTrvMdl tree;
    // Borrowed pointers: the nodes belong to the tree, and Build replaces all five.
    TMdlNode *root = nullptr;
    TMdlNode *q1 = nullptr;
    TMdlNode *q2 = nullptr;
    TMdlNode *q3 = nullptr;
    TMdlNode *q4 = nullptr;
};

TEST_F(MdlTreeTest, CaptionsFollowTheModeAndTheInputMethod)
{
    EXPECT_EQ(root->Obj->Caption, QStringLiteral("床掘り"));
    EXPECT_EQ(q1->Obj->Caption, QStringLiteral("J01 土質"));
    EXPECT_EQ(Obj(q1, 2)->Caption, QStringLiteral("2 粘性土"));
    EXPECT_EQ(Obj(q2, 0)->Caption, QStringLiteral("0 計上しない"));
    EXPECT_EQ(q2->Obj->Jyoken, QStringLiteral("j01=2"));
    Build(0);
    EXPECT_EQ(q4->Obj->Caption, QStringLiteral("Q04 規格"));
    // An object outside the tree is enough for MakeCaption, which works from the fields alone.
    TTrMdlObj a;
    a.Kind = 2;
    a.InputMethod = QStringLiteral("1");
    a.QuestionKind = QStringLiteral("6");
    a.Number = 3;
    a.Name = QStringLiteral("型枠");
    a.SekouTankaCode = QStringLiteral("P001");
    EXPECT_EQ(tree.MakeCaption(a), QStringLiteral("3 型枠 [P001]"));
    // Number 3 and the code P001 are still set here, yet a number answer without a question kind
    // shows just its value and unit.
    a.InputMethod = QStringLiteral("3");
    a.Name = QStringLiteral("1.5");
    a.Tani = QStringLiteral("m");
    a.QuestionKind.clear();
    EXPECT_EQ(tree.MakeCaption(a), QStringLiteral("1.5 m"));
}

TEST_F(MdlTreeTest, TheFirstQuestionOpensWithAllItsAnswersSelectable)
{
    EXPECT_EQ(tree.OpenQuestion(), q1);
    EXPECT_EQ(tree.OpenQuestionCaption(), QStringLiteral("J01 土質"));
    EXPECT_EQ(Shown(q1), (QList<int>{1, 2, 3}));
    for (TTrMdlObj *a : q1->Obj->Children)
        EXPECT_TRUE(a->Active && a->Applicable);
    // Q2 does not apply before Q1 is answered 2.
    EXPECT_FALSE(q2->Obj->Applicable);
    // Q2 is passed over because j01=2 does not hold yet, which leaves Q3 as the next one.
    EXPECT_EQ(tree.NextApplicableQuestion(q1), q3);
    EXPECT_EQ(tree.NodeColor(q1), QColor(0, 255, 255));
    EXPECT_EQ(tree.NodeFontColor(q4), QColor(0x80, 0x80, 0x80));
    EXPECT_GT(host.expanded, 0);
}

TEST_F(MdlTreeTest, SingleChoiceReplacesTheSiblingAndAConditionFollowsIt)
{
    EXPECT_FALSE(Click(q1, 2));
    EXPECT_EQ(Selected(q1), (QList<int>{2}));
    EXPECT_TRUE(q2->Obj->Applicable);
    // The closed questions after it show their selected answers only.
    EXPECT_TRUE(Shown(q2).isEmpty());
    // Fatal on failure, because the checks that follow need Q2 to be open.
    ASSERT_TRUE(tree.ClickNode(q2) == false);
    EXPECT_EQ(tree.OpenQuestion(), q2);
    EXPECT_EQ(Shown(q2), (QList<int>{0, 1, 2}));
    EXPECT_EQ(Shown(q1), (QList<int>{2}));
    Click(q2, 1);
    EXPECT_EQ(Selected(q2), (QList<int>{1}));

    tree.ClickNode(q1);
    Click(q1, 2); // the selected answer again: nothing changes
    EXPECT_EQ(Selected(q1), (QList<int>{2}));
    EXPECT_EQ(Selected(q2), (QList<int>{1}));
    // Replacing 2 by 3 makes j01=2 false, so Q2 stops applying and loses its selected answer 1 as
    // well.
    Click(q1, 3);
    EXPECT_EQ(Selected(q1), (QList<int>{3}));
    EXPECT_FALSE(q2->Obj->Applicable);
    EXPECT_TRUE(Selected(q2).isEmpty());
}

TEST_F(MdlTreeTest, MultipleChoiceFallsBackToNotCountedAndLeavesIt)
{
    Click(q1, 2);
    tree.ClickNode(q2);
    Click(q2, 0);
    EXPECT_EQ(Selected(q2), (QList<int>{0}));
    // Choosing 1 takes away answer 0, and 2 is then added beside 1 rather than replacing it.
    Click(q2, 1);
    Click(q2, 2);
    EXPECT_EQ(Selected(q2), (QList<int>{1, 2}));
    EXPECT_EQ(tree.OpenQuestion(), q2); // several answers keep the question open
    // A second click on a selected answer deselects it; when 2 goes as well the selection would be
    // empty, so answer 0 comes back.
    Click(q2, 1);
    Click(q2, 2);
    EXPECT_EQ(Selected(q2), (QList<int>{0}));
    EXPECT_EQ(Node(q2, 0)->StateImage, 7);
    EXPECT_EQ(Node(q2, 1)->StateImage, 9);
}

TEST_F(MdlTreeTest, ANumberAnswerIsPreselectedAndItsEntryCanBeCancelled)
{
    // Re-evaluation selects the first applicable answer of a number question.
    EXPECT_EQ(Selected(q3), (QList<int>{1}));
    tree.ClickNode(q3);
    host.entry.reset();
    // With no entry the host returns false, the click reports true and the name stays empty.
    EXPECT_TRUE(Click(q3, 1));
    EXPECT_EQ(Obj(q3, 1)->Name, QString());
    host.entry = QStringLiteral("2.5");
    EXPECT_FALSE(Click(q3, 1));
    EXPECT_EQ(Obj(q3, 1)->Caption, QStringLiteral("2.5 m"));
    // Entered values are answers the conditions see.
    Obj(q4, 2)->Jyoken = QStringLiteral("j03>2");
    tree.Reevaluate(q3);
    EXPECT_TRUE(Obj(q4, 2)->Applicable);
    Obj(q4, 2)->Jyoken = QStringLiteral("j03>3");
    tree.Reevaluate(q3);
    EXPECT_FALSE(Obj(q4, 2)->Applicable);
}

TEST_F(MdlTreeTest, ModeOneOpensOnlyKikakuQuestions)
{
    // Replaces the mode 2 tree from SetUp, in which Q1 would already be open.
    Build(1);
    EXPECT_EQ(tree.OpenQuestion(), nullptr);
    tree.ClickNode(q1);
    EXPECT_EQ(tree.OpenQuestion(), nullptr);
    tree.ClickNode(q4);
    EXPECT_EQ(tree.OpenQuestion(), q4);
    EXPECT_EQ(q4->Obj->Caption, QStringLiteral("J04 規格"));
}

TEST_F(MdlTreeTest, ShowAllKeepsEveryAnswerNodeAndTheRootClosesTheQuestion)
{
    Click(q1, 1);
    tree.SetShowAll(1);
    EXPECT_EQ(Shown(q1), (QList<int>{1, 2, 3}));
    EXPECT_EQ(Shown(q4), (QList<int>{1, 2}));
    // Clicking the root closes the open question, but show-all keeps the nodes of every answer.
    tree.ClickNode(root);
    EXPECT_EQ(tree.OpenQuestion(), nullptr);
    EXPECT_EQ(Shown(q4), (QList<int>{1, 2}));
    // Leaving show-all opens Q1 again, so it lists all three answers and not just the selected 1.
    // Q4 is closed with nothing selected and therefore shows none.
    tree.SetShowAll(0);
    EXPECT_EQ(Shown(q1), (QList<int>{1, 2, 3})); // reopened
    EXPECT_TRUE(Shown(q4).isEmpty());
}

TEST_F(MdlTreeTest, AConditionThatDoesNotCompileNeverHolds)
{
    // This object is not in the tree; its condition is tested against the tree's answers. The
    // valid text succeeds on the same object, so the first refusal comes from the text alone.
    TTrMdlObj o;
    o.Jyoken = QStringLiteral("j01=(");
    Click(q1, 1);
    EXPECT_FALSE(tree.IsApplicable(o));
    o.Jyoken = QStringLiteral("j01=1");
    EXPECT_TRUE(tree.IsApplicable(o));
}

} // namespace

namespace {

TEST(MdlEntryTest, EntriesAreNormalisedAndCheckedAgainstTheBounds)
{
    // Both bounds are inclusive, as 1 and 10 pass for 1 to 10. An empty bound is open and stays
    // blank in the message, giving "～10". An empty entry is accepted and leaves only the unit in
    // the caption.
    struct Case
    {
        const char *method, *min, *max, *entry;
        const char *refusalTail; // nullptr: accepted
        const char *name, *caption;
    } cases[] = {
        {"3", "", "", "１２", nullptr, "12", "12 m"},
        {"3", "1", "10", "1", nullptr, "1", "1 m"},
        {"3", "1", "10", "10", nullptr, "10", "10 m"},
        {"3", "1", "10", "0.5", "1～10", "", ""},
        {"3", "1", "10", "11", "1～10", "", ""},
        {"3", "", "10", "11", "～10", "", ""},
        {"3", "", "", "", nullptr, "", " m"},
        {"4", "", "", "鋼矢板", nullptr, "鋼矢板", "鋼矢板"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        TTrMdlObj a;
        a.Kind = 2;
        a.InputMethod = QString::fromLatin1(c.method);
        a.MinValue = QString::fromUtf8(c.min);
        a.MaxValue = QString::fromUtf8(c.max);
        // Only number answers get a unit, so the text answer's caption equals its name.
        a.Tani = a.InputMethod == QLatin1String("3") ? QStringLiteral("m") : QString();
        const QString refusal = ApplyMdlEntry(a, QString::fromUtf8(c.entry));
        if (c.refusalTail) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("入力された数値が範囲にありません。")));
            EXPECT_TRUE(refusal.endsWith(QString::fromUtf8(c.refusalTail)))
                << refusal.toStdString();
            // A refused entry must leave the answer untouched, here still empty.
            EXPECT_TRUE(a.Name.isEmpty());
            EXPECT_TRUE(a.Caption.isEmpty());
        } else {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(a.Name, QString::fromUtf8(c.name));
            EXPECT_EQ(a.Caption, QString::fromUtf8(c.caption));
        }
    }
    // With nothing entered yet, the entry starts from the standard value.
    TTrMdlObj a;
    a.InputMethod = QStringLiteral("3");
    a.StandardValue = QStringLiteral("1.5");
    EXPECT_EQ(MdlEntryInitialText(a), QStringLiteral("1.5"));
}

} // namespace
