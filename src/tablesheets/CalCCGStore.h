#pragma once
// The stored rows of a general table: one CALCLISTDAT row per grid row in use, its cells in the
// row's "%blcalc" block under the columns' keys "%fcol_a", "%fcol_b" ... with line breaks kept
// as "[$D$A]", computed cells by what they show; loading puts them back into the work sheet.
#include "CalCCGRows.h"
#include "CalXRows.h"

namespace zq {

class TMemCLW;

// Line breaks as the row block keeps them, and back.
QString ToBlockText(const QString &text);
QString FromBlockText(const QString &text);

// The grid columns of a row's fields: the station (the last station column), the quantity (the
// last summed column that is not text) and the remarks (the last column, when it is text).
TCalXTagColumns CalCCGFieldColumns(const TColObjList &columns);

// The work sheet's row events: every row gets its record, and a row added at the end is set
// up for entry and counts as empty until something is typed into it.
class TCalCCGRowEvents : public ISheetEvents
{
public:
    TCalCCGRows *Rows = nullptr; // nil until the table is built

    void OnRowCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot) override;
    void OnAutoRowInsert(TSheet &sheet, int row) override;
    // Sets a row that still waits for it up (Subtotal: as a subtotal row); its computed cells
    // emptied when it has no values.
    void SetupPendingRow(TSheet &work, int row, bool subtotal);
};

class TCalCCGStore
{
public:
    TCalCCGStore(TSheet &work, const TColObjList &columns, TCalCCGRows &rows);

    int SheetNo = 0;       // SUMLISTNO of new rows
    QString KindCode;      // CALCLISTKUBN of every row
    bool MemoSums = false; // the sheet keeps the values of the previous issue in its sums

    // Inserts a grid row below the header for every stored row not marked deleted, in stored
    // order, set up as its subtotal flag says and filled from its block.
    TCalXLoadFlags Load(TMemCLW &records);
    // Marks every stored row deleted, then writes each grid row in use into its record, a new
    // record for a row that has none.
    void Save(TMemCLW &records);

private:
    static QString Key(int index);

    TSheet &m_work;
    const TColObjList &m_columns;
    TCalCCGRows &m_rows;
};

} // namespace zq
