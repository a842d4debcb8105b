/*
 * Times two foundation helpers alone, the CP932 length of a mixed Japanese and ASCII text and the
 * rounding of decimal values, without checking their results.
 */
#include "foundation/Cp932.h"
#include "foundation/LibRound.h"

#include <benchmark/benchmark.h>

static void BM_Cp932Length(benchmark::State &state)
{
    const QString text = QString::fromUtf8("掘削工 ＢＨ 0.45m3 ｶﾞｰﾄﾞﾚｰﾙ abc 123 ").repeated(64);
    for (auto _ : state)
        benchmark::DoNotOptimize(zq::Cp932Length(text));
    // Counts the UTF-16 input at two bytes a unit, not the CP932 length.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_Cp932Length);

// Rounding decides on the value's decimal text, so its cost is that of the conversions.
static void BM_RoundValue(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int pos = int(state.range(1));
    const long double values[] = {1234.5678L, -0.012345L,     98765.4321L,
                                  2.675L,     0.49999999999L, 1e7L / 3};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zq::RoundValue(uint8_t(kind), pos, values[i]));
        // Steps through the six values in turn and wraps from 5 to 0, so the time is an average
        // over them.
        i = (i + 1) % std::size(values);
    }
}
BENCHMARK(BM_RoundValue)->Args({1, 2})->Args({2, -2})->Args({3, 0})->Args({4, 1})->Args({1, -902});

BENCHMARK_MAIN();
