/*
 * Builds the file in one growing byte vector. Blocks of known size are laid down as zeros, then
 * names and records are appended at the end, and the position of each is written back into the
 * block that points to it. That position is the vector's size at the moment, so an offset must be
 * set just before its data is appended.
 */
#include "mesh/ModelWriter.h"

#include "mesh/ModelLayout.h"
#include "platform/ByteOrder.h"

#include <algorithm>

namespace qmo {
namespace {

using namespace layout;

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes that are already there; it does not grow the vector, so at + 4 must not
// exceed its size.
void Set32(Bytes& b, size_t at, uint32_t v) { StoreU32Le(&b[at], v); }
// The format's offsets have 32 bits, so the output must stay below 4 GiB.
uint32_t Here(const Bytes& b) { return static_cast<uint32_t>(b.size()); }

}  // namespace

std::vector<uint8_t> EncodeModelFile(const ModelFile& m) {
    // Object headers must follow the header without gaps, as the reader computes their places.
    // With 2 objects this is 68 + 224 = 292 bytes, which is then where the public table starts.
    Bytes b(kHeaderSize + kObjectHeaderSize * m.objects.size(), 0);
    std::copy(m.headerAt0.begin(), m.headerAt0.end(), b.begin() + kHeaderSpareAt0);
    std::copy(m.headerAt44.begin(), m.headerAt44.end(), b.begin() + kHeaderSpareAt44);
    Set32(b, kPublicMaterialCount, static_cast<uint32_t>(m.publicMaterials.size()));
    Set32(b, kOtherMaterialCount, m.otherMaterialCount);
    Set32(b, kPolygonObjectCount, static_cast<uint32_t>(m.objects.size()));

    const uint32_t publicAt = Here(b);
    Set32(b, kPublicMaterialOffset, publicAt);
    b.resize(b.size() + kMaterialEntrySize * m.publicMaterials.size(), 0);
    // The two lists may differ in length: an entry without bytes stays zero, and bytes without a
    // name are ignored.
    for (size_t i = 0; i < m.publicMaterials.size() && i < m.publicEntryBytes.size(); ++i)
        std::copy(m.publicEntryBytes[i].begin(), m.publicEntryBytes[i].end(), b.begin() + publicAt + kMaterialEntrySize * i);
    const uint32_t otherAt = Here(b);
    Set32(b, kOtherMaterialOffset, otherAt);
    b.resize(b.size() + kMaterialEntrySize * size_t {m.otherMaterialCount}, 0);
    for (size_t i = 0; i < m.otherMaterialCount && i < m.otherEntryBytes.size(); ++i)
        std::copy(m.otherEntryBytes[i].begin(), m.otherEntryBytes[i].end(), b.begin() + otherAt + kMaterialEntrySize * i);
    for (size_t i = 0; i < m.publicMaterials.size(); ++i) {
        // Comes after the entry bytes were copied, so this offset replaces whatever they held in
        // bytes 20 to 23.
        Set32(b, publicAt + kMaterialEntrySize * i + kMaterialNameOffset, Here(b));
        b.insert(b.end(), m.publicMaterials[i].begin(), m.publicMaterials[i].end());
        b.push_back(0);
    }

    for (size_t j = 0; j < m.objects.size(); ++j) {
        const ModelFileObject& o = m.objects[j];
        const size_t h = kHeaderSize + kObjectHeaderSize * j;
        std::copy(o.spareAt4.begin(), o.spareAt4.end(), b.begin() + h + kObjectSpareAt4);
        std::copy(o.spareAt36.begin(), o.spareAt36.end(), b.begin() + h + kObjectSpareAt36);
        Set32(b, h + kObjectNameOffset, Here(b));
        b.insert(b.end(), o.name.begin(), o.name.end());
        // The reader stops after 32 bytes, so a name that long needs no zero byte. A longer one is
        // written whole but read back as its first 32 bytes.
        if (o.name.size() < kObjectNameMax) b.push_back(0);
        Set32(b, h + kVertexCount, static_cast<uint32_t>(o.vertices.size()));
        Set32(b, h + kFaceNormalCount, static_cast<uint32_t>(o.faceNormals.size()));
        Set32(b, h + kVertexNormalCount, static_cast<uint32_t>(o.vertexNormals.size()));
        Set32(b, h + kPolygonCount, static_cast<uint32_t>(o.polygons.size()));
        for (size_t k = 0; k < 16; ++k) Set32(b, h + kMatrix + 4 * k, F32Bits(o.matrix[k]));

        Set32(b, h + kVertexOffset, Here(b));
        for (const ModelFileVertex& v : o.vertices) {
            for (float f : {v.x, v.y, v.z}) AppendU32Le(b, F32Bits(f));
            AppendU16Le(b, v.attr);
            AppendU16Le(b, v.spare);
        }
        Set32(b, h + kNormalOffset, Here(b));
        // One offset serves both lists: the reader splits the run by the two counts, so face
        // normals must come first.
        for (const auto* list : {&o.faceNormals, &o.vertexNormals})
            for (const ModelFileNormal& n : *list) {
                for (float f : {n.x, n.y, n.z}) AppendU32Le(b, F32Bits(f));
                AppendU32Le(b, n.spare);
            }
        Set32(b, h + kPolygonOffset, Here(b));
        for (const ModelFilePolygon& p : o.polygons) {
            // The fields add up to the record size: 4 + 3 * 2 + 2 + 6 * 4 + 4 = 40 bytes.
            AppendU32Le(b, static_cast<uint32_t>(p.normalIndex));
            for (uint16_t v : p.v) AppendU16Le(b, v);
            AppendU16Le(b, p.materialIndex);
            for (float f : p.uv) AppendU32Le(b, F32Bits(f));
            AppendU32Le(b, p.spare);
        }
    }
    return b;
}

}  // namespace qmo
