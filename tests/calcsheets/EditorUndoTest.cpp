#include "calcsheets/EditorUndo.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {
// An editor reduced to what the history reads and writes.
struct FakeEditor : IUndoEditor
{
    QString text;
    TCaretState caret;
    std::vector<TReObject> objects;
    bool composing = false;
    // Counts the calls, so a test can see whether Record got as far as stopping the timer.
    int timerStops = 0;
    // Points at the snapshot held by the history and not at a copy, so it is to be read before a
    // later Record can remove that snapshot.
    const TDoObj *restored = nullptr;

    bool IsComposing() const override { return composing; }
    void StopUndoTimer() override { ++timerStops; }
    QString UndoText() const override { return text; }
    TCaretState UndoCaret() const override { return caret; }
    std::vector<TReObject> UndoObjects() const override { return objects; }
    void RestoreSnapshot(const TDoObj &snapshot) override
    {
        restored = &snapshot;
        text = snapshot.Text;
        caret = {snapshot.SelStart, snapshot.SelEnd, snapshot.ScrollPos};
    }
};
} // namespace

TEST(Undo, KeepsFiftySnapshotsAndDropsRepeats)
{
    FakeEditor editor;
    TUndo undo;
    // Each round has a new text, as an unchanged one would be refused and the history would not
    // fill up.
    for (int i = 0; i < TUndo::MaxSnapshots; ++i) {
        editor.text = QString::number(i);
        ASSERT_TRUE(undo.Record(editor));
    }
    EXPECT_EQ(undo.Count(), 50);
    EXPECT_EQ(undo.Snapshot(0)->Text, QStringLiteral("0"));
    // The same text and selection again: not stored.
    EXPECT_FALSE(undo.Record(editor));
    EXPECT_EQ(undo.Count(), 50);
    // The 51st removes the oldest.
    editor.text = QStringLiteral("50");
    EXPECT_TRUE(undo.Record(editor));
    EXPECT_EQ(undo.Count(), 50);
    EXPECT_EQ(undo.Snapshot(0)->Text, QStringLiteral("1"));
    // The place stays on the newest snapshot: dropping the oldest moves the others down, so the
    // last of 50 is at 49.
    EXPECT_EQ(undo.Index(), 49);
    // A moved selection alone is a new snapshot.
    editor.caret = {1, 1, 0};
    EXPECT_TRUE(undo.Record(editor));
    // The timer is stopped by the refused repeat as well: 50 calls in the loop, the repeat, the
    // 51st text and the moved selection make 53.
    EXPECT_EQ(editor.timerStops, 53);
}

TEST(Undo, StepsBackAndForthAndForgetsTheFutureOnANewSnapshot)
{
    FakeEditor editor;
    TUndo undo;
    // A made-up address that is only stored and compared. It must not be dereferenced.
    TObjItem *item = reinterpret_cast<TObjItem *>(quintptr(0x10));
    for (const char *t : {"a", "ab", "abc"}) {
        editor.text = QString::fromLatin1(t);
        editor.objects = {TReObject{1, 100, 200, item}};
        undo.Record(editor);
    }
    EXPECT_FALSE(undo.CanRedo());
    ASSERT_TRUE(undo.Undo(editor));
    EXPECT_EQ(editor.text, QStringLiteral("ab"));
    ASSERT_EQ(editor.restored->Objects.Count(), 1);
    EXPECT_EQ(*editor.restored->Objects[0], (TReObject{1, 100, 200, item}));
    ASSERT_TRUE(undo.Undo(editor));
    // Two steps back from "abc" reach "a", the oldest snapshot. A further Undo returns false and
    // leaves the place alone, so the Redo that follows gives "ab".
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.Undo(editor));
    ASSERT_TRUE(undo.Redo(editor));
    EXPECT_EQ(editor.text, QStringLiteral("ab"));
    // A new snapshot after undoing drops "abc".
    editor.text = QStringLiteral("abX");
    undo.Record(editor);
    EXPECT_FALSE(undo.CanRedo());
    // Recording from "ab" leaves "a", "ab" and "abX".
    EXPECT_EQ(undo.Count(), 3);
    EXPECT_EQ(undo.Current()->Text, QStringLiteral("abX"));
}

TEST(Undo, NothingIsStoredWhileComposing)
{
    FakeEditor editor;
    TUndo undo;
    editor.composing = true;
    EXPECT_FALSE(undo.Record(editor));
    EXPECT_EQ(undo.Count(), 0);
    // The timer is left running as well, because the check for composing comes before anything
    // else.
    EXPECT_EQ(editor.timerStops, 0);
}

TEST(Undo, CaretSettlesIntoTheSnapshotSeenBefore)
{
    FakeEditor editor;
    TUndo undo;
    editor.text = QStringLiteral("x");
    editor.caret = {0, 0, 0};
    undo.Record(editor);
    // The first caret event only notes the snapshot.
    editor.caret = {1, 1, 5};
    undo.UpdateCaret(editor);
    EXPECT_EQ(undo.Current()->SelStart, 0);
    // The next one writes the caret in.
    editor.caret = {1, 1, 7};
    undo.UpdateCaret(editor);
    EXPECT_EQ(undo.Current()->SelStart, 1);
    EXPECT_EQ(undo.Current()->ScrollPos, 7);
    // A new snapshot is noted again before it is written to.
    editor.text = QStringLiteral("xy");
    editor.caret = {2, 2, 0};
    undo.Record(editor);
    editor.caret = {0, 2, 0};
    undo.UpdateCaret(editor);
    // Still the 2 from Record: writing the caret at this first event would have made it 0.
    EXPECT_EQ(undo.Current()->SelStart, 2);
}
