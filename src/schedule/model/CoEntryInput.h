#pragma once
// What the entry dialogs of work restrictions and non-work days accept: the normalising of typed
// values on leaving a field, the checks before an entry is taken, and the texts of the list rows.
#include "schedule/model/HolidayLib.h"
#include "schedule/model/RestdayLib.h"

#include <QStringList>

namespace zq {

// A correction rate or days: trimmed of half- and full-width blanks, a number within
// ±999,999.99 cut toward zero at two decimals with thousands separators ("12.345" gives
// "12.34"); empty stays empty.
QString NormalizeCorrectionText(const QString &Text);
// Month 1-12 and day 1-31 as two digits, anything else emptied; with both present a day the
// month does not have (in leap year 2000, so 02/29 passes) is emptied.
void NormalizeMonthDay(QString &Month, QString &Day);
// One year field: a number raised to 1900 when lower, four digits; a failed conversion empties
// it. Then an end year lower than the start year is emptied.
void NormalizeYears(QString &StartYear, QString &EndYear);

// The field an input error is reported on.
enum class TEntryField {
    None,
    Name,
    Rate,
    StartMonth,
    StartDay,
    EndMonth,
    EndDay,
    StartYear,
    EndYear
};

struct TEntryInputError
{
    TEntryField Field = TEntryField::None; // None: the entry is accepted
    QString Message;
};

// HasNameField: the kind is typed (not fixed by the caller) and must not be empty.
TEntryInputError CheckRestdayInput(bool HasNameField, const QString &Name, const QString &Rate,
                                   const QString &Days);

struct THolidayInput
{
    QString Name;
    QString StartMonth, StartDay, EndMonth, EndDay;
    QString StartYear, EndYear;
};
TEntryInputError CheckHolidayInput(const THolidayInput &Input);

// Columns of a list row: name, rate, days, state.
QStringList EntryRowTexts(const TCoRestday_Item &Item);
// Columns of a list row: range "MM月DD日～MM月DD日" (one day "MM月DD日"), name, years, state.
QStringList EntryRowTexts(const TCoHoliday_Item &Item);

// The sums of the enabled entries' rates and days ("#,##0.00", cut toward zero); a sum no
// enabled entry contributes to is empty.
struct TRestdaySums
{
    QString Rate;
    QString Days;
};
TRestdaySums RestdaySums(const TCoRestday_List &List);

// The preset kinds the name combos offer.
QStringList RestdayPresetNames();
QStringList HolidayPresetNames();

} // namespace zq
