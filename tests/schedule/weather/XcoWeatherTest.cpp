/*
 * Writes small CSV files and a station list into a temporary folder, reads them through the
 * weather readers and checks the resulting lists. The chooser stands in for the file dialog: the
 * file it returns decides which folder is read, and that folder is then kept in the settings for
 * automatic mode. The later tests need no such folder of weather files and check station numbers
 * in file names, the fiscal year list and the settings file.
 */
#include "schedule/weather/XcoWeather.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/JpnCalendar.h"
#include "schedule/weather/XcoIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Each test gets its own folder and settings object, so a folder kept by one test can't reach
// another.
class WeatherTest : public ::testing::Test
{
protected:
    // A CSV file in CP932 as the weather services write them.
    QString Write(const QString &folder, const QString &name, const QString &text)
    {
        // An empty folder name writes straight into the temporary directory, as the station list
        // does.
        QDir().mkpath(dir.filePath(folder));
        const QString path = QDir(dir.filePath(folder)).filePath(name);
        // Closed by its destructor on return, so the text is on disk before a reader opens the
        // file.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp932Encode(text));
        return path;
    }
    TWeatherFileChooser Choose(const QString &file)
    {
        // Captures the name by value because the chooser outlives this call. Even an empty name is
        // returned as a choice, unlike the nullopt of a cancelled dialog.
        return [file](const QString &) -> std::optional<QString> { return file; };
    }

    // Must stay declared before settings, whose initializer takes its path from it.
    QTemporaryDir dir;
    TXCO_INIObj settings{dir.filePath(QStringLiteral("ZQMAIN.ini"))};
};

TEST_F(WeatherTest, PrecipitationFilesMergeByDayAndGapsAreMarked)
{
    // Choosing this one file reads its whole folder. The last two rows, one without a date and one
    // with month 13, must add no day.
    const QString first =
        Write(QStringLiteral("rain"), QStringLiteral("a.csv"),
              QStringLiteral("ダウンロードした時刻：2024/05/01 10:00:00\r\n\r\n"
                             ",東京,東京,東京\r\n"
                             "年月日,降水量の合計(mm),降水量の合計(mm),降水量の合計(mm)\r\n"
                             ",,品質情報,均質番号\r\n"
                             "2023/4/1,12.5,8,1\r\n"
                             "2023/4/2,,8,1\r\n"
                             "2023/4/4,0,8,1\r\n"
                             ",5,8,1\r\n"
                             "2023/13/1,5,8,1\r\n"));
    // Its upper-case extension and quoted fields are accepted. It repeats 4 April, and its 30.0
    // and station name replace those of a.csv.
    Write(QStringLiteral("rain"), QStringLiteral("b.CSV"),
          QStringLiteral(
              "\"\",\"大阪\"\r\n\"年月日\",\"降水量の合計(mm)\"\r\n\"2023/04/04\",\"30.0\"\r\n"));
    // Other text before the value header: not a precipitation file.
    Write(QStringLiteral("rain"), QStringLiteral("c.csv"),
          QStringLiteral(",名古屋\r\n年月日,日降水量の合計(mm)\r\n2023/4/10,99\r\n"));
    // Not a .csv file. If it or c.csv were read, the list would reach 11 or 10 April and the count
    // of four would fail.
    Write(QStringLiteral("rain"), QStringLiteral("d.txt"),
          QStringLiteral("年月日,降水量の合計\r\n2023/4/11,1\r\n"));

    TXCO_PRECList list;
    ASSERT_TRUE(ReadPrecipitationFolder(settings, list, false, Choose(first)));
    EXPECT_EQ(settings.PrecFolder, dir.filePath(QStringLiteral("rain")) + QLatin1Char('/'));
    EXPECT_EQ(list.StationName, QStringLiteral("大阪"));
    ASSERT_EQ(list.Count(), 4);
    struct Day
    {
        const char16_t *date;
        const char16_t *precip;
        bool error;
    } days[] = {{u"2023/4/1", u"12.5", false},
                {u"2023/4/2", u"", true},
                {u"2023/4/3", u"", true},
                {u"2023/4/4", u"30.0", false}};
    // The blank value of 2 April and the absent 3 April both end up as error items, so the day
    // numbers run on without a gap.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TXCO_PRECItem *item = list.GetItem(i);
        EXPECT_EQ(item->Date.Text, QString::fromUtf16(days[i].date));
        EXPECT_EQ(item->Date.Number, list.GetItem(0)->Date.Number + i);
        EXPECT_EQ(item->Precip.Text, QString::fromUtf16(days[i].precip));
        EXPECT_EQ(item->Error, days[i].error);
    }
    EXPECT_EQ(list.GetItem(3)->Precip.Value, 30);
    EXPECT_EQ(list.FindByDay(list.GetItem(0)->Date.Number)->Precip.Value, Extended(12.5));
}

