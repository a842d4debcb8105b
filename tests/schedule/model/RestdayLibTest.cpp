// Work restrictions and non-work days: their orders, the date test, the merge of several
// periods' lists, and where they are kept (the design's settings document, the user's
// defaults, the work's attribute record on both back ends).
#include "schedule/model/RestdayLib.h"
#include "schedule/model/HolidayLib.h"

#include "ControllerFixture.h"
#include "foundation/Registry.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

using namespace zq;

namespace {

// Checks the two lists a schedule keeps, work restrictions and non-work days, by turning their
// contents into strings and comparing them in list order, so that each comparison covers sorting
// as well as values. The first tests work in memory on date search, reuse of equal entries,
// sorting and merging. The storage tests then follow a list through its three places: the block in
// the design document, the user's defaults in the registry, and the attribute record of the work.
// Load takes the block when the document has one and otherwise the defaults, so what a test writes
// first decides what it reads.
QStringList Names(const TCoRestday_List &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TCoRestday_Item &e = *list[i];
        out << QStringLiteral("%1/%2/%3/%4").arg(e.Name, e.Rate, e.Days).arg(e.Enabled);
    }
    return out;
}

// The key text is the start month and day, the end month and day, then the first and last year:
// 0601 0930 2016 9999 for 1 June to 30 September. The name follows directly.
QStringList Keys(const TCoHoliday_List &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i]->KeyText() + list[i]->Name;
    return out;
}

TEST(CoHolidayList, FindForDateFollowsRangesOverTheNewYear)
{
    TCoHoliday_List list;
    list.AddItem(QStringLiteral("年末年始休暇"), 12, 29, 1, 3, 2016, 9999, true, true);
    // The year limits apply to the year in which a range starts. With 2020 as both first and last
    // year this winter runs from 1 November 2020 to 28 February 2021, so January 2020 is outside
    // it.
    list.AddItem(QStringLiteral("冬期"), 11, 1, 2, 28, 2020, 2020, true, true);
    list.AddItem(QStringLiteral("記念日"), 6, 10, 0, 0, 2000, 9999, true, true);
    list.AddItem(QStringLiteral("無効"), 7, 1, 7, 31, 2000, 9999, false, true);
    const struct
    {
        QDate date;
        const char *name; // nullptr: a work day
    } cases[] = {
        {QDate(2016, 12, 30), "年末年始休暇"},
        {QDate(2017, 1, 2), "年末年始休暇"},
        {QDate(2016, 1, 2), nullptr}, // the range of 2015 is before the first year
        {QDate(2021, 1, 15), "冬期"}, // the range that starts in 2020 ends in 2021
        {QDate(2020, 1, 15), nullptr},
        {QDate(2020, 11, 1), "冬期"},
        {QDate(2021, 11, 1), nullptr},
        {QDate(2019, 6, 10), "記念日"}, // end 0: exactly the start day
        {QDate(2019, 6, 11), nullptr},
        {QDate(2019, 7, 15), nullptr}, // disabled
    };
    for (const auto &c : cases) {
        // A null result stands for a work day and is compared as an empty name.
        const TCoHoliday_Item *found = list.FindForDate(c.date);
        EXPECT_EQ(found ? found->Name : QString(), QString::fromUtf8(c.name ? c.name : ""))
            << c.date.toString(Qt::ISODate).toStdString();
    }
    // Same range as the disabled entry, which is still in the list: the search has to pass over
    // that one and go on, not stop at the first range that fits.
    list.AddItem(QStringLiteral("有効"), 7, 1, 7, 31, 2000, 9999, true, true);
    ASSERT_NE(list.FindForDate(QDate(2019, 7, 15)), nullptr);
    EXPECT_EQ(list.FindForDate(QDate(2019, 7, 15))->Name, QStringLiteral("有効"));
    EXPECT_EQ(TCoHoliday_List().FindForDate(QDate(2019, 7, 15)), nullptr);
}

