#pragma once
// The sheet list beside the work-breakdown tree: the sheets of the selected node (and, under a
// level-4 item, its parent's general calculation sheets with the item's done state), each
// node's fixed display order, and the tests of the list commands. It is the item model of the
// window's list (three columns: name, sheet caption, kind name) and works without a window.
#include "foundation/TreeRecords.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace zq {

class TDbTblTool;
class TVstDisp;
class TVstNode;

class TLsvDisp : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Roles beyond the toolkit's: the item's sheet image and mark (state) image indexes.
    enum Role { ImageIndexRole = Qt::UserRole + 1, StateIndexRole };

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
    bool DoneForItem(const TLsObj &sheet, const TTrObj &item) const;

    TVstDisp *m_tree = nullptr;
    std::vector<TItem> m_items;
    const TVstNode *m_lastFirstNode = nullptr;
    const TVstNode *m_lastShown = nullptr;
};

} // namespace zq
