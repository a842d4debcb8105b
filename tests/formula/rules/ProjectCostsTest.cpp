// Project cost settings in the attribute row, its price dates and the standard lookups.
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

// Works on documents in memory, without a database. A block built by hand is read as kind 1,
// written as kind 2 and read again, so both directions must agree on element names and number
// text.
TEST(ProjectCosts, OverheadCorrectionsReadDefaultsAndRoundTrip)
{
    TXMLTag doc;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blzsyokeihihosei")});
    // The padding is deliberate: the value has to come back as "A1", without the outer spaces.
    doc.WriteString(block, QStringLiteral("  A1 "), QStringLiteral("%syukousyu"));
    doc.WriteString(block, QStringLiteral("1"), QStringLiteral("%gkkinkyu"));
    doc.WriteString(block, QStringLiteral("45"), QStringLiteral("%tktyusinissu"));
    doc.WriteString(block, QStringLiteral("2.5"), QStringLiteral("%gsiuninitkin"));

    TFSyokeihiHoseiItem item;
    ReadSyokeihiHosei(1, doc, item);
    EXPECT_EQ(item.Syukousyu, QStringLiteral("A1"));
    EXPECT_TRUE(item.GkKinkyu);
    EXPECT_EQ(item.TkTyusiNissu, 45);
    EXPECT_DOUBLE_EQ(double(item.GsNinit[1].Value), 2.5);
    EXPECT_EQ(item.SyouhizeiRitu, -1); // missing element keeps its default
    EXPECT_EQ(item.GsNinTeki[5], QStringLiteral("率=α%  対象額=β"));

    // The document holds a block for kind 1 alone, so these kinds find nothing to read. The item
    // is filled with "x" first to show that reading resets it to the defaults instead of leaving
    // old values behind.
    for (int kind : {0, 3, -1}) {
        TFSyokeihiHoseiItem other;
        other.Syukousyu = QStringLiteral("x");
        ReadSyokeihiHosei(kind, doc, other);
        EXPECT_TRUE(other.Syukousyu.isEmpty()) << kind;
        EXPECT_EQ(other.SyouhizeiRitu, -1) << kind;
        EXPECT_EQ(other.GsSyouhizeiTeki, QStringLiteral("消費税率=α%")) << kind;
    }

    // One element of Nin becomes two XML elements: the flag is written as "1" to %krniniumu and
    // the number as "12.125" to %krniniritu. 12.125 is exact in binary, so the equality check
    // after the round trip is not upset by rounding.
    item.Nin[4] = {true, 12.125L};
    item.SyouhizeiRitu = 10;
    TXMLTag out;
    WriteSyokeihiHosei(2, out, item);
    // Kind 3 has no block of its own and must write nothing. The root therefore still has one
    // child, the one written for kind 2.
    WriteSyokeihiHosei(3, out, item);
    TXMLNode *written = out.FindNode(out.FindRoot(), {QStringLiteral("%bltsyokeihihosei")});
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(out.ReadString(written, QStringLiteral("%krniniumu")), QStringLiteral("1"));
    EXPECT_EQ(out.ReadString(written, QStringLiteral("%krniniritu")), QStringLiteral("12.125"));
    EXPECT_EQ(out.ReadString(written, QStringLiteral("%gkkinkyu")), QStringLiteral("1"));
    EXPECT_EQ(out.CountNodes(out.FindRoot()), 1);
    TFSyokeihiHoseiItem back;
    ReadSyokeihiHosei(2, out, back);
    EXPECT_EQ(back.Nin, item.Nin);
    // These values came from the first document, 2.5 at index 1 among them, so they have now
    // passed through read, write and read.
    EXPECT_EQ(back.GsNinit, item.GsNinit);
    EXPECT_EQ(back.SyouhizeiRitu, 10);
    EXPECT_EQ(back.GsNinTeki, item.GsNinTeki);

    TFTankaSearch search;
    search.Texts[1] = QStringLiteral("t");
    search.Selectors[3] = 4;
    TFTankaSearch copy;
    CopyTankaSearch(search, copy);
    EXPECT_EQ(copy.Texts[1], QStringLiteral("t"));
    EXPECT_EQ(copy.Selectors[3], 4);
    // Init has to overwrite the 4 just copied: all four selectors return to -1, not to 0.
    InitTankaSearch(copy);
    EXPECT_EQ(copy.Selectors, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    TFTankaSelect select;
    select.Selectors[0] = 3;
    InitTankaSelect(select);
    EXPECT_EQ(select.Selectors[0], -1);
}

namespace {

const QString kWork = QStringLiteral("W1");

// Gives each test a loaded set of sample masters, one attribute row for work W1 and an empty
// detail table. The row's place (0701, 0001) and date (20240601) are what the tests below compare
// against.
class ProjectCostsDb : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The master caches live outside the fixture, so they are emptied before loading and again
        // in TearDown. Otherwise answers from one test's database could be served in the next.
        ClearMasterCaches();
        ASSERT_GT(LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        tool = std::make_unique<TDbTblTool>(&Db());
        tool->SetWorkNo(kWork);
        atw = std::make_unique<TTblATW>(&Db());
        // The work must be declared before its table is created or opened. The table then stays
        // open on its single row, which the tests hand on as the current record.
        atw->DeclareWork(kWork);
        atw->CreateWork();
        atw->Open();
        atw->Append();
        Set("KOJICODE", QStringLiteral("K1"));
        Set("KOJIBUGAKYMD", QStringLiteral("20240601"));
        Set("KENCODE", QStringLiteral("07"));
        Set("CHIKUKENCODE", QStringLiteral("0701"));
        Set("CHIKUCODE", QStringLiteral("0001"));
        atw->Post();
        TTblTLW tlw(&Db());
        tlw.DeclareWork(kWork);
        tlw.CreateWork();
    }
    void TearDown() override
    {
        // Both objects were built on Db(), so they go before the base class tears the database
        // down.
        atw.reset();
        tool.reset();
        ClearMasterCaches();
        DbTest::TearDown();
    }
    // Needs the row to be in Append or Edit state, and the caller has to Post afterwards.
    void Set(const char *field, const QString &value)
    {
        atw->SetString(atw->IndexOfField(QString::fromLatin1(field)), value);
    }
    // Sets the two things the date rules look at: the revision count, which is a column, and the
    // contract's date list, which is comma-separated text inside the row's XML.
    void SetRevision(qint16 count, const QString &dates)
    {
        atw->Edit();
        atw->SetSmallint(atw->IndexOfField(QStringLiteral("KOJIUPCOUNT")), count);
        atw->Post();
        TXMLTag doc;
        // SetXML takes a whole document, so the stored one is copied first and a single value
        // changed in it. Starting from an empty document would lose the other blocks.
        if (const TXMLTag *stored = atw->GetXML(atwKojiSansiki))
            doc.CopyFrom(*stored);
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blktankakeiyaku")}), dates,
                        QStringLiteral("%atwmstymdlist"));
        atw->Edit();
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
    }
    // One detail row, reduced to the values that decide whether it is checked and whether it
    // matches. The district code is always written as 0001, the project's own.
    struct Row
    {
        int kind;
        const char *code;
        const char *ymd;
        const char *chikuKen;
        int sentaku;
        bool contractFlag;
    };
    // Can be called several times in one test. Rows are added to those already there, and the
    // numbering continues: after six rows the next call starts at 7.
    void AddRows(std::initializer_list<Row> rows)
    {
        TTblTLW tlw(&Db());
        tlw.DeclareWork(kWork);
        tlw.Open();
        for (const Row &r : rows) {
            tlw.Append();
            auto f = [&](const char *n) { return tlw.IndexOfField(QString::fromLatin1(n)); };
            tlw.SetInteger(f("TANSLISTNO"), ++no);
            tlw.SetSmallint(f("TANSLISTLEVEL"), 1);
            tlw.SetInteger(f("TANSLISTORDER"), no);
            for (const char *key : {"PARENTNO", "SUMLISTNO", "RENKEICODE", "DELCOUNT"})
                tlw.SetInteger(f(key), 0);
            tlw.SetString(f("TANSLISTKUBN"), SheetKindCode(r.kind));
            tlw.SetString(f("ZAIRCODE"), QString::fromLatin1(r.code));
            tlw.SetString(f("TEKIYOUYMD"), QString::fromLatin1(r.ymd));
            tlw.SetString(f("CHIKUKENCODE"), QString::fromLatin1(r.chikuKen));
            tlw.SetString(f("CHIKUCODE"), QStringLiteral("0001"));
            tlw.SetSmallint(f("SENTAKUSIGN"), qint16(r.sentaku));
            if (r.contractFlag)
                tlw.SetFlagCode1(1, TFlagCode1::Second);
            tlw.Post();
        }
    }
    std::unique_ptr<TDbTblTool> tool;
    std::unique_ptr<TTblATW> atw;
    // Last row number used. It is a member so that numbers stay unique across calls of AddRows.
    int no = 0;
};

} // namespace

