#include "texture/compr.h"

#include "platform/ByteOrder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace qmo {
namespace {

constexpr size_t kMaxChunkOutput = 65535;
constexpr size_t kMaxTokenOutput = 18;  // a back-reference; runs are checked one by one
constexpr size_t kWideSlack = 32;       // how far a wide store may reach past op
constexpr size_t kGroupOutputRoom = 16 * kMaxTokenOutput + kWideSlack;
constexpr size_t kGroupInputMax = 2 + 16 * 4;  // a control word and 16 runs
// Input that always decodes to at least kWideSlack bytes: each token gives at least a
// byte per byte, and fewer than 32 tokens have at most two control words among them.
// Leaving this much to the exact path overwrites every byte the wide stores reached
// past the output, so nothing past a chunk's output changes.
constexpr size_t kSettleInput = 2 * 2 + kWideSlack;
constexpr size_t kLiteralLoad = 16;
static_assert(kSettleInput >= kLiteralLoad, "the fast path's literal loads stay inside the chunk");
constexpr size_t kGroupInputRoom = kGroupInputMax + kSettleInput;

inline void Copy8(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 8); }
inline void Copy16(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 16); }

// Byte k of the chunk buffer, for k up to a few bytes past its end: a token cut off by
// the chunk's end reads the buffer as it stands, and past the buffer's end its start.
inline uint8_t BufferByte(const uint8_t* buf, size_t k) {
    return buf[k < kChunkBufferSize ? k : k - kChunkBufferSize];
}

// Decoder state. Invariants, held between tokens:
//   i <= n + 5 (the last token may run past n), n <= kChunkBufferSize
//   block <= chunkOut <= op <= outEnd      (output written so far)
//   outEnd = min(block + limit, chunkOut + 65535)
// Every store lands in [op, outEnd); every load from output in [block, op).
struct LzState {
    const uint8_t* in;  // the chunk buffer
    size_t i, n;
    uint8_t* block;
    uint8_t* chunkOut;
    uint8_t* op;
    uint8_t* outEnd;
    uint8_t* destEnd;

    size_t InLeft() const { return i < n ? n - i : 0; }
    uint8_t In(size_t k) const { return BufferByte(in, i + k); }
    size_t OutRoom() const { return static_cast<size_t>(outEnd - op); }

    // The one bounds check for output: `need` more bytes must fit.
    void RequireRoom(size_t need) const {
        if (need <= OutRoom()) return;
        if (need > static_cast<size_t>(destEnd - op))
            throw EComprError("Compressed block: the image is larger than the destination (" +
                              std::to_string(destEnd - block) + " bytes)");
        throw EComprError("Compressed block: a chunk decodes to more than 65535 bytes");
    }
    void RequireDistance(size_t distance) const {
        if (distance > static_cast<size_t>(op - block))
            throw EComprError("Compressed block: a back-reference reaches before the start of the image");
    }
};

// Byte-exact copy for distances shorter than the length.
inline void CopyMatchExact(uint8_t* op, size_t distance, size_t length) {
    const uint8_t* src = op - distance;
    for (size_t k = 0; k < length; ++k) op[k] = src[k];
}

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Multiplying d bytes by these lays copies of them side by side across 64 bits.
constexpr uint64_t kRepeat[8] = {0, 0x0101010101010101ull, 0x0001000100010001ull, 0x0001000001000001ull,
                                 0x0000000100000001ull, 0x0000010000000001ull, 0x0001000000000001ull,
                                 0x0100000000000001ull};

