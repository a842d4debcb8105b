#pragma once
// The string grid: a draw grid whose cells hold texts and object references.
#include "controls/GridCellStore.h"
#include "controls/ui/DrawGridEx.h"
#include "controls/ui/GridText.h"

#include <QStringList>
#include <QVariant>

namespace zq {

class TStringGridEx;

// The live view of one column or one row of a string grid as a list of strings. Reading and
// writing go to the grid's cells; the list cannot grow or shrink: Insert and Delete raise
// "グリッドの行を追加/削除することはできません", and so does Add when no item is empty.
class TStringGridStrings
{
public:
    TStringGridStrings(TStringGridEx *grid, bool column, int index);
    int Count() const;
    QString Strings(int index) const;
    void Put(int index, const QString &text);
    QVariant Objects(int index) const;
    void PutObject(int index, const QVariant &object);
    // Puts Text into the first empty item and returns its index.
    int Add(const QString &text);
    void Insert(int index, const QString &text);
    void Delete(int index);
    // Empties every item.
    void Clear();
    // Replaces the texts from the first item on; items past the list's end are left out.
    void Assign(const QStringList &texts);
    QStringList ToStringList() const;

private:
    TStringGridEx *m_grid;
    bool m_column;
    int m_index;
};

class TStringGridEx : public TDrawGridEx
{
    Q_OBJECT
public:
    using TDrawGridEx::TDrawGridEx;

    const QString &Cells(int col, int row) const { return m_cells.Text(col, row); }
    void SetCells(int col, int row, const QString &text);
    QVariant Objects(int col, int row) const { return m_cells.Object(col, row); }
    void SetObjects(int col, int row, const QVariant &object);
    TStringGridStrings Cols(int index) { return TStringGridStrings(this, true, index); }
    TStringGridStrings Rows(int index) { return TStringGridStrings(this, false, index); }
    void SetCols(int index, const QStringList &texts) { Cols(index).Assign(texts); }
    void SetRows(int index, const QStringList &texts) { Rows(index).Assign(texts); }
    const TGridCellStore &CellStore() const { return m_cells; }

protected:
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                  TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    TGridCellStore m_cells;
    TGridTextPainter m_text;
    int m_editUpdate = 0;
};

} // namespace zq
