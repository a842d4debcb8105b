#pragma once
// The rounding command (丸め設定) of the summary windows: the level rounding dialog over the
// items of their 細別 rows, what it set taken into the rows, and each changed item re-totalled
// in the design's tree.
#include "summaries/SumA.h"

#include <optional>
#include <vector>

class QWidget;

namespace zq {

class TDbZQ;
class TVstDisp;
class TVstNode;
struct TLsObj;

// What the dialog changed.
struct TSummaryRounding
{
    std::vector<size_t> Changed;     // indexes into the items
    std::vector<bool> RoundingFlags; // per item: TREEDAT flag 20 as the dialog left it
                                     // (false for an item without a tree record)
};

// An item the dialog sets: its tree record and the unit and roundings of the summary's model.
struct TSummaryRoundingItem
{
    TVstNode *Node = nullptr; // its node in the tree, when the summary knows it
    qint32 TreeNo = 0;
    int Level = 0;
    QString *Unit = nullptr;
    TMarume *Marume = nullptr;
    TTrCnvMarume *Conversion = nullptr;
};

// The dialog over Items (the first shown, the others merged into it) of the summary Sheet; on OK
// each item's rounding, conversion and unit take what was set, and each changed item is
// re-totalled in Tree (its parent when a material group holds it). Nothing when cancelled.
std::optional<TSummaryRounding> EditSummaryRounding(QWidget *owner, TDbZQ &db, TVstDisp *tree,
                                                    const TLsObj &sheet,
                                                    const std::vector<TSummaryRoundingItem> &items);
std::optional<TSummaryRounding> EditSummaryRounding(QWidget *owner, TDbZQ &db, TVstDisp *tree,
                                                    const TLsObj &sheet,
                                                    const std::vector<TSumARow *> &items);

} // namespace zq
