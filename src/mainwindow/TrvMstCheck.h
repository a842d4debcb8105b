#pragma once
// TTrvMstCheck: the tick tree of the dialogs that add items from the tree master. It shows the
// master one level at a time (a node's children are made when it expands, when a search passes
// it or when its subtree is ticked). Nodes from the add level down carry a tick box; ticking a
// node ticks its ancestors down to the add level and its whole subtree, unticking unticks the
// subtree.
#include "mainwindow/Trv.h"

#include <unordered_map>

namespace zq {

// What the dialogs read of the open design to show its master.
struct TDesignMasterContext
{
    QString KojiKubn; // the design's 工事区分 code
    qint16 Gyomu = 0;
    qint16 System = 0;
    QString City;
    QString Date; // master date, YYYYMMDD
    bool CostLinked = false;
};

// The levels an add dialog offers from a target of some level: the same level, the child
// level, or both.
struct TAddKinds
{
    bool Same = false;
    bool Child = false;
    int SameLevel = 0;
    int ChildLevel = 1;
};

// Reads the context from the open work's attribute row (the work tables are opened and closed).
TDesignMasterContext ReadDesignMasterContext(TDbZQ &db);

class TTrvMstCheck : public TTrv
{
public:
    using TTrv::TTrv;

    void SetAddContext(int addLevel, const TDesignMasterContext &design);
    int AddLevel() const { return m_addLevel; }
    const TDesignMasterContext &Design() const { return m_design; }
    void SetMasters(TMasterNodeView *masters);
    TMasterNodeView *Masters() const { return m_masters; }
    // Nodes at this level or deeper get no children from the master.
    virtual int DepthLimit() const = 0;

    // Rebuilds the top level from every level-1 master node whose names code begins with none
    // of Excluded. The first one of the design's 工事区分 is expanded and selected, else the
    // first node is selected.
    void LoadTopLevel(const QStringList &excluded);
    void LoadAllTopLevel() { LoadTopLevel({}); }
    // Makes the children of a node that is marked as having some and holds none yet; a node
    // that gets none loses its mark. The number made.
    virtual int LoadChildren(TVstNode *node);
    // Loads Node's children first, then expands it.
    void ExpandNode(TVstNode *node);
    // How many nodes the master has given so far (top level and loaded children).
    int LoadedCount() const { return m_loaded; }

    // Tree order through children not loaded yet, loading them on the way.
    TVstNode *NextNode(TVstNode *node) override;
    TVstNode *PrevNode(TVstNode *node) override;
    // No box (0) above the add level or where ticks are not shown, else 1 off, 2 on.
    void UpdateStateImage(TVstNode *node) override;

    bool Tickable(const TVstNode *node) const;
    bool IsTicked(const TVstNode *node) const;
    // A press on Node's tick box; false when it shows none.
    bool ToggleCheck(TVstNode *node);
    // Node and its whole subtree take State; children are loaded first, and ticking expands
    // each level.
    void SetSubtreeCheck(TVstNode *node, quint8 state);

protected:
    // Whether nodes show tick boxes at all.
    virtual bool ShowsTicks() const { return true; }
    TVstNode *AddMasterNode(TVstNode *parent, TMasterNode *master);
    // The master node a tree node was made from.
    TMasterNode *MasterOf(const TVstNode *node);
    void CountLoaded(int n) { m_loaded += n; }

private:
    void SetCheck(TVstNode *node, quint8 state);

    int m_addLevel = 1;
    TDesignMasterContext m_design;
    TMasterNodeView *m_masters = nullptr;
    std::unordered_map<qint32, TMasterNode *> m_bySequence;
    int m_loaded = 0;
};

} // namespace zq
