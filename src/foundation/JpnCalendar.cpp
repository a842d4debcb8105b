/*
 * Works out Japanese eras, holidays and six-day names from lists of rules that callers supply. The
 * list classes keep their items sorted, and their lookups depend on that order. TMonthCalendar
 * merges rule lists and, on BuildMonthHolidays, turns them into dated entries for the displayed
 * month, adding substitute and citizens' holidays; its name and day-off queries read that result,
 * so the build has to come first. TCalendarCoEx runs the build by itself for each month it is
 * asked about and collects the entries.
 */
#include "JpnCalendar.h"

#include "foundation/DateUtil.h"
#include "foundation/LibText.h"

#include <algorithm>
#include <cmath>

namespace zq {

namespace {

// The table starts one step before the cycle numbers do: number 1 (先勝) stands at index 2 and
// number 5 (大安) at index 0, hence the "+ 1" in GetRokuyoName.
const char16_t *const kRokuyo[] = {u"大安", u"赤口", u"先勝", u"友引", u"先負", u"仏滅"};

QString DayKey(int year, int month, int day)
{
    // The numbers are not padded, so these keys serve for equality and grouping, not for date
    // order. Rules that hold every year have year 0: "Y0M1D1N".
    return QStringLiteral("Y%1M%2D%3N").arg(year).arg(month).arg(day);
}

QString SortText(const THoliday_Item &item)
{
    // Years are padded to four places so that text order is number order: a first year of 0
    // becomes three blanks and "0" and sorts before 1949. The flag comes last, which puts days off
    // ahead of observances with the same key and validity.
    return item.Key + QStringLiteral("%1%2%3")
                          .arg(item.FirstYear, 4)
                          .arg(item.LastYear, 4)
                          .arg(item.NotDayOff);
}

THoliday_Item Entry(const QDate &date, const QString &name, int noSubstitute, int notDayOff)
{
    THoliday_Item e;
    e.Year = date.year();
    e.Month = date.month();
    e.Day = date.day();
    e.Key = DayKey(e.Year, e.Month, e.Day);
    e.Name = name;
    e.NoSubstitute = noSubstitute;
    e.NotDayOff = notDayOff;
    return e;
}

bool IsDayOffOn(const std::vector<THoliday_Item> &entries, const QDate &date)
{
    // Observances do not count, so they neither push a substitute holiday onward nor enclose a
    // citizens' holiday.
    return std::any_of(entries.begin(), entries.end(), [&](const THoliday_Item &e) {
        return e.NotDayOff == 0 && e.Year == date.year() && e.Month == date.month() &&
               e.Day == date.day();
    });
}

int Weekday(const QDate &date)
{
    // Qt numbers the days from 1 for Monday to 7 for Sunday; the remainder turns Sunday into 0, as
    // the week codes expect.
    return date.dayOfWeek() % 7;
} // 0 Sunday

} // namespace

// ---- eras

void TJpnYear_List::AddEra(const QString &name, const QString &shortName, const QString &firstDay)
{
    QString text = firstDay.trimmed();
    // Missing parts are filled with the first month and day: "1989" becomes "1989/01/01" and
    // "1989/02" becomes "1989/02/01".
    const qsizetype slashes = text.count(u'/');
    if (slashes == 0)
        text += QStringLiteral("/01/01");
    else if (slashes == 1)
        text += QStringLiteral("/01");
    QDate first;
    try {
        first = StrToDateFmt(text, QStringLiteral("YYYY/MM/DD"));
    } catch (const EZQError &) {
        first = QDate(1899, 12, 30);
    }
    // An era starting in 2019 gets base year 2018, so that 2019 - 2018 = 1 is its first year.
    m_items.push_back({name, shortName, first, first.year() - 1});
    // Both Find methods return the first item that fits, which is the newest era only because of
    // this descending order. Adding an era can move the items, so pointers from earlier lookups
    // must not be kept.
    std::stable_sort(
        m_items.begin(), m_items.end(),
        [](const TJpnYear_Item &a, const TJpnYear_Item &b) { return a.FirstDay > b.FirstDay; });
}

const TJpnYear_Item *TJpnYear_List::FindByYear(int year) const
{
    // The whole year counts for an era that begins within it: with an era from 2019/05/01, year
    // 2019 finds it, while FindByDate still gives the previous era for 2019-04-30.
    for (const TJpnYear_Item &item : m_items)
        if (item.FirstDay.year() <= year)
            return &item;
    return nullptr;
}

const TJpnYear_Item *TJpnYear_List::FindByDate(const QDate &date) const
{
    for (const TJpnYear_Item &item : m_items)
        if (item.FirstDay <= date)
            return &item;
    return nullptr;
}

// ---- holiday rules

THoliday_Item THoliday_List::AddHoliday(int year, int month, int day, const QString &weekCode,
                                        const QString &name, int firstYear, int lastYear,
                                        int noSubstitute, int notDayOff)
{
    THoliday_Item item;
    item.Year = year;
    item.Month = month;
    item.Day = day;
    // The code becomes part of the key and is compared as text, so full-width or lower-case input
    // has to be brought to the form that BuildMonthHolidays composes.
    item.WeekCode = LCMapStr(TrimChars(weekCode, kBlanks), kMapHalfWidth | kMapUpperCase);
    item.Key = DayKey(year, month, day) + item.WeekCode;
    item.Name = name.trimmed();
    item.FirstYear = firstYear;
    item.LastYear = lastYear == 0 ? 9999 : lastYear;
    item.NoSubstitute = noSubstitute;
    item.NotDayOff = notDayOff;
    m_items.push_back(item);
    Sort();
    // Returns a copy, because sorting may have put the stored item at any place.
    return item;
}

void THoliday_List::Sort()
{
    std::stable_sort(
        m_items.begin(), m_items.end(),
        [](const THoliday_Item &a, const THoliday_Item &b) { return SortText(a) < SortText(b); });
}

bool THoliday_List::Matches(const THoliday_Key &key, int index) const
{
    const THoliday_Item &it = m_items.at(size_t(index));
    // Both ends of the validity are included. The year tested is the key's own field, since the
    // key text of a yearly rule holds only 0.
    return it.Key == key.Key && it.FirstYear <= key.Year && key.Year <= it.LastYear;
}

int THoliday_List::FindFirst(const THoliday_Key &key) const
{
    // Items of one key text stand together; within them the validity decides.
    auto lo =
        std::lower_bound(m_items.begin(), m_items.end(), key.Key,
                         [](const THoliday_Item &it, const QString &k) { return it.Key < k; });
    // Starting one before the lower bound makes FindNext test that item first. When no item has
    // this key, its loop ends at once with -1.
    return FindNext(key, int(lo - m_items.begin()) - 1);
}

int THoliday_List::FindNext(const THoliday_Key &key, int index) const
{
    // The run of equal keys may hold several periods of one rule, so an item outside its validity
    // is passed over and does not end the search.
    for (int i = index + 1; i < Count() && m_items.at(size_t(i)).Key == key.Key; ++i)
        if (Matches(key, i))
            return i;
    return -1;
}

void THoliday_List::Merge(const THoliday_List &other)
{
    for (const THoliday_Item &item : other.m_items) {
        // The week code and both flags are not compared, so an item that differs only in these
        // replaces the stored one instead of standing beside it.
        auto same = std::find_if(m_items.begin(), m_items.end(), [&](const THoliday_Item &it) {
            return it.Year == item.Year && it.Month == item.Month && it.Day == item.Day &&
                   it.Name == item.Name && it.FirstYear == item.FirstYear &&
                   it.LastYear == item.LastYear;
        });
        if (same != m_items.end())
            *same = item;
        else
            m_items.push_back(item);
    }
    Sort();
}

// ---- six-day bases

void TSixdays_List::AddSixday(int year, int month, int day, int number)
{
    // Blank padding makes text order date order: "Y2024M 2D 9" sorts before "Y2024M10D 1", as a
    // blank is lower than a digit. GetRokuyoName compares against a key built in the same way.
    m_items.push_back({QStringLiteral("Y%1M%2D%3").arg(year, 4).arg(month, 2).arg(day, 2), year,
                       month, day, number});
    Sort();
}

void TSixdays_List::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TSixdays_Item &a, const TSixdays_Item &b) { return a.Key < b.Key; });
}

