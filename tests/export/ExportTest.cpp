/*
 * Tests the export code at two levels. The outer tests run qmotool on the sample game and read the
 * results back with a validator, other readers and the test's own parsers. The inner ones fill a
 * MeshStore by hand, mostly through AddFace, pass it with its FaceImages to BuildExportScene and
 * check the exact corners, shared vertices and images that come out. Smaller tests cover the file
 * naming rules, the parallel loop, and the order in which texture warnings and failures are
 * reported.
 */
#include "ExportTestUtil.h"
#include "Version.h"
#include "export/Export.h"
#include "export/ExportScene.h"
#include "export/Parallel.h"
#include "export/VertexRemap.h"
#include "mesh/ModelReader.h"
#include "platform/Paths.h"

#include <tiny_gltf.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>

using namespace qmo;
using namespace exporttest;
using testutil::TempDir;

namespace {
const std::string kSample = SAMPLE_GAME_DIR;
// The exporter writes this into its files, so the version has to come from the same constant.
const std::string kGenerator = std::string("qmotool ") + kProgramVersion;
}  // namespace

TEST(ExportValidator, TheSampleGameAsGlbAndGltfHasNoErrorsOrWarnings) {
    // airship: four objects, six textures of every block kind; flag: a ".bmp" source;
    // helm: its texture is missing.
    TempDir d;
    std::vector<std::string> files;
    for (const std::string model : {"airship.qmo", "asteroid.qmo", "barrel.qmo", "flag.qmo", "helm.qmo"}) {
        const std::string stem = std::filesystem::path(model).stem().string();
        for (const std::string ext : {".glb", ".gltf"}) {
            // The folder is named like the file in it, as in airship.glb/airship.glb, so the two
            // formats of one model do not mix.
            std::filesystem::create_directories(d.File(stem + ext));  // a .gltf's images beside it, apart
            const std::string out = d.File(stem + ext + "/" + stem + ext);
            const ToolRun r = Qmotool("export " + kSample + "/" + model + " " + out, d);
            EXPECT_EQ(r.status, 0) << model << r.err;
            files.push_back(out);
            // helm is the one model that may print something; for the others an empty error output
            // is part of the test.
            if (stem == "helm")
                EXPECT_EQ(r.err, "warning: " + kSample + "/mat/00022008.gct not found, nor " + kSample +
                                     "/mat/00022008.bmp: the model has no texture\n");
            else
                EXPECT_EQ(r.err, "") << model;
        }
    }
#ifndef _WIN32  // the validator runs on node, a program of the Linux build's
    std::string report;
    EXPECT_TRUE(ValidateGltf(files, report)) << report;
    // Five models in two formats make ten files.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 10) << report;  // one line per file, no issue lines
#endif
}

TEST(ExportReadBack, EveryFormatReadsBackWithItsMeshesFacesMaterialsAndNames) {
    TempDir d;
    std::vector<size_t> vertices;
    for (const std::string ext : {".glb", ".gltf", ".obj"}) {
        std::filesystem::create_directories(d.File(ext));
        const std::string out = d.File(ext + "/airship" + ext);
        ASSERT_EQ(Qmotool("export " + kSample + "/airship.qmo " + out, d).status, 0) << ext;
#ifndef _WIN32  // assimp is a program of the Linux build's
        // assimp, an independent reader: four objects of 2, 1, 3 and 2 materials.
        const AssimpCounts c = AssimpInfo(out, d);
        // A mesh is made for each material within each object: 2 + 1 + 3 + 2 = 8. The materials
        // themselves are shared between the objects, which leaves 6.
        EXPECT_EQ(c.meshes, 8) << ext;
        EXPECT_EQ(c.faces, 904) << ext;
        EXPECT_EQ(c.materials, 6) << ext;
#endif
        const ReadBack r = ext == ".obj" ? ReadObj(out) : ReadGltf(out);
        EXPECT_EQ(r.triangles.size(), 904u) << ext;
        EXPECT_EQ(r.nodeNames, (std::vector<std::string> {"envelope", "fins", "gondola", "engines"})) << ext;
        EXPECT_EQ(r.generator, kGenerator) << ext;
        ASSERT_EQ(r.images.size(), 6u) << ext;
        for (const QImage& img : r.images) EXPECT_FALSE(img.isNull()) << ext;
        // Names all digits are numbers to some readers (VTK's OBJ reader, so f3d).
        for (const Triangle& t : r.triangles) EXPECT_EQ(t.material.rfind("mat_000220", 0), 0u) << t.material;
        // Collected over the three rounds, in the order of the formats, for the comparison after
        // the loop.
        vertices.push_back(r.vertices);
    }
    // Shared vertices, the same in every format: far fewer than three per triangle.
    EXPECT_EQ(vertices[0], vertices[1]);
    EXPECT_EQ(vertices[0], vertices[2]);
    // 904 triangles have 2712 corners, and 95 percent of that is 2576 in whole numbers. Without
    // any sharing the count would be 2712 and fail.
    EXPECT_LT(vertices[0], 904u * 3 * 95 / 100);
    const std::vector<std::string> pngs = {"airship.00022000.png", "airship.00022001.png", "airship.00022003.png",
                                           "airship.00022004.png", "airship.00022005.png", "airship.00022006.png"};
    std::vector<std::string> expect = pngs;
    // The listing is sorted, and digits come before letters, so the images precede the .bin and
    // .gltf.
    for (const std::string f : {"airship.bin", "airship.gltf"}) expect.push_back(f);
    EXPECT_EQ(Listing(d.File(".gltf")), expect);
    expect = pngs;
    for (const std::string f : {"airship.mtl", "airship.obj"}) expect.push_back(f);
    EXPECT_EQ(Listing(d.File(".obj")), expect);
}

