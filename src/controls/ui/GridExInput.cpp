// Keys, mouse, wheel, input method and focus of the grid core.
#include "controls/ui/GridEx.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace zq {

// Turns Qt key, mouse, wheel, input method and focus events into cursor moves, selections, editor
// openings and sizing or moving drags. The event handlers translate modifiers and positions, then
// pass them to KeyDown, MouseDown, MouseMove and MouseUp, which do the work and emit the signals.
// A drag is a small state machine: MouseDown sets m_gridState, MouseMove and the scroll timer
// update the drag fields, and MouseUp applies the result and returns to gsNormal. The in-place
// editor counts as part of the grid for focus, and m_waitForIMCommit marks a composition whose
// events are forwarded to it.
TShiftState TCustomGridEx::ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// The character a key press types: Enter, Esc, Backspace and Tab as control characters.
QChar TCustomGridEx::CharOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(0x1B);
    case Qt::Key_Backspace:
        return QChar(u'\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(u'\t');
    default:
        break;
    }
    const QString text = event->text();
    // Alt combinations type nothing, so the caller sees a null character and skips both the editor
    // and KeyPress.
    if (text.isEmpty() || (event->modifiers() & Qt::AltModifier))
        return {};
    return text.at(0);
}

// ---- keys ----

void TCustomGridEx::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    TShiftState shift = ShiftOf(event->modifiers());
    // Qt reports Shift+Tab as its own key; folding it back into Tab plus ssShift leaves KeyDown
    // with one Tab case.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= ssShift;
    }
    // Taken from the event before KeyDown runs, so a handler that changes or zeroes the key does
    // not alter the character.
    QChar ch = CharOf(event);
    KeyDown(key, shift);
    if (!ch.isNull()) {
        // In an editable grid, Backspace and characters from 0x20 up go to the editor. Enter, Esc,
        // Tab and other control characters go to KeyPress, as does everything when goEditing is
        // off.
        if ((m_options & goEditing) && (ch == u'\b' || ch.unicode() >= 0x20))
            ShowEditorChar(ch);
        else
            KeyPress(ch);
    }
    // Esc stays available to the dialog around the grid.
    if (event->key() == Qt::Key_Escape)
        event->ignore();
    else
        event->accept();
}

void TCustomGridEx::keyReleaseEvent(QKeyEvent *event)
{
    int key = event->key();
    KeyUp(key, ShiftOf(event->modifiers()));
    event->accept();
}