TEST(CoHolidayList, AddItemReusesEqualEntriesAndKeepsTheValueOrder)
{
    TCoHoliday_List list;
    TCoHoliday_Item *summer =
        list.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, true, false);
    list.AddItem(QStringLiteral("年末年始休暇"), 12, 29, 1, 3, 2016, 9999, true, false);
    // The full-width space in front and the ordinary one behind are removed, as the expected keys
    // show.
    list.AddItem(QStringLiteral("　出水期 "), 6, 1, 9, 30, 2016, 9999, true, false);
    // An entry equal in all values is not added again; the call returns the existing one.
    EXPECT_EQ(list.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, true, false),
              summer);
    // Differs from the first entry only in being disabled, which is enough to make it a separate
    // entry.
    list.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, false, false);
    EXPECT_EQ(Keys(list), QStringList({QStringLiteral("0601093020169999出水期"),
                                       QStringLiteral("0813081520169999夏季休暇"),
                                       QStringLiteral("0813081520169999夏季休暇"),
                                       QStringLiteral("1229010320169999年末年始休暇")}));
    EXPECT_FALSE(list[1]->Enabled); // disabled sorts first
    EXPECT_EQ(list.FindEntry(QStringLiteral("出水期"), 6, 1, 9, 30, 2016, 9999, true), list[0]);
    // The enabled state is part of the match, so the same dates and name with false find nothing.
    EXPECT_EQ(list.FindEntry(QStringLiteral("出水期"), 6, 1, 9, 30, 2016, 9999, false), nullptr);
    // Serials follow creation, whatever the order.
    EXPECT_EQ(summer->Id, 1);
    EXPECT_EQ(list.FindByName(QStringLiteral("年末年始休暇"))->Id, 2);
}

TEST(CoHolidayList, BuiltInEntriesAreAddedOnlyWhenTheirNameIsMissing)
{
    TCoHoliday_List list;
    // Has the name of a built-in entry but other dates, and is disabled. It must survive
    // unchanged, since only the name decides whether the built-in one is added.
    list.AddItem(QStringLiteral("夏季休暇"), 8, 10, 8, 16, 2020, 2030, false, true);
    list.AddBuiltInEntries();
    // The second call must add nothing, because both names are present by then.
    list.AddBuiltInEntries();
    EXPECT_EQ(Keys(list), QStringList({QStringLiteral("0810081620202030夏季休暇"),
                                       QStringLiteral("1229010320169999年末年始休暇")}));
    EXPECT_TRUE(list[1]->Enabled);
}

TEST(CoRestdayList, ValueOrderReadsNumbersAsNumbers)
{
    TCoRestday_List list;
    // As text "10" would sort before "9"; as numbers 9 comes first. Among equal names and rates an
    // empty day count precedes 2, and disabled precedes enabled. The name ranks above all of
    // these, so the rate 1.5 of the other name still comes last.
    list.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("10"), QString(), true);
    list.AddItem(QStringLiteral(" 道路の荷重制限　"), QStringLiteral("9"), QString(), true);
    list.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("9"), QStringLiteral("2"), true);
    list.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("9"), QStringLiteral("2"), false);
    list.AddItem(QStringLiteral("夜間作業"), QStringLiteral("1.5"), QString(), true);
    // Names in CP932 byte order: 道 (0x93B9) before 夜 (0x96E9).
    EXPECT_EQ(
        Names(list),
        QStringList({QStringLiteral("道路の荷重制限/9//1"), QStringLiteral("道路の荷重制限/9/2/0"),
                     QStringLiteral("道路の荷重制限/9/2/1"), QStringLiteral("道路の荷重制限/10//1"),
                     QStringLiteral("夜間作業/1.5//1")}));
}

// Fills a restriction list from lines "name,rate,days,enabled".
void Fill(TCoRestday_List &list, std::initializer_list<const char *> lines)
{
    for (const char *line : lines) {
        // Empty fields are kept by the split, so every line needs all three commas; with fewer,
        // the access to f[3] would run past the end.
        const QStringList f = QString::fromUtf8(line).split(u',');
        list.AddItem(f[0], f[1], f[2], f[3] == u"1");
    }
}

TEST(CoRestdayList, MergeCountsEntriesSharedByOccurrence)
{
    TCoRestday_List schedule, p1, p2, p3, merged;
    // Two entries share a name, so entries are paired by occurrence: the second 夜間作業 of a period
    // belongs to the second one here.
    Fill(schedule, {"道路の荷重制限,10,,1", "夜間作業,20,,1", "夜間作業,30,,1"});
    Fill(p1, {"道路の荷重制限,15,,1", "夜間作業,5,,1", "夜間作業,6,,0", "騒音規制,1,,1"});
    Fill(p2, {"道路の荷重制限,15,,1", "夜間作業,5,,1", "夜間作業,7,,0"});
    Fill(p3, {"道路の荷重制限,16,,1", "夜間作業,5,,1"});
    merged.CopyFrom(schedule);
    // The number is the position of the period, and 0 makes its values replace the schedule's: 10
    // becomes 15, 20 becomes 5 and 30 becomes 6, each with count 1. It has to be merged first, as
    // the later ones are compared with these values.
    merged.MergeFrom(p1, 0);
    // 15 and 5 agree and rise to 2, while 7 differs from 6 and leaves that count at 1. The third
    // period agrees only on 5, which gives 3.
    merged.MergeFrom(p2, 1);
    merged.MergeFrom(p3, 2);
    QStringList counts;
    for (int i = 0; i < merged.Count(); ++i)
        counts << QStringLiteral("%1/%2:%3")
                      .arg(merged[i]->Name, merged[i]->Rate)
                      .arg(merged[i]->Count);
    // The first period's values win; later periods count where they agree; 騒音規制 has no
    // candidate and stays out.
    EXPECT_EQ(counts,
              QStringList({QStringLiteral("道路の荷重制限/15:2"), QStringLiteral("夜間作業/5:3"),
                           QStringLiteral("夜間作業/6:1")}));
}

