// The grid under the mouse: clicks in and out of the edit area, range selection, sizing and
// moving of rows and columns, the wheel, and what the painted cells show.
#include "GridTestUtil.h"
#include "ZqTest.h"
#include "controls/ui/StringGridEx.h"

#include <QSignalSpy>
#include <QWheelEvent>

using namespace zq;
using namespace zqtest;

namespace {

// Presses at From, moves through the points given and releases at the last one; Hold lets the
// 60 ms timer run before the release.
void Drag(TCustomGridEx &g, QPoint from, const std::vector<QPoint> &through,
          Qt::KeyboardModifiers mods = Qt::NoModifier, int hold = 0)
{
    // The events go to the viewport, because a scroll area gets its mouse input there and the cell
    // positions are viewport coordinates.
    QTest::mousePress(g.viewport(), Qt::LeftButton, mods, from);
    for (const QPoint &p : through)
        QTest::mouseMove(g.viewport(), p);
    if (hold)
        QTest::qWait(hold);
    // The release takes the last point of the list, so the list must not be empty.
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, mods, through.back());
}

// Column 2's texts from row 0 down.
QStringList ColumnTexts(TStringGridEx &g, int col)
{
    return g.Cols(col).ToStringList();
}

} // namespace

TEST(GridMouse, PlainClickMovesWithoutOnClickAndASecondClickOpensTheEditor)
{
    TStringGridEx g;
    g.SetOptions(g.Options() | goEditing);
    g.SetCells(2, 3, QStringLiteral("掘削"));
    ShowActive(g);
    QSignalSpy clicks(&g, &TCustomGridEx::OnClick);
    QSignalSpy presses(&g, &TCustomGridEx::OnMouseDown);
    // The first click only makes the cell current. The editor opens with the second one, because
    // the cell is then already the current one.
    ClickCell(g, 2, 3);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(presses.count(), 1);
    EXPECT_FALSE(g.EditorMode());
    ClickCell(g, 2, 3);
    ASSERT_TRUE(g.EditorMode());
    ASSERT_NE(g.InplaceEditor(), nullptr);
    EXPECT_TRUE(g.InplaceEditor()->isVisible());
    // The editor covers exactly the cell, and it takes the keyboard focus from the grid.
    EXPECT_EQ(g.InplaceEditor()->geometry(), g.CellRect(2, 3));
    EXPECT_EQ(g.InplaceEditor()->text(), QStringLiteral("掘削"));
    EXPECT_EQ(QApplication::focusWidget(), g.InplaceEditor());
    EXPECT_EQ(clicks.count(), 0);
    // With the editor open a click elsewhere moves there and closes it.
    ClickCell(g, 3, 1);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_FALSE(g.InplaceEditor()->isVisible());
}

TEST(GridMouse, ShiftClickExtendsTheSelectionOnlyWithRangeSelect)
{
    // The current cell starts at (1, 1) and the click with Shift goes to (3, 4). With
    // goRangeSelect the current cell stays and the selection runs from 1, 1 to 3, 4. Without it
    // the click is a plain move, and the selection is the single cell (3, 4). Editing makes no
    // difference to either.
    struct Case
    {
        TGridOptions options;
        TGridRect selection;
        int col, row;
    };
    const TGridOptions lines = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
    const Case cases[] = {
        {lines | goRangeSelect, {1, 1, 3, 4}, 1, 1},
        {lines | goRangeSelect | goEditing, {1, 1, 3, 4}, 1, 1},
        {lines, {3, 4, 3, 4}, 3, 4},
        {lines | goEditing, {3, 4, 3, 4}, 3, 4},
    };
    for (const Case &c : cases) {
        TStringGridEx g;
        g.SetRowCount(8);
        g.SetOptions(c.options);
        ShowActive(g);
        QSignalSpy clicks(&g, &TCustomGridEx::OnClick);
        ClickCell(g, 3, 4, Qt::ShiftModifier);
        EXPECT_EQ(g.Selection(), c.selection) << int(c.options);
        EXPECT_EQ(g.Col(), c.col);
        EXPECT_EQ(g.Row(), c.row);
        // Releasing after range selection is the one press that fires OnClick.
        EXPECT_EQ(clicks.count(), c.selection.Left == 1 ? 1 : 0);
    }
}

TEST(GridMouse, DraggingWithoutShiftDoesNotSelectARange)
{
    TStringGridEx g;
    ShowActive(g);
    Drag(g, CellCenter(g, 1, 1), {CellCenter(g, 2, 2), CellCenter(g, 3, 3)});
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 1, 1}));
    // The range starts at the current cell (1, 1), not at the pressed cell (2, 2), and ends at the
    // last point of the drag.
    Drag(g, CellCenter(g, 2, 2), {CellCenter(g, 3, 2), CellCenter(g, 4, 3)}, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 4, 3}));
}

