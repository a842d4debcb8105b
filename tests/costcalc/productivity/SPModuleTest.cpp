// The construction-package unit price over a small package master: the package and index
// tables, the block written from a package row, the lower rows named from the names master,
// the price of the parameter set "C0407050" with its rounding, the remainder, and the choice
// of the package by the productivity module. Prices below are worked out by hand from the set.
#include "costcalc/productivity/SPModule.h"
#include "PackageMasterFixture.h"
#include "calcsheets/SbtItem.h"
#include "costcalc/PackageBlock.h"
#include "costcalc/productivity/SPKonkyo.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using calcsheets::TSbtItem;

namespace {

// Item numbers count from 1. The labour codes 9 and 17 show a step of 8 columns for each labour
// item, the material codes 58 and 67 a step of 9, so one common step for all groups would fail
// here.
TEST(PackageTablesTest, TheItemFieldsFollowTheGroupsInTheirOrder)
{
    const TTableDef &d = TableDefMSP();
    // This has to be fatal: the checks below index Fields directly and would read past the end of
    // a shorter table.
    ASSERT_EQ(d.Fields.size(), size_t(mspFieldCount));
    struct Case
    {
        TPackageGroup group;
        int k, offset, field;
        const char *name;
    } cases[] = {
        {TPackageGroup::Roumu, 1, mspiCD, 9, "CROUMUCD1"},
        {TPackageGroup::Roumu, 2, mspiCD, 17, "CROUMUCD2"},
        {TPackageGroup::Roumu, 6, mspiKANRIHI, 56, "CROUMUKANRIHI6"},
        {TPackageGroup::Zairyo, 1, mspiCD, 58, "CZAIRYOCD1"},
        {TPackageGroup::Zairyo, 2, mspiCD, 67, "CZAIRYOCD2"},
        {TPackageGroup::Zairyo, 8, mspiSHIKYUHIN, 129, "CZAIRYOSHIKYUHIN8"},
        {TPackageGroup::Shijyo, 1, mspiCD, 131, "CSHIJYOCD1"},
        {TPackageGroup::Kikai, 1, mspiCD, 168, "CKIKAICD1"},
        {TPackageGroup::Kikai, 6, mspiKIKAIHOSEI, 221, "CKIKAIHOSEI6"},
    };
    for (const Case &c : cases) {
        // The number pins the computed position and the name pins the table definition. Either
        // could shift alone, so both are compared.
        EXPECT_EQ(MspItemField(c.group, c.k, c.offset), c.field) << c.name;
        EXPECT_STREQ(d.Fields[size_t(c.field)].Name, c.name);
    }
    EXPECT_STREQ(d.Fields[mspDZAIRYOKR].Name, "DZAIRYOKR");
    EXPECT_STREQ(d.Fields[mspDSHIJYOKR].Name, "DSHIJYOKR");
    EXPECT_STREQ(d.Fields[mspDKIKAIKR].Name, "DKIKAIKR");
    // This column lies behind the item columns checked above, so a column added or dropped
    // anywhere before it shows up here.
    EXPECT_STREQ(d.Fields[224].Name, "UPDATEYMD");
}

TEST(PackageBlockTest, TheBlockHoldsThePackageAndItsItemsWithCodesAndFactorsResolved)
{
    TFieldRecord p(TableDefMSP());
    SetField(p, "DMSTTANKA", 10000);
    SetField(p, "DROUMUKR", 50);
    SetField(p, "CROUMUCD1", QStringLiteral("R001"));
    SetField(p, "DROUMUKR1", 25);
    SetField(p, "CROUMUWARIMASHI1", QStringLiteral("T09"));
    // The blanks around the code belong to the case: the lookup must still find T05 in the list
    // and give R002.
    SetField(p, "CROUMUCD2", QStringLiteral(" T05 "));
    SetField(p, "CROUMUWARIMASHI2", QStringLiteral("1.25"));
    SetField(p, "CROUMUCD4", QStringLiteral("T06"));
    SetField(p, "CZAIRYOCD1", QStringLiteral("Z001"));
    SetField(p, "CZAIRYOSHIKYUHIN1", QStringLiteral("1"));
    TRPModule engine;
    TRPItems tokens;
    Extended result = 0;
    // Defines T09 in the engine before the block is written, so that the factor "T09" of item 1
    // can be resolved to 0.8.
    ASSERT_EQ(EvaluateModuleLines(engine, {QStringLiteral("!T09=0.8")}, tokens, result), 0);
    const TCodList codes{{QStringLiteral("T05"), QStringLiteral("R002")}};

    TXMLTag doc;
    WritePackageBlock(p, doc, engine, codes);
    // Writing a second time with another price shows that the block is replaced and not added to:
    // one block is left, it holds 12000, and the labour items are not doubled.
    SetField(p, "DMSTTANKA", 12000);
    WritePackageBlock(p, doc, engine, codes);
    TXMLNode *root = doc.FindRoot();
    ASSERT_EQ(doc.CountNodes(root, kPackageBlock), 1);
    TXMLNode *block = doc.FindNode(root, {kPackageBlock});
    EXPECT_EQ(Text(doc, block, "%sp_dmsttanka"), QStringLiteral("12000"));
    EXPECT_EQ(Text(doc, block, "%sp_droumukr"), QStringLiteral("50"));

    // Item 3 has no code: items 1, 2 and 4 keep the master's numbers.
    QStringList labour;
    // Each item is flattened to number, code and factor, so that one comparison covers the order,
    // the kept numbering and the resolved values.
    for (TXMLNode *n = doc.GetNode(block, {kPackageLabour}); n; n = doc.NextNode(n))
        labour << Text(doc, n, "%sp_no") + QLatin1Char(':') + Text(doc, n, "%sp_cd") +
                      QLatin1Char(':') + Text(doc, n, "%sp_cwarimashi");
    // T05 is known to the list, T06 is not; T09 is a variable, 1.25 none.
    EXPECT_EQ(labour, (QStringList{"1:R001:0.8", "2:R002:1.25", "4:T06:"}));
    TXMLNode *material = doc.FindNode(block, {kPackageMaterial});
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Text(doc, material, "%sp_cshikyuhin"), QStringLiteral("1"));
    // A group without an item code gets no item nodes at all, not empty ones.
    EXPECT_EQ(doc.FindNode(block, {kPackageMachine}), nullptr);
    EXPECT_EQ(doc.FindNode(block, {kPackageMarket}), nullptr);
}

