// Drawing of the spreadsheet control: headers, backgrounds, borders, marks, texts, memo halves,
// selection colours and the cursor frame, all from the current sheet.
#include "DesignGrid.h"

#include "controls/ui/CheckBoxCell.h"
#include "foundation/LibNumber.h"
#include "sheetgrid/SheetLayout.h"

#include <QPainter>
#include <QRegularExpression>

namespace zq {

QColor CopiedLineColor();

namespace {

// Text margins: left, top, right, bottom.
constexpr int kMarginL = 2, kMarginT = 1, kMarginR = 3, kMarginB = 2;
constexpr int kScrollW = 16; // width of a memo cell's scroll mark and height of its arrows

// A 64 x 20 cell leaves 59 x 17 pixels for text. Nothing is clamped, so a cell narrower or lower
// than its margins gives an empty or negative rectangle.
QRect Inset(const QRect &r)
{
    return r.adjusted(kMarginL, kMarginT, -kMarginR, -kMarginB);
}

// Counts in letters without a zero digit, which is why 1 is taken off before both the remainder
// and the division: 26 gives d = 25 and stops at "Z", 27 gives "A", then n = 1 gives another "A",
// so "AA". Zero or a negative number gives an empty string.
QString ColumnLetters(int n)
{
    QString s;
    while (n > 0) {
        const int d = (n - 1) % 26;
        s.prepend(QChar(u'A' + d));
        n = (n - 1) / 26;
    }
    return s;
}

// Painter state for text, restored when it goes.
class TPainterKeep
{
public:
    explicit TPainterKeep(QPainter &p)
        : m_p(p)
    {
        m_p.save();
    }
    // Save and restore work as a stack in QPainter, so keepers must end in the reverse order of
    // their making; scoped locals do this by themselves, on early returns too.
    ~TPainterKeep() { m_p.restore(); }

private:
    QPainter &m_p;
};

// Compares pointers, not contents: the cell passed in must be the very object the list refers to.
// No list means no match.
bool LinkViewHas(const TLnkCellList *view, const TCellObj *cell)
{
    if (!view)
        return false;
    for (int i = 0; i < view->Count(); ++i)
        if (view->GetItem(i)->Cell == cell)
            return true;
    return false;
}

} // namespace

// Lines of a text by its vertical alignment.
static void DrawTextLines(QPainter &painter, const QRect &rect, const QString &text, int flags)
{
    // Vertical centring and a missing vertical flag both end in the last branch.
    if (flags & Qt::AlignTop)
        TDesignGrid::DrawTextLinesTop(painter, rect, text, flags);
    else if (flags & Qt::AlignBottom)
        TDesignGrid::DrawTextLinesBottom(painter, rect, text, flags);
    else
        TDesignGrid::DrawTextLinesCentre(painter, rect, text, flags);
}

// What the drawing steps need to know of one cell, gathered once and handed on by reference.
// DrawDataCell fills it whole; PaintedText and DrawSpill set only Area and Cell at first, so code
// reached from them must not rely on AreaRect.
struct TDesignGrid::TCellLook
{
    // Both ends are included; a cell that is not merged has Left == Right and Top == Bottom.
    TGridRect Area;
    // Belongs to the sheet. For a merged area it is the top left cell, which supplies text,
    // borders and colours for the whole area.
    const TCellObj *Cell = nullptr;
    // The colour of the text; the typeface is in TextFont.
    QColor Font;
    QColor Back;
    QFont TextFont;
    QRect AreaRect; // the whole merged area in viewport coordinates
    // Set when the cell is painted as a button in the fixed rows of a table form. The cursor frame
    // then surrounds the whole area, not one memo half.
    bool Fixed = false;
};

// ---- helpers ----

bool TDesignGrid::WholeLinesSelected() const
{
    return Sheet()->HasSelectedRows() || Sheet()->HasSelectedCols();
}

// One match is enough: a cell in a selected column counts even if its row is not selected. Columns
// and rows are checked for presence before their list is asked for.
bool TDesignGrid::InSelectedLines(int col, int row)
{
    TSheet *s = Sheet();
    return (s->HasSelectedCols() && s->GetSelectedCols()->Contains(col)) ||
           (s->HasSelectedRows() && s->GetSelectedRows()->Contains(row));
}

bool TDesignGrid::InCopiedLines(int col, int row)
{
    TSheet *s = Sheet();
    return (s->HasCopiedCols() && s->GetCopiedCols()->Contains(col)) ||
           (s->HasCopiedRows() && s->GetCopiedRows()->Contains(row));
}

// The merged area's rectangle, counted from the cell being drawn (it may be scrolled partly
// out of view).
QRect TDesignGrid::AreaRect(const TGridRect &area, int col, int row, const QRect &rect) const
{
    // Walks back from the painted cell to the area's first column and row, then adds up the full
    // size. With columns 2 to 4 of 50, 60 and 70 pixels and column 3 painted at x = 100, the area
    // starts at 50 and is 180 wide; column 4, painted at 160, gives the same. So the pieces of a
    // merged area agree on where its content lies.
    int x = rect.x(), y = rect.y(), w = 0, h = 0;
    for (int c = area.Left; c < col; ++c)
        x -= ColWidths(c);
    for (int r = area.Top; r < row; ++r)
        y -= RowHeights(r);
    for (int c = area.Left; c <= area.Right; ++c)
        w += ColWidths(c);
    for (int r = area.Top; r <= area.Bottom; ++r)
        h += RowHeights(r);
    return QRect(x, y, w, h);
}

// A shorter choice than ChooseColors, used by DrawCellText and DrawCellGraphic: it takes no
// account of the cell's own BackColor, of merging or of selected columns. A fixed row wins over
// input protection, and the selection tint is laid over either.
QColor TDesignGrid::GetCellBackColor(int col, int row)
{
    TSheet *s = Sheet();
    QColor back = GridColors::Window;
    if (row <= s->GetFixedRows())
        back = GridColors::BtnFace;
    else if ((s->GetCell(col, row, 2)->Protect & CellCode::PrInput) == CellCode::PrInput)
        back = PaletteColor(s->GetPalette()->GetColor(44));
    if (s->HasSelectedRows() && s->GetSelectedRows()->Contains(row))
        back = SelectionColor(back);
    return back;
}

// ---- entry ----

void TDesignGrid::DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                           TGridDrawState state)
{
    // Painting can be asked for while the grid is still being built or has no sheet; all that
    // follows goes through the sheet pointer.
    if (m_constructing || !Sheet())
        return;
    // Lines here are filled rectangles and strokes one pixel wide, which smoothing would blur over
    // two pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Column 0 and row 0 carry the numbers and letters; sheet cells count from 1.
    if (col == 0 || row == 0)
        DrawHeaderCell(painter, col, row, rect);
    else
        DrawDataCell(painter, col, row, rect, state);
}

