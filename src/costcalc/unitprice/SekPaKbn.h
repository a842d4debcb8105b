#pragma once
// The calculation classes of one breakdown of a 代価表 ("計算区分の設定"): for every item
// below one parent (or the sheet's top items) which miscellaneous costs (諸雑費, ZZ 1 to 5) take
// it into their base, its supplied-material mark 支 and its management-cost class. Numbers the
// miscellaneous costs of the breakdown, refuses bases that depend on each other and writes every
// item's settings into its "%blst_data" block.
#include "calcsheets/SbtItem.h"

#include <array>
#include <vector>

namespace zq {
class TDbTblTool;
class TVstNode;
class TVstTree;
struct TTrObj;
} // namespace zq

namespace zq::unitprice {

using calcsheets::TSbtItem;

inline constexpr int kZZColumns = 5;

// A management-cost class the rows offer.
struct TKanrihiItem
{
    QString Code;
    int Position = 0;
    QString Name;
};
using TKanrihiList = std::vector<TKanrihiItem>;

// The classes of the management-cost master valid at MasterDate that the aggregation kind of the
// sheet's tree node allows, in master order; one blank class when none is.
TKanrihiList LoadKanrihiList(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
                             const QString &gyomuKubn, const QString &masterDate,
                             int aggregationKind);

// One check cell of a row. A locked cell keeps its state but takes no input.
struct TSekPaKbnCell
{
    bool Checked = false;
    bool Enabled = true;
    bool Locked = false;
    // Enabled and not locked.
    bool Editable() const { return Enabled && !Locked; }
    void Disable()
    {
        Enabled = false;
        Checked = false;
    }
};

struct TSekPaKbnRow
{
    TVstNode *Node = nullptr;
    TSbtItem *Item = nullptr;
    QString Name; // name／規格
    QString ZZ;   // the number of a miscellaneous cost, else empty
    std::array<TSekPaKbnCell, kZZColumns> Z;
    TSekPaKbnCell SFlg;
    int ClassPosition = 0;
    bool ClassEnabled = true;
    bool Resolved = false;
};

// An entry while the numbers of the miscellaneous costs are arranged; 0: no number.
struct TZZItem
{
    int Entered = 0;
    int Assigned = 0;
    int Row = 0;
};
using TZZList = std::vector<TZZItem>;

// What the sheet gives the dialog of its design.
struct TSekPaKbnDesign
{
    int KojiUpCount = 0;
    QString MasterDate;
    QString JichitaiCode;
    int SystemKubn = 0;
    QString GyomuKubn;
};

class TSekPaKbn
{
public:
    // Reads the class list and the rows of the breakdown under Parent (the top items of
    // LevelView without one); TreeNode is the sheet's node in the design tree.
    void Setup(TDbTblTool &tool, const TSekPaKbnDesign &design, const TTrObj *treeNode,
               TVstNode *parent, const TVstTree &levelView);
    // The same with the class list given.
    void Setup(const TSekPaKbnDesign &design, TKanrihiList classes, const TTrObj *treeNode,
               TVstNode *parent, const TVstTree &levelView);

    // The name, 規格 and unit of the breakdown's parent (the tree node's without one).
    QString HeaderName, HeaderKika, HeaderTani;
    TVstNode *Parent = nullptr;
    TKanrihiList Classes;
    std::vector<TSekPaKbnRow> Rows;

    // True when no miscellaneous cost depends on itself through the bases.
    bool CheckCycles();
    // Writes every row into its item.
    void Store();

    // The refusal of a cycle.
    static QString CycleMessage();

private:
    bool Updated(const TSbtItem &item) const;
    void LoadRow(TSekPaKbnRow &row);
    void ArrangeNumbers();

    TSekPaKbnDesign m_design;
};

// Sets the classes of the breakdown under Parent up and stores them without a dialog (after an
// item was added or items were moved): new miscellaneous costs get their numbers.
void StoreSekPaKbn(TDbTblTool &tool, const TSekPaKbnDesign &design, const TTrObj *treeNode,
                   TVstNode *parent, const TVstTree &levelView);

} // namespace zq::unitprice