// Works on rows built in memory, without a database. Constant n becomes the engine variable T
// followed by two digits, which later formulas can use.
TEST(ParamSetTest, ConstantRowsDefineTheirValuesInRowOrder)
{
    TParamSet set;
    // The set takes over each record. The order of these calls is the order of evaluation,
    // whatever the constant numbers are: number 9 comes before 7 below.
    const auto row = [&set](int no, const char *cond, const char *code, double value,
                            const char *flag, const char *siki, const char *marume) {
        auto r = std::make_unique<TFieldRecord>(TableDefMPT());
        r->SetInt(mptTEISUNO, no);
        r->SetStr(mptQUESTIONJYOKEN, QString::fromLatin1(cond));
        r->SetStr(mptCODE, QString::fromLatin1(code));
        r->SetFlt(mptVALUE, value);
        r->SetStr(mptSIKIFLAG, QString::fromLatin1(flag));
        r->SetStr(mptSIKI, QString::fromLatin1(siki));
        r->SetStr(mptMARUME, QString::fromLatin1(marume));
        set.Constants.push_back(std::move(r));
    };
    row(1, "", "", 12.5, "0", "", "");
    row(2, "", "", 0, "8", "J01*100", "");
    row(3, "", "R001", 7, "0", "", "");
    // With J01 = 2 this is 0.6666…, which "P3" rounds to three decimals, 0.667.
    row(4, "", "", 0, "1", "J01/3", "P3");
    row(5, "", "", 0, "2", "J01*1.234", "IC2");
    // Number 6 is given twice and J01 = 2 meets both conditions, so the value 1 is set first and
    // then replaced by 2. The conditions write j01 in small letters and still reach the variable
    // J01.
    row(6, "j01=2", "", 1, "0", "", "");
    row(6, "j01>1", "", 2, "0", "", "");
    row(9, "j01=3", "", 9, "0", "", "");
    // T01 is already 12.5 when this row is evaluated, because its row comes earlier; T99 is
    // defined nowhere and adds 0.
    row(7, "", "", 0, "2", "T01+T99", "");
    row(8, "", "", 0, "2", "J01+", "");
    TRPModule engine;
    TRPItems tokens;
    Extended result = 0;
    // J01 must be known before the constants are evaluated, since both conditions and formulas
    // read it.
    ASSERT_EQ(EvaluateModuleLines(engine, {QStringLiteral("!J01=2")}, tokens, result), 0);
    set.EvaluateConstants(engine);
    // Returns "none" for a variable the engine does not know, which keeps an undefined constant
    // (T03) apart from one whose value is 0 (T02).
    const auto value = [&engine](const char *name) {
        const TRPItem *v = engine.FindVariable(QString::fromLatin1(name));
        QString text;
        TRPCore::ValueText(v, text);
        return v ? text : QStringLiteral("none");
    };
    EXPECT_EQ(value("T01"), QStringLiteral("12.5"));
    EXPECT_EQ(value("T02"), QStringLiteral("0"));     // "8" is zero whatever the formula
    EXPECT_EQ(value("T03"), QStringLiteral("none"));  // a code row defines no value
    EXPECT_EQ(value("T04"), QStringLiteral("0.667")); // round(J01/3,-903)
    EXPECT_EQ(value("T05"), QStringLiteral("0"));     // rounddown(2.468,-1)
    EXPECT_EQ(value("T06"), QStringLiteral("2"));     // both conditions hold: the later wins
    EXPECT_EQ(value("T07"), QStringLiteral("12.5"));  // an undefined constant reads 0
    EXPECT_EQ(value("T08"), QStringLiteral("none"));  // a formula that does not compile
    EXPECT_EQ(value("T09"), QStringLiteral("none"));  // its condition does not hold
}

