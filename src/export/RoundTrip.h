#pragma once
// What the export records for an exact way back (qmotool import), in places glTF
// leaves to applications: vertex attributes whose names start with "_" (one float per
// vertex) and "extras"; in the MTL, a comment line under the material's "newmtl".
#include "export/ModelTextures.h"

#include <array>

namespace qmo {

constexpr char kVertexIndexAttribute[] = "_QMO_VERTEX";      // the vertex's index in the model file
constexpr char kMaterialIndexAttribute[] = "_QMO_MATERIAL";  // its polygon's material index
// A primitive's extras: its triangles' polygon indices and their normal indices in the
// file, in index order (numbers of polygons, not vertices: vertices stay shared).
constexpr char kPolygonsExtra[] = "qmo_polygons";
constexpr char kNormalsExtra[] = "qmo_normals";
// A material's extras, [width, height], and the MTL comment "# qmo_bitmap W H": its
// uvs reach a bitmap's own image (BitmapImageUv).
constexpr char kBitmapExtra[] = "qmo_bitmap";

// A bitmap's image is the bitmap as its file holds it: the viewer's texture holds it
// transposed from its top left corner, so a texel (row t, column s) is the pixel
// (x = t, y = s), and the image's coordinates are scaled to its own size.
inline std::array<float, 2> BitmapImageUv(float s, float t, int width, int height) {
    return {t * float(kBitmapTextureSize) / float(width), s * float(kBitmapTextureSize) / float(height)};
}

// The inverse: exact where the size is a power of two (the scale is then exact too);
// for other sizes nearby floats meet in one image coordinate, and the template's uvs
// are what brings them back.
inline std::array<float, 2> BitmapTextureUv(float x, float y, int width, int height) {
    return {y * float(height) / float(kBitmapTextureSize), x * float(width) / float(kBitmapTextureSize)};
}

}  // namespace qmo
