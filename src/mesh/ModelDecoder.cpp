#include "mesh/ModelDecoder.h"

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <cstring>

namespace qmo {
namespace {

template <size_t N>
std::array<uint8_t, N> ReadArray(InputFile& in) {
    std::array<uint8_t, N> a {};
    in.Read(a.data(), N);
    return a;
}

// Up to `max` bytes at `at`, ended by the first zero byte; the end of the file is no error.
std::string ReadName(InputFile& in, uint32_t at, size_t max) {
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
    if (offset > in.Size() || count > (in.Size() - offset) / size) throw EInOutError(kIoReadBeyondEof);
}

}  // namespace

ModelFile DecodeModelFile(InputFile& in) {
    ModelFile m;
    uint8_t h[68];
    in.Seek(0);
    in.Read(h, sizeof h);
    std::memcpy(m.headerAt0.data(), h, 24);
    std::memcpy(m.headerAt44.data(), h + 44, 24);
    const uint32_t publicCount = LoadU32Le(h + 24), otherCount = LoadU32Le(h + 28);
    const uint32_t publicAt = LoadU32Le(h + 32), otherAt = LoadU32Le(h + 36), objects = LoadU32Le(h + 40);

    FitsInFile(in, publicAt, publicCount, 32);
    for (uint32_t i = 0; i < publicCount; ++i) {
        in.Seek(uint64_t {publicAt} + 32 * uint64_t {i});
        MaterialEntryBytes e = ReadArray<32>(in);
        m.publicMaterials.push_back(ReadName(in, LoadU32Le(&e[20]), 256));
        std::fill(e.begin() + 20, e.begin() + 24, 0);
        m.publicEntryBytes.push_back(e);
    }
    FitsInFile(in, otherAt, otherCount, 32);
    m.otherMaterialCount = otherCount;
    in.Seek(otherAt);
    for (uint32_t i = 0; i < otherCount; ++i) m.otherEntryBytes.push_back(ReadArray<32>(in));

    FitsInFile(in, 68, objects, 112);
    for (uint32_t j = 0; j < objects; ++j) {
        uint8_t oh[112];
        in.Seek(68 + 112 * uint64_t {j});
        in.Read(oh, sizeof oh);
        ModelFileObject o;
        std::memcpy(o.spareAt4.data(), oh + 4, 4);
        std::memcpy(o.spareAt36.data(), oh + 36, 12);
        for (size_t k = 0; k < 16; ++k) o.matrix[k] = LoadF32Le(oh + 48 + 4 * k);
        o.name = ReadName(in, LoadU32Le(oh), 32);
        const uint32_t nv = LoadU32Le(oh + 8), nf = LoadU32Le(oh + 12), nn = LoadU32Le(oh + 16),
                       np = LoadU32Le(oh + 20);
        const uint32_t vAt = LoadU32Le(oh + 24), nAt = LoadU32Le(oh + 28), pAt = LoadU32Le(oh + 32);

        FitsInFile(in, vAt, nv, 16);
        in.Seek(vAt);
        for (uint32_t i = 0; i < nv; ++i) {
            const auto r = ReadArray<16>(in);
            o.vertices.push_back({LoadF32Le(&r[0]), LoadF32Le(&r[4]), LoadF32Le(&r[8]), LoadU16Le(&r[12]),
                                  LoadU16Le(&r[14])});
        }
        FitsInFile(in, nAt, uint64_t {nf} + nn, 16);
        in.Seek(nAt);
        for (uint64_t i = 0; i < uint64_t {nf} + nn; ++i) {
            const auto r = ReadArray<16>(in);
            (i < nf ? o.faceNormals : o.vertexNormals)
                .push_back({LoadF32Le(&r[0]), LoadF32Le(&r[4]), LoadF32Le(&r[8]), LoadU32Le(&r[12])});
        }
        FitsInFile(in, pAt, np, 40);
        in.Seek(pAt);
        for (uint32_t i = 0; i < np; ++i) {
            const auto r = ReadArray<40>(in);
            ModelFilePolygon p;
            p.normalIndex = LoadI32Le(&r[0]);
            for (int k = 0; k < 3; ++k) p.v[k] = LoadU16Le(&r[4 + 2 * k]);
            p.materialIndex = LoadU16Le(&r[10]);
            for (int k = 0; k < 6; ++k) p.uv[k] = LoadF32Le(&r[12 + 4 * k]);
            p.spare = LoadU32Le(&r[36]);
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