TEST(SPModuleRoundingTest, AmountsRoundToFourDigitsThenTwoDecimalsOrByTheThirdRuleFromItsBound)
{
    TSPModule m;
    // Set explicitly, so that the results below rest on the default rules and not on what the
    // module starts with.
    m.Rounding = TSPRounding{};
    EXPECT_EQ(double(m.RoundAmount(1234.5678)), 1235.0);
    // Two steps: up to four digits gives 0.1235, then two decimals leave 0.12.
    EXPECT_EQ(double(m.RoundAmount(0.123456)), 0.12);
    // From here on amounts from 1000 upwards follow the third rule; 999.1 stays below the bound
    // and keeps the first two.
    m.Rounding.Chk3 = true;
    m.Rounding.Jn3 = 1000;
    EXPECT_EQ(double(m.RoundAmount(999.1)), 999.1);   // four digits, two decimals
    EXPECT_EQ(double(m.RoundAmount(1000.5)), 1000.0); // the third rule: cut to units
    // The four-digit rule would give 12350 here, so 12345 shows that the third rule takes its
    // place and is not applied on top of it.
    EXPECT_EQ(double(m.RoundAmount(12345.6)), 12345.0);
}

// Adds nothing to the fixture. The name of its own lets the suite be instantiated separately
// below.
class SPModuleTest : public PackageMasterTest
{
};

