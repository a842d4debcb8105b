#pragma once
// The headless model of a general calculation sheet (一般計算書): the 細別 items of its node's
// children with their rows, the common page item, the four sub-sheets (中表紙, 共通計算頁, and
// for a kind with variant 計算調書 and 数量調書) and the sheet's station text, read from the
// work tables and stored back in one transaction. A recalculation run stores the sheet through
// it without a window; the editor form shows and edits the same model.
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/Recalc.h"
#include "database/RowBuffers.h"
#include "formula/CalcOrder.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zq {
class TDbTblTool;
class TDbZQ;
class TMyDb;
class TMstLstTRM;
} // namespace zq

namespace zq::calcsheets {

// The open design's tree master at its master date, sorted by code, for the items' default
// roundings; empty when the database has no tree master.
void LoadCalGTreeMasters(TDbZQ &db, TMstLstTRM &list);

// The sub-sheets, in the order of their "%blcalc" items.
enum TCalGSubKind : int { cgsDivider = 0, cgsCommon = 1, cgsStatement = 2, cgsQuantity = 3 };
// "%cgn0", "%cgf0", "%cge0", "%cgc0".
QString CalGSubTag(int sub);
// skSubCoverPage, skCommonCalcPage, skGeneralCalcE, skGeneralRecord.
qint32 CalGSubKind(int sub);

struct TCalGSub
{
    TMemSLW Row;  // one row; made in memory when the sheet has none yet
    TXMLTag Doc;  // its SUMLISTSANSIKI
    TMemCLW Rows; // the statements' rows
};

// The 細別 items sorted by their node's TREENO, for finding the item of a node by bisection; it
// owns none of them.
class TSbtOrder
{
public:
    void Build(const std::vector<TSbtItem *> &items);
    // The position of TreeNo's item in the sorted order; -1 when none.
    int Find(qint32 treeNo) const;
    TSbtItem *Item(int index) const { return m_items[size_t(index)]; }
    int Count() const { return int(m_items.size()); }

private:
    std::vector<TSbtItem *> m_items;
};

// What a rebuild of the items after a tree edit found.
struct TCalGRebuild
{
    std::vector<TSbtItem *> Added;   // in tree order
    std::vector<TSbtItem *> Removed; // still owned by the sheet's item list
};

class TCalGSheet
{
public:
    TCalGSheet(TFormulaSheet &sheet, TRecalcCycle &cycle);
    TCalGSheet(const TCalGSheet &) = delete;
    TCalGSheet &operator=(const TCalGSheet &) = delete;

    TFormulaSheet &Sheet;
    TRecalcCycle &Cycle;

    qint32 SheetNo = 0;
    qint32 Kind = skGeneralCalc;
    TMemSLW SheetRow;
    TXMLTag Doc; // the sheet's SUMLISTSANSIKI
    TMemTRW NodeRow;
    std::array<TCalGSub, 4> Subs;
    std::vector<TSbtItem *> Items; // the 細別 items in tree order (owned by Sheet.Items)
    TSbtItem *Common = nullptr;    // the common page's item (owned by Sheet.Items)
    QString Station;               // written into every item row
    QString CommonName = QStringLiteral("共通計算頁");
    // Called before each item and sub-sheet is stored (tests make a store fail half-way).
    std::function<void()> BeforeItemStored;
    // Set by a store that found an item whose selection sign differs from the one loaded.
    bool SelectionChanged = false;
    // Noted at load: the sheet's case-sensitivity setting differs (sheet FLAG 21), rows that
    // the station simulation cannot split (row FLAG 10), rows that need recalculation (11).
    bool CaseDiffers = false;
    bool Unsplittable = false;
    bool NeedsRecalc = false;
    // The store clears what the user confirmed: the case flag and the rows' split marks.
    bool ClearCaseFlag = false;
    bool ClearSplitMarks = false;
    TSbtOrder Order;
    // The design's tree master sorted by code, when given: an item's rounding starts from its
    // code's master rounding before its own.
    const TMstLstTRM *TreeMasters = nullptr;
    // A recalculation run that sets the hand-over selection: a store selects every item with a
    // quantity and no errors (with OnlyVariables, only those whose quantity is not a plain
    // number typed in) and notes the tree change.
    bool AutoSelect = false;
    bool OnlyVariables = true;
    bool TreeChanged = false;

    bool Variant() const { return (Kind & 0x000F00) != 0; }
    // The calculation statement's "%per" (quantity basis) and "%unt" (unit) texts.
    QString StatementText(const QString &tag) const;
    void SetStatementText(const QString &tag, const QString &text);
    // The quantity statement's quantity (its total) as "0.########".
    QString StatementQuantity();
    // An item's statement quantity: its quantity times the statement's quantity over the
    // basis, by its s target.
    QString StatementQuantityOf(const TSbtItem &item);
    bool HasSub(int sub) const { return sub <= cgsCommon || Variant(); }

    // Reads the sheet SheetNo, its node and the node's live children; false (and nothing read)
    // when the sheet row is not there.
    bool Load(TBodyTables &tables, qint32 sheetNo);
    // The variables other sheets give this one: the common and unit-quantity sheets from the
    // root down to Node (through Tree, when given) and the design's Excel links (ExcelVars, as a
    // recalculation run hands them, else read from the work).
    void GatherVariables(TDbTblTool &tool, const TCalcTree *tree, TTreeNode node,
                         const TRPItems *excelVars);
    // Re-reads the node's live children after the tree changed: items of children that are
    // gone leave the list, children without an item get a new one (without calculation row, its
    // sign NewSign when given, else its SENTAKUSIGN), and the list takes the children's order.
    TCalGRebuild RebuildItems(TBodyTables &tables, std::optional<quint8> newSign);
    // Whether a tree change the editor noted stands at close: an item was never stored, the
    // items stand in another order than Shown, or a store changed a selection sign.
    bool TreeChangeStands(const std::vector<TSbtItem *> &shown) const;
    // Compiles every item's rows and evaluates the common item, then the items in order.
    void Recalculate();
    // The item whose TREENO is TreeNo takes Text as its quantity variable; false when none.
    bool SetItemQuantity(qint32 treeNo, const QString &text);
    // Stores the sub-sheets, the sheet row, the items' tree rows and their calculation rows
    // (and the statement rows) in one transaction: a failure leaves the tables as they were.
    void Store(TMyDb &db, TBodyTables &tables);
    // After a store: the 細別 quantities (KONKCALCNUM) follow the stored rows at once where no
    // 数量集計表 of the node rolls them up, so the summaries and the transfer read them there.
    void RetotalUntallied(TDbZQ &db);

private:
    void ReadSub(TBodyTables &tables, int sub);
    void ReadItem(TBodyTables &tables, TTblTRW &tree);
    void ReadItemRow(TBodyTables &tables, TSbtItem &item, bool withCalcRow = true);
    // The live children of the sheet's node, in tree order.
    void ReadChildren(TBodyTables &tables, TMemTRW &children);
    TSbtItem *NewItem(const TMemTRW &children);
    qint32 StoreSub(TBodyTables &tables, int sub);
    void StoreItem(TBodyTables &tables, TSbtItem &item);
    void SelectForHandover();
    void StoreQuantityRows(TBodyTables &tables, qint32 subNo);
    void MarkRowsDeleted(TMyDb &db, TTblCLW &calc, qint32 sheetNo);
    void DeleteMarkedRows(TTblCLW &calc, qint32 sheetNo);
};

} // namespace zq::calcsheets
