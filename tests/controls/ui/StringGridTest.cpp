// Cells, objects and the row and column views of the string grid.
#include "GridTestUtil.h"
#include "ZqTest.h"
#include "controls/ui/StringGridEx.h"

#include <QSignalSpy>

using namespace zq;

// Cells are addressed column first: (3, 2) is column 3 of row 2. That is why the text comes last
// in both views below, fourth of the four items in Rows(2) and third of the three in Cols(3).
TEST(StringGrid, WorksWithoutEverBeingShown)
{
    TStringGridEx g;
    g.SetColCount(4);
    g.SetRowCount(3);
    g.SetCells(3, 2, QStringLiteral("数量"));
    g.SetObjects(1, 1, QVariant::fromValue<qlonglong>(77));
    EXPECT_EQ(g.Cells(3, 2), QStringLiteral("数量"));
    EXPECT_EQ(g.Objects(1, 1).toLongLong(), 77);
    EXPECT_TRUE(g.Cells(0, 0).isEmpty());
    EXPECT_EQ(g.Rows(2).ToStringList(), (QStringList{"", "", "", "数量"}));
    EXPECT_EQ(g.Cols(3).ToStringList(), (QStringList{"", "", "数量"}));
    g.InvalidateRow(2); // no window: nothing to repaint
}

TEST(StringGrid, RowAndColumnViewsReadAndWriteTheCells)
{
    TStringGridEx g;
    g.SetColCount(4);
    g.SetRowCount(4);
    // Three items for four columns: the column without an item is left empty.
    g.SetRows(0, {"", "工種", "単位"});
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("工種"));
    EXPECT_TRUE(g.Cells(3, 0).isEmpty());
    g.SetCols(0, {"", "1", "2", "3", "surplus"}); // past the count: left out
    EXPECT_EQ(g.Cols(0).Count(), 4);
    EXPECT_EQ(g.Cells(0, 3), QStringLiteral("3"));
    // The view writes through to the grid, so changes made to row appear in g. At this point the
    // row holds "", "工種", "単位", "".
    TStringGridStrings row = g.Rows(0);
    EXPECT_EQ(row.Add(QStringLiteral("数量")), 0); // the first empty item
    EXPECT_EQ(row.Add(QStringLiteral("金額")), 3);
    // Add fills empty items and does not lengthen the row. Items 0 and 3 are now taken, so there
    // is no room left and it throws.
    EXPECT_THROW(row.Add(QStringLiteral("x")), EInvalidGridOperation);
    row.PutObject(2, QStringLiteral("unit"));
    EXPECT_EQ(g.Objects(2, 0).toString(), QStringLiteral("unit"));
    // Clear empties the texts and the objects alike but keeps the number of items, which is the
    // column count.
    row.Clear();
    EXPECT_EQ(g.Rows(0).ToStringList(), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(g.Objects(2, 0).isValid());
}

TEST(StringGrid, LoweredCountsDropTheCellsBeyond)
{
    TStringGridEx g;
    g.SetCells(4, 4, QStringLiteral("x"));
    g.SetCells(1, 1, QStringLiteral("keep"));
    g.SetRowCount(3);
    // Raising a count again must bring up empty cells, which shows that the old text was dropped
    // and not merely hidden. Cell (1, 1) lies inside the lowered counts and survives.
    g.SetRowCount(5);
    g.SetColCount(2);
    g.SetColCount(5);
    EXPECT_TRUE(g.Cells(4, 4).isEmpty());
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("keep"));
}

TEST(StringGrid, DeletingARowMovesTheRowsBelowUp)
{
    TStringGridEx g;
    g.SetRowCount(5);
    g.SetCols(1, {"t", "a", "b", "c", "d"});
    QSignalSpy moved(&g, &TCustomDrawGridEx::OnRowMoved);
    // Row 2 holds "b". The rows with "c" and "d" move up by one, and the whole deletion is
    // reported as one OnRowMoved.
    g.DeleteRow(2);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cols(1).ToStringList(), (QStringList{"t", "a", "c", "d"}));
    EXPECT_EQ(moved.count(), 1);
    g.DeleteColumn(1);
    EXPECT_EQ(g.ColCount(), 4);
    // The column that was at 2, which has no text, has taken the place of the deleted one.
    EXPECT_TRUE(g.Cells(1, 1).isEmpty());
}

TEST(StringGrid, EditTextGoesThroughTheEvents)
{
    TStringGridEx g;
    g.SetCells(2, 2, QStringLiteral("100"));
    // The handler changes the text through the reference, and a direct connection runs it before
    // the emit returns. The editor thus opens with "=100" while the cell still holds "100".
    QObject::connect(&g, &TCustomDrawGridEx::OnGetEditText,
                     [](int, int, QString &v) { v = QStringLiteral("=") + v; });
    QStringList stored;
    QObject::connect(&g, &TCustomDrawGridEx::OnSetEditText, [&](int c, int r, const QString &v) {
        stored << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(v);
    });
    g.SetOptions(g.Options() | goEditing);
    zqtest::ShowActive(g);
    g.setFocus();
    g.SetCol(2);
    g.SetRow(2);
    g.SetEditorMode(true);
    ASSERT_NE(g.InplaceEditor(), nullptr);
    EXPECT_EQ(g.InplaceEditor()->text(), QStringLiteral("=100"));
    // Closing the editor passes its text to OnSetEditText and stores it in the cell, so the added
    // "=" ends up in the grid.
    g.SetEditorMode(false);
    EXPECT_EQ(stored, (QStringList{"2,2:=100"}));
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("=100"));
}

TEST(StringGrid, TextsStayInsideTheirCells)
{
    // Wide characters, digits without a place to break and right-to-left text each take a
    // different way through text layout.
    const QString texts[] = {QStringLiteral("掘削工事の数量計算書（その１）"),
                             QStringLiteral("12345678901234567890"),
                             QStringLiteral("مرحبا بالعالم")};
    for (const QString &text : texts) {
        TStringGridEx g;
        g.SetCells(1, 1, text);
        zqtest::ShowActive(g);
        g.SetCol(3); // both cells drawn plain, in the window colour
        // Cell rectangles are used directly as image coordinates below, which holds at a device
        // pixel ratio of 1.
        const QImage image = g.viewport()->grab().toImage();
        const QRect cell = g.CellRect(1, 1);
        const QRect next = g.CellRect(2, 1);
        int inked = 0;
        // Counts the pixels that differ from the window colour, to prove that the text was drawn
        // at all. Otherwise an empty cell would pass the spill check.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                inked += image.pixelColor(x, y) != g.Color();
        EXPECT_GT(inked, 20) << text.toStdString();
        int spilled = 0;
        // The scan keeps off the edges of the neighbouring cell, so that lines drawn along them
        // are not counted as spilled text.
        for (int y = next.top() + 1; y < next.bottom() - 1; ++y)
            for (int x = next.left() + 1; x < next.right() - 1; ++x)
                spilled += image.pixelColor(x, y) != g.Color();
        EXPECT_EQ(spilled, 0) << text.toStdString();
    }
}
