#pragma once
// Materials of the unit-quantity master: the material rows a unit-quantity code lists (with
// their names from the material master), and a material added as a row of an item's 代価表.
#include "foundation/TreeRecords.h"

#include <QString>
#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TTblTLW;
class TTblZAM;
class TXMLTag;

// Appends a row of Sheet to TANSLISTDAT (not posted): live, picked up, counted and linked, its
// texts and quantities empty.
void AppendPriceSheetRow(TTblTLW &rows, const TLsObj &sheet, qint16 level, qint32 order);

// Positions Materials on the last row of the material valid on Date (both bounds inclusive);
// false when there is none.
bool SeekValidMaterial(TTblZAM &materials, qint16 system, const QString &city, const QString &code,
                       const QString &date);
// "%changerate" and "%userate" of the calculation block from the work and soil classes: the
// soil conversion for work classes 1-6, both empty otherwise.
void WriteSoilRates(TXMLTag &doc, int workKind, int soil);

// The material rows (level 6) of a unit-quantity code valid on Date, as unticked level-5
// records: number and order from the unit-quantity row, code, name, size and grade (規格) and unit
// from the valid material (the row's own name and unit first; without a material the row's
// name and unit stay), the row's settings as the document.
std::vector<std::unique_ptr<TTrObj>> ReadUnitMaterials(TDbTblTool &tool, qint16 system,
                                                       const QString &city, const QString &unitCode,
                                                       const QString &date);

struct TMaterialRow
{
    qint32 Order = 0;
    bool SheetAdded = false; // the node had no 代価表: one was made (its sheet order is due)
};

// Adds Material as a row of Node's last 代価表 (made when there is none) and marks node and
// sheet blank. Mode 0 puts it first, 1 last, 3 right after the row of PreviousOrder; the rows
// from there on move down. The work tables are open.
TMaterialRow AddMaterialRow(TDbZQ &db, TTrObj &node, int mode, qint32 previousOrder,
                            const TTrObj &material, TDbTblTool &tool);

} // namespace zq
