// One compressed block into a destination that ends where its allocation ends, so
// any write past the highest index trips AddressSanitizer.
#include "FuzzUtil.h"
#include "texture/compr.h"
#include "texture/GctFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t* dest = new uint8_t[qmo::kTexturePixelBytes];
    const std::string path = fuzzutil::WriteInput("block.bin", data, size);
    qmo::UntypedFile f;
    f.OpenRead(path);
    int32_t reported = 0;
    try {
        qmo::ReadCompressedBlock(f, dest, qmo::kTextureHighIndex, reported);
    } catch (const qmo::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
