#pragma once
// A ".gct" file's image as the viewer uploads it: RGB rows of width x 3 bytes, `stride`
// bytes apart (rounded up to 4, the upload's default alignment). One reader for the
// texture set, the export, `qmotool texture` and the image loaders.
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/LineSink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

// A header size that does not fit a texture slot, refused before the block is read.
class ETextureSize : public Exception {
public:
    using Exception::Exception;
};

// The header's size and where the rows lie in the pixels read.
struct GctImageShape {
    int32_t width = 0;
    int32_t height = 0;
    size_t stride = 0;   // width x 3 rounded up to 4
    size_t decoded = 0;  // bytes the block gave
    bool fits = false;   // false: the size does not fit a slot, nothing was decoded

    size_t RowBytes() const { return static_cast<size_t>(width) * 3; }
};

// Reads the file into pixels[0 .. kTexturePixelBytes - 1], bytes the block does not
// give left as they were. Errors are ReadGctFile's.
GctImageShape ReadGctImage(const std::string& path, uint8_t* pixels, const TextSink& invalidMagic);
// The same from an open input at the file's first byte.
GctImageShape ReadGctImage(InputFile& in, uint8_t* pixels, const TextSink& invalidMagic);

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

// Reads the file from the input's first byte into an image of its own. A wrong magic
// goes to `invalidMagic` and reading goes on, as the viewer does. Raises ETextureSize
// for a size the viewer refuses, and what ReadGctFile raises.
GctImage DecodeGctImage(InputFile& in, const TextSink& invalidMagic);

}  // namespace qmo