// Qt offers Tab to this method before keyPressEvent. Returning false declines the focus change,
// and the key then arrives in KeyDown as a cell move.
bool TCustomGridEx::focusNextPrevChild(bool next)
{
    if (m_options & goTabs)
        return false; // Tab walks the cells
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Works on copies of the cursor and the top left cell, which the key cases may push out of range.
// Both are clamped once after the switch and applied only if they differ from the present values.
void TCustomGridEx::KeyDown(int &key, TShiftState shift)
{
    // The handler gets the key by reference and can swallow it by setting it to 0. The layout is
    // measured only afterwards, so changes the handler makes to the grid are taken into account.
    Q_EMIT OnKeyDown(key, shift);
    if (key == 0)
        return;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    // A page is one less than the number of fully visible cells, which keeps one of them in view:
    // with rows 1 to 10 visible, 10 - 1 = 9. The minimum of 1 keeps the page keys moving when only
    // one cell fits.
    const int pageWidth = std::max(1, di.Horz.LastFullVisibleCell - m_topLeft.X);
    const int pageHeight = std::max(1, di.Vert.LastFullVisibleCell - m_topLeft.Y);
    const bool rowSelect = bool(m_options & goRowSelect);
    TGridCoord cur = m_current;
    TGridCoord topLeft = m_topLeft;
    bool pageUp = false;
    if (shift & ssCtrl) {
        // With Ctrl, Up and Down change only the view and leave the cursor row alone, while PageUp
        // and PageDown go to the first and last fully visible row without asking for a scroll.
        switch (key) {
        case Qt::Key_Up:
            --topLeft.Y;
            break;
        case Qt::Key_Down:
            ++topLeft.Y;
            break;
        case Qt::Key_Left:
            if (!rowSelect) {
                cur.X -= pageWidth;
                topLeft.X -= pageWidth;
            }
            break;
        case Qt::Key_Right:
            if (!rowSelect) {
                cur.X += pageWidth;
                topLeft.X += pageWidth;
            }
            break;
        case Qt::Key_PageUp:
            cur.Y = m_topLeft.Y;
            pageUp = true;
            break;
        case Qt::Key_PageDown:
            cur.Y = di.Vert.LastFullVisibleCell;
            break;
        case Qt::Key_Home:
            cur = {m_fixedCols, m_fixedRows};
            break;
        case Qt::Key_End:
            cur = {m_colCount - 1, m_rowCount - 1};
            break;
        default:
            break;
        }
    } else {
        switch (key) {
        case Qt::Key_Up:
            --cur.Y;
            break;
        case Qt::Key_Down:
            ++cur.Y;
            break;
        case Qt::Key_Left:
            // With row selection the column of the cursor has no meaning to the user, so Left,
            // Right, Home and End scroll the view instead.
            if (rowSelect)
                --topLeft.X;
            else
                --cur.X;
            break;
        case Qt::Key_Right:
            if (rowSelect)
                ++topLeft.X;
            else
                ++cur.X;
            break;
        case Qt::Key_PageDown:
            // Cursor and view move by the same amount, so the cursor keeps its place in the window
            // unless one of them is clamped.
            cur.Y += pageHeight;
            topLeft.Y += pageHeight;
            break;
        case Qt::Key_PageUp:
            cur.Y -= pageHeight;
            topLeft.Y -= pageHeight;
            pageUp = true;
            break;
        case Qt::Key_Home:
            if (rowSelect)
                topLeft.X = m_fixedCols;
            else
                cur.X = m_fixedCols;
            break;
        case Qt::Key_End:
            if (rowSelect)
                topLeft.X = m_colCount - VisibleColCount();
            else
                cur.X = m_colCount - 1;
            break;
        case Qt::Key_Tab:
            if (shift & ssAlt)
                break;
            // Walks on until a column accepts Tab, wrapping at the row end and from the last row
            // to the first. With 4 columns and 1 fixed, Tab from column 3 reaches 4, which becomes
            // column 1 of the next row. Coming back to the current column also ends the loop, so a
            // grid without tab stops does not spin.
            do {
                if (shift & ssShift) {
                    if (--cur.X < m_fixedCols) {
                        cur.X = m_colCount - 1;
                        if (--cur.Y < m_fixedRows)
                            cur.Y = m_rowCount - 1;
                    }
                    shift &= ~TShiftState(ssShift);
                } else if (++cur.X >= m_colCount) {
                    cur.X = m_fixedCols;
                    if (++cur.Y >= m_rowCount)
                        cur.Y = m_fixedRows;
                }
            } while (!TabStops(cur.X) && cur.X != m_current.X);
            break;
        case Qt::Key_F2:
            SetEditorMode(true);
            break;
        default:
            break;
        }
    }
    // Paging up stops at the first scrollable row even where the edit area reaches into the fixed
    // rows. With m_fixedRows 1, m_editRows 0 and a page of 9, PageUp from row 5 gives -4 and then
    // 1, whereas Up from row 1 may go to 0.
    if (pageUp && cur.Y < m_fixedRows)
        cur.Y = m_fixedRows;
    const TGridCoord maxTopLeft = CalcMaxTopLeft({m_colCount - 1, m_rowCount - 1}, di);
    // Tests the upper limit first and accepts limits that cross, a case in which std::clamp has
    // undefined behaviour.
    auto restrict = [](int v, int lo, int hi) { return v > hi ? hi : (v < lo ? lo : v); };
    topLeft.X = restrict(topLeft.X, m_fixedCols, maxTopLeft.X);
    topLeft.Y = restrict(topLeft.Y, m_fixedRows, maxTopLeft.Y);
    if (!(topLeft == m_topLeft))
        MoveTopLeft(topLeft.X, topLeft.Y);
    // The edit area bounds the cursor; the upper bound wins when the two cross.
    cur.X = std::min(std::max(cur.X, m_editCols), m_colCount - 1);
    cur.Y = std::min(std::max(cur.Y, m_editRows), m_rowCount - 1);
    if (!(cur == m_current))
        FocusCell(cur.X, cur.Y, !(shift & ssShift));
}

// Outside goAlwaysShowEditor, Enter toggles the editor. The signal comes first, so a handler can
// replace the character and prevent that; after the toggle the character is cleared for the
// caller.
void TCustomGridEx::KeyPress(QChar &key)
{
    Q_EMIT OnKeyPress(key);
    if (!(m_options & goAlwaysShowEditor) && key == u'\r') {
        if (m_editorMode)
            HideEditor();
        else
            ShowEditor();
        key = QChar();
    }
}

void TCustomGridEx::KeyUp(int &key, TShiftState shift)
{
    Q_EMIT OnKeyUp(key, shift);
}

// A character typed on the grid opens the editor and goes into it.
void TCustomGridEx::ShowEditorChar(QChar ch)
{
    ShowEditor();
    // ShowEditor may leave the editor hidden or absent; the character is then dropped.
    if (m_inplaceEdit && m_inplaceEdit->isVisible())
        m_inplaceEdit->TypeChar(ch);
}

// ---- input method ----

// A composition that starts on the grid opens the editor without moving the focus (that would
// end the composition); the events go on to the editor until the text is committed.
void TCustomGridEx::inputMethodEvent(QInputMethodEvent *event)
{
    const bool commit = !event->commitString().isEmpty();
    const bool preedit = !event->preeditString().isEmpty();
    // A composition is already running in the editor. A commit string ends it, and so does an
    // event with neither commit nor preedit text, which means the user cancelled.
    if (m_waitForIMCommit && m_inplaceEdit && m_inplaceEdit->isVisible()) {
        QCoreApplication::sendEvent(m_inplaceEdit, event);
        if (commit || !preedit)
            CommitComposition(event);
        return;
    }
    // Getting here with the flag still set means the editor went away during a composition, so
    // this event is treated as a new start.
    m_waitForIMCommit = false;
    if (!(m_options & goEditing) || (!commit && !preedit)) {
        event->ignore();
        return;
    }
    // Set before ShowEditor, so that inputMethodQuery answers for the editor as soon as it is
    // visible. Input that commits at once, without a preedit stage, never needs the waiting state.
    m_waitForIMCommit = !commit;
    ShowEditor();
    if (!m_inplaceEdit || !m_inplaceEdit->isVisible()) {
        m_waitForIMCommit = false;
        event->ignore();
        return;
    }
    // Must be read before the event is forwarded, because the editor changes its content in
    // response and CommitComposition needs the earlier text to undo a cancelled composition.
    m_textBeforeIM = m_inplaceEdit->text();
    QCoreApplication::sendEvent(m_inplaceEdit, event);
    if (commit)
        CommitComposition(event);
}

// Ends a composition begun in inputMethodEvent. The flag falls first, so queries caused by the
// focus change below are no longer redirected to the editor.
void TCustomGridEx::CommitComposition(QInputMethodEvent *event)
{
    m_waitForIMCommit = false;
    if (event->commitString().isEmpty()) { // cancelled: the text as it was before
        m_inplaceEdit->setText(m_textBeforeIM);
        m_inplaceEdit->selectAll();
    }
    // Moving the focus is harmless only now that the composition is over. It is skipped when the
    // grid is no longer the active control, so that focus is not pulled back from elsewhere.
    if (IsActiveControl())
        m_inplaceEdit->setFocus(Qt::OtherFocusReason);
}

QVariant TCustomGridEx::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // During a composition the focus is still on the grid, so the input method asks here, but the
    // text and caret are those of the editor.
    if (m_waitForIMCommit && m_inplaceEdit && m_inplaceEdit->isVisible()) {
        const QVariant v = m_inplaceEdit->inputMethodQuery(query);
        // The editor answers in its own coordinates while the caller expects those of the grid;
        // without the shift the candidate window would open in the wrong place.
        if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
            return v.toRect().translated(m_inplaceEdit->mapTo(this, QPoint(0, 0)));
        return v;
    }
    switch (query) {
    case Qt::ImEnabled:
        return bool(m_options & goEditing);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        // The candidate window is placed at the current cell, shifted from viewport to widget
        // coordinates.
        const QRect r = CellRect(m_current.X, m_current.Y);
        return r.translated(viewport()->mapTo(this, QPoint(0, 0)));
    }
    // Before the editor takes over there is no text to report, so the text is empty and both
    // positions are 0.
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- focus ----

void TCustomGridEx::FocusChanged(QWidget *old, QWidget *now)
{
    // The grid and its editor count as one control, so focus passing between them raises neither
    // OnEnter nor OnExit.
    auto mine = [this](QWidget *w) { return w && (w == this || w == m_inplaceEdit); };
    if (!now)
        return; // the window lost activation; the grid keeps its place
    if (mine(now) && !m_entered) {
        // Changed before the signal, as in the exit branch: a handler that moves the focus
        // re-enters this method and must find the new state, or enter and exit would not stay
        // paired.
        m_entered = true;
        DoEnter();
    } else if (old && mine(old) && !mine(now) && m_entered) {
        m_entered = false;
        DoExit();
    }
    // Focus arriving from outside brings the editor up to date. Focus coming back from the editor
    // is left out, so that closing the editor does not start another update.
    if (now == this && old != m_inplaceEdit) {
        InvalidateRect(Selection());
        UpdateEdit();
    }
}

// Only the selection and the current cell look different with and without the focus.
void TCustomGridEx::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    FocusLookChanged();
}

