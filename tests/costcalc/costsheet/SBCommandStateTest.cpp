// The cost build-up sheet's tree and tool commands by selection, focus and cost mode.
#include "costcalc/costsheet/SBCommandState.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::costsheet;

// Facts for one selected node with the focus in the tree. The design is linked unless renkei is
// passed as 0, so a test that is not about the link can leave it out.
TSBCommandFacts Single(TCostMode mode, int level, bool picked, int renkei = 1)
{
    TSBCommandFacts f;
    f.Mode = mode;
    f.RenkeiKubn = renkei;
    f.TreeFocused = true;
    f.Single = true;
    f.Selected = {{true, level, picked, 0}};
    return f;
}

// Writes one digit per command in the order of the command values, so the first sbDruvoTool
// characters cover exactly the commands numbered below sbDruvoTool.
std::string Enabled(const TSBCommandStates &s)
{
    std::string out;
    for (const TSBCommandState &c : s)
        out += c.Enabled ? '1' : '0';
    return out;
}

} // namespace

// A node offers the switch it can still take: on while it is not picked up, off once it is. In an
// unlinked design the item stays visible but is disabled, so visibility and enabling have to be
// checked apart.
TEST(SBCommandStateTest, PickingUpOnlyInALinkedDesign)
{
    const TSBCommandStates linked = CostCommandStates(Single(cmPublicWorks, 4, false));
    EXPECT_TRUE(linked[sbTreeSelectOn].Enabled);
    EXPECT_FALSE(linked[sbTreeSelectOff].Enabled);
    EXPECT_TRUE(CostCommandStates(Single(cmPublicWorks, 4, true))[sbTreeSelectOff].Enabled);
    const TSBCommandStates unlinked = CostCommandStates(Single(cmPublicWorks, 4, false, 0));
    EXPECT_TRUE(unlinked[sbTreeSelectOn].Visible);
    EXPECT_FALSE(unlinked[sbTreeSelectOn].Enabled);
    EXPECT_FALSE(unlinked[sbTreeSelectOff].Enabled);
}

TEST(SBCommandStateTest, ItemsByLevelAndMode)
{
    struct Case
    {
        TCostMode mode;
        int level;
        TSBCommand command;
        bool visible, enabled;
    };
    // Each row changes the mode, the level or the command against its neighbours. The same command
    // at another level or mode shows where its limit lies, as with sbCPDEdit at levels 3, 4 and 5.
    const Case cases[] = {
        {cmPublicWorks, 0, sbTrDel, false, false}, // the root takes no level-1-5 item
        {cmPublicWorks, 0, sbTrEdit, false, false},
        {cmPublicWorks, 3, sbTrDel, true, true},
        {cmPublicWorks, 4, sbCPDEdit, true, true},
        {cmRoughCost, 4, sbCPDEdit, false, false},
        {cmPublicWorks, 3, sbCPDEdit, false, false},
        {cmSummary, 0, sbSekPaJkn, true, true},
        {cmPublicWorks, 0, sbSekPaJkn, false, false},
        {cmRoughCost, 4, sbSekPaJkn, false, false},
        {cmRoughCost, 4, sbCPDTenkiOne, true, true},
        {cmPublicWorks, 4, sbCPDTenki, false, false},
        {cmPublicWorks, 3, sbCGGEdit, true, true},
        {cmPublicWorks, 2, sbCGGEdit, false, false},
        {cmPublicWorks, 4, sbMarume, true, true},
        {cmPublicWorks, 5, sbCPDEdit, true, true}, // a material node opens its 代価表
        {cmPublicWorks, 5, sbTrDel, false, false},
        {cmRoughCost, 4, sbZryPickUpDisp, false, false},
        {cmSummary, 4, sbDruvoTool, false, false},
        {cmRecalc, 4, sbSekPaIkkatsu, true, true},
        {cmRoughCost, 4, sbSekPaIkkatsu, false, false},
        {cmRoughCost, 4, sbSekPaPrn, true, true},
    };
    for (const Case &c : cases) {
        // The node is picked up in every case, so the pick-up sign cannot explain a difference
        // between two rows.
        const TSBCommandState s = CostCommandStates(Single(c.mode, c.level, true))[c.command];
        EXPECT_EQ(s, (TSBCommandState{c.visible, c.enabled}))
            << int(c.mode) << " level " << c.level << " command " << int(c.command);
    }
}

TEST(SBCommandStateTest, NoFocusOrNoSelectionHidesTheTreeItems)
{
    TSBCommandFacts f = Single(cmPublicWorks, 4, true);
    f.TreeFocused = false;
    const TSBCommandStates hidden = CostCommandStates(f);
    // Compares the whole run of tree commands at once, so a command newly placed before
    // sbDruvoTool is covered without a change here.
    EXPECT_EQ(Enabled(hidden).substr(0, sbDruvoTool), std::string(sbDruvoTool, '0'));
    EXPECT_TRUE(hidden[sbEditFind].Visible);
    EXPECT_TRUE(hidden[sbDruvoTool].Visible); // the tool menu follows the mode only
    f.TreeFocused = true;
    f.Selected.clear();
    EXPECT_EQ(Enabled(CostCommandStates(f)).substr(0, sbDruvoTool), std::string(sbDruvoTool, '0'));
}

TEST(SBCommandStateTest, MultipleSelection)
{
    TSBCommandFacts f = Single(cmPublicWorks, 4, true);
    f.Single = false;
    // One node is picked up and the other is not, so each of the two switches still has a node to
    // act on.
    f.Selected = {{true, 4, true, 0}, {true, 4, false, 0}};
    TSBCommandStates s = CostCommandStates(f);
    EXPECT_TRUE(s[sbTreeSelectOn].Enabled);
    EXPECT_TRUE(s[sbTreeSelectOff].Enabled);
    EXPECT_TRUE(s[sbTrCopy].Enabled);
    EXPECT_TRUE(s[sbMarume].Enabled);
    // Both nodes are picked up now, which leaves nothing to switch on. Deleting accepts mixed
    // levels 3 and 4, but copying and rounding need one common level.
    f.Selected = {{true, 3, true, 0}, {true, 4, true, 0}};
    s = CostCommandStates(f);
    EXPECT_FALSE(s[sbTreeSelectOn].Enabled);
    EXPECT_TRUE(s[sbTrDel].Enabled);
    EXPECT_FALSE(s[sbTrCopy].Enabled); // levels differ
    EXPECT_FALSE(s[sbMarume].Enabled);
    // The root in the selection blocks deleting for the level 4 node as well.
    f.Selected = {{true, 0, true, 0}, {true, 4, true, 0}};
    EXPECT_FALSE(CostCommandStates(f)[sbTrDel].Enabled);
    // Material nodes can be jumped to but not deleted here, matching the single level 5 node in
    // the table above.
    f.Selected = {{true, 5, true, 0}, {true, 5, true, 0}};
    s = CostCommandStates(f);
    EXPECT_TRUE(s[sbEditJump].Enabled);
    EXPECT_FALSE(s[sbTrDel].Enabled);
}
