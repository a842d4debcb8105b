// Machine costs: rates and corrected costs worked by hand, and the look-ups on the machine master.
#include "ZqTest.h"

#include "DbTestFixture.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "formula/rules/KikaiSonryo.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Base price 10 000 000 yen, 10 years, 7 % management, 50 % maintenance, 10 % residual,
// 200 days in service; D = 0.9, M = 0.5, K = 0.07.
TKikaiKSonryo Machine(const char *cls, Extended hours, Extended days, Extended nensu = 10)
{
    TKikaiKSonryo k;
    // The base price is passed in thousands of yen, so 10000 stands for the 10 000 000 above. The
    // percentages give D = 1 - 10 / 100 = 0.9, M = 50 / 100 and K = 7 / 100.
    k.SetMasterValues(QString::fromLatin1(cls), 10000, nensu, hours, days, 200, 50, 7, 10);
    return k;
}

TEST(KikaiKSonryo, RatesByClassAndOperatingBasis)
{
    struct Case
    {
        const char *cls;
        Extended hours, days, nensu;
        // Number of decimals the rates are scaled by: with 6 digits a rate of 95 means 0.000095,
        // which on the base price of 10 000 000 yen is 950 yen.
        int digits;
        Extended unten, kyoyo, kansan, kyoyoKansan;
    };
    const Case cases[] = {
        // other: (0.45 + 0.5) / 10 / 1000, (0.045 + 0.07) / 200, (0.14 + 0.07) / 1000, 0.21 / 200
        {"1000", 1000, 150, 10, 6, 95, 575, 210, 1050},
        // operating days stand in for hours
        {"1000", 0, 150, 10, 6, 633, 575, 1400, 1050},
        // no operating basis: the in-service rate carries the whole share
        {"1000", 0, 0, 10, 6, 0, 1050, 0, 1050},
        // class 3000: 0.7 / 10 / 1000 and (0.07 + 0.07) / 200
        {"3FFE", 1000, 150, 10, 7, 700, 7000, 2100, 10500},
        {"3000", 1000, 150, 10, 7, 700, 7000, 2100, 10500},
        {"3FFF", 1000, 150, 10, 6, 95, 575, 210, 1050},
        // class 4000: 0.95 / 1000, (0.45 + 0.7) / 200, 2.1 / 1000, 2.1 / 200
        {"4000", 1000, 150, 10, 7, 9500, 57500, 21000, 105000},
        {"4000", 0, 0, 10, 7, 0, 105000, 0, 105000},
        {"4FFF", 1000, 150, 10, 6, 95, 575, 210, 1050},
        // zero years: every rate that divides by them is 0
        {"1000", 1000, 150, 0, 6, 0, 0, 0, 0},
    };
    // Days take the place of hours as the divisor when hours are 0: 0.95 / 10 / 150 gives 633. The
    // class ranges end just before FFF, so 3FFE follows the rule of class 3000 while 3FFF and 4FFF
    // fall back to the general one.
    for (const Case &c : cases) {
        TKikaiKSonryo k = Machine(c.cls, c.hours, c.days, c.nensu);
        SCOPED_TRACE(std::string(c.cls) + " H=" + std::to_string(double(c.hours)) +
                     " N=" + std::to_string(double(c.nensu)));
        // Checked along with the rates because the same number means a tenth as much with 7 digits
        // as with 6.
        EXPECT_EQ(k.RateDigits(), c.digits);
        // The rates are whole numbers after scaling and rounding, so an exact comparison is
        // enough.
        EXPECT_EQ(double(k.UntenRitu()), double(c.unten));
        EXPECT_EQ(double(k.KyoyoRitu()), double(c.kyoyo));
        EXPECT_EQ(double(k.KansanRitu()), double(c.kansan));
        EXPECT_EQ(double(k.KyoyoKansanRitu()), double(c.kyoyoKansan));
    }
    TKikaiKSonryo noDays;
    // Zero days in service: the rates that divide by them have to come out as 0, and so does the
    // cost built on them.
    noDays.SetMasterValues(QStringLiteral("1000"), 10000, 10, 1000, 150, 0, 50, 7, 10);
    EXPECT_EQ(double(noDays.KyoyoRitu()), 0.0);
    EXPECT_EQ(double(noDays.KyoyoKansanSonryo()), 0.0);
}

