#pragma once
// The station simulation's rows of one sheet: each sheet kind's routine goes through the rows
// held in a row buffer, places their station texts against the range and deletes, cuts, adds
// boundary rows or marks them for checking; what it deleted or could not read goes to the
// sheet's messages. The caller writes the buffer back.
#include "revisions/StationRange.h"

#include <QString>
#include <vector>

namespace zq {

class TDbTblTool;
class TMemCLW;
class TMemSLW;
class TMemTLW;
struct TLsObj;

struct TSimMessage
{
    int Row; // index in the row buffer
    QString Text;
};

// What a routine works with besides its rows.
struct TSimSheet
{
    const TSimRange &Range;
    const TLsObj &Ls;
    TMemSLW &Sheet; // the sheet's row
    // The general calculation sheet purges what deleted rows refer to through it.
    TDbTblTool *Tool = nullptr;
    std::vector<TSimMessage> Messages;
};

// A new row at Index of the sheet's buffer: empty texts, zero values, picked up, the
// simulation mark set and key 0 (the writer gives it one).
void InsertCalcRow(TMemSLW &sheet, TMemCLW &rows, int index);

// The kind routines; each returns the number of live rows left.
int SimAvgSection(TSimSheet &s, TMemCLW &rows, int columns);
int SimAvgDistance(TSimSheet &s, TMemCLW &rows);
int SimFigure(TSimSheet &s, TMemCLW &rows);
int SimGeneralSheet(TSimSheet &s, TMemCLW &rows);
int SimQuantityList(TSimSheet &s, TMemCLW &rows);
int SimAreaSheet(TSimSheet &s, TMemCLW &rows);
int SimUnitQuantity(TSimSheet &s, TMemTLW &rows);

// Whether a sheet of Kind takes part in a simulation (unit-quantity and cost-breakdown sheets
// only with the level-6 flag).
bool IsSimulatedKind(int kind, bool level6);
// Runs the routine of the sheet's kind (a kind without one leaves its rows and gives 1).
int SimulateKindRows(TSimSheet &s, TMemCLW &calcRows, TMemTLW &unitRows);

} // namespace zq
