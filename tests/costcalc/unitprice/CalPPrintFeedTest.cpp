// The print feeds of a 代価表 opened without a window: after a store and a fresh opening, its
// unit-price tables come out as the cost print dialogs' records with prices worked by hand, the
// remarks of corrections and master dates, the previous values of a revised design, the package
// tables by the option, and the track-work overhead figures.
#include "costcalc/unitprice/CalPPrintFeed.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "costcalc/printouts/LibSekPaPrn.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DesignTables.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

namespace {

// Builds small sheets through TCalPWork, lets TCalPPrintFeed turn the calculated model into print
// records, and compares those records as strings joined by "|". SetUp supplies the design date and
// the tree node's name that the records show. SampleSheet supplies the stored and reopened sheet
// that three of the tests share, while the package and track-work tests build their own. A feed is
// filled either into the cost forms' list or into the estimate's list, whose rows carry different
// remark fields. The caller's counter goes by reference through each fill, so table numbers run on
// from one to the next.
class CalPPrintFeedTest : public SheetWorkTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the database and the tree node used below come
        // from it.
        SheetWorkTest::SetUp();
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        // This date is what the rows' master dates are held against. A row dated 20240401 matches
        // it and gets no date remark in an unrevised design, while the rebar's 20240301 gets one.
        atw->SetString(atw->IndexOfField(u"KOJIBUGAKYMD"_s), u"20240401"_s);
        atw->Post();
        auto tree = WorkTable<TTblTRW>(db);
        // Both branches leave the record open for writing, so the name and standard below can be
        // set and posted whether or not the node already had a row. A new row also needs its key
        // and its level, parent and order columns.
        if (!tree->FindKey({node->TrNo})) {
            tree->Append();
            tree->SetInteger(trwTREENO, node->TrNo);
            tree->SetSmallint(trwTREELEVEL, 4);
            tree->SetInteger(trwPARENTNO, 0);
            tree->SetInteger(trwTREEORDER, 0);
            tree->SetInteger(trwRENKEICODE, 0);
            tree->SetInteger(trwDELCOUNT, 0);
        } else {
            tree->ReadRecord();
            tree->Edit();
        }
        // These two texts come back as the name and standard of the sheet's first table, "掘削|土砂"
        // in the expected heads.
        tree->SetString(trwMSYONAME, u"掘削"_s);
        tree->SetString(trwMSYOKIKA, u"土砂"_s);
        tree->Post();
    }

    // Every rounding rule is cut to whole yen, so the hand-worked prices need no half-up cases.
    // The tests call this before Open; SampleSheet runs no calculation of its own afterwards, so
    // the rules must be in place by then.
    static void WholeYen(TCalPWork &work)
    {
        const TPsMarume down{kRoundDown, 0};
        work.Price.Rounding = {down, down, down, down, down, down, down, down, down, down, down};
    }

    // An item below Parent (top level without), with its settings block.
    static TSbtItem &Add(TCalPWork &work, TVstNode *parent, const QString &code,
                         const QString &name, const QString &kika, const QString &tani,
                         const QString &answer, const QString &price, const QString &settings = {},
                         const QString &ymd = {})
    {
        // The second argument is true only when a parent is given, which puts the item below it;
        // without a parent the item goes to the top level.
        TVstNode *n = work.Model.InsertItem(parent, parent != nullptr, false);
        TSbtItem &item = *TCalPSheet::ItemOf(n);
        // The settings are passed as bare "st_" elements and wrapped here, so a caller must not
        // add the ROOT or blst_data tags itself.
        item.Body.LoadFromString(u"<ROOT><blst_data>"_s + settings + u"</blst_data></ROOT>"_s);
        item.Sub.Code = code;
        item.Sub.Name = name;
        item.Sub.Kika = kika;
        item.Sub.Tani = tani;
        item.Sub.mstymd = ymd;
        item.Answer = item.Sryo = answer;
        item.Tanka[0].InpTnk = price;
        return item;
    }

    // With a unit quantity of 1 the composite's unit price equals the sum of its selected rows,
    // for example 66,000 + 63,000 = 129,000.
    static TSbtItem &Composite(TSbtItem &item)
    {
        item.Sub.ZairDist = kZairComposite;
        item.Sub.PerAnsr = item.Sub.PerSury = u"1"_s;
        return item;
    }

    // 型枠工 (2 m2) of 普通作業員 with a labour rate and 鉄筋 with material and productivity
    // corrections and an older master date, an unselected 砂, and 生コン with a price
    // coefficient: stored, then opened again.
    std::unique_ptr<TCalPWork> SampleSheet(TLsObj &sheet)
    {
        {
            TCalPWork work(db, sheet);
            // EXPECT is used here because Google Test's ASSERT macros return without a value and
            // so cannot stand in a function that returns one.
            EXPECT_TRUE(work.Open());
            // The composite carries a productivity rate of 8 but neither of the target flags the
            // rebar has, and its quantity stays 2. The estimate still prints the rate as a remark.
            TSbtItem &form =
                Composite(Add(work, nullptr, u"C100"_s, u"型枠工"_s, u"合板"_s, u"m2"_s, u"2"_s,
                              u"0"_s, u"<st_bugakarihoseirtu>8</st_bugakarihoseirtu>"_s));
            Add(work, form.Node, u"R001"_s, u"普通作業員"_s, u""_s, u"人"_s, u"3"_s, u"20000"_s,
                u"<st_roumuhoseirtu>10</st_roumuhoseirtu>"_s, u"20240401"_s)
                .Sub.kanrihikbn = u"1"_s;
            TSbtItem &rebar =
                Add(work, form.Node, u"Z100"_s, u"鉄筋"_s, u"D13"_s, u"t"_s, u"0.5"_s, u"100000"_s,
                    u"<st_zairyohoseikeisu>1.2</st_zairyohoseikeisu>"
                    "<st_bugakarihoseirtu>5</st_bugakarihoseirtu>"
                    "<st_hoseitaisyouflg>1</st_hoseitaisyouflg>"_s,
                    u"20240301"_s);
            // The row's own flag goes with the target flag in its settings block. Together with
            // the rate of 5 they lead to the printed quantity 0.525 instead of 0.5.
            rebar.Sub.hoseitaiflg = u"1"_s;
            // Deselected, so its 5,000 must be missing from the 129,000 and no row may be printed
            // for it.
            Add(work, form.Node, u"Z200"_s, u"砂"_s, u""_s, u"m3"_s, u"1"_s, u"5000"_s).ISlt = 0;
            Add(work, nullptr, u"Z300"_s, u"生コン"_s, u"18-8-25"_s, u"m3"_s, u"10"_s, u"15000"_s,
                u"<st_tankahoseikeisu>1.05</st_tankahoseikeisu>"_s, u"20240401"_s);
            work.Save();
        }
        auto work = std::make_unique<TCalPWork>(db, sheet);
        WholeYen(*work);
        work->Model.RemarksBlock = true;
        EXPECT_TRUE(work->Open());
        return work;
    }

    // Strips the ends and reduces inner runs of blanks to one, so column padding does not matter
    // but a single inner blank stays, as in "(2,000 ) 2,000".
    static QString Trim(const QString &text) { return text.simplified(); }

    // A template because the cost forms and the estimate use different row types with the same
    // seven fields. Code, name, standard and unit are left untrimmed, so stray blanks in them fail
    // a comparison.
    template <class Row> static QString Texts(const Row &r)
    {
        return QStringList{r.Code,        r.Name,        r.Kikaku,       r.Tani,
                           Trim(r.Suryo), Trim(r.Tanka), Trim(r.Kingaku)}
            .join(u'|');
    }
    // Only the cost forms' rows carry previous values. A row without any gives "|||", and a
    // changed one ends in the word, as in "8|15,000|120,000|changed".
    static QString Previous(const TSekPaPrnOptItem_TNK_M &r)
    {
        return QStringList{Trim(r.ZenkaiSuryo), Trim(r.ZenkaiTanka), Trim(r.ZenkaiKingaku),
                           r.Changed ? u"changed"_s : u""_s}
            .join(u'|');
    }
    // Overloaded on the row type, so the same generic lambda in the tests yields six fields for a
    // cost form row and four for an estimate row.
    static QString Remarks(const TSekPaPrnOptItem_TNK_M &r)
    {
        return QStringList{r.KanrihiKbn,  r.Shikyuhin,  r.RomuWarimashi,
                           r.ZairyoHosei, r.TankaHosei, r.TekiyoText}
            .join(u'|');
    }
    static QString Remarks(const TSekPaPrnItem_TNK_M &r)
    {
        return QStringList{r.KanrihiKbn, r.RomuHosei, r.BugakariHosei, r.TankaHosei}.join(u'|');
    }
    // The table's own price is taken as it stands, without thousands separators: "415500" here
    // against "415,500" in the total row.
    template <class Entry> static QString Head(const Entry &t)
    {
        return u"%1|%2|%3|%4|%5|%6|%7|%8"_s.arg(t.Order)
            .arg(t.Jisu)
            .arg(t.Name, t.Kikaku, t.Tani, Trim(t.TaniSuryo), t.Tanka)
            .arg(t.Changed ? u"changed"_s : u""_s);
    }
    // The rows are held by pointer and handed to the function dereferenced, in printing order, so
    // a comparison also checks the order and the number of rows.
    template <class Entry, class F> static QStringList Rows(const Entry &t, F f)
    {
        QStringList out;
        for (const auto &r : t.Rows)
            out << f(*r);
        return out;
    }
};

} // namespace

