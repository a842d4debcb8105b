#pragma once
// The schedule data read back from a workbook's sheet "工程表データ": for the tasks the editor
// already has, their quantity and the values of their first period. No task is added or removed.
#include <QString>

namespace zq {

class TCoEditCore;
class TXlsBook;

// The values of one task of the sheet.
struct TCoXlsTask
{
    QString Quantity;
    bool HasPeriod = false; // its 開始 cell is filled
    QString Days, Added, Crews, Critical;
};

// A cell text as the import takes it: the tolerant number in its plain form ("0" without digits).
QString ImportNumberText(const QString &Text);

// Reads the sheet of the book's current book into the editor's tasks, then links and periods
// are recalculated. Raises the book layer's error when the sheet is missing or a table label is
// (a cell of column 0).
void ImportScheduleSheet(TXlsBook &Book, TCoEditCore &Core);

} // namespace zq
