#pragma once
// The byte layout of a model file ("*.qmo"), little-endian throughout: record sizes and
// field offsets, shared by the reader, the decoder and the writer.
#include <cstddef>

namespace qmo::layout {

// The header, at 0.
constexpr size_t kHeaderSize = 68;
constexpr size_t kPublicMaterialCount = 24;
constexpr size_t kOtherMaterialCount = 28;
constexpr size_t kPublicMaterialOffset = 32;
constexpr size_t kOtherMaterialOffset = 36;
constexpr size_t kPolygonObjectCount = 40;
constexpr size_t kHeaderSpareAt0 = 0, kHeaderSpareAt44 = 44, kHeaderSpareSize = 24;

// A material entry; its name lies elsewhere.
constexpr size_t kMaterialEntrySize = 32;
constexpr size_t kMaterialNameOffset = 20;
constexpr size_t kMaterialNameMax = 256;

// An object header, the first at kHeaderSize, one after the other.
constexpr size_t kObjectHeaderSize = 112;
constexpr size_t kObjectNameOffset = 0;
constexpr size_t kObjectSpareAt4 = 4, kObjectSpareAt4Size = 4;
constexpr size_t kVertexCount = 8;
constexpr size_t kFaceNormalCount = 12;
constexpr size_t kVertexNormalCount = 16;
constexpr size_t kPolygonCount = 20;
constexpr size_t kVertexOffset = 24;
constexpr size_t kNormalOffset = 28;
constexpr size_t kPolygonOffset = 32;
constexpr size_t kObjectSpareAt36 = 36, kObjectSpareAt36Size = 12;
constexpr size_t kMatrix = 48;  // 16 floats
constexpr size_t kObjectNameMax = 32;

// A vertex: x, y, z, then attr and two spare bytes.
constexpr size_t kVertexRecordSize = 16;
constexpr size_t kVertexAttr = 12, kVertexSpare = 14;
// A normal: x, y, z, then four spare bytes.
constexpr size_t kNormalRecordSize = 16;
constexpr size_t kNormalSpare = 12;
// A polygon: normal index, three vertex indices, material index, three u, v pairs, spare.
constexpr size_t kPolygonRecordSize = 40;
constexpr size_t kPolygonNormalIndex = 0;
constexpr size_t kPolygonVertices = 4;
constexpr size_t kPolygonMaterial = 10;
constexpr size_t kPolygonUv = 12;
constexpr size_t kPolygonSpare = 36;

}  // namespace qmo::layout
