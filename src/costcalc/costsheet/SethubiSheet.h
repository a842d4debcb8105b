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

// What the 代価表 editor reported when it closed.
struct TPriceSheetResult
{
    bool Modified = false;
    bool NeedsRecalc = false;
    bool VariablesChanged = false;
    bool VariablesRemoved = false;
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

// Palette entries of design quantities typed by hand and taken from the estimating system.
inline constexpr int kHandEnteredColor = 48;
inline constexpr int kEstimatingColor = 49;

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
    // Positions the work tables on the node's record and inserts its row at Position.
    bool AddRowForNode(TVstNode *node, int position);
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

    // Fills Obj from Node and the work row it is positioned on.
    void LoadRowValues(TVstNode *node, TSBObj *obj);

    // Reads the node's row again; the work tables must be open.
    void RefreshRow(TVstNode *node) override;
    void RemoveRow(TVstNode *node) override;
    void RebuildRows(int mode) override;

    // ---- edits, written at once into the work; the data row's record follows
    // This revision's quantity typed into a row (Computed: the entry's evaluated value). Text
    // comes back as the cell is to show it: "1" for a lump-sum unit, the old quantity when the
    // user keeps a variable (then false).
    bool CommitQuantity(int row, QString &text, Extended computed);
    // A 細別's hand-entered unit price; only the rough-cost view takes one.
    bool CommitPrice(int row, const QString &entered);
    // The remark: of the cost views into "%tek" of "%blgenk", else into the row's own field.
    bool CommitRemark(int row, const QString &text);

    // ---- print items of the cost print dialogs, from the rows in grid order; a null list does
    // nothing, a list is emptied first
    // The design breakdown (設計内訳書).
    void FillPrintBreakdown(printouts::TSekPaPrnOptList_UWK *list);
    // The rough construction cost table (概算工事費算出表), with the print options' head texts.
    void FillPrintRoughCost(printouts::TSekPaPrnOptGSList_GSU *list);
    // The 細別 of the track-work estimate, numbered for their unit-price tables.
    void FillTrackWorkBreakdown(printouts::TSekPaPrnList_UWK *list);

    // ---- commands of the cost sheet alone
    // The 一般計算書 submenu of a 種別 or 細別 (level 3 or 4).
    std::vector<TCalcSheetMenuItem> CalcSheetMenu(TVstNode *node);
    // After the 一般計算書 of Tag (an index of the 種別's sheet list) was edited: the 種別's branch
    // is recalculated and read again, keeping Node selected.
    void CalcSheetEdited(TVstNode *node);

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
    void RowNamesChanged(TVstNode *node) override;
    void RowsEdited() override { RebuildOverheadRows(); }
    void ProgressShow(int maximum) override;
    void ProgressStep() override;
    void ProgressHide() override;
    // The tree masters of the design, loaded on first use; rounding of new calculation rows.
    TMstLstTRM &TreeMasters();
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

// The 設計数量総括表 as a batch recalculation rebuilds it, with no window: the rows built from
// the main tree and both overhead statements stored (the track-work edition totals the levels
// only).
void RecalcSummaryCostSheet(TDbZQ &db, TVstDisp &tree, bool trackWork);

} // namespace zq::costsheet
