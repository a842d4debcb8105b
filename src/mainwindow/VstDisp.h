#pragma once
// The work-breakdown tree of an open design over a tree of nodes (the window's tree view, or a
// tree with no window): every node carries its TTrObj record, owned here and freed with the
// node. It loads the tree from the work's tables, keeps the captions, images and overlays of
// the nodes, the saved expanded and shown states, the picked-up sign and the picked-up-only
// display, and the maintenance after tree edits (positions, blank marks, recalculation).
#include "controls/VstTree.h"
#include "database/DbZQ.h"
#include "database/WorkTree.h"
#include "mainwindow/TreeClipboard.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zq {

class TDbTblTool;
class TLsvDisp;
class TSimlAnsList;
class TTreeEditState;

// The recalculation run that a tree edit asks for; the recalculation window implements it.
class IRecalcRunner
{
public:
    virtual ~IRecalcRunner() = default;
    // Runs the recalculation of Mode for Node (nullptr: the whole tree), choosing the sheets
    // itself with AutoSelect; false when the run failed (the user was told why).
    virtual bool RunRecalc(TVstNode *node, int mode, bool autoSelect) = 0;
    // The station simulation's run of the whole tree (mode 1, no automatic selection): the
    // formula sheets note in Answers the names their rows assign and the links of the sheets
    // the simulation deleted. A runner that opens no editor has nothing to hand it to.
    virtual bool RunSimulationRecalc(TSimlAnsList &answers)
    {
        (void)answers;
        return RunRecalc(nullptr, 1, false);
    }
};

// One step of the tree's undo list: a deleted node with the deletion number of its rows.
struct TTrUndoItem
{
    qint32 Action = 0; // 0 deletion, the only one recorded
    qint32 DeleteNo = 0;
    qint32 TreeNo = 0;
    qint32 Level = 0;
    qint32 ParentNo = 0;
    qint32 Order = 0;
};

// The images of a node: image list indexes (-1 none) and the ghosted (cut) look.
struct TTrNodeImages
{
    int Index = -1;
    int State = -1;
    int Overlay = -1;
    bool Ghosted = false;
};

// Image, state and overlay of a record; Cut is the node's cut mark.
TTrNodeImages GetTrNodeImages(const TTrObj *obj, bool cut);
// The displayed caption of a record; empty for none. WithCostClass adds the cost class of a
// level-0 node.
QString GetTrNodeCaption(const TTrObj *obj, bool withCostClass);
// The text colour of a node that is not selected: the view's own, the grey of nodes not picked
// up, or the settings' colours of special nodes and of copies of standard nodes. Linked: the
// design is linked to an estimating system.
enum class TTrFontColor { Default, Grey, Special, StandardCopy };
TTrFontColor TrNodeFontColor(const TTrObj *obj, bool linked);
// Whether the record has a sheet of Group; false without a sheet list.
bool HasSheetGroup(const TTrObj &obj, int group);

// The editors' level rule for R pasted onto T (moved when Cut): items go beside items or under a
// 種別 only where item and place agree on having a group; where they do not, an item without
// group may still move within its own 種別, and a copy is converted.
struct TEditorPasteRule
{
    bool Allowed = false;
    bool Convert = false;
};
TEditorPasteRule EditorPasteRule(const TTrObj &r, const TTrObj &t, bool cut);

