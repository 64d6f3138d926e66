// The offscreen picture is the viewer's: `qmotool render`, run with no display, and
// a frame of the real model view window give the same pixels.
#include "GuiUtil.h"
#include "PictureGame.h"
#include "view/OffscreenGl.h"

#include <QAction>
#include <QImage>
#include <gtest/gtest.h>

using namespace qmo;
using namespace guiutil;

namespace {

struct Case {
    const char* name;
    const char* model;
    bool wireframe, axes;
    Vec3 turn;
};

// The frame the window shows after loading the model with the given ticks and
// initial rotation.
QImage ViewerFrame(const testutil::PictureGame& game, const Case& c) {
    auto v = ShownView();
    v->SetAutoRotation(false, false, false);
    v->MaterialDir = game.Dir() + "/mat/";
    v->Wireframe1->setChecked(c.wireframe);
    v->coordinatesystemorigin1->setChecked(c.axes);
    v->ClearMesh();
    v->LoadMesh(game.File(c.model), 22000);
    v->SetInitialRotation(c.turn.x, c.turn.y, c.turn.z);
    v->FitAndOrient(true, true);  // the first frame after loading
    // The window's own pixels rather than the screen's, which other test windows on
    // the same server may cover: Mesa keeps the frame just swapped in the back buffer.
    GlMakeCurrent();
    QImage frame(v->width(), v->height(), QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, frame.width(), frame.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
    return frame.mirrored().convertToFormat(QImage::Format_RGB888);  // GL's rows go bottom up
}

testutil::ToolRun Render(const QStringList& args) { return testutil::RunQmotool(args); }

}  // namespace

TEST(RenderMatchesViewer, SamePixelsForEveryKindOfModelAndState) {
    testutil::PictureGame game;
    const Case cases[] = {
        {"several materials", "multi.qmo", false, false, {30, 40, 0}},
        {"several materials, unturned", "multi.qmo", false, false, {0, 0, 0}},
        {"bitmap source", "bitmap.qmo", false, false, {-20, 35, 10}},
        {"wireframe", "multi.qmo", true, false, {30, 40, 0}},
        // This turn showed rows drawn bottom up differing in a few textured pixels.
        {"axes", "multi.qmo", false, true, {25, -30, 0}},
        {"wireframe and axes", "bitmap.qmo", true, true, {10, 20, 30}},
        {"texture missing", "lost.qmo", false, false, {30, 40, 0}},
    };
    Boxes boxes;  // the missing texture's message box
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shown = ViewerFrame(game, c);
        ASSERT_EQ(shown.size(), QSize(220, 220));
        const std::string out = game.File("out.png");
        QStringList args = {"render", "--turn",
                            QString("%1,%2,%3").arg(c.turn.x).arg(c.turn.y).arg(c.turn.z)};
        if (c.wireframe) args << "--wireframe";
        if (c.axes) args << "--axes";
        args << QString::fromStdString(game.File(c.model)) << QString::fromStdString(out);
        const testutil::ToolRun r = Render(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const QImage drawn = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(drawn.size(), shown.size());
        int differing = 0, lit = 0;
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 220; ++x) {
                differing += drawn.pixel(x, y) != shown.pixel(x, y);
                lit += (shown.pixel(x, y) & 0xFFFFFF) != 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 200);  // the model is in the picture, not just the background
    }
    EXPECT_EQ(boxes.messages.size(), 1u);
}

// A size outside 1 .. kMaxOffscreenSize is refused before any EGL call, with the size.
TEST(OffscreenGl, SizeOutsideTheRangeIsRefusedWithItsSize) {
    const struct {
        int width, height;
        const char* message;
    } cases[] = {
        {0, 10, "A picture of 0 x 10 pixels is not possible: 1 to 4096 each way"},
        {10, -1, "A picture of 10 x -1 pixels is not possible: 1 to 4096 each way"},
        {4097, 4096, "A picture of 4097 x 4096 pixels is not possible: 1 to 4096 each way"},
    };
    for (const auto& c : cases) {
        try {
            TOffscreenGl gl(c.width, c.height);
            ADD_FAILURE() << c.width << " x " << c.height << " was accepted";
        } catch (const EOffscreenError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}
