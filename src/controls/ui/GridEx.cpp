/*
 * Keeps the geometry, selection and scrolling of a cell grid with fixed leading columns and rows.
 * The layout is not stored: CalcDrawInfo works it out from counts, sizes, the first scrollable
 * cell and the viewport, and hit tests, cell rectangles and scroll ranges are built on it. The
 * selection is the box between the current cell and the anchor. Changes go the same way
 * throughout: adjust the state, bring the scroll bars in line, request a repaint, then place the
 * editor. Descendants join in through virtual calls such as SelectCell, ColumnMoved and
 * SizeChanged.
 */
#include "controls/ui/GridEx.h"

#include "controls/ui/GridTexts.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

namespace zq {

namespace {

// Size tables grow no further than the platform's largest list.
constexpr int kMaxCustomExtents = 134217725;

// Brings a size table to Count entries, new ones at Default; an empty table stays empty.
void ResizeExtents(std::vector<int> &table, int count, int defaultSize)
{
    // Empty means that no cell has a size of its own, so the default answers for them without a
    // table.
    if (table.empty())
        return;
    if (count > kMaxCustomExtents)
        throw EInvalidGridOperation(GridTexts::GridTooLarge());
    table.resize(size_t(count), defaultSize);
}

// Where a cell index lands after an item moved from From to To.
void MoveAdjust(int &pos, int from, int to)
{
    // The moved cell goes to its target; cells between the two places shift by one towards the
    // gap. Moving 2 to 5 turns 3 into 2 and 5 into 4, moving 5 to 2 turns 2 into 3, and cells
    // outside the span stay.
    if (pos == from) {
        pos = to;
        return;
    }
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    if (pos >= lo && pos <= hi)
        pos += from > to ? 1 : -1;
}

// Erasing first makes the target the final index in both directions: moving 0 to 2 in a, b, c, d
// gives b, c, a, d. An empty table needs no move, as its entries are equal.
template <class V> void MoveEntry(V &v, int from, int to)
{
    if (v.empty())
        return;
    auto item = v[size_t(from)];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, item);
}

// The two corners may come in any order: (4,1) and (2,3) give columns 2 to 4 and rows 1 to 3.
TGridRect NormalRect(const TGridCoord &a, const TGridCoord &b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

int TGridAxisDrawInfo::GetExtent(int index) const
{
    return Horizontal ? Grid->ColWidths(index) : Grid->RowHeights(index);
}

TCustomGridEx::TCustomGridEx(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_options(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Qt does not erase the viewport before painting, so the paint code must fill the whole area
    // it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view follows the thumb only on release, until goThumbTracking turns tracking on in
    // SetOptions.
    horizontalScrollBar()->setTracking(false);
    verticalScrollBar()->setTracking(false);
    m_scrollTimer.setInterval(60);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TCustomGridEx::OnTimer);
    connect(qApp, &QApplication::focusChanged, this, &TCustomGridEx::FocusChanged);
    UpdateScrollRange();
}

TCustomGridEx::~TCustomGridEx()
{
    // Focus can still change while the base classes are being destroyed, and the slot must not run
    // on an object whose own part is gone.
    disconnect(qApp, &QApplication::focusChanged, this, &TCustomGridEx::FocusChanged);
}

bool TCustomGridEx::HasWindow() const
{
    // Before the native window exists, repaints and scrolling into view are skipped.
    return testAttribute(Qt::WA_WState_Created);
}

bool TCustomGridEx::IsActiveControl() const
{
    // The window's focus widget is used, not the application's, so the answer stays true while
    // another window is active. The cell editor counts as the grid.
    const QWidget *f = window()->focusWidget();
    return f && (f == this || (m_inplaceEdit && f == m_inplaceEdit));
}

// ---- counts, fixed and edit areas ----

void TCustomGridEx::SetColCount(int value)
{
    if (m_colCount == value)
        return;
    // A grid keeps at least one column, so 0 is taken as 1.
    value = std::max(value, 1);
    // The fixed count must stay below the column count. Shrinking 5 columns with 2 fixed to 2
    // lowers the fixed count to 1 first, while the old count still holds.
    if (value <= m_fixedCols)
        SetFixedCols(value - 1);
    ChangeSize(value, m_rowCount);
    // With row selection the anchor marks the end of the row, so it has to follow the new last
    // column.
    if (m_options & goRowSelect) {
        m_anchor.X = m_colCount - 1;
        InvalidateGrid();
    }
}

void TCustomGridEx::SetRowCount(int value)
{
    if (m_rowCount == value)
        return;
    value = std::max(value, 1);
    if (value <= m_fixedRows)
        SetFixedRows(value - 1);
    ChangeSize(m_colCount, value);
}

void TCustomGridEx::ChangeSize(int newColCount, int newRowCount)
{
    // Check the size tables first, so a refused size leaves the grid as it was.
    if ((!m_colWidths.empty() && newColCount > kMaxCustomExtents) ||
        (!m_rowHeights.empty() && newRowCount > kMaxCustomExtents))
        throw EInvalidGridOperation(GridTexts::GridTooLarge());
    const int oldColCount = m_colCount;
    const int oldRowCount = m_rowCount;
    m_colCount = newColCount;
    m_rowCount = newRowCount;
    ResizeExtents(m_colWidths, m_colCount, m_defaultColWidth);
    ResizeExtents(m_rowHeights, m_rowCount, m_defaultRowHeight);
    if (!m_tabStops.empty())
        m_tabStops.resize(size_t(m_colCount), 1);
    // The current cell is pulled back to the last row or column if its own was cut off.
    TGridCoord coord = m_current;
    if (coord.Y >= m_rowCount)
        coord.Y = m_rowCount - 1;
    if (coord.X >= m_colCount)
        coord.X = m_colCount - 1;
    if (!(coord == m_current))
        MoveCurrent(coord.X, coord.Y, true, true);
    // An anchor elsewhere is brought to the current cell, so a change of size ends a range
    // selection.
    if (!(m_anchor == coord))
        MoveAnchor(coord);
    InvalidateGrid();
    UpdateScrollRange();
    // Called last, so descendants find the new counts in place and get the old ones as arguments.
    SizeChanged(oldColCount, oldRowCount);
}

// A fixed count (FixedCols, FixedRows) with its edit-area start and the axis's cell count.
void TCustomGridEx::SetFixedCount(int &fixed, int &edit, int count, int value,
                                  const QString &tooBig)
{
    // At least one cell of the axis must stay scrollable, hence value below count. An edit start
    // of 0 counts as not set and takes the fixed count once: 0 becomes 1 with one fixed column and
    // then stays 1 when a second is fixed.
    if (fixed == value)
        return;
    if (value < 0)
        throw EInvalidGridOperation(GridTexts::IndexOutOfRange());
    if (value >= count)
        throw EInvalidGridOperation(tooBig);
    fixed = value;
    if (edit == 0)
        edit = value;
    Initialize();
}

void TCustomGridEx::SetEditCount(int &edit, int count, int value)
{
    if (edit == value)
        return;
    if (value < 0)
        throw EInvalidGridOperation(GridTexts::IndexOutOfRange());
    // A start beyond the last cell falls back to 0, the unset state, instead of raising an error
    // as a negative one does.
    edit = value >= count ? 0 : value;
    Initialize();
}

void TCustomGridEx::SetFixedCols(int value)
{
    SetFixedCount(m_fixedCols, m_editCols, m_colCount, value, GridTexts::FixedColTooBig());
}

void TCustomGridEx::SetFixedRows(int value)
{
    SetFixedCount(m_fixedRows, m_editRows, m_rowCount, value, GridTexts::FixedRowTooBig());
}

void TCustomGridEx::SetEditCols(int value)
{
    SetEditCount(m_editCols, m_colCount, value);
}

void TCustomGridEx::SetEditRows(int value)
{
    SetEditCount(m_editRows, m_rowCount, value);
}

// The view, the current cell and the anchor return to the first scrollable cell.
void TCustomGridEx::Initialize()
{
    // The editor is hidden while the current cell is still the old one, and updated only after the
    // new position and scroll range are settled.
    HideEdit();
    m_topLeft = {m_fixedCols, m_fixedRows};
    m_current = m_topLeft;
    m_anchor = m_current;
    if (m_options & goRowSelect)
        m_anchor.X = m_colCount - 1;
    UpdateScrollRange();
    InvalidateGrid();
    UpdateEdit();
}

// ---- sizes ----

void TCustomGridEx::SetDefaultColWidth(int value)
{
    // A new default drops the widths set for single columns; those wanted must be set again
    // afterwards.
    m_colWidths.clear();
    m_defaultColWidth = value;
    ColWidthsChanged();
}

void TCustomGridEx::SetDefaultRowHeight(int value)
{
    m_rowHeights.clear();
    m_defaultRowHeight = value;
    RowHeightsChanged();
}

int TCustomGridEx::ColWidths(int index) const
{
    // Reading outside the grid gives the default width, while SetColWidths throws for such an
    // index.
    if (m_colWidths.empty() || index < 0 || index >= m_colCount)
        return m_defaultColWidth;
    return m_colWidths[size_t(index)];
}

int TCustomGridEx::RowHeights(int index) const
{
    if (m_rowHeights.empty() || index < 0 || index >= m_rowCount)
        return m_defaultRowHeight;
    return m_rowHeights[size_t(index)];
}

// Stores one cell's own size, making the size table on first use; false when unchanged.
bool TCustomGridEx::SetExtent(std::vector<int> &table, int count, int defaultSize, int index,
                              int value)
{
    if (index < 0 || index >= count)
        throw EInvalidGridOperation(GridTexts::IndexOutOfRange());
    // The first size set fills a table for the whole axis. Storing the default value on a fresh
    // table still returns false, so the caller skips the refresh.
    if (table.empty()) {
        if (count > kMaxCustomExtents)
            throw EInvalidGridOperation(GridTexts::GridTooLarge());
        table.assign(size_t(count), defaultSize);
    }
    if (table[size_t(index)] == value)
        return false;
    table[size_t(index)] = value;
    return true;
}

void TCustomGridEx::SetColWidths(int index, int value)
{
    if (SetExtent(m_colWidths, m_colCount, m_defaultColWidth, index, value))
        ColWidthsChanged();
}

void TCustomGridEx::SetRowHeights(int index, int value)
{
    if (SetExtent(m_rowHeights, m_rowCount, m_defaultRowHeight, index, value))
        RowHeightsChanged();
}

void TCustomGridEx::SetGridLineWidth(int value)
{
    if (m_gridLineWidth == value)
        return;
    m_gridLineWidth = value;
    ColWidthsChanged();
    RowHeightsChanged();
}

bool TCustomGridEx::TabStops(int index) const
{
    // No table means that Tab stops at each column; the table is made by the first SetTabStops.
    if (m_tabStops.empty() || index < 0 || index >= m_colCount)
        return true;
    return m_tabStops[size_t(index)] != 0;
}

void TCustomGridEx::SetTabStops(int index, bool value)
{
    if (index < 0 || index >= m_colCount)
        throw EInvalidGridOperation(GridTexts::IndexOutOfRange());
    if (m_tabStops.empty())
        m_tabStops.assign(size_t(m_colCount), 1);
    m_tabStops[size_t(index)] = value ? 1 : 0;
}

void TCustomGridEx::ColWidthsChanged()
{
    UpdateScrollRange();
    InvalidateGrid();
    UpdateEdit();
}

void TCustomGridEx::RowHeightsChanged()
{
    UpdateScrollRange();
    InvalidateGrid();
    UpdateEdit();
}

// ---- options and colours ----

void TCustomGridEx::SetOptions(TGridOptions value)
{
    // Row selection rules out an editor that is always shown, so that flag is dropped before the
    // comparison.
    if (value & goRowSelect)
        value &= ~TGridOptions(goAlwaysShowEditor);
    if (m_options == value)
        return;
    m_options = value;
    // Editing counts only without row selection: goEditing alone passes, goEditing with
    // goRowSelect does not. An editor mode already on is kept as long as editing remains possible.
    const bool canEdit = (value & (goEditing | goRowSelect)) == goEditing;
    if (!canEdit)
        HideEditor();
    else if (!m_editorMode && (value & goAlwaysShowEditor))
        m_editorMode = true;
    else if (!m_editorMode)
        HideEditor();
    // Moving to the same cell stretches the selection over the row, as MoveCurrent sets both ends
    // for row selection; the view is not scrolled.
    if (value & goRowSelect)
        MoveCurrent(m_current.X, m_current.Y, true, false);
    setAttribute(Qt::WA_InputMethodEnabled, bool(value & goEditing));
    horizontalScrollBar()->setTracking(bool(value & goThumbTracking));
    verticalScrollBar()->setTracking(bool(value & goThumbTracking));
    InvalidateGrid();
    UpdateEdit();
}

void TCustomGridEx::SetScrollBars(TScrollStyle value)
{
    m_scrollBars = value;
    const bool horz = value == ssHorizontal || value == ssBoth;
    const bool vert = value == ssVertical || value == ssBoth;
    // A bar switched off still gets its range and value, because scrollContentsBy reads both bars
    // to find the top left cell.
    setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    UpdateScrollRange();
}

void TCustomGridEx::SetDefaultDrawing(bool value)
{
    m_defaultDrawing = value;
    InvalidateGrid();
}

QColor TCustomGridEx::Color() const
{
    // An invalid colour means none was chosen, and the palette decides; setting QColor() returns
    // to that state.
    return m_color.isValid() ? m_color : palette().color(QPalette::Base);
}

void TCustomGridEx::SetColor(const QColor &value)
{
    m_color = value;
    InvalidateGrid();
}

QColor TCustomGridEx::FixedColor() const
{
    return m_fixedColor.isValid() ? m_fixedColor : palette().color(QPalette::Button);
}

void TCustomGridEx::SetFixedColor(const QColor &value)
{
    m_fixedColor = value;
    InvalidateGrid();
}

// ---- layout ----

void TCustomGridEx::CalcDrawInfo(TGridDrawInfo &drawInfo) const
{
    auto fixedAxis = [this](TGridAxisDrawInfo &axis, TGridOptions lines, int fixedCount,
                            int firstCell, int cellCount, bool horizontal) {
        axis.Grid = this;
        axis.Horizontal = horizontal;
        // If either the fixed or the normal lines of the axis are on, both parts reserve the line
        // width, so cells keep their places when one kind is off.
        axis.EffectiveLineWidth = (m_options & lines) ? m_gridLineWidth : 0;
        axis.FixedBoundary = 0;
        for (int i = 0; i < fixedCount; ++i)
            axis.FixedBoundary += axis.GetExtent(i) + axis.EffectiveLineWidth;
        axis.FixedCellCount = fixedCount;
        axis.FirstGridCell = firstCell;
        axis.GridCellCount = cellCount;
    };
    // Adds cells from the first scrollable one until the viewport is full. With an extent of 100,
    // a fixed boundary of 21, cells of 30 and lines of 1, the ends are 52, 83 and 114. The third
    // passes 101, so two cells are fully visible, FullVisBoundary is 83 and GridBoundary becomes
    // 100. The last line alone may fall outside the viewport.
    auto axis = [](TGridAxisDrawInfo &a, int extent) {
        a.GridExtent = extent;
        a.GridBoundary = a.FixedBoundary;
        a.FullVisBoundary = a.FixedBoundary;
        // The first cell counts as the last full one even when it is larger than the view, so
        // later counts do not drop below one.
        a.LastFullVisibleCell = a.FirstGridCell;
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            a.GridBoundary += a.GetExtent(i) + a.EffectiveLineWidth;
            if (a.GridBoundary > a.GridExtent + a.EffectiveLineWidth) {
                a.GridBoundary = a.GridExtent;
                break;
            }
            a.LastFullVisibleCell = i;
            a.FullVisBoundary = a.GridBoundary;
        }
    };
    fixedAxis(drawInfo.Horz, goFixedVertLine | goVertLine, m_fixedCols, m_topLeft.X, m_colCount,
              true);
    fixedAxis(drawInfo.Vert, goFixedHorzLine | goHorzLine, m_fixedRows, m_topLeft.Y, m_rowCount,
              false);
    axis(drawInfo.Horz, viewport()->width());
    axis(drawInfo.Vert, viewport()->height());
}

TGridCoord TCustomGridEx::CalcMaxTopLeft(const TGridCoord &coord,
                                         const TGridDrawInfo &drawInfo) const
{
    // Walks back from the wanted cell to the earliest first cell that still shows it whole. With
    // an extent of 100, fixed boundary 21, cells of 30 and lines of 1, cell 9 leaves 70, cell 8
    // leaves 39 and cell 7 would leave 8, below 21, so the result is 8.
    auto maxCell = [](const TGridAxisDrawInfo &a, int start) {
        int result = start;
        int line = a.GridExtent + a.EffectiveLineWidth;
        for (int i = start; i >= a.FixedCellCount; --i) {
            const int extent = a.GetExtent(i);
            // Hidden cells take no room and are not chosen as the first cell.
            if (extent <= 0)
                continue;
            line -= extent + a.EffectiveLineWidth;
            if (line < a.FixedBoundary) {
                // When the wanted cell is hidden and the nearest visible one before it does not
                // fit, that one is taken, so the view does not begin with a hidden cell.
                if (result == start && a.GetExtent(start) <= 0)
                    result = i;
                break;
            }
            result = i;
        }
        return result;
    };
    return {maxCell(drawInfo.Horz, coord.X), maxCell(drawInfo.Vert, coord.Y)};
}

TGridCoord TCustomGridEx::CalcCoordFromPoint(int x, int y, const TGridDrawInfo &drawInfo) const
{
    auto calc = [](const TGridAxisDrawInfo &a, int n) {
        int start = a.FirstGridCell;
        int stop = a.GridCellCount - 1;
        int line = a.FixedBoundary;
        // Points in the fixed part are looked up among the fixed cells, others from the first
        // scrollable cell on. A grid line belongs to the cell before it; a point behind the last
        // cell gives -1.
        if (n < a.FixedBoundary) {
            start = 0;
            stop = a.FixedCellCount - 1;
            line = 0;
        }
        if (n < 0)
            return -1;
        for (int i = start; i <= stop; ++i) {
            line += a.GetExtent(i) + a.EffectiveLineWidth;
            if (n < line)
                return i;
        }
        return -1;
    };
    return {calc(drawInfo.Horz, x), calc(drawInfo.Vert, y)};
}

TGridCoord TCustomGridEx::MouseCoord(int x, int y) const
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    TGridCoord c = CalcCoordFromPoint(x, y, di);
    // A point that misses on one axis misses the grid, so callers get both indices as -1 or both
    // valid.
    if (c.X < 0)
        c.Y = -1;
    else if (c.Y < 0)
        c.X = -1;
    return c;
}

