#include "texture/GctImage.h"

#include "texture/GctFile.h"

namespace qmo {

std::string TextureSizeMessage(int32_t width, int32_t height) {
    return "Image of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels does not fit a texture slot (" + std::to_string(kTexturePixelBytes) + " bytes)";
}

GctImage DecodeGctImage(InputFile& in, const std::function<void(const std::string&)>& invalidMagic) {
    GctImage image;
    image.pixels.assign(kTexturePixelBytes, 0);  // the slot, whatever the header says
    if (!ReadGctFile(in, image.pixels.data(), image.width, image.height, invalidMagic))
        throw ETextureSize(TextureSizeMessage(image.width, image.height));
    image.stride = (image.RowBytes() + 3) & ~size_t {3};
    return image;
}

}  // namespace qmo
