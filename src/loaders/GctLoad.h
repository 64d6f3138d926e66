#pragma once
// What both image modules share: a whole ".gct" file in memory to its image, with
// every error turned into its message, since nothing may be raised into a host program.
#include "texture/GctImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qmo::loaders {

// The most a module buffers of one file. A texture that fits a slot takes far less;
// the cap only keeps a host from buffering an endless stream.
constexpr size_t kMaxGctFileBytes = size_t {64} << 20;

// "File too large for a texture (more than 67108864 bytes)"
std::string FileTooLargeMessage();

// Decodes data[0 .. size) into `image`; on failure returns false with the reason
// (the reader's own message, "Out of memory", or the size refusals above).
bool LoadGct(const uint8_t* data, size_t size, GctImage& image, std::string& error) noexcept;

}  // namespace qmo::loaders