void TCustomGridEx::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    FocusLookChanged();
}

// DrawArea asks IsActiveControl for each area it paints, so marking these cells for repaint is
// enough to change their look.
void TCustomGridEx::FocusLookChanged()
{
    InvalidateRect(Selection());
    InvalidateCell(m_current.X, m_current.Y);
}

void TCustomGridEx::DoEnter()
{
    Q_EMIT OnEnter();
}

// OnExit is emitted while the editor is still open; it is closed afterwards unless it is meant to
// stay.
void TCustomGridEx::DoExit()
{
    Q_EMIT OnExit();
    if (!(m_options & goAlwaysShowEditor))
        HideEditor();
}

void TCustomGridEx::Click()
{
    Q_EMIT OnClick();
}

void TCustomGridEx::DblClick()
{
    Q_EMIT OnDblClick();
}

// ---- mouse ----

void TCustomGridEx::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Kept for OnTimer, which has no event to read the position from while the pointer rests
    // outside the cells.
    m_lastMouse = p;
    MouseDown(event->button(), ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TCustomGridEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_lastMouse = p;
    // Qt delivers the second press of a double click only through this handler, so it has to be
    // passed on as a press, marked with ssDouble.
    MouseDown(event->button(), ShiftOf(event->modifiers(), event->buttons()) | ssDouble, p.x(),
              p.y());
}

