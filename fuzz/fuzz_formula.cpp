// The formula engine in both dialects: any text is tokenised, compiled and evaluated without
// harm, and the same formula always gives the same outcome.
#include "FuzzCheck.h"

#include "formula/RPXls.h"
#include "formula/RPZQ.h"

#include <cmath>

using namespace zq;

namespace {

struct Outcome
{
    int code = 0;
    Extended result = 0;
    QString error;
    QStringList shown;
};

bool SameNumber(Extended a, Extended b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

void CheckSame(const Outcome &a, const Outcome &b)
{
    FUZZ_CHECK(a.code == b.code);
    FUZZ_CHECK(SameNumber(a.result, b.result));
    FUZZ_CHECK_SAME(a.error, b.error);
    FUZZ_CHECK_SAME(a.shown.join(QLatin1Char('\n')), b.shown.join(QLatin1Char('\n')));
}

// The sheet dialect on a fresh engine: variables live across the lines of the formula.
Outcome RunSheetDialect(const QStringList &lines)
{
    TRPZQ engine;
    TRPItems tokens;
    TRPLines compiled;
    Outcome o;
    engine.Tokenize(lines, tokens);
    o.code = engine.Compile(tokens, compiled);
    if (o.code == 0)
        o.code = engine.Calculate(tokens, compiled, o.result);
    o.error = TRPCore::ErrorText(&tokens, o.code, true);
    if (o.code == 0)
        engine.ItemsToLines(o.shown, tokens, 40, true, true, true, true);
    return o;
}

// The cell dialect: every reference reads 2. A compiled formula evaluates again the same.
void RunCellDialect(const QStringList &lines)
{
    TRPXls engine;
    engine.SetResolver([](TRPItem &token) {
        token.SetName(QStringLiteral("2"));
        token.SetValue(TRPValue(2));
        token.SetState(1);
    });
    TRPItems tokens;
    TRPLines compiled;
    engine.Tokenize(lines, tokens);
    if (engine.Compile(tokens, compiled) != 0)
        return;
    Outcome first, second;
    first.code = engine.Evaluate(tokens, compiled, first.result);
    second.code = engine.Evaluate(tokens, compiled, second.result);
    CheckSame(first, second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = zqfuzz::Text(data, size).split(QLatin1Char('\n'));
    CheckSame(RunSheetDialect(lines), RunSheetDialect(lines));
    RunCellDialect(lines);
    return 0;
}