TEST_P(ProjectCostsDb, PlaceAndRatesLiveInTheAttributeRow)
{
    TFSekoChikuItem place;
    GetSekoChiku(atw.get(), place);
    EXPECT_EQ(place.ChikuKenCode, QStringLiteral("0701"));
    EXPECT_TRUE(HasSekoChiku(atw.get()));
    EXPECT_TRUE(SekoChikuEquals(atw.get(), place));
    EXPECT_FALSE(SekoChikuEquals(nullptr, place));
    // place still holds the values read above, so the empty code shows that a null row clears the
    // item.
    GetSekoChiku(nullptr, place);
    EXPECT_TRUE(place.KenCode.isEmpty());
    // The third code is left empty. Two of three codes are not enough for HasSekoChiku, although
    // the place itself is stored and read back below.
    place = {QStringLiteral("27"), QStringLiteral("2701"), QString()};
    SetSekoChiku(atw.get(), place);
    EXPECT_FALSE(HasSekoChiku(atw.get()));

    EXPECT_FALSE(HasSyokeihiHosei(atw.get()));
    SetKeiyakuRates(*atw, {1.5L, 2.25L, 3});
    TFSyokeihiHoseiItem hosei;
    hosei.IkMaebarai = QStringLiteral("有");
    WriteSyokeihiHosei(0, *atw, hosei);

    // Read back through a fresh table object: the row holds what was written.
    TTblATW again(&Db());
    again.DeclareWork(kWork);
    again.Open();
    again.First();
    TFSekoChikuItem stored;
    GetSekoChiku(&again, stored);
    EXPECT_EQ(stored.KenCode, QStringLiteral("27"));
    TFKeiyakuRates rates;
    GetKeiyakuRates(&again, rates);
    EXPECT_DOUBLE_EQ(double(rates.GenbaKanriRitu), 2.25);
    EXPECT_DOUBLE_EQ(double(rates.IpanKanriRitu), 3.0);
    EXPECT_TRUE(HasSyokeihiHosei(&again));
    TFSyokeihiHoseiItem read;
    ReadSyokeihiHosei(0, &again, read);
    EXPECT_EQ(read.IkMaebarai, QStringLiteral("有"));
    // rates is still filled from the row here, so the zero proves a reset rather than an untouched
    // default.
    GetKeiyakuRates(nullptr, rates);
    EXPECT_EQ(rates.KyoutuKasetuRitu, 0);
}

