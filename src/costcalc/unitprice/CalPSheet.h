#pragma once
// The headless model of a unit-price sheet (単位数量計算書, 代価表): the tree of unit-price items
// with the sheet's root item, read from the work tables (TANSLISTDAT rows of the sheet, its
// SUMLISTDAT row and its node) and written back whole. The editor window and every hidden
// caller (recalculation runs, the cost build-up sheet, the print feeds) share it.
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/Recalc.h"
#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "database/RowBuffers.h"
#include "foundation/TreeRecords.h"

#include <functional>
#include <vector>

namespace zq {
class TDbTblTool;
class TMyDb;
class TTblTLW;
class TTblYLW;
class TDbZQ;
class TMstLstTRM;
class TMyFieldAccess;
class TRecMME;
} // namespace zq

namespace zq::unitprice {

class TCalPPrice;
using calcsheets::TSbtItem;
using calcsheets::TZryObj;
// A contract-price block ("%blktankakeiyaku", "%blztankakeiyaku") in memory.
using TKeiyakuItem = calcsheets::TDruvoItem;

// Flags of a TANSLISTDAT row (FLAG 0-25, TOTALFLAG 26-29).
enum TTlwFlag : int {
    tlfKosn = 0,          // update mark of the row, read only
    tlfZryLock = 1,       // 代価表: updated item of a revised design, read only
    tlfIncomplete = 4,    // calculation state not clean (root: or no items)
    tlfUnsplittable = 10, // data a simulation cannot split
    tlfNeedsRecalc = 11,
    tlfHasRows = 21, // formula rows written, or an answer stored
    tlfSekRenkei = 22,
    tlfSansikiChk = 23,
    tlfZairDist = 24,
    tlfPriceMissing = 25,
    tlfSagyo = 26,
    tlfDoshitu = 27,
    tlfCyotatu = 28,
    tlfVolExist = 29,
};
// Flags of the sheet's SUMLISTDAT row.
enum TCalPSheetFlag : int {
    csfCaseDiffers = 21,    // formulas from data with another case setting of variable names
    csfAnswerAssigned = 22, // the formulas assign the answer variable
    csfPickUp = 23,         // some item of the tree is hidden
};

// Item kinds of ZairDist.
inline constexpr qint32 kZairStandard = 1;
inline constexpr qint32 kZairComposite = 2;
inline constexpr qint32 kZairCondition = 9;

// The item levels of TANSLISTDAT: the root row is 0, top-level items 6.
inline constexpr qint16 kTopItemLevel = 6;

// What the sheet keeps of its project (ATTRIBUTEDAT and the master dates).
// The material flags of a TANSLISTDAT row (flags 22-24 and 26-29) read into and written from a
// material record.
void ReadZryFlags(TMyFieldAccess &row, TZryObj &sub);
void WriteZryFlags(TMyFieldAccess &row, const TZryObj &sub);

struct TCalPProject
{
    QString GyomuKubn;
    qint32 SystemKubn = 0;
    QString JichitaiCode;
    QString RenkeiKubn;
    qint32 KojiUpCount = 0; // above 0 in a revised design
    QString SekiKubn;       // "%seki_kubn" of the project's "%blsekisan"
    QString MasterYmd;      // the master date (GetBugakYmd), "YYYYMMDD"
    QString L4Ymd;          // the master date while the 細別 condition input is available

    bool Revised() const { return KojiUpCount > 0; }
    // The 細別 condition input exists for system classes up to 200.
    bool L4Available() const { return SystemKubn <= 200; }
};
// Reads the project's attributes of the open work (its ATTRIBUTEDAT row); the dates are the
// caller's.
TCalPProject ReadCalPProject(TDbZQ &db);

// The tables a load and a store work on, open.
struct TCalPTables
{
    calcsheets::TBodyTables &Body;
    TTblTLW &Units;
    TTblYLW *Registered = nullptr; // the work's registered prices, else those of the Tool
};

class TCalPSheet
{
public:
    TCalPSheet(calcsheets::TFormulaSheet &sheet, calcsheets::TRecalcCycle &cycle, TVstTree &tree);
    ~TCalPSheet();
    TCalPSheet(const TCalPSheet &) = delete;
    TCalPSheet &operator=(const TCalPSheet &) = delete;

