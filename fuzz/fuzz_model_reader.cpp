// Model files: whatever the bytes, counts stay within capacities and every face the
// store calls drawable has all its indices inside the filled tables.
#include "FuzzUtil.h"
#include "mesh/ModelReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qmo::MeshStore* store = new qmo::MeshStore;
    struct NullSink : qmo::LineSink {
        void LogLine(const std::string&) override {}
    } sink;
    const std::string path = fuzzutil::WriteInput("model.qmo", data, size);
    try {
        qmo::LoadMesh(path, 22000, *store, sink, [](const std::string&) {});
    } catch (const qmo::Exception&) {
    }
    fuzzutil::CheckStore(*store);
    return 0;
}
