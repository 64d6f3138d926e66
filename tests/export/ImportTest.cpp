// qmotool import: exact round trips through every format, the rebuild from geometry,
// the viewer's limits and hostile input.
#include "ExportTestUtil.h"
#include "import/GltfImport.h"
#include "import/ModelBuilder.h"
#include "import/ObjImport.h"
#include "mesh/ModelDecoder.h"
#include "mesh/ModelReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

using namespace fixtures;
using namespace exporttest;
using testutil::TempDir;

namespace {

// A linear congruential generator that wraps modulo 2^32 and keeps its state in the caller's seed.
// The same seed gives the same model on each run, so a failure can be repeated.
uint32_t Next(uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }
// Uses the upper 24 bits, which a float holds exactly, and maps them to [-1, 1): 0 gives -1, 2^23
// gives 0, and the largest value stays just below 1.
float Unit(uint32_t& seed) { return float(Next(seed) >> 8) / float(1 << 24) * 2.0f - 1.0f; }
// Takes the top byte because the low bits of such a generator repeat after a short period.
uint8_t Byte(uint32_t& seed) { return uint8_t(Next(seed) >> 24); }
template <size_t N>
void Fill(std::array<uint8_t, N>& a, uint32_t& seed) {
    for (uint8_t& b : a) b = Byte(seed);
}

// Every table at its capacity, 32 materials, a face normal shared by two polygons, a
// polygon on a vertex normal, and not one uninterpreted byte zero by design.
Model FullModel() {
    uint32_t seed = 7;
    Model m;
    Fill(m.headerAt0, seed);
    Fill(m.headerAt44, seed);
    for (int i = 0; i < 32; ++i) {
        m.publicMaterials.push_back("skin" + std::to_string(i));
        m.publicEntryBytes.emplace_back();
        Fill(m.publicEntryBytes.back(), seed);
        std::fill(m.publicEntryBytes.back().begin() + 20, m.publicEntryBytes.back().begin() + 24, 0);
    }
    m.otherMaterialCount = 2;
    m.otherEntryBytes.resize(2);
    for (auto& e : m.otherEntryBytes) Fill(e, seed);
    // Each row adds up to 1000 + 1000 + 49 = 2049, the most vertices, normals or polygons the
    // importer accepts, as the limit tests below show.
    const int vertices[3] = {1000, 1000, 49}, normals[3] = {1000, 1000, 49}, polygons[3] = {1000, 1000, 49};
    int vBase = 0, nBase = 0;
    for (int j = 0; j < 3; ++j) {
        Object o;
        // The last name fills all 32 bytes, the longest an object may have, so it leaves no room
        // for a terminating zero.
        o.name = j == 2 ? std::string(32, 'x') : "part" + std::to_string(j);
        Fill(o.spareAt4, seed);
        Fill(o.spareAt36, seed);
        for (float& f : o.matrix) f = Unit(seed);
        for (int i = 0; i < vertices[j]; ++i)
            o.vertices.push_back({Unit(seed), Unit(seed), Unit(seed), uint16_t(Next(seed)), uint16_t(Next(seed))});
        // All but one of an object's normals are face normals: 999, 999 and 48, each followed by a
        // single vertex normal.
        const int faceNormals = normals[j] - 1;
        for (int i = 0; i < normals[j]; ++i) {
            // Adding 2 puts z in [1, 3), so no normal has zero length. Braced initialisers are
            // evaluated from left to right, which keeps the draws from seed in a fixed order.
            Normal n {Unit(seed), Unit(seed), Unit(seed) + 2.0f, uint32_t(Next(seed))};
            (i < faceNormals ? o.faceNormals : o.vertexNormals).push_back(n);
        }
        for (int i = 0; i < polygons[j]; ++i) {
            Polygon p;
            // Vertex numbers run through the whole model, so the second object draws from 1000 to
            // 1999. A polygon may draw the same vertex twice, which the round trip has to keep as
            // well.
            for (uint16_t& v : p.v) v = uint16_t(vBase + int(Next(seed) % uint32_t(vertices[j])));
            // The first two polygons share a normal; the last is on the vertex normal.
            const int n = i == polygons[j] - 1 ? faceNormals : i == 1 ? 0 : i % faceNormals;
            // In the first object polygons 0 and 1 both get normal 0, polygon 500 gets 500 and
            // polygon 999 gets 999, the vertex normal. Normal 1 is left without a polygon, so a
            // normal that nothing uses must survive too.
            p.normalIndex = nBase + n;
            p.materialIndex = uint16_t(Next(seed) % 32);
            for (float& f : p.uv) f = Unit(seed) * 4;
            p.spare = Next(seed);
            o.polygons.push_back(p);
        }
        // The bases grow only after the object is filled; without them each object would point
        // into the first one's vertices and normals.
        vBase += vertices[j];
        nBase += normals[j];
        m.objects.push_back(std::move(o));
    }
    return m;
}

ToolRun Import(const std::string& args, const TempDir& scratch) { return Qmotool("import " + args, scratch); }

std::vector<std::string> SampleModels() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(SAMPLE_GAME_DIR))
        if (e.path().extension() == ".qmo") names.push_back(e.path().filename().string());
    // The directory's own order is not fixed; sorting makes the tests visit the models in the same
    // order on each run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The export's numbers and the template give back every byte, whatever the format.
