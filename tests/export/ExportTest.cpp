#include "ExportTestUtil.h"
#include "Version.h"
#include "export/Export.h"
#include "export/ExportScene.h"
#include "mesh/ModelReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace qmo;
using namespace exporttest;
using testutil::TempDir;

namespace {
const std::string kSample = SAMPLE_GAME_DIR;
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
            std::filesystem::create_directories(d.File(stem + ext));  // a .gltf's images beside it, apart
            const std::string out = d.File(stem + ext + "/" + stem + ext);
            const ToolRun r = Qmotool("export " + kSample + "/" + model + " " + out, d);
            EXPECT_EQ(r.status, 0) << model << r.err;
            files.push_back(out);
            if (stem == "helm")
                EXPECT_EQ(r.err, "warning: " + kSample + "/mat/00022008.gct not found, nor " + kSample +
                                     "/mat/00022008.bmp: the model has no texture\n");
            else
                EXPECT_EQ(r.err, "") << model;
        }
    }
    std::string report;
    EXPECT_TRUE(ValidateGltf(files, report)) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 10) << report;  // one line per file, no issue lines
}

TEST(ExportReadBack, EveryFormatReadsBackWithItsMeshesFacesMaterialsAndNames) {
    TempDir d;
    for (const std::string ext : {".glb", ".gltf", ".obj"}) {
        std::filesystem::create_directories(d.File(ext));
        const std::string out = d.File(ext + "/airship" + ext);
        ASSERT_EQ(Qmotool("export " + kSample + "/airship.qmo " + out, d).status, 0) << ext;
        // assimp, an independent reader: four objects of 2, 1, 3 and 2 materials.
        const AssimpCounts c = AssimpInfo(out, d);
        EXPECT_EQ(c.meshes, 8) << ext;
        EXPECT_EQ(c.faces, 904) << ext;
        EXPECT_EQ(c.materials, 6) << ext;
        const ReadBack r = ext == ".obj" ? ReadObj(out) : ReadGltf(out);
        EXPECT_EQ(r.triangles.size(), 904u) << ext;
        EXPECT_EQ(r.nodeNames, (std::vector<std::string> {"envelope", "fins", "gondola", "engines"})) << ext;
        EXPECT_EQ(r.generator, kGenerator) << ext;
        ASSERT_EQ(r.images.size(), 6u) << ext;
        for (const QImage& img : r.images) EXPECT_FALSE(img.isNull()) << ext;
    }
    EXPECT_EQ(Listing(d.File(".gltf")),
              (std::vector<std::string> {"00022000.png", "00022001.png", "00022003.png", "00022004.png", "00022005.png",
                                         "00022006.png", "airship.bin", "airship.gltf"}));
    EXPECT_EQ(Listing(d.File(".obj")),
              (std::vector<std::string> {"00022000.png", "00022001.png", "00022003.png", "00022004.png", "00022005.png",
                                         "00022006.png", "airship.mtl", "airship.obj"}));
}

namespace {

// One face with the given corners (in store order), normal and material.
void AddFace(MeshStore& s, const std::vector<Vec3>& corners, const std::vector<std::array<float, 2>>& uv,
             Vec3 normal, MaterialNumber material) {
    const int32_t first = s.fvrt.Count();
    s.AddVtnm(normal);
    for (size_t k = 0; k < corners.size(); ++k) {
        s.AddVert(corners[k]);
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
    s.AddFvrt({999, 0, 0, 0});
    s.AddFace({0, 0, 5, s.fvrt.Count() - 1, 1, 0, kFaceStamp});
    FaceImages looks;
    looks.faceImage = {-1, -1, -1};
    const ExportScene scene = BuildExportScene(s, {{"quad", 0, 3}}, looks);
    EXPECT_EQ(scene.skippedFaces, 1);
    EXPECT_EQ(scene.triangles, 3);
    ASSERT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.objects[0].name, "quad");
    ASSERT_EQ(scene.objects[0].primitives.size(), 2u);  // one per material
    EXPECT_EQ(scene.materials[0].name, "00000005");
    const std::vector<ExportCorner>& q = scene.objects[0].primitives[0].corners;
    ASSERT_EQ(q.size(), 6u);  // a fan of two triangles from the last corner
    const float expect[6][5] = {{1, 0, -4, 0.8f, -0.7f}, {1, 1, -3, 0.6f, -0.5f}, {0, 1, -2, 0.4f, -0.3f},
                                {1, 0, -4, 0.8f, -0.7f}, {0, 1, -2, 0.4f, -0.3f}, {0, 0, -1, 0.2f, -0.1f}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(q[i].position[0], expect[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].position[1], expect[i][1]) << i;
        EXPECT_FLOAT_EQ(q[i].position[2], expect[i][2]) << i;
        EXPECT_FLOAT_EQ(q[i].uv[0], expect[i][3]) << i;
        EXPECT_FLOAT_EQ(q[i].uv[1], expect[i][4]) << i;
        EXPECT_FLOAT_EQ(q[i].normal[2], 1) << i;  // unit length, z negated
    }
    // No usable normal: the front side of the triangle as drawn.
    const ExportCorner& c = scene.objects[0].primitives[1].corners[0];
    EXPECT_FLOAT_EQ(c.normal[0], 0);
    EXPECT_FLOAT_EQ(c.normal[1], 0);
    EXPECT_FLOAT_EQ(std::fabs(c.normal[2]), 1);
}

TEST(ExportScene, ObjectsComeFromTheReadersSummary) {
    fixtures::Object hull;
    hull.name = "hull";
    hull.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    hull.polygons = {{}, {}};
    fixtures::Object empty = hull;
    empty.name = "empty";
    empty.polygons.clear();
    fixtures::Object odd = hull;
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
    EXPECT_EQ(r[1].first, 2);
    EXPECT_EQ(r[1].count, 1);
}

TEST(ExportFormat, ExtensionDecidesIgnoringCaseAndTexturesLieInMat) {
    EXPECT_EQ(ExportFormatOf("a/B.GLB"), ExportFormat::Glb);
    EXPECT_EQ(ExportFormatOf("x.Gltf"), ExportFormat::Gltf);
    EXPECT_EQ(ExportFormatOf("x.obj"), ExportFormat::Obj);
    for (const char* bad : {"x.fbx", "x", "glb", "x.glb.tmp"}) EXPECT_FALSE(ExportFormatOf(bad).has_value()) << bad;
    EXPECT_EQ(MaterialDirFor("/g/ship.qmo", ""), "/g/mat/");
    EXPECT_EQ(MaterialDirFor("ship.qmo", ""), "mat/");
    EXPECT_EQ(MaterialDirFor("/g/ship.qmo", "/other/"), "/other/mat/");
    EXPECT_EQ(MaterialDirFor("/g/ship.qmo", "/other"), "/other/mat/");
}
