// Keys, mouse, selection, sizing and the in-place controls of the spreadsheet control.
#include "DesignGrid.h"

#include "MemoControl.h"
#include "controls/ui/CheckBoxCell.h"
#include "foundation/Graphics.h"
#include "sheetgrid/SheetLayout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>

namespace zq {

namespace {

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Translates the grid's key state into the flags of TGridSelection; states other than Shift and
// Ctrl are dropped.
int SelectShift(TShiftState shift)
{
    return ((shift & ssShift) ? TGridSelection::ssShift : 0) |
           ((shift & ssCtrl) ? TGridSelection::ssCtrl : 0);
}

} // namespace

// Drop-list items drawn in the grid's font, the text at the bottom of the item.
class TDropItemDelegate : public QStyledItemDelegate
{
public:
    // The grid is the parent, so it deletes the delegate; a view does not take ownership of a
    // delegate set on it. This also keeps m_grid valid for as long as the delegate lives.
    explicit TDropItemDelegate(TDesignGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        // Only family and point size are taken over, so bold or italic set on the grid's font does
        // not reach the list.
        QFont f(m_grid->font().family());
        f.setPointSize(m_grid->font().pointSize());
        painter->setFont(f);
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        painter->drawText(option.rect.adjusted(2, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width still follows the item's text, while the height comes from the grid and is the
        // same for all items.
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_grid->DropItemHeight()};
    }

private:
    TDesignGrid *m_grid;
};

void TDesignGrid::InstallDropDelegate()
{
    m_dropList->setItemDelegate(new TDropItemDelegate(this));
}

// The in-place editor of the sheet: Tab goes to the grid (it enters the text) instead of
// moving the focus out of the grid.
class TDesignInplaceEdit : public TInplaceEdit
{
public:
    using TInplaceEdit::TInplaceEdit;

protected:
    bool event(QEvent *event) override
    {
        // Qt handles Tab as a focus change before it reaches keyPressEvent, so it has to be caught
        // here. Shift+Tab arrives as Key_Backtab. With Ctrl or Alt the key keeps its usual
        // handling.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                keyPressEvent(key);
                return true;
            }
        }
        return TInplaceEdit::event(event);
    }
};

TInplaceEdit *TDesignGrid::CreateEditor()
{
    return new TDesignInplaceEdit(this);
}

bool TDesignGrid::EditorShown() const
{
    return InplaceEditor() && InplaceEditor()->isVisible();
}

// While a text is typed Tab belongs to the cell, not to the focus chain.
bool TDesignGrid::focusNextPrevChild(bool next)
{
    // When this returns false Qt does not move the focus and passes Tab on as an ordinary key
    // press.
    if (EditorShown())
        return false;
    return TCtrlGrid::focusNextPrevChild(next);
}

// The typed text is stored as Enter stores it; the cursor then moves as Enter moves it.
void TDesignGrid::EnterTypedText(bool move)
{
    // The editor is closed first, so the text belongs to the cell where it was typed before the
    // cursor leaves it. A false m_returnNext holds back one move only, as it is set to true again
    // at the end.
    HideEditor();
    if (move && m_returnNext) {
        int k = Qt::Key_Return;
        KeyDown(k, {});
    }
    m_returnNext = true;
}

// ---- keys ----

void TDesignGrid::KeyDown(int &key, TShiftState shift)
{
    // Handles one key press in order of priority: open editor, control in the cell, selected
    // lines, range extension, then cursor movement. Since key is a reference, setting it to 0
    // tells the caller that the press is used up.
    const bool arrow = IsArrow(key);
    const bool enter = IsEnter(key);
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
        key == Qt::Key_Meta) {
        TCtrlGrid::KeyDown(key, shift);
        return;
    }
    if (key == Qt::Key_Tab && EditorShown() && !(shift & (ssCtrl | ssAlt))) {
        // Shift+Tab stores what was typed and stays.
        EnterTypedText(!(shift & ssShift));
        key = 0;
        return;
    }
    // A control in the cell keeps most keys. Space may switch the check box, so the foot totals
    // are brought up to date after it. Enter closes the control and, like an arrow, goes on to
    // move the cursor.
    if (QWidget *ctrl = ControlAt(Col(), Row())) {
        if (key == Qt::Key_Space) {
            TCtrlGrid::KeyDown(key, shift);
            if (ctrl == m_checkBox)
                UpdateFootTotals();
            return;
        }
        if (enter)
            HideControl();
        else if (!arrow) {
            TCtrlGrid::KeyDown(key, shift);
            return;
        }
    }
    if (WholeLinesSelected()) {
        SelectLinesByKey(key, shift);
        return;
    }
    // With Shift down only the arrows do something here, and they extend the range instead of
    // moving the cursor.
    if (shift & ssShift) {
        if (arrow)
            ExtendByKey(key);
        return;
    }
    const TGridCoord old{Col(), Row()};
    int steps = 0;
    // A grid where every cell must be stepped over would keep the loop running. The limit is the
    // number of cells, 500 for 10 columns and 50 rows, capped at 100000; when it is used up the
    // cursor returns to its start.
    const int limit = std::min(ColCount() * RowCount(), 100000);
    bool again = true;
    try {
        while (again && steps++ < limit)
            again = MoveOnce(key, shift, old);
        if (again)
            GotoCell(old.X, old.Y);
    } catch (const std::exception &) {
        // A failed move leaves the cursor where it came to rest.
    }
    if (key != 0 && (enter || arrow) && !(InplaceEditor() && InplaceEditor()->isVisible()))
        PlaceCellControl();
}