TEST_P(ProjectCostsDb, PriceDatesComeFromTheContractOnlyWhenRevised)
{
    // The old entry must be gone after the call: the list is replaced, not extended.
    QStringList list{QStringLiteral("stale")};
    // With a revision count of 0 the contract's dates are ignored and the project's own date,
    // 20240601, is the whole result.
    SetRevision(0, QStringLiteral("20230401,20220401"));
    GetKeiyakuYmdList(*tool, atw.get(), list, true);
    EXPECT_EQ(list, QStringList{QStringLiteral("20240601")});
    // Four entries shrink to two: the empty one is dropped, the repeated 20220401 is kept once,
    // and the rest is sorted in ascending order.
    SetRevision(2, QStringLiteral("20240601,,20220401,20220401"));
    GetKeiyakuYmdList(*tool, atw.get(), list, true);
    EXPECT_EQ(list, QStringList({"20220401", "20240601"}));
    GetKeiyakuYmdList(*tool, atw.get(), list, false);
    EXPECT_EQ(list, QStringList({"20220401", "20240601"}));
    GetKeiyakuYmdList(*tool, nullptr, list, true);
    EXPECT_TRUE(list.isEmpty());
}

// The check passes or fails for the sheet as a whole, so rows are added step by step and the
// answer is asked for after each change.
TEST_P(ProjectCostsDb, UnitPriceRowsOutsideThePlaceOrDatesAreFound)
{
    // The first two rows match the project. The other four have both a wrong date and a wrong
    // area, and each is left out for a different reason, so a single lost exclusion would turn the
    // result to true.
    AddRows({{0x4A1000, "Z001", "20240601", "0701", 1, false},
             {0x4A1000, "C001", "20240601", "0701", 1, false},
             {0x4A1000, "#1", "20200101", "9999", 1, false},     // comment: not checked
             {0x4A1000, "OP1", "20200101", "9999", 1, false},    // special item
             {0x4A1000, "Z002", "20200101", "9999", 0, false},   // not selected
             {0x491000, "Z003", "20200101", "9999", 1, false}}); // other sheet kind
    EXPECT_FALSE(HasTankaChikuMismatch(*tool, *atw));
    // Same area, but a price date outside the list.
    AddRows({{0x4A1000, "R001", "20230401", "0701", 1, true}});
    // The revision count is still 0, so the allowed dates are just 20240601 and the row's 20230401
    // falls outside.
    EXPECT_TRUE(HasTankaChikuMismatch(*tool, *atw));
    // A revised project skips the rows taken over from the contract.
    SetRevision(1, QString());
    EXPECT_FALSE(HasTankaChikuMismatch(*tool, *atw));
    // The date fits and the area 0702 differs from 0701, so the area alone is enough. The row has
    // no contract flag, which shows that a revised project still checks its own rows.
    AddRows({{0x4A1000, "M001", "20240601", "0702", 1, false}});
    EXPECT_TRUE(HasTankaChikuMismatch(*tool, *atw));
}

