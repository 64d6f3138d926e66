#include "FailingFile.h"
#include "TestUtil.h"
#include "texture/compr.h"
#include "texture/GctFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <optional>
#include <random>

using namespace qmo;
using fixtures::Bytes;
using testutil::TempDir;

namespace {

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A chunk buffer holding `chunk` in front of `stale`, what earlier chunks left there.
std::unique_ptr<ChunkBuffer> Buffer(const Bytes& chunk, const Bytes& stale = {}) {
    auto buf = std::make_unique<ChunkBuffer>();
    buf->fill(0);
    std::copy(stale.begin(), stale.begin() + long(std::min(stale.size(), buf->size())), buf->begin());
    std::copy(chunk.begin(), chunk.end(), buf->begin());
    return buf;
}

// The plain algorithm, byte by byte, with the same limits: input byte k is buffer
// byte k modulo the buffer's size, whatever n is (a token cut off by n reads on);
// output past `limit`, more than 65535 bytes from one chunk or a reference before
// the block's first byte is an error (nullopt).
std::optional<size_t> ReferenceDecode(const ChunkBuffer& buf, size_t n, Bytes& block, size_t pos, size_t limit) {
    auto in = [&](size_t k) { return buf[k % buf.size()]; };
    if (n == 0) return 0;
    const size_t cap = std::min(limit, pos + 65535);
    size_t o = pos;
    auto put = [&](uint8_t b) {
        if (o >= cap) return false;
        block[o++] = b;
        return true;
    };
    if (in(0) == 0x80) {
        for (size_t i = 1; i < n; ++i)
            if (!put(in(i))) return std::nullopt;
        return o - pos;
    }
    unsigned control = in(1) << 8 | in(2);
    int bits = 16;
    size_t i = 3;
    while (i < n) {
        if (bits == 0) {
            control = in(i) << 8 | in(i + 1);
            i += 2;
            bits = 16;
        }
        if (!(control & 0x8000)) {
            if (!put(in(i))) return std::nullopt;
            i += 1;
        } else {
            const size_t distance = in(i) * 16 + (in(i + 1) >> 4);
            if (distance) {
                const size_t length = (in(i + 1) & 15) + 3;
                if (distance > o) return std::nullopt;
                for (size_t k = 0; k < length; ++k)
                    if (!put(block[o - distance])) return std::nullopt;
                i += 2;
            } else {
                const size_t count = (in(i + 1) & 15) * 256 + in(i + 2) + 16;
                for (size_t k = 0; k < count; ++k)
                    if (!put(in(i + 3))) return std::nullopt;
                i += 4;
            }
        }
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    return o - pos;
}

std::optional<size_t> FastDecode(const ChunkBuffer& buf, size_t n, Bytes& block, size_t pos, size_t limit) {
    try {
        return LzDecodeChunk(buf, static_cast<uint16_t>(n), block.data(), pos, limit);
    } catch (const EComprError&) {
        return std::nullopt;
    }
}

// Compares both decoders on the first n bytes of a buffer, decoded behind `history`;
// the fast one must leave every byte past its output as it was.
void ExpectSameDecode(const ChunkBuffer& buf, size_t n, const Bytes& history, size_t limit, const std::string& what) {
    Bytes a(limit + 64, 0xEE), b(limit + 64, 0xEE);
    std::copy(history.begin(), history.end(), a.begin());
    std::copy(history.begin(), history.end(), b.begin());
    const auto ra = ReferenceDecode(buf, n, a, history.size(), limit);
    const auto rb = FastDecode(buf, n, b, history.size(), limit);
    ASSERT_EQ(ra.has_value(), rb.has_value()) << what;
    if (ra) {
        ASSERT_EQ(*ra, *rb) << what;
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + long(history.size() + *ra), b.begin())) << what;
        for (size_t k = history.size() + *ra; k < b.size(); ++k)
            ASSERT_EQ(b[k], 0xEE) << what << ": changed byte " << k << " past the output";
    }
    for (size_t k = limit; k < b.size(); ++k) ASSERT_EQ(b[k], 0xEE) << what << ": wrote past the limit";
}

