// Keys, mouse, selection and in-place editing of the spreadsheet control, driven as a person
// would, checked on the sheet.
#include "DesignGridFixture.h"

#include "../../controls/ui/GuiEvents.h"
#include "ZqTest.h"
#include "controls/ui/CheckBoxCell.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayout.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QSignalSpy>
#include <functional>

using namespace zq;

namespace {

QString CellText(TSheet *sheet, int col, int row)
{
    // The tests read the stored value through this, so an edit that never left the in-place editor
    // shows up as a difference.
    return sheet->GetCell(col, row, 2)->ValueText(0);
}

struct AutoRowEvents : ISheetEvents
{
    // Keeps each reported row number in order of arrival, so a test can check both how often a row
    // was added and which one it was.
    std::vector<int> rows;
    void OnAutoRowInsert(TSheet &, int row) override { rows.push_back(row); }
};

} // namespace

TEST_F(DesignGridFixture, NewGridIsInDesignModeOnSheet1)
{
    // The fixture's own grid has already been given other counts and laid out again, so the
    // starting state needs a new control.
    TDesignGrid fresh;
    EXPECT_TRUE(fresh.GetDesignMode());
    EXPECT_EQ(fresh.Sheet()->Name, QStringLiteral("Sheet1"));
    EXPECT_TRUE(fresh.ASelectAll());
    // The control counts the number bar at index 0 as a column and the header as a row, so its
    // counts are one above the sheet's: 10 sheet rows make 11 control rows.
    EXPECT_EQ(fresh.ColCount(), fresh.GetColCount() + 1);
    EXPECT_EQ(fresh.RowCount(), fresh.GetRowCount() + 1);
}

TEST_F(DesignGridFixture, PropertiesStoreTheirCodesAndReadOthersSafely)
{
    grid.SetAPaperOrnt(Portrait);
    EXPECT_EQ(sheet->PaperOrient, 2);
    // Portrait is written as 2, but a stored 1 reads as Portrait too. The 1 also serves the next
    // step: still finding it after the call with 7 shows that the setter wrote nothing.
    sheet->PaperOrient = 1;
    EXPECT_EQ(grid.APaperOrnt(), Portrait);
    grid.SetAPaperOrnt(7); // outside the enumeration: ignored
    EXPECT_EQ(sheet->PaperOrient, 1);
    // A stored 7 reads as A4, while A3 is written as 8.
    sheet->PaperSize = 7;
    EXPECT_EQ(grid.APaperSize(), A4);
    grid.SetAPaperSize(A3);
    EXPECT_EQ(sheet->PaperSize, 8);
    // These three codes read back as themselves. The loop after this one takes codes that do not,
    // and all of them come out as CursorRight, so a caller gets a usable direction even from an
    // odd byte such as 200.
    for (int stored : {0, 2, 3}) {
        sheet->CursorDir = uint8_t(stored);
        EXPECT_EQ(grid.AEnterCursor(), stored);
    }
    for (int stored : {1, 4, 200}) {
        sheet->CursorDir = uint8_t(stored);
        EXPECT_EQ(grid.AEnterCursor(), CursorRight);
    }
    // The height goes in as points and comes out as pixels: 15 * 96 / 72 = 20.
    grid.SetADefaultRowHeight(15);
    EXPECT_EQ(grid.DefaultRowHeight(), 20);
}

TEST_F(DesignGridFixture, MethodsAimTheOneSelectionObject)
{
    TSelectionMethod *m = grid.GetRangeMethod(3, 4, 0, 0);
    // A right or bottom of 0 stands for the left or top, so {3, 4, 0, 0} is the single cell {3, 4,
    // 3, 4}, and a right of 5 alone widens it along row 4.
    EXPECT_EQ(m->Rect(), (TGridRect{3, 4, 3, 4}));
    EXPECT_EQ(grid.GetRangeMethod(3, 4, 5, 0)->Rect(), (TGridRect{3, 4, 5, 4}));
    TSelectionMethod *a = grid.GetCellMethod(1, 1);
    TSelectionMethod *b = grid.GetCellMethod(2, 5);
    // Both calls return the same object, aimed anew by the second. A pointer kept from the first
    // call now acts on column 2, row 5, so a target has to be used before the next one is asked
    // for.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Rect(), (TGridRect{2, 5, 2, 5}));
    EXPECT_TRUE(grid.GetColMethod(2)->IsColumnTarget());
    // A whole column runs from row 1, the fixed row included, to the last row; the header at row 0
    // is not part of it. Rows likewise leave out the number bar at column 0.
    EXPECT_EQ(grid.GetColMethod(2)->Rect(), (TGridRect{2, 1, 2, 10}));
    EXPECT_EQ(grid.GetRowMethod(4)->Rect(), (TGridRect{1, 4, 6, 4}));
}

