#include "FailingFile.h"
#include "TestUtil.h"
#include "texture/compr.h"
#include "texture/GctFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace qmo;
using fixtures::Bytes;
using testutil::TempDir;

namespace {

// The plain algorithm, byte by byte, with the same limits: a token cut off by the
// end of the chunk ends it; output past `limit`, more than 65535 bytes from one chunk
// or a reference before the block's first byte is an error (nullopt).
std::optional<size_t> ReferenceDecode(const Bytes& in, Bytes& block, size_t pos, size_t limit) {
    const size_t n = in.size();
    if (n == 0) return 0;
    const size_t cap = std::min(limit, pos + 65535);
    size_t o = pos;
    auto put = [&](uint8_t b) {
        if (o >= cap) return false;
        block[o++] = b;
        return true;
    };
    if (in[0] == 0x80) {
        for (size_t i = 1; i < n; ++i)
            if (!put(in[i])) return std::nullopt;
        return o - pos;
    }
    if (n < 3) return 0;
    unsigned control = in[1] << 8 | in[2];
    int bits = 16;
    size_t i = 3;
    while (i < n) {
        if (bits == 0) {
            if (i + 2 > n) break;
            control = in[i] << 8 | in[i + 1];
            i += 2;
            bits = 16;
        }
        if (!(control & 0x8000)) {
            if (i + 1 > n) break;
            if (!put(in[i])) return std::nullopt;
            i += 1;
        } else {
            if (i + 2 > n) break;
            const size_t distance = in[i] * 16 + (in[i + 1] >> 4);
            if (distance) {
                const size_t length = (in[i + 1] & 15) + 3;
                if (distance > o) return std::nullopt;
                for (size_t k = 0; k < length; ++k)
                    if (!put(block[o - distance])) return std::nullopt;
                i += 2;
            } else {
                if (i + 4 > n) break;
                const size_t count = in[i + 1] * 256 + in[i + 2] + 16;
                for (size_t k = 0; k < count; ++k)
                    if (!put(in[i + 3])) return std::nullopt;
                i += 4;
            }
        }
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    return o - pos;
}

std::optional<size_t> FastDecode(const Bytes& in, Bytes& block, size_t pos, size_t limit) {
    try {
        return LzDecodeChunk(in.data(), static_cast<uint16_t>(in.size()), block.data(), pos, limit);
    } catch (const EComprError&) {
        return std::nullopt;
    }
}

// Compares both decoders on one chunk decoded behind `history`.
void ExpectSameDecode(const Bytes& chunk, const Bytes& history, size_t limit, const std::string& what) {
    Bytes a(limit + 64, 0xEE), b(limit + 64, 0xEE);
    std::copy(history.begin(), history.end(), a.begin());
    std::copy(history.begin(), history.end(), b.begin());
    const auto ra = ReferenceDecode(chunk, a, history.size(), limit);
    const auto rb = FastDecode(chunk, b, history.size(), limit);
    ASSERT_EQ(ra.has_value(), rb.has_value()) << what;
    if (!ra) return;
    ASSERT_EQ(*ra, *rb) << what;
    ASSERT_TRUE(std::equal(a.begin(), a.begin() + static_cast<long>(history.size() + *ra), b.begin())) << what;
    for (size_t k = limit; k < b.size(); ++k) ASSERT_EQ(b[k], 0xEE) << what << ": wrote past the limit";
}

// A random but valid token stream: references stay inside the output so far.
Bytes RandomTokens(std::mt19937& rng, size_t tokens, size_t history) {
    Bytes out {0x00};
    size_t produced = history;
    size_t controlAt = 0;
    unsigned control = 0;
    int used = 16;
    for (size_t t = 0; t < tokens; ++t) {
        if (used == 16) {
            if (controlAt) {
                out[controlAt] = uint8_t(control >> 8);
                out[controlAt + 1] = uint8_t(control);
            }
            controlAt = out.size();
            out.insert(out.end(), {0, 0});
            control = 0;
            used = 0;
        }
        const unsigned kind = rng() % 10;
        if (kind < 4 || produced == 0) {
            out.push_back(uint8_t(rng()));
            ++produced;
        } else if (kind < 9) {
            control |= 0x8000u >> used;
            const size_t maxD = std::min<size_t>(produced, 4095);
            const size_t d = (rng() % 3 == 0) ? 1 + rng() % std::min<size_t>(maxD, 20) : 1 + rng() % maxD;
            const unsigned len = rng() % 16;
            out.push_back(uint8_t(d >> 4));
            out.push_back(uint8_t((d & 15) << 4 | len));
            produced += len + 3;
        } else {
            control |= 0x8000u >> used;
            const unsigned count = rng() % (rng() % 2 ? 40 : 4096);
            out.insert(out.end(), {0, uint8_t(count >> 8), uint8_t(count), uint8_t(rng())});
            produced += count + 16;
        }
        ++used;
    }
    if (controlAt) {
        out[controlAt] = uint8_t(control >> 8);
        out[controlAt + 1] = uint8_t(control);
    }
    return out;
}

}  // namespace

TEST(LzDecodeChunk, TheTokenKindsDecodeAsDefined) {
    struct Case {
        const char* what;
        Bytes chunk;
        Bytes output;
    } cases[] = {
        {"stored, length 1", {0x80}, {}},
        {"stored, length 5", {0x80, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"compressed, 3 bytes", {0x00, 0xFF, 0xFF}, {}},
        {"compressed, 2 bytes", {0x00, 0x00}, {}},
        {"compressed, 1 byte", {0x07}, {}},
        {"literal then reference of distance 1", {0x00, 0x40, 0x00, 0x41, 0x00, 0x12}, Bytes(6, 0x41)},
        {"run of 16", {0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x41}, Bytes(16, 0x41)},
        {"run of 4111", {0x00, 0x80, 0x00, 0x00, 0x0F, 0xFF, 0x41}, Bytes(4111, 0x41)},
        {"overlapping reference repeats its pattern", {0x00, 0x20, 0x00, 1, 2, 0x00, 0x24}, {1, 2, 1, 2, 1, 2, 1, 2, 1}},
        {"a token cut off by the chunk's end ends it", {0x00, 0x20, 0x00, 7, 8, 0x00}, {7, 8}},
    };
    for (const Case& c : cases) {
        Bytes block(8192, 0);
        const uint16_t n = LzDecodeChunk(c.chunk.data(), uint16_t(c.chunk.size()), block.data(), 0, block.size());
        EXPECT_EQ(Bytes(block.begin(), block.begin() + n), c.output) << c.what;
    }
}

TEST(LzDecodeChunk, TheSeventeenthTokenHasItsOwnControlWord) {
    Bytes chunk {0x00, 0x00, 0x00};
    for (int i = 0; i < 16; ++i) chunk.push_back(uint8_t('a' + i));
    chunk.insert(chunk.end(), {0x80, 0x00, 0x01, 0x02});  // 17th token: a reference 16 back, length 5
    Bytes block(64, 0);
    const uint16_t n = LzDecodeChunk(chunk.data(), uint16_t(chunk.size()), block.data(), 0, block.size());
    EXPECT_EQ(n, 21);
    EXPECT_EQ(std::string(block.begin(), block.begin() + n), "abcdefghijklmnopabcde");
}

TEST(LzDecodeChunk, LimitsAreErrorsNotOverruns) {
    Bytes block(100, 0);
    const Bytes before {0x00, 0x80, 0x00, 0x00, 0x10};  // distance 1 at the block's first byte
    EXPECT_THROW(LzDecodeChunk(before.data(), 5, block.data(), 0, 100), EComprError);
    const Bytes run {0x00, 0x80, 0x00, 0x00, 0x00, 0x60, 0x41};  // 112 bytes into 100
    try {
        LzDecodeChunk(run.data(), 7, block.data(), 0, 100);
        ADD_FAILURE();
    } catch (const EComprError& e) {
        EXPECT_EQ(e.Message(), "Compressed block: the image is larger than the destination (100 bytes)");
    }
    // One chunk may not produce more than 65535 bytes.
    Bytes big {0x00, 0xFF, 0xFF};
    for (int i = 0; i < 16; ++i) big.insert(big.end(), {0x00, 0x0F, 0xFF, 0x41});
    Bytes large(80000, 0);
    try {
        LzDecodeChunk(big.data(), uint16_t(big.size()), large.data(), 0, large.size());
        ADD_FAILURE();
    } catch (const EComprError& e) {
        EXPECT_EQ(e.Message(), "Compressed block: a chunk decodes to more than 65535 bytes");
    }
}

TEST(LzDecodeChunk, MatchesThePlainAlgorithmOnRandomCraftedAndTruncatedChunks) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        const size_t history = round % 3 == 0 ? 0 : rng() % 5000;
        Bytes hist(history);
        for (auto& b : hist) b = uint8_t(rng() % 4);
        Bytes chunk = RandomTokens(rng, 1 + rng() % 600, history);
        if (chunk.size() > kChunkBufferSize) chunk.resize(kChunkBufferSize);
        const size_t limit = round % 5 == 0 ? history + rng() % 3000 : history + 70000;
        ExpectSameDecode(chunk, hist, limit, "valid round " + std::to_string(round));
        const size_t cut = rng() % chunk.size();
        ExpectSameDecode(Bytes(chunk.begin(), chunk.begin() + static_cast<long>(cut)), hist, limit,
                         "cut round " + std::to_string(round));
        Bytes noise(1 + rng() % 400);
        for (auto& b : noise) b = uint8_t(rng());
        if (noise[0] == 0x80) noise[0] = 0;
        ExpectSameDecode(noise, hist, limit, "noise round " + std::to_string(round));
    }
    // Our encoder's chunks of real images.
    const Bytes img = fixtures::FlatImage(64, 64, 5);
    const Bytes enc = fixtures::LzEncodeChunk({}, img);
    ExpectSameDecode(enc, {}, 202800, "flat image");
}

