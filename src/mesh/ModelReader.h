#pragma once
// Reads one model file ("*.qmo") into the mesh store and writes its account to a log.
// Safe on untrusted input: every read is bounded by the input, every append by its table.
#include "mesh/MeshStore.h"
#include "platform/Files.h"
#include "platform/LineSink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

// At most this many material entries are kept while reading; all are read and logged.
constexpr int kMaxMaterialEntries = 32;

// AsRead: a table is read record by record until the file ends in one, as the viewer
// reads. CheckedFirst: a table that cannot lie inside the file fails with "Read beyond
// end of file" before its first record, so a forged count costs nothing (qmotool).
enum class TableBounds { AsRead, CheckedFirst };

// Names cost a read each; a load nobody reads the names of skips them.
enum class ModelNames { Read, Skip };

enum class MaterialTable { Public, Other };

// One material entry read; only public entries have a name and a number.
struct ModelMaterial {
    MaterialTable table = MaterialTable::Public;
    uint32_t index = 0;  // within its table
    std::string name;    // cut at 256 bytes or its zero byte
    MaterialNumber number = 0;
};

// One object whose header (and name) was read. Its faces are the store's
// [firstFace, firstFace + faceCount): one per polygon appended.
struct ModelObject {
    std::string name;  // cut at 32 bytes or its zero byte
    uint32_t vertexCount = 0, faceNormalCount = 0, vertexNormalCount = 0, polygonCount = 0;
    std::array<float, 16> matrix {};  // row by row
    int32_t firstFace = 0;
    int32_t faceCount = 0;
    bool complete = false;  // its vertices, normals and polygons were all read
};

// What a read found, up to where it ended: after a failure it holds what was read
// before it, so the account tells as far as the file went.
struct ModelSummary {
    bool headerRead = false;
    uint32_t polygonObjectCount = 0, publicMaterialCount = 0, otherMaterialCount = 0;
    bool publicTableReached = false;
    std::vector<ModelMaterial> materials;  // public entries, then the other table's
    std::vector<ModelObject> objects;
};

// Reads the model from its header on into the store and `summary`, then closes the
// input. Raises EInOutError for file failures and ETableFull for a model that needs
// more room than a table; the store and `summary` keep what was read before.
void ReadModel(InputFile& in, MaterialNumber startingMat, MeshStore& store, ModelSummary& summary,
               TableBounds bounds = TableBounds::AsRead, ModelNames names = ModelNames::Read);

// The account of a read: "PolygonObjects: " and the lines after it, as far as the read
// went (the closing "done - ..." line is LoadMesh's).
void WriteModelAccount(const ModelSummary& summary, LineSink& log);

// Logs the load, opens the file and reads it with the overload below.
ModelSummary LoadMesh(const std::string& path, MaterialNumber startingMat, MeshStore& store, LineSink& log,
                      TableBounds bounds = TableBounds::AsRead);

// Reads an open input (ReadModel), then writes its account and the "done - ..." line;
// after a failure, the account of what was read, then the error. A sink that drops
// lines gets no names read.
ModelSummary LoadMesh(InputFile& in, MaterialNumber startingMat, MeshStore& store, LineSink& log,
                      TableBounds bounds = TableBounds::AsRead);

}  // namespace qmo