TEST_F(DesignGridFixture, LayoutFollowsNumberBarsAndHiddenLines)
{
    EXPECT_EQ(grid.ColWidths(0), 44);
    EXPECT_EQ(grid.RowHeights(0), 18);
    // Taking the option away closes the number bar to width 0 but keeps its index, so data columns
    // still start at 1.
    sheet->Options &= ~tsRowsVisible;
    grid.UpdateLayout(4);
    EXPECT_EQ(grid.ColWidths(0), 0);
    // False under code 2 hides the line. The sizes are read after UpdateLayout, which carries the
    // sheet's settings over to the control.
    grid.GetColMethod(3)->SetListBool(2, false);
    grid.GetRowMethod(4)->SetListBool(2, false);
    grid.UpdateLayout(7);
    EXPECT_GT(grid.ColWidths(3), 0); // design mode shows hidden columns
    // Hidden rows differ from hidden columns here: they collapse in design mode as well, so this
    // height is 0 before and after the mode changes.
    EXPECT_EQ(grid.RowHeights(4), 0);
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    EXPECT_EQ(grid.ColWidths(3), 0);
    EXPECT_EQ(grid.RowHeights(4), 0);
}

TEST_F(DesignGridFixture, TypedTextIsAFormulaOnlyInDesignMode)
{
    // Column 2 is B, since column 0 is the number bar and A is 1. The formula typed below
    // therefore reads this 5 and shows 5 * 2 = 10.
    Enter(2, 3, "5");
    grid.GotoCell(3, 3);
    zqtest::Type(QStringLiteral("=B3*2"));
    zqtest::Key(Qt::Key_Return);
    EXPECT_TRUE(sheet->GetCell(3, 3, 0)->HasFormula(0));
    EXPECT_EQ(sheet->GetCell(3, 3, 0)->DisplayText(0), QStringLiteral("10"));

    // The same text typed outside design mode has to stay plain text, so the cell holds the
    // characters themselves and no formula.
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    grid.GotoCell(4, 3);
    zqtest::Type(QStringLiteral("=B3*2"));
    zqtest::Key(Qt::Key_Return);
    EXPECT_FALSE(sheet->GetCell(4, 3, 0)->HasFormula(0));
    EXPECT_EQ(CellText(sheet, 4, 3), QStringLiteral("=B3*2"));
}

TEST_F(DesignGridFixture, EscapeRestoresTheTextBeforeTheEdit)
{
    Enter(2, 3, "old");
    grid.GotoCell(2, 3);
    zqtest::Type(QStringLiteral("new"));
    // InplaceEditor() can be null while nothing has been edited, and the last check dereferences
    // it, so the test stops here if typing opened no editor.
    ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
    zqtest::Key(Qt::Key_Escape);
    EXPECT_EQ(CellText(sheet, 2, 3), QStringLiteral("old"));
    EXPECT_FALSE(grid.InplaceEditor()->isVisible());
}

TEST_F(DesignGridFixture, InputMethodCompositionEntersJapanese)
{
    grid.GotoCell(2, 4);
    QInputMethodEvent preedit(QStringLiteral("けいさん"), {});
    // No editor is open yet, so the composition starts on the grid itself, which has to open one
    // for it.
    QApplication::sendEvent(&grid, &preedit);
    ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("計算"));
    // The commit goes to whichever widget holds the focus now, as an input method would deliver
    // it, and not to the grid by name. Enter then stores the text in the sheet.
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(CellText(sheet, 2, 4), QStringLiteral("計算"));
}

