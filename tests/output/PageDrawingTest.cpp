// One page of a print book on the drawing layer: where texts, borders, fills and pictures go,
// and the page decorations by paper, orientation and options.
#include "output/PageDrawing.h"
#include "PrintBookFixture.h"
#include "ZqTest.h"
#include "foundation/ObjectBytes.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/SheetLayout.h"

#include <QImage>
#include <QPainter>

using namespace zq;

namespace {

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

using TItem = TCrDraw::TItem;
using TItemKind = TCrDraw::TItemKind;

// Fixture for the tests that draw a book's page: a test writes cells through the base fixture,
// sets options and info, calls Render and then looks up what lies in draw. Lengths are hundredths
// of a millimetre, counted from where the layer starts, so the top left cell lies at 0, 0 and
// things in the margin have negative places.
class PageDrawingTest : public zqtest::PrintBookTest
{
protected:
    // Draws page Index of the book on the form of its sheet's paper and orientation.
    void Render(int index = 0)
    {
        // The pages are worked out again on each call, so whatever a test changed in the book
        // since its last Render counts.
        const std::vector<TPrnPage> pages = book->Pages();
        // A failed ASSERT leaves Render but not the test that called it, which goes on with
        // whatever draw holds at that point.
        ASSERT_LT(size_t(index), pages.size());
        const TSheet *sheet = book->SheetAt(pages[size_t(index)])->Sheet;
        const std::optional<TCrPageForm> form = OpenPageForm(
            QStringLiteral(ZQ_SOURCE_DIR "/data/forms"), sheet->PaperSize, sheet->PaperOrient);
        ASSERT_TRUE(form);
        m_form = *form;
        // Tests render several times into the same draw, so the items of the last round go first.
        draw.Clear();
        // The drawing is made here rather than once in the fixture, so it starts from the options
        // as the test has set them by now.
        TPageDrawing drawing(options);
        // Pages are numbered from 1 for the drawing but from 0 in the list; a result of 0 means it
        // went well.
        EXPECT_EQ(drawing.RenderPages(draw, m_form, *book, index + 1, info, pages[size_t(index)]),
                  0);
    }
    // Answers the items in the order they were drawn, which tests rely on when they index them.
    // The pointers lead into draw's own list, so they are good until the next Render clears it and
    // must be looked up again after that.
    std::vector<const TItem *> Items(TItemKind kind, TCrDraw::TLayer layer = TCrDraw::lyPaper)
    {
        std::vector<const TItem *> items;
        for (const TItem &item : draw.Items(layer))
            if (item.Kind == kind)
                items.push_back(&item);
        return items;
    }
    // Looks through the paper layer for an item with exactly this text and answers the first, or
    // null where there is none. A text drawn twice goes unnoticed here and has to be counted
    // through Items.
    const TItem *Text(const QString &text)
    {
        for (const TItem *item : Items(TItemKind::Text))
            if (item->Text == text)
                return item;
        return nullptr;
    }
    // Columns (rows) First to Last as printed: their pixels added, then converted.
    int Cols(int first, int last)
    {
        int pixels = 0;
        for (int c = first; c <= last; ++c) {
            // Columns count from 1, so C begins at Cols(1, 2) and is Cols(3, 3) wide. A negative
            // size means that the column has none of its own and takes the sheet's default.
            const Extended size = Grid()->GetColRecord(c, 0)->Size;
            pixels += ExcelWidthToPixel(false, size < 0 ? Grid()->DefColWidth : size);
        }
        return GridPixelsToUnits(pixels);
    }
    // Row heights are in points where column widths are in characters, hence the other conversion;
    // a negative size again stands for the default.
    int Rows(int first, int last)
    {
        int pixels = 0;
        for (int r = first; r <= last; ++r) {
            const Extended size = Grid()->GetRowRecord(r, 0)->Size;
            pixels += PointToPixel(false, size < 0 ? Grid()->DefRowHeight : size);
        }
        return GridPixelsToUnits(pixels);
    }

