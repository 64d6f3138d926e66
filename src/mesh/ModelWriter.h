#pragma once
// Writes model files ("*.qmo"): the layout LoadMesh reads, from plain records.
// Pure computation over memory, no GL, no Qt.
#include "mesh/ModelLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

struct ModelFileVertex {
    float x, y, z;
    uint16_t attr = 0;
    uint16_t spare = 0;  // bytes 14 and 15
};
struct ModelFileNormal {
    float x, y, z;
    uint32_t spare = 0;  // bytes 12 to 15
};
// One triangle. Indices are model-wide, as the reader uses them.
struct ModelFilePolygon {
    int32_t normalIndex = 0;
    uint16_t v[3] = {0, 1, 2};
    uint16_t materialIndex = 0;
    float uv[6] = {0, 0, 1, 0, 0, 1};  // u, v of corners 0, 1, 2
    uint32_t spare = 0;                // the last four bytes
};
struct ModelFileObject {
    std::string name;  // written as given; a name of 32 bytes has no zero byte
    std::vector<ModelFileVertex> vertices;
    std::vector<ModelFileNormal> faceNormals;
    std::vector<ModelFileNormal> vertexNormals;
    std::vector<ModelFilePolygon> polygons;
    std::array<float, 16> matrix {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<uint8_t, layout::kObjectSpareAt4Size> spareAt4 {};    // header bytes 4 to 7
    std::array<uint8_t, layout::kObjectSpareAt36Size> spareAt36 {};  // header bytes 36 to 47
};
// A material entry's 32 bytes; its name offset (bytes 20 to 23) is the writer's.
using MaterialEntryBytes = std::array<uint8_t, layout::kMaterialEntrySize>;
struct ModelFile {
    std::vector<std::string> publicMaterials;  // names, written with a zero byte after them
    // Public entries' bytes around their names, by entry; entries past the list are zero.
    std::vector<MaterialEntryBytes> publicEntryBytes;
    uint32_t otherMaterialCount = 0;  // entries of the second table
    // The second table's entries as they were; entries past the list are zero.
    std::vector<MaterialEntryBytes> otherEntryBytes;
    std::array<uint8_t, layout::kHeaderSpareSize> headerAt0 {};  // the header's two runs the reader skips
    std::array<uint8_t, layout::kHeaderSpareSize> headerAt44 {};
    std::vector<ModelFileObject> objects;
};

// The whole file: the header, the object headers at 68, then the material tables and
// their names, then each object's name, vertices, normals and polygons. Bytes the
// reader does not interpret are the model's spare fields (zero unless set).
std::vector<uint8_t> EncodeModelFile(const ModelFile& model);

}  // namespace qmo
