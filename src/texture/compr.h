#pragma once
// Reads one compressed block (the game's own LZ chunks, stored bytes, or a zlib
// stream) from an open file or from memory into a caller's buffer.
// Safe on untrusted input: nothing is read outside the chunk buffer or written
// outside dest[0 .. highIndex]; input that breaks a limit raises EComprError.
#include "platform/Exceptions.h"
#include "platform/Files.h"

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
void ReadCompressedBlock(InputFile& file, uint8_t* dest, int32_t highIndex, int32_t& size);

// Decodes one LZ chunk of n bytes to block[pos ..], where block[0 .. pos) is the
// block's earlier output (back-references may reach into it) and block[0 .. limit)
// is writable. Returns the number of bytes written. May overwrite up to 32 bytes
// past the returned output, never at or past `limit`. A token cut off by the end of
// the chunk ends it. Raises EComprError for output past `limit` or past 65535 bytes
// in one chunk, and for a back-reference before block[0].
uint16_t LzDecodeChunk(const uint8_t* chunk, uint16_t n, uint8_t* block, size_t pos, size_t limit);

}  // namespace qmo
