// Level rounding settings: one item or several merged (a differing field shown empty and kept
// per item unless set), the digit lists following the kind, lump sums, the conversion base
// check, the recalculation question and what applying reports and marks.
#include "mainwindow/MarumeMs.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// One level-4 item: its record, its tree row and its two rounding records.
struct Item
{
    std::unique_ptr<TTrObj> obj = NewTrObj(4);
    TMemTRW row;
    TMarume marume;
    TTrCnvMarume cnv;
    explicit Item(const QString &unit = QStringLiteral("m3"), Extended quantity = 12.345L)
    {
        // The Set calls below write into this row, so it has to be added first.
        row.AddRow();
        row.SetSmallint(trwTREELEVEL, 4);
        row.SetString(trwMSYONAME, QStringLiteral("掘削"));
        row.SetString(trwMSYOTANI, unit);
        row.SetFloat(trwKONKCALCNUM, quantity);
        // All flags start at '0', so a 1 read from flag 20 after a run was put there by that run.
        row.SetString(trwFLAG, QString(32, u'0'));
        // The tests count on the values this leaves: kind 1 for A and S, and 3 digits for S.
        ClearMarume(marume);
    }
    // These are raw pointers into the Item, which must stay in place until the run is over.
    // Changes made by OK are therefore visible in the test's own Item.
    TMarumeTarget Target() { return {obj.get(), &row, &marume, &cnv}; }
};

TLsObj Sheet(int kind)
{
    TLsObj s;
    s.LsTyp = kind;
    return s;
}

// Runs the protocol on Items; Act plays the user and says whether OK was pressed.
std::optional<std::vector<int>> RunDialog(std::vector<Item *> items, int sheetKind,
                                          const std::function<bool(TMarumeMs &)> &act)
{
    std::vector<TMarumeTarget> targets;
    for (Item *i : items)
        targets.push_back(i->Target());
    TMarumeMsRun run(Sheet(sheetKind), targets);
    // No value means the dialog was cancelled. An empty list means OK was accepted but nothing has
    // to be recalculated, so callers must tell the two apart.
    return run.Run(act);
}

