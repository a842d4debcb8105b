// The comment dialog of a tree node against the work's tree table: what the memo shows, what a
// save stores in the node's blocks, and what cancel leaves.
#include "revisions/ui/FrmEdtComment.h"
#include "../RevisionWorkFixture.h"
#include "database/NodeComment.h"

#include <functional>

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

const QString kDropQuestion =
    QStringLiteral("コメントは変更されています。保存せずに閉じてよろしいですか？");

class FrmEdtCommentTest : public RevisionWorkTest
{
protected:
    void SetUp() override
    {
        RevisionWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        // 土工 has a block of its own beside the comment, which a save keeps.
        TXMLTag blocks;
        blocks.WriteString(blocks.ForceNode(blocks.ForceRoot(), {QStringLiteral("%blcalc")}),
                           QStringLiteral("1"), QStringLiteral("%keep"));
        blocks.WriteString(blocks.ForceNode(blocks.ForceRoot(), {QStringLiteral("%blother")}),
                           QStringLiteral("2"), QStringLiteral("%x"));
        ASSERT_NO_FATAL_FAILURE(EditRow<TTblTRW>(
            work, 12, [&](TTblTRW &t) { t.SetString(trwTREESANSIKI, blocks.GetTagText()); }));
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    QString Stored(qint32 no)
    {
        const auto t = StoredRow<TTblTRW>(no);
        EXPECT_TRUE(t) << no;
        return t ? t->GetString(trwTREESANSIKI) : QString();
    }
    // Opens the dialog on Node, sets the memo's text and presses Button.
    int Edit(qint32 no, const QString &text, bool save)
    {
        TFrmEdtComment dialog;
        dialog.Setup(disp, Node(no));
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return -1;
        dialog.Memo->setPlainText(text);
        QTest::mouseClick(save ? dialog.BtnOK : dialog.BtnCancel, Qt::LeftButton);
        return dialog.result();
    }
    QString MemoOf(qint32 no)
    {
        TFrmEdtComment dialog;
        dialog.Setup(disp, Node(no));
        return dialog.Memo->toPlainText();
    }
};

TEST_P(FrmEdtCommentTest, SavedCommentsAreStoredInTheNodesBlocksAndShownAgain)
{
    const struct
    {
        const char *typed;
        const char *stored; // the "comment" element's text; none when removed
        const char *shown;
    } cases[] = {
        {"A\nB", "A<CR><LF>B", "A\nB"},
        {"末尾\n\n\n", "末尾", "末尾"},
        {"行<CR><LF>中", "行<CR><LF>中", "行\n中"},
        {"　　", "　　", "　　"}, // full-width blanks are a comment
        {" \t\n ", nullptr, ""},  // blank lines are no comment either
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(Edit(12, QString::fromUtf8(c.typed), true), int(QDialog::Accepted));
        TXMLTag doc;
        doc.SetTagText(Stored(12));
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(doc.FindNode(calc, {QStringLiteral("%comment")}) != nullptr, c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%comment")),
                      QString::fromUtf8(c.stored));
        }
        // The other blocks stay.
        EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%keep")), QStringLiteral("1"));
        EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blother")}),
                                 QStringLiteral("%x")),
                  QStringLiteral("2"));
        // The record took the stored blocks: the dialog shows the comment again, the hint reads it.
        EXPECT_EQ(MemoOf(12), QString::fromUtf8(c.shown));
        EXPECT_EQ(ReadNodeComment(*disp.Record(Node(12))),
                  QString::fromUtf8(c.shown).replace(u'\n', QStringLiteral("\r\n")));
    }
}

TEST_P(FrmEdtCommentTest, CancelLeavesTheCommentAndAMissingRowStoresNothing)
{
    ASSERT_EQ(Edit(12, QStringLiteral("残す"), true), int(QDialog::Accepted));
    const QStringList before = Dump(work);
    script->answers = {MsgAnswer::Yes};
    EXPECT_EQ(Edit(12, QStringLiteral("捨てる"), false), int(QDialog::Rejected));
    EXPECT_EQ(LastShown(), kDropQuestion);
    EXPECT_EQ(Changed(before), QStringList());
    EXPECT_EQ(MemoOf(12), QStringLiteral("残す"));
    // Text committed by an input method reaches the memo.
    {
        TFrmEdtComment dialog;
        dialog.Setup(disp, Node(7));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.Memo->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("盛土の注記"));
        QApplication::sendEvent(dialog.Memo, &commit);
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(MemoOf(7), QStringLiteral("盛土の注記"));
    // A node whose row has gone: the dialog still closes with OK, nothing is written.
    auto t = WorkTable<TTblTRW>(work);
    ASSERT_TRUE(t->FindKey({14}));
    t->Delete();
    const QStringList gone = Dump(work);
    EXPECT_EQ(Edit(14, QStringLiteral("無い"), true), int(QDialog::Accepted));
    EXPECT_EQ(Changed(gone), QStringList());
}

// Typed text goes only when the user agrees: Escape and the window's close ask first, and
// "No" keeps the dialog open with the text; an unchanged memo closes without a question.
TEST_P(FrmEdtCommentTest, ClosingWithTypedTextAsksBeforeDroppingIt)
{
    ASSERT_EQ(Edit(12, QStringLiteral("残す"), true), int(QDialog::Accepted));
    const QStringList before = Dump(work);
    const std::function<void(TFrmEdtComment &)> closings[] = {
        [](TFrmEdtComment &d) { QTest::keyClick(d.Memo, Qt::Key_Escape); },
        [](TFrmEdtComment &d) { d.close(); },
    };
    for (const auto &closeIt : closings) {
        TFrmEdtComment dialog;
        dialog.Setup(disp, Node(12));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.Memo->setFocus();
        dialog.Memo->moveCursor(QTextCursor::End);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("と追記"));
        QApplication::sendEvent(dialog.Memo, &commit);
        script->shown.clear();
        script->answers = {MsgAnswer::No};
        closeIt(dialog);
        ASSERT_EQ(script->shown.size(), 1u) << Shown();
        EXPECT_EQ(script->shown[0].text, kDropQuestion);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Memo->toPlainText(), QStringLiteral("残すと追記"));
        script->answers = {MsgAnswer::Yes};
        closeIt(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_EQ(Changed(before), QStringList());
    }
    TFrmEdtComment dialog;
    dialog.Setup(disp, Node(12));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    script->shown.clear();
    QTest::keyClick(dialog.Memo, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

ZQ_DB_TEST_SUITE(FrmEdtCommentTest);

} // namespace
