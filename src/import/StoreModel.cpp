/*
 * Turns the store's four tables into triangles grouped by object and hands them to BuildModelFile
 * for the finished model file. The loaded file is first loaded again into a second store, and it
 * serves as template only when all four tables match. Its objects then divide the faces by their
 * polygon counts; without a template every face goes into one object.
 */
#include "import/StoreModel.h"

#include "import/ModelBuilder.h"
#include "mesh/ModelDecoder.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"

#include <cstring>
#include <memory>
#include <optional>

namespace qmo {
namespace {

// Compares bits, not values: a NaN equals an identical NaN, while 0.0 and -0.0 differ. The counts
// are compared first, so memcmp stays inside both tables.
template <typename T, int32_t N>
bool SameTable(const Table<T, N>& a, const Table<T, N>& b) {
    return a.Count() == b.Count() && std::memcmp(a.Data(), b.Data(), sizeof(T) * size_t(a.Count())) == 0;
}

// The loaded file, when the store still holds exactly what it loads to.
std::optional<ModelFile> LoadedTemplate(const MeshStore& store, MaterialNumber startingMat, const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct Quiet : LineSink {
        void LogLine(const std::string&) override {}
    } quiet;
    try {
        // The tables lie inside the store, some 237 KB in all, so it goes on the heap rather than
        // the stack.
        auto probe = std::make_unique<MeshStore>();
        LoadMesh(path, startingMat, *probe, quiet);
        if (!SameTable(probe->vert, store.vert) || !SameTable(probe->vtnm, store.vtnm) ||
            !SameTable(probe->fvrt, store.fvrt) || !SameTable(probe->face, store.face))
            return std::nullopt;
        return ReadModelFile(path);
    } catch (const Exception&) {
        return std::nullopt;  // gone or changed since: no template
    }
}

}  // namespace

ModelFile ModelFileFromStore(const MeshStore& s, MaterialNumber startingMat, const std::string& loadedPath,
                             LineSink& account) {
    const std::optional<ModelFile> templ = LoadedTemplate(s, startingMat, loadedPath);
    ImportedMesh mesh;
    std::vector<int64_t> ends;  // each object's faces end here
    if (templ) {
        // Running totals: objects of 3 and 2 polygons give ends 3 and 5, so faces 0 to 2 belong to
        // the first and 3 to 4 to the second.
        int64_t end = 0;
        for (const ModelFileObject& o : templ->objects) {
            mesh.objects.push_back({o.name, {}});
            ends.push_back(end += int64_t(o.polygons.size()));
        }
    }
    // Makes the last end reach the face count, which the search below needs to stay inside `ends`.
    if (mesh.objects.empty() || ends.back() < s.face.Count()) {
        mesh.objects.push_back({"model", {}});
        ends.push_back(s.face.Count());
    }
    size_t object = 0;
    // A loop, not a single step, because objects may be empty: with ends 3, 3, 5, face 3 goes
    // straight to the third object.
    for (int32_t f = 0; f < s.face.Count(); ++f) {
        while (f >= ends[object]) ++object;
        if (!s.FaceDrawable(f)) continue;  // an index outside the tables has nothing to save
        const FaceRecord& face = s.face[f];
        // Subtracted in 64 bits so that it cannot overflow; material 22005 with starting material
        // 22000 gives index 5.
        const int64_t material = int64_t(face.material) - startingMat;
        if (material < 0 || material > 0xFFFF)
            throw Exception("Face " + std::to_string(f) + " has material " + std::to_string(face.material) +
                            ", which starting material " + std::to_string(startingMat) + " makes index " +
                            std::to_string(material) + ", outside 0 to 65535");
        // Four corners give (0, 1, 2) and (0, 2, 3); fewer than three give no triangle.
        for (int32_t k = 1; k + 1 < face.fvrtCount; ++k) {  // a fan, as the view draws it
            ImportedTriangle t;
            const int32_t corners[3] = {0, k, k + 1};
            for (int j = 0; j < 3; ++j) {
                const FvrtRecord& r = s.fvrt[face.firstFvrt + corners[j]];
                const Vec3& p = s.vert[r.vertexIndex];
                ImportedCorner& c = t.corner[j];
                c.pos[0] = p.x, c.pos[1] = p.y, c.pos[2] = p.z;
                c.uv[0] = r.u, c.uv[1] = r.v;
                c.fileVertex = r.vertexIndex;
                c.attr = r.vertexAttr & 0xFFFF;
            }
            const Vec3& n = s.vtnm[face.normalIndex];
            t.hasNormal = true;
            t.normal[0] = n.x, t.normal[1] = n.y, t.normal[2] = n.z;
            t.normalIndex = face.normalIndex;
            t.materialIndex = int32_t(material);
            // Only a three-cornered face is one triangle and can pass on its number; the pieces of
            // a larger face get -1.
            t.polygonIndex = face.fvrtCount == 3 ? f : -1;
            mesh.objects[object].triangles.push_back(t);
            ++mesh.triangleCount;
        }
    }
    return BuildModelFile(mesh, templ ? &*templ : nullptr, startingMat, account);
}

}  // namespace qmo
