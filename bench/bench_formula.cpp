// The formula engine beside muparser on the same expressions: tokenise + compile + evaluate,
// and evaluate only (the same inputs every time, or a new value every time), with 10 and with
// 1000 variables defined. Both sides store the result in the variable x, as a sheet row does.
// A ratio table of engine / muparser follows the runs.
#include "BenchRatios.h"

#include "formula/RPZQ.h"
#include "foundation/LibNumber.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <vector>

namespace {

struct Formula
{
    const char *sheet;    // as written on a calculation sheet
    const char *muparser; // the same expression for muparser, stored in x by Eval
};

// Variables: a = 12.5, b = 3.25, c = 2.4 among others.
const Formula kFormulas[] = {
    {"(12.5 + 3.25) * 2.4 = x", "x = (12.5 + 3.25) * 2.4"},
    {"a * b / 2 + c * 0.35 - 1.2 = x", "x = a * b / 2 + c * 0.35 - 1.2"},
    {"sqrt(a^2 + b^2) * 1.05 = x", "x = sqrt(a^2 + b^2) * 1.05"},
    {"round(a * 1.05, 2) + max(b, 3) - if(c > 2, 1, 0) = x",
     "x = rnd(a * 1.05, 2) + max(b, 3) - (c > 2 ? 1 : 0)"},
    {"pai * (a / 2)^2 * c + sin(30) * b = x", "x = _pi * (a / 2)^2 * c + sin(30 * _pi / 180) * b"},
};
constexpr int kFormulaCount = int(std::size(kFormulas));
const int kVariableCounts[] = {10, 1000};

// The names of n variables: a, b, c and fillers spread over the alphabet around them.
std::vector<std::string> VariableNames(int n)
{
    std::vector<std::string> names = {"a", "b", "c"};
    for (int i = 0; int(names.size()) < n; ++i)
        names.push_back(std::string(1, char('a' + i % 26)) + "v" + std::to_string(i));
    return names;
}

double Start(const std::string &name)
{
    return name == "a" ? 12.5 : name == "b" ? 3.25 : name == "c" ? 2.4 : 1.0;
}

void SetVariables(zq::TRPZQ &engine, int n)
{
    engine.ClearVariables();
    zq::TRPItems &vars = engine.Variables();
    for (const std::string &name : VariableNames(n)) {
        const QString q = QString::fromStdString(name);
        vars.IndexOf(q);
        zq::TRPItem *v = vars.NewItem(false);
        v->SetName(q);
        v->SetKind(zq::RPKind::Name);
        v->SetValue(zq::TRPValue(zq::Extended(Start(name))));
        v->SetState(zq::RPState::Own);
    }
}

double Rnd(double x, double n)
{
    const double f = std::pow(10.0, std::trunc(n));
    return std::round(x * f) / f;
}

// n variables as the engine has them, and the x that the formulas store into (the engine's
// first evaluation adds x to its list).
struct MuParser
{
    mu::Parser parser;
    std::vector<double> values;
    double x = 0;
    explicit MuParser(int n)
    {
        const std::vector<std::string> names = VariableNames(n);
        values.reserve(names.size());
        for (const std::string &name : names) {
            values.push_back(Start(name));
            parser.DefineVar(name, &values.back());
        }
        parser.DefineVar("x", &x);
        parser.DefineFun("rnd", Rnd);
    }
    double &A() { return values[0]; }
    // The result, once x holds it too.
    double Checked(double result) const { return result == x ? result : std::nan(""); }
};

// A varying input: a new value of "a" every time, so that nothing computed before recurs.
double Varying(int64_t i)
{
    return 1 + double(i % 100003) * 0.0137;
}

// The name a run notes its check value under: the benchmark with its arguments.
std::string CaseName(const char *benchmark, const benchmark::State &state)
{
    return std::string(benchmark) + "/" + std::to_string(state.range(0)) + "/" +
           std::to_string(state.range(1));
}

// A check value as both sides note it: to the four decimals that the engine's eight-decimal
// reading back cannot move.
void NoteValue(const char *benchmark, const benchmark::State &state, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    zqbench::NoteResult(CaseName(benchmark, state), text);
}

// The input the varying runs note their result at, whatever their number of rounds.
constexpr int64_t kCheckRound = 12345;

void Engine_ParseAndEvaluate(benchmark::State &state)
{
    const Formula &f = kFormulas[state.range(0)];
    zq::TRPZQ engine;
    SetVariables(engine, int(state.range(1)));
    const QStringList text = {QString::fromUtf8(f.sheet)};
    zq::TRPItems tokens;
    zq::TRPLines lines;
    zq::Extended result = 0;
    for (auto _ : state) {
        engine.Tokenize(text, tokens);
        engine.Compile(tokens, lines);
        benchmark::DoNotOptimize(engine.Calculate(tokens, lines, result));
        benchmark::DoNotOptimize(result);
    }
    NoteValue("Engine_ParseAndEvaluate", state, double(result));
}

// A sheet formula tokenised and compiled once.
struct Compiled
{
    zq::TRPZQ engine;
    zq::TRPItems tokens;
    zq::TRPLines lines;
    zq::TRPItem *a = nullptr;
    bool ok = false;
    Compiled(const Formula &f, int variables)
    {
        SetVariables(engine, variables);
        engine.Tokenize({QString::fromUtf8(f.sheet)}, tokens);
        ok = engine.Compile(tokens, lines) == 0;
        a = engine.FindVariable(QStringLiteral("a"));
    }
    zq::Extended result = 0;
    void Calculate()
    {
        benchmark::DoNotOptimize(engine.Calculate(tokens, lines, result));
        benchmark::DoNotOptimize(result);
    }
};

void Engine_Evaluate(benchmark::State &state)
{
    Compiled c(kFormulas[state.range(0)], int(state.range(1)));
    if (!c.ok)
        return state.SkipWithError("formula does not compile");
    for (auto _ : state)
        c.Calculate();
    NoteValue("Engine_Evaluate", state, double(c.result));
}

void Engine_EvaluateVarying(benchmark::State &state)
{
    Compiled c(kFormulas[state.range(0)], int(state.range(1)));
    if (!c.ok)
        return state.SkipWithError("formula does not compile");
    int64_t i = 0;
    for (auto _ : state) {
        c.a->SetValue(zq::TRPValue(zq::Extended(Varying(++i))));
        c.Calculate();
    }
    c.a->SetValue(zq::TRPValue(zq::Extended(Varying(kCheckRound))));
    c.Calculate();
    NoteValue("Engine_EvaluateVarying", state, double(c.result));
}

void MuParser_ParseAndEvaluate(benchmark::State &state)
{
    const Formula &f = kFormulas[state.range(0)];
    MuParser mp(int(state.range(1)));
    double result = 0;
    for (auto _ : state) {
        mp.parser.SetExpr(f.muparser);
        benchmark::DoNotOptimize(result = mp.parser.Eval());
    }
    NoteValue("MuParser_ParseAndEvaluate", state, mp.Checked(result));
}

void MuParser_Evaluate(benchmark::State &state)
{
    MuParser mp(int(state.range(1)));
    mp.parser.SetExpr(kFormulas[state.range(0)].muparser);
    double result = mp.parser.Eval();
    for (auto _ : state)
        benchmark::DoNotOptimize(result = mp.parser.Eval());
    NoteValue("MuParser_Evaluate", state, mp.Checked(result));
}

void MuParser_EvaluateVarying(benchmark::State &state)
{
    MuParser mp(int(state.range(1)));
    mp.parser.SetExpr(kFormulas[state.range(0)].muparser);
    mp.parser.Eval();
    int64_t i = 0;
    for (auto _ : state) {
        mp.A() = Varying(++i);
        benchmark::DoNotOptimize(mp.parser.Eval());
    }
    mp.A() = Varying(kCheckRound);
    NoteValue("MuParser_EvaluateVarying", state, mp.Checked(mp.parser.Eval()));
}

// The least that "a * b / 2 + c * 0.35 - 1.2" costs under the engine's number rules: 80-bit
// arithmetic with every result of + - * / read back at eight decimals where it is taken, and
// nothing else (no tokens, no variable list); c * 0.35 is kept, as the engine keeps it.
// Beside muparser: what the rules alone cost; beside the engine: all that is not the rules.
void Rules_EvaluateVarying(benchmark::State &state)
{
    using zq::Extended;
    using zq::FloatToPlainValue;
    const Extended b = 3.25L;
    Extended c = 2.4L;
    benchmark::DoNotOptimize(c);
    const Extended c35 = FloatToPlainValue(c * 0.35L);
    int64_t i = 0;
    for (auto _ : state) {
        const Extended a = Extended(Varying(++i));
        const Extended half = FloatToPlainValue(FloatToPlainValue(a * b) / 2);
        benchmark::DoNotOptimize(FloatToPlainValue(FloatToPlainValue(half + c35) - 1.2L));
    }
}

void Arguments(benchmark::internal::Benchmark *b)
{
    for (const int n : kVariableCounts)
        for (int f = 0; f < kFormulaCount; ++f)
            b->Args({f, n});
}

BENCHMARK(Engine_ParseAndEvaluate)->Apply(Arguments);
BENCHMARK(MuParser_ParseAndEvaluate)->Apply(Arguments);
BENCHMARK(Engine_Evaluate)->Apply(Arguments);
BENCHMARK(MuParser_Evaluate)->Apply(Arguments);
BENCHMARK(Engine_EvaluateVarying)->Apply(Arguments);
BENCHMARK(MuParser_EvaluateVarying)->Apply(Arguments);
BENCHMARK(Rules_EvaluateVarying);

} // namespace

int main(int argc, char **argv)
{
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        std::vector<zqbench::Ratio> ratios;
        for (const char *mode : {"ParseAndEvaluate", "Evaluate", "EvaluateVarying"})
            for (const int n : kVariableCounts)
                for (int f = 0; f < kFormulaCount; ++f) {
                    const std::string args = "/" + std::to_string(f) + "/" + std::to_string(n);
                    ratios.push_back({std::string("Engine_") + mode + args,
                                      std::string("MuParser_") + mode + args});
                }
        // The floor computes one formula's rules alone, not the same work as either side.
        ratios.push_back({"Rules_EvaluateVarying", "MuParser_EvaluateVarying/1/10", false});
        ratios.push_back({"Engine_EvaluateVarying/1/10", "Rules_EvaluateVarying", false});
        // Growth with the number of variables: 1000 against 10.
        for (const char *mode : {"Engine_Evaluate", "Engine_EvaluateVarying"})
            for (int f = 0; f < kFormulaCount; ++f)
                ratios.push_back({std::string(mode) + "/" + std::to_string(f) + "/1000",
                                  std::string(mode) + "/" + std::to_string(f) + "/10"});
        return ratios;
    });
}
