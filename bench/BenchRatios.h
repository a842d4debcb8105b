#pragma once
// Runs the registered benchmarks and prints, after them, the time of each benchmark against
// its peer in the same run: pairs are named by a rule that maps one name to the other. A pair
// is named by the benchmark's own name, without the run settings the library appends
// ("/iterations:1", "/repeats:3" ...); of repeated runs the median counts. Where a benchmark
// notes the result it computed, its ratio is printed only when its peer noted the same one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace zqbench {

// What each benchmark computed, by the name a ratio gives it.
inline std::map<std::string, std::string> &Results()
{
    static std::map<std::string, std::string> results;
    return results;
}

// Notes the result a benchmark computed, in a form equal results share (the digits both sides
// show, say); a benchmark that notes two different results in one run has none.
inline void NoteResult(const std::string &name, const std::string &result)
{
    auto [it, added] = Results().emplace(name, result);
    if (!added && it->second != result)
        it->second = "(differs between its own runs)";
}

// The counter in which a benchmark that runs another program notes that program's processor time
// per iteration (ChildrenCpu), so that its time in the process's own counts it.
inline constexpr const char *kChildrenCpuNs = "children_cpu_ns";

// The processor time of the finished child processes so far, in nanoseconds.
inline double ChildrenCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ns = [](const timeval &t) { return t.tv_sec * 1e9 + t.tv_usec * 1e3; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Notes the children's processor time since Before, per iteration of the run.
inline void NoteChildrenCpu(benchmark::State &state, double before)
{
    state.counters[kChildrenCpuNs] =
        benchmark::Counter(ChildrenCpuNs() - before, benchmark::Counter::kAvgIterations);
}

// Keeps the time per iteration of every run while the console shows it.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds;    // by benchmark name
    std::map<std::string, double> cpuNanoseconds; // the process's own time, by name

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0) {
                nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * TimeUnitToNs(run.time_unit);
                const auto children = run.counters.find(kChildrenCpuNs);
                cpuNanoseconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() * TimeUnitToNs(run.time_unit) +
                    (children == run.counters.end() ? 0.0 : children->second.value);
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the benchmark of that name: the run of exactly that name, else the median
    // (or the one run) of those whose names only add run settings to it.
    const double *Find(const std::string &name, bool cpu = false) const
    {
        const std::map<std::string, double> &times = cpu ? cpuNanoseconds : nanoseconds;
        if (const auto it = times.find(name); it != times.end())
            return &it->second;
        const double *found = nullptr;
        for (auto it = times.lower_bound(name + "/"); it != times.end(); ++it) {
            const std::string &key = it->first;
            if (key.compare(0, name.size() + 1, name + "/") != 0)
                break;
            std::string settings = key.substr(name.size());
            // A repeated run reports aggregates: only its median counts.
            bool median = false, aggregate = false;
            for (const char *suffix : {"_median", "_mean", "_stddev", "_cv"}) {
                const size_t n = std::char_traits<char>::length(suffix);
                if (settings.size() > n && settings.compare(settings.size() - n, n, suffix) == 0) {
                    settings.resize(settings.size() - n);
                    median = suffix == std::string("_median");
                    aggregate = !median;
                    break;
                }
            }
            if (aggregate || !OnlySettings(settings))
                continue;
            if (median)
                return &it->second;
            found = &it->second;
        }
        return found;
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
    // "/iterations:1/repeats:3" and the like.
    static bool OnlySettings(const std::string &s)
    {
        size_t at = 0;
        while (at < s.size()) {
            if (s[at] != '/')
                return false;
            const size_t next = s.find('/', at + 1);
            const std::string part =
                s.substr(at + 1, next == std::string::npos ? next : next - at - 1);
            if (part.rfind("iterations:", 0) != 0 && part.rfind("repeats:", 0) != 0 &&
                part.rfind("min_time:", 0) != 0 && part != "manual_time" && part != "real_time")
                return false;
            at = next == std::string::npos ? s.size() : next;
        }
        return true;
    }
};

// A ratio to print: the benchmark named subject against the one named peer; SameWork is false
// for the growth of one side with the size of its input, where the results differ. Cpu takes
// the processor time of the process and of the programs it ran in place of the wall clock: it
// holds steady while other programs load the machine.
struct Ratio
{
    std::string subject;
    std::string peer;
    bool sameWork = true;
    bool cpu = false;
};

// One benchmark over a fixture the program builds once (a generated design): its name, what it
// runs and the fixture it runs on.
template <class Fixture> struct FixtureBench
{
    const char *name;
    void (*run)(benchmark::State &, const std::string &, Fixture &);
    Fixture *fixture;
};

// Registers each, timed in milliseconds; answers them by name for a caller that sets more.
template <class Fixture>
std::map<std::string, benchmark::internal::Benchmark *>
RegisterFixtureBenches(std::initializer_list<FixtureBench<Fixture>> benches)
{
    std::map<std::string, benchmark::internal::Benchmark *> made;
    for (const FixtureBench<Fixture> &b : benches)
        made[b.name] = benchmark::RegisterBenchmark(b.name, [b](benchmark::State &s) {
                           b.run(s, b.name, *b.fixture);
                       })->Unit(benchmark::kMillisecond);
    return made;
}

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
        const double *s = reporter.Find(r.subject, r.cpu);
        const double *p = reporter.Find(r.peer, r.cpu);
        if (!s || !p)
            continue;
        const auto sr = Results().find(r.subject);
        const auto pr = Results().find(r.peer);
        if (r.sameWork && (sr != Results().end() || pr != Results().end())) {
            const std::string none = "(none)";
            const std::string &a = sr == Results().end() ? none : sr->second;
            const std::string &b = pr == Results().end() ? none : pr->second;
            if (a != b) {
                std::printf("%-58s %-40s %12.1f %12.1f %8s\n   results differ: %s against %s\n",
                            r.subject.c_str(), r.peer.c_str(), *s, *p, "-", a.c_str(), b.c_str());
                continue;
            }
        }
        const std::string subject = r.cpu ? r.subject + " (CPU)" : r.subject;
        std::printf("%-58s %-40s %12.1f %12.1f %8.2f\n", subject.c_str(), r.peer.c_str(), *s, *p,
                    *s / *p);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace zqbench
