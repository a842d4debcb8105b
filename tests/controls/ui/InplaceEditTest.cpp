// The in-place editor: opening by keys, typing and composition, storing, and its keys.
#include "GridTestUtil.h"
#include "ZqTest.h"
#include "controls/ui/StringGridEx.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>

#include <functional>

using namespace zq;
using namespace zqtest;

namespace {

// Editable grid with known text in two neighbouring cells of row 1. The tests rely on (1, 1) being
// the current cell at the start, since that is where typed text is expected.
class EditGrid : public TStringGridEx
{
public:
    EditGrid()
    {
        SetOptions(Options() | goEditing);
        // Enough rows for Page Down to move well past row 3 and for row 10 to become the top row.
        SetRowCount(40);
        SetCells(1, 1, QStringLiteral("掘削"));
        SetCells(2, 1, QStringLiteral("床掘り"));
    }
    // With 0 the tests type without meeting a bound; a positive value caps the number of
    // characters.
    int limit = 0;

protected:
    int GetEditLimit() override { return limit; }
};

// Sends an input-method event as the platform's input method would.
void Compose(QWidget *target, const QString &preedit, const QString &commit = {})
{
    // The cursor attribute puts a visible caret after the last preedit character; an empty preedit
    // has no place for one.
    QList<QInputMethodEvent::Attribute> attrs;
    if (!preedit.isEmpty())
        attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1);
    QInputMethodEvent e(preedit, attrs);
    // With both strings empty the event ends a composition without giving any text, which is how a
    // cancel is simulated.
    if (!commit.isEmpty())
        e.setCommitString(commit);
    QApplication::sendEvent(target, &e);
}

} // namespace

TEST(InplaceEdit, TypingOnTheGridReplacesTheTextAndEnterStoresIt)
{
    EditGrid g;
    ShowActive(g);
    g.setFocus();
    QSignalSpy edits(&g, &TCustomDrawGridEx::OnSetEditText);
    // The first character goes to the grid and opens the editor. Type looks up the focus widget
    // for each character, so the rest reach the editor once it has the focus.
    Type(QStringLiteral("12.5"));
    ASSERT_TRUE(g.EditorMode());
    EXPECT_EQ(QApplication::focusWidget(), g.InplaceEditor());
    EXPECT_EQ(g.InplaceEditor()->text(), QStringLiteral("12.5"));
    // Every change reaches the grid at once.
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("12.5"));
    // One report at least for each of the four characters; storing on Enter may add more.
    EXPECT_GE(edits.count(), 4);
    Key(Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_FALSE(g.InplaceEditor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("12.5"));
    // The signal's third argument is the text, so the last report must carry the full value.
    EXPECT_EQ(edits.last().at(2).toString(), QStringLiteral("12.5"));
}

TEST(InplaceEdit, F2OpensWithTheTextDeselectedAndTypingAppends)
{
    EditGrid g;
    ShowActive(g);
    g.setFocus();
    Key(Qt::Key_F2);
    ASSERT_TRUE(g.InplaceEditor()->isVisible());
    EXPECT_FALSE(g.InplaceEditor()->hasSelectedText());
    Type(QStringLiteral("工"));
    Key(Qt::Key_Down); // leaves the cell: the edit is stored and the editor closes
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("掘削工"));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(g.EditorMode());
    // Enter on the grid opens the editor with its text selected; typing replaces it.
    Key(Qt::Key_Up);
    Key(Qt::Key_Return);
    EXPECT_EQ(g.InplaceEditor()->selectedText(), QStringLiteral("掘削工"));
    Type(QStringLiteral("a"));
    Key(Qt::Key_Return);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("a"));
}