// Wide copy of up to 18 bytes for distances of 8 and more; writes up to 32 bytes from
// op. Needs OutRoom >= 32. From 18 on, loads never read bytes this token stores.
inline void CopyMatchWide(uint8_t* op, size_t distance) {
    const uint8_t* src = op - distance;
    if (distance >= 18) {
        uint8_t a[16], b[16];
        std::memcpy(a, src, 16);
        std::memcpy(b, src + 16, 16);
        std::memcpy(op, a, 16);
        std::memcpy(op + 16, b, 16);
    } else if (distance >= 8) {
        // 8-byte blocks never overlap themselves at these distances.
        Copy8(op, src);
        Copy8(op + 8, src + 8);
        Copy8(op + 16, src + 16);
    }
}

// x % d for d < 8 and x < 19, without a division.
struct ModTable {
    uint8_t v[8][19];
    constexpr ModTable() : v {} {
        for (int d = 1; d < 8; ++d)
            for (int x = 0; x < 19; ++x) v[d][x] = static_cast<uint8_t>(x % d);
    }
};
constexpr ModTable kMod;

// Rotates d (< 8) pattern bytes to start at `phase`.
inline uint64_t RotatePattern(uint64_t pattern, size_t d, size_t phase) {
    if (phase == 0) return pattern;
    const uint64_t mask = (uint64_t {1} << (8 * d)) - 1;
    return ((pattern >> (8 * phase)) | (pattern << (8 * (d - phase)))) & mask;
}

// 24 bytes of a d-periodic pattern (d < 8) as three words, first byte first.
struct PatternWords {
    uint64_t w[3];
    void Build(uint64_t pattern, size_t d) {
        w[0] = pattern * kRepeat[d];
        w[1] = RotatePattern(pattern, d, kMod.v[d][8]) * kRepeat[d];
        w[2] = RotatePattern(pattern, d, kMod.v[d][16]) * kRepeat[d];
    }
    void Store(uint8_t* op) const {  // needs OutRoom >= 32
        Store64(op, w[0]);
        Store64(op + 8, w[1]);
        Store64(op + 16, w[2]);
    }
};

// One token, every output byte checked; input bytes past n come from the buffer.
inline void DecodeTokenExact(LzState& s, uint32_t control) {
    const uint8_t b0 = s.In(0);
    if (!(control & 0x8000)) {
        s.RequireRoom(1);
        *s.op++ = b0;
        s.i += 1;
        return;
    }
    const uint8_t b1 = s.In(1);
    const size_t distance = static_cast<size_t>(b0) << 4 | b1 >> 4;
    if (distance != 0) {
        const size_t length = (b1 & 0x0F) + 3u;
        s.RequireDistance(distance);
        s.RequireRoom(length);
        CopyMatchExact(s.op, distance, length);
        s.op += length;
        s.i += 2;
        return;
    }
    const size_t count = (static_cast<size_t>(b1) << 8 | s.In(2)) + 16;
    s.RequireRoom(count);
    std::memset(s.op, s.In(3), count);
    s.op += count;
    s.i += 4;
}

}  // namespace