// One move of the cursor for a key; true when the cell reached must be stepped over.
bool TDesignGrid::MoveOnce(int &key, TShiftState shift, const TGridCoord &origin)
{
    const bool enter = IsEnter(key);
    const int oldCol = Col(), oldRow = Row();
    // The base gets a copy, because it may set the key to 0. The original value is needed again
    // when the loop in KeyDown makes another step.
    int k = key;
    TCtrlGrid::KeyDown(k, shift);
    if (k == 0) {
        key = 0;
        return false;
    }
    // The anchor is dropped, so the next Shift+arrow starts its range at the new cursor.
    m_mouseAnchor = {0, 0};
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    // On the last cell a connected listener takes over Enter and no wrapping follows. With nobody
    // connected, Enter goes on to the moves below.
    if (enter && Col() == lastCol && Row() == lastRow &&
        isSignalConnected(QMetaMethod::fromSignal(&TDesignGrid::OnKeyDownToReturn))) {
        Q_EMIT OnKeyDownToReturn(this, Col(), Row());
        key = 0;
        return false;
    }
    TMoveKind kind = mkNone;
    if (enter) {
        switch (AEnterCursor()) {
        case CursorDown:
            // In table form Enter goes down only while editing is on and no header is being
            // entered; otherwise it runs to the right.
            kind = (!TableForm() || (!HeaderInput() && (Options() & goEditing))) ? mkDownWrap
                                                                                 : mkRightWrap;
            break;
        case CursorRight:
            kind = mkRightWrap;
            break;
        case CursorDownOnly:
            kind = mkDownOnly;
            break;
        case CursorNone:
            return false;
        }
    } else {
        switch (key) {
        case Qt::Key_Left:
            kind = mkLeft;
            break;
        case Qt::Key_Up:
            kind = mkUp;
            break;
        case Qt::Key_Right:
            kind = mkRight;
            break;
        case Qt::Key_Down:
            kind = mkDown;
            break;
        default:
            return false;
        }
    }
    int col = Col(), row = Row();
    bool appended = false;
    // On true, col and row hold the corrected target. When a row was appended, AutoAppendRow has
    // already placed the cursor, and a further move would take it away again.
    if (StepTarget(kind, col, row, appended)) {
        if (appended)
            return false;
        col = std::clamp(col, std::max(EditCols(), 1), lastCol);
        row = std::clamp(row, std::max(EditRows(), 1), lastRow);
        HideEditor();
        // During header input the row is kept, so only a change of column counts as a move.
        if (!(col == Col() && (HeaderInput() || row == Row())))
            FocusCell(col, HeaderInput() ? Row() : row, true);
    }
    int fallbackCol = oldCol;
    if (!Reachable(kind, Col(), Row(), fallbackCol)) {
        // With nowhere to land, Enter returns to the row of this step, but an arrow returns to the
        // row where the key press began, which may be several steps back.
        GotoCell(fallbackCol, enter ? oldRow : origin.Y);
        return false;
    }
    // A cell that must be stepped over asks for another round only if this step moved the cursor;
    // standing still would repeat the same step.
    if (MustStepOver(enter, Col(), Row()) && !(Col() == oldCol && Row() == oldRow))
        return true;
    return false;
}

