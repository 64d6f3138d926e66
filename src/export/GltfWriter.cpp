/*
 * Turns an export scene into glTF, either as one binary block or as a .gltf with its .bin and
 * image files. Both ways build the same tinygltf model and differ in a callback that tells each
 * image where its bytes are: inside buffer 0, or in a file named by a URI. Geometry, indices and
 * embedded images are appended to that single buffer, each behind a buffer view, and the rest of
 * the model refers to them by index. The source file's own numbers travel along as additional
 * attributes and extras.
 */
#include "export/GltfWriter.h"

#include "export/OutputFiles.h"
#include "export/RoundTrip.h"
#include "export/SideFiles.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FilesReplaced.h"
#include "platform/FsPath.h"
#include "platform/Utf8Text.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <utility>

namespace qmo {

// JSON text has to be UTF-8. Any byte string can be read as Latin-1, so the fallback has a result
// for every name.
std::string Utf8Name(const std::string& name) { return IsUtf8(name) ? name : Latin1ToUtf8(name); }

namespace {

constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;

// Appends bytes to buffer 0 on a 4-byte boundary and returns the new buffer view.
int AddView(tinygltf::Model& m, const void* data, size_t size, int target) {
    std::vector<unsigned char>& buf = m.buffers[0].data;
    // Rounds up to a multiple of 4: 5 bytes become 8, and 8 stay 8. The offset must be taken after
    // this padding. The resize can move the buffer's memory, so data must not point into it.
    buf.resize((buf.size() + 3) & ~size_t {3}, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buf.size();
    view.byteLength = size;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + size);
    m.bufferViews.push_back(view);
    return static_cast<int>(m.bufferViews.size() - 1);
}

// The viewer's untextured grey, 0.7 on the screen, as glTF's linear factor:
// ((0.7 + 0.055) / 1.055)^2.4, which readers show as 0.7 again (178 of 255).
constexpr double kUntexturedLinear = 0.448;

int AddIndices(tinygltf::Model& m, const std::vector<uint32_t>& indices, size_t vertexCount) {
    tinygltf::Accessor a;
    // With 65535 vertices the highest index is 65534. One more vertex would need 65535, which glTF
    // keeps out of 16-bit indices because it is the primitive restart value.
    if (vertexCount <= 0xFFFF) {  // 16 bits where they reach: every reader takes them
        // No index is cut off as long as all are below vertexCount, so the count must belong to
        // the same primitive as the indices.
        const std::vector<uint16_t> narrow(indices.begin(), indices.end());
        a.bufferView = AddView(m, narrow.data(), narrow.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
        a.bufferView = AddView(m, indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }
    a.count = indices.size();
    a.type = TINYGLTF_TYPE_SCALAR;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

// The values lie back to back, so their number must be a multiple of components: 12 floats with 3
// components make 4 elements.
int AddAccessor(tinygltf::Model& m, const std::vector<float>& values, int components, int type, bool bounds) {
    tinygltf::Accessor a;
    a.bufferView = AddView(m, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    a.componentType = kFloat;
    a.count = values.size() / size_t(components);
    a.type = type;
    if (bounds) {
        // Starting from the opposite extremes, the first value of a component replaces both its
        // limits.
        a.minValues.assign(size_t(components), std::numeric_limits<double>::max());
        a.maxValues.assign(size_t(components), std::numeric_limits<double>::lowest());
        for (size_t i = 0; i < values.size(); ++i) {
            // The component cycles through the list: in a vec3 list, value 7 is a y, as 7 % 3 is
            // 1.
            const size_t c = i % size_t(components);
            a.minValues[c] = std::min(a.minValues[c], double(values[i]));
            a.maxValues[c] = std::max(a.maxValues[c], double(values[i]));
        }
    }
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

// {"key": [numbers], ...}, an application's own data where glTF allows it.
tinygltf::Value Extras(std::initializer_list<std::pair<const char*, const std::vector<int32_t>*>> lists) {
    // The numbers are copied into the result, so the lists pointed to need to live only for the
    // call.
    tinygltf::Value::Object object;
    for (const auto& [key, numbers] : lists) {
        tinygltf::Value::Array list;
        list.reserve(numbers->size());
        for (int32_t n : *numbers) list.emplace_back(n);
        object[key] = tinygltf::Value(std::move(list));
    }
    return tinygltf::Value(std::move(object));
}

// The model; `imageSource(model, i, image)` gives the glTF image of scene image i its source.
template <typename ImageSource>
tinygltf::Model BuildModel(const ExportScene& scene, const std::string& generator, ImageSource imageSource) {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = generator;
    // Views are placed in buffer 0, so it has to exist before the first AddView, which may already
    // come from imageSource.
    m.buffers.resize(1);

    // Only the images some material shows, each once, with the sampler the viewer sets.
    std::vector<int> textureOf(scene.images.size(), -1);
    int samplers[2] = {-1, -1};  // linear, nearest
    for (const ExportMaterial& mat : scene.materials) {
        // textureOf turns a scene image number into a glTF texture number. The two differ once an
        // image is unused: if only images 0 and 2 are shown, they become textures 0 and 1.
        if (mat.image < 0 || textureOf[size_t(mat.image)] >= 0) continue;
        const TextureImage& img = scene.images[size_t(mat.image)];
        // A reference, so the sampler made below is remembered for later images with the same
        // filter; at most two are made.
        int& sampler = samplers[img.nearest ? 1 : 0];
        if (sampler < 0) {
            tinygltf::Sampler s;
            s.magFilter = img.nearest ? TINYGLTF_TEXTURE_FILTER_NEAREST : TINYGLTF_TEXTURE_FILTER_LINEAR;
            s.minFilter = s.magFilter;
            s.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
            s.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
            m.samplers.push_back(s);
            sampler = static_cast<int>(m.samplers.size() - 1);
        }
        tinygltf::Image image;
        image.name = img.stem;
        // In the binary form this appends the PNG to buffer 0, so the images lie before the
        // geometry.
        imageSource(m, size_t(mat.image), image);
        m.images.push_back(image);
        tinygltf::Texture t;
        t.source = static_cast<int>(m.images.size() - 1);
        t.sampler = sampler;
        m.textures.push_back(t);
        textureOf[size_t(mat.image)] = static_cast<int>(m.textures.size() - 1);
    }
    // Kept in the scene's order without gaps, because a primitive's material number is used below
    // as it stands.
    for (const ExportMaterial& mat : scene.materials) {
        tinygltf::Material out;
        out.name = mat.name;
        // Set explicitly, since glTF's default metallic factor is 1, which would render the
        // surface as metal.
        out.pbrMetallicRoughness.metallicFactor = 0;
        out.pbrMetallicRoughness.roughnessFactor = 1;
        if (mat.image >= 0) {
            out.pbrMetallicRoughness.baseColorTexture.index = textureOf[size_t(mat.image)];
            out.pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
        } else {
            out.pbrMetallicRoughness.baseColorFactor = {kUntexturedLinear, kUntexturedLinear, kUntexturedLinear, 1};
        }
        out.doubleSided = false;
        // The texture coordinates of such an image were remapped using its size; width and height
        // go along so that the mapping can be reversed.
        if (mat.image >= 0 && scene.images[size_t(mat.image)].transposed) {
            const TextureImage& img = scene.images[size_t(mat.image)];
            const std::vector<int32_t> size {img.width, img.height};
            out.extras = Extras({{kBitmapExtra, &size}});
        }
        m.materials.push_back(out);
    }
    tinygltf::Scene sc;
    for (size_t o = 0; o < scene.objects.size(); ++o) {
        const ExportObject& obj = scene.objects[o];
        tinygltf::Mesh mesh;
        mesh.name = Utf8Name(obj.name);
        for (const ExportPrimitive& p : obj.primitives) {
            std::vector<float> pos, nrm, uv, file[2];
            for (const ExportVertex& c : p.vertices) {
                pos.insert(pos.end(), c.position, c.position + 3);
                nrm.insert(nrm.end(), c.normal, c.normal + 3);
                uv.insert(uv.end(), c.uv, c.uv + 2);
                // Stored as floats, since glTF allows 32-bit integers for indices only. A float
                // holds whole numbers exactly up to 16777216.
                file[0].push_back(float(c.file.vertex));
                file[1].push_back(float(c.file.material));
            }
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.material = p.material;
            // Bounds are asked for here alone: glTF requires min and max for positions.
            prim.attributes["POSITION"] = AddAccessor(m, pos, 3, TINYGLTF_TYPE_VEC3, true);
            prim.attributes["NORMAL"] = AddAccessor(m, nrm, 3, TINYGLTF_TYPE_VEC3, false);
            prim.attributes["TEXCOORD_0"] = AddAccessor(m, uv, 2, TINYGLTF_TYPE_VEC2, false);
            // The file's numbers for an exact way back; -1 where there is none.
            prim.attributes[kVertexIndexAttribute] = AddAccessor(m, file[0], 1, TINYGLTF_TYPE_SCALAR, false);
            prim.attributes[kMaterialIndexAttribute] = AddAccessor(m, file[1], 1, TINYGLTF_TYPE_SCALAR, false);
            prim.indices = AddIndices(m, p.indices, p.vertices.size());
            // One number per triangle does not fit among per-vertex attributes, so these lists go
            // into extras.
            prim.extras = Extras({{kPolygonsExtra, &p.polygons}, {kNormalsExtra, &p.normals}});
            mesh.primitives.push_back(prim);
        }
        m.meshes.push_back(mesh);
        // One node per mesh, listed in the scene: a mesh that no node refers to would not be
        // shown.
        tinygltf::Node node;
        node.name = mesh.name;
        node.mesh = static_cast<int>(m.meshes.size() - 1);
        m.nodes.push_back(node);
        sc.nodes.push_back(static_cast<int>(m.nodes.size() - 1));
    }
    m.scenes.push_back(sc);
    m.defaultScene = 0;
    return m;
}

tinygltf::TinyGLTF Writer() {
    tinygltf::TinyGLTF gltf;
    gltf.SetImageWriter(nullptr, nullptr);  // images are ours: PNG bytes or files already written
    return gltf;
}

// A file name as a URI: as it is when it is UTF-8 (JSON's text), else its bytes
// percent-encoded, which readers decode back to the same bytes.
std::string UriOf(const std::string& name) { return IsUtf8(name) ? name : PercentEncoded(name); }

std::vector<uint8_t> ReadWhole(const std::string& path) {
    UntypedFile f;
    f.OpenRead(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
    f.Read(bytes.data(), bytes.size());
    f.Close();
    return bytes;
}

// An upper bound of buffer 0's bytes: every image and attribute, each on a 4-byte boundary.
size_t BufferBytes(const ExportScene& scene, const EncodedImages& pngs) {
    // Each block may need up to 3 bytes of padding, and indices are counted at 4 bytes though they
    // may take 2. A primitive of 4 vertices and 6 indices counts 160 + 24 + 18 = 202 bytes, the 18
    // being the padding for five attributes and the indices.
    size_t n = 0;
    for (const std::vector<uint8_t>& png : pngs) n += png.size() + 3;
    for (const ExportObject& obj : scene.objects)
        for (const ExportPrimitive& p : obj.primitives)
            n += p.vertices.size() * (3 + 3 + 2 + 1 + 1) * sizeof(float) + p.indices.size() * 4 + 6 * 3;
    return n;
}

// An output stream's bytes appended to a vector.
struct VectorBuf : std::streambuf {
    explicit VectorBuf(size_t reserve) { out.reserve(reserve); }
    std::vector<uint8_t> out;
    int_type overflow(int_type c) override {
        // eof means there is no character to store; not_eof then turns it into a value that still
        // reports success.
        if (c != traits_type::eof()) out.push_back(static_cast<uint8_t>(c));
        return traits_type::not_eof(c);
    }
    // Takes a whole block at once; without it the base class would pass each byte through
    // overflow.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out.insert(out.end(), s, s + n);
        return n;
    }
};

}  // namespace

std::vector<uint8_t> GlbBytes(const ExportScene& scene, const EncodedImages& pngs, const std::string& generator) {
    tinygltf::Model m = BuildModel(scene, generator, [&](tinygltf::Model& model, size_t i, tinygltf::Image& out) {
        // Done while the buffer is still empty, at the first image: one reservation spares copying
        // what is already there each time the buffer grows. Without images the buffer grows as
        // needed.
        if (model.buffers[0].data.empty()) model.buffers[0].data.reserve(BufferBytes(scene, pngs));
        // pngs is indexed like scene.images. Target 0 stands for no target, as the view holds
        // neither vertices nor indices.
        out.bufferView = AddView(model, pngs[i].data(), pngs[i].size(), 0);
        out.mimeType = "image/png";
    });
    // Written straight into the bytes returned, room made for the buffer and the JSON.
    VectorBuf bytes(m.buffers[0].data.size() + 64 * 1024);
    std::ostream os(&bytes);
    // The two flags turn pretty printing off and binary output on.
    if (!Writer().WriteGltfSceneToStream(&m, os, false, true)) throw Exception("Cannot write the glTF binary");
    // A plain return would copy the member, hence the explicit move.
    return std::move(bytes.out);
}

void WriteGltfFiles(const ExportScene& scene, const EncodedImages& pngs, const std::string& outPath,
                    const std::string& generator) {
    const std::filesystem::path out = FsPath(outPath);
    // "out/ship.gltf" gives dir "out/" and stem "ship". A bare file name gives an empty dir, so
    // names can be appended to it either way.
    const std::string dir = out.has_parent_path() ? PathString(out.parent_path()) + "/" : std::string();
    const std::string stem = PathString(out.stem());
    // The image names are settled before the model is built, since the JSON has to carry them.
    const std::vector<SideImage> images = PlaceSideImages(dir, stem, scene, pngs);
    SaveSideImages(dir, images, pngs);
    tinygltf::Model m = BuildModel(scene, generator, [&](tinygltf::Model&, size_t i, tinygltf::Image& image) {
        image.uri = images[i].name;
    });
    m.buffers[0].uri = UriOf(stem + ".bin");
    // tinygltf writes the JSON and the buffer under their own names: let it write into
    // a private directory beside the output, then save both into place.
    std::vector<uint8_t> json, bin;
    {
        StagingDir tmp(dir.empty() ? "." : dir);
        const std::string tmpJson = tmp.File(PathString(out.filename()));
        // The staged buffer goes by its URI, which may be percent-encoded; the final name below
        // uses the stem's own bytes, which that URI decodes to.
        const std::string tmpBin = tmp.File(m.buffers[0].uri);
        // The flags leave images and buffers out of the JSON, indent it, and choose text over
        // binary.
        if (!Writer().WriteGltfSceneToFile(&m, tmpJson, false, false, true, false))
            throw Exception("Cannot write " + outPath);
        // Both files are read inside the block, while tmp still exists.
        json = ReadWhole(tmpJson);
        bin = ReadWhole(tmpBin);
    }
    SaveBytes(dir + stem + ".bin", bin);
    SaveBytes(outPath, json);  // last: a .gltf is never there without its files
}

}  // namespace qmo
