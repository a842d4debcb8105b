#pragma once
// What every schedule dialog has in common: its window icon, fields that select their text when
// entered, and display-only fields.
#include <QString>

class QLineEdit;
class QWidget;

namespace zq {

// The icon of the schedule's windows.
void SetScheduleWindowIcon(QWidget *form);
// Entering the field selects its whole text.
void SelectTextOnEntry(QLineEdit *edit);
// Read-only, without tab stop, on the display-only colour; or the other way round.
void SetDisplayOnly(QLineEdit *edit, bool displayOnly);
// A field as wide as Chars digits at its font, however large.
void SetFieldChars(QLineEdit *edit, int chars);
// The date picker over Owner on the date of Field ("YYYY/MM/DD"; today when it holds none) with
// the resource's holidays; a picked date goes into Field. True when one was picked.
bool PickDate(QWidget *owner, QLineEdit *field);

} // namespace zq
