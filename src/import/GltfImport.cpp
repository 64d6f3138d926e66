/*
 * Loads a glTF model with tinygltf and flattens its node tree into objects made of separate
 * triangles, in the model file's axes and corner order. ReadGltfModel parses the bytes and hands
 * the result to Reader. Reader walks the nodes twice through Visit, first counting triangles and
 * then reading them, so the second walk starts only when the total is within the limit. Accessor
 * data goes through Elements, whose constructor checks the bounds that At and Float then rely on.
 * Structural errors end in Fail, while unusable extras or normals merely leave a field unknown.
 */
#include "import/GltfImport.h"

#include "export/RoundTrip.h"
#include "platform/Exceptions.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

namespace qmo {
namespace {

using tinygltf::Accessor;
using tinygltf::Model;

[[noreturn]] void Fail(const GltfSource& s, const std::string& what) { throw Exception(s.label + ": " + what); }

bool NoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;  // images are not the model's: nothing to decode
}

constexpr uintmax_t kMaxBufferFile = uintmax_t {1} << 30;

// A buffer's file, named by its uri beside the input; none for input from memory.
bool ReadBuffer(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto* source = static_cast<const GltfSource*>(user);
    if (source->baseDir.empty()) {
        *err = "no files beside this input";
        return false;
    }
    // A regular file of bounded size: no device or pipe that never ends.
    std::error_code ec;
    // A path that is no regular file gives size 0 here, the same as an empty file, which is why
    // the next test asks for the file type again. An error from file_size stays in ec and is
    // tested first.
    const auto size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    if (ec || !std::filesystem::is_regular_file(path, ec) || size > kMaxBufferFile) {
        *err = path + " is not a file of at most 1 GiB";
        return false;
    }
    // No separate test for a failed open: read fails on a stream that did not open, and also when
    // the file has become shorter than the size measured above.
    std::ifstream f(path, std::ios::binary);
    out->resize(size);
    if (!f.read(reinterpret_cast<char*>(out->data()), std::streamsize(size))) {
        *err = "cannot read " + path;
        return false;
    }
    return true;
}
bool Exists(const std::string& path, void* user) {
    std::error_code ec;  // asked without opening it: a pipe would block; ReadBuffer says what is wrong
    // An input without a folder has no neighbours, so a uri is reported missing before the disk is
    // touched; an error from exists counts as missing too.
    return !static_cast<const GltfSource*>(user)->baseDir.empty() && std::filesystem::exists(path, ec);
}
std::string Expand(const std::string& path, void*) { return path; }
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// An accessor checked against its buffer view and buffer: element i, component c.
class Elements {
public:
    // Follows the index to accessor, buffer view and buffer, and fails at the first link that does
    // not hold. Afterwards At and Float read without tests of their own, so callers keep i below
    // Count() and c below Components(). It points into the model's buffer, so the Model must
    // outlive it.
    Elements(const GltfSource& s, const Model& m, int index, const std::string& what) {
        if (index < 0 || size_t(index) >= m.accessors.size()) Fail(s, what + ": accessor " + std::to_string(index) + " does not exist");
        const Accessor& a = m.accessors[size_t(index)];
        const std::string name = "accessor " + std::to_string(index) + " (" + what + ")";
        if (a.sparse.isSparse) Fail(s, name + " is sparse, which import does not read");
        if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) Fail(s, name + " has no buffer view");
        const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
        if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) Fail(s, name + ": its buffer view has no buffer");
        const std::vector<unsigned char>& buf = m.buffers[size_t(v.buffer)].data;
        // The length is compared with what is left after the offset, not added to it, so huge
        // values cannot wrap round.
        if (v.byteOffset > buf.size() || v.byteLength > buf.size() - v.byteOffset)
            Fail(s, name + ": its buffer view runs past the end of its buffer");
        type_ = a.componentType;
        components_ = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        if (components_ <= 0 || size <= 0) Fail(s, name + " has an unknown type");
        normalized_ = a.normalized;
        const uint64_t element = uint64_t(components_) * uint64_t(size);
        stride_ = v.byteStride ? v.byteStride : element;
        if (stride_ < element) Fail(s, name + ": its elements overlap (stride " + std::to_string(stride_) + ")");
        count_ = a.count;
        const uint64_t length = v.byteLength;
        // The last element needs its own bytes but not a whole stride. With 12-byte elements 32
        // bytes apart in a 76-byte view, (76 - 12) / 32 is 2, so three elements fit although 3 *
        // 32 is 96. Dividing instead of multiplying keeps a huge count from overflowing. An empty
        // accessor passes, as it has no element to read.
        const bool fits = count_ == 0 || (a.byteOffset <= length && element <= length - a.byteOffset &&
                                          (count_ - 1) <= (length - a.byteOffset - element) / stride_);
        if (!fits)
            Fail(s, name + " holds " + std::to_string(count_) + " elements, past the end of its buffer view (" +
                        std::to_string(length) + " bytes)");
        base_ = buf.data() + v.byteOffset + a.byteOffset;
    }
    uint64_t Count() const { return count_; }
    int Components() const { return components_; }
    int ComponentType() const { return type_; }
    // A double holds floats and 32-bit integers exactly. Values wider than a byte are copied out
    // with memcpy, since offset and stride need not align them.
    double At(uint64_t i, int c) const {
        const unsigned char* p = base_ + i * stride_;
        switch (type_) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p + 4 * c, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return Scale(p[c], 255.0);
        case TINYGLTF_COMPONENT_TYPE_BYTE: return Scale(static_cast<int8_t>(p[c]), 127.0);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return Scale(Load<uint16_t>(p + 2 * c), 65535.0);
        case TINYGLTF_COMPONENT_TYPE_SHORT: return Scale(Load<int16_t>(p + 2 * c), 32767.0);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return Load<uint32_t>(p + 4 * c);
        default: return Load<int32_t>(p + 4 * c);
        }
    }
    float Float(uint64_t i, int c) const {
        if (type_ == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            float f;
            std::memcpy(&f, base_ + i * stride_ + 4 * c, 4);
            return f;  // exactly as stored
        }
        return static_cast<float>(At(i, c));
    }

