/*
 * Draws one page of a sheet into a TCrDraw and works out the zoom and row rectangles it has on
 * paper. Measures begin as grid pixels or points and become hundredths of a millimetre, the unit
 * of the drawing coordinates. RenderPages gathers the page's sizes and margins into a TPage, moves
 * both layers to the margins, then issues pictures, cells and decorations from it. PagePrintZoom
 * and PageGeometry use the same margin and pixel helpers as the drawing. Font, line and fill
 * settings stay on the TCrDraw between calls, so a step sets what it needs before it draws.
 */
#include "output/PageDrawing.h"

#include "controls/OleContent.h"
#include "foundation/Cp932.h"
#include "foundation/Graphics.h"
#include "foundation/Metafile.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"

#include <QPainter>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace zq {

namespace {

constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;
// Sheet kinds whose page numbers follow options of their own.
constexpr int kPaperA3 = 8;

int ColPixels(TSheet *sheet, int col)
{
    // A default record or a negative size means the column has no width of its own and takes the
    // sheet's default; 0 is a real width.
    const TListObj *rec = sheet->GetColRecord(col, 0);
    const bool isDefault = rec == sheet->DefColRecord();
    return ExcelWidthToPixel(false, isDefault || rec->Size < 0 ? sheet->DefColWidth : rec->Size);
}

int RowPixels(TSheet *sheet, int row)
{
    const TListObj *rec = sheet->GetRowRecord(row, 0);
    const bool isDefault = rec == sheet->DefRowRecord();
    return PointToPixel(false, isDefault || rec->Size < 0 ? sheet->DefRowHeight : rec->Size);
}

QStringList TextLines(const QString &text)
{
    QString t = text;
    // The pair goes first; replacing the lone return before it would make two breaks of one. An
    // empty text still gives one empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// The palette colour of a position, black for -1 (automatic).
int32_t PaletteColor(TSheet *sheet, int32_t position)
{
    return position == -1 ? kBlack : sheet->GetPalette()->GetColor(position);
}

// Line style and width of a grid border style; none for styles that draw nothing.
struct TBorderPen
{
    int Style = TCrDraw::lsNone;
    int Width = 1;
    bool Twice = false;
};

std::optional<TBorderPen> BorderPen(int style)
{
    // Indexed by the border style: 9 gives a solid line of width 30 drawn twice. Style 0 still
    // yields a pen, of the kind lsNone; numbers outside 0 to 9 yield none.
    static const TBorderPen pens[] = {
        {TCrDraw::lsNone, 1},         {TCrDraw::lsSolid, 1},   {TCrDraw::lsDot, 1},
        {TCrDraw::lsDash, 1},         {TCrDraw::lsDashDot, 1}, {TCrDraw::lsDashDotDot, 1},
        {TCrDraw::lsSolid, 30},       {TCrDraw::lsSolid, 50},  {TCrDraw::lsSolid, 100},
        {TCrDraw::lsSolid, 30, true},
    };
    if (style < 0 || style >= int(std::size(pens)))
        return std::nullopt;
    return pens[style];
}

// Keeps the paper layer active whatever happens on the background.
class TOnBackground
{
public:
    explicit TOnBackground(TCrDraw &draw)
        : m_draw(draw)
    {
        m_draw.SetActiveLayer(TCrDraw::lyBackground);
    }
    // Goes back to the paper layer, not to the layer that was active before, so two of these must
    // not be nested.
    ~TOnBackground() { m_draw.SetActiveLayer(TCrDraw::lyPaper); }
    TOnBackground(const TOnBackground &) = delete;
    TOnBackground &operator=(const TOnBackground &) = delete;

private:
    TCrDraw &m_draw;
};

} // namespace

int GridPixelsToUnits(Extended pixels)
{
    return int(std::lround(ConvertWidth96(luScaledPixel, luMillimetre, pixels) * 100));
}

int PointsToUnits(Extended points)
{
    // 72 points are one inch, 2540 hundredths of a millimetre: 9 points give 317.5, rounded to
    // 318.
    return int(std::lround(points * 2540 / 72));
}

TPagePrintOptions TPagePrintOptions::FromSettings(const TZQRegistry &s, bool forceBaseName)
{
    TPagePrintOptions o;
    o.FigMetafile = s.PrintFigMetafile;
    o.FigQuality = s.PrintFigQuality;
    o.FigColor = s.PrintFigColor;
    o.DefaultFont = s.PrintDefaultFont;
    o.SerialNo = s.PrintSerialNo;
    o.PageNo = s.PrintPageNo;
    o.PageNoPosition = s.PrintPageNoPosition;
    o.PageNoHHT = s.PrintPageNoHHT;
    o.PageNoHMT = s.PrintPageNoHMT;
    o.PageNoHNT = s.PrintPageNoHNT;
    o.HeaderPos = s.PrintHeaderPos;
    o.FooterPos = s.PrintFooterPos;
    o.DefaultName = s.PrintDefaultName;
    o.CompanyName = s.PrintCompanyName;
    o.CompanyNameBuf = s.PrintCompanyNameBuf;
    o.ForceBaseName = forceBaseName;
    if (forceBaseName)
        o.BaseName = GetChikuBase();
    return o;
}

namespace {

constexpr int kLeastZoom = 10;

// The margins of a page in hundredths of a millimetre: the sheet's, else the form's.
QPoint PageMargins(const TXlsPrnSheetInfo &info, const TCrPageForm &form)
{
    // A negative sheet margin means not set and takes the form's; 0 is a real margin. 12.7 mm
    // becomes 1270.
    auto margin = [](Extended sheetMm, qreal formMm) {
        return int(std::lround((sheetMm >= 0 ? sheetMm : Extended(formMm)) * 100));
    };
    return {margin(info.LeftMargin, form.MarginsMm.left()),
            margin(info.TopMargin, form.MarginsMm.top())};
}

bool Written(TSheet *sheet, int col, int row)
{
    const TCellObj *cell = sheet->StoredCell(col, row);
    return cell && cell->Modified;
}

// The last row and column of a page that hold a written cell: what is drawn ends there.
std::pair<int, int> LastWritten(TSheet *sheet, const TGridRect &rect)
{
    auto rowWritten = [&](int row) {
        for (int c = rect.Left; c <= rect.Right; ++c)
            if (Written(sheet, c, row))
                return true;
        return false;
    };
    // Stops at the top row even when nothing is written, as the column search does at the left
    // column, so an empty page still counts as one cell.
    int row = rect.Bottom;
    while (row > rect.Top && !rowWritten(row))
        --row;
    auto colWritten = [&](int col) {
        for (int r = rect.Top; r <= row; ++r)
            if (Written(sheet, col, r))
                return true;
        return false;
    };
    int col = rect.Right;
    while (col > rect.Left && !colWritten(col))
        --col;
    return {col, row};
}

// The largest zoom at which a page reaching Reach (hundredths of a millimetre, at 100 %) from
// the paper's corner, border lines included, ends inside Limit.
int FitZoom(int limit, int reach)
{
    const int needed = reach + int(std::lround(kBorderReachMm * 100));
    // A limit or reach that is no positive length sets no bound: the largest int drops out of the
    // caller's minimum.
    if (limit <= 0 || needed <= 0)
        return std::numeric_limits<int>::max();
    // Cut down, never rounded up, so the page stays inside: limit 20000 and needed 21000 give 95.
    // The product is formed in 64 bits, so multiplying by 100 does not overflow.
    return int(int64_t(limit) * 100 / needed);
}

// Pages that the writer cut with manual breaks are units of their own; a sheet without breaks
// is one page as tall as it happens to be, and is left as it prints.
bool CutByBreaks(TSheet *sheet)
{
    // Begins at row 2, so a break recorded on the first row does not count as cutting the sheet.
    for (int r = 2; r <= sheet->GetRowCount(); ++r)
        if (sheet->GetRowRecord(r, 0)->PageBreak)
            return true;
    return false;
}

QRectF PrintableArea(const TCrPageForm &form)
{
    // Measured from the paper's corner, so right() and bottom() are distances from its left and
    // top edges, margins included.
    return QRectF(QPointF(0, 0), form.PaperMm).marginsRemoved(form.MarginsMm);
}

// What a page draws: its rows and columns through its last written ones, and their pixels.
struct TPageReach
{
    int LastCol = 0;
    int LastRow = 0;
    int Width = 0;
    int Height = 0;
};

TPageReach PageReach(TSheet *sheet, const TGridRect &rect)
{
    TPageReach reach;
    std::tie(reach.LastCol, reach.LastRow) = LastWritten(sheet, rect);
    for (int c = rect.Left; c <= reach.LastCol; ++c)
        reach.Width += ColPixels(sheet, c);
    for (int r = rect.Top; r <= reach.LastRow; ++r)
        reach.Height += RowPixels(sheet, r);
    return reach;
}

} // namespace

int PagePrintZoom(const TXlsPrnBook &book, const TPrnPage &page, const TCrPageForm &form)
{
    const TXlsPrnSheetInfo *info = book.SheetAt(page);
    if (!info || !info->Sheet)
        return 100;
    TSheet *sheet = info->Sheet;
    const QPoint margins = PageMargins(*info, form);
    const QRectF printable = PrintableArea(form);
    const int right = int(std::lround(printable.right() * 100));
    const int bottom = int(std::lround(printable.bottom() * 100));
    const int own = sheet->Zoom > 0 ? sheet->Zoom : 100;
    if (!CutByBreaks(sheet))
        return own;
    // Goes over the sheet's page areas, not just this page, and takes the smallest fit, so that
    // pages of one sheet print at the same zoom. The margins are part of the reach because they
    // shrink along with the cells.
    std::vector<TGridRect> rects = sheet->PageAreas();
    if (rects.empty())
        rects.push_back(page.Rect);
    int zoom = own;
    for (const TGridRect &rect : rects) {
        const TPageReach reach = PageReach(sheet, rect);
        zoom = std::min({zoom, FitZoom(right, margins.x() + GridPixelsToUnits(reach.Width)),
                         FitZoom(bottom, margins.y() + GridPixelsToUnits(reach.Height))});
    }
    // Fitting stops at 10 percent, but a sheet whose own zoom is 8 keeps it, since min(8, 10) is
    // 8.
    return std::max(zoom, std::min(own, kLeastZoom));
}

TPageGeometry PageGeometry(const TXlsPrnBook &book, const TPrnPage &page, const TCrPageForm &form)
{
    TPageGeometry g;
    g.Zoom = PagePrintZoom(book, page, form);
    g.Printable = PrintableArea(form);
    const TXlsPrnSheetInfo *info = book.SheetAt(page);
    if (!info || !info->Sheet)
        return g;
    TSheet *sheet = info->Sheet;
    const QPoint margins = PageMargins(*info, form);
    const TPageReach reach = PageReach(sheet, page.Rect);
    const int width = GridPixelsToUnits(reach.Width);
    const qreal mm = qreal(g.Zoom) / 100 / 100; // hundredths of a millimetre at the zoom
    for (int r = page.Rect.Top, y = 0; r <= reach.LastRow; ++r) {
        // The height is the difference of two rounded positions, so rows join without gaps or
        // overlaps. At 80 percent the factor is 0.008, and a top margin of 2000 becomes 16 mm.
        const int top = GridPixelsToUnits(y);
        y += RowPixels(sheet, r);
        g.Rows.emplace_back(margins.x() * mm, (margins.y() + top) * mm, width * mm,
                            (GridPixelsToUnits(y) - top) * mm);
    }
    return g;
}

// The measures one RenderPages call shares with its drawing steps. The pointers are borrowed from
// the form and the book, so both must outlive the call and nothing may keep a TPage beyond it.
struct TPageDrawing::TPage
{
    const TCrPageForm *Form = nullptr;
    const TXlsPrnSheetInfo *Info = nullptr;
    TSheet *Sheet = nullptr;
    TBook *Book = nullptr;
    TGridRect Rect;
    int Left = 0; // margins in hundredths of a millimetre
    int Top = 0;
    std::vector<int> ColWidths; // pixels, from the page's first column
    std::vector<int> RowHeights;
    int Width = 0; // pixels of the page's cells
    int Height = 0;
    int Zoom = 100; // what the page prints at, for pictures drawn as bitmaps
};

TPageDrawing::TPageDrawing(TPagePrintOptions options, TPageTarget target)
    : m_options(std::move(options))
    , m_target(target)
{
}

TPageDrawing::~TPageDrawing() = default;

int TPageDrawing::RenderPages(TCrDraw &draw, const TCrPageForm &form, const TXlsPrnBook &book, int,
                              const TPageInfo &info, const TPrnPage &page)
{
    TPage p;
    p.Form = &form;
    p.Info = book.SheetAt(page);
    const TXlsPrnBookInfo *bookInfo = book.BookAt(page.BookIndex);
    if (!p.Info || !p.Info->Sheet || !bookInfo || !bookInfo->GridBook)
        return 0;
    p.Sheet = p.Info->Sheet;
    p.Book = bookInfo->GridBook.get();
    p.Rect = page.Rect;
    const TFigList *figures = p.Sheet->GetFigList();
    // The zoom matters here just for the resolution of bitmap pictures, so the fit over the page
    // areas is skipped when the sheet has no figures.
    p.Zoom = figures && figures->Count() > 0 ? PagePrintZoom(book, page, form) : p.Sheet->Zoom;
    const QPoint margins = PageMargins(*p.Info, form);
    p.Left = margins.x();
    p.Top = margins.y();
    // The full rectangle is measured, unlike PageReach, which ends at the last written cell.
    // emplace_back returns the new element, so one statement stores it and adds it to the total.
    for (int c = p.Rect.Left; c <= p.Rect.Right; ++c)
        p.Width += p.ColWidths.emplace_back(ColPixels(p.Sheet, c));
    for (int r = p.Rect.Top; r <= p.Rect.Bottom; ++r)
        p.Height += p.RowHeights.emplace_back(RowPixels(p.Sheet, r));

    draw.SetActiveLayer(TCrDraw::lyPaper);
    // Both layers move alike, so that a cell's fill lines up with its borders and text. From here
    // on 0,0 is the corner of the page's first cell, and decorations subtract the margins to reach
    // paper positions.
    draw.ShiftPosition(TCrDraw::lyPaper, p.Left, p.Top);
    draw.ShiftPosition(TCrDraw::lyBackground, p.Left, p.Top);
    DrawPictures(draw, p);
    DrawCells(draw, p);
    DrawDecorations(draw, p, info);
    return 0;
}

// ---- pictures

namespace {

// The container's content made ready to draw; none when it cannot be (the page goes on).
std::shared_ptr<TOLEContent> DrawableContent(TObjectBytes &source, bool grey)
{
    if (source.GetContentKind() == 0)
        return nullptr;
    auto content = std::make_shared<TOLEContent>();
    try {
        // Recolouring works on this local copy, so the stored picture keeps its colours. It
        // applies to enhanced metafiles; other kinds lose their colours in ContentBitmap when they
        // are drawn through a bitmap.
        QByteArray raw = source.Raw();
        if (grey && MetafileKind(raw) == TMetafileKind::Enhanced)
            RecolorMetafile(raw, 2);
        content->SetContent(raw, source.GetContentKind());
    } catch (const std::exception &) {
        return nullptr;
    }
    content->GetInfo().Assign(source.GetInfo());
    if (content->GetContentKind() == 0)
        return nullptr;
    return content;
}

// The content as the container shows it (trims, fit and, with Turn, its quarter turns) in Rect.
void DrawContent(QPainter &painter, TOLEContent &content, const QRectF &rect, bool turn)
{
    TOLEInfo &info = content.GetInfo();
    const int angle = turn ? info.GetAngle() : 0;
    const bool odd = (angle / 90) % 2 != 0;
    // Layout works on the unturned content, so a quarter turn swaps the sides: a 300 x 200
    // rectangle at 90 degrees is laid out as 200 x 300.
    const qreal w = odd ? rect.height() : rect.width(), h = odd ? rect.width() : rect.height();
    const TOLELayout layout = LayoutContent(info, int(std::lround(w)), int(std::lround(h)),
                                            TSizeMode::smClip, false, true);
    if (!layout.Visible)
        return;
    // Turning about the centre and stepping back by half the unturned size puts the layout's
    // origin at that box's corner. The clip is given in these coordinates and so has to follow.
    // Shift, turn and clip stay on the painter on return.
    painter.translate(rect.center());
    painter.rotate((angle / 90) * 90);
    painter.translate(-w / 2, -h / 2);
    painter.setClipRect(layout.Place, Qt::IntersectClip);
    content.Draw(painter, layout.Draw);
}

// The content as a bitmap of Width x Height pixels (turned), in black and white when Mono.
QImage ContentBitmap(TOLEContent &content, int width, int height, bool mono)
{
    const int angle = content.GetInfo().GetAngle();
    const bool odd = (angle / 90) % 2 != 0;
    // Width and height are those after turning: 300 x 200 at 90 degrees is drawn unturned at 200 x
    // 300 and then rotated.
    QImage bitmap(odd ? height : width, odd ? width : height, QImage::Format_RGB888);
    if (bitmap.isNull())
        return QImage();
    bitmap.fill(Qt::white);
    {
        // The painter must be gone before the bitmap is read for turning or conversion, hence the
        // block.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawContent(painter, content, QRectF(0, 0, bitmap.width(), bitmap.height()), false);
    }
    QImage turned = angle >= 90 ? RotateBitmap(bitmap, angle) : bitmap;
    return mono ? turned.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : turned;
}

} // namespace

void TPageDrawing::DrawPictures(TCrDraw &draw, const TPage &p) const
{
    TFigList *figures = p.Sheet->GetFigList();
    if (!figures || figures->Count() == 0)
        return;
    // The page box in grid pixels from the sheet's top-left cell.
    int x0 = 0, y0 = 0;
    // Figure positions count from the sheet's first cell, so the columns and rows before the page
    // are added up to find its corner.
    for (int c = 1; c < p.Rect.Left; ++c)
        x0 += ColPixels(p.Sheet, c);
    for (int r = 1; r < p.Rect.Top; ++r)
        y0 += RowPixels(p.Sheet, r);
    const int x1 = x0 + p.Width, y1 = y0 + p.Height;
    const bool vector = m_target.Printer && m_options.FigMetafile;
    for (int i = 0; i < figures->Count(); ++i) {
        TFigObj *figure = figures->GetItem(i);
        // A figure that crosses a page edge passes this test on both pages and is drawn on each at
        // its shifted, possibly negative, position.
        if (figure->Top + figure->Height < y0 || figure->Top > y1 ||
            figure->Left + figure->Width < x0 || figure->Left > x1 || !figure->Container)
            continue;
        std::shared_ptr<TOLEContent> content =
            DrawableContent(*figure->Container, m_options.FigColor == 0);
        if (!content)
            continue;
        TOLEInfo &info = content->GetInfo();
        // The visible size is the content's size less its trims, 0 and 2 across, 1 and 3 down, in
        // grid pixels before turning.
        Extended vw = CmToPixelsX(info.GetSize(0)) - CmToPixelsX(info.GetTrim(0)) -
                      CmToPixelsX(info.GetTrim(2));
        Extended vh = CmToPixelsY(info.GetSize(1)) - CmToPixelsY(info.GetTrim(1)) -
                      CmToPixelsY(info.GetTrim(3));
        if ((info.GetAngle() / 90) % 2 != 0)
            std::swap(vw, vh);
        // Nothing is left to show after trimming, and the scale below would divide by zero.
        if (vw <= 0 || vh <= 0)
            continue;
        if (info.HoldAspect) {
            // The smaller ratio fits both ways: a visible 100 x 100 in a 200 x 100 figure keeps
            // scale 1 and is centred with 50 pixels on either side.
            const Extended scale = std::min(figure->Width / vw, figure->Height / vh);
            vw *= scale;
            vh *= scale;
        }
        const Extended px = (figure->Width - vw) / 2 + (figure->Left - x0);
        const Extended py = (figure->Height - vh) / 2 + (figure->Top - y0);
        auto up = [](Extended pixels) {
            return int(std::ceil(ConvertWidth96(luScaledPixel, luMillimetre, pixels) * 100));
        };
        const int w = GridPixelsToUnits(vw), h = GridPixelsToUnits(vh);
        TCrDraw::TPicture picture;
        if (vector) {
            // The closure shares ownership of the content, which therefore lives for as long as
            // the picture callback does.
            picture = [content](QPainter &painter, const QRectF &rect) {
                DrawContent(painter, *content, rect, true);
            };
        } else {
            // A bitmap of the output's resolution at the page's zoom.
            const Extended scale = 0.92L * m_target.Dpi / 96 * p.Zoom / 100;
            // At 600 dpi and 100 percent the scale is 0.92 * 600 / 96 = 5.75, so 100 pixels become
            // 575. The least size of 1 keeps tiny pictures from ending up as a null image.
            const QImage bitmap =
                ContentBitmap(*content, std::max(1, int(std::lround(vw * scale))),
                              std::max(1, int(std::lround(vh * scale))), m_options.FigColor == 0);
            if (bitmap.isNull())
                continue;
            picture = [bitmap](QPainter &painter, const QRectF &rect) {
                painter.drawImage(rect, bitmap);
            };
        }
        draw.SetBackColor(kWhite);
        draw.SetLine(TCrDraw::lsSolid, 1, kBlack);
        draw.SetFrame(false);
        draw.SetTransparent(false);
        draw.DrawCrImage(up(px), up(py), w, h, std::move(picture));
    }
}

// ---- cells

void TPageDrawing::DrawCells(TCrDraw &draw, const TPage &p) const
{
    int y = 0;
    for (int r = p.Rect.Top; r <= p.Rect.Bottom; ++r) {
        int x = 0;
        for (int c = p.Rect.Left; c <= p.Rect.Right; ++c) {
            // x and y stay pixels and DrawCell converts the totals, so rounding does not add up
            // from column to column.
            DrawCell(draw, p, c, r, x, y);
            x += p.ColWidths[size_t(c - p.Rect.Left)];
        }
        y += p.RowHeights[size_t(r - p.Rect.Top)];
    }
}

void TPageDrawing::DrawCell(TCrDraw &draw, const TPage &p, int col, int row, int x, int y) const
{
    TSheet *sheet = p.Sheet;
    const TCellObj *cell = sheet->GetCell(col, row, 2);
    // The first cell of a merged area carries MergeEnd, the cells it covers MergeStart. The first
    // one draws for the whole area, so covered cells return at once.
    const bool merged = cell->Modified && (cell->MergeStart || cell->MergeEnd);
    const bool covered = merged && cell->MergeStart;
    if (covered)
        return;
    int w = p.ColWidths[size_t(col - p.Rect.Left)];
    int h = p.RowHeights[size_t(row - p.Rect.Top)];
    const TCellObj *last = cell;
    if (merged) {
        last = cell->MergeEnd;
        int endCol = col, endRow = row;
        last->GetColRow(endCol, endRow);
        // Measured from the sheet, not from ColWidths, because the area may run past the page's
        // last column.
        for (int c = col + 1; c <= endCol; ++c)
            w += ColPixels(sheet, c);
        // Centred across the selection, the area spans columns only.
        if (cell->HAlign != CellCode::HaCenterAcross)
            for (int r = row + 1; r <= endRow; ++r)
                h += RowPixels(sheet, r);
    }
    const int X = GridPixelsToUnits(x), Y = GridPixelsToUnits(y);
    const int W = GridPixelsToUnits(w), H = GridPixelsToUnits(h);

    const bool hasBack = cell->BackColor != -1;
    const int32_t back = hasBack ? PaletteColor(sheet, cell->BackColor) : kBlack;
    if (hasBack) {
        const TOnBackground layer(draw);
        draw.SetFrame(true);
        draw.SetLine(TCrDraw::lsSolid, 0, back);
        draw.SetFillPattern(TCrDraw::fpSolid, back);
        draw.SetTransparent(false);
        draw.SetBackColor(back);
        draw.DrawCrBox(X, Y, W, H, 0);
    }
    // OutputAttr serves directly as the fill pattern; values outside 1 to 7 draw no hatching. It
    // is issued after the fill, with the fill's colour behind the pattern.
    if (cell->OutputAttr >= 1 && cell->OutputAttr <= 7) {
        const TOnBackground layer(draw);
        draw.SetFrame(false);
        draw.SetLine(TCrDraw::lsSolid, 0, kBlack);
        draw.SetFillPattern(cell->OutputAttr, kBlack);
        // Without a back colour the hatching lies on the paper.
        draw.SetTransparent(!hasBack);
        draw.SetBackColor(back);
        draw.DrawCrBox(X, Y, W, H, 0);
    }

    struct TSide
    {
        int Side;
        const TCellObj *From;
        int X1, Y1, X2, Y2;
        bool Down; // the second line of a double border lies below, else to the right
    };
    // Top and left borders come from the first cell, bottom and right from the last, so a merged
    // area is framed as one; the diagonals cross the whole area.
    const TSide sides[] = {
        {bsTop, cell, X, Y, X + W, Y, true},
        {bsLeft, cell, X, Y, X, Y + H, false},
        {bsBottom, last, X, Y + H, X + W, Y + H, true},
        {bsRight, last, X + W, Y, X + W, Y + H, false},
        {bsDiag1, cell, X, Y, X + W, Y + H, false},
        {bsDiag2, cell, X, Y + H, X + W, Y, false},
    };
    for (const TSide &s : sides) {
        const TBorderRec &border = s.From->Borders[s.Side];
        const std::optional<TBorderPen> pen = BorderPen(border.Style);
        if (!pen)
            continue;
        draw.SetLine(pen->Style, pen->Width, PaletteColor(sheet, border.Color));
        draw.SetTransparent(false);
        draw.SetBackColor(kWhite);
        draw.DrawCrLine(s.X1, s.Y1, s.X2, s.Y2);
        if (pen->Twice) {
            // The second line is 0.5 mm off: below for top and bottom borders, to the right for
            // the others, diagonals included.
            const int dx = s.Down ? 0 : 50, dy = s.Down ? 50 : 0;
            draw.DrawCrLine(s.X1 + dx, s.Y1 + dy, s.X2 + dx, s.Y2 + dy);
        }
    }

    const QString text = cell->DisplayText(0);
    if (text.isEmpty())
        return;
    const QStringList lines = TextLines(text);
    const TFontObj &defFont = p.Book->GetDefFont();
    const QString fontName = cell->FontName.isEmpty() ? defFont.Name : cell->FontName;
    const int size = PointsToUnits(cell->FontSize < 0 ? defFont.Size : cell->FontSize);
    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, Cp932Length(line));
    // A width estimate: one unit of Cp932Length takes half the font size, so a longest line of 6
    // units at size 318 is 954 wide.
    const int textW = int(longest * size / 2), textH = int(lines.size()) * size;
    int align = TCrDraw::taLeft;
    if (cell->HAlign == 1 || cell->HAlign == 3 || cell->HAlign == 6)
        align = TCrDraw::taCenter;
    else if (cell->HAlign == 2 || cell->HAlign == 7)
        align = TCrDraw::taRight;
    int bx = X + 100, bw = W - 100, by = Y;
    const int bh = H - 50;
    // With bw 900 and textW 1300, right-aligned text starts 400 further left, centred text 200,
    // and left-aligned text grows to the right.
    if (textW > bw) {
        // The text runs over its neighbours on the side its alignment leaves open.
        if (align == TCrDraw::taRight)
            bx -= textW - bw;
        else if (align == TCrDraw::taCenter)
            bx -= (textW - bw) / 2;
        bw = textW;
    }
    // A taller text grows the box upwards when aligned at the bottom, both ways when centred.
    if (cell->VAlign == CellCode::VaCenter)
        by += (bh - textH) / 2;
    else if (cell->VAlign == CellCode::VaBottom)
        by += bh - textH;
    else
        by += 50;
    using namespace CellCode;
    draw.SetFont(size, size, size, fontName, cell->FontStyle & FsBold, cell->FontStyle & FsItalic,
                 cell->FontStyle & FsStrikeOut, cell->FontStyle & FsUnderline);
    const int32_t color = PaletteColor(sheet, cell->FontColor);
    draw.SetTextColor(color, color, color);
    draw.SetTextAttribute(0, align);
    draw.SetBackColor(kWhite);
    draw.SetLine(TCrDraw::lsSolid, 1, kBlack);
    draw.SetFrame(false);
    draw.SetTransparent(false);
    draw.SetFillPattern(TCrDraw::fpNone, kBlack);
    draw.SetDirection(TCrDraw::drLeftToRight);
    draw.DrawCrText(bx, by, bw, std::max(bh, textH), text);
}

