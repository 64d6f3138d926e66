/*
 * Encodes generated images and byte patterns, then decodes them with the viewer's own readers and
 * compares the bytes. Blocks take their way through a temporary file, because the reader works on
 * files; chunk streams are also walked by their length fields to check the limits. The optimal
 * parse is held to two standards: its output may not exceed the lazy parse's, and its cost in bits
 * must equal that of a brute-force search over every token. The remaining tests cover the sizes
 * the texture writer refuses and a whole texture file read back.
 */
#include "TestUtil.h"
#include "texture/GctFile.h"
#include "texture/GctWriter.h"
#include "texture/LzEncoder.h"
#include "texture/compr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <random>

using namespace qmo;
using fixtures::Bytes;
using testutil::TempDir;

namespace {

// Game-like images, width x height RGB.
enum class Look { Flat, Gradient, Radial, Noise, Checkers, Runs };

Bytes Image(Look look, int w, int h) {
    switch (look) {
    case Look::Flat: return fixtures::FlatImage(w, h, 11);
    case Look::Gradient: return fixtures::GradientImage(w, h, true);
    case Look::Radial: return fixtures::RadialImage(w, h);
    case Look::Noise: return fixtures::NoiseImage(w, h, 5);
    case Look::Checkers: return fixtures::CheckersImage(w, h, 8);
    case Look::Runs: break;
    }
    // Widening w first makes the whole product size_t arithmetic.
    Bytes grey(size_t(w) * h * 3);  // grey bands: runs of one byte
    // The mask keeps the upper four bits, so the value changes every 16 * 111 = 1776 bytes: bytes
    // 0 to 1775 are 0x00, the next 1776 are 0x10, and after 0xF0 the bands start again at 0x00.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t((i / 111) & 0xF0);
    return grey;
}

// Decodes a block with the viewer's own reader into a fresh destination.
Bytes Decode(const Bytes& block, size_t size) {
    TempDir dir;
    const std::string path = dir.File("b.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), block.size());
    UntypedFile f;
    f.OpenRead(path);
    // At least one byte, so that the last index passed below is 0 and not -1 for an empty block.
    // The 0xEE filling makes bytes the reader left unwritten show up in the comparison.
    Bytes dest(std::max<size_t>(size, 1), 0xEE);
    // Starts at a value no size can have, so a reader that never reports one fails the check.
    int32_t reported = -1;
    // The third argument is the last index of the destination, not its size: 11 for 12 bytes.
    ReadCompressedBlock(f, dest.data(), int32_t(dest.size() - 1), reported);
    EXPECT_EQ(reported, int32_t(size));
    EXPECT_EQ(f.Position(), block.size()) << "the whole block is consumed";
    dest.resize(size);
    return dest;
}

// The size counts each chunk's length field and leading byte too, not just the tokens.
size_t LzSize(const Bytes& data, bool best) { return EncodeLzChunks(data.data(), data.size(), best).size(); }

TEST(LzEncoder, EveryMethodRoundTripsThroughTheDecoder) {
    struct Case { Look look; int w, h; } cases[] = {
        {Look::Flat, 256, 256},    {Look::Gradient, 256, 256}, {Look::Noise, 256, 256},
        {Look::Checkers, 256, 256}, {Look::Runs, 256, 256},    {Look::Radial, 256, 256},    {Look::Noise, 4, 1},
        {Look::Gradient, 4, 4},    {Look::Checkers, 260, 260},
    };
    for (const Case& c : cases)
        for (BlockMethod m : {BlockMethod::Lz, BlockMethod::Zlib, BlockMethod::Stored})
            for (bool best : {false, true}) {
                // The best flag is tried for Lz only; the other methods run once, with false.
                if (best && m != BlockMethod::Lz) continue;
                const Bytes img = Image(c.look, c.w, c.h);
                const Bytes block = EncodeBlock(img.data(), img.size(), m, best);
                EXPECT_EQ(Decode(block, img.size()), img)
                    << int(c.look) << " " << c.w << "x" << c.h << " method " << int(m) << " best " << best;
            }
}

TEST(LzEncoder, ChunksStayWithinTheDecodersLimits) {
    // Runs and references straddle every chunk boundary here: one long run of a
    // byte, then a pattern, across several chunks.
    Bytes data(100000, 0x41);
    // From here the bytes repeat with a period of 7, so references take over from the run.
    for (size_t i = 60000; i < data.size(); ++i) data[i] = uint8_t(i % 7);
    for (bool best : {false, true}) {
        const Bytes chunks = EncodeLzChunks(data.data(), data.size(), best);
        size_t at = 0, chunkCount = 0;
        while (at < chunks.size()) {
            // Each chunk is a 4-byte length, which does not count itself, followed by that many
            // bytes.
            uint32_t len;
            std::memcpy(&len, &chunks[at], 4);
            ASSERT_GE(len, 1u);
            ASSERT_LE(len, kChunkBufferSize);
            at += 4 + len;
            ++chunkCount;
        }
        // The walk has to land exactly on the end; a length that is too large would carry it past.
        EXPECT_EQ(at, chunks.size());
        EXPECT_GE(chunkCount, 4u);
        // An 11-byte header built by hand: two bytes 0xCC, four left zero, the unpacked size at 6
        // and a 1 at 10. The size 100000 is 0x186A0, stored as A0 86 01 00.
        Bytes block(11 + chunks.size());
        const uint32_t n = uint32_t(data.size());
        block[0] = block[1] = 0xCC;
        std::memcpy(&block[6], &n, 4);
        block[10] = 1;
        std::copy(chunks.begin(), chunks.end(), block.begin() + 11);
        EXPECT_EQ(Decode(block, data.size()), data) << "best " << best;
    }
}

TEST(LzEncoder, IncompressibleChunksAreStored) {
    const Bytes noise = Image(Look::Noise, 64, 64);
    const Bytes chunks = EncodeLzChunks(noise.data(), noise.size(), false);
    // 64 x 64 RGB is 12288 bytes; with the 4-byte length and one leading byte the single chunk
    // takes 12293. That leading byte is 0x80 for a stored chunk.
    ASSERT_EQ(chunks.size(), 4 + 1 + noise.size());
    EXPECT_EQ(chunks[4], 0x80);
}

TEST(LzEncoder, FlatAndRunImagesUseReferencesAndRuns) {
    // A flat RGB area repeats every 3 bytes: 18-byte references, about 2.1 bytes a
    // token with its control bit; a grey area is a run of one byte.
    const Bytes flat = fixtures::SolidImage(256, 256, 200, 120, 40);
    // The bound is 196608 / 8 = 24576 bytes. Covering the image with 18-byte references takes
    // about 10923 of them, or some 23200 bytes, so there is little room for literals.
    EXPECT_LT(LzSize(flat, false), flat.size() / 8);
    Bytes grey(196608, 0x80);
    EXPECT_LT(LzSize(grey, false), 400u);
}

TEST(LzEncoder, BestIsNeverLargerAndWinsWhereParsingMatters) {
    for (Look look : {Look::Flat, Look::Gradient, Look::Radial, Look::Noise, Look::Checkers, Look::Runs}) {
        const Bytes img = Image(look, 256, 256);
        // Equal sizes are accepted here; a real gain is asked of the radial image only, below.
        EXPECT_LE(LzSize(img, true), LzSize(img, false)) << int(look);
    }
    // Matches of every length meet at the rings' edges: where to cut them is what the
    // optimal parse decides better than the lazy one.
    const Bytes radial = Image(Look::Radial, 256, 256);
    EXPECT_LT(LzSize(radial, true), LzSize(radial, false));
}

// Every token at every position: all distances, all lengths, all run counts.
uint64_t ExhaustiveBits(const Bytes& d, size_t start) {
    const size_t n = d.size();
    // cost[i] is the fewest bits that encode d from i to the end; cost[n] is 0, as nothing is left
    // there.
    std::vector<uint64_t> cost(n + 1, 0);
    // Goes backwards because each token's price needs the cost of the position after it. The test
    // comes before the decrement, so the unsigned index does not wrap when start is 0.
    for (size_t i = n; i-- > start;) {
        uint64_t best = kLiteralBits + cost[i + 1];
        // The distance is limited by i, not by i - start: references may reach into the history
        // before start, but not before the first byte.
        for (size_t dist = 1; dist <= std::min(i, kMaxDistance); ++dist)
            for (size_t len = kMinReference; len <= kMaxReference && i + len <= n; ++len) {
                bool same = true;
                // Source and target may overlap: in 5 5 5 5, distance 1 at index 1 compares bytes
                // 1 to 3 with bytes 0 to 2 and matches.
                for (size_t k = 0; k < len && same; ++k) same = d[i + k] == d[i + k - dist];
                // A mismatch within this length is also within every longer one, so the distance
                // is done.
                if (!same) break;
                best = std::min(best, kReferenceBits + cost[i + len]);
            }
        // Counts the byte at i itself, so same is the full length of the run.
        size_t same = 1;
        while (i + same < n && d[i + same] == d[i]) ++same;
        for (size_t count = kMinRun; count <= std::min(same, kMaxRun); ++count)
            best = std::min(best, kRunBits + cost[i + count]);
        cost[i] = best;
    }
    return cost[start];
}

TEST(LzEncoder, OptimalParseMatchesAnExhaustiveSearch) {
    // The fixed seed gives the same 300 inputs on each run, so a reported trial can be repeated.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 300; ++trial) {
        const size_t n = 1 + rng() % 120;
        // One to four different bytes keep repeats frequent, so the token kinds compete.
        const unsigned alphabet = 1 + rng() % 4;
        Bytes d(n);
        for (auto& b : d) b = uint8_t(rng() % alphabet);
        // Long stretches of one byte now and then, for the run token.
        if (trial % 5 == 0 && n > 40) std::fill(d.begin() + 5, d.begin() + 5 + rng() % 35, 9);
        // With n = 90, bytes 0 to 29 are history and only 30 to 89 are priced.
        const size_t start = trial % 3 == 0 ? n / 3 : 0;  // history before the chunk
        ASSERT_EQ(OptimalChunkBits(d.data(), start, n), ExhaustiveBits(d, start)) << "trial " << trial;
    }
}

TEST(GctWriter, RefusesSizesTheViewerCannotShow) {
    // The slot's 202800 bytes are 260 x 260 x 3. The size is judged before the row length: rows of
    // 261 pixels are 783 bytes, no multiple of 4 either, but the message is about the slot.
    const struct { int32_t w, h; const char* says; } cases[] = {
        {512, 256,
         "the image is 512 x 256 pixels (393216 bytes of RGB), more than the viewer's texture slot holds "
         "(202800 bytes, about 256 x 256)"},
        {261, 260,
         "the image is 261 x 260 pixels (203580 bytes of RGB), more than the viewer's texture slot holds "
         "(202800 bytes, about 256 x 256)"},
        {1, 1,
         "rows of 1 pixels are 3 bytes, not a multiple of 4: the viewer would show the image skewed "
         "(use a width that is a multiple of 4)"},
        {5, 4,
         "rows of 5 pixels are 15 bytes, not a multiple of 4: the viewer would show the image skewed "
         "(use a width that is a multiple of 4)"},
        {0, 4, "the image is 0 x 4 pixels: it has no pixels"},
        {4, -1, "the image is 4 x -1 pixels: it has no pixels"},
    };
    for (const auto& c : cases) EXPECT_EQ(GctSizeRefusal(c.w, c.h), c.says) << c.w << "x" << c.h;
    // 260 x 260 fills the slot to the last byte and still passes; 4 x 1 has the shortest row
    // allowed, 12 bytes.
    for (auto [w, h] : {std::pair {4, 1}, {4, 4}, {256, 256}, {260, 260}, {8, 3}})
        EXPECT_EQ(GctSizeRefusal(w, h), "") << w << "x" << h;
}

TEST(GctWriter, FileReadsBackThroughTheTextureReader) {
    TempDir dir;
    const Bytes img = Image(Look::Checkers, 64, 32);
    const Bytes file = EncodeGctFile(img.data(), 64, 32, BlockMethod::Lz, false);
    const std::string path = dir.File("t.gct");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    Bytes pixels(kTexturePixelBytes, 0);
    int32_t w = 0, h = 0;
    bool badMagic = false;
    ReadGctFile(path, pixels.data(), w, h, [&](const std::string&) { badMagic = true; });
    EXPECT_FALSE(badMagic);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    // Only the image's 64 * 32 * 3 = 6144 bytes are compared; the buffer has the size of the whole
    // slot.
    EXPECT_TRUE(std::equal(img.begin(), img.end(), pixels.begin()));
}

}  // namespace

