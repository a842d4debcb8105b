#pragma once
// Month calendar that marks holidays and shows the six-day names (六曜) in its day cells.
#include "foundation/JpnCalendar.h"

#include <QWidget>

namespace zq {

class TCalendarEx : public QWidget, public TMonthCalendar
{
    Q_OBJECT
public:
    explicit TCalendarEx(QWidget *parent = nullptr);

    // Moves the selection; after a change of month the owner calls BuildMonthHolidays.
    void SetDate(const QDate &date) override;

    // Cell geometry: seven columns, a heading row and six week rows.
    QRect CellRect(int column, int row) const;
    // The cell of a day of the displayed month; an invalid point for another day.
    QPoint CellOfDay(int day) const;
    // The day of the displayed month in the cell at column/row; 0 for a heading or empty cell.
    int DayOfCell(int column, int row) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void dateChanged(const QDate &date);
    void activated(const QDate &date); // double click on a day

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void DrawCell(QPainter &painter, int column, int row);
    int DayAt(const QPoint &pos) const;
    void MoveToDay(int day);
};

} // namespace zq
