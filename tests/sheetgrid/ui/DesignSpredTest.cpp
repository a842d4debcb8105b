// The workbook panel: sheets made in pairs, the foot grid following the work grid, scrolling,
// tabs, and the book-level commands.
#include "../../controls/ui/GridTestUtil.h"
#include "../../controls/ui/GuiEvents.h"
#include "ZqTest.h"

#include "foundation/SheetKinds.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/SheetTabSet.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace zq;

namespace {

// Reads the literal as UTF-8, so the Japanese texts compare equal to the sheet's strings whatever
// the system's own encoding is.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A shown, focused panel with one sheet pair, for the tests that scroll, edit or run commands.
// work and foot are fetched once in SetUp, so they keep naming this first pair even after a test
// adds another sheet and the grids switch to it.
class SpredFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.Clear();
        // 16 columns that do not all fit, 12 rows, a subtotal and a total row.
        panel.NewSheet(S("内訳"), 1, 16, 12, 1, 1, 0, 0);
        work = panel.WorkGrid()->Sheet();
        foot = panel.FootGrid()->Sheet();
        // NewSheet was given no subtotal and no total rows, so this one total row is what makes
        // the foot grid show; FootGridShowsOnlyWithFootRows takes it away again.
        work->SetTotalRows(1);
        work->EditorInt2 = skQuantityRecord;
        // Row 0 of the work grid is the column bar. ResizedWorkColumnResizesTheFootColumn takes
        // hold of a column border there, so it has to be visible.
        panel.SetColsNoBarVisible(true);
        // 640 pixels are too few for the 16 columns, so the horizontal bar is there from the
        // start; FootGridFollowsHorizontalScrolling asserts that before it scrolls.
        zqtest::ShowActive(panel, {640, 400});
        // zqtest::Type and zqtest::Key take no widget, so the typing tests depend on the work grid
        // having the focus.
        panel.WorkGrid()->setFocus();
    }
    QString Value(int col, int row) { return work->GetCell(col, row, 2)->ValueText(0); }
    // Sends one wheel event straight to the work grid's viewport. The handler has run when
    // sendEvent returns, so a test can read the new position at once. A delta of 120 is one notch
    // of a common wheel; negative values scroll towards later rows or columns.
    void Wheel(Qt::KeyboardModifiers mods, int delta)
    {
        QWidget *vp = panel.WorkGrid()->viewport();
        const QPointF pos(20, 40);
        QWheelEvent event(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &event);
    }
    TDesignSpred panel;
    TSheet *work = nullptr;
    TSheet *foot = nullptr;
};

} // namespace

// The numbers after the name are form, columns, rows, fixed columns, fixed rows, subtotal rows and
// total rows. What the row number means depends on the form: with form 0 it becomes the page size
// (40) and the sheet starts with one row under its fixed ones, 3 + 1 = 4; with form 1, as for
// sheet B, it is the row count itself (3). The foot gets 1 + 1 = 2 rows, none of them fixed, but
// the same columns and fixed columns as the work sheet.
TEST(DesignSpred, NewSheetMakesAWorkAndFootPair)
{
    TDesignSpred panel;
    panel.Clear();
    panel.NewSheet(S("A"), 0, 10, 40, 2, 3, 1, 1);
    TSheet *work = panel.WorkGrid()->Sheet();
    TSheet *foot = panel.FootGrid()->Sheet();
    ASSERT_NE(work, nullptr);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(work->GetColCount(), 10);
    EXPECT_EQ(work->GetFixedCols(), 2);
    EXPECT_EQ(work->GetFixedRows(), 3);
    EXPECT_EQ(work->GetRowCount(), 4);
    EXPECT_EQ(work->RowsPerPage, 40);
    EXPECT_EQ(work->FootSheet(), foot);
    EXPECT_EQ(foot->GetColCount(), 10);
    EXPECT_EQ(foot->GetSubtotalRows(), 1);
    EXPECT_EQ(foot->GetRowCount(), 2);
    EXPECT_EQ(foot->GetFixedCols(), 2);
    EXPECT_EQ(foot->GetFixedRows(), 0);
    EXPECT_EQ(double(work->DefRowHeight), 27.0);
    EXPECT_EQ(double(foot->DefRowHeight), 25.5);
    EXPECT_FALSE(work->Options & tsColsVisible);
    EXPECT_TRUE(work->Options & tsZeroDisp);
    EXPECT_FALSE(foot->Options & tsZeroDisp);
    EXPECT_TRUE(foot->Options & tsMultiSelect);
    EXPECT_EQ(panel.WorkGrid()->Book()->GetDefFont().Name, S("ＭＳ ゴシック"));
    EXPECT_EQ(panel.WorkGrid()->Book()->GetDefFont().Size, 10);
    EXPECT_TRUE(work->AutoCalc && foot->AutoCalc);
    // Fixed counts that reach the column or row count leave one scrollable.
    panel.NewSheet(S("B"), 1, 5, 3, 5, 3, 0, 0);
    // 5 fixed of 5 columns become 4, and 3 fixed of 3 rows become 2.
    EXPECT_EQ(panel.WorkGrid()->Sheet()->GetFixedCols(), 4);
    EXPECT_EQ(panel.WorkGrid()->Sheet()->GetFixedRows(), 2);
    EXPECT_EQ(panel.WorkGrid()->Sheet()->GetRowCount(), 3);
}

