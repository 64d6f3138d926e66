/*
 * Turns a model file into a ModelFile by following the offsets in its header and object headers:
 * both material tables first, then each object with its name, vertices, normals and polygons. Each
 * table is measured against the file size before its first record is read. Seeks are absolute, so
 * tables may lie in any order. The result keeps contents and not positions, apart from the raw
 * bytes of the second material table.
 */
#include "mesh/ModelDecoder.h"

#include "mesh/ModelLayout.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <cstring>

namespace qmo {
namespace {

using namespace layout;

template <size_t N>
std::array<uint8_t, N> ReadArray(InputFile& in) {
    std::array<uint8_t, N> a {};
    in.Read(a.data(), N);
    return a;
}

// Up to `max` bytes at `at`, ended by the first zero byte; the end of the file is no error.
std::string ReadName(InputFile& in, uint32_t at, size_t max) {
    // Sized to `max` first so that ReadCounted has room, then shrunk to the bytes it got. This
    // moves the file position, so callers seek again before their next record.
    std::string name(max, '\0');
    in.Seek(at);
    name.resize(in.ReadCounted(name.data(), max));
    const size_t zero = name.find('\0');
    if (zero != std::string::npos) name.resize(zero);
    return name;
}

// A count of records that cannot all fit in the file's bytes is past its end; no
// vector is sized from it.
void FitsInFile(const InputFile& in, uint64_t offset, uint64_t count, uint64_t size) {
    // The offset is tested first so that the subtraction cannot wrap, and dividing the room left
    // avoids a large product. In a file of 100 bytes, offset 40 and 16-byte records give 60 / 16 =
    // 3: a count of 3 passes, 4 is refused. Even an empty table is refused when its offset is past
    // the end.
    if (offset > in.Size() || count > (in.Size() - offset) / size) throw EInOutError(kIoReadBeyondEof);
}

}  // namespace

ModelFile DecodeModelFile(InputFile& in) {
    ModelFile m;
    uint8_t h[kHeaderSize];
    in.Seek(0);
    in.Read(h, sizeof h);
    std::memcpy(m.headerAt0.data(), h + kHeaderSpareAt0, kHeaderSpareSize);
    std::memcpy(m.headerAt44.data(), h + kHeaderSpareAt44, kHeaderSpareSize);
    const uint32_t publicCount = LoadU32Le(h + kPublicMaterialCount), otherCount = LoadU32Le(h + kOtherMaterialCount);
    const uint32_t publicAt = LoadU32Le(h + kPublicMaterialOffset), otherAt = LoadU32Le(h + kOtherMaterialOffset),
                   objects = LoadU32Le(h + kPolygonObjectCount);

    FitsInFile(in, publicAt, publicCount, kMaterialEntrySize);
    for (uint32_t i = 0; i < publicCount; ++i) {
        // Reading a name moves the position, so each entry is sought by its index, in 64 bits to
        // keep the sum from wrapping.
        in.Seek(uint64_t {publicAt} + kMaterialEntrySize * uint64_t {i});
        MaterialEntryBytes e = ReadArray<kMaterialEntrySize>(in);
        m.publicMaterials.push_back(ReadName(in, LoadU32Le(&e[kMaterialNameOffset]), kMaterialNameMax));
        // The name is kept as text and its old offset cleared, because the encoder places the
        // names anew and sets this field itself.
        std::fill(e.begin() + kMaterialNameOffset, e.begin() + kMaterialNameOffset + 4, 0);
        m.publicEntryBytes.push_back(e);
    }
    FitsInFile(in, otherAt, otherCount, kMaterialEntrySize);
    m.otherMaterialCount = otherCount;
    in.Seek(otherAt);
    // No names are followed here, so one seek serves the whole table, and the entries keep bytes
    // 20 to 23 as read.
    for (uint32_t i = 0; i < otherCount; ++i) m.otherEntryBytes.push_back(ReadArray<kMaterialEntrySize>(in));

    FitsInFile(in, kHeaderSize, objects, kObjectHeaderSize);
    for (uint32_t j = 0; j < objects; ++j) {
        uint8_t oh[kObjectHeaderSize];
        // The previous object's tables moved the position; header 2, for example, is at 68 + 2 *
        // 112 = 292.
        in.Seek(kHeaderSize + kObjectHeaderSize * uint64_t {j});
        in.Read(oh, sizeof oh);
        ModelFileObject o;
        std::memcpy(o.spareAt4.data(), oh + kObjectSpareAt4, kObjectSpareAt4Size);
        std::memcpy(o.spareAt36.data(), oh + kObjectSpareAt36, kObjectSpareAt36Size);
        for (size_t k = 0; k < 16; ++k) o.matrix[k] = LoadF32Le(oh + kMatrix + 4 * k);
        o.name = ReadName(in, LoadU32Le(oh + kObjectNameOffset), kObjectNameMax);
        const uint32_t nv = LoadU32Le(oh + kVertexCount), nf = LoadU32Le(oh + kFaceNormalCount),
                       nn = LoadU32Le(oh + kVertexNormalCount), np = LoadU32Le(oh + kPolygonCount);
        const uint32_t vAt = LoadU32Le(oh + kVertexOffset), nAt = LoadU32Le(oh + kNormalOffset),
                       pAt = LoadU32Le(oh + kPolygonOffset);

        FitsInFile(in, vAt, nv, kVertexRecordSize);
        in.Seek(vAt);
        for (uint32_t i = 0; i < nv; ++i) {
            const auto r = ReadArray<kVertexRecordSize>(in);
            o.vertices.push_back({LoadF32Le(&r[0]), LoadF32Le(&r[4]), LoadF32Le(&r[8]), LoadU16Le(&r[kVertexAttr]),
                                  LoadU16Le(&r[kVertexSpare])});
        }
        FitsInFile(in, nAt, uint64_t {nf} + nn, kNormalRecordSize);
        in.Seek(nAt);
        // One run holds both kinds, face normals first: with nf = 2 and nn = 3, records 0 and 1
        // are face normals and 2 to 4 vertex normals. The sum is 64-bit because two 32-bit counts
        // can exceed 32 bits.
        for (uint64_t i = 0; i < uint64_t {nf} + nn; ++i) {
            const auto r = ReadArray<kNormalRecordSize>(in);
            (i < nf ? o.faceNormals : o.vertexNormals)
                .push_back({LoadF32Le(&r[0]), LoadF32Le(&r[4]), LoadF32Le(&r[8]), LoadU32Le(&r[kNormalSpare])});
        }
        FitsInFile(in, pAt, np, kPolygonRecordSize);
        in.Seek(pAt);
        for (uint32_t i = 0; i < np; ++i) {
            const auto r = ReadArray<kPolygonRecordSize>(in);
            ModelFilePolygon p;
            // Read as signed, so the bytes FF FF FF FF become -1, and the encoder writes the same
            // four bytes back.
            p.normalIndex = LoadI32Le(&r[kPolygonNormalIndex]);
            for (int k = 0; k < 3; ++k) p.v[k] = LoadU16Le(&r[kPolygonVertices + 2 * k]);
            p.materialIndex = LoadU16Le(&r[kPolygonMaterial]);
            for (int k = 0; k < 6; ++k) p.uv[k] = LoadF32Le(&r[kPolygonUv + 4 * k]);
            p.spare = LoadU32Le(&r[kPolygonSpare]);
            o.polygons.push_back(p);
        }
        m.objects.push_back(std::move(o));
    }
    return m;
}

ModelFile ReadModelFile(const std::string& path) {
    UntypedFile f;
    f.OpenRead(path);
    return DecodeModelFile(f);
}

}  // namespace qmo
