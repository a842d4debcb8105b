#pragma once
// Runs the registered benchmarks and prints, after them, the time of each benchmark against
// its peer in the same run: pairs are named by a rule that maps one name to the other.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zqbench {

// Keeps the time per iteration of every run while the console shows it.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds; // by benchmark name

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0)
                nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * TimeUnitToNs(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static double TimeUnitToNs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kSecond:
            return 1e9;
        }
        return 1;
    }
};

// A ratio to print: the benchmark named subject against the one named peer.
struct Ratio
{
    std::string subject;
    std::string peer;
};

inline int RunWithRatios(
    int argc, char **argv,
    const std::function<std::vector<Ratio>(const std::map<std::string, double> &)> &ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<Ratio> pairs = ratios(reporter.nanoseconds);
    if (!pairs.empty())
        std::printf("\n%-58s %-40s %12s %12s %8s\n", "benchmark", "peer", "ns", "peer ns", "ratio");
    for (const Ratio &r : pairs) {
        const auto s = reporter.nanoseconds.find(r.subject);
        const auto p = reporter.nanoseconds.find(r.peer);
        if (s == reporter.nanoseconds.end() || p == reporter.nanoseconds.end())
            continue;
        std::printf("%-58s %-40s %12.1f %12.1f %8.2f\n", r.subject.c_str(), r.peer.c_str(),
                    s->second, p->second, s->second / p->second);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace zqbench