TEST_P(SPModuleTest, TheLowerRowsComeFromTheItemsNamedByTheNamesMaster)
{
    TVstNode *node = PackageRow();
    // Filling again replaces the rows.
    Module().FillRows(node);
    // PackageRow has already filled the rows once, so appending would give six. The labour item 7
    // it adds lies outside the slots and gets no row.
    ASSERT_EQ(node->ChildCount(), 3);
    struct Row
    {
        const char *code, *name, *tani, *kanrihi, *hosei, *kikaih;
    } rows[] = {
        {"R001", "普通作業員", "人", "1", "1", ""},
        {"Z001", "生コンクリート", "m3", "2", "", ""},
        {"M001", "バックホウ", "供用日", "", "", "20"},
    };
    // The values come from different sources. R001 takes its class "1" from the names master, as
    // the package gives none; Z001 takes "2" from the package, as its name row is empty there. The
    // machine's unit 日 of the names master becomes 供用日, and only the machine has a value in
    // %kikaih1.
    for (int i = 0; i < 3; ++i) {
        const TSbtItem &c = *node->Child(i)->DataAs<TSbtItem>();
        EXPECT_EQ(c.Sub.Code, QLatin1String(rows[i].code));
        EXPECT_EQ(c.Sub.Name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(c.Sub.Tani, QString::fromUtf8(rows[i].tani)) << rows[i].code;
        EXPECT_EQ(c.Sub.kanrihikbn, QLatin1String(rows[i].kanrihi)) << rows[i].code;
        EXPECT_EQ(c.Sub.hoseitaiflg, QLatin1String(rows[i].hosei)) << rows[i].code;
        EXPECT_EQ(c.Answer, QStringLiteral("0"));
        TXMLNode *st = c.Body.FindNode(c.Body.FindRoot(), {QStringLiteral("%blst_data")});
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(Text(c.Body, st, "%kikaih1"), QLatin1String(rows[i].kikaih));
        // The class must stand in Komk as well as in Sub; filling only one of them would leave the
        // row at odds with itself.
        EXPECT_EQ(c.Komk.Kanrihi, QLatin1String(rows[i].kanrihi));
    }
    // The node's text joins name and specification with a full-width slash.
    EXPECT_EQ(node->Child(1)->Text(), QStringLiteral("生コンクリート／18-8-40"));
}

TEST_P(SPModuleTest, SurchargeFactorsBecomeTheRowsCorrectionAndADivisorIsInverted)
{
    // Built by hand instead of with PackageRow, because the factors must be in the package before
    // its block is written.
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("CB001"));
    TSbtItem &item = *node->DataAs<TSbtItem>();
    TFieldRecord p = Package();
    SetField(p, "CROUMUWARIMASHI1", QStringLiteral("1.25"));
    SetField(p, "CROUMUENZAN1", QStringLiteral("/"));
    SetField(p, "CZAIRYOWARIMASHI1", QStringLiteral("0"));
    SetField(p, "CZAIRYOENZAN1", QStringLiteral("/"));
    SetField(p, "CKIKAIWARIMASHI1", QStringLiteral("1.1"));
    TRPModule engine;
    WritePackageBlock(p, item.Body, engine, {});
    Module().FillRows(node);
    ASSERT_EQ(node->ChildCount(), 3);
    // The operator "/" makes the factor 1.25 a divisor: 1 / 1.25 = 0.8.
    EXPECT_EQ(node->Child(0)->DataAs<TSbtItem>()->Komk.TankaHoseiKeisu, QStringLiteral("0.8"));
    // A divisor of 0 cannot be inverted; the correction stays 0.
    EXPECT_EQ(node->Child(1)->DataAs<TSbtItem>()->Komk.TankaHoseiKeisu, QStringLiteral("0"));
    // Without an operator the factor is taken over as it stands.
    EXPECT_EQ(node->Child(2)->DataAs<TSbtItem>()->Komk.TankaHoseiKeisu, QStringLiteral("1.1"));
}