// Worked by hand, whole yen cut: 普通作業員 20,000 × 1.1 = 22,000 × 3 = 66,000; 鉄筋
// 100,000 × 1.2 = 120,000 × 0.525 (0.5 + 5 %) = 63,000; 型枠工 129,000 × 2 = 258,000; 生コン
// 15,000 × 1.05 = 15,750 × 10 = 157,500; the sheet 415,500.
TEST_P(CalPPrintFeedTest, CostFormsGetEveryTableWithItsRowsAndRemarks)
{
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    auto work = SampleSheet(sheet);
    const TCalPPrintFeed feed(work->Model, CostTableContext(work->Model, false));
    TSekPaPrnOptList_TNK list;
    // Starting at 4 shows that the running number continues from the caller's value (5 and 6),
    // while the number within the sheet starts again at 1.
    int counter = 4;
    feed.FillPrintTables(list, counter);
    EXPECT_EQ(counter, 6);
    ASSERT_EQ(list.Count(), 2);
    const TSekPaPrnOptItem_TNK &first = *list[0];
    EXPECT_EQ(Head(first), u"5|1|掘削|土砂||1.000|415500|"_s);
    EXPECT_EQ(first.TankaNo, work->Model.Root->RowNo);
    EXPECT_FALSE(first.RatioMode);
    EXPECT_EQ(
        Rows(first, [](auto &r) { return Texts(r); }),
        (QStringList{u"C100|型枠工|合板|m2|2|129,000|258,000"_s,
                     u"Z300|生コン|18-8-25|m3|10|15,750|157,500"_s, u"|合　計|||||415,500"_s}));
    // The composite's 8 % leaves no remark in the cost forms, and the concrete shows only its
    // coefficient because its master date equals the design's.
    EXPECT_EQ(Rows(first, [](auto &r) { return Remarks(r); }),
              (QStringList{u"|||||"_s, u"||||単価補正1.05|"_s, u"|||||"_s}));
    const TSbtItem &form = *TCalPSheet::ItemOf(work->Model.LvlItem.TopNode(0));
    EXPECT_EQ(first.Rows[0]->RefTankaNo, form.RowNo) << "a composite row refers to its own table";

    const TSekPaPrnOptItem_TNK &second = *list[1];
    EXPECT_EQ(Head(second), u"6|2|型枠工|合板|m2|1.000|129000|"_s);
    EXPECT_EQ(second.TankaNo, form.RowNo);
    EXPECT_EQ(Rows(second, [](auto &r) { return Texts(r); }),
              (QStringList{u"R001|普通作業員||人|3|22,000|66,000"_s,
                           u"Z100|鉄筋|D13|t|0.525|120,000|63,000"_s, u"|合　計|||||129,000"_s}));
    EXPECT_EQ(Rows(second, [](auto &r) { return Remarks(r); }),
              (QStringList{u"1||労務割増10%|||"_s, u"|||材料補正1.2||適用年月日 2024年03月01日"_s,
                           u"|||||"_s}));
    // The design has no revision, so no row may show a previous value or be marked as changed.
    EXPECT_EQ(Rows(second, [](auto &r) { return Previous(r); }),
              (QStringList{u"|||"_s, u"|||"_s, u"|||"_s}));

    // A second sheet's feed adds only tables the list lacks and numbers on.
    feed.FillPrintTables(list, counter);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(counter, 6);
}

