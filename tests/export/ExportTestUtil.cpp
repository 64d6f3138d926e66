/*
 * Runs command-line programs on exported models and reads the models back as plain triangles for
 * tests to compare. The checker runs go through a shell, which sends their output to a file in a
 * temporary directory; the exit status or the text in that file gives the result. Both readers
 * fill the same ReadBack, so a test can treat glTF and OBJ alike, and a triangle refers to its
 * image by index into ReadBack's list. A reference out of range mostly ends in an exception from
 * at().
 */
#include "ExportTestUtil.h"

#include <tiny_gltf.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace exporttest {

ToolRun Qmotool(const std::string& args, const testutil::TempDir& d) {
    return testutil::RunQmotoolLine(args, d.Path());
}

bool ValidateGltf(const std::vector<std::string>& files, std::string& report) {
    const testutil::TempDir d;
    // An assignment in front of a command sets NODE_PATH for that one process, and node looks
    // there for modules. The quotes keep each path a single shell word.
    std::string cmd = std::string("NODE_PATH='") + GLTF_VALIDATOR_NODE_PATH + "' '" + NODE_EXECUTABLE + "' '" +
                      GLTF_VALIDATE_SCRIPT + "'";
    for (const std::string& f : files) cmd += " '" + f + "'";
    // The order of the redirections matters: 2>&1 copies where stdout points at that moment, so it
    // must follow the file for errors to land in the report too.
    const int rc = testutil::RunShell(cmd + " >" + d.File("report") + " 2>&1");
    report = testutil::ReadText(d.File("report"));
    // The hint only extends the text; the result still rests on the exit status alone.
    if (report.find("Cannot find module") != std::string::npos)
        report += "\nthe validator is not installed: run scripts/deps.sh";
    return rc == 0;
}

// The exit status is not used: when assimp fails, no line matches and the counts keep -1, which no
// real count equals.
AssimpCounts AssimpInfo(const std::string& file, const testutil::TempDir& d) {
    testutil::RunShell(std::string("'") + ASSIMP_EXECUTABLE + "' info '" + file + "' >" + d.File("assimp") + " 2>&1");
    std::istringstream in(testutil::ReadText(d.File("assimp")));
    AssimpCounts c;
    for (std::string line; std::getline(in, line);) {
        auto field = [&](const char* name, int& out) {
            // rfind from position 0 tests for a prefix. Only a field still below zero is set, so
            // the first matching line wins, and atoi skips the blanks after the colon.
            if (out < 0 && line.rfind(name, 0) == 0) out = std::atoi(line.c_str() + std::strlen(name));
        };
        field("Meshes:", c.meshes);
        field("Faces:", c.faces);
        field("Materials:", c.materials);
    }
    return c;
}

// Widens 16-bit indices to 32 bits and takes the elements as tightly packed. An accessor of -1
// turns into a huge size_t, so at() throws for a primitive without indices.
static std::vector<uint32_t> Indices(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors.at(size_t(accessor));
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    const unsigned char* p = &m.buffers[size_t(v.buffer)].data[v.byteOffset + a.byteOffset];
    std::vector<uint32_t> out(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t x;
            std::memcpy(&x, p + i * 2, 2);
            out[i] = x;
        } else {
            // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that
            // returns void.
            EXPECT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
            std::memcpy(&out[i], p + i * 4, 4);
        }
    }
    return out;
}