TEST_F(DesignGridFixture, EnterMovesByTheCursorDirection)
{
    struct Case
    {
        TEnterCursor dir;
        TGridCoord from;
        TGridCoord to;
    };
    // Column 0 is the number bar, so a wrap to the right lands on column 1. Row 1 is fixed, so
    // CursorDown leaves row 10 for row 2 of the next column, while CursorDownOnly has nowhere to
    // go from there.
    const Case cases[] = {
        {CursorNone, {3, 4}, {3, 4}},
        {CursorRight, {3, 4}, {4, 4}},
        {CursorRight, {6, 4}, {1, 5}}, // wraps to the first data column of the next row
        {CursorDownOnly, {3, 4}, {3, 5}},
        {CursorDownOnly, {3, 10}, {3, 10}}, // no move from the last row
        {CursorDown, {3, 10}, {4, 2}},      // the next column's first row after the fixed one
    };
    for (const Case &c : cases) {
        grid.SetAEnterCursor(c.dir);
        grid.GotoCell(c.from.X, c.from.Y);
        zqtest::Type(QStringLiteral("9"));
        zqtest::Key(Qt::Key_Return);
        EXPECT_EQ(CellText(sheet, c.from.X, c.from.Y), QStringLiteral("9")) << int(c.dir);
        EXPECT_EQ(grid.Col(), c.to.X) << int(c.dir) << " from " << c.from.X << "," << c.from.Y;
        EXPECT_EQ(grid.Row(), c.to.Y) << int(c.dir) << " from " << c.from.X << "," << c.from.Y;
        // Several cases start from column 3, row 4. Without emptying the cell, a 9 left by one
        // case would satisfy the check of the next even if its own text was never stored.
        sheet->SetEntryText(c.from.X, c.from.Y, QString(), true);
    }
}

TEST_F(DesignGridFixture, EnterOnLastRowOfTableFormGoesToNextColumnsFirstDataRow)
{
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    grid.SetAEnterCursor(CursorDown);
    grid.GotoCell(3, 10);
    // Nothing was typed, so Enter has no edit to store and reaches the grid directly, unlike in
    // the table of cases above, where it also ends an edit. The target is the same.
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(grid.Col(), 4);
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(DesignGridFixture, EnterSkipsFormulaCellsInRunModeButArrowsEnterThem)
{
    // Passing false makes the text a formula instead of a plain value, which is what Enter has to
    // pass over below.
    Enter(3, 4, "=1+1", false);
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    grid.SetAEnterCursor(CursorRight);
    grid.GotoCell(2, 4);
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(grid.Col(), 4);
    // Both keys start from column 2, so the results compare directly: Enter goes past the formula
    // to column 4, the arrow stops on it at column 3.
    grid.GotoCell(2, 4);
    zqtest::Key(Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 3);
}

TEST_F(DesignGridFixture, ArrowsStepOverHiddenLinesOrReturn)
{
    grid.GetColMethod(4)->SetListBool(2, false);
    grid.GetColMethod(5)->SetListBool(2, false);
    grid.GetColMethod(6)->SetListBool(2, false);
    // Design mode would keep the hidden columns on show, so the mode is left before their zero
    // width is checked.
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    ASSERT_EQ(grid.ColWidths(4), 0);
    grid.GotoCell(2, 5);
    // Column 3 is the last one shown now, so this press still succeeds and the next one has no
    // target.
    zqtest::Key(Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 3);
    zqtest::Key(Qt::Key_Right); // nothing shown further right: back where it was
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 5);
    grid.GetRowMethod(6)->SetListBool(2, false);
    grid.UpdateLayout(4);
    // Row 6 lies directly below the cursor but has height 0, so one press goes from row 5 to row
    // 7.
    zqtest::Key(Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 7);
    EXPECT_GT(grid.RowHeights(grid.Row()), 0);
}

TEST_F(DesignGridFixture, MergedAreaIsCrossedWithTwoPresses)
{
    // The last two arguments are the extra rows and the extra columns: 0 and 2 add nothing below
    // row 4 and two columns to the right.
    sheet->MergeCells(2, 4, 0, 2); // columns 2-4 of row 4
    grid.GotoCell(1, 4);
    zqtest::Key(Qt::Key_Right);
    // The cursor may rest on any column of the area, so a range is checked. What matters is that
    // the next press leaves for column 5 without a stop at each covered column.
    EXPECT_GE(grid.Col(), 2);
    EXPECT_LE(grid.Col(), 4);
    EXPECT_EQ(grid.EditText(), CellText(sheet, 2, 4));
    zqtest::Key(Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 5);
    zqtest::Key(Qt::Key_Left);
    EXPECT_GE(grid.Col(), 2);
    EXPECT_LE(grid.Col(), 4);
    zqtest::Key(Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 1);
}

