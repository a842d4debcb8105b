#pragma once
// The rows of a general table on its work sheet: which rows are subtotal rows, have values or
// start a run with nothing to average with, how a row is set up, and the cell formulas of its
// computed columns and of its subtotal cells. The sheet's cell engine evaluates them.
#include "CalCCGColumns.h"
#include "SheetCells.h"

namespace zq {

// The caption of a subtotal row's first cell.
inline constexpr char16_t CalCCGSubtotalCaption[] = u"小    計";

class TCalCCGRows : private TSheetCells
{
public:
    // Columns are the table's columns, which stand in grid columns 1 and on.
    TCalCCGRows(TSheet &work, const TColObjList &columns);

    // A number or distance cell holds an entered kind, or the first cell reads 小計 centred
    // and protected.
    bool IsSubtotalRow(int row) const;
    // A number, distance or formula-text column without a formula holds an entry.
    bool HasValues(int row) const;
    // The first data row, or a row whose entered distance is blank.
    bool IsStartRow(int row) const;
    void SetupRow(int row, bool subtotal);
    // The computed cells of a row with values; nothing during memo input.
    void RenderRowFormulas(int row);
    // Empties the computed cells of a row without values.
    void ClearComputed(int row);
    // Writes (or with Clear empties) the sums of the subtotal cells of Row; the previous
    // subtotal row, Row - 1 when there is none.
    int UpdateSubtotalRow(int row, bool clear);
    // Every row's formulas and every subtotal row's sums, with the input modes and the automatic
    // calculation paused.
    void RecalcCells();

private:
    int Col(const TColObjItem &item) const { return item.GridCol; }

    const TColObjList &m_columns;
};

} // namespace zq