    calcsheets::TFormulaSheet &Sheet; // owns the items
    calcsheets::TRecalcCycle &Cycle;
    TVstTree &LvlItem; // one node per item; each node's data is its TSbtItem

    TLsObj Header; // the sheet's header: number, kind, column roundings
    TCalPProject Project;
    // The remarks go into "%blgenk" "%tek" (a 代価表 in public-works cost mode outside the
    // track-work edition).
    bool RemarksBlock = false;
    bool BatchRun = false; // a batch recalculation: layout and figures are not written
    // The design's tree master sorted by code, when given: the items' default roundings.
    const TMstLstTRM *TreeMasters = nullptr;
    // The price calculation of a 代価表 (not owned): the load prices every item and the save
    // totals them again. Without it a 代価表 keeps the figures it stores.
    TCalPPrice *Pricing = nullptr;
    // The work's table tool: master prices and the work's registered prices; without it the
    // master prices stay as stored and typed prices are not registered.
    TDbTblTool *Tool = nullptr;
    // A recalculation started from the cost build-up sheet: a batch load takes the master
    // prices afresh (PriceRefreshRecalc).
    bool PriceRefresh = false;
    // A recalculation started from the cost build-up sheet with Shift and Ctrl held
    // (ForceModuleRebuild with ForceNameRefresh): names, 規格 and units are taken
    // from the names master again as the sheet loads (through the Tool).
    bool NameRefresh = false;
    // Re-selection on recalculation (setting "%renkeitrselect" with the database controller's
    // re-selection switch on); with ReselectTypedOnly ("%renkeislcttypcp") an item whose
    // quantity is typed as a number is not selected.
    bool Reselect = false;
    bool ReselectTypedOnly = false;

    TMemSLW SheetRow;
    TXMLTag SheetDoc; // SUMLISTSANSIKI
    // The sheet's column roundings (SUMLISTMARUME); E[0] is the per-unit quantity rounding
    // 当り数量の数位, which every item's row may set and every PerSury is shown in.
    TMarume SheetMarume;
    TMemTRW NodeRow;
    TTrCnvMarume NodeCnvMarume;
    TMarume NodeMarume;
    TSbtItem *Root = nullptr;            // the sheet's own row; not in the tree
    std::vector<TSbtItem *> LoadedItems; // in load order

    // Open-time marks (the editor opens as modified with any of them).
    bool Unsplittable = false; // item flag 10
    bool NeedsRecalc = false;  // item flag 11
    bool CaseDiffers = false;  // sheet flag 21
    bool PickUpShown = false;  // sheet flag 23: only the selection is shown
    // What the user confirmed before the store: the store clears those flags.
    bool ClearCaseFlag = false;
    bool ClearSplitMarks = false;
    // Set by a store that found a selection sign other than the loaded one.
    bool SelectionChanged = false;
    // Set by a save whose re-selection selected an item: the node counts as picked up.
    bool Reselected = false;
    // Set by a store of a 単位数量計算書: a stored variable is gone or changed; one was added.
    bool VariablesChanged = false;
    bool VariablesAdded = false;
    // Set by a save that changed the work's registered prices.
    bool RegisteredPricesChanged = false;
    // Called before each item row is written (tests make a store fail half-way).
    std::function<void()> BeforeItemStored;
    // Called for each item RemoveNode takes out, children first, while it still exists (the
    // editor drops the item's formula editor).
    std::function<void(TSbtItem &)> ItemRemoving;

    qint32 SheetNo() const { return Header.LsNo; }
    qint32 Kind() const { return Header.LsTyp; }
    bool IsPriceTable() const;

