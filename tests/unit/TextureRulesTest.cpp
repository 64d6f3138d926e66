/*
 * Checks the rules that turn a mesh store into what is drawn: the fit scale, the caption, the
 * texture file for a material, the slots materials get and the slot each face shows. Most stores
 * come from Faces, whose triangles share no vertices. AssignTextureSlots makes the slot plan that
 * MaterialBinder and ShownFaceSlots then work from. Both are also tested with materials that got
 * no slot.
 */
#include "mesh/Fit.h"
#include "mesh/ModelCaption.h"
#include "texture/TextureRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

using namespace qmo;

namespace {

// One triangle per material at the given x, corners listed in store order.
std::unique_ptr<MeshStore> Faces(const std::vector<MaterialNumber>& materials) {
    auto s = std::make_unique<MeshStore>();
    // Each face made here uses normal 0, so one VTNM entry is enough; a face whose normal index
    // lies outside VTNM is not drawable.
    s->AddVtnm({0, 0, 1});
    for (size_t i = 0; i < materials.size(); ++i) {
        // Indexes are taken before adding, so face i owns vertices and corners 3i to 3i + 2 and
        // spans x from i to i + 1. Face 1 has vertices 3, 4 and 5.
        const int32_t v = s->vert.Count();
        const float x = float(i);
        s->AddVert({x, 0, 0});
        s->AddVert({x + 0.5f, 1, 0});
        s->AddVert({x + 1, 0, 0});
        const int32_t f = s->fvrt.Count();
        for (int k = 0; k < 3; ++k) s->AddFvrt({v + k, 0, 0, 0});
        s->AddFace({0, 0, materials[i], f, 3, 0, kFaceStamp});
    }
    return s;
}

}  // namespace

// The scale is 2 divided by the longest side of the box. The negative box measures 5 by 2 by 1.5,
// giving 2 / 5; bounds that started from zero instead of the first corner would measure 10 along
// x. A single point has no extent to divide by, and 2 / 1e-39 is about 2e39, beyond the largest
// float of about 3.4e38.
TEST(FitScale, LongestExtentOfTheUsedCornersBecomesTwo) {
    struct Case {
        const char* name;
        std::vector<Vec3> corners;  // one face of all of them
        std::optional<float> scale;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const std::vector<Case> cases = {
        {"negative box: x from -10 to -5", {{-10, -1, -1}, {-5, 0, 0}, {-7, -2, -1.5f}}, 2.0f / 5},
        {"longest along z", {{0, 0, 0}, {1, 1, 8}, {0, 1, 0}}, 0.25f},
        {"a single point", {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, std::nullopt},
        {"an infinite corner", {{0, 0, 0}, {inf, 1, 1}, {0, 1, 0}}, std::nullopt},
        {"a NaN corner", {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}}, std::nullopt},
        {"tiny: the scale overflows", {{0, 0, 0}, {1e-39f, 0, 0}, {0, 0, 0}}, std::nullopt},
    };
    for (const Case& c : cases) {
        MeshStore s;
        s.AddVtnm({0, 0, 1});
        for (const Vec3& p : c.corners) {
            s.AddVert(p);
            s.AddFvrt({s.vert.Count() - 1, 0, 0, 0});
        }
        s.AddFace({0, 0, 1, 0, int32_t(c.corners.size()), 0, kFaceStamp});
        const auto got = FitScale(s);
        // Fatal, so that below a value in got means c.scale has one too.
        ASSERT_EQ(got.has_value(), c.scale.has_value()) << c.name;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.scale) << c.name;
        }
    }
}

TEST(FitScale, OnlyDrawableFacesCountAndNoFaceGivesNoScale) {
    MeshStore empty;
    EXPECT_FALSE(FitScale(empty).has_value());
    EXPECT_FALSE(BoundsOfFaces(empty).any);

    auto s = Faces({1});          // x from 0 to 1
    s->AddVert({100, 0, 0});      // used by no face
    s->AddFvrt({s->vert.Count() - 1, 0, 0, 0});
    // Covers the same three corners as the first face, so the box stays 1 by 1 and the scale 2 /
    // 1.
    s->AddFace({0, 0, 1, 0, 3, 0, kFaceStamp});
    // Its one corner is the vertex at x = 100. If this face counted, the scale would drop to 0.02
    // and b.hi.x would be 100.
    s->AddFace({5, 0, 1, 3, 1, 0, kFaceStamp});  // normal outside VTNM: not drawn, not fitted
    EXPECT_FLOAT_EQ(*FitScale(*s), 2.0f);
    const FaceBounds b = BoundsOfFaces(*s);
    EXPECT_FLOAT_EQ(b.hi.x, 1);
    EXPECT_FLOAT_EQ(b.hi.y, 1);
}

TEST(ModelCaption, CountsFacesAndVertices) {
    EXPECT_EQ(ModelCaption(*Faces({1, 2})), "Model Viewer: 2 faces, 6 vertices");
    EXPECT_EQ(ModelCaption(MeshStore()), "Model Viewer: 0 faces, 0 vertices");
}

