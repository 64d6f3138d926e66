// qmotool export beside assimp export on the same scene, and the PNG writer beside
// the one the export had before (QImage at zlib level 1, libpng's search over all
// filters). The scene: the full-capacity textured game (2049 faces, 32 textures of
// 256 x 256 of the kinds games have); assimp reads it from qmotool's OBJ export and
// writes a ".glb" with the textures inside, as qmotool does. No display needed.
#include "BenchReport.h"
#include "FullGame.h"
#include "export/Export.h"
#include "export/ExportScene.h"
#include "export/OutputFiles.h"
#include "mesh/ModelReader.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace qmo;

namespace {

// Compares exporters as whole processes and PNG encoders as functions, all on one generated game
// in g_dir. main writes the game and has qmotool turn it into the OBJ that assimp reads, which
// must happen before the run. The process benchmarks are repeated, and SpreadReporter keeps their
// median, least and most times for the summary. The file sizes in the summary come from what the
// timed exports left in g_dir, so the directory is removed last.
std::string g_dir;  // ends in '/'

// Loads the game and decodes its textures into a scene. The mesh store ends with this call and the
// images are moved, not copied, into the scene.
ExportScene Scene() {
    auto store = std::make_unique<MeshStore>();
    struct Quiet : LineSink {  // keeps the names: it does not drop lines
        void LogLine(const std::string&) override {}
    } log;
    const ModelSummary model = LoadMesh(g_dir + bench::kFullGameModel, bench::kFullGameFirstMaterial, *store, log);
    FaceImages images = LoadFaceImages(*store, g_dir + "mat/", FileExists, [](const std::string&) {});
    return BuildExportScene(*store, FaceRanges(model), std::move(images));
}

// The export's PNGs before: QImageWriter at compression 11 (zlib level 1).
std::vector<uint8_t> QtPng(const TextureImage& image) {
    // The QImage only wraps the pixels, so the image must outlive it. The row length is passed
    // because rows are packed: 256 pixels take 768 bytes, but a width whose rows are no multiple
    // of 4 bytes would break QImage's default assumption of aligned rows.
    const QImage view(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(11);
    writer.write(view);
    // Copies the bytes into the type BM_Png's function pointer asks for, so this copy counts in
    // the Qt encoder's time.
    return {bytes.begin(), bytes.end()};
}

// The 32 textures through one PNG encoder.
void BM_Png(benchmark::State& st, std::vector<uint8_t> (*encode)(const TextureImage&)) {
    // Built once, outside the timing. Both encoders then go through the same loop over the same
    // kind of scene, and only the function pointer differs.
    const ExportScene scene = Scene();
    size_t bytes = 0;
    for (auto _ : st) {
        bytes = 0;
        for (const TextureImage& img : scene.images) bytes += encode(img).size();
    }
    st.counters["png_bytes"] = double(bytes);
}

// The same export inside this process: what the process start and exit add is the difference.
void BM_InProcess(benchmark::State& st) {
    // Writes to a file of its own, so ours.glb, whose size main reports, comes only from the
    // qmotool process.
    for (auto _ : st)
        ExportModel(g_dir + bench::kFullGameModel, g_dir + "inprocess.glb", ExportFormat::Glb, {22000, "", "bench"}, {});
}

// The ratio's runs: repeated, interleaved with the other's, their median, least and most.
constexpr int kRepetitions = 15;

// Adds the least and most times to the medians that RatioReporter keeps. It finds them by the
// aggregate names "min" and "max", which must match those the function Spread registers.
struct SpreadReporter : RatioReporter {
    std::map<std::string, double> least, most;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Single repetitions have an empty aggregate name, so they pass both tests untouched.
            if (r.aggregate_name == "min") least[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.aggregate_name == "max") most[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        // The base class stores the median and prints the table; without this call Ratio would
        // find nothing.
        RatioReporter::ReportRuns(runs);
    }
    // Gives, for example, "12.3 ms (11.9-14.0)". The unit in the text holds because the function
    // Spread sets milliseconds. A name without all three values, such as a benchmark that did not
    // run, gives "-".
    std::string Spread(const std::string& name) const {
        const auto m = secondsPerIteration.find(name), lo = least.find(name), hi = most.find(name);
        if (m == secondsPerIteration.end() || lo == least.end() || hi == most.end()) return "-";
        char text[80];
        std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", m->second, lo->second, hi->second);
        return text;
    }
};

// Sets up a benchmark whose spread is reported. The library computes the median by itself once
// there are repetitions; least and most have to be added. With 15 runs the median is the eighth in
// order, a time that was really measured.
benchmark::internal::Benchmark* Spread(benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// Times a command from start to exit, including the shell that std::system starts. Both tools bear
// that cost, so it sits on both sides of their ratio. A status other than 0 marks the benchmark as
// failed.
void Run(benchmark::State& st, const std::string& command) {
    for (auto _ : st)
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) st.SkipWithError(("failed: " + command).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Interleaving mixes the repetitions of the two processes, so a slow spell does not fall on
    // one tool alone. The arguments left over are not used.
    InitializeInterleaved(argc, argv);
    g_dir = (std::filesystem::temp_directory_path() / "qmo_bench_export_tools").string() + "/";
    std::filesystem::remove_all(g_dir);
    // Also creates g_dir as the parent of obj. It has to exist by the next call, which writes the
    // model file before it makes any directory.
    std::filesystem::create_directories(g_dir + "obj");
    bench::WriteFullTexturedGame(g_dir);
    const std::string qmotool = QMOTOOL_PATH, model = g_dir + bench::kFullGameModel;
    // Untimed preparation. If it fails, assimp would have no input, so the program stops before
    // any benchmark runs.
    if (std::system((qmotool + " export " + model + " " + g_dir + "obj/full.obj").c_str()) != 0) return 1;
    const std::string ours = qmotool + " export " + model + " " + g_dir + "ours.glb";
    const std::string theirs = std::string(ASSIMP_EXECUTABLE) + " export " + g_dir + "obj/full.obj " + g_dir +
                               "assimp.glb -fglb2 -embtex";

    // Unlike those passed to Spread, these two set no repetitions, so by default their ratio rests
    // on one run each.
    benchmark::RegisterBenchmark("png/32_textures_before_qimage_level1", BM_Png, QtPng)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("png/32_textures_now_libpng_up_sub_level1", BM_Png, EncodePng)->Unit(benchmark::kMillisecond);
    Spread(benchmark::RegisterBenchmark("inprocess/export_glb", BM_InProcess));
    Spread(benchmark::RegisterBenchmark("process/qmotool_export_glb", Run, ours));
    // When assimp is not registered, its ratio prints as 0.00x and its spread as "-"; qmotool's
    // own times are still measured.
    if (std::string(ASSIMP_EXECUTABLE).empty())
        std::fprintf(stderr, "assimp is not installed: no side-by-side run\n");
    else
        Spread(benchmark::RegisterBenchmark("process/assimp_export_glb_embedded_textures", Run, theirs));
    SpreadReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    auto size = [&](const std::string& f) {
        std::error_code ec;
        return double(std::filesystem::file_size(g_dir + f, ec));
    };
    // The ratio divides medians: 40 ms for qmotool against 50 ms for assimp prints 0.80x.
    std::printf("\nqmotool export takes %.2fx the wall time of assimp export on the same scene (goal: at most 0.8x),\n"
                "  medians of %d runs each, interleaved (least-most): qmotool %s, assimp %s;\n"
                "  .glb files: qmotool %.0f KB, assimp %.0f KB\n",
                r.Ratio("process/qmotool_export_glb", "process/assimp_export_glb_embedded_textures"), kRepetitions,
                r.Spread("process/qmotool_export_glb").c_str(),
                r.Spread("process/assimp_export_glb_embedded_textures").c_str(), size("ours.glb") / 1024,
                size("assimp.glb") / 1024);
    std::printf("  the same export inside a running process: %s\n", r.Spread("inprocess/export_glb").c_str());
    // The reporter keeps times but no counters, so the textures are encoded once more here,
    // untimed, to compare sizes.
    size_t before = 0, now = 0;
    // The loop binds to a data member of the temporary scene, which keeps the whole scene alive
    // until the loop ends.
    for (const TextureImage& img : Scene().images) {
        before += QtPng(img).size();
        now += EncodePng(img).size();
    }
    // Ratio returns 0 when either PNG benchmark was filtered out, and then the line is left out.
    // Otherwise 60 ms before and 20 ms now print 3.00x.
    if (const double faster = r.Ratio("png/32_textures_before_qimage_level1", "png/32_textures_now_libpng_up_sub_level1"))
        std::printf("PNG writer: %.2fx faster than before; its files %.3fx the size of before's, %zu against %zu bytes "
                    "(goal: at most 1.10x)\n",
                    faster, double(now) / double(before), now, before);
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir);
    return 0;
}
