#pragma once
// The initial-design quantity summary (元設計数量総括表) of the whole design: one row per taken-up
// 工種, 種別 and 細別 of a copy of the tree, with the calculated and design quantities of the
// initial design, in a changed design also those of the current revision and their difference,
// and in the contract layout the contract values. The design quantities typed or transferred
// here are stored back into the tree table, with the manual-input mark of their block.
#include "summaries/SumA.h"

#include <array>

namespace zq {

// What a column holds.
enum class TSumMRole {
    Kosy,
    Syub,
    Saib,
    Kika,
    Tani,
    Calc,
    Plan,
    Keiyaku,
    ChgCalc,
    ChgPlan,
    ChgKeiyaku,
    Diff,
    Tekiyo,
};

struct TSumMOptions
{
    bool Contract = false; // "BasicSumStyle_6"
    bool A4 = false;       // "BasicSumMStyleA4"
    int DiffStyle = 0;     // "BasicSumStyle_08000"
    bool PlanNumCal = true;
    bool AbsoluteVal = false;
    bool UnitOutput = false;
    bool VolExist = false;
    static TSumMOptions FromSettings();
};

struct TSumMColumn
{
    TSumMRole Role;
    Extended Width;
};

// The standard, contract or A4 layout.
struct TSumMLayout
{
    bool Contract = false, A4 = false;
    std::vector<TSumMColumn> Columns;
    int HeaderRows = 2;
    int RowsPerPage = 20;
    Extended DataHeight = 36;
    int HeadFontSize = 10, DataFontSize = 10;
    int Col(TSumMRole role) const;
};
TSumMLayout SumMLayout(const TSumMOptions &options);

// The heading texts of a column, top row first (the A4 layout has three rows).
QStringList SumMHeadings(const TSumMLayout &layout, TSumMRole role, int revision, int diffStyle);

// A new sheet of the layout on both books; Revision names the changed design in the contract
// layout's heading.
TSheetPair LaySumMSheet(TBook &workBook, TBook &footBook, const QString &name,
                        const TSumMLayout &layout, TSheetHead &head, int revision, int diffStyle);

// The quantity texts of a row: the shown text and its source, by quantity role.
enum TSumMText { smCalc, smPlan, smKeiyaku, smChgCalc, smChgPlan, smChgKeiyaku, smCount };

struct TSumMRow
{
    TSumARow Item;
    Extended PrevKeiyaku = 0, CurKeiyaku = 0; // ZENKKEIYAKNUM, KONKKEIYAKNUM
    QString Tekiyo;                           // PLANTEKIYO
    bool Manual = false;                      // "%inp_plannum"
    bool Estimate = false;                    // "%ren_plannum"
    bool RoundingChanged = false;             // flag 20
    bool Special = false;                     // flag 18 or 19 set
    std::array<QString, smCount> Shown, Source;
};

// The flags of a row's recalculation.
enum TSumMRecalc { rcBuilding = 1, rcEdited = 2, rcReround = 4 };

class TSumMModel
{
public:
    TSumMModel(TDbZQ &db, TVstTree &pane);
    ~TSumMModel();
    TSumMModel(const TSumMModel &) = delete;
    TSumMModel &operator=(const TSumMModel &) = delete;

    TSumMOptions Options;
    TSumMLayout Layout;
    TSumAHead Head;
    std::vector<TSumMRow> Rows;
    TVstTree &Pane;
    TVstDisp PaneDisp;
    std::vector<std::unique_ptr<TSheetHead>> Heads;
    // The link document of a running Excel output; the calculated cells carry its link texts.
    const TXlsLink *Link = nullptr;
    // Palette entries of the design column's font: typed by hand, taken from an estimate.
    static constexpr int kManualColor = 48;
    static constexpr int kEstimateColor = 49;

    bool Changed() const { return Head.RevisionCount >= 1; }
    // The layout of the options as a new sheet of both books.
    TSheetPair Build(TBook &workBook, TBook &footBook, const QString &name, int revision);
    // The head texts, the pane copied from the picked-up part of Tree, and the rows.
    void Load(TDbTblTool &tool, const TVstDisp &tree);
    // Writes the rows into Work from its template row.
    void Fill(TSheet &work);
    // Normalises, re-rounds and colours the sheet row Row (TSumMRecalc flags).
    void RecalcRow(TSheet &work, int row, int flags);
    // 計算数量転記: the design column of every row not fixed by hand or estimate takes the
    // calculated one (in the contract layout the contract column the design one).
    void TransferRowQuantities(TSheet &work);
    int RowIndex(TSheet &work, int row) const { return SummaryRowIndex(work, row); }
    // The row whose rounding hint the cell (Col, Row) shows: a 細別 with a special or changed
    // rounding, from the 細別 column to the 摘要 column; nullptr for none.
    const TSumMRow *HintRow(TSheet &work, int col, int row) const;
    int FindRowOfNode(TSheet &work, const TVstNode *node) const;
    // The editable design column of the revision (ColPlan or ColChgPlan).
    int EditablePlanCol() const;
    // The calculated column of the revision (ColCalc or ColChgCalc).
    int CalculatedCol() const;
    // 直接入力 (Direct) opens the calculated column for input, 通常入力 protects it again.
    void SetCalculatedInput(TSheet &work, bool direct);
    // After 丸め設定: units, roundings, conversions and the rounding flag of every row.
    void StoreRoundings(TDbTblTool &tool);
    // The rows in place after a recalculation: the calculated and contract quantities read
    // again and every row re-rounded; the design quantities stay as they stand.
    void Refresh(TDbTblTool &tool, TSheet &work);
    // After 計算数量転記: the design quantities of the material rows of each 細別's only 代価表,
    // by the rule of the quantity transfer.
    void StorePriceRows(TDbTblTool &tool);
    // Stores the design and contract quantities, units, roundings, remarks and input marks of
    // every row; unless a run is active the layout of the sheet code into LISTDAT; the page
    // counts into the sheet's row.
    void Store(TDbTblTool &tool, TSheet &work, qint32 sheetNo, const QString &sheetCode,
               bool runActive, const std::function<void(TXMLTag &)> &writeLayout,
               const std::function<void(TXMLTag &)> &updateBlock);

private:
    class TLoad;
    // Visit for each sheet row of Work with its model row and, current, its tree row.
    void ForEachTreeRow(TTblTRW &tree, TSheet &work,
                        const std::function<void(int, TSumMRow &, TTblTRW &)> &visit);
    void WriteRow(TSheet &work, int row, TSumMRow &data);
    void Normalise(TSheet &work, int col, int row, TSumMRow &data, bool calculated, bool building);
    TDbZQ &m_db;
};

// A hidden run's store of the summary Sheet over Tree.
void StoreSumMHidden(TDbZQ &db, const TLsObj &sheet, const TVstDisp &tree, int runKind);

} // namespace zq

namespace zq {

// The link text of a row's calculated cell: the tally's total ("SumG_SUM") by the rounding of
// the cell, in the conversion's unit when the item converts.
QString SumMLinkText(const TXlsLink &link, const TSumARow &item);

// The rounding hint of a 細別 row: the item's conversion cases, its その他 case and its summary
// rounding, laid out in columns counted in CP932 bytes for the monospace hint font.
QString BuildRoundingHint(const QString &name, const TTrCnvMarume &conversion,
                          const TMarume &rounding);

} // namespace zq