TEST(LzEncoder, AChunkOfItsOwnRangeRefersBackIntoTheBytesBeforeIt) {
    // The second kilobyte repeats the first: encoded after it, the chunk is a few
    // references; both parses, never stored, decode to the bytes in a block.
    Bytes data = fixtures::NoiseImage(20, 17, 3);  // 1,020 bytes
    data.insert(data.end(), data.begin(), data.end());
    for (bool best : {false, true}) {
        // EncodeLzChunk gives the chunk without its length field, so index 0 is the leading byte,
        // here 0x00 for a chunk that is not stored.
        const Bytes alone = EncodeLzChunk(data.data(), 0, 1020, best);
        const Bytes after = EncodeLzChunk(data.data(), 1020, data.size(), best);
        EXPECT_EQ(alone[0], 0x00) << best;
        EXPECT_GT(alone.size(), 1020u) << "noise alone does not shrink, and is not stored";
        EXPECT_LT(after.size(), 200u) << best;
        Bytes block = fixtures::BlockHeader(0xCCCC, 0, uint32_t(data.size()), 1);
        // The order matters: the second chunk refers to bytes that decoding the first one
        // produces.
        for (const Bytes* chunk : {&alone, &after}) {
            // Adds the length field, lowest byte first: 200 becomes C8 00 00 00.
            for (int k = 0; k < 4; ++k) block.push_back(uint8_t(chunk->size() >> (8 * k)));
            block.insert(block.end(), chunk->begin(), chunk->end());
        }
        EXPECT_EQ(Decode(block, data.size()), data) << best;
    }
}
