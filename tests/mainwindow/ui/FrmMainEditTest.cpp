// The Edit commands of the main window on the sample design: keys and menu items reach the
// tree and the sheet list, and what they did is in the work's tables.
#include "GuiWait.h"
#include "MainFormFixture.h"
#include "ZqTest.h"
#include "database/DbZQ.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// These tests put the selection on a node with FocusLevel, then send keys, mouse events or
// triggered actions to the window and read back the nodes, their records, the enabled actions and
// the live row count. Message boxes are answered from the script, whose list of shown messages is
// checked afterwards. Dialogs and calculations are replaced by hooks on the form or by a
// recalculation runner that notes its arguments, so such tests check when a command calls them and
// with what.
class FrmMainEditTest : public MainFormTest
{
protected:
    // Counts only rows whose DELCOUNT is 0, so a deletion lowers the figure and its undo raises it
    // again.
    int LiveTreeRows()
    {
        TTblTRW t(&Db());
        t.DeclareWork(m_db.WorkId());
        return t.CountRecords(QStringLiteral("DELCOUNT = 0"));
    }
    // The open work's link with the estimating system stored, and the menus refreshed.
    void Link(int linked)
    {
        TTblATW atw(&Db());
        atw.DeclareWork(m_db.WorkId());
        atw.Open();
        atw.SelectIndex(0);
        atw.First();
        // The row is positioned and read before Edit, and Post stores the one changed field.
        atw.ReadRecord();
        atw.Edit();
        atw.SetSmallint(atw.IndexOfField(QStringLiteral("RENKEIKUBN")), qint16(linked));
        atw.Post();
        atw.Close();
        // The form's own copy of the link only follows the table through this refresh.
        form->RefreshMenuState(false);
        // A fatal failure here leaves this helper only, which is why callers wrap Link in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(form->CurRenkeiKubn, linked);
    }
    // The key goes to whichever widget has the focus, not to a fixed one, so the caller must have
    // focused the tree or the list first.
    void Key(int key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        zqtest::RunEvents(20);
        CommandGuard().Clear();
    }

    // Tool > Excelフォルダ with the folder window answering Result; what was said.
    QStringList RunExcelFolder(std::optional<TFrmMain::TFolderResult> result,
                               std::vector<MsgAnswer> answers)
    {
        // The result is captured by value because the hook stays installed on the form after this
        // method returns. An empty optional stands for a window that did not open.
        form->ExcelFolder = [result](QWidget *) { return result; };
        // Cleared first so that the returned texts belong to this one command, in the order they
        // were shown.
        script->shown.clear();
        script->answers = std::move(answers);
        form->Action(QStringLiteral("MIExcelFolder"))->trigger();
        CommandGuard().Clear();
        QStringList texts;
        for (const auto &s : script->shown)
            texts << s.text;
        return texts;
    }

    // Answers are taken in order, one per question, and shown keeps the caption and text of each
    // message. Tests clear shown before a command when they want to count its messages alone.
    zqtest::MessageScript script;
};

TEST_P(FrmMainEditTest, CopyPasteDeleteAndUndoThroughKeysAndItems)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    TVstNode *parent = node->GetParent();
    const int children = parent->ChildCount();
    const int rows = LiveTreeRows();
    const QString caption = node->Text();
    // Ctrl+C and Ctrl+V on the same node: the copy lands before it with new rows.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(form->Disp().CanPaste());
    EXPECT_TRUE(form->Action(QStringLiteral("MIPaste"))->isEnabled());
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(parent->ChildCount(), children + 1);
    // Only "more" is checked, since the copy brings its whole subtree and the number of rows
    // depends on the node.
    EXPECT_GT(LiveTreeRows(), rows);
    // The index is read after the paste. A node that stood at 3 is now at 4, and its copy is at 3.
    EXPECT_EQ(parent->Child(node->GetIndex() - 1)->Text(), caption);
    // A paste leaves nothing to undo, unlike the deletion below.
    EXPECT_FALSE(form->Action(QStringLiteral("MIUndo"))->isEnabled());
    // Ctrl+Del deletes the selected copy after the question; 元に戻す brings it back.
    TVstNode *copy = form->Tree()->GetFirstSelected();
    // The paste has moved the selection to the copy. Without this stop the deletion could hit the
    // original and the counts would still agree.
    ASSERT_NE(copy, node);
    script->answers = {MsgAnswer::Yes};
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(parent->ChildCount(), children);
    // Exactly the rows the paste added have gone from the live count.
    EXPECT_EQ(LiveTreeRows(), rows);
    ASSERT_TRUE(form->Action(QStringLiteral("MIUndo"))->isEnabled());
    EXPECT_TRUE(m_db.Modified);
    form->Action(QStringLiteral("MIUndo"))->trigger();
    CommandGuard().Clear();
    EXPECT_EQ(parent->ChildCount(), children + 1);
    EXPECT_GT(LiveTreeRows(), rows);
    // The single undo step is used up.
    EXPECT_FALSE(form->Action(QStringLiteral("MIUndo"))->isEnabled());
}

