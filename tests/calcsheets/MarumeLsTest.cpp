// The rounding settings without their window: several rows merged into one view and written
// back, the digit lists per sheet kind, the linked view, the tally sheet's question, the keep
// values of a sheet's own rounding and the master look-up of a unit-price row.
#include "calcsheets/MarumeLs.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// A row's two buffers as the database layer hands them over. Both rows of a pair start from the
// same defaults, so a merge finds just the differences a test puts in. The rounding is initialised
// for skUnitQuantityCalc even where the sheet is opened under another kind.
struct Row
{
    TLsCnvMarume cnv;
    TMarume marume;
    Row() { InitMarume(skUnitQuantityCalc, marume); }
};

TLsObj Sheet(int kind)
{
    TLsObj s;
    s.LsTyp = kind;
    return s;
}

// The row-level protocol: the first row copied, the others merged, then Setup.
struct RowLevel
{
    TMarumeLs model;
    TLsCnvMarume cnv;
    TMarume marume;
    // The model works on the merged copies held here, not on a row: Ok stores into cnv and marume,
    // and ApplyToRow carries them to the rows afterwards. Keep the RowLevel in place after Open,
    // since Setup was given the address of cnv. The list of rows must not be empty, as the first
    // one is copied.
    void Open(std::vector<Row *> rows, int kind, TMyFieldAccess *tree = nullptr,
              const TZryObj *material = nullptr)
    {
        // The marks start as common and merging clears those whose values differ, so this has to
        // run before the first MergeRow.
        model.SetAllCommon();
        cnv = rows.front()->cnv;
        marume = rows.front()->marume;
        // Row 0 is already in the view, so merging begins at 1. With a single row the loop does
        // nothing and Setup is told that there is no multiple selection.
        for (size_t i = 1; i < rows.size(); ++i)
            model.MergeRow(cnv, rows[i]->cnv, marume, rows[i]->marume);
        model.Setup(tree, Sheet(kind), material, &cnv, marume, rows.size() > 1, false);
    }
    void OkAndApply(std::vector<Row *> rows)
    {
        // A failed ASSERT leaves just this helper: the rows stay untouched and the calling test
        // goes on to its own checks.
        ASSERT_TRUE(model.Ok());
        for (Row *r : rows)
            model.ApplyToRow(cnv, r->cnv, marume, r->marume);
    }
};

TEST(MarumeLsTest, DifferingCaseDigitsStayPerRowWhileCommonSettingsReachEveryRow)
{
    Row rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i].cnv.ConvKind = 2;
        rows[i].cnv.ConvDigits = 2;
        // The digits become 1, 2 and 3, which cannot be shown as one value, while the other
        // settings are equal in the three rows.
        rows[i].cnv.CaseDigits[0] = i + 1;
        rows[i].cnv.Lower[0] = QStringLiteral("10");
    }
    RowLevel run;
    run.Open({&rows[0], &rows[1], &rows[2]}, skPriceBreakdown);
    // Differing digits are shown as the marker kDigitsUnchanged. Left alone by the user, it makes
    // ApplyToRow keep what the row had.
    EXPECT_EQ(run.model.V.Rules[mbCase1].Digits, kDigitsUnchanged);
    EXPECT_EQ(run.model.V.Rules[mbConv], (TMarumeLsRule{2, 2}));
    EXPECT_EQ(run.model.V.Lower[0], QStringLiteral("10"));
    // The user changes the common conversion digits and the case-1 kind.
    run.model.V.Rules[mbConv].Digits = 1;
    // Kind and digits of one box are merged and written back separately: here the kind becomes 3
    // for the three rows, although the digits beside it still hold the marker.
    run.model.V.Rules[mbCase1].Kind = 3;
    run.OkAndApply({&rows[0], &rows[1], &rows[2]});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].cnv.CaseDigits[0], i + 1) << i;
        EXPECT_EQ(rows[i].cnv.CaseKind[0], 3) << i;
        EXPECT_EQ(rows[i].cnv.ConvKind, 2) << i;
        EXPECT_EQ(rows[i].cnv.ConvDigits, 1) << i;
        EXPECT_EQ(rows[i].cnv.Lower[0], QStringLiteral("10")) << i;
    }
}

