// The construction-condition dialog driven with the mouse and keys: single choices move on,
// several choices stay, OK waits for every applicable question, the grid lists the answers.
#include "costcalc/productivity/ui/FrmMdlModule.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "costcalc/ui/FrmMdlEdit.h"
#include "costcalc/ui/TrvMdlView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Builds a small question tree inside the construction-condition dialog and drives it as a user
// would. SetUp fills the dialog's own tree and reevaluates it before Setup and show, so each test
// starts on the first question with nothing answered. The tests find an answer by number, click
// its row or press a key, and then read the question name, the answer grid and the OK button. A
// separate test at the end drives the answer entry dialog with a question and answer pair built by
// hand.
class FrmL6ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TTrvMdl &t = d.Tree();
        t.Clear();
        t.SetMode(2);
        root = t.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {}, QStringLiteral("床掘り"), {}, 0, {},
                         {}, {});
        q1 = Question(1, "1", "土質");
        Answer(q1, 1, "砂");
        Answer(q1, 2, "粘性土");
        // Method 2 lets several answers stand together, whereas a click on an answer of q1 (method
        // 1) moves on to the next question.
        q2 = Question(2, "2", "施工");
        Answer(q2, 0, "計上しない");
        Answer(q2, 1, "排水");
        Answer(q2, 2, "土留");
        // Kind 5 sets this question apart from the kind 1 default; its answer is expected in green
        // in the grid, a kind 1 answer in black.
        q3 = Question(3, "1", "規格", "5");
        Answer(q3, 1, "標準");
        t.Reevaluate(nullptr);
        d.Setup(QStringLiteral("B0101"), QStringLiteral("床掘り"));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    TMdlNode *Question(int no, const char *method, const char *name, const char *kind = "1")
    {
        return d.Tree().AddItem(root, 1, qint16(no), QString::fromLatin1(kind),
                                QString::fromLatin1(method), {}, {}, {}, QString::fromUtf8(name),
                                {}, 0, {}, {}, {});
    }
    // The answer takes kind and input method from its question, so the two cannot disagree.
    void Answer(TMdlNode *q, int no, const char *name)
    {
        d.Tree().AddItem(q, 2, qint16(no), q->Obj->QuestionKind, q->Obj->InputMethod, {}, {}, {},
                         QString::fromUtf8(name), {}, 0, {}, {}, {});
    }
    // Looks up by Number, not by position: answers of q1 start at 1 and those of q2 at 0. Returns
    // nullptr when no child has the number, which Press reports as a failure.
    TMdlNode *Node(TMdlNode *q, int no)
    {
        for (auto &c : q->Children)
            if (c->Obj->Number == no)
                return c.get();
        return nullptr;
    }
    // The rectangle from visualRect is in viewport coordinates, so the click has to go to the
    // viewport and not to the view itself.
    void Press(TMdlNode *node)
    {
        ASSERT_NE(node, nullptr);
        TTrvMdlView *view = d.TrvMdlMain;
        const QRect r = view->visualRect(d.Tree().IndexOf(node));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Reads the four columns of a row; a cell without an item counts as empty text, so it compares
    // equal to "".
    QStringList GridRow(int r)
    {
        QStringList out;
        for (int c = 0; c < 4; ++c)
            out << (d.GridTable->item(r, c) ? d.GridTable->item(r, c)->text() : QString());
        return out;
    }

    TFrmL6MODULE d;
    // These pointers are borrowed from the dialog's tree, which holds the nodes; clearing the tree
    // would leave them dangling.
    TMdlNode *root = nullptr;
    TMdlNode *q1 = nullptr;
    TMdlNode *q2 = nullptr;
    TMdlNode *q3 = nullptr;
};

TEST_F(FrmL6ModuleTest, TheDialogShowsTheRowAndOpensTheFirstQuestion)
{
    EXPECT_EQ(d.windowTitle(), QStringLiteral("施工条件入力"));
    EXPECT_EQ(d.EdtCode->text(), QStringLiteral("B0101"));
    EXPECT_EQ(d.BtnOK->text(), QStringLiteral("設　定"));
    EXPECT_EQ(d.EdtQName->text(), QStringLiteral("J01 土質"));
    EXPECT_FALSE(d.BtnOK->isEnabled());
    EXPECT_EQ(d.GridTable->rowCount(), 0);
    EXPECT_GE(d.minimumWidth(), 920);
    EXPECT_GE(d.minimumHeight(), 300);
}