TEST_P(FrmMainEditTest, FindDialogStaysOpenAndSelectsTheHit)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    // The search word comes from the record and not from the node's text, because a caption can
    // carry additions such as the cost class of level-0 items.
    const QString word = form->Disp().Record(node)->TrNam;
    // Moves the selection away, so that only the search can bring it back to the node.
    FocusLevel(0);
    Key(Qt::Key_F, Qt::ControlModifier);
    // Looked up as a child of the form because the window is not modal: the key press returns
    // while it is still open.
    auto *find = form->findChild<TFrmFind *>();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    EXPECT_FALSE(find->isModal());
    find->TextEdit()->setText(word);
    // The window stands where the node will be found: it steps aside.
    form->Tree()->MakeVisible(node);
    // Worked out anew at each call, since the search may scroll the tree. Viewport coordinates are
    // turned into global ones to compare with the window's frame.
    const auto rowOf = [&] {
        const QRect row = form->Tree()->visualRect(form->Tree()->TreeNodeOf(node));
        return QRect(form->Tree()->viewport()->mapToGlobal(row.topLeft()), row.size());
    };
    // Raises the window by half its height above the row, so the row crosses its middle: with a
    // height of 200 and the row at 500 it starts at 400.
    find->move(rowOf().topLeft() - QPoint(0, find->height() / 2));
    // Without an overlap beforehand, the last check would pass even if the window never moved.
    ASSERT_TRUE(find->frameGeometry().intersects(rowOf()));
    QTest::mouseClick(find->FindButton(), Qt::LeftButton);
    zqtest::RunEvents(20);
    EXPECT_EQ(form->Tree()->GetFirstSelected(), node);
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->frameGeometry().intersects(rowOf()));
}

TEST_P(FrmMainEditTest, AClickOnTheExpanderOpensAndClosesTheNode)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->ChildCount(), 0);
    // Starts from a closed node, so the first click must open it and the second close it.
    form->Tree()->Collapse(node, false);
    zqtest::RunEvents(20);
    ASSERT_FALSE(node->Expanded());
    const QRect row = form->Tree()->visualRect(form->Tree()->TreeNodeOf(node));
    // The row's rectangle begins right of the expander, so the search starts one pixel left of it
    // and walks left until the hit test reports the button.
    QPoint button(row.left() - 1, row.center().y());
    while (button.x() > 0 &&
           form->Tree()->GetHitTestInfoAt(button).Position != TVstHitPosition::Button)
        --button.rx();
    // The loop also ends at the left edge, so the hit is confirmed before clicking.
    ASSERT_EQ(form->Tree()->GetHitTestInfoAt(button).Position, TVstHitPosition::Button);
    for (const bool expanded : {true, false}) {
        QTest::mouseClick(form->Tree()->viewport(), Qt::LeftButton, {}, button);
        zqtest::RunEvents(20);
        CommandGuard().Clear();
        EXPECT_EQ(node->Expanded(), expanded);
    }
}