TEST(GridMouse, RangeSelectionNeverEntersCellsBeforeTheEditArea)
{
    TStringGridEx g;
    g.SetColCount(8);
    // Columns 0 to 2 lie before the edit area, which begins at column 3.
    g.SetEditCols(3);
    ShowActive(g);
    g.SetCol(5);
    // The pointer goes on left to column 0, but the selection stops at column 3. Its right edge is
    // the current column 5, and its rows run from the current row 1 to row 3 under the pointer.
    Drag(g, CellCenter(g, 4, 2),
         {CellCenter(g, 3, 3), CellCenter(g, 2, 3), CellCenter(g, 1, 3), CellCenter(g, 0, 3)},
         Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{3, 1, 5, 3}));
}

TEST(GridMouse, ClickBeforeTheEditAreaChangesNothingButFiresOnMouseDown)
{
    TStringGridEx g;
    // This puts column 1 outside the edit area, so the first click below tests that area and the
    // other two the fixed cells.
    g.SetEditCols(2);
    ShowActive(g);
    g.SetCol(3);
    QSignalSpy presses(&g, &TCustomGridEx::OnMouseDown);
    QSignalSpy clicks(&g, &TCustomGridEx::OnClick);
    ClickCell(g, 1, 3);
    ClickCell(g, 0, 2); // fixed column
    ClickCell(g, 2, 0); // fixed row
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(presses.count(), 3);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(GridMouse, RowMovingStartsOnlyFromColumnZero)
{
    // Both columns are fixed here, and the same drag is made from each, so the pressed column
    // alone decides whether the row moves.
    for (int pressCol : {1, 0}) {
        TStringGridEx g;
        g.SetFixedCols(2);
        g.SetEditCols(2); // column 1 is a fixed column outside the edit area
        g.SetRowCount(8);
        g.SetOptions(g.Options() | goRowMoving);
        for (int r = 0; r < 8; ++r)
            g.SetCells(2, r, QStringLiteral("r%1").arg(r));
        ShowActive(g);
        QSignalSpy moved(&g, &TCustomDrawGridEx::OnRowMoved);
        Drag(g, CellCenter(g, pressCol, 3), {CellCenter(g, 2, 4), CellCenter(g, 2, 5)});
        if (pressCol == 0) {
            // Needed before the arguments of the first signal are read. They are the old and the
            // new index of the row.
            ASSERT_EQ(moved.count(), 1);
            EXPECT_EQ(moved.at(0).at(0).toInt(), 3);
            EXPECT_EQ(moved.at(0).at(1).toInt(), 5);
            // Row 3 is taken out and put in at index 5, so r4 and r5 each move up by one.
            EXPECT_EQ(ColumnTexts(g, 2).join(u' '), QStringLiteral("r0 r1 r2 r4 r5 r3 r6 r7"));
        } else {
            EXPECT_EQ(moved.count(), 0);
            EXPECT_EQ(g.Cells(2, 3), QStringLiteral("r3"));
        }
    }
}

TEST(GridMouse, ColumnMovingCarriesDataAndWidth)
{
    TStringGridEx g;
    g.SetColCount(6);
    g.SetOptions(g.Options() | goColMoving);
    for (int c = 0; c < 6; ++c)
        g.SetCells(c, 1, QStringLiteral("c%1").arg(c));
    // A width other than the default of 64 shows whether the width goes along with the data.
    g.SetColWidths(2, 40);
    ShowActive(g);
    g.SetCol(2);
    QSignalSpy moved(&g, &TCustomDrawGridEx::OnColumnMoved);
    // Along the fixed row the pointer is followed by the timer.
    Drag(g, CellCenter(g, 2, 0), {CellCenter(g, 3, 0), CellCenter(g, 4, 0)}, {}, 200);
    ASSERT_EQ(moved.count(), 1);
    // Column 2 ends up at index 4, and c3 and c4 each move one place to the left.
    EXPECT_EQ(g.Rows(1).ToStringList().join(u' '), QStringLiteral("c0 c1 c3 c4 c2 c5"));
    EXPECT_EQ(g.ColWidths(4), 40);
    // Index 2 now holds the former column 3 with its default width.
    EXPECT_EQ(g.ColWidths(2), 64);
    EXPECT_EQ(g.Col(), 4); // the current cell travels with its column
}

TEST(GridMouse, DraggingABorderInTheFixedRowSizesTheColumn)
{
    struct Case
    {
        bool columns;
        int index;
        int delta;
        int expected;
    };
    // Columns start 64 wide and rows 24 high. So 64 + 30 = 94, 64 - 20 = 44 and 24 + 16 = 40,
    // while 64 - 70 would be below zero and leaves the 64.
    const Case cases[] = {
        {true, 2, 30, 94},
        {true, 1, -20, 44},
        {true, 1, -70, 64}, // too small: unchanged
        {false, 2, 16, 40},
    };
    for (const Case &c : cases) {
        TStringGridEx g;
        g.SetOptions(g.Options() | goColSizing | goRowSizing);
        ShowActive(g);
        const QRect cell = c.columns ? g.CellRect(c.index, 0) : g.CellRect(0, c.index);
        // QRect::right and bottom give the last pixel inside the cell, so one more is the grid
        // line that can be dragged. Columns are gripped in the fixed row, rows in the fixed
        // column.
        const QPoint border = c.columns ? QPoint(cell.right() + 1, cell.center().y())
                                        : QPoint(cell.center().x(), cell.bottom() + 1);
        Hover(g.viewport(), border);
        EXPECT_EQ(g.viewport()->cursor().shape(), c.columns ? Qt::SplitHCursor : Qt::SplitVCursor);
        const QPoint to = border + (c.columns ? QPoint(c.delta, 0) : QPoint(0, c.delta));
        QTest::mousePress(g.viewport(), Qt::LeftButton, {}, border);
        // The state is checked between press and release, since it exists only while the button is
        // down.
        EXPECT_EQ(g.GridState(), c.columns ? gsColSizing : gsRowSizing);
        QTest::mouseMove(g.viewport(), to);
        QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(g.GridState(), gsNormal);
        EXPECT_EQ(c.columns ? g.ColWidths(c.index) : g.RowHeights(c.index), c.expected)
            << (c.columns ? "column " : "row ") << c.index << " by " << c.delta;
    }
}

TEST(GridMouse, HoldingThePointerPastTheEdgeScrollsWhileSelecting)
{
    TStringGridEx g;
    g.SetRowCount(100);
    ShowActive(g);
    const QPoint start = CellCenter(g, 1, 2);
    // The last pixel line of the viewport. The pointer stays there without moving, so further
    // scrolling has to come from the timer.
    const QPoint below(start.x(), g.viewport()->height() - 1);
    QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, start);
    QTest::mouseMove(g.viewport(), below);
    // The current row 1 is the top of the range, so its bottom is the end that moves.
    const int anchorBefore = g.Selection().Bottom;
    QTest::qWait(400); // several 60 ms ticks
    const int anchorAfter = g.Selection().Bottom;
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, below);
    // In 400 ms there is time for about six ticks. Asking for more than two rows leaves room for a
    // slow machine.
    EXPECT_GT(anchorAfter, anchorBefore + 2);
    EXPECT_GT(g.TopRow(), 1);
    EXPECT_EQ(g.Row(), 1); // the current cell stays; the anchor moved
}