void ExpectSameDecode(const Bytes& chunk, const Bytes& history, size_t limit, const std::string& what) {
    ExpectSameDecode(*Buffer(chunk), chunk.size(), history, limit, what);
}

// A random but valid token stream: references stay inside the output so far. With a
// literal tail, the last 16 to 31 tokens are literals and runs are more frequent
// before them: the end of the chunk then gives little output after long groups.
Bytes RandomTokens(std::mt19937& rng, size_t tokens, size_t history, bool literalTail = false) {
    const size_t tailFrom = literalTail ? tokens - std::min<size_t>(tokens, 16 + rng() % 16) : tokens;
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
        const unsigned kind = t >= tailFrom ? 0 : literalTail ? 4 + rng() % 6 : rng() % 10;
        if (kind < 4 || produced == 0) {
            out.push_back(uint8_t(rng()));
            ++produced;
        } else if (kind < (literalTail ? 5u : 9u)) {
            control |= 0x8000u >> used;
            const size_t maxD = std::min<size_t>(produced, 4095);
            const size_t d = (rng() % 3 == 0) ? 1 + rng() % std::min<size_t>(maxD, 20) : 1 + rng() % maxD;
            const unsigned len = rng() % 16;
            out.push_back(uint8_t(d >> 4));
            out.push_back(uint8_t((d & 15) << 4 | len));
            produced += len + 3;
        } else {
            control |= 0x8000u >> used;
            const unsigned count = rng() % (literalTail || rng() % 2 ? 40 : 4096);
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

uint16_t Decode(const Bytes& chunk, Bytes& block, const Bytes& stale = {}) {
    return LzDecodeChunk(*Buffer(chunk, stale), uint16_t(chunk.size()), block.data(), 0, block.size());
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
    };
    for (const Case& c : cases) {
        Bytes block(8192, 0);
        const uint16_t n = Decode(c.chunk, block);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + n), c.output) << c.what;
    }
}

TEST(LzDecodeChunk, ATokenCutOffByTheChunksEndReadsTheBufferAsItStands) {
    // What an earlier chunk of the block left in the buffer.
    Bytes stale(23, 0);
    stale[5] = 0x01;
    stale[6] = 0x21;
    stale[7] = 0x55;
    stale[21] = 0x77;
    Bytes sixteen;
    for (uint8_t k = 1; k <= 16; ++k) sixteen.push_back(k);
    struct Case {
        const char* what;
        Bytes chunk;
        Bytes stale;
        Bytes output;
    } cases[] = {
        // The second byte 0x21: distance 2, length 4.
        {"a reference's second byte", {0x00, 0x20, 0x00, 7, 8, 0x00}, stale, {7, 8, 7, 8, 7, 8}},
        // 0x01 0x21 0x55: 0x121 + 16 bytes 0x55.
        {"a run's last three bytes", {0x00, 0x40, 0x00, 9, 0x00}, stale, Cat({9}, Bytes(305, 0x55))},
        {"zeros in a fresh buffer", {0x00, 0x20, 0x00, 7, 8, 0x00}, {}, Cat({7, 8}, Bytes(16, 0))},
        // The control word's second byte and the literal after it lie past n.
        {"the token after a control word that took the chunk's last byte", Cat(Cat({0, 0, 0}, sixteen), {0x00}), stale,
         Cat(sixteen, {0x77})},
    };
    for (const Case& c : cases) {
        Bytes block(8192, 0xEE);
        const uint16_t n = Decode(c.chunk, block, c.stale);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + n), c.output) << c.what;
        EXPECT_EQ(block[n], 0xEE) << c.what;
    }

    // A chunk that fills the buffer: its last token's bytes past the buffer's end are
    // the buffer's first bytes. Literals under control words 0, then a run token at
    // the last byte whose other three bytes are 0x03 0x00 0x00: 0x300 + 16 zeros.
    Bytes full(kChunkBufferSize, 'L');
    full[0] = 0x03;
    for (size_t at = 1; at + 1 < full.size(); at += 18) full[at] = full[at + 1] = 0;
    full[kChunkBufferSize - 4] = 0x40;  // the last group: a literal, then the run
    full[kChunkBufferSize - 1] = 0x00;
    Bytes block(65536, 0xEE);
    const size_t literals = 16 * ((kChunkBufferSize - 3) / 18) + 1;
    ASSERT_EQ(Decode(full, block), literals + 0x310);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + long(literals)), Bytes(literals, 'L'));
    EXPECT_EQ(Bytes(block.begin() + long(literals), block.begin() + long(literals + 0x310)), Bytes(0x310, 0));
}

