/*
 * Orders, copies and writes restriction entries, and adds them to their list. AddRecord passes the
 * columns of a text record to AddItem, which creates the entry, lets UpdateItem fill it and then
 * sorts the list. Calling UpdateItem alone changes an entry without sorting again.
 */
#include "schedule/model/RestdayLib.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

namespace zq {

namespace {

template <class T> int Sign(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

int TCoRestday_Item::CompareValue(const TCoRestday_Item &A, const TCoRestday_Item &B)
{
    if (const int c = Cp932Compare(A.Name, B.Name))
        return c;
    // Rate and days are kept as typed but compared as numbers here, so "0.5" and "0.50" tie,
    // whereas SameValues compares the texts and tells them apart.
    if (const int c = Sign(StrToFloatSafe(A.Rate), StrToFloatSafe(B.Rate)))
        return c;
    if (const int c = Sign(StrToFloatSafe(A.Days), StrToFloatSafe(B.Days)))
        return c;
    return Sign(A.Enabled, B.Enabled);
}

void TCoRestday_Item::CopyValuesFrom(const TCoRestday_Item &Other)
{
    Rate = Other.Rate;
    Days = Other.Days;
    Enabled = Other.Enabled;
}

bool TCoRestday_Item::SameValues(const TCoRestday_Item &Other) const
{
    return Rate == Other.Rate && Days == Other.Days && Enabled == Other.Enabled;
}

QString TCoRestday_Item::TextRecord() const
{
    TCSVList record;
    record.WriteString(0, Name);
    record.WriteString(1, Rate);
    record.WriteString(2, Days);
    // Column 7 must agree with AddRecord, which reads the flag from there; columns 3 to 6 stay
    // empty.
    record.WriteBool(7, Enabled);
    return record.GetCSVText();
}

TCoRestday_Item *TCoRestday_List::AddItem(const QString &Name, const QString &Rate,
                                          const QString &Days, bool Enabled)
{
    TCoRestday_Item *item = AddNew(true);
    UpdateItem(item, Name, Rate, Days, Enabled);
    SortByValue();
    return item;
}

void TCoRestday_List::UpdateItem(TCoRestday_Item *Item, const QString &Name, const QString &Rate,
                                 const QString &Days, bool Enabled)
{
    if (!Item)
        return;
    Item->Name = TrimChars(Name, kBlanks);
    Item->Rate = Rate;
    Item->Days = Days;
    Item->Enabled = Enabled;
    Touched();
}

// A record without column 7 yields an enabled entry.
void TCoRestday_List::AddRecord(const TCSVList &Record)
{
    AddItem(Record.ReadString(0, QString()), Record.ReadString(1, QString()),
            Record.ReadString(2, QString()), Record.ReadBool(7, true));
}

} // namespace zq
