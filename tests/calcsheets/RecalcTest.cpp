/*
 * Runs TRecalcCycle over small item lists built in memory and compares errors, quantity texts and
 * decisions with fixed expectations. The helper puts each item both in its list and in the cycle,
 * then compiles all of them before evaluating from index 0. Variables pass from one item to the
 * next in that order, so the order of the Add calls is part of each case. One test takes its
 * expected texts from a Python process instead of a table, and the last two ask the cycle's yes/no
 * questions without evaluating anything.
 */
#include "calcsheets/Recalc.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// A sheet of items in tree order, each with one formula row.
struct Sheet
{
    TSbtList list;
    TRecalcCycle cycle;

    // An empty list makes an item with no formula row at all, while a list holding one empty
    // string makes a formula row with a blank line; the tests use both. Callers keep the returned
    // reference across later calls, so items already in the list must stay where they are when
    // another is added.
    TSbtItem &Add(const QStringList &lines, const QString &answer)
    {
        TSbtItem *item = list.AddNew();
        if (!lines.isEmpty())
            item->Rows.AddRow(rkFormula)->Lines = lines;
        item->Answer = answer;
        cycle.Items.push_back(item);
        return *item;
    }
    // Every item is compiled before the first is evaluated, since evaluation runs through the
    // whole list and not just the target.
    void Full(TSbtItem *target = nullptr)
    {
        for (TSbtItem *item : cycle.Items)
            cycle.CompileItem(*item);
        cycle.RecalcFormula(0, target);
    }
};

} // namespace

TEST(Recalc, ErrorsGiveTheEngineTextsAndTheLineOfTheToken)
{
    Sheet s;
    // Both a and b are defined, so the failure can only come from the division on the third line.
    TSbtItem &zero = s.Add({u"1 = a"_s, u"0 = b"_s, u"a / b = c"_s}, u"c"_s);
    // The formula defines x but the quantity variable asks for y, which nothing defines.
    TSbtItem &unset = s.Add({u"2 = x"_s}, u"y"_s);
    TSbtItem &blank = s.Add({u""_s}, u""_s);
    s.Full();

    EXPECT_EQ(zero.Err.ShownCode, RPError::ZeroDivide);
    EXPECT_EQ(zero.Err.Message, u"ゼロ除算(3行目)"_s);
    int line = -1, column = -1, length = 0;
    ASSERT_TRUE(s.cycle.ErrorTokenPlace(zero, line, column, length));
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(s.cycle.ItemIsValid(zero));
    // For an item in error the quantity text is the error message itself, not a number.
    EXPECT_EQ(s.cycle.QuantityText(zero, 0), zero.Err.Message);

    EXPECT_EQ(unset.Err.ShownCode, RPError::NoAnswer);
    EXPECT_EQ(unset.Err.Message, u"答え未設定"_s);
    EXPECT_EQ(blank.Err.ShownCode, RPError::NoFormula);
    EXPECT_EQ(blank.Err.Message, u"算式未入力"_s);
}

TEST(Recalc, LaterItemsSeeEarlierVariablesAndNeverTheOtherWay)
{
    Sheet s;
    TSbtItem &first = s.Add({u"2 = a"_s}, u"a"_s);
    TSbtItem &second = s.Add({u"a * 3 = b"_s}, u"b"_s);
    TSbtItem &third = s.Add({u"10 = a"_s}, u"a"_s);
    // The last two values are rounding kind 1 and 0 digits, giving whole numbers. The checks below
    // trim the text because quantities carry padding blanks.
    for (TSbtItem *item : s.cycle.Items)
        item->Marume.S = {1, u""_s, 1, 0};
    // The third item sets a to 10, yet the second still gets 2 * 3 = 6, because it is evaluated
    // before that.
    s.Full(&second);
    EXPECT_EQ(first.Sryo.trimmed(), u"2"_s);
    EXPECT_EQ(second.Sryo.trimmed(), u"6"_s);
    EXPECT_EQ(third.Sryo.trimmed(), u"10"_s);

    // An edit of the second item evaluates from it on, starting from what the first left.
    second.Rows.GetItem(0)->Lines = {u"a * 5 = b"_s};
    // Only the edited item is compiled again, then evaluation starts at its index. The earlier run
    // ended with a = 10 from the third item, but the second must see the first item's a = 2: 2 * 5
    // = 10, where a stale value would give 50.
    s.cycle.CompileItem(second);
    s.cycle.RecalcFormula(1, &second);
    EXPECT_EQ(first.Sryo.trimmed(), u"2"_s);
    EXPECT_EQ(second.Sryo.trimmed(), u"10"_s);
    EXPECT_EQ(third.Sryo.trimmed(), u"10"_s);
}