TEST(LzDecodeChunk, NothingPastTheOutputChanges) {
    // A group whose last token is a short reference decoded with wide stores, and only
    // 16 literals after it: the stores' reach past that reference must be overwritten
    // or never made.
    Bytes chunk {0x00, 0x00, 0x00};
    for (int k = 0; k < 16; ++k) chunk.push_back(uint8_t(k + 1));
    chunk.insert(chunk.end(), {0xFF, 0xFF});
    for (int k = 0; k < 15; ++k) chunk.insert(chunk.end(), {0x00, 0x00, 0x00, uint8_t(0x30 + k)});
    chunk.insert(chunk.end(), {0x01, 0x40});  // distance 20, length 3
    chunk.insert(chunk.end(), {0x00, 0x00});
    for (int k = 0; k < 16; ++k) chunk.push_back(uint8_t(0xA0 + k));
    ExpectSameDecode(chunk, {}, 4096, "short reference near the end");
    Bytes history(100, 7);
    ExpectSameDecode(chunk, history, 4096, "behind history");
}

TEST(LzDecodeChunk, TheSeventeenthTokenHasItsOwnControlWord) {
    Bytes chunk {0x00, 0x00, 0x00};
    for (int i = 0; i < 16; ++i) chunk.push_back(uint8_t('a' + i));
    chunk.insert(chunk.end(), {0x80, 0x00, 0x01, 0x02});  // 17th token: a reference 16 back, length 5
    Bytes block(64, 0);
    const uint16_t n = Decode(chunk, block);
    EXPECT_EQ(n, 21);
    EXPECT_EQ(std::string(block.begin(), block.begin() + n), "abcdefghijklmnopabcde");
}

