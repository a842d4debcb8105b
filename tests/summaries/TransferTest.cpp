// The quantity transfer and the two walks it shares with the summaries, over a small work on
// both back ends: which nodes the tally walk takes up, the design quantity of items in an initial
// and a changed design, the material rows of a 代価表, and a transfer stopped half way.
#include "SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/LibRound.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "summaries/PriceRows.h"
#include "summaries/TallyWalk.h"
#include "summaries/TenkiMdl.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

struct Walked : ITallyVisitor
{
    QStringList visited;
    QStringList dropped;
    int reached = 0;
    TVstDisp *disp = nullptr;
    void Reached(TVstNode *) override { ++reached; }
    void Dropped(TVstNode *node) override { dropped << disp->Record(node)->TrNam; }
    void Visit(TVstNode *, TTrObj &record, TTblTRW &row) override
    {
        EXPECT_EQ(row.GetInteger(trwTREENO), record.TrNo);
        visited << record.TrNam;
    }
};

class TransferTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        m_saved = GlobalSettings;
        // 河川 > 工事 > 工種A > 種別A (items 100.. of the cases); 工種B whose only item is not
        // tallied; 工種C not picked up, with a tallied item below.
        TopRows();
        Row(work, 5, 2, 2, 1, "工種B", 0, kTallied);
        Row(work, 6, 3, 5, 0, "種別B", 0, kTallied);
        Row(work, 30, 4, 6, 0, "集計外", 0, "000001100");
        Row(work, 7, 2, 2, 2, "工種C", 0, kTallied);
        Set<TTblTRW>(7, {{trwSENTAKUSIGN, 0}});
        Row(work, 8, 3, 7, 0, "種別C", 0, kTallied);
        Row(work, 31, 4, 8, 0, "下の細別", 0, kTallied);
    }
    void TearDown() override
    {
        GlobalSettings = m_saved;
        SummaryWorkTest::TearDown();
    }
    void Transfer()
    {
        ASSERT_NO_FATAL_FAILURE(Load());
        Run();
    }
    // Opening the design read its options: the tests' own come after.
    void Run()
    {
        GlobalSettings.BasicMarumeLv6SuryCopy = true;
        GlobalSettings.BasicSumMPlanNumCal = true;
        GlobalSettings.BasicSumStyle_08000 = 0;
        TNoTransferProgress progress;
        TransferQuantities(db, disp, progress);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TZQRegistry m_saved;
};

TEST_P(TransferTest, TheTallyWalkPassesOverNodesAsItsOptionsSay)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    const struct
    {
        TTallyPass branch, item, unpicked;
        const char *visited;
        const char *dropped;
    } cases[] = {
        // The transfer's walk: an unpicked node's children still count, an untallied item not.
        {TTallyPass::Visit, TTallyPass::Jump, TTallyPass::Skip,
         "工事,工種A,種別A,工種B,種別B,種別C,下の細別", ""},
        // A summary's pane: untallied branches and unpicked nodes go with their subtrees.
        {TTallyPass::Drop, TTallyPass::Drop, TTallyPass::Drop, "工事,工種A,種別A", "工種B,工種C"},
        {TTallyPass::Jump, TTallyPass::Drop, TTallyPass::Jump, "工事,工種A,種別A", ""},
        {TTallyPass::Skip, TTallyPass::Drop, TTallyPass::Skip, "工事,工種A,種別A,種別C,下の細別",
         "集計外"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.visited);
        auto rows = WorkTable<TTblTRW>(work);
        Walked walked;
        walked.disp = &disp;
        TTallyWalkOptions options;
        options.UntalliedBranch = c.branch;
        options.UntalliedItem = c.item;
        options.NotPickedUp = c.unpicked;
        WalkTallied(disp, *rows, options, walked);
        EXPECT_EQ(walked.visited.join(u','), U(c.visited));
        EXPECT_EQ(walked.dropped.join(u','), U(c.dropped));
    }
}

