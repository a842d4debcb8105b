#pragma once
// The cost build-up sheet without its window: the design's tree copied into the sheet's own tree
// with a material node per material row of each 細別's 代価表, one row record per node that gets
// a grid row, and each row's quantities, prices and amounts computed from the work tables.
#include "costcalc/costsheet/SBObj.h"
#include "costcalc/costsheet/TreeRowSheet.h"
#include "database/MasterLookups.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"

#include <functional>
#include <memory>
#include <vector>

namespace zq::printouts {
class TSekPaPrnOptList_UWK;
class TSekPaPrnOptGSList_GSU;
class TSekPaPrnList_UWK;
} // namespace zq::printouts

namespace zq {
class TDbTblTool;
class TDbZQ;
class TMstLstTRM;
class TMyFieldAccess;
class TTblCLW;
class TTblTLW;
class TVstDisp;
struct TMarumeTarget;
struct TDesignMasterKey;
struct TFSyukeiKinItem;
} // namespace zq

namespace zq::costsheet {

// One item of the sheet's own tree clipboard: a tree item (levels 1-4) or a material node (5)
// by its number; Cut moves it, else it is copied.
struct TSBClipEntry
{
    qint32 Level = -1;
    qint32 TreeNo = -1;
    bool Cut = false;
};
using TSBClipList = std::vector<TSBClipEntry>;

// What the 代価表 editor reported when it closed.
struct TPriceSheetResult
{
    bool Modified = false;
    bool NeedsRecalc = false;
    bool VariablesChanged = false;
    bool VariablesRemoved = false;
};

// The level rounding dialog over the items' buffered rows and records (edited in place); false
// when it was cancelled.
using TRoundingEdit =
    std::function<bool(const TLsObj &sheet, const std::vector<TMarumeTarget> &items)>;

// The sheet-row rounding dialog of material rows, as the rounding command drives it.
class IMaterialRoundingDialog
{
public:
    virtual ~IMaterialRoundingDialog() = default;
    virtual void SetAllCommon() = 0;
    virtual void MergeRow(TLsCnvMarume &cnv, const TLsCnvMarume &rowCnv, TMarume &marume,
                          const TMarume &rowMarume) = 0;
    // The common marks of the 細別's side (its conversion fields).
    virtual void SetRefCommonFlags(const std::array<bool, 12> &marks) = 0;
    virtual void Setup(TMyFieldAccess *treeRecord, const TLsObj &sheet,
                       const calcsheets::TZryObj *material, TLsCnvMarume *cnv, TMarume &marume,
                       bool several) = 0;
    // True on OK.
    virtual bool ShowModal() = 0;
    virtual bool ApplyToRow(const TLsCnvMarume &cnv, TLsCnvMarume &rowCnv, const TMarume &marume,
                            TMarume &rowMarume) const = 0;
};

// An item of the 一般計算書 submenu: the sheet's caption, its index in the 種別's sheet list (-1
// for the disabled "(なし)"), and whether the 細別 has no quantity in it yet.
struct TCalcSheetMenuItem
{
    QString Caption;
    int Tag = -1;
    bool Enabled = true;
    bool QuantityMissing = false;
};

// A data row of the grid: the sheet tree's node and its row record (owned by the sheet).
struct TSBRow
{
    TVstNode *Node = nullptr;
    TSBObj *Obj = nullptr;
};

// The small-change rule: whether this revision's design quantity stays the previous one because
// the quantities differ by less than one unit of the previous design quantity's last digit.
struct TPlanNumComparison
{
    uint8_t AKind = 1;
    int32_t ADigits = 3;
    uint8_t ZenkKind = 1;
    int32_t ZenkDigits = 3;
    uint8_t KonkKind = 1;
    int32_t KonkDigits = 3;
    Extended ZenkPlanNum = 0;
    Extended KonkNum = 0;
    Extended ZenkNum = 0;
};
// PlanNumCal: the option that lets a small change keep the design quantity; DiffStyle: how the
// difference is taken (0 design quantities, 1 quantities by the comparison rounding, else this
// quantity by the comparison rounding against the previous design quantity).
bool KeepPreviousPlanNum(const TPlanNumComparison &c, bool planNumCal, int diffStyle);

// What a row's cell of one column shows: its value and the previous revision's beside it, their
// rounding (kind as list index, -1 none), the font colour (palette entry, -1 default) and
// whether the cell is read-only.
struct TSBCell
{
    QString Text;
    QString Second;
    int KindIndex = -1;
    int32_t Digits = 0;
    int KindIndex2 = -1;
    int32_t Digits2 = 0;
    int FontColor = -1;
    bool Protected = true;
};
// Palette entries of design quantities typed by hand and taken from the estimating system.
inline constexpr int kHandEnteredColor = 48;
inline constexpr int kEstimatingColor = 49;

// What the sheet asks of the design's window when its edits change the design's sheets.
class ISethubiHost
{
public:
    virtual ~ISethubiHost() = default;
    // Sheet was added to the sheet list of MainNode (stored already): keep the sheet order.
    virtual void SheetAdded(TVstNode *mainNode, TLsObj &sheet) = 0;
    // The rows of Sheet of MainNode changed: re-derive the blank marks of the sheet, the node and
    // the nodes above, and show the node's sheets again when it is the focused one.
    virtual void SheetChanged(TVstNode *mainNode, TLsObj *sheet) = 0;
    // The recalculation of a tree edit from MainNode.
    virtual void RecalcAfterEdit(TVstNode *mainNode) = 0;
    // The progress window of a long re-read ("処理中"), stepped per node; none by default.
    virtual void ProgressShow(const QString &message, int maximum) {}
    virtual void ProgressStep() {}
    virtual void ProgressHide() {}
};

// What the master look-ups need of the open design (its date, system class, municipality, business
// category), read from the work's attributes.
TDesignMasterKey ReadDesignMasterKey(TDbZQ &db, bool trackWork);

// "第%s号単価表" of a track-work estimate item: the number in "#,##0", padded with leading blanks
// to four characters.
QString TrackWorkTableText(int number);

class TSethubiSheet : public TTreeRowSheet
{
public:
    TSethubiSheet(TDbZQ &db, TVstTree &mainTree, TCostMode mode, TVstTree *view = nullptr);
    ~TSethubiSheet() override;

