// The border palette's side records: preview zones, clicks and presets, reading a block's lines
// (mixed styles included) and writing the changed sides back; where the palettes open.
#include "ZqTest.h"

#include "sheetgrid/Book.h"
#include "sheetgrid/LineBorders.h"
#include "sheetgrid/PalettePlacement.h"

#include <gtest/gtest.h>

using namespace zq;
using L = TLineBorders;

TEST(LineBorders, PreviewZonesPickTheirSides)
{
    // A 169 x 105 preview: the frame runs from (10, 10) to (159, 95).
    struct Case
    {
        int x, y, side;
    };
    // The zones reach past the frame lines by a few pixels: y = 13 is 3 below the top line, x =
    // 156 is 3 left of the right one. The inner lines lie halfway, at x = 84 and about y = 52, and
    // are hit 5 pixels to either side. A point level with a frame line but beyond its end hits
    // nothing: (9, 0) is high enough for the top, but x = 9 lies left of the frame.
    const Case cases[] = {
        {80, 0, L::lbTop},
        {80, 13, L::lbTop},
        {80, 92, L::lbBottom},
        {80, 105, L::lbBottom},
        {0, 50, L::lbLeft},
        {13, 50, L::lbLeft},
        {156, 50, L::lbRight},
        {169, 50, L::lbRight},
        {79, 30, L::lbInnerV},
        {89, 30, L::lbInnerV},
        {40, 47, L::lbInnerH},
        {40, 57, L::lbInnerH},
        {5, 5, -1},
        {165, 100, -1},
        {40, 30, -1},
        {9, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(L::HitSide(c.x, c.y, 169, 105), c.side) << c.x << "," << c.y;
}

TEST(LineBorders, ClicksAndPresets)
{
    L borders;
    // The colour comes before the style, here and in SetOuter and SetInner.
    borders.Click(L::lbTop, 5, 7);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Style, 7);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Color, 5);
    // A second click with the same style removes the setting, but the side stays changed.
    borders.Click(L::lbTop, 5, 7);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Style, -1);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Changed, 1);
    // The side is unset at this point, so the first of these clicks sets style 7 again. The second
    // has another style and replaces it instead of removing it.
    borders.Click(L::lbTop, 5, 7);
    borders.Click(L::lbTop, 2, 9);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Style, 9);
    EXPECT_EQ(borders.GetBorder(L::lbLeft).Changed, 0);

    // SetOuter touches the four frame sides and SetInner the two inner ones. The Changed flags
    // checked after each call show that the other sides, diagonals included, are left alone.
    borders.SetOuter(3, 6);
    for (int side : {L::lbTop, L::lbLeft, L::lbBottom, L::lbRight})
        EXPECT_EQ(borders.GetBorder(side).Style, 6);
    EXPECT_EQ(borders.GetBorder(L::lbInnerV).Changed, 0);
    borders.SetInner(-1, 2);
    EXPECT_EQ(borders.GetBorder(L::lbInnerH).Style, 2);
    EXPECT_EQ(borders.GetBorder(L::lbDiag1).Changed, 0);
    // No lines is style 0, which differs from unset (-1).
    borders.SetNone();
    // The loop runs over every side, so the diagonals are covered too. All must be marked as
    // changed, since only changed sides are written back to a sheet.
    for (int side = 0; side < L::SideCount; ++side) {
        EXPECT_EQ(borders.GetBorder(side).Style, 0);
        EXPECT_EQ(borders.GetBorder(side).Color, -1);
        EXPECT_EQ(borders.GetBorder(side).Changed, 1);
    }
}

