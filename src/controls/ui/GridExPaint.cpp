// Painting of the grid core: lines, cells of the four areas, focus frame and drag marks.
#include "controls/ui/GridEx.h"

#include <QPaintEvent>
#include <QPainter>

namespace zq {

// Paints the viewport from a single layout calculation. PaintCells splits it into the fixed
// corner, the fixed rows, the fixed columns and the scrollable cells, and has DrawArea fill the
// gaps and draw the cells of each. DrawCell supplies the content and DrawCellFrame the edges and
// focus frame on top. The space beyond the cells is filled next, and the marks of a running drag
// come last so that they lie over everything. The drag fields and m_gridState are only read here.
void TCustomGridEx::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    PaintCells(painter, event->rect());
}

void TCustomGridEx::PaintCells(QPainter &painter, const QRect &clip)
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    const QColor color = Color();
    const QColor fixed = FixedColor();
    const QColor silver(0xC0, 0xC0, 0xC0);
    // Silver lines would vanish on a silver background, so grey takes their place.
    const QColor lineColor = color == silver ? QColor(0x80, 0x80, 0x80) : silver;
    const int fh = di.Horz.FixedBoundary;
    const int fv = di.Vert.FixedBoundary;
    const int gh = di.Horz.GridBoundary;
    const int gv = di.Vert.GridBoundary;
    const bool fixedH = bool(m_options & goFixedHorzLine);
    const bool fixedV = bool(m_options & goFixedVertLine);
    const bool h = bool(m_options & goHorzLine);
    const bool v = bool(m_options & goVertLine);
    painter.setClipRect(clip);
    painter.setFont(font());
    // Read back from the painter rather than taken from font(), because DrawArea later tests with
    // isCopyOf whether the painter still holds this very font.
    m_paintFont = painter.font();
    DrawArea(painter, di, clip, 0, 0, QRect(0, 0, fh, fv), fixedH, fixedV, Qt::black, fixed,
             gdFixed);
    // The fixed rows scroll sideways with the cells below them, so their columns start at
    // m_topLeft.X while their rows start at 0; the fixed columns do the reverse.
    DrawArea(painter, di, clip, m_topLeft.X, 0, QRect(fh, 0, gh - fh, fv), fixedH, fixedV,
             Qt::black, fixed, gdFixed);
    DrawArea(painter, di, clip, 0, m_topLeft.Y, QRect(0, fv, fh, gv - fv), fixedH, fixedV,
             Qt::black, fixed, gdFixed);
    DrawArea(painter, di, clip, m_topLeft.X, m_topLeft.Y, QRect(fh, fv, gh - fh, gv - fv), h, v,
             lineColor, color, {});
    // What lies beyond the cells.
    const int w = viewport()->width();
    const int hgt = viewport()->height();
    // The right strip takes the full height and the lower one stops at gh, so the two do not
    // overlap.
    painter.fillRect(QRect(gh, 0, w - gh, hgt), color);
    painter.fillRect(QRect(0, gv, gh, hgt - gv), color);
    DrawMarks(painter, di);
}