// Corrects the target of the grid's elementary move for merged areas, hidden lines and the
// wrapping kinds of Enter; false when the elementary move stands.
bool TDesignGrid::StepTarget(TMoveKind kind, int &col, int &row, bool &appended)
{
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    // Vertical moves keep the column of m_placed and horizontal moves keep its row, so passing
    // through a merged area does not shift the cursor sideways. Comparing a with b shows whether a
    // horizontal move is still inside the area it started from.
    const TGridRect a = MergeRect(col, row);
    const TGridRect b = MergeRect(m_placed.X, m_placed.Y);
    const bool spans = a.Left != a.Right || a.Top != a.Bottom;
    switch (kind) {
    case mkUp:
        // Going up, the cursor lands on the top row of a merged area and going down on its bottom
        // row, so the next press leaves it. For an area over rows 3 to 5 that is row 3 or row 5.
        col = m_placed.X;
        row = a.Top;
        if (RowHeights(row) == 0)
            --row;
        return (spans && col >= 1 && row > 0) || RowHeights(std::max(row, 0)) == 0 ||
               RowHeights(a.Top) == 0;
    case mkDown:
        col = m_placed.X;
        row = a.Bottom;
        if (RowHeights(row) == 0)
            ++row;
        return (spans && col >= 1 && row > 0) || RowHeights(a.Bottom) == 0;
    case mkLeft:
        // Still inside the starting area, the target is the column before it: from an area over
        // columns 3 to 5 Left goes to 2. When another area is entered, its right column is taken.
        col = a.Left == b.Left ? a.Left - 1 : a.Right;
        row = m_placed.Y;
        return (spans && col >= 1 && row > 0) || (col != 0 && ColWidths(std::max(col, 0)) == 0) ||
               a.Left == b.Left;
    case mkRight:
        // The mirror of Left: from an area over columns 3 to 5 Right goes to 6. The result is held
        // at the last column.
        col = a.Left == b.Left ? a.Right + 1 : (a.Right > a.Left ? a.Left + 1 : a.Left);
        row = m_placed.Y;
        if (col > lastCol)
            col = lastCol;
        return (spans && col >= 1 && row > 0) || ColWidths(col) == 0 ||
               (a.Left == b.Left && b.Right > b.Left);
    case mkDownWrap:
        // From the last row the cursor goes to the first row below the fixed ones in the next
        // column; in the last column it goes back up in the same column. With 3 as the column and
        // one fixed row, that is column 4, row 1.
        if (a.Bottom >= lastRow) {
            row = FixedRows();
            col = col < lastCol ? col + 1 : col;
        } else {
            row = a.Bottom + 1;
        }
        return true;
    case mkRightWrap:
        if (a.Right >= lastCol) {
            col = FixedCols();
            if (a.Bottom >= lastRow) {
                // At the end of the last row a new row is tried first. If none is added, row is
                // left unchanged and the cursor returns to the first unfixed column of the same
                // row.
                if (AutoAppendRow()) {
                    appended = true;
                    return true;
                }
            } else {
                row = a.Bottom + 1;
            }
        } else {
            col = a.Right + 1;
        }
        return true;
    case mkDownOnly:
        if (a.Bottom >= lastRow)
            return false;
        row = a.Bottom + 1;
        return true;
    default:
        return false;
    }
}

// Tells whether Enter may stop at the cell. A formula cell counts only in memo mode, and a column
// of zero width does not count.
bool TDesignGrid::EnterableCell(int col, int row)
{
    using namespace CellCode;
    const TCellObj *c = Sheet()->GetCell(col, row, 2);
    return !(c->Protect & PrSkipEnter) && (!c->HasFormula(0) || MemoMode()) && !c->IsBlocked() &&
           ColWidths(col) != 0;
}

// Checks that a move has somewhere to end before KeyDown steps further. Arrows need only a visible
// line ahead, while the wrapping kinds of Enter need an enterable cell in the last row.
bool TDesignGrid::Reachable(TMoveKind kind, int col, int row, int &fallbackCol)
{
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    switch (kind) {
    case mkDownWrap:
    case mkRightWrap:
    case mkDownOnly: {
        if (row < lastRow || kind == mkDownOnly)
            return true;
        for (int c = col; c <= lastCol; ++c)
            if (EnterableCell(c, row))
                return true;
        // No enterable cell is left, so the cursor is sent to the rightmost visible column. If
        // column 8 is hidden and 7 is not, fallbackCol becomes 7.
        for (int c = lastCol; c >= 1; --c)
            if (ColWidths(c) > 0) {
                fallbackCol = c;
                break;
            }
        return false;
    }
    case mkLeft:
        for (int c = col; c >= 1; --c)
            if (ColWidths(c) > 0)
                return true;
        return false;
    case mkRight:
        for (int c = col; c <= lastCol; ++c)
            if (ColWidths(c) > 0)
                return true;
        return false;
    case mkUp:
        for (int r = row; r >= 1; --r)
            if (RowHeights(r) > 0)
                return true;
        return false;
    case mkDown:
        for (int r = row; r <= lastRow; ++r)
            if (RowHeights(r) > 0)
                return true;
        return false;
    default:
        return true;
    }
}