void TCustomGridEx::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_lastMouse = p;
    MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TCustomGridEx::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_lastMouse = p;
    MouseUp(event->button(), ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TCustomGridEx::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    HideEdit();
    setFocus(Qt::MouseFocusReason);
    // The focus can be refused or moved on by a focus handler; the press then has no effect on the
    // grid.
    if (!IsActiveControl())
        return;
    if (button == Qt::LeftButton && (shift & ssDouble)) {
        DblClick();
    } else if (button == Qt::LeftButton) {
        TGridDrawInfo di;
        CalcDrawInfo(di);
        // Writes straight into the drag fields, so a hit near a line starts the sizing here. It is
        // tested before the cell hit because the sensitive strip overlaps the cells, and it ends
        // the press without OnMouseDown.
        CalcSizingState(x, y, m_gridState, m_sizingIndex, m_sizingPos, m_sizingOfs, di);
        if (m_gridState != gsNormal) {
            InvalidateGrid();
            return;
        }
        const TGridCoord hit = CalcCoordFromPoint(x, y, di);
        const bool inCells = hit.X >= 0 && hit.Y >= 0;
        if (inCells && hit.X >= m_editCols && hit.Y >= m_editRows) {
            // A click on the cell that is already current opens the editor; a first click only
            // moves there, unless the editor mode is on and the editor follows.
            if (hit == m_current && !(shift & ssShift)) {
                ShowEditor();
            } else if (m_editorMode) {
                MoveCurrent(hit.X, hit.Y, true, true);
                UpdateEdit();
            } else if ((m_options & goRangeSelect) && (shift & ssShift)) {
                // Dragging out a range starts only with Shift held. The anchor goes to the clicked
                // cell and the timer takes over when the pointer leaves the cells.
                m_gridState = gsSelecting;
                m_scrollTimer.start();
                MoveAnchor(hit);
            } else {
                MoveCurrent(hit.X, hit.Y, true, true);
            }
        } else if ((m_options & goRowMoving) && hit.X == 0 && m_fixedCols > 0 &&
                   hit.Y >= m_fixedRows) {
            // Source and target start out equal, so a press and release without movement moves
            // nothing. Rows are grabbed only in column 0, columns in any fixed row.
            m_moveIndex = m_movePos = hit.Y;
            m_gridState = gsRowMoving;
            m_scrollTimer.start();
            InvalidateGrid();
        } else if ((m_options & goColMoving) && hit.Y >= 0 && hit.Y < m_fixedRows &&
                   hit.X >= m_fixedCols) {
            m_moveIndex = m_movePos = hit.X;
            m_gridState = gsColMoving;
            m_scrollTimer.start();
            InvalidateGrid();
        }
    }
    Q_EMIT OnMouseDown(button, shift, x, y);
}

