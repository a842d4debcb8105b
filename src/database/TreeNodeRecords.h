#pragma once
// Tree-node and sheet records read from the rows of a work, and the copies of node records that
// the tree commands make. Sheet entries are plain values: a copied record gets copies of them,
// so no entry is ever owned, or freed, by two records.
#include "database/DesignTables.h"
#include "foundation/TreeRecords.h"

namespace zq {

class IFormulaServices;

// Fills Obj from the current (read) row of a tree table; the business category, the new and
// total marks, the sheets and the module list stay.
void LoadTrObj(TTblTRW &table, TTrObj &obj);
// The fields LoadTrObj reads, DELCOUNT among them: a walk that loads nodes reads only these.
const std::vector<int> &TrObjFields();
// The fields the sheet entries of loaded nodes are made from, with TREENO and DELCOUNT.
const std::vector<int> &LsObjFields();
// The defaults of a sheet entry not yet stored.
void InitLsObj(TLsObj &obj);
// Fills Obj from the current (read) row of a sheet table; the picked-up, check and done signs
// all take SENTAKUSIGN.
void LoadLsObjFromRow(TTblSLW &table, TLsObj &obj, const IFormulaServices &formula);
// Makes Target the record of a new node copied from Source: every field but the sheets, order
// -1, the document by content; a standard node's copy is an ordinary node.
void CopyTrObjForNew(const TTrObj &source, TTrObj &target);
// A full copy of Source with copies of its sheet entries; the total mark cleared.
std::unique_ptr<TTrObj> CopyTrObj(const TTrObj &source);

} // namespace zq
