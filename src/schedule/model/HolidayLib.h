#pragma once
// Non-work days (作業不能日) of a schedule or of one period: yearly recurring date ranges during
// which no work is done, from a first to a last year.
#include "schedule/model/CoEntryList.h"

#include <QDate>

namespace zq {

struct TCoHoliday_Item
{
    QString Name; // without leading and trailing blanks
    int StartMonth = 0;
    int StartDay = 0;
    int EndMonth = 0; // a range starting after its end wraps over the new year
    int EndDay = 0;
    int StartYear = 0; // first and last year in which the range starts; 9999: without end
    int EndYear = 0;
    bool Enabled = false;
    int Id = 0;
    int Occurrence = 0;
    int Count = 0;

    // "MMDDMMDDYYYYYYYY" of start, end, first and last year: the first key of the value order.
    QString KeyText() const;
    // Whether the date lies in the range of one of the years the entry covers.
    bool Covers(const QDate &Date) const;

    // Key text, then name, then disabled before enabled.
    static int CompareValue(const TCoHoliday_Item &A, const TCoHoliday_Item &B);
    void CopyValuesFrom(const TCoHoliday_Item &Other);
    bool SameValues(const TCoHoliday_Item &Other) const;
    // One CSV line: name, start month and day, first and last year, end month and day, enabled.
    QString TextRecord() const;

    static inline const QString kItemTag = QStringLiteral("%coholiday");
    static inline const QString kListKey = QStringLiteral("HolidayList");
    static inline const QString kValuePrefix = QStringLiteral("CoHoliday");
};

class TCoHoliday_List : public TCoEntryList<TCoHoliday_Item>
{
public:
    // An end month or day of 0 makes a single day. AlwaysNew adds a new entry and sorts the
    // list; otherwise an equal entry (key text, name, enabled) is reused, or the new one goes
    // where the search ended, keeping the value order.
    TCoHoliday_Item *AddItem(const QString &Name, int StartMonth, int StartDay, int EndMonth,
                             int EndDay, int StartYear, int EndYear, bool Enabled, bool AlwaysNew);
    void UpdateItem(TCoHoliday_Item *Item, const QString &Name, int StartMonth, int StartDay,
                    int EndMonth, int EndDay, int StartYear, int EndYear, bool Enabled);
    // The entry equal in key text, name and enabled flag, or nullptr.
    TCoHoliday_Item *FindEntry(const QString &Name, int StartMonth, int StartDay, int EndMonth,
                               int EndDay, int StartYear, int EndYear, bool Enabled);
    // The first enabled entry in list order whose range holds the date, or nullptr.
    const TCoHoliday_Item *FindForDate(const QDate &Date) const;
    void AddRecord(const TCSVList &Record) override;
    // Adds 年末年始休暇 (December 29 to January 3) and 夏季休暇 (August 13 to 15), from 2016 on
    // and enabled, where the list holds no entry of that name.
    void AddBuiltInEntries();
};

} // namespace zq
