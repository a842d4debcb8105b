/*
 * Holds the list logic shared by work restrictions and non-work days: sorting, searching, merging
 * and storage. m_sort remembers the present order so that a repeated sort is skipped, and each
 * search first brings the list into the order its comparison follows; additions and merges reset
 * that mark. Entries travel to and from the XML document and the registry as one text record each
 * under a numbered name. Loading prefers the design document and falls back to the user's
 * defaults.
 */
#include "schedule/model/CoEntryList.h"
#include "schedule/model/HolidayLib.h"
#include "schedule/model/RestdayLib.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Cp932.h"
#include "foundation/RegExp.h"
#include "foundation/Registry.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"

namespace zq {

namespace {

// The number only breaks a tie between equal names, which gives entries of the same name a fixed
// order. Comparing instead of subtracting rules out int overflow.
int CompareNameInt(const QString &nameA, int a, const QString &nameB, int b)
{
    if (const int c = Cp932Compare(nameA, nameB))
        return c;
    return a < b ? -1 : a > b ? 1 : 0;
}

// Whether an element of the block is an item of the list with that tag.
bool IsItemOf(const TXMLNode *node, const QString &tag)
{
    // WriteTo names an item by its tag plus four digits, so the tag serves as a pattern and is not
    // compared for equality.
    return node->IsElement() && RegExpTest(QLatin1Char('%') + node->NodeName(), tag, reIgnoreCase);
}

QString ValueName(const QString &prefix, int position)
{
    return prefix + QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0'));
}

} // namespace

template <class Item> Item *TCoEntryList<Item>::AddNew(bool Append)
{
    Item *item = this->NewItem(Append);
    // Clear leaves m_lastId as it is, so this list object does not hand out a serial twice.
    item->Id = ++m_lastId;
    Touched();
    return item;
}

template <class Item> void TCoEntryList<Item>::Clear()
{
    TFindOrderList<Item>::Clear();
    Touched();
}

template <class Item> void TCoEntryList<Item>::SortByValue()
{
    if (m_sort == TCoSortState::ByValue)
        return;
    this->SortBy(&Item::CompareValue);
    m_sort = TCoSortState::ByValue;
}

template <class Item> void TCoEntryList<Item>::SortByNameId()
{
    if (m_sort == TCoSortState::ByNameId)
        return;
    this->SortBy(
        [](const Item &a, const Item &b) { return CompareNameInt(a.Name, a.Id, b.Name, b.Id); });
    m_sort = TCoSortState::ByNameId;
}

template <class Item> void TCoEntryList<Item>::SortByNameOccurrence()
{
    if (m_sort == TCoSortState::ByNameOccurrence)
        return;
    this->SortBy([](const Item &a, const Item &b) {
        return CompareNameInt(a.Name, a.Occurrence, b.Name, b.Occurrence);
    });
    m_sort = TCoSortState::ByNameOccurrence;
}

template <class Item> Item *TCoEntryList<Item>::FindByName(const QString &Name)
{
    // The search may reorder the list, so positions a caller took before it may no longer fit.
    SortByNameId();
    return this->FindBy([&](const Item &item) { return Cp932Compare(item.Name, Name); });
}

template <class Item>
Item *TCoEntryList<Item>::FindByOccurrence(const QString &Name, int Occurrence)
{
    // NumberOccurrences assigns the numbers compared here; MergeFrom runs it on both lists before
    // searching.
    SortByNameOccurrence();
    return this->FindBy([&](const Item &item) {
        return CompareNameInt(item.Name, item.Occurrence, Name, Occurrence);
    });
}

template <class Item> void TCoEntryList<Item>::CopyFrom(const TCoEntryList &Other)
{
    // Other must be a different list, as its entries would be gone before they are read.
    Clear();
    for (int i = 0; i < Other.Count(); ++i) {
        const Item &source = *Other.GetItem(i);
        Item *copy = this->NewItem(true);
        *copy = source;
        // Occurrence and Count are results of a merge the source took part in and mean nothing in
        // the copy.
        copy->Occurrence = 0;
        copy->Count = 0;
        // Keeps later serials above the copied ones: after copying 3 and 7 into a new list, AddNew
        // gives 8.
        m_lastId = std::max(m_lastId, source.Id);
    }
    Touched();
    SortByValue();
}

template <class Item> void TCoEntryList<Item>::NumberOccurrences()
{
    SortByNameId();
    for (int i = 0; i < this->Count(); ++i) {
        Item *item = this->GetItem(i);
        const Item *before = i > 0 ? this->GetItem(i - 1) : nullptr;
        // Works only because the sort puts equal names side by side: the names A, A, B get 0, 1,
        // 0.
        item->Occurrence = before && before->Name == item->Name ? before->Occurrence + 1 : 0;
    }
}

template <class Item> void TCoEntryList<Item>::MergeFrom(const TCoEntryList &Other, int Index)
{
    NumberOccurrences();
    // A copy of the same concrete list, so that its entries sort and number the same way.
    struct TTemp : TCoEntryList<Item>
    {
        // AddRecord is pure virtual in the base, so a body is needed to create the object;
        // CopyFrom alone fills it, without records.
        void AddRecord(const TCSVList &) override {}
    } temp;
    // Numbering sorts the list and writes into its entries, which the const Other does not allow.
    temp.CopyFrom(Other);
    temp.NumberOccurrences();
    for (int i = 0; i < temp.Count(); ++i) {
        const Item &source = *temp.GetItem(i);
        Item *target = FindByOccurrence(source.Name, source.Occurrence);
        if (!target)
            continue;
        // An entry with equal values in three merged lists ends with Count 3, or 2 when the third
        // list's values differ, provided Count began at 0. It is not reset here.
        if (Index == 0) {
            target->CopyValuesFrom(source);
            ++target->Count;
        } else if (target->SameValues(source)) {
            ++target->Count;
        }
    }
    Touched();
    SortByValue();
}

// ---------------------------------------------------------------- storage

template <class Item> QString TCoEntryList<Item>::DefaultsKey()
{
    return GetRegistryKey() + QStringLiteral("\\Options\\") + Item::kListKey;
}

template <class Item> bool TCoEntryList<Item>::LoadFromDesign(const TXMLTag *Design)
{
    TXMLNode *root = Design ? Design->FindRoot() : nullptr;
    TXMLNode *block = root ? Design->FindNode(root, {kCoEditBlock}) : nullptr;
    // Only a missing block leads to the defaults. A block without items of this list still returns
    // true, so a list saved empty stays empty.
    if (!block)
        return false;
    for (TXMLNode *child = block->FirstChild(); child; child = child->NextSibling()) {
        if (!IsItemOf(child, Item::kItemTag))
            continue;
        const QString text = Design->ReadString(child, QString());
        if (text.isEmpty())
            continue;
        TCSVList record;
        record.SetCSVText(text);
        AddRecord(record);
    }
    return true;
}

template <class Item> void TCoEntryList<Item>::LoadDefaults()
{
    TRegistryEx reg(RegRoot::CurrentUser);
    const QString key = DefaultsKey();
    const QString oldKey = GetRegistryKey() + QStringLiteral("\\BlenvCoEdit");
    // Defaults already under the new key win and the old key is dropped; otherwise the old one is
    // moved there before reading.
    if (reg.KeyExists(oldKey)) {
        if (reg.KeyExists(key))
            reg.DeleteKey(oldKey);
        else
            reg.MoveKey(oldKey, key);
    }
    if (!reg.OpenKeyReadOnly(key))
        return;
    // Reading ends at the first missing or empty value, so the numbers must run from 0001 without
    // a gap, as SaveDefaults writes them.
    for (int position = 1;; ++position) {
        const QString text = reg.ReadStringDef(ValueName(Item::kValuePrefix, position), QString());
        if (text.isEmpty())
            break;
        TCSVList record;
        record.SetCSVText(text);
        AddRecord(record);
    }
}

template <class Item> void TCoEntryList<Item>::Load(const TXMLTag *Design)
{
    Clear();
    if (!LoadFromDesign(Design))
        LoadDefaults();
}

template <class Item> void TCoEntryList<Item>::Load(TDbZQ &Db)
{
    Load(Db.TblATW ? Db.TblATW->GetXML(atwKojiSansiki) : nullptr);
}

template <class Item> void TCoEntryList<Item>::WriteTo(TXMLTag &Design) const
{
    TXMLNode *root = Design.ForceRoot();
    // Old items go first; otherwise saving three entries over five would leave the last two in the
    // block.
    if (TXMLNode *block = Design.FindNode(root, {kCoEditBlock})) {
        for (TXMLNode *child = block->FirstChild(); child;) {
            // The sibling is fetched before the deletion, after which child can no longer be asked
            // for it.
            TXMLNode *next = child->NextSibling();
            if (IsItemOf(child, Item::kItemTag))
                Design.DeleteNode(child);
            child = next;
        }
    }
    TXMLNode *block = Design.ForceNode(root, {kCoEditBlock});
    for (int i = 0; i < this->Count(); ++i)
        Design.WriteString(block, this->GetItem(i)->TextRecord(), ValueName(Item::kItemTag, i + 1));
}

template <class Item> void TCoEntryList<Item>::SaveToWork(TDbZQ &Db) const
{
    TDbTblTool tool(&Db);
    tool.SetWorkNo(Db.WorkId());
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    TXMLTag *doc = ReadAttributeRecord(*atw) ? atw->GetXML(atwKojiSansiki) : nullptr;
    // A record that cannot be read and one without the document both end here, before anything is
    // written.
    if (!doc)
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw->TableName()));
    WriteTo(*doc);
    atw->Edit();
    atw->SetXML(atwKojiSansiki, doc);
    atw->Post();
}

template <class Item> void TCoEntryList<Item>::SaveDefaults() const
{
    TRegistry reg(RegRoot::CurrentUser);
    const QString key = DefaultsKey();
    // Removing the whole key keeps values of a longer earlier list from being read as part of this
    // one. An empty list leaves no key behind.
    reg.DeleteKey(key);
    if (this->Count() == 0)
        return;
    if (!reg.OpenKey(key, true))
        throw ERegistryException(QStringLiteral("レジストリに書き込めません。[%1]").arg(key));
    for (int i = 0; i < this->Count(); ++i)
        reg.WriteString(ValueName(Item::kValuePrefix, i + 1), this->GetItem(i)->TextRecord());
    reg.CloseKey();
}

// The member templates are defined in this source file, so each item type needs an explicit
// instantiation here to link.
template class TCoEntryList<TCoRestday_Item>;
template class TCoEntryList<TCoHoliday_Item>;

} // namespace zq