namespace {

// The last short-distance reference, so the next one of the same distance can take
// its pattern from a register instead of reading back bytes just stored.
struct PatternState {
    uint64_t pattern = 0;
    size_t distance = 0, length = 0;
    const uint8_t* end = nullptr;
    PatternWords words {};
};

// 16 tokens under one control word, with input and output room for all of them
// checked by the caller (kGroupInputRoom, kGroupOutputRoom). ip and op live in
// registers here: stores through a byte pointer could otherwise alias the state.
// Returns the control bits left (non-zero when a long run used up the room).
inline int FastGroup(LzState& s, uint32_t& control, PatternState& state) {
    const uint8_t* ip = s.in + s.i;
    uint8_t* op = s.op;
    PatternState ps = state;  // a local copy stays in registers too
    const uint8_t* const block = s.block;
    control = static_cast<uint32_t>(ip[0]) << 8 | ip[1];
    ip += 2;
    int bits = 16;
    while (bits > 0) {
        if (!(control & 0x8000)) {
            // A run of literals, found from the control word.
            const int lits = control == 0 ? bits : std::min(bits, __builtin_clz(control) - 16);
            Copy16(op, ip);
            op += lits;
            ip += lits;
            control = (control << lits) & 0xFFFF;
            bits -= lits;
            continue;
        }
        const size_t distance = static_cast<size_t>(ip[0]) << 4 | ip[1] >> 4;
        if (distance != 0) {
            if (distance > static_cast<size_t>(op - block)) {
                s.op = op;
                s.RequireDistance(distance);
            }
            const size_t length = (ip[1] & 0x0F) + 3u;
            if (distance >= 8) {
                CopyMatchWide(op, distance);
            } else {
                if (op == ps.end && distance == ps.distance && distance <= ps.length) {
                    const size_t phase = kMod.v[distance][ps.length];
                    if (phase != 0) {
                        ps.pattern = RotatePattern(ps.pattern, distance, phase);
                        ps.words.Build(ps.pattern, distance);
                    }
                } else {
                    uint64_t pattern = 0;
                    const uint8_t* src = op - distance;
                    for (size_t k = 0; k < distance; ++k) pattern |= uint64_t {src[k]} << (8 * k);
                    ps.pattern = pattern;
                    ps.words.Build(pattern, distance);
                }
                ps.words.Store(op);
                ps.distance = distance;
                ps.length = length;
                ps.end = op + length;
            }
            op += length;
            ip += 2;
        } else {
            const size_t count = (static_cast<size_t>(ip[1]) << 8 | ip[2]) + 16;
            s.op = op;
            s.RequireRoom(count);
            std::memset(op, ip[3], count);
            op += count;
            ip += 4;
            if (static_cast<size_t>(s.outEnd - op) < kGroupOutputRoom) {
                control = (control << 1) & 0xFFFF;
                --bits;
                break;  // the run used the room up: the rest of the group goes token by token
            }
        }
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    s.i = static_cast<size_t>(ip - s.in);
    s.op = op;
    state = ps;
    return bits;
}

}  // namespace

uint16_t LzDecodeChunk(const ChunkBuffer& buffer, uint16_t length, uint8_t* block, size_t pos, size_t limit) {
    const size_t n = std::min<size_t>(length, kChunkBufferSize);
    if (n == 0 || pos > limit) return 0;
    const uint8_t* chunk = buffer.data();
    LzState s {chunk, 0, n, block, block + pos, block + pos, nullptr, block + limit};
    s.outEnd = block + std::min(limit, pos + kMaxChunkOutput);

    if (chunk[0] == 0x80) {  // stored
        const size_t len = n - 1u;
        s.RequireRoom(len);
        std::memcpy(s.op, chunk + 1, len);
        return static_cast<uint16_t>(len);
    }
    uint32_t control = static_cast<uint32_t>(chunk[1]) << 8 | chunk[2];
    int bits = 16;
    s.i = 3;
    PatternState ps;

    while (s.i < s.n) {
        if (bits == 0) {
            if (s.InLeft() >= kGroupInputRoom && s.OutRoom() >= kGroupOutputRoom) {
                bits = FastGroup(s, control, ps);
                continue;
            }
            // The token after a control word is decoded even when the word took the
            // chunk's last bytes.
            control = static_cast<uint32_t>(s.In(0)) << 8 | s.In(1);
            s.i += 2;
            bits = 16;
        }
        DecodeTokenExact(s, control);
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    return static_cast<uint16_t>(s.op - s.chunkOut);
}

namespace {

const char kHex[] = "0123456789ABCDEF";

struct InflateResult {
    size_t produced = 0;
    bool ok = false;  // the stream ended inside the packed bytes and the output
};

// One zlib stream of `packed` bytes from the input into out[0 .. capacity), read in
// pieces: memory stays the piece's size whatever the size field says, and inflating
// stops once the output is full and the stream cannot go on (as uncompress would).
InflateResult InflateInto(InputFile& file, uint64_t packed, uint8_t* out, size_t capacity) {
    z_stream zs {};
    if (::inflateInit(&zs) != Z_OK) throw std::bad_alloc();
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, ::inflateEnd);
    std::array<uint8_t, 16384> piece;
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(capacity);
    uint64_t left = packed;
    int rc = Z_OK;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
            const size_t got = file.ReadCounted(piece.data(), want);
            if (got == 0) break;
            left -= got;
            zs.next_in = piece.data();
            zs.avail_in = static_cast<uInt>(got);
        }
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) break;
        if (rc == Z_BUF_ERROR && (zs.avail_out == 0 || left == 0)) break;  // no progress possible
    }
    return {capacity - zs.avail_out, rc == Z_STREAM_END};
}

}  // namespace

