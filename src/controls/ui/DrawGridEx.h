#pragma once
// The owner-draw layer of the grid family: cells are drawn and edited through its events.
#include "controls/ui/GridEx.h"

class QPainter;

namespace zq {

class TCustomDrawGridEx : public TCustomGridEx
{
    Q_OBJECT
public:
    using TCustomGridEx::TCustomGridEx;

    // The cell under a viewport point; both -1 when either coordinate lies outside the cells.
    void MouseToCell(int x, int y, int &col, int &row) const;

Q_SIGNALS:
    void OnColumnMoved(int fromIndex, int toIndex);
    void OnRowMoved(int fromIndex, int toIndex);
    // Painter holds the colours the grid chose; the handler draws over the cell.
    void OnDrawCell(QPainter *painter, int col, int row, const QRect &rect,
                    zq::TGridDrawState state);
    void OnGetEditMask(int col, int row, QString &value);
    void OnGetEditText(int col, int row, QString &value);
    void OnSetEditText(int col, int row, const QString &value);
    // CanSelect may be cleared to refuse the move.
    void OnSelectCell(int col, int row, bool &canSelect);
    void OnTopLeftChanged();

protected:
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                  TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    QString GetEditMask(int col, int row) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
};

// The draw grid as forms place it; its settings are properties.
class TDrawGridEx : public TCustomDrawGridEx
{
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int EditCols READ EditCols WRITE SetEditCols)
    Q_PROPERTY(int EditRows READ EditRows WRITE SetEditRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
    Q_PROPERTY(QColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(int VisibleColCount READ VisibleColCount)
    Q_PROPERTY(int VisibleRowCount READ VisibleRowCount)
public:
    using TCustomDrawGridEx::TCustomDrawGridEx;
};

} // namespace zq
