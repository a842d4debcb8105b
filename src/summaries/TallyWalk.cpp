/*
 * Steps through the tree in display order, settles one verdict per node and lets that verdict
 * decide both whether the visitor sees the node and where the walk goes next. The tests run in a
 * fixed order and the first that applies wins. The table cursor is shared with the visitor, which
 * receives it standing on the node's own row.
 */
#include "summaries/TallyWalk.h"

#include "controls/TrNodeRules.h"
#include "database/DesignTables.h"
#include "mainwindow/VstDisp.h"

namespace zq {

namespace {

// The node's record: the tree's own, or for a copy in a summary's pane the one it carries.
TTrObj *RecordOf(const TVstDisp &tree, TVstNode *node)
{
    TTrObj *record = tree.Record(node);
    return record ? record : GetTrObj(node);
}

bool BranchUntallied(const TVstDisp &tree, TVstNode *node)
{
    return AllItemsCheckedIn(
        node, [](TVstNode *n) { return n->GetFirstChild(); },
        [](TVstNode *n) { return n->GetNextSibling(); },
        [&tree](TVstNode *n) { return RecordOf(tree, n); });
}

} // namespace

void WalkTallied(TVstDisp &tree, TTblTRW &rows, const TTallyWalkOptions &options,
                 ITallyVisitor &visitor)
{
    rows.SelectIndex(0);
    TVstNode *node = tree.FirstNode();
    if (node && options.AfterRoot)
        node = node->GetNext();
    while (node) {
        // Both successors are taken before any visitor call, because Dropped may delete the node.
        TVstNode *next = node->GetNext();
        TVstNode *branchEnd = node->GetNextBranch();
        visitor.Reached(node);
        TTrObj *record = RecordOf(tree, node);
        // The rule that passes the node over, if any.
        TTallyPass pass = TTallyPass::Visit;
        // FindKey also positions the cursor, which the ReadRecord below relies on.
        if (!record || !rows.FindKey({record->TrNo})) {
            pass = TTallyPass::Skip;
        } else if (record->TrLvl < options.MinLevel) {
            pass = TTallyPass::Skip;
        } else if (record->TrLvl > options.MaxLevel) {
            pass = TTallyPass::Jump;
        } else if (options.UntalliedBranch != TTallyPass::Visit &&
                   record->TrLvl >= options.BranchMinLevel && BranchUntallied(tree, node)) {
            pass = options.UntalliedBranch;
        } else {
            rows.ReadRecord();
            // This test comes first, so a level-4 node that is both unflagged and not picked up
            // follows UntalliedItem, not NotPickedUp.
            if (record->TrLvl == 4 && rows.GetFlag(trfQuantityInput) != 1)
                pass = options.UntalliedItem;
            else if (record->TrISlt != 1 || record->TrNo == 0)
                pass = options.NotPickedUp;
        }
        switch (pass) {
        case TTallyPass::Visit:
            visitor.Visit(node, *record, rows);
            break;
        case TTallyPass::Skip:
            break;
        case TTallyPass::Drop:
            visitor.Dropped(node);
            [[fallthrough]];
        case TTallyPass::Jump:
            // Continues behind the subtree; a Skip keeps the preorder successor and so still
            // enters the children.
            next = branchEnd;
            break;
        }
        node = next;
    }
}

} // namespace zq
