// The node tree without a window: navigation, insertion and moving modes, selection and focus,
// expansion, the cached node lists and the off-screen walks.
#include "TreeText.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"
#include "database/TreeMaster.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::BuildTree;
using zqtest::Captions;
using zqtest::TreeText;

namespace {
// Decodes the literal as UTF-8 rather than the local 8-bit encoding, because captions here go
// beyond ASCII.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Counts the nodes the tree frees.
class CountingTree : public TVstNodes
{
public:
    // Captions in the order in which the nodes were freed. Text is kept instead of pointers, which
    // would dangle.
    QStringList freed;
    // Number of DoChange calls, which lets a test tell one selection change from two.
    int changes = 0;

protected:
    // The caption is read inside the hook, so the node must still be intact when the tree calls
    // it.
    void DoFreeNode(TVstNode *node) override { freed << node->Text(); }
    void DoChange(TVstNode *) override { ++changes; }
};
} // namespace

TEST(VstTree, NewNodesKeepTheDefaultsAndTheirObject)
{
    TVstNodes tree;
    int object = 7;
    // The tree is handed only the address of a local variable, and the same address must come back
    // from DataAs.
    TVstNode *n = tree.AddChild(nullptr, S("体系"), &object);
    EXPECT_EQ(n->Text(), S("体系"));
    EXPECT_EQ(n->ImageIndex(), -1);
    EXPECT_EQ(n->StateIndex(), -1);
    EXPECT_EQ(n->SelectedIndex(), -1);
    EXPECT_FALSE(n->Ghosted());
    EXPECT_EQ(n->DataAs<int>(), &object);
    EXPECT_EQ(n->DataAs<double>(), nullptr); // read back only as its own type
    EXPECT_EQ(tree.AddChildText(n, S("x"))->DataAs<int>(), nullptr);
    // A node built directly, without being inserted in the tree, carries the default caption.
    EXPECT_EQ(TVstNode(&tree).Text(), S("Node"));
}

