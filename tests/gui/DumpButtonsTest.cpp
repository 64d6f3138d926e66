/*
 * Clicks the two dump buttons of the main window and checks the four .wcp files they write to and
 * read from drive C. DumpRun puts one cube model into a fresh program directory before Start opens
 * the window with it loaded. The tests then empty the view, remove or blank the files, restore,
 * and compare record counts, file sizes, the status line and the error boxes.
 */
#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "mesh/MeshDump.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>

using namespace qmo;
using namespace fixtures;

namespace {
// Must be declared before the window: its members redirect drive C and collect the boxes, and they
// have to outlive the form.
struct DumpRun {
    testutil::TempDir dir;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
    DumpRun() {
        SetProgramDirectoryForTesting(dir.Path() + "/");
        Model m;
        m.publicMaterials = {"a"};
        m.objects = {CubeObject("cube", 1, 1)};
        WriteFile(dir.File("cube.qmo"), WriteModel(m));
    }
    ~DumpRun() { SetProgramDirectoryForTesting(""); }
    // The main window started with the cube loaded.
    std::unique_ptr<TForm1> Start() {
        auto f = std::make_unique<TForm1>("0");
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get())) ADD_FAILURE() << "main window not exposed";
        return f;
    }
};
}  // namespace

TEST(DumpButtons, SaveThenRestoreGivesBackTheModelFittedAndTurning) {
    DumpRun r;
    auto f = r.Start();
    TfrmMeshView& v = *f->View();
    ASSERT_EQ(v.Store().face.Count(), 12);
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(f->StatusText(), "Saved vert.wcp, vtnm.wcp, fvrt.wcp and face.wcp in " + r.driveC.Path() + "/");
    // 12 face records of 28 bytes make 336 and 36 fvrt records of 16 bytes make 576, three per
    // face, which leaves no room for a header.
    EXPECT_EQ(ReadFile(r.driveC.File("face.wcp")).size(), 12u * 28);
    EXPECT_EQ(ReadFile(r.driveC.File("fvrt.wcp")).size(), 36u * 16);

    v.ClearMesh();
    // With rotation off first, the checked X and Y below must come from the restore and not from
    // the first load.
    v.SetAutoRotation(false, false, false);
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_TRUE(r.boxes.errors.empty());
    EXPECT_EQ(f->StatusText(), "Read vert.wcp, vtnm.wcp, fvrt.wcp and face.wcp from " + r.driveC.Path() + "/");
    EXPECT_EQ(v.Store().face.Count(), 12);
    EXPECT_EQ(v.Store().vert.Count(), 8);
    EXPECT_TRUE(v.ModelReady());
    EXPECT_TRUE(v.RotateX1->isChecked() && v.RotateY1->isChecked() && !v.RotateZ1->isChecked());
    EXPECT_TRUE(v.Timer1().Enabled());
    f->close();
    f.reset();
}

TEST(DumpButtons, RestoreWithAMissingFileShowsWhyAndLeavesTheViewEmpty) {
    DumpRun r;
    auto f = r.Start();
    TfrmMeshView& v = *f->View();
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    ::unlink(r.driveC.File("fvrt.wcp").c_str());
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_EQ(r.boxes.errors, std::vector<std::string> {"File not found."});
    EXPECT_EQ(f->StatusText(), "fvrt.wcp is missing in " + r.driveC.Path() + "/");
    EXPECT_FALSE(v.ModelReady());
    // Reading goes vert, vtnm, fvrt, face and ends at the missing file: 8 and 6 records are in,
    // while face stays at 0 although its file exists.
    EXPECT_EQ(v.Store().vert.Count(), 8);
    EXPECT_EQ(v.Store().vtnm.Count(), 6);
    EXPECT_EQ(v.Store().fvrt.Count(), 0);
    EXPECT_EQ(v.Store().face.Count(), 0);
    // After a load that could not open its file, the dump holds the earlier VTNM only.
    v.ClearMesh();
    // Called directly and not through a handler of the window, so the exception arrives here.
    try {
        v.LoadMesh(r.dir.File("none.qmo"), 0);
    } catch (const Exception&) {
    }
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(ReadFile(r.driveC.File("vtnm.wcp")).size(), 6u * 12);
    EXPECT_EQ(ReadFile(r.driveC.File("vert.wcp")).size(), 0u);
    EXPECT_EQ(ReadFile(r.driveC.File("face.wcp")).size(), 0u);
    // Four empty files restore to an empty, fitted, turning view.
    for (const char* n : {"vert.wcp", "vtnm.wcp", "fvrt.wcp", "face.wcp"}) WriteFile(r.driveC.File(n), {});
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_TRUE(v.ModelReady());
    EXPECT_TRUE(v.Timer1().Enabled());
    EXPECT_EQ(v.Store().face.Count(), 0);
    f->close();
    f.reset();
}
