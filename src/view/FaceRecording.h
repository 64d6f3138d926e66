#pragma once
// The faces of the model in the store, recorded once as vertex arrays: each run of
// consecutive drawn faces that share a material is one glDrawArrays of its triangles,
// with the same corners and attributes in the same order as drawing the faces one by
// one, at a fraction of the CPU (llvmpipe takes arrays more cheaply than display
// lists); the frame still binds each run's material before the run, so binds and their
// log lines stay those of face-by-face drawing.
#include "mesh/MeshStore.h"

#include <cstdint>
#include <vector>

namespace qmo {

class FaceRecording {
public:
    struct Run {
        MaterialNumber material;
        int32_t first, last;  // its faces, first >= last: drawn from the higher index down
        int32_t firstCorner;  // its corners in the arrays
        int32_t corners;      // 0 when a face of the run is not a triangle: they are then sent one by one
    };

    FaceRecording() = default;
    FaceRecording(const FaceRecording&) = delete;
    FaceRecording& operator=(const FaceRecording&) = delete;

    // The runs of the store's faces from the last drawn to the first, recorded again
    // when the store's filled tables differ from those last recorded.
    const std::vector<Run>& RunsFor(const MeshStore& s);
    // Draws a run's faces: its triangles from the arrays, or each face again. The GL
    // context must be current.
    void Send(const MeshStore& s, const Run& run) const;
    // Forgets the recording.
    void Release();

private:
    bool Matches(const MeshStore& s) const;
    void Record(const MeshStore& s);
    static void SendFaces(const MeshStore& s, const Run& run);

    std::vector<unsigned char> recorded_;  // the filled tables the arrays were made from
    std::vector<Run> runs_;
    std::vector<float> xyz_, normals_, uvs_;  // per corner, the runs' one after another
    bool valid_ = false;
};

// Sends face i of the store as one glBegin/glEnd: its normal, then its corners from the
// last to the first with their texture coordinates.
void SendFace(const MeshStore& s, int32_t i);

}  // namespace qmo
