// The cover and overhead breakdown data of the cost forms on a small work: its attributes, a
// stored overhead statement whose items are numbered so that every value names its source, the
// overhead settings texts and the batch update's date and district names.
#include "ControllerFixture.h"
#include "costcalc/printouts/CostFormsPrint.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

using namespace zq;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

namespace {

// The statement's kind blocks: J(n) is Base + n and k(n) is Base + 100 + n.
struct TBlock
{
    const char *Name;
    int Base;
};
// The bases lie 1000 apart and the numbers written stay within 1 to 40 and 101 to 140, so the
// value ranges of two blocks cannot overlap: 3113 is k(13) of the third block, 5022 is J(22) of
// the fifth. A further block needs a base that keeps this distance, or an expected value would no
// longer name its source.
const TBlock kBlocks[] = {{"%blsktypkansetur", 1000}, {"%blsktypkojyokan", 2000},
                          {"%blsktypkyotu", 3000},    {"%blsktypimage", 4000},
                          {"%blsktypgenba", 5000},    {"%blsktypippan", 6000}};

// SetUp prepares what the tests share: the master tables, the options, the settings texts and the
// batch record. WriteWork then stores the work's own row, so a test has to call it before it
// builds a form. Rows flattens an overhead breakdown into strings that can be compared.
class CostFormDataTest : public zqtest::WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        // A fatal assertion inside Start would only leave Start itself; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(Start(db, u"A"_s));
        // These objects only create the two tables in the database and are freed at once. The
        // tables are filled below through separate objects, so this loop has to come first.
        for (TMyTbl *t : std::initializer_list<TMyTbl *>{new TTblMKN(&Db()), new TTblMCH(&Db())}) {
            t->CreateTable();
            delete t;
        }
        TTblMKN ken(&Db());
        ken.Open();
        // Code 13 is the one WriteWork puts in KENCODE. The row for 27, which ends in 2023, gives
        // a lookup a second candidate that must not be taken.
        AppendRow(ken, {u"13"_s, u"20000101"_s, u"20991231"_s, u"東京都"_s, u"1300"_s});
        AppendRow(ken, {u"27"_s, u"20000101"_s, u"20231231"_s, u"大阪府"_s, u"2700"_s});
        ken.Close();
        TTblMCH chiku(&Db());
        chiku.Open();
        AppendRow(chiku, {u"3"_s, u"13"_s, u"1301"_s, u"20000101"_s, u"20991231"_s, u"区部"_s});
        AppendRow(chiku, {u"3"_s, u"27"_s, u"2701"_s, u"20000101"_s, u"20231231"_s, u"大阪市"_s});
        chiku.Close();
        frame.Job.Options = &options;
        options.Cov_HatTitle = u"見本県知事"_s;
        settings.AddItem();
        // Each text is S and its own index, so a remark such as S28 in an expected row tells which
        // settings entry was read.
        for (int i = 0; i < 32; ++i)
            settings.GetItem(0)->Texts[size_t(i)] = u"S%1"_s.arg(i);
        // The cover is expected to show this date, 1 May, and these two names. The breakdowns
        // start with 1 April instead, the day stored in KOJIBUGAKYMD.
        TSekPaPrnOptItem_IKT &u = *update.AddItem();
        u.TekiyoYMD = u"20240501"_s;
        u.SekoKen = u"東京都"_s;
        u.SekoChiku = u"区部"_s;
    }

    // The work's attribute row with a statement: Changes is KOJIUPCOUNT; without Image the
    // image-up block is left out; Area is the area coefficient of the common temporary works
    // J(31) and of the site management J(33), SeasonK8 the site's season correction k(8).
    void WriteWork(int changes, bool image = true, double area = 0, double seasonK8 = 0)
    {
        TXMLTag doc;
        TXMLNode *root = doc.ForceRoot();
        TXMLNode *now = doc.ForceNode(root, {u"%blkanssyokeihi"_s});
        for (const TBlock &b : kBlocks) {
            if (!image && b.Base == 4000)
                continue;
            TXMLNode *block = doc.ForceNode(now, {QString::fromLatin1(b.Name)});
            for (int n = 1; n <= 40; ++n) {
                // The doubled percent sign yields a literal one and .2 pads the number, so the
                // names run from %J01 to %J40.
                doc.WriteFloat(block, b.Base + n, QString::asprintf("%%J%.2d", n));
                doc.WriteFloat(block, b.Base + 100 + n, QString::asprintf("%%k%.2d", n));
            }
        }
        // The three corrections replace values the loop has just written, such as 3031 in J(31),
        // so they must follow it. With the default of 0 the tests see a work without corrections.
        doc.WriteFloat(doc.FindNode(now, {u"%blsktypkyotu"_s}), area, u"%J31"_s);
        TXMLNode *genba = doc.FindNode(now, {u"%blsktypgenba"_s});
        doc.WriteFloat(genba, area, u"%J33"_s);
        doc.WriteFloat(genba, seasonK8, u"%k08"_s);
        // k(8) − k(10) of the general management in extended precision.
        TXMLNode *ippan = doc.FindNode(now, {u"%blsktypippan"_s});
        // The adjustment row is expected to be the difference, 1234567.891 − 1000000.001 =
        // 234567.890, while the amount row below it shows k(10) itself.
        doc.WriteFloat(ippan, 1234567.891L, u"%k08"_s);
        doc.WriteFloat(ippan, 1000000.001L, u"%k10"_s);
        TXMLNode *amounts = doc.ForceNode(now, {u"%blsyukeikin"_s});
        doc.WriteFloat(amounts, 700, u"%tkkin_02"_s);
        // Each amount equals its code, so the row showing 104 was read from %krkin_104. Code 103
        // is left out, and the expected rows pass from 102 to 104 likewise.
        for (const char *code : {"101", "102", "104", "105", "106", "107", "108", "109"})
            doc.WriteFloat(amounts, QString::fromLatin1(code).toInt(),
                           u"%krkin_"_s + QLatin1String(code));
        doc.ForceNode(now, {u"%blkeijyokin"_s});
        TXMLNode *totals = doc.ForceNode(now, {u"%blhimokukin"_s});
        // These totals lie outside the kind blocks: the first is the cover's cost, 5555 closes the
        // common temporary works and 6666 appears in the general management.
        doc.WriteFloat(totals, 98765432, u"H0100030"_s);
        doc.WriteFloat(totals, 5555, u"H0101020"_s);
        doc.WriteFloat(totals, 6666, u"H0103030"_s);
        // The same item code under a second top node holds the cost before the change. It is
        // stored even for an unchanged work, so the cover has to ignore it there.
        doc.WriteFloat(doc.ForceNode(root, {u"%blzanssyokeihi"_s, u"%blhimokukin"_s}), 87654321,
                       u"H0100030"_s);

        auto atw = WorkTable<TTblATW>(db);
        atw->Append();
        const auto text = [&](const char *field, const QString &value) {
            atw->SetString(atw->IndexOfField(QLatin1String(field)), value);
        };
        const auto number = [&](const char *field, qint32 value) {
            atw->SetInteger(atw->IndexOfField(QLatin1String(field)), value);
        };
        text("KOJICODE", u"K-001"_s);
        text("KOJINAME", u"県道見本線改良工事"_s);
        text("KOJITISAKI", u"見本市中央町"_s);
        text("KOJIHACHU", u"見本土木事務所"_s);
        text("KOJIKEIYAKU", u"一般競争"_s);
        text("KOJIKOSY", u"道路改良"_s);
        number("KOJIVOLUME", 1200);
        number("KOJIKOKI", 180);
        text("KOJIKOKIST", u"20240501"_s);
        // An unchanged work ends its period on the first of these dates. After a change the second
        // is the current end and the first becomes the previous one.
        text("KOJIKOKIEND1", u"20241031"_s);
        text("KOJIKOKIEND2", u"20241130"_s);
        text("KOJIPLANYMD", u"20240501"_s);
        text("KOJIBUGAKYMD", u"20240401"_s);
        text("KENCODE", u"13"_s);
        text("CHIKUKENCODE", u"1300"_s);
        text("CHIKUCODE", u"1301"_s);
        atw->SetSmallint(atw->IndexOfField(u"KOJIUPCOUNT"_s), qint16(changes));
        atw->SetSmallint(atw->IndexOfField(u"GYOMUKUBN"_s), 1);
        atw->SetSmallint(atwSystemKubn, 1);
        atw->SetString(atwJichitaiCode, u"00000"_s);
        atw->SetInteger(atwDelCount, 0);
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
    }

    // "caption|remark|value unit" of each row; a text row has no value.
    QStringList Rows(int overheadKind)
    {
        TSekPaPrnOptList_SKU list;
        frame.BuildOverhead(overheadKind, settings, list);
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) {
            const TSekPaPrnOptItem_SKU &r = *list[i];
            // The unit text follows the number unchanged, trailing blanks included: a rate ends in
            // "% " and a plain amount in two blanks.
            out << r.Caption + u'|' + r.Tekiyo +
                       (r.HasValue ? u"|%1"_s.arg(double(r.Value), 0, 'f', 3) + r.UnitText
                                   : QString());
        }
        return out;
    }

    // The declaration order matters: frame is constructed from db and SetUp gives it a pointer to
    // options, so both must be declared before it to be built earlier and destroyed later.
    TDbZQ db;
    TZQRegistry options;
    TCostFormsPrint frame{db};
    TSekPaPrnOptList_SKH settings;
    TSekPaPrnOptList_IKT update;
};

} // namespace

