#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "mesh/MaterialName.h"
#include "platform/Paths.h"

#include <QAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace qmo;
using namespace fixtures;

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

// A textured model whose materials alternate face by face logs a bind line per face
// on every frame, so the log fills a small disk within a few frames.
TEST(LogOnAFullDisk, OneBoxThenTheProgramDrawsOnAndClosesWithItsSettings) {
    testutil::TempDir dir;
    testutil::FullDriveC driveC;
    SetProgramDirectoryForTesting(dir.Path() + "/");
    Model m;
    m.publicMaterials = {"a", "b"};
    Object o = CubeObject("strip", 1, 2);
    const fixtures::Polygon p = o.polygons[0];
    o.polygons.assign(2000, p);
    for (size_t i = 0; i < o.polygons.size(); ++i) o.polygons[i].materialIndex = uint16_t(i % 2);
    m.objects = {o};
    WriteFile(dir.File("strip.qmo"), WriteModel(m));
    std::filesystem::create_directories(dir.File("mat"));
    for (MaterialNumber mat : {22000, 22001})
        WriteFile(dir.File("mat/" + MaterialFileStem(mat) + ".gct"), GctFile(8, 8, StoredWholeBlock(SolidImage(8, 8, 90, 9, 9))));

    std::vector<std::string> errors;
    SetMessageBoxHookForTesting([&](BoxKind k, const std::string& text) {
        if (k != BoxKind::Error) return;
        errors.push_back(text);
    });
    auto f = std::make_unique<TForm1>("0");
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    ASSERT_NE(f->View(), nullptr);
    TfrmMeshView& v = *f->View();
    ASSERT_TRUE(v.ModelReady());
    // As a user pressing OK on a real box, whose modal loop goes on drawing.
    SetMessageBoxHookForTesting([&](BoxKind k, const std::string& text) {
        if (k != BoxKind::Error) return;
        errors.push_back(text);
        QTest::qWait(200);
    });
    // Frames of 2000 faces are slow on a busy machine: wait for counts, not for times.
    auto drawn = [&](int32_t n) {
        const int32_t start = v.FrameCount();  // never reset while the test waits
        for (int i = 0; i < 1000 && v.FrameCount() < start + n; ++i) QTest::qWait(10);
        return v.FrameCount() - start;
    };
    v.Wireframe1->trigger();  // textured from now on
    for (int i = 0; i < 1000 && errors.empty(); ++i) QTest::qWait(10);
    EXPECT_EQ(errors, std::vector<std::string> {"Disk full."});
    EXPECT_GE(drawn(10), 10);  // it goes on drawing, with no further box
    EXPECT_EQ(errors.size(), 1u);

    f->move(123, 234);
    f->close();
    EXPECT_FALSE(f->isVisible());
    f.reset();  // destroys the view, which closes the log: it is not tried again
    EXPECT_EQ(errors.size(), 1u);
    SetMessageBoxHookForTesting(nullptr);
    SetProgramDirectoryForTesting("");
    const std::string ini = Lower(testutil::ReadText(dir.File("vansels.ini")));
    EXPECT_NE(ini.find("left=123"), std::string::npos) << ini;
    EXPECT_NE(ini.find(Lower(dir.Path() + "/")), std::string::npos) << ini;
    if (driveC.OnTmpfs()) {
        // The block is cut where the disk filled up; nothing came after it.
        EXPECT_LE(testutil::ReadText(driveC.File("meshview.txt")).size(), 16u * 1024);
    }
}
