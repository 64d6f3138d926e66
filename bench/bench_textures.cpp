// Preparing the texture set of a model with 32 materials of 256 x 256 LZ textures:
// the whole preparation, and its split into decoding and uploading.
#include "Fixtures.h"
#include "mesh/MaterialName.h"
#include "platform/DiagLog.h"
#include "platform/ErrorBox.h"
#include "platform/Startup.h"
#include "texture/GctFile.h"
#include "view/GlUtils.h"
#include "view/MeshView.h"

#include <QTest>
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <filesystem>
#include <vector>

using namespace qmo;

namespace {

TfrmMeshView* g_view = nullptr;
std::string g_dir;

void BM_PrepareSet(benchmark::State& st) {
    TextureSet& t = g_view->Textures();
    for (auto _ : st) {
        t.LoadCompressedTextures(*g_view);  // as a new model with another first material would
        glFinish();
    }
}

void BM_DecodeOnly(benchmark::State& st) {
    std::vector<uint8_t> px(kTexturePixelBytes);
    for (auto _ : st) {
        for (int m = 0; m < 32; ++m) {
            int32_t w = 0, h = 0;
            ReadGctFile(g_dir + MaterialFileStem(22000 + m) + ".gct", px.data(), w, h, [](const std::string&) {});
        }
    }
}

void BM_UploadOnly(benchmark::State& st) {
    std::vector<uint8_t> px = fixtures::FlatImage(256, 256, 3);
    GLuint names[32];
    glGenTextures(32, names);
    for (auto _ : st) {
        for (GLuint n : names) {
            glBindTexture(GL_TEXTURE_2D, n);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        }
        glFinish();
    }
    glDeleteTextures(32, names);
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = StartApplication(argc, argv, "bench_textures");
    benchmark::Initialize(&argc, argv);
    SetMessageBoxHookForTesting([](BoxKind, const std::string& t) { std::fprintf(stderr, "box: %s\n", t.c_str()); });
    const std::string root = std::filesystem::temp_directory_path() / "qmo_bench_textures";
    std::filesystem::create_directories(root + "/mat");
    g_dir = root + "/mat/";
    for (int m = 0; m < 32; ++m)
        fixtures::WriteFile(g_dir + MaterialFileStem(22000 + m) + ".gct",
                            fixtures::GctFile(256, 256, fixtures::LzChunkedBlock(fixtures::FlatImage(256, 256, uint32_t(m)))));
    TfrmMeshView view(TheLog());
    g_view = &view;
    view.resize(220, 220);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return 1;
    view.MaterialDir = g_dir;
    view.Wireframe1->setChecked(false);
    MeshStore& s = view.Store();
    s.ResetAll();
    s.AddVtnm({0, 0, 1});
    for (int m = 0; m < 32; ++m) {
        s.AddVert({0, 0, 0});
        s.AddFvrt({s.vert.Count() - 1, 0, 0, 0});
        s.AddFace({0, 0, 22000 + m, s.fvrt.Count() - 1, 1, 0, kFaceStamp});
    }
    GlMakeCurrent();
    benchmark::RegisterBenchmark("textures/prepare_32_lz_256x256", BM_PrepareSet)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("textures/decode_only_32", BM_DecodeOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("textures/upload_only_32", BM_UploadOnly)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
