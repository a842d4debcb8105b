/*
 * Tests the values read from a resource document (holidays, eras, tax rates, rounding, regions,
 * pictures), the search for its file, and the shared objects of a run. Several tests write a small
 * XML file into a temporary folder, load it into a local TZQResource or the shared ZQResource(),
 * and compare what the accessors return; others read the shipped file. Program identity, clock and
 * shared objects are global state, so IdentityGuard and FixedToday reset them when a test ends.
 * CreateSharedObjects or LoadResourceFile has to run before ZQResource() is used, since it is null
 * after FreeSharedObjects.
 */
#include "foundation/ZQResource.h"
#include "ZqTest.h"
#include "foundation/Clock.h"
#include "foundation/PDFManual.h"
#include "foundation/Registry.h"
#include "foundation/TextFile.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// The calendar is a whole XML document kept as text inside another one. Escaping turns its tags
// into character data, so the outer parser does not take them for elements of its own.
QString Escape(const QString &s)
{
    return s.toHtmlEscaped();
}

// A resource document with the given elements below its root.
void WriteResource(const QString &path, const QString &body)
{
    QFile f(path);
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((U("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT>") + body + U("</ROOT>")).toUtf8());
}

// Wraps the lists in an inner document with its own declaration and root, then escapes it into the
// Data element. A body with a missing end tag therefore spoils the inner document alone; the outer
// one still parses.
QString CalendarBlock(const QString &calendarBody)
{
    return U("<ParamInfo><Calendar><Data>") +
           Escape(U("<?xml version=\"1.0\"?><ROOT>") + calendarBody + U("</ROOT>")) +
           U("</Data></Calendar></ParamInfo>");
}

QString ShippedResource()
{
    return QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res");
}

// Restores the identity and shared objects a test changes.
struct IdentityGuard
{
    // Runs on each way out of a test, a failed ASSERT included, so the next test does not start
    // with a program path, key name or shared resource left by this one.
    ~IdentityGuard()
    {
        SetProgramFilePath(QString());
        SetSystemName(QString());
        GlobalSettings.RegistryKeyName.clear();
        FreeSharedObjects();
    }
};

// Holds the clock at 09:00 of one day, for results that depend on today. The destructor hands
// SetClock an empty function in its place.
struct FixedToday
{
    explicit FixedToday(QDate d)
    {
        SetClock([d] { return QDateTime(d, QTime(9, 0)); });
    }
    ~FixedToday() { SetClock({}); }
};
} // namespace

// Compares the computed days off with a list of dates and names in both directions, so a missing
// day, a wrong name and a surplus day each fail.
TEST(ZQResource, ShippedCalendarGivesEveryNationalHoliday2000To2050)
{
    QFile list(QStringLiteral(ZQ_TEST_DATA_DIR "/national_holidays.csv"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QDate, QString> expected;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u',');
        ASSERT_EQ(f.size(), 2) << line.toStdString();
        // A line is an ISO date and a name. The date is the map key, so a date listed twice would
        // keep its last name.
        expected.insert(QDate::fromString(f[0], Qt::ISODate), f[1]);
    }
    // A list cut short is reported here at once, not as hundreds of surplus days below. 51 years
    // with about 16 days off each give a little over 800.
    ASSERT_GT(expected.size(), 800);

    TZQResource res;
    res.LoadFile(ShippedResource());
    TMonthCalendar cal;
    cal.MergeHolidays(&res.HolidayList(), true);
    QMap<QDate, QString> computed;
    for (int y = 2000; y <= 2050; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // The month has to be set before its holidays are built, and the lookups below ask
            // about that same month.
            cal.SetDate(QDate(y, m, 1));
            cal.BuildMonthHolidays();
            // An index of 0 or more means the day was found among the days off; a negative one
            // means an ordinary day.
            for (int d = 1; d <= QDate(y, m, 1).daysInMonth(); ++d)
                if (cal.FindDayOffIndex(y, m, d) >= 0)
                    computed.insert(QDate(y, m, d), cal.GetHolidayNames(y, m, d));
        }
    }
    // A date that was not computed yields an empty string from value(), so a missing day fails the
    // same comparison as a misnamed one.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(computed.value(it.key()), it.value())
            << it.key().toString(Qt::ISODate).toStdString();
    for (auto it = computed.cbegin(); it != computed.cend(); ++it)
        EXPECT_TRUE(expected.contains(it.key()))
            << "extra " << it.key().toString(Qt::ISODate).toStdString();
}

