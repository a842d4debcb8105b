// The grid's edit area, keyboard moves, fixed-area rules and errors.
#include "GridTestUtil.h"
#include "ZqTest.h"
#include "controls/ui/StringGridEx.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <functional>

using namespace zq;
using namespace zqtest;

namespace {

// Drives a string grid through setters, keys and clicks, then compares its current cell, scroll
// position, selection and cell rectangles. The fixed counts set which leading rows and columns
// stay in place while the rest scrolls, and the edit counts set the first row and column that the
// cursor may enter, so the two areas can differ. Tests that send keys show the grid and give it
// the focus first. This type holds a column and a row together, so that one comparison covers
// both.
struct Cell
{
    int col, row;
    bool operator==(const Cell &) const = default;
};

Cell Current(const TCustomGridEx &g)
{
    return {g.Col(), g.Row()};
}

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the type. Without it a failed comparison would print raw bytes.
void PrintTo(const Cell &c, std::ostream *os)
{
    *os << "(" << c.col << ", " << c.row << ")";
}

// The error text a call raises, empty when none.
QString ErrorOf(const std::function<void()> &call)
{
    // Only the grid's own error is turned into text. Any other exception passes through and fails
    // the test.
    try {
        call();
    } catch (const EInvalidGridOperation &e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(ExtendedGrid, NewGridStartsInsideItsEditAreaAndNeverEntersTheFixedCells)
{
    TStringGridEx g;
    ShowActive(g);
    g.setFocus();
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.EditCols(), 1);
    EXPECT_EQ(g.EditRows(), 1);
    EXPECT_EQ(g.ColWidths(0), 64);
    EXPECT_EQ(g.RowHeights(4), 24);
    EXPECT_EQ(Current(g), (Cell{1, 1}));
    Key(Qt::Key_Up);
    Key(Qt::Key_Left);
    EXPECT_EQ(Current(g), (Cell{1, 1}));
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Current(g), (Cell{1, 1}));
    // This move succeeds, which shows that the keys do arrive and that the refusals above are not
    // lost events.
    Key(Qt::Key_Down);
    EXPECT_EQ(Current(g), (Cell{1, 2}));
}

TEST(ExtendedGrid, KeysMoveTheCurrentCell)
{
    struct Case
    {
        Cell from;
        int key;
        Qt::KeyboardModifiers mods;
        Cell to;
    };
    // With ten columns and fifty rows the last cell is 9,49. The first one that the cursor may
    // enter is 1,1, as row 0 and column 0 are outside the edit area.
    const Case cases[] = {
        {{3, 5}, Qt::Key_Down, Qt::NoModifier, {3, 6}},
        {{3, 5}, Qt::Key_Right, Qt::NoModifier, {4, 5}},
        {{3, 5}, Qt::Key_Home, Qt::NoModifier, {1, 5}},
        {{3, 5}, Qt::Key_End, Qt::NoModifier, {9, 5}},
        {{3, 30}, Qt::Key_Home, Qt::ControlModifier, {1, 1}},
        {{3, 5}, Qt::Key_End, Qt::ControlModifier, {9, 49}},
        {{9, 49}, Qt::Key_Down, Qt::NoModifier, {9, 49}},
        {{9, 49}, Qt::Key_Right, Qt::NoModifier, {9, 49}},
        {{3, 5}, Qt::Key_Up, Qt::ControlModifier, {3, 5}}, // scrolls only
    };
    for (const Case &c : cases) {
        TStringGridEx g;
        g.SetColCount(10);
        g.SetRowCount(50);
        ShowActive(g);
        g.setFocus();
        g.SetCol(c.from.col);
        g.SetRow(c.from.row);
        Key(c.key, c.mods);
        EXPECT_EQ(Current(g), c.to)
            << "key " << c.key << " from " << c.from.col << "," << c.from.row;
    }
}

TEST(ExtendedGrid, PageKeysMoveAndScrollByTheRowsShownWhole)
{
    TStringGridEx g;
    g.SetRowCount(200);
    ShowActive(g);
    g.setFocus();
    Key(Qt::Key_PageDown);
    // The page length depends on the height of the viewport, so it is measured from the start row
    // 1 and not written as a number.
    const int step = g.Row() - 1;
    EXPECT_GT(step, 3);
    EXPECT_EQ(g.TopRow(), 1 + step);
    // The scroll bar counts from the first row that scrolls: with one fixed row, TopRow 1 is value
    // 0.
    EXPECT_EQ(g.verticalScrollBar()->value(), g.TopRow() - g.FixedRows());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(g.Row(), 1 + 2 * step);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Current(g), (Cell{1, 1}));
    EXPECT_EQ(g.TopRow(), 1);
    // The last rows shown whole at the bottom after Ctrl+End.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 199);
    const QRect last = g.CellRect(1, 199);
    // CellRect cuts a rectangle at the edge of the viewport, so the full height of 24 shows that
    // the last row is whole.
    EXPECT_EQ(last.height(), 24);
    EXPECT_LE(last.bottom(), g.viewport()->height() - 1);
}