    // ---- items and nodes
    static TSbtItem *ItemOf(const TVstNode *node);
    // A new item with the sheet's defaults, owned by the sheet, in no tree yet.
    TSbtItem *NewItem();
    // Puts Item into the tree relative to Target (nullptr with amAddChildLast: last top-level
    // node), captioned by its name and 規格.
    TVstNode *AttachItem(TSbtItem *item, TVstNode *target, TVTNodeAttachMode mode);
    // A new item's node: as the last child of Node when AsChild; as the last top-level node
    // without Node; with After behind Node, else before it. The item has the sheet kind's
    // rounding and the default conversion rule.
    TVstNode *InsertItem(TVstNode *node, bool asChild, bool after);
    // Takes the node's subtree out of the tree and its items out of the sheet (children first).
    void RemoveNode(TVstNode *node);
    // Depth-first over every level; nullptr when no item has the number.
    TVstNode *FindNodeByListNo(qint32 listNo) const;
    // Every node in depth-first order.
    std::vector<TVstNode *> AllNodes() const;
    // "Name／Kika", or Name alone when the 規格 is blank.
    static QString Caption(const TSbtItem &item);

    // ---- item predicates
    // A nil node counts as composite (the header item totals the top level).
    static bool IsCompositeItem(const TVstNode *node);
    static bool IsPackageComposite(const TVstNode *node);
    bool IsUnderComposite(const TVstNode *node) const;
    bool IsUnderPackage(const TVstNode *node) const;
    bool IsUpdatedItem(const TSbtItem &item) const { return Project.Revised() && item.ZryLock; }
    // Both calculation codes and the unit-quantity resolve code are 0, and the productivity
    // state too unless the project has an estimating class.
    bool IsCalcClean(const TSbtItem &item) const;

    // The variables other sheets give this one: the common and unit-quantity sheets from the
    // root down to Node (through Tree, when given) and the design's Excel links (ExcelVars, as
    // a recalculation run hands them, else read from the work).
    void GatherVariables(TDbTblTool &tool, const TCalcTree *tree, TTreeNode node,
                         const TRPItems *excelVars);
    // The names-master record of Code valid at Date (master key form) for the project's system
    // group and municipality, through the run's names cache and the Tool; nullptr for none.
    const TRecMME *NameRecord(const QString &code, const QString &date);
    // Compiles every item's rows and evaluates the root's, then the items' in tree order.
    void Recalculate();

    // ---- load and store
    // Reads the sheet SheetNo (Header's number and kind); false, with no root and no items,
    // when its SUMLISTDAT row is missing.
    bool Load(TCalPTables &tables);
    // Writes the sheet row, the root row and every item row, reusing the numbers of deleted
    // items before new ones are drawn, and deletes the rows of items no longer in the tree; in
    // one transaction, so that a failure leaves the tables as they were.
    void Store(TMyDb &db, TCalPTables &tables);
    // What the editor's save does: recalculates the formulas, re-selects the items of a
    // recalculation run, prices a 代価表 and registers its typed prices, then stores.
    void Save(TMyDb &db, TCalPTables &tables);

private:
    void ReadRootRow(TTblTLW &units);
    void ReadItemRow(TTblTLW &units, TSbtItem &item);
    void ReadItemMemo(TSbtItem &item);
    void ReadPrices(TSbtItem &item, int count);
    void BuildTree();
    void PriceAfterLoad();
    void RefreshNames();
    void RefreshBatchPrices();
    void ReselectItems();
    void RegisterTypedPrices(TCalPTables &tables);
    void StoreSheetRow(TCalPTables &tables);
    void StoreRootRow(TCalPTables &tables);
    void StoreItemRow(TCalPTables &tables, TSbtItem &item, qint16 level, qint32 parent,
                      qint32 order);
    void WriteItemMemo(TSbtItem &item, bool hasChildren);
    qint32 RowNumberFor(TTblTLW &units, qint32 listNo, qint16 level, qint32 parent, qint32 order,
                        bool &exists);
    QString NextSekiKouBunrui();
    QString QuantityText(TSbtItem &item, Extended value) const;
    // A per-unit quantity in the sheet's 当り数量の数位.
    QString PerUnitText(const QString &text) const;

    TMemTLW m_leftovers;
    bool m_hasSheetRow = false;
};

} // namespace zq::unitprice
