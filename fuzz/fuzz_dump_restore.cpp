// A dump set cut from the input: the restore never writes past a table.
#include "FuzzUtil.h"
#include "mesh/MeshDump.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qmo::MeshStore* store = new qmo::MeshStore;
    fuzzutil::UseDriveC();
    // Four pieces: the first three bytes give the lengths of the first three files.
    size_t cuts[3] = {0, 0, 0};
    size_t at = 0;
    for (size_t& c : cuts) c = at < size ? data[at++] * 97u : 0;
    const char* names[4] = {"vert.wcp", "vtnm.wcp", "fvrt.wcp", "face.wcp"};
    for (int i = 0; i < 4; ++i) {
        const size_t n = i < 3 ? std::min(cuts[i], size - at) : size - at;
        fuzzutil::WriteDriveC(names[i], data + at, n);
        at += n;
    }
    try {
        qmo::LoadDumpFiles(*store);
    } catch (const qmo::Exception&) {
    }
    fuzzutil::CheckStore(*store);
    return 0;
}
