#pragma once
// Writes model files ("*.qmo"): the layout LoadMesh reads, from plain records.
// Pure computation over memory, no GL, no Qt.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

struct ModelFileVertex {
    float x, y, z;
    uint16_t attr = 0;
};
struct ModelFileNormal {
    float x, y, z;
};
// One triangle. Indices are model-wide, as the reader uses them.
struct ModelFilePolygon {
    int32_t normalIndex = 0;
    uint16_t v[3] = {0, 1, 2};
    uint16_t materialIndex = 0;
    float uv[6] = {0, 0, 1, 0, 0, 1};  // u, v of corners 0, 1, 2
};
struct ModelFileObject {
    std::string name;  // written as given; a name of 32 bytes has no zero byte
    std::vector<ModelFileVertex> vertices;
    std::vector<ModelFileNormal> faceNormals;
    std::vector<ModelFileNormal> vertexNormals;
    std::vector<ModelFilePolygon> polygons;
    std::array<float, 16> matrix {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct ModelFile {
    std::vector<std::string> publicMaterials;  // names, written with a zero byte after them
    uint32_t otherMaterialCount = 0;           // entries of the second table, all zero
    std::vector<ModelFileObject> objects;
};

// The whole file: the header, the object headers at 68, then the material tables and
// their names, then each object's name, vertices, normals and polygons. Bytes the
// reader does not interpret are zero.
std::vector<uint8_t> EncodeModelFile(const ModelFile& model);

}  // namespace qmo
