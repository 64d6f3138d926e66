#include "FullGame.h"

#include "Fixtures.h"
#include "mesh/MaterialName.h"
#include "mesh/MeshStore.h"

#include <cmath>
#include <filesystem>

namespace bench {

using namespace fixtures;

namespace {

// A ball as a 33 x 33 grid of longitudes and latitudes, 2048 triangles (those at the
// poles without area) plus one to fill FACE; closed, so some of it faces the viewer
// however it turns. The materials cover blocks of 8 x 4 cells, so faces are bound
// where a block changes.
Object BallObject() {
    constexpr int kN = 33;
    constexpr float kPi = 3.14159265f;
    Object o;
    o.name = "ball";
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            const float lon = 2 * kPi * float(x) / (kN - 1), lat = kPi * float(y) / (kN - 1);
            o.vertices.push_back({std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)});
        }
    o.faceNormals.push_back({0, 0, 1});
    auto tri = [&](int a, int b, int c, int material) {
        Polygon p;
        p.normalIndex = 0;
        p.materialIndex = static_cast<uint16_t>(material);
        const int corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            p.v[k] = static_cast<uint16_t>(corners[k]);
            p.uv[2 * k] = float(corners[k] % kN) / 4;  // each texture repeats over 4 cells
            p.uv[2 * k + 1] = float(corners[k] / kN) / 4;
        }
        o.polygons.push_back(p);
    };
    for (int y = 0; y + 1 < kN; ++y)
        for (int x = 0; x + 1 < kN; ++x) {
            const int i = y * kN + x, m = x / 8 + 4 * (y / 4);
            tri(i, i + 1, i + kN, m);  // drawn corners last to first: counter-clockwise from outside
            tri(i + 1, i + kN + 1, i + kN, m);
        }
    tri(kN, kN + 1, 2 * kN, 0);
    return o;
}

Bytes GameImage(int m) {
    switch (m % 5) {
    case 0: return GradientImage(256, 256, true);
    case 1: return NoiseImage(256, 256, uint32_t(m));
    case 2: return CheckersImage(256, 256, 8 + m % 3 * 8);
    case 3: return RadialImage(256, 256);
    default: return FlatImage(256, 256, uint32_t(m));
    }
}

}  // namespace

void WriteFullTexturedGame(const std::string& dir) {
    Model model;
    for (int m = 0; m < kFullGameMaterials; ++m) model.publicMaterials.push_back("mat" + std::to_string(m));
    model.objects.push_back(BallObject());
    static_assert(decltype(qmo::MeshStore::face)::kCapacity == 2049);
    WriteFile(dir + kFullGameModel, WriteModel(model));
    std::filesystem::create_directories(dir + "mat");
    for (int m = 0; m < kFullGameMaterials; ++m)
        WriteFile(dir + "mat/" + qmo::MaterialFileStem(kFullGameFirstMaterial + m) + ".gct",
                  GctFile(256, 256, LzChunkedBlock(GameImage(m))));
}

}  // namespace bench