QRect TCustomGridEx::BoxRect(const TGridRect &rect, bool includeLine) const
{
    if (rect.Left > rect.Right || rect.Top > rect.Bottom)
        return {};
    TGridDrawInfo di;
    CalcDrawInfo(di);
    // Start of a cell in pixels; -1 when it lies past the client or is scrolled out.
    auto linePos = [](const TGridAxisDrawInfo &a, int cell) {
        int result = 0;
        int start = 0;
        if (cell >= a.FixedCellCount) {
            if (cell < a.FirstGridCell)
                return -1;
            result = a.FixedBoundary;
            start = a.FirstGridCell;
        }
        for (int i = start; i < cell; ++i) {
            result += a.GetExtent(i) + a.EffectiveLineWidth;
            if (result > a.GridExtent)
                return -1;
        }
        return result;
    };
    auto calcAxis = [&](const TGridAxisDrawInfo &a, int lo, int hi, int &from, int &to) {
        if (lo > a.LastFullVisibleCell + 1)
            return false;
        // A block beginning among scrolled-out cells is cut to the visible part. With 1 fixed
        // column and 5 as the first visible, 2 to 7 becomes 5 to 7, and 2 to 4 gives nothing.
        if (lo >= a.FixedCellCount && lo < a.FirstGridCell) {
            if (hi < a.FirstGridCell)
                return false;
            lo = a.FirstGridCell;
        }
        // The end is cut to the last full cell plus the partly visible one behind it, unless that
        // one would start outside the viewport.
        if (hi > a.LastFullVisibleCell) {
            hi = a.LastFullVisibleCell;
            if (hi < a.GridCellCount - 1)
                ++hi;
            if (linePos(a, hi) < 0)
                --hi;
        }
        if (hi >= a.FixedCellCount && hi < a.FirstGridCell)
            hi = a.FixedCellCount - 1; // a block spanning fixed and scrolled-out cells
        from = linePos(a, lo);
        if (from < 0)
            return false;
        const int hiPos = linePos(a, hi);
        to = (hiPos < 0 ? from + a.GetExtent(lo) : hiPos + a.GetExtent(hi));
        to = std::min(to, a.GridExtent);
        // Repaint requests include the line after the block; a cell's own rectangle does not.
        if (includeLine)
            to += a.EffectiveLineWidth;
        return to > from;
    };
    int left, right, top, bottom;
    if (!calcAxis(di.Horz, rect.Left, rect.Right, left, right) ||
        !calcAxis(di.Vert, rect.Top, rect.Bottom, top, bottom))
        return {};
    return QRect(left, top, right - left, bottom - top);
}