TEST(KikaiKSonryo, CorrectedCosts)
{
    struct Case
    {
        Extended hours, days;
        qint32 type;
        // a is the hours per day set by hand, with 0 for none; x is a surcharge in percent on the
        // operating part.
        Extended a, x;
        Extended kansan, kyoyoKansan;
    };
    // Unten 950 and Kyoyo 5750 yen with hours; with days only Unten 6330.
    const Case cases[] = {
        {1000, 150, 0, 0, 0, 2100, 10500},
        // h' = 1000/200 = 5: 1.1 * 950 + 5750 / 5 = 2195; 1.1 * 950 * 5 + 5750 = 10975
        {1000, 150, 0, 0, 10, 2200, 11000},
        // type 3 with hours changes the per-day cost only: 1.5 * 950 * 5 + 5750 = 12875
        {1000, 150, 3, 0, 0, 2100, 12900},
        // A = 7.5 is outside 0.8-1.2 of 5: 950 + 5750 / 7.5 = 1716.7; 950 * 7.5 + 5750 = 12875
        {1000, 150, 0, 7.5, 0, 1720, 12900},
        // A = 5.5 stays with 5: 950 + 1150 = 2100; 950 * 5 + 5750 = 10500
        {1000, 150, 0, 5.5, 0, 2100, 10500},
        // days only, type 3 adds 100 %: h' = 0.75; 2 * 6330 + 5750 / 0.75 = 20326.7; 2 * 6330 *
        // 0.75 + 5750 = 15245
        {0, 150, 3, 0, 0, 20300, 15200},
        // days only, type 2 (50 %) and X = 25: 1.75 * 6330 + 7666.7 = 18744.2; 1.75 * 6330 * 0.75 +
        // 5750 = 14058.1
        {0, 150, 2, 0, 25, 18700, 14100},
        // no operating basis: the in-service cost, 1050 / 10^6 of the base price
        {0, 0, 3, 0, 0, 10500, 10500},
    };
    // h' is operating time divided by the 200 service days. The hourly cost is operating cost plus
    // day cost / h', the daily cost operating cost * h' plus day cost; uncorrected, 950 + 5750 / 5
    // = 2100 and 950 * 5 + 5750 = 10500. Surcharges add up instead of multiplying: 50 % and 25 %
    // give 1.75.
    for (const Case &c : cases) {
        TKikaiKSonryo k = Machine("1000", c.hours, c.days);
        k.SetCorrections(c.type, c.a, c.x);
        SCOPED_TRACE("H=" + std::to_string(double(c.hours)) + " type=" + std::to_string(c.type) +
                     " A=" + std::to_string(double(c.a)) + " X=" + std::to_string(double(c.x)));
        // Costs are rounded to three significant digits at the end, so 2195 is expected as 2200
        // and 10975 as 11000.
        EXPECT_EQ(double(k.KansanSonryo()), double(c.kansan));
        EXPECT_EQ(double(k.KyoyoKansanSonryo()), double(c.kyoyoKansan));
    }
}

TEST(KikaiKSonryo, RoundingOfCostsAndHoursPerDay)
{
    const std::pair<Extended, Extended> rounded[] = {
        {1234.5L, 1230}, {56.5L, 57},  {5.555L, 5.56L}, {-3.333L, -3.33L},
        {100.5L, 101},   {99.5L, 100}, {0, 0}};
    for (const auto &[x, r] : rounded)
        EXPECT_EQ(double(RoundSonryo(x)), double(r)) << double(x);

    // Against a computed 6 hours the band is 0.8 * 6 = 4.8 to 1.2 * 6 = 7.2, both ends included. A
    // value inside it gives way to the computed 6, one outside it is used as it stands, and 0
    // means none was set.
    const std::pair<Extended, Extended> adjusted[] = {{7.0L, 6.0L}, {7.5L, 7.5L}, {4.5L, 4.5L},
                                                      {0, 6.0L},    {7.2L, 6.0L}, {4.8L, 6.0L},
                                                      {4.7L, 4.7L}};
    for (const auto &[a, h] : adjusted) {
        TKikaiKSonryo k;
        k.SetCorrections(0, a, 0);
        EXPECT_EQ(double(k.AdjustHoursPerDay(6.0L)), double(h)) << double(a);
    }
    TKikaiKSonryo k;
    k.SetCorrections(0, 3, 0);
    // With no computed hours there is no band to compare with, so the value set by hand is used.
    EXPECT_EQ(double(k.AdjustHoursPerDay(0)), 3.0);
}

