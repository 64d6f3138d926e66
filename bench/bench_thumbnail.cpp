// A file manager's thumbnail of a full-capacity textured model: `qmotool thumbnail -s
// 256` from process start to the PNG written, and where the time goes (EGL set-up,
// texture preparation, drawing, PNG writing). Needs no display.
#include "BenchReport.h"
#include "Fixtures.h"
#include "ImageFiles.h"
#include "RunProgram.h"
#include "ScratchDir.h"
#include "view/ModelPicture.h"
#include "view/OffscreenGl.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace fixtures;

namespace {

constexpr int kSize = 256;
std::string g_dir;

// 2049 vertices and 2049 triangles (VERT and FACE full) on a dome, in 32 runs of
// faces with one material each, every material a 256 x 256 LZ texture.
void WriteFullGame(const std::string& dir) {
    ::mkdir((dir + "/mat").c_str(), 0777);
    Model m;
    for (int i = 0; i < 32; ++i) m.publicMaterials.push_back("m" + std::to_string(i));
    Object o;
    o.name = "full";
    constexpr int kN = 45;  // 2025 grid vertices, 24 more on the rim
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            const float u = -1 + 2 * float(x) / (kN - 1), v = -1 + 2 * float(y) / (kN - 1);
            o.vertices.push_back({u, v, 0.5f * std::cos(u) * std::cos(v)});
        }
    for (int i = 0; o.vertices.size() < 2049; ++i) o.vertices.push_back({-1, -1 + float(i) / 24, 0});
    o.faceNormals.push_back({0, 0, 1});
    for (int y = 0; y + 1 < kN && o.polygons.size() < 2049; ++y)
        for (int x = 0; x + 1 < kN && o.polygons.size() < 2049; ++x) {
            const uint16_t i = static_cast<uint16_t>(y * kN + x);
            Polygon a;
            a.v[0] = i;
            a.v[1] = static_cast<uint16_t>(i + kN);
            a.v[2] = static_cast<uint16_t>(i + 1);
            Polygon b;
            b.v[0] = static_cast<uint16_t>(i + 1);
            b.v[1] = static_cast<uint16_t>(i + kN);
            b.v[2] = static_cast<uint16_t>(i + kN + 1);
            for (Polygon* p : {&a, &b})
                if (o.polygons.size() < 2049) o.polygons.push_back(*p);
        }
    for (size_t f = 0; f < o.polygons.size(); ++f) o.polygons[f].materialIndex = static_cast<uint16_t>(f * 32 / 2049);
    m.objects.push_back(o);
    WriteFile(dir + "/full.qmo", WriteModel(m));
    for (int i = 0; i < 32; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/mat/%08d.gct", 22000 + i);
        WriteFile(dir + name, GctFile(kSize, kSize, LzChunkedBlock(FlatImage(kSize, kSize, static_cast<uint32_t>(i)))));
    }
}

// `qmotool thumbnail -s 256 INPUT`, start to exit, once an iteration.
void RunThumbnail(benchmark::State& st, const std::string& input) {
    for (auto _ : st)
        if (!bench::RunToExit({QMOTOOL_PATH, "thumbnail", "-s", "256", input, g_dir + "/process.png"})) {
            st.SkipWithError("qmotool thumbnail failed");
            break;
        }
}

void BM_ProcessStartToPngWritten(benchmark::State& st) { RunThumbnail(st, g_dir + "/full.qmo"); }

// The same process for a texture, which needs no GL: start, Qt, decoding, PNG, exit.
void BM_ProcessWithoutGl(benchmark::State& st) { RunThumbnail(st, g_dir + "/mat/00022000.gct"); }

void BM_EglSetUp(benchmark::State& st) {
    for (auto _ : st) qmo::TOffscreenGl gl(kSize, kSize);
}

// The drawing state of one thumbnail: context, picture, model loaded and fitted.
struct Scene {
    qmo::TOffscreenGl gl {kSize, kSize};
    std::unique_ptr<qmo::TModelPicture> picture;
    void Load() {
        picture.reset();
        picture = std::make_unique<qmo::TModelPicture>(g_dir + "/mat/", [](const std::string&) {});
        qmo::SetInitialGlState();
        picture->Load(g_dir + "/full.qmo", 22000);
        picture->Fit(kSize, kSize, {0, 0, 0});
        gl.ApplyWindowRowOrder();
    }
};

void BM_TexturePreparation(benchmark::State& st) {
    Scene s;
    for (auto _ : st) {
        st.PauseTiming();
        s.Load();
        st.ResumeTiming();
        s.picture->PrepareTextures();
        glFinish();  // the uploads done, not only queued
    }
}

void BM_Drawing(benchmark::State& st) {
    Scene s;
    s.Load();
    s.picture->PrepareTextures();
    for (auto _ : st) {
        s.picture->DrawFrame();
        benchmark::DoNotOptimize(s.gl.ReadPixels());
    }
}

void BM_PngWriting(benchmark::State& st) {
    Scene s;
    s.Load();
    s.picture->PrepareTextures();
    s.picture->DrawFrame();
    std::vector<uint8_t> px = s.gl.ReadPixels();
    const QImage image(px.data(), kSize, kSize, kSize * 4, QImage::Format_RGBA8888);
    const std::string out = g_dir + "/written.png";
    for (auto _ : st)
        if (qmotool::WritePng(image, out, g_dir + "/full.qmo") != 0) st.SkipWithError("PNG not written");
}

BENCHMARK(BM_ProcessStartToPngWritten)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ProcessWithoutGl)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_EglSetUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturePreparation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngWriting)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const bench::ScratchDir scratch("bench_thumbnail");
    g_dir = scratch.Path();
    g_dir.pop_back();
    WriteFullGame(g_dir);
    benchmark::Initialize(&argc, argv);
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    const auto& t = report.secondsPerIteration;  // milliseconds here
    auto ms = [&](const char* name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    const double process = ms("BM_ProcessStartToPngWritten"), bare = ms("BM_ProcessWithoutGl"), egl = ms("BM_EglSetUp"),
                 textures = ms("BM_TexturePreparation"), drawing = ms("BM_Drawing"), png = ms("BM_PngWriting");
    {
        qmo::TOffscreenGl gl(kSize, kSize);
        const GLubyte* renderer = glGetString(GL_RENDERER);
        std::printf("\nEGL platform: %s, GL_RENDERER: %s\n", gl.Platform().c_str(),
                    renderer ? reinterpret_cast<const char*>(renderer) : "?");
    }
    if (process > 0) {
        std::printf("thumbnail of a full textured model at 256 x 256: %.1f ms from process start to PNG written "
                    "(goal: under 250 ms)\n",
                    process);
        std::printf("  in one process: EGL set-up %.1f ms, texture preparation %.1f ms, drawing %.1f ms, PNG writing "
                    "%.1f ms\n",
                    egl, textures, drawing, png);
        std::printf("  a process that needs no GL (a texture's thumbnail) takes %.1f ms; the other %.1f ms go to\n"
                    "  what a fresh process pays once: loading EGL and Mesa's driver (LLVM), compiling shaders\n",
                    bare, process - bare - egl - textures - drawing);
    }
    return 0;
}