TEST(Recalc, UnitPriceItemsWithoutFormulaFollowTheirCheckFlags)
{
    struct Case
    {
        qint32 chk, dist, code;
    } cases[] = {{1, 1, RPError::NoFormula}, {0, 1, 0}, {1, 9, 0}};
    // The missing formula is an error only with check flag 1 and distance 1. Flag 0 alone, or
    // distance 9 alone, is enough to suppress it. Each case gets a new sheet, so no state carries
    // over.
    for (const Case &c : cases) {
        Sheet s;
        s.cycle.SheetKind = skUnitQuantityCalc;
        TSbtItem &item = s.Add({}, u""_s);
        item.Sub.SansikiChkFlag = c.chk;
        item.Sub.ZairDist = c.dist;
        s.Full();
        EXPECT_EQ(item.Err.ShownCode, c.code) << c.chk << ' ' << c.dist;
    }
    // The undefined quantity variable is suppressed only when the variable is blank.
    Sheet s;
    s.cycle.SheetKind = skUnitQuantityCalc;
    // With the same flag 0 that silences the blank item above, a named but undefined variable
    // still reports NoAnswer.
    TSbtItem &named = s.Add({u"1 = x"_s}, u"y"_s);
    named.Sub.SansikiChkFlag = 0;
    s.Full();
    EXPECT_EQ(named.Err.ShownCode, RPError::NoAnswer);
}

TEST(Recalc, QuantityVariableTextIsNormalised)
{
    // Full-width digits are narrowed only where the whole text is a number. In 体積。１ the
    // ideographic full stop becomes a point but the digit stays full-width, and ＡＢ１ is left
    // untouched.
    const std::pair<QString, QString> cases[] = {
        {u"１２。５"_s, u"12.5"_s},
        {u"１，２３４。５"_s, u"1,234.5"_s},
        {u"ＡＢ１"_s, u"ＡＢ１"_s},
        {u"体積。１"_s, u"体積.１"_s},
    };
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(NormalizeQuantityText(typed), shown) << typed.toStdString();
}

// Quantities rounded by every kind at every digit position, against exact decimal arithmetic.
TEST(Recalc, QuantitiesEqualExactDecimalRounding)
{
    // (quantity variable, formula defining v or nothing, the exact expression)
    struct Value
    {
        QString answer, formula, exact;
    };
    // The first four values are numbers typed straight into the quantity variable, so they need no
    // formula; the other three go through v.
    const Value values[] = {
        {u"12,345.675"_s, u""_s, u"D('12345.675')"_s},
        {u"-2,500"_s, u""_s, u"D('-2500')"_s},
        {u"987,654.3215"_s, u""_s, u"D('987654.3215')"_s},
        {u"0.0005"_s, u""_s, u"D('0.0005')"_s},
        {u"v"_s, u"1234.5 * 3.3 = v"_s, u"D('1234.5')*D('3.3')"_s},
        {u"v"_s, u"-7.25 / 4 = v"_s, u"D('-7.25')/D('4')"_s},
        {u"v"_s, u"17.5 + 0.125 = v"_s, u"D('17.5')+D('0.125')"_s},
    };
    Sheet s;
    // Kinds 4 to 6 repeat modes 1 to 3 in steps of five: 12345.675 with kind 4 and 1 digit is
    // 2469.135 after division, 2469.1 rounded, and 12345.5 multiplied back. Its text is "12,345.5"
    // plus two blanks, padding to three decimals; without decimals four blanks follow. Negative
    // digits round left of the point, so -3 gives 12,000. A negative value that rounds to zero
    // loses its sign.
    QString script = u"from decimal import Decimal as D, ROUND_HALF_UP, ROUND_DOWN, ROUND_UP\n"
                     "modes = {1: ROUND_HALF_UP, 2: ROUND_DOWN, 3: ROUND_UP}\n"
                     "def q(x, kind, d):\n"
                     "    unit = D(1).scaleb(-d)\n"
                     "    if kind > 3:\n"
                     "        return (x / 5).quantize(unit, rounding=modes[kind - 3]) * 5\n"
                     "    return x.quantize(unit, rounding=modes[kind])\n"
                     "def f(x, kind, d):\n"
                     "    r = q(x, kind, d)\n"
                     "    r = r.copy_abs() if r == 0 else r\n"
                     "    text = format(r, ',.%df' % max(d, 0))\n"
                     "    return text + ' ' * (max(0, 3 - d) if d > 0 else 4)\n"_s;
    std::vector<TSbtItem *> items;
    // Items and print statements are produced in the same order, so output line i belongs to
    // items[i]. Seven values, six kinds and ten digit positions make 420 of each.
    for (const Value &v : values) {
        for (int kind = 1; kind <= 6; ++kind) {
            for (int digits = -3; digits <= 6; ++digits) {
                TSbtItem &item =
                    s.Add(v.formula.isEmpty() ? QStringList{} : QStringList{v.formula}, v.answer);
                item.Marume.C = {1, u""_s, 0, 0}; // the variable keeps its exact value
                item.Marume.S = {1, u""_s, uint8_t(kind), digits};
                items.push_back(&item);
                script += u"print(repr(f(%1, %2, %3)))\n"_s.arg(v.exact).arg(kind).arg(digits);
            }
        }
    }
    s.Full();

    QProcess python;
    python.start(u"python3"_s, {u"-"_s});
    ASSERT_TRUE(python.waitForStarted());
    python.write(script.toUtf8());
    // Python reads the script from standard input up to its end, so without closing the channel
    // the unlimited wait below would never return.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(-1));
    const QStringList expected =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The counts are compared first, so that a failed script shows its error output instead of an
    // index beyond the list.
    ASSERT_EQ(expected.size(), qsizetype(items.size())) << python.readAllStandardError().data();
    for (size_t i = 0; i < items.size(); ++i) {
        const TSbtItem &item = *items[i];
        EXPECT_EQ(item.Err.ShownCode, 0);
        const QString want = expected.at(qsizetype(i)).mid(1).chopped(1); // repr quotes
        EXPECT_EQ(item.Sryo, want) << item.Answer.toStdString() << " kind "
                                   << int(item.Marume.S.Kind) << " digits " << item.Marume.S.Digits;
    }
}

