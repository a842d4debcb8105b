// The quantity-class masters on both back ends: the entries of an item with the "J00090"
// fallback, what the selection grid lists (validity, headings, repeated texts blanked), taking
// the version that was listed, and the units of the master.
#include "../database/ControllerFixture.h"

#include "database/DbTblTool.h"
#include "summaries/quantityclasses/SkMaster.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Holds the columns that vary between test records, initialised by position. Add fills in the
// rest: the fixed K01 and L01, the item code, and an empty column between quit and unit.
struct Row
{
    const char *koji, *order;
    qint32 branch;
    const char *start, *quit, *unit;
    int pattern;
    const char *c1, *c2, *c3, *biko, *warn;
};

class SkMasterTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        // Stops SetUp when Start fails fatally, because the lines below already use the started
        // work's id and tables.
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        AddAttributeRow(db.WorkId(), QStringLiteral("T"));
        // Dates the work on the attribute row just added, so that row must exist first. Date()
        // then gives 20240401, the day on which the tests judge validity.
        auto at = WorkTable<TTblATW>(db);
        at->First();
        at->ReadRecord();
        at->Edit();
        at->SetString(at->IndexOfField(QStringLiteral("KOJIBUGAKYMD")), QStringLiteral("20240401"));
        at->Post();
        // The masters are created in Db(), not in the work database db, and Add opens the same
        // table there later.
        TTblSKM(&Db()).CreateTable();
        TTblUKM(&Db()).CreateTable();
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(db.WorkId());
    }
    void Add(std::initializer_list<Row> rows, const char *code = "0000100")
    {
        TTblSKM t(&Db());
        t.Open();
        for (const Row &r : rows) {
            t.Append();
            // The values must stand in the table's column order, since the loop passes the list
            // index as the column number: 0 to 5 run from koji to branch, 6 and 7 are the dates, 9
            // is the unit, 10 the pattern, 11 to 15 the texts.
            const QVariantList v{U(r.koji),  U("K01"),  U("L01"),  U(code),   U(r.order), r.branch,
                                 U(r.start), U(r.quit), QString(), U(r.unit), r.pattern,  U(r.c1),
                                 U(r.c2),    U(r.c3),   U(r.biko), U(r.warn)};
            for (int i = 0; i < v.size(); ++i)
                t.SetVariant(i, v[i]);
            t.Post();
        }
    }
    // Builds a new master for the item on every call. The defaults name the item that Add fills
    // when its rows carry J00010.
    std::vector<TClassEntry> Entries(const char *koji = "J00010", const char *code = "0000100")
    {
        return TSummaryClassMaster(*tool, {U(koji), U("K01"), U("L01"), U(code)}).Entries();
    }
    QString Date() { return DesignMasterDate(*tool); }
    TDbZQ db;
    // Keeps the address of db, so it is declared after it and is destroyed before it.
    std::unique_ptr<TDbTblTool> tool;
};

