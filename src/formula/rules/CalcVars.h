#pragma once
// Variables of other sheets read from the work tables: the common and unit-quantity sheets of
// a node and its ancestors, the general sheets of a node, and the design's Excel links. Every
// list comes back sorted by Name, ready for the engine's cache.
#include "formula/CalcOrder.h"

namespace zq {

class TDbTblTool;

// From the root down to Node: the "%clval" variables of the common calculation sheets and
// unit-quantity sheets; on the current sheet's node only those before it. Returns the count.
int GatherNodeVariables(TRPItems &items, TDbTblTool &tool, const TCalcTree &tree, TTreeNode node,
                        const TLsObj *currentSheet);
// The general calculation sheets of the node: the current sheet gives CurrentItems, the others
// their stored variables. Returns the count.
int GatherSheetVariables(TRPItems &items, TDbTblTool &tool, const TTrObj *treeObj,
                         const TLsObj *currentSheet, const TRPItems &currentItems);
// The variables of every Excel-folder entry. Returns the count.
int GatherExcelVariables(TRPItems &items, TDbTblTool &tool);

} // namespace zq
