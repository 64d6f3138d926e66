// Frames of a full-capacity model (2049 faces) in the real model view: outlines, solid
// faces without a texture, and the full textured game model (32 materials of 256 x 256,
// bound face by face); then the turning model on the animation timer at 20 ms against
// the floor program doing nothing but clear and swap on the same timer, in the same run.
// Each frame reports the main thread's CPU (the CPU column) and the process's
// (process_cpu_ms, all threads: llvmpipe rasterises on threads of its own); a turn's
// time column is its process CPU per frame. Run under a display (xvfb-run).
#include "FullGame.h"
#include "ScratchDir.h"
#include "platform/HeapTuning.h"
#include "platform/DiagLog.h"
#include "platform/Startup.h"
#include "platform/ThreadedTimer.h"
#include "texture/GctImage.h"
#include "texture/TextureRules.h"
#include "view/GlUtils.h"
#include "view/MeshView.h"

#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace qmo;

namespace {

TfrmMeshView* g_view = nullptr;

// CPU time of the whole process, all threads.
double CpuSeconds() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The process's CPU per iteration beside the main thread's that the CPU column shows.
class ProcessCpu {
public:
    explicit ProcessCpu(benchmark::State& st) : st_(st), start_(CpuSeconds()) {}
    ~ProcessCpu() {
        st_.counters["process_cpu_ms"] = benchmark::Counter((CpuSeconds() - start_) * 1e3, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& st_;
    double start_;
};

// A closed-looking surface as game models are: a 33 x 33 grid bent into a dome,
// 2048 triangles plus one to fill FACE to its 2049 slots.
void FillFullModel(MeshStore& s) {
    s.ResetAll();
    s.AddVtnm({0, 0, 1});
    constexpr int kN = 33;
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            const float u = -1 + 2 * float(x) / (kN - 1), v = -1 + 2 * float(y) / (kN - 1);
            s.AddVert({u, v, 0.5f * std::cos(u) * std::cos(v)});
        }
    auto tri = [&](int a, int b, int c) {
        const int32_t f = s.fvrt.Count();
        for (int k : {a, b, c}) s.AddFvrt({k, 0, 0, 0});
        s.AddFace({0, 0, 0, f, 3, 0, kFaceStamp});
    };
    for (int y = 0; y + 1 < kN; ++y)
        for (int x = 0; x + 1 < kN; ++x) {
            const int i = y * kN + x;
            tri(i, i + kN, i + 1);
            tri(i + 1, i + kN, i + kN + 1);
        }
    tri(0, kN, 1);
}

constexpr int kTurnSeconds = 3;
constexpr int kWarmUpMs = 500;  // as the floor program's

void LoadGameModel(const std::string& dir) {
    g_view->ClearMesh();
    g_view->MaterialDir = dir + "mat/";
    g_view->LoadMesh(dir + bench::kFullGameModel, bench::kFullGameFirstMaterial);
    g_view->FitAndOrient(true, true);
}

// CPU time of the calling thread.
double ThreadCpuSeconds() {
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TurnFigures {
    double frames = 0, cpuSeconds = 0, mainSeconds = 0;
    double CpuPerFrame() const { return frames > 0 ? cpuSeconds / frames : 0; }
};

// The floor: a process that only clears and swaps on the same timer, in a window of
// the view's size; it reports its own frames and CPU.
bool FloorTurn(TurnFigures& out) {
    QProcess p;
    p.start(FLOOR_WINDOW_PATH, {"--turn", QString::number(kTurnSeconds)});
    long frames = 0;
    const bool ok = p.waitForFinished(30000) &&
                    std::sscanf(p.readAllStandardOutput().constData(), "%ld %lf", &frames, &out.cpuSeconds) == 2;
    if (!ok) {
        p.kill();
        p.waitForFinished();
    }
    out.frames = double(frames);
    return ok && frames > 0;
}

// The view's animation timer at 20 ms for kTurnSeconds after a warm-up.
TurnFigures ViewTurn() {
    g_view->SetFrameRate(50);
    g_view->SetAutoRotation(true, true, false);
    QTest::qWait(kWarmUpMs);
    const int32_t frames0 = g_view->FrameCount();
    const double cpu0 = CpuSeconds(), main0 = ThreadCpuSeconds();
    QTest::qWait(kTurnSeconds * 1000);
    TurnFigures t;
    t.cpuSeconds = CpuSeconds() - cpu0;
    t.mainSeconds = ThreadCpuSeconds() - main0;
    t.frames = g_view->FrameCount() - frames0;
    g_view->SetAutoRotation(false, false, false);
    return t;
}

// The drawing's own floor: the same triangles of the loaded model, in the same order,
// with the same textures, state, matrices and timer, in the view's window and context,
// but sent as vertex arrays (one glDrawArrays per run of a material) by a loop that
// neither logs, nor captions, nor records: what llvmpipe costs for this picture.
class ReferenceDrawing {
public:
    ReferenceDrawing(const MeshStore& s, const std::string& materialDir, bool wireframe) : wireframe_(wireframe) {
        GlMakeCurrent();
        std::vector<uint8_t> pixels(kTexturePixelBytes);
        for (int32_t i = s.face.Count() - 1; i >= 0; --i) {
            if (!s.FaceDrawable(i)) continue;
            const FaceRecord& f = s.face[i];
            if (runs_.empty() || runs_.back().material != f.material || f.fvrtCount != 3 || runs_.back().polygon) {
                runs_.push_back({f.material, TextureFor(materialDir, f.material, pixels), GLint(xyz_.size() / 3), 0,
                                 f.fvrtCount != 3});
            }
            const Vec3& n = s.vtnm[f.normalIndex];
            for (int32_t k = f.fvrtCount - 1; k >= 0; --k) {
                const FvrtRecord& r = s.fvrt[f.firstFvrt + k];
                const Vec3& p = s.vert[r.vertexIndex];
                xyz_.insert(xyz_.end(), {p.x, p.y, p.z});
                normal_.insert(normal_.end(), {n.x, n.y, n.z});
                uv_.insert(uv_.end(), {r.u, r.v});
                ++runs_.back().count;
            }
        }
    }
    ~ReferenceDrawing() {
        GlMakeCurrent();
        for (const auto& [material, name] : textures_) glDeleteTextures(1, &name);
    }

    // One frame as the view's: clear, turn by the time since the last, draw, swap.
    void Frame() {
        if (!GlMakeCurrent()) return;
        timespec t {};
        clock_gettime(CLOCK_MONOTONIC, &t);
        const double now = double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        if (last_ > 0) step_ = float(now - last_) / 30.0f;
        last_ = now;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glRotatef(step_, 1, 1, 0);
        glPolygonMode(GL_FRONT_AND_BACK, wireframe_ ? GL_LINE : GL_FILL);
        for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_CULL_FACE}) wireframe_ ? glDisable(cap) : glEnable(cap);
        glColor3f(0.7f, 0.7f, 0.7f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
        glNormalPointer(GL_FLOAT, 0, normal_.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uv_.data());
        for (const Run& r : runs_) {
            if (!wireframe_) glBindTexture(GL_TEXTURE_2D, r.texture);
            glDrawArrays(r.polygon ? GL_POLYGON : GL_TRIANGLES, r.first, r.count);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        GlSwapBuffers();
        ++frames;
    }

    long frames = 0;

private:
    struct Run {
        MaterialNumber material;
        GLuint texture;
        GLint first;
        GLsizei count;
        bool polygon;
    };

    // The material's image uploaded as the texture set uploads it.
    GLuint TextureFor(const std::string& dir, MaterialNumber material, std::vector<uint8_t>& pixels) {
        if (wireframe_) return 0;
        if (auto it = textures_.find(material); it != textures_.end()) return it->second;
        GLuint name = 0;
        const GctImageShape shape = ReadGctImage(TextureFileName(dir, material, ".gct"), pixels.data(), [](const std::string&) {});
        if (shape.fits) {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, shape.width, shape.height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        }
        textures_[material] = name;
        return name;
    }

    bool wireframe_;
    std::vector<float> xyz_, normal_, uv_;
    std::vector<Run> runs_;
    std::map<MaterialNumber, GLuint> textures_;
    double last_ = 0;
    float step_ = 0;
};

// The reference drawing on a timer at 20 ms, as ViewTurn times the view.
TurnFigures ReferenceTurn(const std::string& materialDir, bool wireframe) {
    ReferenceDrawing drawing(g_view->Store(), materialDir, wireframe);
    TThreadedTimer timer;
    timer.SetInterval(20);
    timer.SetOnTimer([&] { drawing.Frame(); });
    timer.SetEnabled(true);
    QTest::qWait(kWarmUpMs);
    const long frames0 = drawing.frames;
    const double cpu0 = CpuSeconds(), main0 = ThreadCpuSeconds();
    QTest::qWait(kTurnSeconds * 1000);
    TurnFigures t;
    t.cpuSeconds = CpuSeconds() - cpu0;
    t.mainSeconds = ThreadCpuSeconds() - main0;
    t.frames = double(drawing.frames - frames0);
    timer.Stop();
    return t;
}

std::map<std::string, std::vector<double>> g_turnRatios;  // per turn, one a run
std::map<std::string, std::vector<double>> g_turnCpu;     // per turn, process CPU per frame, one a run

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The game model turning about X and Y as the program animates it, and in each run
// the floor program turning just before it: the time column is the view's process CPU
// per frame, floor_ms the floor's, ratio the one over the other.
void BM_Turn(benchmark::State& st, std::string name, std::string dir, bool wireframe, bool replay, bool glibcHeap,
             bool reference) {
    LoadGameModel(dir);
    if (g_view->Wireframe1->isChecked() != wireframe) g_view->Wireframe1Click();
    g_view->replayFaces = replay;
    if (glibcHeap) TrimHeapTopAsGlibcDoes();
    for (auto _ : st) {
        TurnFigures floor;
        if (!FloorTurn(floor)) {
            st.SkipWithError("the floor program reported no turn");
            break;
        }
        const TurnFigures view = reference ? ReferenceTurn(dir + "mat/", wireframe) : ViewTurn();
        if (view.frames <= 0) {
            st.SkipWithError("no frame was drawn");
            break;
        }
        st.SetIterationTime(view.CpuPerFrame());
        const double ratio = view.CpuPerFrame() / floor.CpuPerFrame();
        st.counters["floor_ms"] = floor.CpuPerFrame() * 1e3;
        st.counters["ratio"] = ratio;
        st.counters["main_thread_ms"] = view.mainSeconds * 1e3 / view.frames;
        st.counters["fps"] = view.frames / kTurnSeconds;
        g_turnRatios[name].push_back(ratio);
        g_turnCpu[name].push_back(view.CpuPerFrame());
    }
    KeepHeapTop();
    g_view->replayFaces = true;
}

void BM_Frame(benchmark::State& st, bool wireframe) {
    if (g_view->Wireframe1->isChecked() != wireframe) g_view->Wireframe1Click();
    const ProcessCpu cpu(st);
    for (auto _ : st) g_view->Paint();
}

// The game model with its textures: the first frame prepares the set, the timed ones
// bind face by face where the material changes.
void BM_TexturedFrame(benchmark::State& st, std::string dir) {
    LoadGameModel(dir);
    if (g_view->Wireframe1->isChecked()) g_view->Wireframe1Click();
    if (g_view->Textures().SlotCount() != bench::kFullGameMaterials || !g_view->Textures().MultiTexture()) {
        st.SkipWithError("the game model's textures were not prepared");
        return;
    }
    const ProcessCpu cpu(st);
    for (auto _ : st) g_view->Paint();
}

// For comparison: the same outlines as one vertex-array draw, the least any
// immediate-mode frame could cost on this renderer.
void BM_LinesOneDraw(benchmark::State& st) {
    const MeshStore& s = g_view->Store();
    std::vector<float> xyz;
    for (int32_t i = 0; i < s.face.Count(); ++i) {
        const FaceRecord& f = s.face[i];
        for (int32_t k = 0; k < f.fvrtCount; ++k)
            for (int32_t e : {k, (k + 1) % f.fvrtCount}) {
                const Vec3& p = s.vert[s.fvrt[f.firstFvrt + e].vertexIndex];
                xyz.insert(xyz.end(), {p.x, p.y, p.z});
            }
    }
    const ProcessCpu cpu(st);
    for (auto _ : st) {
        GlMakeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, xyz.data());
        glDrawArrays(GL_LINES, 0, GLsizei(xyz.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        GlSwapBuffers();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = StartApplication(argc, argv, "bench_view");
    benchmark::Initialize(&argc, argv);
    const bench::ScratchDir scratch("bench_view");
    const std::string game = scratch.Path();
    bench::WriteFullTexturedGame(game);
    // The log open as in the program (a textured frame logs its binds), in a drive C of
    // its own.
    setenv("QMOVIEW_DRIVE_C", (game + "drive_c").c_str(), 1);
    LogOpen("C:\\meshview.txt", false);
    TfrmMeshView view(TheLog());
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
    benchmark::RegisterBenchmark("frame/solid_2049_faces_no_texture", BM_Frame, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reference/outlines_as_one_draw", BM_LinesOneDraw)->Unit(benchmark::kMillisecond);
    // Last: it replaces the store's model with the game's.
    benchmark::RegisterBenchmark("frame/textured_2049_faces_32_materials", BM_TexturedFrame, game)
        ->Unit(benchmark::kMillisecond);
    // The turns: one run of the timer each with the floor's before it.
    auto turn = [&](const char* name, bool wireframe, bool replay, bool glibcHeap, bool reference = false) {
        benchmark::RegisterBenchmark(name, BM_Turn, name, game, wireframe, replay, glibcHeap, reference)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    turn("turn/textured_full_model", false, true, false);
    turn("turn/wireframe_full_model", true, true, false);
    turn("turn/textured_full_model_glibc_heap", false, true, true);
    turn("turn/textured_full_model_faces_one_by_one", false, false, false);
    turn("turn/textured_full_model_both", false, false, true);  // as frames were drawn before
    turn("turn/reference_same_triangles_textured", false, true, false, true);
    turn("turn/reference_same_triangles_wireframe", true, true, false, true);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nturning at 20 ms, process CPU per frame against the floor program's beside it (median of "
                "the runs):\n");
    const std::pair<const char*, const char*> rows[] = {
        {"turn/textured_full_model", "textured (goal at most 2.5x)"},
        {"turn/wireframe_full_model", "wireframe (goal at most 2x)"},
        {"turn/textured_full_model_glibc_heap", "textured, glibc's heap trimming"},
        {"turn/textured_full_model_faces_one_by_one", "textured, faces sent one by one"},
        {"turn/textured_full_model_both", "textured, both (as before)"},
        {"turn/reference_same_triangles_textured", "reference: same textured triangles"},
        {"turn/reference_same_triangles_wireframe", "reference: same outlines"},
    };
    for (const auto& [name, what] : rows)
        if (const auto& ratios = g_turnRatios[name]; !ratios.empty()) std::printf("  %-36s %.2fx\n", what, Median(ratios));
    std::printf("the view against the reference drawing of the same triangles (medians of process CPU per frame):\n");
    for (const char* mode : {"textured", "wireframe"}) {
        const double viewCpu = Median(g_turnCpu[std::string("turn/") + mode + "_full_model"]);
        const double refCpu = Median(g_turnCpu[std::string("turn/reference_same_triangles_") + mode]);
        if (viewCpu > 0 && refCpu > 0) std::printf("  %-36s %.2fx (%.2f vs %.2f ms)\n", mode, viewCpu / refCpu, viewCpu * 1e3, refCpu * 1e3);
    }
    benchmark::Shutdown();
    LogClose();
    return 0;
}