TEST_P(SPModuleTest, ThePackageIsPricedFromTheCurrentPricesOfItsRows)
{
    TVstNode *node = PackageRow();
    Price(node, "R001", 25000);
    Price(node, "Z001", 5000);
    // The -1 means that no price is given: the set's formula IF(J102<0,T08,J102) then takes the
    // computed price T08.
    Module().Calculate(node, -1);
    // Goes on with the module that has just calculated. Module() would make a new one, hence the
    // member here.
    module->SplitRemainder(node);
    const TSbtItem &item = *node->DataAs<TSbtItem>();
    const TXMLTag &doc = item.Body;
    TXMLNode *b = PackageOf(item);
    // 10000 × (0.25 × 25000/20000 + 0.25 + 0.125 × 5000/4000 + 0.125 + 0 + 0.125 + 0.125)
    EXPECT_EQ(Text(doc, b, "%sp_p0000001maekin"), QStringLiteral("10937.5"));
    EXPECT_EQ(Text(doc, b, "%sp_p0000001kin"), QStringLiteral("10940"));
    EXPECT_EQ(Text(doc, b, "%sp_rx000001ritu"), QStringLiteral("25"));
    // The rest of the labour group is 50 − 25 = 25 % and stays at its master share, taken from the
    // rounded price: 10940 × 0.25.
    EXPECT_EQ(Text(doc, b, "%sp_rx000001kin"), QStringLiteral("2735"));
    EXPECT_EQ(Text(doc, b, "%sp_zx000001kin"), QStringLiteral("1368")); // 1367.5 up
    // The set has no output for the rest of the machine group. A value that is not output leaves
    // no node behind, not a 0.
    EXPECT_EQ(doc.FindNode(b, {QStringLiteral("%sp_kx000001kin")}), nullptr);
    TXMLNode *labour = doc.FindNode(b, {kPackageLabour});
    EXPECT_EQ(Text(doc, labour, "%sp_dcikkr"), QStringLiteral("31.25"));
    EXPECT_EQ(Text(doc, labour, "%sp_dmaekin"), QStringLiteral("3418.75"));
    EXPECT_EQ(Text(doc, labour, "%sp_dkin"), QStringLiteral("3419"));
    // The quantity is the amount before rounding over the current price: 3418.75 / 25000. The
    // rounded 3419 would give 0.13676.
    EXPECT_EQ(Text(doc, labour, "%sp_dsur"), QStringLiteral("0.13675"));
    // The package names no class for this item, so "1" is the one its row received from the names
    // master.
    EXPECT_EQ(Text(doc, labour, "%sp_cmstkanrihi"), QStringLiteral("1"));
    TXMLNode *material = doc.FindNode(b, {kPackageMaterial});
    EXPECT_EQ(Text(doc, material, "%sp_dmaekin"), QStringLiteral("1709.375"));
    // Four digits are reached by rounding up: the nearest value to 1709.375 would be 1709.
    EXPECT_EQ(Text(doc, material, "%sp_dkin"), QStringLiteral("1710"));
    EXPECT_EQ(Text(doc, material, "%sp_dsur"), QStringLiteral("0.341875"));
    // The machine item's quantity output does not apply; the seventh labour item is unpriced.
    EXPECT_EQ(doc.FindNode(doc.FindNode(b, {kPackageMachine}), {QStringLiteral("%sp_dsur")}),
              nullptr);
    TXMLNode *seventh = doc.NextNode(labour);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(doc.FindNode(seventh, {QStringLiteral("%sp_dkin")}), nullptr);
    // 10940 − 3419 − 2735 − 1710 − 1368; 100 − 31.25 − 25 − 15.625 − 12.5.
    EXPECT_EQ(Text(doc, b, "%sp_xx000001kin"), QStringLiteral("1708"));
    // The share is what is left of 100, not the remaining amount over the price: 1708 / 10940
    // would give about 15.61. The amount is taken from rounded parts, so it also absorbs their
    // rounding differences.
    EXPECT_EQ(Text(doc, b, "%sp_xx000001ritu"), QStringLiteral("15.625"));

    // A supplied material stays inside the remainder; a given price replaces the computed one.
    Price(node, "Z001", 5000, true);
    // With 9000 given, J102 is not negative and the items are shared out from that price. The
    // results go into the same nodes, so b, labour and material can still be read.
    module->Calculate(node, 9000);
    module->SplitRemainder(node);
    // The flag set on the row by Price has been carried into the block's item.
    EXPECT_EQ(Text(doc, material, "%sp_cshikyuhin"), QStringLiteral("1"));
    EXPECT_EQ(Text(doc, b, "%sp_p0000001kin"), QStringLiteral("9000"));
    EXPECT_EQ(Text(doc, labour, "%sp_dkin"), QStringLiteral("2813")); // 2812.5 up
    // 9000 − 2813 − 2250 − 1125; 100 − 31.25 − 25 − 12.5.
    EXPECT_EQ(Text(doc, b, "%sp_xx000001kin"), QStringLiteral("2812"));
    // The material's 15.625 is no longer taken off, so the remainder's share grows from 15.625 to
    // 31.25.
    EXPECT_EQ(Text(doc, b, "%sp_xx000001ritu"), QStringLiteral("31.25"));
}

TEST_P(SPModuleTest, TheSetInMemoryServesTheSameKeyAndADifferentDateReadsTheTablesAgain)
{
    TVstNode *node = PackageRow();
    Price(node, "R001", 25000);
    Price(node, "Z001", 5000);
    {
        TTblMPT t(&db);
        t.Open();
        // The loop has no Next: deleting a row brings up the following one, and the loop ends when
        // the table is empty.
        for (t.First(); !t.Eof();)
            t.Delete();
        t.Close();
    }
    const TSbtItem &item = *node->DataAs<TSbtItem>();
    TXMLNode *b = PackageOf(item);
    // Same key: the constants read before the rows were deleted still price the package.
    Module().Calculate(node, -1);
    // Module() has made a new module for this call, so the set that still serves is kept outside
    // the module object.
    EXPECT_EQ(Text(item.Body, b, "%sp_p0000001kin"), QStringLiteral("10940"));
    // No set is valid in the next year: nothing is written, the block keeps its outputs.
    Module("20250601").Calculate(node, -1);
    EXPECT_EQ(Text(item.Body, b, "%sp_p0000001kin"), QStringLiteral("10940"));
    // Back at the first date the tables are read again, now without constants.
    Module().Calculate(node, -1);
    // The date in 2025 has displaced the kept set. Its head and output rows still exist, so this
    // time outputs are written, but T10 is defined by no constant any more and reads 0.
    EXPECT_EQ(Text(item.Body, b, "%sp_p0000001kin"), QStringLiteral("0"));
}

