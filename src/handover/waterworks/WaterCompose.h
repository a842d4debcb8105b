#pragma once
// The water-supply composition of the open work: the design tree and the water-supply
// workbooks of its Excel folder read, the workbooks' items merged into the work-breakdown
// tree, and every placed 細別 given its 明細表 and its line in its parent's 一般計算書.
#include "handover/waterworks/WaterSheets.h"

#include <functional>

namespace zq {

class TDbZQ;
class TDbTblTool;
class TVstDisp;

// The sheet phase: the 明細表 rows and 一般計算書 lines of the placed 細別, the 明細表 of the
// composition's 細別 no longer fed removed unless a row has calculation lines, and the
// picked-up signs carried up and cleared so that only nodes with content are shown.
void ComposeSheets(const TDetailContext &ctx, TDbTblTool &tool, TVstDisp &view, TTreeList &design,
                   TTreeList &water);

// The whole composition on the open work, in one transaction: on any failure the work tables
// are as they were, the tree view is loaded again from them and EZQError names the cause.
// Message is told each phase as it starts.
void ComposeWaterworkSheets(TDbZQ &db, TVstDisp &view,
                            const std::function<void(const QString &)> &message = {});

} // namespace zq
