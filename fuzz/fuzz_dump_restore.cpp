// A dump set cut from the input: three 24-bit little-endian lengths, then the VERT,
// VTNM and FVRT files of those lengths and the FACE file of what is left. The
// restore never writes past a table and, when it succeeds, holds every whole record.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "mesh/MeshDump.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace fuzz {

std::string Run_dump_restore(const uint8_t* data, size_t size) {
    static qmo::MeshStore* store = new qmo::MeshStore;
    const char* const names[4] = {"vert.wcp", "vtnm.wcp", "fvrt.wcp", "face.wcp"};
    const size_t recordSizes[4] = {sizeof(qmo::Vec3), sizeof(qmo::Vec3), sizeof(qmo::FvrtRecord), sizeof(qmo::FaceRecord)};
    size_t lengths[4] = {};
    size_t at = 0;
    for (int i = 0; i < 3; ++i, at += 3)
        lengths[i] = at + 3 <= size ? size_t {data[at]} | size_t {data[at + 1]} << 8 | size_t {data[at + 2]} << 16 : 0;
    at = std::min(at, size);
    for (int i = 0; i < 4; ++i) {
        const size_t n = i < 3 ? std::min(lengths[i], size - at) : size - at;
        lengths[i] = n;
        WriteFile(ScratchDir() + "/" + names[i], data + at, n);
        at += n;
    }
    DriveCAt drive(ScratchDir());
    std::string error;
    try {
        qmo::LoadDumpFiles(*store);
    } catch (const qmo::Exception& e) {
        error = e.Message();
    }
    CheckStore(*store);
    if (error.empty()) {
        const int32_t counts[4] = {store->vert.Count(), store->vtnm.Count(), store->fvrt.Count(), store->face.Count()};
        for (int i = 0; i < 4; ++i)
            Check(size_t(counts[i]) == lengths[i] / recordSizes[i], "a restored count differs from its file's records");
    }
    return error;
}

}  // namespace fuzz
