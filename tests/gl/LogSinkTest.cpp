#include "GuiUtil.h"

#include <gtest/gtest.h>

using namespace qmo;

namespace {
// Records the lines and whether the account was closed.
struct RecordingSink : LineSink {
    std::vector<std::string> lines;
    int closes = 0;
    void LogLine(const std::string& text) override { lines.push_back(text); }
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
