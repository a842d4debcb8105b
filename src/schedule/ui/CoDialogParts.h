#pragma once
// What every schedule dialog has in common: its window icon, fields that select their text when
// entered, and display-only fields.
#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

namespace zq {

class TDesignSpred;

// The schedule sheets' palette entries over the base colours: print memo (46, 47), the user's
// read-only colour (44) and the schedule's memo, number, remaining-days and disabled colours.
void ApplySchedulePalette(TDesignSpred *book);

// The icon of the schedule's windows.
void SetScheduleWindowIcon(QWidget *form);
// Entering the field selects its whole text.
void SelectTextOnEntry(QLineEdit *edit);
// Read-only, without tab stop, on the display-only colour; or the other way round.
void SetDisplayOnly(QLineEdit *edit, bool displayOnly);
// A named field that selects its text when entered (MaxLength 0: no limit).
QLineEdit *NewEntryField(const char *name, int maxLength, bool rightAligned);
// A date field "YYYY/MM/DD": ten digits wide, no input method.
QLineEdit *NewDateField(const char *name);
// The calendar button beside a date field (no tab stop).
QToolButton *NewCalendarButton();
// A field as wide as Chars digits at its font, however large.
void SetFieldChars(QLineEdit *edit, int chars);
// The date picker over Owner on the date of Field ("YYYY/MM/DD"; today when it holds none) with
// the resource's holidays; a picked date goes into Field. True when one was picked.
bool PickDate(QWidget *owner, QLineEdit *field);
// The construction period's fields: the day count from the two dates (both counted), then the
// end moved by it; a typed day count below 1 is cleared and moves nothing.
void RecountPeriodDays(QLineEdit *start, QLineEdit *end, QLineEdit *days);
void ApplyPeriodDays(QLineEdit *start, QLineEdit *end, QLineEdit *days);

} // namespace zq
