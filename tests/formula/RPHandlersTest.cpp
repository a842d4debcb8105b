// Every operator and function: results in extended precision, domains and their edges.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPCore.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zq;
using zqtest::FormulaLines;
using zqtest::FormulaRun;
using zqtest::RunFormula;

namespace {

// A row with a nonzero code carries 0 and kExact as fillers: RunCases looks at value and tolerance
// only when both the expected and the actual code are 0.
struct HandlerCase
{
    const char *expression; // evaluated as "<expression> = x"
    int code;
    Extended value;
    Extended tolerance; // 0: exact
};

constexpr Extended kExact = 0;
// This bound is absolute, so rows with large results scale it: sqrt(9.9e99) is about 9.95e49 and
// gets kUlp * 1e50L. RunCases compares such rows as doubles, whose spacing just above 1 is about
// 2.2e-16, so for results of that size 1e-17 asks for the same double.
constexpr Extended kUlp = 1e-17L;

// Takes a half-open range, as std::begin and std::end give it. The checks are EXPECTs, so a
// failing row does not keep the rows after it from running.
void RunCases(const HandlerCase *begin, const HandlerCase *end)
{
    for (const HandlerCase *c = begin; c != end; ++c) {
        // A new engine for each row keeps the x assigned by one row out of the next.
        TRPCore engine;
        FormulaRun run;
        // The appended target turns the expression into a full statement. The text must be decoded
        // as UTF-8 because some rows use signs such as × and √ or full-width digits.
        RunFormula(engine, {QString::fromUtf8(c->expression) + QStringLiteral(" = x")}, run);
        EXPECT_EQ(run.code, c->code) << c->expression << ": " << zqtest::Describe(run);
        // An expected error has no value to compare, and an unexpected one was already reported by
        // the check of the code.
        if (c->code != 0 || run.code != 0)
            continue;
        // Exact rows compare the whole Extended. "0.1 + 0.2 - 0.3" must therefore give 0 itself,
        // where plain double arithmetic leaves about 5.6e-17.
        if (c->tolerance == 0) {
            EXPECT_EQ(run.result, c->value) << c->expression << ": " << zqtest::Describe(run);
        } else {
            EXPECT_NEAR(double(run.result), double(c->value), double(c->tolerance))
                << c->expression;
        }
    }
}

} // namespace