QRect TCustomGridEx::CellRect(int col, int row) const
{
    // A partly visible cell gives only its part inside the viewport, and one out of view an empty
    // rectangle.
    const QRect r = BoxRect({col, row, col, row}, false);
    return r.isValid() ? r : QRect(0, 0, 0, 0);
}

int TCustomGridEx::GridWidth() const
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    return di.Horz.GridBoundary;
}

int TCustomGridEx::GridHeight() const
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    return di.Vert.GridBoundary;
}

int TCustomGridEx::VisibleColCount() const
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int n = di.Horz.LastFullVisibleCell - m_topLeft.X + 1;
    // A cell cut by the edge also counts: with full cells ending at 83 and the grid at 100, two
    // full cells give 3.
    if (di.Horz.GridBoundary > di.Horz.FullVisBoundary &&
        di.Horz.LastFullVisibleCell + 1 < m_colCount)
        ++n;
    return n;
}

int TCustomGridEx::VisibleRowCount() const
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int n = di.Vert.LastFullVisibleCell - m_topLeft.Y + 1;
    if (di.Vert.GridBoundary > di.Vert.FullVisBoundary &&
        di.Vert.LastFullVisibleCell + 1 < m_rowCount)
        ++n;
    return n;
}

// ---- repaint requests ----

