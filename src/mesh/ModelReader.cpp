/*
 * Fills the mesh store from a model file and keeps a summary from which the log account is made.
 * The path overload of LoadMesh opens the file and passes it to the other, which runs ReadModel
 * and then WriteModelAccount, after a failure too. ReadModel takes the header, the material
 * tables, then object by object the vertices, normals and polygons, appending to the store as it
 * goes. The summary is filled in step with the reading, so its flags show how far a failed load
 * came.
 */
#include "mesh/ModelReader.h"

#include "mesh/MaterialName.h"
#include "mesh/ModelLayout.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Format.h"

#include <array>
#include <cstring>

namespace qmo {
namespace {

using namespace layout;

// A name of at most `max` bytes at `offset`, cut at its first zero byte; a file that
// ends early just gives the bytes that were there.
// Read in place, so that names in the read-ahead cost a copy and names elsewhere do not
// throw the read-ahead of the records away.
std::string ReadName(InputFile& f, uint32_t offset, size_t max) {
    // The buffer sets the limit: `max` must not exceed 256. The callers pass 256 for materials and
    // 32 for objects.
    std::array<char, kMaterialNameMax> buf {};
    const size_t n = f.ReadAt(offset, buf.data(), max);
    // Bounded by n as well as by the zero byte, since a name of full length has none.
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
    // The entry goes to the caller's buffer even when it is not kept, because the name offset is
    // taken from there. Both tables share the 32 places: 20 public entries leave room for 12 of
    // the other table. count_ stops at 32, so the index stays in range.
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

// Does nothing in AsRead mode. Offsets fit 32 bits and counts 33, so the 64-bit sum cannot wrap.
// With a file of 1000 bytes, offset 900 and 16-byte records, 6 records end at 996 and pass, while
// 7 end at 1012 and raise.
void RequireInside(const Bounds& bounds, uint64_t offset, uint64_t count, size_t size) {
    if (bounds.mode == TableBounds::CheckedFirst && count > 0 && offset + count * size > bounds.fileSize)
        throw EInOutError(kIoReadBeyondEof);
}

void ReadMaterials(InputFile& f, const ModelHeader& h, MaterialNumber startingMat, ModelSummary& out,
                   MaterialEntries& entries, const Bounds& bounds, ModelNames names) {
    const uint64_t back = f.Position();
    f.Seek(h.publicMaterialOffset);
    // Set after the seek, so that if the seek raises, the account ends with the PolygonObjects
    // line.
    out.publicTableReached = true;
    std::array<uint8_t, kMaterialEntrySize> entry {};
    RequireInside(bounds, h.publicMaterialOffset, h.publicMaterialCount, kMaterialEntrySize);
    for (uint32_t i = 0; i < h.publicMaterialCount; ++i) {
        entries.ReadNext(f, entry);
        // The entry was still read, so a table that runs past the end fails whether or not names
        // are wanted.
        if (names == ModelNames::Skip) continue;
        // The loop has no seek of its own: it relies on ReadName leaving the position at the next
        // entry.
        std::string name = ReadName(f, LoadU32Le(entry.data() + kMaterialNameOffset), kMaterialNameMax);
        // The number comes from the same AddMaterial call that the faces use, so a polygon with
        // material index i carries the number of public entry i.
        out.materials.push_back({MaterialTable::Public, i, std::move(name), AddMaterial(startingMat, i)});
    }
    f.Seek(h.otherMaterialOffset);
    RequireInside(bounds, h.otherMaterialOffset, h.otherMaterialCount, kMaterialEntrySize);
    for (uint32_t i = 0; i < h.otherMaterialCount; ++i) {
        entries.ReadNext(f, entry);
        if (names == ModelNames::Read) out.materials.push_back({MaterialTable::Other, i, {}, 0});
    }
    f.Seek(back);
}

}  // namespace

// The header is read from the current position, while its offsets and the object headers are
// sought from the file's start, so the input must stand at 0 on entry.
void ReadModel(InputFile& f, MaterialNumber startingMat, MeshStore& store, ModelSummary& out, TableBounds bounds,
               ModelNames names) {
    uint8_t hb[kHeaderSize];
    f.Read(hb, sizeof hb);
    const ModelHeader h {LoadU32Le(hb + kPublicMaterialCount), LoadU32Le(hb + kOtherMaterialCount),
                         LoadU32Le(hb + kPublicMaterialOffset), LoadU32Le(hb + kOtherMaterialOffset),
                         LoadU32Le(hb + kPolygonObjectCount)};
    // Set once all 68 bytes are in. A shorter file leaves it false, and then the account writes
    // nothing.
    out.headerRead = true;
    out.polygonObjectCount = h.polygonObjectCount;
    out.publicMaterialCount = h.publicMaterialCount;
    out.otherMaterialCount = h.otherMaterialCount;

    MaterialEntries entries;
    // The size is asked for only in CheckedFirst mode; the 0 used otherwise is not compared with
    // anything.
    const Bounds checked {bounds, bounds == TableBounds::CheckedFirst ? f.Size() : 0};
    ReadMaterials(f, h, startingMat, out, entries, checked, names);

    // Emptied only after the header and materials were read: a failure before this point leaves
    // the store's earlier contents, a later one leaves it empty or partly filled.
    store.ResetAll();
    // attr of the vertex at each VERT position filled in this load; 0 where none was.
    std::array<uint16_t, decltype(store.vert)::kCapacity> attrTable {};

    uint64_t nextObject = kHeaderSize;
    uint8_t rec[kObjectHeaderSize];
    RequireInside(checked, kHeaderSize, h.polygonObjectCount, kObjectHeaderSize);
    for (uint32_t j = 0; j < h.polygonObjectCount; ++j) {
        // The object's tables lie elsewhere and move the position, so the place of the next header
        // is kept in nextObject.
        f.Seek(nextObject);
        f.Read(rec, kObjectHeaderSize);
        nextObject += kObjectHeaderSize;
        ModelObject o;
        o.vertexCount = LoadU32Le(rec + kVertexCount);
        o.faceNormalCount = LoadU32Le(rec + kFaceNormalCount);
        o.vertexNormalCount = LoadU32Le(rec + kVertexNormalCount);
        o.polygonCount = LoadU32Le(rec + kPolygonCount);
        const uint32_t vertexOffset = LoadU32Le(rec + kVertexOffset), normalOffset = LoadU32Le(rec + kNormalOffset),
                       polygonOffset = LoadU32Le(rec + kPolygonOffset);
        for (size_t k = 0; k < 16; ++k) o.matrix[k] = LoadF32Le(rec + kMatrix + 4 * k);
        if (names == ModelNames::Read) o.name = ReadName(f, LoadU32Le(rec + kObjectNameOffset), kObjectNameMax);
        o.firstFace = store.face.Count();
        // Entered before its tables are read, so that a failure in them still leaves the object in
        // the summary with complete false. The reference taken next stays valid because the vector
        // does not grow again until the next object.
        out.objects.push_back(std::move(o));
        ModelObject& object = out.objects.back();

        uint8_t r[kPolygonRecordSize];
        f.Seek(vertexOffset);
        RequireInside(checked, vertexOffset, object.vertexCount, kVertexRecordSize);
        for (uint32_t k = 0; k < object.vertexCount; ++k) {
            f.Read(r, kVertexRecordSize);
            // The position is taken before the append. AddVert raises when the table is full, so p
            // is inside attrTable when it is used.
            const int32_t p = store.vert.Count();
            store.AddVert({LoadF32Le(r), LoadF32Le(r + 4), LoadF32Le(r + 8)});
            attrTable[static_cast<size_t>(p)] = LoadU16Le(r + kVertexAttr);
        }

        f.Seek(normalOffset);
        const uint64_t normalCount = uint64_t {object.faceNormalCount} + object.vertexNormalCount;
        RequireInside(checked, normalOffset, normalCount, kNormalRecordSize);
        // Both kinds go into one table, face normals before vertex normals, in file order.
        for (uint64_t k = 0; k < normalCount; ++k) {
            f.Read(r, kNormalRecordSize);
            store.AddVtnm({LoadF32Le(r), LoadF32Le(r + 4), LoadF32Le(r + 8)});
        }

        f.Seek(polygonOffset);
        RequireInside(checked, polygonOffset, object.polygonCount, kPolygonRecordSize);
        for (uint32_t k = 0; k < object.polygonCount; ++k) {
            f.Read(r, kPolygonRecordSize);
            // Where this face's corners will land, so it must be taken before they are appended:
            // with 6 FVRT entries present, first is 6 and the corners become 6, 7 and 8.
            const int32_t first = store.fvrt.Count();
            store.AddFace({static_cast<int32_t>(LoadU32Le(r + kPolygonNormalIndex)), 0,
                           AddMaterial(startingMat, LoadU16Le(r + kPolygonMaterial)), first, 3, 0, kFaceStamp});
            // Counted as soon as the face is in, so firstFace and faceCount match the store even
            // if a corner then fails to append.
            ++object.faceCount;
            for (size_t c = 0; c < 3; ++c) {
                const uint16_t vi = LoadU16Le(r + kPolygonVertices + 2 * c);
                // The index comes from the file and may lie past the table, which gives 0.
                // Vertices of earlier objects are found too; one that only a later object brings
                // still gives 0 here.
                const uint16_t attr = vi < attrTable.size() ? attrTable[vi] : 0;
                // A u, v pair takes 8 bytes: corner 1 has u at 12 + 8 = 20 and v at 24.
                store.AddFvrt({vi, attr, LoadF32Le(r + kPolygonUv + 8 * c), LoadF32Le(r + kPolygonUv + 4 + 8 * c)});
            }
        }
        object.complete = true;
    }
    f.Close();
}

// Works from the summary alone and stops at the first part that was not reached, so a failed load
// logs the beginning of what a full one would.
void WriteModelAccount(const ModelSummary& s, LineSink& log) {
    if (!s.headerRead) return;
    log.LogLine("PolygonObjects: " + std::to_string(s.polygonObjectCount));
    if (!s.publicTableReached) return;
    log.LogLine(std::to_string(s.publicMaterialCount) + " public materials");
    for (const ModelMaterial& m : s.materials)
        if (m.table == MaterialTable::Public)
            log.LogLine("Material #" + std::to_string(m.index) + ": FN = \"" + m.name + ".lif\", MAT = \"" +
                        MaterialFileStem(m.number) + ".mat\"");
    for (size_t j = 0; j < s.objects.size(); ++j) {
        const ModelObject& o = s.objects[j];
        log.LogLine("Object[" + std::to_string(j) + "]: " + o.name);
        log.LogLine("# of verts: " + std::to_string(o.vertexCount));
        log.LogLine("# of face normals: " + std::to_string(o.faceNormalCount));
        log.LogLine("# of vert normals: " + std::to_string(o.vertexNormalCount));
        log.LogLine("# of polygons: " + std::to_string(o.polygonCount));
        // An object that is not complete is the last one, since the read ended in it; its counts
        // are logged but not its matrix.
        if (!o.complete) break;
        log.LogLine("localMatrix follows:");
        for (size_t row = 0; row < 4; ++row) {
            std::string line;
            for (size_t col = 0; col < 4; ++col) {
                if (col) line += ' ';
                // Row 1, column 2 is matrix[6].
                line += FormatFloat("0.00", o.matrix[row * 4 + col]);
            }
            log.LogLine(line);
        }
    }
}

ModelSummary LoadMesh(InputFile& f, MaterialNumber startingMat, MeshStore& store, LineSink& log,
                      TableBounds bounds) {
    const bool logged = !log.DropsLines();  // a picture's load makes no lines
    ModelSummary summary;
    try {
        // When the sink drops lines, the returned summary has no materials and its objects have
        // empty names; counts, matrices and face ranges are filled either way.
        ReadModel(f, startingMat, store, summary, bounds, logged ? ModelNames::Read : ModelNames::Skip);
    } catch (...) {
        if (logged) WriteModelAccount(summary, log);
        // Passes the same exception on, after the account of what was read.
        throw;
    }
    if (logged) WriteModelAccount(summary, log);
    log.LogLine("done - VERT: " + std::to_string(store.vert.Count()) + ", VTNM: " +
                std::to_string(store.vtnm.Count()) + ", FVRT: " + std::to_string(store.fvrt.Count()) +
                ", FACE: " + std::to_string(store.face.Count()));
    return summary;
}

ModelSummary LoadMesh(const std::string& path, MaterialNumber startingMat, MeshStore& store, LineSink& log,
                      TableBounds bounds) {
    log.LogLine("");
    log.LogLine("Loading mesh " + path + "...");
    UntypedFile f;  // closed by the reader, or here on an error
    f.OpenRead(path);
    return LoadMesh(f, startingMat, store, log, bounds);
}

}  // namespace qmo