// What counts is the number of visible sheets, not of sheets in the book: two sheets with one of
// them hidden still show no tabs.
TEST(DesignSpred, TabsShowOnlyForMoreThanOneVisibleSheet)
{
    TDesignSpred panel;
    panel.Clear();
    panel.NewSheet(S("一"), 1, 3, 3, 1, 1, 0, 0);
    panel.show();
    EXPECT_TRUE(panel.TabPanel()->isHidden());
    panel.NewSheet(S("二"), 1, 3, 3, 1, 1, 0, 0);
    panel.WorkGrid()->Book()->GetSheet(1)->Options &= ~tsSheetVisible;
    // Options is changed on the sheet itself, without the panel taking part, so the tabs have to
    // be rebuilt by hand.
    panel.RebuildTabs();
    EXPECT_TRUE(panel.TabPanel()->isHidden());
    panel.WorkGrid()->Book()->GetSheet(1)->Options |= tsSheetVisible;
    panel.RebuildTabs();
    EXPECT_FALSE(panel.TabPanel()->isHidden());
    EXPECT_EQ(panel.TabSheet()->Count(), 2);
    // The sheet added last is still the current one after being hidden and shown again.
    EXPECT_EQ(panel.GetSheetName(), S("二"));
}

TEST(DesignSpred, TabsScrollByWholeTabsWhenTheyDoNotFit)
{
    TDesignSpred panel;
    panel.Clear();
    for (int i = 0; i < 12; ++i)
        panel.NewSheet(QStringLiteral("計算書シート%1").arg(i + 1), 1, 3, 3, 1, 1, 0, 0);
    panel.resize(700, 300);
    panel.show();
    QApplication::processEvents();
    TSheetTabSet *tabs = panel.TabSheet();
    // Paints at once instead of waiting for the event loop, so the counts read next belong to the
    // current width.
    tabs->repaint();
    ASSERT_LT(tabs->FittingCount(), 12);
    EXPECT_EQ(tabs->FirstIndex(), 0);
    EXPECT_FALSE(panel.ScrollLeft()->isEnabled());
    EXPECT_TRUE(panel.ScrollRight()->isEnabled());
    // With 12 tabs the first index can be 11 at most, so 20 clicks are sure to run into the end.
    // click() does nothing on a disabled button, so the surplus clicks change nothing.
    for (int i = 0; i < 20; ++i)
        panel.ScrollRight()->click();
    tabs->repaint();
    // Not past the first tab that still shows the last one.
    EXPECT_EQ(tabs->FirstIndex(), tabs->LastFirstIndex());
    EXPECT_GT(tabs->FirstIndex(), 0);
    EXPECT_FALSE(panel.ScrollRight()->isEnabled());
    EXPECT_TRUE(panel.ScrollLeft()->isEnabled());
    panel.ScrollLeft()->click();
    EXPECT_EQ(tabs->FirstIndex(), tabs->LastFirstIndex() - 1);
    // A click on a tab selects its sheet.
    const int first = tabs->FirstIndex();
    // x = 12 falls on the first tab shown, whose sheet is FirstIndex() and not 0, so this also
    // checks that a click takes the scroll offset into account. The current sheet was the last one
    // made, index 11, so the click is a real change.
    zqtest::Click(tabs, QPoint(12, tabs->height() / 2));
    EXPECT_EQ(panel.GetSheetIndex(), first);
    EXPECT_EQ(panel.WorkGrid()->Sheet(), panel.WorkGrid()->Book()->GetSheet(first));
}