void TSixdays_List::Merge(const TSixdays_List &other)
{
    for (const TSixdays_Item &item : other.m_items) {
        auto same = std::find_if(m_items.begin(), m_items.end(), [&](const TSixdays_Item &it) {
            return it.Year == item.Year && it.Month == item.Month && it.Day == item.Day &&
                   it.Number == item.Number;
        });
        if (same != m_items.end())
            *same = item;
        else
            m_items.push_back(item);
    }
    Sort();
}

// ---- equinoxes

int EquinoxDay(int year, bool autumn)
{
    long double c = 0;
    int base = 0;
    // The day is a constant plus a yearly drift of 0.242194 less one day for each four years. For
    // spring 2024 that is 20.8431 + 10.6565 - 11 = 20.4996, thus the 20th.
    if (year >= 1900 && year <= 1979) {
        c = autumn ? 23.2588L : 20.8357L;
        base = 1983;
    } else if (year >= 1980 && year <= 2099) {
        c = autumn ? 23.2488L : 20.8431L;
        base = 1980;
    } else if (year >= 2100 && year <= 2150) {
        // These constants are about one day larger because 2100 is not a leap year, while the
        // count of four-year steps still takes a day off for it.
        c = autumn ? 24.2488L : 21.851L;
        base = 1980;
    } else {
        return 0;
    }
    // Integer division truncates toward zero, as the formula requires for years before the base.
    return int(std::trunc(c + 0.242194L * (year - 1980) - (year - base) / 4));
}