// Hidden lines are stepped over for every key. Protection, formulas and blocked cells stop Enter
// alone, so arrows can still reach such cells. A merged area is judged by its top-left cell.
bool TDesignGrid::MustStepOver(bool enter, int col, int row)
{
    using namespace CellCode;
    if (ColWidths(col) == 0 || RowHeights(row) == 0)
        return true;
    if (!enter)
        return false;
    const TGridRect a = MergeRect(col, row);
    const TCellObj *c = Sheet()->GetCell(a.Left, a.Top, 2);
    return (c->Protect & PrSkipEnter) || (c->HasFormula(0) && !MemoMode()) || c->IsBlocked();
}

bool TDesignGrid::AutoAppendRow()
{
    TSheet *s = Sheet();
    const int last = s->GetRowCount();
    // The last row must have been modified before another is added, so pressing Enter repeatedly
    // does not pile up untouched rows.
    if (s->IsFoot() || GetDesignMode() || !(s->Options & tsAutoRowsInsert) || last < 1 ||
        !s->GetRowRecord(last, 0)->Modified)
        return false;
    for (int c = std::max(EditCols(), 1); c <= s->GetColCount(); ++c) {
        const TCellObj *cell = s->GetCell(c, last, 2);
        // An empty station cell in the last row also holds the new row back.
        if (cell->DataType == CellCode::DtStation && cell->ValueText(0).isEmpty())
            return false;
    }
    s->InsertRow(last, true);
    // The layout is updated before the cursor moves, because the grid has to know the new row to
    // focus it. The event follows afterwards, so its handler finds the cursor already there.
    UpdateLayout(1);
    const int added = s->GetRowCount();
    FocusCell(std::max(FixedCols(), EditCols()), std::min(added, RowCount() - 1), true);
    if (s->Events())
        s->Events()->OnAutoRowInsert(*s, added);
    UpdateLayout(4);
    return true;
}

void TDesignGrid::SelectLinesByKey(int key, TShiftState shift)
{
    TSheet *s = Sheet();
    // The base moves the cursor first; Row() and Col() below then give the line to select.
    TCtrlGrid::KeyDown(key, shift);
    if (!IsArrow(key))
        return;
    const bool multi = (s->Options & tsMultiSelect) && (shift & (ssShift | ssCtrl));
    auto follow = [&](TGridSelection *sel, int n, const TListObj *rec) {
        // The cursor may rest on a line that cannot be selected; the selection then stays as it
        // was.
        if (!rec->Selectable)
            return;
        if (multi) {
            sel->Select(n, SelectShift(shift));
        } else {
            sel->Clear();
            sel->Add(n);
            // The anchor goes along with a single selection, so a later Shift selection counts
            // from this line.
            sel->Anchor = n;
        }
    };
    if (s->HasSelectedRows())
        follow(s->GetSelectedRows(), Row(), s->GetRowRecord(Row(), 0));
    else
        follow(s->GetSelectedCols(), Col(), s->GetColRecord(Col(), 0));
    InvalidateGrid();
}

void TDesignGrid::ExtendByKey(int key)
{
    // An anchor of 0, 0 means that no range has been started, and extension then begins at the
    // cursor.
    if (m_mouseAnchor.X == 0 && m_mouseAnchor.Y == 0)
        m_mouseAnchor = {Col(), Row()};
    // A reference, so the moved end is remembered between key presses: three presses of Right from
    // column 2 reach 3, 4 and 5. The limits keep it out of the header lines and inside the grid.
    TGridCoord &a = m_mouseAnchor;
    switch (key) {
    case Qt::Key_Left:
        if (a.X > std::max(EditCols(), 1))
            --a.X;
        break;
    case Qt::Key_Up:
        if (a.Y > std::max(EditRows(), 1))
            --a.Y;
        break;
    case Qt::Key_Right:
        if (a.X < ColCount() - 1)
            ++a.X;
        break;
    case Qt::Key_Down:
        if (a.Y < RowCount() - 1)
            ++a.Y;
        break;
    default:
        break;
    }
    MoveAnchor(a);
    InvalidateGrid();
}