    TPagePrintOptions options;
    TPageInfo info;
    TCrDraw draw;
    // The form of the last Render, kept so that a test can work out places from the paper's size.
    TCrPageForm m_form;
};

TEST_F(PageDrawingTest, ARightAlignedTextWiderThanItsCellRunsOverTheLeftNeighbour)
{
    const QString text = U("右寄せの長い注記は左へはみ出す");
    At("C2")->SetText(text);
    At("C2")->SetHAlign(Code(TXlsCode::HAlignRight));
    At("C3")->SetText(U("左"));
    Render();
    const TItem *item = Text(text);
    ASSERT_NE(item, nullptr);
    // The left edge and the width of column C, the cell's own place without the overrun.
    const int x = Cols(1, 2), w = Cols(3, 3);
    const int size = PointsToUnits(11);
    EXPECT_EQ(item->State->Align, TCrDraw::taRight);
    EXPECT_EQ(item->Rect.right(), x + w);
    // Fifteen full-width characters are 30 half widths, each half the font size, so the box is as
    // wide as the text and not as the cell.
    EXPECT_EQ(item->Rect.width(), 30 * size / 2);
    // The right edge stays on the cell's, so the surplus width goes to the left, into column B.
    EXPECT_LT(item->Rect.left(), x);
    // A short text keeps to its cell: 1 mm in from the left, 0.5 mm down at the top.
    const TItem *left = Text(U("左"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Rect.left(), x + 100);
    // The inset is taken from the left alone: the box still ends at the cell's right edge.
    EXPECT_EQ(left->Rect.width(), w - 100);
    EXPECT_EQ(left->Rect.top(), Rows(1, 2) + 50);
    EXPECT_EQ(left->State->FontSize, size);
    EXPECT_EQ(left->State->FontName, U("ＭＳ 明朝"));
}

TEST_F(PageDrawingTest, ADoubleBorderDrawsASecondLineHalfAMillimetreOutside)
{
    At("B2")->SetBorderRight(Code(TXlsCode::LineDouble), -1);
    At("B4")->SetBorderBottom(Code(TXlsCode::LineDouble), 16);
    Render();
    // The cell's edges: its place and its size, each converted.
    const int right = Cols(1, 1) + Cols(2, 2);
    // Row 4 begins after rows 1 to 3. Converting place and size apart can round to another unit
    // than converting Rows(1, 4) in one go.
    const int bottom = Rows(1, 3) + Rows(4, 4);
    std::vector<QLineF> lines;
    for (const TItem *item : Items(TItemKind::Line)) {
        // The drawing also holds line items without a style; they show nothing and would upset the
        // count.
        if (item->State->LineStyle == TCrDraw::lsNone)
            continue;
        EXPECT_EQ(item->State->LineWidth, 30);
        lines.emplace_back(item->Rect.topLeft(), item->Rect.bottomRight());
    }
    // Two double borders of two lines each, B2's right one before B4's bottom one, and of each
    // pair the line on the cell's edge first.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].x1(), right);
    EXPECT_EQ(lines[1].x1(), right + 50);
    EXPECT_EQ(lines[1].x2(), right + 50);
    EXPECT_EQ(lines[2].y1(), bottom);
    EXPECT_EQ(lines[3].y1(), bottom + 50);
}

TEST_F(PageDrawingTest, AMergedAreaIsDrawnOnceWithTheLastCellsBottomAndRight)
{
    At("B2:D3")->SetMerge(true);
    At("B2")->SetText(U("見出し"));
    // Column first, then row: this is D3, the bottom right cell of the merged area.
    TCellObj *last = Cell(4, 3);
    // The second value picks the line: 8, 7 and 6 come out below as widths of 100, 50 and 30, so
    // each line can be traced to the border it came from.
    last->Borders[bsBottom] = {-1, 8};
    last->Borders[bsRight] = {-1, 7};
    Cell(2, 2)->Borders[bsTop] = {-1, 6};
    Render();
    int texts = 0;
    // Counted over all text items, because Text stops at the first match and would not show a
    // second drawing.
    for (const TItem *item : Items(TItemKind::Text))
        texts += item->Text == U("見出し");
    EXPECT_EQ(texts, 1);
    const int x = Cols(1, 1), y = Rows(1, 1);
    // The merged area spans columns B to D and rows 2 and 3.
    const int w = Cols(2, 4), h = Rows(2, 3);
    EXPECT_EQ(Text(U("見出し"))->Rect.width(), w - 100);
    std::vector<std::pair<int, QRectF>> lines;
    for (const TItem *item : Items(TItemKind::Line))
        if (item->State->LineStyle != TCrDraw::lsNone)
            lines.emplace_back(item->State->LineWidth, item->Rect);
    // One line for each of the three borders set, in the order top, bottom, right. The top comes
    // from B2, the bottom and right from D3, and each runs along the whole merged area instead of
    // the cell that holds it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (std::pair<int, QRectF>{30, QRectF(QPointF(x, y), QPointF(x + w, y))}));
    EXPECT_EQ(lines[1],
              (std::pair<int, QRectF>{100, QRectF(QPointF(x, y + h), QPointF(x + w, y + h))}));
    EXPECT_EQ(lines[2],
              (std::pair<int, QRectF>{50, QRectF(QPointF(x + w, y), QPointF(x + w, y + h))}));
}

TEST_F(PageDrawingTest, OnlyColoursAndPatternsGoOnTheBackground)
{
    At("A1")->SetText(U("文字"));
    Render();
    // Text by itself leaves no box behind, so an uncoloured sheet has an empty background.
    EXPECT_TRUE(draw.Items(TCrDraw::lyBackground).empty());

    At("B1")->SetBackColor(Code(TXlsCode::ColorLightYellow));
    At("C1")->SetPattern(Code(TXlsCode::Pattern15));
    At("D1")->SetBackColor(Code(TXlsCode::ColorPaleBlue));
    At("D1")->SetPattern(Code(TXlsCode::Pattern11));
    Render();
    // Filling the background must leave the paper layer active again, or what is drawn next would
    // land beneath it.
    EXPECT_EQ(draw.ActiveLayer(), TCrDraw::lyPaper);
    const auto boxes = Items(TItemKind::Box, TCrDraw::lyBackground);
    // Four boxes from three cells: the first is B1's colour, the second C1's hatching and the last
    // D1's hatching, since a cell with both colour and pattern takes more than one.
    ASSERT_EQ(boxes.size(), 4u);
    // The item carries the colour itself, which the sheet's palette gives for index 34.
    const int32_t yellow = Grid()->GetPalette()->GetColor(34);
    EXPECT_EQ(boxes[0]->State->Pattern, TCrDraw::fpSolid);
    EXPECT_EQ(boxes[0]->State->PatternColor, yellow);
    EXPECT_TRUE(boxes[0]->State->Frame);
    // A fill covers the whole cell from edge to edge, without the inset that texts get.
    EXPECT_EQ(boxes[0]->Rect, QRectF(Cols(1, 1), 0, Cols(2, 2), Rows(1, 1)));
    // A hatching without a back colour lies on the paper; with one, on that colour.
    EXPECT_EQ(boxes[1]->State->Pattern, TCrDraw::fpCross);
    EXPECT_TRUE(boxes[1]->State->Transparent);
    EXPECT_EQ(boxes[3]->State->Pattern, TCrDraw::fpHorizontal);
    EXPECT_FALSE(boxes[3]->State->Transparent);
    EXPECT_EQ(boxes[3]->State->BackColor, Grid()->GetPalette()->GetColor(37));
}

TEST_F(PageDrawingTest, APictureKeptInAspectIsFittedAndCentredInItsBox)
{
    At("A1")->SetText(U("図"));
    // This text carries the filled cells across to column D and down to row 12, so that the page
    // is more than A1.
    At("D12")->SetText(U("端"));
    TObjectBytes figure;
    figure.SetContent(zqtest::BitmapBytes(400, 100, Qt::blue), 2);
    figure.GetInfo().HoldAspect = true;
    // The box is given in grid pixels: 64 across, 40 down, 200 wide and 100 high.
    method->PlaceObject(figure, QRect(64, 40, 200, 100));
    // A picture that cannot be drawn is left out; the rest of the page is drawn.
    TObjectBytes broken;
    broken.SetContent(QByteArray("not a bitmap"), 2);
    method->PlaceObject(broken, QRect(0, 0, 50, 50));
    // One below the page is not on it.
    method->PlaceObject(figure, QRect(0, 5000, 50, 50));
    Render();
    const auto images = Items(TItemKind::Image);
    // Three objects were placed and one is drawn: neither the unreadable one nor the one far below
    // leaves an item.
    ASSERT_EQ(images.size(), 1u);
    // Twice as wide as the box and as high: the box's width and half its height, centred.
    EXPECT_EQ(images[0]->Rect.width(), GridPixelsToUnits(200));
    // The 400 x 100 picture is scaled by 200 / 400 to 200 x 50, which leaves 50 pixels of the
    // box's height, 25 above and 25 below; hence 40 + 25 for the top.
    EXPECT_EQ(images[0]->Rect.height(), GridPixelsToUnits(50));
    // Centring may round, so the place may be one unit off while the sizes must be exact.
    EXPECT_NEAR(images[0]->Rect.left(), GridPixelsToUnits(64), 1);
    EXPECT_NEAR(images[0]->Rect.top(), GridPixelsToUnits(40 + 25), 1);
    EXPECT_NE(Text(U("図")), nullptr);

    // Without the aspect kept it keeps its own size, centred on the box.
    figure.GetInfo().HoldAspect = false;
    // The objects placed before would otherwise be drawn along with the new one, and the count
    // below would not be 1.
    Grid()->GetFigList()->Clear();
    method->PlaceObject(figure, QRect(64, 40, 200, 100));
    Render();
    ASSERT_EQ(Items(TItemKind::Image).size(), 1u);
    EXPECT_EQ(Items(TItemKind::Image)[0]->Rect.width(), GridPixelsToUnits(400));
    // At 400 pixels on a box of 200 the picture stands out 100 on either side, so its left edge
    // falls at -36 pixels, before the first column.
    EXPECT_NEAR(Items(TItemKind::Image)[0]->Rect.left(), GridPixelsToUnits(64 - 100), 1);
}

TEST_F(PageDrawingTest, APreviewTakesPicturesAsBitmapsInColourOrBlackAndWhite)
{
    At("D12")->SetText(U("端"));
    TObjectBytes figure;
    figure.SetContent(zqtest::BitmapBytes(200, 100, Qt::blue), 2);
    figure.GetInfo().HoldAspect = true;
    method->PlaceObject(figure, QRect(0, 0, 200, 100));
    // First in colour, then in black and white; the option is set before the drawing is made from
    // it.
    for (int color : {1, 0}) {
        options.FigColor = color;
        const std::vector<TPrnPage> pages = book->Pages();
        const std::optional<TCrPageForm> form =
            OpenPageForm(QStringLiteral(ZQ_SOURCE_DIR "/data/forms"), 9, 2);
        ASSERT_TRUE(form);
        draw.Clear();
        // Render leaves the target argument out; giving one is what makes this a preview, so the
        // steps of Render are repeated here.
        TPageDrawing preview(options, TPageTarget{false, 96});
        preview.RenderPages(draw, *form, *book, 1, info, pages[0]);
        const auto images = Items(TItemKind::Image);
        ASSERT_EQ(images.size(), 1u);
        // Drawn alone on a page of 0.1 mm pixels at its place.
        QImage page(600, 600, QImage::Format_RGB32);
        // 10000 dots to the metre make a pixel 0.1 mm, so the 600 pixels of the page are 60 mm.
        page.setDotsPerMeterX(10000);
        page.setDotsPerMeterY(10000);
        page.fill(Qt::white);
        {
            // The block ends the painter before the page's pixels are read.
            QPainter painter(&page);
            painter.scale(0.1, 0.1); // hundredths of a millimetre to 0.1 mm pixels
            // The item carries a function that draws the picture into a given rectangle, so it can
            // be tried without printing the page.
            images[0]->Picture(painter, images[0]->Rect);
        }
        // From hundredths of a millimetre to pixels of 0.1 mm.
        const QPoint middle = (images[0]->Rect.center() / 10).toPoint();
        // The blue bitmap turns black, not white or grey, when colour is off.
        EXPECT_EQ(page.pixelColor(middle), color ? QColor(Qt::blue) : QColor(Qt::black));
    }
}

TEST_F(PageDrawingTest, TheLayersStartAtTheSheetsMarginsOrTheForms)
{
    At("A1")->SetText(U("x"));
    Render();
    // No margins were set in this test yet, and the layer starts 15 mm in from the left and from
    // the top.
    EXPECT_EQ(draw.Shift(TCrDraw::lyPaper), QPointF(1500, 1500));
    method->SetMargins({20, 10, 12});
    Render();
    // Of the margins 20, 10 and 12 the first gives the left start and the third the top; the
    // second does not move the layer.
    EXPECT_EQ(draw.Shift(TCrDraw::lyPaper), QPointF(2000, 1200));
    // Both layers must start at the same point, or the fills would slip from under their cells.
    EXPECT_EQ(draw.Shift(TCrDraw::lyBackground), QPointF(2000, 1200));
}

// Pages cut by manual breaks as a table print-out writes them: a head of 18 + 3 x 13.5 points,
// Rows body rows of RowHeight points, two foot rows of 25.5 and a spacer of 4, Cols columns of
// ColWidth characters. Each page ends inside its form's printable area at the zoom it prints
// at, the largest whole percent up to the sheet's own; pages without breaks print as they are.
TEST_F(PageDrawingTest, PagesCutByBreaksPrintAtTheLargestZoomThatKeepsThemOnThePaper)
{
    struct Case
    {
        const char *what;
        bool portrait;
        int zoom; // the sheet's own
        int rows;
        double rowHeight;
        int cols;
        double colWidth;
        bool breaks;
        int blankRows; // rows after the last page that carry only a height
        bool shrinks;
    };
    // With fifteen rows the first page adds up to 58.5 + 18 + 472.5 + 51 + 4 = 604 points, about
    // 213 mm, which is more than the 210 mm a landscape A4 is high. With ten rows it is 446.5
    // points, about 157.5 mm.
    const Case cases[] = {
        {"ten rows fit", false, 100, 10, 31.5, 9, 12, true, 0, false},
        {"fifteen tall rows and the foot run past the bottom", false, 100, 15, 31.5, 9, 12, true, 0,
         true},
        {"fitting at its own zoom", false, 90, 15, 31.5, 9, 12, true, 0, false},
        {"portrait holds them", true, 100, 15, 31.5, 8, 10, true, 0, false},
        {"columns past the right edge", true, 100, 15, 31.5, 11, 10, true, 0, true},
        {"rows with only a height do not count", false, 100, 10, 31.5, 9, 12, true, 40, false},
        {"a sheet without breaks", false, 100, 15, 31.5, 9, 12, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new book. The fixture's sheets, method and cells belong to the old
        // one, so they are all fetched again below, after the sheet has been added and selected.
        book = std::make_unique<TXlsPrnBook>(nullptr);
        ASSERT_EQ(book->CreateBook(BookName(), 0, 0), 0);
        book->SelectBook(BookName());
        sheets = book->GetSheets();
        ASSERT_TRUE(sheets->AddSheet(SheetName(), 0));
        method = sheets->SelectSheet(SheetName());
        cells = sheets->GetCells();
        method->PageSetup(Code(TXlsCode::PaperA4), c.zoom,
                          Code(c.portrait ? TXlsCode::OrientPortrait : TXlsCode::OrientLandscape),
                          -1, -1);
        method->SetMargins({20, 0, 20, 0});
        for (int col = 1; col <= c.cols; ++col)
            method->SetColumnWidth(col, c.colWidth);
        int row = 0;
        // Moves row on before writing, so row is the last row written and 0 at the start. An empty
        // text leaves a row with nothing but its height.
        auto line = [&](double height, const QString &text) {
            method->SetRowHeight(++row, height);
            if (!text.isEmpty())
                cells->Cells(1, row)->SetText(text);
        };
        // The second page is shorter: the sheet's pages share the first one's zoom.
        for (int page = 0; page < 2; ++page) {
            // The break is set on the row that starts the new page, the one after the last
            // written; the first page needs none.
            if (row > 0 && c.breaks)
                cells->Cells(1, row + 1)->SetPageBreak(Code(TXlsCode::PageBreakManual));
            line(18, U("設計数量総括表"));
            for (int i = 0; i < 3; ++i)
                line(13.5, U("設計書名：見本"));
            // Kept before the heading row is written, so that the box below starts at it and
            // leaves out the title lines.
            const int header = row + 1;
            line(18, U("工　種"));
            // The second page gets a third of the rows, 5 for 15 or 3 for 10, so by itself it
            // would allow a larger zoom than the first.
            const int body = page == 0 ? c.rows : c.rows / 3;
            for (int i = 0; i < body; ++i)
                line(c.rowHeight, QString::number(i + 1));
            line(25.5, U("小　計"));
            line(25.5, U("合　計"));
            // Drawn before the spacer is added, so the box ends with the second foot row. Its
            // outline has a thickness that must stay on the paper too.
            cells->Range(1, header, c.cols, row)->SetBox(0, Code(TXlsCode::LineMedium), -1);
            line(4, QString());
        }
        for (int i = 0; i < c.blankRows; ++i)
            line(c.rowHeight, QString());
        const std::vector<TPrnPage> pages = book->Pages();
        // Without breaks both tables stay on one page, however far they run.
        ASSERT_EQ(pages.size(), c.breaks ? 2u : 1u);
        const std::optional<TCrPageForm> form = OpenPageForm(
            QStringLiteral(ZQ_SOURCE_DIR "/data/forms"), Grid()->PaperSize, Grid()->PaperOrient);
        ASSERT_TRUE(form);
        const TPageGeometry first = PageGeometry(*book, pages.front(), *form);
        // Compares two truth values, so it fails when a page shrinks needlessly as well as when it
        // does not shrink.
        EXPECT_EQ(first.Zoom < c.zoom, c.shrinks) << first.Zoom;
        for (const TPrnPage &page : pages) {
            const TPageGeometry g = PageGeometry(*book, page, *form);
            EXPECT_EQ(g.Zoom, first.Zoom);
            ASSERT_FALSE(g.Rows.empty());
            if (!c.breaks) {
                EXPECT_EQ(g.Zoom, c.zoom);
                // Keeping the zoom proves something here because the rows do run past the
                // printable area.
                EXPECT_GT(g.Rows.back().bottom(), g.Printable.bottom()) << "the case runs off";
                continue;
            }
            // Every row with the lines along its edges ends inside the printable area.
            const qreal reach = kBorderReachMm * g.Zoom / 100;
            // The rectangles are already at the zoom in use, so the reach of the borders is scaled
            // by the same percentage before it is added.
            for (const QRectF &r : g.Rows)
                EXPECT_TRUE(r.left() >= 0 && r.top() >= 0 &&
                            r.right() + reach <= g.Printable.right() &&
                            r.bottom() + reach <= g.Printable.bottom())
                    << r.left() << "," << r.top() << " " << r.right() << "," << r.bottom();
        }
        if (c.shrinks) {
            // One percent more and the first page's last row or its border would pass an edge.
            const QRectF last = first.Rows.back();
            // The geometry already holds the zoom, so one percent more multiplies it by, say, 91 /
            // 90 when the zoom is 90.
            const qreal more = qreal(first.Zoom + 1) / first.Zoom;
            const qreal reach = kBorderReachMm * (first.Zoom + 1) / 100;
            // Passing one edge is enough: the tall rows run out at the bottom, the eleven columns
            // at the right.
            EXPECT_TRUE(last.bottom() * more + reach > first.Printable.bottom() ||
                        last.right() * more + reach > first.Printable.right());
        }
    }
}

// A page setup and the page number expected for it. Paper 9 is A4 and 8 is A3, orientation 0 is
// landscape and 2 portrait; position 0 asks for the header line and 1 for the footer.
struct DecorationCase
{
    int paper, orient, position;
    int align, direction;
    bool footer; // else the header line
};

TEST_F(PageDrawingTest, ThePageNumberFollowsPaperOrientationAndPosition)
{
    At("A1")->SetText(U("x"));
    // With A1 and B3 filled the printed cells span two columns and three rows, which gives CW and
    // CH below.
    At("B3")->SetText(U("y"));
    options.PageNo = true;
    info.PageText = U("１２");
    // The layers start 15 mm in from the left and the top, so a place measured from the paper's
    // edge has these taken off.
    const int L = 1500, T = 1500;
    const int CW = Cols(1, 2), CH = Rows(1, 3);
    const DecorationCase cases[] = {
        {9, 2, 1, TCrDraw::taCenter, TCrDraw::drLeftToRight, true},
        {9, 0, 1, TCrDraw::taCenter, TCrDraw::drTopToBottom, true},
        {8, 0, 1, TCrDraw::taRight, TCrDraw::drLeftToRight, true},
        {8, 2, 1, TCrDraw::taCenter, TCrDraw::drTopToBottom, true},
        {9, 2, 0, TCrDraw::taRight, TCrDraw::drLeftToRight, false},
        {9, 0, 0, TCrDraw::taRight, TCrDraw::drTopToBottom, false},
        {8, 0, 0, TCrDraw::taRight, TCrDraw::drLeftToRight, false},
    };
    for (const DecorationCase &c : cases) {
        method->PageSetup(c.paper, 100, c.orient, 0, 0);
        options.PageNoPosition = c.position;
        Render();
        // The footer sets the number between dashes, the header line shows it bare.
        const QString text = c.position == 0 ? U("１２") : U("－　１２　－");
        const TItem *item = Text(text);
        ASSERT_NE(item, nullptr) << c.paper << "/" << c.orient << "/" << c.position;
        const int W = int(m_form.PaperMm.width() * 100), H = int(m_form.PaperMm.height() * 100);
        EXPECT_EQ(item->State->Align, c.align);
        EXPECT_EQ(item->State->Direction, c.direction);
        EXPECT_EQ(item->State->FontSize, PointsToUnits(9));
        EXPECT_EQ(item->Rect.height(), PointsToUnits(9));
        const bool upright = c.direction == TCrDraw::drLeftToRight;
        QRectF expected;
        if (c.footer)
            expected = upright ? QRectF(0, H - (1000 + T), CW, 0) : QRectF(1000 - L, 0, CH, 0);
        else
            expected = upright ? QRectF(0, 500 - T, CW, 0) : QRectF(W - (500 + L), 0, CH, 0);
        EXPECT_EQ(item->Rect.topLeft(), expected.topLeft())
            << c.paper << "/" << c.orient << "/" << c.position;
        // The width runs along the writing, so a turned text takes the height of the cells for it.
        EXPECT_EQ(item->Rect.width(), expected.width());
    }
}

TEST_F(PageDrawingTest, SerialNumberSheetNameAndCompanyName)
{
    At("A1")->SetText(U("x"));
    options.SerialNo = true;
    options.DefaultName = true;
    options.CompanyName = true;
    options.CompanyNameBuf = U("ヴェスラ設計株式会社");
    options.DefaultFont = U("ＭＳ ゴシック");
    info.SerialText = QStringLiteral("00001");
    Render();
    const int L = 1500, T = 1500, H = 29700;
    const TItem *serial = Text(QStringLiteral("00001"));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->State->Direction, TCrDraw::drBottomToTop);
    // The text runs upwards, so its start is at the bottom: 6 mm from the left edge and 25 mm
    // above the lower one, or -900 and 25700 on the layer.
    EXPECT_EQ(serial->Rect.topLeft(), QPointF(600 - L, H - (T + 2500)));
    // Twice 25 mm less than the paper's height, so the same space stays free at both ends.
    EXPECT_EQ(serial->Rect.width(), H - 5000);
    EXPECT_EQ(serial->State->FontName, U("ＭＳ ゴシック"));
    // Without a header record the grid sheet's name.
    const TItem *name = Text(SheetName());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->State->FontSize, PointsToUnits(6));
    EXPECT_EQ(name->State->Align, TCrDraw::taLeft);
    const TItem *company = Text(U("ヴェスラ設計株式会社"));
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->State->FontSize, PointsToUnits(11));
    EXPECT_EQ(company->State->Align, TCrDraw::taRight);
    EXPECT_EQ(company->Rect.top(), H - (1000 + T));