// ---- month calendar

TMonthCalendar::TMonthCalendar()
    : m_date(QDate::currentDate())
{
}

void TMonthCalendar::SetDate(const QDate &date)
{
    // An invalid date is ignored, which keeps the year and month usable for the build.
    if (date.isValid())
        m_date = date;
}

void TMonthCalendar::MergeHolidays(const THoliday_List *list, bool clearFirst)
{
    if (clearFirst)
        m_rules.Clear();
    if (list)
        m_rules.Merge(*list);
}

void TMonthCalendar::MergeSixdays(const TSixdays_List *list, bool clearFirst)
{
    if (clearFirst)
        m_sixdays.Clear();
    if (list)
        m_sixdays.Merge(*list);
}

void TMonthCalendar::BuildMonthHolidays()
{
    const int y = Year();
    const int m = Month();
    const QDate first(y, m, 1);
    const QDate last(y, m, first.daysInMonth());
    std::vector<THoliday_Item> found;
    auto addRules = [&](const QString &keyText, const QDate &date) {
        const THoliday_Key key{y, keyText};
        for (int i = m_rules.FindFirst(key); i >= 0; i = m_rules.FindNext(key, i)) {
            const THoliday_Item &r = m_rules.GetItem(i);
            found.push_back(Entry(date, r.Name, r.NoSubstitute, r.NotDayOff));
        }
    };
    // One day on each side of the month is included because neighbours matter at its edges: a
    // holiday on Sunday the 31st puts its substitute on the 1st of the next month.
    for (QDate d = first.addDays(-1); d <= last.addDays(1); d = d.addDays(1)) {
        const int w = Weekday(d);
        addRules(DayKey(d.year(), d.month(), d.day()), d);
        addRules(DayKey(0, d.month(), d.day()), d);
        // (day + 6) / 7 gives which occurrence of its weekday a day is: the 7th gives 1, the 8th
        // gives 2. Monday, 12 January 2026 is thus looked up as "Y0M1D0N21", the second Monday.
        addRules(DayKey(0, d.month(), 0) + QString::number((d.day() + 6) / 7) + QString::number(w),
                 d);
        addRules(DayKey(0, d.month(), 0) + u'0' + QString::number(w), d);
    }
    for (const bool autumn : {false, true}) {
        const THoliday_Key key{y, DayKey(0, m, 0) + (autumn ? u"C2" : u"C1")};
        const int i = m_rules.FindFirst(key);
        const int day = i >= 0 ? EquinoxDay(y, autumn) : 0;
        // A year outside the formula's range gives day 0, which would make an invalid date, so no
        // entry is added.
        if (day > 0) {
            const THoliday_Item &r = m_rules.GetItem(i);
            found.push_back(Entry(QDate(y, m, day), r.Name, r.NoSubstitute, r.NotDayOff));
        }
    }
    // Substitute and citizens' holidays look at the rules' entries only, never at each other.
    std::vector<THoliday_Item> extra;
    auto addExtra = [&](const QDate &date, const char16_t *name) {
        // Two causes can lead to the same day, and the first name stays. Substitutes are added
        // first and so win over citizens' holidays.
        if (!IsDayOffOn(extra, date))
            extra.push_back(Entry(date, QString::fromUtf16(name), 0, 0));
    };
    for (const THoliday_Item &e : found) {
        const QDate d(e.Year, e.Month, e.Day);
        if (e.NoSubstitute == 0 && Weekday(d) == 0) {
            QDate next = d.addDays(1);
            // Moves past days that are holidays already: with 3 May 2026 a Sunday and the 4th and
            // 5th days off, the substitute falls on the 6th.
            while (IsDayOffOn(found, next))
                next = next.addDays(1);
            addExtra(next, u"振替休日");
        }
    }
    for (const THoliday_Item &e : found) {
        const QDate d(e.Year, e.Month, e.Day);
        const QDate mid = d.addDays(1);
        // A day between two days off becomes one itself unless it is a Sunday or already off. With
        // days off on 21 and 23 September 2026, Tuesday the 22nd is added.
        if (e.NotDayOff == 0 && IsDayOffOn(found, d.addDays(2)) && Weekday(mid) != 0 &&
            !IsDayOffOn(found, mid))
            addExtra(mid, u"国民の休日");
    }
    // Entries are stored with their full date and no week code, so their keys equal DayKey of the
    // date, which is what the queries below compare.
    m_month.Clear();
    for (const std::vector<THoliday_Item> *list : {&found, &extra})
        for (const THoliday_Item &e : *list)
            m_month.AddHoliday(e.Year, e.Month, e.Day, QString(), e.Name, 0, 9999, e.NoSubstitute,
                               e.NotDayOff);
}

