// The price calculation of a 代価表 against prices worked by hand from the rules: each code
// kind's unit price and amount (the amount is the quantity times the rounded price, rounded once),
// 諸雑費 items over their target groups, composite, package and header totals with the
// management-cost classes, and the track-work quotation's three overhead steps.
#include "costcalc/unitprice/CalPPrice.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// One decimal half-up for prices, whole yen cut for top-level amounts, half-up below.
TCalPRounding Rules()
{
    TCalPRounding r;
    r.MRZ = {kRoundHalfUp, 1};
    r.Roumu = {kRoundDown, 0};
    r.Kin1 = {kRoundDown, 0};
    r.Kin2 = {kRoundHalfUp, 0};
    r.Tnk1 = {kRoundDown, 0};
    r.Tnk2 = {kRoundHalfUp, 0};
    r.PackageTnk = {kRoundHalfUp, 0};
    r.Syozappi = {kRoundDown, 0};
    r.SyokeK = r.SyokeG = r.SyokeI = {kRoundDown, 0};
    return r;
}

class CalPPriceTest : public ::testing::Test
{
protected:
    CalPPriceTest()
        : model(sheet, cycle, tree)
        , price(model, Rules())
    {
        model.Header.LsTyp = skPriceBreakdown;
        model.Root = model.NewItem();
        model.Root->Sub.PerSury = u"1"_s;
    }
    TSbtItem &Add(TSbtItem *parent, const QString &code, const QString &sryo,
                  const QString &inptnk = QString())
    {
        TSbtItem *item = model.NewItem();
        item->Sub.Code = code;
        item->Sryo = sryo;
        item->Tanka[0].InpTnk = inptnk;
        model.AttachItem(item, parent ? parent->Node : nullptr, amAddChildLast);
        return *item;
    }
    TSbtItem &Composite(TSbtItem *parent, const QString &code, const QString &perSury,
                        const QString &sryo)
    {
        TSbtItem &c = Add(parent, code, sryo);
        c.Sub.ZairDist = kZairComposite;
        c.Sub.PerSury = perSury;
        return c;
    }
    static double V(const TSbtItem &item, TDruvoValue v) { return double(item.Tanka[0][v]); }

    TFormulaSheet sheet;
    TRecalcCycle cycle;
    TVstNodes tree;
    TCalPSheet model;
    TCalPPrice price;
};

} // namespace

