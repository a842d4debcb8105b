/*
 * Turns a snapshot of the tree's selection, the focus and the work's link into the state of each
 * tree command. DekidakaMenuStates starts with everything off and returns early without a
 * selection or focus. Otherwise it applies one rule set for a single node or another for several.
 * Both fill the same state table, so a command that the chosen set does not mention keeps its
 * starting state, and nothing is kept between calls.
 */
#include "progress/DekidakaMenus.h"

#include <algorithm>

namespace zq::progress {

using namespace costsheet;

namespace {

void Set(TSBCommandStates &s, TSBCommand c, bool visible, bool enabled)
{
    s[size_t(c)] = {visible, enabled};
}

void SingleStates(const TDekidakaMenuFacts &f, const TSBSelectedNode &n, TDekidakaMenuStates &m)
{
    TSBCommandStates &s = m.States;
    const bool linked = f.RenkeiKubn == 1;
    s[sbEditJump].Enabled = s[sbEditFind].Enabled = true;
    Set(s, sbTreeSelectOn, true, n.Level >= 0 && linked && !n.PickedUp);
    Set(s, sbTreeSelectOff, true, n.Level >= 0 && linked && n.PickedUp);
    Set(s, sbTrInsert, true, true);
    // The two cases differ only below level 0: at level -1 a linked work gives false and an
    // unlinked one true, while level 4 gives true and level 5 false in both.
    const bool master = linked ? n.Level >= 0 && n.Level <= 4 : n.Level < 5;
    Set(s, sbTrMstRef, true, master);
    Set(s, sbTrSpecial, true, master);
    Set(s, sbZryIns, true, n.Level > 3);
    Set(s, sbZrySucIns, true, n.Level > 3);
    const bool upper = n.Level >= 1 && n.Level <= 5;
    for (TSBCommand c : {sbTrEdit, sbTrCut, sbTrCopy, sbTrCopyUnder, sbTrDel})
        Set(s, c, upper, upper);
    Set(s, sbTrPaste, true, f.CanPaste);
    const bool uchi = n.Level == kMaterialLevel;
    Set(s, sbSansikiChk, uchi, uchi);
    if (uchi) {
        m.InputOn = f.InputRequired;
        m.InputOff = !f.InputRequired;
    }
    Set(s, sbRenFlag, uchi && linked, uchi && linked && f.InputRequired);
    if (uchi && linked && f.InputRequired) {
        m.LinkOn = f.Linked;
        m.LinkOff = !f.Linked;
    }
    const bool marume = n.Level == 4 || n.Level == 5;
    Set(s, sbMarume, marume, marume);
    Set(s, sbReCalc, n.Level <= 4, n.Level <= 4);
    Set(s, sbSepZryDisp, true, true);
    Set(s, sbZryPickUpDisp, true, true);
    // The limit is level 4 with materials shown and level 3 without. Visibility depends on the
    // tree's focus alone, so these can be visible but disabled.
    const bool display = n.Level < (f.MaterialsShown ? 5 : 4);
    for (TSBCommand c : {sbPickUpDispOff, sbPickUpDispOn, sbTreeCollapse})
        Set(s, c, f.TreeFocused, display);
}

void MultipleStates(const TDekidakaMenuFacts &f, TSBCommandStates &s)
{
    const std::vector<TSBSelectedNode> &sel = f.Selected;
    s[sbEditJump].Enabled = s[sbEditFind].Enabled = true;
    bool on = false, off = false;
    // One node of each sort is enough to decide both commands, so a mixed selection enables both
    // and ends the scan early.
    if (f.RenkeiKubn == 1)
        for (const TSBSelectedNode &n : sel) {
            if (on && off)
                break;
            if (n.Record && n.Level >= 0)
                (n.PickedUp ? off : on) = true;
        }
    Set(s, sbTreeSelectOn, true, on);
    Set(s, sbTreeSelectOff, true, off);
    const auto all = [&sel](auto pred) { return std::all_of(sel.begin(), sel.end(), pred); };
    // Needs a non-empty selection, which the caller has checked.
    const int level = sel.front().Level;
    const bool sameLevel = all([&](const TSBSelectedNode &n) { return n.Level == level; });
    const bool upper = all([](const TSBSelectedNode &n) { return n.Level >= 1 && n.Level <= 5; });
    Set(s, sbTrDel, upper, upper);
    Set(s, sbTrCopy, true, sameLevel && level >= 1 && level <= 5);
    const bool marume = sameLevel && (level == 4 || level == 5);
    Set(s, sbMarume, marume, marume);
}

} // namespace

TDekidakaMenuStates DekidakaMenuStates(const TDekidakaMenuFacts &f)
{
    TDekidakaMenuStates m; // every tree command hidden and disabled
    m.States[sbEditJump].Visible = m.States[sbEditFind].Visible = true;
    const bool focused = f.TreeFocused || f.GridFocused;
    if (f.Selected.empty() || !focused)
        return m;
    if (f.Single) {
        // A single node without a record keeps the starting states.
        if (f.Selected.front().Record)
            SingleStates(f, f.Selected.front(), m);
    } else {
        MultipleStates(f, m.States);
    }
    return m;
}

} // namespace zq::progress
