// qmotool export's speed: the full-capacity model (2049 faces, 32 materials of
// 256 x 256 LZ textures) to ".glb", split into its steps, and "export --all" over 64
// such models on 1 and on 8 threads. No display needed.
#include "BatchRunner.h"
#include "BenchReport.h"
#include "Fixtures.h"
#include "export/Export.h"
#include "export/ExportScene.h"
#include "export/GltfWriter.h"
#include "export/OutputFiles.h"
#include "mesh/MaterialName.h"
#include "mesh/ModelReader.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace qmo;

namespace {

// Benchmarks here share one scratch directory, held in g_root. Before the run, main writes the
// textures, one full model and 64 copies of it there; each benchmark then reads those files again
// or keeps a scene loaded before its timed loop. The step benchmarks feed each other's results
// along the export's path: load, decode, build the scene, encode PNGs, frame and save.
// RatioReporter collects the times, from which main prints each step's share of a whole export and
// the gain from eight jobs, and then deletes the directory.
std::string g_root;
std::string Model() { return g_root + "/full.qmo"; }

// 2049 vertices on a wavy sheet, 2049 triangles over them, materials cycling over 32.
fixtures::Bytes FullModel() {
    fixtures::Model m;
    // Materials are numbered from 22000 by position, so m0 to m31 go with the texture files that
    // main writes for 22000 to 22031.
    for (int i = 0; i < 32; ++i) m.publicMaterials.push_back("m" + std::to_string(i));
    fixtures::Object o;
    o.name = "full";
    constexpr int kW = 46, kN = 2049;
    // Rows hold 46 vertices: 44 full rows make 2024, and the last row has the remaining 25.
    for (int i = 0; i < kN; ++i)
        o.vertices.push_back({float(i % kW) / kW, float(i / kW) / kW, 0.1f * std::sin(float(i) * 0.37f)});
    for (int i = 0; i < kN; ++i) {
        o.faceNormals.push_back({0, 0, -1});
        fixtures::Polygon p;
        // Every triangle has a normal of its own, so the model carries 2049 normals as well.
        p.normalIndex = i;
        p.v[0] = uint16_t(i);
        // The modulo keeps corners inside the vertex list. Triangle 2048, for example, gets
        // corners 2048, 45 (2048 + 46 - 2049) and 0.
        p.v[1] = uint16_t((i + kW) % kN);
        p.v[2] = uint16_t((i + 1) % kN);
        // Neighbouring triangles never share a material, so the faces of one material lie
        // scattered over the list instead of in one block.
        p.materialIndex = uint16_t(i % 32);
        const float u = float(i % kW) / kW, v = float(i / kW) / kW;
        const float uv[6] = {u, v, u, v + 0.05f, u + 0.05f, v};
        std::copy(uv, uv + 6, p.uv);
        o.polygons.push_back(p);
    }
    m.objects = {o};
    return fixtures::WriteModel(m);
}

// What one load yields. The store and the summary belong together: Load fills both, and building a
// scene takes the faces from the store and their ranges from the summary.
struct Loaded {
    std::unique_ptr<MeshStore> store = std::make_unique<MeshStore>();
    struct Quiet : LineSink {  // keeps the names: it does not drop lines
        void LogLine(const std::string&) override {}
    } log;
    ModelSummary model;
};

// 22000 must stay the number that main starts the texture file names from, or the materials and
// the files no longer match.
void Load(Loaded& l) { l.model = LoadMesh(Model(), 22000, *l.store, l.log); }

// Reads the textures of an already loaded mesh. The last argument discards the messages it is
// given, so nothing is printed within a timed loop.
FaceImages Decode(const Loaded& l) {
    return LoadFaceImages(*l.store, g_root + "/mat/", FileExists, [](const std::string&) {});
}

// The whole export, from reading the model to the saved file. Its time is the 100 % that main
// measures the steps against.
void BM_ExportGlb(benchmark::State& st) {
    for (auto _ : st) ExportModel(Model(), g_root + "/out/full.glb", ExportFormat::Glb, {22000, "", "bench"}, {});
}

void BM_Load(benchmark::State& st) {
    for (auto _ : st) {
        // Made anew in every iteration, so each load starts from a fresh store, and allocating and
        // freeing that store is part of the time.
        Loaded l;
        Load(l);
    }
}

void BM_DecodeTextures(benchmark::State& st) {
    Loaded l;
    Load(l);
    for (auto _ : st) benchmark::DoNotOptimize(Decode(l));
}

void BM_BuildScene(benchmark::State& st) {
    Loaded l;
    Load(l);
    FaceImages images = Decode(l);
    // Only the pixel bytes go. A scene built from these images is good for timing but has nothing
    // to encode, which is why the PNG benchmarks use Scene() instead.
    for (TextureImage& img : images.images) img.rgb.clear();  // the export moves them; the copy here is no step of it
    for (auto _ : st)
        benchmark::DoNotOptimize(BuildExportScene(*l.store, FaceRanges(l.model), images));
    st.counters["triangles"] = 2049;
}

// A complete scene with its pixels, for the benchmarks of the later steps. They call it before
// their loop, so loading and decoding stay out of their times.
ExportScene Scene(const Loaded& l) { return BuildExportScene(*l.store, FaceRanges(l.model), Decode(l)); }

// The images on one thread, and as the export encodes them: one thread per core.
void BM_EncodePng(benchmark::State& st, int threads) {
    Loaded l;
    Load(l);
    const ExportScene scene = Scene(l);
    size_t bytes = 0;
    for (auto _ : st) {
        // Reset in each iteration, so the counter shows the size of one set of PNGs, however many
        // iterations the library picks.
        bytes = 0;
        for (const auto& png : EncodeShownImages(scene, threads)) bytes += png.size();
    }
    st.counters["png_bytes"] = double(bytes);
}

void BM_GlbBytes(benchmark::State& st) {
    Loaded l;
    Load(l);
    const ExportScene scene = Scene(l);
    // Encoded ahead of the loop: only the assembly of the .glb bytes in memory is timed.
    const EncodedImages pngs = EncodeShownImages(scene, 0);
    for (auto _ : st) benchmark::DoNotOptimize(GlbBytes(scene, pngs, "bench"));
}

// The framing again, plus writing the file. The difference from BM_GlbBytes is the cost of the
// save.
void BM_GlbAndSave(benchmark::State& st) {
    Loaded l;
    Load(l);
    const ExportScene scene = Scene(l);
    const EncodedImages pngs = EncodeShownImages(scene, 0);
    for (auto _ : st) SaveBytes(g_root + "/out/scene.glb", GlbBytes(scene, pngs, "bench"));
}

// Silent on success, so a batch of 64 models does not spend timed work on printing; failures go to
// stderr, apart from the results.
class NoReport : public BatchReport {
public:
    void Finished(const std::string&, const BatchOutcome& o, size_t, size_t) override {
        if (!o.ok) std::fprintf(stderr, "failed: %s\n", o.error.c_str());
    }
};

// One iteration is a whole batch of 64 exports, so the time is per batch and not per model.
void BM_All(benchmark::State& st, int jobs) {
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) names.push_back("m" + std::to_string(i) + ".qmo");
    NoReport report;
    for (auto _ : st)
        RunBatch(names, jobs, [&](size_t i) {
            // Each model has an output name of its own (m0.qmo becomes out/m0.qmo.glb), so jobs
            // running at once never write the same file. The models lie in all/ and not beside
            // mat/; the options pass g_root, the directory that holds both.
            ExportModel(g_root + "/all/" + names[i], g_root + "/out/" + names[i] + ".glb", ExportFormat::Glb,
                        {22000, g_root, "bench", 1}, {});  // as export --all runs them
            return BatchOutcome {};
        }, report);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_root = (std::filesystem::temp_directory_path() / "qmo_bench_export").string();
    // The directory's name is the same in every run, so whatever an earlier run left is cleared
    // before the files are written.
    std::filesystem::remove_all(g_root);
    for (const char* d : {"/mat", "/out", "/all"}) std::filesystem::create_directories(g_root + d);
    for (int m = 0; m < 32; ++m) {
        // Odd materials get a gradient and even ones a flat image that varies with m: 16 textures
        // of each kind.
        const fixtures::Bytes img = m % 2 ? fixtures::GradientImage(256, 256, true) : fixtures::FlatImage(256, 256, uint32_t(m));
        fixtures::WriteFile(g_root + "/mat/" + MaterialFileStem(22000 + m) + ".gct",
                            fixtures::GctFile(256, 256, fixtures::LzChunkedBlock(img)));
    }
    const fixtures::Bytes model = FullModel();
    fixtures::WriteFile(Model(), model);
    for (int i = 0; i < 64; ++i) fixtures::WriteFile(g_root + "/all/m" + std::to_string(i) + ".qmo", model);

