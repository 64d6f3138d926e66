/*
 * Turns the mesh tables into objects, materials and indexed triangles ready for a writer. Each
 * object's faces are checked, mirrored into glTF's frame, cut into triangle fans and collected as
 * loose corners per material; once the object's faces are done, equal corners are merged into
 * shared vertices. Materials and images are numbered across the whole scene, primitives within
 * their object. Faces that cannot be drawn or hold non-finite numbers are counted and left out.
 */
#include "export/ExportScene.h"

#include "export/RoundTrip.h"
#include "export/VertexRemap.h"
#include "mesh/MaterialName.h"

#include <array>
#include <cmath>
#include <map>

namespace qmo {
namespace {

struct V {
    float x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
bool Finite(V a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Unit length, as glTF wants normals; false for a zero or non-finite vector.
bool Normalize(V& a) {
    // Summed in double: the square of a large float, such as 1e30, would overflow in float.
    const double len = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    // Written as !(len > 0) so that a NaN length fails too.
    if (!(len > 0) || !std::isfinite(len)) return false;
    a = {float(a.x / len), float(a.y / len), float(a.z / len)};
    return Finite(a);
}

V ToGltf(const Vec3& p) { return {p.x, p.y, -p.z}; }

// -0 as 0: equal values share a vertex even where a sign of zero differs.
float Z(float v) { return v + 0.0f; }

// The image's (u, v) of a texture coordinate (s, t), rows counted from the top.
std::array<float, 2> ImageUv(const TextureImage* image, float s, float t) {
    // Without an image, or with one that is not transposed, (s, t) already is the image's own
    // coordinate.
    if (!image || !image->transposed) return {s, t};
    return BitmapImageUv(s, t, image->width, image->height);
}

}  // namespace

std::vector<FaceRange> FaceRanges(const ModelSummary& model) {
    std::vector<FaceRange> ranges;
    // An object without faces would only become an empty range.
    for (const ModelObject& o : model.objects)
        if (o.faceCount > 0) ranges.push_back({o.name, o.firstFace, o.faceCount});
    return ranges;
}

ExportScene BuildExportScene(const MeshStore& s, const std::vector<FaceRange>& objects, FaceImages looks,
                             MaterialNumber startingMat) {
    ExportScene scene;
    scene.images = std::move(looks.images);
    // Keyed by the pair, as one material number can come with different images on different faces;
    // each pair becomes its own output material.
    std::map<std::pair<MaterialNumber, int>, int> materialIndex;
    auto materialOf = [&](MaterialNumber m, int image) {
        const auto [it, added] = materialIndex.try_emplace({m, image}, int(scene.materials.size()));
        if (added) {
            std::string name = "mat_" + MaterialFileStem(m);  // names all digits confuse some readers
            // A material past the 32 slots shows the texture bound before it.
            if (image >= 0 && scene.images[size_t(image)].stem != MaterialFileStem(m))
                name += "_" + scene.images[size_t(image)].stem;
            scene.materials.push_back({name, m, image});
        }
        return it->second;
    };
    std::vector<V> pos;  // one face's corners, reused from face to face
    std::vector<std::array<float, 2>> uv;
    std::vector<int32_t> fileVertex;
    for (const FaceRange& range : objects) {
        ExportObject object {range.name, {}};
        // Material index to position in object.primitives. corners grows in step with that vector,
        // so one position serves both.
        std::map<int, size_t> primitiveOf;
        std::vector<std::vector<ExportVertex>> corners;  // per primitive, three per triangle
        for (int32_t f = range.first; f < range.first + range.count; ++f) {
            if (!s.FaceDrawable(f)) {
                ++scene.skippedFaces;
                continue;
            }
            const FaceRecord& face = s.face[f];
            // Not counted as skipped, unlike the faces refused before and after this check.
            if (face.fvrtCount < 3) continue;  // no area: GL fills nothing either
            // Corners in drawing order: the store's last first.
            pos.clear();
            uv.clear();
            fileVertex.clear();
            bool finite = true;
            for (int32_t k = face.fvrtCount - 1; k >= 0; --k) {
                const FvrtRecord& r = s.fvrt[face.firstFvrt + k];
                pos.push_back(ToGltf(s.vert[r.vertexIndex]));
                uv.push_back({r.v, -r.u});
                fileVertex.push_back(r.vertexIndex);
                finite = finite && Finite(pos.back()) && std::isfinite(r.u) && std::isfinite(r.v);
            }
            // One bad corner drops the whole face, before a material or primitive is made for it.
            if (!finite) {
                ++scene.skippedFaces;
                continue;
            }
            V normal = ToGltf(s.vtnm[face.normalIndex]);
            // An unusable normal is rebuilt from the first three drawn corners, which run
            // counter-clockwise seen from the front. If those lie on one line, the normal points
            // along +z, towards the viewer.
            if (!Normalize(normal)) {
                normal = Cross(Sub(pos[1], pos[0]), Sub(pos[2], pos[0]));  // the front side
                if (!Normalize(normal)) normal = {0, 0, 1};
            }
            // Only looks.images was moved out above; faceImage is still whole. It is indexed by
            // face number, and a negative entry means no texture.
            const int image = looks.faceImage[size_t(f)];
            const int material = materialOf(face.material, image);
            auto [it, added] = primitiveOf.try_emplace(material, object.primitives.size());
            if (added) {
                object.primitives.push_back({material, {}, {}, {}, {}});
                corners.emplace_back();
            }
            // Both references are taken after the growth above, which may move the vectors'
            // elements.
            std::vector<ExportVertex>& out = corners[it->second];
            ExportPrimitive& primitive = object.primitives[it->second];
            primitive.polygons.insert(primitive.polygons.end(), pos.size() - 2, f);  // one per triangle of the fan
            primitive.normals.insert(primitive.normals.end(), pos.size() - 2, face.normalIndex);
            // Takes the starting offset off again: with startingMat 100, material 103 goes out as
            // 3. The subtraction is done in 64 bits.
            const int32_t fileMaterial = int32_t(int64_t(face.material) - startingMat);
            const TextureImage* shown = image >= 0 ? &scene.images[size_t(image)] : nullptr;
            auto corner = [&](size_t j) {
                const std::array<float, 2> t = ImageUv(shown, uv[j][0], uv[j][1]);
                out.push_back({{Z(pos[j].x), Z(pos[j].y), Z(pos[j].z)},
                               {Z(normal.x), Z(normal.y), Z(normal.z)},
                               {Z(t[0]), Z(t[1])},
                               {fileVertex[j], fileMaterial}});
            };
            // Corners 0 1 2 3 give (0, 1, 2) and (0, 2, 3), matching the two entries appended to
            // polygons and to normals above.
            for (size_t j = 1; j + 1 < pos.size(); ++j) {  // a fan from the first drawn corner
                corner(0);
                corner(j);
                corner(j + 1);
                ++scene.triangles;
            }
        }
        // Merging waits until here because an object's faces can alternate between materials.
        // Vertices are shared within a primitive, not between primitives.
        for (size_t p = 0; p < object.primitives.size(); ++p) {
            SharedVertices<ExportVertex> shared = ShareVertices(corners[p]);
            object.primitives[p].vertices = std::move(shared.vertices);
            object.primitives[p].indices = std::move(shared.indices);
        }
        // An object whose faces were all left out does not appear in the scene.
        if (!object.primitives.empty()) scene.objects.push_back(std::move(object));
    }
    return scene;
}

}  // namespace qmo