TEST_P(SkMasterTest, ListsEntriesInForceWithHeadingsAndRepeatsBlanked)
{
    // Ten records give five rows. The two headers (orders ending in 000000), the all-blank entry,
    // the one with an empty end date and the expired version of 000002000030 drop out.
    Add({
        {"J00010", "000001000000", 0, "20200101", "20991231", "", 1, "見出しA", "", "", "", ""},
        {"J00010", "000001000010", 0, "20200101", "20991231", "m2", 1, "舗装", "車道", "t=5", "備",
         "注"},
        {"J00010", "000001000020", 0, "20200101", "20991231", "m2", 1, "舗装", "車道", "t=10", "備",
         "注2"},
        {"J00010", "000001000030", 0, "20200101", "20991231", "m2", 1, "舗装", "歩道", "t=3", "備",
         ""},
        {"J00010", "000001000035", 0, "20200101", "20991231", "m2", 1, " ", "", "", "", ""},
        {"J00010", "000002000000", 0, "20200101", "20991231", "", 1, "見出しB", "", "", "", ""},
        {"J00010", "000002000010", 0, "20200101", "20991231", "m", 2, "縁石", "", "", "", ""},
        {"J00010", "000002000020", 0, "20200101", "", "m", 1, "空の終了日", "", "", "", ""},
        {"J00010", "000002000030", 0, "20100101", "20231231", "m", 1, "期限切れ", "", "", "", ""},
        {"J00010", "000002000030", 0, "20240101", "20991231", "m", 1, "現行", "", "", "", ""},
    });
    const QString date = Date();
    // A wrong date would change which of the two versions of 000002000030 is in force, so the test
    // stops here rather than fail in every row below.
    ASSERT_EQ(date, U("20240401"));
    const auto entries = Entries();
    // The key passed last marks the current row. It carries no start date, so both versions of
    // 000002000030 share it; the one in force is listed last, which makes CurrentRow 4.
    const TClassListing l = ListClassEntries(entries, date, true,
                                             U("J00010,K01,L01,0000100,"
                                               "000002000030,0"));
    ASSERT_EQ(l.Rows.size(), 5u);
    const auto shown = [&](size_t r) {
        // Joins the five cells with bars so that a blanked cell still shows as a gap: "||t=10||注2"
        // has cells 1, 2 and 4 blank.
        QStringList s;
        for (const QString &t : l.Rows[r].Shown)
            s << t;
        return s.join(u'|');
    };
    EXPECT_EQ(shown(0), U("舗装|車道|t=5|備|注"));
    EXPECT_EQ(shown(1), U("||t=10||注2"));
    // The blank shown in row 1 does not bring 舗装 back here. The remark 備 is blanked as a repeat
    // too, while the warning is empty in the record itself.
    EXPECT_EQ(shown(2), U("|歩道|t=3||")); // 区分１ blank, 区分２ new
    EXPECT_EQ(shown(3), U("縁石||||"));    // the all-blank entry was not the previous one
    EXPECT_EQ(shown(4), U("現行||||"));
    EXPECT_EQ(l.Rows[0].Heading, U("見出しA"));
    // Row 3 is the first one after the header 000002000000, so the heading changes from A to B
    // there.
    EXPECT_EQ(l.Rows[3].Heading, U("見出しB"));
    EXPECT_EQ(l.CurrentRow, 4);
    EXPECT_EQ(FirstClassPattern(entries, date), 1);
    // The result is not the m2 of the first listed row: the header 000001000000 precedes that row
    // and has no unit.
    EXPECT_EQ(FirstClassUnit(entries, date), U(""));
}

TEST_P(SkMasterTest, TakingAnEntryStoresTheVersionListedAndItsLines)
{
    // Two versions of one entry that differ in their dates, unit and texts. On 20240401 the second
    // is in force and the first has expired.
    Add({
        {"J00010", "000001000030", 0, "20100101", "20231231", "m", 1, "古い", "", "", "", ""},
        {"J00010", "000001000030", 0, "20240101", "20991231", "m3", 1, "新\r行\r\n次", "b",
         "掘削深さ^C5m以下", "備考", "注意"},
    });
    const QString date = Date();
    TSummaryClassMaster master(*tool, {U("J00010"), U("K01"), U("L01"), U("0000100")});
    const TClassListing l = ListClassEntries(master.Entries(), date, true, {});
    ASSERT_EQ(l.Rows.size(), 1u);
    EXPECT_EQ(l.Rows[0].Shown[2], U("掘削深さ\r\n5m以下")) << "the master's break mark is a break";
    const auto found = master.FindVersion(l.Rows[0].Entry);
    // Guards the dereference of found below.
    ASSERT_TRUE(found);
    TSkbObj k;
    // The record's own pattern is 1, so the 7 still present at the end shows that taking an entry
    // leaves the pattern alone.
    k.Pattern = 7;
    TakeClassEntry(k, *found, l.Rows[0].Heading);
    EXPECT_EQ(k.ClassKey, U("J00010,K01,L01,0000100,000001000030,0"));
    EXPECT_EQ(k.Unit, U("m3"));
    // A lone CR and a CR LF pair each end one line, so "新\r行\r\n次" gives three lines with no empty
    // one between.
    EXPECT_EQ(k.Text(1), (QStringList{U("新"), U("行"), U("次")}));
    EXPECT_EQ(k.Text(3), (QStringList{U("掘削深さ"), U("5m以下")}));
    EXPECT_EQ(k.Remark, U("備考"));
    EXPECT_EQ(k.Warning, U("注意"));
    EXPECT_EQ(k.Pattern, 7);
    // Gone from the master meanwhile: nothing is found, not another version.
    {
        TTblSKM t(&Db());
        t.Open();
        // The table key is the six parts of the class key plus the start date, which picks the
        // 2024 version for deletion.
        ASSERT_TRUE(t.FindKey(
            {U("J00010"), U("K01"), U("L01"), U("0000100"), U("000001000030"), 0, U("20240101")}));
        t.Delete();
    }
    // The 20100101 version still has the same six-part class key, so a search without the start
    // date would wrongly find it.
    EXPECT_FALSE(master.FindVersion(l.Rows[0].Entry));
}

