#pragma once
// Sparse text-and-object storage of a string grid, usable without any window.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace zq {

// Raised by invalid grid operations; the message is the user's text.
ZQ_DECLARE_ERROR(EInvalidGridOperation, EZQError)

// Texts and attached objects by (column, row), both 0-based. A row's storage is made on its
// first write and holds the columns up to the highest one written, so a grid of a million rows
// costs one pointer per row until its cells are filled. Any index from 0 up may be written; a
// negative index raises the list error. Objects are references the store does not own.
class TGridCellStore
{
public:
    TGridCellStore() = default;
    TGridCellStore(const TGridCellStore &) = delete;
    TGridCellStore &operator=(const TGridCellStore &) = delete;

    // Empty for a cell that was never written.
    const QString &Text(int col, int row) const;
    void SetText(int col, int row, const QString &text);
    QVariant Object(int col, int row) const;
    void SetObject(int col, int row, const QVariant &object);

    // Whether a row has storage (a cell of it was written).
    bool HasRow(int row) const;
    // Rows (columns) past the given counts lose their storage.
    void Truncate(int colCount, int rowCount);
    // Moves one row (column) to another place, the ones between shifting by one.
    void MoveRow(int fromIndex, int toIndex);
    void MoveCol(int fromIndex, int toIndex);
    void Clear();

private:
    struct Row
    {
        std::vector<QString> Texts;
        std::vector<QVariant> Objects; // empty until an object is stored
    };
    Row *FindRow(int row) const;
    Row &EnsureRow(int row);
    static void CheckIndex(int index);

    std::vector<std::unique_ptr<Row>> m_rows;
};

} // namespace zq