TEST_F(DesignGridFixture, MergedAreaEditsItsTopLeftCell)
{
    sheet->MergeCells(2, 4, 1, 2);
    Enter(2, 4, "見出し");
    // The cursor sits inside the area, which spans columns 2-4 and rows 4-5, but not on its first
    // cell. Both the text offered for editing and the text stored must still belong to column 2,
    // row 4.
    grid.GotoCell(3, 5);
    EXPECT_EQ(grid.EditText(), QStringLiteral("見出し"));
    zqtest::Type(QStringLiteral("x"));
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(CellText(sheet, 2, 4), QStringLiteral("x"));
}

TEST_F(DesignGridFixture, ShiftArrowsExtendTheRangeWithinTheEditArea)
{
    grid.GotoCell(2, 3);
    for (int i = 0; i < 3; ++i)
        zqtest::Key(Qt::Key_Right, Qt::ShiftModifier);
    // The start cell stays as the anchor, so three presses from column 2 give columns 2 to 5 on
    // one row.
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 3, 5, 3}));
    grid.GotoCell(2, 3);
    // The range now begins on the first column open to editing, so every press to the left asks
    // for a column outside it and the left edge has to stay at 2.
    sheet->FirstEditCol = 2;
    grid.UpdateLayout(2);
    for (int i = 0; i < 3; ++i)
        zqtest::Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection().Left, 2);
}

// The press stores a pending edit and lets queued events run; a quick click's release may be
// among them. The press must end with it: the pointer moved afterwards, with no button held, leaves
// the selection and the column widths as the click made them.
TEST_F(DesignGridFixture, AClickWhoseReleaseCameWhileTheEditWasStoredEndsWithIt)
{
    sheet->Options |= tsColsSizing;
    const QRect c3 = Cell(3, 0);
    // One pixel beyond the column's last one lies the line between two headers, where a press
    // takes hold of the width.
    const QPoint border(c3.right() + 1, c3.center().y());
    struct Case
    {
        const char *what;
        QPoint at;
        Qt::KeyboardModifiers mods;
    };
    for (const Case &c : {Case{"press on a column border", border, Qt::NoModifier},
                          Case{"range by Shift+click", Cell(4, 3).center(), Qt::ShiftModifier}}) {
        SCOPED_TRACE(c.what);
        grid.GotoCell(2, 3);
        zqtest::Type(QStringLiteral("12"));
        // Without an open editor the press would have no edit to store, and the case would pass
        // without testing anything.
        ASSERT_TRUE(grid.EditorMode());
        const int width = grid.ColWidths(3);
        zqtest::Hover(grid.viewport(), c.at);
        // The release is posted, not sent, so it waits in the queue until the press lets events
        // run; sending it would deliver it before the press. Qt owns and deletes a posted event,
        // hence the plain new.
        QCoreApplication::postEvent(grid.viewport(),
                                    new QMouseEvent(QEvent::MouseButtonRelease, QPointF(c.at),
                                                    QPointF(grid.viewport()->mapToGlobal(c.at)),
                                                    Qt::LeftButton, Qt::NoButton, c.mods));
        zqtest::Press(grid.viewport(), c.at, c.mods);
        EXPECT_EQ(CellText(sheet, 2, 3), QStringLiteral("12"));
        // Taken after the press, because Shift+click is meant to change the selection. Only what
        // the later pointer movement adds would be wrong.
        const TGridRect made = grid.Selection();
        zqtest::Hover(grid.viewport(), Cell(5, 8).center());
        EXPECT_EQ(grid.GridState(), gsNormal);
        EXPECT_EQ(grid.Selection(), made);
        EXPECT_EQ(grid.ColWidths(3), width);
    }
}

