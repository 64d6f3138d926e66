/*
 * Builds model files in memory, damages some of them byte by byte, and compares what a load leaves
 * behind: table contents, log lines, window caption and error text. The helpers Load and LoadBytes
 * run LoadMesh and turn an Exception into text, so that the half-filled tables and the log of a
 * failed load can still be inspected. ReadModel is called directly where its summary or the thrown
 * type matters. The expected values rest on one load order: header, material tables, then for each
 * object its name, counts, vertices, normals, polygons and matrix. Fixed byte offsets in the tests
 * refer to the layout that WriteModel produces.
 */
#include "FailingFile.h"
#include "TestUtil.h"
#include "mesh/ModelCaption.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qmo;
using namespace fixtures;
using testutil::TempDir;
using testutil::VectorSink;

namespace {

// What remains after a load, failed or not. The store is held by pointer because its tables are
// fixed arrays of thousands of records, and so the result can be returned by moving.
struct Loaded {
    std::unique_ptr<MeshStore> store = std::make_unique<MeshStore>();
    VectorSink log;
    // Replaced only after LoadMesh has returned, so an unchanged "Model Viewer" in a result means
    // that the load threw.
    std::string caption = "Model Viewer";
    std::string error;  // empty when the load succeeded
};

// Takes a path or an open file object. With a path the log begins with two more lines, an empty
// one and "Loading mesh ...", which shifts every index into log.lines by two.
template <typename Source>
Loaded Load(Source&& source, int32_t startingMat = 22000) {
    Loaded l;
    try {
        // Store and log are filled in place, so whatever was read before an exception stays in the
        // result.
        LoadMesh(source, startingMat, *l.store, l.log);
        l.caption = ModelCaption(*l.store);
    } catch (const Exception& e) {
        l.error = e.Message();
    }
    return l;
}

// From memory: the log starts at the header's line.
Loaded LoadBytes(const Bytes& bytes, int32_t startingMat = 22000) {
    MemoryFile in(bytes.data(), bytes.size());
    return Load(in, startingMat);
}

// Adds three vertices and three normals to the model, one for the face and two for the vertices,
// and no polygon. x0 shifts the shape so that tests can tell whose vertex they look at, and the
// attributes 11 to 13 identify the corners.
Object Triangle(const std::string& name, float x0) {
    Object o;
    o.name = name;
    o.vertices = {{x0, 0, 0, 11}, {x0 + 1, 0, 0, 12}, {x0, 1, 0, 13}};
    o.faceNormals = {{0, 0, 1}};
    o.vertexNormals = {{0, 0, 1}, {0, 1, 0}};
    return o;
}

// Two objects, both material tables, a polygon: every kind of read.
Bytes SmallModel() {
    Model m;
    m.publicMaterials = {"a", "b"};
    m.otherMaterialCount = 1;
    Object a = Triangle("a", 0);
    // Normal 0, corners 0, 1 and 2, material 1, no texture coordinates. Object "b" gets no
    // polygon, which covers an object without faces.
    a.polygons.push_back({0, {0, 1, 2}, 1, {}});
    m.objects = {a, Triangle("b", 2)};
    return WriteModel(m);
}

// Points a u32 field of the file elsewhere.
void Put32At(Bytes& bytes, size_t at, uint32_t value) {
    // Lowest byte first: 0x17000044 becomes 44 00 00 17. The four bytes must already exist, as
    // nothing here grows the vector.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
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
    // These two entries are read but leave no trace in the expected log, which counts and lists
    // the three public ones alone.
    m.otherMaterialCount = 2;
    Object a = Triangle("first", 0);
    // The material index is added to the starting number, 22000 + 2 = 22002. The six floats are u,
    // v pairs in corner order, so corner 1 gets 0.3 and 0.4.
    a.polygons.push_back({0, {0, 1, 2}, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}});
    // Logged as four rows of four with two decimals, which rounds 1234.567 to 1234.57.
    a.matrix = {-0.5f, 1, 1234.567f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, -30, 1};
    Object b = Triangle(std::string(32, 'N'), 5);  // 32 bytes, no zero byte
    // Polygon indices count through the whole model and not from the object's start: vertices 3 to
    // 5 are this object's own, and normal 3 is its face normal, since the first object used
    // normals 0 to 2.
    b.polygons.push_back({3, {3, 4, 5}, 0, {}});
    b.polygons.push_back({5, {5, 7, 2047}, 1, {}});  // 7: no vertex there in this load
    m.objects = {a, b};
    const Loaded l = LoadBytes(WriteModel(m));
    ASSERT_EQ(l.error, "");
    const std::vector<std::string> expected {
        "PolygonObjects: 2", "3 public materials",
        "Material #0: FN = \"steel.lif\", MAT = \"00022000.mat\"",
        "Material #1: FN = \"wood.lif\", MAT = \"00022001.mat\"",
        "Material #2: FN = \"glass.lif\", MAT = \"00022002.mat\"",
        "Object[0]: first", "# of verts: 3", "# of face normals: 1", "# of vert normals: 2", "# of polygons: 1",
        "localMatrix follows:", "-0.50 1.00 1234.57 0.00", "0.00 1.00 0.00 0.00", "0.00 0.00 1.00 0.00",
        "10.00 20.00 -30.00 1.00",
        "Object[1]: " + std::string(32, 'N'), "# of verts: 3", "# of face normals: 1", "# of vert normals: 2",
        "# of polygons: 2", "localMatrix follows:", "1.00 0.00 0.00 0.00", "0.00 1.00 0.00 0.00",
        "0.00 0.00 1.00 0.00", "0.00 0.00 0.00 1.00", "done - VERT: 6, VTNM: 6, FVRT: 9, FACE: 3"};
    // The closing totals add up both objects: 2 x 3 vertices, 2 x (1 + 2) normals, 3 x 3 corners
    // and 1 + 2 faces.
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
    // Three corners are appended per polygon, so face k starts at corner 3k.
    EXPECT_EQ(s.face[1].firstFvrt, 3);
    EXPECT_EQ(s.face[2].material, 22001);
    EXPECT_EQ(s.fvrt[3].vertexIndex, 3);
    EXPECT_EQ(s.fvrt[3].vertexAttr, 11);  // attr of VERT 3, the second object's first
    // Indices 7 and 2047 lie inside the table's 2049 slots but past its 6 vertices. The load
    // accepts them, and their attribute is the zero that an unfilled slot holds.
    EXPECT_EQ(s.fvrt[7].vertexAttr, 0);   // VERT 7 was never filled
    EXPECT_EQ(s.fvrt[8].vertexAttr, 0);   // nor 2047
    EXPECT_TRUE(s.FaceDrawable(0));
    EXPECT_TRUE(s.FaceDrawable(1));
    EXPECT_FALSE(s.FaceDrawable(2));  // vertices 7 and 2047 lie past VERT
}

