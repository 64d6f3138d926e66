#pragma once
// The encoder for the game's LZ chunks and compressed blocks: the inverse of
// ReadCompressedBlock. Pure computation over memory, no GL, no Qt.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmo {

enum class BlockMethod { Lz, Zlib, Stored };

// Chunks of the LZ scheme for data[0 .. size): each a 32-bit little-endian length
// and its bytes, compressed or (when that would not be smaller) stored. References
// reach into earlier chunks of the same block, never before data[0]. `best` takes
// the optimal parse (smallest token cost for the matches found) instead of the
// fast lazy one.
std::vector<uint8_t> EncodeLzChunks(const uint8_t* data, size_t size, bool best);

// One compressed chunk (the 0x00 marker and its tokens, never stored) for
// data[start .. end), whose references may reach back into data[0 .. start): for
// chunks of other sizes than EncodeLzChunks makes, as tests and benchmarks need.
std::vector<uint8_t> EncodeLzChunk(const uint8_t* data, size_t start, size_t end, bool best);

// One whole block: the 11-byte header and its payload (LZ chunks, LZ stored whole,
// or a zlib stream at level 9). size must fit the header's 32-bit fields.
std::vector<uint8_t> EncodeBlock(const uint8_t* data, size_t size, BlockMethod method, bool best);

// Token costs in bits, each with its control bit: what the optimal parse minimises.
constexpr unsigned kLiteralBits = 9;
constexpr unsigned kReferenceBits = 17;
constexpr unsigned kRunBits = 33;

// The format's token limits.
constexpr size_t kMinReference = 3;
constexpr size_t kMaxReference = 18;
constexpr size_t kMaxDistance = 4095;
constexpr size_t kMinRun = 16;
constexpr size_t kMaxRun = 4111;

// The cost in bits of the token sequence the optimal parse picks for one chunk of
// data[start .. end) (history data[0 .. start) may be referenced). For tests that
// compare it with an exhaustive search.
uint64_t OptimalChunkBits(const uint8_t* data, size_t start, size_t end);

}  // namespace qmo