namespace {

// One face with the given corners (in store order), normal and material.
void AddFace(MeshStore& s, const std::vector<Vec3>& corners, const std::vector<std::array<float, 2>>& uv,
             Vec3 normal, MaterialNumber material) {
    // Taken before the corners are added: the face refers to its corners as a run that starts here
    // and is corners.size() long.
    const int32_t first = s.fvrt.Count();
    s.AddVtnm(normal);
    for (size_t k = 0; k < corners.size(); ++k) {
        s.AddVert(corners[k]);
        // Each corner points at the vertex just added, so faces never share store vertices, even
        // at equal positions. Any sharing in the result is therefore the exporter's work.
        s.AddFvrt({s.vert.Count() - 1, 0, uv[k][0], uv[k][1]});
    }
    s.AddFace({s.vtnm.Count() - 1, 0, material, first, int32_t(corners.size()), 0, kFaceStamp});
}

}  // namespace

TEST(ExportScene, CornersInDrawingOrderWithZAndTheTextureMatrixApplied) {
    MeshStore s;
    // A quad listed clockwise as the viewer sees it; a face without a usable normal;
    // a face whose corner lies outside VERT.
    AddFace(s, {{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {1, 0, 4}}, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}},
            {0, 0, -2}, 5);
    AddFace(s, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, {0, 0}, {0, 0}}, {0, 0, 0}, 6);
    // A corner that points at vertex 999, used by a third face: the face itself is well formed and
    // fails only at its corner.
    s.AddFvrt({999, 0, 0, 0});
    s.AddFace({0, 0, 5, s.fvrt.Count() - 1, 1, 0, kFaceStamp});
    FaceImages looks;
    // One entry for each face; -1 means that the face has no image.
    looks.faceImage = {-1, -1, -1};
    // The range holds a name, the first face and the number of faces, so all three faces belong to
    // one object.
    const ExportScene scene = BuildExportScene(s, {{"quad", 0, 3}}, looks);
    EXPECT_EQ(scene.skippedFaces, 1);
    // The quad gives two triangles and the second face one; the third face is skipped and adds
    // none.
    EXPECT_EQ(scene.triangles, 3);
    ASSERT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.objects[0].name, "quad");
    ASSERT_EQ(scene.objects[0].primitives.size(), 2u);  // one per material
    EXPECT_EQ(scene.materials[0].name, "mat_00000005");
    // A fan of two triangles from the last corner, sharing the two corners they have in common.
    const ExportPrimitive& q = scene.objects[0].primitives[0];
    EXPECT_EQ(q.indices, (std::vector<uint32_t> {0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(q.vertices.size(), 4u);
    // The corners come out last to first. The quad's last corner, at (1, 0, 4) with uv (0.7, 0.8),
    // is therefore first, with z negated and uv turned into (v, -u): (1, 0, -4) and (0.8, -0.7).
    const float expect[4][5] = {{1, 0, -4, 0.8f, -0.7f}, {1, 1, -3, 0.6f, -0.5f}, {0, 1, -2, 0.4f, -0.3f},
                                {0, 0, -1, 0.2f, -0.1f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.vertices[i].position[0], expect[i][0]) << i;
        EXPECT_FLOAT_EQ(q.vertices[i].position[1], expect[i][1]) << i;
        EXPECT_FLOAT_EQ(q.vertices[i].position[2], expect[i][2]) << i;
        EXPECT_FLOAT_EQ(q.vertices[i].uv[0], expect[i][3]) << i;
        EXPECT_FLOAT_EQ(q.vertices[i].uv[1], expect[i][4]) << i;
        EXPECT_FLOAT_EQ(q.vertices[i].normal[2], 1) << i;  // unit length, z negated
    }
    // No usable normal: the front side of the triangle as drawn.
    const ExportVertex& c = scene.objects[0].primitives[1].vertices[0];
    EXPECT_FLOAT_EQ(c.normal[0], 0);
    EXPECT_FLOAT_EQ(c.normal[1], 0);
    // The computed normal must lie along z and have unit length; the test leaves its sign open.
    EXPECT_FLOAT_EQ(std::fabs(c.normal[2]), 1);
}

TEST(ExportScene, ObjectsComeFromTheReadersSummary) {
    fixtures::Object hull;
    hull.name = "hull";
    hull.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Default polygons are enough here, as only their number matters to the ranges.
    hull.polygons = {{}, {}};
    fixtures::Object empty = hull;
    empty.name = "empty";
    empty.polygons.clear();
    fixtures::Object odd = hull;
    // The name holds a bracket, a colon and a blank and must still come through unchanged.
    odd.name = "a]: b";
    odd.polygons = {{}};
    fixtures::Model m;
    m.objects = {hull, empty, odd};
    const fixtures::Bytes bytes = fixtures::WriteModel(m);
    MemoryFile in(bytes.data(), bytes.size());
    auto store = std::make_unique<MeshStore>();
    ModelSummary summary;
    ReadModel(in, 22000, *store, summary);
    const std::vector<FaceRange> r = FaceRanges(summary);
    ASSERT_EQ(r.size(), 2u);  // an object without faces has no range
    EXPECT_EQ(r[0].name, "hull");
    EXPECT_EQ(r[0].first, 0);
    EXPECT_EQ(r[0].count, 2);
    EXPECT_EQ(r[1].name, "a]: b");
    // The empty object takes up no faces, so this range starts right after hull's two.
    EXPECT_EQ(r[1].first, 2);
    EXPECT_EQ(r[1].count, 1);
}

TEST(ExportFormat, ExtensionDecidesIgnoringCaseAndTexturesLieInMat) {
    EXPECT_EQ(ExportFormatOf("a/B.GLB"), ExportFormat::Glb);
    EXPECT_EQ(ExportFormatOf("x.Gltf"), ExportFormat::Gltf);
    EXPECT_EQ(ExportFormatOf("x.obj"), ExportFormat::Obj);
    // Only the last extension counts, so "x.glb.tmp" is no export format, and "glb" without a dot
    // is a bare file name.
    for (const char* bad : {"x.fbx", "x", "glb", "x.glb.tmp"}) EXPECT_FALSE(ExportFormatOf(bad).has_value()) << bad;
    // Without a game folder, mat is looked for beside the model; a model name without a folder
    // gives a relative path. A given folder replaces the model's, and a missing slash at its end
    // is added.
    EXPECT_EQ(MaterialDirFor("/g/ship.qmo", ""), "/g/mat/");
    EXPECT_EQ(MaterialDirFor("ship.qmo", ""), "mat/");
    EXPECT_EQ(MaterialDirFor("/g/ship.qmo", "/other/"), "/other/mat/");
    EXPECT_EQ(MaterialDirFor("/g/ship.qmo", "/other"), "/other/mat/");
}

TEST(ExportFormat, EachEntryNamesItsExtensionAndTheFilesBesideOut) {
    // Feeds each entry's extension back into the lookup, so a format whose table entry and lookup
    // disagree is noticed.
    for (const ExportFormatEntry& e : ExportFormats()) EXPECT_EQ(ExportFormatOf(std::string("x") + e.extension), e.format);
    EXPECT_EQ(SideFilesOf("d/a.b.glb", ExportFormat::Glb), std::vector<std::string> {});
    // Only the last extension is replaced, so "a.b" stays whole. The images are not part of this
    // list.
    EXPECT_EQ(SideFilesOf("d/a.b.gltf", ExportFormat::Gltf), std::vector<std::string> {"d/a.b.bin"});
    EXPECT_EQ(SideFilesOf("a.OBJ", ExportFormat::Obj), std::vector<std::string> {"a.mtl"});
}

TEST(ExportScene, CornersShareAVertexOnlyWhereEveryAttributeIsEqual) {
    const std::vector<ExportVertex> corners = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0}, {0, 1}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}, {1, 1}},
        {{0, 1, 0}, {0, 0, 1}, {0, 1}, {2, 1}},
        {{0, 0, 0}, {0, 0, 1}, {0, 0}, {0, 1}},     // all equal to the first
        {{0, 1, 0}, {0, 1, 0}, {0, 1}, {2, 1}},     // another normal
        {{1, 0, 0}, {0, 0, 1}, {1, 0.5f}, {1, 1}},  // another uv
        {{0, 0, 0}, {0, 0, 1}, {0, 0}, {3, 1}},     // another file vertex at the first's place
        {{0, 0, 0}, {0, 0, 1}, {0, 0}, {0, 2}},     // another material index
        {{0, 0, 0}, {0, 0, 1}, {0, 0}, {0, 1}}};
    const SharedVertices<ExportVertex> shared = ShareVertices(corners);
    // A corner gets a new number when its values appear for the first time, else the earlier one:
    // the fourth and the ninth repeat the first and give 0. Nine corners thus leave seven
    // vertices.
    EXPECT_EQ(shared.indices, (std::vector<uint32_t> {0, 1, 2, 0, 3, 4, 5, 6, 0}));
    ASSERT_EQ(shared.vertices.size(), 7u);
    EXPECT_EQ(shared.vertices[3].normal[1], 1);
    EXPECT_EQ(shared.vertices[4].uv[1], 0.5f);
    EXPECT_EQ(shared.vertices[5].file.vertex, 3);
    // -0 and 0 are one value: z negated from 0 meets a 0 from elsewhere. The polygon's
    // numbers are the triangles', so a quad's two triangles share two vertices.
    MeshStore s;
    AddFace(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 0, -1}, 1);
    FaceImages looks;
    looks.faceImage = {-1};
    const ExportScene scene = BuildExportScene(s, {{"q", 0, 1}}, looks);
    // Two triangles have six corners; the two on the diagonal are shared, which leaves four.
    EXPECT_EQ(scene.objects[0].primitives[0].vertices.size(), 4u);
    // One entry per triangle, and both triangles come from polygon 0 with normal 0.
    EXPECT_EQ(scene.objects[0].primitives[0].polygons, (std::vector<int32_t> {0, 0}));
    EXPECT_EQ(scene.objects[0].primitives[0].normals, (std::vector<int32_t> {0, 0}));
    // Equality alone does not tell -0 from 0, so the sign bit is checked: the negated z must be
    // stored as plain 0.
    EXPECT_FALSE(std::signbit(scene.objects[0].primitives[0].vertices[0].position[2]));
}