namespace {

struct BlockResult {
    Bytes dest;
    int32_t size = -1;
    uint64_t position = 0;
    std::string error;
};

BlockResult ReadBlock(const Bytes& file, int32_t highIndex = kTextureHighIndex) {
    MemoryFile f(file.data(), file.size());
    BlockResult r;
    r.dest.assign(static_cast<size_t>(highIndex) + 1 + 16, 0xEE);
    try {
        ReadCompressedBlock(f, r.dest.data(), highIndex, r.size);
    } catch (const Exception& e) {
        r.error = e.Message();
    }
    r.position = f.Position();
    return r;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(ReadCompressedBlock, EveryKindDecodesTheImageAndStopsBehindIt) {
    const Bytes img = fixtures::GradientImage(64, 32, true);
    const Bytes tail {9, 9, 9};
    for (const auto& [what, block] : std::vector<std::pair<std::string, Bytes>> {
             {"lz", fixtures::LzChunkedBlock(img, 1000)},
             {"stored chunks", fixtures::StoredChunksBlock(img, 700)},
             {"stored whole", fixtures::StoredWholeBlock(img)},
             {"zlib", fixtures::ZlibBlock(img, 9)}}) {
        const BlockResult r = ReadBlock(Cat(block, tail));
        EXPECT_EQ(r.error, "") << what;
        EXPECT_EQ(r.size, int32_t(img.size())) << what;
        EXPECT_TRUE(std::equal(img.begin(), img.end(), r.dest.begin())) << what;
        EXPECT_EQ(r.position, block.size()) << what;
    }
}

TEST(ReadCompressedBlock, ReferencesReachIntoTheEarlierChunksOfTheBlock) {
    Bytes block = fixtures::BlockHeader(0xCCCC, 0, 10, 1);
    const Bytes first {0x80, 'h', 'e', 'l', 'l', 'o'};
    const Bytes second {0x00, 0x80, 0x00, 0x00, 0x52};  // 5 back, length 5
    for (const Bytes* c : {&first, &second}) {
        const uint32_t n = uint32_t(c->size());
        block.insert(block.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        block.insert(block.end(), c->begin(), c->end());
    }
    const BlockResult r = ReadBlock(block);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(std::string(r.dest.begin(), r.dest.begin() + 10), "hellohello");
}

TEST(ReadCompressedBlock, ReportedSizesFollowTheKind) {
    // Chunked: the header's size whatever the chunks gave; one chunk even for size 0,
    // and the last chunk decoded whole.
    Bytes zero = Cat(fixtures::BlockHeader(0xCCCC, 0, 0, 1), {3, 0, 0, 0, 0x80, 'a', 'b', 0xAA});
    BlockResult r = ReadBlock(zero);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(std::string(r.dest.begin(), r.dest.begin() + 2), "ab");
    EXPECT_EQ(r.position, 11u + 4 + 3);
    Bytes over = Cat(fixtures::BlockHeader(0xCCCC, 0, 1, 1), {4, 0, 0, 0, 0x80, 'x', 'y', 'z'});
    r = ReadBlock(over);
    EXPECT_EQ(r.size, 1);
    EXPECT_EQ(std::string(r.dest.begin(), r.dest.begin() + 3), "xyz");
    // Stored whole and cut short: the bytes that were there.
    r = ReadBlock(Cat(fixtures::BlockHeader(0xCCCC, 0, 100, 0), {1, 2, 3}));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.size, 3);
    // A damaged zlib stream: no error, the header's size.
    Bytes z = fixtures::ZlibBlock(fixtures::NoiseImage(16, 16, 1));
    z[20] ^= 0xFF;
    z[30] ^= 0xFF;
    r = ReadBlock(z);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.size, 768);
}

TEST(ReadCompressedBlock, UnknownKindsNameTheirBytesInFileOrder) {
    for (const auto& [b0, b1, text] : std::vector<std::tuple<uint8_t, uint8_t, std::string>> {
             {0x50, 0x4B, "504B"}, {0x12, 0x34, "1234"}, {0xCC, 0xCD, "CCCD"}, {0xDD, 0xCC, "DDCC"}}) {
        Bytes header = fixtures::BlockHeader(0, 0, 0, 0);
        header[0] = b0;
        header[1] = b1;
        const BlockResult r = ReadBlock(Cat(header, {1, 2, 3}));
        EXPECT_EQ(r.error, "_BlockRead: Unknown format (" + text + ")");
        EXPECT_EQ(r.position, 11u);
        EXPECT_EQ(r.dest[0], 0xEE);
    }
}

TEST(ReadCompressedBlock, EveryCutOfAHeaderLengthOrZlibPayloadIsAnIoError) {
    const Bytes lz = fixtures::LzChunkedBlock(fixtures::FlatImage(16, 16, 2), 256);
    const Bytes zl = fixtures::ZlibBlock(fixtures::FlatImage(16, 16, 2));
    for (size_t n = 0; n < 15; ++n) EXPECT_EQ(ReadBlock(Bytes(lz.begin(), lz.begin() + long(n))).error, "Read beyond end of file") << n;
    for (size_t n = 11; n < zl.size(); ++n)
        EXPECT_EQ(ReadBlock(Bytes(zl.begin(), zl.begin() + long(n))).error, "Read beyond end of file") << n;
    // A cut inside a later chunk's length is an I/O error too; a cut inside chunk data
    // keeps what was read.
    std::vector<bool> inLength(lz.size(), false);
    for (size_t at = 11; at < lz.size();) {
        for (size_t k = at; k < at + 4; ++k) inLength[k] = true;
        at += 4 + (lz[at] | lz[at + 1] << 8);
    }
    for (size_t n = 15; n < lz.size(); ++n)
        EXPECT_EQ(ReadBlock(Bytes(lz.begin(), lz.begin() + long(n))).error, inLength[n] ? "Read beyond end of file" : "")
            << n;
}

TEST(ReadCompressedBlock, InputBreakingTheLimitsIsRefused) {
    struct Case {
        const char* what;
        Bytes file;
        int32_t highIndex;
        const char* error;
    } cases[] = {
        {"chunk length 0", Cat(fixtures::BlockHeader(0xCCCC, 0, 5, 1), {0, 0, 0, 0}), 100,
         "Compressed block: invalid chunk length 0"},
        {"chunk length 32784", Cat(fixtures::BlockHeader(0xCCCC, 0, 5, 1), {0x10, 0x80, 0, 0}), 100,
         "Compressed block: invalid chunk length 32784"},
        {"stored whole larger than the area", Cat(fixtures::BlockHeader(0xCCCC, 0, 101, 0), Bytes(101, 1)), 99,
         "Compressed block: 101 bytes do not fit the destination (100 bytes)"},
        {"zlib larger than the area", fixtures::ZlibBlock(Bytes(101, 1)), 99,
         "Compressed block: 101 bytes do not fit the destination (100 bytes)"},
        {"chunks larger than the area", fixtures::StoredChunksBlock(Bytes(150, 1), 60), 99,
         "Compressed block: the image is larger than the destination (100 bytes)"},
        {"zlib payload longer than the file", Cat(fixtures::BlockHeader(0xDDCC, 0xFFFFFFF0u, 10, 0), {1, 2}), 99,
         "Read beyond end of file"},
    };
    for (const Case& c : cases) {
        const BlockResult r = ReadBlock(c.file, c.highIndex);
        EXPECT_EQ(r.error, c.error) << c.what;
        for (size_t k = size_t(c.highIndex) + 1; k < r.dest.size(); ++k) ASSERT_EQ(r.dest[k], 0xEE) << c.what;
    }
}

TEST(GctFile, ReadsTheHeaderAndReportsAWrongMagic) {
    TempDir d;
    const Bytes img = fixtures::SolidImage(4, 2, 1, 2, 3);
    fixtures::WriteFile(d.File("ok.gct"), fixtures::GctFile(4, 2, fixtures::StoredWholeBlock(img)));
    std::vector<uint8_t> px(kTexturePixelBytes);
    int32_t w = 0, h = 0;
    std::vector<std::string> magic;
    ReadGctFile(d.File("ok.gct"), px.data(), w, h, [&](const std::string& m) { magic.push_back(m); });
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(magic.empty());
    EXPECT_EQ(px[3], 1);
    const Bytes bad = fixtures::GctFile(4, 2, fixtures::StoredWholeBlock(img), std::string("CRGB\0\0\0\0", 8));
    MemoryFile in(bad.data(), bad.size());
    ReadGctFile(in, px.data(), w, h, [&](const std::string& m) { magic.push_back(m); });
    EXPECT_EQ(magic, std::vector<std::string> {"CRGB"});
    EXPECT_EQ(in.Position(), bad.size());
    // Width and height are little-endian whatever the host's order.
    Bytes wide = fixtures::GctFile(0, 0, fixtures::StoredWholeBlock(img));
    for (int i = 0; i < 8; ++i) wide[8 + i] = uint8_t(i + 1);
    MemoryFile wi(wide.data(), wide.size());
    ReadGctFile(wi, px.data(), w, h, [](const std::string&) {});
    EXPECT_EQ(w, 0x04030201);
    EXPECT_EQ(h, 0x08070605);
    EXPECT_EQ(GctImageBytes(256, 256), 196608u);
    EXPECT_EQ(GctImageBytes(3, 2), 12u + 9u);  // rows padded to 4 bytes
    EXPECT_EQ(GctImageBytes(512, 256), 0u);
    EXPECT_EQ(GctImageBytes(0, 5), 0u);
    EXPECT_EQ(GctImageBytes(-1, 5), 0u);
}

TEST(GctFile, AReadErrorAnywhereEndsTheReadWithItsMessage) {
    // Every block kind: the counted reads of chunk data and of a block stored whole
    // pass a device error on, never taking it for an end of file.
    const Bytes img = fixtures::GradientImage(16, 8, true);
    for (const Bytes& block : {fixtures::LzChunkedBlock(img, 100), fixtures::StoredWholeBlock(img),
                               fixtures::ZlibBlock(img)}) {
        const Bytes file = fixtures::GctFile(16, 8, block);
        std::vector<uint8_t> px(kTexturePixelBytes);
        int32_t w = 0, h = 0;
        testutil::FailingFile whole(file);
        ReadGctFile(whole, px.data(), w, h, [](const std::string&) {});
        ASSERT_EQ(whole.Delivered(), file.size());
        for (size_t n = 0; n < file.size(); ++n) {
            testutil::FailingFile in(file, n);
            EXPECT_EQ(testutil::ErrorOf([&] { ReadGctFile(in, px.data(), w, h, [](const std::string&) {}); }),
                      "I/O error 5")
                << n;
        }
    }
}
