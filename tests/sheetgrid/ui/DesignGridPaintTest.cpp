// What the spreadsheet control draws, checked on the pixels of an offscreen rendering.
#include "DesignGridFixture.h"

#include "../../common/GuiWait.h"
#include "sheetgrid/Selection.h"

#include <functional>

using namespace zq;

namespace {

// The inside of a cell, clear of its lines and the cursor frame.
QRect Inner(const QRect &r)
{
    // One pixel more goes at the right and bottom, where a cell's own lines run. A cell 20 pixels
    // high keeps rows 3 to 15.
    return r.adjusted(3, 3, -4, -4);
}

} // namespace

TEST_F(DesignGridFixture, ZerosOfNumberCellsAreHiddenUnlessTheSheetShowsThem)
{
    struct Case
    {
        const char *text;
        uint8_t dataType;
        bool zeroDisp;
        bool shown;
    };
    // Hiding needs both a number cell and the option turned off: a 0 in a text cell stays visible,
    // and so does 12 in a number cell.
    const Case cases[] = {
        {"0", CellCode::DtNumber, false, false},   {"0", CellCode::DtNumber, true, true},
        {"12", CellCode::DtNumber, false, true},   {"0", CellCode::DtText, false, true},
        {"abc", CellCode::DtNumber, false, false}, // no digits counts as zero
    };
    grid.GotoCell(6, 9); // keep the cursor frame away
    for (const Case &c : cases) {
        grid.GetCellMethod(2, 3)->SetCellByte(2, c.dataType);
        Enter(2, 3, c.text);
        if (c.zeroDisp)
            sheet->Options |= tsZeroDisp;
        else
            sheet->Options &= ~tsZeroDisp;
        const QImage img = Render();
        // No dark pixel inside the cell means that nothing was written there, so the presence of
        // ink is compared with what the case expects.
        EXPECT_EQ(Ink(img, Inner(Cell(2, 3))) > 0, c.shown)
            << c.text << " type " << int(c.dataType) << " zero display " << c.zeroDisp;
    }
}

TEST_F(DesignGridFixture, MemoHalvesShowValueAndMemoWithTheFrameOnTheEditedHalf)
{
    grid.SetDesignMode(false);
    sheet->SetAllRowHeights(30);
    grid.UpdateLayout(7);
    // The memo text takes its colour from palette entry 43. Making it pure blue lets the pixels
    // tell memo from value, which stays dark.
    sheet->GetPalette()->SetColor(43, PaletteColorFromRgb(0x0000FF));
    grid.GetCellMethod(2, 3)->SetCellByte(6, CellCode::MiBelow); // value above, memo below
    // The last argument picks the half: 0 is the value, 1 the memo.
    sheet->SetCellValue(2, 3, true, false, QStringLiteral("上段"), 0);
    sheet->SetCellValue(2, 3, true, false, QStringLiteral("下段"), 1);
    grid.SetActiveGrid(true);
    grid.GotoCell(2, 3);
    const QRect r = Cell(2, 3);
    const int half = r.height() / 2;
    // Both areas keep clear of the outer edges and of the middle, where the frame may run. In a
    // cell 40 pixels high they cover rows 3 to 17 and 22 to 36, while the frame's middle side is
    // on row 19 or 20.
    const QRect upper(r.x() + 3, r.y() + 3, r.width() - 8, half - 5);
    const QRect lower(r.x() + 3, r.y() + half + 2, r.width() - 8, half - 5);
    auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
    auto dark = [](QColor c) { return c.blue() < 80 && c.red() < 80 && c.green() < 80; };
    auto count = [](const QImage &img, const QRect &rect, auto pred) {
        return CountWhere(img, rect, pred);
    };
    QImage img = Render();
    EXPECT_GT(count(img, upper, dark), 0);
    EXPECT_EQ(count(img, upper, blue), 0);
    EXPECT_GT(count(img, lower, blue), 0);
    EXPECT_EQ(count(img, lower, dark), 0);
    // The frame's lower side runs along the middle outside memo mode ...
    const int x = r.x() + r.width() / 2;
    const QColor black(Qt::black);
    EXPECT_EQ(img.pixelColor(x, r.y()), black);
    // The frame closes on the last pixel row of the upper half, half - 1. In memo mode it opens on
    // the next row, half, so the two positions are one pixel apart.
    EXPECT_EQ(img.pixelColor(x, r.y() + half - 1), black);
    EXPECT_NE(img.pixelColor(x, r.y() + r.height() - 1), black);
    // ... and its upper side there in memo mode.
    sheet->MemoMode = 1;
    // The cursor is set again after the mode changes, so that the frame is drawn for the half now
    // being edited.
    grid.GotoCell(2, 3);
    img = Render();
    EXPECT_NE(img.pixelColor(x, r.y()), black);
    EXPECT_EQ(img.pixelColor(x, r.y() + half), black);
    EXPECT_EQ(img.pixelColor(x, r.y() + r.height() - 1), black);
}

