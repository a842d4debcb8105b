// The base sheet form through a minimal editor: set-up, layout loading, the modified state, the
// close query and storing of the layout difference; the pre-save check and the head area.
#include "sheetgrid/ui/FrmDesign.h"
#include "../../controls/ui/GridTestUtil.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/PropGrid.h"
#include "controls/ui/VstView.h"
#include "foundation/CommandGuard.h"
#include "sheetgrid/CellProperty.h"
#include "sheetgrid/PageProperty.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// The smallest editor: a single-form sheet of four columns under a header row, its layout
// difference kept in Xml (standing for the sheet's stored document).
class TFrmTestSheet : public TFrmDesign
{
public:
    // The document is not owned and must outlive the editor. Two editors may be given the same
    // one, as when a saved layout is loaded again.
    explicit TFrmTestSheet(QWidget *owner, TXMLTag *xml)
        : TFrmDesign(owner)
        , Xml(xml)
    {
    }
    // The captions are entered before the base layout is stored, so they belong to the base and
    // not to the difference. The stored layout is read after that, on top of the base, so a later
    // save still has the plain sheet to compare with.
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override
    {
        TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
        DesignBook->Clear();
        DesignBook->NewSheet(QStringLiteral("数量計算書"), 1, 4, 6, 0, 1, 0, 0);
        TSheet *work = WorkGrid()->Sheet();
        const char *captions[] = {"名称", "規格", "数量", "単位"};
        for (int c = 1; c <= 4; ++c)
            work->SetEntryText(c, 1, QString::fromUtf8(captions[c - 1]), true);
        StoreBaseLayout();
        ReadLayout(*Xml);
        DesignBook->UpdateGrids(7);
        LoadData();
        SetTitle();
    }
    // Counts calls, not successes: the counter rises before the base class copies the header to
    // the caller's record, and that step can fail.
    void SaveData() override
    {
        WriteLayoutDiff(*Xml);
        ++Saves;
        TFrmDesign::SaveData();
    }
    TXMLTag *Xml;
    int Saves = 0;
};

// Declare it before the editor: locals are destroyed in reverse order, so the main window, the
// document and the message script outlive the editor that uses them.
struct EditorRun
{
    QMainWindow main;
    TXMLTag xml;
    TLsObj header;
    MessageScript messages;

    EditorRun()
    {
        // Gives the document a root before an editor reads its layout from it or writes one into
        // it.
        xml.ForceRoot();
        header.LsTyp = 0x401000;
        header.LsNam = QStringLiteral("元の名前");
        main.resize(800, 600);
        main.show();
    }
    // Runs the editor modally over the main window; Steps run once it shows.
    int Run(TFrmTestSheet &editor, const std::function<void()> &steps)
    {
        QTimer::singleShot(0, &editor, [&editor, steps] {
            ASSERT_TRUE(WaitUntil([&] { return editor.isVisible(); }));
            steps();
        });
        return editor.ShowModalOver(&main);
    }
    // Runs the editor as the active window, where the keys go.
    int RunActive(TFrmTestSheet &editor, const std::function<void()> &steps)
    {
        return Run(editor, [&editor, steps] {
            editor.activateWindow();
            ASSERT_TRUE(WaitUntil([&] { return editor.isActiveWindow(); }));
            steps();
        });
    }
    // The one question asked was whether to save.
    void ExpectAskedToSave()
    {
        // A fatal check, because the next line indexes the first message.
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text,
                  QStringLiteral("データは更新されています。保存しますか？"));
    }
};

// Sends even the Return to the grid itself, which passes the keys on to the cell's editor; the
// text is stored when this returns.
void TypeIntoCell(TDesignGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    grid->GotoCell(col, row);
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
}