// The name follows from the lunar date: (month + day - 2) mod 6 counts through 先勝, 友引, 先負, 仏滅, 大安,
// 赤口. For 2024-02-11, the second day of the first month, that is 1, hence 友引. Dates outside the
// table give an empty name, not a guess.
TEST(ZQResource, ShippedSixDayCycle)
{
    TZQResource res;
    res.LoadFile(ShippedResource());
    TMonthCalendar cal;
    cal.MergeSixdays(&res.SixdaysList(), true);
    struct Case
    {
        QDate date;
        const char *name;
    };
    const Case cases[] = {
        {{2024, 2, 10}, "先勝"}, // first day of the first lunar month
        {{2024, 2, 11}, "友引"}, {{2019, 5, 1}, "大安"},
        {{2023, 3, 22}, "友引"},                      // a leap second month starts like the second
        {{2000, 1, 7}, "赤口"},  {{1999, 12, 1}, ""}, // before the first base
        {{2033, 8, 1}, ""},                           // past the last base's month
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(cal.GetRokuyoName(c.date.year(), c.date.month(), c.date.day()), U(c.name));
    }
}

TEST(ZQResource, EraTextsAroundTheChangesOfEra)
{
    TZQResource res;
    res.LoadFile(ShippedResource());
    struct Case
    {
        const char *date;
        bool era;
        const char *text;
    };
    // The year of an era counts from 1 in its first year, so 2019 is 2019 - 1989 + 1 = 31 in 平成
    // until April 30 and 1 in 令和 from May 1. A date before the listed eras keeps its western year,
    // and text that is no western date gives an empty string.
    const Case cases[] = {
        {"1989/01/07", true, "昭和64年1月7日"},
        {"1989/01/08", true, "平成1年1月8日"},
        {"2019/04/30", true, "平成31年4月30日"},
        {"2019/05/01", true, "令和1年5月1日"},
        {"2024/3/5", true, "令和6年3月5日"},
        {"2019/05/01", false, "2019年5月1日"},
        {"1800/01/01", true, "1800年1月1日"},
        {"R6/3/15", true, ""},
        {"", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(res.FormatEraDate(U(c.date), c.era), U(c.text));
    }
    // With no day given, the month alone has to settle the era: April 2019 is still 平成31, May is
    // already 令和1.
    EXPECT_EQ(res.FormatEraMonth(U("2019/04"), true), U("平成31年4月"));
    EXPECT_EQ(res.FormatEraMonth(U("2019/05"), true), U("令和1年5月"));
    EXPECT_EQ(res.FormatEraMonth(U("1989/02"), true), U("平成1年2月"));
    EXPECT_EQ(res.FormatEraMonth(U("2019/05"), false), U("2019年5月"));
    EXPECT_EQ(res.FormatEraMonth(U("x"), true), U(""));
    ASSERT_NE(res.JpnYearList().FindByYear(2019), nullptr);
    // 2019 belongs to two eras; the search by year gives the one that begins in it.
    EXPECT_EQ(res.JpnYearList().FindByYear(2019)->Name, U("令和"));
}

TEST(ZQResource, SalesTaxRateByDate)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("t.res"));
    // The blanks around 20140401 must not disturb the reading, and the second entry for 20191001
    // must not replace the first: the rate stays 10, not 99.
    WriteResource(file,
                  CalendarBlock(U("<SalesTax><Data>19970401,5</Data><Data> 20140401 ,8</Data>"
                                  "<Data>20191001,10</Data><Data>20191001,99</Data></SalesTax>")));
    TZQResource res;
    res.LoadFile(file);
    // An empty date means today. On 2016-05-01 the entry in force is the one from 20140401, so the
    // expected rate is 8 whatever day the test runs.
    FixedToday today(QDate(2016, 5, 1));
    struct Case
    {
        const char *date;
        const char *rate;
    };
    // A rate holds from its own day until the day before the next entry: 20190930 still has 8,
    // 20191001 has 10. Before the first entry there is no rate. A date made of a full-width and a
    // normal blank counts as empty.
    for (const Case c : {Case{"20191001", "10"},
                         {"20190930", "8"},
                         {"19970331", ""},
                         {"19970401", "5"},
                         {"", "8"},
                         {"　 ", "8"}}) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(res.GetSalesTaxRate(U(c.date)), U(c.rate));
    }
    TZQResource empty;
    // Without a loaded file the answer is an empty string, not a zero rate.
    EXPECT_EQ(empty.GetSalesTaxRate(U("20240101")), U(""));
}

