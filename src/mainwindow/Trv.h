#pragma once
// TTrv: the plain tree of the selection dialogs over a tree of nodes (a window's or none). Each
// node carries a TTrObj record, owned here when the tree made it, or shared with the tree it
// mirrors; images, state image and overlay follow the record, and searches and walks cover
// every node.
#include "controls/VstTree.h"
#include "database/MasterSubtree.h"
#include "mainwindow/VstDisp.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace zq {

// Image, state image and overlay slot (0 price sheet, 1 unit-quantity sheet, 2 both; -1 none)
// of a record in a plain tree; all -1 without a record.
TTrNodeImages GetTrvNodeImages(const TTrObj *obj);
// The tree image an overlay slot stands for.
int TrvOverlayImage(int overlay);

class TTrv : public ITrvNodeTree, private IVstTreeObserver
{
public:
    explicit TTrv(TVstTree &tree);
    ~TTrv() override;
    TTrv(const TTrv &) = delete;
    TTrv &operator=(const TTrv &) = delete;

    TVstTree &Tree() const { return m_tree; }
    // Maps an image with an overlay image to the index the window draws; without it the plain
    // image is kept.
    std::function<int(int image, int overlayImage)> ComposeOverlay;

    // A record for this kind of tree: NewTrObj with no parent (-1).
    static std::unique_ptr<TTrObj> NewTrObj(qint16 level);
    TTrObj *Record(const TVstNode *node) const;
    // Appends a node under Parent (nullptr: the top level) holding Record; the tree owns it.
    TVstNode *AddOwnedNode(TVstNode *parent, const QString &caption,
                           std::unique_ptr<TTrObj> record);
    // Appends a node holding a record that someone else owns.
    TVstNode *AddSharedNode(TVstNode *parent, const QString &caption, TTrObj *record);
    // Whether a node was marked as having children (loaded later) and has none yet.
    bool ChildrenPending(const TVstNode *node) const;
    // Hands an owned record over to the caller; the node keeps no record.
    std::unique_ptr<TTrObj> TakeRecord(TVstNode *node);

    void SetNodeImages(TVstNode *node);
    virtual void UpdateStateImage(TVstNode *node) { (void)node; }
    virtual TVstNode *NextNode(TVstNode *node);
    virtual TVstNode *PrevNode(TVstNode *node);
    // The first node from Start on (forward or back) whose caption holds Text; IgnoreCase
    // compares half-width, katakana, lower-case forms. Hidden nodes are tested too.
    TVstNode *FindNode(TVstNode *start, const QString &text, bool forward, bool ignoreCase);
    // Every node goes; records the tree owns are freed, shared ones are left alone.
    void ClearTree();
    // Expands Node (and with Recursive its children) while its level is below MaxLevel (-1:
    // no limit).
    void ExpandToLevel(TVstNode *node, bool recursive, int maxLevel);
    QString GetMsyoCodePath(TVstNode *node) const;

    static TVstNode *NodeOf(TDesignNode *handle) { return reinterpret_cast<TVstNode *>(handle); }
    static TDesignNode *HandleOf(TVstNode *node) { return reinterpret_cast<TDesignNode *>(node); }

    TTrObj *GetTrObj(TDesignNode *node) const override { return Record(NodeOf(node)); }
    TDesignNode *GetParent(TDesignNode *node) const override;
    void SetHasChildren(TDesignNode *node, bool hasChildren) override;
    TDesignNode *AddChild(TDesignNode *parent, const QString &caption,
                          std::unique_ptr<TTrObj> record) override;
    void NodeAdded(TDesignNode *node) override;

protected:
    // A node is about to be freed.
    virtual void NodeGone(const TVstNode *node) { (void)node; }

private:
    void NodeFreeing(TVstNode *node) override;

    TVstTree &m_tree;
    std::unordered_map<const TVstNode *, std::unique_ptr<TTrObj>> m_owned;
    std::unordered_set<const TVstNode *> m_hasChildren;
};

} // namespace zq
