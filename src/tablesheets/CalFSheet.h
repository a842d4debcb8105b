#pragma once
// The two figure calculation sheets, 図形体積計算書 and 図形面積計算書: their layout as a table
// layout, the figure each row holds, and the rows loaded from and stored into the table-row
// buffer. A row's 算式 text and quantity are computed from its figure without a window.
#include "CalXLayout.h"
#include "CalXRows.h"
#include "FigrModel.h"

#include "formula/RPZQ.h"
#include "sheetgrid/SheetEvents.h"

namespace zq {

class TMemCLW;
class TSheet;

// The kinds of the two sheets (any variant).
bool IsFigureSheet(int kind);
// The volume sheet; the area sheet computes areas.
bool FigureSheetVolume(int kind);
// The layout of the sheet of Kind: 縦様式 (variant 0, portrait, the station column not printed)
// or 横様式 (landscape).
TCalXLayout CalFLayout(int kind, int numPosition);

// The 算式 column, which has no tag of its own.
inline constexpr int kCalFFormulaCol = 3;

// The editor's record of a grid row.
class TCalFRowObj : public TListAttachment
{
public:
    int32_t Index = -1; // the row's record in the table-row buffer; -1 none yet
    uint8_t Dirty = 1;  // the row still has to be set up
    TRecFigr Figure;
};
TCalFRowObj *FigureRowObject(TSheet &work, int row);

class TCalFRows : public ISheetEvents
{
public:
    bool Volume = true;
    int SheetNo = 0;               // SUMLISTNO of new rows
    QString KindCode;              // CALCLISTKUBN of every row
    bool DropUnsplittable = false; // the user agreed to the simulation question
    bool Collapse = false;         // a count of 1 leaves the count line out
    bool GroupDigits = false;      // thousands separators in the 算式 text
    TMarume Marume;

    void OnRowCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot) override;
    void OnRowPaste(TSheet &sheet, TListAttachment *source, TListAttachment *target,
                    uint8_t &result, int pasteFlag, int cutFlag, int line) override;
    void OnAutoRowInsert(TSheet &sheet, int row) override;

    // Inserts a grid row for every buffered row not marked deleted, in buffer order, with its
    // figure and its texts computed again.
    TCalXLoadFlags Load(TSheet &work, TMemCLW &rows);
    // Marks every buffered row deleted, then writes each grid row in use into its record, a new
    // record for a row that has none.
    void Save(TSheet &work, TMemCLW &rows);
    // A row set up for entry counts as empty until a figure is given to it.
    void ProcessNewRow(TSheet &work, int row);

    // The formula text of a figure, collapsed when the option says so.
    QString FinalFormula(const TRecFigr &figure) const;
    // The row's formula built again from its figure, and its 算式 and quantity from that.
    void Recompute(TSheet &work, int row);
    // The row's 算式 and quantity entries from its record's formula text.
    void ShowFormula(TSheet &work, int row);
    // Characters of the template row's font that fit the 算式 column.
    static int WrapWidth(TSheet &work);
    // The lines the row's tallest cell holds, at least 1.
    static int FormulaLines(TSheet &work, int row);

private:
    TRPZQFigr m_engine;
};

} // namespace zq