TEST_F(WeatherTest, AFolderThatCannotBeReadLeavesTheListAndTheFolder)
{
    TXCO_PRECList list;
    // This item must survive the three failed reads below, which shows that the list isn't emptied
    // before a read succeeds.
    list.AddItem(true)->Precip.Text = QStringLiteral("1");
    EXPECT_FALSE(ReadPrecipitationFolder(settings, list, true, Choose(QString())));
    settings.PrecFolder = dir.filePath(QStringLiteral("gone/"));
    EXPECT_FALSE(ReadPrecipitationFolder(settings, list, true, Choose(QString())));
    // Cancelling in manual mode must also leave the kept folder name as it was.
    const auto cancel = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    EXPECT_FALSE(ReadPrecipitationFolder(settings, list, false, cancel));
    EXPECT_EQ(settings.PrecFolder, dir.filePath(QStringLiteral("gone/")));
    EXPECT_EQ(list.Count(), 1);

    // Automatic mode reads the folder kept from last time.
    Write(QStringLiteral("kept"), QStringLiteral("a.csv"),
          QStringLiteral("年月日,降水量の合計(mm)\r\n2023/4/1,3\r\n"));
    settings.PrecFolder = dir.filePath(QStringLiteral("kept/"));
    // Succeeds although the chooser would cancel, so automatic mode doesn't depend on it. The new
    // day replaces the old item, keeping the count at 1.
    ASSERT_TRUE(ReadPrecipitationFolder(settings, list, true, cancel));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Precip.Text, QStringLiteral("3"));
    // The file has no station row above its column headings, so no name is found.
    EXPECT_TRUE(list.StationName.isEmpty());
}

TEST_F(WeatherTest, WbgtSummerDaysGetEveryHourAndTheStationName)
{
    // The reader looks up the number from the file name, here 44132, in this list to get the
    // station name.
    Write(QString(), QStringLiteral("地点番号一覧.dat"),
          QStringLiteral(
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT>"
              "<地点 地方=\"関東\" 振興局=\"\" 番号=\"44132\" 観測所名=\"東京\"/>"
              "<地点 地方=\"関東\" 振興局=\"\" 番号=\"\" 観測所名=\"名無し\"/>"
              "<地点 地方=\"近畿\" 振興局=\"\" 番号=\"12345\" 観測所名=\"大阪\"/></ROOT>\r\n"));
    const QString stations = dir.filePath(QStringLiteral("地点番号一覧.dat"));
    // 24:00 stands before 1:00 in the file, so the list must be put in order of hour. Only four of
    // the 48 hours of the two days have a row.
    const QString july = Write(QStringLiteral("hot"), QStringLiteral("wbgt_44132_202307.csv"),
                               QStringLiteral("Date,Time,WBGT\r\n2023/7/1,24:00,24.0\r\n"
                                              "2023/7/1,1:00,25.1\r\n2023/7/2,13:00,31.5\r\n"
                                              "2023/7/2,14:00,\r\n"));
    TXCO_WBGTList list;
    ASSERT_TRUE(ReadWbgtFolder(settings, list, false, Choose(july), stations));
    EXPECT_EQ(list.StationName, QStringLiteral("東京"));
    ASSERT_EQ(list.Count(), 48);
    for (int i = 0; i < 48; ++i) {
        const TXCO_WBGTItem *item = list.GetItem(i);
        // Times are hour times 100, from 100 for 1:00 to 2400 for 24:00; index 23 gives 2400 and
        // index 24 starts the next day at 100.
        EXPECT_EQ(item->Time.Number, (i % 24 + 1) * 100) << i;
    }
    // 24:00 belongs to the day it closes, so it stays the last hour of 1 July.
    const TXCO_WBGTItem *last = list.GetItem(23);
    EXPECT_EQ(last->Time.Text, QStringLiteral("24:00"));
    EXPECT_EQ(last->Wbgt.Text, QStringLiteral("24.0"));
    EXPECT_FALSE(last->Error);
    const TXCO_WBGTItem *filled = list.GetItem(1);
    EXPECT_EQ(filled->Time.Text, QStringLiteral("2:00"));
    EXPECT_EQ(filled->Date.Text, QStringLiteral("2023/7/1"));
    EXPECT_TRUE(filled->Error);
    // Index 13 within a day is 14:00, since index 0 is 1:00.
    EXPECT_TRUE(list.GetItem(24 + 13)->Error) << "14:00 without a value";
    EXPECT_EQ(list.FindByDayTime(list.GetItem(24)->Date.Number, 1300)->Wbgt.Value, Extended(31.5));

    // The upper-case prefix still yields station 12345. Neither the other hours nor the absent 6
    // January are added, and the July items are gone.
    const QString january = Write(QStringLiteral("cold"), QStringLiteral("WBGT_12345_x.csv"),
                                  QStringLiteral("Date,Time,WBGT\r\n2023/1/5,10:00,5\r\n"
                                                 "2023/1/7,10:00,6\r\n"));
    ASSERT_TRUE(ReadWbgtFolder(settings, list, false, Choose(january), stations));
    EXPECT_EQ(list.Count(), 2) << "winter days are not filled";
    EXPECT_EQ(list.StationName, QStringLiteral("大阪"));
}