TEST(ZQResource, CalendarListsAndRoundingParameters)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("t.res"));
    WriteResource(
        file,
        CalendarBlock(U("<Nengo><Data>平成,H,1989/01/08</Data><Data>令和,R,2019/05</Data></Nengo>"
                        "<Holiday><Data>0,1,1,,元日,1949,0,0,0</Data></Holiday>"
                        "<Nowkday><Data>0,12,29,,年末,0,0,1,0</Data></Nowkday>"
                        "<Sixdays><Data>2024,2,10,1</Data></Sixdays>")) +
            U("<ParamPsMarume><PsM_1JiKin><PsM_TrdTyp>0</PsM_TrdTyp><PsM_TrdClm>-2</PsM_TrdClm>"
              "</PsM_1JiKin><PsM_Roumu><PsM_TrdTyp>6</PsM_TrdTyp></PsM_Roumu>"
              "<PsM_2SPChk3>1</PsM_2SPChk3><PsM_2SPKJn3>2500.5</PsM_2SPKJn3></ParamPsMarume>"));
    TZQResource res;
    res.LoadFile(file);
    EXPECT_EQ(res.JpnYearList().Count(), 2);
    // Item 0 is the later era although the file lists it second, so the list is not in file order.
    // Its start, given as 2019/05 without a day, is taken as the 1st.
    EXPECT_EQ(res.JpnYearList().GetItem(0).FirstDay, QDate(2019, 5, 1));
    EXPECT_EQ(res.HolidayList().Count(), 1);
    // This comes from the eighth field of the record, the one that holds 1.
    EXPECT_EQ(res.NowkdayList().GetItem(0).NoSubstitute, 1);
    EXPECT_EQ(res.SixdaysList().Count(), 1);
    // The file counts the rounding type from 0 and the member from 1, so a stored 0 becomes 1. The
    // column -2 is taken as it is.
    EXPECT_EQ(res.PsM_1JiKin, (TPsMarume{1, -2}));
    // The type 6 does not become 7 but 0, and the absent column is 0 as well.
    EXPECT_EQ(res.PsM_Roumu, (TPsMarume{0, 0}));
    EXPECT_EQ(res.PsM_2SPKin1, (TPsMarume{3, -904})); // missing: default
    EXPECT_EQ(res.PsM_MRZ, (TPsMarume{2, 2}));
    EXPECT_TRUE(res.PsM_2SPChk3);
    // 2500.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(res.PsM_2SPKJn3, 2500.5L);

    // Without the parameters every default holds; a broken calendar keeps what was read.
    WriteResource(
        file,
        CalendarBlock(U("<Nengo><Data>平成,H,1989/01/08</Data></Nengo><Holiday><Data>x</Data>")));
    // The same object is loaded a second time, so nothing of the first file may remain: the era
    // list falls from 2 entries to 0, and PsM_2SPKJn3 returns from 2500.5 to its default of 1000.
    res.LoadFile(file);
    EXPECT_EQ(res.JpnYearList().Count(), 0); // the embedded document does not parse
    EXPECT_EQ(res.PsM_2SPKin1, (TPsMarume{3, -904}));
    EXPECT_EQ(res.PsM_2SPKJn3, 1000.0L);
    EXPECT_FALSE(res.PsM_2SPChk3);
    EXPECT_EQ(res.PsM_Lvl4Kin, (TPsMarume{2, 0}));
}

