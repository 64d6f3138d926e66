// Writes the sample game directory: models and their "mat" folder.
#include "Fixtures.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

using namespace fixtures;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    ::mkdir((dir + "mat").c_str(), 0777);

    // 1. A cube textured with one LZ-compressed texture (material 22000).
    Model cube;
    cube.publicMaterials = {"crate"};
    cube.objects.push_back(CubeObject("crate", 1.0f, 1));
    WriteFile(dir + "crate.qmo", WriteModel(cube));
    WriteFile(dir + "mat/00022000.gct", GctFile(256, 256, LzChunkedBlock(FlatImage(256, 256, 7))));

    // 2. Two objects sharing the tables, three materials: LZ, zlib and stored chunks.
    Model ship;
    ship.publicMaterials = {"unused", "hull", "deck", "sail"};
    ship.otherMaterialCount = 1;
    ship.objects.push_back(CubeObject("hull", 1.0f, 3));
    Object mast = CubeObject("mast", 0.3f, 3, 8);
    for (Vertex& v : mast.vertices) v.y += 1.3f;
    for (Polygon& p : mast.polygons) p.normalIndex += 6;
    ship.objects.push_back(mast);
    for (Object& obj : ship.objects)
        for (Polygon& p : obj.polygons) p.materialIndex = static_cast<uint16_t>(p.materialIndex + 1);
    WriteFile(dir + "SHIP.QMO", WriteModel(ship));
    WriteFile(dir + "mat/00022001.gct", GctFile(256, 256, LzChunkedBlock(GradientImage(256, 256, true))));
    WriteFile(dir + "mat/00022002.gct", GctFile(128, 128, ZlibBlock(NoiseImage(128, 128, 3))));
    WriteFile(dir + "mat/00022003.gct", GctFile(64, 64, StoredChunksBlock(SolidImage(64, 64, 200, 40, 40))));

    // A flag whose only texture is a bitmap (material 22004).
    Model flag;
    flag.publicMaterials = {"a", "b", "c", "d", "flag"};
    Object cloth = CubeObject("flag", 1.0f, 1);
    for (Polygon& p : cloth.polygons) p.materialIndex = 4;
    flag.objects.push_back(cloth);
    WriteFile(dir + "flag.qmo", WriteModel(flag));
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 0xE06020u : 0xF0F0F0u;
    WriteFile(dir + "mat/00022004.bmp", Bmp24(64, 64, px));

    // 3. A model whose texture (material 22009) is missing.
    Model lost;
    lost.publicMaterials = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "lost"};
    Object o = CubeObject("lost", 1.0f, 1);
    for (Polygon& p : o.polygons) p.materialIndex = 9;
    lost.objects.push_back(o);
    WriteFile(dir + "untextured.qmo", WriteModel(lost));
    return 0;
}
