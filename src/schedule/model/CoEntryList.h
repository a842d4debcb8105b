#pragma once
// What the schedule's work restrictions and non-work days have in common: a sorted owning list
// of named entries with creation serials, the searches by name and by occurrence of a name,
// the merge of several periods' lists, and where a list is kept: the design's settings
// document (block "%blenvcoedit") and the user's defaults in the settings store.
#include "foundation/LibCSV.h"
#include "foundation/LibList.h"

#include <QString>

namespace zq {

class TXMLTag;
class TDbZQ;

enum class TCoSortState { None, ByValue, ByNameId, ByNameOccurrence };

// Item provides: Name, Enabled, Id, Occurrence, Count; static CompareValue(a, b);
// CopyValuesFrom(other) and SameValues(other) over the values a merge compares; TextRecord();
// and the storage names kItemTag, kListKey, kValuePrefix.
template <class Item> class TCoEntryList : public TFindOrderList<Item>
{
public:
    TCoEntryList() = default;
    ~TCoEntryList() override = default;

    // A cleared entry with the next creation serial, appended or inserted where the last
    // search ended.
    Item *AddNew(bool Append);
    using TListObject<Item>::AddNew;
    void Clear() override;

    // An entry of that name (any of several), or nullptr.
    Item *FindByName(const QString &Name);
    // The entry with that name and occurrence number, or nullptr.
    Item *FindByOccurrence(const QString &Name, int Occurrence);

    // Empties the list and adds a copy of each of Other's entries (values and serial), then
    // sorts by value.
    void CopyFrom(const TCoEntryList &Other);
    // Counts in each entry how many of the merged lists hold it: the first list (Index 0)
    // gives its values to the entries of the same name and occurrence, later ones count only
    // where their values are equal. Entries of Other without a counterpart are not added.
    void MergeFrom(const TCoEntryList &Other, int Index);

    void SortByValue();
    void SortByNameId();
    void SortByNameOccurrence();
    TCoSortState SortState() const { return m_sort; }

    // From the design's settings document when it holds the block, else from the user's
    // defaults (an older key of them is moved into place on the way).
    void Load(const TXMLTag *Design);
    // Load from the controller's buffered attribute record of the open work.
    void Load(TDbZQ &Db);
    // Replaces this list's items of the block (the other list's items stay).
    void WriteTo(TXMLTag &Design) const;
    // WriteTo on the first attribute record of the current work, stored at once.
    void SaveToWork(TDbZQ &Db) const;
    // Replaces the user's defaults by the list.
    void SaveDefaults() const;

    // The settings-store key of the user's defaults.
    static QString DefaultsKey();

protected:
    // Adds the entry of one text record as the list's AddItem does.
    virtual void AddRecord(const TCSVList &Record) = 0;
    // Marks the list unsorted after an entry was added or changed.
    void Touched() { m_sort = TCoSortState::None; }

private:
    void NumberOccurrences();
    bool LoadFromDesign(const TXMLTag *Design);
    void LoadDefaults();

    TCoSortState m_sort = TCoSortState::None;
    int m_lastId = 0;
};

// The block of the design's settings document that holds both lists.
inline const QString kCoEditBlock = QStringLiteral("%blenvcoedit");

} // namespace zq
