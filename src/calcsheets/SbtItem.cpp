#include "calcsheets/SbtItem.h"

namespace zq::calcsheets {

QString IncompleteSheetText()
{
    return QStringLiteral("計算書未完成");
}

TSbtItem::TSbtItem()
{
    Body.ForceRoot();
    InitKomkItem(Komk);
}

TSbtItem::~TSbtItem()
{
    // The rows point into the object list: they go first.
    Rows.Clear();
    OldRows.Clear();
    Objects.reset();
}

TSbtItem *TSbtList::AddNew()
{
    return AppendNew();
}

} // namespace zq::calcsheets
