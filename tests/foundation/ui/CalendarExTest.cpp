/*
 * Tests the month calendar widget: where days sit in the grid, how keys, clicks and month steps
 * move the date, and how holidays are painted. Key and Mouse deliver events straight to the
 * widget, so it need not be shown or have the focus. The widget is resized before its cells are
 * used, since positions for clicks and pixel counts come from CellRect. Painting is checked by
 * grabbing an image and counting pixels near a colour.
 */
#include "foundation/ui/CalendarEx.h"
#include "ZqTest.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// sendEvent delivers the event at once, so the new date can be checked as soon as this returns.
void Key(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void Mouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Pixels of the cell that are clearly of one colour.
int CountColoured(const QImage &img, const QRect &cell, QColor want)
{
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
                std::abs(c.blue() - want.blue()) < 60)
                ++n;
        }
    return n;
}
} // namespace

TEST(CalendarEx, DaysSitInTheirWeekdayColumns)
{
    TCalendarEx cal;
    cal.resize(420, 350);
    cal.SetDate(QDate(2024, 3, 15)); // 2024-03-01 is a Friday
    struct Case
    {
        int startOfWeek;
        int day;
        QPoint cell;
    };
    // A cell is column, then row, with the headings in row 0. With Sunday first, the 1st is in
    // column 5, so the 31st is at 5 + 30 = 35: column 0, row 35 / 7 + 1 = 6.
    const Case cases[] = {
        {0, 1, {5, 1}}, {0, 3, {0, 2}}, {0, 31, {0, 6}},
        {1, 1, {4, 1}}, {1, 3, {6, 1}}, {1, 4, {0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        cal.SetStartOfWeek(c.startOfWeek);
        EXPECT_EQ(cal.CellOfDay(c.day), c.cell);
        EXPECT_EQ(cal.DayOfCell(c.cell.x(), c.cell.y()), c.day);
    }
    cal.SetStartOfWeek(0);
    EXPECT_EQ(cal.DayOfCell(4, 1), 0); // before the 1st
    EXPECT_EQ(cal.DayOfCell(1, 6), 0); // after the 31st
    EXPECT_EQ(cal.DayOfCell(3, 0), 0); // heading
}

TEST(CalendarEx, ArrowKeysRunAcrossRowsAndStayInTheMonth)
{
    TCalendarEx cal;
    cal.resize(420, 350);
    cal.SetDate(QDate(2024, 3, 2)); // a Saturday: last column
    int changed = 0;
    QObject::connect(&cal, &TCalendarEx::dateChanged, [&] { ++changed; });
    struct Step
    {
        int key;
        QDate expected;
    };
    const Step steps[] = {
        {Qt::Key_Right, {2024, 3, 3}}, {Qt::Key_Left, {2024, 3, 2}}, {Qt::Key_Left, {2024, 3, 1}},
        {Qt::Key_Left, {2024, 3, 1}},  {Qt::Key_Down, {2024, 3, 8}}, {Qt::Key_Up, {2024, 3, 1}},
    };
    for (const Step &s : steps) {
        Key(&cal, s.key);
        EXPECT_EQ(cal.Date(), s.expected);
    }
    // Six keys but five changes: the second Left on the 1st stays put and sends no signal.
    EXPECT_EQ(changed, 5);
    cal.SetDate(QDate(2024, 3, 31));
    // The day is cut to the length of the new month and the old one is not remembered: 31 becomes
    // 29, then 28 in 2025, and stays 28 back in March 2024.
    cal.PrevMonth();
    EXPECT_EQ(cal.Date(), QDate(2024, 2, 29));
    cal.NextYear();
    EXPECT_EQ(cal.Date(), QDate(2025, 2, 28));
    cal.PrevYear();
    cal.NextMonth();
    EXPECT_EQ(cal.Date(), QDate(2024, 3, 28));
    // The five from the keys, one from SetDate and four from the month and year steps.
    EXPECT_EQ(changed, 10);
    cal.SetDate(QDate(2024, 3, 31));
    Key(&cal, Qt::Key_Right);
    Key(&cal, Qt::Key_Down);
    EXPECT_EQ(cal.Date(), QDate(2024, 3, 31));
}

TEST(CalendarEx, ClicksSelectAndDoubleClickActivates)
{
    TCalendarEx cal;
    cal.resize(420, 350);
    cal.SetDate(QDate(2024, 3, 1));
    std::vector<QDate> activated;
    QObject::connect(&cal, &TCalendarEx::activated,
                     [&](const QDate &d) { activated.push_back(d); });
    // Two full rows and three columns are 17 cells; five of them are empty before the 1st, so this
    // is the 13th.
    const QPoint p = cal.CellRect(3, 3).center(); // Wednesday of the third week
    Mouse(&cal, QEvent::MouseButtonPress, p);
    EXPECT_EQ(cal.Date(), QDate(2024, 3, 13));
    Mouse(&cal, QEvent::MouseButtonDblClick, cal.CellRect(4, 4).center());
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated.front(), QDate(2024, 3, 21));
    Mouse(&cal, QEvent::MouseButtonPress, cal.CellRect(0, 0).center()); // heading
    // A click on the headings leaves the date of the double click selected.
    EXPECT_EQ(cal.Date(), QDate(2024, 3, 21));
}

TEST(CalendarEx, HolidaysAreDrawnRedAndWeekendsInTheirColours)
{
    THoliday_List rules;
    // No fixed day is given; the rule C1 works out the equinox, which is March 20 in 2024.
    rules.AddHoliday(0, 3, 0, U("C1"), U("春分の日"), 1948, 0, 0, 0);
    rules.AddHoliday(0, 3, 14, U(""), U("記念日"), 0, 0, 1, 1); // an observance: not red
    TSixdays_List six;
    six.AddSixday(2024, 3, 10, 3);
    TCalendarEx cal;
    cal.resize(420, 350);
    cal.MergeHolidays(&rules, true);
    cal.MergeSixdays(&six, true);
    cal.SetDate(QDate(2024, 3, 1));
    cal.BuildMonthHolidays();
    const QImage img = cal.grab().toImage();
    auto cell = [&](int day) {
        const QPoint c = cal.CellOfDay(day);
        return cal.CellRect(c.x(), c.y());
    };
    EXPECT_GT(CountColoured(img, cell(20), Qt::red), 20);  // equinox, a Wednesday
    EXPECT_EQ(CountColoured(img, cell(21), Qt::red), 0);   // ordinary Thursday
    EXPECT_EQ(CountColoured(img, cell(14), Qt::red), 0);   // observance only
    EXPECT_GT(CountColoured(img, cell(17), Qt::red), 20);  // Sunday
    EXPECT_GT(CountColoured(img, cell(16), Qt::blue), 20); // Saturday
    // The holiday cell carries more ink than a plain weekday: its name is drawn too.
    const QColor ink = cal.palette().color(QPalette::WindowText);
    EXPECT_GT(CountColoured(img, cell(20), Qt::red) + CountColoured(img, cell(20), ink),
              CountColoured(img, cell(21), Qt::red) + CountColoured(img, cell(21), ink));
    // The entry for March 10 ends in 3, which starts the cycle at the third name.
    EXPECT_EQ(cal.GetRokuyoName(2024, 3, 10), U("先負"));
}