void TCustomGridEx::InvalidateRect(const TGridRect &rect)
{
    if (!HasWindow())
        return;
    // The box is clipped to the view, so a request for a whole row costs no more than its visible
    // part.
    const QRect r = BoxRect(rect, true);
    if (!r.isEmpty())
        viewport()->update(r);
}

void TCustomGridEx::InvalidateCell(int col, int row)
{
    InvalidateRect({col, row, col, row});
}

void TCustomGridEx::InvalidateRow(int row)
{
    InvalidateRect({0, row, m_colCount - 1, row});
}

void TCustomGridEx::InvalidateCol(int col)
{
    InvalidateRect({col, 0, col, m_rowCount - 1});
}

void TCustomGridEx::InvalidateGrid()
{
    if (HasWindow())
        viewport()->update();
}

// ---- current cell, anchor, selection ----

bool TCustomGridEx::SelectCell(int, int)
{
    // Descendants return false to refuse a cell; MoveCurrent then leaves the selection, the view
    // and the editor as they are.
    return true;
}

void TCustomGridEx::SetCol(int value)
{
    if (m_current.X != value)
        FocusCell(value, m_current.Y, true);
}

void TCustomGridEx::SetRow(int value)
{
    if (m_current.Y != value)
        FocusCell(m_current.X, value, true);
}

