#pragma once
// A sheet whose rows follow its own copy of the design's tree: tree items share the main tree's
// records, each 細別 gets one material node per level-6 row of its only 代価表, and the derived
// sheet decides which nodes get a row and what a row holds.
#include "calcsheets/SbtItem.h"
#include "controls/VstNodes.h"
#include "formula/Marume.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zq {
class TDbTblTool;
class TDbZQ;
class TMyFieldAccess;
class TTblTLW;
class TVstDisp;
struct TMarumeTarget;
} // namespace zq

namespace zq::costsheet {

// The level type of a material node (a material row of a 細別's 代価表).
inline constexpr qint16 kMaterialLevel = 5;
// Editor types of the sheets looked for under a node.
inline constexpr int kSummarySheetType = 258;     // 設計数量総括表
inline constexpr int kGeneralCalcSheetType = 865; // 一般計算書
inline constexpr int kPriceSheetType = 897;       // 代価表
// The node's first sheet of an editor type (258 summary, 897 代価表) when the node is picked
// up; none otherwise.
TLsObj *PickedSheet(const TTrObj &node, int editorType);

// The list class of a 種別 whose 細別 take their quantities from its general calculation sheets.
inline constexpr qint32 kGeneralGroup = 0x30000;
// Boolean flag of a material row: the row is handed to the estimating system.
inline constexpr int kMaterialLinkFlag = 22;

// One item of the sheet's own tree clipboard: a tree item (levels 1-4) or a material node (5)
// by its number; Cut moves it, else it is copied.
struct TSBClipEntry
{
    qint32 Level = -1;
    qint32 TreeNo = -1;
    bool Cut = false;
};
using TSBClipList = std::vector<TSBClipEntry>;

// The level rounding dialog over the items' buffered rows and records (edited in place); false
// when it was cancelled.
using TRoundingEdit =
    std::function<bool(const TLsObj &sheet, const std::vector<TMarumeTarget> &items)>;

// The sheet-row rounding dialog of material rows, as the rounding command drives it.
class IMaterialRoundingDialog
{
public:
    virtual ~IMaterialRoundingDialog() = default;
    virtual void SetAllCommon() = 0;
    virtual void MergeRow(TLsCnvMarume &cnv, const TLsCnvMarume &rowCnv, TMarume &marume,
                          const TMarume &rowMarume) = 0;
    // The common marks of the 細別's side (its conversion fields).
    virtual void SetRefCommonFlags(const std::array<bool, 12> &marks) = 0;
    virtual void Setup(TMyFieldAccess *treeRecord, const TLsObj &sheet,
                       const calcsheets::TZryObj *material, TLsCnvMarume *cnv, TMarume &marume,
                       bool several) = 0;
    // True on OK.
    virtual bool ShowModal() = 0;
    virtual bool ApplyToRow(const TLsCnvMarume &cnv, TLsCnvMarume &rowCnv, const TMarume &marume,
                            TMarume &rowMarume) const = 0;
};

// What the sheet asks of the design's window when its edits change the design's sheets.
class ITreeRowHost
{
public:
    virtual ~ITreeRowHost() = default;
    // Sheet was added to the sheet list of MainNode (stored already): keep the sheet order.
    virtual void SheetAdded(TVstNode *mainNode, TLsObj &sheet) = 0;
    // The rows of Sheet of MainNode changed: re-derive the blank marks of the sheet, the node and
    // the nodes above, and show the node's sheets again when it is the focused one.
    virtual void SheetChanged(TVstNode *mainNode, TLsObj *sheet) = 0;
    // The recalculation of a tree edit from MainNode.
    virtual void RecalcAfterEdit(TVstNode *mainNode) = 0;
    // The progress window of a long re-read ("処理中"), stepped per node; none by default.
    virtual void ProgressShow(const QString &, int) {}
    virtual void ProgressStep() {}
    virtual void ProgressHide() {}
};

// The main window's tree and sheet list as the sheet's edits need them: the sheet order of a
// new sheet, the blank marks after a sheet changed, the sheet list of the focused node and the
// recalculation of a tree edit.
class TTreeRowHost : public ITreeRowHost
{
public:
    TTreeRowHost(TDbZQ &db, TVstDisp &tree);
    void SheetAdded(TVstNode *mainNode, TLsObj &sheet) override;
    void SheetChanged(TVstNode *mainNode, TLsObj *sheet) override;
    void RecalcAfterEdit(TVstNode *mainNode) override;

private:
    TDbZQ &m_db;
    TVstDisp &m_tree;
};

// What a row's cell of one column shows: its value and the previous revision's beside it, their
// rounding (kind as list index, -1 none), the font colour (palette entry, -1 default) and
// whether the cell is read-only.
struct TSBCell
{
    QString Text;
    QString Second;
    int KindIndex = -1;
    int32_t Digits = 0;
    int KindIndex2 = -1;
    int32_t Digits2 = 0;
    int FontColor = -1;
    bool Protected = true;
};

class TTreeRowSheet
{
public:
    // MainTree: the design's tree, its nodes carrying their TTrObj records; View: the tree the
    // sheet's own nodes go into (a window's tree pane), else a tree of the sheet's own.
    TTreeRowSheet(TDbZQ &db, TVstTree &mainTree, TVstTree *view);
    virtual ~TTreeRowSheet();
    TTreeRowSheet(const TTreeRowSheet &) = delete;
    TTreeRowSheet &operator=(const TTreeRowSheet &) = delete;

