/*
 * Checks the copying of tree master items into a design tree, with their records, paths and expand
 * marks. One in-memory tree implements both view interfaces, and the fixture loads the sample
 * masters into a node view and list that serve as the source. Each test picks a master node by
 * code, copies it or its subtree into the fake tree and reads the outcome from the tree's outline,
 * its records or the hook's log. The master list and view have to be loaded before any node can be
 * looked up, which SetUp does.
 */
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/MasterSubtree.h"
#include "database/SampleMasters.h"
#include "foundation/SheetKinds.h"

#include <functional>

#include <gtest/gtest.h>

using namespace zq;

namespace {

// A design tree in memory that plays either kind of view.
class FakeTree : public IVstNodeTree, public ITrvNodeTree
{
public:
    // Owned by its parent's list. Parent is null for top nodes, although they are stored under
    // Root.
    struct Node
    {
        Node *Parent = nullptr;
        std::unique_ptr<TTrObj> Record;
        QString Caption;
        bool HasChildren = false;
        std::vector<std::unique_ptr<Node>> Children;
    };
    // TDesignNode is only a handle here: it is a Node pointer cast there and back and is not
    // dereferenced as a TDesignNode.
    static Node *N(TDesignNode *n) { return reinterpret_cast<Node *>(n); }
    static TDesignNode *H(Node *n) { return reinterpret_cast<TDesignNode *>(n); }

    // Accepts a null node, unlike GetParent and SetHasChildren, which dereference theirs.
    TTrObj *GetTrObj(TDesignNode *node) const override
    {
        return node ? N(node)->Record.get() : nullptr;
    }
    TDesignNode *GetParent(TDesignNode *node) const override { return H(N(node)->Parent); }
    void SetHasChildren(TDesignNode *node, bool hasChildren) override
    {
        N(node)->HasChildren = hasChildren;
    }
    TDesignNode *InsertTrNode(TDesignNode *node, int mode, std::unique_ptr<TTrObj> record) override
    {
        // The fake appends in every case, so another insert mode would give a wrong order; the
        // check makes that visible.
        EXPECT_EQ(mode, imLastChild);
        return Add(node, QString(), std::move(record));
    }
    TDesignNode *AddChild(TDesignNode *parent, const QString &caption,
                          std::unique_ptr<TTrObj> record) override
    {
        return Add(parent, caption, std::move(record));
    }
    void NodeAdded(TDesignNode *node) override { Added << N(node)->Record->TrCode; }

    // "code(level)" of every node, depth first, children indented by their depth.
    QStringList Outline() const
    {
        QStringList lines;
        std::function<void(const Node &, int)> walk = [&](const Node &n, int depth) {
            for (const auto &c : n.Children) {
                // The "+" shows the children flag, not real children: a node can carry it while
                // nothing below it was copied.
                lines << QString(depth, QLatin1Char(' ')) + c->Record->TrCode +
                             (c->HasChildren ? QStringLiteral("+") : QString());
                walk(*c, depth + 1);
            }
        };
        walk(Root, 0);
        return lines;
    }
    // Finds the nth node with the code, depth first and counted from 0. The counter is shared by
    // all levels of the recursion and goes down only on a match, since && stops before it
    // otherwise.
    Node *Find(const QString &code, int nth = 0)
    {
        std::function<Node *(Node &)> walk = [&](Node &n) -> Node * {
            for (auto &c : n.Children) {
                if (c->Record->TrCode == code && nth-- == 0)
                    return c.get();
                if (Node *f = walk(*c))
                    return f;
            }
            return nullptr;
        };
        return walk(Root);
    }