TEST(MarumeLsTest, DifferingTextsAndFlagsAreKeptUnlessTheUserSetsThem)
{
    Row a, b;
    a.cnv.Unit = QStringLiteral("m3");
    b.cnv.Unit = QStringLiteral("t");
    // Row b keeps its default flag, so Active differs as well and its mark is cleared.
    a.cnv.Active = 1;
    a.cnv.Factor = 1000;
    b.cnv.Factor = 10;
    a.cnv.Upper[1] = QStringLiteral("5");
    b.cnv.Upper[1] = QStringLiteral("8");
    RowLevel run;
    run.Open({&a, &b}, skPriceBreakdown);
    EXPECT_FALSE(run.model.Mark(mkUnit));
    EXPECT_FALSE(run.model.Mark(mkActive));
    EXPECT_FALSE(run.model.Mark(mkBase));
    // No row sets a lower bound, so this one is equal in both and still counts as common.
    EXPECT_TRUE(run.model.Mark(mkLower1));
    EXPECT_EQ(run.model.V.Unit, QString());
    EXPECT_EQ(run.model.V.Base, QString()) << "a base that differs is not shown";
    // A typed unit and the conversion flag are set; the upper bound is left alone.
    run.model.V.Unit = QStringLiteral("kg");
    // The mark was cleared by the merge, so putting a text into V is followed by Changed, which
    // tells the model that the value now holds for both rows.
    run.model.Changed(mkUnit);
    run.model.V.Active = true;
    run.model.Changed(mkActive);
    run.OkAndApply({&a, &b});
    for (Row *r : {&a, &b}) {
        EXPECT_EQ(r->cnv.Unit, QStringLiteral("kg"));
        EXPECT_EQ(r->cnv.Active, 1);
    }
    // The base was shown blank because 1000 and 10 differ. That blank must not be written back as
    // a value, and neither must the blank upper bound.
    EXPECT_EQ(a.cnv.Factor, 1000);
    EXPECT_EQ(b.cnv.Factor, 10);
    EXPECT_EQ(a.cnv.Upper[1], QStringLiteral("5"));
    EXPECT_EQ(b.cnv.Upper[1], QStringLiteral("8"));
}

TEST(MarumeLsTest, BoundsTypedWithAnExponentAreKeptInDigitsAndOnesTooLargeRefused)
{
    zqtest::MessageScript script;
    Row a;
    RowLevel run;
    run.Open({&a}, skPriceBreakdown);
    run.model.V.Lower[0] = QStringLiteral("1e5");
    // The bad bound sits behind a good one, so the test also shows that Ok checks the bounds
    // before it stores the first of them. Written out, this number would need 401 digits, far
    // beyond the 18 allowed.
    run.model.V.Upper[1] = QStringLiteral("-1E400");
    EXPECT_FALSE(run.model.Ok());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("範囲「-1E400」は大きすぎます。18桁までの数値を入力してください。"));
    EXPECT_EQ(run.cnv.Lower[0], QString()) << "nothing is kept while a bound is refused";
    // A refused Ok leaves the model usable: the bound is corrected in the same view and the
    // earlier entry 1e5 is still there to be stored.
    run.model.V.Upper[1] = QStringLiteral("3e2");
    run.OkAndApply({&a});
    // Bounds are stored without an exponent: 1e5 becomes 100000 and 3e2 becomes 300.
    EXPECT_EQ(a.cnv.Lower[0], QStringLiteral("100000"));
    EXPECT_EQ(a.cnv.Upper[1], QStringLiteral("300"));
}

TEST(MarumeLsTest, ApplyToRowTellsWhetherTheSummaryTargetChanged)
{
    Row a, b;
    a.marume.S.Digits = 2;
    RowLevel run;
    run.Open({&a, &b}, skUnitQuantityCalc);
    // The rows disagree on the summary digits, so the user's 2 is set explicitly. Row a already
    // has 2 and reports no change; row b moves from its default to 2 and reports one.
    run.model.V.Rules[mbS].Digits = 2;
    ASSERT_TRUE(run.model.Ok());
    EXPECT_FALSE(run.model.ApplyToRow(run.cnv, a.cnv, run.marume, a.marume));
    EXPECT_TRUE(run.model.ApplyToRow(run.cnv, b.cnv, run.marume, b.marume));
    EXPECT_EQ(b.marume.S.Digits, 2);
}