TEST_F(FrmL6ModuleTest, SingleChoicesMoveOnSeveralStayAndOkWaitsForTheLast)
{
    Press(Node(q1, 2));
    EXPECT_EQ(d.EdtQName->text(), QStringLiteral("J02 施工"));
    EXPECT_FALSE(d.BtnOK->isEnabled());
    Press(Node(q2, 1));
    Press(Node(q2, 2));
    EXPECT_EQ(d.EdtQName->text(), QStringLiteral("J02 施工")); // stays
    // One row for J01 and two for J02, whose second row leaves the number and name blank.
    EXPECT_EQ(d.GridTable->rowCount(), 3);
    EXPECT_EQ(GridRow(0), (QStringList{"J01", "土質", "粘性土", ""}));
    EXPECT_EQ(GridRow(1), (QStringList{"J02", "施工", "排水", ""}));
    EXPECT_EQ(GridRow(2), (QStringList{"", "", "土留", ""}));
    EXPECT_EQ(d.GridTable->item(2, 2)->foreground().color(), QColor(0, 0, 0)) << "kind 1";
    // Enter goes on to the next question; its one answer enables OK, which takes the focus.
    QTest::keyClick(d.TrvMdlMain, Qt::Key_Return);
    EXPECT_EQ(d.EdtQName->text(), QStringLiteral("J03 規格"));
    Press(Node(q3, 1));
    EXPECT_TRUE(d.BtnOK->isEnabled());
    // Focus is polled for instead of read once, because it may arrive only after the click has
    // returned.
    EXPECT_TRUE(WaitUntil([&] { return d.BtnOK->hasFocus(); }));
    EXPECT_EQ(d.GridTable->item(3, 2)->foreground().color(), QColor(0, 0x80, 0));
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
}

TEST_F(FrmL6ModuleTest, TheWholeViewShowsEveryAnswerAndSpaceTogglesTheSelectedOne)
{
    // Qt ignores a click beside a radio button's indicator and text, so the click is aimed near
    // the left edge and not at the centre.
    QTest::mouseClick(d.RdoWhole, Qt::LeftButton, {}, QPoint(6, d.RdoWhole->height() / 2));
    EXPECT_EQ(q2->Children.size(), 3u);
    EXPECT_EQ(q3->Children.size(), 1u);
    d.Tree().ClickNode(q2);
    // Selecting through the tree leaves the answer itself unchosen, so the first Space has to turn
    // it on and the second off.
    d.Tree().SetSelected(Node(q2, 1));
    QTest::keyClick(d.TrvMdlMain, Qt::Key_Space);
    EXPECT_TRUE(Node(q2, 1)->Obj->Selected);
    QTest::keyClick(d.TrvMdlMain, Qt::Key_Space);
    EXPECT_FALSE(Node(q2, 1)->Obj->Selected);
    // With the last real answer taken back, the question falls to its answer 0, 計上しない.
    EXPECT_TRUE(Node(q2, 0)->Obj->Selected);
}

} // namespace

namespace {

// The answer entry of a number question in m between 1 and 10: typed full-width, refused out of
// range with the warning, cancelled or taken.
TEST(FrmMdlEditTest, OutOfRangeIsRefusedWithTheWarningAndAnEntryInRangeIsTaken)
{
    TTrMdlObj question;
    question.Kind = 1;
    question.Name = QStringLiteral("掘削深さ");
    TTrMdlObj answer;
    answer.Kind = 2;
    answer.InputMethod = QStringLiteral("3");
    answer.Tani = QStringLiteral("m");
    answer.StandardValue = QStringLiteral("1.5");
    answer.MinValue = QStringLiteral("1");
    answer.MaxValue = QStringLiteral("10");
    // The answer has no name yet; the window title expected below is the name of this parent
    // question.
    answer.Parent = &question;
    MessageScript script;
    TFrmMdlEdit d;
    d.Setup(answer);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("掘削深さ"));
    EXPECT_EQ(d.EdtMain->text(), QStringLiteral("1.5"));
    EXPECT_EQ(d.LblTani->text(), QStringLiteral("m"));
    // Full-width 11 lies above the maximum of 10, so the entry is refused: one warning that ends
    // with the range, the dialog still open and the answer's name still empty.
    d.EdtMain->setText(QStringLiteral("１１"));
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
    EXPECT_TRUE(script->shown[0].text.endsWith(QStringLiteral("1～10")));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(answer.Name.isEmpty());
    EXPECT_TRUE(d.BtnOK->isEnabled());
    // The upper bound itself is accepted. Full-width １０ is stored as half-width 10, and the
    // caption adds the unit to give "10 m".
    d.EdtMain->setText(QStringLiteral("１０"));
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(answer.Name, QStringLiteral("10"));
    EXPECT_EQ(answer.Caption, QStringLiteral("10 m"));
}

} // namespace
