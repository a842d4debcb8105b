#include "schedule/model/CoMainLib.h"

#include "foundation/Cp932.h"

namespace zq {

namespace {

int CompareInt(qint32 a, qint32 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

TPCSVItem *TPCSVList::AddPair(int Code, const QString &Text)
{
    TPCSVItem *item = NewItem(true);
    item->Code = Code;
    item->Text = Text;
    return item;
}

void TPCSVList::Sort()
{
    SortBy([](const TPCSVItem &a, const TPCSVItem &b) { return Cp932Compare(a.Text, b.Text); });
}

TPCSVItem *TPCSVList::Find(const QString &Text)
{
    return FindBy([&](const TPCSVItem &item) { return Cp932Compare(item.Text, Text); });
}

TTrNodeItem *TTrNodeList::FindByNumber(qint32 Number)
{
    return FindBy([&](const TTrNodeItem &item) { return CompareInt(item.Number, Number); });
}

TTrNodeItem *TTrNodeList::FindByLevel(qint32 Level)
{
    return FindBy([&](const TTrNodeItem &item) { return CompareInt(item.Level, Level); });
}

TTrNodeItem *TTrNodeList::ForceLevel(qint32 Level)
{
    if (TTrNodeItem *item = FindByLevel(Level))
        return item;
    TTrNodeItem *item = AddNew(false);
    item->Level = Level;
    return item;
}

} // namespace zq