TEST(GridMouse, WheelMovesTheCurrentRowAndDoubleClickOnlyFiresOnDblClick)
{
    TStringGridEx g;
    g.SetRowCount(10);
    ShowActive(g);
    const QPoint pos = CellCenter(g, 2, 2);
    auto wheel = [&](int delta) {
        // Qt reports 120 for one notch of the wheel, and negative values for turning it towards
        // the user.
        QWheelEvent e(pos, g.viewport()->mapToGlobal(pos), {}, {0, delta}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &e);
    };
    wheel(-120);
    wheel(-240);
    // From row 1, one notch down and then two in a single event make 1 + 1 + 2 = 4.
    EXPECT_EQ(g.Row(), 4);
    wheel(120);
    EXPECT_EQ(g.Row(), 3);
    bool handled = true;
    QObject::connect(&g, &TCustomGridEx::OnMouseWheelDown,
                     [&](TShiftState, const QPoint &, bool &h) { h = handled; });
    wheel(-120);
    EXPECT_EQ(g.Row(), 3);

    QSignalSpy dbl(&g, &TCustomGridEx::OnDblClick);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, CellCenter(g, 3, 3));
    EXPECT_EQ(dbl.count(), 1);
}

TEST(GridMouse, PaintShowsFixedCellsSelectionAndFocusedCell)
{
    TStringGridEx g;
    g.SetOptions(g.Options() | goRangeSelect);
    ShowActive(g);
    g.setFocus();
    g.SetSelection({1, 1, 3, 2}); // anchor (1, 1), current (3, 2)
    // Colours are read from the picture at CellRect positions, which fits as long as one image
    // pixel stands for one viewport pixel.
    const QImage image = g.viewport()->grab().toImage();
    auto at = [&](int col, int row) {
        const QRect r = g.CellRect(col, row);
        // Samples a point below the middle of the cell but still inside its border: with a height
        // of 24 it lies 8 pixels under the centre.
        return image.pixelColor(r.center() + QPoint(0, r.height() / 3));
    };
    const QPalette &pal = g.palette();
    EXPECT_EQ(at(0, 2), g.FixedColor());
    EXPECT_EQ(at(1, 1), pal.color(QPalette::Highlight));
    EXPECT_EQ(at(2, 2), pal.color(QPalette::Highlight));
    EXPECT_EQ(at(3, 2), g.Color()); // the focused current cell keeps the window colour
    EXPECT_EQ(at(4, 3), g.Color());
    // A vertical grid line right of a scrollable cell, black ones in the fixed area.
    const QRect cell = g.CellRect(2, 3);
    // The line is drawn just outside the cell rectangle, one pixel after its right edge.
    EXPECT_EQ(image.pixelColor(cell.right() + 1, cell.center().y()), QColor(0xC0, 0xC0, 0xC0));
    const QRect fixedCell = g.CellRect(0, 3);
    EXPECT_EQ(image.pixelColor(fixedCell.right() + 1, fixedCell.center().y()), QColor(Qt::black));
}
