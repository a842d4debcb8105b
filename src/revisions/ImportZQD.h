#pragma once
// The import of another design's data (設計書データの取り込み): another design, read into a side
// work of the open one, is checked against it, both trees are matched item by item, matched
// items are merged into their nodes, the others added as new nodes, and the sheets carried (in
// reference mode) or only their headers composed with the section's quantities (section mode).
#include "database/RowBuffers.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;
class TTblTRW;
class TVstDisp;
class TVstNode;
class TXMLTag;

// What the window shows while the import runs.
class IImportZQDProgress
{
public:
    virtual ~IImportZQDProgress() = default;
    // A new phase: its message and the bar's position (of 100); pending events processed.
    virtual void Phase(const QString &message, int position) = 0;
};

enum class TImportMode { Reference = 0, Section = 1 };

// One item of a tree, of the open design (source 0) or of the other (source 1).
struct TImportTreeItem
{
    int Source = 0;
    int Row = 0; // the item's row in its list's row buffer
    qint32 TreeNo = 0, ParentNo = 0, Order = 0;
    qint16 Level = 0;
    QString Code, CodeSeq, Name, Kika;
    int Standard = 0; // flag position 14
    int User = 0;     // flag position 19: the names code was allocated by the program
    qint16 Selected = 0;
    QStringList OrderPath, CodePath, NamePath, StrippedPath; // by level
    QString Key1, Key2;
    int ImportMark = 0; // 0 not imported, 1 merged into the matched node, 2 added as a new node
    TImportTreeItem *Partner = nullptr;
    TVstNode *Node = nullptr;
    bool Matched = false;
    // 0 standard-hierarchy item, 2 user item, else 1.
    int ItemClass() const { return Standard == 1 ? 0 : User == 1 ? 2 : 1; }
};

// The items of one tree with their rows.
class TImportTreeList
{
public:
    std::vector<std::unique_ptr<TImportTreeItem>> Items;
    TMemTRW Rows;
    // A new item of Source whose row is the current record of Table.
    TImportTreeItem &AddItem(int source, TTblTRW &table);
    void SortByTreeNo();
    TImportTreeItem *FindByTreeNo(qint32 treeNo) const;
    void SortByPath();
    // The row buffer positioned on Item's row.
    TMemTRW &RowOf(const TImportTreeItem &item);
    void Clear();
};

// Views on the items of both lists (owning nothing).
using TLinkList = std::vector<TImportTreeItem *>;

class TImportZQD
{
public:
    TImportZQD();
    ~TImportZQD();
    TImportZQD(const TImportZQD &) = delete;
    TImportZQD &operator=(const TImportZQD &) = delete;

    // Section: the work-section number in section mode, -1 otherwise.
    void Setup(TVstDisp &tree, TImportMode mode, int section);
    QString SourceWork() const { return m_sourceWork; }
    // The whole run; raises EZQError with the user's message when a check fails (nothing is
    // changed then). Whether anything was imported.
    bool Execute(IImportZQDProgress *progress = nullptr);
    bool Imported() const { return m_imported; }

    // The steps of Execute, in this order.
    void ReadTrees();
    void MatchTrees();
    void UpdateTree();
    void UpdateSheets();
    void ComposeSheets();

    const TImportTreeList &OwnItems() const { return m_own; }
    const TImportTreeList &OtherItems() const { return m_other; }
    // Whether the other items' case settings of formula variables differ from the open one's
    // (the reference-mode copy warns about it).
    bool CaseSettingDiffers() const { return m_caseDiffers; }

private:
    void Phase(const QString &message, int position);
    void CheckDesigns();
    void BuildPaths(TImportTreeList &list);
    void MatchPass(const TLinkList &list);
    void CheckParents();
    void SetParentKeys(int cut);
    void MatchRound(TLinkList &all, bool stripped);
    void SetImportMarks();
    void MergeItem(TImportTreeItem &item, TTblTRW &rows, TDbTblTool &tool);
    void AddItemNode(size_t index, TVstNode *parent, TTblTRW &rows, TTblTRW &codes);
    void AddSectionQuantity(TImportTreeItem &item, TXMLTag &doc);
    void ShowNode(TVstNode *node);
    QString FormatOrder(qint32 order) const;
    void CopySheets(TImportTreeItem &item, TDbTblTool &tool);
    void CopyExcelFolder(TDbTblTool &tool);

    TVstDisp *m_tree = nullptr;
    TImportMode m_mode = TImportMode::Reference;
    int m_section = -1;
    QString m_workNo;
    QString m_sourceWork;
    bool m_imported = false;
    bool m_caseDiffers = false;
    int m_orderDigits = 0; // 0: plain numbers, before the trees are read
    TImportTreeList m_own, m_other;
    IImportZQDProgress *m_progress = nullptr;
};

} // namespace zq
