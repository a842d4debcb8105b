// Unit prices from the masters, the sorted price lists and the registered prices of a work.
#include "ZqTest.h"

#include "DbTestFixture.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "database/SchemaTool.h"
#include "formula/rules/TankaList.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Literals here contain Japanese text, so they are decoded as UTF-8. Latin-1, which is enough for
// field names, would garble them.
QString L(const char *text)
{
    return QString::fromUtf8(text);
}

// Shows the list in its stored order, so one comparison checks content and sorting together. The
// size text and the unit belong to the key too but are left out.
QStringList Keys(const TFYTankaList &list)
{
    QStringList keys;
    for (const auto &item : list)
        keys << item->Code + QLatin1Char('/') + item->Ymd + QLatin1Char('/') + item->Name;
    return keys;
}

// Follows entries from adding to lookup. AddItem normalises the date and refuses some codes, while
// FindOrAdd and Find use the date exactly as given.
TEST(TankaList, EntriesArePricedMonthlyUniqueAndSorted)
{
    TFYTankaList list;
    struct Case
    {
        const char *code, *date, *name;
        bool added;
    };
    // Order matters, since a duplicate is judged against the rows before it. The day is dropped:
    // 2024/06/30 and 20240630 both become 20240601, which is why the fourth row repeats the third.
    // Codes XA123, ZS301 and K100 are refused, as are an empty date and one that cannot be read.
    const Case cases[] = {
        {"Z200", "20240615", "b", true},
        {"Z100", "2024/06/30", "b", true},
        {"Z100", "20240601", "a", true},
        {"Z100", "20240630", "a", false}, // same code, month and texts
        {"z100", "20240601", "a", true},  // case counts in the key
        {"XA123", "20240601", "a", false},
        {"ZS301", "20240601", "a", false},
        {"K100", "20240601", "a", false},
        {"Z300", "", "a", false},
        {"Z300", "abc", "a", false},
    };
    for (const Case &c : cases) {
        TFYTankaItem *item = list.AddItem(L(c.code), L(c.date), L(c.name), {}, L("m"), 100, 120);
        EXPECT_EQ(item != nullptr, c.added) << c.code << " " << c.date;
        if (item) {
            EXPECT_EQ(item->Ymd.right(2), QStringLiteral("01"));
        }
    }
    // Four of the ten rows remain, sorted by code, then month, then name. The comparison goes by
    // character code, so lower-case z100 comes after Z200.
    EXPECT_EQ(Keys(list), (QStringList{"Z100/20240601/a", "Z100/20240601/b", "Z200/20240601/b",
                                       "z100/20240601/a"}));
    // The unit is part of the key and its case counts: "m" is found at index 1, "M" is not found
    // at all.
    EXPECT_EQ(list.Find(L("Z100"), L("20240601"), L("b"), {}, L("m")), 1);
    EXPECT_EQ(list.Find(L("Z100"), L("20240601"), L("b"), {}, L("M")), -1);

    // FindOrAdd takes the month as it stands and finds what is there.
    TFYTankaItem *same = list.FindOrAdd(L("Z200"), L("20240601"), L("b"), {}, L("m"), 1, 2);
    // The prices 1 and 2 passed in are ignored for an existing entry, which keeps its master price
    // of 100.
    EXPECT_EQ(same->MstTanka, 100);
    // The six-digit month would not match a normalised one; it is stored unchanged and must be
    // searched for in the same form. A1 sorts before the Z codes and so lands at index 0.
    TFYTankaItem *added = list.FindOrAdd(L("A1"), L("202406"), L("x"), {}, {}, 1, 2);
    EXPECT_EQ(list.Find(L("A1"), L("202406"), L("x"), {}, {}), 0);
    EXPECT_EQ(added->InpTanka, 2);

    Extended price = 0;
    EXPECT_TRUE(SearchTankaList(list, L("Z100"), L("20240601"), L("a"), {}, L("m"), price));
    // The search returns the typed price, 120, and not the master price, 100.
    EXPECT_EQ(price, 120);
    EXPECT_FALSE(SearchTankaList(list, L("Z100"), L("20240701"), L("a"), {}, L("m"), price));
}

