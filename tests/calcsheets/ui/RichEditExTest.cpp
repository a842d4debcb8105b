/*
 * Exercises TRichEditEx on its own: nested update brackets, an open input-method composition,
 * zoom, line and column arithmetic, insert mode and drag acceptance. The Edit subclass counts size
 * passes and opens two protected event handlers, so a test can pass in a hand-made event and check
 * the state right after the call. Each test builds its own control and shares nothing with the
 * others. Positions count characters from 0 with a line break as one, and a range leaves out its
 * end.
 */
#include "calcsheets/ui/RichEditEx.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// The control with a count of its object-size passes.
struct Edit : TRichEditEx
{
    using TRichEditEx::TRichEditEx;
    int sizePasses = 0;
    // Replaces the base pass instead of adding to it, so no object sizes change in these tests;
    // only the number of calls is seen.
    void UpdateObjectSizes() override { ++sizePasses; }
    using TRichEditEx::dragEnterEvent;
    using TRichEditEx::inputMethodEvent;
};

} // namespace

TEST(RichEditEx, OnlyTheOutermostBracketRestores)
{
    Edit edit;
    edit.setPlainText(QStringLiteral("line 1\nline 2\nline 3"));
    // The spies are attached after the text is set, so the count of 0 expected below covers the
    // bracket and not the loading.
    QSignalSpy changes(&edit, &TRichEditEx::OnChange);
    QSignalSpy selections(&edit, &TRichEditEx::OnSelectionChange);
    edit.SetSel({2, 4});

    // Each bracket needs a state of its own. The outer one holds the selection {2, 4} from before
    // the changes, and that is what comes back.
    TRichEditEx::TUpdateState outer, inner;
    edit.BeginUpdate(outer);
    edit.BeginUpdate(inner);
    EXPECT_TRUE(edit.Updating());
    EXPECT_EQ(edit.UpdateCount(), 2);
    const int selectionsBefore = selections.count();
    edit.SetSel({0, 0});
    edit.textCursor().insertText(QStringLiteral("x"));
    edit.EndUpdate(inner, TRichEditEx::ufSelection);
    // The inner close does nothing: still frozen, no size pass, nothing passed on.
    EXPECT_TRUE(edit.Updating());
    EXPECT_FALSE(edit.viewport()->updatesEnabled());
    EXPECT_EQ(edit.sizePasses, 0);
    EXPECT_EQ(selections.count(), selectionsBefore);
    edit.EndUpdate(outer, TRichEditEx::ufSelection);
    EXPECT_FALSE(edit.Updating());
    EXPECT_EQ(edit.sizePasses, 1);
    // The restored numbers are plain positions: the "x" inserted at 0 moved the text by one, yet
    // the selection is {2, 4} again and not {3, 5}.
    EXPECT_EQ(edit.GetSel(), (TCharRange{2, 4}));
    EXPECT_EQ(changes.count(), 0); // the change inside the bracket is not passed on
    EXPECT_EQ(selections.count(), selectionsBefore + 1); // the restored selection is
    EXPECT_TRUE(edit.viewport()->updatesEnabled());
    // A caller may change the state between the two calls.
    edit.BeginUpdate(outer);
    outer.Sel = {5, 6};
    edit.EndUpdate(outer, TRichEditEx::ufSelection);
    EXPECT_EQ(edit.GetSel(), (TCharRange{5, 6}));
}

TEST(RichEditEx, AnOpenCompositionKeepsSelectionAndScroll)
{
    Edit edit;
    edit.setPlainText(QStringLiteral("abc"));
    edit.SetSel({1, 1});
    QInputMethodEvent compose(QStringLiteral("けい"), {});
    edit.inputMethodEvent(&compose);
    EXPECT_TRUE(edit.Composing());
    TRichEditEx::TUpdateState state;
    edit.BeginUpdate(state);
    edit.SetSel({3, 3});
    // Both restore flags are given, yet the caret stays at 3 instead of going back to the 1 held
    // in the state, because the composition is still open.
    edit.EndUpdate(state, TRichEditEx::ufSelection | TRichEditEx::ufScroll);
    EXPECT_EQ(edit.GetSel(), (TCharRange{3, 3}));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("計"));
    edit.inputMethodEvent(&commit);
    EXPECT_FALSE(edit.Composing());
}

