#pragma once
// A sheet whose rows follow its own copy of the design's tree: tree items share the main tree's
// records, each 細別 gets one material node per level-6 row of its only 代価表, and the derived
// sheet decides which nodes get a row and what a row holds.
#include "controls/VstNodes.h"
#include "foundation/TreeRecords.h"

#include <functional>
#include <memory>
#include <vector>

namespace zq {
class TDbTblTool;
class TDbZQ;
class TTblTLW;
} // namespace zq

namespace zq::costsheet {

// The level type of a material node (a material row of a 細別's 代価表).
inline constexpr qint16 kMaterialLevel = 5;
// Editor types of the sheets looked for under a node.
inline constexpr int kSummarySheetType = 258;     // 設計数量総括表
inline constexpr int kGeneralCalcSheetType = 865; // 一般計算書
inline constexpr int kPriceSheetType = 897;       // 代価表
// The list class of a 種別 whose 細別 take their quantities from its general calculation sheets.
inline constexpr qint32 kGeneralGroup = 0x30000;
// Boolean flag of a material row: the row is handed to the estimating system.
inline constexpr int kMaterialLinkFlag = 22;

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

protected:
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
    void CopyChildren(TVstNode *main, TVstNode *target);
    void MergeChildren(TVstNode *main, TVstNode *target, TVstNode *&first);

    std::unique_ptr<TDbTblTool> m_tool;
    std::vector<std::unique_ptr<TTrObj>> m_l6TrObjs;
};

} // namespace zq::costsheet