void TCustomGridEx::MouseMove(TShiftState shift, int x, int y)
{
    TGridDrawInfo di;
    CalcDrawInfo(di);
    switch (m_gridState) {
    case gsSelecting:
    case gsColMoving:
    case gsRowMoving: {
        const TGridCoord hit = CalcCoordFromPoint(x, y, di);
        // The extra 1 lets the pointer reach the cell cut off at the right or bottom edge.
        // Positions outside these limits are left to OnTimer.
        if (hit.X >= m_editCols && hit.Y >= m_editRows && hit.X >= 0 && hit.Y >= 0 &&
            hit.X <= di.Horz.LastFullVisibleCell + 1 && hit.Y <= di.Vert.LastFullVisibleCell + 1) {
            if (m_gridState == gsSelecting) {
                if (!(hit == m_anchor))
                    MoveAnchor(hit);
            } else if (m_gridState == gsColMoving) {
                MoveAndScroll(x, hit.X, di, true);
            } else {
                MoveAndScroll(y, hit.Y, di, false);
            }
        }
        break;
    }
    case gsRowSizing:
    case gsColSizing:
        // The offset keeps the line at the distance from the pointer at which it was grabbed: a
        // line at 100 grabbed at 98 gives 2, so moving to 120 puts it at 122.
        m_sizingPos = (m_gridState == gsRowSizing ? y : x) + m_sizingOfs;
        InvalidateGrid();
        break;
    default: {
        TGridState state = gsNormal;
        int index, pos, ofs;
        // Hovering uses local variables, so only the cursor shape changes and no drag field is
        // touched.
        CalcSizingState(x, y, state, index, pos, ofs, di);
        if (state == gsColSizing)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (state == gsRowSizing)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    }
    Q_EMIT OnMouseMove(shift, x, y);
}

// Finds where the sized cell starts by adding up the cells before it, and returns the distance to
// the dragged line. With a fixed boundary of 40, first cell 1, extents of 60, lines of 1 and index
// 3, the start is 40 + 61 + 61 = 162; a line at 250 gives 88. Zero or less means it was dragged
// back past the start.
int TCustomGridEx::ResizeLine(const TGridAxisDrawInfo &axis) const
{
    int line = axis.FixedBoundary;
    for (int i = axis.FirstGridCell; i < m_sizingIndex; ++i)
        line += axis.GetExtent(i) + axis.EffectiveLineWidth;
    return m_sizingPos - line;
}

void TCustomGridEx::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    const TGridState state = m_gridState;
    switch (state) {
    case gsSelecting:
        // Takes in the release point, which may differ from the last move event, before the
        // selection is final.
        MouseMove(shift, x, y);
        m_scrollTimer.stop();
        UpdateEdit();
        Click();
        break;
    case gsRowSizing:
    case gsColSizing: {
        TGridDrawInfo di;
        CalcDrawInfo(di);
        const int newSize = ResizeLine(state == gsColSizing ? di.Horz : di.Vert);
        // A line dragged back to or beyond the start of its cell leaves the old size in place.
        if (newSize > 1) {
            if (state == gsColSizing)
                SetColWidths(m_sizingIndex, newSize);
            else
                SetRowHeights(m_sizingIndex, newSize);
        }
        break;
    }
    case gsColMoving:
    case gsRowMoving:
        m_scrollTimer.stop();
        if (m_moveIndex != m_movePos) {
            if (state == gsColMoving)
                MoveColumn(m_moveIndex, m_movePos);
            else
                MoveRow(m_moveIndex, m_movePos);
        }
        UpdateEdit();
        break;
    default:
        UpdateEdit();
        break;
    }
    Q_EMIT OnMouseUp(button, shift, x, y);
    // Reset after OnMouseUp, so handlers can still see which drag ended, and before the repaint,
    // so DrawMarks leaves no mark behind.
    m_gridState = gsNormal;
    if (state != gsNormal)
        InvalidateGrid();
}