TEST(ImportRoundTrip, EverySampleModelAndTheFullModelComeBackByteForByte) {
    TempDir dir;
    WriteFile(dir.File("full.qmo"), WriteModel(FullModel()));
    // The second cube's polygons use the first cube's normals (indices are model-wide).
    Model lidded;
    lidded.publicMaterials = {"hull", "deck"};
    lidded.objects = {CubeObject("cube", 1, 2), CubeObject("lid", 0.5f, 1, 8)};
    WriteFile(dir.File("lidded.qmo"), WriteModel(lidded));
    std::vector<std::string> models {dir.File("full.qmo"), dir.File("lidded.qmo")};
    for (const std::string& name : SampleModels()) models.push_back(std::string(SAMPLE_GAME_DIR) + "/" + name);
    // Two models are written above, so this asks for at least four samples. Without it an empty
    // sample directory would go unnoticed.
    ASSERT_GE(models.size(), 6u);
    for (const std::string& model : models) {
        const Bytes original = ReadFile(model);
        for (const std::string format : {"glb", "gltf", "obj"}) {
            // A new directory for each format, so a back.qmo from an earlier pass cannot be taken
            // for the result of this one.
            TempDir scratch;
            const std::string exported = scratch.File("model." + format), back = scratch.File("back.qmo");
            ASSERT_EQ(Qmotool("export " + model + " " + exported, scratch).status, 0) << model;
            const ToolRun r = Import("--template " + model + " " + exported + " " + back, scratch);
            ASSERT_EQ(r.status, 0) << model << " " << format << ": " << r.err;
            // This line is printed for an import without a template, so its absence shows that the
            // option was taken up.
            EXPECT_EQ(r.out.find("No template"), std::string::npos);
            EXPECT_TRUE(ReadFile(back) == original) << model << " through " << format;
        }
    }
}

// The numbers lost in part (a tool that shares vertices across polygons) or in whole
// (a tool that drops the attributes): with the template, geometry gives the rest.
TEST(ImportRoundTrip, LostNumbersAreRebuiltFromGeometryWithTheTemplate) {
    // None is the control, with all numbers kept. PolygonAndNormal clears the numbers of the
    // triangles but leaves each corner its vertex number; All clears those as well, so that only
    // geometry is left to match on.
    enum Lost { None, PolygonAndNormal, All };
    for (const std::string& name : SampleModels()) {
        const std::string model = std::string(SAMPLE_GAME_DIR) + "/" + name;
        TempDir scratch;
        ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("m.glb"), scratch).status, 0);
        const Bytes glb = ReadFile(scratch.File("m.glb"));
        qmo::GltfSource source;
        // The source only points at these bytes, so glb has to outlive each read in the loop
        // below.
        source.data = glb.data();
        source.size = glb.size();
        source.binary = true;
        source.label = name;
        const qmo::ModelFile templ = qmo::ReadModelFile(model);
        for (const Lost lost : {None, PolygonAndNormal, All}) {
            // The mesh is read again for each case because the loop below clears numbers in place;
            // a reused mesh would carry one case's losses into the next.
            qmo::ImportedMesh mesh = qmo::ReadGltfModel(source);
            for (qmo::ImportedObject& o : mesh.objects)
                for (qmo::ImportedTriangle& t : o.triangles) {
                    if (lost == None) continue;
                    // -1 stands for a number that is not there; valid numbers start at 0.
                    t.polygonIndex = t.normalIndex = t.materialIndex = -1;
                    if (lost == All)
                        for (qmo::ImportedCorner& c : t.corner) c.fileVertex = -1;
                }
            testutil::VectorSink sink;
            // 22000 is the starting material, the one that gets index 0 in the file: material
            // 22007 would be index 7.
            EXPECT_TRUE(qmo::EncodeModelFile(qmo::BuildModelFile(mesh, &templ, 22000, sink)) == ReadFile(model))
                << name << " losing " << int(lost);
        }
    }
}

// A bitmap's uvs are written for its own image: import turns them back by the size the
// export recorded, exactly without a template where the size is a power of two (other
// scales map nearby floats to one), and byte for byte with it whatever the size.
TEST(ImportRoundTrip, ABitmapsUvsComeBackExactlyWhateverItsSize) {
    const Model flag = qmo::ReadModelFile(std::string(SAMPLE_GAME_DIR) + "/flag.qmo");
    // Flattens the uvs to six floats a polygon in file order. Comparing two such lists by position
    // therefore also requires import to keep the order of objects and polygons.
    auto uvs = [](const Model& m) {
        std::vector<float> out;
        for (const Object& o : m.objects)
            for (const Polygon& p : o.polygons) out.insert(out.end(), p.uv, p.uv + 6);
        return out;
    };
    for (const auto& [w, h] : {std::pair {64, 32}, std::pair {256, 256}, std::pair {100, 60}}) {
        TempDir dir;
        std::filesystem::create_directories(dir.File("mat"));
        fixtures::WriteFile(dir.File("flag.qmo"), ReadFile(std::string(SAMPLE_GAME_DIR) + "/flag.qmo"));
        // One plain colour is enough, since only the bitmap's width and height enter into the uvs.
        fixtures::WriteFile(dir.File("mat/00022007.bmp"), Bmp24(w, h, std::vector<uint32_t>(size_t(w * h), 0x336699u)));
        for (const std::string format : {"glb", "gltf", "obj"}) {
            const std::string exported = dir.File("f." + format), back = dir.File("back.qmo");
            ASSERT_EQ(Qmotool("export " + dir.File("flag.qmo") + " " + exported, dir).status, 0);
            const ToolRun r = Import(exported + " " + back, dir);
            ASSERT_EQ(r.status, 0) << r.err;
            const std::vector<float> got = uvs(qmo::ReadModelFile(back)), want = uvs(flag);
            // An ASSERT, because the loop below indexes both lists by the length of the first.
            ASSERT_EQ(got.size(), want.size());
            // OBJ's t is written as 1 - t, which may round.
            const bool exact = format != "obj" && (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
            // w & (w - 1) clears the lowest set bit, which leaves 0 for a power of two: 64 & 63 is
            // 0, but 100 & 99 is 96. So 100 x 60 is compared with a tolerance, as OBJ is at each
            // size.
            for (size_t i = 0; i < got.size(); ++i)
                if (exact)
                    ASSERT_EQ(got[i], want[i]) << w << " x " << h << " " << format << " uv " << i;
                else
                    ASSERT_NEAR(got[i], want[i], 1e-6) << w << " x " << h << " " << format << " uv " << i;
            // The same export is imported again, this time with the template, and replaces the
            // back.qmo compared above.
            ASSERT_EQ(Import("--template " + dir.File("flag.qmo") + " " + exported + " " + back, dir).status, 0);
            EXPECT_TRUE(ReadFile(back) == ReadFile(dir.File("flag.qmo"))) << w << " x " << h << " " << format;
        }
    }
}

// The polygon and normal numbers ride per triangle in the primitive's extras: a list
// that no longer fits the triangles is not read, and geometry gives them back.
TEST(ImportRoundTrip, PerTriangleNumbersAreReadOnlyWhereTheyFitTheTriangles) {
    const std::string model = std::string(SAMPLE_GAME_DIR) + "/barrel.qmo";
    TempDir scratch;
    ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("b.gltf"), scratch).status, 0);
    nlohmann::json j = nlohmann::json::parse(testutil::ReadText(scratch.File("b.gltf")));
    // A reference into j, so that the edits below show up in j.dump(). Operator [] on a json that
    // is not const adds a missing key, which is why the next line checks that the lists are really
    // there.
    nlohmann::json& extras = j["meshes"][0]["primitives"][0]["extras"];
    ASSERT_TRUE(extras.contains("qmo_polygons") && extras.contains("qmo_normals")) << extras.dump();
    // Now the list is one entry short. Read by position it would give triangle 0 the number of
    // triangle 1, so the whole list has to be dropped, not just its end. The normals' entry is
    // broken in another way, by its type.
    extras["qmo_polygons"].erase(extras["qmo_polygons"].begin());
    extras["qmo_normals"] = "not a list";
    const std::string text = j.dump();
    qmo::GltfSource source;
    source.data = reinterpret_cast<const uint8_t*>(text.data());
    source.size = text.size();
    source.baseDir = scratch.Path();
    source.label = "b.gltf";
    const qmo::ImportedMesh mesh = qmo::ReadGltfModel(source);
    // Both counts must end above zero: the damaged primitive loses its numbers while the model's
    // other primitives keep theirs, so the damage stays within one primitive.
    int withNumbers = 0, without = 0;
    for (const qmo::ImportedObject& o : mesh.objects)
        for (const qmo::ImportedTriangle& t : o.triangles) {
            (t.polygonIndex >= 0 ? withNumbers : without) += 1;
            // Both lists of that primitive are unusable, so a triangle has both numbers or
            // neither.
            EXPECT_EQ(t.polygonIndex >= 0, t.normalIndex >= 0);
        }
    EXPECT_GT(withNumbers, 0);
    EXPECT_GT(without, 0);
    testutil::VectorSink sink;
    const qmo::ModelFile templ = qmo::ReadModelFile(model);
    EXPECT_TRUE(qmo::EncodeModelFile(qmo::BuildModelFile(mesh, &templ, 22000, sink)) == ReadFile(model));
}

