/*
 * Turns a snapshot of the window's facts into a visible/enabled pair for each command. ItemContext
 * first reduces the selection to one, none and usable context; CalPCommandStates then combines
 * these with the editing, focus and sheet flags. Nothing is kept between calls, so equal facts
 * give equal states.
 */
#include "costcalc/unitprice/CalPCommandState.h"

namespace zq::unitprice {

namespace {

constexpr int kSheetRow = 3; // a calculation-table row
// Both ends are included. Kind 3 lies outside, so a calculation-table row gets ccCalcOpen but not
// the figure commands, unless the sketch has the focus.
constexpr int kFirstObjectRow = 4, kLastObjectRow = 6;

} // namespace

// The first focus that applies decides, in the order tree, header input, price sheet, other grid.
// With several items selected both One and None are false. Header input leaves Ctx false.
TCalPItemContext ItemContext(const TCalPCommandFacts &f)
{
    TCalPItemContext c;
    if (f.Tree) {
        c.None = f.Sel == 0;
        c.One = f.Sel == 1;
        c.Ctx = true;
    } else if (f.HeadInput) {
        c.None = true;
    } else if (f.PriceSheet) {
        if (f.Editing) {
            c.None = true;
        } else {
            // One comes from the grid row but None from the tree's count, so with one item
            // selected on another page both are false.
            c.One = f.PriceTablePage && f.GridRowIsOnlySelection;
            c.None = f.Sel == 0;
        }
        c.Ctx = true;
    } else {
        c.One = f.GridRanges == 1;
        // 0 ranges give None, 1 gives One, 2 or more give neither.
        c.None = f.GridRanges < 2 && !c.One;
        c.Ctx = true;
    }
    return c;
}

TCalPCommandStates CalPCommandStates(const TCalPCommandFacts &f)
{
    TCalPCommandStates s;
    auto set = [&](TCalPCommand command, bool visible, bool enabled) {
        // Masking with visible keeps a hidden command from being enabled, whatever its caller
        // passes.
        s[command] = {visible, visible && enabled};
    };
    const TCalPItemContext c = ItemContext(f);
    const bool focused = f.Item && c.Ctx;
    const bool edit = f.Editing;
    const bool price = f.PriceSheet;

    set(ccLoadText, edit, true);
    set(ccUndo, edit && !f.Sketch, f.CanUndo);
    set(ccRedo, edit && !f.Sketch, f.CanRedo);
    set(ccPasteFormat, edit, true);
    set(ccCopyUnder, !edit && f.Tree, c.One);
    set(ccSelectAll, edit, true);
    set(ccZryAdd, !edit, price ? c.One || (f.Tree && c.None) : f.Tree);
    set(ccZryEdit, !edit, price ? c.One : f.Tree && c.One);
    set(ccTreeSelect, !edit && f.TreeSelectOn && f.Tree, f.Item);
    set(ccMarume, !edit && f.Tree,
        price ? focused && f.Sel > 0 && !f.FirstSelectedParentIsPackage : focused);
    set(ccVolExist, !price && !edit && f.Tree && !f.TrackWork, focused);
    set(ccSansikiChk, !edit && f.Tree && !f.TrackWork, focused);
    set(ccRenFlag, false, false);

    const bool rowPlace = edit && !f.Sketch;
    set(ccRowBreaks, rowPlace, true);
    const bool objectPlace = edit && (f.Sketch || f.Objects);
    // In the sketch the row kind is not asked; elsewhere the active row must be of kind 4 to 6.
    const bool objectRow =
        f.Sketch || (f.RowKind >= kFirstObjectRow && f.RowKind <= kLastObjectRow);
    set(ccFigrAdd, objectPlace && !f.Sketch, true);
    set(ccFigrEdit, objectPlace, objectRow);
    set(ccFigrStyle, objectPlace, objectRow);
    set(ccFigrRef, objectPlace, true);
    set(ccXlsLnk, objectPlace, objectRow && f.RowExcel);
    set(ccCalcAdd, edit && f.Objects, true);
    set(ccCalcOpen, edit && f.Objects, f.RowKind == kSheetRow);
    // This does not ask for an active editor; the default RowKind of -1 is enough to hide the
    // command.
    const bool freeForm = f.RowKind == kSheetRow && f.RowFreeForm;
    set(ccRowFreeLnk, freeForm, freeForm);

    set(ccTSMRef, !price && !edit, f.Tree);
    set(ccInsL4Module, false, false);
    set(ccEdtL4Module, price && !edit && f.Tree && f.SystemClass <= 200 && !f.SekSupMode, c.One);
    set(ccInsL6Module, price && !edit, c.One && f.ProductivityApplies);
    const bool conditions = price && !edit && (f.DruvoMode == 1 || f.SekSupMode);
    set(ccSekPaJkn, conditions, !c.None && !f.FirstSelectedParentIsStandardComposite);
    set(ccSekPaKbn, conditions, c.One);
    set(ccDspSPKonkyo, price && !edit && f.DruvoMode == 1,
        c.One && f.FirstSelectedOrParentIsPackage);
    set(ccEditEntry, !price, true);
    set(ccPickUpDisp, f.SbtPanelVisible, true);
    set(ccTreeCollapse, price && f.SbtPanelVisible, true);
    set(ccDiffList, f.DiffFlag, true);
    return s;
}

} // namespace zq::unitprice