void TCustomGridEx::FocusCell(int col, int row, bool moveAnchor)
{
    MoveCurrent(col, row, moveAnchor, true);
    // These two follow also when SelectCell refused the move, so a Click handler should read the
    // current cell and not assume a new one.
    UpdateEdit();
    Click();
}

void TCustomGridEx::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        throw EInvalidGridOperation(GridTexts::IndexOutOfRange());
    if (!SelectCell(col, row))
        return;
    // Taken before the cell moves, since SelectionMoved needs the old box to wipe its highlight.
    const TGridRect oldSel = Selection();
    const TGridCoord oldCurrent = m_current;
    m_current = {col, row};
    if (!(m_options & goAlwaysShowEditor))
        HideEditor();
    // Without range selection the anchor has to travel with the current cell, or the selection
    // would grow into a block.
    if (moveAnchor || !(m_options & goRangeSelect)) {
        m_anchor = m_current;
        if (m_options & goRowSelect)
            m_anchor.X = m_colCount - 1;
    }
    // The current cell goes to the first scrollable column and the anchor to the last one. With 5
    // columns and 1 fixed the selection spans 1 to 4, whichever column was asked for.
    if (m_options & goRowSelect)
        m_current.X = m_fixedCols;
    if (show)
        ClampInView(m_current);
    SelectionMoved(oldSel);
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(m_current.X, m_current.Y);
}

