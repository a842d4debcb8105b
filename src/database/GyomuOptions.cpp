/*
 * Builds the lists of work categories and masters from option descriptors, and links them through
 * category-master pairs read from an XML resource. Both lists must be filled before the pairs are
 * read, because a row's codes are resolved against them. Pairs hold descriptor pointers rather
 * than list items, so selecting a category compares pointers and does not depend on list order.
 */
#include "GyomuOptions.h"

#include "foundation/LibCSV.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {
TCSVList Fields(const QString &csv)
{
    TCSVList fields;
    fields.SetCSVText(csv);
    return fields;
}

template <class List, class Pred> auto *FindFirst(const List &list, Pred pred)
{
    // The search callback returns 0 for a match and 1 otherwise; a negative index becomes a null
    // pointer.
    const int i = list.LinearSearch(
        0, [&pred](const auto &l, int index, int) { return pred(*l[index]) ? 0 : 1; });
    return i < 0 ? nullptr : list[i];
}
} // namespace

int TGkbnOptions::Add(const TOptionDescriptor *descriptor)
{
    auto item = std::make_unique<TGkbnOption>();
    const TCSVList ident = Fields(descriptor->Ident);
    item->Descriptor = descriptor;
    item->Code = ident.ReadInteger(1, 0);
    item->Order = ident.ReadInteger(2, 0);
    // An order that is missing or 0 becomes the item's index, as Count() is read before the
    // append: a third item without one gets 2.
    if (item->Order == 0)
        item->Order = Count();
    return TListObject::Add(std::move(item));
}

TGkbnOption *TGkbnOptions::FindByDescriptor(const TOptionDescriptor *descriptor) const
{
    return FindFirst(*this,
                     [descriptor](const TGkbnOption &o) { return o.Descriptor == descriptor; });
}

TGkbnOption *TGkbnOptions::FindByCode(int32_t code) const
{
    return FindFirst(*this, [code](const TGkbnOption &o) { return o.Code == code; });
}

void TGkbnOptions::SortByOrder()
{
    Sort([](auto &list, int i, int j) {
        // Swaps only when the item at j has the strictly smaller order: 5 and 2 change places, 3
        // and 3 stay.
        if (list[j]->Order >= list[i]->Order)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

int TSMstOptions::Add(const TOptionDescriptor *descriptor)
{
    auto item = std::make_unique<TSMstOption>();
    const TCSVList ident = Fields(descriptor->Ident);
    item->Descriptor = descriptor;
    // Until a category is chosen, the selection simply follows the enabled state.
    item->Selected = descriptor->Enabled;
    item->Position = Count();
    item->SystemClass = ident.ReadInteger(1, 0);
    item->CodeText = ident.ReadString(2, QString());
    return TListObject::Add(std::move(item));
}

void TSMstOptions::SelectForCategory(int32_t code, const TGkbnOptions &categories,
                                     const TCategoryMasterPairs &pairs)
{
    // Clearing comes before the lookup, so an unknown category code leaves no master selected.
    for (const auto &item : *this)
        item->Selected = false;
    const TGkbnOption *category = categories.FindByCode(code);
    if (!category)
        return;
    for (const TCategoryMasterPair &pair : pairs) {
        if (pair.Category != category->Descriptor)
            continue;
        // A paired master that is disabled or not in this list stays unselected.
        if (TSMstOption *master = FindByDescriptor(pair.Master);
            master && master->Descriptor->Enabled)
            master->Selected = true;
    }
}

int TSMstOptions::CountEnabled() const
{
    int n = 0;
    for (const auto &item : *this)
        n += item->Descriptor->Enabled ? 1 : 0;
    return n;
}

TSMstOption *TSMstOptions::FindByDescriptor(const TOptionDescriptor *descriptor) const
{
    return FindFirst(*this,
                     [descriptor](const TSMstOption &o) { return o.Descriptor == descriptor; });
}

TSMstOption *TSMstOptions::FindByClassAndCode(int32_t systemClass, const QString &codeText) const
{
    return FindFirst(*this, [systemClass, &codeText](const TSMstOption &o) {
        return o.SystemClass == systemClass && o.CodeText == codeText;
    });
}

TCategoryMasterPairs ReadCategoryMasterPairs(const TXMLTag &resource,
                                             const TGkbnOptions &categories,
                                             const TSMstOptions &masters)
{
    TCategoryMasterPairs pairs;
    TXMLNode *block = resource.FindNode(resource.FindRoot(), {QStringLiteral("ParamGyomuMaster")});
    if (!block)
        return pairs;
    for (TXMLNode *row = block->FirstChildElement(QStringLiteral("Data")); row;
         row = row->NextSibling()) {
        // NextSibling can also return text or differently named nodes, so each one is tested
        // again.
        if (!row->IsElement() || row->Name() != QStringLiteral("Data"))
            continue;
        const TCSVList fields = Fields(resource.ReadString(row, QString()).trimmed());
        const TGkbnOption *category = categories.FindByCode(fields.ReadInteger(0, 0));
        // The class is matched as a number but the code as text: a row "3,1,02" needs category 3
        // and a class 1 master coded "02", not "2".
        const TSMstOption *master = masters.FindByClassAndCode(
            fields.ReadInteger(1, 0), fields.ReadString(2, QString()).trimmed());
        // A row with either side unresolved is dropped, so every stored pair has both descriptors.
        if (category && master)
            pairs.push_back({category->Descriptor, master->Descriptor});
    }
    return pairs;
}

} // namespace zq
