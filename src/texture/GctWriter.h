#pragma once
// Writes ".gct" texture files: the magic, width, height, a skipped byte and one
// compressed block of the RGB rows, first row first. The inverse of ReadGctFile.
#include "texture/LzEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

// Why the viewer could not show an image of this size as it is, or "" when it can:
// its pixels must fit the 202,800-byte texture slot, and each row (width x 3 bytes)
// must be a multiple of 4, since rows reach GL with an unpack alignment of 4.
std::string GctSizeRefusal(int32_t width, int32_t height);

// The whole file for width x height RGB pixels (width * height * 3 bytes, rows
// without padding). The size must pass GctSizeRefusal.
std::vector<uint8_t> EncodeGctFile(const uint8_t* rgb, int32_t width, int32_t height, BlockMethod method,
                                   bool best);

}  // namespace qmo