TEST_P(CostFormDataTest, CoverTakesTheAttributesTheStatementAndBothRecords)
{
    struct Case
    {
        int changes;
        QString kokiTo, zenkaiKokiTo;
        double kojiHi, zenkaiKojiHi;
    };
    WriteWork(0);
    TSekPaPrnOptList_KGM cover;
    for (const Case &c : {Case{0, u"2024年10月31日"_s, QString(), 98765432, 0},
                          Case{2, u"2024年11月30日"_s, u"2024年10月31日"_s, 98765432, 87654321}}) {
        SCOPED_TRACE(c.changes);
        // Only the change count differs between the two cases; the stored row and its statement
        // stay as WriteWork left them.
        SetRevisionCount(db.WorkId(), c.changes);
        // The same list is passed again in the second case, and a count of 1 shows that its former
        // content is replaced, not added to.
        frame.BuildCover(settings, update, cover);
        ASSERT_EQ(cover.Count(), 1);
        const TSekPaPrnOptItem_KGM &k = *cover.GetItem(0);
        EXPECT_EQ(k.KojiCode, u"K-001"_s);
        EXPECT_EQ(k.KojiChimei, u"見本市中央町"_s);
        EXPECT_EQ(k.HachuYM, QString()); // no 発注年月 option
        EXPECT_EQ(k.HachuName, u"見本県知事"_s);
        EXPECT_EQ(k.Jimusho, u"見本土木事務所"_s);
        EXPECT_EQ(k.HenkoKaisu, c.changes);
        EXPECT_EQ(k.ShutaruKoshu, u"S0"_s);
        EXPECT_EQ(k.KojiRyo, 1200);
        EXPECT_EQ(k.KokiNissu, u"180日間"_s);
        EXPECT_EQ(k.KokiFrom, u"2024年05月01日"_s);
        EXPECT_EQ(k.KokiTo, c.kokiTo);
        EXPECT_EQ(k.ZenkaiKokiTo, c.zenkaiKokiTo);
        EXPECT_EQ(k.SekoKen + k.SekoChiku, u"東京都区部"_s);
        EXPECT_EQ(k.TekiyoYMD, u"2024年05月01日"_s);
        EXPECT_EQ(double(k.KojiHi), c.kojiHi);
        EXPECT_EQ(double(k.ZenkaiKojiHi), c.zenkaiKojiHi);
        // Each kind's name heads its settings; 現場環境改善費 for a design from 2017-04-01.
        EXPECT_EQ(QStringList(k.Syokei.begin(), k.Syokei.end()),
                  (QStringList{u"共通仮設費"_s, u"S1"_s,
                               u"S2"_s,         u"現場環境改善費"_s,
                               u"S3"_s,         u"S4"_s,
                               u"現場管理費"_s, u"S5"_s,
                               u"S6"_s,         u"S7"_s,
                               u"S8"_s,         u"S9"_s,
                               u"S10"_s,        u"中止期間中の現場維持費"_s,
                               u"S11"_s,        u"S12"_s,
                               u"S13"_s,        u"S14"_s,
                               u"S15"_s,        u"一般管理費等"_s,
                               u"S16"_s,        u"S17"_s,
                               u"S18"_s,        u"S19"_s}));
    }
    // The month option in the era form, and no cover without the batch update's record.
    options.Cov_DteTitle = u"2024/05"_s;
    // The text 2024/05 becomes 2024年5月, the month losing its leading zero.
    options.Cov_DteWareki = false;
    frame.BuildCover(settings, update, cover);
    EXPECT_EQ(cover.GetItem(0)->HachuYM, u"2024年5月"_s);
    // The list still holds the last cover here, so a count of 0 also proves that it is emptied
    // when nothing can be built.
    update.Clear();
    frame.BuildCover(settings, update, cover);
    EXPECT_EQ(cover.Count(), 0);
}