TEST_F(DesignGridFixture, MergedAreaDrawsBordersOnItsOuterEdgesAndDiagonalsAcrossIt)
{
    sheet->MergeCells(2, 3, 1, 2); // columns 2-4, rows 3-4
    TCellObj *tl = sheet->CellForWrite(2, 3);
    // The borders are set on the top left cell alone; the drawing has to carry them out to the
    // edges of the whole area.
    for (int side : {bsTop, bsLeft, bsBottom, bsRight})
        tl->Borders[side] = {-1, LineKind::Thin};
    tl->Borders[bsDiag1] = {-1, LineKind::Thin};
    // With the sheet's own lines off, a black pixel on an edge comes from a border, and the inner
    // edges must show plain white.
    sheet->Options &= ~tsGridLines;
    grid.GotoCell(6, 9);
    const QImage img = Render();
    const QRect a = Cell(2, 3).united(Cell(4, 4));
    // A cell's lines lie on its last pixel row and column. The area's top and left borders
    // therefore fall one pixel outside it, on the neighbours' edges, while the bottom and right
    // ones are on its own last pixels.
    const int top = a.y() - 1, bottom = a.bottom(), left = a.x() - 1, right = a.right();
    // One point near each end and one in the middle column, so that a border drawn along the first
    // cell alone would fail.
    for (int x : {a.x() + 5, Cell(3, 3).center().x(), a.right() - 5}) {
        EXPECT_EQ(img.pixelColor(x, top), QColor(Qt::black)) << x;
        EXPECT_EQ(img.pixelColor(x, bottom), QColor(Qt::black)) << x;
    }
    EXPECT_EQ(img.pixelColor(left, a.y() + 3), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(right, a.bottom() - 3), QColor(Qt::black));
    // No line between the cells of the area: the right edge of column 2 and the bottom edge of
    // row 3, away from the diagonal.
    const QRect c2 = Cell(2, 4);
    EXPECT_EQ(img.pixelColor(c2.right(), c2.bottom() - 2), QColor(Qt::white));
    const QRect c4 = Cell(4, 3);
    EXPECT_EQ(img.pixelColor(c4.x() + 2, c4.bottom()), QColor(Qt::white));
    // The diagonal passes the middle of the area.
    const QPoint centre = a.center();
    // A small square and not a single pixel, since a slanted line may miss the exact centre by
    // rounding.
    EXPECT_GT(Ink(img, QRect(centre - QPoint(2, 2), QSize(5, 5))), 0);
}

