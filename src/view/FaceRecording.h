#pragma once
// The faces of the model in the store, recorded once as GL display lists: one list for
// each run of consecutive drawn faces that share a material. Calling a run's list sends
// the same faces, corners and attributes in the same order as drawing them one by one,
// at a fraction of the CPU; the frame still binds each run's material before its list,
// so binds and their log lines stay those of face-by-face drawing.
#include "mesh/MeshStore.h"

#include <cstdint>
#include <vector>

namespace qmo {

class FaceRecording {
public:
    struct Run {
        MaterialNumber material;
        int32_t first, last;  // its faces, first >= last: drawn from the higher index down
        uint32_t list;        // 0 when GL gave no list names: the faces are then sent one by one
    };

    FaceRecording() = default;
    FaceRecording(const FaceRecording&) = delete;
    FaceRecording& operator=(const FaceRecording&) = delete;

    // The runs of the store's faces from the last drawn to the first, recorded again
    // when the store's filled tables differ from those last recorded. The GL context
    // must be current and the same one each time.
    const std::vector<Run>& RunsFor(const MeshStore& s);
    // Draws a run's faces: its list, or each face again when it has none.
    static void Send(const MeshStore& s, const Run& run);
    // Deletes the lists; the context they were recorded in must be current.
    void Release();

private:
    bool Matches(const MeshStore& s) const;
    void Record(const MeshStore& s);
    static void SendFaces(const MeshStore& s, const Run& run);

    std::vector<unsigned char> recorded_;  // the filled tables the lists were made from
    std::vector<Run> runs_;
    uint32_t firstList_ = 0;  // the runs' lists are firstList_ and the names after it
    int32_t listCount_ = 0;
    bool valid_ = false;
};

// Sends face i of the store as one glBegin/glEnd: its normal, then its corners from the
// last to the first with their texture coordinates.
void SendFace(const MeshStore& s, int32_t i);

}  // namespace qmo