// AddItem reports whether a new entry was made, not whether the remark was kept. A false result
// can therefore still have added a remark to an existing entry.
TEST(TankaList, RemarksGatherPerKey)
{
    TFYTankaTekiyoList list;
    ASSERT_TRUE(list.AddItem(L("Z2"), L("20240610"), L("a"), {}, {}, L("雨天")));
    // June 20 falls in the same month as June 10, so no entry is added, but the new remark joins
    // the first one. The next call repeats a remark already there and changes nothing.
    EXPECT_FALSE(list.AddItem(L("Z2"), L("20240620"), L("a"), {}, {}, L("夜間")));
    EXPECT_FALSE(list.AddItem(L("Z2"), L("20240620"), L("a"), {}, {}, L("雨天")));
    // A full-width space and a normal one count as blank: the entry is made, yet its remark list
    // stays empty.
    ASSERT_TRUE(list.AddItem(L("Z1"), L("20240610"), L("a"), {}, {}, L("　 ")));
    EXPECT_FALSE(list.AddItem(L("X1"), L("20240610"), L("a"), {}, {}, L("r")));
    EXPECT_FALSE(list.AddItem(L("Z1"), L(""), L("a"), {}, {}, L("r")));
    ASSERT_EQ(list.Count(), 2);
    // Z1 was added after Z2 but stands first, as this list is kept sorted too.
    EXPECT_EQ(list[0]->Code, L("Z1"));
    EXPECT_EQ(list[0]->Remarks.Count(), 0);
    const int i = list.Find(L("Z2"), L("20240601"), L("a"), {}, {});
    ASSERT_EQ(i, 1);
    EXPECT_EQ(list[i]->Remarks.Count(), 2);
    EXPECT_EQ(list[i]->Remarks[1], L("夜間"));
}

// Creates the master and work tables without loading the sample masters, so the prices in play are
// those each test writes itself.
class TankaDbTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateMasterSchema(Db());
        CreateWorkSchema(Db(), QStringLiteral("0001"));
        m_tool = std::make_unique<TDbTblTool>(&Db());
        m_tool->SetWorkNo(QStringLiteral("0001"));
    }
    void TearDown() override
    {
        // The tool works on Db() and has to be released while the database still exists.
        m_tool.reset();
        DbTest::TearDown();
    }
    // Appends a row of texts and numbers by field name; other numbers are 0.
    static void Row(TMyTbl &t, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        // Lets the same helper serve a table object just declared and one from the pool that may
        // already be open.
        if (!t.Active())
            t.Open();
        t.Append();
        // Covers ftFloat fields alone. Integer fields that a test relies on have to be named in
        // values.
        for (int f = 0; f < t.FieldCount(); ++f)
            if (t.Fields()[size_t(f)].DataType == ftFloat)
                t.SetFloat(f, 0);
        for (const auto &[name, v] : values) {
            const int f = t.IndexOfField(QString::fromLatin1(name));
            // The column's type picks the setter, not the type held in the QVariant. An integer
            // literal such as 25900 is thus stored correctly in a float column.
            switch (t.Fields()[size_t(f)].DataType) {
            case ftFloat:
                t.SetFloat(f, v.toDouble());
                break;
            case ftSmallint:
                t.SetSmallint(f, qint16(v.toInt()));
                break;
            case ftInteger:
                t.SetInteger(f, v.toInt());
                break;
            default:
                t.SetString(f, v.toString());
            }
        }
        t.Post();
    }
    static QVariant S(const char *text) { return QVariant(QString::fromUtf8(text)); }
    // The size text is always empty and the unit always "m". A lookup has to pass the same two to
    // hit the row, and month must be the first of the month because it is stored as given.
    void Register(const char *code, const char *month, const char *name, double price)
    {
        TPooledTable<TTblYLW> t(*m_tool, std::nullopt, true);
        Row(*t, {{"YTNKCODE", S(code)},
                 {"KOJITANKAYMD", S(month)},
                 {"YTNKNAME", S(name)},
                 {"YTNKKIKA", S("")},
                 {"YTNKTANI", S("m")},
                 {"YTNKTANKA", price},
                 {"DATAHOZON", S("0")}});
    }
    // The registered rows as "code/month/name=price", in key order.
    QStringList Registered()
    {
        TPooledTable<TTblYLW> t(*m_tool, std::nullopt, true);
        // Lifts any range left on the table, so that the walk from First to Eof covers all rows.
        t->CancelRange();
        QStringList rows;
        for (t->First(); !t->Eof(); t->Next())
            rows << QStringLiteral("%1/%2/%3=%4")
                        .arg(t->GetString(t->IndexOfField(QStringLiteral("YTNKCODE"))),
                             t->GetString(t->IndexOfField(QStringLiteral("KOJITANKAYMD"))),
                             t->GetString(t->IndexOfField(QStringLiteral("YTNKNAME"))))
                        .arg(double(t->GetFloat(t->IndexOfField(QStringLiteral("YTNKTANKA")))));
        return rows;
    }
    std::unique_ptr<TDbTblTool> m_tool;
};

