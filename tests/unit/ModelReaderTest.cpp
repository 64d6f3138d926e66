#include "TestUtil.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qmo;
using namespace fixtures;
using testutil::TempDir;
using testutil::VectorSink;

namespace {

struct Loaded {
    std::unique_ptr<MeshStore> store = std::make_unique<MeshStore>();
    VectorSink log;
    std::string caption = "Model Viewer";
    std::string error;  // empty when the load succeeded
};

Loaded Load(const std::string& path, int32_t startingMat = 22000, Loaded l = {}) {
    try {
        LoadMesh(path, startingMat, *l.store, l.log, [&](const std::string& c) { l.caption = c; });
    } catch (const Exception& e) {
        l.error = e.Message();
    }
    return l;
}

Loaded LoadBytes(const Bytes& bytes, int32_t startingMat = 22000) {
    TempDir d;
    WriteFile(d.File("m.qmo"), bytes);
    return Load(d.File("m.qmo"), startingMat);
}

Object Triangle(const std::string& name, float x0) {
    Object o;
    o.name = name;
    o.vertices = {{x0, 0, 0, 11}, {x0 + 1, 0, 0, 12}, {x0, 1, 0, 13}};
    o.faceNormals = {{0, 0, 1}};
    o.vertexNormals = {{0, 0, 1}, {0, 1, 0}};
    return o;
}

}  // namespace

TEST(LoadMesh, EmptyModelLogsHeaderAndZeroCounts) {
    TempDir d;
    WriteFile(d.File("empty.qmo"), WriteModel({}));
    const Loaded l = Load(d.File("empty.qmo"));
    EXPECT_EQ(l.error, "");
    EXPECT_EQ(l.log.lines, (std::vector<std::string> {"", "Loading mesh " + d.File("empty.qmo") + "...",
                                                      "PolygonObjects: 0", "0 public materials",
                                                      "done - VERT: 0, VTNM: 0, FVRT: 0, FACE: 0"}));
    EXPECT_EQ(l.caption, "Model Viewer: 0 faces, 0 vertices");
}

TEST(LoadMesh, TwoObjectsShareModelWideTablesAndTheLogTellsAll) {
    Model m;
    m.publicMaterials = {"steel", "wood", "glass"};
    m.otherMaterialCount = 2;
    Object a = Triangle("first", 0);
    a.polygons.push_back({0, {0, 1, 2}, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}});
    a.matrix = {-0.5f, 1, 1234.567f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, -30, 1};
    Object b = Triangle(std::string(32, 'N'), 5);  // 32 bytes, no zero byte
    b.polygons.push_back({3, {3, 4, 5}, 0, {}});
    b.polygons.push_back({5, {5, 7, 2047}, 1, {}});  // 7: no vertex there in this load
    m.objects = {a, b};
    const Loaded l = LoadBytes(WriteModel(m));
    ASSERT_EQ(l.error, "");
    const std::vector<std::string> expected {
        "", l.log.lines[1], "PolygonObjects: 2", "3 public materials",
        "Material #0: FN = \"steel.lif\", MAT = \"00022000.mat\"",
        "Material #1: FN = \"wood.lif\", MAT = \"00022001.mat\"",
        "Material #2: FN = \"glass.lif\", MAT = \"00022002.mat\"",
        "Object[0]: first", "# of verts: 3", "# of face normals: 1", "# of vert normals: 2", "# of polygons: 1",
        "localMatrix follows:", "-0.50 1.00 1234.57 0.00", "0.00 1.00 0.00 0.00", "0.00 0.00 1.00 0.00",
        "10.00 20.00 -30.00 1.00",
        "Object[1]: " + std::string(32, 'N'), "# of verts: 3", "# of face normals: 1", "# of vert normals: 2",
        "# of polygons: 2", "localMatrix follows:", "1.00 0.00 0.00 0.00", "0.00 1.00 0.00 0.00",
        "0.00 0.00 1.00 0.00", "0.00 0.00 0.00 1.00", "done - VERT: 6, VTNM: 6, FVRT: 9, FACE: 3"};
    EXPECT_EQ(l.log.lines, expected);
    EXPECT_EQ(l.caption, "Model Viewer: 3 faces, 6 vertices");

    const MeshStore& s = *l.store;
    EXPECT_EQ(s.vert[3].x, 5);  // the second object's first vertex is VERT 3
    const FaceRecord f0 = s.face[0];
    EXPECT_EQ(f0.material, 22002);
    EXPECT_EQ(f0.firstFvrt, 0);
    EXPECT_EQ(f0.fvrtCount, 3);
    EXPECT_EQ(f0.stamp, 0x7F0096FF);
    EXPECT_EQ(f0.reserved1 | f0.reserved2, 0);
    EXPECT_EQ(s.fvrt[1].u, 0.3f);
    EXPECT_EQ(s.fvrt[1].v, 0.4f);
    EXPECT_EQ(s.face[1].firstFvrt, 3);
    EXPECT_EQ(s.face[2].material, 22001);
    EXPECT_EQ(s.fvrt[3].vertexIndex, 3);
    EXPECT_EQ(s.fvrt[3].vertexAttr, 11);  // attr of VERT 3, the second object's first
    EXPECT_EQ(s.fvrt[7].vertexAttr, 0);   // VERT 7 was never filled
    EXPECT_EQ(s.fvrt[8].vertexAttr, 0);   // nor 2047
    EXPECT_TRUE(s.FaceDrawable(0));
    EXPECT_TRUE(s.FaceDrawable(1));
    EXPECT_FALSE(s.FaceDrawable(2));  // vertices 7 and 2047 lie past VERT
}

