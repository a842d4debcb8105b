#pragma once
// The item commands of a unit-price sheet apart from their dialogs: where an added item goes and
// what it takes from its parent and the masters, the price list that priced items share, the
// selection toggle and the switches set on the top-level items and cascaded down.
#include "costcalc/unitprice/CalPPrice.h"
#include "formula/rules/TankaList.h"

#include <functional>
#include <optional>
#include <vector>

namespace zq {
class TDbTblTool;
class TTblZAM;
} // namespace zq

namespace zq::unitprice {

// Where an add command puts its new item: below Target (AsChild) or before it; no Target: last
// at the top level.
struct TCalPAddPlace
{
    TVstNode *Target = nullptr;
    bool AsChild = false;
};

// The rounding of Item's material from Materials (none keeps it) and the link setting of the
// level-6 rounding ("BasicMarumeLv6SaibLink", "BasicMarumeLv6LinkMode").
void TakeMaterialRounding(const TCalPSheet &sheet, TTblZAM *materials, bool linkLv6,
                          qint16 linkMode, TSbtItem &item);

// One entry per priced, selected, non-composite item of the sheet (code and month), in tree order:
// the prices items share when they are priced.
void FillPriceList(const TCalPSheet &sheet, TFYTankaList &list);

class TCalPItemCommands
{
public:
    TCalPItemCommands(TCalPSheet &sheet, TCalPPrice &price);

    TCalPSheet &Sheet;
    TCalPPrice &Price;
    // Master prices and the work's registered prices; without it prices stay as they are.
    TDbTblTool *Tool = nullptr;
    // The materials master, for the rounding of an item taken from it.
    TTblZAM *Materials = nullptr;
    bool LinkLv6Rounding = false; // "BasicMarumeLv6SaibLink"
    qint16 LinkLv6Mode = 0;       // "BasicMarumeLv6LinkMode"
    bool TrackWork = false;
    bool AggregationKind2 = false;
    bool WaterworksVariant = false;
    bool TreeSelect = true; // the sheet uses item selection
    // The node's item changed: the editor recalculates it (repainting it when asked).
    std::function<void(TVstNode *, bool repaint)> NodeChanged;
    // The calculation classes of a new 諸雑費 item, set without dialog.
    std::function<void(TVstNode *)> SetCalcClasses;

    // Adds Node's top-level ancestor to Tops when it is not there; true when Node is top-level.
    static bool AddTopAncestor(std::vector<TVstNode *> &tops, TVstNode *node);
    // The top-level ancestors of the selected nodes, in selection order.
    std::vector<TVstNode *> SelectedTops() const;

    // ---- adding
    // The place of a new item at Focused: on a 代価表 a composite asks for the level (Question);
    // an updated composite parent of a revision refuses with its warning. None: cancelled or
    // refused.
    std::optional<TCalPAddPlace> AddPlace(TVstNode *focused, const QString &question);
    TVstNode *Insert(const TCalPAddPlace &place);
    // The rounding of Item's material from the materials master, and the link setting.
    void TakeMaterialRounding(TSbtItem &item) const;
    // A master item's settings block: composites are new to the productivity module, the
    // management-cost class, the correction target and the machine correction.
    void WriteMasterSettings(TSbtItem &item) const;
    // The parent's selection and switches, and the corrections of the settings source (the parent
    // item, at the top level the sheet's node).
    void TakeParentSettings(TSbtItem &item) const;
    // Prices a new 代価表 item from the masters at Date through List (taken before the item was
    // added) and totals it and its ancestors; with ModuleApplied the registered prices of the
    // rebuilt items go through Pick first.
    void PriceAddedItem(TSbtItem &item, const QString &date, const TFYTankaList &list,
                        bool moduleApplied,
                        const std::function<void(TSbtItem &, const QString &)> &pick);

    // ---- selection and switches
    // Toggles the selection of the selected items' top-level ancestors and their subtrees and
    // prices what became selected; false (nothing changed) after the warning on an updated
    // item of a revision.
    bool ToggleSelection();
    // 数量(変数または実数)の入力 要 (1) / 不要 (0) on the top-level ancestors, cascaded.
    void SetSansikiChk(int value);
    // 積算システムに連携 on the top-level ancestors, cascaded.
    void SetSekRenkei(int value);
    // 有無の入力 on every selected item.
    void SetVolExist(int value);
    void CascadeSelection(TVstNode *node, quint8 value);
    void CascadeSansikiChk(TVstNode *node, int value);
    void CascadeSekRenkei(TVstNode *node, int value);

    // The typed price Item takes: the list's or the work's registered price of its key, else
    // Basis (a machine with a basis keeps it).
    void ResolveItemPrice(TSbtItem &item, const TFYTankaList *list, Extended basis);

private:
    void Changed(TVstNode *node, bool repaint) const;
    void Cascade(TVstNode *node, const std::function<void(TSbtItem &)> &set);
    void PriceSubtree(TVstNode *node, const TFYTankaList &list);
};

} // namespace zq::unitprice
