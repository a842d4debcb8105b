#pragma once
// The recalculation of a formula sheet's 細別 items: the rows of an item compiled by the formula
// engine, the items evaluated in tree order with the variables the earlier items defined, each
// item's quantity rounded by its rounding rule, and its error code and message. Free of widgets:
// the editor form gives the order of the items and shows the results.
#include "calcsheets/SbtItem.h"
#include "formula/CalcOrder.h"
#include "formula/RPZQ.h"
#include "foundation/SheetKinds.h"

#include <array>
#include <vector>

namespace zq {
struct TZQRegistry;
}

namespace zq {
class TDbTblTool;
}

namespace zq::calcsheets {

class TCalcItem;

// Error codes the sheet sets besides the engine's own.
constexpr qint32 kConditionUnset = -1101;
constexpr qint32 kConditionRecheck = -1102;
constexpr qint32 kConditionRevised = -1103;
constexpr qint32 kConditionSilent = -1199;

// What the form does when an item was evaluated; every hook is optional.
class IRecalcHooks
{
public:
    virtual ~IRecalcHooks() = default;
    virtual void ResolveRowFormula(TSbtItem &) {}
    // After an item was evaluated: what depends on it (totals of the node and its parents).
    virtual void CalcNode(TSbtItem &) {}
    // Called for the items the sheet kind's rule names (top-level target, batch runs).
    virtual void LoadNodeRows(TSbtItem &) {}
    // An embedded sheet whose used variables changed is stored again with the variables it
    // now sees (VarsSeen), without being shown.
    virtual void StoreEmbeddedSheet(TCalcItem &) {}
};

class TRecalcCycle
{
public:
    TRecalcCycle();
    TRecalcCycle(const TRecalcCycle &) = delete;
    TRecalcCycle &operator=(const TRecalcCycle &) = delete;

    TRPZQ Engine;
    // The main variable list just before the target item of the last full recalculation.
    TRPItems VariablesBefore;
    // Given to the engine as its reference list before each item: the first stays empty, the
    // descendants fill the second with the node variables and the third with the Excel links.
    std::array<TRPItems, 3> ReferenceLists;
    // Fills the second with the variables of the common and unit-quantity sheets from the root
    // down to Node before Sheet (through Tree, when given) and the third with the design's
    // Excel links (ExcelVars, as a recalculation run hands them, else read from the work).
    void GatherReferenceLists(TDbTblTool &tool, const TCalcTree *tree, TTreeNode node,
                              const TLsObj *sheet, const TRPItems *excelVars);
    // Whether a name comes from those lists (it is then not the sheet's own).
    bool IsLinkedName(const QString &name) const;

    qint32 SheetKind = skGeneralCalc; // kind code with its variant in the low bits
    TMarume NodeRounding;             // merged into the z target of unit-price items
    QString ConditionText;            // set by the unit-price sheet: hides the further code
    bool CaseSensitive = false;
    bool ThousandsSeparators = false;
    bool VolExist = false;
    bool BatchRun = false;
    bool HandoverImportRun = false; // the options record's hand-over import run
    bool Recalculating = false;
    int DisplayWidth = 60; // CP932 bytes of the calculation-process text
    IRecalcHooks *Hooks = nullptr;

    // The items in evaluation order: the common page's first, then the 細別 tree in pre-order.
    std::vector<TSbtItem *> CommonItems;
    std::vector<TSbtItem *> Items;
    // Top-level items of the tree (for LoadNodeRows).
    std::vector<TSbtItem *> TopItems;

    // Case sensitivity, thousands separators and 有無 quantities from the options.
    void ReadOptions(const TZQRegistry &options);

    qint32 BaseKind() const { return SheetKind & 0xFFF000; }
    bool HasVariant() const { return (SheetKind & 0xFFF) != 0; }
    bool IsUnitPriceSheet() const
    {
        return BaseKind() == skUnitQuantityCalc || BaseKind() == skPriceBreakdown;
    }

    // Tokenises and compiles every formula row of the item's current rows.
    void CompileItem(TSbtItem &item);
    // Mode 0: every item; mode 1: the target and every item after it, from VariablesBefore;
    // any other mode: the target alone, from VariablesBefore.
    void RecalcFormula(int mode, TSbtItem *target);
    void RecalcNode(TSbtItem &item, bool isTarget);
    // The rows in order: calculation, calculation-process text, the first row error.
    void EvaluateItem(TSbtItem &item);
    // The quantity, its rounding and the item's shown code and message.
    void CalcRowValue(TSbtItem &item);

    // The rounding rule of the item's quantity.
    TMarumeItem QuantityRounding(const TSbtItem &item) const;
    bool ItemIsValid(const TSbtItem &item) const;
    static bool ItemHasNoCheckError(const TSbtItem &item) { return item.Err.CheckCode == 0; }
    // Which 0: this time; 1 and 2: the previous quantities. An invalid item's message.
    QString QuantityText(const TSbtItem &item, int which) const;
    QString QuantityUnitText(const TSbtItem &item) const;
    // The editor line (from 0) of the erroneous token, and its CP932 column and length; false
    // when the item's error lies in no formula row's token.
    bool ErrorTokenPlace(const TSbtItem &item, int &line, int &column, int &length) const;

    // LoadNodeRows runs for the item: top-level items when they are the target or in batch
    // runs; for a price table in batch runs also the target or every item of a hand-over import.
    bool LoadsNodeRows(const TSbtItem &item, bool isTarget) const;
    // A full recalculation stores an embedded sheet again when its rows ask for it.
    static bool SheetFlagsAskRecalc(TCalcItem &calc);

private:
    // BlankIsError: a row without tokens is a missing formula (-14).
    void EvaluateFormulaRow(TRowItem &row, bool blankIsError);
    void EvaluateLinks(TRowItem &row);
    bool SheetIsStale(TCalcItem &calc) const;
    QString MessageOf(const TSbtItem &item) const;
    bool FormulaErrorRow(const TSbtItem &item) const;
};

// A quantity rounded by Kind and Digits and formatted as the items show it.
QString FormatQuantity(Extended x, uint8_t kind, int32_t digits);
// A quantity typed into a head field: made half-width and read as a number (commas allowed),
// rounded by Kind and Digits and formatted as the quantities are; empty when it is no number.
QString FormatQuantityText(const QString &text, uint8_t kind, int32_t digits);

// The quantity variable as typed normalised: "。" becomes ".", and the text half-width when it
// then reads as a number (commas allowed); other text keeps its full-width letters.
QString NormalizeQuantityText(const QString &text);

} // namespace zq::calcsheets