// Without a template the skipped bytes are zero, and the viewer shows the same model.
TEST(ImportRoundTrip, WithoutTemplateTheViewerShowsTheSameFaces) {
    const std::string model = std::string(SAMPLE_GAME_DIR) + "/airship.qmo";
    for (const std::string format : {"glb", "obj"}) {
        TempDir scratch;
        ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("m." + format), scratch).status, 0);
        const ToolRun r = Import(scratch.File("m." + format) + " " + scratch.File("back.qmo"), scratch);
        ASSERT_EQ(r.status, 0) << r.err;
        // rfind from position 0 that returns 0 means the output starts with this line.
        EXPECT_EQ(r.out.rfind("No template: the bytes the viewer does not interpret are zero\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("00022000\": index 0 (material 22000)\n"), std::string::npos) << r.out;

        auto a = std::make_unique<qmo::MeshStore>(), b = std::make_unique<qmo::MeshStore>();
        testutil::VectorSink la, lb;
        qmo::LoadMesh(model, 22000, *a, la);
        qmo::LoadMesh(scratch.File("back.qmo"), 22000, *b, lb);
        // The faces as the viewer draws them, in any order (OBJ keeps no polygon numbers).
        using Face = std::vector<double>;
        auto faces = [](const qmo::MeshStore& s) {
            std::vector<Face> out;
            for (int32_t f = 0; f < s.face.Count(); ++f) {
                // A face is its material and then its corners in stored order. The same triangle
                // starting at another corner would compare as different, so the order of the
                // corners is checked as well.
                Face face {double(s.face[f].material)};
                for (int k = 0; k < 3; ++k) {
                    // A face's three corners lie one after the other: face 4 uses records 12, 13
                    // and 14. Each record holds its own uv and an index to the shared position.
                    const qmo::FvrtRecord& c = s.fvrt[3 * f + k];
                    const qmo::Vec3& p = s.vert[c.vertexIndex];
                    // The uvs are rounded to four decimals, since OBJ's 1 - t may differ in the
                    // last bits; positions go in as they are and must match exactly.
                    face.insert(face.end(), {p.x, p.y, p.z, std::round(c.u * 1e4) / 1e4, std::round(c.v * 1e4) / 1e4});
                }
                out.push_back(face);
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(faces(*a), faces(*b)) << format;
        // Shared vertices are rebuilt: never more than the file had.
        EXPECT_LE(b->vert.Count(), a->vert.Count()) << format;
        const qmo::ModelFile back = qmo::ReadModelFile(scratch.File("back.qmo"));
        // An array with empty braces is all zeros, so this checks the header's first 24 bytes, as
        // the next line does 12 bytes of each object.
        EXPECT_EQ(back.headerAt0, (std::array<uint8_t, 24> {}));
        for (const auto& o : back.objects) EXPECT_EQ(o.spareAt36, (std::array<uint8_t, 12> {}));
    }
}

