#pragma once
// Row lists over the tree table: the path list that records, per node, the values along its
// path from the top of the tree.
#include "foundation/LibList.h"

#include <QString>
#include <array>

namespace zq {

struct TTrWOrderItem
{
    static constexpr int kLevels = 5; // levels 0 to 4 have a text slot
    qint32 TreeNo = -1;
    qint32 Level = -1;
    std::array<QString, kLevels> Texts;
};

// Kept sorted by node number.
class TTrWOrderList : public TListObject<TTrWOrderItem>
{
public:
    // Records Text as the node's own value at Level and takes the parent's values of the
    // levels above it; parents must be put before their children. A node below the last
    // level with a slot keeps its path but has no slot of its own for Text.
    TTrWOrderItem *Put(qint32 parentNo, qint32 treeNo, const QString &text, qint32 level);
    // The item of a node, or nullptr.
    TTrWOrderItem *Find(qint32 treeNo) const;

private:
    int LowerBound(qint32 treeNo) const;
};

} // namespace zq