TEST(VstTree, InsertModesPlaceTheNewNode)
{
    struct Case
    {
        const char *target;
        TVTNodeAttachMode mode;
        const char *result;
    };
    // Without a target the modes refer to the whole top level: "before" and "first child" put X in
    // front of A, "after" and "last child" put it behind B. With amNoWhere no node is made,
    // whatever the target.
    const Case cases[] = {
        {"A1", amInsertBefore, "A(X,A1,A2),B"}, {"A1", amInsertAfter, "A(A1,X,A2),B"},
        {"A", amAddChildFirst, "A(X,A1,A2),B"}, {"A", amAddChildLast, "A(A1,A2,X),B"},
        {"B", amAddChildLast, "A(A1,A2),B(X)"}, {"", amInsertBefore, "X,A(A1,A2),B"},
        {"", amInsertAfter, "A(A1,A2),B,X"},    {"", amAddChildFirst, "X,A(A1,A2),B"},
        {"", amAddChildLast, "A(A1,A2),B,X"},   {"A", amNoWhere, "A(A1,A2),B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.mode));
        TVstNodes tree;
        auto nodes = BuildTree(tree, S("A(A1,A2),B"));
        // A target with no characters becomes nullptr, the top level. Looking it up in the map
        // instead would add an entry for it.
        TVstNode *target = *c.target ? nodes[S(c.target)] : nullptr;
        TVstNode *added = tree.InsertNode(target, S("X"), c.mode);
        EXPECT_EQ(added == nullptr, c.mode == amNoWhere);
        EXPECT_EQ(TreeText(tree), S(c.result));
        // The starting tree has four nodes, A, A1, A2 and B, and X makes five.
        EXPECT_EQ(tree.GetTotalCount(), c.mode == amNoWhere ? 4 : 5);
    }
    TVstNodes tree;
    auto nodes = BuildTree(tree, S("A(A1)"));
    // InsertText takes no mode and places the new node before its target.
    tree.InsertText(nodes[S("A1")], S("X"));
    EXPECT_EQ(TreeText(tree), S("A(X,A1)"));
}

TEST(VstTree, NavigationWalksPreOrderOverCollapsedNodesToo)
{
    TVstNodes tree;
    // No node is expanded here, yet both walks must reach A1a, because they follow the structure
    // and not what is shown.
    auto n = BuildTree(tree, S("A(A1(A1a),A2),B(B1)"));
    QStringList forward, backward;
    for (TVstNode *x = tree.GetFirst(); x; x = x->GetNext())
        forward << x->Text();
    for (TVstNode *x = tree.GetLast(); x; x = x->GetPrev())
        backward << x->Text();
    EXPECT_EQ(forward.join(u','), S("A,A1,A1a,A2,B,B1"));
    // The backward walk is the exact reverse of the forward one: a parent comes after its last
    // descendant.
    EXPECT_EQ(backward.join(u','), S("B1,B,A2,A1a,A1,A"));

    struct Case
    {
        const char *node, *parent, *firstChild, *next, *prev, *branch;
        int level, index;
    };
    // "-" stands for no node. The branch column climbs until an ancestor has a next sibling: A1a
    // has none of its own, but its parent A1 is followed by A2, so A2 is the answer. From A2 the
    // climb reaches A and gives B, and from B1 it runs out. Levels and indexes count from 0.
    const Case cases[] = {
        {"A", "-", "A1", "B", "-", "B", 0, 0},    {"A1", "A", "A1a", "A2", "-", "A2", 1, 0},
        {"A1a", "A1", "-", "-", "-", "A2", 2, 0}, {"A2", "A", "-", "-", "A1", "B", 1, 1},
        {"B1", "B", "-", "-", "-", "-", 1, 0},
    };
    // Turns a missing node into "-", so that absent relations can be compared as text too.
    const auto name = [](TVstNode *x) { return x ? x->Text() : QStringLiteral("-"); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        TVstNode *x = n[S(c.node)];
        EXPECT_EQ(name(x->GetParent()), S(c.parent));
        EXPECT_EQ(name(x->GetFirstChild()), S(c.firstChild));
        EXPECT_EQ(name(x->GetNextSibling()), S(c.next));
        EXPECT_EQ(name(x->GetPrevSibling()), S(c.prev));
        EXPECT_EQ(name(x->GetNextBranch()), S(c.branch));
        EXPECT_EQ(x->GetLevel(), c.level);
        EXPECT_EQ(x->GetIndex(), c.index);
    }
    EXPECT_EQ(tree.GetTotalCount(), 6);
}

TEST(VstTree, MoveModesCarryTheSubtree)
{
    struct Case
    {
        const char *node, *target;
        TVTNodeAttachMode mode;
        bool moved;
        const char *result;
    };
    // The moved column is the expected return value. It tells whether the move was carried out,
    // not whether the order changed: A1 placed after itself returns true and leaves the tree as it
    // was.
    const Case cases[] = {
        {"A2", "A1", amInsertBefore, true, "A(A2,A1(A1a)),B(B1)"},
        {"A1", "A2", amInsertAfter, true, "A(A2,A1(A1a)),B(B1)"},
        {"A1", "B", amAddChildFirst, true, "A(A2),B(A1(A1a),B1)"},
        {"A1", "B", amAddChildLast, true, "A(A2),B(B1,A1(A1a))"},
        {"A", "B1", amInsertAfter, true, "B(B1,A(A1(A1a),A2))"},
        // Nowhere given with "last child": after the last top-level node, not after B1.
        {"A1a", "", amAddChildLast, true, "A(A1,A2),B(B1),A1a"},
        {"A2", "", amAddChildFirst, true, "A2,A(A1(A1a)),B(B1)"},
        {"A2", "", amInsertBefore, true, "A2,A(A1(A1a)),B(B1)"},
        {"A1", "A1", amInsertAfter, true, "A(A1(A1a),A2),B(B1)"},
        // Into its own subtree, or nowhere: nothing moves.
        {"A", "A1a", amAddChildLast, false, "A(A1(A1a),A2),B(B1)"},
        {"A", "A", amAddChildFirst, false, "A(A1(A1a),A2),B(B1)"},
        {"A1", "B", amNoWhere, false, "A(A1(A1a),A2),B(B1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.node) + " -> " + c.target);
        TVstNodes tree;
        // A fresh tree for each case, so that no move starts from the result of another.
        auto n = BuildTree(tree, S("A(A1(A1a),A2),B(B1)"));
        TVstNode *node = n[S(c.node)];
        // The flag serves as a probe: a move that is carried out clears it, a refused one must
        // leave it set.
        node->SetGhosted(true);
        // Fills the cached list before the move, so a list left stale would fail the comparison
        // with the walk below.
        const auto before = tree.GetAllItems(); // refreshed by a move
        EXPECT_EQ(node->MoveTo(*c.target ? n[S(c.target)] : nullptr, c.mode), c.moved);
        EXPECT_EQ(TreeText(tree), S(c.result));
        EXPECT_EQ(node->Ghosted(), !c.moved);
        // The subtree is carried along and not copied or dropped, so the six nodes remain six.
        EXPECT_EQ(tree.GetTotalCount(), 6);
        QStringList walked;
        for (TVstNode *x = tree.GetFirst(); x; x = x->GetNext())
            walked << x->Text();
        // The walk follows the links between nodes, while GetAllItems answers from its cache.
        // Comparing them shows that both agree on the new order.
        EXPECT_EQ(Captions(tree.GetAllItems()), walked.join(u','));
        for (TVstNode *x = tree.GetFirst(); x; x = x->GetNext()) {
            // The index a node reports must be its real position among the parent's children, also
            // for the siblings that shifted to fill or make a gap. Top-level nodes have no parent
            // and are passed over.
            if (TVstNode *p = x->GetParent()) {
                EXPECT_EQ(p->Child(x->GetIndex()), x);
            }
        }
    }
}

TEST(VstTree, CachedListsFollowInsertionsDeletionsAndSelection)
{
    CountingTree tree;
    auto n = BuildTree(tree, S("A(A1,A2),B"));
    EXPECT_EQ(Captions(tree.GetAllItems()), S("A,A1,A2,B"));
    // The list was read just before, so this insertion must make the tree rebuild it, with A1a
    // placed right after its parent.
    tree.AddChildText(n[S("A1")], S("A1a"));
    EXPECT_EQ(Captions(tree.GetAllItems()), S("A,A1,A1a,A2,B"));

    tree.SetMultiSelect(true);
    // Two nodes can be selected together only because multiple selection was switched on first. B
    // stands first in the argument and gets the focus, although the selected list comes out in
    // tree order.
    tree.SelectNodes({n[S("B")], n[S("A1")]}, true, false);
    EXPECT_EQ(Captions(tree.GetSelectedItems()), S("A1,B")); // in tree order
    EXPECT_EQ(tree.GetSelectedCount(), 2);
    EXPECT_EQ(tree.GetFocused(), n[S("B")]);

    // Deleting A1 takes its child A1a with it and removes A1 from the selection, while B stays
    // selected.
    n[S("A1")]->Delete();
    EXPECT_EQ(Captions(tree.GetAllItems()), S("A,A2,B"));
    EXPECT_EQ(Captions(tree.GetSelectedItems()), S("B"));
    // The parent is reported before its child.
    EXPECT_EQ(tree.freed, QStringList({S("A1"), S("A1a")}));
    EXPECT_EQ(tree.GetTotalCount(), 3);

    n[S("B")]->Delete(); // the focused node: nobody is focused after it
    EXPECT_EQ(tree.GetFocused(), nullptr);
    EXPECT_EQ(tree.GetSelectedCount(), 0);
    EXPECT_EQ(tree.GetFirstSelected(), nullptr);

    tree.Clear();
    EXPECT_EQ(tree.GetTotalCount(), 0);
    EXPECT_TRUE(tree.GetAllItems().empty());
    // Five nodes were ever added: A1 and A1a went with the first deletion, B with the second, and
    // Clear freed A and A2. None may be reported twice.
    EXPECT_EQ(tree.freed.size(), 5);
}

TEST(VstTree, SelectionRulesOfSingleAndMultipleSelection)
{
    CountingTree tree;
    auto n = BuildTree(tree, S("A(A1,A2),B"));
    tree.SetSelected(n[S("A1")], true);
    tree.SetSelected(n[S("B")], true); // single selection: B replaces A1
    EXPECT_EQ(Captions(tree.GetSelectedItems()), S("B"));
    // Two calls gave two notices, so dropping A1 in favour of B is part of the second change and
    // is not reported separately.
    EXPECT_EQ(tree.changes, 2);

    // Switching to multiple selection keeps B selected, which is why A1 now joins it instead of
    // replacing it.
    tree.SetMultiSelect(true);
    tree.SetSelected(n[S("A1")], true);
    EXPECT_EQ(Captions(tree.GetSelectedItems()), S("A1,B"));
    EXPECT_TRUE(n[S("A1")]->GetSelected());
    // The search goes on in tree order from the given node and passes over A2, which is not
    // selected.
    EXPECT_EQ(n[S("A1")]->GetNextSelected(), n[S("B")]);
    EXPECT_EQ(n[S("B")]->GetNextSelected(), nullptr);

    tree.SelectNodes({n[S("A2")]}, false, true); // extend
    EXPECT_EQ(Captions(tree.GetSelectedItems()), S("A1,A2,B"));
    tree.SelectNodes({}, true, false); // nothing: the selection and the focus go
    EXPECT_EQ(tree.GetSelectedCount(), 0);
    EXPECT_EQ(tree.GetFocused(), nullptr);

    tree.SetFocused(n[S("A")]);
    tree.SetSelected(n[S("A")], true);
    tree.SetSelected(nullptr, true); // nullptr: only the focus goes
    EXPECT_EQ(tree.GetFocused(), nullptr);
    EXPECT_EQ(tree.GetSelectedCount(), 1);
    tree.SetFocused(n[S("A")]);
    // Clearing the selection takes the focus away too, unlike SetSelected with nullptr above,
    // which left A selected.
    tree.ClearSelected();
    EXPECT_EQ(tree.GetSelectedCount(), 0);
    EXPECT_EQ(tree.GetFocused(), nullptr);
}

TEST(VstTree, NeighbourOfARemovedSelection)
{
    struct Case
    {
        const char *selected, *node, *neighbour;
        const char *hidden;
    };
    // The search looks forward among the siblings first, then backward, then at the parent. With
    // A1 and A2 selected, A1 leads past A2 to A3. With B and C selected, nothing is free after B,
    // so the search turns back to A. With all three top-level nodes selected there is no candidate
    // left and no parent to fall back on.
    const Case cases[] = {
        {"A1", "A1", "A2", ""},      // the next sibling
        {"A1,A2", "A1", "A3", ""},   // the next that is not selected
        {"A3", "A3", "A2", ""},      // the previous sibling
        {"A3", "A3", "A1", "A2"},    // hidden siblings are passed over
        {"A1,A2,A3", "A2", "A", ""}, // the parent
        {"B,C", "B", "A", ""},       // top level: the previous sibling
        {"A,B", "", "C", ""},        // none given: the first unselected top-level node
        {"A,B,C", "B", "-", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " " + c.node);
        TVstNodes tree;
        // Must come before the selecting loop. Under single selection each node would replace the
        // one before, and only the last of the list would stay selected.
        tree.SetMultiSelect(true);
        auto n = BuildTree(tree, S("A(A1,A2,A3),B,C"));
        for (const QString &s : S(c.selected).split(u','))
            tree.SetSelected(n[s], true);
        // Nodes are hidden only after the selection is made, and they are still in the tree when
        // the neighbour is sought.
        if (*c.hidden)
            tree.SetVisible(n[S(c.hidden)], false);
        TVstNode *neighbour = tree.GetNeighbour(*c.node ? n[S(c.node)] : nullptr);
        EXPECT_EQ(neighbour ? neighbour->Text() : S("-"), S(c.neighbour));
    }
    // A single top-level node has neither a sibling nor a parent to offer.
    TVstNodes single;
    TVstNode *only = single.AddChildText(nullptr, S("A"));
    single.SetSelected(only, true);
    EXPECT_EQ(single.GetNeighbour(only), nullptr);
}

TEST(VstTree, ExpandAndCollapseRecursivelyAndTheCollapseRule)
{
    TVstNodes tree;
    auto n = BuildTree(tree, S("A(A1(A1a),A2),B(B1)"));
    // With nullptr the call covers the whole tree. Leaves report themselves expanded afterwards as
    // well.
    tree.Expand(nullptr, true);
    for (TVstNode *x : tree.GetAllItems())
        EXPECT_TRUE(x->Expanded()) << x->Text().toStdString();
    // Without recursion only A closes. A1 keeps its own expanded state, but A1a is no longer fully
    // visible, since one closed ancestor is enough to hide it.
    n[S("A")]->Collapse(false);
    EXPECT_FALSE(n[S("A")]->Expanded());
    EXPECT_TRUE(n[S("A1")]->Expanded());
    EXPECT_FALSE(tree.IsFullyVisible(n[S("A1a")]));
    EXPECT_EQ(tree.GetLast(true), n[S("B1")]);
    // B1 was the last shown node while B stood open. With B closed the answer becomes B itself,
    // whereas GetLast(false) ignores expansion and still gives B1.
    n[S("B")]->Collapse(true);
    EXPECT_EQ(tree.GetLast(true), n[S("B")]);
    EXPECT_EQ(tree.GetLast(false), n[S("B1")]);

    // Collapsing the branch that holds the focused node hands selection and focus to the
    // collapsed node.
    tree.Expand(nullptr, true);
    // Focus and selection sit on A1a, two levels below A, so collapsing its parent A1 would leave
    // both on a node that is no longer shown.
    tree.SetFocused(n[S("A1a")]);
    tree.SetSelected(n[S("A1a")], true);
    n[S("A1")]->Collapse();
    EXPECT_EQ(tree.GetFocused(), n[S("A1")]);
    EXPECT_EQ(Captions(tree.GetSelectedItems()), S("A1"));
    // Collapsing elsewhere leaves them.
    n[S("B")]->Collapse();
    EXPECT_EQ(tree.GetFocused(), n[S("A1")]);

    // Making a node visible opens its ancestors.
    tree.Collapse(nullptr, true);
    n[S("A1a")]->MakeVisible();
    EXPECT_TRUE(tree.IsFullyVisible(n[S("A1a")]));
    // Only the path from A1a up to the top is opened. B lies in another branch and stays closed.
    EXPECT_FALSE(n[S("B")]->Expanded());
}

TEST(VstTree, VisibleFlagsAndFirstShownNodes)
{
    TVstNodes tree;
    auto n = BuildTree(tree, S("A(A1(A1a),A2),B(B1)"));
    EXPECT_TRUE(tree.AllVisible(nullptr));
    tree.SetVisible(n[S("A1a")], false);
    EXPECT_FALSE(tree.AllVisible(nullptr));
    // Only A1a is hidden, two levels down, so the question covers the whole subtree and not just
    // the direct children.
    EXPECT_FALSE(tree.AllVisible(n[S("A")]));
    EXPECT_TRUE(tree.AllVisible(n[S("B")]));
    tree.SetVisible(n[S("A")], false);
    // Hiding A passes over its whole branch: the first shown node is B, not A1, although A1 itself
    // was never hidden.
    EXPECT_EQ(tree.GetFirst(true), n[S("B")]);
    EXPECT_EQ(tree.GetFirst(false), n[S("A")]);
}

TEST(VstTree, IterateSubtreeVisitsInPreOrderAndStopsWhenAsked)
{
    TVstNodes tree;
    auto n = BuildTree(tree, S("A(A1(A1a),A2),B(B1)"));
    struct Case
    {
        const char *start;
        bool childrenOnly;
        const char *stopAt, *visited;
    };
    // With childrenOnly the start node is left out but its descendants at every depth are visited,
    // so A gives A1,A1a,A2. For the leaf B1 the callback is not called at all.
    const Case cases[] = {
        {"", false, "", "A,A1,A1a,A2,B,B1"},
        {"A", false, "", "A,A1,A1a,A2"},
        {"A", true, "", "A1,A1a,A2"},
        {"", false, "A1a", "A,A1,A1a"},
        {"B1", true, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.childrenOnly ? " children" : ""));
        QStringList visited;
        tree.IterateSubtree(*c.start ? n[S(c.start)] : nullptr, c.childrenOnly,
                            [&](TVstNode &node, bool &abort) {
                                visited << node.Text();
                                // The node is recorded before abort is set, so the one that stops
                                // the walk is still part of the result: stopping at A1a gives
                                // A,A1,A1a, and A2 is not reached.
                                abort = node.Text() == S(c.stopAt);
                            });
        EXPECT_EQ(visited.join(u','), S(c.visited));
    }
}

TEST(VstNodes, WalksDepthFirstOrLevelByLevel)
{
    struct Case
    {
        const char *tree;
        bool depthFirst;
        const char *walk;
    };
    // Level by level means all top-level nodes first, then all their children, then the next
    // depth. In the larger tree that is A,B, then A1,A2,B1, then A1a,A1b,A2a,B1a.
    const Case cases[] = {
        {"A(A1,A2),B(B1)", false, "A,B,A1,A2,B1"},
        {"A(A1,A2),B(B1)", true, "A,A1,A2,B,B1"},
        {"A(A1(A1a,A1b),A2(A2a)),B(B1(B1a))", false, "A,B,A1,A2,B1,A1a,A1b,A2a,B1a"},
        {"A(A1(A1a,A1b),A2(A2a)),B(B1(B1a))", true, "A,A1,A1a,A1b,A2,A2a,B,B1,B1a"},
        {"A", false, "A"},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tree);
        TVstNodes tree;
        BuildTree(tree, S(c.tree));
        QStringList walk;
        // Only FindFirst is told the order. FindNext gets just the node, so the tree has to
        // remember the order, and a second walk of the other kind must not be started in between.
        for (TVstNode *x = tree.FindFirst(c.depthFirst); x; x = tree.FindNext(x))
            walk << x->Text();
        EXPECT_EQ(walk.join(u','), S(c.walk));
    }
}