TEST(KikaiKSonryo, SettingsBlockGivesBasisAndCorrections)
{
    struct Case
    {
        int s1, s2, s5;
        Extended s4;
        bool perDay;
        // The %kikaih2 code picks the surcharge: 1 gives 10 %, 1.1 * 950 + 1150 = 2195, rounded to
        // 2200. %kikaih4 is the hours per day: 950 + 5750 / 7.5 = 1716.7, rounded to 1720.
        Extended kansan; // with hours 1000 and days 150
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, 2100},  {20, 0, 0, 0, true, 2100},
        {19, 1, 0, 0, false, 2200}, {0, 2, 0, 0, false, 2340}, // X = 25: 1.25 * 950 + 1150 = 2337.5
        {0, 3, 1, 0, false, 2100},  {0, 0, 0, 7.5, false, 1720},
    };
    for (const Case &c : cases) {
        TXMLTag doc;
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
        doc.WriteInteger(block, c.s1, QStringLiteral("%kikaih1"));
        doc.WriteInteger(block, c.s2, QStringLiteral("%kikaih2"));
        doc.WriteFloat(block, c.s4, QStringLiteral("%kikaih4"));
        doc.WriteInteger(block, c.s5, QStringLiteral("%kikaih5"));
        TKikaiKSonryo k = Machine("1000", 1000, 150);
        k.ReadKikaiSettings(doc);
        // 20 in %kikaih1 switches to the cost per day in service, while 19 does not.
        EXPECT_EQ(k.PerKyoyoDay(), c.perDay) << c.s1;
        EXPECT_EQ(double(k.KansanSonryo()), double(c.kansan)) << c.s2 << " " << c.s5;
    }
    TXMLTag empty;
    empty.ForceRoot();
    TKikaiKSonryo k = Machine("1000", 1000, 150);
    // Corrections are set first so that reading a document without the block has to clear them. If
    // they stayed, the hourly cost would be 1.1 * 950 + 5750 / 7.5 = 1811.7, rounded to 1810,
    // instead of 2100.
    k.SetCorrections(3, 7.5, 10);
    k.ReadKikaiSettings(empty);
    EXPECT_FALSE(k.PerKyoyoDay());
    EXPECT_EQ(double(k.KansanSonryo()), 2100.0);
}

// A machine row of a sheet as the companion rule sees it.
struct Row
{
    QString Code, Unit, DaysKind, Name;
};
// MakeKyoyoRow accepts this test's own Row type and reaches its fields through this function and
// the two below. They are found through the argument type, so they have to stay in Row's namespace
// and keep their names and signatures.
QString KyoyoRowCode(const Row &r)
{
    return r.Code;
}
QString KyoyoRowUnit(const Row &r)
{
    return r.Unit;
}
// Unit and days kind change together, because the companion row needs both to count as a row per
// day in service.
void SetKyoyoRowUnit(Row &r, const QString &unit, const QString &daysKind)
{
    r.Unit = unit;
    r.DaysKind = daysKind;
}

