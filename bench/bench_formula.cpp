// Tokenise + compile + evaluate, and evaluate only, of typical sheet formulas, measured for
// the formula engine and for muparser on the same expressions.
#include "formula/RPZQ.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>

namespace {

struct Formula
{
    const char *sheet;    // as written on a calculation sheet
    const char *muparser; // the same expression for muparser
};

// Variables: a = 12.5, b = 3.25, c = 2.4.
const Formula kFormulas[] = {
    {"(12.5 + 3.25) * 2.4 = x", "(12.5 + 3.25) * 2.4"},
    {"a * b / 2 + c * 0.35 - 1.2 = x", "a * b / 2 + c * 0.35 - 1.2"},
    {"sqrt(a^2 + b^2) * 1.05 = x", "sqrt(a^2 + b^2) * 1.05"},
    {"round(a * 1.05, 2) + max(b, 3) - if(c > 2, 1, 0) = x",
     "rnd(a * 1.05, 2) + max(b, 3) - (c > 2 ? 1 : 0)"},
    {"pai * (a / 2)^2 * c + sin(30) * b = x", "_pi * (a / 2)^2 * c + sin(30 * _pi / 180) * b"},
};

void SetVariables(zq::TRPZQ &engine)
{
    engine.ClearVariables();
    zq::TRPItems &vars = engine.Variables();
    for (const auto &[name, value] : {std::pair{"a", 12.5L}, {"b", 3.25L}, {"c", 2.4L}}) {
        vars.IndexOf(QString::fromLatin1(name));
        zq::TRPItem *v = vars.NewItem(false);
        v->Name = QString::fromLatin1(name);
        v->Kind = zq::RPKind::Name;
        v->Value = zq::TRPValue(value);
        v->State = zq::RPState::Own;
    }
}

double Rnd(double x, double n)
{
    const double f = std::pow(10.0, std::trunc(n));
    return std::round(x * f) / f;
}

struct MuParser
{
    mu::Parser parser;
    double a = 12.5, b = 3.25, c = 2.4;
    MuParser()
    {
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.DefineVar("c", &c);
        parser.DefineFun("rnd", Rnd);
    }
};

void BM_Engine_Full(benchmark::State &state)
{
    const Formula &f = kFormulas[state.range(0)];
    zq::TRPZQ engine;
    SetVariables(engine);
    const QStringList text = {QString::fromUtf8(f.sheet)};
    zq::TRPItems tokens;
    zq::TRPLines lines;
    for (auto _ : state) {
        engine.Tokenize(text, tokens);
        engine.Compile(tokens, lines);
        zq::Extended result = 0;
        benchmark::DoNotOptimize(engine.Calculate(tokens, lines, result));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Engine_Full)->DenseRange(0, 4);

// A sheet formula tokenised and compiled once, with the variables a, b, c.
struct Compiled
{
    zq::TRPZQ engine;
    zq::TRPItems tokens;
    zq::TRPLines lines;
    bool ok = false;
    explicit Compiled(const Formula &f)
    {
        SetVariables(engine);
        engine.Tokenize({QString::fromUtf8(f.sheet)}, tokens);
        ok = engine.Compile(tokens, lines) == 0;
    }
    void Calculate()
    {
        zq::Extended result = 0;
        benchmark::DoNotOptimize(engine.Calculate(tokens, lines, result));
        benchmark::DoNotOptimize(result);
    }
};

void BM_Engine_EvaluateOnly(benchmark::State &state)
{
    Compiled c(kFormulas[state.range(0)]);
    if (!c.ok)
        return state.SkipWithError("formula does not compile");
    for (auto _ : state)
        c.Calculate();
}
BENCHMARK(BM_Engine_EvaluateOnly)->DenseRange(0, 4);

// Evaluate only, with a new value of "a" every time, so that nothing computed before recurs.
void BM_Engine_EvaluateOnlyVarying(benchmark::State &state)
{
    Compiled c(kFormulas[state.range(0)]);
    if (!c.ok)
        return state.SkipWithError("formula does not compile");
    zq::TRPItem *a = c.engine.FindVariable(QStringLiteral("a"));
    int64_t i = 0;
    for (auto _ : state) {
        a->Value = zq::TRPValue(1 + zq::Extended(++i % 100003) * 0.0137L);
        c.Calculate();
    }
}
BENCHMARK(BM_Engine_EvaluateOnlyVarying)->DenseRange(0, 4);

void BM_MuParser_Full(benchmark::State &state)
{
    const Formula &f = kFormulas[state.range(0)];
    MuParser mp;
    for (auto _ : state) {
        mp.parser.SetExpr(f.muparser);
        benchmark::DoNotOptimize(mp.parser.Eval());
    }
}
BENCHMARK(BM_MuParser_Full)->DenseRange(0, 4);

void BM_MuParser_EvaluateOnly(benchmark::State &state)
{
    const Formula &f = kFormulas[state.range(0)];
    MuParser mp;
    mp.parser.SetExpr(f.muparser);
    mp.parser.Eval();
    for (auto _ : state)
        benchmark::DoNotOptimize(mp.parser.Eval());
}
BENCHMARK(BM_MuParser_EvaluateOnly)->DenseRange(0, 4);

void BM_MuParser_EvaluateOnlyVarying(benchmark::State &state)
{
    const Formula &f = kFormulas[state.range(0)];
    MuParser mp;
    mp.parser.SetExpr(f.muparser);
    mp.parser.Eval();
    int64_t i = 0;
    for (auto _ : state) {
        mp.a = 1 + double(++i % 100003) * 0.0137;
        benchmark::DoNotOptimize(mp.parser.Eval());
    }
}
BENCHMARK(BM_MuParser_EvaluateOnlyVarying)->DenseRange(0, 4);

} // namespace

BENCHMARK_MAIN();