// ---- headers ----

void TDesignGrid::DrawButton(QPainter &painter, const QRect &rect, bool sunken, bool top,
                             bool bottom, bool left, bool right)
{
    // The face goes first, since it covers the whole rectangle and would wipe out the edges. Where
    // two edges share a corner pixel the later one wins: bottom left takes the bottom colour, top
    // right the right one. Sunken only swaps light and dark.
    painter.fillRect(rect, FixedColor());
    const QColor light = GridColors::BtnHighlight;
    const QColor dark = GridColors::WindowText;
    const int l = rect.x(), t = rect.y(), r = rect.x() + rect.width() - 1,
              b = rect.y() + rect.height() - 1;
    if (top)
        painter.fillRect(QRect(l, t, rect.width(), 1), sunken ? dark : light);
    if (left)
        painter.fillRect(QRect(l, t, 1, rect.height()), sunken ? dark : light);
    if (bottom)
        painter.fillRect(QRect(l, b, rect.width(), 1), sunken ? light : dark);
    if (right)
        painter.fillRect(QRect(r, t, 1, rect.height()), sunken ? light : dark);
}

void TDesignGrid::DrawHeaderCell(QPainter &painter, int col, int row, const QRect &rect)
{
    TSheet *s = Sheet();
    const bool table = TableForm();
    const bool run = !GetDesignMode();
    const int fixedRows = s->GetFixedRows();
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(10);
    painter.setFont(f);
    // The corner cell at 0, 0 meets neither condition and so is never sunken.
    const bool sunken = (row == 0 && col > 0 && s->GetSelectedCols()->Contains(col)) ||
                        (col == 0 && row > 0 && s->GetSelectedRows()->Contains(row));
    // In a running table form the number cells beside the fixed rows look like one tall button:
    // only the first keeps its top edge and only the last its bottom edge. DrawButton gets this
    // through the two edge flags.
    const bool band = run && table && col == 0 && row >= 1 && row <= fixedRows;
    DrawButton(painter, rect, sunken, !band || row == 1, !band || row == fixedRows, true, true);
    QString text;
    QRect where = rect;
    if (col == 0 && row > 0) {
        int number = row;
        if (table) {
            // The default record stands for a row without a record of its own, so its Number says
            // nothing about this row and the position is used instead.
            const TListObj *rec = s->GetRowRecord(row, 0);
            const int recNo = rec == s->DefRowRecord() ? row : rec->Number;
            // With noIsFixedSub counting starts after the fixed rows: given 2 fixed rows, record 5
            // shows 3, while records 1 and 2 give -1 and 0 and so fall into the caption branch
            // below.
            number = m_viewModeRowsNo == noIsFixedSub ? recNo - fixedRows : recNo;
        }
        // The button is already painted by now, so the cell stays blank but keeps its edges.
        if (table && m_viewModeRowsNo == noIsNone)
            return;
        if (number <= 0) {
            // One caption over the whole fixed band of the number column.
            if (fixedRows < 1)
                return;
            // Steps back over the rows above to find where row 1 starts. This works when row 1 is
            // scrolled away, as only heights are used.
            int top = rect.y(), height = 0;
            for (int r = row - 1; r >= 1; --r)
                top -= RowHeights(r);
            for (int r = 1; r <= fixedRows; ++r)
                height += RowHeights(r);
            where = QRect(rect.x(), top, rect.width(), height);
            text = m_fixedSubCaption;
            painter.save();
            // Each number cell of the band draws the entire caption at the same place and keeps
            // only its own slice, so the slices join into one centred text. The clip is undone
            // afterwards, as it would otherwise hide the cells painted next.
            painter.setClipRect(rect, Qt::IntersectClip);
            painter.setPen(GridColors::WindowText);
            painter.drawText(Inset(where), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                             text);
            painter.restore();
            return;
        }
        text = QString::number(number);
    } else if (row == 0 && col > 0) {
        int number = col;
        if (table) {
            const TListObj *rec = s->GetColRecord(col, 0);
            const int recNo = rec == s->DefColRecord() ? col : rec->Number;
            number = m_viewModeColsNo == noIsFixedSub ? recNo - s->GetFixedCols() : recNo;
            // Zero suppresses letters and title alike. Fixed columns under noIsFixedSub also come
            // out at zero or below and stay blank; with 3 fixed columns, record 4 becomes 1 and
            // shows "A".
            if (m_viewModeColsNo == noIsNone)
                number = 0;
        }
        if (number > 0) {
            const QString title = Cells(col, 0);
            // A title in row 0 takes the place of the letters; one made of blanks alone counts as
            // no title.
            text = title.trimmed().isEmpty() ? ColumnLetters(number) : title;
        }
    }
    if (text.isEmpty())
        return;
    painter.setPen(GridColors::WindowText);
    painter.drawText(Inset(where), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// ---- data cells ----

void TDesignGrid::ChooseColors(TCellLook &look, int col, int row)
{
    using namespace CellCode;
    // Builds the background in layers, where a later step replaces or tints the earlier: own or
    // protected colour, header input, link highlight, copied lines, selection. The order decides
    // what the user sees, so a selected link cell shows tinted yellow. Texts and own colours come
    // from look.Cell, but copy and selection are tested for the painted col and row, so one merged
    // area may be tinted in part.
    TSheet *s = Sheet();
    const TCellObj *c = look.Cell;
    TColorPalette *pal = s->GetPalette();
    const bool design = GetDesignMode();
    const bool table = TableForm();
    const bool runTable = !design && table;
    TFontObj &def = m_book->GetDefFont();
    QString name = c->FontName.isEmpty() ? def.Name : c->FontName;
    // A running table form uses one typeface for its cells whatever their own font name; size and
    // style are still taken from the cell.
    if (runTable)
        name = QStringLiteral("ＭＳ ゴシック");
    // Cells in error, and DtStation cells in a row whose record has EditorFlag, take this colour
    // ahead of their own FontColor.
    if (c->ErrorCode != 0 ||
        (s->GetRowRecord(look.Area.Top, 0)->EditorFlag && c->DataType == DtStation))
        look.Font = PaletteColor(pal->GetColor(42));
    else if (c->FontColor >= 0)
        look.Font = PaletteColor(pal->GetColor(c->FontColor));
    else
        look.Font = GridColors::WindowText;
    // Sent with the top left cell of the merged area, not with the cell being painted, so one area
    // can send it several times in a paint.
    Q_EMIT OnSetColor(this, look.Area.Left, look.Area.Top, look.Font, sFontColor);
    QFont f(name);
    f.setPointSize(c->FontSize > 0 ? c->FontSize : def.Size);
    f.setBold(c->FontStyle & FsBold);
    f.setItalic(c->FontStyle & FsItalic);
    f.setUnderline(c->FontStyle & FsUnderline);
    f.setStrikeOut(c->FontStyle & FsStrikeOut);
    look.TextFont = f;

    const QColor protectedBack = PaletteColor(pal->GetColor(44));
    const int fixedRows = s->GetFixedRows();
    QColor back = GridColors::Window;
    // The cell's own colour wins over the protected look, so a blocked cell with a colour keeps
    // it. Palette index 0 is a real colour; only negative values mean none. PrValue counts in
    // design mode too, blocking only outside it.
    if (c->BackColor >= 0)
        back = PaletteColor(pal->GetColor(c->BackColor));
    else if ((c->IsBlocked() && !design) || (c->Protect & PrValue))
        back = protectedBack;
    else if (!design && ((row == s->FirstDataRow() && c->FirstRowMode == RhCenterLine) ||
                         c->HasFormula(0) || col <= s->GetFixedCols()))
        back = protectedBack;
    // While headers are entered the earlier choice is dropped altogether: only fixed rows without
    // PrValue stay open, the rest looks protected.
    if (HeaderInput())
        back = (row > fixedRows || (c->Protect & PrValue)) ? protectedBack : GridColors::Window;
    Q_EMIT OnSetColor(this, look.Area.Left, look.Area.Top, back, sBackColor);
    if (LinkViewHas(s->GetLinkViewList(), s->GetCell(look.Area.Left, look.Area.Top, 0)))
        back = QColor(255, 255, 0);
    // Outside a table form a coloured cell is darkened, so its own colour stays recognisable;
    // other cells take the flat copy colour.
    if (InCopiedLines(col, row))
        back = (back != GridColors::Window && !table) ? Darken80(back) : CopiedLineColor();
    bool selected = false;
    // Selected rows or columns take over from the cell range, which is then not looked at.
    if (WholeLinesSelected()) {
        selected = InSelectedLines(col, row);
    } else {
        const TGridRect sel = Selection();
        const bool many = sel.Left != sel.Right || sel.Top != sel.Bottom;
        const TGridRect merged = MergeRect(Col(), Row());
        const bool inside =
            col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
        // A lone current cell is not tinted. Neither is a range that is just the current merged
        // area: with cells 2,2 to 3,3 merged and selected, sel equals merged and the colour stays.
        selected = many && inside && !(sel == merged);
    }
    if (selected)
        back = SelectionColor(back);
    look.Back = back;
    // The check box placed over the cell follows its background, so it does not stand out as a
    // patch. The comparison spares it a colour change on paints where nothing altered.
    if (ControlAt(col, row) == m_checkBox && m_checkBox->Color() != back)
        m_checkBox->SetColor(back);
}

void TDesignGrid::DrawDataCell(QPainter &painter, int col, int row, const QRect &rect,
                               TGridDrawState state)
{
    using namespace CellCode;
    TSheet *s = Sheet();
    TCtrlGrid::DrawCell(painter, col, row, rect, state);
    const bool design = GetDesignMode();
    const bool table = TableForm();
    // Sizes follow the model while they are drawn.
    if (col == 1 && m_layingOut == 0) {
        // Column 1 alone compares the height, so a row is checked once and not for each of its
        // cells. On a difference the cell is left unpainted, because rect still has the old size.
        // m_layingOut holds this back while the grid sets sizes itself.
        const int h = RowPixels(row, design || HeaderInput());
        if (h != RowHeights(row)) {
            SetRowHeights(row, h);
            return;
        }
    }
    if (row == 1 && m_layingOut == 0) {
        // The same for widths, with row 1 as the one that checks.
        const int w = ColPixels(col, !table || design || HeaderInput());
        if (w != ColWidths(col)) {
            SetColWidths(col, w);
            return;
        }
    }
    TCellLook look;
    // The order matters: the area leads to the cell that owns the content, and ChooseColors reads
    // both.
    look.Area = MergeRect(col, row);
    look.Cell = s->GetCell(look.Area.Left, look.Area.Top, 2);
    look.AreaRect = AreaRect(look.Area, col, row, rect);
    const TCellObj *c = look.Cell;
    ChooseColors(look, col, row);
    const int fixedRows = s->GetFixedRows();
    // Only the fixed rows of a running table form outside header input are painted as buttons; all
    // else gets a fill with borders and marks.
    const bool dataArea = design || !table || row > fixedRows || HeaderInput();
    if (dataArea) {
        QRect fill = rect;
        // Leaves the first pixel column at the left edge of the data untinted when whole lines are
        // selected.
        if (col == 1 && WholeLinesSelected())
            fill.adjust(1, 0, 0, 0);
        painter.fillRect(fill, look.Back);
        // The collector is a member shared by all cells, and the cursor frame uses it as well, so
        // leftovers must go before this cell's lines are gathered.
        m_segments.Clear();
        CollectBorders(look, col, row, rect);
        CollectMarks(col, row, rect);
        m_segments.Draw(painter);
    } else {
        look.Fixed = true;
        const bool sunken = s->GetSelectedCols()->Contains(col);
        // Upper and lower edges appear only where the area ends and the border style is not 0; a
        // style of -1 still gives an edge. The side edges follow the area alone.
        DrawButton(painter, rect, sunken, row == look.Area.Top && c->Borders[bsTop].Style != 0,
                   row == look.Area.Bottom && c->Borders[bsBottom].Style != 0,
                   col == look.Area.Left, col == look.Area.Right);
    }
    // A cell with Modified set draws its own content; one without it has none and may show the
    // overflow of its neighbours. Merged content is laid out in the full area and clipped to this
    // cell, so its text runs on across the pieces.
    if (c->Modified) {
        TPainterKeep keep(painter);
        painter.setClipRect(rect.adjusted(-1, 0, 0, 0), Qt::IntersectClip);
        const bool single = look.Area.Left == look.Area.Right && look.Area.Top == look.Area.Bottom;
        DrawContent(painter, look, single ? rect.adjusted(-1, 0, 0, 0) : look.AreaRect);
    } else {
        DrawOverflow(painter, col, row, rect);
    }
    // Comes after the text, so the strip covers whatever reaches under it.
    if (c->InputType == ItMemo && !HeaderInput())
        DrawMemoScrollMark(painter, look, look.AreaRect);
    CollectCursorFrame(painter, look, col, row, rect);
    // The steps above leave their own pen and brush behind; the base class draws next with these.
    painter.setPen(QPen(GridColors::WindowText, 1));
    painter.setBrush(Qt::NoBrush);
    // The base class drew once before the background, which covered that; this second call brings
    // its part back on top. It is left out where a value-protected cell holds a control.
    if (!((c->Protect & PrValue) && ControlAt(col, row)))
        TCtrlGrid::DrawCell(painter, col, row, rect, state);
}

void TDesignGrid::CollectBorders(const TCellLook &look, int col, int row, const QRect &rect)
{
    using namespace CellCode;
    TSheet *s = Sheet();
    const TCellObj *c = look.Cell;
    const bool gridLines = s->Options & tsGridLines;
    const QColor face = GridColors::BtnFace;
    const TGridRect &a = look.Area;
    // A cell without Modified contributes its grid lines only; its Borders are not looked at.
    if (!c->Modified) {
        m_segments.Place(sgBottom | sgRight, spGridLine, face, LineKind::Thin, rect, {}, gridLines);
        return;
    }
    // Inside a merged area no grid line is wanted, so right and bottom lines are placed only by
    // the cells at those ends.
    int ends = 0;
    if (a.Bottom == row)
        ends |= sgBottom;
    if (a.Right == col)
        ends |= sgRight;
    if (ends)
        m_segments.Place(ends, spGridLine, face, LineKind::Thin, rect, {}, gridLines);
    const bool fixedTable = TableForm() && row <= s->GetFixedRows();
    // The dividing line between value and memo. Cells that show no halves are left out: blocked
    // ones, fixed rows of a table form, the two distance types and those with MemoInput 255.
    if (!c->IsBlocked() && !fixedTable && c->DataType != DtDistance &&
        c->DataType != DtCorrDistance && c->MemoInput != 255)
        m_segments.Place(sgMiddle, spGridLine, face, LineKind::Thin, rect, {}, gridLines);
    const bool lineMarked = InCopiedLines(col, row) || InSelectedLines(col, row);
    // Both arrays are indexed by the same side number as Borders, so the three orders must change
    // together. Diagonals are not tied to an edge: every cell of a merged area places its piece.
    const int sideFlag[6] = {sgTop, sgLeft, sgBottom, sgRight, sgDiagDown, sgDiagUp};
    const bool onEdge[6] = {row == a.Top,   col == a.Left, row == a.Bottom,
                            col == a.Right, true,          true};
    for (int side = 0; side < 6; ++side) {
        if (!onEdge[side])
            continue;
        const TBorderRec &b = c->Borders[side];
        // -1 means that no border is set. On copied or selected lines a face-coloured line is
        // placed instead, so cells stay apart on the tinted ground.
        if (b.Style == -1) {
            if (side < 4 && lineMarked)
                m_segments.Place(sideFlag[side], spBorder, face, LineKind::Thin, rect);
            continue;
        }
        QColor color = b.Color == -1 ? GridColors::WindowText
                                     : PaletteColor(s->GetPalette()->GetColor(b.Color));
        // Style 0 is a border in the background colour, which lets it blot out the grid line at
        // that place; it is not the same as having no border.
        if (b.Style == 0)
            color = look.Back;
        m_segments.Place(sideFlag[side], spBorder, color, b.Style, rect, look.AreaRect);
    }
}

void TDesignGrid::CollectMarks(int col, int row, const QRect &rect)
{
    TSheet *s = Sheet();
    const QColor red(255, 0, 0), blue(0, 0, 255);
    // Red lines show where the fixed rows and columns end; a running form has them only when
    // ReportForm is 1.
    if (GetDesignMode() || s->ReportForm == 1) {
        if (row == s->GetFixedRows())
            m_segments.Place(sgBottom, spMark, red, LineKind::Thin, rect);
        if (col == s->GetFixedCols())
            m_segments.Place(sgRight, spMark, red, LineKind::Thin, rect);
    }
    const TListObj *rowRec = s->GetRowRecord(row, 0);
    // The break lies before the row that carries it, hence the top edge. Row 1 has nothing before
    // it to break from.
    if (row > 1 && rowRec != s->DefRowRecord() && rowRec->PageBreak)
        m_segments.Place(sgTop, spMark, blue, LineKind::Dot, rect);
    const TListObj *colRec = s->GetColRecord(col, 0);
    if (col > 1 && colRec != s->DefColRecord() && colRec->PageBreak)
        m_segments.Place(sgLeft, spMark, blue, LineKind::Dot, rect);
    const TGridRect p = s->PrintArea;
    // In PrintArea -1 means an open side; four of them mean that no area is set.
    if (p.Left == -1 && p.Top == -1 && p.Right == -1 && p.Bottom == -1)
        return;
    // An open Left takes in all columns, whatever Right says. With Left = 3 and Right = -1 it is
    // column 3 and all after it.
    const bool inCols = p.Left == -1 || (col >= p.Left && (p.Right == -1 || col <= p.Right));
    const bool inRows = p.Top == -1 || (row >= p.Top && (p.Bottom == -1 || row <= p.Bottom));
    if (inCols) {
        if (p.Top > 1 && row == p.Top)
            m_segments.Place(sgTop, spMark, red, LineKind::Dot, rect);
        // The lower limit is drawn by the following row: with Bottom = 10, row 11 places it on its
        // top edge. The right limit works the same way with the next column.
        if (p.Bottom != -1 && row == p.Bottom + 1)
            m_segments.Place(sgTop, spMark, red, LineKind::Dot, rect);
    }
    if (inRows) {
        if (p.Left > 1 && col == p.Left)
            m_segments.Place(sgLeft, spMark, red, LineKind::Dot, rect);
        if (p.Right != -1 && col == p.Right + 1)
            m_segments.Place(sgLeft, spMark, red, LineKind::Dot, rect);
    }
}

QString TDesignGrid::ShownText(const TCellLook &look, int index) const
{
    TSheet *s = Sheet();
    const TCellObj *c = look.Cell;
    QString text;
    // An error hides the value altogether. A cell without Modified then shows nothing at all.
    if (c->ErrorCode != 0) {
        if (c->Modified)
            text = CellErrorText(c->ErrorCode, false);
        return text;
    }
    // In a table form, rows below the fixed ones show text only once their record is Modified, so
    // unused rows stay blank.
    if (!TableForm() || s->GetRowRecord(look.Area.Top, 0)->Modified ||
        look.Area.Top <= s->GetFixedRows())
        text = c->DisplayText(index);
    // Tests the text as displayed, not the stored value: "0.00" is cleared, and so is 0.004 when
    // it is shown with two decimals. A zero in a text cell stays.
    if (!(s->Options & tsZeroDisp) && c->DataType == CellCode::DtNumber && !text.isEmpty() &&
        StrToFloatSafe(text) == 0)
        text.clear();
    return text;
}

// Empty outside design mode and for other value kinds; callers take an empty result to mean that
// the value itself is to be shown.
QString TDesignGrid::SumCaption(const TCellObj *cell) const
{
    using namespace CellCode;
    if (!GetDesignMode())
        return {};
    switch (cell->ValueKind) {
    case VkColumnTotal:
        return QStringLiteral("[列の合計]");
    case VkRowSubtotal:
        return QStringLiteral("[行の小計]");
    case VkRowTotal:
        return QStringLiteral("[行の合計]");
    default:
        return {};
    }
}

// Makes the same choices as DrawContent without painting, so the two must be changed together.
// Index 0 is the value and 1 the memo; a sum caption has no memo. Text is returned before
// wrapping, and overflow from neighbours is not reported.
QString TDesignGrid::PaintedText(int col, int row, int index)
{
    TCellLook look;
    look.Area = MergeRect(col, row);
    look.Cell = Sheet()->GetCell(look.Area.Left, look.Area.Top, 2);
    if (!look.Cell->Modified || look.Cell->IsBlocked())
        return {};
    if (const QString caption = SumCaption(look.Cell); !caption.isEmpty())
        return index == 0 ? caption : QString();
    return ShownText(look, index);
}

void TDesignGrid::DrawContent(QPainter &painter, const TCellLook &look, const QRect &rect)
{
    using namespace CellCode;
    const TCellObj *c = look.Cell;
    if (c->IsBlocked()) {
        // A blocked cell shows a bar at mid height over the middle three fifths: 100 pixels wide,
        // it starts at 20 and is 60 long.
        const int y = rect.y() + rect.height() / 2;
        painter.fillRect(QRect(rect.x() + rect.width() / 5, y, rect.width() * 3 / 5, 1), Qt::black);
        return;
    }
    painter.setFont(look.TextFont);
    if (const QString caption = SumCaption(c); !caption.isEmpty()) {
        painter.setPen(GridColors::Navy);
        painter.drawText(Inset(rect), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                         caption);
        return;
    }
    const bool halves = (!TableForm() || look.Area.Top > Sheet()->GetFixedRows()) &&
                        (c->MemoInput == MiAbove || c->MemoInput == MiBelow);
    QRect valueRect = rect, memoRect;
    if (halves) {
        // The lower half takes the odd pixel, so 21 splits into 10 and 11 and no row is left
        // between them. CollectCursorFrame divides in the same way and must keep matching.
        const int h = rect.height() / 2;
        const QRect upper(rect.x(), rect.y(), rect.width(), h);
        const QRect lower(rect.x(), rect.y() + h, rect.width(), rect.height() - h);
        valueRect = c->MemoInput == MiAbove ? lower : upper;
        memoRect = c->MemoInput == MiAbove ? upper : lower;
    }
    DrawValueText(painter, look, valueRect, 0);
    // The memo text belongs to table forms. Elsewhere the value still keeps to its half and the
    // other half stays empty. Without halves memoRect was never set and counts as empty.
    if (TableForm() && !memoRect.isEmpty())
        DrawValueText(painter, look, memoRect, 1);
}

// Text alignment as DrawText flags, from the cell's alignment codes.
static int TextFlags(const TCellObj *c, int index)
{
    using namespace CellCode;
    // Automatic alignment: numbers to the right and bottom, texts to the left and top, other
    // types by what the value reads as.
    const bool texty =
        c->DataType == DtText || c->DataType == DtStation || c->DataType == DtExpression;
    // The flags are looked up by index, so the value and the memo of one cell can be aligned
    // differently.
    const bool automaticFar =
        IsNumericType(c->DataType) || (!texty && (c->ValueFlags[index] & VfNumeric));
    int flags = 0;
    // Several codes share one alignment here but differ in DrawSpill, where 3 never runs over and
    // 4 is the only kind that may in a table form.
    switch (c->HAlign) {
    case 1:
    case 3:
    case 6:
        flags |= Qt::AlignHCenter;
        break;
    case 2:
    case 7:
        flags |= Qt::AlignRight;
        break;
    case 0:
    case 4:
    case 5:
        flags |= Qt::AlignLeft;
        break;
    default:
        flags |= automaticFar ? Qt::AlignRight : Qt::AlignLeft;
    }
    switch (c->VAlign) {
    case 0:
        flags |= Qt::AlignTop;
        break;
    case 1:
        flags |= Qt::AlignVCenter;
        break;
    case 2:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= automaticFar ? Qt::AlignBottom : Qt::AlignTop;
    }
    flags |= c->InputType == ItMemo ? Qt::TextWordWrap : Qt::TextSingleLine;
    return flags;
}

void TDesignGrid::DrawValueText(QPainter &painter, const TCellLook &look, const QRect &area,
                                int index)
{
    const TCellObj *c = look.Cell;
    QString text = ShownText(look, index);
    if (text.trimmed().isEmpty())
        return;
    QRect r = Inset(area);
    // Keeps the text clear of the scroll strip at the right, even when the cell is too low to show
    // one.
    if (c->InputType == CellCode::ItMemo)
        r.adjust(0, 0, -kScrollW, 0);
    if (c->WrapWidth > 0) {
        // The count comes first because WrapTextLines needs it; a count of 0 leaves the text as it
        // is. Lines are joined with "\r\n" since the line drawing functions split at exactly that.
        const int n = CountTextLines(text, c->InputLength, int8_t(c->WrapWidth));
        if (n > 0)
            text = WrapTextLines(text, c->WrapWidth, n, true, QStringLiteral("\r\n"));
    }
    const int flags = TextFlags(c, index);
    // Memos have a palette colour of their own, so error and cell font colours touch only the
    // value.
    painter.setPen(index == 1 ? PaletteColor(Sheet()->GetPalette()->GetColor(43)) : look.Font);
    DrawTextLines(painter, r, text, flags);
}

// A blank cell shows the parts of the texts beside it that run over into it: from its left a
// left-aligned text, from its right a right-aligned one and from either side a centred one (a
// table form lets only its left-aligned overflow kind run over). A cell with text stops the
// search on its side.
void TDesignGrid::DrawOverflow(QPainter &painter, int col, int row, const QRect &rect)
{
    // Here x is the left edge of the column under test, so it moves before the call when going
    // left and after it when going right. The left search may start from columns up to 8 before
    // the first visible one, as their text can still reach into view; the right search goes at
    // most 8 columns past this cell.
    int x = rect.x();
    for (int c = col - 1; c >= 1 && c >= LeftCol() - 8; --c) {
        x -= ColWidths(c);
        if (DrawSpill(painter, c, row, x, rect, true))
            break;
    }
    x = rect.x() + ColWidths(col);
    for (int c = col + 1; c <= Sheet()->GetColCount() && c <= col + 8; ++c) {
        if (DrawSpill(painter, c, row, x, rect, false))
            break;
        x += ColWidths(c);
    }
}

// Returns true when the cell has text, drawn or not, which tells DrawOverflow to stop on that
// side. x is the left edge of column c, which may lie outside the view.
bool TDesignGrid::DrawSpill(QPainter &painter, int c, int row, int x, const QRect &rect,
                            bool fromLeft)
{
    const TCellObj *owner = Sheet()->GetCell(c, row, 2);
    TCellLook look;
    look.Area = {c, row, c, row};
    look.Cell = owner;
    const QString text = owner->Modified ? ShownText(look, 0) : QString();
    if (text.isEmpty())
        return false;
    // Wrapped, memo, merged and blocked cells keep their text to themselves.
    const bool may = (!TableForm() || owner->HAlign == 4) && owner->HAlign != 3 &&
                     owner->WrapWidth == 0 && owner->InputType != CellCode::ItMemo &&
                     !owner->MergeEnd && !owner->IsBlocked();
    const int align = TextFlags(owner, 0) & Qt::AlignHorizontal_Mask;
    const bool centred = (align & Qt::AlignHCenter) && !TableForm();
    const bool right = (align & Qt::AlignRight) && !TableForm();
    const bool spills =
        fromLeft ? centred || !(align & (Qt::AlignRight | Qt::AlignHCenter)) : centred || right;
    // Text that may not run over still blocks the way for cells farther off.
    if (!may || !spills)
        return true;
    // Needed for Font and TextFont; the background is not used, as the blank cell has painted its
    // own.
    ChooseColors(look, c, row);
    const QRect ownerRect(x, rect.y(), ColWidths(c), rect.height());
    // The same shift by one pixel as for a single cell in DrawDataCell; without it the text would
    // jump where it passes from its owner into this cell.
    const QRect r = Inset(ownerRect.adjusted(-1, 0, 0, 0));
    QRect textRect = r;
    if (centred || right) {
        int width = 0;
        const QFontMetrics metrics(look.TextFont);
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("\\r?\\n"))))
            width = std::max(width, metrics.horizontalAdvance(line));
        // With 55 pixels of room and a text 95 wide, a centred text starts 20 before the owner's
        // text area and ends 20 after it. Right-aligned, all 40 go to the left.
        const int left = centred ? r.x() + (r.width() - width) / 2 : r.x() + r.width() - width;
        textRect = QRect(left, r.y(), width, r.height());
    }
    TPainterKeep keep(painter);
    // The text is drawn in full from its true place, and only the part over this blank cell is
    // kept.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(look.TextFont);
    painter.setPen(look.Font);
    // Left alignment is enough because textRect already starts where the text must; no clipping at
    // textRect lets a left-aligned text run on past its owner.
    const int flags =
        (TextFlags(owner, 0) & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft | Qt::TextDontClip;
    DrawTextLines(painter, textRect, text, flags);
    return true;
}