TEST(InplaceEdit, KeysInTheEditorThatBelongToTheGrid)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        // 0 marks a target that depends on how much fits in the view: the column must then only
        // exceed 2, or the row exceed 3.
        int col, row;
        bool open;
    };
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 2, 2, false},
        {Qt::Key_PageDown, Qt::NoModifier, 2, 0, false},
        {Qt::Key_Left, Qt::NoModifier, 2, 1, true},
        {Qt::Key_Right, Qt::ControlModifier, 0, 1, false},
        {Qt::Key_Escape, Qt::NoModifier, 2, 1, true}, // Esc neither closes nor undoes
    };
    for (const Case &c : cases) {
        EditGrid g;
        // Leaves Ctrl+Right plenty of columns beyond 2 to reach.
        g.SetColCount(30);
        ShowActive(g);
        g.setFocus();
        g.SetCol(2);
        // F2 selects nothing, so the x is appended. The caret then stands after it, and Left has
        // text to move through instead of leaving the cell.
        Key(Qt::Key_F2);
        Type(QStringLiteral("x"));
        Key(c.key, c.mods);
        if (c.col)
            EXPECT_EQ(g.Col(), c.col) << c.key;
        else
            EXPECT_GT(g.Col(), 2) << c.key;
        if (c.row)
            EXPECT_EQ(g.Row(), c.row) << c.key;
        else
            EXPECT_GT(g.Row(), 3) << c.key;
        EXPECT_EQ(g.InplaceEditor()->isVisible(), c.open) << c.key;
        // Holds for the cases that keep the editor open too, because each change is written to the
        // cell as it is typed.
        EXPECT_EQ(g.Cells(2, 1), QStringLiteral("床掘りx")) << c.key;
    }
}

TEST(InplaceEdit, EditLimitBoundsTheText)
{
    EditGrid g;
    g.limit = 3;
    ShowActive(g);
    g.setFocus();
    // The first three characters fill the limit and d, e and f are refused, so abc is stored.
    Type(QStringLiteral("abcdef"));
    Key(Qt::Key_Return);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("abc"));
}

TEST(InplaceEdit, CompositionOnTheGridOpensTheEditorAndKeepsTheFocusUntilCommitted)
{
    EditGrid g;
    ShowActive(g);
    g.setFocus();
    EXPECT_TRUE(g.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(g.inputMethodQuery(Qt::ImEnabled).toBool());
    // Where the candidate window goes: the current cell.
    const QRect cell = g.CellRect(1, 1).translated(g.viewport()->mapTo(&g, QPoint()));
    EXPECT_EQ(g.inputMethodQuery(Qt::ImCursorRectangle).toRect(), cell);

    Compose(&g, QStringLiteral("どしゃ"));
    ASSERT_NE(g.InplaceEditor(), nullptr);
    EXPECT_TRUE(g.InplaceEditor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &g);      // moving the focus would end the composition
    EXPECT_EQ(g.InplaceEditor()->text(), QString()); // the cell text gave way to the preedit
    EXPECT_TRUE(g.InplaceEditor()->testAttribute(Qt::WA_InputMethodEnabled));
    // Sent to the grid again because it still has the focus. This preedit replaces the one before,
    // and nothing is committed yet.
    Compose(&g, QStringLiteral("土砂"));
    // The commit ends the composition, and only then may the focus pass to the editor.
    Compose(&g, QString(), QStringLiteral("土砂"));
    EXPECT_EQ(g.InplaceEditor()->text(), QStringLiteral("土砂"));
    EXPECT_EQ(QApplication::focusWidget(), g.InplaceEditor());
    // The next composition goes straight to the editor.
    Compose(g.InplaceEditor(), QStringLiteral("うんぱん"));
    // Committed text is added at the caret: 土砂 followed by 運搬 gives 土砂運搬, so the first commit must
    // not be left selected.
    Compose(g.InplaceEditor(), QString(), QStringLiteral("運搬"));
    Key(Qt::Key_Return);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("土砂運搬"));
}

TEST(InplaceEdit, CancelledCompositionKeepsTheCellText)
{
    EditGrid g;
    ShowActive(g);
    g.setFocus();
    Compose(&g, QStringLiteral("か"));
    Compose(&g, QString()); // cancelled
    // The preedit had only taken the place of the cell text, so ending without a commit must bring
    // 掘削 back.
    EXPECT_EQ(g.InplaceEditor()->text(), QStringLiteral("掘削"));
    Key(Qt::Key_Return);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("掘削"));
}