TEST(RichEditEx, ZoomScalesFromTheCreationFont)
{
    QWidget parent;
    QFont font = parent.font();
    font.setPointSize(9);
    parent.setFont(font);
    Edit edit(&parent);
    // The base size is 12 although the parent's font has 9 points, so the parent's point size is
    // not taken over as it stands.
    EXPECT_EQ(edit.BaseFontSize(), 12);
    edit.setPlainText(QStringLiteral("a = 1"));
    const struct
    {
        int zoom, points;
    } cases[] = {{75, 9}, {200, 24}, {100, 12}, {50, 6}};
    // Every zoom is worked out from the base 12 and not from the size before it: 200 right after
    // 75 gives 24, where scaling the 9 would give 18.
    for (const auto &c : cases) {
        edit.SetZoom(c.zoom);
        EXPECT_EQ(edit.Zoom(), c.zoom);
        EXPECT_EQ(edit.font().pointSize(), c.points) << c.zoom;
        QTextCursor at(edit.document());
        // A cursor reports the format of the character in front of it, so position 1 reads the
        // "a". This shows that text already present is resized along with the widget font.
        at.setPosition(1);
        EXPECT_EQ(int(at.charFormat().fontPointSize()), c.points) << c.zoom;
    }
    EXPECT_FALSE(edit.Updating());
}

TEST(RichEditEx, LinesAndPositions)
{
    Edit edit;
    edit.setPlainText(QStringLiteral("ab\ncde\n\nf"));
    EXPECT_EQ(edit.TextLength(), 9);
    // The line starts are 0, 3, 7 and 8; the empty third line takes up only its break at 7.
    EXPECT_EQ(edit.LineIndex(1), 3);
    EXPECT_EQ(edit.LineIndex(3), 8);
    EXPECT_EQ(edit.LineIndex(4), 9); // past the end: the text length
    EXPECT_EQ(edit.LineIndex(-1), 9);
    EXPECT_EQ(edit.LineFromChar(5), 1);
    EXPECT_EQ(edit.ColumnOf(5), 2);
    EXPECT_EQ(edit.CharIndex(1, 1), 4);
    EXPECT_EQ(edit.GetTextRange({1, 5}), QStringLiteral("b\ncd"));
    edit.SetSel({4, 4});
    EXPECT_EQ(edit.CaretLine(), 1);
    EXPECT_EQ(edit.CaretColumn(), 1);
}

TEST(RichEditEx, InsertKeyTogglesInsertMode)
{
    Edit edit;
    QSignalSpy modes(&edit, &TRichEditEx::InsertModeChanged);
    EXPECT_TRUE(edit.InsertMode());
    QTest::keyClick(&edit, Qt::Key_Insert);
    EXPECT_FALSE(edit.InsertMode());
    EXPECT_TRUE(edit.overwriteMode());
    QTest::keyClick(&edit, Qt::Key_Insert);
    EXPECT_TRUE(edit.InsertMode());
    EXPECT_EQ(modes.count(), 2);
}

TEST(RichEditEx, DropsAreTakenOnlyAsCopies)
{
    // The mime data must outlive the events, which keep just a pointer to it.
    Edit edit;
    edit.setAcceptDrops(true);
    QMimeData data;
    data.setText(QStringLiteral("x"));
    const struct
    {
        Qt::DropActions proposed;
        bool accepted;
    } cases[] = {
        {Qt::CopyAction, true},
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, true},
        {Qt::CopyAction | Qt::MoveAction, true},
        {Qt::MoveAction, false},
        {Qt::LinkAction, false},
    };
    for (const auto &c : cases) {
        QDragEnterEvent enter(QPoint(5, 5), c.proposed, &data, Qt::LeftButton, Qt::NoModifier);
        edit.dragEnterEvent(&enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << int(c.proposed);
        if (c.accepted) {
            // Being accepted is not enough: after a move the drag source may remove its own data,
            // so the action must be turned into a copy.
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }
    }
}