TEST(FrmDesign, EditorAsksToSaveOnCloseAndStoresItsLayoutDifference)
{
    EditorRun run;
    TFrmTestSheet editor(&run.main, &run.xml);
    editor.Setup(nullptr, nullptr, &run.header, nullptr, nullptr, nullptr, nullptr);
    // Set-up enters captions and loads a layout, and neither may count as a change by the user.
    EXPECT_FALSE(editor.IsModified());
    run.Run(editor, [&] {
        EXPECT_FALSE(editor.FFirstShow);
        EXPECT_FALSE(editor.IsModified());
        // Closing an unmodified editor asks nothing... but a typed cell makes it modified.
        TypeIntoCell(editor.WorkGrid(), 1, 2, QStringLiteral("12"));
        EXPECT_TRUE(editor.IsModified());
        // A width differing from the base layout, so that the save has a difference to write; the
        // second editor below looks for it.
        editor.WorkGrid()->GetColMethod(3)->SetListSize(0, 20);
        // FLsData is the editor's own copy of the header. The caller's record keeps its old name
        // until a save succeeds.
        editor.FLsData.LsNam = QStringLiteral("新しい名前");
        // No answer scripted: the question's default button (Cancel) keeps the editor open.
        editor.close();
        ASSERT_EQ(run.messages->shown.size(), 1u);
        EXPECT_EQ(run.messages->shown[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(run.messages->shown[0].text,
                  QStringLiteral("データは更新されています。保存しますか？"));
        EXPECT_EQ(run.messages->shown[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.Saves, 0);
        // The refused close has used up no answer, so this Yes goes to the second question.
        run.messages->answers = {MsgAnswer::Yes};
        editor.close();
    });
    EXPECT_FALSE(editor.isVisible());
    // One save in all: the first, cancelled close stored nothing.
    EXPECT_EQ(editor.Saves, 1);
    EXPECT_TRUE(editor.FSaved);
    EXPECT_EQ(run.header.LsNam, QStringLiteral("新しい名前"));
    TXMLNode *cols = run.xml.FindNode(run.xml.FindRoot(), {QStringLiteral("%colsattr")});
    ASSERT_NE(cols, nullptr);

    // A second editor on the same document loads the stored layout.
    TFrmTestSheet again(&run.main, &run.xml);
    again.Setup(nullptr, nullptr, &run.header, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(double(again.WorkGrid()->GetColMethod(3)->GetListSize(0)), 20.0, 0.01);
    // Column 2 was left alone and keeps its width, so the 20 read back for column 3 comes from the
    // stored difference.
    EXPECT_NEAR(double(again.WorkGrid()->GetColMethod(2)->GetListSize(0)), 8.38, 0.01);
    run.messages->shown.clear();
    run.Run(again, [&] { again.close(); });
    EXPECT_TRUE(run.messages->shown.empty()); // not modified: nothing asked
    EXPECT_FALSE(again.FSaved);
}

TEST(FrmDesign, AnsweringNoStoresNothing)
{
    EditorRun run;
    TFrmTestSheet editor(&run.main, &run.xml);
    editor.Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Set up without a record, the form works on a blank header of its own.
    EXPECT_EQ(editor.FLsData.LsNo, 0); // a zeroed header without a caller's record
    run.messages->answers = {MsgAnswer::No};
    run.Run(editor, [&] {
        editor.SetModified(true);
        editor.close();
    });
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.Saves, 0);
    EXPECT_FALSE(editor.FSaved);
    // The difference is written in SaveData, so with the answer No the document does not even get
    // the node.
    EXPECT_EQ(run.xml.FindNode(run.xml.FindRoot(), {QStringLiteral("%colsattr")}), nullptr);
}

TEST(FrmDesign, SavingIntoARecordThatIsGoneKeepsTheEditorOpenAndModified)
{
    EditorRun run;
    TVstView tree;
    auto node = NewTrObj(1);
    node->LsList = std::make_unique<TLsObjOwnList>();
    // The list owns the record; the plain pointer stays usable as long as the node keeps its list.
    TLsObj *listed = node->LsList->GetItem(node->LsList->Add(std::make_unique<TLsObj>()));
    TVstNode *treeNode = tree.AddChild(nullptr, QStringLiteral("工事"), TVstData(node.get()));
    TLsObj gone; // a record the node does not hold (deleted meanwhile)
    TFrmTestSheet editor(&run.main, &run.xml);
    editor.Setup(&tree, treeNode, &gone, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(editor.GetNodeData(), node.get());
    // Used in order: Yes to saving, Ok to the error that the record is missing, and No when the
    // editor is closed a second time.
    run.messages->answers = {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::No};
    run.Run(editor, [&] {
        editor.SetModified(true);
        editor.close();
        // A failed save has to cancel the close and keep the modified mark, or the user's changes
        // would be lost without a further question.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(editor.IsModified());
        EXPECT_FALSE(editor.FSaved);
        ASSERT_EQ(run.messages->shown.size(), 2u);
        EXPECT_EQ(run.messages->shown[1].kind, MsgKind::Error);
        editor.close();
    });
    EXPECT_FALSE(editor.isVisible());

    // The record the node holds takes the editor's copy.
    TFrmTestSheet second(&run.main, &run.xml);
    second.Setup(&tree, treeNode, listed, nullptr, nullptr, nullptr, nullptr);
    second.FLsData.LsNam = QStringLiteral("保存");
    // Called directly, without showing the form: the base class finds the record in the node's
    // list and copies the header into it.
    second.SaveData();
    EXPECT_EQ(listed->LsNam, QStringLiteral("保存"));
}

// Both warnings are asked even when the first is declined. With No and then Yes the check fails,
// yet the second confirmation is kept, so each flag reflects its own answer and the result needs a
// Yes to every warning raised.
TEST(FrmDesign, PreSaveCheckAsksEveryWarningAndPassesOnlyOnYes)
{
    struct Case
    {
        bool split, caseWarn;
        std::vector<MsgAnswer> answers;
        // The number of questions expected; it can exceed the scripted answers, in which case the
        // box's default button counts.
        size_t asked;
        bool passes, splitConfirmed, caseConfirmed;
    };
    const Case cases[] = {
        {false, false, {}, 0, true, false, false},
        {true, false, {MsgAnswer::Yes}, 1, true, true, false},
        {true, false, {MsgAnswer::No}, 1, false, false, false},
        {true, true, {MsgAnswer::No, MsgAnswer::Yes}, 2, false, false, true},
        {true, true, {MsgAnswer::Yes, MsgAnswer::Yes}, 2, true, true, true},
        {false, true, {}, 1, false, false, false}, // the default button is No
    };
    // Every case gets a new editor and script, so neither a confirmation nor an unused answer
    // carries over. The form is not set up, since the check works from the flags alone.
    for (const Case &c : cases) {
        TXMLTag xml;
        TFrmTestSheet editor(nullptr, &xml);
        MessageScript messages;
        messages->answers = c.answers;
        editor.FSplitWarning = c.split;
        editor.FCaseWarning = c.caseWarn;
        EXPECT_EQ(editor.CheckBeforeSave(), c.passes);
        EXPECT_EQ(messages->shown.size(), c.asked);
        EXPECT_EQ(editor.FSplitConfirmed, c.splitConfirmed);
        EXPECT_EQ(editor.FCaseConfirmed, c.caseConfirmed);
        for (const auto &shown : messages->shown) {
            EXPECT_EQ(shown.caption, QStringLiteral("確認"));
            EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
        }
    }
}

TEST(FrmDesign, ClosingWhileTheLinkListIsOpenIsRefusedEvenAfterSaving)
{
    EditorRun run;
    TFrmTestSheet editor(&run.main, &run.xml);
    editor.Setup(nullptr, nullptr, &run.header, nullptr, nullptr, nullptr, nullptr);
    // A plain widget is enough: the form is shown here to react to whether the window it was given
    // is visible.
    QWidget linkList;
    editor.SetLinkListDialog(&linkList);
    // One answer for the whole run. The save succeeds although the close is refused, which clears
    // the modified mark, so the final close asks nothing. Had it asked, the default button would
    // have kept the editor open.
    run.messages->answers = {MsgAnswer::Yes};
    run.Run(editor, [&] {
        linkList.show();
        editor.SetModified(true);
        editor.close();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.Saves, 1);
        // Changing the sheet tab is refused on the same condition as closing, and allowed again
        // once the list is hidden.
        EXPECT_FALSE(editor.DesignBookTabChange());
        linkList.hide();
        EXPECT_TRUE(editor.DesignBookTabChange());
        editor.close();
    });
    EXPECT_FALSE(editor.isVisible());
}

TEST(FrmDesign, SecondShowKeepsTheModifiedStateAndPropertyItemsStartInOrder)
{
    TXMLTag xml;
    xml.ForceRoot();
    MessageScript messages;
    TFrmTestSheet editor(nullptr, &xml);
    editor.Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Each slot starts out holding its own index, so the order of the properties is the order of
    // the item numbers.
    for (int i = 0; i < TFrmDesign::kPropItems; ++i)
        EXPECT_EQ(editor.GetPageItem(i), i);
    EXPECT_EQ(editor.FPageItems[16].Caption, QStringLiteral("設計名"));
    EXPECT_EQ(editor.FCellItems[28].Category, QStringLiteral("特殊処理"));
    editor.show();
    ASSERT_TRUE(WaitUntil([&] { return editor.isVisible(); }));
    // Set after the first show, which carries out the form's one-time work; showing it again must
    // not reset the mark.
    editor.SetModified(true);
    editor.hide();
    editor.show();
    EXPECT_TRUE(editor.IsModified());
    messages->answers = {MsgAnswer::No};
    editor.close();
}

// An editor set up without a caller's record, its layout difference kept in Xml.
struct EditorWithoutCaller
{
    TXMLTag xml;
    MessageScript messages;
    TFrmTestSheet editor{nullptr, &xml};
    EditorWithoutCaller()
    {
        xml.ForceRoot();
        editor.Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // The mark is cleared before closing, so no save question comes up even when a test stops
    // halfway on a failed check.
    ~EditorWithoutCaller()
    {
        editor.SetModified(false);
        editor.close();
    }
};

// Reads the sheet, not the cell's editor: text still being typed does not show up here until it is
// stored.
QString CellValue(TFrmDesign &editor, int col, int row)
{
    return editor.WorkGrid()->Sheet()->GetCell(col, row, 2)->ValueText(0);
}

// Types into a cell and leaves the text in the cell's editor, not entered.
void TypeWithoutEnter(TDesignGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    grid->GotoCell(col, row);
    Type(text);
    // Confirms that the text is still in an open editor; otherwise the caller would be testing
    // text already stored.
    ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
}

TEST(FrmDesign, TextStillBeingTypedIsStoredByEverySaveAndAskedAboutOnClose)
{
    EditorRun run;
    TFrmTestSheet editor(&run.main, &run.xml);
    editor.Setup(nullptr, nullptr, &run.header, nullptr, nullptr, nullptr, nullptr);
    run.RunActive(editor, [&] {
        TDesignGrid *grid = editor.WorkGrid();
        // Typing makes the sheet modified, so that Ctrl+S saves it with the text.
        TypeWithoutEnter(grid, 1, 2, QStringLiteral("34"));
        EXPECT_TRUE(editor.IsModified());
        // The key arrives while the cell's editor has the focus. The command must first enter the
        // text into the sheet and then save, or the 34 would be missing from the saved data.
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(editor.Saves, 1);
        EXPECT_EQ(CellValue(editor, 1, 2), QStringLiteral("34"));
        EXPECT_FALSE(editor.IsModified());
        CommandGuard().Clear(); // the program went idle
        // The Save button likewise.
        TypeWithoutEnter(grid, 2, 2, QStringLiteral("56"));
        // Tool buttons do not take the focus on a click by Qt's default, so losing the focus
        // cannot be relied on to enter the text; the command has to do it.
        QTest::mouseClick(editor.ToolBarMenu->widgetForAction(editor.TBSave), Qt::LeftButton);
        EXPECT_EQ(editor.Saves, 2);
        EXPECT_EQ(CellValue(editor, 2, 2), QStringLiteral("56"));
        CommandGuard().Clear();
        // Closing asks; Yes stores the text.
        TypeWithoutEnter(grid, 3, 2, QStringLiteral("12"));
        run.messages->answers = {MsgAnswer::Yes};
        editor.close();
    });
    run.ExpectAskedToSave();
    EXPECT_EQ(editor.Saves, 3);
    EXPECT_EQ(CellValue(editor, 3, 2), QStringLiteral("12"));
}

// Moves a property grid's cursor onto item Index and types Text into its editor, not entered.
void TypeIntoProperty(TPropGrid *grid, int index, const QString &text)
{
    bool found = false;
    // The order of the conditions matters: heading rows are skipped, the row is then selected, and
    // only after that does CurrentIndex refer to it. The loop stops at the match, leaving the
    // cursor on the wanted item.
    for (int r = 0; r < grid->GridRowCount() && !found; ++r)
        found = !grid->IsHeaderRow(r) && grid->SelectRow(r) && grid->CurrentIndex() == index;
    ASSERT_TRUE(found);
    grid->Editor()->setFocus();
    grid->Editor()->selectAll();
    Type(text);
    // The focus still being in the editor shows that the value has been typed but not entered.
    ASSERT_TRUE(grid->Editor()->hasFocus());
}

TEST(FrmDesign, PropertyValueStillBeingTypedIsStoredBySaveAndAskedAboutOnClose)
{
    EditorRun run;
    TFrmTestSheet editor(&run.main, &run.xml);
    editor.Setup(nullptr, nullptr, &run.header, nullptr, nullptr, nullptr, nullptr);
    run.RunActive(editor, [&] {
        // Form and grid each have a design mode of their own, and both are switched on before the
        // property pages are shown.
        editor.SetDesignMode(true);
        editor.WorkGrid()->SetDesignMode(true);
        editor.ShowPageProperty();
        // Opened before typing, because TypeIntoProperty finds an item only if it has a row in the
        // grid.
        editor.PageProperty->ExpandSection(-1);
        TSheet *work = editor.WorkGrid()->Sheet();
        // Ctrl+S in the page grid's editor saves the column count typed there.
        editor.PageControl->setCurrentIndex(0);
        TypeIntoProperty(editor.PageProperty, TPageProperty::piCols, QStringLiteral("6"));
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(editor.Saves, 1);
        // The sheet started with 4 columns; the typed 6 has taken effect in the sheet and not just
        // in the property grid.
        EXPECT_EQ(work->GetColCount(), 6);
        EXPECT_FALSE(editor.IsModified());
        CommandGuard().Clear();
        // A cell's wrap width typed and left in its editor: closing asks, and Yes stores it.
        editor.WorkGrid()->GotoCell(2, 3);
        editor.ShowCellProperty(editor.WorkGrid(), 2, 3);
        editor.CellProperty->ExpandSection(-1);
        editor.PageControl->setCurrentIndex(1);
        TypeIntoProperty(editor.CellProperty, TCellProperty::ciWrapWidth, QStringLiteral("12"));
        run.messages->answers = {MsgAnswer::Yes};
        editor.close();
    });
    run.ExpectAskedToSave();
    EXPECT_EQ(editor.Saves, 2);
    EXPECT_EQ(editor.WorkGrid()->Sheet()->GetCell(2, 3, 2)->WrapWidth, 12);
}

// Two ways an edit can end: given up with Escape, which stores nothing, and entered by clicking
// elsewhere.
TEST(FrmDesign, EscapeInTheEditorLeavesTheSheetAsItWas)
{
    EditorWithoutCaller f;
    TFrmTestSheet &editor = f.editor;
    ShowActive(editor, {900, 600});
    TDesignGrid *grid = editor.WorkGrid();
    TypeWithoutEnter(grid, 1, 3, QStringLiteral("9"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(CellValue(editor, 1, 3), QString());
    // Text entered afterwards without a key (an input method, then a click elsewhere) still
    // marks the sheet modified.
    editor.SetModified(false);
    grid->GotoCell(2, 3);
    // Sent straight to the grid without a key press. The mark set by typing may therefore be
    // missing, and storing the text on the click has to set it.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("計算"));
    QApplication::sendEvent(grid, &commit);
    ClickCell(*grid, 3, 4);
    EXPECT_EQ(CellValue(editor, 2, 3), QStringLiteral("計算"));
    EXPECT_TRUE(editor.IsModified());
}

// Typing marks the sheet modified at once; Escape, which takes the typed text back, takes that
// back too, to the state the sheet had before the typing.
TEST(FrmDesign, EscapeInTheEditorLeavesTheModifiedStateAsItWas)
{
    // Both starting states are needed: a form that simply cleared the mark on Escape would pass
    // from the saved state and fail from the modified one.
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified before" : "saved before");
        EditorWithoutCaller f;
        TFrmTestSheet &editor = f.editor;
        ShowActive(editor, {900, 600});
        editor.SetModified(modified);
        // Two edits in turn, so the state to return to must be taken afresh for the second and
        // survive the first Escape.
        for (int row : {3, 4}) {
            TypeWithoutEnter(editor.WorkGrid(), 1, row, QStringLiteral("9"));
            EXPECT_TRUE(editor.IsModified());
            Key(Qt::Key_Escape);
            EXPECT_EQ(CellValue(editor, 1, row), QString());
            EXPECT_EQ(editor.IsModified(), modified) << row;
        }
        // A text entered stays a change, also after a later edit is given up.
        TypeWithoutEnter(editor.WorkGrid(), 1, 3, QStringLiteral("7"));
        Key(Qt::Key_Return);
        TypeWithoutEnter(editor.WorkGrid(), 1, 5, QStringLiteral("8"));
        Key(Qt::Key_Escape);
        EXPECT_EQ(CellValue(editor, 1, 3), QStringLiteral("7"));
        EXPECT_TRUE(editor.IsModified());
    }
}

TEST(FrmDesign, CellBarShowsAndWritesTheTopLeftCellOfAMergedArea)
{
    EditorWithoutCaller f;
    TFrmTestSheet &editor = f.editor;
    TSheet *work = editor.WorkGrid()->Sheet();
    // Blanked before merging, so the second area has an empty cell at its right. Showing the
    // clicked cell instead of the top-left one would give an empty bar there.
    work->SetEntryText(4, 1, QString(), true);
    // The last two arguments are what is added to the starting cell: no further row and one
    // further column, so columns 1 and 2 of the heading are joined.
    work->MergeCells(1, 1, 0, 1); // 名称 over 規格
    work->MergeCells(3, 1, 0, 1); // 数量 over an empty cell
    ShowActive(editor, {900, 600});
    editor.SetDesignMode(true);
    editor.DesignBook->UpdateGrids(7);
    TDesignGrid *grid = editor.WorkGrid();
    ASSERT_TRUE(editor.PnlCBar->isVisible());
    struct Case
    {
        int col;     // the right part of the area
        int topLeft; // its top-left cell
        const char *shown;
    };
    const Case cases[] = {{2, 1, "名称"}, {4, 3, "数量"}};
    // Enters the bar and leaves it without typing. Leaving writes the bar's text back, so it has
    // to be the top-left cell's text going to that same cell, and the sheet must stay unmodified.
    for (const Case &c : cases) {
        ClickCell(*grid, c.col, 1);
        EXPECT_EQ(editor.EdtCaption->text(), QString::fromUtf8(c.shown));
        QTest::mouseClick(editor.EdtCaption, Qt::LeftButton);
        ASSERT_TRUE(editor.EdtCaption->hasFocus());
        ClickCell(*grid, 2, 3);
        EXPECT_EQ(CellValue(editor, c.topLeft, 1), QString::fromUtf8(c.shown));
    }
    // The covered cell keeps a text of its own under the merge; writing to the clicked cell would
    // have replaced it with 名称.
    EXPECT_EQ(CellValue(editor, 2, 1), QStringLiteral("規格"));
    EXPECT_FALSE(editor.IsModified());
    // A text typed into the bar goes to the top-left cell.
    ClickCell(*grid, 2, 1);
    QTest::mouseClick(editor.EdtCaption, Qt::LeftButton);
    editor.EdtCaption->selectAll();
    Type(QStringLiteral("品名"));
    // Clicking another cell takes the focus from the bar, and that stores the text; no Return is
    // needed.
    ClickCell(*grid, 2, 3);
    EXPECT_EQ(CellValue(editor, 1, 1), QStringLiteral("品名"));
    EXPECT_EQ(CellValue(editor, 2, 1), QStringLiteral("規格"));
    EXPECT_TRUE(editor.IsModified());
}

TEST(FrmDesign, HeadMakesRoomForTheRowsBelowTheUnitRow)
{
    EditorWithoutCaller f;
    TFrmTestSheet &editor = f.editor;
    ShowActive(editor, {1000, 640});
    // The widgets are looked up by object name, so renaming one in the form breaks this lookup
    // even if the code still compiles.
    for (const char *name :
         {"PnlHeadCyos", "EdtCyosSury", "EdtCyosTaniSury", "CmbCyosTani", "LblCyosTani",
          "LblCyosTaniTani", "PnlSktn", "EdtSktn", "PnlHeadSury", "EdtSury"})
        EXPECT_NE(editor.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    // The grid keeps a pointer to this local, while the editor lives on in the fixture object. It
    // is therefore detached at the end, before the head goes out of scope.
    TSheetHead head;
    editor.WorkGrid()->SetSheetHead(&head);
    editor.ArrangeHead();
    EXPECT_FALSE(editor.PnlHead->isVisible()); // nothing shown
    // A descendant shows the station row alone: the head holds it.
    editor.PnlSktn->show();
    editor.ArrangeHead();
    ASSERT_TRUE(editor.PnlHead->isVisible());
    const int row = editor.PnlSktn->height();
    // The row's height plus 4 for the panel's edges; the same 4 is added once, not per row, when
    // there are four rows.
    EXPECT_EQ(editor.PnlHead->height(), row + 4);
    // The unit and all three rows below it.
    head.Items[hiTani] = 1;
    editor.PnlHeadCyos->show();
    editor.PnlHeadSury->show();
    editor.ArrangeHead();
    // One row for the unit and one for each of the three panels below it, plus the same 4.
    EXPECT_EQ(editor.PnlHead->height(), 4 * row + 4);
    // Lets the pending layout requests run, so that the positions read below are the final ones.
    QApplication::processEvents();
    for (QWidget *w : {editor.PnlHeadCyos, editor.PnlSktn, editor.PnlHeadSury}) {
        EXPECT_TRUE(w->isVisible());
        // The right-hand panel must be wide enough for the row's smallest usable width, and the
        // row must end inside the panel, or its fields would be cut off.
        EXPECT_GE(editor.PnlHeadRight->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->geometry().bottom(), 0);
        EXPECT_LE(w->geometry().bottom(), editor.PnlHeadRight->height());
    }
    EXPECT_LT(editor.PnlHeadCyos->y(), editor.PnlSktn->y());
    EXPECT_LT(editor.PnlSktn->y(), editor.PnlHeadSury->y());
    editor.WorkGrid()->SetSheetHead(nullptr);
}

TEST(DesignHead, HeadRowsHeightAndUnitRow)
{
    // A text row is 22 high and a unit row of its own 24. With 工事 and 名称 shown the unit shares the
    // 名称 row, giving 2 × 22 = 44; alone it takes 24. A class row beside the unit adds no height,
    // as it stands in the right column.
    const THeadHeights h{22, 24};
    struct Case
    {
        const char *name;
        std::vector<std::pair<THeadItem, uint8_t>> items;
        bool design;
        bool taniTani;
        int height;
        int width;
        bool combo;
        // The item whose row the unit shares, or 0 when it has a row to itself or is not shown.
        THeadItem level;
    };
    const Case cases[] = {
        {"nothing shown", {}, false, false, 0, 264, false, THeadItem(0)},
        {"only the unit", {{hiTani, 1}}, false, true, 24, 234, false, THeadItem(0)},
        {"unit without 当り", {{hiTani, 3}}, false, false, 24, 214, false, THeadItem(0)},
        {"names and unit level with 名称",
         {{hiKoji, 1}, {hiMsyo, 1}, {hiTani, 1}},
         false,
         true,
         44,
         234,
         false,
         hiMsyo},
        {"unit by 種別",
         {{hiSyub, 1}, {hiTani, 1}, {hiTaniMode, 2}},
         false,
         true,
         22,
         234,
         false,
         hiSyub},
        {"fixed unit in design mode is a combo",
         {{hiTani, 1}},
         true,
         true,
         24,
         234,
         true,
         THeadItem(0)},
        {"selection list is always a combo",
         {{hiTani, 1}, {hiTaniMode, 5}},
         false,
         true,
         24,
         234,
         true,
         THeadItem(0)},
        {"printed only is not shown", {{hiKoji, 2}}, false, true, 0, 264, false, THeadItem(0)},
        {"class rows widen the right column",
         {{hiTani, 1}, {hiKubn, 1}},
         false,
         true,
         24,
         264,
         false,
         THeadItem(0)},
        {"class rows alone add one row",
         {{hiKubn, 1}, {hiJigo, 1}},
         false,
         true,
         22,
         264,
         false,
         THeadItem(0)},
    };
    for (const Case &c : cases) {
        TSheetHead head;
        // Items a case does not name keep the head's initial state, which is not shown.
        for (const auto &[item, value] : c.items)
            head.Items[item] = value;
        const THeadLayout layout = ArrangeHeadLayout(&head, c.design, c.taniTani, h);
        EXPECT_EQ(layout.Height, c.height) << c.name;
        EXPECT_EQ(layout.Visible, c.height > 0) << c.name;
        EXPECT_EQ(layout.RightWidth, c.width) << c.name;
        EXPECT_EQ(layout.TaniCombo, c.combo) << c.name;
        EXPECT_EQ(layout.TaniLevel, c.level) << c.name;
    }
    // A sheet without a head is allowed and gives a hidden panel.
    EXPECT_FALSE(ArrangeHeadLayout(nullptr, false, true, h).Visible);
}

// Columns 1, 2 and 4 hold stations: the first is fixed and passed over, and 4 wins over 2 as the
// last one.
TEST(DesignHead, LastStationAndDistanceColumnsWin)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("s")));
    sheet->SetColCount(6);
    sheet->SetFixedCols(1);
    const uint8_t types[] = {CellCode::DtStation, CellCode::DtStation,  CellCode::DtText,
                             CellCode::DtStation, CellCode::DtDistance, CellCode::DtNumber};
    for (int c = 1; c <= 6; ++c)
        sheet->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
    // Neither a column number nor the 0 for none, so the checks show that the call sets both.
    int station = -1, distance = -1;
    FindStationColumns(sheet, station, distance);
    EXPECT_EQ(station, 4);
    EXPECT_EQ(distance, 5);
    // Cutting the sheet to three columns drops 4 and 5. The station falls back to column 2, and
    // the distance must be reset to 0 instead of keeping the 5 from before.
    sheet->SetColCount(3);
    FindStationColumns(sheet, station, distance);
    EXPECT_EQ(station, 2); // column 1 is fixed
    EXPECT_EQ(distance, 0);
    EXPECT_TRUE(TFrmDesign::IsInputKind(2));
    EXPECT_FALSE(TFrmDesign::IsInputKind(3));
    EXPECT_FALSE(TFrmDesign::IsInputKind(255));
}

// A strip of 100 at either edge docks, both limits included. In a width of 900 the left strip runs
// to 100 and gives 0, the right one starts at 900 - 100 = 800 and gives 1, and -1 between them
// means undocked.
TEST(FrmDesign, PropertyWindowDocksByWhereItIsDropped)
{
    EXPECT_EQ(PropertyDockSide(0, 900), 0);
    EXPECT_EQ(PropertyDockSide(100, 900), 0);
    EXPECT_EQ(PropertyDockSide(101, 900), -1);
    EXPECT_EQ(PropertyDockSide(799, 900), -1);
    EXPECT_EQ(PropertyDockSide(800, 900), 1);
}

} // namespace

namespace {

TEST(FrmDesign, CopyTreeTakesPickedUpNodesAndOnlyTheNodesOwnBranchBelowItsLevel)
{
    // 工事 > (A 工種 > a1 種別, a2 種別), (B 工種 > b1 種別); every node picked up but a2.
    std::vector<std::unique_ptr<TTrObj>> records;
    TVstTree tree;
    int number = 0;
    // The vector owns the records and the tree nodes hold plain pointers to them. Growing the
    // vector moves the owning pointers but not the records, so the earlier nodes stay valid.
    auto add = [&](TVstNode *parent, const char *name, bool picked) {
        records.push_back(NewTrObj(parent ? parent->GetLevel() + 1 : 0));
        records.back()->TrNo = ++number;
        records.back()->TrISlt = picked ? 1 : 0;
        return tree.AddChild(parent, QString::fromUtf8(name), TVstData(records.back().get()));
    };
    TVstNode *root = add(nullptr, "工事", true);
    TVstNode *a = add(root, "A", true);
    TVstNode *a1 = add(a, "a1", true);
    TVstNode *a2 = add(a, "a2", false);
    TVstNode *b = add(root, "B", true);
    add(b, "b1", true);
    // B is left collapsed on purpose, so that the copy can be seen to take over the state of each
    // node.
    tree.SetExpanded(root, true);
    tree.SetExpanded(a, true);

    // Writes one hyphen per level and a plus for an expanded node, so a single list shows order,
    // depth and state: --a1 is a collapsed node at level 2.
    auto captions = [](TVstTree &t) {
        QStringList out;
        t.IterateSubtree(nullptr, false, [&](TVstNode &n, bool &) {
            out << QString(n.GetLevel(), QLatin1Char('-')) + n.Text() +
                       (n.Expanded() ? QStringLiteral("+") : QString());
        });
        return out;
    };
    TVstTree target;
    // An old node that must be gone afterwards: the copy replaces the target's content and does
    // not add to it.
    target.AddChild(nullptr, QStringLiteral("古い"), TVstData());
    // Without a starting node the whole tree is taken except what is not picked up, here a2.
    TFrmDesign::CopyTreeTo(&tree, &target, nullptr);
    EXPECT_EQ(captions(target),
              (QStringList{QStringLiteral("工事+"), QStringLiteral("-A+"), QStringLiteral("--a1"),
                           QStringLiteral("-B"), QStringLiteral("--b1")}));
    // From a2 (not picked up itself): its branch only, at its level and below.
    TFrmDesign::CopyTreeTo(&tree, &target, a2);
    EXPECT_EQ(captions(target), (QStringList{QStringLiteral("工事+"), QStringLiteral("-A+"),
                                             QStringLiteral("--a2"), QStringLiteral("-B")}));
    // From a1: B's children lie deeper than... B is above a1's level and stays; b1 does not.
    TFrmDesign::CopyTreeTo(&tree, &target, a1);
    EXPECT_EQ(captions(target), (QStringList{QStringLiteral("工事+"), QStringLiteral("-A+"),
                                             QStringLiteral("--a1"), QStringLiteral("-B")}));
}

} // namespace
