// A 代価表's package item priced through the package module from the parameter set of the
// package master fixture: its rows' prices go into the set, its price and class amounts come
// back, and a supplied material is taken out of the price and priced again.
#include "costcalc/unitprice/CalPPackage.h"
#include "../productivity/PackageMasterFixture.h"
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/Recalc.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace zq::calcsheets;

namespace {

TCalPRounding Rules()
{
    TCalPRounding r;
    r.MRZ = r.Roumu = {kRoundHalfUp, 0};
    r.Kin1 = r.Kin2 = r.Tnk1 = r.Tnk2 = r.PackageTnk = {kRoundHalfUp, 0};
    return r;
}

class CalPPackageTest : public PackageMasterTest
{
protected:
    CalPPackageTest()
        : model(formula, cycle, tree)
        , price(model, Rules())
        , package(model, nullptr)
    {
        model.Header.LsTyp = skPriceBreakdown;
        model.Root = model.NewItem();
        model.Root->Sub.PerSury = QStringLiteral("1");
        model.Project.SystemKubn = 101;
        model.Project.JichitaiCode = QStringLiteral("27000");
        price.Package = &package;
    }
    // The package row with its block and rows made by the module, priced at 25000 and 5000.
    TSbtItem &PackageItem(bool suppliedMaterial)
    {
        TDbTblTool t(&db);
        model.Tool = &t;
        TSbtItem *p = model.NewItem();
        p->Sub.Code = QStringLiteral("CB001");
        p->Sub.ZairDist = kZairComposite;
        p->Sub.PerSury = QStringLiteral("1");
        p->Sub.mstymd = QStringLiteral("20240601");
        p->Sryo = QStringLiteral("2");
        model.AttachItem(p, nullptr, amAddChildLast);
        TRPModule engine;
        WritePackageBlock(Package(), p->Body, engine, {});
        TSPModule m;
        m.Setup(package, &tree, t, p->Sub.mstymd, model.Project.JichitaiCode, 101);
        m.FillRows(p->Node);
        for (int i = 0; i < p->Node->ChildCount(); ++i) {
            TSbtItem &c = *p->Node->Child(i)->DataAs<TSbtItem>();
            c.Tanka[0].InpTnk = c.Sub.Code == QLatin1String("R001")   ? QStringLiteral("25000")
                                : c.Sub.Code == QLatin1String("Z001") ? QStringLiteral("5000")
                                                                      : QString();
            if (c.Sub.Code == QLatin1String("Z001") && suppliedMaterial)
                c.Komk.SFlg = true;
        }
        price.CalcAllItemAmounts();
        price.CalcAllTotals();
        model.Tool = nullptr;
        return *p;
    }

    TFormulaSheet formula;
    TRecalcCycle cycle;
    TVstNodes tree;
    TCalPSheet model;
    TCalPPrice price;
    TCalPPackage package;
};

TEST_P(CalPPackageTest, ThePackagePriceIsTheSetsPriceForItsRowsPrices)
{
    const TSbtItem &p = PackageItem(false);
    ASSERT_EQ(p.Node->ChildCount(), 3);
    // 10000 × (0.25 × 25000/20000 + 0.25 + 0.125 × 5000/4000 + 0.125 + 0.125 + 0.125), up.
    EXPECT_EQ(double(p.Tanka[0][dvCldSumKin]), 10940);
    EXPECT_EQ(double(p.Tanka[0][dvDspTnk]), 10940);
    EXPECT_EQ(double(p.Tanka[0][dvDspKin]), 21880);
    EXPECT_EQ(p.Tanka[0].InpTnk, QStringLiteral("10940"));
    // The labour item's amount in class "1", the material's in class "2".
    EXPECT_EQ(double(p.Tanka[0].Kanrihi[2]), 3419);
    EXPECT_EQ(double(p.Tanka[0].Kanrihi[3]), 1710);
    TXMLNode *b = PackageOf(p);
    EXPECT_EQ(Text(p.Body, b, "%sp_xx000001kin"), QStringLiteral("1708"));
}

TEST_P(CalPPackageTest, ASuppliedMaterialIsTakenOutOfThePriceAndThePackagePricedAgain)
{
    const TSbtItem &p = PackageItem(true);
    // 10937.5 − 1709.375 = 9228.125, up to four digits: 9229; the supplied amount 1710.
    EXPECT_EQ(double(p.Tanka[0][dvCldSumKin]), 9229);
    EXPECT_EQ(double(p.Tanka[0][dvCldSumKins]), 1710);
    EXPECT_EQ(double(p.Tanka[0][dvDspTnks]), 1710);
    EXPECT_EQ(double(p.Tanka[0].KanrihiS[3]), 1710);
    TXMLNode *b = PackageOf(p);
    EXPECT_EQ(Text(p.Body, b, "%sp_p0000001kin"), QStringLiteral("9229"));
    // Priced again at 9229: labour 2884.0625 up to 2885, its rest 2307.25 up to 2308, the
    // material's rest 1153.625 up to 1154; the supplied material stays in the remainder.
    EXPECT_EQ(Text(p.Body, b, "%sp_xx000001kin"), QStringLiteral("2882"));
}

ZQ_DB_TEST_SUITE(CalPPackageTest);

} // namespace
} // namespace zqtest