private:
    template <typename T>
    static T Load(const unsigned char* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // The signed types reach one step further down than up: -128 / 127 is about -1.008, which is
    // held at -1. Unsigned 255 / 255 gives exactly 1.
    double Scale(double v, double max) const { return normalized_ ? std::max(v / max, -1.0) : v; }

    const unsigned char* base_ = nullptr;
    uint64_t stride_ = 0, count_ = 0;
    int components_ = 0, type_ = 0;
    bool normalized_ = false;
};

void Want(const GltfSource& s, const Elements& e, int components, bool floatOnly, const std::string& what) {
    if (e.Components() != components || (floatOnly && e.ComponentType() != TINYGLTF_COMPONENT_TYPE_FLOAT))
        Fail(s, what + " is not " + (components == 3 ? "VEC3" : components == 2 ? "VEC2" : "SCALAR") +
                    (floatOnly ? " of floats" : ""));
}

using Matrix = std::array<double, 16>;  // column-major, as glTF stores it
constexpr Matrix kIdentity {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The product a * b, which applies b first and then a. The element at (row, c) lies at c * 4 +
// row, so a translation sits in 12 to 14.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r {};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// A full matrix of 16 numbers wins over separate translation, rotation and scale. Any of these
// three that is missing stays the identity.
Matrix LocalMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Matrix m;
        std::copy(n.matrix.begin(), n.matrix.end(), m.begin());
        return m;
    }
    Matrix t = kIdentity, r = kIdentity, s = kIdentity;
    if (n.translation.size() == 3) t[12] = n.translation[0], t[13] = n.translation[1], t[14] = n.translation[2];
    if (n.rotation.size() == 4) {
        const double x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
        // The rotation matrix of a unit quaternion, written column by column. A quarter turn about
        // z has z * z and z * w of 0.5, so the first column is 1 - 2 * 0.5 = 0, then 2 * 0.5 = 1,
        // then 0: the x axis lands on y.
        r = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
             2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
             2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
             0, 0, 0, 1};
    }
    if (n.scale.size() == 3) s[0] = n.scale[0], s[5] = n.scale[1], s[10] = n.scale[2];
    // Scale acts first, then rotation, then translation, as glTF defines; another order would let
    // the scale stretch the translation.
    return Multiply(t, Multiply(r, s));
}

// An index the export wrote as a float attribute; -1 for anything else.
int32_t IndexValue(double v) {
    // Below 2^24 a float holds whole numbers exactly, so a value that passes is the number that
    // was written. 7.0 gives 7, while 2.5, -1 and NaN give -1.
    return v >= 0 && v < (1 << 24) && v == std::floor(v) ? static_cast<int32_t>(v) : -1;
}