void TCustomGridEx::CalcSizingState(int x, int y, TGridState &state, int &index, int &sizingPos,
                                    int &sizingOfs, const TGridDrawInfo &drawInfo) const
{
    // These two are set on every call, sizingPos and sizingOfs only on a hit, so callers must
    // check the state before using them.
    state = gsNormal;
    index = -1;
    // Within 3 pixels before and 4 after a line between two cells.
    auto axisState = [&](const TGridAxisDrawInfo &a, int pos, TGridState newState) {
        int line = a.FixedBoundary;
        int range = a.EffectiveLineWidth;
        int back = 0;
        // Thin lines get a strip wide enough to grab. Width 1 gives back = (7 - 1) >> 1 = 3, so a
        // line at 100 reacts from 97 to 104; lines of 7 or more use their own width.
        if (range < 7) {
            range = 7;
            back = (range - a.EffectiveLineWidth) >> 1;
        }
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            line += a.GetExtent(i);
            if (line > a.GridBoundary)
                break;
            if (pos >= line - back && pos <= line - back + range) {
                state = newState;
                sizingPos = line;
                sizingOfs = line - pos;
                index = i;
                return;
            }
            line += a.EffectiveLineWidth;
        }
        // When the cells run up to the very edge, the border of the cut off cell may be out of
        // reach. The last few pixels stand in for it and size the cell after the last fully
        // visible one.
        if (a.GridBoundary == a.GridExtent && pos >= a.GridExtent - back && pos <= a.GridExtent) {
            state = newState;
            sizingPos = a.GridExtent;
            sizingOfs = a.GridExtent - pos;
            index = a.LastFullVisibleCell + 1;
        }
    };
    if (!(m_options & (goColSizing | goRowSizing)))
        return;
    // Columns are sized only from the fixed rows and rows only from the fixed columns; a point
    // among the scrollable cells hits nothing.
    if (x > drawInfo.Horz.FixedBoundary && (m_options & goColSizing)) {
        if (y >= drawInfo.Vert.FixedBoundary)
            return;
        axisState(drawInfo.Horz, x, gsColSizing);
    } else if (y > drawInfo.Vert.FixedBoundary && (m_options & goRowSizing)) {
        if (x >= drawInfo.Horz.FixedBoundary)
            return;
        axisState(drawInfo.Vert, y, gsRowSizing);
    }
    if (index >= (state == gsColSizing ? m_colCount : m_rowCount))
        state = gsNormal; // the border past the last cell sizes nothing
}

