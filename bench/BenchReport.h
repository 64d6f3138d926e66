#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so a run
// can print ratios measured in that same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// benchmark::Initialize with the runs of the benchmarks interleaved, so that a slower
// spell of the machine is shared out; a flag given on the command line wins. Returns
// the arguments benchmark did not take, the program's name first.
inline std::vector<char*> InitializeInterleaved(int argc, char** argv) {
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> flags(argv, argv + argc);
    flags.insert(flags.begin() + 1, interleave.data());
    int n = static_cast<int>(flags.size());
    benchmark::Initialize(&n, flags.data());
    flags.resize(static_cast<size_t>(n));
    return flags;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerIteration;  // all benchmarks here report in ns
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for the benchmark.
        for (const Run& r : runs) {
            const bool plain = r.run_type == Run::RT_Iteration;
            if (!(plain || r.aggregate_name == "median") || r.iterations <= 0) continue;
            if (plain && secondsPerIteration.count(r.run_name.function_name + "/median")) continue;
            secondsPerIteration[r.run_name.function_name] = r.GetAdjustedRealTime();  // per iteration, in the run's unit
            if (!plain) secondsPerIteration[r.run_name.function_name + "/median"] = 1;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string& slow, const std::string& fast) const {
        const auto a = secondsPerIteration.find(slow), b = secondsPerIteration.find(fast);
        return (a == secondsPerIteration.end() || b == secondsPerIteration.end()) ? 0 : a->second / b->second;
    }
};