// A tab's position and its sheet's place in the book differ once a sheet is hidden: with sheets 0,
// 1 and 2 and sheet 1 hidden, tab 1 stands for sheet 2. TabNumber gives that book index, so code
// going from a tab to its sheet has to convert through it.
TEST(DesignSpred, SyncTabsFollowsWhichSheetsAreVisible)
{
    TDesignSpred panel;
    panel.Clear();
    for (const char *name : {"一", "二", "三"})
        panel.NewSheet(S(name), 1, 3, 3, 1, 1, 0, 0);
    TBook *book = panel.WorkGrid()->Book();
    book->GetSheet(1)->Options &= ~tsSheetVisible;
    panel.SyncTabs();
    ASSERT_EQ(panel.TabSheet()->Count(), 2);
    EXPECT_EQ(panel.TabSheet()->TabText(1), S("三"));
    EXPECT_EQ(panel.TabSheet()->TabNumber(1), 2);
    book->GetSheet(1)->Options |= tsSheetVisible;
    panel.SyncTabs();
    ASSERT_EQ(panel.TabSheet()->Count(), 3);
    EXPECT_EQ(panel.TabSheet()->TabText(1), S("二")); // back at its place in the book
}

// SetInputMode takes two flags, header input and memo input. The first reaches both sheets of the
// pair and shows the column bar; switching to the second takes the bar away again.
TEST(DesignSpred, InputModeAndRefocus)
{
    TDesignSpred panel;
    panel.Clear();
    panel.NewSheet(S("一"), 1, 3, 5, 1, 1, 0, 0);
    zqtest::ShowActive(panel);
    panel.SetDesignMode(false);
    panel.SetInputMode(true, false);
    TSheet *work = panel.WorkGrid()->Sheet();
    EXPECT_TRUE(work->HeaderInput);
    EXPECT_TRUE(panel.FootGrid()->Sheet()->HeaderInput);
    EXPECT_TRUE(work->Options & tsColsVisible);
    panel.SetInputMode(false, true);
    EXPECT_TRUE(work->MemoMode);
    EXPECT_FALSE(work->Options & tsColsVisible);
    // Moves the focus off the grid first, so that RefocusGrid has something to bring back.
    panel.TabSheet()->setFocus();
    panel.RefocusGrid();
    EXPECT_TRUE(panel.WorkGrid()->hasFocus());
    EXPECT_TRUE(panel.isVisible());
}

// OnTabChange is raised before the switch and its bool decides: a refusal leaves the index and the
// sheet as they were, and OnTabChangeAfter is not raised. The handlers are connected after both
// sheets are made, so creating the sheets does not disturb the count.
TEST(DesignSpred, ChangingTabsSwitchesBothBooksUnlessRefused)
{
    TDesignSpred panel;
    panel.Clear();
    panel.NewSheet(S("一"), 1, 3, 3, 1, 1, 0, 0);
    panel.NewSheet(S("二"), 1, 4, 3, 1, 1, 0, 0);
    bool allow = false;
    int after = 0;
    // The slot runs inside SetSheetIndex and writes its answer through the reference, which works
    // only with a direct connection.
    QObject::connect(&panel, &TDesignSpred::OnTabChange,
                     [&allow](TDesignSpred *, int, bool &ok) { ok = allow; });
    QObject::connect(&panel, &TDesignSpred::OnTabChangeAfter,
                     [&after](TDesignSpred *) { ++after; });
    panel.SetSheetIndex(0);
    EXPECT_EQ(panel.GetSheetIndex(), 1);
    EXPECT_EQ(panel.WorkGrid()->Sheet()->Name, S("二"));
    EXPECT_EQ(after, 0);
    allow = true;
    panel.SetSheetIndex(0);
    EXPECT_EQ(panel.GetSheetIndex(), 0);
    EXPECT_EQ(panel.WorkGrid()->Sheet()->Name, S("一"));
    EXPECT_EQ(panel.FootGrid()->Sheet()->Name, S("一"));
    // Work and foot sheets live in separate books, so besides both switching to the same place the
    // two have to be linked as a pair.
    EXPECT_EQ(panel.WorkGrid()->Sheet()->FootSheet(), panel.FootGrid()->Sheet());
    EXPECT_EQ(after, 1);
}

// The left column can be changed from three places, the work grid, the scroll bar and the foot
// grid, and the others follow. The bar's value is the number of the left column. Each step uses a
// new number (5, 3, 4), so a side that did not follow would still show the old one.
TEST_F(SpredFixture, FootGridFollowsHorizontalScrolling)
{
    ASSERT_FALSE(panel.BarPanel()->isHidden());
    panel.WorkGrid()->SetLeftCol(5);
    EXPECT_EQ(panel.FootGrid()->LeftCol(), 5);
    EXPECT_EQ(panel.ScrollHorizontal()->value(), 5);
    panel.ScrollHorizontal()->setValue(3);
    EXPECT_EQ(panel.WorkGrid()->LeftCol(), 3);
    EXPECT_EQ(panel.FootGrid()->LeftCol(), 3);
    // The foot grid scrolled on its own takes the work grid along.
    panel.FootGrid()->SetLeftCol(4);
    EXPECT_EQ(panel.WorkGrid()->LeftCol(), 4);
}

