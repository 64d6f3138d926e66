// Model files: whatever the bytes, counts stay within capacities, every face the
// store calls drawable has all its indices inside the filled tables, and each
// polygon made one face and three corners. A file the viewer's way reads whole
// reads the same with its tables checked first and no lines made (the tools' way).
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"

namespace fuzz {

std::string Run_model_reader(const uint8_t* data, size_t size) {
    static qmo::MeshStore* store = new qmo::MeshStore;
    struct NullSink : qmo::LineSink {
        void LogLine(const std::string&) override {}
    } sink;
    std::string error;
    try {
        qmo::MemoryFile in(data, size);
        qmo::LoadMesh(in, 22000, *store, sink);
    } catch (const qmo::Exception& e) {
        error = e.Message();
    }
    CheckStore(*store);
    const int32_t verts = store->vert.Count(), normals = store->vtnm.Count(), faces = store->face.Count();
    static qmo::MeshStore* checked = new qmo::MeshStore;
    struct DroppingSink : qmo::LineSink {
        void LogLine(const std::string&) override {}
        bool DropsLines() const override { return true; }
    } dropping;
    std::string checkedError;
    try {
        qmo::MemoryFile in(data, size);
        qmo::LoadMesh(in, 22000, *checked, dropping, qmo::TableBounds::CheckedFirst);
    } catch (const qmo::Exception& e) {
        checkedError = e.Message();
    }
    CheckStore(*checked);
    if (error.empty()) {
        Check(checkedError.empty(), "a file read whole fails with its tables checked first");
        Check(checked->vert.Count() == verts && checked->vtnm.Count() == normals && checked->face.Count() == faces,
              "the tables checked first read other counts");
    }
    Check(store->fvrt.Count() == 3 * store->face.Count(), "FVRT count is not three times the FACE count");
    for (int32_t i = 0; i < store->face.Count(); ++i) {
        const qmo::FaceRecord& f = (*store).face[i];
        Check(f.firstFvrt == 3 * i && f.fvrtCount == 3 && f.stamp == qmo::kFaceStamp, "a face not as the reader makes it");
    }
    return error;
}

}  // namespace fuzz