    const TCostMode CostMode;

    // The rounding of every unit price before it is multiplied ("PsM_1JiTnk").
    TPsMarume UnitPriceRounding;
    // The small-change rule's options; the settings' values at construction.
    bool PlanNumCal = true;
    int DiffStyle = 0;

    // The amount rule of 細別 rows ("PsM_Lvl4Kin").
    TPsMarume AmountRounding;

    // Rebuilds the tree and the rows from the main tree and the work tables.
    void LoadData();
    // LoadData, then every material node hidden and its row dropped: the sheet opens without
    // its material rows until they are switched on.
    void Setup();
    // Mode 1 drops the rows of nodes not picked up and of hidden material nodes; modes 0 and 2
    // add the rows the tree now asks for, in tree order.
    void RebuildRows(int mode);
    // Positions the work tables on the node's record and inserts its row at Position.
    bool AddRowForNode(TVstNode *node, int position);
    // The picked-up signs of the material nodes of Node's subtree read again from their rows.
    void RefreshSelectSigns(TVstNode *node);
    // Level 1-3 rows total the rounded amounts of the 細別 rows below them; the cost views then
    // store the overhead statement and end the rows with its cost build-up.
    void RebuildOverheadRows();
    // What a data row shows in a column.
    TSBCell CellOf(int row, TSBColumn column) const;

    const std::vector<TSBRow> &Rows() const { return m_rows; }
    int SbCount() const { return int(m_sbList.size()); }

    bool IsRowShown(const TVstNode *node) const override;
    void InsertRow(TVstNode *node, int position) override;
    TVstNode *RowNode(size_t row) const override { return m_rows[row].Node; }
    size_t RowCount() const override { return m_rows.size(); }
    // Reads the node's row again; the work tables must be open.
    void RefreshRow(TVstNode *node);
    void RemoveRow(TVstNode *node);
    // Removes the rows of every descendant, deepest first.
    void RemoveRowsBelow(TVstNode *node);
    // The data row of Node; -1 when it has none.
    int RowOfNode(const TVstNode *node) const;

