#pragma once
// How a unit-price item shows in the 細別 tree of the unit-price sheet: the kind predicates of
// items (composite, package composite, under a composite or a package), its image and state
// image, the price-missing mark and its climb to the parents, and the resolution of the unit
// quantity typed in the quantity header (a number or a variable name).
#include "calcsheets/SbtItem.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <functional>

namespace zq {
class TRPItems;
class TRPZQ;
class TVstNode;
} // namespace zq

namespace zq::unitprice {

using calcsheets::TSbtItem;

// What the sheet as a whole says about how its items look.
struct TCalPSheetFacts
{
    bool PriceSheet = false;    // a 代価表 (kind base 0x4A1000), else a 単位数量計算書
    bool Revised = false;       // the design's revision count is above 0
    int DruvoMode = 0;          // the cost calculation mode
    bool EstimateClass = false; // the project has an estimating class "%seki_kubn"
};

// The unit-quantity resolve code of an item whose quantity is neither a number nor a variable.
constexpr qint32 kUnitQuantityUnset = -16;
// The productivity state of an item one of whose selected children has errors.
constexpr qint32 kChildHasErrors = -1199;
// The productivity state paste leaves behind.
constexpr qint32 kPastedUnchecked = -1103;

// The kinds of row of TMaterialData.ZairDist.
constexpr qint32 kZairDistComposite = 2;
constexpr qint32 kZairDistPlain = 9;

TSbtItem *ItemOf(const TVstNode *node);
// The item of the node's parent; nullptr at the top level.
TSbtItem *ParentItemOf(const TSbtItem &item);

// True for nullptr and for an item whose kind of row is composite.
bool IsCompositeItem(const TSbtItem *item);
// A composite whose code is a construction-package code.
bool IsPackageComposite(const TSbtItem *item);
// 代価表 only: the parent is composite and its code not a special item's.
bool IsUnderComposite(const TCalPSheetFacts &facts, const TSbtItem &item);
// 代価表 only: the parent is a package composite.
bool IsUnderPackage(const TCalPSheetFacts &facts, const TSbtItem &item);
// An item fixed by an earlier revision.
bool IsUpdatedItem(const TCalPSheetFacts &facts, const TSbtItem &item);
// A calculation code, the unit-quantity code or (without an estimating class) the
// productivity state is set.
bool ItemHasError(const TCalPSheetFacts &facts, const TSbtItem &item);

// The state image of a management-cost class ("%st_kanrihi"): 9 for none or an unknown code.
int KanrihiStateImage(const QString &code);

struct TCalPNodeLook
{
    int Image = 0; // normal and selected image
    int State = 0;
    bool operator==(const TCalPNodeLook &) const = default;
};

// The look of the item's node and, on a 代価表, its price-missing mark (in Err.Flag) from its
// children's marks, which must be up to date. Resets a stored productivity state -1199 and sets
// it again when a selected child has errors.
TCalPNodeLook UpdateItemLook(const TCalPSheetFacts &facts, TSbtItem &item);

// What the node showed before a recalculation; a difference climbs to the parent.
struct TCalPNodeSnapshot
{
    int Image = 0, Selected = 0, State = 0;
    qint32 Productivity = 0;
    quint8 PriceMissing = 0;
    bool operator==(const TCalPNodeSnapshot &) const = default;
};
TCalPNodeSnapshot SnapshotNode(const TSbtItem &item);

// The look applied to the node: with ForceRepaint the pictures are cleared first.
void ApplyNodeLook(TVstNode &node, const TCalPNodeLook &look, bool forceRepaint);
// The node calculation of an item of a sheet without a window: its look and, on a 代価表, its
// price-missing mark, climbing to a selected parent while what the node shows changed.
void CalcItemNode(const TCalPSheetFacts &facts, TSbtItem &item);

// The unit quantity of the item resolved against the variables: a number (commas ignored), a
// variable of the copied tokens, then of the engine. Format gives the sheet's quantity text.
struct TUnitQuantitySources
{
    const TRPItems *Tokens = nullptr;
    TRPZQ *Engine = nullptr;
    bool CaseSensitive = false;
    std::function<QString(Extended)> Format;
};
void ResolveUnitQuantity(const TUnitQuantitySources &sources, TSbtItem &item);

// A node's children in tree order, and each descendant depth first.
void ForEachChild(const TVstNode *node, const std::function<void(TSbtItem &)> &visit);
void ForEachDescendant(const TVstNode *node, const std::function<void(TSbtItem &)> &visit);

} // namespace zq::unitprice