TEST(MarumeLsTest, DigitListsFollowTheSheetKind)
{
    // An expected list runs from -3 up to last and, where significant is set, ends with the entry
    // -901.
    struct Case
    {
        int kind;
        TMarumeLsBox box;
        int32_t last;
        bool significant;
    };
    // The same box can have different ranges: mbC goes up to 6 on skGeneralCalc but stops at 3 on
    // skAvgSectionVolume.
    const Case cases[] = {
        {skGeneralCalc, mbC, 6, false},       {skGeneralCalc, mbS, 3, false},
        {skUnitQuantityCalc, mbC, 6, true},   {skUnitQuantityCalc, mbA, 3, true},
        {skPriceBreakdown, mbCase2, 3, true}, {skAvgSectionVolume, mbC, 3, false},
        {skQuantityTally, mbS, 3, false},
    };
    for (const Case &c : cases) {
        TMarumeLs model;
        TMarume m;
        InitMarume(c.kind, m);
        model.Setup(nullptr, Sheet(c.kind), nullptr, nullptr, m, false, false);
        const QList<int32_t> d = model.Digits(c.box, 1);
        EXPECT_EQ(d.front(), -3) << std::hex << c.kind;
        // Checks the upper end from both sides: for last = 3 the list must hold 3 and must not
        // hold 4.
        EXPECT_EQ(d.contains(c.last) && !d.contains(c.last + 1), true) << std::hex << c.kind;
        EXPECT_EQ(d.contains(-901), c.significant) << std::hex << c.kind;
        // The entry -901 comes last although it is the smallest number, so the list must not be
        // sorted by value.
        EXPECT_EQ(d.back() == -901, c.significant) << std::hex << c.kind;
    }
}

TEST(MarumeLsTest, FiveUnitKindsTurnOneSignificantDigitIntoThreeDecimals)
{
    Row a;
    // Index 1 of the case arrays belongs to mbCase2; the boxes count from mbCase1.
    a.cnv.CaseKind[1] = 3;
    a.cnv.CaseDigits[1] = -901;
    RowLevel run;
    run.Open({&a}, skPriceBreakdown);
    EXPECT_EQ(run.model.V.Rules[mbCase2].Digits, -901);
    run.model.V.Rules[mbCase2].Kind = 6;
    // The list for kind 6 has no -901, so the digits chosen under kind 3 would point at an entry
    // that is gone. KindChanged replaces them with 3 and has to be called after the kind is set.
    run.model.KindChanged(mbCase2);
    EXPECT_EQ(run.model.V.Rules[mbCase2].Digits, 3);
    EXPECT_FALSE(run.model.Digits(mbCase2, 6).contains(-901));
    EXPECT_TRUE(run.model.Digits(mbCase2, 3).contains(-901));
    run.OkAndApply({&a});
    EXPECT_EQ(a.cnv.CaseKind[1], 6);
    EXPECT_EQ(a.cnv.CaseDigits[1], 3);
}

TEST(MarumeLsTest, LinkedViewTakesTheItemsRoundingWithShiftedDigits)
{
    TMemTRW tree;
    tree.AddRow();
    // The level matches the object made by NewTrObj(4) below, through which the item's rounding
    // text is written.
    tree.SetSmallint(trwTREELEVEL, 4);
    TTrCnvMarume trCnv;
    trCnv.Unit = QStringLiteral("t");
    // These digits test the shift of LinkMode 1: 1 becomes 2 and -2 becomes -1, but 3 stays 3
    // because that is the upper end.
    trCnv.CaseDigits = {1, 3, -2};
    trCnv.AllDigits = 2;
    QString text;
    WriteTrCnvMarume(trCnv, text);
    tree.SetString(trwCONVERTTBL, text);
    TMarume trMarume;
    ClearMarume(trMarume);
    trMarume.S.Kind = 2;
    trMarume.S.Digits = 1;
    auto level4 = NewTrObj(4);
    text.clear();
    WriteTrMarume(level4.get(), trMarume, text);
    tree.SetString(trwTREEMARUME, text);

    struct Case
    {
        int mode;
        std::array<int32_t, 3> cases;
        int32_t other, z;
    };
    // Mode 1 adds one digit to the item's values and mode 0 takes them as they are. The digits for
    // the other units go from 2 to 3 and those of mbZ from 1 to 2.
    for (const Case &c : {Case{1, {2, 3, -1}, 3, 2}, Case{0, {1, 3, -2}, 2, 1}}) {
        Row a;
        RowLevel run;
        run.Open({&a}, skPriceBreakdown, &tree);
        run.model.V.Link = true;
        run.model.V.LinkMode = c.mode;
        const TMarumeLsValues linked = run.model.Linked();
        EXPECT_EQ(linked.Unit, QStringLiteral("t"));
        // Adding i to mbCase1 relies on the three case boxes being consecutive in the enumeration.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(linked.Rules[mbCase1 + i].Digits, c.cases[i]) << c.mode << i;
        EXPECT_EQ(linked.Rules[mbOther].Digits, c.other) << c.mode;
        // The item's S rule appears in the mbZ box. Its kind 2 passes through unchanged; the link
        // mode touches just the digits.
        EXPECT_EQ(linked.Rules[mbZ], (TMarumeLsRule{2, c.z})) << c.mode;
    }
}

