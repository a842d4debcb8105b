// The look of a general calculation sheet's item in its item tree, as a table.
#include "calcsheets/CalGItemLook.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::calcsheets;

// Checks the caption font and the images chosen for an item against two tables of cases. Each row
// takes default facts, changes a few through a small function and names the expected result, so a
// row shows only what differs from the plain item. The rows count on an item being selected and
// picked up by default. The functions are plain pointers, so the lambdas cannot capture anything.
TCalGItemFacts Facts(void (*change)(TCalGItemFacts &))
{
    TCalGItemFacts f;
    change(f);
    return f;
}

// The combined rows fix the precedence: Special wins over the linked copy's font, and a linked
// item whose node is selected in view falls back to Default even when special.
TEST(CalGItemLook, CaptionColours)
{
    const struct
    {
        const char *Name;
        TCalGItemFacts Facts;
        TCalGItemFont Font;
    } rows[] = {
        {"plain", Facts([](TCalGItemFacts &) {}), TCalGItemFont::Default},
        {"special", Facts([](TCalGItemFacts &f) { f.Special = true; }), TCalGItemFont::Special},
        {"linked copy", Facts([](TCalGItemFacts &f) { f.Linked = true; }),
         TCalGItemFont::StandardCopy},
        {"linked special", Facts([](TCalGItemFacts &f) { f.Linked = f.Special = true; }),
         TCalGItemFont::Special},
        {"linked standard", Facts([](TCalGItemFacts &f) { f.Linked = f.StandardKept = true; }),
         TCalGItemFont::Default},
        {"linked, selected in view",
         Facts([](TCalGItemFacts &f) { f.Linked = f.NodeSelectedInView = f.Special = true; }),
         TCalGItemFont::Default},
        {"not selected", Facts([](TCalGItemFacts &f) { f.Selected = false; }),
         TCalGItemFont::GreyText},
        {"not selected, highlighted in the focused tree", Facts([](TCalGItemFacts &f) {
             // Selected = false alone expects GreyText; the focus and the highlight together turn
             // it into Silver.
             f.Selected = false;
             f.TreeFocused = f.NodeSelectedInView = true;
         }),
         TCalGItemFont::Silver},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the name tells
    // which row failed.
    for (const auto &r : rows)
        EXPECT_EQ(CalGItemFont(r.Facts), r.Font) << r.Name;
}

// The three numbers follow different facts: the first the item's state, the second its errors, the
// third its sheets. Being not selected also hides errors: 5 goes back to 1 in "errors, not
// selected", where the nested assignment clears Selected and sets HasErrors to true.
TEST(CalGItemLook, ImagesStatesAndOverlays)
{
    const struct
    {
        const char *Name;
        TCalGItemFacts Facts;
        TCalGItemImages Images;
    } rows[] = {
        {"plain", Facts([](TCalGItemFacts &) {}), {18, 1, -1}},
        {"quantity input", Facts([](TCalGItemFacts &f) { f.QuantityInput = true; }), {15, 1, -1}},
        {"updated", Facts([](TCalGItemFacts &f) { f.Updated = true; }), {20, 1, -1}},
        {"not selected", Facts([](TCalGItemFacts &f) { f.Selected = false; }), {19, 1, -1}},
        {"not selected, updated",
         Facts([](TCalGItemFacts &f) {
             // Updated alone gives 20 and not selected alone 19; with both, 19 shows that not
             // selected wins.
             f.Updated = true;
             f.Selected = false;
         }),
         {19, 1, -1}},
        {"errors", Facts([](TCalGItemFacts &f) { f.HasErrors = true; }), {18, 5, -1}},
        {"errors, not selected",
         Facts([](TCalGItemFacts &f) { f.HasErrors = !(f.Selected = false); }),
         {19, 1, -1}},
        {"price sheet", Facts([](TCalGItemFacts &f) { f.HasPriceSheet = true; }), {18, 1, 39}},
        {"price composed",
         Facts([](TCalGItemFacts &f) { f.HasPriceSheet = f.PriceUpdated = true; }),
         {18, 1, 40}},
        {"drawing sheet only",
         Facts([](TCalGItemFacts &f) { f.HasClass9Sheet = true; }),
         {18, 1, 41}},
        {"price and drawing",
         Facts([](TCalGItemFacts &f) { f.HasPriceSheet = f.HasClass9Sheet = true; }),
         {18, 1, 42}},
        {"price, not picked up",
         Facts([](TCalGItemFacts &f) {
             // The same price sheet gives 39 when picked up. The next row shows that PickedUp
             // matters only with something to overlay: without a sheet the third number stays -1.
             f.HasPriceSheet = true;
             f.PickedUp = false;
         }),
         {18, 1, 44}},
        {"nothing drawn, not picked up",
         Facts([](TCalGItemFacts &f) { f.PickedUp = false; }),
         {18, 1, -1}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(CalGItemImages(r.Facts), r.Images) << r.Name;
}

} // namespace
