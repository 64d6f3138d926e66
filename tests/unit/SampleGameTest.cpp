// The sample game directory the build writes beside the programs: every model reads,
// every texture it names exists and decodes, and every model turns whole in the view.
#include "TestUtil.h"
#include "app/ModelList.h"
#include "mesh/Fit.h"
#include "mesh/ModelCaption.h"
#include "mesh/ModelReader.h"
#include "platform/Bitmap.h"
#include "texture/GctFile.h"
#include "texture/TextureRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

using namespace qmo;

namespace {

// Both paths end in a slash because file and material names are appended to them directly, as in
// kGame + name.
const std::string kGame = std::string(SAMPLE_GAME_DIR) + "/";
const std::string kMat = kGame + "mat/";

// directory_iterator gives its entries in no defined order, so SortedModelList settles the order
// the tests see. A model added to the directory joins every loop below by itself. The extension
// must match ".qmo" exactly, case included.
std::vector<std::string> SampleModels() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(kGame))
        if (e.path().extension() == ".qmo") names.push_back(e.path().filename().string());
    std::vector<std::string> sorted;
    for (const ModelListEntry& e : SortedModelList(names)) sorted.push_back(e.name);
    return sorted;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The block kind of a ".gct" file from its header: LZ chunks, LZ stored whole or zlib.
std::string BlockKind(const std::string& path) {
    const fixtures::Bytes b = fixtures::ReadFile(path);
    // Byte 27 is the last one looked at, so 28 bytes are the least that can be indexed. A "short"
    // result fails the comparison of kinds in the texture test.
    if (b.size() < 28) return "short";
    // This check comes first: byte 27 tells chunks from a whole block only when byte 18 is not
    // 0xDD.
    if (b[18] == 0xDD) return "zlib";
    return b[27] ? "lz chunks" : "stored whole";
}

struct Loaded {
    std::unique_ptr<MeshStore> store = std::make_unique<MeshStore>();
    testutil::VectorSink log;
    std::string caption;
};

// An exception from LoadMesh passes through to the calling test. The caption is made after the
// load because it is built from the filled store.
std::unique_ptr<Loaded> Load(const std::string& name) {
    auto l = std::make_unique<Loaded>();
    LoadMesh(kGame + name, 22000, *l->store, l->log);
    l->caption = ModelCaption(*l->store);
    return l;
}

}  // namespace

TEST(SampleGame, ListsItsModelsWithTheAirshipFirst) {
    EXPECT_EQ(SampleModels(),
              (std::vector<std::string> {"airship.qmo", "asteroid.qmo", "barrel.qmo", "flag.qmo", "helm.qmo"}));
}

TEST(SampleGame, EveryModelReadsWithinTheTablesAndEveryFaceIsDrawable) {
    for (const std::string& name : SampleModels()) {
        SCOPED_TRACE(name);
        std::unique_ptr<Loaded> l;
        ASSERT_NO_THROW(l = Load(name));
        const MeshStore& s = *l->store;
        ASSERT_GT(s.face.Count(), 0);
        // rfind with position 0 can match only at the start of the line, so a result of 0 means
        // the line has this prefix. Using back() also requires that nothing is logged after the
        // summary.
        EXPECT_EQ(l->log.lines.back().rfind("done - VERT: ", 0), 0u);
        EXPECT_EQ(l->caption, "Model Viewer: " + std::to_string(s.face.Count()) + " faces, " +
                                  std::to_string(s.vert.Count()) + " vertices");
        for (int32_t i = 0; i < s.face.Count(); ++i) ASSERT_TRUE(s.FaceDrawable(i)) << "face " << i;
        EXPECT_LE(AssignTextureSlots(s).count, kTextureSlots);
    }
}

TEST(SampleGame, EveryCornerStaysWithinTheViewAtEveryTurnAfterTheFit) {
    // The fit scales about the origin and the view turns about it: a corner beyond
    // radius 1 leaves the view cube at some angle.
    for (const std::string& name : SampleModels()) {
        SCOPED_TRACE(name);
        const auto l = Load(name);
        const MeshStore& s = *l->store;
        const std::optional<float> scale = FitScale(s);
        ASSERT_TRUE(scale.has_value());
        float farthest = 0;
        for (int32_t i = 0; i < s.fvrt.Count(); ++i) {
            // Vertices are reached through the face corners, so one that no corner refers to does
            // not count.
            const Vec3& p = s.vert[s.fvrt[i].vertexIndex];
            // Turning about the origin keeps a point's distance from it, so this one radius covers
            // every angle. A corner at (3, 0, 4) is 5 away; with a scale of 0.2 it lands at 1.0
            // and passes both bounds, with 0.19 at 0.95 and fails the lower one.
            farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) * *scale);
        }
        EXPECT_LE(farthest, 1.001f);
        EXPECT_GE(farthest, 0.98f);  // and it fills the view
    }
}

