// Frames of a full-capacity model (2049 faces, material 0: no texture) in the real
// model view, and the CPU
// the animation costs at the default 20 ms interval. Run under a display (xvfb-run).
#include "platform/FpuMask.h"
#include "view/GlUtils.h"
#include "view/MeshView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>

using namespace qmo;

namespace {

TfrmMeshView* g_view = nullptr;

void FillFullModel(MeshStore& s) {
    s.ResetAll();
    s.AddVtnm({0, 0, 1});
    for (int i = 0; i < 2049; ++i) {
        const float a = float(i) * 0.0031f, r = 0.2f + 0.7f * float(i % 97) / 97.0f;
        const int32_t v = s.vert.Count();
        if (v + 3 > 2049) {
            // VERT is full: further faces share the vertices already there.
            const int32_t f = s.fvrt.Count();
            for (int k = 0; k < 3; ++k) s.AddFvrt({(i * 7 + k * 13) % 2049, 0, 0, 0});
            s.AddFace({0, 0, 0, f, 3, 0, kFaceStamp});
            continue;
        }
        s.AddVert({r * std::cos(a), r * std::sin(a), 0.1f * std::sin(3 * a)});
        s.AddVert({r * std::cos(a + 0.05f), r * std::sin(a + 0.05f), 0});
        s.AddVert({0.9f * r * std::cos(a), 0.9f * r * std::sin(a), 0.05f});
        const int32_t f = s.fvrt.Count();
        for (int k = 0; k < 3; ++k) s.AddFvrt({v + k, 0, 0, 0});
        s.AddFace({0, 0, 0, f, 3, 0, kFaceStamp});
    }
}

void BM_Frame(benchmark::State& st, bool wireframe) {
    if (g_view->Wireframe1->isChecked() != wireframe) g_view->Wireframe1Click();
    for (auto _ : st) g_view->Paint();
}

double CpuSeconds() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    MaskFpuExceptions();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TfrmMeshView view;
    g_view = &view;
    view.resize(220, 220);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "bench_view: the window was never shown (is there a display?)\n");
        return 1;
    }
    view.Wireframe1->setChecked(true);
    view.ClearMesh();
    FillFullModel(view.Store());
    view.FitAndOrient(true, true);
    view.SetAutoRotation(false, false, false);
    benchmark::RegisterBenchmark("frame/wireframe_2049_faces", BM_Frame, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("frame/solid_2049_faces", BM_Frame, false)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    // The animation as the program runs it: the threaded timer at 20 ms, wireframe on.
    if (!view.Wireframe1->isChecked()) view.Wireframe1Click();
    view.SetFrameRate(50);
    view.SetAutoRotation(true, true, false);
    const int32_t frames0 = view.FrameCount();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(3000);
    const double cpu = CpuSeconds() - cpu0, seconds = double(wall.elapsed()) / 1000.0;
    const int32_t frames = view.FrameCount() - frames0;
    view.SetAutoRotation(false, false, false);
    std::printf("\nanimation at 20 ms: %.1f frames/s, %.1f%% of one core (process CPU, llvmpipe included)\n",
                double(frames) / seconds, 100.0 * cpu / seconds);
    benchmark::Shutdown();
    return 0;
}
