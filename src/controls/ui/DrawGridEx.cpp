/*
 * Turns the grid's overridable hooks into signals, so that handlers can customise a grid without a
 * subclass. Queries hand a local variable with a default to the handlers and return what they
 * leave in it, so the handlers must run before the emit returns.
 */
#include "controls/ui/DrawGridEx.h"

namespace zq {

void TCustomDrawGridEx::MouseToCell(int x, int y, int &col, int &row) const
{
    const TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

void TCustomDrawGridEx::DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                                 TGridDrawState state)
{
    Q_EMIT OnDrawCell(&painter, col, row, rect, state);
}

bool TCustomDrawGridEx::SelectCell(int col, int row)
{
    // Without a handler, every cell can be selected.
    bool canSelect = true;
    Q_EMIT OnSelectCell(col, row, canSelect);
    return canSelect;
}

QString TCustomDrawGridEx::GetEditMask(int col, int row)
{
    QString value;
    Q_EMIT OnGetEditMask(col, row, value);
    return value;
}

QString TCustomDrawGridEx::GetEditText(int col, int row)
{
    QString value;
    Q_EMIT OnGetEditText(col, row, value);
    return value;
}

void TCustomDrawGridEx::SetEditText(int col, int row, const QString &value)
{
    Q_EMIT OnSetEditText(col, row, value);
}

void TCustomDrawGridEx::ColumnMoved(int fromIndex, int toIndex)
{
    Q_EMIT OnColumnMoved(fromIndex, toIndex);
}

void TCustomDrawGridEx::RowMoved(int fromIndex, int toIndex)
{
    Q_EMIT OnRowMoved(fromIndex, toIndex);
}

void TCustomDrawGridEx::TopLeftChanged()
{
    // The base class deals with the new scroll position before handlers hear of it.
    TCustomGridEx::TopLeftChanged();
    Q_EMIT OnTopLeftChanged();
}

} // namespace zq