TEST_P(FrmMainEditTest, PickedUpDisplayHidesAndShowsTheUnpickedNodes)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->ChildCount(), 0);
    TVstNode *child = node->GetFirstChild();
    // Unpicks one child directly in its record, which gives the display command something to hide.
    form->Disp().Record(child)->TrISlt = 0;
    // Each case names the command, whether the unpicked child is then visible, and the action that
    // must be checked afterwards. The order matters: the second case shows again what the first
    // one hid.
    const struct
    {
        const char *item;
        bool childShown;
        const char *buttonDown;
    } cases[] = {{"MIPickUpDispOn", false, "MIPickUpDispOn"},
                 {"MIPickUpDispOff", true, "MIPickUpDispOff"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        FocusLevel(2);
        script->shown.clear();
        // Reset for each case, to show that each command marks the design as modified by itself.
        m_db.Modified = false;
        form->Action(QString::fromLatin1(c.item))->trigger();
        zqtest::RunEvents(20);
        EXPECT_TRUE(script->shown.empty()) << "the command runs, it is not refused";
        EXPECT_EQ(child->Visible(), c.childShown);
        // Hiding the child must not close its parent.
        EXPECT_TRUE(node->Expanded());
        EXPECT_TRUE(m_db.Modified);
        EXPECT_TRUE(form->Action(QString::fromLatin1(c.buttonDown))->isChecked());
    }
}

TEST_P(FrmMainEditTest, DoubleClickOnACaptionTogglesTheSignOnlyInLinkedDesigns)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    // A reference to the live record, so later reads see what the double click changed.
    const TTrObj &record = *form->Disp().Record(node);
    ASSERT_EQ(record.TrISlt, 1);
    // The caption's last point, found from the right.
    const QRect row = form->Tree()->visualRect(form->Tree()->TreeNodeOf(node));
    // Walks left from the right edge in steps of two pixels until the hit test reports the label.
    QPoint caption(form->Tree()->viewport()->width() - 1, row.center().y());
    while (caption.x() > 0 &&
           form->Tree()->GetHitTestInfoAt(caption).Position != TVstHitPosition::Label)
        caption.rx() -= 2;
    // Four more pixels bring the point inside the caption and off its border; the hit is then
    // checked again.
    caption.rx() -= 4;
    ASSERT_EQ(form->Tree()->GetHitTestInfoAt(caption).Position, TVstHitPosition::Label);
    // The unlinked pass comes first and must leave the sign at 1; the linked pass then turns it to
    // 0. In the other order the first pass would already have changed the starting value.
    for (const int linked : {0, 1}) {
        SCOPED_TRACE(linked);
        ASSERT_NO_FATAL_FAILURE(Link(linked));
        script->answers = {MsgAnswer::Yes};
        QTest::mouseDClick(form->Tree()->viewport(), Qt::LeftButton, {}, caption);
        zqtest::RunEvents(20);
        CommandGuard().Clear();
        EXPECT_EQ(record.TrISlt == 0, linked == 1);
    }
}

// A design linked with the estimating system shows the cost class of its level-0 items; the
// tree follows the link as it changes.
TEST_P(FrmMainEditTest, LevelZeroCaptionsShowTheCostClassWhileTheDesignIsLinked)
{
    TVstNode *node = FocusLevel(0);
    ASSERT_NE(node, nullptr);
    const TTrObj &record = *form->Disp().Record(node);
    // The cost class follows the last decimal digit of TrHonFutai. The digit 1 is required here
    // because the expected caption is that of 本工事費.
    ASSERT_EQ(record.TrHonFutai % 10, 1);
    // Copied before the link changes, as the expected caption is built from the bare name.
    const QString name = record.TrNam;
    // On, off and on again, so the caption is seen to gain the addition, lose it and regain it.
    for (const int linked : {1, 0, 1}) {
        SCOPED_TRACE(linked);
        ASSERT_NO_FATAL_FAILURE(Link(linked));
        EXPECT_EQ(node->Text(), linked ? name + QStringLiteral(" (本工事費)") : name);
    }
}

