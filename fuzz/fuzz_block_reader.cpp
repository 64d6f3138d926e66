// One compressed block into a destination of a texture slot's size that ends where
// its allocation ends. The output is one prefix of the destination (nothing past it
// is touched), stored and zlib output stay within the header's size, and the
// reported size of a stored block is what was written.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "platform/Exceptions.h"
#include "texture/GctFile.h"
#include "texture/compr.h"

#include <new>

namespace fuzz {

std::string Run_block_reader(const uint8_t* data, size_t size) {
    static CanaryPair* dest = new CanaryPair(qmo::kTexturePixelBytes);
    dest->Refill();
    std::string error;
    int32_t reported[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        qmo::MemoryFile f(data, size);
        try {
            qmo::ReadCompressedBlock(f, k == 0 ? dest->First() : dest->Second(), qmo::kTextureHighIndex, reported[k]);
        } catch (const qmo::Exception& e) {
            error = e.Message();
        } catch (const std::bad_alloc&) {
            error = "Out of memory";
        }
    }
    Check(reported[0] == reported[1], "the reported size depends on the destination");
    const size_t written = dest->WrittenPrefix(!error.empty());
    const BlockHeader h = ReadBlockHeader(data, size, 0);
    CheckBlockOutput(h, !error.empty(), written, qmo::kTexturePixelBytes);
    if (error.empty() && h.kind == qmo::kBlockKindLz && !h.chunked)
        Check(size_t(reported[0]) == written, "a stored block reports other than what it wrote");
    if (error.empty() && h.kind == qmo::kBlockKindZlib)
        Check(reported[0] >= 0 && size_t(reported[0]) >= written, "zlib output past the reported size");
    return error;
}

}  // namespace fuzz