void TDesignGrid::DrawMemoScrollMark(QPainter &painter, const TCellLook &look, const QRect &rect)
{
    const QRect inset = Inset(rect);
    // Both arrows and 9 pixels between them must fit: 2 * 16 + 9 = 41 inside the margins, so a
    // cell below 44 pixels gets no strip.
    if (inset.height() - 2 * kScrollW < 9)
        return;
    const QRect strip(rect.x() + rect.width() - kScrollW - 1, rect.y() + 1, kScrollW,
                      rect.height() - 2);
    painter.fillRect(strip, FixedColor());
    auto button = [&](const QRect &b, bool up) {
        DrawButton(painter, b, false, true, true, true, true);
        const int cx = b.x() + b.width() / 2, cy = b.y() + b.height() / 2;
        // Four rows of 1, 3, 5 and 7 pixels form the arrow, from the tip downwards for up and from
        // the tip upwards for down.
        for (int i = 0; i < 4; ++i) {
            const int y = up ? cy - 2 + i : cy + 1 - i;
            painter.fillRect(QRect(cx - i, y, 2 * i + 1, 1), Qt::black);
        }
    };
    button(QRect(strip.x(), strip.y(), kScrollW, kScrollW), true);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    button(QRect(strip.x(), strip.bottom() - kScrollW + 1, kScrollW, kScrollW), false);
    const int track = strip.height() - 2 * kScrollW;
    const int lineH = QFontMetrics(look.TextFont).height();
    // Counts the line breaks in the stored value; lines that arise from word wrapping are not
    // included.
    const int lines = int(look.Cell->ValueText(0).split(QLatin1Char('\n')).size());
    const int visible = lineH > 0 ? inset.height() / lineH : lines;
    if (lines <= visible)
        return;
    // The thumb shrinks with the share of lines out of sight. With a track of 100, 9 lines and 4
    // visible, 100 / 10 * 5 = 50 is cut off and 50 remain. It is at least 8 high and sits under
    // the upper arrow, as the mark shows no scroll position.
    const int cut = int(std::lround(double(track) / (lines + 1) * (lines - visible)));
    if (cut < 1)
        return;
    const int thumb = std::max(track - cut, 8);
    DrawButton(painter, QRect(strip.x(), strip.y() + kScrollW, kScrollW, thumb), false, true, true,
               true, true);
}

