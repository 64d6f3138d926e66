// The LZ decoder against memcpy and zlib on the same 256 x 256 RGB images. Each image
// is decoded from LZ chunks as an encoder that stores incompressible chunks writes them,
// from LZ chunks that are never stored (literal-heavy on gradients and noise: the LZ
// decoder's worst case), from stored chunks, and from zlib streams at levels 6 and 9.
#include "BenchReport.h"
#include "Fixtures.h"
#include "texture/compr.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using fixtures::Bytes;
using qmo::ChunkBuffer;

namespace {

// Chunk buffers at page alignment, so that the copies of stored chunks do not depend on
// where the heap put each buffer (see Area).
struct FreeBuffer {
    void operator()(ChunkBuffer* p) const { std::free(p); }
};
using BufferPtr = std::unique_ptr<ChunkBuffer, FreeBuffer>;

BufferPtr NewBuffer() {
    constexpr size_t bytes = (sizeof(ChunkBuffer) + 4095) / 4096 * 4096;
    return BufferPtr(new (std::aligned_alloc(4096, bytes)) ChunkBuffer {});
}

// The chunks of one block as the block reader hands them over: each in a buffer of its
// own, with its length.
struct Chunks {
    std::vector<BufferPtr> buffers;
    std::vector<uint16_t> lengths;
    size_t packed = 0;  // payload bytes, chunk lengths included
    size_t stored = 0;  // chunks stored rather than compressed
};

struct Image {
    const char* name;
    Bytes pixels;
    Chunks lz, literal, storedChunks;  // literal: LZ chunks never stored
    Bytes zlib6, zlib9;
};

Chunks SplitChunks(const Bytes& block) {
    Chunks c;
    for (size_t at = 11; at + 4 <= block.size();) {
        const size_t n = block[at] | block[at + 1] << 8 | block[at + 2] << 16;
        BufferPtr buf = NewBuffer();
        std::memcpy(buf->data(), block.data() + at + 4, n);
        c.stored += (*buf)[0] == 0x80;
        c.buffers.push_back(std::move(buf));
        c.lengths.push_back(uint16_t(n));
        at += 4 + n;
    }
    c.packed = block.size() - 11;
    return c;
}

Bytes Zlib(const Bytes& data, int level) {
    Bytes b = fixtures::ZlibBlock(data, level);
    return Bytes(b.begin() + 11, b.end());
}

std::vector<Image>& Images() {
    static std::vector<Image> images = [] {
        std::vector<Image> v;
        auto add = [&](const char* name, Bytes px) {
            Image im {name,
                      px,
                      SplitChunks(fixtures::LzChunkedBlock(px)),
                      SplitChunks(fixtures::LzChunkedBlock(px, 16384, false)),
                      SplitChunks(fixtures::StoredChunksBlock(px)),
                      Zlib(px, 6),
                      Zlib(px, 9)};
            v.push_back(std::move(im));
        };
        add("flat", fixtures::FlatImage(256, 256, 11));
        add("vgradient", fixtures::GradientImage(256, 256, false));
        add("gradient2d", fixtures::GradientImage(256, 256, true));
        add("radial", fixtures::RadialImage(256, 256));
        add("checkers", fixtures::CheckersImage(256, 256, 8));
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

void CheckPixels(benchmark::State& s, const Image& im) {
    if (std::memcmp(Area(), im.pixels.data(), im.pixels.size()) != 0) s.SkipWithError("wrong pixels");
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

void DecodeAll(benchmark::State& s, const Image& im, const Chunks& chunks) {
    for (auto _ : s) {
        size_t pos = 0;
        for (size_t k = 0; k < chunks.buffers.size(); ++k)
            pos += qmo::LzDecodeChunk(*chunks.buffers[k], chunks.lengths[k], Area(), pos, 202800);
        if (pos != im.pixels.size()) s.SkipWithError("wrong size");
        benchmark::ClobberMemory();
    }
    CheckPixels(s, im);
    s.SetBytesProcessed(int64_t(s.iterations() * im.pixels.size()));
}

void BM_Lz(benchmark::State& s, size_t i) { DecodeAll(s, Images()[i], Images()[i].lz); }
void BM_Literal(benchmark::State& s, size_t i) { DecodeAll(s, Images()[i], Images()[i].literal); }
void BM_Stored(benchmark::State& s, size_t i) { DecodeAll(s, Images()[i], Images()[i].storedChunks); }

void BM_Zlib(benchmark::State& s, size_t i, int level) {
    const Image& im = Images()[i];
    const Bytes& z = level == 6 ? im.zlib6 : im.zlib9;
    for (auto _ : s) {
        uLongf len = 202800;
        if (uncompress(Area(), &len, z.data(), uLong(z.size())) != Z_OK || len != im.pixels.size())
            s.SkipWithError("zlib failed");
        benchmark::ClobberMemory();
    }
    CheckPixels(s, im);
    s.SetBytesProcessed(int64_t(s.iterations() * im.pixels.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < Images().size(); ++i) {
        const std::string n = Images()[i].name;
        benchmark::RegisterBenchmark(("memcpy/" + n).c_str(), BM_Memcpy, i);
        benchmark::RegisterBenchmark(("lz/" + n).c_str(), BM_Lz, i);
        benchmark::RegisterBenchmark(("lz-unstored/" + n).c_str(), BM_Literal, i);
        benchmark::RegisterBenchmark(("stored/" + n).c_str(), BM_Stored, i);
        benchmark::RegisterBenchmark(("zlib6/" + n).c_str(), BM_Zlib, i, 6);
        benchmark::RegisterBenchmark(("zlib9/" + n).c_str(), BM_Zlib, i, 9);
    }
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\nTime ratios, each \"a/b\" = time of a divided by time of b:\n"
                "  lz/memcpy, unstored/memcpy, stored/memcpy: how many times as long as memcpy the\n"
                "    decode takes (higher is slower; 1.00 is memcpy's speed);\n"
                "  zlib6/lz, zlib9/lz: how many times as long as the LZ decode zlib takes (higher\n"
                "    means LZ is faster).\n"
                "Sizes: payload as a share of the image; \"stored\" counts the stored chunks of lz.\n\n");
    std::printf("%-11s %9s %15s %13s %9s %9s %8s %8s %8s %9s\n", "image", "lz/memcpy", "unstored/memcpy",
                "stored/memcpy", "zlib6/lz", "zlib9/lz", "lz size", "stored", "unstored", "zlib9");
    for (const Image& im : Images()) {
        const std::string n = im.name;
        const double px = double(im.pixels.size());
        std::printf("%-11s %8.2fx %14.2fx %12.2fx %8.2fx %8.2fx %7.1f%% %4zu/%-3zu %7.1f%% %8.1f%%\n", im.name,
                    r.Ratio("lz/" + n, "memcpy/" + n), r.Ratio("lz-unstored/" + n, "memcpy/" + n),
                    r.Ratio("stored/" + n, "memcpy/" + n), r.Ratio("zlib6/" + n, "lz/" + n),
                    r.Ratio("zlib9/" + n, "lz/" + n), 100.0 * double(im.lz.packed) / px, im.lz.stored,
                    im.lz.buffers.size(), 100.0 * double(im.literal.packed) / px, 100.0 * double(im.zlib9.size()) / px);
    }
    benchmark::Shutdown();
    return 0;
}