TEST_P(CostFormDataTest, BreakdownsReadTheirKindBlocks)
{
    WriteWork(0);
    // 工場管理費: 間接労務費 from its block, 工場管理費 from its own.
    EXPECT_EQ(Rows(5), (QStringList{
                           u"適用年月日|2024年04月01日"_s,
                           u"間接労務費対象額|管理費区分７|1001.000  "_s,
                           u"間接労務費率|S28|1002.000% "_s,
                           u"間接労務費計上額||1101.000  "_s,
                           u"工場純工事費||2101.000  "_s,
                           u"工場管理費非対象額（－）||2102.000  "_s,
                           u"　管理費区分５|一般管理費等のみ対象|2004.000  "_s,
                           u"　管理費区分９|間接費非対象額|2005.000  "_s,
                           u"工場管理費対象額||2103.000  "_s,
                           u"工場管理費率|S30|2009.000% "_s,
                           u"工場管理費計上額||2104.000  "_s,
                       }));
    // The 50 rows fall into 25 before the image-up block, 15 for the block at indexes 25 to 39,
    // and 10 from index 40 for the accumulated amounts and the total.
    const QStringList common = Rows(0);
    ASSERT_EQ(common.size(), 50);
    EXPECT_EQ(common[1], u"主たる工種|S0"_s);
    EXPECT_EQ(common[9], u"　管理費区分２,７|工場原価|3113.000  "_s);
    // Without an area coefficient the correction is a rate.
    EXPECT_EQ(common[18], u"　施工地域等補正率|S1|3023.000% "_s);
    EXPECT_EQ(common[22], u"現場環境改善費計上の有無|S3"_s);
    // A spacer row has neither caption, remark nor value, which leaves just the separator.
    EXPECT_EQ(common[23], u"|"_s);
    EXPECT_EQ(common[25], u"現場環境改善費対象工事費||4001.000  "_s);
    EXPECT_EQ(common[37], u"　市街地補正|S4|4013.000  "_s);
    EXPECT_EQ(common[39], u"現場環境改善費計上額||4107.000  "_s);
    EXPECT_EQ(common.mid(40),
              (QStringList{u"共通仮設費（積上分）||700.000  "_s, u"　運搬費||101.000  "_s,
                           u"　準備費||102.000  "_s, u"　事業損失防止施設費||104.000  "_s,
                           u"　安全費||105.000  "_s, u"　役務費||106.000  "_s,
                           u"　技術管理費||107.000  "_s, u"　営繕費||108.000  "_s,
                           u"　現場環境改善費||109.000  "_s, u"共通仮設費計||5555.000  "_s}));
    // In the site management 5102 is k(2), 5022 is J(22) and 5112 is k(12) of the fifth block.
    const QStringList site = Rows(1);
    ASSERT_EQ(site.size(), 21);
    EXPECT_EQ(site[4], u"　共通仮設費||5102.000  "_s);
    EXPECT_EQ(site[15], u"　施工地域等補正率|S5|5022.000% "_s);
    // Without a season correction rate the row is empty.
    EXPECT_EQ(site[16], u"　施工時期補正率||0.000% "_s);
    EXPECT_EQ(site[20], u"現場管理費計上額||5112.000  "_s);
    const QStringList general = Rows(2);
    ASSERT_EQ(general.size(), 20);
    EXPECT_EQ(general[5], u"　工場製作原価||6666.000  "_s);
    EXPECT_EQ(general[12], u"　前払金支出割合による補正係数|S17|6020.000  "_s);
    EXPECT_EQ(general[18], u"　調整額||234567.890  "_s);
    EXPECT_EQ(general[19], u"一般管理費等計上額||1000000.001  "_s);
}

