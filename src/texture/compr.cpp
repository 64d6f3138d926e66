#include "texture/compr.h"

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
constexpr size_t kGroupInputRoom = 2 + 16 * 4 + 16;  // control word, 16 runs, a 16-byte literal load

inline void Copy8(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 8); }
inline void Copy16(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 16); }

// Decoder state. Invariants, held between tokens:
//   chunk <= ip <= inEnd                   (input: the chunk's n bytes)
//   block <= chunkOut <= op <= outEnd      (output written so far)
//   outEnd = min(block + limit, chunkOut + 65535)
// Every store lands in [op, outEnd); every load from output in [block, op).
struct LzState {
    const uint8_t* ip;
    const uint8_t* inEnd;
    uint8_t* block;
    uint8_t* chunkOut;
    uint8_t* op;
    uint8_t* outEnd;
    uint8_t* destEnd;

    size_t InLeft() const { return static_cast<size_t>(inEnd - ip); }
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

// Wide copy of up to 18 bytes; writes up to 32 bytes from op. Needs OutRoom >= 32.
inline void CopyMatchWide(uint8_t* op, size_t distance) {
    const uint8_t* src = op - distance;
    if (distance >= 16) {
        Copy16(op, src);
        Copy16(op + 16, src + 16);
    } else if (distance >= 8) {
        Copy8(op, src);
        Copy8(op + 8, src + 8);
        Copy8(op + 16, src + 16);
    } else {
        // Repeat the short pattern for 8 bytes, then copy 8-byte blocks from a whole
        // number of periods back that is at least 8, so no block overlaps itself.
        static constexpr uint8_t kStep[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        for (int k = 0; k < 8; ++k) op[k] = src[k];
        const size_t step = kStep[distance];
        Copy8(op + 8, op + 8 - step);
        Copy8(op + 16, op + 16 - step);
    }
}

// One token, every byte checked. Returns false when the chunk ends inside it.
inline bool DecodeTokenExact(LzState& s, uint32_t control) {
    if (!(control & 0x8000)) {
        if (s.InLeft() < 1) return false;
        s.RequireRoom(1);
        *s.op++ = *s.ip++;
        return true;
    }
    if (s.InLeft() < 2) return false;
    const size_t distance = static_cast<size_t>(s.ip[0]) << 4 | s.ip[1] >> 4;
    if (distance != 0) {
        const size_t length = (s.ip[1] & 0x0F) + 3u;
        s.RequireDistance(distance);
        s.RequireRoom(length);
        CopyMatchExact(s.op, distance, length);
        s.op += length;
        s.ip += 2;
        return true;
    }
    if (s.InLeft() < 4) return false;
    const size_t count = (static_cast<size_t>(s.ip[1]) << 8 | s.ip[2]) + 16;
    s.RequireRoom(count);
    std::memset(s.op, s.ip[3], count);
    s.op += count;
    s.ip += 4;
    return true;
}

}  // namespace

uint16_t LzDecodeChunk(const uint8_t* chunk, uint16_t n, uint8_t* block, size_t pos, size_t limit) {
    if (n == 0 || pos > limit) return 0;
    LzState s {chunk, chunk + n, block, block + pos, block + pos, nullptr, block + limit};
    s.outEnd = block + std::min(limit, pos + kMaxChunkOutput);

    if (chunk[0] == 0x80) {  // stored
        const size_t len = n - 1u;
        s.RequireRoom(len);
        std::memcpy(s.op, chunk + 1, len);
        return static_cast<uint16_t>(len);
    }
    if (n < 3) return 0;
    uint32_t control = static_cast<uint32_t>(chunk[1]) << 8 | chunk[2];
    int bits = 16;
    s.ip = chunk + 3;

    while (s.ip < s.inEnd) {
        if (bits == 0) {
            if (s.InLeft() >= kGroupInputRoom && s.OutRoom() >= kGroupOutputRoom) {
                // Fast group: 16 tokens with room for all of them checked once.
                control = static_cast<uint32_t>(s.ip[0]) << 8 | s.ip[1];
                s.ip += 2;
                bits = 16;
                while (bits > 0) {
                    if (!(control & 0x8000)) {
                        // A run of literals, found from the control word.
                        const int lits = control == 0 ? bits : std::min(bits, __builtin_clz(control) - 16);
                        Copy16(s.op, s.ip);
                        s.op += lits;
                        s.ip += lits;
                        control = (control << lits) & 0xFFFF;
                        bits -= lits;
                        continue;
                    }
                    const size_t distance = static_cast<size_t>(s.ip[0]) << 4 | s.ip[1] >> 4;
                    if (distance != 0) {
                        s.RequireDistance(distance);
                        CopyMatchWide(s.op, distance);
                        s.op += (s.ip[1] & 0x0F) + 3u;
                        s.ip += 2;
                    } else {
                        const size_t count = (static_cast<size_t>(s.ip[1]) << 8 | s.ip[2]) + 16;
                        s.RequireRoom(count);
                        std::memset(s.op, s.ip[3], count);
                        s.op += count;
                        s.ip += 4;
                    }
                    control = (control << 1) & 0xFFFF;
                    --bits;
                    if (s.OutRoom() < kGroupOutputRoom) break;  // a long run used the room up
                }
                continue;
            }
            if (s.InLeft() < 2) break;
            control = static_cast<uint32_t>(s.ip[0]) << 8 | s.ip[1];
            s.ip += 2;
            bits = 16;
        }
        if (!DecodeTokenExact(s, control)) break;
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    return static_cast<uint16_t>(s.op - s.chunkOut);
}

namespace {

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

const char kHex[] = "0123456789ABCDEF";

}  // namespace

void ReadCompressedBlock(UntypedFile& file, uint8_t* dest, int32_t highIndex, int32_t& size) {
    const size_t capacity = highIndex < 0 ? 0 : static_cast<size_t>(highIndex) + 1;
    uint8_t header[11];
    file.Read(header, sizeof header);
    const uint16_t kind = static_cast<uint16_t>(header[0] | header[1] << 8);
    const uint32_t packedSize = U32(header + 2);
    const uint32_t unpackedSize = U32(header + 6);
    const bool chunked = header[10] != 0;

    if (kind == kBlockKindLz) {
        size = static_cast<int32_t>(unpackedSize);
        if (!chunked) {
            if (unpackedSize > capacity)
                throw EComprError("Compressed block: " + std::to_string(unpackedSize) +
                                  " bytes do not fit the destination (" + std::to_string(capacity) + " bytes)");
            size = static_cast<int32_t>(file.ReadCounted(dest, unpackedSize));
            return;
        }
        std::array<uint8_t, kChunkBufferSize> chunk;
        int64_t remaining = static_cast<int32_t>(unpackedSize);
        size_t pos = 0;
        do {
            uint8_t lenBytes[4];
            file.Read(lenBytes, sizeof lenBytes);
            const uint32_t length = U32(lenBytes);
            if (length == 0 || length > kChunkBufferSize)
                throw EComprError("Compressed block: invalid chunk length " + std::to_string(length));
            const size_t got = file.ReadCounted(chunk.data(), length);
            const uint16_t produced = LzDecodeChunk(chunk.data(), static_cast<uint16_t>(got), dest, pos, capacity);
            pos += produced;
            remaining -= produced;
            // A chunk cut off by the end of the file ends the block: what was read is kept.
            if (got < length) break;
        } while (remaining > 0);
        return;
    }

    if (kind == kBlockKindZlib) {
        if (unpackedSize > capacity)
            throw EComprError("Compressed block: " + std::to_string(unpackedSize) +
                              " bytes do not fit the destination (" + std::to_string(capacity) + " bytes)");
        // A payload longer than the rest of the file fails the read anyway: fail it
        // before allocating, so a forged size costs no memory.
        if (packedSize > file.Size() - std::min(file.Size(), file.Position()))
            throw EInOutError(kIoReadBeyondEof);
        std::unique_ptr<uint8_t[]> packed(new uint8_t[packedSize ? packedSize : 1]);
        file.Read(packed.get(), packedSize);
        uLongf outLen = unpackedSize;
        const int rc = ::uncompress(dest, &outLen, packed.get(), packedSize);
        size = rc == Z_OK ? static_cast<int32_t>(outLen) : static_cast<int32_t>(unpackedSize);
        return;
    }

    const std::string digits {kHex[header[0] >> 4], kHex[header[0] & 15], kHex[header[1] >> 4], kHex[header[1] & 15]};
    throw EComprError("_BlockRead: Unknown format (" + digits + ")");
}

}  // namespace qmo
