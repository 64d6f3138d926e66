/*
 * Holds the store's two checks: the error for a full table, and the test that a face's indices can
 * be followed.
 */
#include "mesh/MeshStore.h"

#include "platform/Exceptions.h"

namespace qmo {

void RaiseTableFull(const char* name, int32_t capacity) {
    throw ETableFull(std::string("Model too large: ") + name + " holds at most " + std::to_string(capacity) +
                     " records");
}

bool MeshStore::FaceDrawable(int32_t i) const {
    if (!face.Holds(i)) return false;
    const FaceRecord& f = face[i];
    if (!vtnm.Holds(f.normalIndex)) return false;
    // In 64 bits, so that a huge first index plus count cannot overflow and pass the range test.
    const int64_t first = f.firstFvrt;
    const int64_t end = first + f.fvrtCount;
    if (first < 0 || f.fvrtCount < 0 || end > fvrt.Count()) return false;
    for (int64_t k = first; k < end; ++k)
        if (!vert.Holds(fvrt[static_cast<int32_t>(k)].vertexIndex)) return false;
    return true;
}

}  // namespace qmo