TEST(LineBorders, ReadsTheBlocksLinesAndWritesChangedSides)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    sheet->SetColCount(6);
    sheet->SetRowCount(8);
    // The order is left, top, right, bottom: columns 2 to 3 and rows 2 to 4. A block has inner
    // vertical lines only with more than one column, and inner horizontal ones only with more than
    // one row, which ShapeOf reports as flags.
    const TGridRect block{2, 2, 3, 4};
    EXPECT_EQ(L::ShapeOf(block), L::ShapeCols | L::ShapeRows);
    EXPECT_EQ(L::ShapeOf({2, 2, 2, 4}), L::ShapeRows);
    EXPECT_EQ(L::ShapeOf({2, 2, 2, 2}), 0);
    // The top edge is the bottom line of the row above; inner lines differ between cells.
    for (int c = 2; c <= 3; ++c)
        sheet->CellForWrite(c, 1)->Borders[bsBottom] = {4, 7};
    // Cell borders are given as colour, then style. These two inner lines share colour 1 but have
    // styles 1 and 2, so the style reads as mixed while the colour is still reported.
    sheet->CellForWrite(2, 2)->Borders[bsBottom] = {1, 1};
    sheet->CellForWrite(2, 3)->Borders[bsBottom] = {1, 2};
    // Only row 2 of the three rows has a right line. A line beside unset ones is also mixed,
    // whereas the left edge, unset in all rows, reads as -1.
    sheet->CellForWrite(3, 2)->Borders[bsRight] = {6, 9};
    L borders;
    borders.Read(sheet, block);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Style, 7);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Color, 4);
    EXPECT_EQ(borders.GetBorder(L::lbInnerH).Style, L::MixedStyle);
    EXPECT_EQ(borders.GetBorder(L::lbInnerH).Color, 1);
    EXPECT_EQ(borders.GetBorder(L::lbRight).Style, L::MixedStyle);
    EXPECT_EQ(borders.GetBorder(L::lbLeft).Style, -1);
    EXPECT_EQ(borders.GetBorder(L::lbTop).Changed, 0);

    borders.Click(L::lbLeft, 8, 6);
    borders.Write(sheet, block);
    // An edge belongs to two cells, and both must agree: the left line of column 2 is also written
    // as the right line of column 1, in each row of the block.
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(sheet->StoredCell(2, r)->Borders[bsLeft].Style, 6);
        EXPECT_EQ(sheet->StoredCell(1, r)->Borders[bsRight].Color, 8);
    }
    // Unchanged sides keep their lines.
    EXPECT_EQ(sheet->StoredCell(2, 1)->Borders[bsBottom].Style, 7);
    // The inner lines were read as mixed. Had Write treated that record as changed, the separate
    // styles 1 and 2 would have been lost.
    EXPECT_EQ(sheet->StoredCell(2, 3)->Borders[bsBottom].Style, 2);
}

TEST(LineBorders, WidenedByMergedCorners)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    sheet->SetColCount(6);
    sheet->SetRowCount(8);
    // The third argument counts further rows and the fourth further columns: this merge covers
    // columns 1 to 2 of rows 1 to 2, and the next one columns 3 to 5 of row 3. The block's first
    // corner lies in the one and its last corner in the other, so it grows to column 1, row 1 and
    // to column 5, while its last row stays 3.
    sheet->MergeCells(1, 1, 1, 1);
    sheet->MergeCells(3, 3, 0, 2);
    EXPECT_EQ(L::WidenedBlock(sheet, {2, 2, 3, 3}), (TGridRect{1, 1, 5, 3}));
}

TEST(PalettePlacement, KeepsTheDialogOnTheScreen)
{
    const QRect screen(0, 0, 1366, 768);
    const QSize size(190, 205);
    struct Case
    {
        int x, y;
        std::optional<QPoint> at;
    };
    // A palette that just fits stays put: 563 + 205 = 768 and 1176 + 190 = 1366. One pixel lower
    // it moves up to 768 - 205 - 34 = 529, so the 34 counts only once the bottom is passed. Too
    // far right, it is moved back to the edge without such a gap. A negative coordinate gives no
    // position at all.
    const Case cases[] = {
        {-1, 100, std::nullopt},
        {100, -1, std::nullopt},
        {100, 200, QPoint(100, 200)},
        {100, 563, QPoint(100, 563)},
        {100, 564, QPoint(100, 768 - 205 - 34)},
        {1176, 10, QPoint(1176, 10)},
        {1200, 10, QPoint(1366 - 190, 10)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TPalettePlacement::Position(screen, size, c.x, c.y, 34), c.at)
            << c.x << "," << c.y;
}
