/*
 * Works out the visible and enabled flags of the commands as a pure function of the facts passed
 * in. CostCommandStates starts with everything off, lets one of two helpers fill in the selection
 * commands, and then sets the tool commands from the cost mode. A command no branch touches stays
 * hidden, so a new one needs a Set call to appear.
 */
#include "costcalc/costsheet/SBCommandState.h"

#include <algorithm>

namespace zq::costsheet {

namespace {

void Set(TSBCommandStates &s, TSBCommand c, bool visible, bool enabled)
{
    s[size_t(c)] = {visible, enabled};
}

// Single selection of a tree item (level type 0-4).
void Enable(TSBCommandStates &s, TSBCommand c)
{
    // Leaves Visible alone, so it shows nothing by itself; jump and find are made visible
    // beforehand by CostCommandStates.
    s[size_t(c)].Enabled = true;
}

void TreeItemStates(const TSBCommandFacts &f, const TSBSelectedNode &n, TSBCommandStates &s)
{
    const bool linked = f.RenkeiKubn == 1;
    const bool rough = f.Mode == cmRoughCost;
    const bool upper = n.Level >= 1 && n.Level <= 5;
    const bool summing2 = n.AggregationClass == 2;
    Enable(s, sbEditJump);
    Enable(s, sbEditFind);
    // The two selection commands exclude each other here: PickedUp decides which is enabled, and
    // without a link both stay visible but disabled.
    Set(s, sbTreeSelectOn, true, linked && !n.PickedUp);
    Set(s, sbTreeSelectOff, true, linked && n.PickedUp);
    Set(s, sbTrInsert, true, true);
    // For aggregation class 2, level 3 keeps the command outside QZQMode, where only level 2 is
    // barred, and loses it in QZQMode, where every level above 1 is.
    Set(s, sbTrMstRef, true, !(summing2 && (f.QZQMode ? n.Level > 1 : n.Level == 2)));
    Set(s, sbTrSpecial, true, n.Level >= 1 && !(summing2 && (n.Level == 1 || n.Level == 2)));
    for (TSBCommand c : {sbTrEdit, sbTrCut, sbTrCopy, sbTrCopyUnder, sbTrDel})
        Set(s, c, upper, upper);
    Set(s, sbTrPaste, true, f.CanPaste);
    const bool priceSheet = n.Level == 4 && !rough;
    Set(s, sbCPDEdit, priceSheet, priceSheet);
    // In summary mode the command is always shown and level 0 counts too; in the other modes it is
    // hidden wherever it is disabled.
    if (f.Mode == cmSummary)
        Set(s, sbSekPaJkn, true, n.Level >= 0 && n.Level <= 4);
    else
        Set(s, sbSekPaJkn, !rough && n.Level >= 1 && n.Level <= 4,
            !rough && n.Level >= 1 && n.Level <= 4);
    Set(s, sbCPDTenki, rough, rough);
    Set(s, sbCPDTenkiAll, rough, rough);
    // These two share the picked-up condition and split the levels: the first serves level 4, the
    // second the levels above it in the tree.
    Set(s, sbCPDTenkiOne, rough, n.Level == 4 && n.PickedUp);
    Set(s, sbCPDTenkiKai, rough, n.Level < 4 && n.PickedUp);
    const bool calcSheets = n.Level == 3 || n.Level == 4;
    Set(s, sbCGGEdit, calcSheets, calcSheets);
    const bool marume = n.Level == 4 || n.Level == 5;
    Set(s, sbMarume, marume, marume);
    Set(s, sbReCalc, n.Level <= 4, n.Level <= 4);
    Set(s, sbSepZryDisp, true, true);
    Set(s, sbZryPickUpDisp, !rough, !rough);
    // Level 4 has something to unfold only while materials are shown, so the limit moves from 4 to
    // 5 with them.
    const bool display = f.TreeFocused && n.Level < (f.MaterialsShown ? 5 : 4);
    for (TSBCommand c : {sbPickUpDispOff, sbPickUpDispOn, sbTreeCollapse})
        Set(s, c, f.TreeFocused, display);
}

void MultipleStates(const TSBCommandFacts &f, TSBCommandStates &s)
{
    const std::vector<TSBSelectedNode> &sel = f.Selected;
    Enable(s, sbEditJump);
    Enable(s, sbEditFind);
    // front() needs a non-empty selection, which the caller has checked. A material node in first
    // place leaves only jump and find.
    if (sel.front().Level == kMaterialLevel)
        return;
    // A mixed selection enables both commands: a node not picked up sets on, a picked-up one sets
    // off. Once both are set, further nodes cannot change the result.
    bool on = false, off = false;
    if (f.RenkeiKubn == 1)
        for (const TSBSelectedNode &n : sel) {
            if (on && off)
                break;
            if (n.Level >= 0)
                (n.PickedUp ? off : on) = true;
        }
    Set(s, sbTreeSelectOn, true, on);
    Set(s, sbTreeSelectOff, true, off);
    const auto all = [&sel](auto pred) { return std::all_of(sel.begin(), sel.end(), pred); };
    // Deleting may span levels, while copying needs nodes of one level: levels 2 and 3 together
    // can be deleted but not copied.
    const bool sameLevel =
        all([&](const TSBSelectedNode &n) { return n.Level == sel.front().Level; });
    const bool upper = all([](const TSBSelectedNode &n) { return n.Level >= 1 && n.Level <= 5; });
    Set(s, sbTrDel, true, upper);
    Set(s, sbTrCopy, true, upper && sameLevel);
    Set(s, sbMarume, true,
        sameLevel && all([](const TSBSelectedNode &n) { return n.Level == 4 || n.Level == 5; }));
}

} // namespace

TSBCommandStates CostCommandStates(const TSBCommandFacts &f)
{
    TSBCommandStates s{}; // every item hidden and disabled; jump and find stay in their menu
    s[sbEditJump].Visible = s[sbEditFind].Visible = true;
    const bool focused = f.TreeFocused || f.GridFocused;
    if (focused && !f.Selected.empty()) {
        const TSBSelectedNode &first = f.Selected.front();
        // One selected node that is not the focused one also counts as not Single and takes this
        // path.
        if (!f.Single) {
            MultipleStates(f, s);
        } else if (first.Record && first.Level == kMaterialLevel) {
            Enable(s, sbEditJump);
            Enable(s, sbEditFind);
            Set(s, sbCPDEdit, f.Mode != cmRoughCost, f.Mode != cmRoughCost);
        } else if (first.Record && first.Level >= 0) {
            TreeItemStates(f, first, s);
        }
    }
    // Set outside the focus test, so the tools stay available when nothing is selected.
    const bool tools = f.Mode != cmSummary;
    const bool estimating = tools && f.Mode != cmRoughCost;
    for (TSBCommand c : {sbDruvoTool, sbSekPaSkh, sbSekPaPrn})
        Set(s, c, tools, tools);
    for (TSBCommand c : {sbSekPaIkkatsu, sbSekSupJLst, sbSekSupJLstDPut, sbSekSupJLstDSim})
        Set(s, c, estimating, estimating);
    return s;
}

} // namespace zq::costsheet
