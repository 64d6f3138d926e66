#include "mesh/MeshStore.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qmo;

TEST(MeshStore, StartsEmptyWithZeroedSlots) {
    auto s = std::make_unique<MeshStore>();
    EXPECT_EQ(s->vert.Count() + s->vtnm.Count() + s->fvrt.Count() + s->face.Count(), 0);
    const FaceRecord f0 = s->face.PeekSlot(0);
    EXPECT_EQ(f0.material, 0);
    EXPECT_EQ(f0.stamp, 0);
    EXPECT_EQ(decltype(s->vert)::kCapacity, 2049);
    EXPECT_EQ(decltype(s->vtnm)::kCapacity, 2049);
    EXPECT_EQ(decltype(s->fvrt)::kCapacity, 8193);
    EXPECT_EQ(decltype(s->face)::kCapacity, 2049);
}

TEST(MeshStore, ClearResetsThreeCountsAndKeepsSlotContents) {
    auto s = std::make_unique<MeshStore>();
    s->AddVert({1, 2, 3});
    s->AddVert({4, 5, 6});
    s->AddVtnm({0, 0, 1});
    s->AddFvrt({0, 0, 0, 0});
    s->AddFace({0, 0, 22000, 0, 1, 0, kFaceStamp});
    s->ClearForNewModel();
    EXPECT_EQ(s->vert.Count(), 0);
    EXPECT_EQ(s->fvrt.Count(), 0);
    EXPECT_EQ(s->face.Count(), 0);
    EXPECT_EQ(s->vtnm.Count(), 1);
    s->AddVert({7, 8, 9});
    EXPECT_EQ(s->vert[0].x, 7);
    EXPECT_EQ(s->vert.PeekSlot(1).x, 4);  // the earlier model's second vertex
    s->ResetAll();
    EXPECT_EQ(s->vtnm.Count(), 0);
}

TEST(MeshStore, AFullTableRefusesTheNextAppend) {
    auto s = std::make_unique<MeshStore>();
    for (int i = 0; i < 2049; ++i) s->AddVert({float(i), 0, 0});
    EXPECT_EQ(s->vert.Count(), 2049);
    EXPECT_TRUE(s->vert.Full());
    try {
        s->AddVert({0, 0, 0});
        ADD_FAILURE();
    } catch (const ETableFull& e) {
        EXPECT_EQ(e.Message(), "Model too large: VERT holds at most 2049 records");
    }
    EXPECT_EQ(s->vert.Count(), 2049);
    EXPECT_EQ(s->vert[2048].x, 2048);
}

TEST(MeshStore, FaceDrawableChecksEveryIndexAgainstTheCounts) {
    auto s = std::make_unique<MeshStore>();
    for (int i = 0; i < 3; ++i) s->AddVert({float(i), 0, 0});
    s->AddVtnm({0, 0, 1});
    s->AddFvrt({0, 0, 0, 0});
    s->AddFvrt({1, 0, 0, 0});
    s->AddFvrt({2, 0, 0, 0});
    s->AddFvrt({3, 0, 0, 0});  // a vertex that does not exist
    struct Case {
        FaceRecord f;
        bool drawable;
    } cases[] = {
        {{0, 0, 1, 0, 3, 0, 0}, true},    {{1, 0, 1, 0, 3, 0, 0}, false},   // normal past VTNM
        {{-1, 0, 1, 0, 3, 0, 0}, false},  {{0, 0, 1, 1, 3, 0, 0}, false},   // corner 3 names vertex 3
        {{0, 0, 1, 2, 3, 0, 0}, false},   {{0, 0, 1, -1, 2, 0, 0}, false},  // past FVRT, negative start
        {{0, 0, 1, 0, -1, 0, 0}, false},  {{0, 0, 1, 0x7FFFFFFF, 2, 0, 0}, false},
        {{0, 0, 1, 3, 0, 0, 0}, true},    // no corners: nothing to follow
    };
    for (const Case& c : cases) {
        s->face.Reset();
        s->AddFace(c.f);
        EXPECT_EQ(s->FaceDrawable(0), c.drawable) << c.f.normalIndex << " " << c.f.firstFvrt << " " << c.f.fvrtCount;
    }
    EXPECT_FALSE(s->FaceDrawable(1));
}

// In sanitizer builds a slot past the count is poisoned although it lies inside the
// array, so a reader that follows such an index is caught. A sanitizer build without
// poisoning fails here instead of skipping.
TEST(MeshStoreDeathTest, ReadingPastACountIsCaughtBySanitizers) {
#if !defined(QMO_SANITIZER_BUILD)
    if (!kTablesPoisoned) GTEST_SKIP() << "not an AddressSanitizer build: table slots are not poisoned";
#endif
    ASSERT_TRUE(kTablesPoisoned) << "sanitizer build without table poisoning";
    auto s = std::make_unique<MeshStore>();
    s->AddVert({1, 2, 3});
    EXPECT_DEATH(
        {
            volatile float y = s->vert[1].y;
            (void)y;
        },
        "use-after-poison");
    s->ClearForNewModel();
    EXPECT_DEATH(
        {
            volatile float x = s->vert[0].x;
            (void)x;
        },
        "use-after-poison");
    EXPECT_EQ(s->vert.PeekSlot(0).x, 1);  // the explicit look at an old slot still works
}
