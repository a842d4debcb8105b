#pragma once
// The date picker "カレンダーから指定": a month calendar with the national holidays and the
// six-day names, buttons for the year, the month and today, and the names of the chosen day's
// holidays. A double click, Enter or 選択 takes the day.
#include "foundation/ui/FormEx.h"

#include <QDate>
#include <optional>

class QLabel;
class QPushButton;

namespace zq {

class TCalendarEx;
class THoliday_List;
class TSixdays_List;

class TFrmCalendar : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmCalendar(QWidget *owner = nullptr);

    // Replaces the calendar's holiday and six-day lists and shows the month of Date (the
    // calendar's own month for an invalid date).
    void Setup(const THoliday_List *holidays, const TSixdays_List *sixdays, const QDate &date);
    // Centred over Owner, modal: 1 when a day was chosen (then the calendar's date).
    int ShowModal(QWidget *owner);
    QDate Date() const;
    TCalendarEx *Calendar() const { return m_calendar; }

    QPushButton *BtnPrevYear = nullptr;
    QPushButton *BtnPrevMonth = nullptr;
    QLabel *DspYM = nullptr;
    QPushButton *BtnToday = nullptr;
    QPushButton *BtnNextMonth = nullptr;
    QPushButton *BtnNextYear = nullptr;
    QLabel *LblHoliday = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnSelect = nullptr;

private:
    // Moves to Date when it is valid; a new month rebuilds its holidays and the caption.
    void ShowMonth(const QDate &date);
    void BtnCalendar(QPushButton *button);

    TCalendarEx *m_calendar = nullptr;
};

// The chosen day, the picker opened at Shown (today when invalid) with the resource file's
// holidays and six-day lists; nothing when the window was cancelled.
std::optional<QDate> PickCalendarDate(QWidget *owner, const QDate &shown);

} // namespace zq