// One material, labour or machine code is priced from its own master. The rows are chosen so that
// a lookup which ignored the price kind, the place or the validity dates would return a different
// number.
TEST_P(TankaDbTest, MasterPricesByKindPlaceAndDate)
{
    {
        TTblMRT r(&Db());
        // In the end date 2025 331 the month is padded with a blank. Compared as text, 20250115
        // would sort after it, since a zero ranks above a blank. The date has to be brought into
        // the same form before January 2025 falls within this row and yields 25900.
        Row(r, {{"ROUMUCODE", S("R001")},
                {"TANKAKUBN", S("2")},
                {"CHIKUKENCODE", S("13")},
                {"STARTYMD", S("20240401")},
                {"QUITYMD", S("2025 331")},
                {"ROUMUTANKA", 25900}});
        Row(r, {{"ROUMUCODE", S("R001")},
                {"TANKAKUBN", S("2")},
                {"CHIKUKENCODE", S("13")},
                {"STARTYMD", S("20250401")},
                {"QUITYMD", S("99991231")},
                {"ROUMUTANKA", 27200}});
        // The area fits the lookup for 14 and the price is conspicuous, but the kind is 3. Labour
        // is priced from kind 2 rows, so the result there must be 0 and not 99999.
        Row(r, {{"ROUMUCODE", S("R001")},
                {"TANKAKUBN", S("3")},
                {"CHIKUKENCODE", S("14")},
                {"STARTYMD", S("20240401")},
                {"QUITYMD", S("99991231")},
                {"ROUMUTANKA", 99999}});
        TTblMZT z(&Db());
        // The start date is the same in all rows, which is why a lookup for 20240315 finds no
        // price.
        auto zrow = [&](TMyTbl &t, const char *code, const char *kubn, const char *chiku,
                        double price) {
            Row(t, {{"ZAIRYCODE", S(code)},
                    {"TANKAKUBN", S(kubn)},
                    {"CHIKUCODE", S(chiku)},
                    {"STARTYMD", S("20240401")},
                    {"QUITYMD", S("99991231")},
                    {"ZAIRYTANKA", price}});
        };
        // Kind 3 is the price of a district and kind 2 that of the whole area. The district is
        // tried first; with no row for it, as for 2399, or a price of 0, as for Z2001, the area
        // price is used.
        zrow(z, "Z1001", "3", "1301", 17800);
        zrow(z, "Z1001", "2", "13", 17000);
        zrow(z, "Z2001", "3", "1301", 0);
        zrow(z, "Z2001", "2", "13", 3000);
        // the numbered variant of districts beginning with 2
        TTblMZT z2(&Db());
        // The variant has to be declared first, as that decides which table CreateTable makes and
        // the following rows go to.
        DeclareMZT(z2, QStringLiteral("2"));
        z2.CreateTable();
        zrow(z2, "Z1001", "3", "2301", 21000);
        zrow(z2, "Z1001", "2", "23", 22000);
        // The three price columns hold different values to show which one is read: the lookup
        // returns 950, from S13UNTEN.
        TTblMKT m(&Db());
        Row(m, {{"KIKAICODE", S("M1001")},
                {"STARTYMD", S("20240401")},
                {"QUITYMD", S("99991231")},
                {"KIKAIKUBN1", S("1")},
                {"KIKAIKUBN2", S("C")},
                {"S01KISOKAKAKU", 0},
                {"S13UNTEN", 950},
                {"S15KYOUYOU", 5750}});
    }
    TXMLTag typed;
    // The typed price is free text. The comma and the yen character are skipped, giving 1200,
    // which takes precedence over the master's 17800.
    typed.WriteString(typed.ForceNode(typed.ForceRoot(), {QStringLiteral("%blst_data")}),
                      L("1,200円"), QStringLiteral("%st_inputtanka"));
    struct Case
    {
        const char *code;
        const TXMLTag *doc;
        const char *area, *district, *date;
        Extended price;
    };
    const Case cases[] = {
        {"XA123", &typed, "13", "1301", "20240615", 0}, // miscellaneous: never priced
        {"Z1001", &typed, "13", "1301", "20240615", 1200},
        {"R001", nullptr, "13", "1301", "20250115",
         25900}, // January is compared in master key form
        {"R001", nullptr, "13", "1301", "20250615", 27200},
        {"R001", nullptr, "14", "1401", "20240615", 0},
        {"Z1001", nullptr, "13", "1301", "20240615", 17800},
        {"Z1001", nullptr, "13", "13", "20240615", 17000},  // equal codes: the area price
        {"Z2001", nullptr, "13", "1301", "20240615", 3000}, // district price 0
        {"Z1001", nullptr, "23", "2301", "20240615", 21000},
        {"Z1001", nullptr, "23", "2399", "20240615", 22000},
        {"Z1001", nullptr, "13", "1301", "20240315", 0},
        {"M1001", nullptr, "13", "1301", "20240615", 950},
    };
    for (const Case &c : cases)
        EXPECT_EQ(double(GetTanka(*m_tool, L(c.code), L("m"), c.doc, L(c.area), L(c.district),
                                  L(c.date))),
                  double(c.price))
            << c.code << " " << c.district << " " << c.date;
    // The master alone, without the typed price.
    EXPECT_EQ(double(GetTankaWithTool(L("Z1001"), L("m"), &typed, L("13"), L("1301"), L("20240615"),
                                      *m_tool)),
              17800.0);
}