    // UseRealTime makes the library choose iteration counts by wall time. It is set where threads
    // or a save take part, since the main thread's CPU time misses some of that work.
    benchmark::RegisterBenchmark("export/glb_full_model", BM_ExportGlb)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("export/step_load", BM_Load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export/step_decode_32_textures", BM_DecodeTextures)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export/step_scene", BM_BuildScene)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export/step_png_32_one_thread", BM_EncodePng, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("export/step_png_32_per_core", BM_EncodePng, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("export/step_glb_framing", BM_GlbBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export/step_glb_and_save", BM_GlbAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("export/all_64_models_j1", BM_All, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("export/all_64_models_j8", BM_All, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    // In milliseconds, whatever the map's name says, because every benchmark above sets that unit.
    // The keys are the bare registered names, without the "/real_time" the console shows. A
    // benchmark left out by a filter reads as 0.
    const double total = r.secondsPerIteration["export/glb_full_model"];
    // A step of 5 ms in an export of 20 ms gives 25. The steps are timed separately, so the shares
    // need not add up to 100. With no total, each share is 0 instead of a division by zero.
    auto share = [&](const std::string& name) { return total > 0 ? 100 * r.secondsPerIteration[name] / total : 0; };
    std::printf("\nOne full-capacity .glb export: %.1f ms (goal: under 30 ms). Shares of that time:\n"
                "  load %.0f %%, decode 32 textures %.0f %%, scene %.0f %%, PNG (one per core) %.0f %%,\n"
                "  glTF framing and the save %.0f %%; PNG on one thread alone: %.0f %%\n",
                total, share("export/step_load"), share("export/step_decode_32_textures"), share("export/step_scene"),
                share("export/step_png_32_per_core"), share("export/step_glb_and_save"),
                share("export/step_png_32_one_thread"));
    // Batch time on one job over batch time on eight: 1200 ms against 200 ms prints 6.00x. It
    // prints 0.00x if either was filtered out.
    std::printf("--all over 64 models: -j 1 takes %.2fx the time of -j 8 (goal: at least 6x)\n",
                r.Ratio("export/all_64_models_j1", "export/all_64_models_j8"));
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
