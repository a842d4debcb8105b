/*
 * Holds a small work-type tree in memory, so that schedule code can walk it without a main window.
 * Add builds it from the parent down, and the handle it returns is the address of the record
 * itself, so GetTrObj gets the record back by a cast. Two maps keyed by handle keep the parent and
 * the children in the order of adding.
 */
#pragma once
// The main window's work-type tree as the schedule reads it, over a few records.
#include "database/WorkTree.h"
#include "foundation/TreeRecords.h"

#include <map>
#include <memory>
#include <vector>

namespace zqtest {

// The work-type tree of the main window over a few records.
class FakeWorkTree : public zq::IWorkTree
{
public:
    zq::TDesignNode *Add(zq::TDesignNode *parent, qint32 no, qint16 level, const char *name)
    {
        auto record = zq::NewTrObj(level);
        record->TrNo = no;
        record->TrNam = QString::fromUtf8(name);
        record->TrISlt = 1;
        // The handle stays good while the tree lives: the record is owned through a pointer, so
        // growing m_records does not move it.
        auto *node = reinterpret_cast<zq::TDesignNode *>(record.get());
        m_parent[node] = parent;
        m_children[parent].push_back(node);
        m_records.push_back(std::move(record));
        return node;
    }
    zq::TTrObj *GetTrObj(zq::TDesignNode *node) const override
    {
        return reinterpret_cast<zq::TTrObj *>(node);
    }
    zq::TDesignNode *GetParent(zq::TDesignNode *node) const override { return m_parent.at(node); }
    void SetHasChildren(zq::TDesignNode *, bool) override {}
    zq::TDesignNode *GetFirstChild(zq::TDesignNode *node) const override
    {
        // A leaf has no entry, so it is looked up without creating one; a null node gives the
        // first top-level node.
        auto it = m_children.find(node);
        return it == m_children.end() || it->second.empty() ? nullptr : it->second.front();
    }
    zq::TDesignNode *GetNextSibling(zq::TDesignNode *node) const override
    {
        const auto &siblings = m_children.at(m_parent.at(node));
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == node)
                return siblings[i + 1];
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<zq::TTrObj>> m_records;
    std::map<zq::TDesignNode *, zq::TDesignNode *> m_parent;
    std::map<zq::TDesignNode *, std::vector<zq::TDesignNode *>> m_children;
};

} // namespace zqtest
