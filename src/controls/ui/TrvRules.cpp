/*
 * Keeps a record pointer in column 0 of tree widget items and answers the check question by
 * handing the shared AllItemsCheckedIn walk three small accessors: first child, next sibling and
 * record.
 */
#include "controls/ui/TrvRules.h"

#include "controls/TrNodeRules.h"

#include <QTreeWidgetItem>

namespace zq {

namespace {
constexpr int kRecordRole = Qt::UserRole + 1;

// Gives nullptr after the last sibling, since child() and topLevelItem() answer an index past the
// end with nullptr.
QTreeWidgetItem *NextSibling(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    if (parent)
        return parent->child(parent->indexOfChild(item) + 1);
    QTreeWidget *tree = item->treeWidget();
    return tree ? tree->topLevelItem(tree->indexOfTopLevelItem(item) + 1) : nullptr;
}
} // namespace

TTrObj *GetTrObj(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kRecordRole).value<TTrObj *>() : nullptr;
}

void SetTrObj(QTreeWidgetItem &item, TTrObj *record)
{
    item.setData(0, kRecordRole, QVariant::fromValue(record));
}

bool AllItemsChecked(QTreeWidgetItem *item)
{
    return AllItemsCheckedIn(
        item, [](QTreeWidgetItem *i) { return i->child(0); }, NextSibling,
        [](QTreeWidgetItem *i) { return GetTrObj(i); });
}

} // namespace zq