void TDesignGrid::KeyPress(QChar &key)
{
    // A null QChar tells the caller that the character is used up. Carriage return and Escape are
    // consumed even when no editor is open.
    if (key == u'\r') {
        if (EditorShown())
            EnterTypedText(true);
        key = QChar();
        return;
    }
    if (key.unicode() == 0x1B) {
        // Only an open editor has something to undo; closing it on its first text stores
        // nothing.
        if (EditorShown()) {
            InplaceEditor()->setText(m_editText);
            HideEditor();
        }
        key = QChar();
        return;
    }
    TCtrlGrid::KeyPress(key);
}

// Key releases do nothing here and are not passed to the base class.
void TDesignGrid::KeyUp(int &, TShiftState) {}

// ---- mouse ----

void TDesignGrid::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    TSheet *s = Sheet();
    m_mouseAnchor = {0, 0};
    TGridCoord hit = MouseCoord(x, y);
    // The count is noted before processEvents, which may deliver the release of this very click. A
    // different count later shows that the button is already up.
    const int releases = m_mouseUps;
    // A press on another cell first closes the editor, so the typed text is handled while the
    // cursor is still on its own cell.
    if (button == Qt::LeftButton && !(hit.X == Col() && hit.Y == Row())) {
        HideEditor();
        QCoreApplication::processEvents();
    }
    if (hit.X >= 0 && hit.Y >= 0 && ControlAt(hit.X, hit.Y)) {
        TCtrlGrid::MouseDown(button, shift, x, y);
        Q_EMIT OnSelectionChange(this);
        return;
    }
    TCtrlGrid::MouseDown(button, shift, x, y);
    // A quick click's release may have run while the edit was stored, before the press began a
    // range or a resize: the press ends here, or the pointer would go on dragging without a button.
    const auto endPress = qScopeGuard([&] {
        if (m_mouseUps != releases && GridState() != gsNormal)
            MouseUp(button, shift, x, y);
    });
    if (GridState() == gsColSizing || GridState() == gsRowSizing)
        StartSizing(x, y);
    if (shift & ssDouble)
        hit = MouseCoord(x, y);
    if (hit.X < 0 || hit.Y < 0)
        return;
    const bool table = TableForm();
    const TGridRect sel = Selection();
    const bool singleSel = sel.Left == sel.Right && sel.Top == sel.Bottom;
    // A right press moves the cursor only when a single cell is selected. A larger range is kept,
    // so that the press does not destroy it.
    if (button == Qt::RightButton && hit.X >= EditCols() && hit.Y >= EditRows() && singleSel) {
        FocusCell(hit.X, hit.Y, true);
        Q_EMIT OnSelectionChange(this);
        s->GetSelectedCols()->Clear();
        s->GetSelectedRows()->Clear();
        InvalidateGrid();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // In table form the fixed rows count as header, so a press there can select columns instead of
    // clearing the selection.
    const bool dataCell = hit.X >= 1 && hit.Y >= 1 && (hit.Y > s->GetFixedRows() || !table);
    if (dataCell) {
        s->GetSelectedCols()->Clear();
        s->GetSelectedRows()->Clear();
    } else if (!s->ReadOnly && GridState() != gsColSizing && GridState() != gsRowSizing &&
               (s->Options & (tsColsSelect | tsRowsSelect))) {
        HeaderPress(hit.X, hit.Y, shift);
    }
    PlaceCellControl();
    ShowSizeHint();
    InvalidateGrid();
}