    TDbZQ &Db;
    TVstTree &MainTree;

private:
    std::unique_ptr<TVstNodes> m_ownTree; // when no view is given

public:
    // The sheet's own tree (the tree pane): tree items share the main tree's records.
    TVstTree &Tree;

    qint16 KojiUpCount = 0; // 0 for the first issue, n for the n-th change
    qint16 RenkeiKubn = 0;
    QString KojiName, KojiJigo, KojiKubnName;

    const std::vector<std::unique_ptr<TTrObj>> &L6TrObjs() const { return m_l6TrObjs; }

    // Whether Node gets a row.
    virtual bool IsRowShown(const TVstNode *node) const = 0;
    // A row for Node at data row Position (at the end when out of range); the work tables are
    // positioned on the node's record.
    virtual void InsertRow(TVstNode *node, int position) = 0;
    // The node of data row Row and the number of rows.
    virtual TVstNode *RowNode(size_t row) const = 0;
    virtual size_t RowCount() const = 0;
    // Rows added, in tree order, for the nodes that get one and have none.
    void AddMissingRows();
    // Reads the node's row again; the work tables must be open.
    virtual void RefreshRow(TVstNode *node) = 0;
    virtual void RemoveRow(TVstNode *node) = 0;
    // Removes the rows of every descendant, deepest first.
    void RemoveRowsBelow(TVstNode *node);
    // Mode 1 drops the rows of nodes not picked up and of hidden material nodes; modes 0 and 2
    // add the rows the tree now asks for, in tree order (2 leaves the sheet's totals alone).
    virtual void RebuildRows(int mode) = 0;
    // The data row of Node; -1 when it has none.
    int RowOfNode(const TVstNode *node) const;

    // The node's sheets of editor type SheetType and the last of them.
    static int CountSheetsOfType(const TVstNode *node, int sheetType, TLsObj **sheet = nullptr);
    // The node itself or its nearest ancestor of that level type.
    static TVstNode *FindAncestorOfType(TVstNode *node, qint16 levelType);
    TVstNode *MainNodeOf(const TVstNode *node) const;
    TVstNode *SheetNodeOf(qint16 levelType, qint32 treeNo) const;

    // Appends the material nodes of a 細別; true when one of them is picked up.
    bool BuildMaterialNodes(TVstNode *node, bool withRows = false);
    // Deletes a node of the sheet's tree with its subtree, freeing the material records.
    void RemoveTreeNode(TVstNode *node);
    void RemoveChildNodes(TVstNode *node);
    // Material nodes of Node's subtree (nullptr: the whole tree) shown or hidden; ByPickUp
    // shows only the picked-up ones.
    void ShowMaterialNodes(TVstNode *node, bool show, bool byPickUp);
    // The view item 材料 (レベル６): material nodes shown.
    bool MaterialsShown = false;
    // The sheet's tree below Node (nullptr: the whole tree) merged with the main tree's; the
    // first node added (selected), nullptr when none.
    TVstNode *SyncBranch(TVstNode *node);
    // A 細別's material nodes merged with its 代価表's rows; the first node added.
    TVstNode *SyncMaterialNodes(TVstNode *node);
    void FreeL6TrObj(TTrObj *obj);
    void ClearL6TrObjs();