// The candidates are written from the weakest to the strongest and left in place, so each load
// shows that the newest one wins over those before it. Two of the names differ in case alone, so
// the test needs a file system that tells them apart.
TEST(ZQResource, FindsTheFileBesideTheProgram)
{
    IdentityGuard guard;
    QTemporaryDir dir;
    SetProgramFilePath(dir.filePath(U("zqtool_ZQD")));
    SetSystemName(U("製品名"));
    QDir().mkpath(dir.filePath(U("HELP")));
    WriteResource(
        dir.filePath(U("HELP/PDFMANUAL.IDX")),
        U("<pdf id=\"ZQMANUAL\"><filename>manual.pdf</filename><pageno>3</pageno></pdf>"));
    // The document states its own file name, which is the condition for its key and system name to
    // be used. The default system name is two blanks, which counts as no name.
    auto resource = [&](const char *name, const char *key, const char *systemName = "  ") {
        WriteResource(dir.filePath(U(name)), U("<Resource><FileName>") + U(name) +
                                                 U("</FileName></Resource>"
                                                   "<ParamInfo><SystemRKey>") +
                                                 U(key) + U("</SystemRKey><SystemName>") +
                                                 U(systemName) + U("</SystemName></ParamInfo>"));
    };
    // No resource file exists yet, so the load reports false, but it still sets up the shared
    // objects.
    EXPECT_FALSE(LoadResourceFile());
    ASSERT_NE(PDFManual(), nullptr); // created on demand, the manual index is still read
    ASSERT_NE(PDFManual()->Find(U("ZQMANUAL")), nullptr);
    EXPECT_EQ(PDFManual()->Find(U("ZQMANUAL"))->PageNo, 3);

    resource("ZQTOOL_ZQD.res", "LAST");
    EXPECT_TRUE(LoadResourceFile());
    EXPECT_EQ(GetRegistryKey(), U("Software\\VorelSystem\\LAST"));
    resource("zqtool.res", "SHARED", "共有名");
    EXPECT_TRUE(LoadResourceFile());
    EXPECT_EQ(GetRegistryKey(), U("Software\\VorelSystem\\SHARED"));
    EXPECT_EQ(SystemName(), U("共有名"));
    resource("zqtool_ZQD.res", "OWN");
    EXPECT_TRUE(LoadResourceFile());
    EXPECT_EQ(GetRegistryKey(), U("Software\\VorelSystem\\OWN"));
    EXPECT_EQ(SystemName(), U("共有名")); // a blank name keeps the one before
    EXPECT_EQ(ZQResource()->GetFileName(), dir.filePath(U("zqtool_ZQD.res")));

    // A given file wins; one that does not name itself loads without its identity values.
    WriteResource(dir.filePath(U("other.res")),
                  U("<Resource><FileName>ZQMAIN.res</FileName></Resource>"
                    "<ParamInfo><SystemRKey>FOREIGN</SystemRKey>"
                    "<SystemName>他製品</SystemName></ParamInfo>"));
    EXPECT_TRUE(LoadResourceFile(dir.filePath(U("other.res"))));
    // The document calls itself ZQMAIN.res but lies in other.res, so FOREIGN is not taken. The key
    // falls back to the base name of the program in capitals.
    EXPECT_EQ(GetRegistryKey(), U("Software\\VorelSystem\\ZQTOOL_ZQD"));
    EXPECT_EQ(SystemName(), U("共有名"));

    // A read-only installation is fine; a candidate that cannot be read as a file is not.
    QFile::setPermissions(dir.filePath(U("zqtool_ZQD.res")), QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_TRUE(LoadResourceFile());
    // The file has to go first, since a folder cannot be made under a name already in use. The
    // folder then stands where the strongest candidate is expected, and the load fails although
    // zqtool.res is still there.
    QFile::remove(dir.filePath(U("zqtool_ZQD.res")));
    QDir().mkpath(dir.filePath(U("zqtool_ZQD.res")));
    EXPECT_FALSE(LoadResourceFile());
}

TEST(ZQResource, RegionsOfTheInstallation)
{
    IdentityGuard guard;
    QTemporaryDir dir;
    const QString file = dir.filePath(U("r.res"));
    // K02 and K03 are both enabled, so the file also settles which one counts: the first in file
    // order.
    WriteResource(file, U("<ChikuInfo>"
                          "<K01><Enabled>0</Enabled><RegEx>^K01$</RegEx><Name>関東</Name></K01>"
                          "<K02><Enabled>1</Enabled><RegEx>^K0[23]$</RegEx><Name>近畿</Name>"
                          "<Base>　近畿版 </Base></K02>"
                          "<K03><Enabled>1</Enabled><Name>後</Name></K03>"
                          "</ChikuInfo>"));
    CreateSharedObjects(false);
    ZQResource()->LoadFile(file);
    EXPECT_EQ(GetChikuName(), U("K02"));
    // The blanks around the text, a full-width one among them, are stripped.
    EXPECT_EQ(GetChikuBase(), U("近畿版"));
    // An empty code passes without a match. k03 passes because the pattern of K02 covers both
    // numbers and is compared without regard to case.
    for (const char *ok : {"", "K02", "k03"})
        EXPECT_TRUE(CheckDataRegion(U(ok))) << ok;
    struct Case
    {
        const char *code;
        const char *message;
    };
    // K01 matches the pattern of a disabled region, so the message can name it. X9 matches no
    // pattern and gets the fixed text for an unknown format.
    for (const Case c :
         {Case{"K01", "\"関東\"は対象外のデータです。\r\n作成元のプログラムを確認してください。"},
          {"X9", "\"(設計書データ形式不明)"
                 "\"は対象外のデータです。\r\n作成元のプログラムを確認してください。"}}) {
        try {
            CheckDataRegion(U(c.code));
            // Reached when the check returns instead of throwing; without this line such a case
            // would pass unnoticed.
            ADD_FAILURE() << c.code;
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), U(c.message));
        }
    }
    // Without an enabled region (and without ChikuInfo) every design is accepted.
    WriteResource(file, U("<Resource/>"));
    ZQResource()->LoadFile(file);
    EXPECT_EQ(FindEnabledRegion(), nullptr);
    EXPECT_EQ(GetChikuName(), U(""));
    // The code refused above is accepted now, as no region is enabled to compare it with.
    EXPECT_TRUE(CheckDataRegion(U("K01")));
    // GetNode gives a node for ChikuInfo although the file just loaded has none.
    EXPECT_NE(ZQResource()->GetNode(ZQResource()->FindRoot(), {U("ChikuInfo")}), nullptr);
}

