/*
 * Turns the raw reader's results into an image with a known row layout. Both ReadGctImage
 * overloads fill a buffer the caller owns, which must hold kTexturePixelBytes, and pass the header
 * size and decoded count through Shaped. DecodeGctImage supplies that buffer itself and turns a
 * refused size into an exception.
 */
#include "texture/GctImage.h"

#include "texture/GctFile.h"

namespace qmo {
namespace {

GctImageShape Shaped(bool fits, int32_t width, int32_t height, size_t decoded) {
    GctImageShape shape {width, height, 0, decoded, fits};
    // Width 5 gives 15 bytes a row: 15 + 3 = 18, and clearing the low two bits leaves 16. A
    // refused size keeps stride 0, since its width may be negative.
    if (fits) shape.stride = (shape.RowBytes() + 3) & ~size_t {3};
    return shape;
}

}  // namespace

GctImageShape ReadGctImage(const std::string& path, uint8_t* pixels, const TextSink& invalidMagic) {
    int32_t width = 0, height = 0;
    size_t decoded = 0;
    const bool fits = ReadGctFile(path, pixels, width, height, invalidMagic, &decoded);
    return Shaped(fits, width, height, decoded);
}

GctImageShape ReadGctImage(InputFile& in, uint8_t* pixels, const TextSink& invalidMagic) {
    int32_t width = 0, height = 0;
    size_t decoded = 0;
    const bool fits = ReadGctFile(in, pixels, width, height, invalidMagic, &decoded);
    return Shaped(fits, width, height, decoded);
}

std::string TextureSizeMessage(int32_t width, int32_t height) {
    return "Image of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels does not fit a texture slot (" + std::to_string(kTexturePixelBytes) + " bytes)";
}

GctImage DecodeGctImage(InputFile& in, const TextSink& invalidMagic) {
    GctImage image;
    image.pixels.assign(kTexturePixelBytes, 0);  // the slot, whatever the header says
    const GctImageShape shape = ReadGctImage(in, image.pixels.data(), invalidMagic);
    image.width = shape.width;
    image.height = shape.height;
    if (!shape.fits) throw ETextureSize(TextureSizeMessage(image.width, image.height));
    image.stride = shape.stride;
    return image;
}

}  // namespace qmo