TEST_F(DesignGridFixture, AutomaticRowIsAppendedAfterAFilledLastRow)
{
    AutoRowEvents events;
    sheet->SetEvents(&events);
    sheet->Options |= tsAutoRowsInsert;
    grid.SetDesignMode(false);
    grid.SetAEnterCursor(CursorRight);
    grid.UpdateLayout(7);
    // The last row needs some content for a new one to follow; Enter on its last cell then appends
    // row 11 and moves the cursor there.
    Enter(1, 10, "1");
    grid.GotoCell(6, 10);
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(sheet->GetRowCount(), 11);
    EXPECT_EQ(events.rows, std::vector<int>{11});
    EXPECT_EQ(grid.Row(), 11);
    // Eleven sheet rows and the header row.
    EXPECT_EQ(grid.RowCount(), 12);

    // An empty station cell in the last row stops it.
    events.rows.clear();
    grid.GetCellMethod(3, 11)->SetCellByte(2, CellCode::DtStation);
    Enter(1, 11, "1");
    grid.GotoCell(6, 11);
    zqtest::Key(Qt::Key_Return);
    EXPECT_EQ(sheet->GetRowCount(), 11);
    EXPECT_TRUE(events.rows.empty());
    // The sheet belongs to the fixture and outlives this local object, so the pointer has to be
    // taken back before the test returns.
    sheet->SetEvents(nullptr);
}

TEST_F(DesignGridFixture, KeyDownToReturnFiresOnTheLastCell)
{
    QSignalSpy spy(&grid, &TDesignGrid::OnKeyDownToReturn);
    // With no movement set, the signal is shown to depend on the cell where Enter was pressed and
    // not on a cursor step. Its arguments 1 and 2 are that cell's column and row.
    grid.SetAEnterCursor(CursorNone);
    grid.GotoCell(6, 10);
    zqtest::Key(Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 6);
    EXPECT_EQ(spy.at(0).at(2).toInt(), 10);
}

TEST_F(DesignGridFixture, RowNumberClickSelectsRowsUnlessReadOnly)
{
    const QPoint rowHeader = Cell(0, 5).center();
    zqtest::Click(grid.viewport(), rowHeader);
    EXPECT_TRUE(sheet->GetSelectedRows()->Contains(5));
    EXPECT_EQ(grid.Row(), 5);
    // Emptied so that a row selected by the next click, made while read-only, could not be
    // mistaken for row 5 left over from this one.
    sheet->GetSelectedRows()->Clear();
    grid.SetReadOnly(true);
    zqtest::Click(grid.viewport(), Cell(0, 6).center());
    EXPECT_FALSE(sheet->HasSelectedRows());
    grid.SetReadOnly(false);
    // A column header selects the column; a data cell clears both.
    zqtest::Click(grid.viewport(), Cell(3, 0).center());
    EXPECT_TRUE(sheet->GetSelectedCols()->Contains(3));
    zqtest::Click(grid.viewport(), Cell(4, 4).center());
    EXPECT_FALSE(sheet->HasSelectedCols());
    EXPECT_FALSE(sheet->HasSelectedRows());
}

TEST_F(DesignGridFixture, DesignModeCornerSelectsAll)
{
    zqtest::Click(grid.viewport(), Cell(0, 0).center());
    // All ten rows count, the fixed one included; the header and the number bar do not.
    EXPECT_EQ(sheet->GetSelectedRows()->GetCount(), 10);
    EXPECT_EQ(sheet->GetSelectedCols()->GetCount(), 6);
}

