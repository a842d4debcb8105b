/*
 * Runs a modal date picker built around a month calendar and hands back the chosen day. Setup
 * supplies the holiday and six-day lists and the starting date, and has to run before the window
 * is shown. Navigation buttons and the calendar's own date changes both end in ShowMonth, which
 * keeps the caption and the holiday names in step with the calendar. PickCalendarDate goes through
 * the whole sequence for a caller.
 */
#include "controls/ui/FrmCalendar.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/LibText.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/CalendarEx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {

QPushButton *Button(const QString &text, QHBoxLayout *row, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default and would take Enter while focused; switching that
    // off leaves Enter to the default button.
    b->setAutoDefault(false);
    b->setMinimumWidth(64);
    row->addWidget(b);
    return b;
}

} // namespace

TFrmCalendar::TFrmCalendar(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmCalendar"));
    setWindowTitle(QStringLiteral("カレンダーから指定"));
    setMinimumSize(515, 488);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    BtnPrevYear = Button(QStringLiteral("前年"), top, QStringLiteral("BtnPrevYear"));
    BtnPrevMonth = Button(QStringLiteral("先月"), top, QStringLiteral("BtnPrevMonth"));
    top->addStretch(1);
    DspYM = new QLabel;
    DspYM->setObjectName(QStringLiteral("DspYM"));
    QFont big = DspYM->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    DspYM->setFont(big);
    DspYM->setAlignment(Qt::AlignCenter);
    top->addWidget(DspYM);
    BtnToday = Button(QStringLiteral("今日"), top, QStringLiteral("BtnToday"));
    BtnToday->setIcon(ControlsIcon(QStringLiteral("calendar")));
    top->addStretch(1);
    BtnNextMonth = Button(QStringLiteral("翌月"), top, QStringLiteral("BtnNextMonth"));
    BtnNextYear = Button(QStringLiteral("翌年"), top, QStringLiteral("BtnNextYear"));
    layout->addLayout(top);

    m_calendar = new TCalendarEx(this);
    m_calendar->setObjectName(QStringLiteral("CalendarSample"));
    m_calendar->MergeHolidays(nullptr, true);
    m_calendar->MergeSixdays(nullptr, true);
    layout->addWidget(m_calendar, 1);

    auto *bottom = new QHBoxLayout;
    LblHoliday = new QLabel(QStringLiteral("国民の祝日"));
    LblHoliday->setObjectName(QStringLiteral("LblHoliday"));
    LblHoliday->setWordWrap(true);
    bottom->addWidget(LblHoliday, 1);
    BtnCancel = Button(QStringLiteral("キャンセル"), bottom, QStringLiteral("BtnCancel"));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("abort")));
    BtnSelect = Button(QStringLiteral("選　択"), bottom, QStringLiteral("BtnSelect"));
    BtnSelect->setIcon(ControlsIcon(QStringLiteral("mark-done")));
    layout->addLayout(bottom);
    // Set after addLayout has placed the button inside the dialog, since only then can it become
    // the dialog's default.
    BtnSelect->setDefault(true);

    for (QPushButton *b : {BtnPrevYear, BtnPrevMonth, BtnToday, BtnNextMonth, BtnNextYear})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnCalendar(b); });
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmCalendar::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmCalendar::reject);
    // The invalid date makes ShowMonth read the calendar without calling SetDate, so a date change
    // cannot set off another one from here.
    connect(m_calendar, &TCalendarEx::dateChanged, this, [this] { ShowMonth(QDate()); });
    connect(m_calendar, &TCalendarEx::activated, this, &TFrmCalendar::accept);
    // Caption and holiday names stay empty until Setup shows a month.
    LblHoliday->clear();
    m_calendar->setFocus();
}

void TFrmCalendar::Setup(const THoliday_List *holidays, const TSixdays_List *sixdays,
                         const QDate &date)
{
    m_calendar->MergeHolidays(holidays, true);
    m_calendar->MergeSixdays(sixdays, true);
    // An empty caption forces ShowMonth to rebuild. Without this, new lists for the month already
    // shown would not reach its holidays.
    DspYM->clear();
    ShowMonth(date);
}

// The caption doubles as the record of which month was built. Going from the 3rd to the 20th
// leaves it equal, so only the holiday names are refreshed; going to the next month changes it and
// rebuilds first.
void TFrmCalendar::ShowMonth(const QDate &date)
{
    if (date.isValid())
        m_calendar->SetDate(date);
    const QString caption = LCMapStr(
        QStringLiteral("%1年%2月").arg(m_calendar->Year()).arg(m_calendar->Month()), kMapFullWidth);
    if (caption != DspYM->text()) {
        DspYM->setText(caption);
        m_calendar->BuildMonthHolidays();
        m_calendar->update();
    }
    LblHoliday->setText(
        m_calendar->GetHolidayNames(m_calendar->Year(), m_calendar->Month(), m_calendar->Day()));
}

void TFrmCalendar::BtnCalendar(QPushButton *button)
{
    if (button == BtnPrevYear)
        m_calendar->PrevYear();
    else if (button == BtnPrevMonth)
        m_calendar->PrevMonth();
    else if (button == BtnToday)
        m_calendar->SetDate(QDate::currentDate());
    else if (button == BtnNextMonth)
        m_calendar->NextMonth();
    else if (button == BtnNextYear)
        m_calendar->NextYear();
    // If the calendar has already reported the change, the caption matches by now and this call
    // rebuilds nothing.
    ShowMonth(QDate());
    // Clicking a button may have taken the focus; giving it back lets the keyboard go on moving
    // through the days.
    m_calendar->setFocus();
}

int TFrmCalendar::ShowModal(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm() == QDialog::Accepted ? 1 : 0;
}

// This is the calendar's current day even after a cancel, so callers check the result of ShowModal
// first.
QDate TFrmCalendar::Date() const
{
    return m_calendar->Date();
}

std::optional<QDate> PickCalendarDate(QWidget *owner, const QDate &shown)
{
    TFrmCalendar picker(owner);
    // Without a resource the picker still opens, with null lists passed to Setup.
    const TZQResource *resource = ZQResource();
    picker.Setup(resource ? &resource->HolidayList() : nullptr,
                 resource ? &resource->SixdaysList() : nullptr,
                 shown.isValid() ? shown : QDate::currentDate());
    if (picker.ShowModal(owner) != 1)
        return std::nullopt;
    return picker.Date();
}

} // namespace zq
