#pragma once
// The calendar window in which a date field's date is chosen: the month of Shown with the
// holidays and six-day names of the resource file; OK or a double click takes the day.
#include <QDate>
#include <optional>

class QWidget;

namespace zq {

// The chosen day; nothing when the window was cancelled.
std::optional<QDate> PickCalendarDate(QWidget *owner, const QDate &shown);

} // namespace zq