    TLsObj record;
    record.LsTyp = 0x431000;
    method->SetSheetRecord(&record);
    Render();
    EXPECT_NE(Text(SheetKindName(0x431000, 0xFFFF00)), nullptr);

    // The municipality's base name takes the sheet name's place.
    options.ForceBaseName = true;
    options.BaseName = U("全国標準版");
    Render();
    // The base name replaces the sheet's name and is not drawn beside it.
    EXPECT_EQ(Text(SheetKindName(0x431000, 0xFFFF00)), nullptr);
    ASSERT_NE(Text(U("全国標準版")), nullptr);
    EXPECT_EQ(Text(U("全国標準版"))->State->FontSize, PointsToUnits(11));

    // A landscape page turns the serial number upright along the top.
    method->PageSetup(9, 100, 0, 0, 0);
    Render();
    serial = Text(QStringLiteral("00001"));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->State->Direction, TCrDraw::drLeftToRight);
    EXPECT_EQ(serial->Rect.topLeft(), QPointF(2500 - L, 600 - T));
    // 29700 is the width now that the paper lies on its side, again less 25 mm at either end.
    EXPECT_EQ(serial->Rect.width(), 29700 - 5000);
}

TEST_F(PageDrawingTest, CoversAndContentsFollowTheirOwnPageNumberOptions)
{
    At("A1")->SetText(U("x"));
    options.PageNo = true;
    info.PageText = U("１");
    const QString text = U("－　１　－");
    struct Case
    {
        int kind;
        // A pointer to the member, so that one loop can switch a different option for each kind of
        // sheet.
        bool TPagePrintOptions::*option;
    };
    for (const Case &c : {Case{0x111000, &TPagePrintOptions::PageNoHHT},
                          Case{0x112000, &TPagePrintOptions::PageNoHNT},
                          Case{0x115000, &TPagePrintOptions::PageNoHNT},
                          Case{0x114000, &TPagePrintOptions::PageNoHMT}}) {
        TLsObj record;
        record.LsTyp = c.kind;
        method->SetSheetRecord(&record);
        // With PageNo on and the kind's own option off there must be no number; below it is the
        // other way round and the number must show. Together they prove that the kind's own option
        // decides, whatever PageNo says.
        options.*c.option = false;
        Render();
        EXPECT_EQ(Text(text), nullptr) << c.kind;
        options.*c.option = true;
        options.PageNo = false;
        Render();
        EXPECT_NE(Text(text), nullptr) << c.kind;
        // Back on for the next kind, whose first half needs it.
        options.PageNo = true;
    }
}

} // namespace