TEST(ExportScene, ABitmapsImageIsTheBitmapAndItsFacesUvsSwap) {
    TempDir d;
    std::filesystem::create_directories(d.File("mat"));
    std::vector<uint32_t> px(64 * 32);
    // The multiplication scatters the values, so that swapped axes or a shifted row would show in
    // the comparison. The mask keeps the 24 bits a pixel has in the file.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
    fixtures::WriteFile(d.File("mat/00022000.bmp"), fixtures::Bmp24(64, 32, px));
    MeshStore s;
    // Store (u, v) (-0.25, 0.5): texture (s, t) = (0.5, 0.25), the bitmap's pixel x = 64, y = 128 of 256.
    AddFace(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{-0.25f, 0.5f}, {-0.25f, 0.5f}, {-0.25f, 0.5f}}, {0, 0, -1}, 22000);
    // The bitmap is found although no .gct exists, and without a warning: a warning would fail the
    // test.
    FaceImages looks = LoadFaceImages(s, d.File("mat/"), FileExists, [](const std::string& w) { ADD_FAILURE() << w; });
    const ExportScene scene = BuildExportScene(s, {{"flag", 0, 1}}, std::move(looks));
    ASSERT_EQ(scene.images.size(), 1u);
    const TextureImage& img = scene.images[0];
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 32);
    const QImage bmp = QImage(QString::fromStdString(d.File("mat/00022000.bmp"))).convertToFormat(QImage::Format_RGB888);
    // This QImage reads the scene's bytes in place, with rows of 64 * 3 bytes and no padding.
    EXPECT_EQ(QImage(img.rgb.data(), 64, 32, 64 * 3, QImage::Format_RGB888), bmp);
    const ExportVertex& v = scene.objects[0].primitives[0].vertices[0];
    // Coordinates are scaled to the bitmap's own size: 0.25 * 256 = 64 pixels over a width of 64
    // gives 1, and 0.5 * 256 = 128 over a height of 32 gives 4. Values above 1 are therefore
    // normal here.
    EXPECT_FLOAT_EQ(v.uv[0], 64.0f / 64);   // x = t * 256 over the width
    EXPECT_FLOAT_EQ(v.uv[1], 128.0f / 32);  // y = s * 256 over the height
}