TEST_P(FrmMainEditTest, SettingANodeMarkAsksForItsComment)
{
    std::vector<TVstNode *> asked;
    // Stands in for the comment dialog and notes the node it was asked for. It also checks that
    // the command passes the form's own tree and the form as owner.
    form->CommentDialog = [&](TVstDisp &tree, TVstNode *node, QWidget *owner) {
        EXPECT_EQ(&tree, &form->Disp());
        EXPECT_EQ(owner, form.get());
        asked.push_back(node);
    };
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    // Starts with no mark, so the first MIMrkYaku sets it and the second clears it.
    form->Disp().Record(node)->TrMrk = 0;
    for (const char *item : {"MIMrkYaku", "MIMrkYaku", "MIMrkGyos", "MIEdtComment"}) {
        form->Action(QString::fromLatin1(item))->trigger();
        CommandGuard().Clear();
    }
    // Set, cleared (no dialog), the other set, then the command itself.
    EXPECT_EQ(asked, (std::vector<TVstNode *>{node, node, node}));
    // Of the two low bits only the value 2 remains: the two MIMrkYaku commands cancel out and
    // MIMrkGyos sets its own. The mask leaves any higher bits out of the check.
    EXPECT_EQ(form->Disp().Record(node)->TrMrk & 3, 2);
    // Without a dialog installed the command says so.
    form->CommentDialog = nullptr;
    form->Action(QStringLiteral("MIEdtComment"))->trigger();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("「コメント編集」は、まだ用意されていません。"));
}

TEST_P(FrmMainEditTest, LeavingTheTreeForTheListCancelsItsCut)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    // Both the cut state and an enabled paste must be there first, or their loss below would prove
    // nothing.
    Key(Qt::Key_X, Qt::ControlModifier);
    ASSERT_TRUE(form->Disp().IsCut(node));
    ASSERT_TRUE(form->Action(QStringLiteral("MIPaste"))->isEnabled());
    // A real click moves the focus from the tree to the list, and that change of focus is what
    // drops the cut.
    QTest::mouseClick(form->SheetList()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    zqtest::RunEvents(20);
    EXPECT_TRUE(form->SheetList()->hasFocus());
    EXPECT_FALSE(form->Disp().IsCut(node));
    EXPECT_FALSE(form->Disp().CanPaste());
    // Back in the tree nothing is left to paste.
    form->Tree()->setFocus();
    zqtest::RunEvents(20);
    // The action is checked with the tree focused again, as the paste state depends on which view
    // has the focus.
    EXPECT_FALSE(form->Action(QStringLiteral("MIPaste"))->isEnabled());
}

// The window is activated again after every message box (a drop's recalculation question, a
// deletion's confirmation): the tree keeps its edit commands and their keys.
TEST_P(FrmMainEditTest, TheTreeKeepsItsCommandsWhenTheWindowIsActivatedAgain)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(form->Action(QStringLiteral("MICopy"))->isEnabled());
    // The handle is null until the native window exists.
    QWindow *window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    // Sends the window the focus event of an activation directly, so the test needs no second
    // window to take the focus and give it back.
    QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(window, &activated);
    zqtest::RunEvents(20);
    EXPECT_TRUE(form->Tree()->hasFocus());
    // These need the tree to count as the active view; losing that on activation would grey them
    // out.
    for (const char *name : {"MICut", "MICopy", "MIDelete", "MIFind"})
        EXPECT_TRUE(form->Action(QString::fromLatin1(name))->isEnabled()) << name;
    // Enabled actions are not enough: the key must still reach the tree and fill the clipboard.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(form->Disp().CanPaste());
    EXPECT_TRUE(form->Action(QStringLiteral("MIPaste"))->isEnabled());
}

TEST_P(FrmMainEditTest, DroppingANodeOnItsParentMovesItLastAndModifiesTheDesign)
{
    TVstNode *node = FocusLevel(3);
    ASSERT_NE(node, nullptr);
    TVstNode *parent = node->GetParent();
    // The parent needs another child, and the node must not be the last one already, or moving it
    // to the end would change nothing to see.
    ASSERT_GT(parent->ChildCount(), 1);
    ASSERT_NE(parent->Child(parent->ChildCount() - 1), node);
    m_db.Modified = false;
    QWidget *port = form->Tree()->viewport();
    // The centre of the parent's row, in viewport coordinates, which is where the drag events are
    // sent.
    const QPoint at = form->Tree()->visualRect(form->Tree()->TreeNodeOf(parent)).center();
    // The test owns the data; the events only borrow the pointer, so it has to live until the drop
    // is done.
    std::unique_ptr<QMimeData> data(form->Tree()->NodeDragData());
    ASSERT_TRUE(form->Tree()->DragAllowed());
    // Enter, move and drop follow each other as in a real drag, and the move must be accepted
    // before the drop is sent.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &drop);
    // Waits for the flag instead of reading it at once, since the drop may finish its work in a
    // later event.
    ASSERT_TRUE(zqtest::WaitUntil([&] { return m_db.Modified; }));
    EXPECT_EQ(parent->Child(parent->ChildCount() - 1), node);
    EXPECT_EQ(form->Tree()->GetFirstSelected(), node);
}