// Editing moves the keyboard focus to the inplace editor, which must not make the frame vanish.
bool TDesignGrid::ShowsCursorFrame() const
{
    return hasFocus() || m_activeGrid || (InplaceEditor() && InplaceEditor()->hasFocus());
}

// The frame of a merged current cell covers more than the current cell.
void TDesignGrid::FocusLookChanged()
{
    // m_framed remembers the last state, so the merged area is repainted only when the frame
    // really appears or goes. It is updated last, after the comparison.
    TCtrlGrid::FocusLookChanged();
    if (ShowsCursorFrame() != m_framed)
        InvalidateCells(MergeRect(Col(), Row()));
    m_framed = ShowsCursorFrame();
}

void TDesignGrid::CollectCursorFrame(QPainter &painter, const TCellLook &look, int col, int row,
                                     const QRect &rect)
{
    using namespace CellCode;
    if (WholeLinesSelected() || Col() < 1 || Row() < 1 || !ShowsCursorFrame())
        return;
    const TGridRect cur = MergeRect(Col(), Row());
    // Every visible cell of the current merged area draws its own part of the frame, so the frame
    // is whole even if the top left cell is scrolled away.
    if (col < cur.Left || col > cur.Right || row < cur.Top || row > cur.Bottom)
        return;
    const TCellObj *c = look.Cell;
    if (c->InputType == ItDropList)
        return;
    QRect box = look.AreaRect;
    const bool whole = look.Fixed || c->IsBlocked();
    if (!whole && (c->MemoInput == MiAbove || c->MemoInput == MiBelow)) {
        const int h = box.height() / 2;
        // Picks the half being edited. With the memo below, value entry frames the upper half and
        // MemoMode the lower; with the memo above it is the reverse.
        const bool upper = (c->MemoInput == MiBelow) != MemoMode();
        box = upper ? QRect(box.x(), box.y(), box.width(), h)
                    : QRect(box.x(), box.y() + h, box.width(), box.height() - h);
    }
    // A memo on a read-only sheet gets the locked frame even if the cell counts as editable.
    const bool editable = IsEditableCell(look.Area.Left, look.Area.Top) &&
                          !(c->InputType == ItMemo && Sheet()->ReadOnly);
    // The cell's borders have been drawn by now, so the collector is free to be used again. The
    // box covers the whole area or half and is cut to this cell below.
    m_segments.Clear();
    m_segments.Place(sgTop | sgLeft | sgBottom | sgRight, editable ? spFrameEdit : spFrameLocked,
                     GridColors::WindowText, editable ? LineKind::Double : LineKind::HandDot, box);
    TPainterKeep keep(painter);
    painter.setClipRect(rect, Qt::IntersectClip);
    m_segments.Draw(painter);
}

