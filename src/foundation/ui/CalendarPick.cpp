/*
 * Builds a modal window around a calendar widget, fills in the holidays and six-day names when the
 * shared resource exists, and returns the day last selected on OK or double click.
 */
#include "foundation/ui/CalendarPick.h"

#include "foundation/ZQResource.h"
#include "foundation/ui/CalendarEx.h"
#include "foundation/ui/FormEx.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace zq {

std::optional<QDate> PickCalendarDate(QWidget *owner, const QDate &shown)
{
    TFormEx picker(owner);
    picker.setWindowTitle(QStringLiteral("カレンダーから指定"));
    auto *calendar = new TCalendarEx(&picker);
    if (const TZQResource *resource = ZQResource()) {
        calendar->MergeHolidays(&resource->HolidayList(), true);
        calendar->MergeSixdays(&resource->SixdaysList(), true);
    }
    calendar->SetDate(shown.isValid() ? shown : QDate::currentDate());
    // The dateChanged handler is connected only further down, so the first month's list has to be
    // built directly.
    calendar->BuildMonthHolidays();
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    QObject::connect(box, &QDialogButtonBox::accepted, &picker, &TFormEx::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &picker, &TFormEx::reject);
    QDate chosen = calendar->Date();
    QObject::connect(calendar, &TCalendarEx::dateChanged, &picker, [&](const QDate &d) {
        // chosen still holds the previous date here, which is how a change of month is noticed.
        // The rebuild comes before the repaint, since update() only schedules that.
        if (d.month() != chosen.month() || d.year() != chosen.year())
            calendar->BuildMonthHolidays();
        chosen = d;
    });
    QObject::connect(calendar, &TCalendarEx::activated, &picker, [&](const QDate &d) {
        chosen = d;
        picker.accept();
    });
    auto *layout = new QVBoxLayout(&picker);
    layout->addWidget(calendar);
    layout->addWidget(box);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen;
}

} // namespace zq
