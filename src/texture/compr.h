#pragma once
// Reads one compressed block (the game's own LZ chunks, stored bytes, or a zlib
// stream) from an open file or from memory into a caller's buffer.
// Safe on untrusted input: nothing is read outside the chunk buffer or written
// outside dest[0 .. highIndex], nor past the decoded output; input that breaks a limit
// raises EComprError.
#include "platform/Exceptions.h"
#include "platform/Files.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qmo {

class EComprError : public Exception {
public:
    using Exception::Exception;
};

constexpr size_t kChunkBufferSize = 32783;
constexpr uint16_t kBlockKindLz = 0xCCCC;
constexpr uint16_t kBlockKindZlib = 0xDDCC;

// Decodes the block at the input's position into dest, writing at most indices
// 0 .. highIndex, and leaves the input behind the bytes it consumed. `size` receives
// the reported size (unpackedSize for chunked LZ; the bytes read for stored LZ;
// zlib's output count when the stream inflated completely, else unpackedSize).
// Chunk lengths are read while decoded bytes are owed, so a file that ends inside chunk
// data (decoded as far as it goes) fails at the next length: "Read beyond end of file".
void ReadCompressedBlock(InputFile& file, uint8_t* dest, int32_t highIndex, int32_t& size);
// The same, with `produced` the bytes actually written to dest: less than the image
// when a stream ends early or breaks. A zlib stream is inflated as it is read, so
// memory does not follow its size field.
void ReadCompressedBlock(InputFile& file, uint8_t* dest, int32_t highIndex, int32_t& size, size_t& produced);

// The block reader's chunk buffer: one chunk's bytes, and after them whatever earlier
// chunks of the block left there.
using ChunkBuffer = std::array<uint8_t, kChunkBufferSize>;

// Decodes the LZ chunk in buffer[0 .. n) to block[pos ..], where block[0 .. pos) is the
// block's earlier output (back-references may reach into it) and block[0 .. limit) is
// writable. Returns the number of bytes written; nothing past them changes. A token cut
// off by n is decoded all the same, its missing bytes taken from the buffer as it
// stands, from buffer[0] on again past the buffer's end; n above the buffer's size
// counts as its size, and n = 0 yields nothing. Raises EComprError for output past
// `limit` or past 65535 bytes in one chunk, and for a back-reference before block[0];
// bytes past the output may then have changed (below `limit`).
uint16_t LzDecodeChunk(const ChunkBuffer& buffer, uint16_t n, uint8_t* block, size_t pos, size_t limit);

}  // namespace qmo
