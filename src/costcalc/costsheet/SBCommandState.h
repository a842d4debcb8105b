#pragma once
// Which tree and tool commands of the cost build-up sheet are shown and enabled: derived from
// the tree's selection, where the focus is and the sheet's cost mode, without the window.
#include "costcalc/costsheet/SBObj.h"

#include <array>
#include <vector>

namespace zq::costsheet {

enum TSBCommand : int {
    sbEditJump,
    sbEditFind,
    sbTreeSelectOn,
    sbTreeSelectOff,
    sbTrInsert,
    sbTrMstRef,
    sbTrSpecial,
    sbZryIns,
    sbZrySucIns,
    sbTrEdit,
    sbTrCut,
    sbTrCopy,
    sbTrPaste,
    sbTrCopyUnder,
    sbTrDel,
    sbSansikiChk,
    sbRenFlag,
    sbMarume,
    sbReCalc,
    sbPickUpDispOff,
    sbPickUpDispOn,
    sbTreeCollapse,
    sbCPDEdit,
    sbSekPaJkn,
    sbCPDTenki,
    sbCPDTenkiAll,
    sbCPDTenkiOne,
    sbCPDTenkiKai,
    sbCGGEdit,
    sbSepZryDisp,
    sbZryPickUpDisp,
    sbDruvoTool,
    sbSekPaSkh,
    sbSekPaPrn,
    sbSekPaIkkatsu,
    sbSekSupJLst,
    sbSekSupJLstDPut,
    sbSekSupJLstDSim,
    sbCount
};

struct TSBCommandState
{
    bool Visible = false;
    bool Enabled = false;
    bool operator==(const TSBCommandState &) const = default;
};
using TSBCommandStates = std::array<TSBCommandState, sbCount>;

// A selected node of the sheet's tree as the menus see it.
struct TSBSelectedNode
{
    bool Record = true; // the node carries a record
    int Level = 0;      // level type: 0 root .. 4 細別, 5 material node
    bool PickedUp = false;
    int AggregationClass = 0;
};

struct TSBCommandFacts
{
    TCostMode Mode = cmSummary;
    bool QZQMode = false;
    int RenkeiKubn = 0;
    bool TreeFocused = false;
    bool GridFocused = false;
    // Single: exactly one node selected and it is the focused one.
    bool Single = false;
    std::vector<TSBSelectedNode> Selected; // in tree order
    bool CanPaste = false;                 // the main tree or the sheet's clip list can paste here
    bool MaterialsShown = false;           // 材料 (レベル６) is switched on
};

TSBCommandStates CostCommandStates(const TSBCommandFacts &facts);

} // namespace zq::costsheet
