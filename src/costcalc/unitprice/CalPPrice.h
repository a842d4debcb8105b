#pragma once
// The price calculation of a 代価表 sheet: each item's unit price and amount by the cost
// rounding rules, 諸雑費 items as a percentage of their target group, composite and package
// items from their selected children with the management-cost classes moved along, and the
// header item's total with the track-work quotation's three overhead steps.
#include "costcalc/unitprice/CalPSheet.h"
#include "foundation/ZQResource.h"

#include <array>
#include <functional>

namespace zq::unitprice {

// The construction-package module's part of a package item's total: it writes the item's
// "%blsp_data" block (price -1: from the package masters; another value fixes the price) and
// completes it. Without one the block stands as stored.
class IPackageModule
{
public:
    virtual ~IPackageModule() = default;
    virtual void CalcPackagePrice(TSbtItem &item, Extended price) = 0;
    virtual void Finish(TSbtItem &item) = 0;
};

// The cost rounding rules ("ParamPsMarume") the calculation applies.
struct TCalPRounding
{
    TPsMarume Tnk1, Kin1; // PsM_1JiTnk, PsM_1JiKin: header unit price, top-level amounts
    TPsMarume Tnk2, Kin2; // PsM_2STTnk, PsM_2STKin: composites below the header
    TPsMarume PackageTnk; // PsM_2SPTnk
    TPsMarume SyokeK, SyokeG, SyokeI;
    TPsMarume Roumu, MRZ, Syozappi;
};
TCalPRounding RoundingOf(const TZQResource &resource);

class TCalPPrice
{
public:
    TCalPPrice(TCalPSheet &sheet, const TCalPRounding &rounding);

    TCalPSheet &Sheet;
    TCalPRounding Rounding;
    bool TrackWork = false;          // the track-work quotation edition: overhead steps
    bool AggregationKind2 = false;   // the node's SYUKEITAIKUBN "02": no overhead
    std::array<Extended, 3> Rates{}; // the contract overhead rates, %
    IPackageModule *Package = nullptr;
    // Called when an item's state may show otherwise (the editor repaints its node).
    std::function<void(TSbtItem &)> NodeChanged;
    // A new user-defined item code of the work (ResetPackageItem).
    std::function<QString()> NewZairCode;

    // ---- single items
    void CalcItemAmount(TSbtItem &item);
    // Among the children of the item (of the header item: the top-level items).
    void CalcMiscItems(TSbtItem &item);
    void CalcItemTotal(TSbtItem &item);

    // ---- chains
    void CalcSubtreeTotals(TVstNode *node);
    void CalcAllTotals();
    void CalcTotalsUp(TSbtItem &item);
    void CalcSubtreeAndUp(TSbtItem &item);
    void CalcFromTopAncestor(TSbtItem &item);
    void CalcAllItemAmounts();
    void CalcItemAmountsBelow(TVstNode *node);
    // Each direct child, then the node's own item; nullptr: each top-level item.
    void CalcNodeAmounts(TVstNode *node);

    // ---- edits
    // The item's typed price to every other non-composite priced item of the same code, month,
    // name, 規格 and unit; then every amount and total again.
    void ApplyPriceToSameItems(TSbtItem &item);
    // A master-derived composite becomes user-defined (new code, no master link); false with
    // nothing done for an item without node, not composite, or already of a special code.
    bool ResetPackageItem(TSbtItem &item);
    void ClearMasterLink(TSbtItem &item, bool package);
    void ResetAncestorPackages(TSbtItem &item);
    void ResetPackageChain(TSbtItem &item);
    // After items came from the master below Node: each direct child with a registered-price
    // code is handed to Pick with the title "[n/count] <code> <name>" (the picker dialog), its
    // caption refreshed; then the same for the children's children.
    void PickRegisteredPrices(TVstNode *node,
                              const std::function<void(TSbtItem &, const QString &)> &pick);
    // The day/night kind "%st_tyuya" from the parent item (top level: from the node).
    void InheritShiftKind(TVstNode *node);
    void InheritShiftKindTree(TVstNode *node);

    // The children an item totals: its node's, or the top level for the header item.
    std::vector<TSbtItem *> ChildrenOf(const TSbtItem &item) const;

private:
    bool IsHeader(const TSbtItem &item) const { return &item == Sheet.Root; }
    void CalcPackageTotal(TSbtItem &item);
    void CalcCompositeTotal(TSbtItem &item);
    // Misc items and total of every ancestor of Node from its parent up, then the header's.
    void CalcAncestorsAndHeader(TVstNode *node);
    void CalcOverheads(TSbtItem &header, Extended c, Extended e, Extended u);
    void Changed(TSbtItem &item);
};

} // namespace zq::unitprice