// Settings of the test run under their own key.
class CoListStorage : public ::testing::Test
{
protected:
    // Clears both places the lists read from, so values left by an earlier test cannot be loaded.
    // The key name has to be set first, or the deletions would not be aimed at the test's own key.
    void SetUp() override
    {
        GlobalSettings.RegistryKeyName = QStringLiteral("ZQSCHEDTEST");
        TRegistry reg;
        reg.DeleteKey(GetRegistryKey() + QStringLiteral("\\Options"));
        reg.DeleteKey(GetRegistryKey() + QStringLiteral("\\BlenvCoEdit"));
    }
    // The settings are global, so they go back to their defaults for the tests that follow.
    void TearDown() override { GlobalSettings = TZQRegistry{}; }
    static void WriteValues(const QString &key,
                            std::initializer_list<std::pair<const char *, const char *>> values)
    {
        TRegistry reg;
        // A failure here leaves only this helper; the calling test goes on and then fails on the
        // missing values.
        ASSERT_TRUE(reg.OpenKey(GetRegistryKey() + key, true));
        for (const auto &[name, value] : values)
            reg.WriteString(QString::fromUtf8(name), QString::fromUtf8(value));
        reg.CloseKey();
    }
};

TEST_F(CoListStorage, TheDesignBlockHoldsBothListsApart)
{
    TXMLTag design;
    design.ForceRoot();
    TCoRestday_List rest;
    rest.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("10"), QStringLiteral("2"),
                 false);
    TCoHoliday_List holidays;
    holidays.AddItem(QStringLiteral("年末年始休暇"), 12, 29, 1, 3, 2016, 9999, true, true);
    holidays.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, true, true);
    // Both lists write into one block, and neither may remove the other's items.
    holidays.WriteTo(design);
    rest.WriteTo(design);
    rest.Clear();
    rest.AddItem(QStringLiteral("夜間作業"), QStringLiteral("20"), QString(), true);
    rest.WriteTo(design); // rewrites its own items only

    TXMLNode *block = design.FindNode(design.FindRoot(), {kCoEditBlock});
    // The lines below use the block, so the test has to stop here if it is missing.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(design.ReadString(block, QStringLiteral("%corestday0001")),
              QStringLiteral("夜間作業,20,,,,,,1"));
    EXPECT_EQ(design.FindNode(block, {QStringLiteral("%corestday0002")}), nullptr);
    // The record puts the years between start and end date, unlike the arguments of AddItem.
    // Numbering follows the sorted list, so the summer entry is 0001 although it was added second.
    EXPECT_EQ(design.ReadString(block, QStringLiteral("%coholiday0001")),
              QStringLiteral("夏季休暇,8,13,2016,9999,8,15,1"));

    TCoHoliday_List loaded;
    loaded.Load(&design);
    EXPECT_EQ(Keys(loaded), Keys(holidays));
    TCoRestday_List loadedRest;
    loadedRest.Load(&design);
    EXPECT_EQ(Names(loadedRest), QStringList({QStringLiteral("夜間作業/20//1")}));
}