// The number is the part between the wbgt_ prefix, in either case, and the next underscore. A name
// with another prefix gives an empty number even if it holds digits.
TEST(WeatherFiles, StationNumberComesFromTheFileName)
{
    struct Case
    {
        const char *path;
        const char *number;
    } cases[] = {{"/data/wbgt_44132_202307.csv", "44132"},
                 {"WBGT_123_x.csv", "123"},
                 {"/data/wbgt__x.csv", ""},
                 {"/data/obs_44132_2023.csv", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(StationNumberFromFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.number))
            << c.path;
}

TEST(WeatherFiles, FiscalYearsNameTheirEraWithTheFirstYearAsGannen)
{
    TJpnYear_List eras;
    eras.AddEra(QStringLiteral("令和"), QStringLiteral("R"), QStringLiteral("2019/05/01"));
    eras.AddEra(QStringLiteral("平成"), QStringLiteral("H"), QStringLiteral("1989/01/08"));
    TXCO_NendoList years;
    years.Build(eras, QDate(2019, 8, 1));
    ASSERT_EQ(years.Count(), 15);
    // April 2019 still belonged to 平成, yet the whole fiscal year is named 令和元年. The year before
    // counts as 2018 - 1989 + 1 = 30.
    EXPECT_EQ(years.GetItem(0)->Year, 2019);
    EXPECT_EQ(years.GetItem(0)->Caption, QStringLiteral("令和元年"));
    EXPECT_EQ(years.GetItem(1)->Caption, QStringLiteral("平成３０年"));
    EXPECT_EQ(years.GetItem(1)->EraYear, 30);
    EXPECT_EQ(years.GetItem(14)->Year, 2005);

    TJpnYear_List recent;
    recent.AddEra(QStringLiteral("令和"), QStringLiteral("R"), QStringLiteral("2019/05/01"));
    // 1 April already opens fiscal 2023, which is 2023 - 2019 + 1 = 5. The years 2023 down to 2019
    // make the five entries.
    years.Build(recent, QDate(2023, 4, 1));
    ASSERT_EQ(years.Count(), 5) << "years before every era are left out";
    EXPECT_EQ(years.GetItem(0)->Caption, QStringLiteral("令和５年"));
}

TEST(WeatherFiles, SettingsAreWrittenAndReadBack)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZQMAIN.ini"));
    {
        // There is no save call: the settings must be in the file once this block ends and
        // destroys the object. The first three checks see the defaults, as no file exists yet.
        TXCO_INIObj s(ini);
        EXPECT_EQ(s.RainRate, QStringLiteral("0.70"));
        EXPECT_EQ(s.PrecThreshold, 10);
        EXPECT_EQ(s.WbgtYears, 5);
        s.PrecFolder = QStringLiteral("/home/u/雨/");
        s.WbgtThreshold = 31.5;
        s.PrecCondition = 1;
        s.HolidayYear = 2022;
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Both thresholds use the same key name, so the text must hold the changed 31.5 as well as the
    // untouched default of 10.
    EXPECT_TRUE(text.contains(QStringLiteral("閾値=31.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("閾値=10"))) << text.toStdString();
    const TXCO_INIObj back(ini);
    EXPECT_EQ(back.PrecFolder, QStringLiteral("/home/u/雨/"));
    EXPECT_EQ(back.WbgtThreshold, Extended(31.5));
    EXPECT_EQ(back.PrecCondition, 1);
    EXPECT_EQ(back.HolidayYear, 2022);
    EXPECT_EQ(back.WbgtStartHour, 8);
}

} // namespace
