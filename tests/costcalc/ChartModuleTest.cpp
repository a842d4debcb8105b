// The overhead statement over a small rate master and parameter sets whose formulas are simple
// enough to work out by hand: the numbered inputs each kind hands its formulas, the blocks
// written, the postings and totals, the fallbacks and remarks of the rough estimate, a changed
// design's stored statements, and the masters kept in memory per key.
#include "costcalc/ChartModule.h"
#include "OverheadFixture.h"
#include "database/SampleMasters.h"

#include <functional>

using namespace zq;
using namespace zqtest;

namespace {

TEST(OverheadRateBuffersTest, RowsAreFoundByWorkTypeAndTermAfterSorting)
{
    TMemMRK mrk;
    EXPECT_EQ(mrk.Find(QStringLiteral("0101")), -1);
    for (const char *code : {"0102", "0101", "0205"}) {
        mrk.AddRow();
        mrk.SetString(mrkKOUSYUCODE, QString::fromLatin1(code));
    }
    mrk.Sort();
    EXPECT_EQ(mrk.Find(QStringLiteral("0101")), 0);
    EXPECT_EQ(mrk.Find(QStringLiteral("0102")), 1);
    EXPECT_EQ(mrk.Find(QStringLiteral("0205")), 2);
    EXPECT_EQ(mrk.Find(QStringLiteral("0103")), -1);

    TMemMRE mre;
    for (const auto &[kousyu, yougo] :
         {std::pair{"0102", "1301"}, {"0101", "1302"}, {"0101", "1301"}}) {
        mre.AddRow();
        mre.SetString(mreKOUSYUCODE, QString::fromLatin1(kousyu));
        mre.SetString(mreYOUGOCODE, QString::fromLatin1(yougo));
    }
    mre.Sort();
    EXPECT_EQ(mre.Find(QStringLiteral("0101"), QStringLiteral("1301")), 0);
    EXPECT_EQ(mre.Find(QStringLiteral("0101"), QStringLiteral("1302")), 1);
    EXPECT_EQ(mre.Find(QStringLiteral("0102"), QStringLiteral("1301")), 2);
    // The work type is there, only under another term.
    EXPECT_EQ(mre.Find(QStringLiteral("0102"), QStringLiteral("1302")), -1);
}

TEST(ParaListTest, FindsByKeyAfterSortingAndReadsZeroForAMissingKey)
{
    TParaList list;
    for (const auto &[key, value] : {std::pair{12, 3.0}, {4, 1.0}, {9, 2.0}})
        list.Add({key, QString(), value});
    list.Sort();
    EXPECT_EQ(list.At(0).Key, 4);
    EXPECT_EQ(list.At(2).Key, 12);
    EXPECT_EQ(list.ValueOf(9), 2);
    EXPECT_EQ(list.ValueOf(5), 0);
    EXPECT_EQ(list.Find(13), nullptr);
}

TEST_P(ChartModuleTest, TheFullStatementPostsEachKindFromItsNumberedInputs)
{
    AddSets();
    TChartModule module(db);
    TXMLNode *node = Statement(module);
    const TFSyukeiKinItem &r = results[0];

    // 間接労務費: 500 000 × 30 %; the value row of constant 5 defines nothing here.
    EXPECT_EQ(Block(node, OverheadBlock(okKansetu)),
              (QStringList{"J01=500000", "J02=30", "k01=150000"}));
    // 工場管理費: (2 000 000 + 150 000) × 10 %.
    EXPECT_EQ(r.keijyokin[okKojyokan], 215000);
    // 共通仮設費: object 10 200 000, rate 5 + the site-area rate of standard "02", times the
    // snow-removal coefficient of standard "03", down to thousands.
    EXPECT_EQ(Block(node, OverheadBlock(okKyotu)),
              (QStringList{"J01=101", "J02=10000000", "J03=300000", "J04=200000", "J12=300000",
                           "J19=5", "J20=3", "J23=1", "J24=1.2", "J26=0.5", "k05=300000",
                           "k06=10200000", "k09=6", "k12=734000"}));
    // 現場管理費: a term of standard "09" takes the big-city coefficient (j33) instead of a
    // rate (j22); j10 is the disposal correction that 共通仮設費 gave as its key 5.
    EXPECT_EQ(Block(node, OverheadBlock(okGenba)),
              (QStringList{"J01=101", "J02=10000000", "J03=1000000", "J04=734000", "J10=300000",
                           "J13=300000", "J18=20", "J33=1.1", "k04=11734000", "k09=22",
                           "k11=2581000", "k20=300000"}));
    EXPECT_EQ(r.keijyokin[okGenba], 2581000);
    // 一般管理費等: 16 680 000 × 15 % × the advance-payment factor of standard "05" (the
    // fourth), plus the contract guarantee 0.04 % of the 工事原価.
    EXPECT_EQ(r.keijyokin[okIppan], 2552040 + 6672);
    EXPECT_EQ(doc.ReadString(doc.FindNode(node, {OverheadBlock(okIppan)}), QStringLiteral("J01")),
              QStringLiteral("1"));
    // 工事価格 has no set: the price, its tax (truncated) and the total are worked out.
    EXPECT_EQ(Block(node, OverheadBlock(okKoujikakaku)),
              (QStringList{"J01=16680000", "J02=2558712", "J16=10", "k01=19238712", "k04=1923871",
                           "k05=21162583"}));
    EXPECT_EQ(Block(node, OverheadBlock(okImage)), QStringList{"none"});

    EXPECT_EQ(Block(node, QStringLiteral("%blhimokukin")),
              (QStringList{"H0103020=2150000", "H0103030=2365000", "H0101020=1734000",
                           "H0101030=11734000", "H0101040=14315000", "H0100010=16680000",
                           "H0100020=1923871", "H0100030=21162583"}));
    EXPECT_EQ(Block(node, QStringLiteral("%blkeijyokin")),
              (QStringList{"C0702015=734000", "C0702001=2581000", "C0702005=2558712",
                           "C0702007=150000", "C0702012=215000", "C0702009=19238712"}));
    EXPECT_EQ(Block(node, QStringLiteral("%blsyukeikin")),
              (QStringList{"tkkin_01=10000000", "tkkin_02=1000000", "tkkin_02kT=300000",
                           "tkkin_03=2000000", "tkkin_03k7=500000", "krkin_104=200000"}));
}

TEST_P(ChartModuleTest, AKindWhosePreconditionFailsHasNoBlockAndPostsNothing)
{
    AddSets();
    settings.Syukousyu = QStringLiteral("0999"); // no rate row
    settings.TkKeijyoumu = true;
    settings.TkSekouTiiki = QStringLiteral("1302"); // no suspension coefficients either
    TChartModule module(db);
    TXMLNode *node = Statement(module);
    for (int kind : {okKyotu, okGenba, okTyugeniji}) {
        EXPECT_EQ(Block(node, OverheadBlock(kind)), QStringList{"none"}) << kind;
        EXPECT_EQ(results[0].keijyokin[size_t(kind)], 0) << kind;
    }
    // The kinds of the rates without work type still run.
    EXPECT_EQ(results[0].keijyokin[okKansetu], 150000);
    EXPECT_NE(Block(node, OverheadBlock(okIppan)), QStringList{"none"});
}

TEST_P(ChartModuleTest, TheSuspensionCostTakesTheTermsCoefficientsAndTheSiteObjectAmount)
{
    AddSets();
    settings.TkKeijyoumu = true;
    settings.TkSekouTiiki = QStringLiteral("1301");
    settings.TkJyunkoujihi = 8000000;
    settings.TkTyusiNissu = 30;
    // The labour price of the names entry "R0125" in the site's price area.
    TTblMRT(&db).CreateTable();
    Put<TTblMME>({{"CCD", QStringLiteral("R0125")},
                  {"CSYMD", QStringLiteral("20240401")},
                  {"CEYMD", QStringLiteral("20250331")},
                  {"VNAME", QStringLiteral("普通作業員")},
                  {"CYKBN", QStringLiteral("1")},
                  {"CKBN", QStringLiteral("3")},
                  {"VTANI", QStringLiteral("人")}});
    {
        TTblMRT prices(&db);
        prices.Open();
        prices.Append();
        for (const auto &[field, value] : {std::pair{"ROUMUCODE", "R0125"},
                                           {"TANKAKUBN", "2"},
                                           {"CHIKUKENCODE", "2700"},
                                           {"STARTYMD", "20240401"},
                                           {"QUITYMD", "20250331"}})
            prices.SetString(prices.IndexOfField(QString::fromLatin1(field)),
                             QString::fromLatin1(value));
        prices.SetFloat(prices.IndexOfField(QStringLiteral("ROUMUTANKA")), 23400);
        prices.Post();
        prices.Close();
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetString(atw->IndexOfField(QStringLiteral("CHIKUKENCODE")), QStringLiteral("2700"));
        atw->Post();
    }
    TChartModule module(db);
    TXMLNode *node = Statement(module);
    // No set: nothing posted, but its inputs are kept; j01 is 現場管理費's object amount.
    EXPECT_EQ(Block(node, OverheadBlock(okTyugeniji)),
              (QStringList{"J01=11734000", "J02=8000000", "J04=30", "J05=1.5", "J06=2.5", "J07=3.5",
                           "J08=4.5", "J09=1", "J10=23400"}));
    EXPECT_EQ(results[0].keijyokin[okTyugeniji], 0);
}

TEST_P(ChartModuleTest, AChangedDesignTakesTheContractCostOfItsStoredStatement)
{
    AddSets();
    SetRevision(1);
    TXMLNode *stored = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%bltanssyokeihi")});
    doc.WriteFloat(doc.ForceNode(stored, {QStringLiteral("%blhimokukin")}), 15000000,
                   QStringLiteral("H0100010"));
    doc.WriteFloat(doc.ForceNode(stored, {QStringLiteral("%blsyukeikin")}), 9000000,
                   QStringLiteral("%tkkin_01"));
    doc.WriteString(doc.ForceNode(stored, {QStringLiteral("%blkeijyobiko")}),
                    QStringLiteral(" 率=2% "), QStringLiteral("C0702015"));

    TChartModule module(db);
    module.Prepare(101, QStringLiteral("27000"), 1, QStringLiteral("20240601"), &results, &settings,
                   nullptr);
    EXPECT_EQ(module.ChangeCount(), 1);
    module.LoadAmounts(1, doc, nullptr);
    module.LoadAmounts(2, doc, stored);
    EXPECT_EQ(results[2].himokukin[hkKoujiGenka], 15000000);
    EXPECT_EQ(results[2].tkkin[skChokusetu], 9000000);
    EXPECT_EQ(results[2].keijyobiko[okKyotu], QStringLiteral(" 率=2% "));
    FillAmounts(results[0]);
    TXMLNode *node = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blkanssyokeihi")});
    module.WriteStatement(0, doc, node);
    // Not the initial design (j01 0); the guarantee is 0.04 % of the stored 15 000 000.
    TXMLNode *ippan = doc.FindNode(node, {OverheadBlock(okIppan)});
    EXPECT_EQ(doc.ReadString(ippan, QStringLiteral("J01"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(doc.ReadString(ippan, QStringLiteral("J10")), QStringLiteral("15000000"));
    EXPECT_EQ(results[0].keijyokin[okIppan], 2552040 + 6000);

    // What the statement wrote reads back as it was.
    module.LoadAmounts(1, doc, node);
    EXPECT_EQ(results[1].himokukin, results[0].himokukin);
    EXPECT_EQ(results[1].keijyokin, results[0].keijyokin);
    EXPECT_EQ(results[1].tkkinKbn, results[0].tkkinKbn);
    EXPECT_EQ(results[1].krkin, results[0].krkin);
}

TEST_P(ChartModuleTest, TheRoughEstimateFallsBackOnHandSetRatesAndWritesRemarks)
{
    // Rate masters only: no parameter set gives a result.
    settings.GsNin[0] = {true, 2.5};
    settings.GsNinit[0] = {true, 12345678};
    settings.GsNin[3] = {true, 10};
    settings.GsNinit[3] = {true, 10000000};
    settings.GsNinTeki[3] = QStringLiteral("率α%[CRLF]対象β");
    TChartModule module(db);
    TXMLNode *node = Statement(module, true);
    const TFSyukeiKinItem &r = results[0];
    // 12 345 678 × 2.5 % = 308 641.95, down to thousands.
    EXPECT_EQ(r.keijyokin[okKyotu], 308000);
    EXPECT_EQ(r.keijyobiko[okKyotu], QStringLiteral("率=2.5%  対象額=12,345,678"));
    // 工場管理費 from the master rate: (2 000 000 + 0) × 10 %.
    EXPECT_EQ(r.keijyokin[okKojyokan], 200000);
    EXPECT_EQ(r.keijyobiko[okKojyokan], QStringLiteral("率=10%  対象額=2,000,000"));
    // No object amount for 間接労務費 and no hand rate for 現場管理費: nothing, no remark.
    EXPECT_EQ(r.keijyokin[okKansetu], 0);
    EXPECT_EQ(r.keijyokin[okGenba], 0);
    EXPECT_TRUE(r.keijyobiko[okGenba].isEmpty());
    // 一般管理費等: 1 000 000 less what 工事原価 13 508 000 + 1 000 000 holds below ten
    // thousand (8 000).
    EXPECT_EQ(r.himokukin[hkKoujiGenka], 13508000);
    EXPECT_EQ(r.keijyokin[okIppan], 992000);
    EXPECT_EQ(r.keijyobiko[okIppan], QStringLiteral("率10%\r\n対象10,000,000"));
    EXPECT_EQ(r.keijyokin[okKoujikakaku], 14500000);
    EXPECT_EQ(r.himokukin[hkSyouhizei], 1450000);
    EXPECT_EQ(r.himokukin[hkKoujihiKei], 15950000);
    EXPECT_EQ(r.himokubiko[hkSyouhizei], QStringLiteral("消費税率=10%"));
    // No kind keeps a block; the remarks are stored with the amounts.
    for (int kind = 0; kind < okUkeoi; ++kind)
        EXPECT_EQ(Block(node, OverheadBlock(kind)), QStringList{"none"}) << kind;
    EXPECT_EQ(Block(node, QStringLiteral("%blhimokubiko")),
              (QStringList{QStringLiteral("H0100020=消費税率=10%")}));
}

TEST_P(ChartModuleTest, TheMastersOfAKeyAreReadOnceUntilTheyAreForgotten)
{
    AddSets();
    TChartModule module(db);
    Statement(module);
    EXPECT_EQ(results[0].keijyokin[okKansetu], 150000);
    {
        TTblMRS rates(&db);
        rates.Open();
        rates.First();
        rates.ReadRecord();
        rates.Edit();
        rates.SetFloat(rates.IndexOfField(QStringLiteral("KANSETUR")), 40);
        rates.Post();
        rates.Close();
    }
    // The same key (another day of the same validity) keeps the rows in memory.
    module.Prepare(101, QStringLiteral("27000"), 1, QStringLiteral("20240601"), &results, &settings,
                   nullptr);
    EXPECT_EQ(results[0].keijyokin[okKansetu], 0); // cleared by the preparation
    FillAmounts(results[0]);
    TXMLNode *node = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blkanssyokeihi")});
    module.WriteStatement(0, doc, node);
    EXPECT_EQ(results[0].keijyokin[okKansetu], 150000);
    TChartModule::ForgetMasters();
    Statement(module);
    EXPECT_EQ(results[0].keijyokin[okKansetu], 200000);
    // A date outside every validity finds no rows: no kind but 工事価格 runs.
    module.Prepare(101, QStringLiteral("27000"), 1, QStringLiteral("20260401"), &results, &settings,
                   nullptr);
    FillAmounts(results[0]);
    module.WriteStatement(0, doc, node);
    EXPECT_EQ(results[0].keijyokin[okKansetu], 0);
    EXPECT_EQ(results[0].keijyokin[okKoujikakaku], 13000000);
}

ZQ_DB_TEST_SUITE(ChartModuleTest);

TEST_P(SekPaSkhOptTest, ADesignWithoutSettingsOpensOnTheDefaultCodesOfItsLists)
{
    TSekPaSkhOpt model(db);
    model.Setup();
    EXPECT_EQ(model.Lists[scSyuKousyu].Codes, (QStringList{"0101", "0102"}));
    EXPECT_EQ(model.Lists[scSyuKousyu].Texts.value(0), QStringLiteral("0101：工種0101"));
    // Each correction kind lists the displayed terms of its prefix.
    EXPECT_EQ(model.Lists[scKKSekouTiiki].Codes, (QStringList{"1101", "1104", "1105"}));
    EXPECT_EQ(model.Lists[scKKJyosetu].Codes, (QStringList{"1200", "1201"}));
    EXPECT_EQ(model.Lists[scIKKeiyakuHosyou].Codes, QStringList{"6401"});
    const TFSyokeihiHoseiItem s = model.LoadSettings();
    EXPECT_EQ(s.Syukousyu, QStringLiteral("99")); // not listed: nothing is selected
    EXPECT_EQ(model.Lists[scSyuKousyu].IndexOf(s.Syukousyu), -1);
    EXPECT_EQ(s.KkSekouTiiki, QStringLiteral("1104"));
    EXPECT_EQ(s.GkSekisetuTiiki, QStringLiteral("4301"));
    EXPECT_EQ(s.TkSekouTiiki, QStringLiteral("5101"));
    EXPECT_FALSE(s.IuKeijyoumu);
    EXPECT_EQ(s.GkToukiNissu, 0);
    EXPECT_EQ(model.ChangeCount, 0);
}

TEST_P(SekPaSkhOptTest, TheChecksNameTheFirstSettingToMend)
{
    TSekPaSkhOpt model(db);
    model.Setup();
    const auto valid = [&] {
        TFSyokeihiHoseiItem s = model.LoadSettings();
        s.Syukousyu = QStringLiteral("0101");
        return s;
    };
    struct Case
    {
        std::function<void(TFSyokeihiHoseiItem &)> change;
        const char16_t *message;
        TSkhChoice focus;
    } cases[] = {
        {[](TFSyokeihiHoseiItem &s) { s.Syukousyu = QStringLiteral("99"); },
         u"主たる工種を設定してください。", scSyuKousyu},
        // The big-city standard needs the work kind's coefficient, which "1105" lacks.
        {[](TFSyokeihiHoseiItem &s) { s.KkSekouTiiki = QStringLiteral("1105"); },
         u"主たる工種が施工地域補正の適用工種外となっています。\r\nご確認ください。",
         scKKSekouTiiki},
        {[](TFSyokeihiHoseiItem &s) { s.GkSekouTiiki = QStringLiteral("4105"); },
         u"主たる工種が施工地域補正の適用工種外となっています。\r\nご確認ください。",
         scGKSekouTiiki},
        {[](TFSyokeihiHoseiItem &s) { s.GkSekouTiiki = QStringLiteral("4101"); },
         u"施工地域補正が共通仮設費と現場管理費とで相違があります。\r\nご確認ください。",
         scGKSekouTiiki},
        {[](TFSyokeihiHoseiItem &s) {
             s.GkToukiNissu = 5;
             s.GkSekisetuTiiki = QStringLiteral("4399");
         },
         u"現場管理費の積雪寒冷地域を設定してください。", scGKSekiSetuTiiki},
        {[](TFSyokeihiHoseiItem &s) {
             s.TkKeijyoumu = true;
             s.TkSekouTiiki.clear();
         },
         u"中止期間中の現場維持費の施工地域・工事場所を設定してください。", scTKSekouTiiki},
    };
    for (const Case &c : cases) {
        TFSyokeihiHoseiItem s = valid();
        c.change(s);
        const auto problem = model.ValidateSettings(s);
        ASSERT_TRUE(problem.has_value()) << QString::fromUtf16(c.message).toStdString();
        EXPECT_EQ(problem->Message, QString::fromUtf16(c.message));
        EXPECT_EQ(problem->Focus, c.focus);
    }
    // Without winter days and without the suspension cost their lists are not asked for.
    TFSyokeihiHoseiItem s = valid();
    s.GkSekisetuTiiki = QStringLiteral("4399");
    s.TkSekouTiiki.clear();
    EXPECT_FALSE(model.ValidateSettings(s).has_value());
}

TEST_P(SekPaSkhOptTest, StoredSettingsAreLoadedAgainAndDescribedForThePrintOut)
{
    TSekPaSkhOpt model(db);
    model.Setup();
    TFSyokeihiHoseiItem s = model.LoadSettings();
    s.Syukousyu = QStringLiteral("0102");
    s.IuKeijyoumu = true;
    s.IuSigaiti = true;
    s.GkKoukiNissu = 1234;
    s.SyouhizeiRitu = 8;
    s.Nin[0] = {true, 2.5};
    s.GsNinTeki[2] = QStringLiteral("現場管理費率=α%");
    model.SaveSettings(s);

    TSekPaSkhOpt again(db);
    again.Setup();
    const TFSyokeihiHoseiItem loaded = again.LoadSettings();
    EXPECT_EQ(loaded.Syukousyu, QStringLiteral("0102"));
    EXPECT_EQ(loaded.SyouhizeiRitu, 8);
    EXPECT_EQ(loaded.Nin[0], s.Nin[0]);
    EXPECT_EQ(loaded.GsNinTeki[2], s.GsNinTeki[2]);

    const std::array<QString, 32> d = again.DescribeSettings(loaded);
    EXPECT_EQ(d[0], QStringLiteral("工種0102"));
    EXPECT_EQ(d[1], QStringLiteral("用語1104"));
    EXPECT_EQ(d[3], QStringLiteral("計上する"));
    EXPECT_EQ(d[4], QStringLiteral("市街地"));
    EXPECT_EQ(d[7], QStringLiteral("工期：1,234日"));
    EXPECT_TRUE(d[8].isEmpty());  // no winter days
    EXPECT_TRUE(d[12].isEmpty()); // the suspension cost is not counted
    EXPECT_EQ(d[19], QStringLiteral("8"));
    EXPECT_EQ(d[20], QStringLiteral("諸経費率任意設定あり"));
    EXPECT_EQ(d[21], QStringLiteral("2.50"));
    EXPECT_TRUE(d[30].isEmpty());
    EXPECT_TRUE(d[31].isEmpty());
}

TEST_P(SekPaSkhOptTest, ThePreviewListsEachKindFromTheStoredAmounts)
{
    // The amounts the cost build-up sheet stored last.
    {
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        TXMLTag stored;
        stored.CopyFrom(*atw->GetXML(atwKojiSansiki));
        TXMLNode *amounts = stored.ForceNode(stored.ForceRoot(), {QStringLiteral("%blkanssyokeihi"),
                                                                  QStringLiteral("%blsyukeikin")});
        stored.WriteFloat(amounts, 500000, QStringLiteral("%tkkin_03k7"));
        stored.WriteFloat(amounts, 2000000, QStringLiteral("%tkkin_03"));
        stored.WriteFloat(amounts, 40000, QStringLiteral("%krkin_105"));
        atw->Edit();
        atw->SetXML(atwKojiSansiki, &stored);
        atw->Post();
    }
    AddSets();
    TSekPaSkhOpt model(db);
    model.Setup();
    TFSyokeihiHoseiItem s = model.LoadSettings();
    s.Syukousyu = QStringLiteral("0101");
    s.Nin[4] = {true, 20}; // 間接労務費 at 20 % instead of the master's 30 %
    model.BuildStatement(s);
    const auto texts = [](const std::vector<TSkhRow> &rows) {
        QStringList out;
        for (const TSkhRow &r : rows)
            out << QStringList{r.No, r.Label, r.Value.trimmed()}.join(u'|');
        return out;
    };
    EXPECT_EQ(texts(model.StatementRows(spKansetu, false)),
              (QStringList{"1|間接労務費対象額|500,000", "2|間接労務費率|20", "3|計上額|100,000"}));
    // All kinds: headings between empty rows, in page order; the blocks missing (no image-up
    // cost counted) are left out, the built-up amounts are always there.
    int heading = -1;
    const std::vector<TSkhRow> all = model.StatementRows(spKansetu, true, &heading);
    QStringList headings;
    for (const TSkhRow &r : all)
        if (r.Heading)
            headings << r.Label;
    EXPECT_EQ(headings, (QStringList{"【共通仮設費】", "【共通仮設費積上げ分】", "【現場管理費】",
                                     "【間接労務費】", "【工場管理費】", "【一般管理費等】"}));
    ASSERT_GE(heading, 1);
    EXPECT_EQ(all[size_t(heading)].Label, QStringLiteral("【間接労務費】"));
    EXPECT_EQ(all[size_t(heading - 1)], TSkhRow{});
    const std::vector<TSkhRow> built = model.StatementRows(spTsumiage, false);
    ASSERT_EQ(built.size(), 10u);
    EXPECT_EQ(built[4].Label, QStringLiteral("　安全費")); // item "105"
    EXPECT_EQ(built[4].Value.trimmed(), QStringLiteral("40,000"));
    // 工場管理費 and 一般管理費等 follow from the previewed 間接労務費.
    EXPECT_EQ(model.Results[0].keijyokin[okKojyokan], 210000);
    model.ClearStatement();
    EXPECT_TRUE(model.StatementRows(spKansetu, false).empty());
}

ZQ_DB_TEST_SUITE(SekPaSkhOptTest);

// The sample masters that ship with the program.
class SampleOverheadTest : public ConditionsWorkTest
{
protected:
    void SetUp() override
    {
        ConditionsWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(LoadSampleMasters(db, QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        TChartModule::ForgetMasters();
    }
    void TearDown() override
    {
        TChartModule::ForgetMasters();
        ConditionsWorkTest::TearDown();
    }
};

TEST_P(SampleOverheadTest, TheSampleRatesFollowThePowerOfTheObjectAmount)
{
    TFSyokeihiHoseiItem settings;
    settings.Syukousyu = QStringLiteral("0101");
    settings.KkSekouTiiki = QStringLiteral("1101"); // standard "01": the first site-area rate
    settings.GkSekouTiiki = QStringLiteral("1201");
    TFSyukeiKinItems results;
    TChartModule module(db);
    module.Prepare(1, QStringLiteral("99999"), 1, QStringLiteral("20240601"), &results, &settings,
                   nullptr);
    results[0].tkkin[skChokusetu] = 100000000;
    TXMLTag doc;
    module.WriteStatement(0, doc, doc.ForceRoot());
    // 238.8 × 100 000 000^-0.1888 = 7.3728 → 7.37 %, plus 2 % for the site: 9 370 000.
    EXPECT_EQ(module.Outputs(0, okKyotu).ValueOf(8), Extended(7.37L));
    EXPECT_EQ(results[0].keijyokin[okKyotu], 9370000);
    // 409.5 × 109 370 000^-0.1305 = 36.5744 → 36.57 %, plus 1.5 %, down to thousands.
    EXPECT_EQ(results[0].keijyokin[okGenba], 41637000);
}

ZQ_DB_TEST_SUITE(SampleOverheadTest);

} // namespace
