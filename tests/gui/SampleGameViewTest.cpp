// The sample game as a newcomer first sees it: the first model of the list turning
// in wireframe, then textured, stays inside the view the whole way round.
#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <filesystem>

using namespace qmo;

namespace {

struct Coverage {
    long inside = 0, total = 0;
};

// Lit pixels of the frame drawn at half the view's scale: those in the middle half
// of the window are what the view shows at full scale, the rest would lie outside.
Coverage HalfScaleFrame(TfrmMeshView& v) {
    GlMakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glScalef(0.5f, 0.5f, 0.5f);
    v.Paint();
    glScalef(2, 2, 2);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const int w = vp[2], h = vp[3];
    std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
    glReadBuffer(GL_BACK);  // Mesa keeps the frame just swapped in the back buffer
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Coverage c;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &px[static_cast<size_t>((y * w + x) * 4)];
            if (p[0] + p[1] + p[2] < 30) continue;
            ++c.total;
            if (x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4) ++c.inside;
        }
    return c;
}

// Coloured pixels (not the grey of an untextured face) in the frame just drawn.
long ColouredPixels() {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<unsigned char> px(static_cast<size_t>(vp[2] * vp[3] * 4));
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    long n = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (std::abs(px[i] - px[i + 2]) > 24) ++n;
    return n;
}

// A full turn about the auto-rotation's axis in steps of 30 degrees; the worst share
// of the model's pixels inside the view.
double WorstShareInsideOverAFullTurn(TfrmMeshView& v, const char* what) {
    double worst = 1;
    for (int step = 0; step < 12; ++step) {
        GlMakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glRotatef(30, 1, 1, 0);
        const Coverage c = HalfScaleFrame(v);
        EXPECT_GT(c.total, 500) << what << " at " << step * 30 << " degrees";
        if (c.total > 0) worst = std::min(worst, double(c.inside) / double(c.total));
    }
    return worst;
}

}  // namespace

TEST(SampleGameView, TheFirstModelInWireframeAndTheShipTexturedStayInsideTheViewOverAFullTurn) {
    testutil::TempDir dir;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
    const std::filesystem::path sample = QMOVIEW_PATH;
    for (const auto& e : std::filesystem::directory_iterator(sample.parent_path()))
        if (e.path().extension() == ".qmo") std::filesystem::copy(e.path(), dir.File(e.path().filename().string()));
    std::filesystem::copy(sample.parent_path() / "mat", dir.File("mat"));
    SetProgramDirectoryForTesting(dir.Path() + "/");

    {
        TForm1 f("0");
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        TfrmMeshView& v = *f.View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        EXPECT_EQ(f.ComboBox1->currentText().toStdString(), "airship.qmo");
        ASSERT_TRUE(v.ModelReady());
        ASSERT_TRUE(v.Wireframe1->isChecked());
        v.SetAutoRotation(false, false, false);  // the test turns it

        EXPECT_GE(WorstShareInsideOverAFullTurn(v, "wireframe"), 0.97);

        v.Wireframe1Click();
        ASSERT_FALSE(v.Wireframe1->isChecked());
        EXPECT_GE(WorstShareInsideOverAFullTurn(v, "textured"), 0.97);
        v.Paint();
        EXPECT_GT(ColouredPixels(), 500) << "the ship shows its textures";
        EXPECT_EQ(boxes.messages, std::vector<std::string> {});
        EXPECT_EQ(boxes.errors, std::vector<std::string> {});
        f.close();
    }
    SetProgramDirectoryForTesting("");
}
