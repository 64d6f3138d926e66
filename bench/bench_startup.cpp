// Start-up of `qmoview 0` on the full-capacity textured model, copied alone into a
// game directory, against the floor program: exec to the end of the first buffer swap
// and the peak resident set at that moment, medians of several runs, and their
// ratios. Run under a display (xvfb-run); each run is one fresh process.
//   bench_startup [benchmark flags] [--viewer PATH]
// --viewer measures another build of qmoview (an earlier one, say) in the same way.
#include "BenchReport.h"
#include "FullGame.h"
#include "ScratchDir.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// One launch as the probe reported it, converted from nanoseconds to seconds where it is a time.
struct Sample {
    double seconds = 0;
    double peakKb = 0;
    double minorFaults = 0;
    double cpuSeconds = 0;  // all threads, to the first swap: less swayed by a busy machine
};

std::string g_probe;  // the preloaded library that reports the first swap

// The monotonic clock is shared by the processes of one system and is not set back by clock
// changes, so a time stamp taken in the child can be compared with one taken here.
int64_t NowNs() {
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t {t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Starts the program, waits for the probe's line (at most 30 s) and reaps it.
bool RunOnce(const std::vector<std::string>& argv, const std::string& cwd, Sample& out, std::string& error) {
    // The pipe is created without close-on-exec, so the child inherits the write end under the
    // same descriptor number.
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    // The child gets this process's environment minus older values of the two probe variables.
    // Leaving those in would create duplicate names, and which one wins would be uncertain.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "QMO_PROBE_FD=", 13) != 0) env.emplace_back(*e);
    env.push_back("LD_PRELOAD=" + g_probe);
    env.push_back("QMO_PROBE_FD=" + std::to_string(fds[1]));
    std::vector<char*> envp, args;
    // Pointers are taken only once env is complete: a later push_back could reallocate the vector
    // and leave them dangling. The same holds for argCopy below, which exists because posix_spawn
    // wants non-const strings.
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs just the write end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The directory changes in the child alone, so the benchmark's own working directory stays as
    // it was.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    // Read directly before the spawn, so that process creation, exec and library loading count
    // towards the start-up time, while building the arguments does not.
    const int64_t start = NowNs();
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end. Otherwise a child that dies without
    // reporting would leave the pipe open, and the loop below would sit out its timeout instead of
    // seeing end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        error = "cannot start " + argv[0];
        return false;
    }
    std::string line;
    pollfd p {fds[0], POLLIN, 0};
    char buf[256];
    // A pipe may deliver the line in pieces, so chunks are gathered until a newline, end of file,
    // an error or 30 s without data.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    long long swapNs = 0;
    long peakKb = 0, faults = 0;
    long long cpuNs = 0;
    // The four fields are swap time in ns, peak memory in KB, minor faults and CPU time in ns. An
    // empty or partial line gives a count other than 4 and fails the run.
    const bool ok = std::sscanf(line.c_str(), "%lld %ld %ld %lld", &swapNs, &peakKb, &faults, &cpuNs) == 4;
    // A program that reported nothing may still be running, and waitpid would then block. After a
    // good report no signal is sent, and waitpid waits for the program to end by itself.
    if (!ok) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok) {
        error = argv[0] + " swapped no frame (is there a display?)";
        return false;
    }
    // Both stamps are monotonic nanoseconds: a start at 5,000,000,000 and a swap at 5,120,000,000
    // give 0.12 s.
    out = {double(swapNs - start) / 1e9, double(peakKb), double(faults), double(cpuNs) / 1e9};
    return true;
}

// Launches a fresh process per iteration. The counters are overwritten, not summed, which fits the
// single iteration per repetition set in main.
void BM_Start(benchmark::State& st, std::vector<std::string> argv, std::string cwd, std::string logDir) {
    for (auto _ : st) {
        fs::remove_all(logDir);  // every run appends to an empty log, as the first run does
        Sample s;
        std::string error;
        if (!RunOnce(argv, cwd, s, error)) {
            st.SkipWithError(error.c_str());
            break;
        }
        // Reports the probe's interval in place of the loop's own time, which would include
        // clearing the log and waiting for the process to exit. It takes effect through
        // UseManualTime in main.
        st.SetIterationTime(s.seconds);
        st.counters["peak_rss_MB"] = s.peakKb / 1024;
        st.counters["minor_faults"] = s.minorFaults;
        st.counters["process_cpu_ms"] = s.cpuSeconds * 1e3;
    }
}