// The drop place of a row or column move follows the pointer; past an edge the view scrolls.
void TCustomGridEx::MoveAndScroll(int mouse, int cellHit, TGridDrawInfo &drawInfo, bool horizontal)
{
    TGridAxisDrawInfo *a = horizontal ? &drawInfo.Horz : &drawInfo.Vert;
    // Nothing changes when the target is the same, or when it is already at the first or last
    // movable cell and the pointer is beyond that end.
    if (cellHit == m_movePos || (m_movePos == a->FixedCellCount && mouse < a->FixedBoundary) ||
        (m_movePos == a->GridCellCount - 1 && mouse > a->GridBoundary))
        return;
    if (mouse < a->FixedBoundary) {
        if (m_movePos > a->FixedCellCount) {
            if (horizontal)
                SetLeftCol(m_topLeft.X - 1);
            else
                SetTopRow(m_topLeft.Y - 1);
            // The scroll made the measurements stale; a points into drawInfo, so the lines below
            // read the fresh values.
            CalcDrawInfo(drawInfo);
        }
        cellHit = a->FirstGridCell;
    } else if (mouse >= a->FullVisBoundary) {
        // The view scrolls only once the mark is at the last fully visible cell. With rows 1 to 10
        // in view and the mark at 7, the first call takes it to 10 and the next one scrolls.
        if (m_movePos == a->LastFullVisibleCell && m_movePos < a->GridCellCount - 1) {
            if (horizontal)
                SetLeftCol(m_topLeft.X + 1);
            else
                SetTopRow(m_topLeft.Y + 1);
            CalcDrawInfo(drawInfo);
        }
        cellHit = a->LastFullVisibleCell;
    } else if (cellHit < 0) {
        cellHit = m_movePos;
    }
    m_movePos = cellHit;
    InvalidateGrid();
}

// Every 60 ms while selecting or moving: follows the pointer and scrolls past the edges.
void TCustomGridEx::OnTimer()
{
    // The drag may have ended without stopping the timer, so it stops itself.
    if (m_gridState != gsSelecting && m_gridState != gsRowMoving && m_gridState != gsColMoving) {
        m_scrollTimer.stop();
        return;
    }
    TGridDrawInfo di;
    CalcDrawInfo(di);
    const QPoint p = m_lastMouse;
    const TGridCoord hit = CalcCoordFromPoint(p.x(), p.y(), di);
    if (m_gridState == gsColMoving) {
        MoveAndScroll(p.x(), hit.X, di, true);
    } else if (m_gridState == gsRowMoving) {
        MoveAndScroll(p.y(), hit.Y, di, false);
    } else {
        TimedScroll(p.x() < di.Horz.FixedBoundary, p.x() > di.Horz.FullVisBoundary,
                    p.y() < di.Vert.FixedBoundary, p.y() > di.Vert.FullVisBoundary);
    }
}

// Moves the anchor by at most one cell per axis and tick, so the selection grows steadily while
// the pointer is held outside. The lower limits keep it out of the fixed cells and within the edit
// area.
void TCustomGridEx::TimedScroll(bool left, bool right, bool up, bool down)
{
    TGridCoord a = m_anchor;
    const int minX = std::max(m_fixedCols, m_editCols);
    const int minY = std::max(m_fixedRows, m_editRows);
    if (left && a.X > minX)
        --a.X;
    if (right && a.X < m_colCount - 1)
        ++a.X;
    if (up && a.Y > minY)
        --a.Y;
    if (down && a.Y < m_rowCount - 1)
        ++a.Y;
    if (!(a == m_anchor))
        MoveAnchor(a);
}

void TCustomGridEx::wheelEvent(QWheelEvent *event)
{
    // Fine-grained wheels and touchpads send less than the 120 of a full notch, so the remainder
    // is kept. Three events of 50 make 150: one step up, with 30 left over.
    m_wheelDelta += event->angleDelta().y();
    const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
    const QPoint pos = event->position().toPoint();
    while (m_wheelDelta <= -120 || m_wheelDelta >= 120) {
        const bool down = m_wheelDelta < 0;
        m_wheelDelta += down ? 120 : -120;
        bool handled = false;
        if (down) {
            // A handler that sets handled replaces the default step of one row; the notch is used
            // up either way.
            Q_EMIT OnMouseWheelDown(shift, pos, handled);
            if (!handled && m_current.Y < m_rowCount - 1)
                SetRow(m_current.Y + 1);
        } else {
            Q_EMIT OnMouseWheelUp(shift, pos, handled);
            if (!handled && m_current.Y > m_fixedRows)
                SetRow(m_current.Y - 1);
        }
    }
    event->accept();
}

} // namespace zq
