/*
 * Holds yearly recurring non-work ranges and answers whether a date falls into one of them.
 * Entries are ordered by a fixed-width key text, then name, then enabled flag, and FindEntry
 * searches by that same order. AddItem relies on this: it either appends and sorts again, or
 * reuses an equal entry or inserts at the place the search left. TextRecord and AddRecord share
 * one column order for the CSV form.
 */
#include "schedule/model/HolidayLib.h"

#include "foundation/Cp932.h"
#include "foundation/LibText.h"

namespace zq {

namespace {

QString TwoDigits(int a, int b)
{
    // Zero padding makes text order equal date order: 5 September gives 0905, which sorts before
    // 1003.
    return QString::asprintf("%.2d%.2d", a, b);
}

} // namespace

QString TCoHoliday_Item::KeyText() const
{
    // 29 December to 3 January from 2016 to 9999 gives 1229010320169999, so the order goes by
    // start day, end day, first year and last year.
    return QString::asprintf("%.2d%.2d%.2d%.2d%.4d%.4d", StartMonth, StartDay, EndMonth, EndDay,
                             StartYear, EndYear);
}

bool TCoHoliday_Item::Covers(const QDate &Date) const
{
    if (!Date.isValid())
        return false;
    const QString d = TwoDigits(Date.month(), Date.day());
    const QString s = TwoDigits(StartMonth, StartDay);
    const QString e = TwoDigits(EndMonth, EndDay);
    const int y = Date.year();
    // For 1229 to 0103 from 2016 to 2020 this test fails and the wrapping case below applies: 2
    // January 2016 is outside, 2 January 2017 inside, and 2 January 2021 still inside as the tail
    // of the range begun in 2020.
    if (s <= e)
        return StartYear <= y && y <= EndYear && s <= d && d <= e;
    // Over the new year: the range that starts in year Y ends in Y + 1.
    return (y == StartYear && s <= d) || (StartYear < y && y <= EndYear && (s <= d || d <= e)) ||
           (y == EndYear + 1 && d <= e);
}

int TCoHoliday_Item::CompareValue(const TCoHoliday_Item &A, const TCoHoliday_Item &B)
{
    if (const int c = A.KeyText().compare(B.KeyText()))
        return c < 0 ? -1 : 1;
    if (const int c = Cp932Compare(A.Name, B.Name))
        return c;
    return A.Enabled == B.Enabled ? 0 : A.Enabled ? 1 : -1;
}

void TCoHoliday_Item::CopyValuesFrom(const TCoHoliday_Item &Other)
{
    // The name, Id, Occurrence and Count of this entry stay as they are.
    StartMonth = Other.StartMonth;
    StartDay = Other.StartDay;
    EndMonth = Other.EndMonth;
    EndDay = Other.EndDay;
    StartYear = Other.StartYear;
    EndYear = Other.EndYear;
    Enabled = Other.Enabled;
}

bool TCoHoliday_Item::SameValues(const TCoHoliday_Item &Other) const
{
    // Names are not compared, so entries with different names can count as the same here, unlike
    // in CompareValue.
    return StartMonth == Other.StartMonth && StartDay == Other.StartDay &&
           EndMonth == Other.EndMonth && EndDay == Other.EndDay && StartYear == Other.StartYear &&
           EndYear == Other.EndYear && Enabled == Other.Enabled;
}

QString TCoHoliday_Item::TextRecord() const
{
    // The years stand before the end month and day. AddRecord reads the columns by the same
    // numbers, so both must change together.
    TCSVList record;
    record.WriteString(0, Name);
    record.WriteInteger(1, StartMonth);
    record.WriteInteger(2, StartDay);
    record.WriteInteger(3, StartYear);
    record.WriteInteger(4, EndYear);
    record.WriteInteger(5, EndMonth);
    record.WriteInteger(6, EndDay);
    record.WriteBool(7, Enabled);
    return record.GetCSVText();
}

TCoHoliday_Item *TCoHoliday_List::AddItem(const QString &Name, int StartMonth, int StartDay,
                                          int EndMonth, int EndDay, int StartYear, int EndYear,
                                          bool Enabled, bool AlwaysNew)
{
    // Must come before the search, so that the key holds the end day that is stored. A start of 5
    // May with end month 0 becomes 5 May to 5 May.
    if (EndMonth == 0 || EndDay == 0) {
        EndMonth = StartMonth;
        EndDay = StartDay;
    }
    TCoHoliday_Item *item = nullptr;
    if (AlwaysNew) {
        item = AddNew(true);
    } else {
        item = FindEntry(Name, StartMonth, StartDay, EndMonth, EndDay, StartYear, EndYear, Enabled);
        if (!item)
            item = AddNew(false);
    }
    UpdateItem(item, Name, StartMonth, StartDay, EndMonth, EndDay, StartYear, EndYear, Enabled);
    // The appended entry gets its key values from UpdateItem, so sorting any earlier would not
    // place it by them.
    if (AlwaysNew)
        SortByValue();
    return item;
}

void TCoHoliday_List::UpdateItem(TCoHoliday_Item *Item, const QString &Name, int StartMonth,
                                 int StartDay, int EndMonth, int EndDay, int StartYear, int EndYear,
                                 bool Enabled)
{
    if (!Item)
        return;
    // FindEntry trims its key the same way; a name stored with outer blanks would not be found
    // again.
    Item->Name = TrimChars(Name, kBlanks);
    Item->StartMonth = StartMonth;
    Item->StartDay = StartDay;
    Item->EndMonth = EndMonth;
    Item->EndDay = EndDay;
    Item->StartYear = StartYear;
    Item->EndYear = EndYear;
    Item->Enabled = Enabled;
    Touched();
}

TCoHoliday_Item *TCoHoliday_List::FindEntry(const QString &Name, int StartMonth, int StartDay,
                                            int EndMonth, int EndDay, int StartYear, int EndYear,
                                            bool Enabled)
{
    SortByValue();
    TCoHoliday_Item key;
    key.Name = TrimChars(Name, kBlanks);
    key.StartMonth = StartMonth;
    key.StartDay = StartDay;
    key.EndMonth = EndMonth;
    key.EndDay = EndDay;
    key.StartYear = StartYear;
    key.EndYear = EndYear;
    key.Enabled = Enabled;
    return FindBy(
        [&](const TCoHoliday_Item &item) { return TCoHoliday_Item::CompareValue(item, key); });
}

const TCoHoliday_Item *TCoHoliday_List::FindForDate(const QDate &Date) const
{
    for (int i = 0; i < Count(); ++i) {
        const TCoHoliday_Item *item = GetItem(i);
        if (item->Enabled && item->Covers(Date))
            return item;
    }
    return nullptr;
}

void TCoHoliday_List::AddRecord(const TCSVList &Record)
{
    // Missing columns read as 0, or as enabled for the flag, and a missing end makes a single day
    // in AddItem. Equal records are kept as separate entries.
    AddItem(Record.ReadString(0, QString()), Record.ReadInteger(1, 0), Record.ReadInteger(2, 0),
            Record.ReadInteger(5, 0), Record.ReadInteger(6, 0), Record.ReadInteger(3, 0),
            Record.ReadInteger(4, 0), Record.ReadBool(7, true), true);
}

void TCoHoliday_List::AddBuiltInEntries()
{
    const struct
    {
        const char16_t *name;
        int startMonth, startDay, endMonth, endDay;
    } entries[] = {{u"年末年始休暇", 12, 29, 1, 3}, {u"夏季休暇", 8, 13, 8, 15}};
    for (const auto &e : entries) {
        const QString name = QString::fromUtf16(e.name);
        // Only the name is tested, so an entry whose dates were changed is neither replaced nor
        // doubled.
        if (!FindByName(name))
            AddItem(name, e.startMonth, e.startDay, e.endMonth, e.endDay, 2016, 9999, true, true);
    }
}

} // namespace zq
