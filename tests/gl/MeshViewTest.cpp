/*
 * Drives the model view in a real window and checks it through what GL reports: matrices, enabled
 * states, pixels and the polygons of a feedback frame. A typical test shows a view, stops its
 * rotation, calls ClearMesh, fills the view's MeshStore by hand and calls FitAndOrient, which
 * makes the model ready to draw. Frames then come from FormPaint or Paint, from keys and menu
 * items, or from the timer. GL calls need the view's context, so tests select it again after
 * events have run.
 */
#include "GuiUtil.h"
#include "platform/DiagLog.h"
#include "view/GlUtils.h"

#include <QAction>
#include <QOpenGLContext>
#include <QMenu>
#include <gtest/gtest.h>

using namespace qmo;
using namespace guiutil;

namespace {

// Appends one face with three corners of its own, so repeated calls build separate triangles.
// Indices are taken from the table counts before adding, which keeps them right in a store that
// already holds faces. The corners share normal 0, added once, and get the texture coordinates (0,
// 0), (1, 0.5) and (2, 1).
void AddTriangle(MeshStore& s, Vec3 a, Vec3 b, Vec3 c, MaterialNumber mat = 0) {
    const int32_t v = s.vert.Count();
    s.AddVert(a);
    s.AddVert(b);
    s.AddVert(c);
    if (s.vtnm.Count() == 0) s.AddVtnm({0, 0, 1});
    const int32_t first = s.fvrt.Count();
    for (int k = 0; k < 3; ++k) s.AddFvrt({v + k, 0, float(k), float(k) / 2});
    s.AddFace({0, 0, mat, first, 3, 0, kFaceStamp});
}

// Turned off so frames only draw.
void Still(TfrmMeshView& v) {
    // Stopping the rotation also keeps the timer from drawing frames between a test's own steps.
    // The modelview matrix stays selected afterwards, and the tests' bare glLoadIdentity and
    // glScalef calls rely on that.
    v.SetAutoRotation(false, false, false);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

TEST(MeshView, CreationLogsVersionAndGlStringsAndSetsTheInitialState) {
    testutil::DriveC c;
    // The log has to be open before the view exists, because the view writes its first lines while
    // it is being created. ShownView passes the module-wide log by default.
    LogOpen("C:\\meshview.txt", false);
    {
        auto v = ShownView();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        GLint cull = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_BACK);
        // Starts at ones, so a query that wrote nothing could not pass for a black, transparent
        // clear colour.
        GLfloat clear[4] = {1, 1, 1, 1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0);
        EXPECT_EQ(v->title().toStdString(), "Model Viewer");
        EXPECT_TRUE(v->flags() & Qt::WindowStaysOnTopHint);
        EXPECT_GE(GlObtainedFormat().cDepthBits, 24);
        EXPECT_TRUE(GlObtainedFormat().dwFlags & PFD_DOUBLEBUFFER);
    }  // destruction closes the log, then releases the context
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    const auto lines = testutil::SplitCrLf(testutil::ReadText(c.File("meshview.txt")));
    // The view's own lines start at index 2, after the two that open the log file.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[2], "MV_VERSION: 238");
    EXPECT_EQ(lines[3], "Init OpenGL...");
    EXPECT_EQ(lines[4].rfind("GL_VENDOR: ", 0), 0u);
    // The label alone is 11 characters long, so a longer line means that GL did name a vendor.
    EXPECT_GT(lines[4].size(), 11u);
    EXPECT_EQ(lines[5].rfind("GL_RENDERER: ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("GL_VERSION: ", 0), 0u);
    EXPECT_EQ(lines[7].rfind("GL_EXTENSIONS: ", 0), 0u);
    EXPECT_EQ(lines.back(), std::string(56, '*'));
}

// The used corners span 5 in x (-10 to -5), 1 in y and 2 in z, so the scale is 2 / 5 = 0.4 on all
// three axes. If the vertex at 1000 counted, the scale would be about 0.002.
TEST(MeshView, FitScalesTheLargestExtentOfUsedCornersToTwo) {
    auto v = ShownView();
    Still(*v);
    MeshStore& s = v->Store();
    s.ResetAll();
    AddTriangle(s, {-10, 0, 0}, {-5, 1, 0}, {-7, 0, 2});
    s.AddVert({1000, 1000, 1000});  // used by no face
    v->ClearMesh();
    EXPECT_TRUE(IsIdentity(Matrix()));
    EXPECT_EQ(v->title().toStdString(), "Model Viewer");
    // ClearMesh emptied three tables; refill them as a loader would.
    s.ResetAll();
    AddTriangle(s, {-10, 0, 0}, {-5, 1, 0}, {-7, 0, 2});
    s.AddVert({1000, 1000, 1000});
    v->FitAndOrient(true, false);
    const auto m = Matrix();
    EXPECT_FLOAT_EQ(m[0], 0.4f);
    EXPECT_FLOAT_EQ(m[5], 0.4f);
    EXPECT_FLOAT_EQ(m[10], 0.4f);
    // The model's x range becomes -4 to -2: it has the right size but is not centred.
    EXPECT_EQ(m[12], 0);  // scaled about the origin, not moved
    EXPECT_TRUE(v->ModelReady());
    // The title counts the vertices in the store, so the unused fourth one is included here
    // although the fit ignores it.
    EXPECT_EQ(v->title().toStdString(), "Model Viewer: 1 faces, 4 vertices - 0.0 fps");
}

// Scaling is 2 divided by the largest extent, which has no usable value when there are no corners
// or when they all coincide. The matrix must then stay as it was instead of taking up infinities
// that would spoil every later frame.
TEST(MeshView, FitWithoutCornersOrExtentLeavesAFiniteMatrix) {
    auto v = ShownView();
    Still(*v);
    v->ClearMesh();
    v->FitAndOrient(true, false);  // no faces at all
    EXPECT_TRUE(IsIdentity(Matrix()));
    v->ClearMesh();
    MeshStore& s = v->Store();
    AddTriangle(s, {3, 3, 3}, {3, 3, 3}, {3, 3, 3});  // one point
    v->FitAndOrient(true, false);
    EXPECT_TRUE(IsIdentity(Matrix()));
    v->ClearMesh();
    s.AddVert({0, 0, 0});
    s.AddFvrt({5, 0, 0, 0});  // names a vertex that is not there
    s.AddFace({0, 0, 0, 0, 1, 0, 0});
    v->FitAndOrient(true, false);
    EXPECT_TRUE(IsIdentity(Matrix()));
    EXPECT_TRUE(FeedbackFrame(*v).empty());  // and the face is not drawn
}

TEST(MeshView, FitAppliesTheInitialRotationInOrder) {
    auto v = ShownView();
    Still(*v);
    v->ClearMesh();
    v->SetInitialRotation(90, 0, 0);
    // Without the scaling, the matrix holds the rotation alone.
    v->FitAndOrient(false, true);
    const auto m = Matrix();
    // GL stores matrices by column, so elements 4 to 6 are where the y axis ends up: (0, cos 90,
    // sin 90) = (0, 0, 1).
    EXPECT_NEAR(m[5], 0, 1e-6);
    EXPECT_NEAR(m[6], 1, 1e-6);  // y turns into z
    v->SetInitialRotation(0, 0, 0);
}

TEST(MeshView, FitAndHomeBringTheLoadedModelBackAsLoaded) {
    auto v = ShownView();
    Still(*v);
    v->Fit1->trigger();  // nothing loaded: only a frame
    GlMakeCurrent();
    EXPECT_TRUE(IsIdentity(Matrix()));
    EXPECT_FALSE(v->ModelReady());
    MeshStore& s = v->Store();
    v->ClearMesh();
    AddTriangle(s, {-10, 0, 0}, {-5, 1, 0}, {-7, 0, 2});
    v->SetInitialRotation(30, 0, 0);
    v->FitAndOrient(true, true);
    // Includes both the scaling and the 30 degree turn, so bringing back only one of them would
    // not match.
    const auto loaded = Matrix();
    const int32_t faces = s.face.Count();
    for (const bool home : {true, false}) {  // the Home key, the menu item
        // One move, one turn and one scaling, so that each kind of change has to be undone.
        QTest::keyClick(v.get(), Qt::Key_S);
        QTest::keyClick(v.get(), Qt::Key_8, Qt::KeypadModifier);
        QTest::keyClick(v.get(), Qt::Key_Plus, Qt::KeypadModifier);
        GlMakeCurrent();
        // Shows that the keys did change the matrix; without this, a Fit that does nothing could
        // pass.
        EXPECT_NE(Matrix(), loaded);
        if (home) QTest::keyClick(v.get(), Qt::Key_Home);
        else v->Fit1->trigger();
        GlMakeCurrent();
        for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(Matrix()[i], loaded[i], 1e-6) << i;
    }
    EXPECT_EQ(s.face.Count(), faces);  // not read again
    EXPECT_FALSE(v->Timer1().Enabled());  // and the rotation left as it was
    v->SetInitialRotation(0, 0, 0);
}

// Corner order decides what is visible, because back faces are culled and counter-clockwise is the
// front. The triangles are stored clockwise and show only because drawing reverses them. The order
// of the faces shows in the order of the feedback polygons.
TEST(MeshView, FramesDrawFacesLastToFirstWithCornersReversed) {
    auto v = ShownView();
    Still(*v);
    v->ClearMesh();
    MeshStore& s = v->Store();
    s.ResetAll();
    // Listed clockwise: reversed they face the viewer and survive culling.
    AddTriangle(s, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    AddTriangle(s, {0.1f, 0.1f, 0}, {0.1f, 0.9f, 0}, {0.9f, 0.1f, 0});
    v->FitAndOrient(false, false);
    // In wireframe GL reports lines and not polygons, and FeedbackFrame would return an empty
    // list.
    if (v->Wireframe1->isChecked()) v->Wireframe1Click();
    const auto polys = FeedbackFrame(*v);
    ASSERT_EQ(polys.size(), 2u);
    // 220 x 220 viewport: window = (ndc + 1) * 110. GL may start a polygon's feedback at
    // another corner, so compare the cycle: the second face first, corners reversed.
    auto cycleIs = [](const guiutil::Polygon& p, std::vector<std::array<float, 2>> ndc) {
        if (p.corners.size() != ndc.size()) return false;
        // Tries each corner as the start but keeps the direction, so a polygon with the opposite
        // winding does not match. As an example, 0.9 in x is expected at (0.9 + 1) * 110 = 209.
        for (size_t start = 0; start < ndc.size(); ++start) {
            bool all = true;
            for (size_t k = 0; k < ndc.size(); ++k) {
                const auto& a = p.corners[(start + k) % ndc.size()];
                all = all && std::fabs(a[0] - (ndc[k][0] + 1) * 110) < 0.5f && std::fabs(a[1] - (ndc[k][1] + 1) * 110) < 0.5f;
            }
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(cycleIs(polys[0], {{0.9f, 0.1f}, {0.1f, 0.9f}, {0.1f, 0.1f}}));
    EXPECT_TRUE(cycleIs(polys[1], {{0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);

    // The click itself must change the GL state, since no frame is requested before the checks.
    // Without depth test and culling, the edges of hidden and back faces show as well.
    v->Wireframe1Click();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
}

TEST(MeshView, AFrameWithoutModelClearsSwapsAndCountsOnly) {
    auto v = ShownView();
    Still(*v);
    v->ClearMesh();
    // A known title: if the frame wrote face counts or a frame rate into it, the comparison below
    // would fail.
    v->SetCaption("Model Viewer");
    const int32_t before = v->FrameCount();
    v->Paint();
    EXPECT_EQ(v->FrameCount(), before + 1);
    EXPECT_EQ(v->title().toStdString(), "Model Viewer");
    // Filled with 9 so that a read which does nothing is not taken for a black pixel.
    unsigned char px[4] = {9, 9, 9, 9};
    glReadBuffer(GL_BACK);  // Mesa keeps the frame just swapped in the back buffer
    glReadPixels(110, 110, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0] + px[1] + px[2], 0);
}

// The model turns one degree for each 30 ms since the last frame, so 90 ms give 3 degrees. When no
// time has passed, the last step is used again, and the two frames add up to the 6 degrees checked
// in the matrix.
TEST(MeshView, TurnFollowsElapsedTimeAndRepeatsForAZeroDifference) {
    auto v = ShownView();
    FakeClock clock;
    Still(*v);
    v->ClearMesh();
    v->RotateX1->setChecked(true);  // a tick without the timer: frames are drawn by hand here
    clock.now += 90;
    v->FormPaint();  // 90 ms: 3 degrees
    EXPECT_FLOAT_EQ(v->StepAngle(), 3.0f);
    v->FormPaint();  // the same millisecond: 3 degrees again
    EXPECT_FLOAT_EQ(v->StepAngle(), 3.0f);
    const auto m = Matrix();
    EXPECT_NEAR(m[5], std::cos(6 * M_PI / 180), 1e-5);
    EXPECT_NEAR(m[6], std::sin(6 * M_PI / 180), 1e-5);
    // Unsigned differences across the clock's wrap.
    clock.now = 0xFFFFFFF0u;
    v->FormPaint();
    // From 0xFFFFFFF0 to 0x0000000E is 16 + 14 = 30 ms in 32-bit unsigned arithmetic, so one
    // degree. A signed or wider difference would give a huge turn.
    clock.now = 0x0000000Eu;
    v->FormPaint();
    EXPECT_FLOAT_EQ(v->StepAngle(), 30.0f / 30.0f);
    v->RotateX1->setChecked(false);
    glLoadIdentity();
    v->FormPaint();
    EXPECT_TRUE(IsIdentity(Matrix()));  // nothing ticked: no turn
    v->RotateX1->setChecked(true);
    v->RotateY1->setChecked(true);
    v->RotateZ1->setChecked(true);
    clock.now += 60;
    v->FormPaint();
    const auto d = Matrix();  // a turn about (1, 1, 1) keeps that axis
    // This sum is the x coordinate of the turned point (1, 1, 1), which must still be 1. It works
    // because the matrix was the identity before this frame.
    EXPECT_NEAR(d[0] + d[4] + d[8], 1, 1e-5);
    Still(*v);
}

TEST(MeshView, FrameRateCountsFramesSinceTheReset) {
    auto v = ShownView();
    FakeClock clock;
    Still(*v);
    v->ResetFpsCounter();
    EXPECT_FLOAT_EQ(v->GetFps(), 0.0f);
    for (int i = 0; i < 10; ++i) v->FormPaint();
    // The reset counts as 1 ms old at once, so 10 frames in 0.5 s give exactly 20; with 499 ms the
    // result would be about 20.04. This also keeps the query right after the reset from dividing
    // by zero.
    clock.now += 499;  // 500 ms since the time base
    EXPECT_FLOAT_EQ(v->GetFps(), 20.0f);
}

TEST(MeshView, ResizeResetsBothMatrices) {
    auto v = ShownView();
    Still(*v);
    // Both matrices are spoiled first, so that finding the identity later proves the resize put it
    // there.
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glScalef(3, 3, 3);
    v->resize(300, 240);
    static_cast<void>(QTest::qWaitFor([&] {  // the resize has reached the view (the checks below say if not)
        // Selected on each try, because the viewport is read from the current context and waiting
        // runs events in between.
        GlMakeCurrent();
        GLint now[4] = {};
        glGetIntegerv(GL_VIEWPORT, now);
        return now[2] == 300 && now[3] == 240;
    }));
    GlMakeCurrent();
    EXPECT_TRUE(IsIdentity(Matrix(GL_MODELVIEW_MATRIX)));
    EXPECT_TRUE(IsIdentity(Matrix(GL_PROJECTION_MATRIX)));
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 300);
    EXPECT_EQ(vp[3], 240);
}

// Each row names the one matrix element its key should change: 12, 13 and 14 are the shifts along
// x, y and z, 0 is the scale, and 6, 8 and 1 hold the sine of a turn about x, y and z. Ctrl
// triples the step: 0.2 becomes 0.6, 2 degrees become 6, and 1.05 becomes 3.15. For shrinking it
// divides by three, so 0.95 becomes 1.9 / 6, about 0.317. Rows that expect 1.0 in element 0 check
// that the scale is left alone.
TEST(MeshView, KeysMoveTurnAndScaleInTheModelsFrame) {
    auto v = ShownView();
    Still(*v);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int index;  // element of the matrix to check
        float value;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 12, -0.2f},
        {Qt::Key_S, Qt::NoModifier, 12, 0.2f},
        {Qt::Key_S, Qt::ControlModifier, 12, 0.6f},
        {Qt::Key_W, Qt::NoModifier, 13, 0.2f},
        {Qt::Key_Y, Qt::NoModifier, 13, -0.2f},
        {Qt::Key_C, Qt::NoModifier, 14, 0.2f},
        {Qt::Key_X, Qt::ControlModifier, 14, -0.6f},
        {Qt::Key_8, Qt::KeypadModifier, 6, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_8, Qt::KeypadModifier | Qt::ControlModifier, 6, std::sin(6 * float(M_PI) / 180)},
        {Qt::Key_2, Qt::KeypadModifier, 6, -std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_4, Qt::KeypadModifier, 8, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_6, Qt::KeypadModifier, 8, -std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_7, Qt::KeypadModifier, 1, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_9, Qt::KeypadModifier, 1, -std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_Plus, Qt::KeypadModifier, 0, 1.05f},
        {Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, 0, 3.15f},
        {Qt::Key_Minus, Qt::KeypadModifier, 0, 0.95f},
        {Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier, 0, 1.9f / 6},
        {Qt::Key_Up, Qt::KeypadModifier, 0, 1.0f},  // NumLock off: keypad 8's turn, which leaves [0] alone
        // Keyboards without a keypad: the arrows, Page Up/Down and the main row's + (=) and -.
        {Qt::Key_Up, Qt::NoModifier, 6, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_Up, Qt::KeypadModifier, 6, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_Up, Qt::ControlModifier, 6, std::sin(6 * float(M_PI) / 180)},
        {Qt::Key_Down, Qt::NoModifier, 6, -std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_Left, Qt::NoModifier, 8, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_Right, Qt::ControlModifier, 8, -std::sin(6 * float(M_PI) / 180)},
        {Qt::Key_PageDown, Qt::NoModifier, 1, std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_PageUp, Qt::NoModifier, 1, -std::sin(2 * float(M_PI) / 180)},
        {Qt::Key_Equal, Qt::NoModifier, 0, 1.05f},
        {Qt::Key_Plus, Qt::NoModifier, 0, 1.05f},
        {Qt::Key_Equal, Qt::ControlModifier, 0, 3.15f},
        {Qt::Key_Minus, Qt::NoModifier, 0, 0.95f},
        {Qt::Key_Minus, Qt::ControlModifier, 0, 1.9f / 6},
        {Qt::Key_8, Qt::NoModifier, 0, 1.0f},       // the main keyboard's 8
        {Qt::Key_Q, Qt::NoModifier, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // Back to the identity for each row, so that the value comes from this key only and the
        // rows can stand in any order.
        glLoadIdentity();
        const int32_t frames = v->FrameCount();
        QTest::keyClick(v.get(), c.key, c.mods);
        GlMakeCurrent();
        EXPECT_NEAR(Matrix()[static_cast<size_t>(c.index)], c.value, 1e-5) << c.key << " " << int(c.mods);
        EXPECT_GE(v->FrameCount(), frames + 1) << c.key;  // a frame after every key (repaints may add more)
    }
    // + + - - leaves the model slightly smaller.
    glLoadIdentity();
    for (Qt::Key k : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Minus}) QTest::keyClick(v.get(), k, Qt::KeypadModifier);
    GlMakeCurrent();
    // 1.1025 * 0.9025 is about 0.995: a step up and a step down are not inverses.
    EXPECT_NEAR(Matrix()[0], 1.05f * 1.05f * 0.95f * 0.95f, 1e-5);
}

TEST(MeshView, MenuTicksAndTheTimerStayInStep) {
    auto v = ShownView();
    QMenu* menu = v->PopupMenu1();
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 9);
    const char* captions[] = {"Show &coordinate system origin", "&Wireframe only", "", "Rotate &X", "Rotate &Y",
                              "Rotate &Z", "", "&Reset", "&Fit"};
    // The empty captions are the separators, which hold places 2 and 6 in the list.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(actions[i]->text().toStdString(), captions[i]) << i;
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_FALSE(v->Timer1().Enabled());  // showing the view reset it
    EXPECT_EQ(v->Timer1().Interval(), 25);
    EXPECT_EQ(v->Timer1().ThreadPriority(), tpHigher);

    v->RotateX1->trigger();
    EXPECT_TRUE(v->RotateX1->isChecked());
    EXPECT_TRUE(v->Timer1().Enabled());
    // The timer runs as long as at least one axis is ticked. Unticking X leaves it on because of
    // Z, and only unticking Z as well stops it.
    v->RotateZ1->trigger();
    v->RotateX1->trigger();
    EXPECT_TRUE(v->Timer1().Enabled());
    v->RotateZ1->trigger();
    EXPECT_FALSE(v->Timer1().Enabled());

    v->SetAutoRotation(true, true, false);
    EXPECT_TRUE(v->Timer1().Enabled());
    // A scale that can be recognised afterwards: Reset ends the rotation but must not touch the
    // matrix, unlike Fit.
    glLoadIdentity();
    glScalef(2, 2, 2);
    QTest::keyClick(v.get(), Qt::Key_5, Qt::KeypadModifier);  // reset
    EXPECT_FALSE(v->RotateX1->isChecked() || v->RotateY1->isChecked() || v->RotateZ1->isChecked());
    EXPECT_FALSE(v->Timer1().Enabled());
    EXPECT_GE(v->FrameCount(), 2);  // the reset's frame after its counter restart, then the key's
    GlMakeCurrent();
    EXPECT_FLOAT_EQ(Matrix()[0], 2.0f);  // the model stays where it is
    v->SetAutoRotation(false, false, false);
    EXPECT_FALSE(v->Timer1().Enabled());

    // Compared with the state found here, so the test does not depend on whether wireframe starts
    // ticked.
    const bool wire = v->Wireframe1->isChecked();
    v->Wireframe1->trigger();
    EXPECT_NE(v->Wireframe1->isChecked(), wire);
    v->coordinatesystemorigin1->trigger();
    EXPECT_TRUE(v->coordinatesystemorigin1->isChecked());
}

TEST(MeshView, TheTimerDrawsFramesWhileRotationIsOn) {
    auto v = ShownView();
    v->SetFrameRate(50);
    v->SetAutoRotation(false, true, false);
    const int32_t start = v->FrameCount();  // SetAutoRotation restarted the count
    // At 50 frames a second five frames take about 100 ms; the 3 seconds are only an upper bound
    // for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->FrameCount() - start >= 5; }, 3000));
    v->SetAutoRotation(false, false, false);
    EXPECT_FALSE(v->Timer1().Enabled());
}

TEST(MeshView, CloseIsRefused) {
    auto v = ShownView();
    v->close();
    // Runs the event loop, so that a close or hide still waiting there would show in the check.
    QTest::qWait(20);
    EXPECT_TRUE(v->isVisible());
}

// The interval is 1000 / fps in whole milliseconds, kept from 1 to 65535. 80 fps is 12.5 ms and
// gives 12, not 13; 3000 fps is 0.33 ms and is raised to 1; 0.001 fps would be 1,000,000 ms and is
// cut to 65535. Zero, negative and NaN rates get the longest interval too.
TEST(MeshView, FrameRateGivesRoundedIntervalsWithinSixteenBits) {
    auto v = ShownView();
    struct Case {
        float fps;
        uint16_t interval;
    } cases[] = {{50, 20}, {80, 12}, {3000, 1}, {1000.0f / 12.5f, 12}, {0, 65535}, {-5, 65535}, {0.001f, 65535},
                 {std::nanf(""), 65535}};
    for (const Case& c : cases) {
        v->SetFrameRate(c.fps);
        EXPECT_EQ(v->Timer1().Interval(), c.interval) << c.fps;
    }
}

TEST(MeshView, TheRightMouseButtonOpensThePopupMenu) {
    auto v = ShownView();
    QTest::mouseClick(v.get(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QTest::qWait(20);
    EXPECT_TRUE(v->PopupMenu1()->isVisible());
    // Hidden first, so that the left click below is tested from a closed menu.
    v->PopupMenu1()->hide();
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(v->PopupMenu1()->isVisible());
}
