// The diagnostic log's cost per line: a bind line through the log (open flag and cap
// accounting) against the same line through a log without the cap, and a line
// dropped past the cap. Everything goes to /dev/null, so only the CPU cost is timed.
#include "BenchReport.h"
#include "platform/DiagLog.h"
#include "platform/Files.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {
const std::string kLine = "22001, 22000";  // a bind line, the one a frame writes most

// The log as it was before the cap: an open flag in front of the text file.
struct UncappedLog {
    qmo::TextFile stream;
    bool open = false;
    __attribute__((noinline)) void LogLine(const std::string& text) {
        if (!open) return;
        stream.WriteLine(text);
    }
};

void BM_UncappedLogLine(benchmark::State& state) {
    UncappedLog log;
    log.stream.Open("/dev/null", true);
    log.open = true;
    for (auto _ : state) log.LogLine(kLine);
    log.stream.Close();
}
BENCHMARK(BM_UncappedLogLine)->Repetitions(15);  // medians: the lines cost nanoseconds, the machine is shared

void BM_LogLineBelowCap(benchmark::State& state) {
    qmo::DiagLog log;
    log.SetRunCapForTesting(std::numeric_limits<uint64_t>::max());  // counted, never reached
    log.Open("/dev/null", true);
    for (auto _ : state) log.LogLine(kLine);
    log.Close();
}
BENCHMARK(BM_LogLineBelowCap)->Repetitions(15);  // medians: the lines cost nanoseconds, the machine is shared

void BM_LogLinePastCap(benchmark::State& state) {
    qmo::DiagLog log;
    log.SetRunCapForTesting(0);  // every line after the opening ones is left out
    log.Open("/dev/null", true);
    for (auto _ : state) log.LogLine(kLine);
    log.Close();
}
BENCHMARK(BM_LogLinePastCap)->Repetitions(15);  // medians: the lines cost nanoseconds, the machine is shared
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\nper line, log below the cap / log without a cap: %.2fx (1.00x: the cap costs nothing)\n",
                r.Ratio("BM_LogLineBelowCap", "BM_UncappedLogLine"));
    std::printf("per line, past the cap / log without a cap: %.2fx (below 1: a dropped line is cheaper)\n",
                r.Ratio("BM_LogLinePastCap", "BM_UncappedLogLine"));
    benchmark::Shutdown();
}