// Turns a press on a header into a selection and returns true if it did. The corner in design mode
// comes first, then row headers, column headers, and last the corner area outside design mode.
bool TDesignGrid::HeaderPress(int col, int row, TShiftState shift)
{
    TSheet *s = Sheet();
    const bool design = GetDesignMode();
    const bool variant2 = s->ReportForm == 2;
    const bool multi = s->Options & tsMultiSelect;
    // Hidden lines are skipped, so the cursor does not land in a cell of no size. If all are
    // hidden, the first unfixed line is returned.
    auto firstVisible = [this](bool cols) {
        const int count = cols ? ColCount() : RowCount();
        for (int i = std::max(cols ? FixedCols() : FixedRows(), 1); i < count; ++i)
            if ((cols ? ColWidths(i) : RowHeights(i)) > 0)
                return i;
        return std::max(cols ? FixedCols() : FixedRows(), 1);
    };
    if (design && col == 0 && row == 0) {
        if (s->Options & tsColsSelect)
            s->SelectAllCols(true);
        if (s->Options & tsRowsSelect)
            s->SelectAllRows(true);
        SetSelection({1, 1, ColCount() - 1, RowCount() - 1});
        return true;
    }
    if (col == 0 && row >= 1 && (s->Options & tsRowsSelect) &&
        (s->GetRowRecord(row, 0)->Selectable || (design && !variant2))) {
        s->GetSelectedCols()->Clear();
        TGridSelection *rows = s->GetSelectedRows();
        if (variant2) {
            // Here a row header may be merged in column -1, and all rows of that band are selected
            // together. The band is preset to the pressed row, which serves when nothing is
            // merged.
            TGridRect band{-1, row, -1, row};
            s->GetMergeRect(-1, row, band);
            rows->Clear();
            for (int r = band.Top; r <= band.Bottom; ++r)
                rows->Add(r);
        } else if (multi) {
            rows->Select(row, SelectShift(shift));
        } else {
            rows->Clear();
            rows->Add(row);
            rows->Anchor = row;
        }
        HideEditor();
        FocusCell(firstVisible(true), row, true);
        return true;
    }
    // Outside design mode the fixed rows of a table act as column headers too, not just row 0.
    const bool headerRow = row == 0 || (!design && TableForm() && row <= s->GetFixedRows());
    if (headerRow && col >= 1 && (s->Options & tsColsSelect) &&
        (s->GetColRecord(col, 0)->Selectable || (design && !variant2))) {
        s->GetSelectedRows()->Clear();
        TGridSelection *cols = s->GetSelectedCols();
        if (multi) {
            cols->Select(col, SelectShift(shift));
        } else {
            cols->Clear();
            cols->Add(col);
            cols->Anchor = col;
        }
        HideEditor();
        FocusCell(col, firstVisible(false), true);
        return true;
    }
    if (!design && col == 0 && row < s->FirstDataRow() && m_selectAll && !HeaderInput()) {
        s->SelectAllRows(false);
        // The visible selection covers as many rows as were selected: with the first data row at 3
        // and 10 rows it runs from 3 to 12, held to the last row of the grid.
        const int n = s->GetSelectedRows()->GetCount();
        if (n > 0)
            SetSelection({1, s->FirstDataRow(), ColCount() - 1,
                          std::min(s->FirstDataRow() + n - 1, RowCount() - 1)});
        return true;
    }
    return false;
}

void TDesignGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (GridState() == gsSelecting) {
        const TGridCoord hit = MouseCoord(x, y);
        // Moves inside the same cell are ignored, so the range and the cell control are updated
        // only when the pointer enters another cell.
        if (hit.X >= 1 && hit.Y >= 1 && !(hit == m_mouseAnchor)) {
            MoveAnchor(hit);
            m_mouseAnchor = hit;
            PlaceCellControl();
        }
        return;
    }
    if (Sheet()->ReportForm == 2)
        return;
    TCtrlGrid::MouseMove(shift, x, y);
    // The sizing options are changed only while nothing is being dragged, so a running resize
    // keeps the options it began with.
    if (GridState() == gsNormal)
        UpdateSizingOptions(x, y);
    ShowSizeHint();
}

// The line before the first visible line whose middle lies beyond the pointer.
static int BorderLine(const TDesignGrid &g, bool cols, int pos)
{
    // Finds the line whose far edge the pointer is closest to. With widths 40, 60, 60 and the
    // pointer at 95, column 2 has its middle at 130, so the result is column 1, which ends at 100.
    const int count = cols ? g.ColCount() : g.RowCount();
    const int fixed = cols ? g.FixedCols() : g.FixedRows();
    const int first = cols ? g.LeftCol() : g.TopRow();
    int prev = -1, start = 0;
    for (int i = 0; i < count; ++i) {
        // Lines scrolled out between the fixed ones and the first visible one take no space on
        // screen and must not be added to start.
        if (i >= fixed && i < first)
            continue;
        const int size = cols ? g.ColWidths(i) : g.RowHeights(i);
        // Before the middle of the very first line there is no earlier one, so that line itself is
        // returned.
        if (size > 0 && start + size / 2 > pos)
            return prev >= 0 ? prev : i;
        if (size > 0)
            prev = i;
        start += size;
    }
    return prev;
}