TEST(LzDecodeChunk, LimitsAreErrorsNotOverruns) {
    Bytes block(100, 0);
    const Bytes before {0x00, 0x80, 0x00, 0x00, 0x10};  // distance 1 at the block's first byte
    EXPECT_THROW(Decode(before, block), EComprError);
    const Bytes run {0x00, 0x80, 0x00, 0x00, 0x00, 0x60, 0x41};  // 112 bytes into 100
    try {
        Decode(run, block);
        ADD_FAILURE();
    } catch (const EComprError& e) {
        EXPECT_EQ(e.Message(), "Compressed block: the image is larger than the destination (100 bytes)");
    }
    // One chunk may not produce more than 65535 bytes.
    Bytes big {0x00, 0xFF, 0xFF};
    for (int i = 0; i < 16; ++i) big.insert(big.end(), {0x00, 0x0F, 0xFF, 0x41});
    Bytes large(80000, 0);
    try {
        Decode(big, large);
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
        Bytes chunk = RandomTokens(rng, 1 + rng() % 600, history, round % 4 == 1);
        if (chunk.size() > kChunkBufferSize) chunk.resize(kChunkBufferSize);
        const size_t limit = round % 5 == 0 ? history + rng() % 3000 : history + 70000;
        ExpectSameDecode(chunk, hist, limit, "valid round " + std::to_string(round));
        // Cut anywhere, in front of what an earlier chunk left in the buffer.
        Bytes stale(1 + rng() % 2000);
        for (auto& b : stale) b = uint8_t(rng());
        const size_t cut = rng() % chunk.size();
        ExpectSameDecode(*Buffer(chunk, stale), cut, hist, limit, "cut round " + std::to_string(round));
        Bytes noise(1 + rng() % 400);
        for (auto& b : noise) b = uint8_t(rng());
        if (noise[0] == 0x80) noise[0] = 0;
        ExpectSameDecode(*Buffer(noise, stale), noise.size(), hist, limit, "noise round " + std::to_string(round));
    }
    // Chunks that fill the buffer, so the last token runs past its end.
    for (int round = 0; round < 40; ++round) {
        Bytes chunk = RandomTokens(rng, 20000, 0);
        chunk.resize(kChunkBufferSize - round % 4);
        chunk[0] = uint8_t(rng() % 0x80);
        const auto buf = Buffer(chunk);
        ExpectSameDecode(*buf, kChunkBufferSize, {}, 202800, "full round " + std::to_string(round));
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

}  // namespace

TEST(ReadCompressedBlock, EveryKindDecodesTheImageAndStopsBehindIt) {
    const Bytes grad = fixtures::GradientImage(64, 32, true);
    const Bytes flat = fixtures::FlatImage(64, 32, 3);  // compresses: LZ tokens, not stored chunks
    const Bytes tail {9, 9, 9};
    for (const auto& [what, block, image] : std::vector<std::tuple<std::string, Bytes, const Bytes&>> {
             {"lz", fixtures::LzChunkedBlock(flat, 1000), flat},
             {"lz of an incompressible image", fixtures::LzChunkedBlock(grad, 1000), grad},
             {"stored chunks", fixtures::StoredChunksBlock(grad, 700), grad},
             {"stored whole", fixtures::StoredWholeBlock(grad), grad},
             {"zlib", fixtures::ZlibBlock(grad, 9), grad}}) {
        const BlockResult r = ReadBlock(Cat(block, tail));
        EXPECT_EQ(r.error, "") << what;
        EXPECT_EQ(r.size, int32_t(image.size())) << what;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), r.dest.begin())) << what;
        // The image is shorter than the destination: the rest is left as it was.
        EXPECT_EQ(std::count(r.dest.begin() + long(image.size()), r.dest.end(), 0xEE), long(r.dest.size() - image.size()))
            << what;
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

// Where each chunk's data starts in a chunked block.
std::vector<size_t> ChunkStarts(const Bytes& block) {
    std::vector<size_t> starts;
    for (size_t at = 11; at + 4 <= block.size(); at += 4 + (block[at] | block[at + 1] << 8)) starts.push_back(at + 4);
    return starts;
}