TEST(ExportMaterials, TheUntexturedGreyIsWrittenLinearSoItShowsAsTheViewersGrey) {
    TempDir d;
    for (const std::string ext : {".gltf", ".obj"})
        ASSERT_EQ(Qmotool("export " + kSample + "/helm.qmo " + d.File("helm" + ext), d).status, 0);
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadASCIIFromFile(&m, &err, &warn, d.File("helm.gltf"))) << err;
    ASSERT_FALSE(m.materials.empty());
    for (const tinygltf::Material& mat : m.materials) {
        // Only the red part is read.
        const double linear = mat.pbrMetallicRoughness.baseColorFactor[0];
        const double shown = 1.055 * std::pow(linear, 1 / 2.4) - 0.055;  // sRGB, as a reader puts it on the screen
        // Half a level of 255 is the tolerance, so the grey on the screen is the same after
        // rounding to 8 bits.
        EXPECT_NEAR(shown * 255, 0.7 * 255, 0.5) << mat.name;
    }
    const std::string mtl = testutil::ReadText(d.File("helm.mtl"));
    // The linear value of 0.7 is ((0.7 + 0.055) / 1.055) ^ 2.4, about 0.448. The next check makes
    // sure that 0.7 itself is not written.
    EXPECT_NE(mtl.find("\nKd 0.448 0.448 0.448\n"), std::string::npos) << mtl;
    EXPECT_EQ(mtl.find("Kd 0.7"), std::string::npos) << mtl;
}