// The whole numbers under `key` in an object's extras; empty where they are anything else.
std::vector<int64_t> ExtrasList(const tinygltf::Value& extras, const char* key) {
    if (!extras.IsObject() || !extras.Has(key)) return {};
    const tinygltf::Value& list = extras.Get(key);
    if (!list.IsArray()) return {};
    std::vector<int64_t> out;
    out.reserve(list.ArrayLen());
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& v = list.Get(int(i));
        const double d = v.IsNumber() ? v.GetNumberAsDouble() : -1.5;
        // One bad entry empties the whole list, since leaving it out would shift later entries
        // onto the wrong triangles. The -1.5 set above for a non-number is not whole and fails
        // here. NaN differs from its own floor and infinity is past the bound, so neither reaches
        // the cast.
        if (d != std::floor(d) || std::abs(d) > double(1 << 30)) return {};
        out.push_back(int64_t(d));
    }
    return out;
}

class Reader {
public:
    Reader(const GltfSource& s, const Model& m) : s_(s), m_(m) {}

    ImportedMesh Read() {
        for (const tinygltf::Material& mat : m_.materials) {
            mesh_.materials.push_back(mat.name);
            const std::vector<int64_t> size = ExtrasList(mat.extras, kBitmapExtra);
            bitmaps_.push_back(size.size() == 2 ? CheckedBitmapSize(size[0], size[1]) : BitmapSize {});
        }
        std::vector<int> roots;
        const int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
        if (size_t(scene) < m_.scenes.size()) {
            roots = m_.scenes[size_t(scene)].nodes;
        } else {  // no scene: every node that is nobody's child
            std::vector<bool> child(m_.nodes.size(), false);
            for (const tinygltf::Node& n : m_.nodes)
                for (int c : n.children)
                    if (c >= 0 && size_t(c) < child.size()) child[size_t(c)] = true;
            for (size_t i = 0; i < m_.nodes.size(); ++i)
                if (!child[i]) roots.push_back(int(i));
        }
        // Every primitive counted before any is read: a model past the polygon limit
        // is refused without reading its data.
        for (int r : roots) Visit(r, kIdentity, true);
        // Past the limit the mesh goes back with its count and no objects; the builder refuses it
        // by that count.
        if (mesh_.triangleCount <= kImportMaxPolygons) {
            // The first walk has marked the nodes; without this the second would fail on its first
            // root as reached twice.
            visited_.clear();
            for (int r : roots) Visit(r, kIdentity, false);
        }
        return std::move(mesh_);
    }

private:
    void Visit(int index, const Matrix& parent, bool countOnly, int depth = 0) {
        // Bounds the recursion, and so the stack it uses. A root has depth 0, so 257 is the first
        // depth refused.
        if (depth > 256) Fail(s_, "nodes nested deeper than 256");
        if (index < 0 || size_t(index) >= m_.nodes.size()) Fail(s_, "node " + std::to_string(index) + " does not exist");
        // glTF nodes form trees. A node met again is part of a loop or has two parents, and
        // following it could go round without end or read its mesh twice.
        if (!visited_.insert(index).second) Fail(s_, "node " + std::to_string(index) + " is reached twice");
        const tinygltf::Node& n = m_.nodes[size_t(index)];
        const Matrix world = Multiply(parent, LocalMatrix(n));
        if (n.mesh >= 0) {
            if (size_t(n.mesh) >= m_.meshes.size()) Fail(s_, "mesh " + std::to_string(n.mesh) + " does not exist");
            const tinygltf::Mesh& mesh = m_.meshes[size_t(n.mesh)];
            if (countOnly) {
                for (size_t p = 0; p < mesh.primitives.size(); ++p) mesh_.triangleCount += Triangles(mesh, p);
            } else {
                ImportedObject object;
                object.name = NameFromUtf8(n.name.empty() ? mesh.name : n.name);
                for (size_t p = 0; p < mesh.primitives.size(); ++p) ReadPrimitive(mesh, p, world, object);
                mesh_.objects.push_back(std::move(object));
            }
        }
        for (int c : n.children) Visit(c, world, countOnly, depth + 1);
    }

    std::string Where(const tinygltf::Mesh& mesh, size_t p) const {
        return "primitive " + std::to_string(p) + " of mesh \"" + mesh.name + "\"";
    }