void ReadCompressedBlock(InputFile& file, uint8_t* dest, int32_t highIndex, int32_t& size) {
    size_t produced = 0;
    ReadCompressedBlock(file, dest, highIndex, size, produced);
}

void ReadCompressedBlock(InputFile& file, uint8_t* dest, int32_t highIndex, int32_t& size, size_t& produced) {
    const size_t capacity = highIndex < 0 ? 0 : static_cast<size_t>(highIndex) + 1;
    uint8_t header[11];
    file.Read(header, sizeof header);
    const uint16_t kind = LoadU16Le(header);
    const uint32_t packedSize = LoadU32Le(header + 2);
    const uint32_t unpackedSize = LoadU32Le(header + 6);
    const bool chunked = header[10] != 0;

    if (kind == kBlockKindLz) {
        size = static_cast<int32_t>(unpackedSize);
        if (!chunked) {
            if (unpackedSize > capacity)
                throw EComprError("Compressed block: " + std::to_string(unpackedSize) +
                                  " bytes do not fit the destination (" + std::to_string(capacity) + " bytes)");
            produced = file.ReadCounted(dest, unpackedSize);
            size = static_cast<int32_t>(produced);
            return;
        }
        // Zeroed, so that a token cut off in the block's first chunk reads zeros.
        ChunkBuffer chunk {};
        int64_t remaining = static_cast<int32_t>(unpackedSize);
        size_t pos = 0;
        do {
            uint8_t lenBytes[4];
            file.Read(lenBytes, sizeof lenBytes);
            const uint32_t length = LoadU32Le(lenBytes);
            if (length == 0 || length > kChunkBufferSize)
                throw EComprError("Compressed block: invalid chunk length " + std::to_string(length));
            // A chunk cut short by the end of the file is decoded as far as it goes; if
            // bytes are still owed, the next length read fails.
            const size_t got = file.ReadCounted(chunk.data(), length);
            const uint16_t out = LzDecodeChunk(chunk, static_cast<uint16_t>(got), dest, pos, capacity);
            pos += out;
            remaining -= out;
        } while (remaining > 0);
        produced = pos;
        return;
    }

    if (kind == kBlockKindZlib) {
        if (unpackedSize > capacity)
            throw EComprError("Compressed block: " + std::to_string(unpackedSize) +
                              " bytes do not fit the destination (" + std::to_string(capacity) + " bytes)");
        // A payload longer than the rest of the file fails the read anyway: fail it
        // before reading.
        const uint64_t start = file.Position();
        if (packedSize > file.Size() - std::min(file.Size(), start)) throw EInOutError(kIoReadBeyondEof);
        const InflateResult r = InflateInto(file, packedSize, dest, unpackedSize);
        file.Seek(start + packedSize);
        size = r.ok ? static_cast<int32_t>(r.produced) : static_cast<int32_t>(unpackedSize);
        produced = r.produced;
        return;
    }

    const std::string digits {kHex[header[0] >> 4], kHex[header[0] & 15], kHex[header[1] >> 4], kHex[header[1] & 15]};
    throw EComprError("_BlockRead: Unknown format (" + digits + ")");
}

}  // namespace qmo
