/*
 * Keeps a node tree in memory and hands out its Node pointers as opaque view handles. Each parent
 * owns its children, and the hidden m_root owns the top level, so handles stay valid for as long
 * as the tree lives. Navigation reads this structure, while calls back into the view add a line to
 * calls or raise steps, which lets a test compare both order and arguments.
 */
#pragma once
// A design tree without a view for the controller's walks: nodes own their records, and the
// calls the controller makes back into the view are recorded.
#include "database/WorkTree.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace zqtest {

class TestTree : public zq::IWorkTree
{
public:
    struct Node
    {
        std::unique_ptr<zq::TTrObj> record;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    // Appends a node with its record below Parent (nullptr: the top level).
    zq::TDesignNode *Add(zq::TDesignNode *parent, std::unique_ptr<zq::TTrObj> record)
    {
        Node *p = parent ? N(parent) : &m_root;
        auto node = std::make_unique<Node>();
        node->record = std::move(record);
        // A top-level node gets a null parent and not m_root, so a walk upwards through GetParent
        // ends at null.
        node->parent = parent ? p : nullptr;
        p->children.push_back(std::move(node));
        return H(p->children.back().get());
    }
    zq::TTrObj *GetTrObj(zq::TDesignNode *node) const override
    {
        return node ? N(node)->record.get() : nullptr;
    }
    zq::TDesignNode *GetParent(zq::TDesignNode *node) const override
    {
        return node ? H(N(node)->parent) : nullptr;
    }
    // Not recorded, so a walk that calls it leaves the expected call list unchanged.
    void SetHasChildren(zq::TDesignNode *, bool) override {}
    zq::TDesignNode *GetFirstChild(zq::TDesignNode *node) const override
    {
        // A null node means the top level, as in Add.
        const Node *n = node ? N(node) : &m_root;
        return n->children.empty() ? nullptr : H(n->children.front().get());
    }
    zq::TDesignNode *GetNextSibling(zq::TDesignNode *node) const override
    {
        const Node *n = N(node);
        // Top-level nodes have no parent to ask, so their siblings come from m_root. The search
        // stops one short of the end, and the last child falls through to null.
        const auto &siblings = n->parent ? n->parent->children : m_root.children;
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == n)
                return H(siblings[i + 1].get());
        return nullptr;
    }
    zq::TDesignNode *GetFirstSelected() const override { return selected; }
    void ShowNodeSheets(zq::TDesignNode *node) override
    {
        calls << QStringLiteral("sheets %1").arg(GetTrObj(node)->TrNo);
    }
    void UpdateParentFlags(zq::TDesignNode *node) override
    {
        calls << QStringLiteral("parents %1").arg(GetTrObj(node)->TrNo);
    }
    void UpdateRootMark() override { calls << QStringLiteral("root"); }
    void ShowProgress(const QString &, int maximum) override
    {
        calls << QStringLiteral("progress %1").arg(maximum);
    }
    void StepProgress() override { ++steps; }

    zq::TDesignNode *selected = nullptr;
    QStringList calls;
    int steps = 0;

private:
    static Node *N(zq::TDesignNode *h) { return reinterpret_cast<Node *>(h); }
    static zq::TDesignNode *H(const Node *n)
    {
        return reinterpret_cast<zq::TDesignNode *>(const_cast<Node *>(n));
    }
    Node m_root;
};

} // namespace zqtest
