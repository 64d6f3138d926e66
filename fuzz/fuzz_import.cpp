// The import: glTF (binary or text), OBJ, and the template's model file. Whatever the
// bytes, a model that is built fits the viewer's tables with every index inside them,
// and writes and reads back as itself; a template that decodes writes and reads back
// as itself.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "import/GltfImport.h"
#include "import/ModelBuilder.h"
#include "import/ObjImport.h"
#include "mesh/ModelDecoder.h"
#include "platform/Exceptions.h"

#include <optional>
#include <string>

namespace fuzz {
namespace {

std::vector<uint8_t> RoundTrip(const qmo::ModelFile& m) {
    const std::vector<uint8_t> bytes = qmo::EncodeModelFile(m);
    qmo::MemoryFile in(bytes.data(), bytes.size());
    const std::vector<uint8_t> again = qmo::EncodeModelFile(qmo::DecodeModelFile(in));
    Check(again == bytes, "a written model does not read back as itself");
    return bytes;
}

void CheckBuilt(const qmo::ModelFile& m) {
    int64_t vertices = 0, normals = 0, polygons = 0;
    for (const qmo::ModelFileObject& o : m.objects) {
        vertices += int64_t(o.vertices.size());
        normals += int64_t(o.faceNormals.size() + o.vertexNormals.size());
        polygons += int64_t(o.polygons.size());
        Check(o.name.size() <= 32, "an object name past 32 bytes");
    }
    Check(vertices <= qmo::kImportMaxVertices && normals <= qmo::kImportMaxNormals &&
              polygons <= qmo::kImportMaxPolygons,
          "a model past the viewer's tables");
    for (const qmo::ModelFileObject& o : m.objects)
        for (const qmo::ModelFilePolygon& p : o.polygons) {
            Check(p.v[0] < vertices && p.v[1] < vertices && p.v[2] < vertices, "a corner past the vertices");
            Check(p.normalIndex >= 0 && p.normalIndex < normals, "a normal index past the normals");
        }
    RoundTrip(m);
}

}  // namespace

// Input: a kind byte (glb, gltf, obj, template), then the file.
std::string Run_import(const uint8_t* data, size_t size) {
    if (size < 1) return {};
    const int kind = data[0] % 4;
    ++data, --size;
    struct NullSink : qmo::LineSink {
        void LogLine(const std::string&) override {}
    } sink;
    try {
        if (kind == 3) {
            qmo::MemoryFile in(data, size);
            RoundTrip(qmo::DecodeModelFile(in));
            return {};
        }
        qmo::ImportedMesh mesh;
        if (kind == 2) {
            // Every library it names is the input itself: the MTL's lines are fuzzed too.
            const std::string text(reinterpret_cast<const char*>(data), size);
            mesh = qmo::ReadObjModel(text, "in.obj", [&](const std::string&) { return std::optional<std::string>(text); });
        } else {
            qmo::GltfSource s;
            s.data = data;
            s.size = size;
            s.binary = kind == 0;
            s.label = "in";
            mesh = qmo::ReadGltfModel(s);
        }
        CheckBuilt(qmo::BuildModelFile(mesh, nullptr, 22000, sink));
        // The same with a template: its first object named as the input's first.
        qmo::ModelFile templ;
        templ.publicMaterials = {"a"};
        templ.objects.resize(1);
        templ.objects[0].name = mesh.objects.empty() ? "" : mesh.objects[0].name;
        templ.objects[0].vertices = {{0, 0, 0, 1, 2}, {1, 0, 0, 3, 4}, {0, 1, 0, 5, 6}};
        templ.objects[0].faceNormals = {{0, 0, 1, 7}};
        templ.objects[0].polygons.resize(1);
        CheckBuilt(qmo::BuildModelFile(mesh, &templ, 22000, sink));
    } catch (const qmo::Exception& e) {
        return e.Message();
    }
    return {};
}

}  // namespace fuzz