// Gives each test a fresh machine master with a few hand-made rows and a table tool on the same
// database for the look-ups.
class KikaiMasterTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, since Db() is used right after it.
        DbTest::SetUp();
        CreateMasterSchema(Db());
        TTblMKT t(&Db());
        t.Open();
        struct R
        {
            const char *code, *start, *quit, *kubn1, *kubn2, *cls;
            Extended base, h, dop, s13, s15;
        };
        // M1001 has two adjoining periods, the later one without a base price, so the date decides
        // which row and which way of pricing applies. M4004 has equal hour and day costs, and
        // M5005 has a base price but no stored costs.
        const R rows[] = {
            {"M1001", "20240401", "20250331", "1", "A", "1000", 10000000, 1000, 150, 950, 5750},
            {"M1001", "20250401", "99991231", "1", "A", "1000", 0, 1000, 150, 990, 6000},
            {"M2002", "20240401", "99991231", "2", "C", "1000", 0, 0, 0, 0, 4000},
            {"M3003", "20240401", "99991231", "1", "B", "1000", 0, 0, 0, 1200, 8000},
            {"M4004", "20240401", "99991231", "1", "A", "1000", 0, 0, 0, 1200, 1200},
            {"M5005", "20240401", "99991231", "1", "A", "1000", 10000000, 0, 0, 0, 0},
        };
        for (const R &r : rows) {
            t.Append();
            // Both helpers write into the row opened by the Append just above, so they have to be
            // used before Post.
            auto s = [&](const char *f, const char *v) {
                t.SetString(t.IndexOfField(QString::fromLatin1(f)), QString::fromLatin1(v));
            };
            auto n = [&](const char *f, Extended v) {
                t.SetFloat(t.IndexOfField(QString::fromLatin1(f)), v);
            };
            s("KIKAICODE", r.code);
            s("STARTYMD", r.start);
            s("QUITYMD", r.quit);
            s("KIKAIKUBN1", r.kubn1);
            s("KIKAIKUBN2", r.kubn2);
            s("BUNCD1", r.cls);
            for (const char *f :
                 {"KIKAISITURYOU", "S09UNTEN", "S11KYOUYOU", "S17NENRYO1", "S17NENRYO2"})
                n(f, 0);
            n("S01KISOKAKAKU", r.base);
            n("S02NENSU", 10);
            n("S03UNTEN", r.h);
            n("S04UNTEN", r.dop);
            // These four values match those that Machine passes, so prices computed from a row
            // agree with the costs worked out by hand in the tests above.
            n("S05KYOUYOU", 200);
            n("S06IJIHI", 50);
            n("S07KANRIHI", 7);
            n("ZANZON", 10);
            n("S13UNTEN", r.s13);
            n("S15KYOUYOU", r.s15);
            t.Post();
        }
        m_tool = std::make_unique<TDbTblTool>(&Db());
    }
    void TearDown() override
    {
        // The tool holds a pointer to the database, so it is released before the base class tears
        // down.
        m_tool.reset();
        DbTest::TearDown();
    }
    // Builds the same settings block a sheet would carry: perDay goes to %kikaih1, where 20
    // selects the day cost, and surcharge to %kikaih2, where 1 means 10 %.
    static std::unique_ptr<TXMLTag> Settings(int perDay, int surcharge)
    {
        auto doc = std::make_unique<TXMLTag>();
        TXMLNode *block = doc->ForceNode(doc->ForceRoot(), {QStringLiteral("%blst_data")});
        doc->WriteInteger(block, perDay, QStringLiteral("%kikaih1"));
        doc->WriteInteger(block, surcharge, QStringLiteral("%kikaih2"));
        return doc;
    }
    std::unique_ptr<TDbTblTool> m_tool;
};

