#pragma once
// The rows of a standard table as they are stored: one CALCLISTDAT row per used grid row, its
// cells kept in the row's "%blcalc" block; loading fills the work sheet from the buffered rows
// and saving writes the rows that bear the in-use mark back into the buffer.
#include "CalXLayout.h"

#include "sheetgrid/SheetEvents.h"

#include <QString>
#include <functional>

namespace zq {

class TCalXFormulas;
class TMemCLW;
class TSheet;
class TXMLTag;

// The editor's record of a grid row.
class TCalXRowObj : public TListAttachment
{
public:
    int32_t Index = -1; // the row's record in the table-row buffer; -1 none yet
    uint8_t Dirty = 1;  // the row still has to be set up
};

// The columns whose tags have a role in storage; the right-most of equal tags wins.
struct TCalXTagColumns
{
    int Skn = 0; // "%skn" station
    int Ich = 0; // "%ich" position
    int Val = 0; // "%val" quantity
    int Bik = 0; // "%bik" remarks
};
TCalXTagColumns FindTagColumns(TSheet &work);

// What the loaded rows asked for.
struct TCalXLoadFlags
{
    bool NeedsRecalc = false;     // a row is marked for recalculation
    bool HasUnsplittable = false; // a row holds data the station simulation cannot split
};

// Flags of a table row (numbered from the first character of FLAG).
enum TCalXRowFlag : int {
    cxfUnsplittable = 10,
    cxfNeedsRecalc = 11,
    cxfSubtotal = 15,
};
// The grid's row flags: the in-use mark and the unsplittable mark.
bool RowInUse(TSheet &work, int row);
void SetRowInUse(TSheet &work, int row, bool value);
bool RowUnsplittable(TSheet &work, int row);
void SetRowUnsplittable(TSheet &work, int row, bool value);
// The row's record (nil for rows without one).
TCalXRowObj *RowObject(TSheet &work, int row);
// A subtotal row holds an entered value kind in its result or distance column.
bool IsSubtotalRow(TSheet &work, const TCalXRoles &roles, int row);
// The table has its own subtotal rows: a stored row in use that is a subtotal row.
bool HasSubtotalRows(TSheet &work, const TCalXRoles &roles);

// The shared steps of a table's rows in storage. Every buffered row marked deleted:
void MarkRowsDeleted(TMemCLW &rows);
// A new row of sheet SheetNo appended for a grid row and made current; its index.
int AppendTableRow(TMemCLW &rows, int sheetNo);
// A grid row inserted at Row before the template row, laid out as the template.
void InsertRowAsTemplate(TSheet &work, int row);
// After a row was appended at Row below the one typed into: the typed row's bare cells take the
// formats of the template, which the appended row is.
void TakeTemplateCellsAbove(TSheet &work, int row);
// A grid row inserted at Row before the template row for the stored row Index, laid out as
// the template, with its record.
TCalXRowObj *InsertStoredRow(TSheet &work, int row, int index);
// The stored row of grid row Row made current (appended for a row without one); -1 for a row
// without a record or not in use, which is not stored.
int CurrentStoredRow(TSheet &work, int row, TMemCLW &rows, int sheetNo);
// The current row takes the station, position, quantity and remarks of grid row Row, its
// place Order and kind code.
void WriteRowFields(TSheet &work, const TCalXTagColumns &cols, int row, int order,
                    const QString &kindCode, TMemCLW &rows);
// Grid row Row takes the station, position, quantity (unless computed) and remarks of the
// current row.
void ReadRowFields(TSheet &work, const TCalXTagColumns &cols, int row, TMemCLW &rows);

class TCalXRows : public ISheetEvents
{
public:
    TCalXFamily Family = TCalXFamily::None;
    bool Kosn = false;             // the sheet keeps the values of the previous issue
    int SheetNo = 0;               // SUMLISTNO of new rows
    QString KindCode;              // CALCLISTKUBN of every row
    bool DropUnsplittable = false; // the user agreed to the simulation question
    // Runs before each row is loaded (the progress window's step); may be empty.
    std::function<void(int index, int count)> BeforeRow;
    // The table's formulas: they set rows up and answer the mass event (not owned; may be nil).
    TCalXFormulas *Formulas = nullptr;

    // Row events of the work sheet.
    bool OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text) override;
    void OnRowCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot) override;
    void OnAutoRowInsert(TSheet &sheet, int row) override;

    // Inserts a grid row for every buffered row not marked deleted, in buffer order, and fills
    // it from the row and its block.
    TCalXLoadFlags Load(TSheet &work, TMemCLW &rows);
    // A row set up for entry counts as empty until something is typed into it.
    void ProcessNewRow(TSheet &work, int row);
    // Marks every buffered row deleted, then writes each grid row in use into its record, a new
    // record for a row that has none.
    void Save(TSheet &work, TMemCLW &rows);

    // The row block of a grid row, starting from Xml's "%blcalc" block.
    static void WriteRowBlock(TSheet &work, int row, TXMLTag &xml);

protected:
    // Formats Row as a subtotal or an ordinary row; the table's formulas do it.
    virtual void SetupRow(TSheet &work, int row, bool subtotal);
    // Empties the derived cells of a row set up for entry.
    virtual void ClearNewRow(TSheet &work, int row);
};

} // namespace zq
