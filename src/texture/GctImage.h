#pragma once
// A ".gct" file's image as `qmotool texture` and the image loaders give it: the rows
// the viewer uploads (width x 3 RGB bytes each, `stride` bytes apart).
#include "platform/Exceptions.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmo {

// A header size that does not fit a texture slot, refused before the block is read.
class ETextureSize : public Exception {
public:
    using Exception::Exception;
};

struct GctImage {
    int32_t width = 0;
    int32_t height = 0;
    size_t stride = 0;            // width x 3 rounded up to 4
    std::vector<uint8_t> pixels;  // a texture slot's bytes, the image at their start

    const uint8_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * stride; }
    size_t RowBytes() const { return static_cast<size_t>(width) * 3; }
};

// "Image of W x H pixels does not fit a texture slot (202800 bytes)"
std::string TextureSizeMessage(int32_t width, int32_t height);

// Reads the file from the input's first byte. A wrong magic goes to `invalidMagic` and
// reading goes on, as the viewer does. Raises ETextureSize for a size the viewer
// refuses, and what ReadGctFile raises.
GctImage DecodeGctImage(InputFile& in, const std::function<void(const std::string&)>& invalidMagic);

}  // namespace qmo
