#pragma once
// Work restrictions and constraints (作業制限・制約) of a schedule or of one period: each adds a
// correction rate or a number of correction days to the periods it applies to.
#include "schedule/model/CoEntryList.h"

namespace zq {

struct TCoRestday_Item
{
    QString Name; // without leading and trailing blanks
    QString Rate; // 補正率, as typed
    QString Days; // 補正日数
    bool Enabled = false;
    int Id = 0;         // creation serial within its list
    int Occurrence = 0; // 0 for the first entry of its name in serial order, 1 for the next ...
    int Count = 0;      // in a merged list: how many source lists hold an equal entry

    // Name, then rate and days as numbers, then disabled before enabled.
    static int CompareValue(const TCoRestday_Item &A, const TCoRestday_Item &B);
    void CopyValuesFrom(const TCoRestday_Item &Other);
    bool SameValues(const TCoRestday_Item &Other) const;
    // One CSV line: name, rate, days, four empty fields, enabled "1"/"0".
    QString TextRecord() const;

    static inline const QString kItemTag = QStringLiteral("%corestday");
    static inline const QString kListKey = QStringLiteral("RestdayList");
    static inline const QString kValuePrefix = QStringLiteral("CoRestday");
};

class TCoRestday_List : public TCoEntryList<TCoRestday_Item>
{
public:
    // A new entry with the name trimmed; the list is then sorted by value.
    TCoRestday_Item *AddItem(const QString &Name, const QString &Rate, const QString &Days,
                             bool Enabled);
    // Rewrites an entry (name trimmed); nothing for nullptr.
    void UpdateItem(TCoRestday_Item *Item, const QString &Name, const QString &Rate,
                    const QString &Days, bool Enabled);
    // Adds the entry of one text record.
    void AddRecord(const TCSVList &Record) override;
};

} // namespace zq