TEST_P(CostFormDataTest, CorrectionsAndMissingBlocksChangeTheRows)
{
    // Without the image block, an area coefficient of 1.05 and a season correction of 0.5.
    WriteWork(0, false, 1.05, 0.5);
    const QStringList common = Rows(0);
    // Rows 26-40 of the image-up block are left out.
    ASSERT_EQ(common.size(), 35);
    EXPECT_EQ(common[18], u"　施工地域等補正係数|S1|1.050  "_s);
    // This row stood at index 40 in the full breakdown and moves up by the 15 rows left out.
    EXPECT_EQ(common[25], u"共通仮設費（積上分）||700.000  "_s);
    const QStringList site = Rows(1);
    // A coefficient other than 0 changes the caption from rate to coefficient and drops the
    // percent sign; the value now comes from J(33) instead of J(22).
    EXPECT_EQ(site[15], u"　施工地域等補正係数|S5|1.050  "_s);
    EXPECT_EQ(site[16], u"　施工時期補正率|S6 S7 S8|0.500% "_s);
    // No settings record, or no statement: no rows.
    TSekPaPrnOptList_SKH none;
    TSekPaPrnOptList_SKU list;
    // The statement is still stored at this point, so the missing settings record alone must keep
    // the list empty.
    frame.BuildOverhead(1, none, list);
    EXPECT_EQ(list.Count(), 0);
    auto atw = WorkTable<TTblATW>(db);
    // The existing row is loaded before it is edited, so that only its statement is exchanged.
    atw->First();
    atw->ReadRecord();
    atw->Edit();
    // The new document has a root but no kind blocks. The settings record is present in this call,
    // so the missing statement is what leaves no rows.
    TXMLTag empty;
    empty.ForceRoot();
    atw->SetXML(atwKojiSansiki, &empty);
    atw->Post();
    EXPECT_TRUE(Rows(2).isEmpty());
}

ZQ_DB_TEST_SUITE(CostFormDataTest);