// Switches the grid's sizing options on and off as the pointer moves, so that the base class
// starts a resize only at borders of lines that may be sized.
void TDesignGrid::UpdateSizingOptions(int x, int y)
{
    TSheet *s = Sheet();
    const TGridCoord at = MouseCoord(x, y);
    const int borderCol = BorderLine(*this, true, x);
    const int borderRow = BorderLine(*this, false, y);
    auto sizable = [s](bool cols, int n) {
        if (n < 1)
            return n == 0;
        const TListObj *rec = cols ? s->GetColRecord(n, 0) : s->GetRowRecord(n, 0);
        return rec->Flag != 0;
    };
    bool colSizing = false, rowSizing = false;
    if (GetDesignMode() || !TableForm() || HeaderInput()) {
        if (at.Y == 0)
            colSizing = HeaderInput() || (sizable(true, borderCol) && (s->Options & tsColsSizing));
        if (at.X == 0)
            rowSizing = sizable(false, borderRow) && (s->Options & tsRowsSizing);
    } else {
        // In table form all fixed rows and columns serve as places to grab a border, not just row
        // and column 0.
        if ((s->Options & tsColsSizing) && at.Y >= 0 && at.Y <= s->GetFixedRows() &&
            at.X >= s->GetFixedCols() && sizable(true, borderCol))
            colSizing = true;
        if ((s->Options & tsRowsSizing) && at.X >= 0 && at.X <= s->GetFixedCols() &&
            at.Y >= s->GetFixedRows() && sizable(false, borderRow))
            rowSizing = true;
    }
    TGridOptions o = Options() & ~TGridOptions(goColSizing | goRowSizing);
    if (colSizing)
        o |= goColSizing;
    if (rowSizing)
        o |= goRowSizing;
    // This runs on every plain mouse move, so the options are set only when they differ.
    if (o != Options())
        SetOptions(o);
}

// The line whose far edge lies nearest the pointer is the one being sized.
void TDesignGrid::StartSizing(int x, int y)
{
    const bool cols = GridState() == gsColSizing;
    const int count = cols ? ColCount() : RowCount();
    int best = -1, bestDist = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const QRect r = cols ? CellRect(i, std::min(TopRow(), RowCount() - 1))
                             : CellRect(std::min(LeftCol(), ColCount() - 1), i);
        // An empty rectangle means that the line is hidden or out of view, and its edge cannot be
        // the one grabbed.
        if (r.isEmpty())
            continue;
        const int edge = cols ? r.x() + r.width() : r.y() + r.height();
        const int d = std::abs(edge - (cols ? x : y));
        // At equal distance the earlier line stays. With edges at 100 and 160 and the pointer at
        // 128, the distances are 28 and 32, so the first line is sized.
        if (d < bestDist)
            bestDist = d, best = i;
    }
    m_sizingIndex = best;
    // The near edge of the sized line is kept as the zero point from which ShowSizeHint measures.
    m_sizingStart = cols ? CellRect(best, std::min(TopRow(), RowCount() - 1)).x()
                         : CellRect(std::min(LeftCol(), ColCount() - 1), best).y();
}

QString TDesignGrid::SizeHintText(bool column, int pixels)
{
    if (column)
        return QString::asprintf("幅 %.2f (%d Pixel / %.3fmm) ",
                                 double(PixelToExcelWidth(false, pixels)), pixels,
                                 double(ConvertWidth96(luPixel, luMillimetre, pixels)));
    return QString::asprintf("高さ %.2f (%d Pixel / %.3fmm) ", double(PixelToPoint(false, pixels)),
                             pixels, double(ConvertHeight96(luPixel, luMillimetre, pixels)));
}

void TDesignGrid::ShowSizeHint()
{
    const bool cols = GridState() == gsColSizing;
    if ((!cols && GridState() != gsRowSizing) || m_sizingIndex < 0) {
        m_hint->hide();
        return;
    }
    // The pointer is brought into viewport coordinates, the same ones m_sizingStart uses. A line
    // starting at 120 with the pointer at 184 shows a size of 64.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const int size = (cols ? p.x() : p.y()) - m_sizingStart;
    ShowSizeHintFor(cols, size);
}

