#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so a run
// can print ratios measured in that same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) secondsPerIteration[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string& slow, const std::string& fast) const {
        const auto a = secondsPerIteration.find(slow), b = secondsPerIteration.find(fast);
        return (a == secondsPerIteration.end() || b == secondsPerIteration.end()) ? 0 : a->second / b->second;
    }
};
