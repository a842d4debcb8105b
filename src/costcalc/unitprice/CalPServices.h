#pragma once
// The operations other editors call on a unit-price sheet they open without showing it: add a
// material item, and the node creation and removal every add path uses. Questions and warnings
// go through the message service; the sheet is stored through the Save callback.
#include "costcalc/unitprice/CalPPrice.h"

#include <functional>

namespace zq {
class TTblZAM;
}

namespace zq::unitprice {

class TCalPServices
{
public:
    TCalPServices(TCalPSheet &sheet, TCalPPrice &price);

    TCalPSheet &Sheet;
    TCalPPrice &Price;
    // Stores the sheet (the editor's SaveData).
    std::function<void()> Save;
    // The materials master, for the rounding of an added material; none keeps the defaults.
    TTblZAM *Materials = nullptr;
    // The settings "%basicmarumelv6saiblink" and "%basicmarumelv6linkmode".
    bool LinkLv6Rounding = false;
    qint16 LinkLv6Mode = 0;
    // Set when a service changed which items are selected.
    bool SelectionChanged = false;

    // A new item's node: as the last child of Node when AsChild; as the last top-level node
    // without Node; with After behind Node, else before it. The item has the sheet kind's
    // rounding and the default conversion rule.
    TVstNode *InsertItem(TVstNode *node, bool asChild, bool after);
    // Clears the tree's selection and selects the node of ListNo (focused) when there is one.
    TVstNode *SelectByListNo(qint32 listNo);
    // Adds an item carrying a copy of Zry beside or below the node of ListNo (a composite of a
    // 代価表 asks which), or at the top level, and stores the sheet; false when the user
    // cancelled or an updated parent refused it (nothing changed then).
    bool AddMaterialItem(qint32 listNo, const TZryObj &zry);
};

} // namespace zq::unitprice