void TCustomGridEx::MoveAnchor(const TGridCoord &newAnchor)
{
    // Without ranges there is no anchor to move alone, so the current cell moves, with SelectCell
    // having its say.
    if (!(m_options & goRangeSelect)) {
        MoveCurrent(newAnchor.X, newAnchor.Y, true, true);
        return;
    }
    const TGridRect oldSel = Selection();
    m_anchor = newAnchor;
    if (m_options & goRowSelect)
        m_anchor.X = m_colCount - 1;
    // Scrolls to the cell asked for and not to m_anchor, which under row selection would pull the
    // view to the last column.
    ClampInView(newAnchor);
    SelectionMoved(oldSel);
}

TGridRect TCustomGridEx::Selection() const
{
    return NormalRect(m_current, m_anchor);
}

void TCustomGridEx::SetSelection(const TGridRect &value)
{
    const TGridRect oldSel = Selection();
    // The current cell ends at the bottom right corner. SelectCell is not asked and the view does
    // not scroll, so the caller must pass cells that exist in the grid.
    m_anchor = {value.Left, value.Top};
    m_current = {value.Right, value.Bottom};
    SelectionMoved(oldSel);
}

void TCustomGridEx::SelectionMoved(const TGridRect &oldSel)
{
    const TGridRect sel = Selection();
    // One box around both selections is repainted: columns 1 to 2 before and 4 to 5 now repaint 1
    // to 5.
    InvalidateRect({std::min(oldSel.Left, sel.Left), std::min(oldSel.Top, sel.Top),
                    std::max(oldSel.Right, sel.Right), std::max(oldSel.Bottom, sel.Bottom)});
}