TEST(ExtendedGrid, EditColsAtTheCountMeansEveryColumnAndTheViewKeepsTheFixedColumns)
{
    TStringGridEx g;
    g.SetColCount(30);
    ShowActive(g);
    g.setFocus();
    g.SetEditCols(30);
    // A value equal to the column count is turned into 0, which opens the fixed column to the
    // cursor as well.
    EXPECT_EQ(g.EditCols(), 0);
    g.SetLeftCol(10); // the current column 1 is out of view
    Key(Qt::Key_Left);
    EXPECT_EQ(Current(g), (Cell{0, 1}));
    // Column 0 is fixed and in view in any case, so the view goes back no further than column 1,
    // the first that scrolls.
    EXPECT_EQ(g.LeftCol(), 1);
    // A click on the fixed column reaches it too.
    ClickCell(g, 2, 2);
    // The click before this one moves the cursor away, so that reaching column 0 is a real move.
    ClickCell(g, 0, 3);
    EXPECT_EQ(Current(g), (Cell{0, 3}));
}

TEST(ExtendedGrid, PageUpStopsAtTheFixedRowsWhileArrowsEnterTheEditableHeader)
{
    TStringGridEx g;
    g.SetRowCount(60);
    g.SetFixedRows(3);
    // Rows 1 and 2 are now fixed and still open to the cursor; only row 0 is closed.
    g.SetEditRows(1);
    ShowActive(g);
    g.setFocus();
    g.SetRow(20);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    // Three pages up from row 20 stop at row 3, the first that scrolls. The arrows then go on
    // through 2 to 1, while TopRow stays at 3 because the header does not scroll.
    EXPECT_EQ(g.Row(), 3);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(g.Row(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.TopRow(), 3);
}

TEST(ExtendedGrid, FixedColsGivesAnUnsetEditAreaItsValue)
{
    struct Case
    {
        int editCols;
        int expected;
    };
    // An edit count of 0 passes for unset and takes over the 3 fixed columns, while a 2 given
    // before stays.
    for (const Case c : {Case{0, 3}, Case{2, 2}}) {
        TStringGridEx g;
        g.SetColCount(8);
        g.SetEditCols(c.editCols);
        g.SetFixedCols(3);
        EXPECT_EQ(g.EditCols(), c.expected) << "EditCols " << c.editCols;
        // The cursor moves to the first column after the fixed ones in both cases, even where an
        // edit count of 2 would let it stand in column 2.
        EXPECT_EQ(Current(g), (Cell{3, 1}));
        EXPECT_EQ(g.LeftCol(), 3);
    }
}

TEST(ExtendedGrid, LoweredColumnCountPutsKeyboardMovesIntoTheLastColumn)
{
    TStringGridEx g;
    g.SetColCount(6);
    g.SetEditCols(4);
    ShowActive(g);
    g.setFocus();
    g.SetColCount(4);
    // Lowering the column count leaves this value alone, whereas SetEditCols would turn a 4 into 0
    // here. No column lies inside the edit area any more, so each keyboard move ends in the last
    // one, 3.
    EXPECT_EQ(g.EditCols(), 4);
    Key(Qt::Key_Down);
    EXPECT_EQ(Current(g), (Cell{3, 2}));
    Key(Qt::Key_Left);
    EXPECT_EQ(Current(g), (Cell{3, 2}));
}

TEST(ExtendedGrid, ShiftKeysExtendTheSelectionFromTheAnchor)
{
    TStringGridEx g;
    g.SetColCount(8);
    g.SetRowCount(8);
    ShowActive(g);
    g.setFocus();
    g.SetCol(2);
    g.SetRow(3);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    // The anchor 2,3 stays, and two steps right and one down bring the other corner to 4,4. The
    // numbers run left, top, right, bottom.
    EXPECT_EQ(g.Selection(), (TGridRect{2, 3, 4, 4}));
    // The cursor is at the moving corner, so Left leads from 4,4 to 3,4 and not from the anchor.
    Key(Qt::Key_Left); // a plain key collapses it
    EXPECT_EQ(g.Selection(), (TGridRect{3, 4, 3, 4}));
}

TEST(ExtendedGrid, TabWalksTheCellsRowByRowOverTabStops)
{
    TStringGridEx g;
    g.SetOptions(g.Options() | goTabs);
    ShowActive(g);
    g.setFocus();
    g.SetTabStops(2, false);
    g.SetCol(3);
    std::vector<Cell> seen;
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Tab);
        seen.push_back(Current(g));
    }
    // From 3,1 the first Tab reaches the last column. The next one wraps to column 1 of row 2, as
    // column 0 is outside the edit area, and the third jumps over column 2, which is no tab stop.
    EXPECT_EQ(seen, (std::vector<Cell>{{4, 1}, {1, 2}, {3, 2}, {4, 2}}));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Current(g), (Cell{3, 2}));
    // With goTabs the grid uses the key itself; otherwise Tab would hand the focus to another
    // widget.
    EXPECT_EQ(QApplication::focusWidget(), &g);
}