TEST_P(TransferTest, ItemsTakeTheirDesignQuantityFromTheCalculatedOne)
{
    const Extended calc = 12.3456L;
    const struct
    {
        int revision;
        const char *unit;
        QString conversion;
        QString block;
        Extended calculated, previousCalc, previousPlan;
        Extended expected; // -1: KONKPLANNUM untouched
    } cases[] = {
        {0, "m3", {}, {}, calc, 0, 0, calc},
        {0, "m", ConversionText("m2", 4), {}, calc, 0, 0, calc / 4},
        {0, "ｍ", ConversionText("Ｍ", 4), {}, calc, 0, 0, calc}, // the same unit, folded
        {0, "m", ConversionText("m2", 0), {}, calc, 0, 0, calc},  // factor 0 counts as 1
        {0, "式", ConversionText("m2", 4), {}, calc, 0, 0, calc},
        {0, "m3", {}, Block({{"%inp_plannum", "1"}}), calc, 0, 0, -1},
        {0, "m3", {}, Block({{"%ren_plannum", "1"}}), calc, 0, 0, -1},
        // Changed design, a rounding of one decimal: within the tolerance the previous design
        // quantity stays; outside it the rounded new one comes.
        {1, "m3", {}, {}, 10.04L, 10.02L, 9.5L, 9.5L},
        {1, "m3", {}, {}, 10.26L, 10.02L, 9.5L, RoundValue(1, 1, 10.26L)},
        {1, "m", ConversionText("m2", 4, 1, 2), {}, 12.35L, 0, 0, RoundValue(1, 2, 12.35L / 4)},
        {1, "式", {}, {}, calc, 0, 0, calc},
    };
    Row(work, 40, 4, 4, 50, "不読", 0, kTallied);
    for (int revision : {0, 1}) {
        SCOPED_TRACE(revision);
        SetRevisionCount(work, revision);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto &c = cases[i];
            const qint32 no = 100 + qint32(i);
            if (revision == 0)
                Row(work, no, 4, 4, qint32(i), "細別", 0, kTallied);
            Set<TTblTRW>(no, {{trwMSYOTANI, U(c.unit)},
                              {trwTREEMARUME, RoundingText(1, 1)},
                              {trwCONVERTTBL, c.conversion},
                              {trwTREESANSIKI, c.block},
                              {trwKONKCALCNUM, double(c.calculated)},
                              {trwZENKCALCNUM, double(c.previousCalc)},
                              {trwZENKPLANNUM, double(c.previousPlan)},
                              {trwKONKPLANNUM, -1.0}});
        }
        Set<TTblTRW>(30, {{trwKONKCALCNUM, 5.0}, {trwKONKPLANNUM, -1.0}});
        Set<TTblTRW>(4, {{trwKONKCALCNUM, 7.25}, {trwKONKPLANNUM, -1.0}});
        ASSERT_NO_FATAL_FAILURE(Transfer());
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto &c = cases[i];
            if (c.revision != revision)
                continue;
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(100 + qint32(i), trwKONKPLANNUM)),
                             double(c.expected));
        }
        EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(4, trwKONKPLANNUM)), 7.25); // a 種別 as it is
        EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(30, trwKONKPLANNUM)), -1);  // not tallied
        EXPECT_TRUE(db.Modified);
    }
}

TEST_P(TransferTest, TheContractQuantityFollowsWithItsOption)
{
    Row(work, 100, 4, 4, 0, "手入力", 0, kTallied);
    Set<TTblTRW>(100, {{trwTREESANSIKI, Block({{"%inp_plannum", "1"}})},
                       {trwKONKCALCNUM, 3.0},
                       {trwKONKPLANNUM, 2.0}});
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.BasicSumStyle_6 = true;
    Run();
    EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(100, trwKONKPLANNUM)), 2.0);
    EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(100, trwKONKKEIYAKNUM)), 2.0);
    EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(31, trwKONKKEIYAKNUM)), 0.0);
}

