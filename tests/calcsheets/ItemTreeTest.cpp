/*
 * Tests the walks over a tree's nodes in both orders and directions, and the copying of pictures
 * from an item node to a figure node. A walk object is started with its first or last node, where
 * the order is chosen, and then stepped until it returns null.
 */
#include "calcsheets/ItemTree.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

QString Walk(TVstItemWalk &walk, bool forward, bool preOrder)
{
    QStringList names;
    // Only the start call takes the order; the step calls get just the node, so the walk must
    // remember it.
    for (TVstNode *n = forward ? walk.GetFirstNode(preOrder) : walk.GetLastNode(preOrder); n;
         n = forward ? walk.GetNextNode(n) : walk.GetPrevNode(n))
        names << n->Text();
    return names.join(QLatin1Char(' '));
}

} // namespace

TEST(ItemTree, WalksGoLevelByLevelOrInTreeOrderBothWays)
{
    TVstNodes tree;
    TVstItemWalk walk(tree);
    // An empty tree gives null from every starting point, so the loop in Walk would not run at
    // all.
    EXPECT_EQ(walk.GetFirstNode(false), nullptr);
    EXPECT_EQ(walk.GetLastNode(false), nullptr);
    EXPECT_EQ(walk.GetFirstNode(true), nullptr);
    EXPECT_EQ(walk.GetLastNode(true), nullptr);
    TVstNode *a = tree.AddChildText(nullptr, QStringLiteral("A"));
    TVstNode *b = tree.AddChildText(nullptr, QStringLiteral("B"));
    tree.AddChildText(a, QStringLiteral("A1"));
    TVstNode *a2 = tree.AddChildText(a, QStringLiteral("A2"));
    tree.AddChildText(b, QStringLiteral("B1"));
    tree.AddChildText(a2, QStringLiteral("A2a"));
    // Level order finishes a whole depth first: B1 comes before A2a although A2a lies under A.
    EXPECT_EQ(Walk(walk, true, false), QStringLiteral("A B A1 A2 B1 A2a"));
    EXPECT_EQ(Walk(walk, false, false), QStringLiteral("A2a B1 A2 A1 B A"));
    EXPECT_EQ(Walk(walk, true, true), QStringLiteral("A A1 A2 A2a B B1"));
    EXPECT_EQ(Walk(walk, false, true), QStringLiteral("B1 B A2a A2 A1 A"));
}

TEST(ItemTree, FigureNodesTakeTheItemNodesPictures)
{
    TVstNodes items, figures;
    TVstNode *item = items.AddChildText(nullptr, QStringLiteral("掘削"));
    item->SetImageIndex(3);
    item->SetStateIndex(2);
    TVstNode *figure = figures.AddChildText(nullptr, QStringLiteral("図"));
    // A differing value beforehand shows that the selected picture is overwritten with the item's
    // normal picture, 3.
    figure->SetSelectedIndex(9);
    SetTreeNodeImages(*item, *figure, false);
    EXPECT_EQ(figure->ImageIndex(), 3);
    EXPECT_EQ(figure->SelectedIndex(), 3);
    EXPECT_EQ(figure->StateIndex(), 2);
    item->SetStateIndex(-1);
    SetTreeNodeImages(*item, *figure, true);
    // No state picture is copied too: -1 replaces the 2 from the first call.
    EXPECT_EQ(figure->StateIndex(), -1);
}