TEST(SampleGame, EveryTextureAModelNamesExistsAndDecodesWhole) {
    std::map<std::string, TextureSourceKind> sources;
    std::set<std::string> kinds;
    // One buffer serves every decode, each overwriting the last; being static, it takes no stack
    // space.
    static uint8_t pixels[kTexturePixelBytes];
    for (const std::string& name : SampleModels()) {
        SCOPED_TRACE(name);
        const auto l = Load(name);
        const MeshStore& s = *l->store;
        // The first face's material alone decides the source kind for the whole model.
        const TextureSource src = ChooseTextureSource(kMat, s.face[0].material, Exists);
        // Recorded before the continue below, so that models without compressed textures also
        // reach the final checks.
        sources[name] = src.kind;
        if (src.kind == TextureSourceKind::Bitmap) {
            Bitmap bmp;
            ASSERT_NO_THROW(bmp.LoadFromFile(src.path));
            EXPECT_EQ(bmp.Width(), 256);
            EXPECT_EQ(bmp.Height(), 256);
        }
        if (src.kind != TextureSourceKind::Compressed) continue;
        const SlotPlan plan = AssignTextureSlots(s);
        for (int k = 0; k < plan.count; ++k) {
            const std::string gct = TextureFileName(kMat, plan.material[static_cast<size_t>(k)], ".gct");
            SCOPED_TRACE(gct);
            ASSERT_TRUE(Exists(gct));
            int32_t w = 0, h = 0;
            std::string bad = "none";
            // The callback replaces "none" with any message, so the next check also catches a
            // complaint made by a read that still returned true.
            ASSERT_TRUE(ReadGctFile(gct, pixels, w, h, [&](const std::string& m) { bad = m; }));
            EXPECT_EQ(bad, "none");
            EXPECT_EQ(w, 256);
            EXPECT_EQ(h, 256);
            kinds.insert(BlockKind(gct));
            if (BlockKind(gct) == "lz chunks") {  // the LZ tokens are used, not only stored chunks
                // The bound is 98304 bytes, half of the 196608 that 256 x 256 pixels take at three
                // bytes each.
                EXPECT_LT(std::filesystem::file_size(gct), 256u * 256u * 3u / 2u);
            }
        }
    }
    // Equality works both ways: each of the three layouts must occur in at least one texture, and
    // no file may be "short".
    EXPECT_EQ(kinds, (std::set<std::string> {"lz chunks", "stored whole", "zlib"}));
    EXPECT_EQ(sources["flag.qmo"], TextureSourceKind::Bitmap);
    EXPECT_EQ(sources["helm.qmo"], TextureSourceKind::None);  // the wireframe fallback
    // With the flag's bitmap and the helm's missing texture, these three account for all five
    // listed models.
    EXPECT_EQ(std::count_if(sources.begin(), sources.end(),
                            [](const auto& e) { return e.second == TextureSourceKind::Compressed; }),
              3);
}

TEST(SampleGame, TheShipHasSeveralObjectsAndMaterialsAndTheRockManyFaces) {
    const auto ship = Load("airship.qmo");
    EXPECT_EQ(std::count_if(ship->log.lines.begin(), ship->log.lines.end(),
                            [](const std::string& line) { return line.rfind("Object[", 0) == 0; }),
              4);
    EXPECT_GE(AssignTextureSlots(*ship->store).count, 6);
    const auto rock = Load("asteroid.qmo");
    // The lower bound keeps the rock a large model; the upper one is the face table's own
    // capacity, taken from the member's type so that it follows a change there.
    EXPECT_GE(rock->store->face.Count(), 1900);
    EXPECT_LE(rock->store->face.Count(), decltype(MeshStore::face)::kCapacity);
}

TEST(SampleGame, QmotoolInfoPrintsEveryModelsAccountWithoutAnError) {
    for (const std::string& name : SampleModels()) {
        const testutil::ToolRun r = testutil::RunQmotool(QStringList {"info", QString::fromStdString(kGame + name)});
        EXPECT_EQ(r.status, 0) << name;  // -1 for a crash
        EXPECT_EQ(r.err, "") << name;
        EXPECT_NE(r.out.find("PolygonObjects: "), std::string::npos) << name;
        EXPECT_NE(r.out.find("done - VERT: "), std::string::npos) << name;
    }
}

TEST(SampleGame, EveryTexturedFaceSamplesAnAreaOfAtMostTwoImagesAcross) {
    // The view samples a corner's (u, v) at s = v, t = -u: a face whose corners give
    // no area shows one streak of its texture, one that spans many images a blur.
    for (const std::string& name : SampleModels()) {
        SCOPED_TRACE(name);
        const auto l = Load(name);
        const MeshStore& s = *l->store;
        if (ChooseTextureSource(kMat, s.face[0].material, Exists).kind == TextureSourceKind::None) continue;
        for (int32_t i = 0; i < s.face.Count(); ++i) {
            // A face's three corners lie one after another in fvrt, so c[0] to c[2] are all of
            // them.
            const FvrtRecord* c = &s.fvrt[s.face[i].firstFvrt];
            // These are the two edges from corner 0 in (s, t). As t = -u, the t difference is u0 -
            // u1, hence the swapped order.
            const float ds1 = c[1].v - c[0].v, dt1 = c[0].u - c[1].u, ds2 = c[2].v - c[0].v, dt2 = c[0].u - c[2].u;
            // The cross product is twice the triangle's area. Corners (u, v) of (0,0), (1,0),
            // (0,1) give 0*0 - 1*(-1) = 1 and pass; (0,0), (1,1), (2,2) lie on a line and give
            // 1*(-2) - 2*(-1) = 0, which fails.
            ASSERT_GT(std::fabs(ds1 * dt2 - ds2 * dt1), 1e-7f) << "face " << i;
            // Differences count, not the coordinates themselves: corners at u = 5.0 and 6.5 span
            // 1.5 images and pass.
            for (int k = 1; k < 3; ++k)
                ASSERT_LE(std::max(std::fabs(c[k].u - c[0].u), std::fabs(c[k].v - c[0].v)), 2.0f) << "face " << i;
        }
    }
}
