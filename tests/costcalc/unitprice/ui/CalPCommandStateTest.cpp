// The command state of the unit-price sheet: what the focus, the selection, the sheet kind,
// the cost mode and the installation allow.
#include "costcalc/unitprice/CalPCommandState.h"

#include <gtest/gtest.h>

using namespace zq::unitprice;

namespace {

// Item is derived from the count only here. A test that changes Sel afterwards leaves Item as it
// was.
TCalPCommandFacts TreeFocus(bool price, int selected)
{
    TCalPCommandFacts f;
    f.PriceSheet = price;
    f.Tree = true;
    f.Sel = selected;
    f.Item = selected > 0;
    return f;
}

} // namespace

// The source of "one item" changes with the focus: the tree's selected count, the only selected
// grid row on the price table page, or the number of grid ranges on a unit sheet.
TEST(CalPCommandState, ItemContextFollowsTheFocus)
{
    TCalPCommandFacts f = TreeFocus(true, 1);
    EXPECT_TRUE(ItemContext(f).One);
    f.Tree = false;
    f.PriceTablePage = true;
    f.GridRowIsOnlySelection = true;
    EXPECT_TRUE(ItemContext(f).One);
    // Editing a cell takes the item away although the grid row is still selected, and the context
    // then counts as None. Input in the header goes further and ends the context itself.
    f.Editing = true;
    EXPECT_FALSE(ItemContext(f).One);
    EXPECT_TRUE(ItemContext(f).None);
    f.HeadInput = true;
    EXPECT_FALSE(ItemContext(f).Ctx);
    TCalPCommandFacts unit;
    unit.GridRanges = 1;
    EXPECT_TRUE(ItemContext(unit).One);
    // Two ranges are neither One nor None, so code must not take a false One to mean that nothing
    // is selected.
    unit.GridRanges = 2;
    EXPECT_FALSE(ItemContext(unit).One);
    EXPECT_FALSE(ItemContext(unit).None);
}

// Both kinds get the same focus and selection, so the visible commands differ by sheet kind. The
// price sheet also needs a package and DruvoMode 1 set here for its condition commands.
TEST(CalPCommandState, SheetKindsOfferTheirOwnCommands)
{
    const TCalPCommandStates unit = CalPCommandStates(TreeFocus(false, 1));
    EXPECT_TRUE(unit[ccVolExist].Visible);
    EXPECT_TRUE(unit[ccTSMRef].Enabled);
    EXPECT_FALSE(unit[ccDspSPKonkyo].Visible);
    EXPECT_FALSE(unit[ccSekPaJkn].Visible);
    EXPECT_FALSE(unit[ccTreeCollapse].Visible);

    TCalPCommandFacts price = TreeFocus(true, 1);
    price.DruvoMode = 1;
    price.FirstSelectedOrParentIsPackage = true;
    const TCalPCommandStates p = CalPCommandStates(price);
    EXPECT_FALSE(p[ccVolExist].Visible);
    EXPECT_FALSE(p[ccTSMRef].Visible);
    EXPECT_TRUE(p[ccDspSPKonkyo].Enabled);
    EXPECT_TRUE(p[ccSekPaJkn].Enabled);
    EXPECT_TRUE(p[ccSekPaKbn].Enabled);
    EXPECT_TRUE(p[ccTreeCollapse].Visible);
    EXPECT_FALSE(p[ccEditEntry].Visible);
    // Never in this editor.
    EXPECT_FALSE(p[ccRenFlag].Visible);
    EXPECT_FALSE(p[ccInsL4Module].Visible);
}

// One set of facts is changed step by step, so each check builds on the values set above it. With
// the support switch off the L4 module command takes the place of the condition command, and
// system class 201 hides it as well.
TEST(CalPCommandState, ConditionCommandsFollowTheSupportSwitchAndTheSelection)
{
    TCalPCommandFacts f = TreeFocus(true, 2);
    f.SekSupMode = false;
    EXPECT_FALSE(CalPCommandStates(f)[ccSekPaJkn].Visible);
    EXPECT_TRUE(CalPCommandStates(f)[ccEdtL4Module].Visible);
    EXPECT_FALSE(CalPCommandStates(f)[ccEdtL4Module].Enabled); // two selected
    f.SystemClass = 201;
    EXPECT_FALSE(CalPCommandStates(f)[ccEdtL4Module].Visible);
    f.SekSupMode = true;
    // The condition command accepts two selected items, while the class command beside it does
    // not.
    EXPECT_TRUE(CalPCommandStates(f)[ccSekPaJkn].Enabled);
    EXPECT_FALSE(CalPCommandStates(f)[ccSekPaKbn].Enabled);
    f.FirstSelectedParentIsStandardComposite = true;
    EXPECT_FALSE(CalPCommandStates(f)[ccSekPaJkn].Enabled);
    // Only Sel is reset and Item stays true, so the disabled edit command shows that the count
    // decides. Adding still works, because in the tree it may start from nothing.
    f.Sel = 0;
    f.FirstSelectedParentIsStandardComposite = false;
    EXPECT_FALSE(CalPCommandStates(f)[ccSekPaJkn].Enabled);
    // Adding needs one item or, in the tree, none.
    EXPECT_TRUE(CalPCommandStates(f)[ccZryAdd].Enabled);
    EXPECT_FALSE(CalPCommandStates(f)[ccZryEdit].Enabled);
}

// Undo is hidden while the tree has the focus. In the editor it is visible, and enabled only when
// there is something to undo; redo has no such fact set and stays disabled.
TEST(CalPCommandState, RowCommandsNeedAFormulaEditor)
{
    TCalPCommandFacts f = TreeFocus(true, 1);
    EXPECT_FALSE(CalPCommandStates(f)[ccUndo].Visible);
    f.Tree = false;
    f.Editing = true;
    f.Objects = true;
    f.CanUndo = true;
    f.RowKind = 3;
    const TCalPCommandStates s = CalPCommandStates(f);
    EXPECT_TRUE(s[ccUndo].Enabled);
    EXPECT_FALSE(s[ccRedo].Enabled);
    EXPECT_TRUE(s[ccCalcOpen].Enabled);
    EXPECT_FALSE(s[ccFigrEdit].Enabled);
    EXPECT_FALSE(s[ccZryAdd].Visible);
    // A sketch is edited as a figure and not as formula rows, so undo goes and figure editing
    // opens, but no further figure can be added.
    f.Sketch = true;
    EXPECT_FALSE(CalPCommandStates(f)[ccUndo].Visible);
    EXPECT_TRUE(CalPCommandStates(f)[ccFigrEdit].Enabled);
    EXPECT_FALSE(CalPCommandStates(f)[ccFigrAdd].Visible);
}
