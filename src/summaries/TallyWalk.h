#pragma once
// The walk of the summaries over the design tree: in display order, the nodes whose quantities a
// summary takes up (picked up, and at level 4 tallied by TREEDAT flag 8), each with its TREEDAT
// row current. What happens to the nodes passed over is chosen per summary.
#include "foundation/TreeRecords.h"

namespace zq {

class TTblTRW;
class TVstDisp;
class TVstNode;

// What the walk does with a node it does not visit.
enum class TTallyPass {
    Visit, // no test: the node is judged as any other (for a branch rule: the rule is off)
    Skip,  // the node is not visited; its children are
    Jump,  // the node and its subtree are passed over
    Drop,  // as Jump, and the node is reported dropped (a summary's pane removes it)
};

struct TTallyWalkOptions
{
    // A node of level 2 or more with level-4 items below it, none of them tallied.
    TTallyPass UntalliedBranch = TTallyPass::Visit;
    int BranchMinLevel = 2; // the lowest level that rule judges
    // A level-4 node whose TREEDAT row has flag 8 off.
    TTallyPass UntalliedItem = TTallyPass::Jump;
    // A node of MinLevel..MaxLevel not picked up (or numbered 0).
    TTallyPass NotPickedUp = TTallyPass::Skip;
    // Nodes above MinLevel are walked through without a visit; nodes below MaxLevel are neither
    // visited nor descended into.
    int MinLevel = 1;
    int MaxLevel = 4;
    // Start after the first top-level node (the design's root) instead of at it.
    bool AfterRoot = true;
};

class ITallyVisitor
{
public:
    virtual ~ITallyVisitor() = default;
    // Every node the walk reaches, before it is judged (a progress step).
    virtual void Reached(TVstNode *node) { (void)node; }
    // A node dropped with its subtree; the visitor may delete it from its tree.
    virtual void Dropped(TVstNode *node) { (void)node; }
    // A node taken up; Row is positioned on its TREEDAT row.
    virtual void Visit(TVstNode *node, TTrObj &record, TTblTRW &row) = 0;
};

// Walks Tree with Rows (any index is replaced by the primary one).
void WalkTallied(TVstDisp &tree, TTblTRW &rows, const TTallyWalkOptions &options,
                 ITallyVisitor &visitor);

} // namespace zq