    // Checks what the count depends on: mode, POSITION and the accessors' bounds. Corners come
    // from the indices where there are any, else from the vertices in order, so 36 indices make 12
    // triangles even over 8 vertices.
    uint64_t Triangles(const tinygltf::Mesh& mesh, size_t p) const {
        const tinygltf::Primitive& prim = mesh.primitives[p];
        // -1 is what tinygltf's Primitive holds before a mode is set, and glTF's default mode is
        // triangles.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
            Fail(s_, Where(mesh, p) + " is not made of triangles (mode " + std::to_string(prim.mode) + ")");
        const auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) Fail(s_, Where(mesh, p) + " has no POSITION");
        const Elements positions(s_, m_, pos->second, "POSITION");
        const uint64_t corners = prim.indices >= 0 ? Elements(s_, m_, prim.indices, "indices").Count() : positions.Count();
        if (corners % 3 != 0)
            Fail(s_, Where(mesh, p) + " has " + std::to_string(corners) + " corners, not a whole number of triangles");
        return corners / 3;
    }

    void ReadPrimitive(const tinygltf::Mesh& mesh, size_t p, const Matrix& world, ImportedObject& object) {
        const tinygltf::Primitive& prim = mesh.primitives[p];
        // Comes before POSITION is dereferenced below: it fails for a primitive that has none.
        const uint64_t triangles = Triangles(mesh, p);
        auto attribute = [&](const char* name) -> std::optional<Elements> {
            const auto it = prim.attributes.find(name);
            if (it == prim.attributes.end()) return std::nullopt;
            return Elements(s_, m_, it->second, name);
        };
        const Elements positions = *attribute("POSITION");
        Want(s_, positions, 3, true, Where(mesh, p) + ": POSITION");
        const uint64_t vertices = positions.Count();
        // One vertex number i serves all attributes, so those present must have as many elements
        // as POSITION.
        auto sameCount = [&](const std::optional<Elements>& e, const char* name, int components) {
            if (!e) return;
            Want(s_, *e, components, false, Where(mesh, p) + ": " + name);
            if (e->Count() != vertices)
                Fail(s_, Where(mesh, p) + ": " + name + " has " + std::to_string(e->Count()) + " elements, POSITION " +
                             std::to_string(vertices));
        };
        const auto normals = attribute("NORMAL"), uvs = attribute("TEXCOORD_0");
        const auto fileVertex = attribute(kVertexIndexAttribute), materialIndex = attribute(kMaterialIndexAttribute);
        sameCount(normals, "NORMAL", 3);
        sameCount(uvs, "TEXCOORD_0", 2);
        for (const auto* e : {&fileVertex, &materialIndex}) sameCount(*e, "an index attribute", 1);
        // One number per triangle, or none: a tool that changed the triangles left a
        // list that no longer fits them.
        auto perTriangle = [&](const char* key) {
            std::vector<int64_t> list = ExtrasList(prim.extras, key);
            if (list.size() != triangles) list.clear();
            return list;
        };
        const std::vector<int64_t> polygons = perTriangle(kPolygonsExtra), normalIndices = perTriangle(kNormalsExtra);
        const int material = prim.material >= 0 && size_t(prim.material) < m_.materials.size() ? prim.material : -1;
        const BitmapSize bitmap = material >= 0 ? bitmaps_[size_t(material)] : BitmapSize {};
        std::optional<Elements> indices;
        if (prim.indices >= 0) {
            indices.emplace(s_, m_, prim.indices, "indices");
            const int t = indices->ComponentType();
            if (indices->Components() != 1 || (t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                               t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                               t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                Fail(s_, Where(mesh, p) + ": its indices are not unsigned integers");
        }
        // Vertices under an identity matrix skip the arithmetic, so their stored bits survive.
        const bool moved = world != kIdentity;
        for (uint64_t t = 0; t < triangles; ++t) {
            ImportedTriangle tri;
            tri.material = material;
            int32_t extra[3];  // each corner's material index
            bool normalsFinite = true;
            float n[3][3];
            for (int k = 0; k < 3; ++k) {
                // The corner's number within the primitive, for example 13 for corner 1 of
                // triangle 4. With indices it is then replaced by the vertex number found there.
                uint64_t i = 3 * t + uint64_t(k);
                if (indices) {
                    const double v = indices->At(i, 0);
                    // At and Float do not test i, so an index is held against the vertex count
                    // before any attribute is read with it.
                    if (v >= double(vertices))
                        Fail(s_, Where(mesh, p) + ": index " + std::to_string(uint64_t(v)) + " is past the end of its POSITION (" +
                                     std::to_string(vertices) + " elements)");
                    i = uint64_t(v);
                }
                // The export's corners are the file's last first.
                ImportedCorner& c = tri.corner[2 - k];
                // Negating z turns a triangle's winding round, and the reversed corners turn it
                // back: input corners 0, 1, 2 become corners 2, 1, 0.
                float gp[3] = {positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2)};
                if (moved) Transform(world, gp, 1.0);
                PositionFromExport(gp, c.pos);
                for (float v : c.pos)
                    if (!std::isfinite(v))
                        Fail(s_, Where(mesh, p) + ": vertex " + std::to_string(i) + " has a position that is not a finite number");
                if (uvs) {
                    const float st[2] = {uvs->Float(i, 0), uvs->Float(i, 1)};
                    UvFromExport(st, c.uv, bitmap);
                    if (!std::isfinite(c.uv[0]) || !std::isfinite(c.uv[1]))
                        Fail(s_, Where(mesh, p) + ": vertex " + std::to_string(i) + " has a TEXCOORD_0 that is not a finite number");
                }
                if (normals) {
                    float gn[3] = {normals->Float(i, 0), normals->Float(i, 1), normals->Float(i, 2)};
                    if (moved) Transform(world, gn, 0.0);
                    // Stored at 2 - k like the corner, so that n[j] belongs to tri.corner[j]. A
                    // normal that is not finite does not stop the import; it leaves the triangle
                    // without one.
                    PositionFromExport(gn, n[2 - k]);
                    for (float v : n[2 - k]) normalsFinite = normalsFinite && std::isfinite(v);
                }
                c.fileVertex = fileVertex ? IndexValue(fileVertex->At(i, 0)) : -1;
                extra[k] = materialIndex ? IndexValue(materialIndex->At(i, 0)) : -1;
            }
            tri.polygonIndex = polygons.empty() ? -1 : IndexValue(double(polygons[t]));
            tri.normalIndex = normalIndices.empty() ? -1 : IndexValue(double(normalIndices[t]));
            // The polygon's material only where its three corners agree on it.
            tri.materialIndex = extra[0] == extra[1] && extra[1] == extra[2] ? extra[0] : -1;
            if (normals && normalsFinite) {
                tri.hasNormal = true;
                // Equal corner normals are taken as they are, so a flat face keeps its exact
                // normal: three times (0, 0, 1) stays (0, 0, 1) and is not summed to (0, 0, 3).
                // Differing ones are added, which gives a direction between them.
                const bool same = std::memcmp(n[0], n[1], sizeof n[0]) == 0 && std::memcmp(n[1], n[2], sizeof n[0]) == 0;
                for (int c = 0; c < 3; ++c) tri.normal[c] = same ? n[0][c] : n[0][c] + n[1][c] + n[2][c];
            }
            object.triangles.push_back(tri);
        }
    }

    // w is 1 for a position and 0 for a direction, which the translation must not shift. The
    // result is built in r first because each row reads all of v.
    static void Transform(const Matrix& m, float v[3], double w) {
        double r[3];
        for (int row = 0; row < 3; ++row) r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * w;
        for (int row = 0; row < 3; ++row) v[row] = float(r[row]);
    }

    const GltfSource& s_;
    const Model& m_;
    ImportedMesh mesh_;
    std::vector<BitmapSize> bitmaps_;  // per material
    std::set<int> visited_;
};

}  // namespace

ImportedMesh ReadGltfModel(const GltfSource& source) {
    // tinygltf takes the length as an unsigned int, and the casts below would cut a larger size
    // short.
    if (source.size > std::numeric_limits<unsigned int>::max()) Fail(source, "too large to read");
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&NoImages, nullptr);
    loader.SetFsCallbacks({&Exists, &Expand, &ReadBuffer, &NoWrite, const_cast<GltfSource*>(&source)});
    Model model;
    std::string err, warn;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source.data);
    const bool ok = source.binary
                        ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes, static_cast<unsigned int>(source.size),
                                                      source.baseDir)
                        : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(source.data),
                                                     static_cast<unsigned int>(source.size), source.baseDir);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        Fail(source, "not a glTF file that can be read" + (err.empty() ? std::string() : ": " + err));
    }
    return Reader(source, model).Read();
}

}  // namespace qmo