TEST(LoadMesh, MaterialFileNamesPadToEightCharacters) {
    Model m;
    m.publicMaterials = {"a", "b"};
    struct Case {
        int32_t start;
        const char* mat1;
    } cases[] = {{22000, "00022001.mat"}, {123456789, "123456790.mat"}, {-6, "000000-5.mat"}, {0, "00000001.mat"}};
    for (const Case& c : cases) {
        const Loaded l = LoadBytes(WriteModel(m), c.start);
        ASSERT_EQ(l.log.lines.size(), 7u);
        EXPECT_EQ(l.log.lines[5], std::string("Material #1: FN = \"b.lif\", MAT = \"") + c.mat1 + "\"");
    }
}

TEST(LoadMesh, NamesCutByTheEndOfTheFileLogTheBytesThere) {
    Model m;
    m.publicMaterials = {"mat"};
    Bytes bytes = WriteModel(m);
    // Point the material's name at the last two bytes of the file.
    const uint32_t at = static_cast<uint32_t>(bytes.size());
    bytes.push_back('h');
    bytes.push_back('i');
    const uint32_t entry = bytes[32] | bytes[33] << 8;
    for (int i = 0; i < 4; ++i) bytes[entry + 20 + i] = static_cast<uint8_t>(at >> (8 * i));
    const Loaded l = LoadBytes(bytes);
    EXPECT_EQ(l.error, "");
    EXPECT_EQ(l.log.lines[4], "Material #0: FN = \"hi.lif\", MAT = \"00022000.mat\"");
}

TEST(LoadMesh, MissingFileAndTruncationsRaiseIoErrors) {
    TempDir d;
    const Loaded missing = Load(d.File("none.qmo"));
    EXPECT_EQ(missing.error, "File not found");
    EXPECT_EQ(missing.log.lines.size(), 2u);

    // A file that ends inside the third vertex record.
    Model m;
    m.objects = {Triangle("t", 0)};
    Bytes bytes = WriteModel(m);
    const uint32_t vertexOffset = bytes[68 + 24] | bytes[68 + 25] << 8;
    bytes.resize(vertexOffset + 2 * 16 + 5);
    const Loaded l = LoadBytes(bytes);
    EXPECT_EQ(l.error, "Read beyond end of file");
    EXPECT_EQ(l.store->vert.Count(), 2);
    EXPECT_EQ(l.caption, "Model Viewer");
    EXPECT_EQ(l.log.lines.back(), "# of polygons: 0");
}

TEST(LoadMesh, SecondMaterialTablePastTheEndFailsBeforeAnyObject) {
    Model m;
    m.publicMaterials = {"a"};
    m.otherMaterialCount = 1;
    m.objects = {Triangle("t", 0)};
    Bytes bytes = WriteModel(m);
    const uint32_t beyond = static_cast<uint32_t>(bytes.size() - 10);
    for (int i = 0; i < 4; ++i) bytes[36 + i] = static_cast<uint8_t>(beyond >> (8 * i));
    const Loaded l = LoadBytes(bytes);
    EXPECT_EQ(l.error, "Read beyond end of file");
    EXPECT_EQ(l.log.lines.back(), "Material #0: FN = \"a.lif\", MAT = \"00022000.mat\"");
}

TEST(LoadMesh, EveryTruncatedPrefixFailsCleanlyOrLoads) {
    Model m;
    m.publicMaterials = {"a", "b"};
    m.otherMaterialCount = 1;
    Object a = Triangle("a", 0);
    a.polygons.push_back({0, {0, 1, 2}, 1, {}});
    m.objects = {a, Triangle("b", 2)};
    const Bytes whole = WriteModel(m);
    TempDir d;
    for (size_t n = 0; n < whole.size(); ++n) {
        WriteFile(d.File("cut.qmo"), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        const Loaded l = Load(d.File("cut.qmo"));
        EXPECT_TRUE(l.error == "Read beyond end of file" || l.error.empty()) << n << ": " << l.error;
        if (!l.error.empty()) {
            EXPECT_EQ(l.caption, "Model Viewer") << n;
        }
    }
}

TEST(LoadMesh, ModelsLargerThanATableAreRefused) {
    Model big;
    Object o;
    o.name = "big";
    o.vertices.resize(2050, {0, 0, 0, 0});
    big.objects = {o};
    Loaded l = LoadBytes(WriteModel(big));
    EXPECT_EQ(l.error, "Model too large: VERT holds at most 2049 records");
    EXPECT_EQ(l.store->vert.Count(), 2049);

    Model mats;
    mats.publicMaterials.assign(20, "m");
    mats.otherMaterialCount = 13;
    l = LoadBytes(WriteModel(mats));
    EXPECT_EQ(l.error, "Model too large: at most 32 material entries are supported");
    mats.otherMaterialCount = 12;
    EXPECT_EQ(LoadBytes(WriteModel(mats)).error, "");

    Model polys;
    Object p = Triangle("p", 0);
    p.polygons.assign(2050, Polygon {});
    polys.objects = {p};
    l = LoadBytes(WriteModel(polys));
    EXPECT_EQ(l.error, "Model too large: FACE holds at most 2049 records");
    EXPECT_EQ(l.store->fvrt.Count(), 3 * 2049);
}
