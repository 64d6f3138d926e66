/*
 * Writes the models and textures that picture tests draw, into a temporary directory that goes
 * with the object. Models lie at the top and textures in "mat"; the box models differ in their
 * material range, which decides the texture files they need.
 */
#include "PictureGame.h"

#include <filesystem>

using namespace fixtures;

namespace testutil {

namespace {
Model BoxModel(int material, int materials) {
    Model m;
    // The name list runs one past the range in use: BoxModel(5, 1) lists m0 to m6.
    for (int i = 0; i <= material + materials; ++i) m.publicMaterials.push_back("m" + std::to_string(i));
    Object o = CubeObject("box", 1.0f, materials);
    for (Polygon& p : o.polygons) p.materialIndex = static_cast<uint16_t>(p.materialIndex + material);
    m.objects.push_back(o);
    return m;
}
}  // namespace

PictureGame::PictureGame() {
    std::error_code ec;
    std::filesystem::create_directory(File("mat"), ec);
    Model multi = BoxModel(0, 3);
    // A second, smaller box poking out of the first: faces hide one another.
    Object inner = CubeObject("inner", 0.45f, 3, 8);
    for (Vertex& v : inner.vertices) {
        v.x += 0.9f;
        v.y += 0.7f;
    }
    for (Polygon& p : inner.polygons) {
        // The second box's normal indices move up by 6, and its materials run the other way: 0
        // becomes 2, 1 stays and 2 becomes 0.
        p.normalIndex += 6;
        p.materialIndex = static_cast<uint16_t>(2 - p.materialIndex);
    }
    multi.objects.push_back(inner);
    WriteFile(File("multi.qmo"), WriteModel(multi));
    WriteFile(File("mat/00022000.gct"), GctFile(64, 32, LzChunkedBlock(GradientImage(64, 32, true))));
    WriteFile(File("mat/00022001.gct"), GctFile(32, 32, ZlibBlock(NoiseImage(32, 32, 5))));
    WriteFile(File("mat/00022002.gct"), GctFile(16, 16, StoredChunksBlock(SolidImage(16, 16, 40, 90, 200))));

    WriteFile(File("bitmap.qmo"), WriteModel(BoxModel(5, 1)));
    // As large as the bitmap texture: a smaller bitmap leaves most texels black.
    std::vector<uint32_t> px(256 * 256);
    // Squares of 32 pixels: the one at the origin is light, its neighbours at x = 32 and y = 32
    // are blue.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) px[static_cast<size_t>(y * 256 + x)] = ((x / 32 + y / 32) % 2) ? 0x2060E0u : 0xF0F0F0u;
    WriteFile(File("mat/00022005.bmp"), Bmp24(256, 256, px));

    WriteFile(File("lost.qmo"), WriteModel(BoxModel(9, 1)));
}

}  // namespace testutil
