/*
 * Builds a texture file in memory: the size is checked first, then a 17-byte header is laid down
 * (8 magic, 4 width, 4 height, 1 zero) and the compressed block appended. A refusal text doubles
 * as the exception's message, so no bytes are produced for a size it names.
 */
#include "texture/GctWriter.h"

#include "platform/ByteOrder.h"
#include "texture/GctFile.h"

#include <stdexcept>

namespace qmo {

std::string GctSizeRefusal(int32_t width, int32_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) return "the image is " + size + " pixels: it has no pixels";
    // Widened before multiplying, as a 32-bit product could wrap and pass the limit. The sign
    // check must precede this, because a negative size would convert to a huge value.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3;
    if (bytes > kTexturePixelBytes)
        return "the image is " + size + " pixels (" + std::to_string(bytes) +
               " bytes of RGB), more than the viewer's texture slot holds (" +
               std::to_string(kTexturePixelBytes) + " bytes, about 256 x 256)";
    // Width 254 gives 762 bytes, remainder 2, and is refused; 256 gives 768 and passes.
    if ((uint64_t(width) * 3) % 4 != 0)
        return "rows of " + std::to_string(width) + " pixels are " + std::to_string(uint64_t(width) * 3) +
               " bytes, not a multiple of 4: the viewer would show the image skewed "
               "(use a width that is a multiple of 4)";
    return {};
}

std::vector<uint8_t> EncodeGctFile(const uint8_t* rgb, int32_t width, int32_t height, BlockMethod method,
                                   bool best) {
    const std::string refusal = GctSizeRefusal(width, height);
    if (!refusal.empty()) throw std::invalid_argument(refusal);
    std::vector<uint8_t> file {'C', 'R', 'G', 'B', '_', '_', '_', '_'};
    for (int32_t v : {width, height}) AppendU32Le(file, static_cast<uint32_t>(v));
    file.push_back(0);
    const std::vector<uint8_t> block =
        EncodeBlock(rgb, static_cast<size_t>(width) * static_cast<size_t>(height) * 3, method, best);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

}  // namespace qmo