    // Fills Obj from Node and the work row it is positioned on.
    void LoadRowValues(TVstNode *node, TSBObj *obj);

    // ---- edits, written at once into the work; the data row's record follows
    ISethubiHost *Host = nullptr;
    // Set by every edit that changed the design.
    bool Modified = false;
    // This revision's quantity typed into a row (Computed: the entry's evaluated value). Text
    // comes back as the cell is to show it: "1" for a lump-sum unit, the old quantity when the
    // user keeps a variable (then false).
    bool CommitQuantity(int row, QString &text, Extended computed);
    // A 細別's hand-entered unit price; only the rough-cost view takes one.
    bool CommitPrice(int row, const QString &text);
    // The remark: of the cost views into "%tek" of "%blgenk", else into the row's own field.
    bool CommitRemark(int row, const QString &text);

    // A material node moved before Target (a material node) or to the end of Target (a 細別)
    // within its own 細別; another 細別 is refused with a warning.
    void MoveMaterialRow(TVstNode *source, TVstNode *target);
    // A material node and its row in the 代価表 deleted; the rows after it move up.
    void DeleteMaterialRow(TVstNode *node);

    // ---- print items of the cost print dialogs, from the rows in grid order; a null list does
    // nothing, a list is emptied first
    // The design breakdown (設計内訳書).
    void FillPrintBreakdown(printouts::TSekPaPrnOptList_UWK *list);
    // The rough construction cost table (概算工事費算出表), with the print options' head texts.
    void FillPrintRoughCost(printouts::TSekPaPrnOptGSList_GSU *list);
    // The 細別 of the track-work estimate, numbered for their unit-price tables.
    void FillTrackWorkBreakdown(printouts::TSekPaPrnList_UWK *list);

    // ---- commands (the main tree's edits, material rows, picked-up signs)
    // The design's tree as the main window shows it: its cut, copy, paste, delete, picked-up
    // sign and recalculation run. Without it the commands that need them do nothing.
    TVstDisp *Disp = nullptr;
    // The material the material commands add (the material dialogs fill it).
    calcsheets::TZryObj LastZryObj;
    // The sheet's own tree clipboard.
    TSBClipList ClipList;
    // Empties the main tree's clipboards and delete records, the cut marks and the own list.
    void ClearClipboards();
    // 体系コピー / 体系切り取り / 体系貼り付け / 体系直下に複写 on the sheet tree's selection;
    // refusals are warned of and change nothing.
    void TreeCopy();
    void TreeCut();
    void TreePaste();
    void TreeCopyUnder();
    // Whether Source may be pasted onto Target (moved when Cut); a refusal is warned of.
    bool CanPasteItem(TVstNode *source, TVstNode *target, bool cut) const;
    // The sheet's tree below Node merged again, the main node's blank marks and sheet list
    // refreshed and the rows rebuilt; the first node added (selected).
    TVstNode *RereadFrom(TVstNode *node);
    // A 細別 gets a 代価表 and its root row when it has none; its 代価表 when it has one only.
    TLsObj *EnsureCostSheet(TVstNode *node);
    // Re-reads the fields of a 細別's existing material nodes from their rows.
    void RefreshMaterialNodes(TVstNode *node);
    // LastZryObj added to the 代価表 of a 細別 (at its end) or after a material node.
    void AddMaterialRow(TVstNode *node);
    // A material node copied before Target (a material node) or to the end of Target (a 細別);
    // Direct pastes right below the target without asking the level.
    void CopyMaterialRow(TVstNode *source, TVstNode *target, bool direct);

