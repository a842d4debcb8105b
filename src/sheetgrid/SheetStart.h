#pragma once
// Starting a sheet of a design book: the work sheet and its foot sheet made and linked with the
// starting counts, fonts and options; and the four foot rows of a table whose values of this
// issue (今回) and the previous issue (前回) stand on paired rows.
#include <QString>

namespace zq {

class TBook;
class TSheet;

struct TSheetPair
{
    TSheet *Work = nullptr;
    TSheet *Foot = nullptr;
};

// Adds a sheet named Name to both books and links the two. A table form (ReportMode 0) gets
// FixedRows + 1 rows, RowCount rows per page and the foot's subtotal and total rows; a single
// form gets RowCount rows and no foot rows.
TSheetPair NewDesignSheet(TBook &workBook, TBook &footBook, const QString &name, int reportMode,
                          int colCount, int rowCount, int fixedCols, int fixedRows,
                          int subtotalRows, int totalRows);

// Which of the four foot rows holds what, from the option "数値の位置" (0: 今回を下段, so the
// previous issue's row comes first; else 前回を下段).
struct TFootRowRoles
{
    int SubCur = 0;
    int SubPrv = 0;
    int TotCur = 0;
    int TotPrv = 0;
    // The foot's subtotal and total row counts to start the sheet with; the foot then gets
    // four rows in every case.
    int SubtotalRows = 2;
    int TotalRows = 2;
    bool operator==(const TFootRowRoles &) const = default;
};
TFootRowRoles FootRowRoles(int numPosition);
// Gives a started sheet the foot rows of Roles: its counts, then four rows.
void StartFootRows(TSheet &work, const TFootRowRoles &roles);
// The four foot rows protected and without bottom borders in columns 1 to Cols, with the
// subtotal and total captions in column 1 of rows 2 and 4 (rows 1 and 3 empty), whatever the
// value rows.
void CaptionFootRows(TSheet &foot, int cols, const QString &subtotal, const QString &total);
// Palette positions of the foot's value rows (this issue's) and memo rows (the previous one's).
inline constexpr int32_t kFootValueColor = 45;
inline constexpr int32_t kFootMemoColor = 43;
// Column Col of the four foot rows as a right-aligned quantity: the value rows hold column
// totals in the value colour, the memo rows the memo colour, and column totals too when
// Revised (the sheet header's LsKosn).
void FootQuantityColumn(TSheet &foot, int col, const TFootRowRoles &roles, bool revised);

} // namespace zq
