// Rules over work-breakdown tree nodes that carry their tree records.
#include "controls/TrNodeRules.h"
#include "TreeText.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"

#include <gtest/gtest.h>
#include <list>

using namespace zq;

namespace {
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A tree whose nodes carry records: "name:level" or "name:level:q" for an item that takes
// quantity input.
struct RecordTree
{
    TVstNodes tree;
    // The nodes keep pointers to these records. A std::list never moves its elements as it grows,
    // whereas a growing vector would leave the pointers dangling.
    std::list<TTrObj> records;
    std::map<QString, TVstNode *> nodes;

    explicit RecordTree(const char *text)
    {
        // BuildTree keys the nodes by their whole label. The loop splits it, so "I2:4:q" becomes
        // name I2, level 4, quantity input on; a label without the third part leaves that flag
        // off.
        nodes = zqtest::BuildTree(tree, S(text));
        std::map<QString, TVstNode *> byName;
        for (auto &[label, node] : nodes) {
            const QStringList parts = label.split(u':');
            TTrObj &r = records.emplace_back();
            r.TrLvl = qint16(parts.value(1).toInt());
            r.TrSryInp = parts.value(2) == QStringLiteral("q");
            r.TrNam = parts[0];
            node->SetData(&r);
            node->SetText(parts[0]);
            byName[parts[0]] = node;
        }
        // Replaced only after the loop, which is still walking the old map, so that lookups go by
        // bare name.
        nodes = byName;
    }
    TVstNode *operator[](const char *name) { return nodes[S(name)]; }
};
} // namespace

TEST(TrNodeRules, AllItemsCheckedWhenNoItemBelowTakesQuantities)
{
    struct Case
    {
        const char *tree, *node;
        bool checked;
    };
    // The records at level 4 are the items here. True needs at least one item below the node and
    // none that takes quantities; J1 in the last case lies in another branch and does not affect
    // K.
    const Case cases[] = {
        {"R:1(K:2(S:3(I1:4,I2:4)))", "R", true},
        {"R:1(K:2(S:3(I1:4,I2:4:q)))", "R", false},
        {"R:1(K:2(S:3(I1:4,I2:4:q)))", "I1", false}, // no items below an item
        {"R:1(K:2(S:3))", "R", false},               // no items at all
        {"R:1(K:2(S:3(I1:4(X:4:q))))", "R", true},   // not looked at below an item
        {"R:1(K:2(S:3(I1:4(X:4:q))))", "I1", false}, // the node itself is not counted
        {"R:1(K:2(S:3(I1:4)),L:2(T:3(J1:4:q)))", "K", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " at " + c.node);
        RecordTree t(c.tree);
        EXPECT_EQ(AllItemsChecked(t[c.node]), c.checked);
    }
    EXPECT_FALSE(AllItemsChecked(nullptr));
}

TEST(TrNodeRules, NextNodeOfTheSameOrAHigherLevelSkipsTheBranch)
{
    RecordTree t("A:1(A1:2(A1a:3,A1b:3),A2:2),B:1(B1:2)");
    struct Case
    {
        const char *from, *next;
    };
    // The answer is the next sibling or, failing that, the next sibling of the nearest ancestor
    // that has one: A1b climbs to A1 and gets A2. "-" stands for a null result.
    const Case cases[] = {
        {"A1", "A2"}, {"A1a", "A1b"}, {"A1b", "A2"}, {"A", "B"},
        {"A2", "B"},  {"B", "-"},     {"B1", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        TVstNode *next = NextNodeSameOrHigherLevel(t[c.from]);
        EXPECT_EQ(next ? next->Text() : S("-"), S(c.next));
    }
    EXPECT_EQ(NextNodeSameOrHigherLevel(nullptr), nullptr);
    EXPECT_EQ(GetTrObj(t["A"])->TrNam, S("A"));
    EXPECT_EQ(GetTrObj(nullptr), nullptr);
}
