/*
 * Keeps a grid's texts and objects in a cell store, draws the texts, exchanges them with the
 * in-place editor, and keeps the store in step when columns or rows move or their counts drop. The
 * row and column views hold no text: they turn one index into a cell position and go through the
 * grid, so a write by a view also repaints the cell and refreshes the editor.
 */
#include "controls/ui/StringGridEx.h"

#include "controls/ui/GridTexts.h"

#include <QPainter>

namespace zq {

// ---- the string grid ----

void TStringGridEx::SetCells(int col, int row, const QString &text)
{
    m_cells.SetText(col, row, text);
    InvalidateCell(col, row);
    if (m_editUpdate == 0 && col == Col() && row == Row())
        InvalidateEditor(col, row);
}

void TStringGridEx::SetObjects(int col, int row, const QVariant &object)
{
    // No repaint is asked for, as the default drawing here uses only the text.
    m_cells.SetObject(col, row, object);
}

void TStringGridEx::DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                             TGridDrawState state)
{
    if (DefaultDrawing()) {
        // The text goes on a cell filled with the brush (the grid filled it already unless a
        // descendant changed the brush).
        if (painter.brush().color() != CellFill())
            painter.fillRect(rect, painter.brush());
        m_text.TextRect(painter, rect, rect.x() + 2, rect.y() + 2, m_cells.Text(col, row));
    }
    TDrawGridEx::DrawCell(painter, col, row, rect, state);
}

QString TStringGridEx::GetEditText(int col, int row)
{
    QString value = m_cells.Text(col, row);
    Q_EMIT OnGetEditText(col, row, value);
    return value;
}

void TStringGridEx::SetEditText(int col, int row, const QString &value)
{
    // While the count is above zero SetCells leaves the editor alone, so text that came from the
    // editor is not loaded back into it during typing.
    ++m_editUpdate;
    if (value != m_cells.Text(col, row))
        SetCells(col, row, value);
    --m_editUpdate;
    TDrawGridEx::SetEditText(col, row, value);
}

void TStringGridEx::ColumnMoved(int fromIndex, int toIndex)
{
    // The store moves first, so the repaint and the base class already find the texts in their new
    // places.
    m_cells.MoveCol(fromIndex, toIndex);
    InvalidateGrid();
    TDrawGridEx::ColumnMoved(fromIndex, toIndex);
}

void TStringGridEx::RowMoved(int fromIndex, int toIndex)
{
    m_cells.MoveRow(fromIndex, toIndex);
    InvalidateGrid();
    TDrawGridEx::RowMoved(fromIndex, toIndex);
}

// Cells past a lowered count are dropped, so raising it again shows empty cells.
void TStringGridEx::SizeChanged(int oldColCount, int oldRowCount)
{
    // One lowered count is enough: going from 10 rows to 8 drops rows 8 and 9 even if columns were
    // added.
    if (ColCount() < oldColCount || RowCount() < oldRowCount)
        m_cells.Truncate(ColCount(), RowCount());
    TDrawGridEx::SizeChanged(oldColCount, oldRowCount);
}

// ---- the row and column views ----

TStringGridStrings::TStringGridStrings(TStringGridEx *grid, bool column, int index)
    : m_grid(grid)
    , m_column(column)
    , m_index(index)
{
}

int TStringGridStrings::Count() const
{
    // A column view has one entry per row: with index 2, its entry 5 is column 2, row 5, while in
    // a row view it is column 5, row 2.
    return m_column ? m_grid->RowCount() : m_grid->ColCount();
}

QString TStringGridStrings::Strings(int index) const
{
    return m_column ? m_grid->Cells(m_index, index) : m_grid->Cells(index, m_index);
}

void TStringGridStrings::Put(int index, const QString &text)
{
    if (m_column)
        m_grid->SetCells(m_index, index, text);
    else
        m_grid->SetCells(index, m_index, text);
}

QVariant TStringGridStrings::Objects(int index) const
{
    return m_column ? m_grid->Objects(m_index, index) : m_grid->Objects(index, m_index);
}

void TStringGridStrings::PutObject(int index, const QVariant &object)
{
    if (m_column)
        m_grid->SetObjects(m_index, index, object);
    else
        m_grid->SetObjects(index, m_index, object);
}

int TStringGridStrings::Add(const QString &text)
{
    // The length is fixed by the grid, so adding fills the first empty cell: with "a", "" and "c"
    // the text lands at 1. A view with no empty cell throws.
    for (int i = 0; i < Count(); ++i) {
        if (Strings(i).isEmpty()) {
            Put(i, text);
            return i;
        }
    }
    throw EInvalidGridOperation(GridTexts::RowAddDelete());
}

void TStringGridStrings::Insert(int, const QString &)
{
    throw EInvalidGridOperation(GridTexts::RowAddDelete());
}

void TStringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(GridTexts::RowAddDelete());
}

void TStringGridStrings::Clear()
{
    for (int i = 0; i < Count(); ++i) {
        // Texts and objects are tested apart, since a cell may hold an object without text.
        if (!Strings(i).isEmpty())
            Put(i, QString());
        if (Objects(i).isValid())
            PutObject(i, QVariant());
    }
}

void TStringGridStrings::Assign(const QStringList &texts)
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        // Cells past the end of a shorter list are emptied, and texts past Count are ignored;
        // objects stay as they were.
        const QString text = i < texts.size() ? texts.at(i) : QString();
        if (text != Strings(i)) // leaves rows without storage alone
            Put(i, text);
    }
}

QStringList TStringGridStrings::ToStringList() const
{
    QStringList list;
    for (int i = 0; i < Count(); ++i)
        list.append(Strings(i));
    return list;
}

} // namespace zq