namespace {

// Makes a right triangle with legs of length 1 in the plane z = 0. Callers step x by 3, so that
// neighbours share no corner and each triangle adds three vertices. A material of -1 means none.
qmo::ImportedTriangle Tri(float x, int32_t material) {
    qmo::ImportedTriangle t;
    const float p[3][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    for (int k = 0; k < 3; ++k) std::copy(p[k], p[k] + 3, t.corner[k].pos);
    t.material = material;
    return t;
}

// Gives the message of the error that the build throws, or "no error" where it succeeds. The lines
// the build reports go to a sink that is dropped here.
std::string BuildError(const qmo::ImportedMesh& mesh, const qmo::ModelFile* templ = nullptr, int32_t start = 22000) {
    testutil::VectorSink sink;
    return testutil::ErrorOf([&] { qmo::BuildModelFile(mesh, templ, start, sink); });
}

}  // namespace

TEST(ImportLimits, AModelPastALimitIsRefusedWithEachCountAndItsLimit) {
    struct Case {
        int triangles, materials;
        std::string message;
    };
    const std::string head = "The model is past what the viewer holds: ";
    // 683 triangles make 683 * 3 = 2049 vertices, just at the limit, and one more makes 2052. The
    // third row passes two limits and expects both in one message. In the last row the polygon
    // count is reported by itself, although 2050 separate triangles have 6150 corners.
    const Case cases[] = {
        {683, 1, "no error"},  // 2049 vertices
        {684, 1, head + "2052 vertices (at most 2049); nothing is written"},
        {684, 33, head + "2052 vertices (at most 2049), 33 textured materials (at most 32); nothing is written"},
        {40, 33, head + "33 textured materials (at most 32); nothing is written"},
        {2050, 1, head + "2050 polygons (at most 2049); nothing is written"},
    };
    for (const Case& c : cases) {
        qmo::ImportedMesh mesh;
        for (int i = 0; i < c.materials; ++i) mesh.materials.push_back("m" + std::to_string(i));
        mesh.objects.push_back({"o", {}});
        // i % c.materials goes round the whole list, so 40 triangles use all 33 materials. The
        // materials have to be in use here, not merely listed.
        for (int i = 0; i < c.triangles; ++i) mesh.objects[0].triangles.push_back(Tri(float(3 * i), i % c.materials));
        // The total is a field of its own, not worked out from the lists, so a mesh made by hand
        // has to set it.
        mesh.triangleCount = c.triangles;
        EXPECT_EQ(BuildError(mesh), c.message) << c.triangles;
    }
    // Normals: the template's 2049 and one face that needs its own.
    Model templ;
    templ.objects.push_back({});
    templ.objects[0].name = "o";
    // These normals point along x while the triangle lies in z = 0 and faces along z. None of the
    // 2049 fits, so the face needs the 2050th.
    templ.objects[0].vertexNormals.assign(2049, Normal {1, 0, 0});
    qmo::ImportedMesh mesh;
    mesh.objects.push_back({"o", {Tri(0, -1)}});
    mesh.triangleCount = 1;
    EXPECT_EQ(BuildError(mesh, &templ), head + "2050 normals (at most 2049); nothing is written");
}

TEST(ImportLimits, NamesAndMaterialNumbersTheFileCannotHoldAreRefused) {
    qmo::ImportedMesh mesh;
    mesh.objects.push_back({std::string(33, 'n'), {Tri(0, -1)}});
    EXPECT_EQ(BuildError(mesh), "Object name longer than 32 bytes: " + std::string(33, 'n'));
    // The length is passed because the constructor would otherwise stop at the zero byte. The
    // message quotes just the part before that byte.
    mesh.objects[0].name = std::string("ab\0c", 4);
    EXPECT_EQ(BuildError(mesh), "Object name with a zero byte after \"ab\"");
    // Exactly 32 bytes still fit; together with the 33 above, this pins the limit from both sides.
    mesh.objects[0].name = std::string(32, 'n');
    EXPECT_EQ(BuildError(mesh), "no error");
    // The digits in the name are a material number, and the index is that number less the starting
    // material: 5 - 22000 = -21995. With a starting material of 5 the same name gives index 0, as
    // the next check shows.
    mesh.materials = {"mat_00000005"};
    mesh.objects[0].triangles[0].material = 0;
    EXPECT_EQ(BuildError(mesh), "Material \"mat_00000005\" is material 5, which starting material 22000 makes index "
                                "-21995, outside 0 to 65535");
    EXPECT_EQ(BuildError(mesh, nullptr, 5), "no error");
    mesh.materials = {std::string(257, 'm')};
    EXPECT_EQ(BuildError(mesh), "Material name longer than 256 bytes: " + std::string(257, 'm'));
    mesh.materials = {std::string("m\0", 2)};
    EXPECT_EQ(BuildError(mesh), "Material name with a zero byte after \"m\"");
}

TEST(ImportMaterials, ExportNamesGiveTheirIndexOthersTheNextFreeOneInOrderOfFirstUse) {
    qmo::ImportedMesh mesh;
    // Names that carry a number are settled first: 22002 gives 2, 22000 gives 0, and 22001 gives 1
    // in spite of the suffix ".001", which Blender adds to a repeated name. The rest take 3, 4 and
    // 5 as the triangles reach them, so Red comes before Blue although Blue is listed first.
    mesh.materials = {"Blue", "mat_00022002", "00022000", "Red", "mat_00022001.001"};
    mesh.objects.push_back({"o", {Tri(0, 3), Tri(3, 1), Tri(6, 0), Tri(9, 2), Tri(12, 4), Tri(15, -1)}});
    testutil::VectorSink sink;
    const qmo::ModelFile m = qmo::BuildModelFile(mesh, nullptr, 22000, sink);
    std::vector<uint16_t> got;
    for (const Polygon& p : m.objects[0].polygons) got.push_back(p.materialIndex);
    EXPECT_EQ(got, (std::vector<uint16_t> {3, 2, 4, 0, 1, 5}));
    // The numbered materials are reported before the ones that get a free index, each group in
    // order of first use. The six triangles lie in one plane, yet each gets a normal of its own.
    const std::vector<std::string> account {
        "No template: the bytes the viewer does not interpret are zero",
        "Material \"mat_00022002\": index 2 (material 22002)",
        "Material \"00022000\": index 0 (material 22000)",
        "Material \"mat_00022001.001\": index 1 (material 22001)",
        "Material \"Red\": the free index 3 (material 22003)",
        "Material \"Blue\": the free index 4 (material 22004)",
        "Material (none): the free index 5 (material 22005)",
        "Object \"o\": 18 vertices, 6 normals, 6 polygons",
    };
    EXPECT_EQ(sink.lines, account);
    // A numbered name is stored as its eight digits, without prefix or suffix. Other names stay as
    // they are, and the triangle without a material gets a name made from its index, 22000 + 5.
    EXPECT_EQ(m.publicMaterials, (std::vector<std::string> {"00022000", "00022001", "00022002", "Red", "Blue", "00022005"}));
}

namespace {

// Puts the buffer into the JSON itself, so a case is one string and needs no second file.
std::string DataUri(const QByteArray& bytes) {
    return "data:application/octet-stream;base64," + bytes.toBase64().toStdString();
}

// Appends each float as it lies in memory. glTF buffers are little-endian, so the host has to be
// as well.
QByteArray Floats(std::initializer_list<float> values) {
    QByteArray b;
    for (float v : values) b.append(reinterpret_cast<const char*>(&v), 4);
    return b;
}

// One triangle's glTF with the given accessor count, indices and positions.
std::string Gltf(const QByteArray& buffer, const std::string& accessors, const std::string& primitive) {
    // The single buffer view spans the whole buffer, so the sizes in the expected messages follow
    // from the bytes passed in. The accessors string may hold several objects, separated by
    // commas.
    return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(buffer.size()) + R"(,"uri":")" +
           DataUri(buffer) + R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" +
           std::to_string(buffer.size()) + R"(}],"accessors":[)" + accessors +
           R"(],"meshes":[{"name":"m","primitives":[)" + primitive +
           R"(]}],"nodes":[{"name":"n","mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
}

// The source points into json, which stays alive for the whole read because the read ends inside
// this call.
std::string ReadError(const std::string& json) {
    return testutil::ErrorOf([&] {
        qmo::GltfSource s;
        s.data = reinterpret_cast<const uint8_t*>(json.data());
        s.size = json.size();
        s.label = "in.gltf";
        qmo::ReadGltfModel(s);
    });
}

}  // namespace