TEST_P(CalPPrintFeedTest, EstimateGetsTheTablesWithItsOwnRemarks)
{
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    auto work = SampleSheet(sheet);
    const TCalPPrintFeed feed(work->Model, CostTableContext(work->Model, false));
    TSekPaPrnList_TNK list;
    int counter = 0;
    ASSERT_TRUE(feed.FillPriceTablePrintList(list, counter));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Head(*list[0]), u"1|1|掘削|土砂||1.000|415500|"_s);
    EXPECT_EQ(Rows(*list[0], [](auto &r) { return Remarks(r); }),
              (QStringList{u"||歩掛補正 8%|"_s, u"|||単価補正係数 1.05"_s, u"|||"_s}));
    EXPECT_EQ(Rows(*list[1], [](auto &r) { return Texts(r); }),
              (QStringList{u"R001|普通作業員||人|3|22,000|66,000"_s,
                           u"Z100|鉄筋|D13|t|0.525|120,000|63,000"_s, u"|合　計|||||129,000"_s}));
    // The estimate writes the row corrections as fractions, 10 % as 0.1 and 5 % as 0.05, and names
    // what they act on, the price or the quantity. The composite's 8 % above stays a percentage.
    EXPECT_EQ(Rows(*list[1], [](auto &r) { return Remarks(r); }),
              (QStringList{u"1|労務補正[単価] 0.1||"_s, u"||歩掛補正[数量] 0.05|"_s, u"|||"_s}));
    EXPECT_FALSE(feed.FillPriceTablePrintList(list, counter)) << "nothing new to add";
}

