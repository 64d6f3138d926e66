#pragma once
// The compressed texture file (".gct"): "CRGB____", width, height, one skipped byte,
// then one compressed block holding width x height RGB pixels, rows 4-byte aligned.
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/LineSink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qmo {

constexpr size_t kTexturePixelBytes = 202800;
constexpr int32_t kTextureHighIndex = 202799;

// Reads the file into pixels[0 .. 202799] and the header's width and height. A wrong
// magic is reported through `invalidMagic` (with the magic's text up to its first
// zero byte) and reading goes on. Returns false, without decoding the block, when the
// header's size does not fit the pixel area (GctImageBytes is 0). The file is closed
// on every path; errors (EInOutError, EComprError, std::bad_alloc) go to the caller.
bool ReadGctFile(const std::string& path, uint8_t* pixels, int32_t& width, int32_t& height,
                 const TextSink& invalidMagic, size_t* decoded = nullptr);

// The same from an open input at the file's first byte; leaves it open behind the block.
// `decoded`, when given, receives the bytes the block gave (see ReadCompressedBlock).
bool ReadGctFile(InputFile& in, uint8_t* pixels, int32_t& width, int32_t& height,
                 const TextSink& invalidMagic, size_t* decoded = nullptr);

// For the tools: the error of reading the texture file at `path`, in words of its own
// ("Cannot read the texture PATH: ...") rather than the viewer's routine names.
Exception TextureReadError(const std::string& path, const std::exception& e);

// Bytes an image of this size occupies with rows padded to 4 bytes; 0 when the
// size is not positive or does not fit in a texture area.
size_t GctImageBytes(int32_t width, int32_t height);

}  // namespace qmo