TEST(ExtendedGrid, SelectCellCanRefuseAMove)
{
    TStringGridEx g;
    ShowActive(g);
    g.setFocus();
    // The handler refuses column 3 through the bool reference, whether a key or a setter asks.
    QObject::connect(&g, &TCustomDrawGridEx::OnSelectCell,
                     [](int col, int, bool &can) { can = col != 3; });
    QSignalSpy clicks(&g, &TCustomGridEx::OnClick);
    g.SetCol(3);
    EXPECT_EQ(g.Col(), 1);
    Key(Qt::Key_Right);
    // The first Right reached column 2; this one asks for column 3 and is refused.
    Key(Qt::Key_Right);
    EXPECT_EQ(g.Col(), 2);
    // Refused moves count as well: one call of SetCol and two keys make three, though only one of
    // them moved the cursor.
    EXPECT_EQ(clicks.count(), 3); // every keyboard or property move fires OnClick
}

TEST(ExtendedGrid, InvalidOperationsRaiseTheirTexts)
{
    const QString index = QStringLiteral("グリッドインデックス が範囲を超えています");
    struct Case
    {
        const char *what;
        std::function<void(TStringGridEx &)> call;
        QString text;
    };
    // The grid has 5 columns and 7 rows, so 5 and 7 are the first values out of range. Fixed
    // counts, bad indexes and deletions each have their own text.
    const std::vector<Case> cases = {
        {"negative fixed columns", [](TStringGridEx &g) { g.SetFixedCols(-1); }, index},
        {"fixed columns at the count", [](TStringGridEx &g) { g.SetFixedCols(5); },
         QStringLiteral("固定列の数は列数より小さくなければなりません")},
        {"fixed rows at the count", [](TStringGridEx &g) { g.SetFixedRows(7); },
         QStringLiteral("固定行の数は行数より小さくなければなりません")},
        {"negative edit rows", [](TStringGridEx &g) { g.SetEditRows(-1); }, index},
        {"negative edit columns", [](TStringGridEx &g) { g.SetEditCols(-2); }, index},
        {"width past the count", [](TStringGridEx &g) { g.SetColWidths(5, 10); }, index},
        {"negative height", [](TStringGridEx &g) { g.SetRowHeights(-1, 10); }, index},
        {"column outside", [](TStringGridEx &g) { g.SetCol(5); }, index},
        {"row outside", [](TStringGridEx &g) { g.SetRow(-1); }, index},
        {"delete a missing row", [](TStringGridEx &g) { g.DeleteRow(7); },
         QStringLiteral("削除する行または列が多すぎます")},
        {"size table too large",
         [](TStringGridEx &g) {
             g.SetColWidths(1, 30);
             g.SetColCount(134217726);
         },
         QStringLiteral("グリッドが大きすぎます")},
        {"insert through a row view",
         [](TStringGridEx &g) { g.Rows(1).Insert(0, QStringLiteral("x")); },
         QStringLiteral("グリッドの行を追加/削除することはできません")},
        {"delete through a column view", [](TStringGridEx &g) { g.Cols(1).Delete(0); },
         QStringLiteral("グリッドの行を追加/削除することはできません")},
    };
    for (const Case &c : cases) {
        TStringGridEx g;
        // Unlike counts for rows and columns show up a check made against the wrong one. The grid
        // is new for every case, so no refused call can affect the next.
        g.SetRowCount(7);
        EXPECT_EQ(ErrorOf([&] { c.call(g); }), c.text) << c.what;
        EXPECT_EQ(g.ColCount(), 5) << c.what; // a refused change leaves the grid as it was
        EXPECT_EQ(Current(g), (Cell{1, 1})) << c.what;
    }
}