TEST_P(FrmMainEditTest, RecalculationAsksRunsFromTheSelectionAndReportsTheOutcome)
{
    // Writes each run down as name, mode, automatic selection and the two key flags. "-:1:1:00" is
    // a run without a node in mode 1, with automatic selection and neither key.
    struct Runner : IRecalcRunner
    {
        QStringList runs;
        TVstDisp *disp = nullptr;
        bool result = true;
        bool RunRecalc(TVstNode *node, int mode, bool autoSelect) override
        {
            // The flags are read during the run because they are set for its duration only; after
            // it they are false again.
            const TRunStateFlags keys = RunStateFlags();
            runs << QStringLiteral("%1:%2:%3:%4%5")
                        .arg(node ? disp->Record(node)->TrNam : QStringLiteral("-"))
                        .arg(mode)
                        .arg(autoSelect)
                        .arg(keys.ReCalcKey1)
                        .arg(keys.ReCalcKey2);
            return result;
        }
    } runner;
    runner.disp = &form->Disp();
    form->Disp().SetRecalcRunner(&runner);
    // Starts one recalculation with a fresh message list and a cleared modified flag. Triggering
    // an action carries no modifiers, so Shift is pressed before it and released after it to be
    // held down meanwhile.
    const auto recalc = [&](Qt::KeyboardModifiers keys) {
        m_db.Modified = false;
        script->shown.clear();
        form->Tree()->setFocus();
        if (keys != Qt::NoModifier)
            QTest::keyPress(form->Tree(), Qt::Key_Shift, keys);
        form->Action(QStringLiteral("MIReCalc"))->trigger();
        if (keys != Qt::NoModifier)
            QTest::keyRelease(form->Tree(), Qt::Key_Shift, keys);
        CommandGuard().Clear();
    };
    TVstNode *top = FocusLevel(-1);
    ASSERT_NE(top, nullptr);
    // No answer is scripted here, and the run goes ahead without one.
    recalc(Qt::NoModifier);
    ASSERT_EQ(runner.runs, QStringList{QStringLiteral("-:1:1:00")}); // the whole tree
    // First the question, then the report that the run is done.
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("設計書データを再計算します。\r\nよろしいですか？"));
    EXPECT_EQ(script->shown[1].caption, QStringLiteral("確認"));
    EXPECT_EQ(script->shown[1].text, QStringLiteral("再計算が完了しました。"));
    EXPECT_TRUE(m_db.Modified);

    // A node's subtree, with the key flags of Shift and Shift+Ctrl for the run only.
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    const QString name = form->Disp().Record(node)->TrNam;
    runner.runs.clear();
    recalc(Qt::ShiftModifier);
    recalc(Qt::ShiftModifier | Qt::ControlModifier);
    // The last two digits are the key flags: Shift alone gives 10, Shift with Ctrl gives 11.
    EXPECT_EQ(runner.runs,
              (QStringList{name + QStringLiteral(":1:1:10"), name + QStringLiteral(":1:1:11")}));
    // Message 0 is the question of the second run, as each recalculation clears the list.
    EXPECT_EQ(
        script->shown[0].text,
        QStringLiteral("%1以下のツリーを再計算します。\r\nよろしいですか？").arg(node->Text()));
    EXPECT_FALSE(RunStateFlags().ReCalcKey1 || RunStateFlags().ReCalcKey2);

    // No: nothing runs. A failed run (its error shown by the run) is not reported as done.
    runner.runs.clear();
    // One answer for one question. It is used up by the next run, so the failing run after it is
    // not refused as well.
    script->answers = {MsgAnswer::No};
    recalc(Qt::NoModifier);
    EXPECT_TRUE(runner.runs.isEmpty());
    EXPECT_FALSE(m_db.Modified);
    runner.result = false;
    recalc(Qt::NoModifier);
    EXPECT_EQ(runner.runs.size(), 1);
    // Only the question was shown. The design still counts as modified, because a failed run may
    // have changed part of it.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(m_db.Modified);
}

