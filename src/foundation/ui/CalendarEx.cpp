/*
 * Draws one month as a grid of seven columns under a heading row and lets the user pick a day by
 * key or mouse. The selected date and the holiday data come from the TMonthCalendar base;
 * DayOfCell ties grid cells to days for both painting and hit testing. Key presses and clicks go
 * through MoveToDay to SetDate, which schedules a repaint and emits dateChanged. The month's
 * holiday list is not rebuilt here, so whoever changes the month must call BuildMonthHolidays
 * before the next paint.
 */
#include "CalendarEx.h"

#include "foundation/DateUtil.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace zq {

namespace {
constexpr int kColumns = 7;
constexpr int kRows = 7; // heading + six weeks

QFont SizedFont(const QFont &base, double pointSize)
{
    QFont f = base;
    f.setPointSize(std::max(1, int(std::trunc(pointSize))));
    return f;
}
} // namespace

TCalendarEx::TCalendarEx(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TCalendarEx::sizeHint() const
{
    return {420, 360};
}

void TCalendarEx::SetDate(const QDate &date)
{
    // An unchanged date returns here, so a click on the day already selected emits no second
    // dateChanged.
    if (!date.isValid() || date == Date())
        return;
    TMonthCalendar::SetDate(date);
    update();
    Q_EMIT dateChanged(date);
}

QRect TCalendarEx::CellRect(int column, int row) const
{
    const int w = width() / kColumns;
    const int h = height() / kRows;
    return {column * w, row * h, w, h};
}

QPoint TCalendarEx::CellOfDay(int day) const
{
    if (day < 1 || day > Date().daysInMonth())
        return {-1, -1};
    // The remainder turns Qt's Sunday, 7, into 0, so weekdays run from 0 to 6.
    const int firstWeekday = QDate(Year(), Month(), 1).dayOfWeek() % 7;
    // In a month that starts on Wednesday (3), with StartOfWeek 0, day 31 has index 3 + 30 = 33:
    // column 5, row 1 + 4 = 5.
    const int index = (firstWeekday - StartOfWeek() + 7) % 7 + day - 1;
    return {index % kColumns, 1 + index / kColumns};
}

int TCalendarEx::DayOfCell(int column, int row) const
{
    if (row < 1 || row >= kRows || column < 0 || column >= kColumns)
        return 0;
    const int firstWeekday = QDate(Year(), Month(), 1).dayOfWeek() % 7;
    // Inverse of CellOfDay: for the same month, column 5 in row 5 gives 28 + 5 - 3 + 1 = 31, and
    // the next cell gives 32, which the range check turns into 0.
    const int day = (row - 1) * kColumns + column - (firstWeekday - StartOfWeek() + 7) % 7 + 1;
    return day >= 1 && day <= Date().daysInMonth() ? day : 0;
}

int TCalendarEx::DayAt(const QPoint &pos) const
{
    // The minimum of 1 avoids a division by zero in a tiny widget. Pixels left over at the right
    // edge give column 7, which DayOfCell answers with 0.
    const int w = std::max(1, width() / kColumns);
    const int h = std::max(1, height() / kRows);
    return DayOfCell(pos.x() / w, pos.y() / h);
}

void TCalendarEx::MoveToDay(int day)
{
    // A day outside the month is ignored, so Left on the 1st stays where it is.
    if (day >= 1 && day <= Date().daysInMonth())
        SetDate(QDate(Year(), Month(), day));
}

void TCalendarEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the background, so the strips beyond the last
    // column and row must be filled here.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            DrawCell(painter, column, row);
}

void TCalendarEx::DrawCell(QPainter &painter, int column, int row)
{
    const QRect r = CellRect(column, row);
    const int weekday = (column + StartOfWeek()) % 7;
    const int day = DayOfCell(column, row);
    const bool selected = day != 0 && day == Day();
    painter.save();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (selected)
        painter.fillRect(r.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
    QColor textColor = selected ? palette().color(QPalette::HighlightedText)
                                : palette().color(QPalette::WindowText);
    const QColor normalColor = textColor;
    if (weekday == 0)
        textColor = Qt::red;
    else if (weekday == 6)
        textColor = Qt::blue;
    const double w = r.width();
    if (row == 0) {
        painter.setFont(SizedFont(font(), w / 3.5));
        painter.setPen(textColor);
        // 1 January 2023 was a Sunday, so adding the weekday number gives a date that falls on it.
        painter.drawText(r, Qt::AlignCenter, WeekdayName(QDate(2023, 1, 1).addDays(weekday)));
        painter.restore();
        return;
    }
    if (day == 0) {
        painter.restore();
        return;
    }
    const int dayOff = FindDayOffIndex(Year(), Month(), day);
    // A day off is red even on a Saturday or when selected.
    if (dayOff >= 0)
        textColor = Qt::red;
    // Day number, centred in a band 1.2 times its height.
    const QFont dayFont = SizedFont(font(), w / 3.5);
    painter.setFont(dayFont);
    painter.setPen(textColor);
    const int dayHeight = QFontMetrics(dayFont).height();
    const int band = int(1.2 * dayHeight);
    painter.drawText(QRect(r.left(), r.center().y() - band / 2, r.width(), band), Qt::AlignCenter,
                     QString::number(day));
    if (dayOff >= 0) {
        const QFont nameFont = SizedFont(font(), w / 8.5);
        painter.setFont(nameFont);
        const int nameHeight = QFontMetrics(nameFont).height();
        const QRect nameRect(r.left(), r.bottom() - int(1.3 * nameHeight), r.width(), nameHeight);
        painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                         MonthHolidays().GetItem(dayOff).Name);
    }
    const QString rokuyo = GetRokuyoName(Year(), Month(), day);
    if (!rokuyo.isEmpty()) {
        const QFont sixFont = SizedFont(font(), w / 9.5);
        painter.setFont(sixFont);
        // The six-day name keeps the plain or highlighted text colour, not the red or blue of the
        // day number.
        painter.setPen(normalColor);
        const QFontMetrics fm(sixFont);
        const int textWidth = fm.horizontalAdvance(rokuyo);
        painter.drawText(QPoint(r.right() - int(1.2 * textWidth),
                                r.top() + int(0.2 * fm.height()) + fm.ascent()),
                         rokuyo);
    }
    painter.restore();
}

void TCalendarEx::keyPressEvent(QKeyEvent *event)
{
    // Left and Right run on across the rows of the month; Up and Down move by a week.
    switch (event->key()) {
    case Qt::Key_Left:
        MoveToDay(Day() - 1);
        break;
    case Qt::Key_Right:
        MoveToDay(Day() + 1);
        break;
    case Qt::Key_Up:
        MoveToDay(Day() - 7);
        break;
    case Qt::Key_Down:
        MoveToDay(Day() + 7);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returning before accept() leaves other keys to the parent, so a dialog still gets Enter
        // and Escape.
        return;
    }
    event->accept();
}

void TCalendarEx::mousePressEvent(QMouseEvent *event)
{
    if (const int day = DayAt(event->position().toPoint()))
        MoveToDay(day);
    QWidget::mousePressEvent(event);
}

void TCalendarEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (const int day = DayAt(event->position().toPoint())) {
        MoveToDay(day);
        // Sent after MoveToDay, so a dateChanged for the same day arrives first.
        Q_EMIT activated(Date());
    }
}

} // namespace zq