TEST_P(KikaiMasterTest, MachinePriceFromTheRowValidAtTheDate)
{
    // The cases keep raw pointers to these documents, so the owners have to stay alive until the
    // loop has finished.
    const auto perUnit = Settings(0, 0), perDay = Settings(20, 0), surcharged = Settings(0, 1);
    // A document with a root but no settings block. It still asks for a computed price, 2100,
    // whereas a null document takes the stored cost of 950.
    TXMLTag bare;
    bare.ForceRoot();
    struct Case
    {
        const char *code, *unit;
        const TXMLTag *doc;
        const char *date;
        Extended price;
    };
    const Case cases[] = {
        {"M1001", "時間", nullptr, "20240601", 950},        // stored operating cost
        {"M1001", "供用日", nullptr, "20240601", 5750},     // kind A per day in service
        {"M1001", "時間", perUnit.get(), "20240601", 2100}, // computed from the base data
        {"M1001", "時間", &bare, "20240601", 2100},
        {"M1001", "時間", perDay.get(), "20240601", 10500},
        {"M1001", "時間", surcharged.get(), "20240601", 2200},
        {"M1001", "時間", perUnit.get(), "20250601", 990}, // the later row has no base price
        {"M1001", "時間", nullptr, "20240401", 950},
        {"M1001", "時間", nullptr, "20240331", 0},
        {"M9999", "時間", nullptr, "20240601", 0},
        {"M2002", "時間", nullptr, "20240601", 4000}, // no operating cost: the day cost
        {"M3003", "供用日･固", nullptr, "20240601", 8000},
        {"M3003", "日", nullptr, "20240601", 1200},
        {"M5005", "時間", perUnit.get(), "20240601", 10500}, // no operating basis
    };
    // The validity period includes its start date: 20240401 finds the row and 20240331 gives 0, as
    // does an unknown code. Settings lead to a computed price if the row has a base price; the
    // later M1001 row has none and keeps its stored 990. For M5005 it is 0.21 / 200 * 10 000 000 =
    // 10500.
    for (const Case &c : cases)
        EXPECT_EQ(double(GetKikaiTanka(*m_tool, QString::fromLatin1(c.code), U(c.unit), c.doc,
                                       QString::fromLatin1(c.date))),
                  double(c.price))
            << c.code << " " << U(c.unit).toStdString() << " " << c.date;
}

TEST_P(KikaiMasterTest, CompanionRowsAndCategories)
{
    const QString date = QStringLiteral("20240601");
    // The source row is counted per day and M3003 is of kind B with a day cost of 8000 against
    // 1200, so a companion row is due: a copy with unit and days kind replaced and name and code
    // kept.
    auto row =
        MakeKyoyoRow(Row{QStringLiteral("M3003"), U("日"), QString(), QStringLiteral("bulldozer")},
                     date, *m_tool);
    // The result is empty when no companion is due, so this has to stop the test before the row is
    // dereferenced.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Unit, U("供用日"));
    EXPECT_EQ(row->DaysKind, QStringLiteral("20"));
    EXPECT_EQ(row->Name, QStringLiteral("bulldozer"));
    EXPECT_EQ(row->Code, QStringLiteral("M3003"));
    struct Case
    {
        const char *code, *unit, *date;
    };
    const Case none[] = {
        {"M3003", "供用日", "20240601"}, // already per day
        {"M2002", "日", "20240601"},     // kind C
        {"M4004", "日", "20240601"},     // the same two rates
        {"M5005", "日", "20240601"},     // no day rate
        {"M3003", "日", "20230601"},     // no row at the date
    };
    // Each row breaks one of the conditions and has to give no companion at all, rather than one
    // with a zero or repeated cost.
    for (const Case &c : none)
        EXPECT_FALSE(MakeKyoyoRow(Row{QString::fromLatin1(c.code), U(c.unit), {}, {}},
                                  QString::fromLatin1(c.date), *m_tool))
            << c.code;

    QString k1, k2;
    GetKikaiKubn(*m_tool, QStringLiteral("M2002"), date, k1, k2);
    EXPECT_EQ(k1, QStringLiteral("2"));
    EXPECT_EQ(k2, QStringLiteral("C"));
    // k1 and k2 still hold "2" and "C" here. A date without a valid row has to overwrite both with
    // "0", so a caller does not go on with the categories of an earlier look-up.
    GetKikaiKubn(*m_tool, QStringLiteral("M2002"), QStringLiteral("20230601"), k1, k2);
    EXPECT_EQ(k1 + k2, QStringLiteral("00"));
    EXPECT_EQ(GetKikaiKubn2(*m_tool, QStringLiteral("M3003"), date), QStringLiteral("B"));
    // An unknown machine gives "0" as well, the same answer as a date outside the valid period.
    EXPECT_EQ(GetKikaiKubn2(*m_tool, QStringLiteral("M0000"), date), QStringLiteral("0"));
}

ZQ_DB_TEST_SUITE(KikaiMasterTest);

} // namespace