    Node Root;
    QStringList Added;

private:
    TDesignNode *Add(TDesignNode *parent, const QString &caption, std::unique_ptr<TTrObj> record)
    {
        Node *p = parent ? N(parent) : &Root;
        auto n = std::make_unique<Node>();
        // Top nodes keep a null parent so that a walk up the tree ends there and does not reach
        // Root, which has no record.
        n->Parent = parent ? p : nullptr;
        n->Record = std::move(record);
        n->Caption = caption;
        p->Children.push_back(std::move(n));
        // The node is held by a unique_ptr, so this handle stays valid when the vector grows.
        return H(p->Children.back().get());
    }
};

// FakeTree is both kinds of tree, so passing it directly to the overloaded copy functions would be
// ambiguous. These two helpers name the interface wanted.
IVstNodeTree &vst(FakeTree &t)
{
    return t;
}
ITrvNodeTree &trv(FakeTree &t)
{
    return t;
}

class MasterSubtreeTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_GT(LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        // The cache outlives a single test. Without clearing, entries read from an earlier test's
        // database would answer the load below.
        TreeMasterCache().Clear();
        LoadTreeMaster(Db(), nullptr, &m_view, &m_list, QStringLiteral("20240601"),
                       QStringLiteral("99999"), 1, 1, true);
    }
    void TearDown() override
    {
        TreeMasterCache().Clear();
        DbTest::TearDown();
    }
    // Returns the first node with the code in view order. A code can occur under several branches,
    // and the later ones are not reached this way.
    TMasterNode *Master(const char *code)
    {
        for (TMasterNode *n = m_view.FindFirst(); n; n = m_view.FindNext(n))
            if (m_view.Item(n)->Str(trmMSYOCODE) == QLatin1String(code))
                return n;
        return nullptr;
    }

    TMemNodeView m_view;
    TMstLstTRM m_list;
};

// B codes are level 1, C level 2, D level 3, E level 4 and M level 5. C1100 with maximum 3 copies
// its D children without a "+", as their own children lie beyond the limit. With siblings, the
// copy starts at the given node and goes on with those after it.
TEST_P(MasterSubtreeTest, SubtreeIsCopiedDownToTheMaximumLevel)
{
    struct Case
    {
        const char *start;
        int maxLevel;
        bool siblings;
        QStringList outline;
    };
    const Case cases[] = {
        {"C1100", 3, false, {"C1100+", " D1110", " D1120"}},
        {"D1110", 5, false, {"D1110+", " E1111+", "  M1001", " E1112"}},
        {"D1110", 4, true, {"D1110+", " E1111", " E1112", "D1120+", " E1121", " E1122"}},
        {"C2100", 2, true, {"C2100"}}, // its level is the maximum: no expand button
        {"M1001", 4, true, {}},        // below the maximum level: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        FakeTree tree;
        TDesignNode *first = AddMasterSubtree(c.maxLevel, vst(tree), nullptr, c.siblings, 1, 0,
                                              m_view, Master(c.start));
        EXPECT_EQ(tree.Outline(), c.outline);
        // The return value is the first node made, and null when the level limit leaves nothing to
        // copy.
        EXPECT_EQ(first != nullptr, !c.outline.isEmpty());
        EXPECT_TRUE(tree.Added.isEmpty()); // the design tree has no added-hook
    }
}

