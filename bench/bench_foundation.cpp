#include "foundation/Cp932.h"

#include <benchmark/benchmark.h>

static void BM_Cp932Length(benchmark::State &state)
{
    const QString text = QString::fromUtf8("掘削工 ＢＨ 0.45m3 ｶﾞｰﾄﾞﾚｰﾙ abc 123 ").repeated(64);
    for (auto _ : state)
        benchmark::DoNotOptimize(zq::Cp932Length(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_Cp932Length);

BENCHMARK_MAIN();