// The three sources hold different prices for the same key, 450, 500 and 10, so the result tells
// which one was used. Machines reverse the order: their own value counts unless it is 0.
TEST_P(TankaDbTest, ResolveTakesListThenRegisteredThenValue)
{
    Register("Z1", "20240601", "a", 500);
    Register("Z1", "20240701", "b", 700);
    Register("M1", "20240601", "a", 800);
    TFYTankaList list;
    list.AddItem(L("Z1"), L("20240610"), L("a"), {}, L("m"), 100, 450);
    struct Case
    {
        const char *code, *date, *name;
        const TFYTankaList *list;
        Extended value;
        const char *second;
        Extended expected;
    };
    // The second date is tried when the first finds nothing. Name b is registered for July only,
    // so 20240715 leads to 700, while 20240625 is still June and falls back to the value 10. For
    // XA123 the result is the default -1, not the value.
    const Case cases[] = {
        {"XA123", "20240610", "a", &list, 10, nullptr, -1}, // default
        {"Z1", "20240610", "a", &list, 10, nullptr, 450},   // the list first
        {"Z1", "20240610", "a", nullptr, 10, nullptr, 500}, // then the registered price
        {"Z1", "20240610", "b", nullptr, 10, nullptr, 10},  // nothing: the value
        {"Z1", "20240610", "b", nullptr, 10, "20240715", 700},
        {"Z1", "20240610", "b", nullptr, 10, "20240625", 10},
        {"M1", "20240610", "a", nullptr, 30, nullptr, 30}, // a machine keeps its own price
        {"M1", "20240610", "a", nullptr, 0, nullptr, 800},
    };
    for (const Case &c : cases) {
        // Tells a missing second date apart from an empty one.
        const std::optional<QString> second =
            c.second ? std::optional<QString>(L(c.second)) : std::nullopt;
        EXPECT_EQ(double(ResolveTanka(*m_tool, L(c.code), L(c.date), L(c.name), {}, L("m"), c.list,
                                      c.value, -1, second)),
                  double(c.expected))
            << c.code << " " << c.name << " " << (c.second ? c.second : "");
    }
}