TEST(MarumeMs, ADifferingBoundIsShownEmptyKeptUnlessTypedAndThenWrittenToBoth)
{
    // Upper[1] differs between the items and Lower[0] agrees, which gives one field of each sort
    // for the merge.
    Item a, b;
    a.cnv.Upper[1] = QStringLiteral("10");
    b.cnv.Upper[1] = QStringLiteral("20");
    a.cnv.Lower[0] = b.cnv.Lower[0] = QStringLiteral("5");
    auto result = RunDialog({&a, &b}, skGeneralCalc, [](TMarumeMs &f) {
        // An apply flag says whether the shown value goes to all items on OK. It starts on where
        // the items agree and off where they differ, so the empty text shown for a differing field
        // does not overwrite 10 and 20.
        EXPECT_FALSE(f.ApplyFlag(maUpper2));
        EXPECT_TRUE(f.ApplyFlag(maLower1));
        EXPECT_EQ(f.V.Upper[1], QString());
        EXPECT_EQ(f.V.Lower[0], QStringLiteral("5"));
        EXPECT_TRUE(f.Several());
        EXPECT_FALSE(f.UpdButtonShown());
        EXPECT_EQ(f.Name(), QString());
        EXPECT_EQ(f.Quantity(), QString());
        return f.Ok();
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(a.cnv.Upper[1], QStringLiteral("10"));
    EXPECT_EQ(b.cnv.Upper[1], QStringLiteral("20"));

    RunDialog({&a, &b}, skGeneralCalc, [](TMarumeMs &f) {
        f.V.Upper[1] = QStringLiteral("15");
        // The value was put into V directly, so Changed reports the edit as the control would, and
        // 15 then reaches both items.
        f.Changed(maUpper2);
        return f.Ok();
    });
    EXPECT_EQ(a.cnv.Upper[1], QStringLiteral("15"));
    EXPECT_EQ(b.cnv.Upper[1], QStringLiteral("15"));
    // The third upper bound has no control: it is emptied.
    a.cnv.Upper[2] = b.cnv.Upper[2] = QStringLiteral("99");
    RunDialog({&a, &b}, skGeneralCalc, [](TMarumeMs &f) { return f.Ok(); });
    EXPECT_EQ(a.cnv.Upper[2], QString());
}

TEST(MarumeMs, BoundsTypedWithAnExponentAreKeptInDigitsAndOnesTooLargeRefused)
{
    // The script catches the messages the form would show, so the refusal can be checked without a
    // user.
    zqtest::MessageScript script;
    Item a;
    a.cnv.Lower[2] = QStringLiteral("7");
    auto result = RunDialog({&a}, skGeneralCalc, [&](TMarumeMs &f) {
        f.V.Lower[0] = QStringLiteral("1e5");
        f.V.Upper[0] = QStringLiteral("2.5E5");
        // Written out, 1e18 is a 1 with 18 zeros, 19 digits in all and one more than the limit of
        // 18. Ok reports it and returns false, which leaves the form open for the correction
        // below.
        f.V.Lower[1] = QStringLiteral("1e18");
        EXPECT_FALSE(f.Ok());
        EXPECT_EQ(script->shown.size(), 1u);
        if (!script->shown.empty()) {
            EXPECT_EQ(script->shown[0].kind, MsgKind::Error);
            EXPECT_EQ(
                script->shown[0].text,
                QStringLiteral("範囲「1e18」は大きすぎます。18桁までの数値を入力してください。"));
        }
        // Text that is no number is accepted as a bound and stored as typed; only numbers with an
        // exponent are rewritten.
        f.V.Lower[1] = QStringLiteral("abc");
        return f.Ok();
    });
    ASSERT_TRUE(result);
    // The case lookup reads the bounds by their digits: "1e5" would be 15.
    EXPECT_EQ(a.cnv.Lower[0], QStringLiteral("100000"));
    EXPECT_EQ(a.cnv.Upper[0], QStringLiteral("250000"));
    EXPECT_EQ(a.cnv.Lower[1], QStringLiteral("abc"));
    EXPECT_EQ(a.cnv.Lower[2], QStringLiteral("7"));
}

TEST(MarumeMs, ADifferingDigitPositionHasNoSelectionAndIsKeptUntilChosen)
{
    Item a, b;
    a.marume.A.Digits = 2;
    b.marume.A.Digits = 3;
    a.cnv.CaseKind[1] = 2;
    b.cnv.CaseKind[1] = 5;
    RunDialog({&a, &b}, skGeneralCalc, [](TMarumeMs &f) {
        // Rules carry their own mark for "differs" instead of an apply flag: kDigitsUnchanged for
        // the digits and 0 for the kind. OK skips a field that still holds its mark.
        EXPECT_EQ(f.V.Rules[mcArd].Digits, kDigitsUnchanged);
        EXPECT_EQ(f.V.Rules[mcArd].Kind, 1) << "the kinds agree";
        EXPECT_EQ(f.V.Rules[mcArd2].Kind, 0);
        return f.Ok();
    });
    EXPECT_EQ(a.marume.A.Digits, 2);
    EXPECT_EQ(b.marume.A.Digits, 3);
    EXPECT_EQ(a.cnv.CaseKind[1], 2);
    EXPECT_EQ(b.cnv.CaseKind[1], 5);
    RunDialog({&a, &b}, skGeneralCalc, [](TMarumeMs &f) {
        // No Changed call is needed here, because replacing the mark is itself the sign that the
        // user chose something.
        f.V.Rules[mcArd].Digits = 1;
        f.V.Rules[mcArd2].Kind = 3;
        return f.Ok();
    });
    EXPECT_EQ(a.marume.A.Digits, 1);
    EXPECT_EQ(b.marume.A.Digits, 1);
    EXPECT_EQ(a.cnv.CaseKind[1], 3);
    EXPECT_EQ(b.cnv.CaseKind[1], 3);
}

TEST(MarumeMs, UnitConversionAndBaseMergeByTheirApplyFlags)
{
    Item a, b(QStringLiteral("m2"));
    a.cnv.Active = 1;
    a.cnv.Unit = QStringLiteral("t");
    a.cnv.Factor = 2;
    b.cnv.Active = 1;
    b.cnv.Unit = QStringLiteral("kg");
    b.cnv.Factor = 3;
    RunDialog({&a, &b}, skGeneralCalc, [](TMarumeMs &f) {
        // Four flags work independently here: the item units, conversion units and bases differ,
        // while both conversions are on. Only the flag that says so starts set.
        EXPECT_FALSE(f.ApplyFlag(maUnit));
        EXPECT_TRUE(f.ApplyFlag(maActive));
        EXPECT_FALSE(f.ApplyFlag(maCnvUnit));
        EXPECT_FALSE(f.ApplyFlag(maBase));
        EXPECT_TRUE(f.V.Convert);
        EXPECT_EQ(f.V.Unit, QString());
        EXPECT_EQ(f.V.Base, QString());
        // A differing base must be typed before the conversion can stay on.
        EXPECT_THROW(f.Ok(), EZQError);
        // With a base typed and reported, the second Ok passes. Both factors become 4, while t and
        // kg stay because the flag of the conversion unit is still off.
        f.V.Base = QStringLiteral("4");
        f.Changed(maBase);
        return f.Ok();
    });
    EXPECT_EQ(a.cnv.Unit, QStringLiteral("t"));
    EXPECT_EQ(b.cnv.Unit, QStringLiteral("kg"));
    EXPECT_EQ(a.cnv.Factor, 4);
    EXPECT_EQ(b.cnv.Factor, 4);
    EXPECT_EQ(a.row.GetString(trwMSYOTANI), QStringLiteral("m3")) << "units differ: kept";
    EXPECT_EQ(b.row.GetString(trwMSYOTANI), QStringLiteral("m2"));
}

TEST(MarumeMs, TheBaseIsCheckedOnlyWithTheConversionOn)
{
    // With the conversion on, anything below 1 or not a number is refused. With it off, -5 and an
    // empty base are stored as 0 and 7 is kept as it is.
    const struct
    {
        bool convert;
        const char *base;
        bool refused;
        int stored;
    } cases[] = {
        {true, "0", true, 0},  {true, "", true, 0},    {true, "abc", true, 0},
        {true, "3", false, 3}, {true, "-2", true, 0},  {false, "-5", false, 0},
        {false, "", false, 0}, {false, "7", false, 7},
    };
    for (const auto &c : cases) {
        Item a;
        // The 9 occurs in no row, so finding it afterwards proves that a refused base wrote
        // nothing.
        a.cnv.Factor = 9;
        bool refused = false;
        RunDialog({&a}, skGeneralCalc, [&](TMarumeMs &f) {
            f.V.Convert = c.convert;
            f.V.Base = QString::fromLatin1(c.base);
            try {
                return f.Ok();
            } catch (const EZQError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("変換基数は1以上の数値を入力してください。"));
                refused = true;
                // The refusal arrives as an exception. It is caught inside the callback and turned
                // into a cancel, so the run ends normally and the factor can be read.
                return false;
            }
        });
        EXPECT_EQ(refused, c.refused) << c.base;
        EXPECT_EQ(a.cnv.Factor, c.refused ? 9 : c.stored) << c.base;
    }
}

TEST(MarumeMs, DigitListsFollowTheKind)
{
    // The code -901 stands for one significant digit, which kind 1 offers and kind 6, rounding up
    // in steps of five, does not.
    EXPECT_TRUE(MarumeDigits(mcArd1, 1).contains(-901));
    EXPECT_FALSE(MarumeDigits(mcArd1, 6).contains(-901));
    EXPECT_EQ(MarumeDigits(mcArd, 1).size(), 8);
    EXPECT_TRUE(MarumeDigits(mcErd3, 1).contains(6));
    EXPECT_FALSE(MarumeDigits(mcErd1, 1).contains(4));
    EXPECT_EQ(MarumeKinds(mcOrd).size(), 6);
    EXPECT_EQ(MarumeKinds(mcSrd).size(), 3);
    EXPECT_EQ(MarumeKindName(6), QStringLiteral("切り上げ(５単位)"));
    // Zero and negative codes count integer places from the units: -3 is the fourth. A positive
    // code counts decimals, so 2 is the second.
    EXPECT_EQ(MarumeDigitName(-3), QStringLiteral("整数位４桁"));
    EXPECT_EQ(MarumeDigitName(2), QStringLiteral("小数以下２桁"));
    EXPECT_EQ(MarumeDigitName(-901), QStringLiteral("有効数位１桁"));

    Item a;
    a.cnv.CaseDigits[0] = -901;
    RunDialog({&a}, skGeneralCalc, [](TMarumeMs &f) {
        EXPECT_EQ(f.V.Rules[mcArd1].Digits, -901);
        f.V.Rules[mcArd1].Kind = 6;
        // KindChanged rebuilds the choice for the kind set just before. The list for kind 6 lacks
        // -901, so the selection falls back to 3, and that is what OK stores.
        f.KindChanged(mcArd1);
        EXPECT_EQ(f.V.Rules[mcArd1].Digits, 3);
        return f.Ok();
    });
    EXPECT_EQ(a.cnv.CaseKind[0], 6);
    EXPECT_EQ(a.cnv.CaseDigits[0], 3);
}

TEST(MarumeMs, ItemInformationAndLumpSums)
{
    // The unit 式 marks a lump sum, whose quantity is shown as 1, or as 0 when it is zero: 2.5
    // becomes 1. Other units show three decimals with thousands separators.
    const struct
    {
        const char *unit;
        Extended quantity;
        const char *shown;
        bool lumpSum;
    } cases[] = {
        {"m3", 12.345L, "12.345", false},
        {"式", 2.5L, "1", true},
        {"式", 0, "0", true},
        {"m", 1234.5L, "1,234.500", false},
    };
    for (const auto &c : cases) {
        Item a(QString::fromUtf8(c.unit), c.quantity);
        RunDialog({&a}, skQuantityTally, [&](TMarumeMs &f) {
            // Only the digits matter here, so blanks around the text are cut off.
            EXPECT_EQ(f.Quantity().trimmed(), QString::fromUtf8(c.shown)) << c.unit;
            EXPECT_EQ(f.LumpSum(), c.lumpSum);
            EXPECT_EQ(f.InfoCaption(), QStringLiteral("細別情報"));
            EXPECT_EQ(f.Name(), QStringLiteral("掘削"));
            EXPECT_TRUE(f.InfoQuantityShown());
            EXPECT_FALSE(f.DetailRowsShown());
            EXPECT_EQ(f.UpdButtonCaption(), QStringLiteral("初期値に戻す"));
            return false;
        });
    }
    Item general;
    RunDialog({&general}, skGeneralCalc, [](TMarumeMs &f) {
        // The general calculation sheet is the reverse of the tally sheet above: detail rows
        // shown, item quantity hidden.
        EXPECT_TRUE(f.DetailRowsShown());
        EXPECT_FALSE(f.PerUnitRowsShown()) << "the general sheet keeps 算式結果 only";
        EXPECT_FALSE(f.InfoQuantityShown());
        return false;
    });
}

TEST(MarumeMs, ApplyingReportsOnlyACalculationSheetChangeAndMarksAnyChange)
{
    // S starts with 3 digits, so choosing 3 again is no change and neither reports nor marks. A
    // summary change marks the item without asking for a recalculation.
    const struct
    {
        const char *what;
        TMarumeCombo combo;
        int digits;
        bool recalc, marked;
    } cases[] = {
        {"summary digits", mcArd, 1, false, true},
        {"calculation digits", mcSrd, 1, true, true},
        {"calculation digits unchanged", mcSrd, 3, false, false},
        {"formula result only", mcErd3, 5, false, false},
    };
    for (const auto &c : cases) {
        Item a;
        const auto result = RunDialog({&a}, skGeneralCalc, [&](TMarumeMs &f) {
            f.V.Rules[size_t(c.combo)].Digits = c.digits;
            return f.Ok();
        });
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(!result->empty(), c.recalc) << c.what;
        // Flag 20 of the item's row is the mark; it was '0' before the run.
        EXPECT_EQ(a.row.GetFlag(20), c.marked ? 1 : 0) << c.what;
    }
    // Cancel changes nothing.
    Item b;
    EXPECT_FALSE(RunDialog({&b}, skGeneralCalc, [](TMarumeMs &f) {
        f.V.Rules[mcSrd].Digits = 1;
        return false;
    }));
    // The form edits its own copy in V, so the 1 chosen above is gone after a cancel.
    EXPECT_EQ(b.marume.S.Digits, 3);
}

TEST(MarumeMs, ASummarySheetAsksBeforeItsCalculationRoundingChanges)
{
    zqtest::MessageScript script;
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        Item a;
        // The answer has to be queued before the run, because Ok asks its question while it
        // executes. The script outlives the loop, so the old messages are cleared as well.
        script->answers = {answer};
        script->shown.clear();
        RunDialog({&a}, skQuantityTally, [&](TMarumeMs &f) {
            f.V.Rules[mcSrd].Kind = 2;
            // Answering No makes Ok return false with nothing written, so the kind stays at 1. The
            // callback then returns false as well, which cancels the run.
            EXPECT_EQ(f.Ok(), answer == MsgAnswer::Yes);
            return answer == MsgAnswer::Yes;
        });
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(a.marume.S.Kind, answer == MsgAnswer::Yes ? 2 : 1);
    }
    // Other changes ask nothing.
    Item b;
    script->shown.clear();
    RunDialog({&b}, skQuantityTally, [](TMarumeMs &f) {
        // The same sheet and the same sort of edit as above, but on a summary rule.
        f.V.Rules[mcArd].Kind = 2;
        return f.Ok();
    });
    EXPECT_TRUE(script->shown.empty());
}

} // namespace