TEST(ImportHostile, ABrokenGltfGivesAClearErrorAndNoOutput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QByteArray good = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // Left open after "count": so that each case can add its own number and the closing brace.
    const std::string pos = R"({"bufferView":0,"componentType":5126,"type":"VEC3","count":)";
    struct Case {
        std::string json, message;
    };
    QByteArray withIndices = good;
    // The three 16-bit indices follow the 36 bytes of positions, so their accessor starts at byte
    // 36. Index 5 is the wrong one, as there are only vertices 0 to 2.
    for (uint16_t i : {0, 1, 5}) withIndices.append(reinterpret_cast<const char*>(&i), 2);
    // The first row is the valid file, and each other row departs from it in one respect, so its
    // message has a single cause. The count 2147483648 is 2^31, past a signed 32-bit int; at 12
    // bytes an element its size in 32 bits would wrap to 0 and seem to fit, so the check needs
    // wider numbers.
    const Case cases[] = {
        {Gltf(good, pos + "3}", R"({"attributes":{"POSITION":0}})"), "no error"},
        {Gltf(good, pos + "2147483648}", R"({"attributes":{"POSITION":0}})"),
         "in.gltf: accessor 0 (POSITION) holds 2147483648 elements, past the end of its buffer view (36 bytes)"},
        {Gltf(Floats({0, 0, 0, 1, nan, 0, 0, 1, 0}), pos + "3}", R"({"attributes":{"POSITION":0}})"),
         "in.gltf: primitive 0 of mesh \"m\": vertex 1 has a position that is not a finite number"},
        {Gltf(withIndices, pos + R"(3},{"bufferView":0,"byteOffset":36,"componentType":5123,"type":"SCALAR","count":3})",
              R"({"attributes":{"POSITION":0},"indices":1})"),
         "in.gltf: primitive 0 of mesh \"m\": index 5 is past the end of its POSITION (3 elements)"},
        {Gltf(good, pos + "3}", R"({"attributes":{"POSITION":0},"mode":1})"),
         "in.gltf: primitive 0 of mesh \"m\" is not made of triangles (mode 1)"},
        {Gltf(good, pos + "3}", R"({"attributes":{"NORMAL":0}})"), "in.gltf: primitive 0 of mesh \"m\" has no POSITION"},
        {Gltf(good, pos + "2}", R"({"attributes":{"POSITION":0}})"),
         "in.gltf: primitive 0 of mesh \"m\" has 2 corners, not a whole number of triangles"},
        {Gltf(good, pos + "3}", R"({"attributes":{"POSITION":7}})"),
         "in.gltf: POSITION: accessor 7 does not exist"},
        {Gltf(good, R"({"bufferView":0,"componentType":5126,"type":"VEC2","count":3})", R"({"attributes":{"POSITION":0}})"),
         "in.gltf: primitive 0 of mesh \"m\": POSITION is not VEC3 of floats"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.json), c.message) << c.json.substr(0, 300);
    // Only the start is compared, because what follows the colon is the detail of the parse
    // failure.
    EXPECT_EQ(ReadError("not json").rfind("in.gltf: not a glTF file that can be read: ", 0), 0u) << ReadError("not json");

    // Through the command: status 1, the message, and no file.
    TempDir scratch;
    WriteFile(scratch.File("bad.gltf"), [&] {
        const std::string j = cases[1].json;
        return Bytes(j.begin(), j.end());
    }());
    const ToolRun r = Import(scratch.File("bad.gltf") + " " + scratch.File("out.qmo"), scratch);
    EXPECT_EQ(r.status, 1);
    // The same message as in the table, but labelled with the file's path in place of "in.gltf".
    EXPECT_EQ(r.err, scratch.File("bad.gltf") + ": accessor 0 (POSITION) holds 2147483648 elements, past the end of its "
                                               "buffer view (36 bytes)\n");
    EXPECT_FALSE(std::filesystem::exists(scratch.File("out.qmo")));
    // The full listing also catches a temporary or partly written file under another name; err and
    // out come from running the tool.
    EXPECT_EQ(Listing(scratch.Path()), (std::vector<std::string> {"bad.gltf", "err", "out"}));

#ifndef _WIN32  // devices and links are POSIX's here
    // A buffer that names a device is not read.
    std::filesystem::create_symlink("/dev/zero", scratch.File("zero.bin"));
    const std::string device = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":12,"uri":"zero.bin"}]})";
    WriteFile(scratch.File("dev.gltf"), Bytes(device.begin(), device.end()));
    const ToolRun d = Import(scratch.File("dev.gltf") + " " + scratch.File("out.qmo"), scratch);
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("zero.bin is not a file of at most 1 GiB"), std::string::npos) << d.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.File("out.qmo")));
#endif
}