// ---- text drawing services ----

void TDesignGrid::DrawTextLinesTop(QPainter &painter, const QRect &rect, const QString &text,
                                   int format)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const int lineH = painter.fontMetrics().height();
    const int flags = (format & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
    int top = rect.top();
    for (const QString &line : lines) {
        // A line that starts inside is still drawn even if only its top fits; those starting below
        // the rectangle are skipped.
        if (top > rect.bottom())
            break;
        painter.drawText(QRect(rect.left(), top, rect.width(), lineH), flags, line);
        top += lineH;
    }
}

void TDesignGrid::DrawTextLinesBottom(QPainter &painter, const QRect &rect, const QString &text,
                                      int format)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const int lineH = painter.fontMetrics().height();
    const int flags = (format & ~Qt::AlignVertical_Mask) | Qt::AlignBottom;
    // One past the last pixel row, so that bottom - lineH gives a full line height.
    int bottom = rect.bottom() + 1;
    // Goes from the last line upwards, so when space is short the first lines are the ones lost.
    // The topmost line that fits in part gets a lower box and keeps its bottom alignment.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        int top = bottom - lineH;
        if (top < rect.top())
            top = rect.top();
        painter.drawText(QRect(rect.left(), top, rect.width(), bottom - top), flags, lines[i]);
        bottom -= lineH;
        if (bottom <= rect.top())
            break;
    }
}