ReadBack ReadGltf(const std::string& path) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(
        [](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
            return true;  // the images are read below, with QImage
        },
        nullptr);
    tinygltf::Model m;
    std::string err, warn;
    // The length test keeps size() - 4 from wrapping below zero on a short path.
    const bool binary = path.size() > 4 && path.substr(path.size() - 4) == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&m, &err, &warn, path)
                           : loader.LoadASCIIFromFile(&m, &err, &warn, path);
    EXPECT_TRUE(ok) << err;
    ReadBack r;
    r.generator = m.asset.generator;
    const std::string dir = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
    // Each glTF image adds one QImage, a null one where it cannot be decoded, so that a texture's
    // source also indexes this list.
    for (const tinygltf::Image& img : m.images) {
        if (img.bufferView >= 0) {
            const tinygltf::BufferView& v = m.bufferViews[size_t(img.bufferView)];
            const auto& data = m.buffers[size_t(v.buffer)].data;
            r.images.push_back(QImage::fromData(&data[v.byteOffset], int(v.byteLength), "PNG"));
        } else {
            r.images.push_back(QImage(QString::fromStdString(dir + img.uri)));
        }
    }
    // Copies count times components floats in one piece, which needs tightly packed float data: 24
    // positions are 72 floats, 288 bytes.
    auto floats = [&](int accessor, int components) {
        const tinygltf::Accessor& a = m.accessors[size_t(accessor)];
        const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
        const unsigned char* p = &m.buffers[size_t(v.buffer)].data[v.byteOffset + a.byteOffset];
        std::vector<float> out(a.count * size_t(components));
        std::memcpy(out.data(), p, out.size() * sizeof(float));
        return out;
    };
    for (const tinygltf::Node& node : m.nodes) {
        r.nodeNames.push_back(node.name);
        // A node without a mesh still gives its name. Node transforms are not applied, so
        // positions stay as the mesh stores them.
        if (node.mesh < 0) continue;
        for (const tinygltf::Primitive& prim : m.meshes[size_t(node.mesh)].primitives) {
            const std::vector<float> pos = floats(prim.attributes.at("POSITION"), 3);
            const std::vector<float> uv = floats(prim.attributes.at("TEXCOORD_0"), 2);
            const tinygltf::Material& mat = m.materials[size_t(prim.material)];
            const int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
            const std::vector<uint32_t> index = Indices(m, prim.indices);
            r.vertices += pos.size() / 3;
            // Written as t + 2 < size so that an empty list does not wrap and an incomplete last
            // triple is dropped.
            for (size_t t = 0; t + 2 < index.size(); t += 3) {
                Triangle tri;
                for (size_t k = 0; k < 3; ++k) {
                    const size_t i = index[t + k];
                    for (size_t c = 0; c < 3; ++c) tri.p[k][c] = pos.at(i * 3 + c);
                    tri.uv[k] = {uv.at(i * 2), uv.at(i * 2 + 1)};
                }
                tri.material = mat.name;
                // Two steps: the material names a texture, and the texture's source names the
                // image.
                tri.image = tex >= 0 ? m.textures[size_t(tex)].source : -1;
                r.triangles.push_back(tri);
            }
        }
    }
    return r;
}

// Reads in one pass, so vertices, texture coordinates and the material library must come before
// the faces that use them.
ReadBack ReadObj(const std::string& path) {
    ReadBack r;
    const std::string dir = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<float, 2>> vt;
    std::map<std::string, int> imageOf;     // material -> image
    std::map<std::string, int> imageIndex;  // file -> image
    std::string material;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string op;
        s >> op;
        if (op == "mtllib") {
            std::string name, current;
            s >> name;
            std::ifstream mtl(dir + name);
            for (std::string ml; std::getline(mtl, ml);) {
                std::istringstream ms(ml);
                std::string mop;
                ms >> mop;
                if (mop == "newmtl") {
                    ms >> current;
                    imageOf[current] = -1;
                } else if (mop == "map_Kd") {
                    std::string file;
                    ms >> file;
                    // Materials that name the same file share one image, which is loaded at its
                    // first use.
                    if (!imageIndex.count(file)) {
                        imageIndex[file] = int(r.images.size());
                        r.images.push_back(QImage(QString::fromStdString(dir + file)));
                    }
                    imageOf[current] = imageIndex[file];
                }
            }
        } else if (op == "o") {
            std::string name;
            std::getline(s >> std::ws, name);
            r.nodeNames.push_back(name);
        } else if (op == "v") {
            std::array<float, 3> p {};
            s >> p[0] >> p[1] >> p[2];
            v.push_back(p);
            ++r.vertices;
        } else if (op == "vt") {
            std::array<float, 2> t {};
            s >> t[0] >> t[1];
            vt.push_back({t[0], 1 - t[1]});  // OBJ counts v from the bottom row
        } else if (op == "usemtl") {
            s >> material;
        } else if (op == "f") {
            Triangle tri;
            for (size_t k = 0; k < 3; ++k) {
                std::string corner;
                s >> corner;
                // atoi stops at the slash, so "7/3" gives vertex 7, stored as 6. Without a slash,
                // find returns npos, adding 1 wraps to 0, and the same number serves for the
                // texture coordinate. A missing corner gives 0, which wraps and makes at() throw.
                const size_t vi = size_t(std::atoi(corner.c_str())) - 1;
                const size_t ti = size_t(std::atoi(corner.c_str() + corner.find('/') + 1)) - 1;
                tri.p[k] = v.at(vi);
                tri.uv[k] = vt.at(ti);
            }
            tri.material = material;
            tri.image = imageOf.count(material) ? imageOf[material] : -1;
            r.triangles.push_back(tri);
        } else if (op == "#" && r.generator.empty()) {
            std::getline(s >> std::ws, r.generator);
        }
    }
    return r;
}

// Taking off the floor wraps any coordinate into one tile: u = -0.25 becomes 0.75, column 48 of
// 64. The min is for a tiny negative u, whose fraction rounds to 1.0 and would land one past the
// edge.
QRgb TexelAt(const QImage& image, float u, float v) {
    const float fu = u - std::floor(u), fv = v - std::floor(v);
    const int x = std::min(image.width() - 1, int(fu * float(image.width())));
    const int y = std::min(image.height() - 1, int(fv * float(image.height())));
    return image.pixel(x, y);
}

// directory_iterator gives entries in no set order, so they are sorted for comparison with a fixed
// list. Subdirectories are named but not entered.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace exporttest