TEST(ImportHostile, ABrokenObjNamesItsLine) {
    // Faces may only use what earlier lines have defined, hence "so far" in the messages. In the
    // last row negative numbers count back from the newest vertex: with three vertices, -3 is the
    // first, so the face is valid.
    const std::pair<std::string, std::string> cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "in.obj: line 3: vertex index 3 is past the 2 vertices so far"},
        {"v 0 x 0\n", "in.obj: line 1: 'x' is not a number"},
        {"v 0 nan 0\n", "in.obj: line 1: 'nan' is not a finite number"},
        {"v 0 0 0\nf 1 1\n", "in.obj: line 2: a face needs three corners"},
        {"v 0 0 0\nvt 0 0\nf 1/2 1/1 1/1\n", "in.obj: line 3: texture coordinate index 2 is past the 1 texture coordinates so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", "no error"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(testutil::ErrorOf([&] { qmo::ReadObjModel(text, "in.obj"); }), message) << text;
}

TEST(ImportObj, TheBitmapLineUnderItsMaterialTurnsThatMaterialsUvs) {
    // (s, t) = (0.25, 0.25): (u, v) (-0.25, 0.25), or from a 128 x 64 bitmap's image
    // (s, t) = (0.25 * 64 / 256, 0.25 * 128 / 256), so (u, v) (-0.125, 0.0625).
    const std::string obj = "mtllib my lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nusemtl m\nf 1/1 2/1 3/1\n";
    // The vt line's 0.75 becomes t = 1 - 0.75 = 0.25. The second row has CRLF ends, extra blanks
    // and a tab, which must not matter. In the third the size belongs to another material. A zero
    // or a word in place of a size leaves the uvs as if there were no bitmap.
    const std::pair<std::optional<std::string>, std::array<float, 2>> cases[] = {
        {"newmtl m\n# qmo_bitmap 128 64\n", {-0.125f, 0.0625f}},
        {"newmtl m\r\nKd 1 1 1\r\n#  qmo_bitmap\t128 64\r\n", {-0.125f, 0.0625f}},
        {"newmtl other\n# qmo_bitmap 128 64\nnewmtl m\n", {-0.25f, 0.25f}},
        {"newmtl m\n# qmo_bitmap 0 64\n", {-0.25f, 0.25f}},
        {"newmtl m\n# qmo_bitmap 128 x\n", {-0.25f, 0.25f}},
        {std::nullopt, {-0.25f, 0.25f}},  // the library cannot be read
    };
    for (const auto& [mtl, uv] : cases) {
        // Keeps the names the reader asks for, in order, so that the search itself can be checked
        // and not just its result.
        std::vector<std::string> asked;
        const qmo::ImportedMesh mesh = qmo::ReadObjModel(obj, "in.obj", [&](const std::string& name) {
            asked.push_back(name);
            return name == "my lib.mtl" ? mtl : std::nullopt;
        });
        const qmo::ImportedCorner& c = mesh.objects[0].triangles[0].corner[0];
        EXPECT_EQ(c.uv[0], uv[0]) << mtl.value_or("(none)");
        EXPECT_EQ(c.uv[1], uv[1]) << mtl.value_or("(none)");
        // The whole rest of the line first; its words where that is no file.
        const std::vector<std::string> names = mtl ? std::vector<std::string> {"my lib.mtl"}
                                                   : std::vector<std::string> {"my lib.mtl", "my", "lib.mtl"};
        EXPECT_EQ(asked, names);
    }
}

TEST(ImportCommand, NeverOverwritesItsInputOrTemplateAndRefusesOtherFormats) {
    TempDir scratch;
    const std::string model = std::string(SAMPLE_GAME_DIR) + "/flag.qmo";
    ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("f.glb"), scratch).status, 0);
    // The template is a copy, so that naming it as the output puts no sample file at risk if the
    // refusal should fail.
    WriteFile(scratch.File("t.qmo"), ReadFile(model));
    // Kept from before the refused runs, to show afterwards that the export still has the same
    // bytes.
    const Bytes glb = ReadFile(scratch.File("f.glb"));
    ToolRun r = Import("--template " + scratch.File("t.qmo") + " " + scratch.File("f.glb") + " " + scratch.File("t.qmo"), scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Refusing to overwrite the input " + scratch.File("t.qmo") + " with " + scratch.File("t.qmo") + "\n");
    r = Import(scratch.File("f.glb") + " " + scratch.File("f.glb"), scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ReadFile(scratch.File("f.glb")) == glb);
    EXPECT_TRUE(ReadFile(scratch.File("t.qmo")) == ReadFile(model));
    r = Import(scratch.File("t.qmo") + " " + scratch.File("x.qmo"), scratch);
    EXPECT_EQ(r.err, "import reads .glb, .gltf or .obj, not '" + scratch.File("t.qmo") + "'\n");
    r = Import(scratch.File("f.glb"), scratch);
    // Status 2 is for a command line that is incomplete, where the refusals above end with 1. Only
    // the first line of the message is compared.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "qmotool: import needs IN.glb, IN.gltf or IN.obj and OUT.qmo");
}