// ---- scrolling ----

void TCustomGridEx::ClampInView(const TGridCoord &coord)
{
    if (!HasWindow())
        return;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    const TGridCoord maxTopLeft = CalcMaxTopLeft(coord, di);
    TGridCoord topLeft = m_topLeft;
    auto clamp = [](const TGridAxisDrawInfo &a, int cell, int maxFirst, int &first) {
        // A fixed cell takes the view back to its start on that axis. A cell before the view
        // becomes the first one, and one behind the last full cell moves the view just far enough
        // to show it whole.
        if (cell < a.FixedCellCount)
            first = a.FixedCellCount;
        else if (cell < first)
            first = cell;
        else if (cell > a.LastFullVisibleCell)
            first = maxFirst;
    };
    clamp(di.Horz, coord.X, maxTopLeft.X, topLeft.X);
    clamp(di.Vert, coord.Y, maxTopLeft.Y, topLeft.Y);
    if (topLeft == m_topLeft)
        return;
    const TGridCoord old = m_topLeft;
    m_topLeft = topLeft;
    TopLeftMoved(old);
}

void TCustomGridEx::SetLeftCol(int value)
{
    // With 10 columns and 2 fixed, 0 becomes 2 and 50 becomes 9; fixed columns are not part of the
    // scrolled range.
    value = std::clamp(value, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    if (m_topLeft.X != value)
        MoveTopLeft(value, m_topLeft.Y);
}

void TCustomGridEx::SetTopRow(int value)
{
    value = std::clamp(value, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    if (m_topLeft.Y != value)
        MoveTopLeft(m_topLeft.X, value);
}

void TCustomGridEx::MoveTopLeft(int left, int top)
{
    if (left == m_topLeft.X && top == m_topLeft.Y)
        return;
    const TGridCoord old = m_topLeft;
    m_topLeft = {left, top};
    TopLeftMoved(old);
}

void TCustomGridEx::TopLeftMoved(const TGridCoord &)
{
    UpdateScrollPos();
    InvalidateGrid();
    TopLeftChanged();
}

void TCustomGridEx::TopLeftChanged()
{
    // The editor is a separate widget over the current cell, so it has to be moved along when the
    // view scrolls. A negative m_inplaceCol means it has no place yet.
    if (m_editorMode && m_inplaceEdit && m_inplaceCol >= 0)
        m_inplaceEdit->Move(CellRect(m_current.X, m_current.Y));
}

void TCustomGridEx::UpdateScrollRange()
{
    // Showing or hiding a scroll bar resizes the viewport, which lands here again.
    if (m_scrolling > 2)
        return;
    ++m_scrolling;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    const TGridCoord maxTopLeft = CalcMaxTopLeft({m_colCount - 1, m_rowCount - 1}, di);
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // The bar counts from the first scrollable cell: with 1 fixed column and 8 as the furthest
    // first column it runs from 0 to 7.
    h->setRange(0, std::max(0, maxTopLeft.X - m_fixedCols));
    v->setRange(0, std::max(0, maxTopLeft.Y - m_fixedRows));
    // Worked out again, because the new ranges may have shown or hidden a bar and so changed the
    // viewport.
    CalcDrawInfo(di);
    h->setPageStep(std::max(1, di.Horz.LastFullVisibleCell - m_topLeft.X + 1));
    v->setPageStep(std::max(1, di.Vert.LastFullVisibleCell - m_topLeft.Y + 1));
    const TGridCoord old = m_topLeft;
    const TGridCoord max = CalcMaxTopLeft({m_colCount - 1, m_rowCount - 1}, di);
    // Pulls the view back when it stands further than needed to show the last cell, for instance
    // after rows were removed or the window grew.
    m_topLeft.X = std::max(m_fixedCols, std::min(m_topLeft.X, max.X));
    m_topLeft.Y = std::max(m_fixedRows, std::min(m_topLeft.Y, max.Y));
    if (!(old == m_topLeft))
        TopLeftMoved(old);
    else
        UpdateScrollPos();
    --m_scrolling;
}

void TCustomGridEx::UpdateScrollPos()
{
    // While the counter is above zero, scrollContentsBy ignores the bars. Without it, setting the
    // first bar would read back the old value of the second and undo half of the move.
    ++m_scrolling;
    horizontalScrollBar()->setValue(m_topLeft.X - m_fixedCols);
    verticalScrollBar()->setValue(m_topLeft.Y - m_fixedRows);
    --m_scrolling;
}

void TCustomGridEx::scrollContentsBy(int, int)
{
    if (m_scrolling)
        return;
    // The inverse of UpdateScrollPos: bar value 7 with 1 fixed column means first column 8.
    MoveTopLeft(horizontalScrollBar()->value() + m_fixedCols,
                verticalScrollBar()->value() + m_fixedRows);
}

void TCustomGridEx::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    UpdateEdit();
}

// ---- moving and deleting rows and columns ----

// Moves one column (Columns) or row: its size and tab stop, the cells that point at it, then the
// descendants' data.
void TCustomGridEx::MoveLine(bool columns, int fromIndex, int toIndex)
{
    const int count = columns ? m_colCount : m_rowCount;
    if (fromIndex == toIndex)
        return;
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
        throw EInvalidGridOperation(GridTexts::IndexOutOfRange());
    std::vector<int> &sizes = columns ? m_colWidths : m_rowHeights;
    MoveEntry(sizes, fromIndex, toIndex);
    if (columns)
        MoveEntry(m_tabStops, fromIndex, toIndex);
    MoveAdjust(columns ? m_current.X : m_current.Y, fromIndex, toIndex);
    MoveAdjust(columns ? m_anchor.X : m_anchor.Y, fromIndex, toIndex);
    int &inplace = columns ? m_inplaceCol : m_inplaceRow;
    // A negative index means the editor stands on no cell and must stay negative.
    if (inplace >= 0)
        MoveAdjust(inplace, fromIndex, toIndex);
    InvalidateGrid();
    // Descendants are told once the grid's own sizes and indices are moved, so they can move their
    // data by the same two indices.
    if (columns)
        ColumnMoved(fromIndex, toIndex);
    else
        RowMoved(fromIndex, toIndex);
    // Without a size table the cells are equally large, so a move changes neither the layout nor
    // the scroll range.
    if (!sizes.empty() && columns)
        ColWidthsChanged();
    else if (!sizes.empty())
        RowHeightsChanged();
    UpdateEdit();
}

void TCustomGridEx::MoveColumn(int fromIndex, int toIndex)
{
    MoveLine(true, fromIndex, toIndex);
}

void TCustomGridEx::MoveRow(int fromIndex, int toIndex)
{
    MoveLine(false, fromIndex, toIndex);
}

void TCustomGridEx::DeleteColumn(int col)
{
    if (col < 0 || col >= m_colCount)
        throw EInvalidGridOperation(GridTexts::TooManyDeleted());
    // The column goes to the end and is cut off there, so sizes, tab stops and descendants' data
    // close up in order: deleting 1 of 0 to 3 leaves 0, 2, 3. Deleting the last one skips
    // ColumnMoved, as nothing moves.
    MoveColumn(col, m_colCount - 1);
    // SetColCount does not go below one, so a single column remains after its deletion.
    SetColCount(m_colCount - 1);
}

void TCustomGridEx::DeleteRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        throw EInvalidGridOperation(GridTexts::TooManyDeleted());
    // Rows go the same way, through RowMoved and then SizeChanged; descendants that keep data per
    // row must handle both.
    MoveRow(row, m_rowCount - 1);
    SetRowCount(m_rowCount - 1);
}

// The grid itself holds no cell data, so these do nothing here; descendants override them to keep
// theirs in step.
void TCustomGridEx::ColumnMoved(int, int) {}
void TCustomGridEx::RowMoved(int, int) {}
void TCustomGridEx::SizeChanged(int, int) {}

} // namespace zq
