#pragma once
// The item model that shows a tree of nodes in the toolkit's views: one column, the node's
// caption as its text, and the node itself behind every index. Nothing is copied: the model
// answers from the nodes and follows the tree's changes as they happen.
#include "controls/VstTree.h"

#include <QAbstractItemModel>
#include <functional>

namespace zq {

class TVstModel : public QAbstractItemModel, public IVstTreeObserver
{
    Q_OBJECT
public:
    // Roles beyond the toolkit's: a node's image indexes and its ghosted look.
    enum Role {
        ImageIndexRole = Qt::UserRole + 1,
        StateIndexRole,
        SelectedIndexRole,
        GhostedRole,
    };

    explicit TVstModel(TVstTree &tree, QObject *parent = nullptr);
    ~TVstModel() override;

    TVstTree &Tree() const { return m_tree; }
    // Answers roles the model does not know itself (a text colour, say); none by default.
    std::function<QVariant(const TVstNode *node, int role)> ExtraData;
    // The index of a node (invalid for nullptr), and the node of an index (nullptr for the
    // invalid index, the hidden root).
    QModelIndex IndexOf(const TVstNode *node) const;
    static TVstNode *NodeOf(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void NodesInserting(TVstNode *parent, int first, int last) override;
    void NodesInserted() override;
    void NodesRemoving(TVstNode *parent, int first, int last) override;
    void NodesRemoved() override;
    void NodeMoving(TVstNode *node, TVstNode *newParent, int row) override;
    void NodeMoved() override;
    void TreeResetting() override;
    void TreeReset() override;
    void NodeChanged(TVstNode *node) override;

private:
    TVstNode *NodeAt(const QModelIndex &index) const;

    TVstTree &m_tree;
    bool m_moving = false;
};

} // namespace zq
