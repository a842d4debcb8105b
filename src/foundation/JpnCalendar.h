#pragma once
// The Japanese calendar: eras, holiday rules and the six-day cycle (六曜). No date is built in:
// the installation's resource file supplies the rules, and TMonthCalendar turns them into the
// holidays of a month. The month calendar widget and the schedule's calendar build on it.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

struct TJpnYear_Item
{
    QString Name;      // era name, "令和"
    QString ShortName; // its short form, "R"
    QDate FirstDay;
    int BaseYear = 0; // first year - 1: the era year of Gregorian year Y is Y - BaseYear
};

// Eras, newest first.
class TJpnYear_List
{
public:
    // firstDay is "YYYY", "YYYY/MM" or "YYYY/MM/DD"; an unreadable text starts the era on
    // 1899-12-30, the zero date.
    void AddEra(const QString &name, const QString &shortName, const QString &firstDay);
    // The newest era whose first year is not after year; nullptr before every era.
    const TJpnYear_Item *FindByYear(int year) const;
    // The newest era that had begun on date; nullptr before every era.
    const TJpnYear_Item *FindByDate(const QDate &date) const;
    int Count() const { return int(m_items.size()); }
    const TJpnYear_Item &GetItem(int index) const { return m_items.at(size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<TJpnYear_Item> m_items;
};

// A holiday rule of the resource file, or a holiday entry of one date.
struct THoliday_Item
{
    QString Key;  // "Y%dM%dD%dN%s": year, month, day, week code
    int Year = 0; // 0: every year
    int Month = 0;
    int Day = 0; // 0 for a week rule
    // Empty for a dated rule; "nw": the n-th (1-5) weekday w (0 Sunday .. 6 Saturday) of the month;
    // "0w": every weekday w; "C1" the vernal and "C2" the autumnal equinox day.
    QString WeekCode;
    QString Name;
    int FirstYear = 0; // validity
    int LastYear = 9999;
    int NoSubstitute = 0; // non-zero: no substitute holiday when it falls on a Sunday
    int NotDayOff = 0;    // non-zero: an observance that is named but is not a day off
};

struct THoliday_Key
{
    int Year = 0; // the year whose validity counts
    QString Key;
};

// Holiday rules (or entries), sorted by key text, then validity and the day-off flag.
class THoliday_List
{
public:
    // A week code is trimmed and mapped to half-width upper case; a last year of 0 means 9999.
    THoliday_Item AddHoliday(int year, int month, int day, const QString &weekCode,
                             const QString &name, int firstYear, int lastYear, int noSubstitute,
                             int notDayOff);
    // The first item with the key's text whose validity holds the key's year; -1 when none.
    int FindFirst(const THoliday_Key &key) const;
    // The next such item after index; -1 when none.
    int FindNext(const THoliday_Key &key, int index) const;
    // Copies the rules of other over their equals (same date, name and validity) or adds them.
    void Merge(const THoliday_List &other);
    int Count() const { return int(m_items.size()); }
    const THoliday_Item &GetItem(int index) const { return m_items.at(size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    void Sort();
    bool Matches(const THoliday_Key &key, int index) const;
    std::vector<THoliday_Item> m_items;
};

// A base of the six-day cycle: the date and its cycle number.
struct TSixdays_Item
{
    QString Key; // "Y%4dM%2dD%2d", blank-padded so that text order is date order
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Number = 0; // 1 先勝, 2 友引, 3 先負, 4 仏滅, 5 大安, 6 赤口 (101-106 the same)
};

class TSixdays_List
{
public:
    void AddSixday(int year, int month, int day, int number);
    // Copies the bases of other over their equals (same date and number) or adds them.
    void Merge(const TSixdays_List &other);
    int Count() const { return int(m_items.size()); }
    const TSixdays_Item &GetItem(int index) const { return m_items.at(size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    void Sort();
    std::vector<TSixdays_Item> m_items;
};

// Day of the vernal (autumn false) or autumnal equinox of a year of 1900-2150; 0 outside.
int EquinoxDay(int year, bool autumn);

// The holidays of one displayed month, computed from the rule lists it holds.
class TMonthCalendar
{
public:
    TMonthCalendar();
    virtual ~TMonthCalendar() = default;

    QDate Date() const { return m_date; }
    int Year() const { return m_date.year(); }
    int Month() const { return m_date.month(); }
    int Day() const { return m_date.day(); }
    // Moves the displayed date; the owner rebuilds the month's holidays after a change of month.
    virtual void SetDate(const QDate &date);
    // The same day (clamped to the month's length) one month or year earlier or later.
    void PrevMonth() { SetDate(m_date.addMonths(-1)); }
    void NextMonth() { SetDate(m_date.addMonths(1)); }
    void PrevYear() { SetDate(m_date.addYears(-1)); }
    void NextYear() { SetDate(m_date.addYears(1)); }
    int StartOfWeek() const { return m_startOfWeek; } // 0 Sunday .. 6 Saturday
    void SetStartOfWeek(int day) { m_startOfWeek = ((day % 7) + 7) % 7; }

    // Replaces (clearFirst) or extends the rules; a null list only clears.
    void MergeHolidays(const THoliday_List *list, bool clearFirst);
    void MergeSixdays(const TSixdays_List *list, bool clearFirst);
    const THoliday_List &Holidays() const { return m_rules; }
    const TSixdays_List &Sixdays() const { return m_sixdays; }

    // Rebuilds the holiday entries of the displayed month (and of the days next to it).
    void BuildMonthHolidays();
    const THoliday_List &MonthHolidays() const { return m_month; }
    // Names of every entry of the date, joined with ", " (observances included).
    QString GetHolidayNames(int year, int month, int day) const;
    // Index in MonthHolidays() of the first day-off entry of the date; -1 when none.
    int FindDayOffIndex(int year, int month, int day) const;
    // Six-day name of the date; empty when no base covers it.
    QString GetRokuyoName(int year, int month, int day) const;

private:
    QDate m_date;
    int m_startOfWeek = 0;
    THoliday_List m_rules;
    TSixdays_List m_sixdays;
    THoliday_List m_month;
};

// The schedule's calendar: answers for any date whether it is a holiday, expanding each month
// once. Non-working-day rules count as holidays here.
class TCalendarCoEx : public TMonthCalendar
{
public:
    TCalendarCoEx(const THoliday_List &holidays, const THoliday_List &nonWorkDays,
                  const TSixdays_List &sixdays);
    // With the lists of the shared resource file (none when it is not loaded).
    TCalendarCoEx();
    // True and the name of the first day-off entry of the date; false and empty when none.
    bool GetHolidayName(const QDate &date, QString &name);
    bool IsHoliday(const QDate &date);

private:
    std::vector<THoliday_Item> m_entries; // in the order the months were expanded
    QStringList m_expanded;               // "YYYYMM"
};

} // namespace zq