TEST(ZQResource, PicturesAndTheNewsPassword)
{
    IdentityGuard guard;
    QTemporaryDir dir;
    SetProgramFilePath(dir.filePath(U("zqpw")));
    // 6 by 4 differs from the 2 by 2 image passed in later, so the size alone proves that the
    // picture was replaced.
    QImage logo(6, 4, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "BMP");
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    doc.WriteString(doc.ForceNode(root, {U("Resource")}), U("zqpw.res"), U("FileName"));
    doc.WriteStream(doc.ForceNode(root, {U("ParamImage")}), bmp, U("VersionLogo"));
    doc.WriteString(doc.ForceNode(root, {U("ParamServer"), U("Notification")}),
                    ScrambleText(U("旧い合言葉")), U("Password"));
    doc.SaveToFile(dir.filePath(U("zqpw.res")));
    ASSERT_TRUE(LoadResourceFile());
    TXMLNode *images = ZQResource()->GetNode(ZQResource()->FindRoot(), {U("ParamImage")});
    QImage image(2, 2, QImage::Format_RGB32);
    EXPECT_TRUE(ZQResource()->LoadPicture(image, images, U("VersionLogo")));
    EXPECT_EQ(image.size(), QSize(6, 4));
    // A picture that is not in the file empties the image instead of leaving the previous one in
    // it.
    EXPECT_FALSE(ZQResource()->LoadPicture(image, images, U("LoginDialog")));
    EXPECT_TRUE(image.isNull());

    // The text is stored scrambled and returned plain. As long as the registry has no value, the
    // one in the resource file counts.
    EXPECT_EQ(GetNotificationPassword(), U("旧い合言葉"));
    TRegistryEx reg;
    ASSERT_TRUE(reg.OpenKey(GetRegistryKey() + U("\\Notification"), true));
    reg.WriteString(U("Password"), ScrambleText(U("新しい合言葉")));
    reg.CloseKey();
    // The registry value now takes precedence over the one in the file.
    EXPECT_EQ(GetNotificationPassword(), U("新しい合言葉"));
}

TEST(ZQResource, ManualIndex)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("PDFMANUAL.IDX"));
    TXMLTag idx;
    TXMLNode *root = idx.ForceRoot();
    // An empty page writes no pageno element at all, which is how entry a gets to test the default
    // page.
    auto add = [&](const char *id, const char *fileName, const char *page) {
        TXMLNode *n = idx.AddNode(root, {U("pdf")});
        idx.WriteAttrString(n, U(id), U("id"));
        idx.WriteString(n, U(fileName), U("filename"));
        if (*page)
            idx.WriteString(n, U(page), U("pageno"));
    };
    add("b", "b.pdf", "7");
    add("a", "a.pdf", "");
    add("c", " ", "2");
    add("", "x.pdf", "2");
    idx.SaveToFile(file); // the compressed container
    TPDFManual manual;
    manual.Load(file);
    EXPECT_EQ(manual.Count(), 4);
    // Load keeps the four entries as read. Prepare drops the one with a blank file name and the
    // one without an id, and sorts the other two, so a comes before b.
    manual.Prepare();
    ASSERT_EQ(manual.Count(), 2);
    EXPECT_EQ(manual.GetItem(0).Id, U("a"));
    EXPECT_EQ(manual.Find(U("a"))->PageNo, 1);
    EXPECT_EQ(manual.Find(U("b"))->FileName, U("b.pdf"));
    EXPECT_EQ(manual.Find(U("c")), nullptr);
    // Ids are compared with regard to case.
    EXPECT_EQ(manual.Find(U("B")), nullptr);
    EXPECT_EQ(manual.Folder(), dir.path() + U("/"));
    manual.Load(dir.filePath(U("missing.IDX")));
    // Loading a file that does not exist clears the entries of the earlier load.
    EXPECT_EQ(manual.Count(), 0);
}