// ---- decorations

void TPageDrawing::DrawDecorations(TCrDraw &draw, const TPage &p, const TPageInfo &info) const
{
    const TPagePrintOptions &o = m_options;
    const int W = int(std::lround(p.Form->PaperMm.width() * 100));
    const int H = int(std::lround(p.Form->PaperMm.height() * 100));
    const int CW = GridPixelsToUnits(p.Width), CH = GridPixelsToUnits(p.Height);
    const int L = p.Left, T = p.Top;
    const bool a3 = p.Sheet->PaperSize == kPaperA3;
    // The orientation the decorations follow, tested below against 2 alone. On A3 it is reversed:
    // PaperOrient 2 counts as 0 and other values as 2.
    const int E = a3 ? (p.Sheet->PaperOrient == 2 ? 0 : 2) : p.Sheet->PaperOrient;
    const QString font = o.DefaultFont.isEmpty() ? p.Book->GetDefFont().Name : o.DefaultFont;

    auto put = [&](const QString &text, int points, int align, int x, int y, int width,
                   int direction) {
        // Cells leave their own font, colours and fill behind, so the settings are made anew for
        // each text. x and y count from the shifted origin, not the paper's corner.
        const int size = PointsToUnits(points);
        draw.SetFont(size, size, size, font, false, false, false, false);
        draw.SetTextColor(kBlack, kBlack, kBlack);
        draw.SetTextAttribute(0, align);
        draw.SetBackColor(kWhite);
        draw.SetLine(TCrDraw::lsSolid, 1, kBlack);
        draw.SetFrame(false);
        draw.SetTransparent(false);
        draw.SetFillPattern(TCrDraw::fpNone, kBlack);
        draw.SetDirection(direction);
        draw.DrawCrText(x, y, width, int(TextLines(text).size()) * size, text);
    };
    // The footer line on upright pages, the left edge on pages turned on their side; Shorten
    // keeps the far end clear.
    auto footer = [&](const QString &text, int points, int align, int shorten = 0) {
        // Subtracting T cancels the layer's shift: FooterPos 10 puts the text's top 1000 units, 10
        // mm, above the paper's lower edge.
        if (E == 2)
            put(text, points, align, 0, H - (o.FooterPos * 100 + T), CW - shorten,
                TCrDraw::drLeftToRight);
        else
            put(text, points, align, o.FooterPos * 100 - L, 0, CH - shorten,
                TCrDraw::drTopToBottom);
    };

    if (o.SerialNo && !info.SerialText.isEmpty()) {
        // On paper the text lies 6 mm from one edge and starts 25 mm from the end it reads from;
        // the length less 5000 leaves 25 mm free at both ends.
        if (E == 2)
            put(info.SerialText, 6, TCrDraw::taLeft, 600 - L, H - (T + 2500), H - 5000,
                TCrDraw::drBottomToTop);
        else
            put(info.SerialText, 6, TCrDraw::taLeft, 2500 - L, 600 - T, W - 5000,
                TCrDraw::drLeftToRight);
    }

    const TLsObj *record = p.Info->Record ? &*p.Info->Record : nullptr;
    bool pageNo = o.PageNo;
    if (record) {
        // Covers, sub-covers and contents pages have options of their own, which replace PageNo
        // both ways; other kinds, and pages without a record, keep it.
        const int kind = SheetKindBase(record->LsTyp);
        if (kind == skCover)
            pageNo = o.PageNoHHT;
        else if (kind == skSubCover || kind == skSubCoverPage)
            pageNo = o.PageNoHNT;
        else if (kind == skContents)
            pageNo = o.PageNoHMT;
    }
    // On A3 the page number goes to the footer line's right end: the company name then ends
    // before it instead of over it.
    int companyEnd = 0;
    if (pageNo && !info.PageText.isEmpty()) {
        if (o.PageNoPosition == 0) {
            // HeaderPos is a distance in millimetres from the paper's top edge, or from its right
            // edge when the number runs downwards along the side.
            if (E == 2)
                put(info.PageText, 9, TCrDraw::taRight, 0, o.HeaderPos * 100 - T, CW,
                    TCrDraw::drLeftToRight);
            else
                put(info.PageText, 9, TCrDraw::taRight, W - (o.HeaderPos * 100 + L), 0, CH,
                    TCrDraw::drTopToBottom);
        } else {
            const QString text = QStringLiteral("－　%1　－").arg(info.PageText);
            const bool right = a3 && E == 2;
            footer(text, 9, right ? TCrDraw::taRight : TCrDraw::taCenter);
            // The company name gives up the number's width and a gap of 2 mm: a length of 9 at
            // size 318 takes 1431 + 200 = 1631.
            if (right)
                companyEnd = int(Cp932Length(text)) * PointsToUnits(9) / 2 + 200;
        }
    }

    // A forced base name displaces the default name, as both would start at the same end of the
    // footer line. Without a record the sheet's own name stands in for the name of its kind.
    if (o.ForceBaseName)
        footer(o.BaseName, 11, TCrDraw::taLeft);
    else if (o.DefaultName)
        footer(record ? SheetKindName(record->LsTyp, 0xFFFF00) : p.Sheet->Name, 6, TCrDraw::taLeft);
    if (o.CompanyName)
        footer(o.CompanyNameBuf, 11, TCrDraw::taRight, companyEnd);
}

} // namespace zq