TEST_F(DesignGridFixture, OneCellRangeIsNotColouredTwoCellRangeIs)
{
    const QColor selection = SelectionColor(GridColors::Window);
    // If the two colours were equal, the checks below could not tell a selected cell from a plain
    // one.
    EXPECT_NE(selection, GridColors::Window);
    grid.GotoCell(2, 3);
    QImage img = Render();
    EXPECT_EQ(img.pixelColor(Inner(Cell(2, 3)).center()), GridColors::Window);
    // Shift extends the range to columns 2 and 3, and now the start cell is coloured as well,
    // which it was not on its own.
    zqtest::Key(Qt::Key_Right, Qt::ShiftModifier);
    img = Render();
    EXPECT_EQ(img.pixelColor(Inner(Cell(2, 3)).center()), selection);
    EXPECT_EQ(img.pixelColor(Inner(Cell(3, 3)).center()), selection);
    EXPECT_EQ(img.pixelColor(Inner(Cell(4, 3)).center()), GridColors::Window);
}

TEST_F(DesignGridFixture, SelectionColourKeepsHueAndDarkensOtherBackgrounds)
{
    // Each channel is taken to 80 percent and rounded: 51 * 0.8 = 40.8 gives 41.
    EXPECT_EQ(Darken80(QColor(200, 100, 51)), QColor(160, 80, 41));
    EXPECT_EQ(SelectionColor(QColor(200, 100, 50)), QColor(160, 80, 40));
    // The window background does not go through the darkening: it becomes a light tint with the
    // hue of the active caption. The margin of 2 allows for rounding between RGB and HSL.
    const QColor sel = SelectionColor(GridColors::Window);
    EXPECT_NEAR(sel.hslHue(), GridColors::ActiveCaption.hslHue(), 2);
    EXPECT_NEAR(sel.lightness(), 230, 2);
}

TEST_F(DesignGridFixture, WholeRowsSelectedAreColouredAndHideTheCursorFrame)
{
    grid.GotoCell(2, 5);
    QImage img = Render();
    const QRect r = Cell(2, 5);
    // The top side of the cursor frame runs along the cell's first pixel row. The same pixel is
    // read again after the row is selected, when the frame must be gone.
    EXPECT_EQ(img.pixelColor(r.center().x(), r.y()), QColor(Qt::black)); // the frame
    sheet->GetSelectedRows()->Add(5);
    img = Render();
    const QColor selection = SelectionColor(GridColors::Window);
    EXPECT_EQ(img.pixelColor(Inner(Cell(4, 5)).center()), selection);
    EXPECT_EQ(img.pixelColor(Inner(Cell(4, 6)).center()), GridColors::Window);
    EXPECT_NE(img.pixelColor(r.center().x(), r.y()), QColor(Qt::black));
}

TEST_F(DesignGridFixture, DesignModeShowsTheSumCaptionsInNavy)
{
    struct Case
    {
        uint8_t kind;
        bool design;
        bool caption;
    };
    // The row subtotal appears twice to show that the caption depends on the mode, and the
    // calculation event shows that design mode alone does not bring one.
    const Case cases[] = {{CellCode::VkRowSubtotal, true, true},
                          {CellCode::VkColumnTotal, true, true},
                          {CellCode::VkRowTotal, true, true},
                          {CellCode::VkRowSubtotal, false, false},
                          {CellCode::VkCalcEvent, true, false}};
    for (const Case &c : cases) {
        grid.SetDesignMode(c.design);
        grid.UpdateLayout(7);
        grid.GetCellMethod(3, 4)->SetCellByte(8, c.kind);
        sheet->CellForWrite(3, 4)->ValueKind = c.kind;
        sheet->CellForWrite(3, 4)->Modified = 1;
        const QImage img = Render();
        // Blue has to stand out from both other channels by more than 60. Black and grey have
        // equal channels and never pass, while navy at (0, 0, 128) does.
        auto navy = [](QColor x) { return x.blue() > x.red() + 60 && x.blue() > x.green() + 60; };
        EXPECT_EQ(CountWhere(img, Cell(3, 4), navy) > 0, c.caption)
            << "kind " << int(c.kind) << " design " << c.design;
    }
}