// A modder's edit: one corner moved and one uv changed in the glTF, its numbers
// intact: the file's vertex moves for every polygon that shares it, nothing else changes.
TEST(ImportEdit, AMovedVertexAndAChangedUvChangeExactlyThoseFields) {
    TempDir scratch;
    const std::string model = std::string(SAMPLE_GAME_DIR) + "/barrel.qmo";
    ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("b.glb"), scratch).status, 0);
    const Bytes glb = ReadFile(scratch.File("b.glb"));
    qmo::GltfSource source;
    source.data = glb.data();
    source.size = glb.size();
    source.binary = true;
    source.label = "b.glb";
    qmo::ImportedMesh mesh = qmo::ReadGltfModel(source);
    // A reference, so the edits below go into mesh itself.
    qmo::ImportedTriangle& t = mesh.objects[1].triangles[5];
    // The corner keeps its fileVertex, so the build can tell that an existing vertex has moved.
    // Other triangles with this vertex still hold the old position in mesh, and the build must let
    // the moved one win and not split the vertex in two.
    t.corner[0].pos[1] += 0.25f;
    t.corner[2].uv[0] = 0.5f;
    const qmo::ModelFile a = qmo::ReadModelFile(model);
    testutil::VectorSink sink;
    const qmo::ModelFile b = qmo::BuildModelFile(mesh, &a, 22000, sink);

    ASSERT_EQ(a.objects.size(), b.objects.size());
    // A vertex counts once however many of its coordinates differ, while uvs are counted float by
    // float; a single u was changed, so both totals should be 1. The comparisons are exact, so a
    // mere rounding difference would show too.
    int verticesChanged = 0, uvsChanged = 0, otherChanged = 0;
    for (size_t j = 0; j < a.objects.size(); ++j) {
        const Object &oa = a.objects[j], &ob = b.objects[j];
        // The sizes are asserted first because the loops index both models by the length of the
        // first.
        ASSERT_EQ(oa.vertices.size(), ob.vertices.size());
        ASSERT_EQ(oa.polygons.size(), ob.polygons.size());
        ASSERT_EQ(oa.faceNormals.size(), ob.faceNormals.size());
        for (size_t i = 0; i < oa.vertices.size(); ++i)
            verticesChanged += oa.vertices[i].x != ob.vertices[i].x || oa.vertices[i].y != ob.vertices[i].y ||
                               oa.vertices[i].z != ob.vertices[i].z;
        for (size_t i = 0; i < oa.polygons.size(); ++i) {
            const Polygon &pa = oa.polygons[i], &pb = ob.polygons[i];
            for (int k = 0; k < 6; ++k) uvsChanged += pa.uv[k] != pb.uv[k];
            otherChanged += pa.v[0] != pb.v[0] || pa.v[1] != pb.v[1] || pa.v[2] != pb.v[2] ||
                            pa.materialIndex != pb.materialIndex || pa.spare != pb.spare || pa.normalIndex != pb.normalIndex;
        }
    }
    EXPECT_EQ(verticesChanged, 1);
    EXPECT_EQ(uvsChanged, 1);
    EXPECT_EQ(otherChanged, 0);
    // fileVertex counts through the whole model, so object 0's vertices are taken off to get the
    // place in object 1. If object 0 had 20 vertices, number 23 would be vertex 3 here.
    EXPECT_EQ(b.objects[1].vertices[size_t(t.corner[0].fileVertex) - a.objects[0].vertices.size()].y, t.corner[0].pos[1]);
}

namespace {

class ImportBlender : public ::testing::Test {
protected:
    void SetUp() override {
        // command -v succeeds only if the shell finds the program. A skip in SetUp also keeps the
        // test's body from running.
        if (testutil::RunShell("command -v blender >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Blender is not installed (the glTF round trip through it is not tried)";
    }
    // Blender imports IN from the scratch directory, runs the Python lines `edit`, and
    // exports OUT there with the `_` attributes and the extras.
    bool ThroughBlender(const std::string& in, const std::string& edit, const std::string& out) const;
    // gtest builds a new fixture for each test, so no test sees files left by another.
    TempDir scratch;
};

bool ImportBlender::ThroughBlender(const std::string& in, const std::string& edit, const std::string& out) const {
    // use_empty starts from an empty scene; otherwise the cube, camera and light of Blender's
    // default scene could end up in the export.
    const std::string py = "import bpy, numpy\n"
                           "if not hasattr(numpy, 'bool'): numpy.bool = bool  # Blender 3.4 with numpy 1.24\n"
                           "bpy.ops.wm.read_factory_settings(use_empty=True)\n"
                           "bpy.ops.import_scene.gltf(filepath='" + scratch.File(in) + "')\n" + edit +
                           "bpy.ops.export_scene.gltf(filepath='" + scratch.File(out) +
                           "', export_attributes=True, export_extras=True)\n";
    WriteFile(scratch.File("blender.py"), Bytes(py.begin(), py.end()));
    return testutil::RunShell("blender --background --python " + scratch.File("blender.py") + " >/dev/null 2>&1") == 0;
}

}  // namespace

// Through Blender: one vertex moved and one uv changed by a Python line come back as
// exactly those fields, and the picture shows the change.
TEST_F(ImportBlender, AVertexMovedAndAUvChangedInBlenderChangeOnlyThose) {
    const std::string model = std::string(SAMPLE_GAME_DIR) + "/airship.qmo";
    ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("a.glb"), scratch).status, 0);
    // Blender keeps uvs per face corner, so data[0] is one corner of one polygon, whereas a
    // vertex's position is shared. Blender's z is up, which its glTF importer and exporter convert
    // from and to glTF's y.
    ASSERT_TRUE(ThroughBlender("a.glb",
                               "m = bpy.data.objects['fins'].data\n"
                               "m.vertices[0].co.z += 0.2\n"
                               "m.uv_layers.active.data[0].uv = (0.5, 0.5)\n",
                               "e.glb"));
    ASSERT_EQ(Import("--template " + model + " " + scratch.File("e.glb") + " " + scratch.File("e.qmo"), scratch).status, 0);
    // Cuts off the part that names the file, which differs between the two runs. If "..." is
    // missing, substr throws and the test fails.
    auto account = [&](const std::string& file) {  // from the line after "Loading mesh FILE..."
        const std::string out = Qmotool("info " + file, scratch).out;
        return out.substr(out.find("...\n"));
    };
    EXPECT_EQ(account(model), account(scratch.File("e.qmo")));

