#pragma once
// The main window's design tree and sheet list as the database controller fills them: the
// tree view holds one node per tree record (the records are owned here), the sheet list shows
// the sheets of the focused node.
#include "database/DbZQ.h"

#include <QString>
#include <map>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace zq {

class TVstView;
class TVstNode;

class TFrmMainTree : public IDesignTreeView
{
public:
    TFrmMainTree(TDbZQ &db, TVstView &tree, QTreeWidget &list);
    ~TFrmMainTree() override;

    void ClearTree() override;
    void SetDesignLook(bool designOpen) override;
    void InsertRoot(std::unique_ptr<TTrObj> root) override;
    void ShowRootSheets() override;
    void ShowProgress(const QString &message, int maximum) override;
    void HideProgress() override;
    void LoadChildren(TTblTRW &tree) override;
    void ExpandRoot() override;
    void UpdateRootMark() override;
    void SaveNodeStates(TTblTRW &tree) override;

    // The record of a node (nullptr for none).
    TTrObj *Record(const TVstNode *node) const;
    TVstNode *FirstNode() const;
    // Fills the sheet list with the node's sheets (empties it for nullptr).
    void ShowNodeSheets(TVstNode *node);
    // The sheet of a list item.
    TLsObj *Sheet(const QTreeWidgetItem *item) const;
    TVstNode *ShownNode() const { return m_shown; }
    bool DesignLook() const { return m_designLook; }

private:
    TVstNode *AddNode(TVstNode *parent, std::unique_ptr<TTrObj> record);
    void LoadSheets(std::map<qint32, TTrObj *> &nodes);

    TDbZQ &m_db;
    TVstView &m_tree;
    QTreeWidget &m_list;
    std::map<const TVstNode *, std::unique_ptr<TTrObj>> m_records;
    bool m_designLook = false;
    TVstNode *m_shown = nullptr; // the node whose sheets the list shows
};

} // namespace zq