// The return value says whether any registered row changed: false for an empty list, true for the
// first save and false when the same list is saved again.
TEST_P(TankaDbTest, SavingAListKeepsRegisteredPricesInStep)
{
    Register("Z2", "20240601", "a", 300);
    Register("Z3", "20240601", "a", 400);
    Register("Z4", "20240601", "a", 500);
    TFYTankaList list;
    EXPECT_FALSE(list.SaveToRegistered(*m_tool));
    // No row exists for Z1 and the typed 150 differs from the master's 100, so one is added. The
    // dates in June match the rows registered under 20240601.
    list.AddItem(L("Z1"), L("20240610"), L("a"), {}, L("m"), 100, 150); // appended
    list.AddItem(L("Z2"), L("20240610"), L("a"), {}, L("m"), 100, 100); // typed = master: deleted
    list.AddItem(L("Z3"), L("20240610"), L("a"), {}, L("m"), 100, 400); // unchanged
    list.AddItem(L("Z4"), L("20240610"), L("a"), {}, L("m"), 100, 550); // updated
    list.AddItem(L("Z5"), L("20240610"), L("a"), {}, L("m"), 100, 100); // nothing to keep
    EXPECT_TRUE(list.SaveToRegistered(*m_tool));
    // Z2 has lost its row of 300, and Z5 never got one because its typed price equals the master
    // price.
    EXPECT_EQ(Registered(),
              (QStringList{"Z1/20240601/a=150", "Z3/20240601/a=400", "Z4/20240601/a=550"}));
    EXPECT_FALSE(list.SaveToRegistered(*m_tool));
}

// Each row but the first breaks one condition for being registered. Of all typed prices on sheet
// 5, one new row may result.
TEST_P(TankaDbTest, TypedPricesOfASheetAreRegisteredOnce)
{
    Register("Z6", "20240601", "f", 111);
    const QString cpd = SheetKindCode(0x4A1000), other = SheetKindCode(0x441000);
    qint32 no = 0;
    // Adds one detail row per call; the defaults describe a row that qualifies. A null typed
    // leaves out the price block altogether, which is different from a price of 0.
    auto add = [&](qint32 sheet, const QString &kind, const char *code, const char *name,
                   double master, const char *typed, qint32 del = 0, qint16 sign = 1,
                   bool root = false) {
        TXMLTag doc;
        TXMLNode *r = doc.ForceRoot();
        doc.WriteString(doc.ForceNode(r, {QStringLiteral("%blcalc")}), L("m"),
                        QStringLiteral("%unt"));
        if (typed)
            doc.WriteString(doc.ForceNode(r, {QStringLiteral("%blktankakeiyaku")}), L(typed),
                            QStringLiteral("%inptnk"));
        TPooledTable<TTblTLW> t(*m_tool, std::nullopt, true);
        ++no;
        Row(*t, {{"TANSLISTNO", no},
                 {"TANSLISTLEVEL", root ? 0 : 1},
                 {"PARENTNO", root ? 0 : 1},
                 {"TANSLISTORDER", root ? 0 : no},
                 {"SUMLISTNO", sheet},
                 {"RENKEICODE", 0},
                 {"DELCOUNT", del},
                 {"SENTAKUSIGN", sign},
                 {"TANSLISTKUBN", kind},
                 {"ZAIRCODE", S(code)},
                 {"TANSLISTNAME", S(name)},
                 {"TANSLISTKIKA", S("")},
                 {"TEKIYOUYMD", S("20240615")},
                 {"MSTTANKA", master},
                 {"TANSLISTSANSIKI", doc.GetTagText()}});
    };
    add(5, cpd, "Z1", "a", 100, "1,150"); // registered
    add(5, cpd, "Z2", "b", 100, "100");   // typed = master
    // The typed 130 differs from the master, but the same item is also on sheet 6 at 100, so it
    // must not be registered for the whole work.
    add(5, cpd, "Z3", "c", 100, "130");   // also on sheet 6
    add(6, cpd, "Z3", "c", 100, "100");
    add(5, cpd, "Z4", "d", 100, "140", 1);          // deleted
    add(5, cpd, "Z5", "e", 100, "150", 0, 0);       // not selected
    add(5, cpd, "Z6", "f", 100, "160");             // already registered: left as it is
    add(5, other, "Z7", "g", 100, "170");           // not a price sheet
    add(5, cpd, "Z8", "h", 100, "180", 0, 1, true); // the root row
    add(5, cpd, "Z9", "i", 100, nullptr);           // no price block
    add(5, cpd, "XA1", "j", 100, "190");            // miscellaneous
    RegisterInputTanka(*m_tool, 5);
    // The typed "1,150" is stored as the number 1150 and the date 20240615 as its month. Z6 keeps
    // 111 although 160 was typed.
    EXPECT_EQ(Registered(), (QStringList{"Z1/20240601/a=1150", "Z6/20240601/f=111"}));
}

ZQ_DB_TEST_SUITE(TankaDbTest);

} // namespace
