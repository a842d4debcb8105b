#pragma once
// The statement pages of the general calculation sheet, as plain calculations: the quantity of
// a station range, the subtotal formulas of the quantity statement, and the calculated
// quantity of the calculation statement with its Excel formula text.
#include "formula/Marume.h"

#include <QString>
#include <vector>

namespace zq::calcsheets {

// The length of a station range "from～to" at Interval as "0.########": each part loses its
// own symbol, a bare to-part takes the from-part's. Empty when the entry holds no range, a part
// is no station, the symbols differ or the length is negative.
QString StationRangeDistance(const QString &entry, int interval);

// A data row of the quantity statement as its subtotal formulas see it.
struct TStatementRow
{
    bool Subtotal = false; // its quantity cell holds an entered kind
};
// The entries of the subtotal rows, by index into Rows (empty for other rows): "=" and the
// references in Column (B by default) of the rows above down to the previous subtotal row,
// joined by "+"; "=0" with none. FirstRow is the sheet row of Rows[0].
std::vector<QString> SubtotalFormulas(const std::vector<TStatementRow> &rows, int firstRow,
                                      int column = 2);

// The calculated quantity of a 計算調書 row: unit quantity × the statement's quantity ÷ the
// quantity basis, rounded and formatted "#,##0" by Rounding; "0" when any of them is no number
// or the basis is 0.
QString CalculatedQuantity(const QString &unitQuantity, const QString &statementQuantity,
                           const QString &basis, const TMarumeItem &rounding);

// The Excel formula of that quantity at output row Row, the print book's reference row being
// Reference: column C (one row higher when the unit quantity's memo stands above) times E of
// row Reference - 4 over C of row Reference - 1, in the rounding of Rounding (kinds 4 to 6 on
// units of five). A Basis given stands in place of the basis cell.
QString CalculatedQuantityFormula(int row, bool memoAbove, int reference,
                                  const TMarumeItem &rounding, const QString &basis = {});

} // namespace zq::calcsheets