TEST_F(DesignGridFixture, ColumnResizeGivesSelectedColumnsTheWidth)
{
    sheet->Options |= tsColsSizing;
    for (int c : {2, 3, 4})
        sheet->GetSelectedCols()->Add(c);
    const QRect c3 = Cell(3, 0);
    const QPoint border(c3.right() + 1, c3.center().y());
    // The pointer comes to the border before the button goes down, and the test goes on only if
    // column sizing is then on, since the drag could not change a width otherwise.
    zqtest::Hover(grid.viewport(), border);
    ASSERT_TRUE(grid.Options() & goColSizing);
    zqtest::Press(grid.viewport(), border);
    zqtest::Move(grid.viewport(), border + QPoint(30, 0));
    zqtest::Release(grid.viewport(), border + QPoint(30, 0));
    const int width = grid.ColWidths(3);
    // The drag is 30 pixels; asking for more than 20 leaves room for where exactly on the border
    // it took hold.
    EXPECT_GT(width, c3.width() + 20);
    EXPECT_EQ(grid.ColWidths(2), width);
    EXPECT_EQ(grid.ColWidths(4), width);
    // Column 5 was not selected, so it keeps its own width.
    EXPECT_NE(grid.ColWidths(5), width);
    EXPECT_TRUE(grid.SizeChangedFlag());
    // The sheet keeps the width in Excel units and not in pixels, so the pixel width is converted
    // before comparing. Column 4 was never dragged itself, which shows that the width reached the
    // sheet for the other selected columns too.
    EXPECT_NEAR(double(sheet->GetColRecord(4, 0)->Size), double(PixelToExcelWidth(false, width)),
                1e-9);
}

TEST_F(DesignGridFixture, SizeDisplayShowsExcelWidthPixelsAndMillimetres)
{
    // The millimetres follow from 96 pixels to the inch: 64 * 25.4 / 96 = 16.933. Row heights are
    // given in points, so 18 pixels are 18 * 72 / 96 = 13.50.
    EXPECT_EQ(TDesignGrid::SizeHintText(true, 64),
              QStringLiteral("幅 7.38 (64 Pixel / 16.933mm) "));
    EXPECT_EQ(TDesignGrid::SizeHintText(false, 18),
              QStringLiteral("高さ 13.50 (18 Pixel / 4.763mm) "));
}

TEST_F(DesignGridFixture, CheckBoxCellsCarryTheirStateAsText)
{
    grid.GetCellMethod(2, 3)->SetCellByte(5, CellCode::ItCheckBox);
    Enter(2, 3, "1");
    grid.UpdateCheckBoxes();
    EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("1"));
    grid.GotoCell(2, 3);
    // With the cursor on the cell, the grid's check box is the control that stands there, so
    // clicking it acts on this cell and turns the stored 1 into 0.
    EXPECT_EQ(grid.ControlAt(2, 3), static_cast<QWidget *>(grid.CheckBox()));
    grid.CheckBox()->Click();
    EXPECT_EQ(CellText(sheet, 2, 3), QStringLiteral("0"));
}

TEST_F(DesignGridFixture, EscapeKeepsAFormulaWhetherOrNotItWasEdited)
{
    Enter(2, 3, "4");
    Enter(3, 3, "=B3*2", false);
    ASSERT_EQ(sheet->GetCell(3, 3, 0)->DisplayText(0), QStringLiteral("8"));
    struct Case
    {
        const char *name;
        std::function<void()> before;
    };
    // The cases differ in how far the edit got before Escape. Had the text typed over been stored,
    // the cell would show 5 and have lost its formula.
    const Case cases[] = {
        {"no editor", [] {}},
        {"F2", [] { zqtest::Key(Qt::Key_F2); }},
        {"typed over", [] { zqtest::Type(QStringLiteral("5")); }},
        {"F2 and typed",
         [] {
             zqtest::Key(Qt::Key_F2);
             zqtest::Type(QStringLiteral("+1"));
         }},
    };
    for (const Case &c : cases) {
        grid.setFocus();
        grid.GotoCell(3, 3);
        c.before();
        zqtest::Key(Qt::Key_Escape);
        QString text;
        // The edit text is the formula itself, while DisplayText gives its result, so the two
        // checks cover both what is stored and what is shown.
        sheet->GetEditText(3, 3, text, false);
        EXPECT_EQ(text, QStringLiteral("=B3*2")) << c.name;
        EXPECT_EQ(sheet->GetCell(3, 3, 0)->DisplayText(0), QStringLiteral("8")) << c.name;
        // The first case opens no editor, so a null pointer is as good as a hidden one here.
        EXPECT_FALSE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible()) << c.name;
    }
}

