#include "GuiUtil.h"
#include "mesh/MaterialName.h"

#include <QAction>
#include <gtest/gtest.h>

#include <filesystem>

using namespace qmo;
using namespace fixtures;

namespace {
// Records the lines and whether the account was closed; once armed, every line
// fails as on a full disk.
struct RecordingSink : LineSink {
    std::vector<std::string> lines;
    int closes = 0;
    bool failing = false;
    int failures = 0;
    void LogLine(const std::string& text) override {
        if (failing) {
            ++failures;
            throw EInOutError(kIoDiskFull);
        }
        lines.push_back(text);
    }
    void Close() override { ++closes; }
};
}  // namespace

TEST(ViewLog, TheViewAndItsTexturesWriteToTheLogItWasGivenAndItsDestructionClosesIt) {
    testutil::DriveC c;
    LogOpen("C:\\meshview.txt", false);  // the module-wide log must get none of these lines
    RecordingSink sink;
    {
        auto v = guiutil::ShownView(sink);
        ASSERT_GE(sink.lines.size(), 6u);
        EXPECT_EQ(sink.lines[0], "MV_VERSION: 238");
        EXPECT_EQ(sink.lines[1], "Init OpenGL...");
        EXPECT_EQ(sink.lines[2].rfind("GL_VENDOR: ", 0), 0u);
        sink.lines.clear();
        v->ClearMesh();
        v->Textures().LoadCompressedTextures(*v);
        ASSERT_GE(sink.lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(sink.lines.begin(), sink.lines.begin() + 3),
                  (std::vector<std::string> {"Mesh cleared.", "Looking for textures...", "Loading textures..."}));
        EXPECT_EQ(sink.closes, 0);
    }
    EXPECT_EQ(sink.closes, 1);
    ASSERT_TRUE(TheLog().IsOpen());
    LogClose();
    const auto lines = testutil::SplitCrLf(testutil::ReadText(c.File("meshview.txt")));
    EXPECT_EQ(lines.size(), 5u);  // the bare frame of a run without lines
}

TEST(ViewLog, AnErrorRaisedOnEveryFrameShowsOneBoxPerCauseUntilTheDrawingModeOrModelChanges) {
    testutil::TempDir game;
    std::filesystem::create_directories(game.File("mat"));
    for (MaterialNumber m : {22000, 22001})
        WriteFile(game.File("mat/" + MaterialFileStem(m) + ".gct"), GctFile(8, 8, StoredWholeBlock(SolidImage(8, 8, 9, 9, 9))));
    RecordingSink sink;
    auto v = guiutil::ShownView(sink);
    v->MaterialDir = game.Path() + "/mat/";
    auto load = [&] {
        v->ClearMesh();
        MeshStore& s = v->Store();
        s.ResetAll();
        s.AddVtnm({0, 0, 1});
        for (int i = 0; i < 4; ++i) {  // materials alternate, so every frame binds and logs
            const int32_t vert = s.vert.Count(), fvrt = s.fvrt.Count();
            s.AddVert({-1, -1, 0});
            s.AddVert({0, 1, 0});
            s.AddVert({1, -1, 0});
            for (int k = 0; k < 3; ++k) s.AddFvrt({vert + k, 0, 0.5f, 0.5f});
            s.AddFace({0, 0, MaterialNumber(22000 + i % 2), fvrt, 3, 0, kFaceStamp});
        }
        v->FitAndOrient(true, false);  // the first frame loads the textures
    };
    load();
    ASSERT_TRUE(v->Textures().MultiTexture());

    // Waits (by counts, not times: the machine may be busy) until n more frames failed.
    auto failed = [&](int n) {
        const int start = sink.failures;
        for (int i = 0; i < 1000 && sink.failures < start + n; ++i) QTest::qWait(10);
        return sink.failures - start;
    };
    std::vector<std::string> errors;
    int failuresWhileOpen = 0;
    SetMessageBoxHookForTesting([&](BoxKind k, const std::string& text) {
        if (k != BoxKind::Error) return;
        errors.push_back(text);
        // A real box runs a modal loop: frames go on while it is open.
        if (errors.size() == 1) failuresWhileOpen = failed(5);
    });
    sink.failing = true;
    v->SetFrameRate(100);
    v->RotateX1->trigger();  // auto-rotation: a frame every 10 ms
    EXPECT_GE(failed(5), 5);  // after the box was closed
    EXPECT_EQ(errors, std::vector<std::string> {"Disk full."});
    EXPECT_GE(failuresWhileOpen, 5);

    // Each change of the drawing mode lets the cause show once again (bind lines are
    // written in wireframe frames too).
    v->Wireframe1->trigger();
    failed(5);
    EXPECT_EQ(errors.size(), 2u);
    v->Wireframe1->trigger();
    failed(5);
    EXPECT_EQ(errors.size(), 3u);
    // So does a new model.
    sink.failing = false;
    load();
    sink.failing = true;
    failed(5);
    EXPECT_EQ(errors.size(), 4u);
    SetMessageBoxHookForTesting(nullptr);
    sink.failing = false;
    v->SetAutoRotation(false, false, false);
}
