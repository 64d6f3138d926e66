// A whole ".gct" file as the texture set reads it, and the size check of its upload.
#include "FuzzUtil.h"
#include "texture/GctFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t* pixels = new uint8_t[qmo::kTexturePixelBytes];
    const std::string path = fuzzutil::WriteInput("tex.gct", data, size);
    int32_t w = 0, h = 0;
    try {
        qmo::ReadGctFile(path, pixels, w, h, [](const std::string&) {});
    } catch (const qmo::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    const size_t bytes = qmo::GctImageBytes(w, h);
    if (bytes > qmo::kTexturePixelBytes) __builtin_trap();
    // What an upload of that size reads.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i += 97) sum = static_cast<uint8_t>(sum + pixels[i]);
    return 0;
}