TEST(TextureSource, GctThenBmpThenNone) {
    std::set<std::string> files;
    // Captures the set by reference, so each insert below is seen by the next call. The bitmap is
    // still there when the .gct is added, which shows that the .gct wins over it.
    const FileExistsTest exists = [&](const std::string& p) { return files.count(p) > 0; };
    TextureSource src = ChooseTextureSource("g/mat/", 7, exists);
    EXPECT_EQ(src.kind, TextureSourceKind::None);
    EXPECT_EQ(src.path, "g/mat/00000007.bmp");  // the message names the bitmap
    files.insert("g/mat/00000007.bmp");
    src = ChooseTextureSource("g/mat/", 7, exists);
    EXPECT_EQ(src.kind, TextureSourceKind::Bitmap);
    EXPECT_EQ(src.path, "g/mat/00000007.bmp");
    files.insert("g/mat/00000007.gct");
    src = ChooseTextureSource("g/mat/", 7, exists);
    EXPECT_EQ(src.kind, TextureSourceKind::Compressed);
    EXPECT_EQ(src.path, "g/mat/00000007.gct");
    // The number is filled with zeros to eight characters, and the minus sign counts as one and
    // follows the zeros: six zeros, then -5. A longer number is not cut.
    EXPECT_EQ(TextureFileName("m/", -5, ".gct"), "m/000000-5.gct");
    EXPECT_EQ(TextureFileName("m/", 123456789, ".bmp"), "m/123456789.bmp");
}

TEST(TextureSlots, DistinctMaterialsInOrderOfFirstUseUpTo32) {
    // The second 22001 takes no new slot, so four faces need three slots, and 22002 lands in slot
    // 2.
    const SlotPlan p = AssignTextureSlots(*Faces({22001, 22003, 22001, 22002}));
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(p.material[0], 22001);
    EXPECT_EQ(p.material[1], 22003);
    EXPECT_EQ(p.material[2], 22002);
    EXPECT_TRUE(p.MultiTexture());
    EXPECT_EQ(p.Find(22002), 2);
    EXPECT_EQ(p.Find(5), -1);

    EXPECT_FALSE(AssignTextureSlots(*Faces({4, 4})).MultiTexture());
    EXPECT_EQ(AssignTextureSlots(MeshStore()).count, 0);

    std::vector<MaterialNumber> many;
    // Materials 100 to 139 compete for 32 slots: slot 31 goes to 131, and from 132 on Find gives
    // -1.
    for (int m = 0; m < 40; ++m) many.push_back(100 + m);
    const SlotPlan full = AssignTextureSlots(*Faces(many));
    EXPECT_EQ(full.count, kTextureSlots);
    EXPECT_EQ(full.material[31], 131);
    EXPECT_EQ(full.Find(132), -1);
}

// Bind returns the slot to bind, or -1 when the caller has nothing to do. The binder remembers the
// last material asked for even when it has no slot: after 99, Bound() is 99, so going back to 20
// returns slot 1 again although no other texture was bound in between.
TEST(MaterialBinder, BindsWhereTheMaterialChangesAndKeepsTheBindingForUnslotted) {
    const SlotPlan p = AssignTextureSlots(*Faces({10, 20}));
    MaterialBinder b;
    EXPECT_EQ(b.Bind(10, p), 0);   // the first face binds
    EXPECT_EQ(b.Bind(10, p), -1);  // same again: nothing
    EXPECT_EQ(b.Bind(20, p), 1);
    EXPECT_EQ(b.Bind(99, p), -1);  // no slot: the binding stays
    EXPECT_EQ(b.Bound(), 99);
    EXPECT_EQ(b.Bind(20, p), 1);
    b.Reset();
    EXPECT_EQ(b.Bind(20, p), 1);  // a rebuild binds anew though the material is the same
    // Material 0 is a real material here, so the starting state must not compare equal to it, or
    // the first face would go unbound.
    MaterialBinder fresh;
    EXPECT_EQ(fresh.Bind(0, AssignTextureSlots(*Faces({0, 1}))), 0);  // a fresh binder's 0 is no binding
}

TEST(ShownFaceSlots, EachFaceShowsTheTextureTheViewerBindsForIt) {
    struct Case {
        const char* name;
        std::vector<MaterialNumber> faces;
        // The slot still bound when drawing starts, or kNoSlot. With a single material each face
        // shows this one; with several, the faces' own materials decide.
        int leftBound;
        std::vector<int> shown;
    };
    std::vector<MaterialNumber> many;  // 33 materials, the last without a slot
    std::vector<int> manyShown;
    for (int m = 0; m < 33; ++m) many.push_back(100 + m);
    for (int m = 0; m < 32; ++m) manyShown.push_back(m);
    // The case passes 31 as leftBound, yet the last face is expected to show slot 0, so the result
    // follows the settled frames and not the first one after the upload.
    manyShown.push_back(0);  // drawn first; in settled frames face 0's texture is still bound
    const std::vector<Case> cases = {
        {"one material: whatever the upload left", {5, 5}, 0, {0, 0}},
        {"one material whose file was missing", {5, 5}, kNoSlot, {kNoSlot, kNoSlot}},
        {"several: each its own", {1, 2, 1, 3}, 2, {0, 1, 0, 2}},
        {"past the 32nd: the texture bound before it", many, 31, manyShown},
    };
    for (const Case& c : cases) {
        auto s = Faces(c.faces);
        EXPECT_EQ(ShownFaceSlots(*s, AssignTextureSlots(*s), c.leftBound), c.shown) << c.name;
    }
    // An undrawable face shows nothing and binds nothing.
    auto s = Faces({1, 2, 3});
    MeshStore& m = *s;
    // Only the faces are replaced. The nine corners stored by Faces remain, so the new faces can
    // start at corners 0, 3 and 6.
    m.face.Reset();
    m.AddFace({0, 0, 1, 0, 3, 0, kFaceStamp});
    m.AddFace({0, 0, 2, 3, 3, 0, kFaceStamp});
    m.AddFace({7, 0, 3, 6, 3, 0, kFaceStamp});  // normal outside VTNM
    EXPECT_EQ(ShownFaceSlots(m, AssignTextureSlots(m), 2), (std::vector<int> {0, 1, kNoSlot}));
}
