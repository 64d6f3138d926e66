// The LZ decoder against memcpy and zlib on the same 256 x 256 RGB images.
#include "BenchReport.h"
#include "Fixtures.h"
#include "texture/compr.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using fixtures::Bytes;

namespace {

struct Image {
    const char* name;
    Bytes pixels;
    std::vector<Bytes> lzChunks, storedChunks;  // chunk data as the block reader hands it over
    Bytes zlib6, zlib9;
};

std::vector<Bytes> SplitChunks(const Bytes& block) {
    std::vector<Bytes> chunks;
    for (size_t at = 11; at + 4 <= block.size();) {
        const size_t n = block[at] | block[at + 1] << 8 | block[at + 2] << 16;
        chunks.emplace_back(block.begin() + long(at + 4), block.begin() + long(at + 4 + n));
        at += 4 + n;
    }
    return chunks;
}

Bytes Zlib(const Bytes& data, int level) {
    Bytes b = fixtures::ZlibBlock(data, level);
    return Bytes(b.begin() + 11, b.end());
}

std::vector<Image>& Images() {
    static std::vector<Image> images = [] {
        std::vector<Image> v;
        auto add = [&](const char* name, Bytes px) {
            Image im {name, px, SplitChunks(fixtures::LzChunkedBlock(px)), SplitChunks(fixtures::StoredChunksBlock(px)),
                      Zlib(px, 6), Zlib(px, 9)};
            v.push_back(std::move(im));
        };
        add("flat", fixtures::FlatImage(256, 256, 11));
        add("vgradient", fixtures::GradientImage(256, 256, false));
        add("gradient2d", fixtures::GradientImage(256, 256, true));
        add("noise", fixtures::NoiseImage(256, 256, 5));
        return v;
    }();
    return images;
}

// Destination and source at 4096-byte alignment: glibc's memcpy slows down badly when
// destination minus source, modulo 4096, is small.
uint8_t* Area() {
    static uint8_t* p = static_cast<uint8_t*>(std::aligned_alloc(4096, 256 * 1024));
    return p;
}

void BM_Memcpy(benchmark::State& s, size_t i) {
    const Image& im = Images()[i];
    uint8_t* src = static_cast<uint8_t*>(std::aligned_alloc(4096, 256 * 1024));
    std::memcpy(src, im.pixels.data(), im.pixels.size());
    for (auto _ : s) {
        std::memcpy(Area(), src, im.pixels.size());
        benchmark::ClobberMemory();
    }
    std::free(src);
    s.SetBytesProcessed(int64_t(s.iterations() * im.pixels.size()));
}

void DecodeAll(benchmark::State& s, const Image& im, const std::vector<Bytes>& chunks) {
    for (auto _ : s) {
        size_t pos = 0;
        for (const Bytes& c : chunks) pos += qmo::LzDecodeChunk(c.data(), uint16_t(c.size()), Area(), pos, 202800);
        if (pos != im.pixels.size()) s.SkipWithError("wrong size");
        benchmark::ClobberMemory();
    }
    if (std::memcmp(Area(), im.pixels.data(), im.pixels.size()) != 0) s.SkipWithError("wrong pixels");
    s.SetBytesProcessed(int64_t(s.iterations() * im.pixels.size()));
}

void BM_Lz(benchmark::State& s, size_t i) { DecodeAll(s, Images()[i], Images()[i].lzChunks); }
void BM_Stored(benchmark::State& s, size_t i) { DecodeAll(s, Images()[i], Images()[i].storedChunks); }

void BM_Zlib(benchmark::State& s, size_t i, int level) {
    const Image& im = Images()[i];
    const Bytes& z = level == 6 ? im.zlib6 : im.zlib9;
    for (auto _ : s) {
        uLongf len = 202800;
        uncompress(Area(), &len, z.data(), uLong(z.size()));
        benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(int64_t(s.iterations() * im.pixels.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < Images().size(); ++i) {
        const std::string n = Images()[i].name;
        benchmark::RegisterBenchmark(("memcpy/" + n).c_str(), BM_Memcpy, i);
        benchmark::RegisterBenchmark(("lz/" + n).c_str(), BM_Lz, i);
        benchmark::RegisterBenchmark(("stored/" + n).c_str(), BM_Stored, i);
        benchmark::RegisterBenchmark(("zlib6/" + n).c_str(), BM_Zlib, i, 6);
        benchmark::RegisterBenchmark(("zlib9/" + n).c_str(), BM_Zlib, i, 9);
    }
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\n%-12s %10s %10s %12s %12s\n", "image", "lz/zlib6", "lz/zlib9", "stored/memcpy", "lz ratio");
    for (const Image& im : Images()) {
        const std::string n = im.name;
        size_t packed = 0;
        for (const Bytes& c : im.lzChunks) packed += c.size() + 4;
        std::printf("%-12s %9.2fx %9.2fx %11.2fx %11.1f%%\n", im.name, r.Ratio("zlib6/" + n, "lz/" + n),
                    r.Ratio("zlib9/" + n, "lz/" + n), r.Ratio("memcpy/" + n, "stored/" + n),
                    100.0 * double(packed) / double(im.pixels.size()));
    }
    benchmark::Shutdown();
    return 0;
}
