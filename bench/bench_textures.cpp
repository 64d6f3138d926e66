// Preparing the texture set of a model with 32 materials of 256 x 256 LZ textures:
// the whole preparation, and its split into decoding and uploading, for flat colour
// areas and for game-like content (gradients, noise, checkers).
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

// Borrowed from main, which sets it before the benchmarks run and keeps the window alive until
// they are done.
TfrmMeshView* g_view = nullptr;
std::string g_root;

// 8 x 8 pixel squares of two colours, a little shading inside each: tiles and grids.
fixtures::Bytes CheckerImage(int w, int h, uint32_t seed) {
    // Three bytes per pixel, rows without padding: 256 x 256 takes 196,608 bytes.
    fixtures::Bytes img(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel (9, 3) lies in square (1, 0), whose sum is odd, so it is dark and its first
            // byte is 40 + 9 % 8 = 41. The largest value, 200 + 7, still fits a byte.
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            uint8_t* p = &img[static_cast<size_t>((y * w + x) * 3)];
            p[0] = static_cast<uint8_t>((dark ? 40 : 200) + (x % 8));
            // The seed varies this byte alone and repeats after 16, so seeds 0 and 16 give the
            // same image.
            p[1] = static_cast<uint8_t>((dark ? 30 : 180) + seed % 16);
            p[2] = static_cast<uint8_t>((dark ? 20 : 160) + (y % 8));
        }
    return img;
}

// The image maker takes width, height and the material's number. Being a plain function pointer,
// it accepts lambdas only if they capture nothing.
struct Kind {
    const char* name;
    fixtures::Bytes (*image)(int, int, uint32_t);
};

// The benchmarks receive pointers to these entries, which is why the array has static lifetime.
// The gradient entry alternates its last argument, true for even material numbers and false for
// odd ones.
const Kind kKinds[] = {
    {"flat", fixtures::FlatImage},
    {"gradient", [](int w, int h, uint32_t m) { return fixtures::GradientImage(w, h, m % 2 == 0); }},
    {"noise", fixtures::NoiseImage},
    {"checkers", CheckerImage},
};

// Used both for writing the files and for reading them. The final slash matters, because file
// names are appended directly.
std::string MatDir(const Kind& k) { return g_root + "/" + k.name + "/mat/"; }

// Times decoding and uploading together through the view's own texture set. It depends on the
// faces main puts into the store and on a current GL context.
void BM_PrepareSet(benchmark::State& st, const Kind* kind) {
    TextureSet& t = g_view->Textures();
    g_view->MaterialDir = MatDir(*kind);
    for (auto _ : st) {
        t.LoadCompressedTextures(*g_view);  // as a new model with another first material would
        // GL may merely queue the uploads; waiting here charges their cost to this iteration.
        glFinish();
    }
}

void BM_DecodeOnly(benchmark::State& st, const Kind* kind) {
    // One buffer serves the 32 files in turn, so its allocation stays outside the timing.
    std::vector<uint8_t> px(kTexturePixelBytes);
    const std::string dir = MatDir(*kind);
    for (auto _ : st) {
        for (int m = 0; m < 32; ++m) {
            int32_t w = 0, h = 0;
            ReadGctFile(dir + MaterialFileStem(22000 + m) + ".gct", px.data(), w, h, [](const std::string&) {});
        }
    }
    // Counts decoded bytes, 32 * 196,608 = 6,291,456 per iteration, not the compressed size on
    // disk.
    st.SetBytesProcessed(int64_t(st.iterations()) * 32 * 256 * 256 * 3);
}

// Isolates the GL side by sending one ready image to 32 textures. No file is read, so it is
// registered once and not per kind.
void BM_UploadOnly(benchmark::State& st) {
    std::vector<uint8_t> px = fixtures::FlatImage(256, 256, 3);
    GLuint names[32];
    glGenTextures(32, names);
    for (auto _ : st) {
        for (GLuint n : names) {
            glBindTexture(GL_TEXTURE_2D, n);
            // The source has 8 bits per channel while GL_RGB5 asks for about 5, so a format
            // conversion in the driver can be part of the time. Rows of 768 bytes meet GL's
            // default 4-byte alignment.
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
    g_root = std::filesystem::temp_directory_path() / "qmo_bench_textures";
    for (const Kind& k : kKinds) {
        std::filesystem::create_directories(MatDir(k));
        // The numbers 22000 to 22031 must agree with those in the faces below and in
        // BM_DecodeOnly.
        for (int m = 0; m < 32; ++m)
            fixtures::WriteFile(MatDir(k) + MaterialFileStem(22000 + m) + ".gct",
                                fixtures::GctFile(256, 256, fixtures::LzChunkedBlock(k.image(256, 256, uint32_t(m)))));
    }
    TfrmMeshView view(TheLog());
    g_view = &view;
    view.resize(220, 220);
    view.show();
    // The run ends with exit code 1 if the window does not appear.
    if (!QTest::qWaitForWindowExposed(&view)) return 1;
    view.Wireframe1->setChecked(false);
    MeshStore& s = view.Store();
    s.ResetAll();
    s.AddVtnm({0, 0, 1});
    // Builds one face per material, which is enough to make the model refer to 32 textures.
    // Count() - 1 is the index of the entry just added, so the vertex has to come before its fvrt,
    // and that before the face. The vertices share one point, so the geometry has no visible area.
    for (int m = 0; m < 32; ++m) {
        s.AddVert({0, 0, 0});
        s.AddFvrt({s.vert.Count() - 1, 0, 0, 0});
        s.AddFace({0, 0, 22000 + m, s.fvrt.Count() - 1, 1, 0, kFaceStamp});
    }
    // The benchmark functions issue GL calls without making a context current themselves, so this
    // must come before they run.
    GlMakeCurrent();
    for (const Kind& k : kKinds) {
        const std::string n = k.name;
        benchmark::RegisterBenchmark(("textures/prepare_32_lz_256x256/" + n).c_str(), BM_PrepareSet, &k)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("textures/decode_only_32/" + n).c_str(), BM_DecodeOnly, &k)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("textures/upload_only_32", BM_UploadOnly)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
