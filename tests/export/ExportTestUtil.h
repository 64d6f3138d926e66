#pragma once
// Running qmotool and the outside checkers on exports, and reading exports back with
// readers independent of the writers: tinygltf's loader for glTF, a small OBJ reader.
#include "TestUtil.h"

#include <QImage>

#include <array>
#include <string>
#include <vector>

namespace exporttest {

using testutil::ToolRun;
ToolRun Qmotool(const std::string& args, const testutil::TempDir& scratch);

// The Khronos validator on the files: true when none has an error or a warning.
bool ValidateGltf(const std::vector<std::string>& files, std::string& report);

struct AssimpCounts {
    int meshes = -1, faces = -1, materials = -1;
};
AssimpCounts AssimpInfo(const std::string& file, const testutil::TempDir& scratch);

struct Triangle {
    std::array<std::array<float, 3>, 3> p;   // in the file's frame
    std::array<std::array<float, 2>, 3> uv;  // glTF's: v = 0 is the image's top row
    std::string material;
    int image = -1;  // into ReadBack::images
};

struct ReadBack {
    std::vector<Triangle> triangles;
    std::vector<QImage> images;
    std::vector<std::string> nodeNames;
    std::string generator;
    size_t vertices = 0;  // glTF: the primitives' vertices; OBJ: its "v" lines
};

ReadBack ReadGltf(const std::string& path);  // .glb or .gltf
ReadBack ReadObj(const std::string& path);

// The texel a sampler with nearest filtering and repeat reads at (u, v).
QRgb TexelAt(const QImage& image, float u, float v);

// Names of the entries of a directory, sorted.
std::vector<std::string> Listing(const std::string& dir);

}  // namespace exporttest