TEST(Recalc, NodeRowsAreLoadedForTheItemsTheKindNames)
{
    // Kind, batch run, hand-over import run, the item is the target, the item is top-level.
    const struct
    {
        qint32 kind;
        bool batch, handover, target, top, loads;
    } cases[] = {
        {skGeneralCalc, false, false, true, true, true},
        {skGeneralCalc, false, false, false, true, false},
        {skGeneralCalc, true, false, false, true, true},
        {skGeneralCalc, true, true, true, false, false},
        {skPriceBreakdown, true, false, true, false, true},
        {skPriceBreakdown, true, true, false, false, true},
        {skPriceBreakdown, false, true, false, false, false},
        {skPriceBreakdown, false, false, true, true, true},
    };
    // A top-level item of a general sheet loads as the target or in a batch run, but one that is
    // not top-level does not, even as batch target. A price breakdown item loads in a batch run
    // wherever it stands, and a hand-over run alone does not load it.
    for (const auto &c : cases) {
        Sheet s;
        TSbtItem &item = s.Add({u"1 = a"_s}, u"a"_s);
        s.cycle.SheetKind = c.kind;
        s.cycle.BatchRun = c.batch;
        s.cycle.HandoverImportRun = c.handover;
        if (c.top)
            s.cycle.TopItems.push_back(&item);
        EXPECT_EQ(s.cycle.LoadsNodeRows(item, c.target), c.loads)
            << std::hex << c.kind << " batch " << c.batch << " handover " << c.handover
            << " target " << c.target << " top " << c.top;
    }
}

TEST(Recalc, EmbeddedSheetRowsAskForRecalculationByTheirFlags)
{
    // The sheet row's flag 4, or a calc row's flag 4, 11 or 10; -1: no row flagged.
    const struct
    {
        int sheetFlag, calcFlag;
        bool asks;
    } cases[] = {{-1, -1, false}, {4, -1, true}, {-1, 4, true},  {-1, 11, true},
                 {-1, 10, true},  {5, 5, false}, {-1, 12, false}};
    for (const auto &c : cases) {
        TCalcItem calc;
        calc.SheetRow.AddRow();
        for (int i = 0; i < 2; ++i)
            calc.CalcRows.AddRow();
        // The flag setter works on the selected row, so the row index is set first.
        if (c.sheetFlag >= 0) {
            calc.SheetRow.SetRowIndex(0);
            calc.SheetRow.SetFlagCode2(c.sheetFlag, TFlagCode2::Second);
        }
        // The flag goes on the second of two rows, so a check that looked only at the first row
        // would fail. Flags 5 and 12 are the counter-examples next to the ones that ask.
        if (c.calcFlag >= 0) {
            calc.CalcRows.SetRowIndex(1);
            calc.CalcRows.SetFlagCode2(c.calcFlag, TFlagCode2::Second);
        }
        EXPECT_EQ(TRecalcCycle::SheetFlagsAskRecalc(calc), c.asks)
            << c.sheetFlag << " " << c.calcFlag;
    }
}