TEST_P(FrmMainEditTest, TheDifferenceListAsksThenRunsForTheWholeDesignOrTheSelectedBranch)
{
    std::vector<TVstNode *> runs;
    // Takes the place of the list's window and notes the node it is started from; null stands for
    // the whole design.
    form->DiffLogDialog = [&](TVstDisp &tree, TVstNode *node, QWidget *owner) {
        EXPECT_EQ(&tree, &form->Disp());
        EXPECT_EQ(owner, form.get());
        runs.push_back(node);
    };
    // Scripts one answer and runs the command once, with a fresh message list.
    const auto list = [&](MsgAnswer answer) {
        script->shown.clear();
        script->answers = {answer};
        form->Action(QStringLiteral("MIDiffList"))->trigger();
        CommandGuard().Clear();
    };
    ASSERT_NE(FocusLevel(-1), nullptr);
    list(MsgAnswer::Yes);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("設計書データの更新差分リストを作成します。\r\nよろしいですか？"));
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    list(MsgAnswer::No);
    list(MsgAnswer::Yes);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("%1以下のツリーの更新差分リストを作成します。\r\nよろしいですか？")
                  .arg(node->Text()));
    // The whole design starts from no node; No runs nothing.
    EXPECT_EQ(runs, (std::vector<TVstNode *>{nullptr, node}));
}

TEST_P(FrmMainEditTest, SplitterStopsBeforeTheListGetsNarrowerThanSixteenLetters)
{
    auto *splitter = form->findChild<QSplitter *>(QStringLiteral("Splitter"));
    ASSERT_NE(splitter, nullptr);
    QWidget *panel = form->findChild<QWidget *>(QStringLiteral("LsvPanel"));
    ASSERT_NE(panel, nullptr);
    // The limit is measured in the form's own font, so the test holds for any font or screen
    // scale.
    const int least = form->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('X')));
    const int before = panel->width();
    // There must be room to shrink, or the drag could not show the stop.
    ASSERT_GT(before, least);
    // In a QSplitter the handle of an index is the one before that widget, so dragging it right
    // narrows the panel.
    QSplitterHandle *handle = splitter->handle(splitter->indexOf(panel));
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Pulls the handle by the full splitter width, far beyond the limit.
    QTest::mouseMove(handle, grip + QPoint(splitter->width(), 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(splitter->width(), 0));
    zqtest::RunEvents(20);
    // The panel got narrower, so the drag did take effect, and the next check shows where it
    // stopped.
    EXPECT_LT(panel->width(), before);
    EXPECT_GE(panel->width(), least);
}