void TDesignGrid::DrawTextLinesCentre(QPainter &painter, const QRect &rect, const QString &text,
                                      int format)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const int lineH = painter.fontMetrics().height();
    const int n = int(lines.size());
    // The first half of the lines is stacked upwards from the middle, the rest downwards. An odd
    // count moves the middle up by half a line: in a height of 60 with lines of 12, three lines
    // start at 12, 24 and 36, two at 18 and 30. Lines beyond the rectangle are not skipped as in
    // the top and bottom versions.
    int middle = rect.top() + rect.height() / 2;
    if (n % 2 == 1)
        middle -= lineH / 2;
    const int base = format & ~Qt::AlignVertical_Mask;
    int bottom = middle;
    for (int i = n / 2 - 1; i >= 0; --i) {
        painter.drawText(QRect(rect.left(), bottom - lineH, rect.width(), lineH),
                         base | Qt::AlignBottom, lines[i]);
        bottom -= lineH;
    }
    int top = middle;
    for (int i = n / 2; i < n; ++i) {
        painter.drawText(QRect(rect.left(), top, rect.width(), lineH), base | Qt::AlignTop,
                         lines[i]);
        top += lineH;
    }
}

void TDesignGrid::DrawCellText(QPainter &painter, int col, int row, int col2, int row2, bool fill,
                               int align)
{
    TSheet *s = Sheet();
    const TCellObj *c = s->GetCell(col, row, 2);
    // Takes the display text directly, so the zero suppression and error texts of ShownText do not
    // apply. Font and pen are those the caller has set.
    const QString text = c->DisplayText(0);
    if (text.isEmpty())
        return;
    const QRect first = CellRect(col, row);
    const QRect last = CellRect(col2, row2);
    int width = 0;
    for (int k = col; k <= col2; ++k)
        width += ColWidths(k);
    const int right = col2 == col ? first.x() + first.width() : last.x() + width;
    const QRect area(first.x(), first.y(), right - first.x(), last.y() + last.height() - first.y());
    if (fill)
        painter.fillRect(area, GetCellBackColor(col, row));
    // Bits of align: 1 centre, 2 right, 4 vertical centre, 8 bottom, 16 word wrap. Of two bits for
    // the same direction the later test wins, so 3 aligns right; 0 is left and top on a single
    // line.
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (align & 1)
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter;
    if (align & 2)
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    if (align & 4)
        flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
    if (align & 8)
        flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignBottom;
    flags |= (align & 16) ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.drawText(Inset(area), flags, text);
}

void TDesignGrid::DrawCellGraphic(QPainter &painter, int col, int row, const QImage &graphic)
{
    const QRect r = CellRect(col, row);
    painter.setBrush(GetCellBackColor(col, row));
    // Drawn at its own size, without scaling or clipping to the cell.
    painter.drawImage(QPoint(r.x() + kMarginL, r.y() + 4), graphic);
}

} // namespace zq
