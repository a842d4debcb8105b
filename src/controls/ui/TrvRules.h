#pragma once
// The tree records carried by the plain tree widgets of the print and contents selection
// dialogs, and the item test over them that the main tree has too.
#include "foundation/TreeRecords.h"

class QTreeWidgetItem;

namespace zq {

// The record an item carries (nullptr for none), and giving an item its record.
TTrObj *GetTrObj(const QTreeWidgetItem *item);
void SetTrObj(QTreeWidgetItem &item, TTrObj *record);
// True when Item has level-4 items below it and none of them takes quantity input; false for
// nullptr.
bool AllItemsChecked(QTreeWidgetItem *item);

} // namespace zq