TEST_F(DesignGridFixture, TabEntersTheTypedTextAndMovesAsEnterDoes)
{
    struct Case
    {
        TEnterCursor dir;
        Qt::KeyboardModifiers mods;
        TGridCoord to;
    };
    // All cases start from column 2, row 4. Tab follows the direction set for Enter, so with
    // CursorNone it stores the text and stays.
    const Case cases[] = {
        {CursorRight, Qt::NoModifier, {3, 4}},
        {CursorDownOnly, Qt::NoModifier, {2, 5}},
        {CursorNone, Qt::NoModifier, {2, 4}},
        {CursorRight, Qt::ShiftModifier, {2, 4}}, // Shift+Tab enters and stays
    };
    for (const Case &c : cases) {
        grid.SetAEnterCursor(c.dir);
        grid.setFocus();
        grid.GotoCell(2, 4);
        zqtest::Type(QStringLiteral("12"));
        zqtest::Key(Qt::Key_Tab, c.mods);
        EXPECT_EQ(CellText(sheet, 2, 4), QStringLiteral("12")) << int(c.dir);
        EXPECT_EQ(grid.Col(), c.to.X) << int(c.dir);
        EXPECT_EQ(grid.Row(), c.to.Y) << int(c.dir);
        EXPECT_FALSE(grid.InplaceEditor()->isVisible()) << int(c.dir);
        // Qt normally hands Tab on to the next widget; the grid has to use the key itself and take
        // the focus back from the closed editor.
        EXPECT_TRUE(grid.hasFocus()) << int(c.dir);
        // Emptied so that the next case cannot pass on this one's 12.
        Enter(2, 4, "");
    }
}

TEST_F(DesignGridFixture, DraggedColumnWidthSurvivesLayingOutAgain)
{
    sheet->Options |= tsColsSizing;
    // A dragged width is stored in Excel units and turned back into pixels by the next layout. The
    // spread of widths, with neighbours such as 80 and 81, would reveal a pixel lost in rounding.
    for (int wanted : {64, 72, 80, 81, 97, 150}) {
        // Measured again in every round, because the previous drag has moved the right border.
        const QRect c3 = Cell(3, 0);
        const QPoint border(c3.right() + 1, c3.center().y());
        zqtest::Hover(grid.viewport(), border);
        ASSERT_TRUE(grid.Options() & goColSizing);
        zqtest::Press(grid.viewport(), border);
        // Measured from the column's left edge, so the distance is the full new width and not the
        // change.
        const QPoint to(c3.left() + wanted, border.y());
        zqtest::Move(grid.viewport(), to);
        zqtest::Release(grid.viewport(), to);
        ASSERT_EQ(grid.ColWidths(3), wanted);
        grid.UpdateLayout(7);
        EXPECT_EQ(grid.ColWidths(3), wanted);
    }
}

TEST_F(DesignGridFixture, TypedTextThatIsNoNumberLeavesANumberCellAsItWas)
{
    zqtest::MessageScript messages;
    // Column 2 from row 2 down, which leaves the fixed row out.
    grid.GetRangeMethod(2, 2, 2, 10)->SetCellByte(2, CellCode::DtNumber);
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    struct Case
    {
        const char *typed, *stored;
        bool told;
    };
    // Outside design mode a formula is text like any other and so no number. Full-width digits, a
    // thousands comma and a trailing 円 are accepted, and the plain number is stored.
    const Case cases[] = {
        {"abc", "10.5", true},      {"=B4*2", "10.5", true}, {"１２．５", "12.5", false},
        {"1,234円", "1234", false}, {"-7", "-7", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        messages->shown.clear();
        // Every case starts from the same number, so a refused entry shows as 10.5 coming back.
        Enter(2, 3, "10.5");
        grid.GotoCell(2, 3);
        zqtest::Type(QString::fromUtf8(c.typed));
        // Left without Enter: a click on another cell closes the editor.
        zqtest::ClickCell(grid, 4, 6);
        EXPECT_EQ(CellText(sheet, 2, 3), QString::fromUtf8(c.stored));
        // Stops the case on a wrong count, since the check of the message text reads the first
        // entry.
        ASSERT_EQ(messages->shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(grid.Cells(2, 3), QString::fromUtf8(c.stored));
            // The message names the cell in letter form, column 2 and row 3 being B3, followed by
            // the text that was refused.
            EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("B3「") +
                                                         QString::fromUtf8(c.typed)))
                << messages->shown[0].text.toStdString();
        }
    }
}
