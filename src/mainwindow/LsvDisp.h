#pragma once
// The sheet list beside the work-breakdown tree: the sheets of the selected node (and, under a
// level-4 item, its parent's general calculation sheets with the item's done state), each
// node's fixed display order, and the tests of the list commands. It is the item model of the
// window's list (three columns: name, sheet caption, kind name) and works without a window.
#include "foundation/TreeRecords.h"
#include "mainwindow/TreeClipboard.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace zq {

class TDbTblTool;
struct TCopyMdl;
class TVstDisp;
class TVstNode;

// One step of the sheet list's undo list.
struct TLsUndoItem
{
    // 0 sheet deleted, 1 added, 2 moved, 3 position before the edit, 4 the edited node
    qint32 Action = 0;
    qint32 DeleteNo = 0;
    qint32 TreeNo = 0;
    qint32 TreeLevel = 0;
    qint32 SheetNo = 0;
    qint32 SheetKind = 0;
    qint32 Order = 0;
};

class TLsvDisp : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Roles beyond the toolkit's: the item's sheet image and mark (state) image indexes, and
    // whether it is held as cut (drawn ghosted), whether its sheet is done (one that is not is
    // drawn grey and italic).
    enum Role { ImageIndexRole = Qt::UserRole + 1, StateIndexRole, CutRole, DoneRole };

    explicit TLsvDisp(QObject *parent = nullptr);
    ~TLsvDisp() override;

    void LinkTree(TVstDisp *tree) { m_tree = tree; }
    TVstDisp *Tree() const { return m_tree; }
    // Whether the list has the input focus (the enabling tests need it).
    std::function<bool()> HasFocus;

    // ---- the items
    struct TItem
    {
        TLsObj *Sheet = nullptr; // owned by its node's record
        bool Selected = false;
        bool Cut = false;
    };
    int Count() const { return int(m_items.size()); }
    const TItem &Item(int i) const { return m_items[size_t(i)]; }
    TLsObj *Sheet(int i) const { return m_items[size_t(i)].Sheet; }
    QString Caption(int i) const;
    // An item's caption: the name, with the block name in brackets when there is one.
    static QString ItemCaption(const TLsObj &sheet);
    // The titles of the three columns.
    static QString ColumnTitle(int section);
    QString SheetCaptionText(int i) const;
    QString KindText(int i) const;
    int ImageIndex(int i) const;
    int StateIndex(int i) const;
    void Clear();

    // ---- filling
    void ShowNodeSheets(TVstNode *node);
    // Sorts the node's sheets into display order and stores the positions that changed;
    // without a tool one on the current work is used.
    void SaveSheetOrder(TVstNode *node, bool renumber, TDbTblTool *tool = nullptr);

    // ---- selection
    void SelectItem(int index);
    void SetSelected(int index, bool selected);
    int SelectedCount() const;
    int FindItem(const TLsObj *sheet) const;
    static TLsObj *FindLsObj(const TLsObjOwnList &list, qint32 lsNo);
    // The node that owns a sheet shown under Node.
    TVstNode *MapNodeForSheet(TVstNode *node, const TLsObj *sheet) const;

    // ---- enabling tests
    bool SelectionAllows(int command) const;
    bool CanEditSettings() const;
    bool CanOpenSheet() const;
    bool CanCut() const;
    bool CanCopy() const;
    bool CanCopyUnder() const;
    bool CanDelete() const;
    bool CanMark() const;

    // ---- clipboard and undo
    TLsvClip &Clipboard() { return m_clip; }
    const std::vector<TLsUndoItem> &UndoList() const { return m_undo; }
    void ClearUndo() { m_undo.clear(); }
    // A node leaves the tree: entries of its sheets go.
    void ForgetNode(const TVstNode *node);
    // Empties the clipboard list and puts the selected sheets into it; the count.
    int CollectSelection();
    // The answers are CanPaste afterwards.
    bool CutSelection();
    bool CopySelection();
    bool PrepareDelete();
    bool CanPaste() const;
    bool CanPasteHere() const;
    bool CanUndo() const;
    // Pastes the clipboard list (or the sheets another work's payload names) under Node;
    // CopyBelow puts copies after the sheet they were taken from. Refusals change nothing.
    void PasteClipboard(TVstNode *node, bool copyBelow);
    // Asks, then marks the prepared sheets' rows deleted; undone by Undo.
    void DeleteSelection(TVstNode *node);
    void Undo();
    void ResetEditState(bool clearUndo);
    void ClearClip(bool restore);
    // Stores the office and contractor marks of the first selected sheet.
    void StoreItemMarks();
    // The copy wizard: chooses which of the model's source items each target item takes
    // (model C); false when the user cancelled. Without one such a paste does nothing.
    std::function<bool(TCopyMdl &model, const TLsObj &sheet)> CopyWizard;
    // The open design is cost-linked: prices of a price sheet from another work are registered.
    bool CostLinkedDesign = false;

    // Display order group of a sheet kind (1 front matter ... 7 the rest).
    static int SheetSortGroup(int kind);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The items' selection was set by the list itself (a fill or SelectItem).
    void SelectionReset();

private:
    bool Focused() const { return !HasFocus || HasFocus(); }
    bool TreeFocused() const;
    // Collects the selection unless a sheet is locked against Action; Cut marks the entries.
    bool CollectUnlocked(const QString &action, bool cut);
    void MarkEntries(bool cut);
    void SetCutLook(const TLsObj *sheet, bool cut);
    bool ValidatePaste(TVstNode *target, bool &unit, bool &price, bool &general);
    void Paste(TVstNode *target, bool copyBelow, const QString &source);
    bool BuildCopyModel(TCopyMdl &model, TVstNode *target, const QString &source, TDbTblTool &tool);
    void AddCopiedSubNodes(TVstNode *node, TCopyMdl &model, TDbTblTool &tool);
    TLsObj *CopySheet(TTrObj &record, const TLsObj &sheet, TDbTblTool &tool, bool copyBelow,
                      const TCopyMdl *model, const TLsObj *&anchor);
    void MoveSheet(TTrObj &record, const TLsObj &sheet, const TLsObj *anchor);
    void FinishEdit(std::vector<TVstNode *> nodes, bool unit, TDbTblTool &tool, bool renumber,
                    bool copyModel);
    void StoreOrders(const std::vector<TVstNode *> &nodes, TDbTblTool &tool, bool renumber);
    void ReloadSheets(TVstNode *node, TDbTblTool &tool);
    const TLsObj *NextUncopiedItem(const TLsObj *anchor) const;
    void Record(qint32 action, qint32 deleteNo, const TTrObj &node, const TLsObj *sheet,
                qint32 order);
    void SelectSheets(const std::vector<const TLsObj *> &sheets);
    void DropItem(const TLsObj *sheet);
    bool DoneForItem(const TLsObj &sheet, const TTrObj &item) const;

    TVstDisp *m_tree = nullptr;
    std::vector<TItem> m_items;
    const TVstNode *m_lastFirstNode = nullptr;
    const TVstNode *m_lastShown = nullptr;
    TLsvClip m_clip;
    std::vector<TLsUndoItem> m_undo;
};

} // namespace zq