TEST(RPHandlers, ArithmeticAndPower)
{
    // The products 1e8000 and 10^5000 lie beyond the largest 80-bit value, about 1.19e4932, and
    // must end as Math errors, not as infinity. A negative base is accepted with the whole
    // exponent 3 but not with 1/3, even though -8 has the real cube root -2. A denominator that
    // merely computes to 0 must fail like a literal 0.
    const HandlerCase cases[] = {
        {"1.5 + 2.25", 0, 3.75L, kExact},
        {"0.1 + 0.2 - 0.3", 0, 0, kExact},
        {"3 × 4 ÷ 8", 0, 1.5L, kExact},
        {"１０ ＊ ３", 0, 30, kExact},
        {"10 / 0", RPError::ZeroDivide, 0, kExact},
        {"10 / (0.1 + 0.2 - 0.3)", RPError::ZeroDivide, 0, kExact},
        {"1e4000 * 1e4000", RPError::Math, 0, kExact},
        {"-(1 + 2)", 0, -3, kExact},
        {"+4", 0, 4, kExact},
        {"2^10", 0, 1024, kExact},
        {"2^0.5", 0, std::sqrt(2.0L), kUlp},
        {"(-2)^3", 0, -8, kExact},
        {"(-8)^(1/3)", RPError::Math, 0, kExact},
        {"0^0", 0, 1, kExact},
        {"0^2.5", 0, 0, kExact},
        {"0^-1", RPError::Math, 0, kExact},
        {"10^5000", RPError::Math, 0, kExact},
        {"1.1^2", 0, 1.21L, 1e-18L},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Angles are degrees, both as arguments and as results of the inverse functions. Limits are tested
// from both sides where possible: sqrt accepts 9.9e99 and refuses 1e100, and sinh accepts
// 230.2585092 and refuses 230.2585093, because ln(1e100) is about 230.25850930 and lies just below
// the second.
TEST(RPHandlers, FunctionsOfOneArgumentAndTheirDomains)
{
    // Used as the expected value of rad(180). The π written in an expression is a different,
    // shorter number: "π * 2" must give exactly 6.28318531, about 2.8e-9 more than 2 * kPi.
    const Extended pi = TRPCore::kPi;
    // sin(4.4e10) is checked through its remainder: 4.4e10 - 122222222 * 360 = 80, and the sine of
    // 80 degrees is the cosine of 10. int rounds down (-2.5 gives -3) and must fit 32 bits after
    // rounding, so 2147483647.5 passes. fix cuts toward zero (-2.5 gives -2) and has the wider
    // 64-bit range, near 9.22e18.
    const HandlerCase cases[] = {
        {"sqrt(16)", 0, 4, kExact},
        {"√(2.25)", 0, 1.5L, kExact},
        {"sqrt(0)", 0, 0, kExact},
        {"sqrt(-4)", RPError::Math, 0, kExact},
        {"sqrt(1e100)", RPError::Math, 0, kExact},
        {"sqrt(9.9e99)", 0, std::sqrt(9.9e99L), kUlp * 1e50L},
        {"cbr(27)", 0, 3, kExact},
        {"cbr(1000)", 0, 10, kExact},
        {"3√(0)", 0, 0, kExact},
        {"cbr(-8)", RPError::Math, 0, kExact},
        {"cbr(-1e100)", RPError::Math, 0, kExact},
        {"ln(1)", 0, 0, kExact},
        {"ln(exp(2))", 0, 2, kUlp * 4},
        {"ln(0)", RPError::Math, 0, kExact},
        {"ln(1e100)", RPError::Math, 0, kExact},
        {"exp(0)", 0, 1, kExact},
        {"exp(20000)", RPError::Math, 0, kExact},
        {"exp(2302585.093)", RPError::Math, 0, kExact},
        {"exp(-1e100)", RPError::Math, 0, kExact},
        {"exp(-20000)", 0, 0, kExact},
        {"sin(30)", 0, 0.5L, kExact},
        {"sin(-210)", 0, 0.5L, kExact},
        {"sin(180)", 0, 0, kExact},
        {"sin(45)", 0, std::sqrt(0.5L), kUlp},
        {"sin(4.5e10)", RPError::Math, 0, kExact},
        {"sin(4.4e10)", 0, std::cos(10 * TRPCore::kPi / 180), 1e-15L},
        {"cos(60)", 0, 0.5L, kExact},
        {"cos(90)", 0, 0, kExact},
        {"cos(-180)", 0, -1, kExact},
        {"cos(-4.5e10)", RPError::Math, 0, kExact},
        {"tan(45)", 0, 1, kExact},
        {"tan(180)", 0, 0, kExact},
        {"tan(-135)", 0, 1, kExact},
        {"tan(90)", RPError::Math, 0, kExact},
        {"tan(-270)", RPError::Math, 0, kExact},
        {"tan(30)", 0, 1 / std::sqrt(3.0L), kUlp},
        {"arcsin(1)", 0, 90, kExact},
        {"arcsin(-0.5)", 0, -30, kExact},
        {"arcsin(1.0000001)", RPError::Math, 0, kExact},
        {"arccos(-1)", 0, 180, kExact},
        {"arccos(0)", 0, 90, kExact},
        {"arccos(-1.5)", RPError::Math, 0, kExact},
        {"arctan(1)", 0, 45, kExact},
        {"arctan(1e99)", 0, 90, 1e-15L},
        {"arctan(1e100)", RPError::Math, 0, kExact},
        {"sinh(230.2585092)", 0, std::sinh(230.2585092L), std::sinh(230.2585092L) * 1e-17L},
        {"sinh(230.2585093)", RPError::Math, 0, kExact},
        {"cosh(-230.2585093)", RPError::Math, 0, kExact},
        {"cosh(0)", 0, 1, kExact},
        {"tanh(1e100)", RPError::Math, 0, kExact},
        {"tanh(1)", 0, std::tanh(1.0L), kUlp},
        {"arcsinh(5e99)", RPError::Math, 0, kExact},
        {"arcsinh(1)", 0, std::asinh(1.0L), kUlp},
        {"arccosh(1)", 0, 0, kExact},
        {"arccosh(0.999)", RPError::Math, 0, kExact},
        {"arccosh(5e99)", RPError::Math, 0, kExact},
        {"arctanh(1)", RPError::Math, 0, kExact},
        {"arctanh(-1)", RPError::Math, 0, kExact},
        {"arctanh(0.5)", 0, std::atanh(0.5L), kUlp},
        {"deg(pai)", 0, 180, kExact},
        {"rad(180)", 0, pi, kExact},
        {"grad(90)", 0, 100, kExact},
        {"π * 2", 0, 6.28318531L, kExact},
        {"int(-2.5)", 0, -3, kExact},
        {"int(2.5)", 0, 2, kExact},
        {"int(2147483647.5)", 0, 2147483647, kExact},
        {"int(2147483648)", RPError::Math, 0, kExact},
        {"int(-2147483649)", RPError::Math, 0, kExact},
        {"fix(-2.5)", 0, -2, kExact},
        {"fix(9.3e18)", RPError::Math, 0, kExact},
        {"fix(-9.2e18)", 0, -9.2e18L, kExact},
        {"abs(-3.25)", 0, 3.25L, kExact},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(RPHandlers, FunctionsOfSeveralArguments)
{
    // log(max(10, 100)) must give 2: if the inner comma were counted for log, it would be 10 to
    // base 100, which is 0.5. mod takes the sign of the dividend. The digits of round are cut to a
    // whole number, so 2.9 acts as 2 and 1.005 becomes 1.01. max and min treat values 1e-11 apart
    // as equal and keep the first argument. if reports an error from its condition or the branch
    // taken, not from the other branch.
    const HandlerCase cases[] = {
        {"log(100)", 0, 2, kExact},
        {"log10(0.001)", 0, -3, kExact},
        {"log(8, 2)", 0, 3, kExact},
        {"log(1000, 10)", 0, 3, kExact},
        {"log(2, 8)", 0, 1.0L / 3, kUlp},
        {"log(0)", RPError::Math, 0, kExact},
        {"log(1e100)", RPError::Math, 0, kExact},
        {"log(8, 1)", RPError::ZeroDivide, 0, kExact},
        {"log(8, -2)", RPError::Math, 0, kExact},
        {"log(max(10, 100))", 0, 2, kExact},
        {"mod(7, -3)", 0, 1, kExact},
        {"mod(-7, 3)", 0, -1, kExact},
        {"mod(7.5, 2)", 0, 1.5L, kExact},
        {"mod(7, 0)", RPError::ZeroDivide, 0, kExact},
        {"round(2.345, 2)", 0, 2.35L, kExact},
        {"round(-2.345, 2)", 0, -2.35L, kExact},
        {"rounddown(-2.345, 2)", 0, -2.34L, kExact},
        {"roundup(2.341, 2)", 0, 2.35L, kExact},
        {"round(1234, -1)", 0, 1230, kExact},
        {"round(1.005, 2.9)", 0, 1.01L, kExact},
        {"round(2.5, 3e9)", RPError::Math, 0, kExact},
        {"max(2, 2.00000000001)", 0, 2, kExact},
        {"max(1, 2)", 0, 2, kExact},
        {"min(1, 2)", 0, 1, kExact},
        {"min(2.00000000001, 2)", 0, 2.00000000001L, kExact},
        {"max(1, 2, 3)", RPError::Format, 0, kExact},
        {"round(1)", RPError::Format, 0, kExact},
        {"if(0, 1/0, 5)", 0, 5, kExact},
        {"if(1, 4, 1/0)", 0, 4, kExact},
        {"if(1, 1/0, 5)", RPError::ZeroDivide, 0, kExact},
        {"if(1/0, 1, 5)", RPError::ZeroDivide, 0, kExact},
        {"if(2 > 1, 7, 8)", 0, 7, kExact},
        {"if(1, 2)", RPError::Format, 0, kExact},
        {"if(1, 2, 3, 4)", RPError::Format, 0, kExact},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(RPHandlers, Comparisons)
{
    // Equality is stricter here than in max and min: 1 and 1.00000000001 are different for "=",
    // while 0.1*3 and 0.3 must be equal.
    const HandlerCase cases[] = {
        {"0+(1 < 2)", 0, 1, kExact},       {"0+(2 <= 2)", 0, 1, kExact},
        {"0+(2 ≦ 1)", 0, 0, kExact},       {"0+(3 > 2)", 0, 1, kExact},
        {"0+(2 >= 3)", 0, 0, kExact},      {"0+(3 ≧ 3)", 0, 1, kExact},
        {"0+(1 <> 1)", 0, 0, kExact},      {"0+(1 != 2)", 0, 1, kExact},
        {"0+(1 ＜ 2)", 0, 1, kExact},      {"if(1 = 1.00000000001, 1, 0)", 0, 0, kExact},
        {"0+(0.1*3 = 0.3)", 0, 1, kExact},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// The target of an assignment takes over the rounding rule and the digits of the function that
// produced its value, so both are read back from x in the reference list after the run.
TEST(RPHandlers, RoundingFunctionsCarryTheirRule)
{
    struct Case
    {
        const char *formula;
        // The rows pair 1 with round, 2 with rounddown and 3 with roundup.
        uint8_t kind;
        int32_t digits;
    } cases[] = {
        {"round(2.345, 2) = x", 1, 2},
        {"roundup(2.341, -1) = x", 3, -1},
        {"rounddown(9.99, 0) = x", 2, 0},
    };
    for (const Case &c : cases) {
        TRPCore engine;
        FormulaRun run;
        RunFormula(engine, {QString::fromUtf8(c.formula)}, run);
        ASSERT_EQ(run.code, 0) << c.formula;
        const int i = engine.RefList().IndexOf(QStringLiteral("x"));
        // A missing name gives a negative index, so the test must stop here before GetItem uses
        // it.
        ASSERT_GE(i, 0);
        EXPECT_EQ(engine.RefList().GetItem(i)->RoundKind(), c.kind) << c.formula;
        EXPECT_EQ(engine.RefList().GetItem(i)->Digits(), c.digits) << c.formula;
    }
}

TEST(RPHandlers, DecisionsAreLeftInTheFunctionTokens)
{
    struct Case
    {
        const char *formula;
        const char *function;
        // For max and min, 1 means that the first argument was chosen and 0 the second, so max(2,
        // 2.00000000001) leaves 1 for its near tie. For if it is the value of the condition: 3 - 3
        // leaves 0 and 2 leaves 2.
        int64_t decision;
    } cases[] = {
        {"max(1, 2) = x", "max", 0},  {"max(2, 2.00000000001) = x", "max", 1},
        {"min(1, 2) = x", "min", 1},  {"if(3 - 3, 1, 2) = x", "if", 0},
        {"if(2, 1, 2) = x", "if", 2},
    };
    for (const Case &c : cases) {
        TRPCore engine;
        FormulaRun run;
        RunFormula(engine, {QString::fromUtf8(c.formula)}, run);
        ASSERT_EQ(run.code, 0) << c.formula;
        // Each formula starts with its function, so the function is token 0.
        const TRPItem *fn = run.tokens.GetItem(0);
        EXPECT_EQ(fn->Name(), QString::fromUtf8(c.function));
        EXPECT_EQ(fn->Value().Number(), Extended(c.decision)) << c.formula;
    }
}

TEST(RPHandlers, AnErrorTravelsWithEveryValueComputedFromIt)
{
    // The domain error of the first argument is reported, with that argument's token, even
    // though the line goes on to its end.
    TRPCore engine;
    FormulaRun run;
    RunFormula(engine, FormulaLines("-4 = a\nsqrt(a) * 2 + max(1, 3) = b"), run);
    EXPECT_EQ(run.code, RPError::Math);
    // Fatal, because the next lines dereference the token.
    ASSERT_NE(run.errorToken, nullptr);
    EXPECT_EQ(run.errorToken->Name(), QStringLiteral("a"));
    // Line() counts from 0 while the message counts from 1, so 1 here and "2行目" below name the
    // same row.
    EXPECT_EQ(run.errorToken->Line(), 1);
    EXPECT_EQ(run.errorText, QStringLiteral("演算異常(2行目)"));
    // Nothing was assigned to b.
    EXPECT_LT(engine.RefList().IndexOf(QStringLiteral("b")), 0);
}
