#pragma once
// A sheet of a book as a table for Qt's item views: row r, column c of the model are row r + 1,
// column c + 1 of the sheet. It follows the book's current sheet, or one sheet given to it,
// and turns the book's change notifications into the model's signals.
#include "SheetEvents.h"

#include <QAbstractTableModel>
#include <QSize>

namespace zq {

class TBook;
class TSheet;

class TSheetTableModel : public QAbstractTableModel, private ISheetObserver
{
    Q_OBJECT
public:
    // Without a sheet the model shows whichever sheet is the book's current one.
    explicit TSheetTableModel(TBook &book, TSheet *sheet = nullptr, QObject *parent = nullptr);
    ~TSheetTableModel() override;

    TSheet *Sheet() const { return m_sheet; }
    bool FollowsCurrentSheet() const { return m_follow; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display: the cell's display text; Edit: its entry text ("=" and the formula for a formula
    // cell); TextAlignment from the cell's alignment.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // An edit enters the text as the grid does; refused on a read-only sheet or protected cell.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The merged area a cell starts: its size in rows and columns; 1 x 1 elsewhere.
    QSize span(const QModelIndex &index) const override;

private:
    void SheetChanged(const TSheetChange &change) override;
    void Show(TSheet *sheet);
    void CellsChanged(const TGridRect &area);
    bool Valid(const QModelIndex &index) const;
    QModelIndex At(int col, int row) const { return index(row - 1, col - 1); }

    TBook *m_book;
    TSheet *m_sheet = nullptr;
    bool m_follow;
    // The counts the views were last told of; they follow the sheet's once a change is done.
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace zq