void TDesignGrid::ShowSizeHintFor(bool column, int size)
{
    // Below two pixels, including negative sizes when the pointer is dragged past the start of the
    // line, the hint is hidden.
    if (size < 2) {
        m_hint->hide();
        return;
    }
    m_hint->setText(SizeHintText(column, size));
    m_hint->setMaximumWidth(1280);
    m_hint->adjustSize();
    // The hint is placed in screen coordinates, its lower edge on the top of the grid for a column
    // and on the upper edge of the row for a row.
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    if (column) {
        int left = 0;
        for (int c = 0; c < m_sizingIndex; ++c)
            left += ColWidths(c);
        m_hint->move(origin.x() + left, origin.y() - m_hint->height());
    } else {
        int top = 0;
        for (int r = 0; r < m_sizingIndex; ++r)
            top += RowHeights(r);
        m_hint->move(origin.x() + ColWidths(0) / 2, origin.y() + top - m_hint->height());
    }
    m_hint->show();
}

void TDesignGrid::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    // MouseDown compares this count to find out whether the release came while it was still at
    // work.
    ++m_mouseUps;
    // State and index are saved before the base call, because that call ends the drag. ApplyResize
    // has to run after it, as it reads the new size back from the grid.
    m_mouseUpState = GridState();
    const int index = m_sizingIndex;
    TCtrlGrid::MouseUp(button, shift, x, y);
    if (index >= 1 && m_mouseUpState == gsRowSizing)
        ApplyResize(false, index, x);
    else if (index >= 1 && m_mouseUpState == gsColSizing)
        ApplyResize(true, index, x);
    TCtrlGrid::MouseUp(button, shift, x, y);
    m_mouseUpState = gsNormal;
    m_sizingIndex = -1;
    m_hint->hide();
}

// Carries the size the grid now shows into the sheet. Other selected lines take the same size,
// unless they lie outside the grid or their Flag forbids it. Columns store a spreadsheet width,
// rows a height in points.
void TDesignGrid::ApplyResize(bool cols, int index, int x)
{
    TSheet *s = Sheet();
    if (cols) {
        const int px = ColWidths(index);
        // Kept so that laying the sheet out again gives the same pixels.
        const Extended width = GridExcelWidth(false, px);
        GetColMethod(index)->SetListSize(0, width);
        if (s->HasSelectedCols())
            for (int i = 0; i < s->GetSelectedCols()->GetCount(); ++i) {
                const int c = s->GetSelectedCols()->GetItem(i);
                if (c < 1 || c >= ColCount() || !s->GetColRecord(c, 0)->Flag)
                    continue;
                SetColWidths(c, px);
                GetColMethod(c)->SetListSize(0, width);
            }
        m_sizeChanged = true;
        // At the end of the drag the pointer sits on the right edge of the column, so the lookup
        // goes 5 pixels to the left to fall inside it.
        const int under = MouseCoord(std::max(x - 5, 0), 1).X;
        if (under >= 1) {
            const int firstData = s->FirstDataRow();
            const TCellObj *cell = s->GetCell(under, firstData, 2);
            if (cell->DataType == CellCode::DtText || cell->DataType == CellCode::DtStation) {
                const int size = cell->FontSize > 0 ? cell->FontSize : m_book->GetDefFont().Size;
                const Extended w = PixelToExcelWidth(false, ColWidths(under));
                // The column width is divided by the width of one character plus a small gap to
                // get how many characters fit. If the character width comes out as 1.87, a column
                // of width 20 gives 20 / 2.00 = 10.
                const int wrap =
                    int(std::lround(double(w / (PixelToExcelWidth(false, size) + 0.13L))));
                // The count is stored in one byte, so it is held to 255; without the clamp 260
                // would turn into 4.
                GetColMethod(under)->SetCellByte(3, uint8_t(std::clamp(wrap, 0, 255)));
            }
        }
    } else {
        const int px = RowHeights(index);
        // The height is worked out once from the dragged row, so all selected rows store exactly
        // the same value.
        const Extended height = PixelToPoint(false, px);
        GetRowMethod(index)->SetListSize(1, height);
        if (s->HasSelectedRows())
            for (int i = 0; i < s->GetSelectedRows()->GetCount(); ++i) {
                const int r = s->GetSelectedRows()->GetItem(i);
                if (r < 1 || r >= RowCount() || !s->GetRowRecord(r, 0)->Flag)
                    continue;
                SetRowHeights(r, px);
                GetRowMethod(r)->SetListSize(1, height);
            }
        m_sizeChanged = true;
    }
}

} // namespace zq
