// A file manager's thumbnail of a full-capacity textured model: `qmotool thumbnail -s
// 256` from process start to the PNG written, and where the time goes (EGL set-up,
// texture preparation, drawing, PNG writing). Then the goal over hostile files and the
// sample game: each thumbnail or its error in under 1 s with a peak under 150 MB, and
// nothing that blocks. Needs no display.
#include "BenchReport.h"
#include "Fixtures.h"
#include "ImageFiles.h"
#include "RunProgram.h"
#include "ScratchDir.h"
#include "view/ModelPicture.h"
#include "view/OffscreenGl.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <vector>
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
    const qmotool::Picture image {kSize, kSize, 4, s.gl.ReadPixels()};
    const std::string out = g_dir + "/written.png";
    for (auto _ : st)
        if (qmotool::WritePng(image, out, g_dir + "/full.qmo") != 0) st.SkipWithError("PNG not written");
}

// A hostile or sample file: what it is, and its path.
struct Input {
    std::string what, path;
};
std::vector<Input> g_inputs;

void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = static_cast<uint8_t>(v >> (8 * k));
}

// `head`, then zeros up to `size` bytes: a sparse file, cheap whatever its size.
bool g_write = true;  // false: only list the inputs

std::string Sparse(const std::string& name, const Bytes& head, uint64_t size) {
    const std::string path = g_dir + "/hostile/" + name;
    if (!g_write) return path;
    WriteFile(path, head);
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) std::perror(path.c_str());
    return path;
}

// The files issue reports named: forged counts, forged sizes, long tables, pipes,
// devices and folders under a model's or a texture's name.
void WriteHostileFiles() {
    const std::string dir = g_dir + "/hostile";
    if (g_write) ::mkdir(dir.c_str(), 0777);
    Bytes header(68, 0);
    Bytes objects = header;
    PutU32(objects, 40, 0xFFFFFFFF);
    g_inputs.push_back({"4 GiB sparse model, 0xFFFFFFFF objects", Sparse("objects.qmo", objects, 4ull << 30)});
    Bytes materials = header;
    PutU32(materials, 24, 0xFFFFFFFF);
    PutU32(materials, 32, 68);
    g_inputs.push_back({"4 GiB sparse model, 0xFFFFFFFF materials", Sparse("materials.qmo", materials, 4ull << 30)});
    Model many;
    for (int i = 0; g_write && i < 1200000; ++i) many.publicMaterials.push_back("material" + std::to_string(i));
    if (g_write) WriteFile(dir + "/names.qmo", WriteModel(many));
    g_inputs.push_back({"60 MiB of material entries and their names", dir + "/names.qmo"});
    Model lots;
    for (int i = 0; g_write && i < 400000; ++i) {
        Object o;
        o.name = "object" + std::to_string(i);
        lots.objects.push_back(o);
    }
    if (g_write) WriteFile(dir + "/lots.qmo", WriteModel(lots));
    g_inputs.push_back({"50 MiB of empty objects", dir + "/lots.qmo"});
    Bytes zlib = GctFile(256, 256, ZlibBlock(FlatImage(256, 256, 1)));
    PutU32(zlib, 17 + 2, 3u << 30);
    g_inputs.push_back({"3 GiB sparse texture, zlib size 3 GiB", Sparse("packed.gct", zlib, (3ull << 30) + 64)});
    Bytes cut = GctFile(256, 256, ZlibBlock(FlatImage(256, 128, 1)));
    if (g_write) WriteFile(dir + "/short.gct", cut);
    g_inputs.push_back({"texture whose stream ends half way", dir + "/short.gct"});
    if (g_write) {
        ::mkfifo((dir + "/fifo.qmo").c_str(), 0600);
        ::mkfifo((dir + "/fifo.gct").c_str(), 0600);
        ::symlink("/dev/urandom", (dir + "/random.gct").c_str());
        ::symlink("/dev/urandom", (dir + "/random.qmo").c_str());
        ::mkdir((dir + "/folder.qmo").c_str(), 0777);
    }
    g_inputs.push_back({"named pipe x.qmo", dir + "/fifo.qmo"});
    g_inputs.push_back({"named pipe x.gct", dir + "/fifo.gct"});
    g_inputs.push_back({"link to /dev/urandom as x.gct", dir + "/random.gct"});
    g_inputs.push_back({"link to /dev/urandom as x.qmo", dir + "/random.qmo"});
    g_inputs.push_back({"folder x.qmo", dir + "/folder.qmo"});
    // The sample game's models and textures.
    const std::string sample = SAMPLE_GAME_DIR;
    for (const std::string& sub : {std::string(), std::string("/mat")}) {
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir((sample + sub).c_str()), ::closedir);
        std::vector<std::string> names;
        while (const dirent* e = d ? ::readdir(d.get()) : nullptr) {
            const std::string n = e->d_name;
            if (n.size() > 4 && (n.substr(n.size() - 4) == ".qmo" || n.substr(n.size() - 4) == ".gct"))
                names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            const std::string shown = sub.empty() ? n : sub.substr(1) + "/" + n;
            g_inputs.push_back({"sample " + shown, sample + sub + "/" + n});
        }
    }
}

struct Outcome {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;  // -1: killed after 20 s
};

// One `qmotool thumbnail` run: wall time, the child's peak resident memory, its status.
Outcome ThumbnailOf(const std::string& input) {
    const std::string out = g_dir + "/hostile.png";
    char* argv[] = {const_cast<char*>(QMOTOOL_PATH), const_cast<char*>("thumbnail"), const_cast<char*>(input.c_str()),
                    const_cast<char*>(out.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, QMOTOOL_PATH, &fa, nullptr, argv, environ) != 0) return o;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage use {};
    for (;;) {
        if (::wait4(pid, &status, WNOHANG, &use) == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &use);
            status = -1;
            break;
        }
        ::usleep(1000);
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakMb = double(use.ru_maxrss) / 1024.0;  // KiB
    o.status = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::unlink(out.c_str());
    return o;
}

// The slowest and the largest of all inputs' thumbnails, each counted in the report.
void BM_HostileFilesAndTheSample(benchmark::State& st) {
    double slowest = 0, largest = 0;
    for (auto _ : st) {
        for (const Input& in : g_inputs) {
            const Outcome o = ThumbnailOf(in.path);
            slowest = std::max(slowest, o.seconds);
            largest = std::max(largest, o.peakMb);
            std::printf("  %-48s %7.3f s %7.1f MB  status %d\n", in.what.c_str(), o.seconds, o.peakMb, o.status);
        }
    }
    st.counters["slowest_s"] = slowest;
    st.counters["peak_MB"] = largest;
    rusage self {};
    ::getrusage(RUSAGE_SELF, &self);
    std::printf("  (each peak includes up to %.1f MB of this process's own, the one it was spawned from)\n",
                double(self.ru_maxrss) / 1024.0);
}

// First, while this process is small: a child's peak counts the memory of the process
// it was spawned from.
BENCHMARK(BM_HostileFilesAndTheSample)->Unit(benchmark::kMillisecond)->Iterations(1);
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
    // Written by a child, so that this process stays small (see above).
    const pid_t writer = ::fork();
    if (writer == 0) {
        WriteFullGame(g_dir);
        WriteHostileFiles();
        ::_exit(0);
    }
    ::waitpid(writer, nullptr, 0);
    g_write = false;
    WriteHostileFiles();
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
    if (t.count("BM_HostileFilesAndTheSample"))
        std::printf("hostile files and the sample: see each file's time and peak above (goal: every file under\n"
                    "  64 MiB under 1 s and 150 MB; nothing blocks)\n");
    return 0;
}