TEST_P(TransferTest, MaterialRowsOfTheOnlyPriceSheetTakeTheirDesignQuantity)
{
    Row(work, 100, 4, 4, 0, "代価のある細別", 0, kTallied);
    Row(work, 101, 4, 4, 1, "代価が二つ", 0, kTallied);
    Sheet(work, 200, 100, skPriceBreakdown, "代価", 0);
    Sheet(work, 201, 101, skPriceBreakdown, "代価1", 0);
    Sheet(work, 202, 101, skPriceBreakdown, "代価2", 1);
    const QString m3 = Block({{"%unt", "m3"}});
    const QString lump = Block({{"%unt", "式"}});
    Material(1000, 200, 0, Block({{"%per", "10"}, {"%unt", "m"}}), 0,
             {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}}); // the root row
    const struct
    {
        QString block;
        Extended num1;
        std::initializer_list<std::pair<int, QVariant>> more;
        Extended initial; // -1: untouched
        Extended changed;
    } rows[] = {
        {m3, 2.5L, {}, 2.5L, 2.5L},
        {lump, 0.3L, {}, 1, 1},
        {lump, 0, {}, 0, 0},
        {m3, 2.5L, {{tlwFLAG, QString().leftJustified(32, u'0')}}, -1, -1}, // not counted
        {m3, 2.5L, {{tlwDELCOUNT, 3}}, -1, -1},
        {m3, 2.5L, {{tlwSENTAKUSIGN, 0}}, -1, -1},
        {m3, 2.5L, {{tlwTANSLISTLEVEL, 5}}, -1, -1},
        {Block({{"%unt", "m3"}, {"%inp_plannum", "1"}}), 2.5L, {}, -1, -1},
        // Converted into tonnes at one decimal.
        {m3, 2.34L, {{tlwCONVERTTBL, ConversionText("t", 2, 1, 1)}}, 1.2L, 1.2L},
        // The row's own total rounding (down to units) and a row without one: it does not
        // take the one before.
        {m3, 2.7L, {{tlwTANSLISTMARUME, TotalRoundingText(2, 0)}}, 2.7L, RoundValue(2, 0, 2.7L)},
        {m3, 2.7L, {}, 2.7L, 2.7L},
        // Within the tolerance of the previous design quantity it stays.
        {m3,
         4.0004L,
         {{tlwZENKTANSPLANNUM, 4.0}, {tlwTANSLISTMARUME, TotalRoundingText(1, 2)}},
         4.0004L,
         4.0L},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Material(1001 + qint32(i), 200, qint32(i), rows[i].block, rows[i].num1, rows[i].more);
        Material(2001 + qint32(i), 201, qint32(i), rows[i].block, rows[i].num1, rows[i].more);
    }
    for (int revision : {0, 1}) {
        SCOPED_TRACE(revision);
        SetRevisionCount(work, revision);
        ASSERT_NO_FATAL_FAILURE(Transfer());
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(i);
            const Extended expected = revision == 0 ? rows[i].initial : rows[i].changed;
            EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(1001 + qint32(i), tlwTANSPLANNUM)),
                             double(expected));
            EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(2001 + qint32(i), tlwTANSPLANNUM)), -1);
        }
        EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(1000, tlwTANSPLANNUM)), -1); // the root row
    }
}

TEST_P(TransferTest, AnUnreadableBlockStopsTheTransferWithNothingChanged)
{
    Row(work, 100, 4, 4, 0, "前の細別", 0, kTallied);
    Row(work, 101, 4, 4, 1, "壊れた細別", 0, kTallied);
    Set<TTblTRW>(100, {{trwKONKCALCNUM, 3.0}});
    Set<TTblTRW>(101, {{trwKONKCALCNUM, 4.0}, {trwTREESANSIKI, U("壊れた<ブロック>")}});
    ASSERT_NO_FATAL_FAILURE(Load());
    const QStringList before = Dump(work);
    try {
        Run();
        ADD_FAILURE() << "the transfer went on";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(U("「壊れた細別」"))) << e.what();
    }
    EXPECT_EQ(Dump(work), before);
}

TEST(TransferRules, AtLeastOneAndTheRoundedChoiceOfARow)
{
    EXPECT_EQ(AtLeastOne(0), 1);
    EXPECT_EQ(AtLeastOne(-3), 1);
    EXPECT_EQ(AtLeastOne(0.5L), 1);
    EXPECT_EQ(AtLeastOne(4), 4);
    TLsCnvMarume off;
    TMarume m;
    ClearMarume(m);
    m.G.Kind = 1;
    m.G.Digits = 1;
    off.AllKind = 1;
    off.AllDigits = 1;
    EXPECT_EQ(ChooseRoundedLsValue(off, m, U("m3"), 5.04L, 5.0L), 5.0L);
    EXPECT_EQ(ChooseRoundedLsValue(off, m, U("m3"), 5.26L, 5.0L), RoundValue(1, 1, 5.26L));
    TLsCnvMarume on = off;
    on.Active = 1;
    on.Unit = U("t");
    on.ConvKind = 2;
    on.ConvDigits = 0;
    EXPECT_EQ(ChooseRoundedLsValue(on, m, U("t"), 7.9L, 0), RoundValue(2, 0, 7.9L));
}

ZQ_DB_TEST_SUITE(TransferTest);

} // namespace