// The window on the embedded database; the edits themselves run on both back ends headless.
TEST_P(FrmMainEditTest, AHandOverImportReloadsAndRecalculatesWithTheFlagsOfItsVariant)
{
    // Notes each run as node given, mode, both hand-over flags set, and the first key flag.
    // "0:1:10" is the whole tree in mode 1 with the hand-over flags and without the key.
    struct Runner : IRecalcRunner
    {
        QStringList runs;
        bool RunRecalc(TVstNode *node, int mode, bool) override
        {
            const TRunStateFlags f = RunStateFlags();
            runs << QStringLiteral("%1:%2:%3%4")
                        .arg(node ? 1 : 0)
                        .arg(mode)
                        .arg(f.HandoverReCalc1 && f.HandoverReCalc2 ? 1 : 0)
                        .arg(f.ReCalcKey1 ? 1 : 0);
            return true;
        }
    } runner;
    form->Disp().SetRecalcRunner(&runner);
    QStringList called;
    // Returns 1, after which the window must reload and recalculate. The C34 hook returns 2 and so
    // covers the way out with nothing done.
    form->HandoverImportC33 = [&called](QWidget *) {
        called << QStringLiteral("C33");
        return 1;
    };
    form->HandoverImportC34 = [&called](QWidget *) {
        called << QStringLiteral("C34");
        return 2; // the window was closed: nothing more
    };
    form->HandoverRegister = [&called](QWidget *) {
        called << QStringLiteral("register");
        return true;
    };
    // The setter is a plain function pointer, which works because the lambdas in the table capture
    // nothing.
    struct Case
    {
        void (*set)(TInstallOptions &);
        const char *command, *called;
        bool reloaded;
    };
    const Case cases[] = {
        {[](TInstallOptions &o) { o.OptRenC33 = true; }, "MISekRenImport", "C33", true},
        // The CSV variant has no import of its own: its files come back as C33 files.
        {[](TInstallOptions &o) { o.OptRenC33 = o.OptRenC18 = true; }, "MISekRenImport", "C33",
         true},
        {[](TInstallOptions &o) { o.OptRenC34 = true; }, "MISekRenImport", "C34", false},
        {[](TInstallOptions &o) { o.OptRenC33 = true; }, "MISekRenSQLDB", "register", true},
    };
    // Each case starts from a copy of these options, so a variant switched on for one does not
    // carry over to the next.
    const TInstallOptions plain = form->Options();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.called);
        TInstallOptions options = plain;
        c.set(options);
        form->SetOptions(options);
        // The menus take up the new options before the command is triggered.
        form->RefreshMenuState(false);
        called.clear();
        runner.runs.clear();
        script->shown.clear();
        m_db.Modified = false;
        form->Action(QString::fromLatin1(c.command))->trigger();
        CommandGuard().Clear();
        // Exactly one hook ran, and it is the one that fits the options.
        EXPECT_EQ(called, QStringList{QString::fromLatin1(c.called)});
        if (!c.reloaded) {
            EXPECT_TRUE(runner.runs.isEmpty());
            continue;
        }
        // The whole tree in mode 1 with the two hand-over flags, then "完了しました。".
        EXPECT_EQ(runner.runs, QStringList{QStringLiteral("0:1:10")});
        EXPECT_TRUE(m_db.Modified);
        ASSERT_FALSE(script->shown.empty());
        EXPECT_EQ(script->shown.back().text, QStringLiteral("完了しました。"));
        // The hand-over flags hold for the run only, so a later ordinary recalculation does not
        // see them.
        EXPECT_FALSE(RunStateFlags().HandoverReCalc1 || RunStateFlags().HandoverReCalc2);
    }
    form->SetOptions(plain);
}

