#pragma once
// A model read from glTF or OBJ, already back in the model file's frame: what the
// readers hand the model builder. No display, no GL.
#include "export/RoundTrip.h"
#include "mesh/MeshStore.h"
#include "texture/TextureRules.h"

#include <array>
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

// A bitmap image's size as the export recorded it for a material (RoundTrip.h).
struct BitmapSize {
    int32_t width = 0, height = 0;  // 0: the material's uvs are not a bitmap's
};
// The recorded size where it is one a bitmap can have, else none.
inline BitmapSize CheckedBitmapSize(int64_t width, int64_t height) {
    const bool ok = width > 0 && height > 0 && width <= 65535 && height <= 65535;
    return ok ? BitmapSize {int32_t(width), int32_t(height)} : BitmapSize {};
}

// The export's frame undone: z negated back and glTF's (s, t) back to (u, v).
inline void PositionFromExport(const float in[3], float out[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = -in[2];
}
// A bitmap's image coordinates are first mapped back to its texture's.
inline void UvFromExport(const float st[2], float uv[2], BitmapSize bitmap = {}) {
    const std::array<float, 2> t =
        bitmap.width > 0 ? BitmapTextureUv(st[0], st[1], bitmap.width, bitmap.height) : std::array<float, 2> {st[0], st[1]};
    uv[0] = -t[1];
    uv[1] = t[0];
}

// The model file's 8-bit name of a UTF-8 name the export wrote (see Utf8Name).
std::string NameFromUtf8(const std::string& utf8);

}  // namespace qmo
