#pragma once
// A model as the export writes it, in glTF's frame: right-handed, +y up, the front
// facing +z. The viewer looks along +z with x right and y up, so z is negated for
// positions and normals; the corners keep the viewer's drawing order (last to first),
// which is counter-clockwise for the faces it shows; a corner's (u, v) becomes (v, -u),
// the 270-degree texture matrix, with images stored first row first. A bitmap's image
// is the bitmap as its file holds it: its faces' (s, t) swap into the image's (x, y).
// Corners whose attributes are all equal share one vertex.
#include "export/ModelTextures.h"
#include "mesh/MeshStore.h"
#include "mesh/ModelReader.h"

#include <string>
#include <vector>

namespace qmo {

// The model file's own numbers of a vertex, for the way back (qmotool import).
struct RoundTripNumbers {
    int32_t vertex = -1, material = -1;  // its index, its polygon's material index
};

// Every field is part of the key that shares vertices (VertexRemap.h): floats and
// integers only, no padding. Two file vertices at one place stay two.
struct ExportVertex {
    float position[3];
    float normal[3];
    float uv[2];
    RoundTripNumbers file;
};

struct ExportMaterial {
    std::string name;  // "mat_" and the material's stem: a name that starts with a letter
    MaterialNumber material = 0;
    int image = -1;  // index into the scene's images, or -1: no texture
};

struct ExportPrimitive {
    int material = 0;                   // index into the scene's materials
    std::vector<ExportVertex> vertices;  // each distinct, in the order of first use
    std::vector<uint32_t> indices;       // three per triangle, the triangles in drawing order
    // Per triangle, its polygon's index and normal index in the file: numbers of the
    // polygon, which would keep polygons from sharing vertices.
    std::vector<int32_t> polygons, normals;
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