TEST_P(ProjectCostsDb, StandardStartDatesAreCachedAndFormulaFlagsFound)
{
    struct C
    {
        const char *code;
        const char *ymd;
        const char *start;
    } cases[] = {{"BA0001", "20240601", "20240401"},
                 {"BA0002", "20240601", "20230401"},
                 {"BA0001", "20250601", ""},
                 {"NOSUCH", "20240601", ""}};
    for (const C &c : cases) {
        // Preset so that the last two cases prove a failed lookup empties the result instead of
        // leaving it alone.
        QString start = QStringLiteral("x");
        GetBugakStartYmd(*tool, 1, QStringLiteral("99999"), QString::fromLatin1(c.code),
                         QString::fromLatin1(c.ymd), start);
        EXPECT_EQ(start, QString::fromLatin1(c.start)) << c.code << " " << c.ymd;
    }
    // Taken after all four lookups. An equal count later means that the repeated question added no
    // entry.
    const int cached = MBAVersionCache().Count();
    // With the master emptied the same question is still answered from the cache.
    TMyQry wipe(&Db());
    // Deletes by plain SQL, behind the cache's back. From here on the start date 20240401 cannot
    // come from the table.
    wipe.GetSQL() = QStringList{QStringLiteral("DELETE FROM M_BUGAKANRI")};
    wipe.ExecSQL();
    QString start;
    GetBugakStartYmd(*tool, 1, QStringLiteral("99999"), QStringLiteral("BA0001"),
                     QStringLiteral("20240601"), start);
    EXPECT_EQ(start, QStringLiteral("20240401"));
    EXPECT_EQ(MBAVersionCache().Count(), cached);

    EXPECT_FALSE(HasSikiFlag8(*tool, 1, QStringLiteral("99999"), QStringLiteral("BA0001"),
                              QStringLiteral("20240401")));
    TTblMBT constants(&Db());
    // A start date of 20240401 is looked up in the table declared with 20240, so the row has to go
    // there to be found. Declaring comes before Open because it settles which table is opened.
    DeclareMBT(constants, QStringLiteral("20240"));
    constants.Open();
    constants.Append();
    auto f = [&](const char *n) { return constants.IndexOfField(QString::fromLatin1(n)); };
    constants.SetSmallint(f("SYSTEMKUBN"), 1);
    constants.SetString(f("JICHITAICODE"), QStringLiteral("99999"));
    constants.SetString(f("BUGAKARICODE"), QStringLiteral("BA0001"));
    constants.SetString(f("STARTYMD"), QStringLiteral("20240401"));
    constants.SetInteger(f("SEQUENCENO"), 2);
    constants.SetString(f("SIKIFLAG"), QStringLiteral("8"));
    constants.Post();
    EXPECT_TRUE(HasSikiFlag8(*tool, 1, QStringLiteral("99999"), QStringLiteral("BA0001"),
                             QStringLiteral("20240401")));
    // Same table and start date as the hit above, but another code: the flag belongs to the code,
    // not to the table.
    EXPECT_FALSE(HasSikiFlag8(*tool, 1, QStringLiteral("99999"), QStringLiteral("BA0002"),
                              QStringLiteral("20240401")));
    // Fiscal 2023 has no numbered table: the bare one answers.
    EXPECT_FALSE(HasSikiFlag8(*tool, 1, QStringLiteral("99999"), QStringLiteral("BA0002"),
                              QStringLiteral("20230401")));
}

ZQ_DB_TEST_SUITE(ProjectCostsDb);