TEST_F(SpredFixture, ResizedWorkColumnResizesTheFootColumn)
{
    TDesignGrid *g = panel.WorkGrid();
    work->Options |= tsColsSizing;
    const QRect c2 = g->CellRect(2, 0);
    // QRect::right() is the last pixel inside the column, so + 1 lands on the border with column
    // 3.
    const QPoint border(c2.right() + 1, c2.center().y());
    zqtest::Hover(g->viewport(), border);
    // The drag depends on goColSizing being on, so this is checked while the mouse rests on the
    // border, before the press.
    ASSERT_TRUE(g->Options() & goColSizing);
    zqtest::Press(g->viewport(), border);
    zqtest::Move(g->viewport(), border + QPoint(40, 0));
    zqtest::Release(g->viewport(), border + QPoint(40, 0));
    ASSERT_GT(g->ColWidths(2), c2.width() + 30);
    EXPECT_EQ(panel.FootGrid()->ColWidths(2), g->ColWidths(2));
    // The sizes kept in the two sheets must agree too, not just the pixel widths of the grids.
    EXPECT_EQ(double(foot->GetColRecord(2, 0)->Size), double(work->GetColRecord(2, 0)->Size));
    // A re-lay-out keeps them together.
    panel.UpdateGrids(7);
    EXPECT_EQ(panel.FootGrid()->ColWidths(2), g->ColWidths(2));
}

// A plain notch moves one row; with Ctrl and Shift it moves one column, and the foot grid goes
// along. top and left are the first scrollable positions, so they are also where scrolling back
// ends.
TEST_F(SpredFixture, WheelScrollsRowsOrWithCtrlShiftColumns)
{
    TDesignGrid *g = panel.WorkGrid();
    // 60 rows are more than the 400 pixels of height can show, which leaves room to scroll down.
    work->SetRowCount(60);
    panel.UpdateGrids(7);
    const int top = g->TopRow(), left = g->LeftCol();
    Wheel(Qt::NoModifier, -120);
    EXPECT_EQ(g->TopRow(), top + 1);
    EXPECT_EQ(g->LeftCol(), left);
    Wheel(Qt::ControlModifier | Qt::ShiftModifier, -120);
    EXPECT_EQ(g->LeftCol(), left + 1);
    EXPECT_EQ(panel.FootGrid()->LeftCol(), left + 1);
    Wheel(Qt::ControlModifier | Qt::ShiftModifier, 120);
    Wheel(Qt::ControlModifier | Qt::ShiftModifier, 120); // not before the first scrollable
    EXPECT_EQ(g->LeftCol(), left);
    Wheel(Qt::NoModifier, 120);
    EXPECT_EQ(g->TopRow(), top);
}

// The added sheet becomes the current one and its 3 columns fit. The tabs stay, now that there are
// two sheets, and their panel takes more than 420 of the 640 pixels.
TEST_F(SpredFixture, AllColumnsFittingHideTheHorizontalBar)
{
    panel.NewSheet(S("狭い"), 1, 3, 12, 1, 1, 0, 0);
    panel.UpdateGrids(7);
    QApplication::processEvents();
    EXPECT_TRUE(panel.BarPanel()->isHidden());
    EXPECT_FALSE(panel.TabPanel()->isHidden());
    EXPECT_GT(panel.TabPanel()->width(), 420);
}

TEST_F(SpredFixture, FootGridShowsOnlyWithFootRows)
{
    EXPECT_FALSE(panel.FootGrid()->isHidden());
    work->SetTotalRows(0);
    panel.UpdateGrids(7);
    EXPECT_TRUE(panel.FootGrid()->isHidden());
}

