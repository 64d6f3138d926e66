#include "mesh/ModelReader.h"

#include "mesh/MaterialName.h"
#include "mesh/ModelCaption.h"
#include "platform/ByteOrder.h"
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

// A name of at most `max` bytes at `offset`, cut at its first zero byte; a file that
// ends early just gives the bytes that were there.
// Read in place, so that names in the read-ahead cost a copy and names elsewhere do not
// throw the read-ahead of the records away.
std::string ReadName(InputFile& f, uint32_t offset, size_t max) {
    std::array<char, kMaterialNameMax> buf {};
    const size_t n = f.ReadAt(offset, buf.data(), max);
    size_t len = 0;
    while (len < n && buf[len] != '\0') ++len;
    return std::string(buf.data(), len);
}

struct ModelHeader {
    uint32_t publicMaterialCount, otherMaterialCount, publicMaterialOffset, otherMaterialOffset,
        polygonObjectCount;
};

// Every entry is read (a table past the end of the file fails the load); the first 32
// are kept, the rest only logged, since nothing of them is used.
class MaterialEntries {
public:
    void ReadNext(InputFile& f, std::array<uint8_t, kMaterialEntrySize>& entry) {
        f.Read(entry.data(), entry.size());
        if (count_ < kMaxMaterialEntries) entries_[static_cast<size_t>(count_++)] = entry;
    }

private:
    std::array<std::array<uint8_t, kMaterialEntrySize>, kMaxMaterialEntries> entries_ {};
    int count_ = 0;
};

// With TableBounds::CheckedFirst, `count` records of `size` bytes at `offset` must lie
// inside the file before the first is read: work stays bounded by the file's size. An
// empty table may point anywhere: nothing is read there.
struct Bounds {
    TableBounds mode;
    uint64_t fileSize;
};

void RequireInside(const Bounds& bounds, uint64_t offset, uint64_t count, size_t size) {
    if (bounds.mode == TableBounds::CheckedFirst && count > 0 && offset + count * size > bounds.fileSize)
        throw EInOutError(kIoReadBeyondEof);
}

void ReadMaterials(InputFile& f, const ModelHeader& h, MaterialNumber startingMat, LineSink& log,
                   MaterialEntries& entries, const Bounds& bounds) {
    const uint64_t back = f.Position();
    f.Seek(h.publicMaterialOffset);
    log.LogLine(std::to_string(h.publicMaterialCount) + " public materials");
    std::array<uint8_t, kMaterialEntrySize> entry {};
    RequireInside(bounds, h.publicMaterialOffset, h.publicMaterialCount, kMaterialEntrySize);
    for (uint32_t i = 0; i < h.publicMaterialCount; ++i) {
        entries.ReadNext(f, entry);
        if (log.DropsLines()) continue;
        const std::string name = ReadName(f, LoadU32Le(entry.data() + 20), kMaterialNameMax);
        log.LogLine("Material #" + std::to_string(i) + ": FN = \"" + name + ".lif\", MAT = \"" +
                    MaterialFileStem(AddMaterial(startingMat, i)) + ".mat\"");
    }
    f.Seek(h.otherMaterialOffset);
    RequireInside(bounds, h.otherMaterialOffset, h.otherMaterialCount, kMaterialEntrySize);
    for (uint32_t i = 0; i < h.otherMaterialCount; ++i) entries.ReadNext(f, entry);
    f.Seek(back);
}

}  // namespace

