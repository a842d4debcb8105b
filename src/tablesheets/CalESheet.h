#pragma once
// The unit-quantity table (単位数量計算表) without its window: the layout of its two sheets, the
// heading that shows the survey basis, the calculated quantity of each row from the survey
// quantity of the head, the subtotal rows and the rows loaded from and stored into the
// table-row buffer.
#include "CalXLayout.h"
#include "CalXRows.h"

#include "formula/Marume.h"

#include <QString>

namespace zq {

class TSheet;

// The layout of the table for the builder (BasicNumPosition gives the line order of the two
// number columns and the foot rows).
TCalXLayout CalELayout(int numPosition);

// The table's columns.
inline constexpr int kCalENameCol = 1;
inline constexpr int kCalEUnitCol = 2;
inline constexpr int kCalEUnitQuantityCol = 3;
inline constexpr int kCalEQuantityCol = 4;

// What the builder leaves to the table: the headings on the first header row, the survey-basis
// cell below the unit-quantity heading, the unit drop-down of the template row.
void FinishCalESheet(TSheet &work);
// The unit-quantity heading shown again with the survey unit.
void RefreshCalEHeading(TSheet &work);
// The survey-basis cell shows Basis in the survey rounding's digits, wrapped in "[" "]".
void ShowCalEBasis(TSheet &work, const QString &basis, const TMarumeItem &survey);

// The rows of a table are a standard table's rows; the record of a grid row is theirs.
using TCalERowObj = TCalXRowObj;

class TCalERows : public TCalXRows
{
public:
    // The head's survey quantity and basis as typed, its unit, and the survey rounding (the c
    // target).
    QString Survey;
    QString Basis;
    QString Unit;
    TMarumeItem Rounding;

    bool OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text) override;
    // The unit-quantity heading with the survey unit.
    bool OnDisplay(TSheet &sheet, int col, int row, int valueIndex, QString &text) override;

    // A subtotal row holds an entered value kind in its quantity cell.
    static bool IsSubtotalRow(TSheet &work, int row);
    // The quantity cell of a data row reads its unit quantity ("=C<row>"), emptied while the
    // unit quantity is blank.
    static void SetQuantityRef(TSheet &work, int col, int row);
    // SetQuantityRef for every cell of every data row.
    static void RecalcCells(TSheet &work);
    // Every subtotal row sums the quantities since the previous subtotal or the heading (or
    // with Clear is emptied).
    static void SetRowFormulas(TSheet &work, bool clear = false);
    // Formats Row as a subtotal or a data row.
    static void FormatRow(TSheet &work, int row, bool subtotal);
    // Sets up every row not yet set up: as a subtotal row when Subtotal, or when FromKind and
    // its quantity cell came with an entered value kind.
    static void SetupNewRows(TSheet &work, bool subtotal, bool fromKind);

    // The calculated quantity of a data row as the grid shows it.
    QString QuantityText(TSheet &work, int row) const;

protected:
    void SetupRow(TSheet &work, int row, bool subtotal) override;
    void ClearNewRow(TSheet &work, int row) override;
};

} // namespace zq