TEST_F(DesignGridFixture, GridLinesFollowTheSheetOptionButMarksStay)
{
    grid.GotoCell(6, 9);
    const QRect r = Cell(3, 5);
    // The last pixel row of a cell holds its lower grid line, or the background when lines are
    // off.
    const QPoint bottomEdge(r.center().x(), r.bottom());
    sheet->Options |= tsGridLines;
    EXPECT_EQ(Render().pixelColor(bottomEdge), GridColors::BtnFace);
    sheet->Options &= ~tsGridLines;
    EXPECT_EQ(Render().pixelColor(bottomEdge), GridColors::Window);
    // The fixed-area boundary is drawn in design mode whatever the option.
    const QRect fixed = Cell(3, 1);
    // The option is still off at this point, so the red line under the fixed row cannot come from
    // the ordinary grid lines.
    EXPECT_EQ(Render().pixelColor(fixed.center().x(), fixed.bottom()), QColor(255, 0, 0));
}

TEST_F(DesignGridFixture, PageBreaksAndPrintAreaAreDottedLines)
{
    grid.GotoCell(6, 9);
    grid.GetRowMethod(5)->SetListBool(8, true); // page break
    // The rectangle is left, top, right, bottom: columns 2-4 and rows 3-6. Its lines are therefore
    // looked for above row 3, above row 7 and left of column 5.
    grid.SetPrintArea({2, 3, 4, 6});
    const QImage img = Render();
    const QRect r5 = Cell(3, 5);
    int blue = 0, gaps = 0;
    // The break set on row 5 is drawn along its top, which is the last pixel row of row 4. The
    // scan stops before the last column pixel, where the vertical line between cells runs.
    for (int x = r5.x(); x < r5.right(); ++x) {
        const QColor c = img.pixelColor(x, r5.y() - 1);
        blue += c == QColor(0, 0, 255);
        gaps += c != QColor(0, 0, 255);
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(gaps, 0); // dotted, not solid
    const QColor red(255, 0, 0);
    EXPECT_GT(Count(img, QRect(Cell(3, 3).x(), Cell(3, 3).y() - 1, Cell(3, 3).width(), 1), red), 0);
    EXPECT_GT(Count(img, QRect(Cell(3, 7).x(), Cell(3, 7).y() - 1, Cell(3, 7).width(), 1), red), 0);
    EXPECT_GT(Count(img, QRect(Cell(5, 4).x() - 1, Cell(5, 4).y(), 1, Cell(5, 4).height()), red),
              0);
    // Outside the area's columns nothing is drawn on the top edge.
    EXPECT_EQ(Count(img, QRect(Cell(6, 3).x(), Cell(6, 3).y() - 1, Cell(6, 3).width(), 1), red), 0);
}

TEST_F(DesignGridFixture, FixedSubNumberingShowsOneCaptionOverTheFixedBand)
{
    sheet->SetFixedRows(3);
    grid.SetDesignMode(false);
    grid.UpdateLayout(7);
    grid.SetViewModeRowsNo(noIsFixedSub);
    grid.GotoCell(3, 6);
    const QImage img = Render();
    const QRect band = Cell(0, 1).united(Cell(0, 3));
    // One caption in the middle of the band, no numbers on its rows and no lines between them.
    const QRect middle = Cell(0, 2);
    // The middle one of the three fixed rows holds the caption, because it is centred over the
    // band and not repeated on each row.
    EXPECT_GT(Ink(img, middle.adjusted(2, 1, -2, -1)), 0);
    EXPECT_NE(img.pixelColor(band.center().x(), Cell(0, 1).bottom()), QColor(Qt::black));
    // The area is drawn in further than for the caption, so that the lines around the bar do not
    // count as ink.
    EXPECT_EQ(Ink(img, Cell(0, 1).adjusted(4, 2, -4, -3)), 0);
    // Data rows count from 1 after the fixed band.
    EXPECT_GT(Ink(img, Cell(0, 4).adjusted(2, 1, -2, -1)), 0);
}

TEST_F(DesignGridFixture, NumbersAreRightAlignedAndTextsLeftAligned)
{
    grid.GotoCell(6, 9);
    grid.GetCellMethod(2, 3)->SetCellByte(2, CellCode::DtNumber);
    grid.GetCellMethod(3, 3)->SetCellByte(2, CellCode::DtText);
    Enter(2, 3, "7");
    Enter(3, 3, "X");
    const QImage img = Render();
    auto inkSpan = [&](const QRect &r) {
        int first = -1, last = -1;
        for (int x = r.left(); x <= r.right(); ++x)
            if (Ink(img, QRect(x, r.top(), 1, r.height())) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // Gives the free pixels on the left and on the right of the text. Ink on columns 10 to 15
        // of an area running from 0 to 20 gives 10 and 5, so the smaller number names the side the
        // text leans to.
        return std::pair(first - r.left(), r.right() - last);
    };
    const auto [numLeft, numRight] = inkSpan(Inner(Cell(2, 3)));
    const auto [textLeft, textRight] = inkSpan(Inner(Cell(3, 3)));
    EXPECT_LT(numRight, numLeft);
    EXPECT_LT(textLeft, textRight);
}

TEST_F(DesignGridFixture, ChangedCellRepaintsOnlyItsRow)
{
    struct Spy : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds up the regions of all paint events and, by returning false, lets the viewport
            // draw as usual.
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    };
    // An entry from code, and one typed through the in-place editor (the focus moving to the
    // editor and back must not repaint the grid).
    const std::vector<std::function<void()>> entries = {
        [this] { Enter(2, 5, "123"); },
        [] {
            zqtest::Type(QStringLiteral("456"));
            zqtest::Key(Qt::Key_Return);
        },
    };
    // Enter then leaves the cursor where it is, so no repaint comes from a moving frame.
    grid.SetAEnterCursor(CursorNone);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The entry from code is made with the cursor far away, in column 6, row 9. The typed one
        // needs the cursor on the changed cell itself.
        grid.GotoCell(i == 0 ? 6 : 2, i == 0 ? 9 : 5);
        // Lets the repaints caused by moving the cursor finish before the spy is installed, so
        // they are not counted against the entry.
        zqtest::RunEvents(50);
        Spy spy;
        grid.viewport()->installEventFilter(&spy);
        entries[i]();
        zqtest::RunEvents(50);
        grid.viewport()->removeEventFilter(&spy);
        ASSERT_FALSE(spy.region.isEmpty()) << i;
        EXPECT_TRUE(spy.region.boundingRect().contains(Cell(2, 5))) << i;
        // Rows 8 and 2 stand for the rest of the grid, below and above the changed row; a full
        // repaint would touch both.
        EXPECT_FALSE(spy.region.intersects(Cell(2, 8))) << i;
        EXPECT_FALSE(spy.region.intersects(Cell(2, 2))) << i;
    }
}