// The cases run on one sheet and build on each other: 12 rows stay after No and become 10 after
// Yes, then 16 columns stay after No and become 14 after Yes. Reordering them means new expected
// counts.
TEST_F(SpredFixture, DeletingAsksWithTheWordAndNoChangesNothing)
{
    zqtest::MessageScript messages;
    for (int r = 1; r <= 12; ++r)
        work->SetEntryText(1, r, QString::number(r), true);
    struct Case
    {
        bool rows;
        const char *word;
        MsgAnswer answer;
        int rowCount, colCount;
    };
    const Case cases[] = {
        {true, "行", MsgAnswer::No, 12, 16},
        {true, "行", MsgAnswer::Yes, 10, 16},
        {false, "列", MsgAnswer::No, 10, 16},
        {false, "列", MsgAnswer::Yes, 10, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        // Cleared so that the size check below counts only this case's question.
        messages->shown.clear();
        messages->answers = {c.answer};
        TGridSelection *sel = c.rows ? work->GetSelectedRows() : work->GetSelectedCols();
        // Starts at row or column 3 and extends to 4 with shift, so a Yes removes two.
        sel->Select(3, 0);
        sel->Select(4, TGridSelection::ssShift);
        panel.WorkGrid()->setFocus();
        // The call passes the word for rows in every case, yet for selected columns the question
        // says 列: the word follows what is selected. The result tells whether the deletion went
        // ahead, so No gives false.
        EXPECT_EQ(panel.DeleteSelected(S("行")), c.answer == MsgAnswer::Yes);
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, S(c.word) + S("を削除してもよろしいですか？"));
        EXPECT_EQ(messages->shown[0].caption, S("確認"));
        EXPECT_EQ(messages->shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(work->GetRowCount(), c.rowCount);
        EXPECT_EQ(work->GetColCount(), c.colCount);
        EXPECT_EQ(foot->GetColCount(), c.colCount);
        // The selection is dropped after No as well as after Yes.
        EXPECT_EQ(work->GetSelectedRows()->GetCount() + work->GetSelectedCols()->GetCount(), 0);
    }
    // Rows 3 and 4 are gone, so the old row 5 is now row 3. Column 1 lies left of the deleted
    // columns and keeps its place.
    EXPECT_EQ(Value(1, 3), S("5"));
}

// Rows 3, 4 and 7 form two runs, 3 to 4 and 7. Each run gets as many blank rows in front of it as
// it is long, two before 3 and one before 7, so 12 rows become 15. The selection is dropped
// afterwards, which leaves only a column for the second InsertSelected.
TEST_F(SpredFixture, InsertingPutsNewRowsBeforeEachRunOfSelectedRows)
{
    for (int r = 1; r <= 12; ++r)
        work->SetEntryText(1, r, QString::number(r), true);
    for (int r : {3, 4, 7})
        work->GetSelectedRows()->Add(r);
    EXPECT_TRUE(panel.InsertSelected());
    QStringList column;
    for (int r = 1; r <= work->GetRowCount(); ++r)
        column << Value(1, r);
    EXPECT_EQ(column, (QStringList{"1", "2", "", "", "3", "4", "5", "6", "", "7", "8", "9", "10",
                                   "11", "12"}));
    // The grid counts its row 0 as well, so it has one more than the sheet: 15 + 1.
    EXPECT_EQ(panel.WorkGrid()->RowCount(), 16);
    EXPECT_EQ(work->GetSelectedRows()->GetCount(), 0);
    // Columns go in before theirs in the work and the foot sheet.
    work->GetSelectedCols()->Add(2);
    EXPECT_TRUE(panel.InsertSelected());
    EXPECT_EQ(work->GetColCount(), 17);
    EXPECT_EQ(foot->GetColCount(), 17);
    EXPECT_EQ(panel.FootGrid()->ColCount(), 18);
}

// With ReportForm 2 the rows put in are filled copies, not blanks: 3 and 4 appear twice in a row
// and 12 rows become 14. The values alone do not tell copies from originals; the next test does so
// by their formulas.
TEST_F(SpredFixture, SecondReportFormInsertsCopiesOfTheSelectedRows)
{
    work->ReportForm = 2;
    for (int r = 1; r <= 12; ++r)
        work->SetEntryText(1, r, QString::number(r), true);
    work->GetSelectedRows()->Add(3);
    work->GetSelectedRows()->Add(4);
    EXPECT_TRUE(panel.InsertSelected());
    QStringList column;
    for (int r = 1; r <= 7; ++r)
        column << Value(1, r);
    EXPECT_EQ(column, (QStringList{"1", "2", "3", "4", "3", "4", "5"}));
    EXPECT_EQ(work->GetRowCount(), 14);
    EXPECT_EQ(panel.WorkGrid()->RowCount(), 15);
}

// Rows 3 and 4 are copied in front of themselves. The original B3, =A2+A3, moves to B5 and becomes
// A2+A5, since A3 moved with it; its copy in B3 still says A2+A3. The original C4, =A10, becomes
// A12 in C6, while the copy in C4 keeps its distance of six rows and reads A10. $A$3 turns into
// $A$5 in both, as the cell it names moved down by two.
TEST_F(SpredFixture, SecondReportFormCopiesReadTheirOwnRowsAndKeepTheirMerges)
{
    work->ReportForm = 2;
    for (int r = 1; r <= 12; ++r)
        work->SetEntryText(1, r, QString::number(r), true);
    // Rows 3 and 4 form one band; D3:E3 is merged across.
    work->SetCellValue(2, 3, false, true, S("=A2+A3"), 0);
    work->SetCellValue(2, 4, false, true, S("=B3+A5"), 0);
    work->SetCellValue(3, 3, false, true, S("=$A$3"), 0);
    work->SetCellValue(3, 4, false, true, S("=A10"), 0);
    // Column -1 holds the row bands. The last two arguments are the extra rows and the extra
    // columns, so this joins rows 3 and 4, and the next call joins D3 and E3.
    work->MergeCells(-1, 3, 1, 0);
    work->MergeCells(4, 3, 0, 1);
    work->GetSelectedRows()->Add(3);
    work->GetSelectedRows()->Add(4);
    EXPECT_TRUE(panel.InsertSelected());

    // The copies (rows 3, 4) read the row above as it was, each other and the rows below at the
    // same distance as their originals did; an absolute row stays with the cell it named. The
    // originals (rows 5, 6) follow the cells they read.
    const struct
    {
        int col, row;
        // Written without the leading = that was typed, as FormulaText gives it back.
        const char *formula;
    } cases[] = {
        {2, 3, "A2+A3"}, {2, 4, "B3+A5"}, {3, 3, "$A$5"}, {3, 4, "A10"},
        {2, 5, "A2+A5"}, {2, 6, "B5+A7"}, {3, 5, "$A$5"}, {3, 6, "A12"},
    };
    for (const auto &c : cases) {
        const TCellObj *cell = work->StoredCell(c.col, c.row);
        ASSERT_TRUE(cell) << c.col << "," << c.row;
        EXPECT_EQ(work->FormulaText(cell, 0), S(c.formula)) << c.col << "," << c.row;
    }
    // The copy in B4 is B3 + A5, and B3 is A2 + A3 = 2 + 3 = 5. This checks the calculated value
    // as well as the formula text.
    EXPECT_EQ(work->StoredCell(2, 4)->DisplayText(0).trimmed(), S("8"))
        << "5 from its own copy row plus the 3 now in row 5";
    // The copies form a band of their own and keep the merged cells.
    for (const int row : {3, 5}) {
        TGridRect band;
        work->GetMergeRect(-1, row, band);
        EXPECT_EQ(band.Top, row);
        EXPECT_EQ(band.Bottom, row + 1);
        TGridRect area;
        work->GetMergeRect(4, row, area);
        EXPECT_EQ(area.Left, 4);
        EXPECT_EQ(area.Right, 5);
        EXPECT_EQ(area.Bottom, row);
    }
}

// Copying clears the selection, so the target has to be selected afresh. The copy goes in front of
// the old column 5 and becomes column 5 itself; column 2 lies to the left and keeps its place and
// text. The foot gets a column too, or its cells would no longer stand under those of the work
// sheet.
TEST_F(SpredFixture, PastedColumnsGoIntoWorkAndFoot)
{
    work->SetEntryText(2, 2, S("二列目"), true);
    work->GetSelectedCols()->Select(2, 0);
    panel.CopyToClipboard();
    EXPECT_EQ(work->GetSelectedCols()->GetCount(), 0);
    work->GetSelectedCols()->Select(5, 0);
    panel.WorkGrid()->setFocus();
    EXPECT_TRUE(panel.PasteFromClipboard());
    EXPECT_EQ(work->GetColCount(), 17);
    EXPECT_EQ(foot->GetColCount(), 17);
    EXPECT_EQ(Value(5, 2), S("二列目"));
    EXPECT_EQ(Value(2, 2), S("二列目"));
    EXPECT_EQ(panel.FootGrid()->ColCount(), 18);
}

// A cut column moves instead of adding one, so both counts stay at 16. It goes in front of column
// 6, but taking column 2 out shifts that target left by one, so the text ends up in column 5.
// Column 2 is then the old column 3, which is empty.
TEST_F(SpredFixture, CutColumnsMoveInWorkAndFootAlike)
{
    work->SetEntryText(2, 2, S("動く"), true);
    foot->SetEntryText(2, 1, S("計"), true);
    work->GetSelectedCols()->Select(2, 0);
    panel.CutToClipboard();
    work->GetSelectedCols()->Select(6, 0);
    panel.WorkGrid()->setFocus();
    EXPECT_TRUE(panel.PasteFromClipboard());
    EXPECT_EQ(work->GetColCount(), 16);
    EXPECT_EQ(foot->GetColCount(), 16);
    EXPECT_EQ(Value(5, 2), S("動く"));
    EXPECT_EQ(Value(2, 2), S(""));
    // The foot's own cells of the column move with it.
    EXPECT_EQ(foot->GetCell(5, 1, 2)->ValueText(0), S("計"));
    EXPECT_EQ(foot->GetCell(2, 1, 2)->ValueText(0), S(""));
}

// OnSetEditText hands its handler a returnNext flag by reference. False keeps the cursor in the
// cell after Enter although the value is stored; true lets it go on. moveOn is captured by
// reference, so the test can change the answer between the two edits.
TEST_F(SpredFixture, EditsAreReportedAndDecideWhereEnterGoes)
{
    std::vector<QString> values;
    bool moveOn = false;
    QObject::connect(&panel, &TDesignSpred::OnSetEditText,
                     [&](TDesignGrid *, int, int, const QString &value, bool &returnNext) {
                         values.push_back(value);
                         returnNext = moveOn;
                     });
    TDesignGrid *g = panel.WorkGrid();
    g->GotoCell(2, 3);
    zqtest::Type(S("12"));
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(work->GetCell(2, 3, 2)->ValueText(0), S("12"));
    // How many times an edit is reported is left open; only the last value counts.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), S("12"));
    // The handler kept Enter from moving on.
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_TRUE(foot->Options & tsZeroDisp);
    moveOn = true;
    zqtest::Type(S("13"));
    zqtest::Key(Qt::Key_Return);
    // Checks only that the cursor left the cell, not where Enter took it.
    EXPECT_NE(std::make_pair(g->Col(), g->Row()), std::make_pair(2, 3));
}

// In run mode the two grids differ, the work grid using noIsFixedSub and the foot grid noIsNone;
// design mode gives both noIsBasic. Link mode reaches both sheets and makes them read-only as
// well.
TEST_F(SpredFixture, DesignModeSetsTheNumberBarsOfBothGrids)
{
    panel.SetDesignMode(false);
    EXPECT_FALSE(panel.DesignMode());
    EXPECT_EQ(panel.WorkGrid()->ViewModeRowsNo(), noIsFixedSub);
    EXPECT_EQ(panel.FootGrid()->ViewModeRowsNo(), noIsNone);
    panel.SetDesignMode(true);
    EXPECT_EQ(panel.WorkGrid()->ViewModeRowsNo(), noIsBasic);
    EXPECT_EQ(panel.FootGrid()->ViewModeRowsNo(), noIsBasic);
    panel.SetLnksMode(true);
    EXPECT_TRUE(work->LinkMode && work->ReadOnly && foot->LinkMode && foot->ReadOnly);
}

// A2..A6 hold 20..60 and B8 reads A5; row 5 is deleted through the row-number column and the
// panel. Only the template rows of a table-form sheet in run mode re-point the reference; in
// every other case it becomes REF and the cell shows the error.
TEST(DesignSpred, DeletedRowThatAFormulaReadsFollowsTheModeAndTheForm)
{
    zqtest::MessageScript messages;
    struct Case
    {
        bool design;
        int form;
        const char *formula;
        int32_t error;
        const char *shown;
    };
    // In the first case the reference moves up to A4, which holds 40, so the cell shows 41. An
    // empty shown text means that the display is not compared, only the formula and the error
    // code.
    const Case cases[] = {
        {false, 0, "=A4+1", 0, "41"},
        {true, 0, "=REF+1", ErrCellRef, ""},
        {false, 1, "=REF+1", ErrCellRef, ""},
        {true, 1, "=REF+1", ErrCellRef, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.design ? "design" : "run") +
                     (c.form == 0 ? " table" : " single"));
        // The deletion changes the sheet, so each case gets a panel of its own.
        TDesignSpred panel;
        panel.Clear();
        panel.NewSheet(S("内訳"), c.form, 3, 20, 0, 1, 0, 0);
        TSheet *work = panel.WorkGrid()->Sheet();
        work->SetRowCount(9);
        for (int r = 2; r <= 6; ++r)
            work->SetEntryText(1, r, QString::number(r * 10), true);
        work->SetEntryText(2, 8, S("=A5+1"), false);
        ASSERT_EQ(work->GetCell(2, 8, 2)->DisplayText(0), S("51"));
        panel.SetDesignMode(c.design);
        panel.UpdateGrids(7);
        zqtest::ShowActive(panel, {640, 400});
        // Column 0 holds the row numbers; a click there selects the whole of row 5, which is what
        // DeleteSelected works on.
        zqtest::ClickCell(*panel.WorkGrid(), 0, 5);
        ASSERT_TRUE(work->GetSelectedRows()->Contains(5));
        messages->answers = {MsgAnswer::Yes};
        EXPECT_TRUE(panel.DeleteSelected(S("行")));
        ASSERT_EQ(work->GetRowCount(), 8);
        QString edit;
        // The formula typed into B8 is in B7 once row 5 is gone.
        work->GetEditText(2, 7, edit, false);
        EXPECT_EQ(edit, S(c.formula));
        const TCellObj *cell = work->GetCell(2, 7, 2);
        EXPECT_EQ(cell->ErrorCode, c.error);
        if (*c.shown) {
            EXPECT_EQ(cell->DisplayText(0), S(c.shown));
        }
    }
}