TEST(MarumeLsTest, TallySheetAsksBeforeStoringAChangedSummaryRounding)
{
    zqtest::MessageScript script;
    TMarume m;
    InitMarume(skQuantityTally, m);
    m.S.Used = 1;
    TMarumeLs model;
    model.Setup(nullptr, Sheet(skQuantityTally), nullptr, nullptr, m, false, false);
    model.V.Rules[mbS].Digits = 1;
    // With No, Ok returns false and the stored digits remain at the initial 3. V still holds the
    // user's 1, so the second Ok below needs no new input.
    script->answers = {MsgAnswer::No};
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(m.S.Digits, 3);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    script->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(m.S.Digits, 1);
    EXPECT_TRUE(model.SummaryChanged());
}

TEST(MarumeLsTest, SheetRoundingKeepsItsRuleWhereABoxShowsNoChoice)
{
    TMarume m;
    InitMarume(skAvgSectionVolume, m);
    // The list for mbC ends at 3 on this kind, so 5 has no entry to select and the box shows the
    // marker instead. The kind 9 below likewise shows as 0.
    m.C.Digits = 5; // not offered on this kind
    m.E[0].Kind = 9;
    m.A.Caption = QStringLiteral("数量");
    TMarumeLs model;
    model.Setup(nullptr, Sheet(skAvgSectionVolume), nullptr, nullptr, m, false, true);
    EXPECT_EQ(model.V.Rules[mbC].Digits, kDigitsUnchanged);
    EXPECT_EQ(model.V.Rules[mbE1].Kind, 0);
    // Names and Used have entries from mbZ on, hence the subtraction.
    model.V.Names[mbA - mbZ] = QStringLiteral("総量");
    model.V.Used[mbE4 - mbZ] = true;
    ASSERT_TRUE(model.Ok());
    // Ok must not turn the lack of a selection into a value: 5 and 9 survive, while the name and
    // the flag the user did change are stored.
    EXPECT_EQ(m.C.Digits, 5);
    EXPECT_EQ(m.E[0].Kind, 9);
    EXPECT_EQ(m.A.Caption, QStringLiteral("総量"));
    EXPECT_EQ(m.E[3].Used, 1);
    // Changing a name or the use of another box does not count as a change of the summary
    // rounding.
    EXPECT_FALSE(model.SummaryChanged());
}

// Records what the model asks for and answers with fixed values. An unset pick stands for a
// cancelled search.
class FakeMaster : public IMarumeLsMaster
{
public:
    std::vector<TMarumeLsSearch> searches;
    std::optional<QString> pick;
    QStringList looked;
    bool found = true;
    std::optional<QString> PickCode(TMarumeLsSearch search) override
    {
        searches.push_back(search);
        return pick;
    }
    bool Lookup(const TLsObj &, const QString &code, TLsCnvMarume &cnv, TMarume &marume) override
    {
        // The buffers are filled even when found is false, so the return value alone tells the
        // model whether there is a master.
        looked << code;
        cnv.Unit = QStringLiteral("kg");
        cnv.Factor = 0;
        marume.G.Digits = 1;
        marume.C.Kind = 3;
        return found;
    }
};