void LoadMesh(InputFile& f, MaterialNumber startingMat, MeshStore& store, LineSink& log,
              const CaptionSink& setCaption, TableBounds bounds) {
    uint8_t hb[kHeaderSize];
    f.Read(hb, sizeof hb);
    const ModelHeader h {LoadU32Le(hb + 24), LoadU32Le(hb + 28), LoadU32Le(hb + 32), LoadU32Le(hb + 36),
                         LoadU32Le(hb + 40)};
    log.LogLine("PolygonObjects: " + std::to_string(h.polygonObjectCount));

    MaterialEntries entries;
    const Bounds checked {bounds, bounds == TableBounds::CheckedFirst ? f.Size() : 0};
    ReadMaterials(f, h, startingMat, log, entries, checked);

    store.ResetAll();
    // attr of the vertex at each VERT position filled in this load; 0 where none was.
    std::array<uint16_t, decltype(store.vert)::kCapacity> attrTable {};

    uint64_t nextObject = kHeaderSize;
    uint8_t rec[kObjectHeaderSize];
    RequireInside(checked, kHeaderSize, h.polygonObjectCount, kObjectHeaderSize);
    for (uint32_t j = 0; j < h.polygonObjectCount; ++j) {
        f.Seek(nextObject);
        f.Read(rec, kObjectHeaderSize);
        nextObject += kObjectHeaderSize;
        const uint32_t vertexCount = LoadU32Le(rec + 8), faceNormalCount = LoadU32Le(rec + 12),
                       vertexNormalCount = LoadU32Le(rec + 16), polygonCount = LoadU32Le(rec + 20);
        const uint32_t vertexOffset = LoadU32Le(rec + 24), normalOffset = LoadU32Le(rec + 28),
                       polygonOffset = LoadU32Le(rec + 32);
        float matrix[16];
        for (int k = 0; k < 16; ++k) matrix[k] = LoadF32Le(rec + 48 + 4 * k);

        const bool logged = !log.DropsLines();  // a picture's load makes no lines
        if (logged) {
            log.LogLine("Object[" + std::to_string(j) + "]: " + ReadName(f, LoadU32Le(rec), kObjectNameMax));
            log.LogLine("# of verts: " + std::to_string(vertexCount));
            log.LogLine("# of face normals: " + std::to_string(faceNormalCount));
            log.LogLine("# of vert normals: " + std::to_string(vertexNormalCount));
            log.LogLine("# of polygons: " + std::to_string(polygonCount));
        }

        uint8_t r[kPolygonRecordSize];
        f.Seek(vertexOffset);
        RequireInside(checked, vertexOffset, vertexCount, kVertexRecordSize);
        for (uint32_t k = 0; k < vertexCount; ++k) {
            f.Read(r, kVertexRecordSize);
            const int32_t p = store.vert.Count();
            store.AddVert({LoadF32Le(r), LoadF32Le(r + 4), LoadF32Le(r + 8)});
            attrTable[static_cast<size_t>(p)] = LoadU16Le(r + 12);
        }

        f.Seek(normalOffset);
        const uint64_t normalCount = uint64_t {faceNormalCount} + vertexNormalCount;
        RequireInside(checked, normalOffset, normalCount, kNormalRecordSize);
        for (uint64_t k = 0; k < normalCount; ++k) {
            f.Read(r, kNormalRecordSize);
            store.AddVtnm({LoadF32Le(r), LoadF32Le(r + 4), LoadF32Le(r + 8)});
        }

        f.Seek(polygonOffset);
        RequireInside(checked, polygonOffset, polygonCount, kPolygonRecordSize);
        for (uint32_t k = 0; k < polygonCount; ++k) {
            f.Read(r, kPolygonRecordSize);
            const int32_t first = store.fvrt.Count();
            store.AddFace({static_cast<int32_t>(LoadU32Le(r)), 0, AddMaterial(startingMat, LoadU16Le(r + 10)), first,
                           3, 0, kFaceStamp});
            for (int c = 0; c < 3; ++c) {
                const uint16_t vi = LoadU16Le(r + 4 + 2 * c);
                const uint16_t attr = vi < attrTable.size() ? attrTable[vi] : 0;
                store.AddFvrt({vi, attr, LoadF32Le(r + 12 + 8 * c), LoadF32Le(r + 16 + 8 * c)});
            }
        }

        if (!logged) continue;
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

void LoadMesh(const std::string& path, MaterialNumber startingMat, MeshStore& store, LineSink& log,
              const CaptionSink& setCaption, TableBounds bounds) {
    log.LogLine("");
    log.LogLine("Loading mesh " + path + "...");
    UntypedFile f;  // closed by the reader, or here on an error
    f.OpenRead(path);
    LoadMesh(f, startingMat, store, log, setCaption, bounds);
}

}  // namespace qmo
