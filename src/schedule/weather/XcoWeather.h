#pragma once
// The weather data of the non-working-day rate: folders of daily precipitation and hourly heat
// index (WBGT) CSV files read into sorted day and hour lists, the observation points that name
// a WBGT station, the fiscal years offered for the averaging periods, and the day summary the
// rate form fills.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

class TJpnYear_List;
class TXCO_INIObj;

// A text as read or written with its value.
struct TEntDT
{
    QString Text;
    qint32 Number = 0;   // a date: its serial day number; a time of day: hhmm (2400 for 24:00)
    double DateTime = 0; // a date: the same day number as a date-time value; 0 for a time
};
struct TEntExtended
{
    QString Text;
    Extended Value = 0;
};
struct TEntInteger
{
    QString Text;
    qint32 Number = 0;
};

// One day of precipitation.
struct TXCO_PRECItem
{
    TEntDT Date;
    TEntExtended Precip; // daily total in mm
    bool Error = false;  // data missing
    bool NonWorking = false;
};

// One hour of WBGT.
struct TXCO_WBGTItem
{
    TEntDT Date;
    TEntDT Time; // "%d:00", number hour x 100
    TEntExtended Wbgt;
    bool Error = false;
    bool NonWorking = false;
};

// What a precipitation list and its views share: the station and the condition of a
// non-working day (0 "以上", 1 "を超える" the threshold).
struct TXCO_PRECHead
{
    QString StationName;
    Extended Threshold = 10.0;
    quint8 Condition = 0;
    int ErrorCount = 0;
};
struct TXCO_WBGTHead
{
    QString StationName;
    int StartHour = 8;
    int EndHour = 17;
    Extended Threshold = 31.0;
    quint8 Condition = 0;
    int ErrorCount = 0;
};

// Days in ascending order of their day numbers.
class TXCO_PRECList : public TFindOrderList<TXCO_PRECItem>, public TXCO_PRECHead
{
public:
    // A zeroed item, appended or put where the last search ended.
    TXCO_PRECItem *AddItem(bool append) { return NewItem(append); }
    TXCO_PRECItem *FindByDay(qint32 dayNumber);
};

// Hours in ascending order of day, then time.
class TXCO_WBGTList : public TFindOrderList<TXCO_WBGTItem>, public TXCO_WBGTHead
{
public:
    TXCO_WBGTItem *AddItem(bool append) { return NewItem(append); }
    TXCO_WBGTItem *FindByDayTime(qint32 dayNumber, qint32 timeNumber);
};

// Views that show a part of a list in display order; they own nothing.
struct TXCO_PRECLink : TXCO_PRECHead
{
    std::vector<TXCO_PRECItem *> Items;
};
struct TXCO_WBGTLink : TXCO_WBGTHead
{
    std::vector<TXCO_WBGTItem *> Items;
};

// One day of the summary, with copies of that day's precipitation and hourly items.
struct TXCO_SDATItem
{
    TEntDT Date;
    int Weekday = 0; // 1 Sunday .. 7 Saturday
    bool CalendarHoliday = false;
    QString HolidayName;
    std::unique_ptr<TXCO_PRECList> PrecDay = std::make_unique<TXCO_PRECList>();
    std::unique_ptr<TXCO_WBGTList> WbgtDay = std::make_unique<TXCO_WBGTList>();
    int HolidayFlag = 0;
    int RainFlag = 0;
    Extended WbgtDays = 0; // qualifying hours / 8
};

struct TXCO_SDATHead
{
    int PrecErrorDays = 0;
    int WbgtErrorDays = 0;
    // The three averaging periods as serial day numbers.
    qint32 HolidayFrom = 0, HolidayTo = 0;
    qint32 PrecFrom = 0, PrecTo = 0;
    qint32 WbgtFrom = 0, WbgtTo = 0;
    int HolidayTotal = 0;
    int RainTotal = 0;
    Extended WbgtTotal = 0;
};

class TXCO_SDATList : public TFindOrderList<TXCO_SDATItem>, public TXCO_SDATHead
{
public:
    TXCO_SDATItem *AddItem(bool append) { return NewItem(append); }
    TXCO_SDATItem *FindByDay(qint32 dayNumber);
};
struct TXCO_SDATLink : TXCO_SDATHead
{
    std::vector<TXCO_SDATItem *> Items;
};

// One fiscal year of the averaging periods.
struct TXCO_NendoItem
{
    int Year = 0; // the Gregorian year in which it starts
    QString EraName;
    int EraYear = 0;
    QString Caption; // "令和５年", "令和元年" in full-width characters
};

// Newest year first.
class TXCO_NendoList : public TFindOrderList<TXCO_NendoItem>
{
public:
    // The year of Today and the 14 before it, each with the era valid in it; years before
    // every era are left out.
    void Build(const TJpnYear_List &eras, const QDate &today);
};

// One observation point of the WBGT data.
struct TXCO_LocNoItem
{
    QString Region; // 地方
    QString Office; // 振興局
    QString StationNo;
    QString StationName;
};

// Ascending station numbers (byte order).
class TXCO_LocNoList : public TFindOrderList<TXCO_LocNoItem>
{
public:
    // The "地点" elements of the file's root; a missing file leaves the list empty, points
    // without a number or a name are left out. The list is sorted afterwards.
    void LoadFromFile(const QString &fileName);
    TXCO_LocNoItem *FindByNumber(const QString &stationNo);
    void SortByNumber();
};

// The number in the "wbgt_<digits>_" part of a WBGT file's path (case ignored); empty when none.
QString StationNumberFromFileName(const QString &path);
// Appends the full path of every file directly in Folder whose extension (with its dot)
// matches Pattern, case ignored, in name order; nothing for an empty folder name.
void ListFilesByExtension(QStringList &files, const QString &folder, const QString &pattern);

// Asks the user for one file of the folder to be read, starting in InitialFolder; the file, or
// nothing when cancelled.
using TWeatherFileChooser = std::function<std::optional<QString>(const QString &initialFolder)>;

// Reads every CSV file of the folder into List (cleared first). Automatic reads the folder kept
// in Settings; otherwise Choose picks a file, whose folder is then kept in Settings. False, and
// the list and the folder unchanged, when the folder does not exist or the choice was cancelled.
bool ReadPrecipitationFolder(TXCO_INIObj &settings, TXCO_PRECList &list, bool automatic,
                             const TWeatherFileChooser &choose);
// StationsFile: the observation-point list ("地点番号一覧.dat" in the program folder).
bool ReadWbgtFolder(TXCO_INIObj &settings, TXCO_WBGTList &list, bool automatic,
                    const TWeatherFileChooser &choose, const QString &stationsFile);
// "地点番号一覧.dat" beside the program.
QString StationsFileName();

} // namespace zq