TEST(ReadCompressedBlock, EveryCutWhileBytesAreOwedIsAnIoError) {
    // A cut in the header, a chunk length or a zlib payload fails that read; a cut in
    // chunk data is decoded as far as it goes and fails the next length read. (A cut
    // LZ token is decoded from the buffer and may complete the block or break a
    // limit, so the LZ block is cut only in its header and lengths here.)
    const Bytes img = fixtures::FlatImage(16, 16, 2);
    const Bytes lz = fixtures::LzChunkedBlock(img, 256);
    const Bytes stored = fixtures::StoredChunksBlock(img, 300);
    const Bytes zl = fixtures::ZlibBlock(img);
    std::vector<size_t> lzCuts(11);
    std::iota(lzCuts.begin(), lzCuts.end(), 0);
    for (const size_t start : ChunkStarts(lz))
        for (size_t k = 4; k > 0; --k) lzCuts.push_back(start - k);
    for (const auto& [what, block, cuts] : std::vector<std::tuple<std::string, Bytes, std::vector<size_t>>> {
             {"lz", lz, lzCuts}, {"stored chunks", stored, {}}, {"zlib", zl, {}}}) {
        ASSERT_EQ(ReadBlock(block).error, "") << what;
        std::vector<size_t> all(block.size());
        std::iota(all.begin(), all.end(), 0);
        for (const size_t n : cuts.empty() ? all : cuts) {
            const BlockResult r = ReadBlock(Bytes(block.begin(), block.begin() + long(n)));
            EXPECT_EQ(r.error, "Read beyond end of file") << what << " cut at " << n;
            // A zlib payload longer than the rest of the input is refused unread.
            EXPECT_EQ(r.position, what == "zlib" ? std::min<size_t>(n, 11) : n) << what << " cut at " << n;
        }
    }
    // What a cut chunk held is decoded before the next length read fails.
    const size_t cut = ChunkStarts(stored)[1] + 100;
    const BlockResult r = ReadBlock(Bytes(stored.begin(), stored.begin() + long(cut)));
    EXPECT_EQ(r.error, "Read beyond end of file");
    EXPECT_TRUE(std::equal(img.begin(), img.begin() + 300 + 99, r.dest.begin()));
    EXPECT_EQ(r.dest[300 + 99], 0xEE);
}

TEST(ReadCompressedBlock, ACutTokenReadsTheBufferAndMayCompleteTheBlock) {
    // The second chunk's last token lacks its second byte: it comes from the first
    // chunk's byte 5, 'e' (0x65): distance 6, length 8.
    Bytes block = fixtures::BlockHeader(0xCCCC, 0, 16, 1);
    const Bytes first {0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    const Bytes second {0x00, 0x40, 0x00, 'x', 0x00};
    for (const Bytes* c : {&first, &second}) {
        const uint32_t n = uint32_t(c->size());
        block.insert(block.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        block.insert(block.end(), c->begin(), c->end());
    }
    BlockResult r = ReadBlock(block);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(std::string(r.dest.begin(), r.dest.begin() + 16), "abcdefgxcdefgxcd");
    EXPECT_EQ(r.dest[16], 0xEE);
    // A chunk cut by the end of the file whose cut token, reading the zeroed buffer,
    // still gives every byte owed: a literal and a run of 16 zeros, no error.
    const Bytes cutRun = Cat(fixtures::BlockHeader(0xCCCC, 0, 17, 1), {8, 0, 0, 0, 0x00, 0x40, 0x00, 'x', 0x00});
    r = ReadBlock(cutRun);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.position, cutRun.size());
    EXPECT_EQ(Bytes(r.dest.begin(), r.dest.begin() + 18), Cat(Cat({'x'}, Bytes(16, 0)), {0xEE}));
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

TEST(GctFile, AFileThatEndsInsideChunkDataFails) {
    // Half a texture is no texture: the block reader asks for the next chunk length.
    const Bytes img = fixtures::FlatImage(64, 64, 4);
    const Bytes file = fixtures::GctFile(64, 64, fixtures::LzChunkedBlock(img, 4096));
    const Bytes half(file.begin(), file.begin() + long(file.size() / 2));
    std::vector<uint8_t> px(kTexturePixelBytes);
    int32_t w = 0, h = 0;
    MemoryFile in(half.data(), half.size());
    EXPECT_EQ(testutil::ErrorOf([&] { ReadGctFile(in, px.data(), w, h, [](const std::string&) {}); }),
              "Read beyond end of file");
    EXPECT_EQ(in.Position(), half.size());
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
                      testutil::kDeviceErrorText)
                << n;
        }
    }
}

