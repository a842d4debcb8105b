#pragma once
// The quantity summary table (数量集計表): one row per taken-up 工種, 種別 and tallied 細別 of a
// copy of the design tree, with each item's quantity class, unit, total, attached sheets and
// breakdown table, built from the work tables and the masters; the changed rows' classes are
// stored back into the "%blsrkb" block of their TREEDAT rows.
#include "formula/Marume.h"
#include "mainwindow/VstDisp.h"
#include "summaries/quantityclasses/SkbObj.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TXMLTag;
class TVstTree;
class TVstNode;

// The table's columns.
enum TSkCol : int {
    skcWorkType = 1,
    skcCategory,
    skcItem,
    skcSpec,
    skcUnit,
    skcCalcUnit,
    skcClass1,
    skcClass2,
    skcClass3,
    skcTotal,
    skcAttach,
    skcBreakdown,
    skcRemark,
    skcWarning,
    skcColCount = skcWarning,
};

// One table row.
struct TSkRowObj
{
    bool Modified = false;
    qint32 TreeNo = 0;
    TVstNode *Node = nullptr; // in the pane
    int Level = 0;
    TSkbObj ClassObj;
    bool NeedsAttachment = false;
    bool NeedsBreakdown = false;
    qint32 PriceSheetNo = 0; // the item's 代価表; 0 for none
    bool HasPriceSheet() const { return PriceSheetNo != 0; }
    TMarume Rounding;
    std::array<QString, 4> Codes; // work, work type, category, item
    QString BreakdownMark;        // "%utc"
    // The texts of columns 1 to 14 (index 0 unused).
    std::array<QString, skcColCount + 1> Cells;
    QString &Cell(int col) { return Cells[size_t(col)]; }
    const QString &Cell(int col) const { return Cells[size_t(col)]; }
    bool IsItem() const { return Level == 4; }
    // The class's unit and the calculation unit differ (column 6 in the error colour).
    bool UnitsDiffer() const { return IsItem() && Cell(skcUnit) != Cell(skcCalcUnit); }
};

// Reads the block text of a work row; a text that is no tag text raises EZQError naming Name.
void ReadRowBlock(const QString &text, const QString &name, TXMLTag &doc);
// "別紙" / "内訳書" with "(n)" from two on; empty for none.
QString CountedMark(const QString &word, int count);
// Lines of a cell as the grid gives them (CR LF, LF or CR).
QStringList CellLines(const QString &text);

class TSkEditModel
{
public:
    // Pane is the tree copy beside the grid (a window's tree view, or a tree without one).
    TSkEditModel(TDbZQ &db, TVstTree &pane);
    ~TSkEditModel();
    TSkEditModel(const TSkEditModel &) = delete;
    TSkEditModel &operator=(const TSkEditModel &) = delete;

    TVstTree &Pane;
    TVstDisp PaneDisp;
    TSkParm Parm;
    QString KojiName, KojiKubnName, KojiJigo;
    int LinkKind = 0;
    QString MasterDate;
    std::vector<std::unique_ptr<TSkRowObj>> Rows;
    bool TableEmpty = true;
    // One step per tree node reached while building.
    std::function<void()> Progress;

    // Copies the picked-up tree of Source into the pane and builds the rows.
    void Load(const TVstDisp &source);
    // The nodes of the pane (a progress maximum).
    int NodeCount() const;
    // The grid row of a model row (one header row) and back; -1 for none.
    static int GridRow(int index) { return index + 2; }
    static int RowIndex(int gridRow) { return gridRow - 2; }
    TSkRowObj *RowAt(int gridRow) const;
    int FindRowOfNode(const TVstNode *node) const;

    // Columns 7 to 9 from the class by its pattern.
    void RefreshClassCells(TSkRowObj &row) const;
    // The pattern of the item's first master entry in force with text; the stored one without.
    int LookupPattern(TSkRowObj &row);
    // The item's master entries (with the "J00090" fallback).
    std::unique_ptr<class IClassMaster> MasterOf(TDbTblTool &tool, const TSkRowObj &row) const;
    // After a class dialog's OK: the class cells, unit, remark and warning; the row is changed.
    void ClassTaken(TSkRowObj &row);
    // 単位選択's OK on a category row: column 6 takes the class unit.
    void UnitTaken(TSkRowObj &row);
    // "クリア": the class emptied (not its pattern) and its cells.
    void ClearClass(TSkRowObj &row);
    // A cell typed into: the row is changed; a new unit recomputes the total.
    void CellEdited(TSkRowObj &row, int col, const QString &text);
    // Column 11 after an attached-sheet dialog.
    void AttachmentsChanged(TSkRowObj &row);
    // Stores every changed row; the design becomes modified.
    void Save();

private:
    class TLoad;
    QString TotalOf(const TSkRowObj &row) const;
    TDbZQ &m_db;
};

} // namespace zq
