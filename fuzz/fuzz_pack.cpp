// The texture encoder: any image size and pixels. A size the viewer cannot show is
// refused before anything is encoded; every other image, with every method, reads
// back through the texture reader as exactly its pixels.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "platform/Files.h"
#include "texture/GctFile.h"
#include "texture/GctWriter.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace fuzz {

// Input: method (1 byte), width and height (16-bit little-endian each), then pixel
// bytes, repeated to fill the image (repeats give the matcher work).
std::string Run_pack(const uint8_t* data, size_t size) {
    if (size < 5) return {};
    const int method = data[0] % 4;
    const int32_t w = data[1] | data[2] << 8, h = data[3] | data[4] << 8;
    const uint8_t* px = data + 5;
    const size_t pxSize = size - 5;
    const std::string refusal = qmo::GctSizeRefusal(w, h);
    const bool fits = uint64_t(w) * uint64_t(h) * 3 <= qmo::kTexturePixelBytes && w > 0 && h > 0;
    Check(refusal.empty() == (fits && (w * 3) % 4 == 0), "the size rule");
    if (!refusal.empty()) {
        bool threw = false;
        try {
            qmo::EncodeGctFile(px, w, h, qmo::BlockMethod::Lz, false);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        Check(threw, "a refused size encoded");
        return refusal;
    }
    std::vector<uint8_t> image(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < image.size(); ++i) image[i] = pxSize ? px[i % pxSize] : 0;
    const qmo::BlockMethod methods[] = {qmo::BlockMethod::Lz, qmo::BlockMethod::Lz, qmo::BlockMethod::Zlib,
                                        qmo::BlockMethod::Stored};
    const std::vector<uint8_t> file = qmo::EncodeGctFile(image.data(), w, h, methods[method], method == 1);
    // memset and memcmp: a byte loop over the whole slot costs more than a small image.
    static std::vector<uint8_t>* slot = new std::vector<uint8_t>(qmo::kTexturePixelBytes);
    static const std::vector<uint8_t>* canary = new std::vector<uint8_t>(qmo::kTexturePixelBytes, 0xA5);
    std::memset(slot->data(), 0xA5, slot->size());
    qmo::MemoryFile in(file.data(), file.size());
    int32_t rw = 0, rh = 0;
    bool badMagic = false;
    const bool decoded = qmo::ReadGctFile(in, slot->data(), rw, rh, [&](const std::string&) { badMagic = true; });
    Check(decoded && !badMagic && rw == w && rh == h, "the header read back");
    Check(std::memcmp(slot->data(), image.data(), image.size()) == 0, "the pixels read back");
    Check(std::memcmp(slot->data() + image.size(), canary->data(), slot->size() - image.size()) == 0,
          "a byte past the image written");
    Check(in.Position() == file.size(), "the whole file consumed");
    return {};
}

}  // namespace fuzz
