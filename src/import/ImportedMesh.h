#pragma once
// A model read from glTF or OBJ, already back in the model file's frame: what the
// readers hand the model builder. No display, no GL.
#include "mesh/MeshStore.h"
#include "texture/TextureRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

struct ImportedCorner {
    float pos[3] = {0, 0, 0};
    float uv[2] = {0, 0};  // the file's (u, v)
    int32_t fileVertex = -1;  // the vertex's index in the exported file, -1: unknown
    int32_t attr = -1;        // the vertex's attr where known, -1: unknown
};

struct ImportedTriangle {
    ImportedCorner corner[3];  // in the file's corner order
    bool hasNormal = false;
    float normal[3] = {0, 0, 0};
    // What the export recorded of the polygon, -1 where it did not survive.
    int32_t normalIndex = -1, materialIndex = -1, polygonIndex = -1;
    int32_t material = -1;  // into ImportedMesh::materials, -1: none named
};

struct ImportedObject {
    std::string name;  // the model file's 8-bit text
    std::vector<ImportedTriangle> triangles;
};

struct ImportedMesh {
    std::vector<std::string> materials;
    std::vector<ImportedObject> objects;
    // Triangles the input holds; a reader stops keeping them past the polygon limit.
    int64_t triangleCount = 0;
};

// The viewer holds at most this many of each over all objects: its tables and texture slots.
constexpr int64_t kImportMaxVertices = decltype(MeshStore::vert)::kCapacity;
constexpr int64_t kImportMaxNormals = decltype(MeshStore::vtnm)::kCapacity;
constexpr int64_t kImportMaxPolygons = decltype(MeshStore::face)::kCapacity;
constexpr int64_t kImportMaxTextured = kTextureSlots;

// The export's frame undone: z negated back and glTF's (s, t) back to (u, v).
inline void PositionFromExport(const float in[3], float out[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = -in[2];
}
inline void UvFromExport(const float st[2], float uv[2]) {
    uv[0] = -st[1];
    uv[1] = st[0];
}

// The model file's 8-bit name of a UTF-8 name the export wrote (see Utf8Name).
std::string NameFromUtf8(const std::string& utf8);

}  // namespace qmo
