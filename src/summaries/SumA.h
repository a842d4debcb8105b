#pragma once
// The quantity summary sheets (工種数量総括表 of a work type, 設計数量総括表 of the design): one
// row per taken-up 工種, 種別 and 細別 of a copy of the tree (the pane beside the grid), optionally
// with the material rows of each 細別's 代価表 below it, showing units, previous and current
// quantities, their difference on the shown values, and remarks. The model reads the work tables,
// lays the rows out on any pair of books and stores units, roundings and remarks back into the tree
// table, the layout per layout code into LISTDAT and the page counts into the sheet's row, so a
// hidden run stores a summary without a window.
#include "database/DbTblTool.h"
#include "formula/Marume.h"
#include "sheetgrid/Book.h"
#include "summaries/SumALayout.h"

#include "controls/VstNodes.h"
#include "mainwindow/VstDisp.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TSheet;
class TXMLTag;
class TTblTRW;
class TXlsLink;
class ITransferProgress;
struct TLsObj;
struct TSheetHead;

// The design's texts the summary heads its pages with.
struct TSumAHead
{
    QString KojiName;
    QString Jigo; // 事業
    QString Kubn; // 区分: for a work type's summary the level-1 parent's name when it has one
    int RevisionCount = 0;
    int RenkeiKubn = 0;
};

// One row: a node of level 2 to 4, or (level 5) a material row of a 細別's 代価表.
struct TSumARow
{
    TVstNode *Node = nullptr; // in the pane
    qint32 TreeNo = 0;        // TANSLISTNO for a material row
    qint32 ItemNo = 0;        // a material row's 細別
    int Level = 0;
    QString Code;
    QString Name;
    QString Kika;
    QString Unit; // MSYOTANI, or "%unt" of a material row
    QString Remarks;
    QString Block; // TREESANSIKI
    TMarume Marume;
    TTrCnvMarume Conversion;
    Extended PrevCalc = 0, CurCalc = 0; // ZENKCALCNUM, KONKCALCNUM (material: TANSLISTNUM1)
    Extended PrevPlan = 0, CurPlan = 0; // ZENKPLANNUM, KONKPLANNUM
    bool PlanFixed = false; // "%inp_plannum" or "%ren_plannum" (read with design quantities only)
    bool VolExist = false;  // flag 27 (material: 29) with the option on
    int PrevVol = 0, CurVol = 0;
    bool IsMaterial() const { return Level == 5; }
};

// One value of a quantity or text cell: the plain text and, for a number, its rounding.
struct TSumAValue
{
    bool Set = false;
    QString Text;
    bool Number = true;
    uint8_t Kind = 0;
    int32_t Digits = 0;
};
// What a row writes into its cells, by role: value 0 and, in a shared column, value 1.
struct TSumACell
{
    bool Written = false; // the cell is rewritten (cleared when no value is set)
    TSumAValue V[2];
};
using TSumACells = std::array<TSumACell, size_t(TSumARole::Diff2) + 1>;

// Method and digits of a quantity of Row (the case of its conversion rounding that covers the
// value, else its catch-all rule); for "式" method 1 with no decimals and Value becomes 1 unless
// it is 0.
void SumARoundingForValue(const TSumARow &row, Extended &value, uint8_t &kind, int32_t &digits);

// Reads the item of Node into Row: its texts, roundings of sheet kind Kind and quantities.
void ReadSumAItem(TSumARow &row, TVstNode *node, TTrObj &record, TTblTRW &rows, int kind,
                  const TSumAOptions &options);

// Rewrites TREEMARUME and CONVERTTBL of the tree row that Rows edits from an item's Rounding and
// Conversion at Level, keeping what the texts hold besides.
void SetTreeRowRounding(TTblTRW &rows, int level, const TMarume &rounding,
                        const TTrCnvMarume &conversion);

// Makes Count data rows from the template row below the headings of Work, each carrying its
// index into the summary's rows; none removes the template row.
void PrepareSummaryRows(TSheet &work, int count);
// The index a summary row carries; -1 for none.
int SummaryRowIndex(TSheet &work, int row);

// Writes the layout difference that WriteLayout writes into the LISTDAT row of Code (made when
// missing); nothing for an empty code.
void StoreSummaryLayout(TDbTblTool &tool, const QString &code,
                        const std::function<void(TXMLTag &)> &writeLayout);
// Lets UpdateBlock edit the block of the summary's own SUMLISTDAT row (its page counts).
void StoreSummaryPages(TDbTblTool &tool, qint32 sheetNo,
                       const std::function<void(TXMLTag &)> &updateBlock);