    // ---- commands (the main tree's edits, material rows, picked-up signs)
    // Set by every edit that changed the design.
    bool Modified = false;
    // What the sheet's edits tell the design's window.
    ITreeRowHost *Host = nullptr;
    // The design's tree as the main window shows it: its cut, copy, paste, delete, picked-up
    // sign and recalculation run. Without it the commands that need them do nothing.
    TVstDisp *Disp = nullptr;
    // The material the material commands add (the material dialogs fill it).
    calcsheets::TZryObj LastZryObj;
    // The sheet's own tree clipboard.
    TSBClipList ClipList;
    // Empties the main tree's clipboards and delete records, the cut marks and the own list.
    void ClearClipboards();
    // 体系コピー / 体系切り取り / 体系貼り付け / 体系直下に複写 on the sheet tree's selection;
    // refusals are warned of and change nothing.
    void TreeCopy();
    void TreeCut();
    void TreePaste();
    void TreeCopyUnder();
    // Whether Source may be pasted onto Target (moved when Cut); a refusal is warned of.
    bool CanPasteItem(TVstNode *source, TVstNode *target, bool cut) const;
    // The sheet's tree below Node merged again, the main node's blank marks and sheet list
    // refreshed and the rows rebuilt; the first node added (selected).
    TVstNode *RereadFrom(TVstNode *node);
    // A 細別 gets a 代価表 and its root row when it has none; its 代価表 when it has one only.
    TLsObj *EnsureCostSheet(TVstNode *node);
    // Re-reads the fields of a 細別's existing material nodes from their rows.
    void RefreshMaterialNodes(TVstNode *node);
    // The node's caption by the tree's rule (a material node shows its 規格 after its name).
    void ShowNodeCaption(TVstNode *node) const;
    // LastZryObj added to the 代価表 of a 細別 (at its end) or after a material node.
    void AddMaterialRow(TVstNode *node);
    // A material node copied before Target (a material node) or to the end of Target (a 細別);
    // Direct pastes right below the target without asking the level.
    void CopyMaterialRow(TVstNode *source, TVstNode *target, bool direct);
    // A material node moved before Target (a material node) or to the end of Target (a 細別)
    // within its own 細別; another 細別 is refused with a warning.
    void MoveMaterialRow(TVstNode *source, TVstNode *target);
    // A material node and its row in the 代価表 deleted; the rows after it move up.
    void DeleteMaterialRow(TVstNode *node);

    // Before a main-tree dialog adds or changes items at Node: its main node selected, the
    // clipboards emptied; the main tree's node count (-1 without a main node).
    int BeginItemEdit(TVstNode *node);
    // After the dialog added items of AddedLevel at Node (5: material rows of a 細別): the
    // branch read again when the main tree's count moved from CountBefore.
    void ItemsAdded(TVstNode *node, int addedLevel, int countBefore);
    // After a tree item was changed: levels 1 and 2 refresh their row, a 種別 or 細別 is read
    // again from its parent.
    void ItemChanged(TVstNode *node);
    // LastZryObj to the defaults of a new material.
    void ResetZryObj();
    // LastZryObj filled from a material node's row for the material editor; false without it.
    bool ReadMaterialEdit(TVstNode *node);
    // The edited LastZryObj written into the material node's row, its node and its row record.
    void WriteMaterialEdit(TVstNode *node);
    // 体系削除 of the sheet tree's selection: refusals warned of, asked first.
    void DeleteItems();

    // Picks a node up or drops it (with its subtree); AskSubtree asks before dropping the
    // items below. The recalculation of RecalcMode follows.
    void SetNodePickUp(TVstNode *node, bool on, bool askSubtree, int recalcMode);
    // The picked-up signs of the material nodes of Node's subtree read again from their rows.
    void RefreshSelectSigns(TVstNode *node);
    // The 要/不要 switch of a material row's quantity input ("不要" also unlinks it).
    void SetQuantityInput(TVstNode *node, bool required);
    // The 連携する/連携しない switch of a material row.
    void SetEstimatingLink(TVstNode *node, bool linked);
    // Recalculates the branch of Node (the design for its root) and reads it again; Ask
    // confirms first and reports the end. Shift rebuilds the productivity modules, Shift with
    // Ctrl also refreshes the item names. False when nothing ran.
    bool RecalcFrom(TVstNode *node, bool ask, const TTrObj *focusObj, bool shift = false,
                    bool ctrl = false);
    // RefreshMaterialNodes and RefreshRow of every node from From up to To (nullptr: the end).
    void RereadRows(TVstNode *from, TVstNode *to);