TEST(SPKonkyoTest, TheBasisShowsTheBlocksPriceRatiosAndTermsWithTheRowsCurrentPrices)
{
    FakeSheet sheet;
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("CB001"));
    // An item without a block still gives a full basis: 100 as the first term's standard and zeros
    // for the shares.
    EXPECT_EQ(TSPKonkyo::Of(node).Kinds[0].Term[0].Standard, QStringLiteral("100"));
    EXPECT_EQ(TSPKonkyo::Of(node).Rest, QStringLiteral("100 - 0 - 0 - 0 - 0"));

    TSbtItem &item = *node->DataAs<TSbtItem>();
    item.Sub.Tani = QStringLiteral("m2");
    TXMLTag &doc = item.Body;
    TXMLNode *b = doc.AddNode(doc.ForceRoot(), {kPackageBlock});
    doc.WriteFloat(b, 12000, QStringLiteral("%sp_dmsttanka"));
    doc.WriteFloat(b, 12345.678, QStringLiteral("%sp_p0000001maekin"));
    doc.WriteFloat(b, 45, QStringLiteral("%sp_droumukr"));
    doc.WriteFloat(b, 30, QStringLiteral("%sp_dzairyokr"));
    doc.WriteFloat(b, 10.5, QStringLiteral("%sp_dkikaikr"));
    // Both items carry the same values, so only the number decides where they go: item 2 is the
    // first node, yet it belongs in the second term.
    for (int no : {2, 5}) {
        TXMLNode *e = doc.AddNode(b, {kPackageLabour});
        doc.WriteInteger(e, no, QStringLiteral("%sp_no"));
        doc.WriteString(e, QStringLiteral("R001"), QStringLiteral("%sp_cd"));
        doc.WriteFloat(e, 24000, QStringLiteral("%sp_dmsttanka"));
        doc.WriteFloat(e, 35, QStringLiteral("%sp_dkr"));
    }
    // The current price is looked up in the lower row with the item's code, so the row needs the
    // same R001 as the block's item.
    TSbtItem &row = *sheet.InsertItem(node)->DataAs<TSbtItem>();
    row.Sub.Code = QStringLiteral("R001");
    row.Sub.Name = QStringLiteral("普通作業員");
    row.Tanka[0][calcsheets::dvDspTnk] = 25900;

    const TSPKonkyo k = TSPKonkyo::Of(node);
    EXPECT_EQ(k.Name, QStringLiteral("床掘り"));
    EXPECT_EQ(k.Tani, QStringLiteral("m2"));
    EXPECT_EQ(k.MstTanka, QStringLiteral("12,000"));
    // The block holds only the price before rounding; 12345.678 is brought to four digits here,
    // 12350.
    EXPECT_EQ(k.SPTanka, QStringLiteral("12,350"));
    EXPECT_EQ(k.SPMaeTanka, QStringLiteral("12,345.678"));
    // The order is labour, material, machine, market. The block has no market share, and the
    // missing value is shown as 0.
    EXPECT_EQ(k.Rest, QStringLiteral("100 - 45 - 30 - 10.5 - 0"));
    const TSPKonkyoKind &labour = k.Kinds[TSPKonkyo::Labour];
    EXPECT_EQ(labour.Share, QStringLiteral("45"));
    // Only term 2 is filled; term 5 lies beyond the four shown.
    EXPECT_EQ(labour.Terms, QStringLiteral("0 + 35 + 0 + 0"));
    // Once there is a block, an empty first term shows 0 and not the 100 of an item without one.
    EXPECT_EQ(labour.Term[0].Standard, QStringLiteral("0"));
    EXPECT_EQ(labour.Term[1].Ratio, QStringLiteral("35"));
    EXPECT_EQ(labour.Term[1].Current, QStringLiteral("25,900"));
    // The item's own %sp_dmsttanka is meant, not the block's field of the same name, which holds
    // 12000.
    EXPECT_EQ(labour.Term[1].Standard, QStringLiteral("24,000"));
    EXPECT_EQ(labour.Term[1].Hint, QStringLiteral("R001\r\n普通作業員"));
    EXPECT_EQ(k.Kinds[TSPKonkyo::Machine].Share, QStringLiteral("10.5"));
}