    // Before a main-tree dialog adds or changes items at Node: its main node selected, the
    // clipboards emptied; the main tree's node count (-1 without a main node).
    int BeginItemEdit(TVstNode *node);
    // After the dialog added items of AddedLevel at Node (5: material rows of a 細別): the
    // branch read again when the main tree's count moved from CountBefore.
    void ItemsAdded(TVstNode *node, int addedLevel, int countBefore);
    // After a tree item was changed: levels 1 and 2 refresh their row, a 種別 or 細別 is read
    // again from its parent.
    void ItemChanged(TVstNode *node);
    // LastZryObj to the defaults of a new material.
    void ResetZryObj();
    // LastZryObj filled from a material node's row for the material editor; false without it.
    bool ReadMaterialEdit(TVstNode *node);
    // The edited LastZryObj written into the material node's row, its node and its row record.
    void WriteMaterialEdit(TVstNode *node);
    // 体系削除 of the sheet tree's selection: refusals warned of, asked first.
    void DeleteItems();

    // Picks a node up or drops it (with its subtree); AskSubtree asks before dropping the
    // items below. The recalculation of RecalcMode follows.
    void SetNodePickUp(TVstNode *node, bool on, bool askSubtree, int recalcMode);
    // The 要/不要 switch of a material row's quantity input ("不要" also unlinks it).
    void SetQuantityInput(TVstNode *node, bool required);
    // The 連携する/連携しない switch of a material row.
    void SetEstimatingLink(TVstNode *node, bool linked);
    // Recalculates the branch of Node (the design for its root) and reads it again; Ask
    // confirms first and reports the end. Shift rebuilds the productivity modules, Shift with
    // Ctrl also refreshes the item names. False when nothing ran.
    bool RecalcFrom(TVstNode *node, bool ask, const TTrObj *focusObj, bool shift = false,
                    bool ctrl = false);
    // The 一般計算書 submenu of a 種別 or 細別 (level 3 or 4).
    std::vector<TCalcSheetMenuItem> CalcSheetMenu(TVstNode *node);
    // After the 一般計算書 of Tag (an index of the 種別's sheet list) was edited: the 種別's branch
    // is recalculated and read again, keeping Node selected.
    void CalcSheetEdited(TVstNode *node);

    // 丸め設定 of the selected 細別 (one level, the design having one 元設計数量総括表): Edit
    // runs the dialog; the changed TREEDAT columns are written, the parents recalculated and
    // the rows read again. False when the command does not apply or was cancelled.
    bool EditItemRounding(const TRoundingEdit &edit);
    // 丸め設定 of selected material nodes (each 細別 with one 代価表): the rows' and their
    // 代価表's roundings merged into Dialog; the changed texts written on OK, the 細別
    // recalculated and the rows read again. False when it does not apply or was cancelled.
    bool EditMaterialRounding(IMaterialRoundingDialog &dialog);

    // ---- 代価表 and cost settings commands (the window runs the editors and dialogs)
    // The 代価表 to open for a 細別 or a material node (made when the 細別 has none; nullptr
    // without a unique one); StartItem the material row to show, -1 for none.
    TLsObj *PriceSheetToOpen(TVstNode *node, qint32 &startItem);
    // After the 代価表 editor closed: when modified, the recalculation it asks for, then the
    // 細別's material nodes and every row read again.
    void PriceSheetEdited(TVstNode *node, TLsObj &sheet, const TPriceSheetResult &result);
    // 代価表単価転記 (rough-cost view only): a picked-up 細別's 代価表 unit price becomes its
    // hand-entered one. Of one 細別; below Node or (nullptr) of every 細別 after a question; the
    // count of 細別 transcribed.
    bool TranscribePrice(TVstNode *node);
    int TranscribePrices(TVstNode *node);
    // After the calculation conditions of Node were set: its branch recalculated and re-read.
    void ConditionsChanged(TVstNode *node);
    // After the overhead settings were stored (the manual rates in the track-work edition).
    void OverheadSettingsChanged();
    // After the batch update of date and district: the whole design recalculated with the
    // master prices taken afresh and the sheet's tree rebuilt.
    void BatchUpdated();
    // RefreshMaterialNodes and RefreshRow of every node from From up to To (nullptr: the end).
    void RereadRows(TVstNode *from, TVstNode *to);

