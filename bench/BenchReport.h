#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so a run
// can print ratios measured in that same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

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