// The standard CB001 (work id 0001) with question 1 (answers 1 to 3): package 2 applies for
// answer 1, package 1 for answer 2; no package for answer 3.
TEST_P(SPModuleTest, TheProductivityModuleWritesTheApplicablePackageAndFillsItsRows)
{
    AddHead("CB001", "m2", 1);
    for (int a = 1; a <= 3; ++a)
        AddAnswer("CB001", 1, "控長", "1", "1", "", a, a == 1 ? "35cm" : a == 2 ? "50cm" : "70cm");
    {
        TTblMSX index(&db);
        // The work id is declared before the table is created and opened, and it must be the one
        // AddHead writes into the standard's head.
        DeclareMasterMSX(index, QStringLiteral("0001"));
        index.CreateTable();
        index.Open();
        // Package numbers and answers are crossed on purpose: taking the first row, or the package
        // numbered like the answer, would give the wrong price below.
        for (const auto &[no, cond] : {std::pair{1, "J01=2"}, std::pair{2, "J01=1"}})
            Put(index, {{"BUGAKARICODE", QStringLiteral("CB001")},
                        {"STARTYMD", QStringLiteral("20240401")},
                        {"QUITYMD", QStringLiteral("20250331")},
                        {"PACKAGENO", no},
                        {"ANSWERCODE", QString::fromLatin1(cond)}});
        index.Close();
        TTblMSP packages(&db);
        DeclareMasterMSP(packages, QStringLiteral("0001"));
        packages.CreateTable();
        packages.Open();
        for (int no : {1, 2}) {
            TFieldRecord p = Package();
            // Package() leaves the key fields empty. They are set here to the system class and
            // municipality of the project, the standard's code and the validity dates.
            p.SetInt(mspSYSTEMKUBN, 101);
            p.SetStr(mspJICHITAICODE, QStringLiteral("27000"));
            p.SetStr(mspBUGAKARICODE, QStringLiteral("CB001"));
            p.SetStr(mspSTARTYMD, QStringLiteral("20240401"));
            p.SetStr(mspQUITYMD, QStringLiteral("20250331"));
            p.SetInt(mspPACKAGENO, no);
            // The price tells the packages apart in the block: 1000 for package 1, 2000 for
            // package 2.
            p.SetFlt(mspDMSTTANKA, no * 1000);
            packages.Append();
            p.WriteTo(packages);
            packages.Post();
        }
        packages.Close();
    }
    const auto rebuild = [this](TVstNode *node, int answer) {
        TXMLTag stored;
        TXMLNode *st = stored.ForceNode(stored.ForceRoot(), {QStringLiteral("%blst_data")});
        stored.WriteString(st, QStringLiteral("x"), QStringLiteral("%st_jmd5"));
        TXMLNode *n = stored.AddNode(st, {QStringLiteral("%blst_jyoken")});
        stored.WriteInteger(n, 1, QStringLiteral("%st_j"));
        stored.WriteInteger(n, answer, QStringLiteral("%st_a"));
        TSbtItem &item = *node->DataAs<TSbtItem>();
        // The block of the previous run is carried into the new settings. Only so do the second
        // and third runs show that the module replaces or removes a block that no longer applies.
        TXMLNode *keep = item.Body.FindNode(item.Body.FindRoot(), {kPackageBlock});
        if (keep)
            stored.CopyNode(stored.FindRoot(), keep);
        // Replaces the whole body, so the old block has to be copied before this. Nodes found
        // earlier in the body must not be used afterwards; the checks below call PackageOf again
        // each time.
        item.Body.SetTagText(stored.GetTagText());
        TDbTblTool t(&db);
        t.SetWorkNo(work);
        TSTModule m;
        m.Execute(sheet, t, QStringLiteral("20240601"), false, node, sheet.view, nullptr);
        return m.Rebuilt();
    };
    // The same node goes through all three runs, each starting from what the last one left.
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("CB001"));
    ASSERT_TRUE(rebuild(node, 1));
    const TSbtItem &item = *node->DataAs<TSbtItem>();
    ASSERT_NE(PackageOf(item), nullptr);
    // Answer 1 meets the condition of package 2, whose price is 2 × 1000.
    EXPECT_EQ(Text(item.Body, PackageOf(item), "%sp_dmsttanka"), QStringLiteral("2000"));
    ASSERT_EQ(node->ChildCount(), 3);
    EXPECT_EQ(node->Child(0)->DataAs<TSbtItem>()->Sub.Name, QStringLiteral("普通作業員"));

    ASSERT_TRUE(rebuild(node, 2));
    EXPECT_EQ(Text(item.Body, PackageOf(item), "%sp_dmsttanka"), QStringLiteral("1000"));
    ASSERT_TRUE(rebuild(node, 3));
    // The block of answer 2 was copied into the settings before this run, so its absence means
    // that the module has removed it.
    EXPECT_EQ(PackageOf(item), nullptr);
}