TEST(ExportParallel, EveryStepRunsOnceAndTheLowestFailureIsRaised) {
    for (const int threads : {1, 4, 0}) {
        // Atomic, because the steps may run on different threads.
        std::vector<std::atomic<int>> runs(50);
        try {
            ParallelFor(runs.size(), threads, [&](size_t i) {
                ++runs[i];
                // Step 31 may fail before step 7 does when several threads run, yet the failure
                // that reaches the caller must be that of step 7, so that messages do not depend
                // on timing.
                if (i == 7 || i == 31) throw Exception("step " + std::to_string(i));
            });
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "step 7") << threads;
        }
        // A failure does not stop the loop: the steps after 7 must have run as well, once each.
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i << " on " << threads;
    }
}

TEST(ExportScene, TexturesDecodedAtOnceWarnAndFailInSlotOrder) {
    // Slots 22000..22005: 22001 missing, 22002 too large for a slot, 22004 of an unknown
    // block kind; what follows the failure is never reported.
    TempDir d;
    std::filesystem::create_directories(d.File("mat"));
    MeshStore s;
    for (int m = 0; m < 6; ++m) {
        AddFace(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0}, {0, 0}, {0, 0}}, {0, 0, -1}, 22000 + m);
        const std::string file = d.File("mat/0002200" + std::to_string(m) + ".gct");
        const fixtures::Bytes img = fixtures::SolidImage(8, 8, 1, 2, 3);
        // 22002 and 22005 declare a size that does not fit a slot while their data stays small.
        const bool large = m == 2 || m == 5;  // 22005's warning would come after the failure
        if (m != 1)
            fixtures::WriteFile(file, large ? fixtures::GctFile(512, 256, fixtures::StoredWholeBlock(img))
                                            : fixtures::GctFile(8, 8, fixtures::LzChunkedBlock(img)));
    }
    fixtures::Bytes broken = fixtures::GctFile(8, 8, fixtures::LzChunkedBlock(fixtures::SolidImage(8, 8, 1, 2, 3)));
    broken[17] = 0x50;
    broken[18] = 0x4B;
    // Replaces the sound 22004 that the loop wrote.
    fixtures::WriteFile(d.File("mat/00022004.gct"), broken);
    // The decoding may take place in another order with another thread count, but the warnings and
    // the failure must be the same in both rounds.
    for (const int threads : {1, 0}) {
        std::vector<std::string> warnings;
        try {
            LoadFaceImages(s, d.File("mat/"), FileExists, [&](const std::string& w) { warnings.push_back(w); }, threads);
            ADD_FAILURE() << "nothing raised";
        } catch (const std::exception& e) {
            EXPECT_EQ(MessageOf(e), "Cannot read the texture " + d.File("mat/00022004.gct") +
                                        ": its data is not a compressed block (it starts with 504B)");
        }
        // Two warnings, from the slots before the failing one and in slot order. One for 22005
        // would mean that reporting went on past the failure.
        EXPECT_EQ(warnings, (std::vector<std::string> {
                                d.File("mat/00022001.gct") + " not found: material 22001 has no texture",
                                d.File("mat/00022002.gct") +
                                    ": an image of 512 x 256 pixels does not fit a texture slot; skipped"}))
            << threads;
    }
}
