/*
 * Translates between the toolkit's model indexes and the tree's nodes, and turns the tree's
 * notifications into the model's begin and end calls. An index carries the node's address as its
 * internal pointer, so lookups need no search. The tree calls the observer methods in pairs around
 * each structural change, and the views rely on that order. The model registers itself on
 * construction and must be destroyed before the tree, which it still calls in its destructor.
 */
#include "controls/VstModel.h"

namespace zq {

TVstModel::TVstModel(TVstTree &tree, QObject *parent)
    : QAbstractItemModel(parent)
    , m_tree(tree)
{
    m_tree.AddObserver(this);
}

TVstModel::~TVstModel()
{
    m_tree.RemoveObserver(this);
}

QModelIndex TVstModel::IndexOf(const TVstNode *node) const
{
    // Top-level nodes report nullptr as their parent, which becomes the invalid index here, the
    // toolkit's way of naming the root.
    if (!node || !node->View())
        return {};
    return createIndex(node->GetIndex(), 0, const_cast<TVstNode *>(node));
}

TVstNode *TVstModel::NodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TVstNode *>(index.internalPointer()) : nullptr;
}

TVstNode *TVstModel::NodeAt(const QModelIndex &index) const
{
    return index.isValid() ? NodeOf(index) : nullptr;
}

QModelIndex TVstModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const TVstNode *p = NodeAt(parent);
    TVstNode *child = p ? p->Child(row) : m_tree.TopNode(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TVstModel::parent(const QModelIndex &child) const
{
    const TVstNode *node = NodeAt(child);
    return node ? IndexOf(node->GetParent()) : QModelIndex();
}

int TVstModel::rowCount(const QModelIndex &parent) const
{
    // Rows hang under column 0 only, as the toolkit expects of tree models.
    if (parent.column() > 0)
        return 0;
    const TVstNode *p = NodeAt(parent);
    return p ? p->ChildCount() : m_tree.TopCount();
}

int TVstModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TVstModel::hasChildren(const QModelIndex &parent) const
{
    // The hint is asked first, so a node can be shown as expandable before it has any child rows.
    if (parent.column() <= 0)
        if (const TVstNode *p = NodeAt(parent); p && p->HasChildrenHint())
            return true;
    return rowCount(parent) > 0;
}

QVariant TVstModel::data(const QModelIndex &index, int role) const
{
    const TVstNode *node = NodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Text();
    case ImageIndexRole:
        return node->ImageIndex();
    case StateIndexRole:
        return node->StateIndex();
    case SelectedIndexRole:
        return node->SelectedIndex();
    case GhostedRole:
        return node->Ghosted();
    default:
        return ExtraData ? ExtraData(node, role) : QVariant();
    }
}

Qt::ItemFlags TVstModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the area outside the nodes; accepting drops there allows a drop
    // at top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void TVstModel::NodesInserting(TVstNode *parent, int first, int last)
{
    beginInsertRows(IndexOf(parent), first, last);
}

void TVstModel::NodesInserted()
{
    endInsertRows();
}

void TVstModel::NodesRemoving(TVstNode *parent, int first, int last)
{
    beginRemoveRows(IndexOf(parent), first, last);
}

void TVstModel::NodesRemoved()
{
    endRemoveRows();
}

void TVstModel::NodeMoving(TVstNode *node, TVstNode *newParent, int row)
{
    // Row is counted before the node leaves its place, which is also how beginMoveRows counts.
    // Moving row 1 behind row 3 of the same parent passes 4, not 3.
    m_moving = beginMoveRows(IndexOf(node->GetParent()), node->GetIndex(), node->GetIndex(),
                             IndexOf(newParent), row);
    // The tree only moves where the toolkit can follow; should it refuse, the views start over.
    if (!m_moving)
        beginResetModel();
}

void TVstModel::NodeMoved()
{
    // The end call must match the begin call chosen in NodeMoving, which m_moving remembers
    // between the two.
    if (m_moving)
        endMoveRows();
    else
        endResetModel();
    m_moving = false;
}

void TVstModel::TreeResetting()
{
    beginResetModel();
}

void TVstModel::TreeReset()
{
    endResetModel();
}

void TVstModel::NodeChanged(TVstNode *node)
{
    const QModelIndex i = IndexOf(node);
    Q_EMIT dataChanged(i, i);
}

} // namespace zq