TEST_P(MasterSubtreeTest, NodesCarryTheMasterItemAndTheirPath)
{
    FakeTree tree;
    // The values 1 and 7 passed here come back below as TrISlt and TrWSlt.
    AddMasterSubtree(5, vst(tree), nullptr, false, 1, 7, m_view, Master("B1000"));
    FakeTree::Node *n = tree.Find(QStringLiteral("E1111"));
    ASSERT_TRUE(n);
    const TTrObj &r = *n->Record;
    EXPECT_EQ(r.TrGyomu, 1);
    EXPECT_EQ(r.TrNo, 50);
    EXPECT_EQ(r.TrLvl, 4);
    EXPECT_EQ(r.TrOrder, 1);
    EXPECT_EQ(r.TrGrp, SheetGroupFromCode(QStringLiteral("V0000")));
    EXPECT_EQ(r.TrMrk, 0);
    EXPECT_EQ(r.TrISlt, 1);
    EXPECT_EQ(r.TrWSlt, 7);
    EXPECT_EQ(r.TrStd, 1);
    EXPECT_EQ(r.TrSpc, 0);
    EXPECT_EQ(r.TrNam, QStringLiteral("掘削(土砂)"));
    EXPECT_EQ(r.TrKika, QStringLiteral("オープンカット"));
    EXPECT_EQ(r.TrTani, QStringLiteral("m3"));
    ASSERT_TRUE(r.LsList && r.TrXml);
    EXPECT_EQ(r.LsList->Count(), 0);
    // Tally classes "02", "104" and the main work type.
    EXPECT_EQ(r.TrSyukei.Kind, 2);
    EXPECT_EQ(r.TrSyukei.Flag, 5);
    EXPECT_EQ(r.TrSyukei.Code, QStringLiteral("0101"));
    // The master's calculation block is kept; the unit-quantity code and the path are added.
    TXMLNode *block = r.TrXml->FindNode(r.TrXml->FindRoot(), {QStringLiteral("%blcalc")});
    ASSERT_TRUE(block);
    EXPECT_EQ(r.TrXml->ReadString(block, QStringLiteral("%amcal")), QStringLiteral("1"));
    EXPECT_EQ(r.TrXml->ReadString(block, QStringLiteral("%utc")), QStringLiteral("T0101"));
    EXPECT_EQ(r.TrXml->ReadString(block, QStringLiteral("%trdna")),
              QStringLiteral("B1000,C1100,D1110,E1111"));

    // Without a unit-quantity code no "%utc"; a level-1 node's path is its own code.
    const TTrObj &e1112 = *tree.Find(QStringLiteral("E1112"))->Record;
    TXMLNode *b2 = e1112.TrXml->FindNode(e1112.TrXml->FindRoot(), {QStringLiteral("%blcalc")});
    ASSERT_TRUE(b2);
    EXPECT_FALSE(e1112.TrXml->GetNodeText(b2, QStringLiteral("%utc")));
    EXPECT_EQ(e1112.TrSyukei.Kind, 0);
    EXPECT_EQ(e1112.TrSyukei.Flag, 0);
    EXPECT_EQ(GetMsyoCodePath(tree, FakeTree::H(tree.Find(QStringLiteral("B1000")))),
              QStringLiteral("B1000"));
    // The found path leads FindTreeMasterNode back to the same master item.
    m_list.Sort();
    TMasterNode *back = FindTreeMasterNode(m_view, m_list, r.TrCode, r.TrGyomu, r.TrXml.get());
    ASSERT_TRUE(back);
    // Sequence 50 is the item under B1000, so the path written during the copy was enough to find
    // its origin.
    EXPECT_EQ(m_view.Item(back)->Int(trmSEQUENCENO), 50);
}

TEST_P(MasterSubtreeTest, PlainTreeNodesHaveCaptionsAndRunTheHook)
{
    FakeTree tree;
    TDesignNode *top = NewTreeNodeFromMaster(4, trv(tree), nullptr, 0, 0, m_view, Master("D1210"));
    ASSERT_TRUE(top);
    EXPECT_EQ(FakeTree::N(top)->Caption, QStringLiteral("植生工"));
    // The flag is set although no child is copied: the node can show an expand button before its
    // children exist.
    EXPECT_TRUE(FakeTree::N(top)->HasChildren);
    EXPECT_TRUE(FakeTree::N(top)->Children.empty()); // one node only
    EXPECT_EQ(FakeTree::N(top)->Record->TrPNo, -1);
    // Adds E1211 and the sibling after it below the existing node, and the hook must run once per
    // node in the order of insertion.
    AddMasterSubtree(4, trv(tree), top, true, 0, 0, m_view, Master("E1211"));
    EXPECT_EQ(tree.Added, (QStringList{"D1210", "E1211", "E1212"}));
    EXPECT_EQ(tree.Find(QStringLiteral("E1211"))->Caption, QStringLiteral("種子散布"));
    EXPECT_EQ(tree.Find(QStringLiteral("E1212"))->Caption,
              QStringLiteral("張芝(試行)（一日限りの試行単価）"));
    EXPECT_EQ(NewTreeNodeFromMaster(4, trv(tree), nullptr, 0, 0, m_view, nullptr), nullptr);
}

ZQ_DB_TEST_SUITE(MasterSubtreeTest);

} // namespace