TEST(InplaceEdit, GridWithoutEditingIgnoresCompositions)
{
    TStringGridEx g;
    ShowActive(g);
    g.setFocus();
    EXPECT_FALSE(g.inputMethodQuery(Qt::ImEnabled).toBool());
    Compose(&g, QStringLiteral("か"), QStringLiteral("か"));
    // Null, not merely hidden: without goEditing neither a composition nor a typed key may create
    // the editor.
    EXPECT_EQ(g.InplaceEditor(), nullptr);
    Type(QStringLiteral("x"));
    EXPECT_EQ(g.InplaceEditor(), nullptr);
    EXPECT_TRUE(g.Cells(1, 1).isEmpty());
}

TEST(InplaceEdit, EditorFollowsScrollingAndWritingTheCellFromCode)
{
    EditGrid g;
    ShowActive(g);
    g.setFocus();
    Key(Qt::Key_F2);
    // Scrolling hides the editor without ending the edit, so it must reappear over its cell when
    // row 1 is back in view.
    g.SetTopRow(10); // the edited cell leaves the view
    EXPECT_FALSE(g.InplaceEditor()->isVisible());
    g.SetTopRow(1);
    EXPECT_TRUE(g.InplaceEditor()->isVisible());
    EXPECT_EQ(g.InplaceEditor()->geometry(), g.CellRect(1, 1));
    g.SetCells(1, 1, QStringLiteral("埋戻し"));
    // An open editor has to take over text set from code, or it would go on showing the old value.
    EXPECT_EQ(g.InplaceEditor()->text(), QStringLiteral("埋戻し"));
}

TEST(InplaceEdit, LeavingTheGridClosesTheEditorAndStoresTheText)
{
    QWidget form;
    EditGrid *g = new EditGrid;
    g->setParent(&form);
    g->setGeometry(0, 0, 400, 250);
    QLineEdit *other = new QLineEdit(&form);
    other->setGeometry(0, 260, 100, 24);
    ShowActive(form, {420, 300});
    g->setFocus();
    QSignalSpy exits(g, &TCustomGridEx::OnExit);
    Type(QStringLiteral("盛土"));
    other->setFocus();
    // Typing has already moved the focus from the grid to its editor. A count of 1 shows that this
    // inner move is not reported as an exit, only the move to the other field.
    EXPECT_EQ(exits.count(), 1);
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("盛土"));
}

// The grid's owner asks about the text it was handed (a modal question takes the focus): the
// exit that focus change makes must not hand the same text over again, by Enter or by moving on.
TEST(InplaceEdit, AQuestionAboutTheStoredTextDoesNotHandItOverTwice)
{
    class AskingGrid : public EditGrid
    {
    public:
        QWidget *question = nullptr;
        QStringList handed;

    protected:
        void SetEditText(int col, int row, const QString &value) override
        {
            EditGrid::SetEditText(col, row, value);
            // Changes made while typing arrive with the editor mode still on and are passed over,
            // so only texts handed over at closing are recorded.
            if (EditorMode())
                return;
            handed << value;
            // Takes the focus from inside the hand-over, as a modal question would. Only the first
            // one asks, so a repeated hand-over is just recorded and shows up in the list.
            if (handed.size() == 1)
                question->setFocus();
        }
    };
    const std::vector<std::function<void(AskingGrid &)>> leaves = {
        [](AskingGrid &) { Key(Qt::Key_Return); },
        [](AskingGrid &) { Key(Qt::Key_Down); },
    };
    for (size_t i = 0; i < leaves.size(); ++i) {
        SCOPED_TRACE(i);
        QWidget form;
        auto *g = new AskingGrid;
        g->setParent(&form);
        g->setGeometry(0, 0, 400, 250);
        g->question = new QLineEdit(&form);
        g->question->setGeometry(0, 260, 100, 24);
        ShowActive(form, {420, 300});
        g->setFocus();
        Type(QStringLiteral("1300"));
        leaves[i](*g);
        // A second entry would mean that the focus change made during the hand-over stored the
        // text again.
        EXPECT_EQ(g->handed, QStringList{QStringLiteral("1300")});
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("1300"));
        EXPECT_FALSE(g->InplaceEditor()->isVisible());
    }
}