// One of the four areas (fixed/scrollable by fixed/scrollable): its background, its grid lines
// in the gaps after each cell, then its cells.
void TCustomGridEx::DrawArea(QPainter &painter, const TGridDrawInfo &di, const QRect &clip, int col,
                             int row, const QRect &area, bool horzLines, bool vertLines,
                             const QColor &lineColor, const QColor &color, TGridDrawState include)
{
    // Without fixed rows or columns the matching areas are empty, and areas outside the repainted
    // part are skipped as a whole.
    if (area.width() <= 0 || area.height() <= 0 || !area.intersects(clip))
        return;
    const int lh = di.Horz.EffectiveLineWidth;
    const int lv = di.Vert.EffectiveLineWidth;
    // With default drawing the cells and the gaps between them cover the area.
    if (!m_defaultDrawing)
        painter.fillRect(area, color);
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    if (lh > 0) {
        int x = area.x();
        for (int c = col; c < m_colCount && x < right; ++c) {
            x += ColWidths(c);
            // The gap is painted even with lines switched off, in the cell colour, because with
            // default drawing nothing else covers it.
            painter.fillRect(QRect(x, area.y(), lh, area.height()), vertLines ? lineColor : color);
            x += lh;
        }
    }
    if (lv > 0) {
        int y = area.y();
        for (int r = row; r < m_rowCount && y < bottom; ++r) {
            y += RowHeights(r);
            painter.fillRect(QRect(area.x(), y, area.width(), lv), horzLines ? lineColor : color);
            y += lv;
        }
    }
    const bool focused = IsActiveControl();
    const TGridRect sel = Selection();
    // The editor counts only if it sits on the current cell; while visible elsewhere it must not
    // keep that cell from being drawn.
    const bool editorOver = m_inplaceEdit && m_inplaceEdit->isVisible() &&
                            m_inplaceCol == m_current.X && m_inplaceRow == m_current.Y;
    const QPalette &pal = palette();
    int y = area.y();
    for (int r = row; r < m_rowCount && y < bottom; ++r) {
        const int rh = RowHeights(r);
        // Rows above the clip and rows of height 0 are not drawn, but y still advances below, so
        // later rows keep their place.
        if (y + rh > clip.top() && rh > 0) {
            int x = area.x();
            for (int c = col; c < m_colCount && x < right; ++c) {
                const int cw = ColWidths(c);
                const QRect where(x, y, cw, rh);
                // Advanced before the test that skips a cell, or the cells after it would shift
                // left.
                x += cw + lh;
                if (cw <= 0 || !where.intersects(clip))
                    continue;
                TGridDrawState state = include;
                if (focused && r == m_current.Y && c == m_current.X)
                    state |= gdFocused;
                if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                    state |= gdSelected;
                if ((state & gdFocused) && editorOver)
                    continue; // the editor covers it
                // The focused cell stays plain inside a selection unless goDrawFocusSelected or
                // goRowSelect is set. With three cells selected and the middle one current, only
                // the outer two are highlighted.
                const bool highlight =
                    (state & gdSelected) &&
                    (!(state & gdFocused) || (m_options & (goDrawFocusSelected | goRowSelect)));
                const QColor fill = highlight ? pal.color(QPalette::Highlight) : color;
                // Setting even an equal font makes the painter look up its glyphs again.
                if (!painter.font().isCopyOf(m_paintFont)) {
                    painter.setFont(font());
                    m_paintFont = painter.font();
                }
                // Brush and pen are set anew for each cell, so whatever DrawCell leaves behind
                // does not carry over to the next.
                painter.setBrush(fill);
                painter.setPen(highlight ? pal.color(QPalette::HighlightedText)
                                         : pal.color(QPalette::Text));
                // Holds the colour filled under the cell during DrawCell; an invalid colour means
                // that no background was painted for it.
                m_cellFill = QColor();
                if (m_defaultDrawing) {
                    painter.fillRect(where, fill);
                    m_cellFill = fill;
                }
                DrawCell(painter, c, r, where, state);
                if (m_defaultDrawing)
                    DrawCellFrame(painter, di, c, r, where, state);
            }
        }
        y += rh + lv;
    }
}

// The raised edge of a fixed cell and the focus frame of the current one.
void TCustomGridEx::DrawCellFrame(QPainter &painter, const TGridDrawInfo &di, int, int,
                                  const QRect &where, TGridDrawState state)
{
    const QPalette &pal = palette();
    if ((state & gdFixed) && (m_options & (goFixedVertLine | goFixedHorzLine))) {
        const QRect r = where;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Light));
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.color(QPalette::Light));
        // The dark edges come after the light ones and so own the top right and bottom left
        // corners.
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Mid));
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Mid));
    }
    // With both options set the editor stands in the current cell permanently, so the frame is
    // left out.
    if ((state & gdFocused) && (m_options & (goEditing | goAlwaysShowEditor)) !=
                                   TGridOptions(goEditing | goAlwaysShowEditor)) {
        QRect r = where;
        // With row selection the frame spans all scrollable columns in view, not just the current
        // cell.
        if (m_options & goRowSelect)
            r = QRect(di.Horz.FixedBoundary, where.top(),
                      di.Horz.GridBoundary - di.Horz.FixedBoundary, where.height());
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so it is
        // reduced to stay inside the cell.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

// The sizing line and the drop mark of a row or column move.
void TCustomGridEx::DrawMarks(QPainter &painter, const TGridDrawInfo &)
{
    const int w = viewport()->width();
    const int h = viewport()->height();
    const QColor mark = palette().color(QPalette::Text);
    switch (m_gridState) {
    case gsColSizing:
        painter.fillRect(QRect(m_sizingPos, 0, 1, h), mark);
        break;
    case gsRowSizing:
        painter.fillRect(QRect(0, m_sizingPos, w, 1), mark);
        break;
    case gsRowMoving: {
        const QRect r = CellRect(0, m_movePos);
        // The mark shows the side on which the row will land: moving row 3 to 6 marks the lower
        // edge of row 6, moving it to 2 the upper edge of row 2. QRect::bottom() is the last pixel
        // inside, hence the + 1.
        const int pos = m_movePos > m_moveIndex ? r.bottom() + 1 : r.top();
        painter.fillRect(QRect(0, pos - 2, w, 5), QBrush(mark, Qt::Dense4Pattern));
        break;
    }
    case gsColMoving: {
        const QRect r = CellRect(m_movePos, 0);
        const int pos = m_movePos > m_moveIndex ? r.right() + 1 : r.left();
        // Starting 2 pixels before the edge centres the 5 pixel band on it.
        painter.fillRect(QRect(pos - 2, 0, 5, h), QBrush(mark, Qt::Dense4Pattern));
        break;
    }
    default:
        break;
    }
}

} // namespace zq