ZQ_DB_TEST_SUITE(SPModuleTest);

// The sample masters: CB101 (控長 35cm) takes package 1 of work id 0001 and the sample's
// parameter set prices it.
class SamplePackageTest : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        if (HasFatalFailure())
            return;
        // Replaces the project values set by the base fixture. The same municipality is passed to
        // the price module in the test below.
        SetProject(1, QStringLiteral("99999"));
        ASSERT_GT(LoadSampleMasters(db, QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        // The base cleared the caches before the sample rows were loaded; clearing again keeps
        // anything read in between from hiding them.
        ClearMasterCaches();
        // The parameter set outlives the modules, so one kept from an earlier test could otherwise
        // price this package.
        TSPModule::ForgetParamSet();
    }
    FakeSheet sheet;
};

TEST_P(SamplePackageTest, TheSamplesBlockIsPricedByTheSamplesParameterSet)
{
    TXMLTag stored;
    TXMLNode *st = stored.ForceNode(stored.ForceRoot(), {QStringLiteral("%blst_data")});
    TXMLNode *answer = stored.AddNode(st, {QStringLiteral("%blst_jyoken")});
    stored.WriteInteger(answer, 1, QStringLiteral("%st_j"));
    stored.WriteInteger(answer, 1, QStringLiteral("%st_a"));
    TVstNode *node = sheet.Add(nullptr, QStringLiteral("CB101"), stored.GetTagText());
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TSTModule conditions;
    conditions.Execute(sheet, tool, QStringLiteral("20240601"), false, node, sheet.view, nullptr);
    ASSERT_TRUE(conditions.Rebuilt());
    ASSERT_EQ(node->ChildCount(), 3);
    // In the order of the rows: labour, material, machine. The machine price takes no part in the
    // sum worked out below, where only labour and material have a price ratio.
    const double prices[] = {25900, 17800, 30000};
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        TSbtItem &c = *node->Child(i)->DataAs<TSbtItem>();
        rows << c.Sub.Code + QLatin1Char(' ') + c.Sub.Name + QLatin1Char(' ') + c.Sub.Tani;
        c.Tanka[0][calcsheets::dvDspTnk] = prices[i];
    }
    EXPECT_EQ(rows, (QStringList{"R001 普通作業員 人", "Z1001 生コンクリート m3",
                                 "M1001 バックホウ 供用日"}));
    TSPModule module;
    module.Setup(sheet, &sheet.view, tool, QStringLiteral("20240601"), QStringLiteral("99999"), 1);
    module.Calculate(node, -1);
    const TSbtItem &item = *node->DataAs<TSbtItem>();
    TXMLNode *b = PackageOf(item);
    // 12800 × (0.35 × 25900/24000 + 0.1 + 0.2 × 17800/17000 + 0.1 + 0.06 + 0.04 + 0.15)
    // up to four digits; the engine reads the computed ratios at eight decimals
    // (0.37770833 and 0.20941176), so the price before rounding is 12800 × 1.03712009.
    EXPECT_EQ(Text(item.Body, b, "%sp_p0000001kin"), QStringLiteral("13280"));
    EXPECT_EQ(Text(item.Body, b, "%sp_p0000001maekin"), QStringLiteral("13275.137152"));
    // The items are taken from the rounded price: 13280 × 0.37770833 = 5015.97, up to 5016, and
    // 13280 × 0.20941176 = 2780.99, up to 2781. From the unrounded price the labour amount would
    // be 5015.
    EXPECT_EQ(Text(item.Body, item.Body.FindNode(b, {kPackageLabour}), "%sp_dkin"),
              QStringLiteral("5016"));
    EXPECT_EQ(Text(item.Body, item.Body.FindNode(b, {kPackageMaterial}), "%sp_dkin"),
              QStringLiteral("2781"));
}

ZQ_DB_TEST_SUITE(SamplePackageTest);

} // namespace
