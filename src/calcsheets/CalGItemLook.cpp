/*
 * Chooses caption colour and image numbers for a tree item from a set of plain facts, without
 * touching the tree or the database. Selection is tested first for the colour, then the link, then
 * the signs of the item itself.
 */
#include "calcsheets/CalGItemLook.h"

namespace zq::calcsheets {

TCalGItemFont CalGItemFont(const TCalGItemFacts &f)
{
    if (!f.Selected)
        return f.TreeFocused && f.NodeSelectedInView ? TCalGItemFont::Silver
                                                     : TCalGItemFont::GreyText;
    if (!f.Linked)
        return f.Special ? TCalGItemFont::Special : TCalGItemFont::Default;
    if (f.NodeSelectedInView || f.StandardKept)
        return TCalGItemFont::Default;
    return f.Special ? TCalGItemFont::Special : TCalGItemFont::StandardCopy;
}

TCalGItemImages CalGItemImages(const TCalGItemFacts &f)
{
    TCalGItemImages images;
    images.Image = f.QuantityInput ? 15 : 18;
    if (!f.Selected)
        images.Image += 1;
    else if (f.Updated)
        images.Image += 2;
    images.State = f.Selected && f.HasErrors ? 1 + 4 : 1;
    // 38 means no overlay. A picked-up item with an updated price sheet gets 40, and 43 with a
    // class 9 sheet as well; not picked up, that becomes 48.
    int overlay = !f.HasPriceSheet ? 38 : f.PriceUpdated ? 40 : 39;
    if (f.HasClass9Sheet)
        overlay += 3;
    if (overlay >= 39) {
        if (!f.PickedUp)
            overlay += 5;
        images.Overlay = overlay;
    }
    return images;
}

} // namespace zq::calcsheets