// The cells of Row in Layout. A refresh after a rounding change shows, unless fixed by hand, the
// design quantity the transfer will give, and the conversion's unit on one line.
TSumACells SumARowCells(const TSumARow &row, const TSumALayout &layout, const TSumAOptions &options,
                        int revisionCount, bool refresh = false);
// The link text of a current cell during an Excel output with an active link document: the
// tally's total of a tree row ("SumG_SUM"), a material row's value in its 代価表 ("CalCP0").
QString SumALinkText(const TXlsLink &link, const TSumARow &row, const TSumAValue &value);

// The summary of one sheet: its options and layout, the pane, its rows and their sheet.
class TSumAModel
{
public:
    // Pane is the tree copy beside the grid (a window's tree view, or a tree without one).
    TSumAModel(TDbZQ &db, TVstTree &pane);
    ~TSumAModel();
    TSumAModel(const TSumAModel &) = delete;
    TSumAModel &operator=(const TSumAModel &) = delete;

    TSumAOptions Options;
    QString LayoutCode; // empty for options that choose no layout
    TSumALayout Layout;
    TSumAHead Head;
    std::vector<TSumARow> Rows;
    // The link document of a running Excel output; the current cells carry its link texts.
    const TXlsLink *Link = nullptr;
    // The tree copy beside the grid; its nodes carry the tree's records and those of the
    // material rows.
    TVstTree &Pane;
    TVstDisp PaneDisp;
    // The head records of the sheets built; the sheets point at them.
    std::vector<std::unique_ptr<TSheetHead>> Heads;

    // Chooses the layout of Sheet's type from the options.
    void Choose(const TLsObj &sheet, const TSumAOptions &options);
    // The layout as a new sheet of both books; an empty pair without a layout.
    TSheetPair Build(TBook &workBook, TBook &footBook, const QString &name);
    // The head texts, the pane copied from Tree (for a work type's summary the path to Node and
    // what lies below it) and the rows, taken in the pane's order; Progress steps once per node.
    void Load(TDbTblTool &tool, const TVstDisp &tree, TVstNode *node, int sheetType,
              ITransferProgress *progress = nullptr);
    // The stored layout difference of the layout code (LISTATTR); empty without one.
    QString StoredLayout(TDbTblTool &tool) const;
    // Writes the rows into Work in front of its template row, which then goes.
    void Fill(TSheet &work);
    // Reads the quantities of every row again (the tree rows from TREEDAT, the material rows
    // from their 代価表), keeping units, roundings and remarks.
    void Reload(TDbTblTool &tool);
    // Rewrites the cells of the sheet row Row from its model row.
    void RefreshRow(TSheet &work, int row);
    // The model row of a sheet row; -1 for none.
    int RowIndex(TSheet &work, int row) const;
    // The sheet row of a pane node; -1 for none.
    int FindRowOfNode(TSheet &work, const TVstNode *node) const;

    // Stores units, roundings and remarks (from Work's remarks cells) of the tree rows; unless
    // a run is active, the layout difference that WriteLayout writes into the LISTDAT row of the
    // layout code; and into the sheet's own row the block that UpdateBlock edits.
    void Store(TDbTblTool &tool, TSheet *work, qint32 sheetNo, bool runActive,
               const std::function<void(TXMLTag &)> &writeLayout,
               const std::function<void(TXMLTag &)> &updateBlock);

private:
    class TLoad;
    void WriteRow(TSheet &work, int row, const TSumARow &data, bool refresh);
    TDbZQ &m_db;
    int m_kind = 0;
    std::vector<std::unique_ptr<TTrObj>> m_created;
};

// The summary Sheet over Tree built and filled without a window.
class TSumAHidden
{
public:
    TSumAHidden(TDbZQ &db, const TLsObj &sheet, const TVstDisp &tree, TVstNode *node);
    // Stores it as a run of RunKind does, with the pages it counts.
    void Store(int runKind);

    TVstNodes Pane;
    TSumAModel Model;
    TBook WorkBook, FootBook;
    TSheet *Work = nullptr; // nil without a layout

private:
    TDbZQ &m_db;
    const TLsObj &m_sheet;
    std::unique_ptr<TDbTblTool> m_tool;
};

// A hidden run's store of the summary Sheet over Tree.
void StoreSumAHidden(TDbZQ &db, const TLsObj &sheet, const TVstDisp &tree, TVstNode *node,
                     int runKind);

} // namespace zq