// A revised design: locked items show their previous values; the cost forms date every
// master-dated row; the estimate skips a sheet whose locked header kept its price.
TEST_P(CalPPrintFeedTest, RevisedDesignShowsPreviousValuesOfLockedItems)
{
    MessageScript script;
    SetRevisionCount(db.WorkId(), 1);
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    auto work = SampleSheet(sheet);
    // Top node 1 is the concrete, the second top-level item. The previous values are put straight
    // into the opened model and not saved, so they hold for this work only.
    TSbtItem &concrete = *TCalPSheet::ItemOf(work->Model.LvlItem.TopNode(1));
    concrete.ZryLock = true;
    // Index 1 of Tanka holds the previous values and index 0 the current ones: 8 × 15,000 =
    // 120,000 before, 10 × 15,750 = 157,500 now.
    concrete.Tanka[1][calcsheets::dvDspSur] = 8;
    concrete.Tanka[1][calcsheets::dvDspTnk] = 15000;
    concrete.Tanka[1][calcsheets::dvDspKin] = 120000;
    TSbtItem &header = *work->Model.Root;
    header.ZryLock = true;
    header.Sub.ZenkPerSury = u"1"_s;
    // The unchanged 258,000 of the composite plus the concrete's previous 120,000 gives 378,000.
    // The composite itself is not locked, so its row shows no previous values.
    header.Tanka[1][calcsheets::dvCldSumKin] = 378000;
    header.Tanka[1][calcsheets::dvDspTnk] = 378000;
    const TCalPPrintFeed feed(work->Model, CostTableContext(work->Model, false));

    TSekPaPrnOptList_TNK forms;
    int counter = 0;
    feed.FillPrintTables(forms, counter);
    ASSERT_EQ(forms.Count(), 2);
    const TSekPaPrnOptItem_TNK &first = *forms[0];
    EXPECT_EQ(Head(first), u"1|1|掘削|土砂||1.000|415500|changed"_s);
    EXPECT_EQ(first.ZenkaiTanka, u"378000"_s);
    EXPECT_EQ(Rows(first, [](auto &r) { return Previous(r); }),
              (QStringList{u"|||"_s, u"8|15,000|120,000|changed"_s, u"||378,000|changed"_s}));
    EXPECT_EQ(first.Rows[1]->TekiyoText, u"適用年月日 2024年04月01日"_s)
        << "a revised design dates the rows of its own master date too";

    TSekPaPrnList_TNK estimate;
    EXPECT_TRUE(feed.FillPriceTablePrintList(estimate, counter));
    // Makes the previous header price equal to the current 415,500. The feed was built before this
    // change and still follows it, so it reads the model at each fill. The whole sheet then drops
    // out, the composite's table included.
    header.Tanka[1][calcsheets::dvDspTnk] = header.Tanka[0][calcsheets::dvDspTnk];
    TSekPaPrnList_TNK unchanged;
    EXPECT_FALSE(feed.FillPriceTablePrintList(unchanged, counter));
    EXPECT_EQ(unchanged.Count(), 0);
}

