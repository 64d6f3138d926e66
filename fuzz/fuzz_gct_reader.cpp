// A whole ".gct" file as the texture set reads it, into a slot of its own allocation.
// Only an image size that fits the slot is decoded; the decoded bytes are one prefix
// of the slot (bytes past the output are left as they were), stored and zlib output
// stay within the header's size, and the upload of the image size stays inside it.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "platform/Exceptions.h"
#include "texture/GctFile.h"

#include <new>

namespace fuzz {

std::string Run_gct_reader(const uint8_t* data, size_t size) {
    static CanaryPair* slot = new CanaryPair(qmo::kTexturePixelBytes);
    slot->Refill();
    std::string error;
    int32_t w = 0, h = 0;
    bool decoded = false;
    for (int k = 0; k < 2; ++k) {
        qmo::MemoryFile in(data, size);
        try {
            decoded = qmo::ReadGctFile(in, k == 0 ? slot->First() : slot->Second(), w, h, [](const std::string&) {});
        } catch (const qmo::Exception& e) {
            error = e.Message();
        } catch (const std::bad_alloc&) {
            error = "Out of memory";
        }
    }
    const size_t written = slot->WrittenPrefix(!error.empty());
    CheckBlockOutput(ReadBlockHeader(data, size, 17), !error.empty() || !decoded, written, qmo::kTexturePixelBytes);
    // A size that does not fit the slot is refused before any pixel is written.
    const size_t bytes = qmo::GctImageBytes(w, h);
    Check(bytes <= qmo::kTexturePixelBytes, "an image size past the slot");
    if (error.empty()) Check(decoded == (bytes > 0), "an image size that fits not decoded, or one that does not decoded");
    if (bytes == 0) Check(written == 0, "pixels written for an image that does not fit");
    // What an upload of that size reads.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i += 97) sum = static_cast<uint8_t>(sum + slot->First()[i]);
    return error;
}

}  // namespace fuzz
