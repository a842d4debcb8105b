#pragma once
// A standard table's rows in the work tables: its sheet row, the tree row of its node and its
// table rows read into the table's buffers, and written back in one transaction.
#include "CalXEmbed.h"

#include <QString>
#include <QtGlobal>

namespace zq {

class TMemTRW;
class TMyDb;
class TTblCLW;
class TTblSLW;
class TTblTRW;

struct TCalXWorkTables
{
    TTblTRW &Tree;
    TTblSLW &Sheets;
    TTblCLW &Calc;
};

// Reads the sheet SheetNo, its node's tree row and its table rows in their order; false, with
// empty buffers, when the sheet row is not there.
bool LoadFromWork(const TCalXWorkTables &tables, qint32 sheetNo, const TCalXBuffers &buffers);
// The name the label 種別 shows: that of the node's parent for a node of level 4, else the
// node's own (the node's row is the first of Rows); empty without a node row.
QString KindLabelName(TTblTRW &tree, TMemTRW &rows);
// Updates the sheet row, the tree row and the table rows found by their keys, inserts the table
// rows not found there with new keys (written back into the buffer) and deletes the rows marked
// deleted; all or nothing.
void SaveToWork(TMyDb &db, const TCalXWorkTables &tables, const TCalXBuffers &buffers);

} // namespace zq
