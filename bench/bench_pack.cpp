// The texture encoder on 256 x 256 game-like images: encode speed and compressed
// size for lz, lz --best and zlib at levels 6 and 9, all in one run.
#include "BenchReport.h"
#include "Fixtures.h"
#include "texture/LzEncoder.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

using fixtures::Bytes;

namespace {

struct Image {
    const char* name;
    Bytes pixels;
};

// The list is built on the first call and keeps its order, so an index into it names the same
// image at registration, in Measured() and in the final table.
const std::vector<Image>& Images() {
    static const std::vector<Image> images = {
        {"flat", fixtures::FlatImage(256, 256, 11)},     {"vgradient", fixtures::GradientImage(256, 256, false)},
        {"gradient2d", fixtures::GradientImage(256, 256, true)}, {"radial", fixtures::RadialImage(256, 256)},
        {"checkers", fixtures::CheckersImage(256, 256, 8)},   {"noise", fixtures::NoiseImage(256, 256, 5)},
    };
    return images;
}

// compressBound gives the worst-case output size for this input, so compress2 has room even for
// noise. It overwrites len with the real compressed size. A failure comes back as size 0, which
// the table's ratios test for.
size_t ZlibSize(const Bytes& px, int level) {
    uLongf len = compressBound(uLong(px.size()));
    Bytes out(len);
    if (compress2(out.data(), &len, px.data(), uLong(px.size()), level) != Z_OK) return 0;
    return len;
}

// Sizes of the whole payload, in bytes, by method name.
struct Sizes {
    // A slot stays 0 when its benchmark did not run, for instance because a filter left it out.
    size_t lz, best, zlib6, zlib9;
};

// Results pass from the benchmark functions to the table in main through this vector, which has
// one entry per image, in the order of Images().
std::vector<Sizes>& Measured() {
    static std::vector<Sizes> sizes(Images().size());
    return sizes;
}

// The library may call this several times while it looks for a good iteration count. Later calls
// overwrite the size in the slot that `best` selects.
void BM_Lz(benchmark::State& s, size_t i, bool best) {
    const Bytes& px = Images()[i].pixels;
    size_t size = 0;
    for (auto _ : s) {
        Bytes out = qmo::EncodeLzChunks(px.data(), px.size(), best);
        size = out.size();
        // Keeps the compiler from dropping encoding work whose bytes nobody reads.
        benchmark::DoNotOptimize(out.data());
    }
    (best ? Measured()[i].best : Measured()[i].lz) = size;
    // Throughput counts uncompressed input bytes, so methods with different compression ratios
    // stay comparable.
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(px.size()));
    s.counters["bytes"] = double(size);
}

// Level 6 stores into zlib6 and other levels into zlib9, so registering a third level would need a
// slot of its own.
void BM_Zlib(benchmark::State& s, size_t i, int level) {
    const Bytes& px = Images()[i].pixels;
    size_t size = 0;
    for (auto _ : s) size = ZlibSize(px, level);
    (level == 6 ? Measured()[i].zlib6 : Measured()[i].zlib9) = size;
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(px.size()));
    s.counters["bytes"] = double(size);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < Images().size(); ++i) {
        const std::string n = Images()[i].name;
        benchmark::RegisterBenchmark(("lz/" + n).c_str(), BM_Lz, i, false);
        benchmark::RegisterBenchmark(("lz_best/" + n).c_str(), BM_Lz, i, true);
        benchmark::RegisterBenchmark(("zlib6/" + n).c_str(), BM_Zlib, i, 6);
        benchmark::RegisterBenchmark(("zlib9/" + n).c_str(), BM_Zlib, i, 9);
    }
    RatioReporter reporter;
    // This has to come before the table, since the runs fill both Measured() and the reporter's
    // times.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nEncode speed in MB/s; sizes in bytes. best/lz < 1: --best is smaller; lz/zlib9 > 1: the\n"
                "format costs that much over zlib.\n");
    std::printf("%-11s %8s %8s %7s %8s %8s %8s %8s %8s\n", "image", "lz MB/s", "best MB/s", "", "lz", "best",
                "best/lz", "zlib9", "lz/zlib9");
    for (size_t i = 0; i < Images().size(); ++i) {
        const std::string n = Images()[i].name;
        // A megabyte is 1,000,000 bytes here: 196,608 bytes encoded in 2 ms would give 0.196608 /
        // 0.002, about 98 MB/s.
        const double mb = double(Images()[i].pixels.size()) / 1e6;
        // The keys must match the registered names. Times are in the benchmark's unit, nanoseconds
        // by default, hence the 1e-9. A name that did not run yields 0, which the print below
        // turns into a speed of 0 instead of dividing by it.
        const double lzS = reporter.secondsPerIteration["lz/" + n] * 1e-9,
                     bestS = reporter.secondsPerIteration["lz_best/" + n] * 1e-9;
        const Sizes& z = Measured()[i];
        std::printf("%-11s %8.0f %8.1f %7s %8zu %8zu %8.3f %8zu %8.2f\n", n.c_str(), lzS > 0 ? mb / lzS : 0,
                    bestS > 0 ? mb / bestS : 0, "", z.lz, z.best, z.lz ? double(z.best) / double(z.lz) : 0, z.zlib9,
                    z.zlib9 ? double(z.lz) / double(z.zlib9) : 0);
    }
    benchmark::Shutdown();
    return 0;
}
