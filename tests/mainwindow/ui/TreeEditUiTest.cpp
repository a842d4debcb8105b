// Tree copies travelling through the desktop's clipboard between works, and the find dialog
// driven by keys and clicks.
#include "ControllerFixture.h"
#include "GuiWait.h"
#include "controls/VstNodes.h"
#include "mainwindow/TreeFind.h"
#include "mainwindow/ui/DesktopClipboard.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

// Holds two works of one user: the open one in db and an earlier one, 0900, whose tables stay in
// the same database. Nodes 1, 2 and 8 exist in both, but only the earlier work has 土工 (12) and 掘削
// (13), so finding those in the open work proves that a paste brought them.
class TreeEditUiTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        // Replaces the clipboard the program uses for the whole test; TearDown takes it out again.
        UseDesktopClipboard();
        AddAttributeRow(db.WorkId(), QStringLiteral("T"));
        Row(db.WorkId(), 1, 0, 0, "河川");
        Row(db.WorkId(), 2, 1, 1, "護岸工事");
        Row(db.WorkId(), 8, 2, 2, "護岸工");
        // An earlier work of the same user with a 種別 and its item.
        TTblCTD control(&Db());
        // This control row lists the earlier work under the same user, with file number 2.
        control.Open();
        control.Append();
        control.SetString(TTblCTD::fUserId, db.UserId);
        control.SetSmallint(TTblCTD::fFileId, 2);
        control.SetString(TTblCTD::fWorkId, other);
        control.SetSmallint(TTblCTD::fDataId, 0);
        control.Post();
        control.Close();
        // The work's tables have to exist before rows can be added to them.
        db.CreateWorkSet(other);
        AddAttributeRow(other, QStringLiteral("U"));
        Row(other, 1, 0, 0, "河川");
        Row(other, 2, 1, 1, "護岸工事");
        Row(other, 8, 2, 2, "護岸工");
        Row(other, 12, 3, 8, "土工", 0x40000);
        Row(other, 13, 4, 12, "掘削", 0x40000);
    }
    void TearDown() override
    {
        // The installed clipboard is global, so it is removed here to keep it from reaching into
        // later tests.
        InstallSystemClipboard(nullptr);
        WorkTest::TearDown();
    }
    void Row(const QString &work, qint32 no, qint16 level, qint32 parent, const char *name,
             int group = 0)
    {
        // The order is fixed at 0, which is enough because no two rows here share a parent.
        AddNamedTreeRow(work, no, level, parent, 0, name, group);
    }
    TDbZQ db;
    QString other = QStringLiteral("0900");
};

TEST_P(TreeEditUiTest, CopyOfAnotherWorkArrivesThroughTheDesktopClipboard)
{
    TTreeSheetPane pane(db);
    pane.resize(800, 400);
    TVstDisp &disp = pane.Disp();
    ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    disp.ExpandNode(disp.FirstNode(), true);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    // The other program's copy: its payload replaces whatever text the clipboard held.
    QGuiApplication::clipboard()->setText(QStringLiteral("前のテキスト"));
    // A clip object separate from the pane's own plays the other program, so the pane can learn of
    // the copy only through the desktop's clipboard.
    TVstClip theirs;
    // Names node 12 at level 3 of work 0900. Its item 13 is not listed, yet the checks below
    // expect it to come along with its parent.
    theirs.WriteToClipboard({other, {{12, 3, 0}}});
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{ClipFormatMimeType(TClipFormat::Taikei)});
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    TVstNode *target = disp.FindNodeByTreeNo(8);
    pane.TreeView().SelectNodes({target}, true, false);
    EXPECT_TRUE(disp.CanPaste());
    disp.PasteClipboard(target, false, false);
    // Fatal on purpose: the lines after it dereference the child, as does the next count check.
    ASSERT_EQ(target->ChildCount(), 1) << Shown();
    EXPECT_EQ(target->Child(0)->Text(), QStringLiteral("土工"));
    ASSERT_EQ(target->Child(0)->ChildCount(), 1);
    EXPECT_EQ(target->Child(0)->Child(0)->Text(), QStringLiteral("掘削"));
    // The paste consumed the payload on the desktop's clipboard.
    const QMimeData *after = QGuiApplication::clipboard()->mimeData();
    // A clipboard without any data passes as well as one that has lost just this format.
    EXPECT_FALSE(after && after->hasFormat(ClipFormatMimeType(TClipFormat::Taikei)));

    // A copy made here goes to the desktop's clipboard under this work's number.
    pane.TreeView().SelectNodes({target->Child(0)}, true, false);
    ASSERT_TRUE(disp.CopySelection());
    // Decodes the raw bytes from the desktop's clipboard instead of asking the pane, so the check
    // covers what another program would receive.
    const TClipPayload mine = DecodeClipPayload(
        TClipFormat::Taikei,
        QGuiApplication::clipboard()->mimeData()->data(ClipFormatMimeType(TClipFormat::Taikei)));
    EXPECT_EQ(mine.WorkId, db.WorkId());
}

