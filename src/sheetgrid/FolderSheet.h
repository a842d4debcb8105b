#pragma once
// The grid sheet of the design's folders (free forms, Excel books): the columns 名称 and 摘要
// with their header and the pattern of the data rows, and cells that take input only on the
// rows that hold an entry.
#include <functional>

namespace zq {

class TSheet;

// TextRows: the data rows' pattern cells hold text (the free-form folder); the Excel folder's
// leave the data type to the columns.
void LayoutFolderColumns(TSheet &work, bool textRows);
// Both cells of each data row are input-protected unless InUse answers true for the row.
void ProtectFolderCells(TSheet &work, const std::function<bool(int row)> &inUse);

} // namespace zq
