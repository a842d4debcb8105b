#pragma once
// The derived cells of a standard table as cell formulas: which formula each cell receives when
// a value is entered, how subtotal rows are formatted and summed, the unit-mass look-ups, the
// length of a station range and the two mass calculation events. The table computes nothing
// itself but the mass events; the sheet's cell engine evaluates what is written here.
#include "CalXLayout.h"
#include "SheetCells.h"

#include "formula/Marume.h"

#include <QString>
#include <functional>
#include <optional>

namespace zq {

class TCellObj;
class TKKLst;
class TSheet;
class TZZLst;

// The options the formulas depend on.
struct TCalXFormulaOptions
{
    bool AvrVal = false;  // "平均距離の合計を出力する"
    bool SktnAuto = true; // "測点間距離の自動計算を行う"
    int SktnKyori = 20;   // "標準の測点間距離(m)"
    int NumPosition = 0;  // "数値の位置"
};

// The caption of a subtotal row's first data column.
inline constexpr char16_t CalXSubtotalCaption[] = u"小    計";

// Text with its digits left-padded with "0" (and cut) to Width digits when it has another
// number of digits: "D6" at width 2 is "D06".
QString PadDigits(const QString &text, int width);
// Whether the rebar name Row lies in the range Range ("D10～D16", or one name).
bool RebarInRange(const QString &range, const QString &row);
// The length of a station range "No.1+5.0～No.3+10.0" with Interval metres between stations,
// as "0.########"; none without a range, when the parts' symbols differ or the length is
// negative.
std::optional<QString> StationRangeLength(const QString &station, int interval);

class TCalXFormulas : private TSheetCells
{
public:
    TCalXFormulas(TSheet &work, int kind, const TCalXRoles &roles);

    TCalXFormulaOptions Options;
    const TKKLst *RebarMasters = nullptr;
    const TZZLst *SteelMasters = nullptr;
    const TMarumeItem *MassMarume = nullptr; // the s target: rounding of the mass event
    // The unit of a quantity statement (the unit combo's text).
    std::function<QString()> Unit;
    // The work grid's current row: only there is the distance question asked.
    std::function<int()> CurrentRow;
    // Asks whether a quantity is to be replaced by the station-range length; true for yes.
    std::function<bool()> AskReplaceLength;

    TCalXFamily Family() const { return m_family; }
    const TCalXRoles &Roles() const { return m_roles; }
    // The row's key cell has an input value kind.
    bool IsSubtotalRow(int row) const;
    // Formats Row as a subtotal row or an ordinary row.
    void SetupRow(int row, bool subtotal);
    // Empties the derived cells of an ordinary row whose measured values are blank.
    void ClearEmptyRow(int row, bool clearKey);
    // Writes the formulas that depend on cell (Col, Row); Ask allows the distance question.
    void SetCellFormulas(int col, int row, bool ask);
    // Writes (or with Clear empties) the sums of a subtotal row; the next row to visit upwards.
    int SetSubtotalFormulas(int row, bool clear);
    // Every subtotal row from the last upwards, with memo and header input suspended and the
    // automatic recalculation off.
    void SetRowFormulas();
    void ClearRowFormulas();
    // SetCellFormulas for every data cell, the automatic recalculation off.
    void SetAllCellFormulas();
    // ClearEmptyRow (Row, False) for every data row but the last.
    void ClearEmptyRows();
    // What follows a cell edit after the base form's station handling; true when the grouping
    // of the subtotals may have changed, so the book is to be recalculated.
    bool CellEdited(int col, int row);
    // Sets up every data row still marked dirty (as subtotal rows when Subtotal), then writes
    // every cell's and every subtotal row's formulas again.
    void UpdateChangedRows(bool subtotal);
    // Sets up every pasted row still marked dirty: a subtotal row when its key cells came with
    // an input value kind.
    void SetupPastedRows();

    // The mass of a data row as the grid shows it (the calc event without output position).
    std::optional<QString> MassValue(int col, int row) const;
    // The mass formula of an output book for the cell of Col on output row OutRow.
    std::optional<QString> MassFormulaText(int col, int outRow);

private:
    int Groups() const;
    void AverageFormulas(int col, int row);
    void DistanceFormulas(int col, int row);
    void StationLength(int row, bool ask);
    void MassFormulas(int row);
    void LookUpMass(int col, int row);
    QString MatchFormula(int col, int row, int &next) const;
    bool MatchRow(int row, int subtotalRow) const;
    void WalkRowFormulas(bool clear);
    void SetupDirtyRows(bool subtotal, bool fromKind);

    int m_kind;
    TCalXFamily m_family;
    TCalXRoles m_roles;
};

} // namespace zq
