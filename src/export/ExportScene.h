#pragma once
// A model as the export writes it, in glTF's frame: right-handed, +y up, the front
// facing +z. The viewer looks along +z with x right and y up, so z is negated for
// positions and normals; the corners keep the viewer's drawing order (last to first),
// which is counter-clockwise for the faces it shows; a corner's (u, v) becomes (v, -u),
// the 270-degree texture matrix, with images stored first row first.
#include "export/ModelTextures.h"
#include "mesh/MeshStore.h"
#include "mesh/ModelReader.h"

#include <string>
#include <vector>

namespace qmo {

// The model file's own numbers of a corner, for the way back (qmotool import).
struct RoundTripNumbers {
    int32_t vertex = -1, polygon = -1, normal = -1, material = -1;
};

struct ExportCorner {
    float position[3];
    float normal[3];
    float uv[2];
    RoundTripNumbers file;
};

struct ExportMaterial {
    std::string name;  // the material's stem
    MaterialNumber material = 0;
    int image = -1;  // index into the scene's images, or -1: no texture
};

struct ExportPrimitive {
    int material = 0;                   // index into the scene's materials
    std::vector<ExportCorner> corners;  // three per triangle
};

struct ExportObject {
    std::string name;
    std::vector<ExportPrimitive> primitives;
};

struct ExportScene {
    std::vector<ExportObject> objects;
    std::vector<ExportMaterial> materials;
    std::vector<TextureImage> images;
    int32_t skippedFaces = 0;  // indices outside the tables or coordinates that are not finite
    int64_t triangles = 0;
};

// The faces [first, first + count) of one object.
struct FaceRange {
    std::string name;
    int32_t first = 0;
    int32_t count = 0;
};

// The objects the reader appended faces for, in file order.
std::vector<FaceRange> FaceRanges(const ModelSummary& model);

ExportScene BuildExportScene(const MeshStore& store, const std::vector<FaceRange>& objects, FaceImages images,
                             MaterialNumber startingMat = kDefaultStartingMat);

}  // namespace qmo
