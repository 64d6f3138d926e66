// "Save as QMO" in the real main window: the save dialog, the template after a load,
// a restored model, Cancel and a failing write.
#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "mesh/ModelReader.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace qmo;
using namespace fixtures;

namespace {

// Sets up a program directory with one model, cube.qmo, for each test. The destructor body runs
// before the members are destroyed, so the program directory is reset while dir still exists.
// Tests declare it before the form, so the form is destroyed first.
struct SaveRun {
    testutil::TempDir dir;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
    Bytes original;
    SaveRun() {
        SetProgramDirectoryForTesting(dir.Path() + "/");
        Model m;
        m.publicMaterials = {"hull", "deck"};
        m.otherMaterialCount = 1;
        m.otherEntryBytes = {{}};
        // The fields filled here and below get distinct non-zero patterns, so the byte-for-byte
        // comparison would notice one that was dropped, zeroed or swapped on saving.
        m.otherEntryBytes[0].fill(0x5A);
        m.headerAt0.fill(0x11);
        m.headerAt44.fill(0x22);
        m.objects = {CubeObject("cube", 1, 2), CubeObject("lid", 0.5f, 1, 8)};
        for (Object& o : m.objects) {
            o.spareAt4.fill(0x33);
            o.spareAt36.fill(0x44);
            for (Vertex& v : o.vertices) v.spare = 0x5555;
            for (Polygon& p : o.polygons) p.spare = 0x66666666;
        }
        original = WriteModel(m);
        WriteFile(dir.File("cube.qmo"), original);
    }
    ~SaveRun() { SetProgramDirectoryForTesting(""); }
    std::unique_ptr<TForm1> Start() {
        auto f = std::make_unique<TForm1>("0");
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get())) ADD_FAILURE() << "main window not exposed";
        return f;
    }
};

// Clicks "Save as QMO" and answers its dialog with `file` (empty: Cancel); returns the
// directory the dialog started in.
std::string SaveAs(TForm1& f, const std::string& file) {
    std::string started = "no dialog";
    // The click does not return while the modal dialog is open, so the answer is queued before it
    // and runs in the dialog's own event loop. If the dialog is not up yet, it tries again after
    // 20 ms.
    std::function<void()> answer = [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(20, answer);
            return;
        }
        started = d->directory().absolutePath().toStdString();
        if (file.empty()) {
            d->reject();
        } else {
            d->selectFile(QString::fromStdString(file));
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();  // as the Save button does
        }
    };
    QTimer::singleShot(0, answer);
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    return started;
}

}  // namespace

TEST(SaveAsQmo, AfterALoadTheSavedFileIsTheLoadedFileByteForByte) {
    SaveRun r;
    auto f = r.Start();
    ASSERT_EQ(f->View()->Store().face.Count(), 24);
    // Both sides go through QDir, so the two spellings of the directory are normalised alike
    // before they are compared.
    EXPECT_EQ(SaveAs(*f, r.dir.File("copy.qmo")), QDir(QString::fromStdString(r.dir.Path())).absolutePath().toStdString());
    EXPECT_TRUE(r.boxes.errors.empty()) << r.boxes.errors.front();
    EXPECT_TRUE(ReadFile(r.dir.File("copy.qmo")) == r.original);
    // Cancel writes nothing.
    EXPECT_NE(SaveAs(*f, ""), "no dialog");
    EXPECT_FALSE(std::filesystem::exists(r.dir.File("cancelled.qmo")));
    // The two entries are cube.qmo and copy.qmo: a file written despite Cancel, under whatever
    // name, would make a third. They are counted before the form closes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(r.dir.Path()), {}), 2);
    f->close();
}

TEST(SaveAsQmo, AfterARestoreTheSavedFileLoadsAsTheViewShowedIt) {
    SaveRun r;
    auto f = r.Start();
    QTest::mouseClick(f->Button1, Qt::LeftButton);  // dump
    // The loaded file changes: it no longer holds what the view shows, so it is no template.
    Model other;
    other.objects = {CubeObject("other", 2, 1)};
    // The dump was taken from the two-object model, so a save that drew on this one-object file
    // would differ from the view in its faces.
    WriteFile(r.dir.File("cube.qmo"), WriteModel(other));
    QTest::mouseClick(f->Button2, Qt::LeftButton);  // restore
    ASSERT_TRUE(r.boxes.errors.empty());
    SaveAs(*f, r.dir.File("restored.qmo"));
    ASSERT_TRUE(r.boxes.errors.empty()) << r.boxes.errors.front();
    const MeshStore& shown = f->View()->Store();
    auto back = std::make_unique<MeshStore>();
    testutil::VectorSink log;
    LoadMesh(r.dir.File("restored.qmo"), 22000, *back, log);
    ASSERT_EQ(back->face.Count(), shown.face.Count());
    for (int32_t i = 0; i < shown.face.Count(); ++i) {
        EXPECT_EQ(back->face[i].material, shown.face[i].material);
        // Faces must come in the same order, but normals and vertices are looked up through each
        // store's own indices and compared by value, so their numbering may differ.
        const Vec3 &na = back->vtnm[back->face[i].normalIndex], &nb = shown.vtnm[shown.face[i].normalIndex];
        EXPECT_TRUE(na.x == nb.x && na.y == nb.y && na.z == nb.z) << i;
        for (int k = 0; k < 3; ++k) {
            // The corners of face i are the records 3 * i to 3 * i + 2; for face 5 these are 15,
            // 16 and 17.
            const FvrtRecord &a = back->fvrt[3 * i + k], &b = shown.fvrt[3 * i + k];
            const Vec3 &pa = back->vert[a.vertexIndex], &pb = shown.vert[b.vertexIndex];
            EXPECT_TRUE(pa.x == pb.x && pa.y == pb.y && pa.z == pb.z && a.u == b.u && a.v == b.v) << i;
            EXPECT_EQ(a.vertexAttr, b.vertexAttr);
        }
    }
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Object[0]: model"), 1);
    f->close();
}

TEST(SaveAsQmo, AFailingWriteShowsTheErrorBox) {
    SaveRun r;
    auto f = r.Start();
    // The parent directories do not exist, so the file cannot be created.
    const std::string target = r.dir.File("no/such/dir/x.qmo");
    SaveAs(*f, target);
    ASSERT_EQ(r.boxes.errors.size(), 1u);
    // Only the start of the message is fixed; the reason after the colon is left open.
    EXPECT_EQ(r.boxes.errors[0].rfind("Cannot write " + target + ": ", 0), 0u) << r.boxes.errors[0];
    f->close();
}