TEST(ExtendedGrid, LoweringACountLowersTheFixedCountFirst)
{
    TStringGridEx g;
    g.SetFixedCols(3);
    // The fixed count has to stay below the column count, so three columns leave room for two
    // fixed ones.
    g.SetColCount(3);
    EXPECT_EQ(g.FixedCols(), 2);
    // A grid keeps at least one column, so 0 becomes 1, and that one cannot be fixed.
    g.SetColCount(0);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.FixedCols(), 0);
}

TEST(ExtendedGrid, DefaultSizesDiscardTheOwnSizes)
{
    TStringGridEx g;
    g.SetColWidths(2, 100);
    g.SetRowHeights(3, 40);
    EXPECT_EQ(g.ColWidths(2), 100);
    // Reading past the count is allowed, while setting a width there raises an error.
    EXPECT_EQ(g.ColWidths(9), 64); // past the count: the default
    g.SetDefaultColWidth(80);
    g.SetDefaultRowHeight(30);
    EXPECT_EQ(g.ColWidths(2), 80);
    EXPECT_EQ(g.RowHeights(3), 30);
}

TEST(ExtendedGrid, CellRectAndMouseToCellAgree)
{
    TStringGridEx g;
    g.SetColCount(40);
    g.SetRowCount(40);
    // One wide column moves all those after it: column 4 starts 90 - 64 = 26 pixels further right,
    // which dividing by an equal width would miss.
    g.SetColWidths(3, 90);
    ShowActive(g);
    for (const Cell c : {Cell{0, 0}, Cell{1, 0}, Cell{0, 5}, Cell{3, 2}, Cell{4, 7}}) {
        const QRect r = g.CellRect(c.col, c.row);
        ASSERT_FALSE(r.isEmpty()) << c.col << "," << c.row;
        int col = 0, row = 0;
        g.MouseToCell(r.center().x(), r.center().y(), col, row);
        EXPECT_EQ((Cell{col, row}), c);
        // The corner belongs to the cell too, so an error of one pixel at the edge shows here and
        // not at the centre.
        g.MouseToCell(r.left(), r.top(), col, row);
        EXPECT_EQ((Cell{col, row}), c);
    }
    EXPECT_EQ(g.CellRect(3, 2).width(), 90);
    // Scrolled out of view: all zero.
    g.SetTopRow(10);
    EXPECT_EQ(g.CellRect(3, 2), QRect(0, 0, 0, 0));
    // The fixed row does not scroll, so its cell in the same column is still in view.
    EXPECT_FALSE(g.CellRect(3, 0).isEmpty());
    // Outside the cells both parts are -1.
    g.SetColCount(2);
    g.SetRowCount(2);
    int col = 0, row = 0;
    // Two columns end at 2 x 65 = 130 pixels, so x 300 is beyond them. Although y 10 lies in row
    // 0, both parts become -1.
    g.MouseToCell(300, 10, col, row);
    EXPECT_EQ((Cell{col, row}), (Cell{-1, -1}));
}

TEST(ExtendedGrid, VisibleCountsIncludeThePartlyShownCell)
{
    TStringGridEx g;
    g.SetColCount(50);
    g.SetRowCount(50);
    ShowActive(g);
    // A viewport five column pitches (64 and the line) and 30 pixels wide.
    g.resize(g.width() - g.viewport()->width() + 65 * 5 + 30, g.height());
    // The counts below depend on this exact width, so the test stops here if the resize did not
    // give it.
    ASSERT_EQ(g.viewport()->width(), 65 * 5 + 30);
    g.SetTopRow(7);
    g.SetLeftCol(4);
    // Counted from the first scrollable cell shown, up to the first one not shown at all.
    int cols = 0;
    // The loop relies on CellRect giving an empty rectangle for a cell out of view; a cell cut at
    // the edge still counts.
    while (!g.CellRect(g.LeftCol() + cols, 0).isEmpty())
        ++cols;
    int rows = 0;
    while (!g.CellRect(0, g.TopRow() + rows).isEmpty())
        ++rows;
    EXPECT_EQ(g.VisibleColCount(), cols);
    EXPECT_EQ(g.VisibleRowCount(), rows);
    EXPECT_EQ(cols, 5); // four whole beside the fixed column and one of 30 pixels
    // Column 0 and four whole columns take 5 x 65 = 325 of the 355 pixels, which leaves 30 for
    // column 8.
    EXPECT_EQ(g.CellRect(g.LeftCol() + 4, 0).width(), 30);
    EXPECT_EQ(g.GridWidth(), g.viewport()->width());
}