TEST_F(DesignGridFixture, CellBackColourForOtherWindows)
{
    grid.GetCellMethod(3, 4)->SetCellBool(0, true); // value protected
    // Protected cells take their background from palette entry 44, so the expected colour is read
    // from there and not written out.
    const QColor protectedBack = PaletteColor(sheet->GetPalette()->GetColor(44));
    struct Case
    {
        int col, row;
        bool rowSelected;
        QColor expected;
    };
    // Selection changes the colour the cell already has: a plain one turns to the selection tint,
    // a protected one becomes a darker shade of its own, and the fixed row has the button colour.
    const Case cases[] = {
        {2, 1, false, GridColors::BtnFace},    {2, 4, false, GridColors::Window},
        {3, 4, false, protectedBack},          {2, 4, true, SelectionColor(GridColors::Window)},
        {3, 4, true, Darken80(protectedBack)},
    };
    for (const Case &c : cases) {
        // Each case starts with no selected rows, otherwise row 4 would stay selected for a later
        // case that expects it plain.
        sheet->GetSelectedRows()->Clear();
        if (c.rowSelected)
            sheet->GetSelectedRows()->Add(c.row);
        EXPECT_EQ(grid.GetCellBackColor(c.col, c.row), c.expected) << c.col << "," << c.row;
    }
}
