#pragma once
// TTrvSlct: the output-selection tree. It mirrors the picked-up part of a design's tree view as
// a tick tree whose nodes share that view's records, keeps the ticks of nodes (TrWSlt: 0 off,
// 1 on, 2 partly, 255 fixed) and of their sheets (LsWSlt: 0 off, 1 on, 255 fixed), and tells
// the print and contents dialogs which nodes and sheets are chosen.
#include "database/WorkTree.h"
#include "mainwindow/Trv.h"

#include <vector>

namespace zq {

// A chosen sheet with its node, in tree order.
struct TTrvSlctSheet
{
    TVstNode *Node = nullptr; // a node of the selection tree
    TTrObj *Record = nullptr;
    TLsObj *Sheet = nullptr;
    // The print-order group (kCalcLast: after the descendants of the node's branch).
    int Group = 0;
};

// The tick tree is also the tree whose ticks the design stores and loads (IWorkTree).
class TTrvSlct : public TTrv, public IWorkTree
{
public:
    using TTrv::TTrv;

    void LinkTree(TVstDisp *tree) { m_view = tree; }
    TVstDisp *LinkedTree() const { return m_view; }
    // Adds the view's first node as the root with its picked-up subtree, every tick cleared,
    // and expands the root one level. Nothing without a view or a node.
    void Build();
    // Adds the picked-up children of the view's Node under Parent: their ticks and those of
    // their sheets become Value, deeper nodes get 0.
    void AddChildren(TVstNode *parent, TVstNode *node, quint8 value);
    // State image 1, 2, 3 for a tick of 0, 1, 2; -1 otherwise.
    void UpdateStateImage(TVstNode *node) override;
    // Removes the nodes; the records stay with the view.
    void Clear() { Tree().Clear(); }

    // ---- ticking
    // A click on Node's tick box: the tick turns off when it was on or partly on, else on; the
    // node's sheets and every descendant follow (fixed ones keep theirs), and ticking expands
    // the subtree. False for a fixed node or one without a record.
    bool ToggleNodeMark(TVstNode *node);
    // Gives every sheet of Obj that has a tick box (not an inner cover, not fixed) Mark.
    static void MarkSheets(TTrObj &obj, quint8 mark);
    void MarkChildren(TVstNode *node, quint8 mark);
    // After a sheet's tick changed: the node is off when none of its sheets (inner covers
    // aside) is on, on when all are, else partly on.
    void UpdateMarkFromSheets(TVstNode *node);
    // Whether the sheet kind shows no tick box (an inner cover).
    static bool IsUntickable(const TLsObj &sheet);

    // ---- what the dialogs read
    // Node is chosen and has a chosen sheet (inner covers aside), or a descendant has.
    bool HasChosenContent(TVstNode *node) const;
    // For each node in tree order that, or one of whose descendants, has a ticked sheet (inner
    // covers aside): its ticked sheets (inner covers included) in list order.
    std::vector<TTrvSlctSheet> ChosenSheets() const;
    // The chosen sheets in print order: by the nodes' places in the tree, then by group, then
    // by the sheets' order.
    std::vector<TTrvSlctSheet> PrintList() const;

    // ---- IWorkTree
    TDesignNode *GetFirstChild(TDesignNode *node) const override;
    TDesignNode *GetNextSibling(TDesignNode *node) const override;
    void RepaintNode(TDesignNode *node) override;

private:
    TVstDisp *m_view = nullptr;
};

} // namespace zq