// A table's foot of four 14-point rows (subtotal and total, each with its memo row) whose total
// cells are only given their value kind, as the standard tables lay them out: run mode shows
// the two total rows at their own height with the total drawn, design mode all four rows with
// the sum caption, and the foot sheet keeps its own fixed rows throughout.
TEST(DesignSpred, FootTotalsAreDrawnOnTheirOwnRowsInRunAndDesignMode)
{
    TDesignSpred panel;
    panel.Clear();
    panel.NewSheet(S("表"), 0, 3, 25, 0, 1, 2, 2);
    TSheet *work = panel.WorkGrid()->Sheet();
    TSheet *foot = panel.FootGrid()->Sheet();
    ASSERT_EQ(foot->GetRowCount(), 4);
    work->GetColRecord(2, 1)->DefCell->DataType = CellCode::DtNumber;
    foot->GetColRecord(2, 1)->DefCell->DataType = CellCode::DtNumber;
    for (int r = 1; r <= 4; ++r)
        foot->GetRowRecord(r, 1)->Size = 14;
    for (int r : {2, 4})
        foot->CellForWrite(2, r)->ValueKind = CellCode::VkColumnTotal;
    foot->SetCellValue(1, 4, false, false, S("合　　計"), 0);
    work->SetEntryText(2, 2, QStringLiteral("12.5"), true);
    // A table sheet starts with one row under its fixed row, two in all here, so row 3 is added
    // before its entry is made.
    work->SetRowCount(3);
    work->SetEntryText(2, 3, QStringLiteral("30"), true);
    // 12.5 + 30 = 42.5, which the foot shows with three decimals as 42.500.
    work->UpdateFootTotals();
    panel.SetDesignMode(false);
    panel.UpdateGrids(7);
    zqtest::ShowActive(panel, {640, 400});
    TDesignGrid *grid = panel.FootGrid();
    const int rowPixels = PointToPixel(false, 14);
    // Index 0 is the grid's own top row, and 1 and 2 are the subtotal rows, all at height 0 in run
    // mode; 3 and 4 are the total rows.
    const std::vector<int> runHeights{0, 0, 0, rowPixels, rowPixels};
    std::vector<int> heights;
    for (int r = 0; r < grid->RowCount(); ++r)
        heights.push_back(grid->RowHeights(r));
    EXPECT_EQ(heights, runHeights);
    EXPECT_EQ(foot->GetFixedRows(), 0);
    EXPECT_EQ(grid->PaintedText(2, 4).trimmed(), QStringLiteral("42.500"));
    EXPECT_EQ(grid->PaintedText(1, 4), S("合　　計"));
    QImage img(grid->viewport()->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled with white before dark ones are
    // counted.
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        grid->PaintCells(p, img.rect());
    }
    // Shrunk by a few pixels on each side so that the cell's border lines do not count as text.
    const QRect total = grid->CellRect(2, 4).adjusted(2, 2, -3, -3);
    int ink = 0;
    // A pixel counts as ink when its grey value is below 128, the darker half. PaintedText gives
    // the text meant for the cell; this shows that something is really drawn there.
    for (int y = total.top(); y <= total.bottom(); ++y)
        for (int x = total.left(); x <= total.right(); ++x)
            ink += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(ink, 0) << "the total is drawn";

    panel.SetDesignMode(true);
    panel.UpdateGrids(7);
    heights.clear();
    // Starts at 1 because row 0 is not a row of the sheet, and its height is not part of this
    // check.
    for (int r = 1; r < grid->RowCount(); ++r)
        heights.push_back(grid->RowHeights(r));
    EXPECT_EQ(heights, std::vector<int>(4, rowPixels));
    EXPECT_EQ(foot->GetFixedRows(), 0);
    // In design mode the cell names its kind of value instead of showing the sum. Row 3 was given
    // no value kind and stays empty.
    EXPECT_EQ(grid->PaintedText(2, 2), S("[列の合計]"));
    EXPECT_EQ(grid->PaintedText(2, 4), S("[列の合計]"));
    EXPECT_EQ(grid->PaintedText(2, 3), QString());
}
