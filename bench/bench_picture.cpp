// Pictures without a window against the floor program (a surfaceless EGL context that
// clears, reads back and writes a PNG): `qmotool render --size 256` and `qmotool
// thumbnail -s 256` of the full-capacity textured model, exec to exit in real time,
// the runs of the three programs interleaved; then their ratios. Needs no display.
#include "BenchReport.h"
#include "FullGame.h"
#include "RunProgram.h"
#include "ScratchDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void BM_Run(benchmark::State& st, std::vector<std::string> argv) {
    for (auto _ : st)
        if (!bench::RunToExit(argv)) {
            st.SkipWithError((argv[0] + " failed").c_str());
            break;
        }
}

}  // namespace

int main(int argc, char** argv) {
    InitializeInterleaved(argc, argv);
    const bench::ScratchDir scratch("bench_picture");
    const std::string game = scratch.Path();
    bench::WriteFullTexturedGame(game);
    const std::string model = game + bench::kFullGameModel;

    auto add = [](const char* name, std::vector<std::string> args) {
        benchmark::RegisterBenchmark(name, BM_Run, std::move(args))
            ->UseRealTime()
            ->MinTime(1)
            ->Unit(benchmark::kMillisecond);
    };
    add("picture/floor_egl_clear_png_256", {FLOOR_PICTURE_PATH, "256", game + "floor.png"});
    add("picture/qmotool_render_256", {QMOTOOL_PATH, "render", "--size", "256", model, game + "render.png"});
    add("picture/qmotool_thumbnail_256", {QMOTOOL_PATH, "thumbnail", "-s", "256", model, game + "thumbnail.png"});
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nexec to PNG written against the floor program (the goal is at most 1.5x):\n");
    for (const char* b : {"picture/qmotool_render_256", "picture/qmotool_thumbnail_256"}) {
        const double r = reporter.Ratio(b, "picture/floor_egl_clear_png_256");
        if (r > 0) std::printf("  %-30s %.2fx\n", b + 8, r);
    }
    return 0;
}