// A construction package's table goes to the cost forms only with the option on, as composition
// ratios, and never to the estimate.
TEST_P(CalPPrintFeedTest, PackageTablesFollowTheOption)
{
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    {
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        TSbtItem &package =
            Composite(Add(work, nullptr, u"CB100"_s, u"舗装"_s, u""_s, u"m2"_s, u"1"_s, u"0"_s));
        // Its price is the listed amount, so the package module leaves no remainder (諸雑費).
        package.Body.LoadFromString(
            u"<ROOT><blsp_data><sp_dmsttanka>5000</sp_dmsttanka>"
            "<sp_p0000001kin>2000</sp_p0000001kin>"
            "<blsp_zairyodata><sp_no>1</sp_no><sp_cd>Z500</sp_cd><sp_dcikkr>40</sp_dcikkr>"
            "<sp_dkr>40</sp_dkr><sp_dmsttanka>2000</sp_dmsttanka><sp_dkin>2000</sp_dkin>"
            "</blsp_zairyodata></blsp_data></ROOT>"_s);
        // The code matches the component's code in the block above, and the price of 2,000 equals
        // the component's listed amount.
        Add(work, package.Node, u"Z500"_s, u"アスファルト"_s, u""_s, u"t"_s, u"1"_s, u"2000"_s);
        work.Save();
    }
    TCalPWork work(db, sheet);
    WholeYen(work);
    ASSERT_TRUE(work.Open());
    TCalPPrintFeed feed(work.Model, CostTableContext(work.Model, false));
    TSekPaPrnOptList_TNK forms;
    int counter = 0;
    feed.FillPrintTables(forms, counter);
    ASSERT_EQ(forms.Count(), 2);
    EXPECT_FALSE(forms[0]->RatioMode);
    EXPECT_TRUE(forms[1]->RatioMode);
    EXPECT_EQ(forms[1]->Jisu, 2);
    // A ratio table opens with the standard unit price from the block and has no total row. The
    // lambda names QString as its result because Qt's optional string builder would otherwise make
    // "+" return a proxy that refers to temporaries.
    EXPECT_EQ(Rows(*forms[1], [](auto &r) -> QString { return r.Name + u"|"_s + Trim(r.Tanka); }),
              (QStringList{u"標準単価|5,000"_s, u"アスファルト|(2,000 ) 2,000"_s}));

    feed.PackageTables = false;
    TSekPaPrnOptList_TNK without;
    feed.FillPrintTables(without, counter);
    EXPECT_EQ(without.Count(), 1);
    TSekPaPrnList_TNK estimate;
    EXPECT_TRUE(feed.FillPriceTablePrintList(estimate, counter));
    EXPECT_EQ(estimate.Count(), 1);
}

// The track-work edition: 150,000 of work, overheads 10 %, 20 % and 30 % each on the sum
// before it: 15,000, 33,000 and 59,400, in all 257,400.
TEST_P(CalPPrintFeedTest, TrackWorkEstimateCarriesTheOverheadRowsAndFigures)
{
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    TCalPWork work(db, sheet, true);
    WholeYen(work);
    ASSERT_TRUE(work.Open());
    // The item is added after Open, so its amount and the totals must be calculated explicitly
    // below. The rates have to be set before the totals, which work out the overheads, and the
    // amounts have to come before the totals that sum them.
    Add(work, nullptr, u"Z300"_s, u"生コン"_s, u""_s, u"m3"_s, u"10"_s, u"15000"_s);
    work.Price.Rates = {10, 20, 30};
    work.Price.CalcAllItemAmounts();
    work.Price.CalcAllTotals();
    const TCalPPrintFeed feed(work.Model, CostTableContext(work.Model, true));
    TSekPaPrnList_TNK list;
    int counter = 0;
    ASSERT_TRUE(feed.FillPriceTablePrintList(list, counter));
    ASSERT_EQ(list.Count(), 1);
    // The overhead names are taken from the context, so the test checks their order and amounts
    // without fixing their wording.
    const auto names = CostTableContext(work.Model, true).OverheadNames;
    EXPECT_EQ(
        Rows(*list[0], [](auto &r) -> QString { return r.Name + u"|"_s + Trim(r.Kingaku); }),
        (QStringList{u"生コン|150,000"_s, u"小計（純々工事費）|150,000"_s, names[0] + u"|15,000"_s,
                     names[1] + u"|33,000"_s, names[2] + u"|59,400"_s, u"合　計|257,400"_s}));

    TSekPaPrnItem_SKH overhead;
    feed.FillOverheadPrintItem(overhead);
    std::vector<double> values(overhead.Values.begin(), overhead.Values.end());
    // Positions matter here: 0 to 2 are the rates, 3, 5 and 7 the sums each rate applies to, 13 to
    // 15 the same sums again, and 16 to 18 the overheads. For example 165,000 at 20 % gives the
    // 33,000 at position 17.
    EXPECT_EQ(values, (std::vector<double>{10, 20, 30, 150000, 0, 165000, 0, 198000, 0, 0, 0, 0, 0,
                                           150000, 165000, 198000, 15000, 33000, 59400}));
}

// The cases above are TEST_P, which Google Test runs only for an instantiated suite, so this line
// has to name the fixture class.
ZQ_DB_TEST_SUITE(CalPPrintFeedTest);

} // namespace zqtest