    const qmo::ModelFile a = qmo::ReadModelFile(model), b = qmo::ReadModelFile(scratch.File("e.qmo"));
    int vertices = 0, uvCorners = 0, other = 0;
    for (size_t j = 0; j < a.objects.size(); ++j) {
        const Object &oa = a.objects[j], &ob = b.objects[j];
        // The 12 bytes are the three floats x, y and z at the start of a vertex; the two 16-bit
        // values behind them are not compared.
        for (size_t i = 0; i < oa.vertices.size(); ++i)
            vertices += std::memcmp(&oa.vertices[i], &ob.vertices[i], 12) != 0;
        for (size_t i = 0; i < oa.polygons.size(); ++i) {
            const Polygon &pa = oa.polygons[i], &pb = ob.polygons[i];
            // Counts corners, not floats: the edit sets both u and v of one corner and must still
            // count as 1.
            for (int k = 0; k < 3; ++k) uvCorners += pa.uv[2 * k] != pb.uv[2 * k] || pa.uv[2 * k + 1] != pb.uv[2 * k + 1];
            other += std::memcmp(pa.v, pb.v, 6) != 0 || pa.materialIndex != pb.materialIndex || pa.spare != pb.spare;
        }
    }
    EXPECT_EQ(vertices, 1);
    EXPECT_EQ(uvCorners, 1);
    EXPECT_EQ(other, 0);
    const ToolRun ra = Qmotool("render " + model + " " + scratch.File("a.png"), scratch);
    const ToolRun rb = Qmotool("render " + scratch.File("e.qmo") + " " + scratch.File("e.png"), scratch);
    // The pictures are compared only where both renders succeed, so a machine that cannot render
    // still runs the rest of the test.
    if (ra.status == 0 && rb.status == 0) {
        EXPECT_FALSE(ReadFile(scratch.File("a.png")) == ReadFile(scratch.File("e.png")));
    }
}

// A bitmap's model through Blender and back: its material keeps the recorded size as a
// custom property, so the transposed uvs come back byte for byte.
TEST_F(ImportBlender, ABitmapModelThroughBlenderComesBackByteForByte) {
    const std::string model = std::string(SAMPLE_GAME_DIR) + "/flag.qmo";
    ASSERT_EQ(Qmotool("export " + model + " " + scratch.File("f.glb"), scratch).status, 0);
    // With no edit, whatever differs in the result comes from the way through Blender itself.
    ASSERT_TRUE(ThroughBlender("f.glb", "", "e.glb"));
    ASSERT_EQ(Import("--template " + model + " " + scratch.File("e.glb") + " " + scratch.File("e.qmo"), scratch).status, 0);
    EXPECT_TRUE(ReadFile(scratch.File("e.qmo")) == ReadFile(model));
}

#include "export/GltfWriter.h"
#include "import/ImportedMesh.h"

#include <QString>

// A name's way into glTF and back is what it was when QString did it: every byte and
// pair of bytes, and the cases a leading byte order mark makes.
TEST(ImportNames, EveryShortNameGoesOutAndComesBackAsWithQString) {
    // A name that survives decoding and encoding is valid UTF-8 and stays as it is; otherwise each
    // byte is taken as one Latin-1 character, so the lone byte E9 becomes C3 A9. fromUtf8 drops a
    // leading byte order mark, so a name that starts with one fails the comparison and is also
    // taken as Latin-1.
    const auto qtOut = [](const std::string& name) {
        const QByteArray bytes = QByteArray::fromStdString(name);
        if (QString::fromUtf8(bytes).toUtf8() == bytes) return name;
        return QString::fromLatin1(bytes).toUtf8().toStdString();
    };
    // Undoes that conversion only where it must have taken place. C3 A9 goes back to E9, which is
    // not valid UTF-8 by itself. C3 83 C2 A9 would go back to C3 A9, which is valid and would have
    // gone out unchanged, so it is left alone. A character above FF has no Latin-1 byte and rules
    // the conversion out.
    const auto qtBack = [](const std::string& utf8) {
        const QString text = QString::fromUtf8(QByteArray::fromStdString(utf8));
        if (text.toUtf8().toStdString() != utf8) return utf8;
        for (QChar c : text)
            if (c.unicode() > 0xFF) return utf8;
        const std::string latin1 = text.toLatin1().toStdString();
        return QString::fromUtf8(QByteArray::fromStdString(latin1)).toUtf8().toStdString() == latin1 ? utf8 : latin1;
    };
    // The literal is split before "A" because a hex escape takes in all the hex digits that
    // follow, and A is one.
    std::vector<std::string> names = {"hull", "\xEF\xBB\xBF" "A", "A\xEF\xBB\xBF", "\xC3\xAF\xC2\xBB\xC2\xBF",
                                      "\xC3\x83\xC2\xA9", "\xE2\x82\xAC", "\xF0\x9F\x9A\x80", "\xC4\x80"};
    // The braces build each string from two characters, so pairs with a zero byte are kept whole:
    // 65536 names in all.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b) names.push_back(std::string {char(a), char(b)});
    int out = 0, back = 0;
    for (const std::string& n : names) {
        // Mismatches are added up and checked once after the loop, so that a broken conversion
        // gives one failure and not thousands.
        out += qmo::Utf8Name(n) != qtOut(n);
        back += qmo::NameFromUtf8(n) != qtBack(n);
    }
    EXPECT_EQ(out, 0);
    EXPECT_EQ(back, 0);
}