class TVstDisp : public IDesignTreeView,
                 public IWorkTree,
                 public IVstNodeTree,
                 private IVstTreeObserver
{
public:
    TVstDisp(TVstTree &tree, TDbZQ &db);
    ~TVstDisp() override;
    TVstDisp(const TVstDisp &) = delete;
    TVstDisp &operator=(const TVstDisp &) = delete;

    TVstTree &Tree() const { return m_tree; }
    TDbZQ &Db() const { return m_db; }
    // The sheet list beside the tree.
    void LinkListView(TLsvDisp *list) { m_list = list; }
    TLsvDisp *ListView() const { return m_list; }
    void SetRecalcRunner(IRecalcRunner *runner) { m_recalc = runner; }
    bool HasRecalcRunner() const { return m_recalc != nullptr; }
    // The installed run for Start (nullptr: the whole tree); false when none is installed or
    // the run failed.
    bool RunRecalc(TVstNode *start, int mode, bool autoSelect);
    bool RunSimulationRecalc(TSimlAnsList &answers);
    // Level-0 captions show their cost class (a design linked to an estimating system).
    bool WithCostClass = false;
    // Maps an image with an overlay to the index the window draws (the window composes the
    // two); without it the plain image is kept.
    std::function<int(int image, int overlay)> ComposeOverlay;
    // Whether the view has the input focus (the enabling tests need it).
    std::function<bool()> HasFocus;
    // The look of the view with or without an open design.
    std::function<void(bool designOpen)> DesignLook;
    // The progress window of loading and long walks.
    std::function<void(const QString &message, int maximum)> ProgressShow;
    std::function<void()> ProgressStep;
    std::function<void()> ProgressHide;

    // ---- records
    TTrObj *Record(const TVstNode *node) const;
    static TVstNode *NodeOf(TDesignNode *handle) { return reinterpret_cast<TVstNode *>(handle); }
    static TDesignNode *HandleOf(TVstNode *node) { return reinterpret_cast<TDesignNode *>(node); }
    // Inserts a node holding Obj relative to Node (1 before, 2 after, 3 first child, 4 last
    // child; nullptr: the top level, where 1 acts as 3 and 2 as 4).
    TVstNode *InsertNode(TVstNode *node, int mode, std::unique_ptr<TTrObj> obj);
    // Caption and images of a node from its record.
    void RefreshNode(TVstNode *node);
    TTrNodeImages NodeImages(const TVstNode *node) const;
    bool IsCut(const TVstNode *node) const;
    void SetCut(TVstNode *node, bool cut);

    // ---- lookups
    TVstNode *FirstNode() const { return m_tree.GetFirst(); }
    TVstNode *FindNodeByObj(const TTrObj *obj) const;
    TVstNode *FindNodeByTreeNo(qint32 treeNo) const;
    // The first node from Start on (forward or back) that is shown and whose caption holds
    // Text; IgnoreCase compares half-width, katakana, lower-case forms.
    TVstNode *FindNode(TVstNode *start, const QString &text, bool forward, bool ignoreCase) const;
    qint32 GetParentTreeNo(const TVstNode *node) const;
    // The first summary / tally sheet of a node (a level-4 item without list class: its
    // parent's tally), the first price sheet and its index.
    TLsObj *GetSummaryLs(const TVstNode *node) const;
    TLsObj *GetSyukeiLs(const TVstNode *node) const;
    TLsObj *GetDaikaLs(const TVstNode *node) const;
    int GetDaikaLsIndex(const TVstNode *node) const;
    // Names Node X～コピー (or X～コピー(2), (3) ... when a sibling has it) with Rename.
    void MakeCopyName(TVstNode *node, bool rename);
    void UpdateRootBlankMark();

    // ---- loading
    // Loads the whole subtree below Node from the work's tree and sheet tables, unless Node
    // cannot have children or has some already.
    void LoadChildren(TVstNode *node, TDbTblTool &tool);

    // ---- position, selection, expansion
    void SelectNode(TVstNode *node);
    void ExpandToNode(TVstNode *node);
    void ExpandNode(TVstNode *node, bool recursive);
    void ExpandPickedUp(TVstNode *node, bool recursive);
    void ExpandNotPickedUp(TVstNode *node, bool recursive);
    void CollapseNode(TVstNode *node, bool recursive);
    // The selected nodes, in tree order, into the selection list and (as plain entries) the
    // main clipboard list, which is emptied first; the count.
    int CollectSelection();
    const std::vector<TVstNode *> &SelectionList() const { return m_selection; }
    // With ClearUndo the undo list goes; the clipboard list is emptied and the selection cut
    // back to its first node.
    void ResetEditState(bool clearUndo = false);

    // ---- cut, copy and paste (the main channel)
    TVstClip &MainClipboard() { return m_clip; }
    // The answers are CanPaste afterwards.
    bool CutSelection();
    bool CopySelection();
    // Pastes the main clipboard list, or the nodes another work's payload names, at Target.
    // After: beside and after a node of the same level, else as first child. A refused or
    // malformed paste shows its message and changes nothing.
    void PasteClipboard(TVstNode *target, bool after, bool inEditor);
    void ClearMainClipboard(bool restore);
    bool CanPaste() const;
    bool CanPasteHere();
    // Moves Node with its subtree beside or under Target; returns Node.
    TVstNode *MoveNodeTo(TVstNode *target, TVstNode *node, bool after);
    // Copies Node and its subtree beside or under Target with new rows; returns the new node.
    TVstNode *CopyNodeTo(TVstNode *target, TVstNode *node, TDbTblTool &tool, bool convert, bool top,
                         bool after);
    // The same for a node of another work given by its record; its live rows only.
    TVstNode *CopyNodeFromWork(TVstNode *target, const TTrObj &obj, const QString &work,
                               TDbTblTool &tool, bool convert, bool top, bool after);
    static bool IsPasteLevelAllowed(const TTrObj &target, const TTrObj &obj);
    // The record of Node or of its nearest ancestor of level 3; nullptr when none.
    TTrObj *FindLevel3Ancestor(TVstNode *node) const;

    // ---- dragging nodes inside the view
    // The view has the focus and the selection holds nodes of level 1 or deeper only.
    bool CanDragSelection();
    // The dragged nodes (the selection) may drop beside Target at its own level, or on it at
    // its level or one deeper.
    bool CanDropAt(TVstNode *target, TDropMode mode) const;
    // Cuts (Copy: copies) the selection and pastes it at Target: below it goes after Target or
    // first under it, above or on it before Target or last under it. False when nothing came
    // to the paste.
    bool DropSelection(TVstNode *target, TDropMode mode, bool copy);

    // ---- the editor channel: one node at a time, for the sheet editors beside the tree; no
    // desktop clipboard and no undo
    TVstClip &EditorClipboard() { return m_editClip; }
    // Refuses an updated or standard node with its message, else holds Node as cut.
    void CutNode(TVstNode *node);
    void CopyNode(TVstNode *node);
    // Moves or copies the held node beside or under Target by the editors' level rules; a
    // refusal shows its message and changes nothing.
    void PasteNode(TVstNode *target, bool after, bool inEditor);
    // Empties the editor list, taking the cut marks off its node.
    void ClearClipboard();
    // Asks, then marks the rows of Node's subtree deleted (one transaction) and takes it out of
    // the view, recording the deletion number.
    void DeleteNode(TVstNode *node, bool allowUpdated, bool inEditor);
    // The deletion itself, asked for already: the rows of Node's subtree marked deleted, the
    // node taken out, the flags above Select brought up to date, the recalculation of
    // RecalcMode run from the parent and Select selected.
    void DeleteNodeNow(TVstNode *node, TVstNode *select, int recalcMode);
    const std::vector<TTrUndoItem> &DeleteRecords() const { return m_deleteRecords; }
    void ClearDeleteRecords() { m_deleteRecords.clear(); }
    qint32 LastDeleteRecordNo() const
    {
        return m_deleteRecords.empty() ? -1 : m_deleteRecords.back().DeleteNo;
    }

    // ---- deletion and undo
    // Collects and checks the selection; whether there is something to delete.
    bool PrepareDelete(bool allowUpdated);
    // Asks, then marks the rows of the collected nodes' subtrees deleted (one transaction) and
    // takes the nodes out of the view; the deletion can be undone.
    void DeleteSelection(bool inEditor);
    // Brings the nodes of the last deletion back with their rows.
    void Undo();
    bool CanUndo();
    const std::vector<TTrUndoItem> &UndoList() const { return m_undo; }
    void ClearUndo() { m_undo.clear(); }
    qint32 LastUndoDeleteNo() const { return m_undo.empty() ? -1 : m_undo.back().DeleteNo; }
    TVstNode *NodeAfterDelete(TVstNode *node);

    // ---- picked-up sign
    // Value 1 picks up Node and its ancestors, 0 drops Node and its subtree. Without a tool
    // one on the current work is used.
    void SetPickUp(TVstNode *node, int value, TDbTblTool *tool = nullptr);
    void SetPickUpNode(TVstNode *node, int value, TDbTblTool &tool);
    bool PrepareSelectToggle();
    void ToggleSelectSign();
    // Mode 0 shows every node below Node, mode 1 only the picked-up ones.
    void PickUpDisp(int mode, TVstNode *node);
    bool IsPickUpFiltered(int level, TVstNode *node = nullptr) const;

    // ---- saved state and marks
    void SaveTreeState(TTblTRW &table);
    void StoreNodeMarks();

    // ---- enabling tests of the main window
    bool SelectionBelowLevel(int level);
    bool CanEdit();
    bool CanToggleSelect();
    bool CanCut();
    bool CanCopy();
    bool CanDelete();
    bool CanCopyUnder();
    bool CanMark();

    // ---- maintenance after edits
    void StoreChildPositions(TVstNode *node, TTblTRW &table);
    void UpdateParentFlagsWithTool(TVstNode *node, TDbTblTool &tool);
    bool NeedsParentRecalc(TVstNode *node) const;
    void RecalcAfterEdit(TVstNode *node, int mode, TLsObj *sheet);

    // ---- what the controller calls
    void ClearTree() override;
    void SetDesignLook(bool designOpen) override;
    void InsertRoot(std::unique_ptr<TTrObj> root) override;
    void ShowRootSheets() override;
    void ShowProgress(const QString &message, int maximum) override;
    void StepProgress() override;
    void HideProgress() override;
    void LoadChildren(TTblTRW &tree) override;
    void ExpandRoot() override;
    void UpdateRootMark() override { UpdateRootBlankMark(); }
    void SaveNodeStates(TTblTRW &tree) override { SaveTreeState(tree); }

    TTrObj *GetTrObj(TDesignNode *node) const override { return Record(NodeOf(node)); }
    TDesignNode *GetParent(TDesignNode *node) const override;
    void SetHasChildren(TDesignNode *node, bool hasChildren) override;
    TDesignNode *GetFirstChild(TDesignNode *node) const override;
    TDesignNode *GetNextSibling(TDesignNode *node) const override;
    TDesignNode *GetFirstSelected() const override { return HandleOf(m_tree.GetFirstSelected()); }
    void RepaintNode(TDesignNode *node) override;
    void ShowNodeSheets(TDesignNode *node) override;
    void UpdateParentFlags(TDesignNode *node) override;
    TDesignNode *InsertTrNode(TDesignNode *node, int mode, std::unique_ptr<TTrObj> record) override
    {
        return HandleOf(InsertNode(NodeOf(node), mode, std::move(record)));
    }

private:
    void NodeFreeing(TVstNode *node) override;

    bool Focused() const { return !HasFocus || HasFocus(); }
    void ApplyToSubtree(TVstNode *node, bool recursive, const std::function<void(TVstNode *)> &f);
    void SetCutSubtree(TVstNode *node, bool cut);
    // Collects the selection unless a node is updated or standard (refused for Action); Cut
    // marks the entries.
    bool CollectMovable(const QString &action, bool allowUpdated, bool cut);
    void MarkEntries(bool cut);
    void RestoreCutMarks();
    // The message refusing Action (切り取り, 削除) for an updated or standard node; empty when
    // allowed.
    static QString EditRefusal(const TTrObj &obj, const QString &action, bool allowUpdated);
    // Moves a cut entry or copies a copied one beside or under Anchor.
    TVstNode *PasteEntry(const TVstClipItem &item, TVstNode *anchor, bool after, bool convert,
                         TDbTblTool &tool, TTreeEditState &state);
    // Marks the rows of Node's subtree (children first) with the deletion number.
    void MarkSubtreeDeleted(TVstNode *node, qint32 deleteNo, TDbTblTool &tool);
    TVstNode *PlaceNode(TVstNode *target, int level, bool after, std::unique_ptr<TTrObj> obj);
    int PlaceMode(TVstNode *target, int level, bool after) const;
    TVstNode *RestoreNode(const TTrUndoItem &item, TVstNode *parent, TDbTblTool &tool);
    void WithTool(TDbTblTool *tool, const std::function<void(TDbTblTool &)> &f);

    TVstTree &m_tree;
    TDbZQ &m_db;
    TLsvDisp *m_list = nullptr;
    IRecalcRunner *m_recalc = nullptr;
    std::unordered_map<const TVstNode *, std::unique_ptr<TTrObj>> m_records;
    std::unordered_map<const TVstNode *, bool> m_cut;
    std::unordered_map<const TVstNode *, bool> m_canHaveChildren;
    std::vector<TVstNode *> m_selection;
    TVstClip m_clip;
    TVstClip m_editClip;
    std::vector<TTrUndoItem> m_undo;
    std::vector<TTrUndoItem> m_deleteRecords;
};

} // namespace zq
