#pragma once
// TTrvMSlct: the hierarchy-master tree of the dialog that adds master items to a design or
// quotes one of them. In quote mode it shows no tick boxes and ends at the quoted item's level;
// in add mode the tree reaches down to the items (細別).
#include "mainwindow/TrvMstCheck.h"

#include <vector>

namespace zq {

// The hierarchy-master dialog: the child level is the target's level + 1 within 1..4; a
// cost-linked design's common temporary works (aggregation kind 2) keep their own rules.
TAddKinds MSlctAddKinds(int level, bool costLinked, int aggregationKind);

// The business categories offered for a design's master set: every enabled category that the
// installation pairs with the master set of System and City, when that set is enabled.
struct TBusinessChoice
{
    QString Caption;
    int Code = 0;
};
std::vector<TBusinessChoice> BusinessChoicesForMaster(TDbZQ &db, int system, const QString &city);

// The names-code prefixes of the master's whole-subtree branches, listed apart in a
// cost-linked design.
const QStringList &WholeSubtreePrefixes();

class TTrvMSlct : public TTrvMstCheck
{
public:
    using TTrvMstCheck::TTrvMstCheck;

    // The quoted item (nullptr in add mode) and the master view.
    void SetSource(const TTrObj *quoted, TMasterNodeView *masters);
    const TTrObj *Quoted() const { return m_quoted; }
    int DepthLimit() const override { return m_quoted ? m_quoted->TrLvl : 4; }
    // Appends the first level-1 master node whose names code begins with one of Prefixes at the
    // end of the top level, without children to expand; nullptr when there is none.
    TVstNode *AppendPrefixedTopNode(const QStringList &prefixes);
    // Marks Node as having children, then loads and ticks its whole subtree.
    void CheckWholeSubtree(TVstNode *node);

protected:
    bool ShowsTicks() const override { return m_quoted == nullptr; }

private:
    const TTrObj *m_quoted = nullptr;
};

} // namespace zq