TEST(ReadModel, TheSummaryHoldsWhatWasReadUpToAFailure) {
    Bytes bytes = SmallModel();
    {
        MemoryFile in(bytes.data(), bytes.size());
        auto store = std::make_unique<MeshStore>();
        // Filled while reading and owned by the caller, which is why it can still be examined
        // after ReadModel has thrown.
        ModelSummary s;
        ReadModel(in, 100, *store, s);
        EXPECT_EQ(s.polygonObjectCount, 2u);
        // Both tables share one list, public entries first: two of them, then the other one at
        // index 2.
        ASSERT_EQ(s.materials.size(), 3u);
        EXPECT_EQ(s.materials[1].name, "b");
        EXPECT_EQ(s.materials[1].number, 101);
        EXPECT_EQ(s.materials[2].table, MaterialTable::Other);
        ASSERT_EQ(s.objects.size(), 2u);
        const ModelObject& a = s.objects[0];
        EXPECT_EQ(a.name, "a");
        EXPECT_EQ(a.vertexCount, 3u);
        EXPECT_EQ(a.faceNormalCount, 1u);
        EXPECT_EQ(a.vertexNormalCount, 2u);
        EXPECT_EQ(a.polygonCount, 1u);
        EXPECT_EQ(a.matrix[15], 1.0f);
        EXPECT_EQ(a.faceCount, 1);
        // An object without faces still records where its faces would begin, here after the single
        // face of "a".
        EXPECT_EQ(s.objects[1].firstFace, 1);
        EXPECT_EQ(s.objects[1].faceCount, 0);
        EXPECT_TRUE(s.objects[1].complete);
    }
    bytes.pop_back();  // the second object's last normal ends early
    MemoryFile in(bytes.data(), bytes.size());
    auto store = std::make_unique<MeshStore>();
    ModelSummary s;
    EXPECT_THROW(ReadModel(in, 100, *store, s, TableBounds::AsRead, ModelNames::Skip), EInOutError);
    // The object is entered before its tables are read, so the one that failed is listed too, with
    // complete left false.
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_TRUE(s.objects[0].complete);
    EXPECT_FALSE(s.objects[1].complete);
    EXPECT_EQ(s.objects[1].name, "");  // names skipped
    EXPECT_TRUE(s.materials.empty());
}