    // 丸め設定 of the selected 細別 (one level, the design having one 元設計数量総括表): Edit
    // runs the dialog; the changed TREEDAT columns are written, the parents recalculated and
    // the rows read again. False when the command does not apply or was cancelled.
    bool EditItemRounding(const TRoundingEdit &edit);
    // 丸め設定 of selected material nodes (each 細別 with one 代価表): the rows' and their
    // 代価表's roundings merged into Dialog; the changed texts written on OK, the 細別
    // recalculated and the rows read again. False when it does not apply or was cancelled.
    bool EditMaterialRounding(IMaterialRoundingDialog &dialog);

protected:
    // A material node's code, name, 規格 and unit changed: its row record follows.
    virtual void RowNamesChanged(TVstNode *node) { (void)node; }
    // After a delete or a rounding change: rows that sum other rows follow.
    virtual void RowsEdited() {}
    // The 代価表 of Node's 細別 opened hidden; nullptr without a unique one.
    TLsObj *OnlyPriceSheet(TVstNode *item) const;
    // The recalculation run of the main tree from MainNode (nullptr: the whole design).
    void RunRecalc(TVstNode *mainNode, int mode);
    // The row of a tree item or material node read again; the tables are opened for it.
    void RefreshRowOpen(TVstNode *node);
    // The rows of a 細別 and of its material nodes read again.
    void RefreshRowsOf(TVstNode *item);
    void NotifySheetChanged(TVstNode *node, TLsObj *sheet);
    // Node's subtree removed and built again from the main tree or its 代価表, keeping its
    // expanded and visible states.
    void RebuildItemBranch(TVstNode *node);
    // The main window's sheet list shows MainNode's sheets again when it is the focused node.
    void ShowSheetsIfFocused(TVstNode *mainNode);

    // The work tables opened with the indexes the rows are read by; closed with the guard.
    struct TOpenTables
    {
        explicit TOpenTables(TDbZQ &db)
            : Db(db)
        {
        }
        TOpenTables(const TOpenTables &) = delete;
        TDbZQ &Db;
        ~TOpenTables();
    };
    TOpenTables OpenTables();
    // The tree and the material records built again from the main tree's first node, with a row
    // for each node that gets one; the work's attributes read. The new root, nullptr for an
    // empty design. The work tables must be open.
    TVstNode *LoadTree();
    // Runs Use with the work tables on the node's record (TREEDAT, or its 代価表's material row);
    // false, and nothing run, when there is none.
    bool AtNodeRecord(TVstNode *node, const std::function<void()> &use);
    bool PositionSheet(qint32 sheetNo);
    TDbTblTool &Tool();
    // A material node's fields from the material row Rows stands on.
    void ReadMaterialObj(TTrObj &obj, TTblTLW &rows) const;
    std::unique_ptr<TTrObj> NewMaterialObj(const TTrObj &item, TTblTLW &rows) const;
    // A material node of Item for the current row, before Before (nullptr: at the end).
    TVstNode *InsertMaterialNode(TVstNode *item, TVstNode *before, TTblTLW &rows);
    // Runs Use on every live material row of a 細別's only 代価表 in order; false without one.
    bool WalkMaterialRows(TVstNode *item, const std::function<void(TTblTLW &)> &use);
    // Each main-tree node copied, before its row (a long load steps its progress window here).
    virtual void NodeCopied() {}
    // The progress window of a merge with the main tree ("処理中"), stepped per main node.
    virtual void ProgressShow(int maximum) { (void)maximum; }
    virtual void ProgressStep() {}
    virtual void ProgressHide() {}
    // The material nodes below Node after a merge: shown by MaterialsShown and picked-up signs.
    virtual void ShowMaterialsAfterSync(TVstNode *node)
    {
        ShowMaterialNodes(node, MaterialsShown, true);
    }

private:
    // After material rows of Item were added: its material nodes read again, the first new one
    // given its picked-up sign, the rows refreshed and the new one's row made current.
    void MaterialRowsAdded(TVstNode *item);
    // The node selected after a delete of the selection starting at First.
    TVstNode *NodeToFocusAfterDelete(TVstNode *first) const;
    void DeleteItem(TVstNode *node, TVstNode *focus);
    // A tree item moved or copied onto Target through the main tree's editor channel.
    void PasteTreeItem(TVstNode *source, TVstNode *target, bool cut);
    // Edits the TANSLISTDAT row No (its values read) with Change and posts it; false without it.
    bool EditMaterialRow(qint32 no, const std::function<void(TTblTLW &)> &change);
    void MarkPriceSheetRoot(const TLsObj &priceSheet, bool empty);
    TXMLTag m_materialXml;

    void CopyChildren(TVstNode *main, TVstNode *target);
    void MergeChildren(TVstNode *main, TVstNode *target, TVstNode *&first);

    std::unique_ptr<TDbTblTool> m_tool;
    std::vector<std::unique_ptr<TTrObj>> m_l6TrObjs;
};

} // namespace zq::costsheet