    // ---- row records and material records
    TSBObj *NewSbObj();
    void FreeSbObj(TSBObj *obj);
    void ClearSbList();

private:
    void LoadMaterialValues(TVstNode *node, TSBObj &obj);
    void LoadTreeValues(TVstNode *node, TSBObj &obj);
    void LoadTreeQuantity(TVstNode *node, TSBObj &obj);
    void LoadPriceSheetTotals(TVstNode *node, TSBObj &obj, const TLsObj *priceSheet);
    // Previous: the node carries the previous revision's values.
    void ComputeLevel4Amounts(TSBObj &obj, bool previous) const;
    void ApplySmallChange(TSBObj &obj) const;
    Extended RoundUnitPrice(const QString &price) const;
    QString PriceConverted(const TSBObj &obj, const QString &price) const;

    // HandPriced: the rough-cost view's hand-entered amounts, else the sheet's amounts.
    void AddLevelTotals(bool handPriced);
    void ProgressShow(int maximum) override;
    void ProgressStep() override;
    void ProgressHide() override;
    // After material rows of Item were added: its material nodes read again, the first new one
    // given its picked-up sign, the rows refreshed and the new one's row made current.
    void MaterialRowsAdded(TVstNode *item);
    // The 代価表 of Node's 細別 opened hidden; nullptr without a unique one.
    TLsObj *OnlyPriceSheet(TVstNode *item) const;
    // The recalculation run of the main tree from MainNode (nullptr: the whole design).
    void RunRecalc(TVstNode *mainNode, int mode);
    // The node selected after a delete of the selection starting at First.
    TVstNode *NodeToFocusAfterDelete(TVstNode *first) const;
    void DeleteItem(TVstNode *node, TVstNode *focus);
    // Node's subtree removed and built again from the main tree or its 代価表, keeping its
    // expanded and visible states.
    void RebuildItemBranch(TVstNode *node);
    // A tree item moved or copied onto Target through the main tree's editor channel.
    void PasteTreeItem(TVstNode *source, TVstNode *target, bool cut);
    // Edits the TANSLISTDAT row No (its values read) with Change and posts it; false without it.
    bool EditMaterialRow(qint32 no, const std::function<void(TTblTLW &)> &change);
    // The main window's sheet list shows MainNode's sheets again when it is the focused node.
    void ShowSheetsIfFocused(TVstNode *mainNode);
    // The row of a tree item or material node read again; the tables are opened for it.
    void RefreshRowOpen(TVstNode *node);
    // The tree masters of the design, loaded on first use; rounding of new calculation rows.
    TMstLstTRM &TreeMasters();
    // The rows of a 細別 and of its material nodes read again.
    void RefreshRowsOf(TVstNode *item);
    void MarkPriceSheetRoot(const TLsObj &priceSheet, bool empty);
    void NotifySheetChanged(TVstNode *node, TLsObj *sheet);
    void WriteMaterialQuantity(TSBRow &r, Extended value);
    void WriteItemQuantity(TSBRow &r, Extended value);
    void AppendCalcRow(TTblCLW &rows, const TLsObj &sheet, const TSBObj &obj, qint32 treeNo);

    // ---- overhead statement
    // Rows without a node: the cost build-up of the last statement.
    void RemoveSummaryRows();
    // The statement of the rough-cost view (else of the public-works view) from the 細別 rows,
    // stored in the design's attribute document, and its summary rows.
    void WriteOverheadStatement(bool roughCost);
    void SumItemAmounts(TFSyukeiKinItem &record, bool roughCost) const;
    // Source 1 shows the amounts in the sheet's amount, 2 in the hand-priced amount.
    void AddOverheadSummary(const std::array<TFSyukeiKinItem, 3> &items, int source,
                            const TDesignMasterKey &design);
    void AddSummaryRow(const QString &name, const QString &note, Extended amount, Extended previous,
                       int source);

    std::unique_ptr<TMstLstTRM> m_treeMasters;
    std::vector<std::unique_ptr<TSBObj>> m_sbList;
    std::vector<TSBRow> m_rows;
    TXMLTag m_trXml, m_tlXml, m_clXml;
};

} // namespace zq::costsheet