TEST(LoadMesh, MaterialFileNamesPadToEightCharacters) {
    Model m;
    m.publicMaterials = {"a", "b"};
    // The number is start + 1, filled with zeros on the left up to eight characters. Nine digits
    // are not cut, and -6 + 1 gives "-5" with the zeros before its minus sign.
    struct Case {
        int32_t start;
        const char* mat1;
    } cases[] = {{22000, "00022001.mat"}, {123456789, "123456790.mat"}, {-6, "000000-5.mat"}, {0, "00000001.mat"}};
    for (const Case& c : cases) {
        const Loaded l = LoadBytes(WriteModel(m), c.start);
        ASSERT_EQ(l.log.lines.size(), 5u);
        EXPECT_EQ(l.log.lines[3], std::string("Material #1: FN = \"b.lif\", MAT = \"") + c.mat1 + "\"");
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
    // Low two bytes of the public material table's offset, enough for a file this small. The entry
    // keeps the offset of its name 20 bytes in.
    const uint32_t entry = bytes[32] | bytes[33] << 8;
    Put32At(bytes, entry + 20, at);
    const Loaded l = LoadBytes(bytes);
    EXPECT_EQ(l.error, "");
    EXPECT_EQ(l.log.lines[2], "Material #0: FN = \"hi.lif\", MAT = \"00022000.mat\"");
}

TEST(LoadMesh, MissingFileAndTruncationsRaiseIoErrors) {
    TempDir d;
    const Loaded missing = Load(d.File("none.qmo"));
    EXPECT_EQ(missing.error, "File not found");
    // Both lines that a load by path starts with are logged before the file is opened, so they
    // appear even when it does not exist.
    EXPECT_EQ(missing.log.lines.size(), 2u);

    // A file that ends inside the third vertex record.
    Model m;
    m.objects = {Triangle("t", 0)};
    Bytes bytes = WriteModel(m);
    // The first object's record starts at byte 68 and holds its vertex offset 24 bytes in.
    const uint32_t vertexOffset = bytes[68 + 24] | bytes[68 + 25] << 8;
    // Keeps two whole vertex records of 16 bytes and 5 bytes of the third, hence the two vertices
    // in the store.
    bytes.resize(vertexOffset + 2 * 16 + 5);
    const Loaded l = LoadBytes(bytes);
    EXPECT_EQ(l.error, "Read beyond end of file");
    EXPECT_EQ(l.store->vert.Count(), 2);
    EXPECT_EQ(l.caption, "Model Viewer");
    // All four counts are logged before the first vertex is read, and the matrix lines come later,
    // so this is the last line reached.
    EXPECT_EQ(l.log.lines.back(), "# of polygons: 0");
}

TEST(LoadMesh, SecondMaterialTablePastTheEndFailsBeforeAnyObject) {
    Model m;
    m.publicMaterials = {"a"};
    m.otherMaterialCount = 1;
    m.objects = {Triangle("t", 0)};
    Bytes bytes = WriteModel(m);
    // Moves the second table to 10 bytes before the end, too few for its single 32-byte entry.
    Put32At(bytes, 36, static_cast<uint32_t>(bytes.size() - 10));
    const Loaded l = LoadBytes(bytes);
    EXPECT_EQ(l.error, "Read beyond end of file");
    EXPECT_EQ(l.log.lines.back(), "Material #0: FN = \"a.lif\", MAT = \"00022000.mat\"");
}

TEST(LoadMesh, EveryTruncatedPrefixFailsCleanlyOrLoads) {
    const Bytes whole = SmallModel();
    for (size_t n = 0; n < whole.size(); ++n) {
        // Starts with an empty file and ends one byte short of the whole, so every possible cut is
        // tried.
        const Loaded l = LoadBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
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
    // One record more than the table holds. The first 2049 stay in the store when the next is
    // refused.
    o.vertices.resize(2050, {0, 0, 0, 0});
    big.objects = {o};
    Loaded l = LoadBytes(WriteModel(big));
    EXPECT_EQ(l.error, "Model too large: VERT holds at most 2049 records");
    EXPECT_EQ(l.store->vert.Count(), 2049);

    Model polys;
    Object p = Triangle("p", 0);
    p.polygons.assign(2050, Polygon {});
    polys.objects = {p};
    l = LoadBytes(WriteModel(polys));
    EXPECT_EQ(l.error, "Model too large: FACE holds at most 2049 records");
    // The face is refused before its corners are added: the other order would leave 3 x 2050 here.
    // The corner table, with 8193 slots, is not full at that point.
    EXPECT_EQ(l.store->fvrt.Count(), 3 * 2049);
}

TEST(LoadMesh, MoreThan32MaterialEntriesAreAllLoggedAndTheModelLoads) {
    Model m;
    for (int i = 0; i < 40; ++i) m.publicMaterials.push_back("m" + std::to_string(i));
    m.otherMaterialCount = 7;
    Object o = Triangle("t", 0);
    o.polygons.push_back({0, {0, 1, 2}, 39, {}});
    m.objects = {o};
    const Bytes bytes = WriteModel(m);
    Loaded l = LoadBytes(bytes);
    ASSERT_EQ(l.error, "");
    // Two heading lines, 40 materials, ten lines for the object (its name, four counts, the matrix
    // title and four rows) and the closing line.
    ASSERT_EQ(l.log.lines.size(), 2u + 40 + 10 + 1);
    EXPECT_EQ(l.log.lines[1], "40 public materials");
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(l.log.lines[2 + i], "Material #" + std::to_string(i) + ": FN = \"m" + std::to_string(i) +
                                          ".lif\", MAT = \"000" + std::to_string(22000 + i) + ".mat\"");
    EXPECT_EQ(l.store->face[0].material, 22039);
    EXPECT_EQ(l.caption, "Model Viewer: 1 faces, 3 vertices");

    // Entries past the 32nd are still read: a second table running past the end of
    // the file fails the load.
    Bytes cut = bytes;
    // Six of the second table's seven entries still fit in front of the end, so the read of the
    // seventh fails.
    Put32At(cut, 36, static_cast<uint32_t>(cut.size() - 6 * 32));
    l = LoadBytes(cut);
    EXPECT_EQ(l.error, "Read beyond end of file");
    EXPECT_EQ(l.log.lines.back(), "Material #39: FN = \"m39.lif\", MAT = \"00022039.mat\"");
}

TEST(LoadMesh, AReadErrorAnywhereEndsTheLoadWithItsMessage) {
    const Bytes bytes = SmallModel();
    testutil::FailingFile whole(bytes);
    ASSERT_EQ(Load(whole).error, "");
    // Bytes the load asked for, not the size of the file. As the loop's limit it makes sure that
    // every n cuts off a read that really happens; from this number on, the load would succeed.
    const size_t total = whole.Delivered();
    // Every byte read can fail, the name reads' counted reads included: the error is
    // the device's, never taken for an end of file.
    for (size_t n = 0; n < total; ++n) {
        testutil::FailingFile in(bytes, n);
        const Loaded l = Load(in);
        EXPECT_EQ(l.error, testutil::kDeviceErrorText) << n;
        EXPECT_EQ(l.caption, "Model Viewer") << n;
    }
}

TEST(LoadMesh, CheckedFirstRefusesATableThatCannotLieInsideTheFileBeforeReadingIt) {
    const Bytes whole = SmallModel();
    const uint32_t huge = 0xFFFFFFFF;
    const std::string lastMaterial = "Material #1: FN = \"b.lif\", MAT = \"00022001.mat\"";
    // Each table is checked just before it is read and after its count is logged. A bad vertex
    // count therefore leaves an empty store, a bad face normal count leaves 3 vertices, and a bad
    // polygon count leaves 3 vertices and 3 normals.
    struct Case {
        std::string what;
        size_t at;  // the count's offset
        std::string lastLine;
        int verts, normals, faces;  // what the store holds at the error
    } cases[] = {
        {"public materials", 24, "4294967295 public materials", 0, 0, 0},
        {"other materials", 28, lastMaterial, 0, 0, 0},
        {"objects", 40, lastMaterial, 0, 0, 0},
        {"vertices", 68 + 8, "# of polygons: 1", 0, 0, 0},
        {"face normals", 68 + 12, "# of polygons: 1", 3, 0, 0},
        {"polygons", 68 + 20, "# of polygons: 4294967295", 3, 3, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = whole;
        Put32At(bytes, c.at, huge);
        MemoryFile in(bytes.data(), bytes.size());
        Loaded l;
        try {
            // Called directly because Load does not pass the bounds argument.
            LoadMesh(in, 22000, *l.store, l.log, TableBounds::CheckedFirst);
        } catch (const Exception& e) {
            l.error = e.Message();
        }
        EXPECT_EQ(l.error, "Read beyond end of file") << c.what;
        ASSERT_FALSE(l.log.lines.empty()) << c.what;
        EXPECT_EQ(l.log.lines.back(), c.lastLine) << c.what;
        EXPECT_EQ(l.store->vert.Count(), c.verts) << c.what;
        EXPECT_EQ(l.store->vtnm.Count(), c.normals) << c.what;
        EXPECT_EQ(l.store->face.Count(), c.faces) << c.what;
    }
    // An empty table may point past the end: nothing is read there.
    Bytes empty = WriteModel(Model {});
    // Byte 32 holds the offset of the public material table, whose count is zero here.
    Put32At(empty, 32, 0x17000044);
    MemoryFile in(empty.data(), empty.size());
    Loaded ok;
    EXPECT_NO_THROW(LoadMesh(in, 22000, *ok.store, ok.log, TableBounds::CheckedFirst));

    // As the viewer reads, the objects that are there are read and logged first.
    Bytes bytes = whole;
    Put32At(bytes, 40, huge);
    const Loaded asRead = LoadBytes(bytes);
    EXPECT_EQ(asRead.error, "Read beyond end of file");
    EXPECT_NE(std::find(asRead.log.lines.begin(), asRead.log.lines.end(), "Object[1]: b"), asRead.log.lines.end());
}