TEST(ZQResource, SharedObjectsOfARun)
{
    IdentityGuard guard;
    CreateSharedObjects(false);
    ASSERT_NE(ZQResource(), nullptr);
    ASSERT_NE(PDFManual(), nullptr);
    ASSERT_NE(SpareXML(), nullptr);
    EXPECT_EQ(GlobalSettings.SpareXML, SpareXML());
    // Kept as a string, because the folder is checked again after the shared objects are gone.
    const QString work = GetWorkFolder();
    const QStringList forms = QDir(PrintFormFolder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(forms, (QStringList{U("A3L.CRF"), U("A3P.CRF"), U("A4L.CRF"), U("A4P.CRF")}));
    for (const QString &f : forms) {
        QFile shipped(QStringLiteral(ZQ_SOURCE_DIR "/data/forms/") + f);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QFile written(PrintFormFolder() + f);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), shipped.readAll()) << f.toStdString();
    }
    // Settings changed: the folders are renewed, the objects stay.
    TZQResource *resource = ZQResource();
    // One file too many and one too few: renewing the folders has to remove the first and write
    // the second again.
    SaveTextFile(work + U("left-over.txt"), U("x"));
    QFile::remove(PrintFormFolder() + U("A4P.CRF"));
    CreateSharedObjects(true);
    // The same pointer as before, so pointers held elsewhere in the program stay valid across a
    // change of settings.
    EXPECT_EQ(ZQResource(), resource);
    EXPECT_FALSE(QFile::exists(work + U("left-over.txt")));
    EXPECT_TRUE(QFile::exists(PrintFormFolder() + U("A4P.CRF")));
    TCalendarCoEx schedule; // from the shared resource, here without a calendar
    EXPECT_FALSE(schedule.IsHoliday(QDate(2024, 1, 1)));
    FreeSharedObjects();
    // Checked before GetWorkFolder is called again, because that call brings the folder back.
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(ZQResource(), nullptr);
    EXPECT_EQ(PDFManual(), nullptr);
    EXPECT_EQ(SpareXML(), nullptr);
    EXPECT_EQ(GlobalSettings.SpareXML, nullptr);
    // What the run does next (another window, a design file written) has its folder again.
    EXPECT_EQ(GetWorkFolder(), work);
    EXPECT_TRUE(FolderExists(work));
}

TEST(ZQResource, ScheduleCalendarFromTheShippedFile)
{
    IdentityGuard guard;
    CreateSharedObjects(false);
    ASSERT_TRUE(LoadResourceFile(ShippedResource()));
    EXPECT_EQ(GetRegistryKey(), U("Software\\VorelSystem\\ZQMAIN"));
    EXPECT_EQ(SystemName(), U("土木数量計算システム"));
    EXPECT_EQ(GetChikuName(), U("ZQ00"));
    EXPECT_FALSE(GetSupportURL().isEmpty());
    TCalendarCoEx schedule;
    QString name;
    // April 30, 2019 lies between the holidays of April 29 and May 1, which makes it a holiday
    // too.
    EXPECT_TRUE(schedule.GetHolidayName(QDate(2019, 4, 30), name));
    EXPECT_EQ(name, U("国民の休日"));
    // In 2021 the sports holiday moved to July 23, so the second Monday of October, the 11th, is
    // an ordinary day.
    EXPECT_TRUE(schedule.IsHoliday(QDate(2021, 7, 23)));
    EXPECT_FALSE(schedule.IsHoliday(QDate(2021, 10, 11)));
    EXPECT_EQ(ZQResource()->GetSalesTaxRate(U("20191001")), U("10"));
}