TEST_F(CoListStorage, RecordsReadTolerantly)
{
    TXMLTag design;
    // Names without the percent sign and in either case are read. A short record without its last
    // field counts as enabled, and an empty record is skipped. The rate "x" is kept as text.
    design.LoadFromString(
        QStringLiteral("<ROOT><blenvcoedit><corestday0001>道路の荷重制限,5,1</corestday0001>"
                       "<CORESTDAY0002>夜間,x,,,,,,0</CORESTDAY0002><corestday0003></corestday0003>"
                       "<coholiday0001>盆,8,a,,,8,15</coholiday0001></blenvcoedit></ROOT>"));
    TCoRestday_List rest;
    rest.Load(&design);
    EXPECT_EQ(Names(rest),
              QStringList({QStringLiteral("道路の荷重制限/5/1/1"), QStringLiteral("夜間/x//0")}));
    TCoHoliday_List holidays;
    holidays.Load(&design);
    ASSERT_EQ(holidays.Count(), 1);
    // The day "a" and the two empty years are read as 0, and the missing last field as enabled;
    // the entry is kept all the same.
    EXPECT_EQ(holidays[0]->TextRecord(), QStringLiteral("盆,8,0,0,0,8,15,1"));
}

TEST_F(CoListStorage, WithoutTheBlockTheUserDefaultsLoadUpToTheFirstGap)
{
    // Number 0002 is missing, so reading ends after 0001 and the entry under 0003 is never
    // reached.
    WriteValues(QStringLiteral("\\Options\\HolidayList"),
                {{"CoHoliday0001", "夏季休暇,8,13,2016,9999,8,15,1"},
                 {"CoHoliday0003", "年末年始休暇,12,29,2016,9999,1,3,1"}});
    TXMLTag design;
    design.ForceRoot();
    TCoHoliday_List list;
    list.Load(&design);
    EXPECT_EQ(Keys(list), QStringList({QStringLiteral("0813081520169999夏季休暇")}));

    list.AddItem(QStringLiteral("出水期"), 6, 1, 9, 30, 2016, 9999, true, true);
    list.SaveDefaults();
    TCoHoliday_List again;
    // Without a document the defaults are the only source.
    again.Load(nullptr);
    EXPECT_EQ(Keys(again), Keys(list));
    // Once the design holds its block the defaults no longer count.
    TCoHoliday_List none;
    // Writing an empty list still creates the block, so a user can have no non-work days at all in
    // a design without the defaults coming back. The load also replaces the two entries that the
    // list held before.
    none.WriteTo(design);
    again.Load(&design);
    EXPECT_EQ(again.Count(), 0);
}

TEST_F(CoListStorage, TheOlderKeyMovesToTheFirstListThatLoads)
{
    WriteValues(QStringLiteral("\\BlenvCoEdit"), {{"CoRestday0001", "夜間作業,20,,,,,,1"}});
    TCoRestday_List rest;
    // The first load takes the entries over into the list's own key and removes the older key,
    // which is why the second part below finds the new key in place.
    rest.Load(nullptr);
    EXPECT_EQ(Names(rest), QStringList({QStringLiteral("夜間作業/20//1")}));
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(GetRegistryKey() + QStringLiteral("\\BlenvCoEdit")));

    // With the list's key in place the older key is only removed.
    WriteValues(QStringLiteral("\\BlenvCoEdit"), {{"CoRestday0001", "古い,1,,,,,,1"}});
    rest.Load(nullptr);
    // The entry written in between is not taken over, and loading again does not double the one
    // already there.
    EXPECT_EQ(Names(rest), QStringList({QStringLiteral("夜間作業/20//1")}));
    EXPECT_FALSE(reg.KeyExists(GetRegistryKey() + QStringLiteral("\\BlenvCoEdit")));
}

class CoListWork : public zqtest::WorkTest
{
};

TEST_P(CoListWork, SaveToWorkStoresIntoTheAttributeRecord)
{
    TDbZQ db;
    // Start reports failure through fatal assertions, which alone would only leave Start; the
    // wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
    TCoHoliday_List list;
    list.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, true, true);
    // No attribute row exists yet, so there is nothing to store into, and the save must throw
    // instead of losing the list silently.
    try {
        list.SaveToWork(db);
        ADD_FAILURE() << "an empty attribute table must be refused";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("作業用ファイルが壊れています。[")))
            << e.Message().toStdString();
    }
    // With a row in place the same list saves, so the earlier failure has left it usable.
    AddAttributeRow(db.WorkId(), QStringLiteral("T"));
    list.SaveToWork(db);
    auto atw = WorkTable<TTblATW>(db);
    // The record has to be read before its XML field is asked for.
    ASSERT_TRUE(ReadAttributeRecord(*atw));
    TCoHoliday_List loaded;
    loaded.Load(atw->GetXML(atwKojiSansiki));
    EXPECT_EQ(Keys(loaded), Keys(list));
    db.Disconnect();
}

// Tests written with TEST_P run only once their suite is instantiated with parameters.
ZQ_DB_TEST_SUITE(CoListWork);

} // namespace
