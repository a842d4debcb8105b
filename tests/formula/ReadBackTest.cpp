// Only the results of + - * / are read back at eight decimals, by the next + - * / or
// comparison; variables, unary signs, max and min read values at full precision. The expected
// values were worked out in exact rational arithmetic by these rules (the rounding functions
// on the eight-decimal text), so they are what the rows give on paper.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPZQ.h"
#include "foundation/LibNumber.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

struct ExactCase
{
    uint8_t kind; // the rows' default rounding
    int32_t digits;
    const char *rows;     // rows of one sheet separated by "|"; "\n" separates lines of a row
    const char *expected; // each row's result as shown, separated by "|"
};

const ExactCase kExactRows[] = {
    {0, 0, "1 / 3 = A|A * 3 = B", "0.33333333|1"},
    {0, 0, "2 / 3 = A|A * 3 = B", "0.66666667|2"},
    {0, 0, "10 / 3 = A|A * 3 = B", "3.33333333|10"},
    {0, 0, "1 / 7 = A|A * 7 = B|rounddown(B, 0) = C", "0.14285714|1|1"},
    {0, 0, "1 / 3 = A|rounddown(A * 3, 0) = B", "0.33333333|1"},
    {0, 0, "1 / 3 = A|rounddown(A * 3 * 100, 0) = B", "0.33333333|100"},
    {0, 0, "1 / 3 = A|roundup(A * 3, 0) = B", "0.33333333|1"},
    {0, 0, "2 / 3 = A|round(A * 1.5, 0) = B", "0.66666667|1"},
    {0, 0, "7 / 3 = A|A * 3 - 7 = B", "2.33333333|0"},
    {0, 0, "1 / 3 = A|A + A + A = B", "0.33333333|1"},
    {0, 0, "1 / 3 = A|A = B|B * 3 = C", "0.33333333|0.33333333|1"},
    {0, 0, "1 / 3 = A = B|B * 3 = C", "0.33333333|1"},
    {0, 0, "100 / 3 = A|A * 3 = B|rounddown(B, 0) = C", "33.33333333|100|100"},
    {0, 0, "1 / 3 = %a\n%a * 3 = b", "1"},
    {0, 0, "1 / 3 = A|A * 3 = B|B * 100 = C", "0.33333333|1|100"},
    {0, 0, "-(1 / 3) * 3 = A", "-1"},
    {0, 0, "+(1 / 3) * 3 = A", "1"},
    {0, 0, "max(1 / 3, 0) * 3 = A", "1"},
    {0, 0, "min(2 / 3, 1) * 3 = A", "2"},
    {0, 0, "rounddown(-(1 / 3) * 3, 0) = A", "-1"},
    {0, 0, "rounddown(max(2 / 3, 0) * 3, 0) = A", "2"},
    {0, 0, "abs(-(1 / 3)) * 3 = A", "1"},
    {0, 0, "1 / 3 * 3 = A", "0.99999999"},
    {0, 0, "rounddown(1 / 3 * 3, 0) = A", "0"},
    {0, 0, "if(1, 1 / 3, 0) * 3 = A", "0.99999999"},
    {0, 0, "if(1 / 3 * 3 = 1, 1, 0) = A", "0"},
    {1, 2, "1 / 3 = A|A * 3 = B", "0.33333333|0.99"},
    {2, 0, "10 / 3 = A|A * 3 = B", "3.33333333|9"},
    {3, 1, "1 / 3 = A|A * 3 = B", "0.33333333|1.2"},
    {1, 3, "2 / 3 = A|rounddown(A * 3, 1) = B", "0.66666667|2"},
};

} // namespace

TEST(ReadBack, RowsGiveTheValuesOfExactArithmetic)
{
    for (const ExactCase &c : kExactRows) {
        TRPZQ engine;
        engine.SetDefaultRounding(c.kind, c.digits);
        const QStringList got = zqtest::RunRows(engine, c.rows, [](const zqtest::FormulaRun &run) {
            return run.code == 0 ? FloatToPlainStr(run.result) : QString::number(run.code);
        });
        EXPECT_EQ(got.join(u'|'), QString::fromUtf8(c.expected))
            << QString::fromUtf8(c.rows).replace(u'\n', QStringLiteral("\\n")).toStdString();
    }
}

TEST(ReadBack, VariablesOfOtherListsAreReadAtFullPrecision)
{
    // A record another engine left marked still reads at full precision.
    TRPZQ engine;
    TRPItems memo, other;
    other.IndexOf(QStringLiteral("k"));
    TRPItem *k = other.NewItem(false);
    k->SetName(QStringLiteral("k"));
    k->SetKind(RPKind::Name);
    k->SetValue(TRPValue(1.0L / 3));
    k->SetExact(0);
    engine.Cache().Add(&memo);
    engine.Cache().Add(&other);
    for (int round = 0; round < 2; ++round) { // from the other list, then from the memo
        zqtest::FormulaRun run;
        zqtest::RunFormula(engine, {QStringLiteral("k * 3 = y")}, run);
        ASSERT_EQ(run.code, 0);
        EXPECT_EQ(FloatToPlainStr(run.result), QStringLiteral("1")) << round;
    }
    ASSERT_EQ(memo.Count(), 1);
}