TEST_P(SkMasterTest, AnItemWithoutEntriesFallsBackToTheCommonWork)
{
    Add({{"J00090", "000001000010", 0, "20200101", "20991231", "式", 3, "共通", "", "", "", ""}});
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    // The entry keeps J00090 in its key although J00010 was asked for, so a stored class key names
    // the record actually used.
    EXPECT_EQ(entries[0].Key(), U("J00090,K01,L01,0000100,000001000010,0"));
    EXPECT_EQ(FirstClassPattern(entries, Date()), 3);
    EXPECT_TRUE(Entries("J00010", "0009999").empty());
    // No entry in force: nothing listed, no pattern.
    EXPECT_TRUE(ListClassEntries(entries, U("20191231"), true, {}).Rows.empty());
    // 20191231 is the day before the entry's start date, so the result is empty instead of 3.
    EXPECT_FALSE(FirstClassPattern(entries, U("20191231")));
}

TEST_P(SkMasterTest, BreakdownMasterAndUnits)
{
    {
        TTblUKM t(&Db());
        t.Open();
        t.Append();
        // Again in column order, but the breakdown table starts with a single code where the other
        // has four key columns, so there are 13 values and the key is Z100, the order and branch
        // 2.
        const QVariantList v{U("Z100"),     U("000001000010"), 2,       U("20200101"),
                             U("20991231"), QString(),         U("kg"), 1,
                             U("鉄筋"),     U("D13"),          U(""),   U(""),
                             U("")};
        for (int i = 0; i < v.size(); ++i)
            t.SetVariant(i, v[i]);
        t.Post();
    }
    TBreakdownClassMaster master(*tool, U("Z100"));
    const auto entries = master.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Key(), U("Z100,000001000010,2"));
    const TClassListing l = ListClassEntries(entries, Date(), false, U("Z100,000001000010,2"));
    EXPECT_EQ(l.CurrentRow, 0);
    EXPECT_TRUE(master.FindVersion(entries[0]));
    EXPECT_TRUE(TBreakdownClassMaster(*tool, U("Z999")).Entries().empty());

    Add({{"J00010", "000001000010", 0, "20200101", "20991231", "m2", 1, "a", "", "", "", ""},
         {"J00010", "000001000020", 0, "20200101", "20991231", "m2", 1, "b", "", "", "", ""},
         {"J00010", "000001000030", 0, "20200101", "20991231", "本", 1, "c", "", "", "", ""}});
    // The m2 used by two entries is given once, and the kg of the breakdown record above does not
    // appear.
    EXPECT_EQ(ClassUnits(*tool), (QStringList{U("m2"), U("本")}));
}

// Tests written with TEST_P run only when their suite is instantiated with parameters, so a new
// suite needs its own line like this.
ZQ_DB_TEST_SUITE(SkMasterTest);

} // namespace