// GoogleTest applies this to every test of the suite, including those defined after it.
INSTANTIATE_TEST_SUITE_P(Db, FrmMainEditTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace

TEST_P(FrmMainEditTest, ExcelFolderChangesOfferTheRecalculation)
{
    const QString ask =
        QStringLiteral("Excelフォルダの設定を変更した場合には再計算が必要となります。\n"
                       "今すぐ再計算を行いますか？");
    // Passes on to the fixture's method and lets the calls below give the result and the answers
    // in braces.
    const auto run = [this](std::optional<TFrmMain::TFolderResult> result,
                            std::vector<MsgAnswer> answers) {
        return RunExcelFolder(result, std::move(answers));
    };
    // Not opened, or nothing to recalculate: no question.
    EXPECT_TRUE(run(std::nullopt, {}).isEmpty());
    // With the first member false there is no question, even though the second is true.
    EXPECT_TRUE(run(TFrmMain::TFolderResult{false, true}, {}).isEmpty());
    // No ends after the question; Yes adds the report of the finished run as a second message.
    EXPECT_EQ(run(TFrmMain::TFolderResult{true, true}, {MsgAnswer::No}), QStringList{ask});
    EXPECT_EQ(run(TFrmMain::TFolderResult{true, true}, {MsgAnswer::Yes}),
              (QStringList{ask, QStringLiteral("再計算が完了しました。")}));
    // With no hook installed the command must answer with the "not yet provided" message.
    form->ExcelFolder = nullptr;
    script->shown.clear();
    form->Action(QStringLiteral("MIExcelFolder"))->trigger();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_TRUE(script->shown.back().text.contains(QStringLiteral("まだ用意されていません")));
}

// 印刷 and Excel出力[リンク無し] bring the summaries' quantities up to date, then open their
// window over the tree; not installed, they say so.
TEST_P(FrmMainEditTest, PrintAndExcelOutputTransferTheQuantitiesFirst)
{
    // The hooks are pointers to members of the form, so one loop body can install, run and remove
    // either of them.
    for (const auto &[item, hook] : {std::pair{"MIPrint", &TFrmMain::BatchPrint},
                                     std::pair{"MIExcel", &TFrmMain::ExcelOutput}}) {
        SCOPED_TRACE(item);
        // Both hooks write to the same list, so their order can be compared and not just the fact
        // that they ran.
        QStringList steps;
        form->QuantityTransfer = [&](TVstDisp &tree, QWidget *) {
            EXPECT_EQ(&tree, &form->Disp());
            steps << QStringLiteral("transfer");
        };
        (*form).*hook = [&](TVstDisp &tree, QWidget *owner) {
            EXPECT_EQ(&tree, &form->Disp());
            EXPECT_EQ(owner, form.get());
            steps << QStringLiteral("output");
        };
        script->shown.clear();
        form->Action(QString::fromLatin1(item))->trigger();
        CommandGuard().Clear();
        EXPECT_EQ(steps, (QStringList{QStringLiteral("transfer"), QStringLiteral("output")}));
        // With the hooks in place the command runs through without any message.
        EXPECT_TRUE(script->shown.empty());
        (*form).*hook = nullptr;
        // The output hook is now gone while the transfer hook is still set, so the message is
        // about the missing output window.
        form->Action(QString::fromLatin1(item))->trigger();
        CommandGuard().Clear();
        ASSERT_FALSE(script->shown.empty());
        EXPECT_TRUE(script->shown.back().text.contains(QStringLiteral("まだ用意されていません")));
    }
    // This hook captures locals of the loop by reference and must not stay on the form after them.
    form->QuantityTransfer = nullptr;
}

TEST_P(FrmMainEditTest, ChangedExcelFolderOfAWaterSupplyDesignRecomposesWithoutAsking)
{
    const QString ask =
        QStringLiteral("Excelフォルダの設定を変更した場合には再計算が必要となります。\n"
                       "今すぐ再計算を行いますか？");
    TInstallOptions options = form->Options();
    options.OptWaterComposition = true;
    form->SetOptions(options);
    // Captured by reference in the helper below, so a later change applies from the next run on.
    int gyomu = 9;
    int composed = 0;
    // Counts the compositions and reports success.
    form->ComposeWaterworks = [&composed](QWidget *) {
        ++composed;
        return true;
    };
    // The menu refresh reads the work's classes again, so they are set for each run.
    const auto run = [&](TFrmMain::TFolderResult result, std::vector<MsgAnswer> answers) {
        form->CurSystemKubn = 101;
        form->CurGyomuKubn = gyomu;
        return RunExcelFolder(result, std::move(answers));
    };
    // A changed folder recomposes; an unchanged one neither composes nor asks.
    EXPECT_TRUE(run(TFrmMain::TFolderResult{true, true}, {}).isEmpty());
    // The count tells composing apart from doing nothing, as both leave the message list empty.
    EXPECT_EQ(composed, 1);
    // Here the second member is false, the unchanged folder, and the count stays at 1.
    EXPECT_TRUE(run(TFrmMain::TFolderResult{true, false}, {}).isEmpty());
    EXPECT_EQ(composed, 1);
    // Another kind of work, or the option off: the question as before, and no composition.
    gyomu = 8;
    EXPECT_EQ(run(TFrmMain::TFolderResult{true, true}, {MsgAnswer::No}), QStringList{ask});
    gyomu = 9;
    options.OptWaterComposition = false;
    form->SetOptions(options);
    EXPECT_EQ(run(TFrmMain::TFolderResult{true, true}, {MsgAnswer::No}), QStringList{ask});
    EXPECT_EQ(composed, 1);
}
