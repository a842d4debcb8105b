#pragma once
// How a 細別 item of the general calculation sheet shows in its item tree: the colour of its
// caption, its image, state image and overlay, from what the item and its node carry.

namespace zq::calcsheets {

struct TCalGItemFacts
{
    bool Selected = true; // the item's selection sign is not 0
    bool Linked = false;  // the design is linked to an estimating system
    bool NodeSelectedInView = false;
    bool TreeFocused = false;    // the item tree has the focus
    bool Updated = false;        // TREEDAT FLAG bit 1
    bool StandardKept = false;   // TREEDAT FLAG bit 14
    bool Special = false;        // TREEDAT FLAG bit 19
    bool PriceUpdated = false;   // TREEDAT FLAG bit 23
    bool QuantityInput = false;  // the item carries its own quantity
    bool HasErrors = false;      // its formulas have calculation errors
    bool HasPriceSheet = false;  // its node has a 代価表
    bool HasClass9Sheet = false; // its node has a sheet of group 0x090000
    bool PickedUp = true;        // its node's picked-up sign
};

enum class TCalGItemFont { Default, Special, StandardCopy, Silver, GreyText };
TCalGItemFont CalGItemFont(const TCalGItemFacts &facts);

struct TCalGItemImages
{
    int Image = -1; // normal and selected image
    int State = -1;
    int Overlay = -1; // -1: none drawn
    bool operator==(const TCalGItemImages &) const = default;
};
TCalGItemImages CalGItemImages(const TCalGItemFacts &facts);

} // namespace zq::calcsheets
