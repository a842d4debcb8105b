/*
 * Builds a five-node text tree and checks that a forward walk visits both top nodes before their
 * children and that the backward walk gives the exact reverse. It then checks that an image index
 * can be carried over to a node of another tree class.
 */
#include "calcsheets/ui/VstItem.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

TEST(VstItem, TheItemTreeWalksItsOwnNodesChildrenLast)
{
    TVstItem tree;
    TVstNode *a = tree.AddChildText(nullptr, QStringLiteral("A"));
    TVstNode *b = tree.AddChildText(nullptr, QStringLiteral("B"));
    tree.AddChildText(a, QStringLiteral("A1"));
    tree.AddChildText(a, QStringLiteral("A2"));
    tree.AddChildText(b, QStringLiteral("B1"));
    QStringList forward, backward;
    for (TVstNode *n = tree.GetFirstNode(false); n; n = tree.GetNextNode(n))
        forward << n->Text();
    for (TVstNode *n = tree.GetLastNode(false); n; n = tree.GetPrevNode(n))
        backward << n->Text();
    EXPECT_EQ(forward.join(QLatin1Char(' ')), QStringLiteral("A B A1 A2 B1"));
    EXPECT_EQ(backward.join(QLatin1Char(' ')), QStringLiteral("B1 A2 A1 B A"));
    TTrvItem figures;
    TVstNode *f = figures.AddChildText(nullptr, QStringLiteral("図"));
    a->SetImageIndex(2);
    // The first node is the source: image 2 of a must arrive at f.
    SetTreeNodeImages(*a, *f, true);
    EXPECT_EQ(f->ImageIndex(), 2);
}
