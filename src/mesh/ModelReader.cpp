#include "mesh/ModelReader.h"

#include "mesh/MaterialName.h"
#include "mesh/ModelCaption.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Format.h"

#include <array>
#include <cstring>

namespace qmo {
namespace {

constexpr size_t kHeaderSize = 68;
constexpr size_t kMaterialEntrySize = 32;
constexpr size_t kObjectHeaderSize = 112;
constexpr size_t kVertexRecordSize = 16;
constexpr size_t kNormalRecordSize = 16;
constexpr size_t kPolygonRecordSize = 40;
constexpr size_t kObjectNameMax = 32;
constexpr size_t kMaterialNameMax = 256;

uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
float F32(const unsigned char* p) {
    const uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A name of at most `max` bytes at `offset`, cut at its first zero byte; a file that
// ends early just gives the bytes that were there.
std::string ReadName(UntypedFile& f, uint32_t offset, size_t max) {
    std::array<char, kMaterialNameMax> buf {};
    f.Seek(offset);
    const size_t n = f.ReadCounted(buf.data(), max);
    size_t len = 0;
    while (len < n && buf[len] != '\0') ++len;
    return std::string(buf.data(), len);
}

struct ModelHeader {
    uint32_t publicMaterialCount, otherMaterialCount, publicMaterialOffset, otherMaterialOffset,
        polygonObjectCount;
};

class MaterialEntries {
public:
    void ReadNext(UntypedFile& f, std::array<unsigned char, kMaterialEntrySize>& entry) {
        if (count_ >= kMaxMaterialEntries)
            throw ETableFull("Model too large: at most " + std::to_string(kMaxMaterialEntries) +
                             " material entries are supported");
        f.Read(entry.data(), entry.size());
        entries_[static_cast<size_t>(count_++)] = entry;
    }

private:
    std::array<std::array<unsigned char, kMaterialEntrySize>, kMaxMaterialEntries> entries_ {};
    int count_ = 0;
};

void ReadMaterials(UntypedFile& f, const ModelHeader& h, MaterialNumber startingMat, LineSink& log,
                   MaterialEntries& entries) {
    const uint64_t back = f.Position();
    f.Seek(h.publicMaterialOffset);
    log.LogLine(std::to_string(h.publicMaterialCount) + " public materials");
    std::array<unsigned char, kMaterialEntrySize> entry {};
    for (uint32_t i = 0; i < h.publicMaterialCount; ++i) {
        entries.ReadNext(f, entry);
        const uint64_t after = f.Position();
        const std::string name = ReadName(f, U32(entry.data() + 20), kMaterialNameMax);
        log.LogLine("Material #" + std::to_string(i) + ": FN = \"" + name + ".lif\", MAT = \"" +
                    MaterialFileStem(AddMaterial(startingMat, i)) + ".mat\"");
        f.Seek(after);
    }
    f.Seek(h.otherMaterialOffset);
    for (uint32_t i = 0; i < h.otherMaterialCount; ++i) entries.ReadNext(f, entry);
    f.Seek(back);
}

}  // namespace

void LoadMesh(const std::string& path, MaterialNumber startingMat, MeshStore& store, LineSink& log,
              const CaptionSink& setCaption) {
    log.LogLine("");
    log.LogLine("Loading mesh " + path + "...");
    UntypedFile f;
    f.OpenRead(path);

    unsigned char hb[kHeaderSize];
    f.Read(hb, sizeof hb);
    const ModelHeader h {U32(hb + 24), U32(hb + 28), U32(hb + 32), U32(hb + 36), U32(hb + 40)};
    log.LogLine("PolygonObjects: " + std::to_string(h.polygonObjectCount));

    MaterialEntries entries;
    ReadMaterials(f, h, startingMat, log, entries);

    store.ResetAll();
    // attr of the vertex at each VERT position filled in this load; 0 where none was.
    std::array<uint16_t, decltype(store.vert)::kCapacity> attrTable {};

    uint64_t nextObject = kHeaderSize;
    unsigned char rec[kObjectHeaderSize];
    for (uint32_t j = 0; j < h.polygonObjectCount; ++j) {
        f.Seek(nextObject);
        f.Read(rec, kObjectHeaderSize);
        nextObject += kObjectHeaderSize;
        const uint32_t vertexCount = U32(rec + 8), faceNormalCount = U32(rec + 12),
                       vertexNormalCount = U32(rec + 16), polygonCount = U32(rec + 20);
        const uint32_t vertexOffset = U32(rec + 24), normalOffset = U32(rec + 28), polygonOffset = U32(rec + 32);
        float matrix[16];
        for (int k = 0; k < 16; ++k) matrix[k] = F32(rec + 48 + 4 * k);

        log.LogLine("Object[" + std::to_string(j) + "]: " + ReadName(f, U32(rec), kObjectNameMax));
        log.LogLine("# of verts: " + std::to_string(vertexCount));
        log.LogLine("# of face normals: " + std::to_string(faceNormalCount));
        log.LogLine("# of vert normals: " + std::to_string(vertexNormalCount));
        log.LogLine("# of polygons: " + std::to_string(polygonCount));

        unsigned char r[kPolygonRecordSize];
        f.Seek(vertexOffset);
        for (uint32_t k = 0; k < vertexCount; ++k) {
            f.Read(r, kVertexRecordSize);
            const int32_t p = store.vert.Count();
            store.AddVert({F32(r), F32(r + 4), F32(r + 8)});
            attrTable[static_cast<size_t>(p)] = U16(r + 12);
        }

        f.Seek(normalOffset);
        const uint64_t normalCount = uint64_t {faceNormalCount} + vertexNormalCount;
        for (uint64_t k = 0; k < normalCount; ++k) {
            f.Read(r, kNormalRecordSize);
            store.AddVtnm({F32(r), F32(r + 4), F32(r + 8)});
        }

        f.Seek(polygonOffset);
        for (uint32_t k = 0; k < polygonCount; ++k) {
            f.Read(r, kPolygonRecordSize);
            const int32_t first = store.fvrt.Count();
            store.AddFace({static_cast<int32_t>(U32(r)), 0, AddMaterial(startingMat, U16(r + 10)), first, 3, 0,
                           kFaceStamp});
            for (int c = 0; c < 3; ++c) {
                const uint16_t vi = U16(r + 4 + 2 * c);
                const uint16_t attr = vi < attrTable.size() ? attrTable[vi] : 0;
                store.AddFvrt({vi, attr, F32(r + 12 + 8 * c), F32(r + 16 + 8 * c)});
            }
        }

        log.LogLine("localMatrix follows:");
        for (int row = 0; row < 4; ++row) {
            std::string line;
            for (int col = 0; col < 4; ++col) {
                if (col) line += ' ';
                line += FormatFloat("0.00", matrix[row * 4 + col]);
            }
            log.LogLine(line);
        }
    }
    f.Close();

    setCaption(ModelCaption(store));
    log.LogLine("done - VERT: " + std::to_string(store.vert.Count()) + ", VTNM: " +
                std::to_string(store.vtnm.Count()) + ", FVRT: " + std::to_string(store.fvrt.Count()) +
                ", FACE: " + std::to_string(store.face.Count()));
}

}  // namespace qmo
