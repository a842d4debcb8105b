#pragma once
// Copying the materials of a drawing of the standard drawing collection (標準図集) onto the 細別
// items of a formula sheet: the drawing's rows valid at the master date are the source entries,
// the sheet's sketch item and its 細別 items the destination entries; the copy-item choice says
// which material goes onto which item and whether the sketch and its quantity per unit come
// along. Also three walks over the item tree that the unit-price sheet uses.
#include "calcsheets/SbtItem.h"
#include "calcsheets/SheetSettings.h"
#include "controls/CopyWizItems.h"
#include "foundation/TreeRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zq {
class TDbTblTool;
class TVstNode;
class TVstTree;
struct TLsObj;
} // namespace zq

namespace zq::calcsheets {

class TFormulaSheet;

// The drawing's rows valid at the master date, in the order of the collection: the sketch
// (TANIORDER 0) as "略図", each material under the "%alt" of its body.
struct TDrawingSources
{
    std::vector<std::unique_ptr<TTrObj>> Entries;
    std::vector<QString> StartYmd; // the validity start of each entry's row: part of its key
    int Materials = 0;
};
TDrawingSources ReadDrawingSources(TDbTblTool &tool, const TTanRefChoice &drawing,
                                   const QString &date);

// What the user chose: per destination entry the index of its source entry or -1; on the
// sketch entry whether the sketch and the quantity per unit are copied.
struct TCopyItemChoice
{
    std::vector<int> Sources;
    bool CopySketch = false;
    bool CopyPerQuantity = false;
};

// The copy-item choice "複写する項目の選択"; none when the user cancels.
class ICopyItemChooser
{
public:
    virtual ~ICopyItemChooser() = default;
    virtual std::optional<TCopyItemChoice>
    Choose(const TLsObj &sheet, const std::vector<const TTrObj *> &sources,
           const std::vector<const TTrObj *> &destinations) = 0;
};

// The choice the copy-item dialog collected, as source indexes: a destination whose item is
// not among the sources gets none; the sketch flags (bit 0 the sketch, bit 1 the quantity per
// unit) come with the sketch's entry.
TCopyItemChoice ChoiceFromCopyWiz(const TCopyWizUResult &result,
                                  const std::vector<const TTrObj *> &sources);

// What a window does around an item whose rows the copy replaces: empties its editor before,
// fills it again after.
class IDrawingCopyView
{
public:
    virtual ~IDrawingCopyView() = default;
    virtual void ItemReplacing(TSbtItem &item) = 0;
    virtual void ItemReplaced(TSbtItem &item) = 0;
};

// The sheet the drawing is copied onto.
struct TDrawingCopyTarget
{
    TFormulaSheet &Sheet;
    const TLsObj &Head;
    const TVstTree &ItemTree;       // the 細別 tree; its nodes carry their TSbtItem
    TSbtItem *FigureItem = nullptr; // the unit-price sheet's sketch item, if any
    std::function<QString(const QString &)> FormatPerQuantity;
    IDrawingCopyView *View = nullptr;
};

// The destination entries: the sketch entry "略図", then one per 細別 node in tree order; Items
// receives the item of each entry (the figure item, possibly none, first).
std::vector<std::unique_ptr<TTrObj>> DrawingDestinations(const TDrawingCopyTarget &target,
                                                         std::vector<TSbtItem *> &items);

// Asks the chooser and copies; true when items were copied, false after a warning (no material
// in the drawing, no 細別 on the sheet) or a cancelled choice.
bool CopyStandardDrawingItems(TDbTblTool &tool, TDrawingCopyTarget &target,
                              const TTanRefChoice &drawing, const QString &masterDate,
                              ICopyItemChooser &chooser);

// For Node and every node below it: the item's "%blst_data" into its unit-price settings.
void ReadKomkTree(TVstNode &node);
// For every node below Node, parents first: the parent's corrections that apply to the child's
// code into the child's settings and body.
void ApplyKomkTree(TVstNode &node);
// For Node and every node below it: an empty quantity variable per unit becomes "1", the
// quantity per unit its formatted value.
void FillPerQuantityTree(TVstNode &node, const std::function<QString(const QString &)> &format);

} // namespace zq::calcsheets