namespace {

// A painter's device of 0.1 mm pixels: 254 dots to the inch.
QImage TenthMillimetreImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // PrintOut scales by the device's resolution, so with this setting a place in millimetres
    // times ten is its pixel.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

TEST(CrDraw, TheBackgroundLiesBeneathThePaperAndTheZoomScalesThePage)
{
    TCrDraw draw;
    draw.SetLine(TCrDraw::lsSolid, 100, 0x000000);
    draw.DrawCrLine(1000, 0, 1000, 2000); // paper first: a 1 mm black rule at x = 10 mm
    draw.SetActiveLayer(TCrDraw::lyBackground);
    // The colour's lowest byte is red: 0x00FFFF is full red and green, which is yellow.
    draw.SetFillPattern(TCrDraw::fpSolid, 0x00FFFF); // yellow over the rule, drawn later
    draw.DrawCrBox(0, 0, 2000, 2000, 0);
    // Both layers move 5 mm to the right, which puts the rule at 15 mm and the box from 5 to 25
    // mm.
    draw.ShiftPosition(TCrDraw::lyPaper, 500, 0);
    draw.ShiftPosition(TCrDraw::lyBackground, 500, 0);
    QImage image = TenthMillimetreImage(300, 200);
    {
        QPainter painter(&image);
        draw.PrintOut(painter);
    }
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::black)); // 5 + 10 mm
    // 12 mm lies inside the box and clear of the 1 mm rule, so the yellow shows.
    EXPECT_EQ(image.pixelColor(120, 100), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(260, 100), QColor(Qt::white));

    // Half size takes the shift along: the rule moves from 15 to 7.5 mm and the box ends at 12.5
    // instead of 25.
    draw.SetPrintScale(50);
    // A new image, or the first print-out would still show beneath the second.
    image = TenthMillimetreImage(300, 200);
    {
        QPainter painter(&image);
        draw.PrintOut(painter);
    }
    EXPECT_EQ(image.pixelColor(75, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(150, 50), QColor(Qt::white));
}

} // namespace