ZQ_DB_TEST_SUITE(TreeEditUiTest);

// Two steps are expected from four actions: Return and the click on the find button each emit one,
// while choosing the direction and the case box emit none.
TEST(FrmFind, KeysAndClicksAskForStepsWithDirectionAndCase)
{
    TFrmFind find;
    find.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    EXPECT_FALSE(find.isModal());
    // With no text there is nothing to find; the button is checked again once text has arrived.
    EXPECT_FALSE(find.FindButton()->isEnabled());
    QSignalSpy steps(&find, &TFrmFind::Find);
    // Text committed by an input method, then typed.
    QInputMethodEvent commit;
    // Japanese text reaches an edit as an input method commit, not as key presses, so both ways of
    // entering are exercised in one field.
    commit.setCommitString(QStringLiteral("護岸"));
    QApplication::sendEvent(find.TextEdit(), &commit);
    QTest::keyClicks(find.TextEdit(), QStringLiteral("Ab"));
    EXPECT_EQ(find.FindText(), QStringLiteral("護岸Ab"));
    ASSERT_TRUE(find.FindButton()->isEnabled());
    QTest::keyClick(find.TextEdit(), Qt::Key_Return);
    QTest::mouseClick(find.UpButton(), Qt::LeftButton);
    QTest::mouseClick(find.MatchCaseBox(), Qt::LeftButton);
    QTest::mouseClick(find.FindButton(), Qt::LeftButton);
    ASSERT_EQ(steps.size(), 2);
    // The arguments are text, downwards and match case. Return came before the options were
    // touched, giving true and false; the later click carries both changes, giving false and true.
    EXPECT_EQ(steps[0], (QVariantList{QStringLiteral("護岸Ab"), true, false}));
    EXPECT_EQ(steps[1], (QVariantList{QStringLiteral("護岸Ab"), false, true}));
    // Japanese captions fit; the buttons show their icons.
    for (QWidget *w : find.findChildren<QWidget *>()) {
        // This cast also takes in radio buttons and check boxes, whereas the icon check below is
        // for push buttons alone.
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
        if (auto *b = qobject_cast<QPushButton *>(w))
            EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
    }
}

// The tree is 河川 with the children 護岸工A, 盛土 and 護岸工a, in that order. One finder is used
// throughout, since it has to remember its last hit between calls.
TEST(TreeFind, StepsFromTheSelectionThenOnFromTheHit)
{
    TDbZQ db;
    TVstNodes nodes;
    TVstDisp disp(nodes, db);
    const auto add = [&](TVstNode *parent, const char *name) {
        // A node without a parent gets level 0, the others level 1.
        auto r = NewTrObj(parent ? 1 : 0);
        r->TrNam = QString::fromUtf8(name);
        return disp.InsertNode(parent, 4, std::move(r));
    };
    TVstNode *top = add(nullptr, "河川");
    TVstNode *a = add(top, "護岸工A");
    TVstNode *b = add(top, "盛土");
    TVstNode *c = add(top, "護岸工a");
    // Records the messages the program shows, so that the failed search can be checked by text and
    // kind.
    zqtest::MessageScript script;
    TTreeFind find;
    disp.SelectNode(a);
    // The selected node itself first, then on from the hit; case matters only when asked.
    EXPECT_EQ(find.FindNext(disp, QStringLiteral("護岸工"), true, false), a);
    // The same call as before now moves on from a, passes 盛土 and stops at 護岸工a.
    EXPECT_EQ(find.FindNext(disp, QStringLiteral("護岸工"), true, false), c);
    // A hit becomes the selection. The finder must tell this from a selection made by the user, or
    // it would find the same node again and again.
    EXPECT_EQ(nodes.GetFirstSelected(), c);
    // Upwards from c with case: 護岸工a differs in its last letter and 盛土 does not match, so a is the
    // hit.
    EXPECT_EQ(find.FindNext(disp, QStringLiteral("護岸工A"), false, true), a);
    // Above a there is only 河川. The search ends there without wrapping round, returns nullptr and
    // shows one message.
    EXPECT_EQ(find.FindNext(disp, QStringLiteral("護岸工A"), false, true), nullptr);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("\"護岸工A\" が見つかりません。"));
    EXPECT_EQ(script->shown[0].kind, MsgKind::Information);
    // A new selection is tested first.
    disp.SelectNode(b);
    // The last hit was a, but b has been selected since, so the search starts at b and finds b
    // itself.
    EXPECT_EQ(find.FindNext(disp, QStringLiteral("盛土"), true, false), b);
}

} // namespace