namespace {

// A file of `size` bytes: `head`, then zeros, as a sparse file reads; counts the bytes
// read so that a test sees what a size field made the reader take.
class SparseFile : public InputFile {
public:
    SparseFile(Bytes head, uint64_t size) : head_(std::move(head)), size_(size) {}
    size_t ReadCounted(void* dest, size_t n) override {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(n, pos_ < size_ ? size_ - pos_ : 0));
        auto* out = static_cast<uint8_t*>(dest);
        for (size_t k = 0; k < take; ++k) out[k] = pos_ + k < head_.size() ? head_[size_t(pos_ + k)] : 0;
        pos_ += take;
        delivered += take;
        return take;
    }
    void Seek(uint64_t position) override { pos_ = position; }
    uint64_t Position() const override { return pos_; }
    uint64_t Size() const override { return size_; }
    void Close() override {}
    uint64_t delivered = 0;

private:
    Bytes head_;
    uint64_t size_, pos_ = 0;
};

}  // namespace

TEST(ReadCompressedBlock, AZlibSizeFieldCostsNothingTheStreamDoesNotUse) {
    // A 4 x 4 image whose packed size claims 3 GiB of a (sparse) file that has them.
    const Bytes image = fixtures::NoiseImage(4, 4, 7);
    Bytes block = fixtures::ZlibBlock(image);
    const uint32_t packed = 3u << 30;
    for (int k = 0; k < 4; ++k) block[size_t(2 + k)] = uint8_t(packed >> (8 * k));
    SparseFile f(block, 11 + uint64_t {packed} + 5);
    std::vector<uint8_t> dest(kTexturePixelBytes, 0xEE);
    int32_t size = 0;
    size_t produced = 0;
    ReadCompressedBlock(f, dest.data(), kTextureHighIndex, size, produced);
    EXPECT_EQ(size, 48);
    EXPECT_EQ(produced, 48u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), dest.begin()));
    EXPECT_LT(f.delivered, 64u * 1024);
    EXPECT_EQ(f.Position(), 11 + uint64_t {packed});  // behind the block, as its size says
    // Past the end of the file it is the end-of-file error, before anything is read.
    SparseFile cut(block, 11 + uint64_t {packed} - 1);
    EXPECT_EQ(testutil::ErrorOf([&] { ReadCompressedBlock(cut, dest.data(), kTextureHighIndex, size, produced); }),
              "Read beyond end of file");
    EXPECT_EQ(cut.delivered, 11u);
}

TEST(ReadCompressedBlock, ProducedCountsWhatTheBlockGaveEvenWhenItsSizeSaysMore) {
    const Bytes image = fixtures::NoiseImage(8, 2, 3);  // 48 bytes
    Bytes cut = fixtures::ZlibBlock(image, 0);  // stored deflate: every packed byte is an image byte
    for (int k = 0; k < 4; ++k) cut[size_t(2 + k)] = uint8_t(20 >> (8 * k));  // 20 of its bytes
    Bytes shortZlib = fixtures::ZlibBlock(image);
    for (int k = 0; k < 4; ++k) shortZlib[size_t(6 + k)] = uint8_t(100 >> (8 * k));  // says 100
    for (const auto& [what, block, size, produced] : std::vector<std::tuple<std::string, Bytes, int32_t, size_t>> {
             {"zlib shorter than its size", shortZlib, 48, 48},
             {"zlib cut short", cut, 48, 13},
             {"stored cut short", Cat(fixtures::BlockHeader(0xCCCC, 0, 100, 0), {1, 2, 3}), 3, 3},
             {"lz whole", fixtures::LzChunkedBlock(image, 20), 48, 48}}) {
        MemoryFile f(block.data(), block.size());
        std::vector<uint8_t> dest(kTexturePixelBytes);
        int32_t gotSize = 0;
        size_t gotProduced = 99999;
        ReadCompressedBlock(f, dest.data(), kTextureHighIndex, gotSize, gotProduced);
        EXPECT_EQ(gotSize, size) << what;
        EXPECT_EQ(gotProduced, produced) << what;
    }
}