TEST(MarumeLsTest, MasterLookupReloadsTheRowsRoundingOrSaysThereIsNone)
{
    zqtest::MessageScript script;
    TZryObj material;
    material.Code = QStringLiteral("A0001");
    material.Name = QStringLiteral("生コンクリート");
    Row a;
    RowLevel run;
    run.Open({&a}, skPriceBreakdown, nullptr, &material);
    EXPECT_TRUE(run.model.UpdButtonShown());
    EXPECT_EQ(run.model.UpdButtonCaption(), QStringLiteral("初期値に戻す"));
    EXPECT_EQ(run.model.MaterialName(), QStringLiteral("生コンクリート"));
    FakeMaster master;
    script->answers = {MsgAnswer::No};
    // The question comes before the look-up: after No the master has not been asked at all.
    EXPECT_FALSE(run.model.MasterValues(master));
    EXPECT_TRUE(master.looked.isEmpty());
    script->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(run.model.MasterValues(master));
    EXPECT_EQ(master.looked, QStringList{QStringLiteral("A0001")});
    EXPECT_EQ(run.model.V.Unit, QStringLiteral("kg"));
    // A factor of 0 is shown as the text 0. A blank would be read as a base that differs between
    // rows.
    EXPECT_EQ(run.model.V.Base, QStringLiteral("0"));
    EXPECT_EQ(run.model.V.Rules[mbZ].Digits, 1);
    EXPECT_EQ(run.model.V.Rules[mbC].Kind, 3);
    EXPECT_EQ(a.cnv.Unit, QString()) << "nothing reaches the row before OK";
    master.found = false;
    script->answers = {MsgAnswer::Yes};
    EXPECT_FALSE(run.model.MasterValues(master));
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("丸め設定の更新に利用可能なマスタがありません。"));
}

TEST(MarumeLsTest, SpecialItemsPickTheirCodeInTheSearchOfTheSystem)
{
    TZryObj material;
    material.Code = SpecialItemCodePrefix + QStringLiteral("01");
    struct Case
    {
        int kind, system;
        TMarumeLsSearch search;
    };
    // On skPriceBreakdown the search is UnitPrice even with system 300, while on
    // skUnitQuantityCalc the system decides: 50, 150 and 201 lead to three different searches.
    for (const Case &c : {Case{skPriceBreakdown, 300, TMarumeLsSearch::UnitPrice},
                          Case{skUnitQuantityCalc, 50, TMarumeLsSearch::Material},
                          Case{skUnitQuantityCalc, 150, TMarumeLsSearch::UnitPrice},
                          Case{skUnitQuantityCalc, 201, TMarumeLsSearch::ByName}}) {
        Row a;
        RowLevel run;
        run.model.SetSystemClass(c.system);
        run.Open({&a}, c.kind, nullptr, &material);
        EXPECT_EQ(run.model.UpdButtonCaption(), QStringLiteral("丸め情報参照"));
        FakeMaster master;
        EXPECT_FALSE(run.model.MasterValues(master)) << "cancelled";
        master.pick = QStringLiteral("B0002");
        EXPECT_TRUE(run.model.MasterValues(master));
        // Both calls open the search, but the cancelled one stops there, so there are two searches
        // and a single look-up. The code looked up is the picked one, not the material's own.
        ASSERT_EQ(master.searches.size(), 2u);
        EXPECT_EQ(master.searches[0], c.search) << c.system;
        EXPECT_EQ(master.looked, QStringList{QStringLiteral("B0002")});
    }
}

TEST(MarumeLsTest, LayoutFollowsTheSheetKind)
{
    struct Case
    {
        int kind;
        bool summary;
        QString tab;
        bool cAtE2;
    };
    // The bit 0x100 on top of skGeneralCalc brings in the summary group but leaves the tab caption
    // as it was. A cover has neither a group nor a caption.
    const Case cases[] = {
        {skDesignSummary, true, QStringLiteral("細別情報"), false},
        {skQuantityTally, true, QStringLiteral("集計表情報"), false},
        {skPriceBreakdown, true, QStringLiteral("単価情報"), false},
        {skGeneralCalc, false, QStringLiteral("計算書情報"), false},
        {skGeneralCalc | 0x100, true, QStringLiteral("計算書情報"), false},
        {skAvgDistanceVolume, false, QStringLiteral("計算書情報"), true},
        {skCover, false, QString(), false},
    };
    for (const Case &c : cases) {
        TMarumeLs model;
        TMarume m;
        // The rounding is cleared alike for each kind, so the differences in layout come from the
        // kind alone.
        ClearMarume(m);
        model.Setup(nullptr, Sheet(c.kind), nullptr, nullptr, m, false, false);
        EXPECT_EQ(model.SummaryGroupShown(), c.summary) << std::hex << c.kind;
        EXPECT_EQ(model.TabCaption(), c.tab) << std::hex << c.kind;
        EXPECT_EQ(model.CRowAtE2(), c.cAtE2) << std::hex << c.kind;
    }
}

} // namespace
