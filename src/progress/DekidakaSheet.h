#pragma once
// The progress-quantity table (出来高数量表) without its window: the design's tree copied down to
// the 細別 with a 内訳 node per material row of each 細別's only 代価表, one row per picked-up
// node with its contract quantity converted and rounded, and the total progress quantities and
// remarks written at once into the work tables.
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/costsheet/TreeRowSheet.h"
#include "formula/Marume.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLTag.h"
#include "progress/UchiNumbering.h"

#include <array>
#include <memory>
#include <vector>

namespace zq::progress {

using costsheet::TSBCell;
class TSBLst;

// The level of a 内訳 row in the progress tree.
inline constexpr qint32 kUchiLevel = 5;
// The sheet header kind of the table.
inline constexpr int kDekidakaKind = 0xF0B000;

// One row of the table; also the entry of the progress-quantity import.
struct TSBObj
{
    qint32 ItemNo = 0; // TREENO, or TANSLISTNO of a 内訳 row
    qint32 Level = -1; // 1-4 tree levels, 5 内訳
    QString Code;
    QString Name;
    QString Kika;
    QString Tani;
    QString Biko;
    TMarume Marume;
    TTrCnvMarume TrCnvMarume;
    TLsCnvMarume LsCnvMarume;
    Extended Quantity = 0;
    QString QuantityText; // the quantity in the conversion unit
    QString KeiyakuText;  // the contract quantity
    uint8_t KeiyakuKind = 1;
    int32_t KeiyakuKeta = 3;
    bool InpPlan = false; // the contract quantity was typed by hand
    bool RenPlan = false; // the contract quantity came from the estimating system
    QString DekiText;     // the total progress quantity
    uint8_t Matched = 0;  // match mark of the progress-quantity import
    qint32 PTrNo = 0;     // a 細別's top node, set by the breakdown numbering
};
// A record at its defaults: the rounding records empty, the contract rounding half-up at three
// decimals.
std::unique_ptr<TSBObj> NewRow();

enum TDekidakaColumn : int {
    dcCode,
    dcName,
    dcKika,
    dcTani,
    dcKeiyaku,
    dcDeki,
    dcZan,
    dcBiko,
    dcCount
};

// The grid column of each field (-1 when not shown: コード only with the option that shows codes
// on summaries); the first data column is 1 and 備考 is also the column count.
struct TDekidakaColumns
{
    std::array<int, dcCount> Col{};
    int operator[](TDekidakaColumn c) const { return Col[size_t(c)]; }
    int Count() const { return Col[dcBiko]; }
    // The field shown in grid column GridCol; dcCount for none.
    TDekidakaColumn FieldAt(int gridCol) const;
};
TDekidakaColumns DekidakaColumns(bool showCode);

// The unit a row shows: the conversion's unit when that conversion is active.
QString ShownUnit(const TSBObj &row);

// A data row: the progress tree's node and its record (owned by the sheet).
struct TDekidakaRow
{
    TVstNode *Node = nullptr;
    TSBObj *Obj = nullptr;
};

// Text broken into exactly Lines lines of at most Width CP932 bytes, joined by CR LF; CR ends a
// line, LF is skipped, text beyond the last line dropped, the missing lines left empty.
QString WrapFixedLines(const QString &text, int width, int lines);

class TDekidakaSheet : public costsheet::TTreeRowSheet
{
public:
    TDekidakaSheet(TDbZQ &db, TVstTree &mainTree, bool showCode, TVstTree *view = nullptr);
    ~TDekidakaSheet() override;

    const TDekidakaColumns Columns;
    // The design's tree as the main window shows it: its nodes are repainted after a rename.
    TVstTree *DesignTree = nullptr;
    // The progress window of a load or a merge: shown with its range, stepped once per
    // main-tree node, hidden.
    std::function<void(int maximum)> OnProgressShow;
    std::function<void()> OnProgressStep, OnProgressHide;

    // Rebuilds the tree and every row from the main tree and the work tables, then numbers the
    // breakdown sheets.
    void LoadData();
    const std::vector<TDekidakaRow> &Rows() const { return m_rows; }
    const TUchiNumbering &Numbering() const { return m_numbering; }

    bool IsRowShown(const TVstNode *node) const override;
    // FillRow of a new record for Node into data row Position (appended when out of range).
    void InsertRow(TVstNode *node, int position) override;
    TVstNode *RowNode(size_t row) const override { return m_rows[row].Node; }
    size_t RowCount() const override { return m_rows.size(); }
    // Fills Row from Node and the work row the tables stand on.
    void FillRow(TVstNode *node, TSBObj &row);
    // Reads the node's row again; the work tables must be open.
    void RefreshRow(TVstNode *node) override;
    // Removes the node's row and renumbers the breakdown sheets.
    void RemoveRow(TVstNode *node) override;
    // The first node in tree order with that level and item number.
    TVstNode *NodeOfItem(qint32 level, qint32 itemNo) const;
    void NumberUchiSheets();
    // Mode 1 drops the rows of nodes not picked up and of hidden 内訳 nodes; mode 0 adds, in tree
    // order, the rows of the nodes that get one and have none. The breakdown sheets are numbered
    // again.
    void RebuildRows(int mode) override;

    // What a data row shows in a column; 差引残 of a 内訳 row holds its formula, with the
    // grid's first data row at FirstGridRow.
    TSBCell CellOf(int row, TDekidakaColumn column, int firstGridRow) const;
    // The caption of a 細別 row's breakdown sheet and its remark, as 備考 shows them.
    QString RemarkText(int row) const;
    // The unit the row shows: the conversion's unit when that conversion is active.
    QString UnitText(int row) const;
    // Stores what was entered into a cell of data row Row; false only when a progress quantity
    // was refused (Text then holds the previous value).
    bool CommitCell(TDekidakaColumn column, int row, QString &text);
    // Matches the entries read from an input sheet with the picked-up rows of the work tables:
    // code, name, 規格 and design quantity must agree, every entry must find its row
    // once, and a total must lie within its contract quantity. Unless CheckOnly, then stores
    // every 内訳 row's total and every row's remark.
    bool MatchInputEntries(bool checkOnly, TSBLst &list);

private:
    // Field 0 of the progress-quantity line of the work row the table stands on.
    void StoreDeki(TMyTbl &table, bool uchi, const QString &text);
    void FillUchiRow(TVstNode *node, TSBObj &row);
    void FillTreeRow(TVstNode *node, TSBObj &row);
    Extended TreeQuantity(TVstNode *node) const;
    void NodeCopied() override;
    void ProgressShow(int maximum) override;
    void ProgressStep() override;
    void ProgressHide() override;
    // The 内訳 nodes follow 材料 (レベル６) alone, picked up or not.
    void ShowMaterialsAfterSync(TVstNode *node) override;
    void RowNamesChanged(TVstNode *node) override;
    void ReadPlanFlags(const TXMLTag &doc, TSBObj &row) const;
    bool CommitDeki(TDekidakaRow &r, QString &text);
    // Edits the work row of the record (TREEDAT or TANSLISTDAT by item number).
    void EditRecord(const TSBObj &obj, const std::function<void(TMyTbl &, bool uchi)> &change);
    // The node's caption (and its main-tree twin's) after its name or 規格 changed.
    void Recaption(TVstNode *node);

    std::vector<std::unique_ptr<TSBObj>> m_objs;
    std::vector<TDekidakaRow> m_rows;
    TUchiNumbering m_numbering;
    TXMLTag m_treeTag, m_uchiTag;
    TCSVList m_csv;
};

} // namespace zq::progress