// Keeps the median, the minimum and the maximum of time and counters per benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Despite its name, seconds holds the time in the benchmark's unit, which is milliseconds for
    // the benchmarks registered here; main prints it as ms.
    struct Figures {
        double seconds = 0, peakMb = 0, cpuMs = 0;
    };
    // The outer key is the aggregate's name, the inner one the benchmark's.
    std::map<std::string, std::map<std::string, Figures>> byAggregate;  // "median", "min", "max"
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Single repetitions are skipped; the statistics over them arrive as separate
            // aggregate runs.
            if (r.run_type != Run::RT_Aggregate) continue;
            // function_name is the name as registered, without suffixes such as the repetition
            // count, so Find can be called with that plain name.
            Figures& f = byAggregate[r.aggregate_name][r.run_name.function_name];
            f.seconds = r.GetAdjustedRealTime();
            const auto c = r.counters.find("peak_rss_MB");
            if (c != r.counters.end()) f.peakMb = c->second.value;
            const auto u = r.counters.find("process_cpu_ms");
            if (u != r.counters.end()) f.cpuMs = u->second.value;
        }
        // The base class still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns null if the benchmark or the aggregate was not reported, as after a filter. The
    // pointer refers into the map and lives no longer than the reporter.
    const Figures* Find(const char* aggregate, const std::string& name) const {
        const auto a = byAggregate.find(aggregate);
        if (a == byAggregate.end()) return nullptr;
        const auto f = a->second.find(name);
        return f == a->second.end() ? nullptr : &f->second;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<char*> flags = InitializeInterleaved(argc, argv);
    const int n = static_cast<int>(flags.size());
    std::string viewerBuild = QMOVIEW_PATH;
    // Index 0 is passed over as the program's name. What InitializeInterleaved leaves besides
    // --viewer and its path ends in the usage text, and so does --viewer as the last argument.
    for (int i = 1; i < n; ++i) {
        if (std::string(flags[static_cast<size_t>(i)]) == "--viewer" && i + 1 < n) {
            viewerBuild = flags[static_cast<size_t>(++i)];
        } else {
            std::fprintf(stderr, "usage: bench_startup [benchmark flags] [--viewer PATH]\n");
            return 2;
        }
    }
    g_probe = QMO_PROBE_PATH;
    const bench::ScratchDir scratch("bench_startup");
    const std::string game = scratch.Path();
    bench::WriteFullTexturedGame(game);
    fs::copy_file(viewerBuild, game + "qmoview");
    // The log and dumps go to a drive C inside the game directory, not the user's.
    const std::string driveC = game + "drive_c";
    // Must precede the runs, because RunOnce copies the environment at each launch.
    setenv("QMOVIEW_DRIVE_C", driveC.c_str(), 1);

    // An odd count makes the median a measured run, the 11th of 21 in order, and not the mean of
    // two.
    constexpr int kRuns = 21;
    // One iteration per repetition makes each launch a separate sample for the statistics. The
    // library supplies the median itself; "min" and "max" are added under the names that Find
    // looks up later.
    auto add = [&](const char* name, std::vector<std::string> args, const std::string& cwd) {
        benchmark::RegisterBenchmark(name, BM_Start, std::move(args), cwd, driveC)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(kRuns)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
            ->Unit(benchmark::kMillisecond);
    };
    add("startup/floor_window", {FLOOR_WINDOW_PATH}, game);
    add("startup/floor_window_lines", {FLOOR_WINDOW_PATH, "--lines"}, game);
    add("startup/qmoview_0_full_textured_model", {game + "qmoview", "0"}, game);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::string viewer = "startup/qmoview_0_full_textured_model";
    std::printf("\nqmoview 0 against the floor program (medians of %d runs, min and max in brackets; the goal is at "
                "most 1.15):\n",
                kRuns);
    for (const std::string floor : {"startup/floor_window", "startup/floor_window_lines"}) {
        const auto* fm = reporter.Find("median", floor);
        const auto* vm = reporter.Find("median", viewer);
        // A pair is left out when a filter removed either side.
        if (!fm || !vm) continue;
        const auto* fmin = reporter.Find("min", floor);
        const auto* fmax = reporter.Find("max", floor);
        const auto* vmin = reporter.Find("min", viewer);
        const auto* vmax = reporter.Find("max", viewer);
        // The member pointer picks which figure to compare, so one lambda prints time, memory and
        // CPU. The ratio is viewer over floor: 92 ms against 80 ms prints 1.15x.
        auto line = [&](const char* what, double MedianReporter::Figures::*field, const char* unit) {
            std::printf("    %-30s %.2fx (%.1f %s [%.1f, %.1f] vs %.1f %s [%.1f, %.1f])\n", what, vm->*field / fm->*field,
                        vm->*field, unit, vmin ? vmin->*field : 0, vmax ? vmax->*field : 0, fm->*field, unit,
                        fmin ? fmin->*field : 0, fmax ? fmax->*field : 0);
        };
        // Skips the 8 characters of "startup/".
        std::printf("  against %s:\n", floor.c_str() + 8);
        line("exec to first frame swapped:", &MedianReporter::Figures::seconds, "ms");
        line("peak resident set:", &MedianReporter::Figures::peakMb, "MB");
        line("process CPU to that frame:", &MedianReporter::Figures::cpuMs, "ms");
    }
    return 0;
}