QString TMonthCalendar::GetHolidayNames(int year, int month, int day) const
{
    QStringList names;
    const QString key = DayKey(year, month, day);
    for (int i = 0; i < m_month.Count(); ++i)
        if (m_month.GetItem(i).Key == key)
            names << m_month.GetItem(i).Name;
    return names.join(QStringLiteral(", "));
}

int TMonthCalendar::FindDayOffIndex(int year, int month, int day) const
{
    const QString key = DayKey(year, month, day);
    for (int i = 0; i < m_month.Count(); ++i)
        if (m_month.GetItem(i).Key == key && m_month.GetItem(i).NotDayOff == 0)
            return i;
    return -1;
}

QString TMonthCalendar::GetRokuyoName(int year, int month, int day) const
{
    const QDate date(year, month, day);
    if (!date.isValid() || m_sixdays.Count() == 0)
        return {};
    const QString key = QStringLiteral("Y%1M%2D%3").arg(year, 4).arg(month, 2).arg(day, 2);
    int base = -1;
    // Finds the last base on or before the date; the early stop relies on the sorted keys.
    for (int i = 0; i < m_sixdays.Count() && m_sixdays.GetItem(i).Key <= key; ++i)
        base = i;
    if (base < 0)
        return {};
    const TSixdays_Item &b = m_sixdays.GetItem(base);
    // The last base only reaches to the end of its own month.
    if (base == m_sixdays.Count() - 1 && (b.Year != year || b.Month != month))
        return {};
    // Numbers 101 to 106 count as 1 to 6. With base number 1 on the 11th, the 14th gives (1 + 1 +
    // 3) % 6 = 5, which is 仏滅.
    const int v = b.Number > 100 ? b.Number - 100 : b.Number;
    const int n = DateToDayNumber(date) - DateToDayNumber(QDate(b.Year, b.Month, b.Day));
    return QString::fromUtf16(kRokuyo[(((v + 1 + n) % 6) + 6) % 6]);
}

// ---- schedule calendar

TCalendarCoEx::TCalendarCoEx(const THoliday_List &holidays, const THoliday_List &nonWorkDays,
                             const TSixdays_List &sixdays)
{
    MergeSixdays(&sixdays, true);
    MergeHolidays(&holidays, true);
    // Must not clear, or the holiday rules merged just before would be lost.
    MergeHolidays(&nonWorkDays, false);
}

bool TCalendarCoEx::GetHolidayName(const QDate &date, QString &name)
{
    name.clear();
    if (!date.isValid())
        return false;
    const QString month = date.toString(QStringLiteral("yyyyMM"));
    // Each build replaces the month's list, so its entries are copied to m_entries and the month
    // is marked as done. Rules merged after that reach only months not yet expanded. The expansion
    // also moves the calendar's current date.
    if (!m_expanded.contains(month)) {
        SetDate(date);
        BuildMonthHolidays();
        for (int i = 0; i < MonthHolidays().Count(); ++i)
            m_entries.push_back(MonthHolidays().GetItem(i));
        m_expanded << month;
    }
    const QString key = DayKey(date.year(), date.month(), date.day());
    // Neighbouring months overlap by a day at their edges, so a date can be stored twice; the
    // first day-off entry is taken.
    for (const THoliday_Item &e : m_entries) {
        if (e.Key == key && e.NotDayOff == 0) {
            name = e.Name;
            return true;
        }
    }
    return false;
}

bool TCalendarCoEx::IsHoliday(const QDate &date)
{
    QString name;
    return GetHolidayName(date, name);
}

} // namespace zq