TEST(VstNodes, ServeAsTheTreeMasterNodeView)
{
    // The loader builds the same tree in this view as in its own memory view.
    TMstLstTRM list;
    // Each row goes under the nearest earlier row that is one level higher, with 1 as the top
    // level. 盛土 has level 2 and follows a row of level 3, so it closes 掘削 and becomes the second
    // child of 土工.
    const std::pair<int, const char *> rows[] = {
        {1, "土工"}, {2, "掘削"}, {3, "機械掘削"}, {2, "盛土"}, {1, "舗装"}, {2, "路盤"},
    };
    for (const auto &[level, name] : rows) {
        TMstItmTRM *item = list.NewItem(true);
        item->SetInt(trmTREELEVEL, level);
        item->SetStr(trmMSYONAME, S(name));
    }
    TVstNodes tree;
    // The view has no nodes of its own to show: what the loader builds through it appears in the
    // tree, where TreeText reads it.
    TVstMasterNodes view(tree);
    TMemNodeView memory;
    BuildTreeMasterNodes(view, list);
    BuildTreeMasterNodes(memory, list);
    EXPECT_EQ(TreeText(tree), S("土工(掘削(機械掘削),盛土),舗装(路盤)"));
    TMasterNode *a = view.FindFirst();
    TMasterNode *b = memory.FindFirst();
    // Each view has its own handles, so a handle may be passed only to the view it came from.
    // Relations are therefore compared by caption.
    const auto name = [](const TMasterNodeView &v, TMasterNode *handle) {
        return handle ? v.Caption(handle) : QStringLiteral("-");
    };
    for (; a && b; a = view.FindNext(a), b = memory.FindNext(b)) {
        EXPECT_EQ(view.Caption(a), memory.Caption(b));
        // Both views were built from the same list, so here the items themselves can be compared.
        EXPECT_EQ(view.Item(a), memory.Item(b));
        EXPECT_EQ(name(view, view.GetParent(a)), name(memory, memory.GetParent(b)));
        EXPECT_EQ(name(view, view.GetFirstChild(a)), name(memory, memory.GetFirstChild(b)));
        EXPECT_EQ(name(view, view.GetNextSibling(a)), name(memory, memory.GetNextSibling(b)));
    }
    EXPECT_EQ(view.GetFirstChild(nullptr), view.FindFirst()); // nullptr stands for the top level
    // The loop ends as soon as either walk does. Only when both handles are null did the two views
    // have the same number of nodes.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    view.Clear();
    EXPECT_EQ(tree.GetTotalCount(), 0);
}