TEST_F(CalPPriceTest, ItemAmountByCodeKind)
{
    struct Case
    {
        const char *what;
        const char *code;
        const char *sryo;
        const char *inptnk;
        std::function<void(TSbtItem &)> setup;
        bool underComposite;
        double dspsur, dsptnk, dspkin, dspkins;
    };
    const auto none = [](TSbtItem &) {};
    const Case cases[] = {
        // 123.45 -> 123.5; 2.5 x 123.5 = 308.75, cut at top level, half-up below.
        {"material", "Z001", "2.5", "123.45", none, false, 2.5, 123.5, 308, 0},
        {"material below", "Z001", "2.5", "123.45", none, true, 2.5, 123.5, 309, 0},
        // 123.45 x 1.1 = 135.795 -> 135.8; x 2.5 = 339.5 -> 339.
        {"material coefficient", "Z001", "2.5", "123.45",
         [](TSbtItem &i) { i.Komk.ZairyoHoseiKeisu = 1.1L; }, false, 2.5, 135.8, 339, 0},
        {"supplied material", "Z001", "2.5", "123.45", [](TSbtItem &i) { i.Komk.SFlg = true; },
         false, 2.5, 123.5, 0, 308},
        // The text coefficient multiplies the typed price first: 100 x 1.2345 = 123.45.
        {"price coefficient", "Z001", "2.5", "100",
         [](TSbtItem &i) { i.Komk.TankaHoseiKeisu = u"1.2345"_s; }, false, 2.5, 123.5, 308, 0},
        // The registered price takes no material coefficient.
        {"registered", "Y001", "2", "99.95", [](TSbtItem &i) { i.Komk.ZairyoHoseiKeisu = 2; },
         false, 2, 100.0, 200, 0},
        // 12345.6 x 1.1 = 13580.16, cut to 13580 by the labour rule; x 3 = 40740.
        {"labour surcharge", "R001", "3", "12345.6", [](TSbtItem &i) { i.Komk.RoumuHoseiRtu = 10; },
         false, 3, 13580, 40740, 0},
        {"machine", "M001", "1.5", "1000.04", none, false, 1.5, 1000.0, 1500, 0},
        // Special codes are priced as typed by the general rule: 10.06 -> 10.1, x 3 = 30.3.
        {"special", "V1", "3", "10.06", none, false, 3, 10.1, 30, 0},
        {"other code", "K001", "10", "7.77", none, false, 10, 7.8, 78, 0},
        {"nonsense price", "Z001", "2", "abc", none, false, 2, 0, 0, 0},
        {"misc cost", "ZS001", "5", "100", none, false, 5, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSbtItem *parent =
            c.underComposite ? &Composite(nullptr, u"D9"_s, u"1"_s, u"1"_s) : nullptr;
        TSbtItem &item = Add(parent, QString::fromLatin1(c.code), QString::fromLatin1(c.sryo),
                             QString::fromLatin1(c.inptnk));
        c.setup(item);
        price.CalcItemAmount(item);
        EXPECT_EQ(V(item, dvDspSur), c.dspsur);
        EXPECT_DOUBLE_EQ(V(item, dvDspTnk), c.dsptnk);
        EXPECT_EQ(V(item, dvDspKin), c.dspkin);
        EXPECT_EQ(V(item, dvDspKins), c.dspkins);
    }
}

// A priced child of a package item gets a unit price only: 1000.04 + 10 % productivity
// correction = 1100.044 -> 1100.0.
TEST_F(CalPPriceTest, PackageChildGetsAUnitPriceOnly)
{
    TSbtItem &package = Composite(nullptr, u"DCB001"_s, u"1"_s, u"1"_s);
    TSbtItem &machine = Add(&package, u"M002"_s, u"4"_s, u"1000.04"_s);
    machine.Komk.BugakariHoseiRtu = 10;
    machine.Sub.hoseitaiflg = u"1"_s;
    price.CalcItemAmount(machine);
    EXPECT_DOUBLE_EQ(V(machine, dvDspTnk), 1100.0);
    EXPECT_EQ(V(machine, dvDspSur), 0);
    EXPECT_EQ(V(machine, dvDspKin), 0);
}

// 12,345 in group 1: 5 % gives 617.25, cut to 617; ZS3 lifts 12,345 to 12,350 (5); group 2 holds
// only a supplied amount (1,000, 10 % = 100); an item rating itself waits and ends at 0, as does
// one of no group; an item rating a later one waits one pass.
TEST_F(CalPPriceTest, MiscItemsRateTheirTargetGroups)
{
    auto member = [&](const QString &code, double amount, int group, bool supplied = false) {
        TSbtItem &i = Add(nullptr, code, u"1"_s);
        i.Komk.Zs[size_t(group - 1)] = true;
        i.Komk.SFlg = supplied;
        i.Tanka[0][supplied ? dvDspKins : dvDspKin] = amount;
        return &i;
    };
    auto misc = [&](const QString &code, const QString &group, const QString &percent) {
        TSbtItem &i = Add(nullptr, code, percent);
        i.Komk.ZsFlg = group;
        i.Tanka[0][dvDspSur] = StrToFloatSafe(percent);
        return &i;
    };
    TSbtItem *later = misc(u"ZS005"_s, u"4"_s, u"10"_s);
    member(u"Z1"_s, 12000, 1);
    member(u"Z2"_s, 345, 1);
    member(u"Z3"_s, 1000, 2, true);
    TSbtItem *m1 = misc(u"ZS001"_s, u"1"_s, u"5"_s);
    m1->Komk.Zs[3] = true; // rated by the first one
    TSbtItem *m2 = misc(u"ZS3A"_s, u"1"_s, u"0"_s);
    TSbtItem *m3 = misc(u"ZS002"_s, u"2"_s, u"10"_s);
    TSbtItem *self = misc(u"X001"_s, u"3"_s, u"10"_s);
    self->Komk.Zs[2] = true;
    self->Tanka[0][dvDspKin] = 50;
    TSbtItem *noGroup = misc(u"ZS004"_s, u"7"_s, u"10"_s);
    noGroup->Tanka[0][dvDspKin] = 50;
    price.CalcMiscItems(*model.Root);
    EXPECT_EQ(V(*m1, dvDspKin), 617);
    EXPECT_EQ(V(*m2, dvDspKin), 5);
    EXPECT_EQ(V(*m3, dvDspKin), 100);
    EXPECT_EQ(V(*later, dvDspKin), 61) << "617 x 10 %, after one pass of waiting";
    EXPECT_EQ(V(*self, dvDspKin), 0);
    EXPECT_EQ(V(*noGroup, dvDspKin), 0);
}

// The first ZS8 item lowers the children's sum to four significant digits: 12,345 -> 12,340.
TEST_F(CalPPriceTest, Zs8LowersTheSumToFourDigits)
{
    TSbtItem &a = Add(nullptr, u"Z1"_s, u"1"_s);
    a.Tanka[0][dvDspKin] = 12345;
    TSbtItem &z = Add(nullptr, u"ZS8A"_s, u"0"_s);
    z.Komk.ZsFlg = u"1"_s;
    TSbtItem &second = Add(nullptr, u"ZS8B"_s, u"0"_s);
    second.Komk.ZsFlg = u"1"_s;
    price.CalcMiscItems(*model.Root);
    EXPECT_EQ(V(z, dvDspKin), -5);
    EXPECT_EQ(V(second, dvDspKin), 0);
}

// A composite of unit quantity 2 over its selected children 1,000 (class "1") and 501 (no
// class) and a supplied 300 (class "2"): unit price 750.5 -> 751 and 150, amount 3 x 751. The
// header takes the composite's classes per unit times its quantity used.
TEST_F(CalPPriceTest, CompositeAndHeaderTotalsMoveClasses)
{
    TSbtItem &comp = Composite(nullptr, u"D001"_s, u"2"_s, u"3"_s);
    auto child = [&](double kin, double kins, const char *cls, quint8 selected = 1) {
        TSbtItem &c = Add(&comp, u"Z"_s, u"1"_s);
        c.Tanka[0][dvDspKin] = kin;
        c.Tanka[0][dvDspKins] = kins;
        c.Sub.kanrihikbn = QString::fromLatin1(cls);
        c.ISlt = selected;
    };
    child(1000, 0, "1");
    child(501, 0, "");
    child(999, 0, "1", 0);
    child(0, 300, "2");
    price.CalcItemTotal(comp);
    EXPECT_EQ(V(comp, dvCldSumKin), 1501);
    EXPECT_EQ(V(comp, dvCldSumKins), 300);
    EXPECT_EQ(V(comp, dvDspTnk), 751);
    EXPECT_EQ(V(comp, dvDspTnks), 150);
    EXPECT_EQ(comp.Tanka[0].InpTnk, u"751"_s);
    EXPECT_EQ(V(comp, dvDspKin), 2253);
    EXPECT_EQ(V(comp, dvDspKins), 450);
    EXPECT_EQ(double(comp.Tanka[0].Kanrihi[2]), 1000);
    EXPECT_EQ(double(comp.Tanka[0].Kanrihi[0]), 501);
    EXPECT_EQ(double(comp.Tanka[0].KanrihiS[3]), 300);

    price.CalcItemTotal(*model.Root);
    const TKeiyakuItem &h = model.Root->Tanka[0];
    EXPECT_EQ(double(h[dvCldSumKin]), 2253);
    EXPECT_EQ(double(h[dvDspTnk]), 2253);
    EXPECT_EQ(double(h.Kanrihi[2]), 1500) << "1000 / 2 x 3";
    EXPECT_EQ(double(h.Kanrihi[0]), 753);
    EXPECT_EQ(double(h.KanrihiS[3]), 450);
    EXPECT_EQ(double(h.KanrihiS[0]), 0);

    comp.Sub.PerSury = u"0"_s;
    price.CalcItemTotal(comp);
    EXPECT_EQ(V(comp, dvDspTnk), 0);
    EXPECT_EQ(V(comp, dvCldSumKin), 1501);
}

// The track-work quotation over the header above at 10, 20 and 5 %: 純々工事費 753 -> 75;
// 純工事費 2,328 -> 465; 工事原価 2,793 -> 139; total 2,932. With aggregation kind 2 there is no
// overhead.
TEST_F(CalPPriceTest, TrackWorkOverheadSteps)
{
    TSbtItem &comp = Composite(nullptr, u"D001"_s, u"2"_s, u"3"_s);
    model.Root->Tanka[0].Kanrihi = {};
    comp.Tanka[0][dvDspKin] = 2253;
    comp.Tanka[0][dvDspKins] = 450;
    comp.Tanka[0][dvDspSur] = 3;
    comp.Tanka[0].Kanrihi[2] = 1000;
    comp.Tanka[0].KanrihiS[3] = 300;
    price.TrackWork = true;
    price.Rates = {10, 20, 5};
    price.CalcItemTotal(*model.Root);
    const TKeiyakuItem &h = model.Root->Tanka[0];
    EXPECT_EQ(double(h[dvHeadHitaisyoKJ]), 1500);
    EXPECT_EQ(double(h[dvHeadHitaisyoKS]), 450);
    EXPECT_EQ(double(h[dvHeadTaisyoK]), 753);
    EXPECT_EQ(double(h[dvHeadKinK]), 75);
    EXPECT_EQ(double(h[dvHeadTaisyoGJ]), 2328);
    EXPECT_EQ(double(h[dvHeadTaisyoG]), 2328);
    EXPECT_EQ(double(h[dvHeadKinG]), 465);
    EXPECT_EQ(double(h[dvHeadTaisyoIJ]), 2793);
    EXPECT_EQ(double(h[dvHeadKinI]), 139);
    EXPECT_EQ(double(h[dvHeadKSumKin]), 2932);
    EXPECT_EQ(double(h[dvDspTnk]), 2932);

    price.AggregationKind2 = true;
    price.CalcItemTotal(*model.Root);
    EXPECT_EQ(double(h[dvHeadKSumKin]), 2253);
    EXPECT_EQ(double(h[dvHeadKinK]), 0);
    EXPECT_EQ(double(h[dvHeadRitsuK]), 0);
}

// A package item priced from its "%blsp_data": the supplied part (800.4 before rounding) comes
// off the price before rounding (5,000.4 - 800.4 = 4,200), and the components fill the classes.
TEST_F(CalPPriceTest, PackageItemFromItsPackageBlock)
{
    TSbtItem &p = Composite(nullptr, u"DCB001"_s, u"1"_s, u"2"_s);
    p.Body.LoadFromString(
        u"<ROOT><blsp_data><sp_p0000001kin>5000</sp_p0000001kin>"
        "<sp_p0000001maekin>5000.4</sp_p0000001maekin>"
        "<blsp_roumudata><sp_cmstkanrihi>1</sp_cmstkanrihi><sp_dkin>3000</sp_dkin></blsp_roumudata>"
        "<blsp_zairyodata><sp_cmstkanrihi>2</sp_cmstkanrihi><sp_cshikyuhin>1</sp_cshikyuhin>"
        "<sp_dkin>800</sp_dkin><sp_dmaekin>800.4</sp_dmaekin></blsp_zairyodata>"
        "</blsp_data></ROOT>"_s);
    price.CalcItemTotal(p);
    EXPECT_EQ(V(p, dvCldSumKin), 4200);
    EXPECT_EQ(V(p, dvCldSumKins), 800);
    EXPECT_EQ(V(p, dvDspTnk), 4200);
    EXPECT_EQ(V(p, dvDspKin), 8400);
    EXPECT_EQ(V(p, dvDspKins), 1600);
    EXPECT_EQ(double(p.Tanka[0].Kanrihi[2]), 3000);
    EXPECT_EQ(double(p.Tanka[0].KanrihiS[3]), 800);
}

// The whole chain: amounts first, then totals from the bottom up.
TEST_F(CalPPriceTest, AllAmountsThenAllTotals)
{
    TSbtItem &comp = Composite(nullptr, u"D001"_s, u"2"_s, u"3"_s);
    Add(&comp, u"Z001"_s, u"2.5"_s, u"123.45"_s); // 308.75 -> 309 below the top
    Add(&comp, u"R001"_s, u"1"_s, u"200"_s);
    Add(nullptr, u"Z002"_s, u"1"_s, u"10"_s);
    price.CalcAllItemAmounts();
    price.CalcAllTotals();
    // (309 + 200) / 2 = 254.5 -> 255; 3 x 255 = 765; the header 765 + 10.
    EXPECT_EQ(V(comp, dvDspTnk), 255);
    EXPECT_EQ(V(comp, dvDspKin), 765);
    EXPECT_EQ(double(model.Root->Tanka[0][dvCldSumKin]), 775);
}

// Each registered-price child goes to the picker, numbered among its siblings, then the picker
// goes down a level.
TEST_F(CalPPriceTest, RegisteredPricesArePickedChildByChild)
{
    TSbtItem &comp = Composite(nullptr, u"D001"_s, u"1"_s, u"1"_s);
    comp.Sub.Name = u"舗装工"_s;
    Add(&comp, u"Y001"_s, u"1"_s).Sub.Name = u"区画線"_s;
    TSbtItem &inner = Composite(&comp, u"D002"_s, u"1"_s, u"1"_s);
    inner.Sub.Name = u"下層"_s;
    Add(&inner, u"Y003"_s, u"1"_s);
    Add(&comp, u"Y002"_s, u"1"_s);
    QStringList titles;
    price.PickRegisteredPrices(comp.Node, [&](TSbtItem &item, const QString &title) {
        titles << title;
        item.Sub.Kika = u"幅15cm"_s;
    });
    EXPECT_EQ(titles,
              (QStringList{u"[1/2] D001 舗装工"_s, u"[1/1] D002 下層"_s, u"[2/2] D001 舗装工"_s}));
    EXPECT_EQ(comp.Node->GetFirstChild()->Text(), u"区画線／幅15cm"_s);
}

} // namespace zqtest
