// The mouse in the model view, asked from GL: drags turn and move in screen space,
// the wheel scales as the keypad does, and every drag step draws a frame.
#include "GuiUtil.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

using namespace qmo;
using namespace guiutil;

namespace {

using M = std::array<float, 16>;

// A matrix that is neither the identity nor a pure turn: the keys' move, turn and scale.
M Start(TfrmMeshView& v) {
    v.SetAutoRotation(false, false, false);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (Qt::Key k : {Qt::Key_8, Qt::Key_4, Qt::Key_Plus}) QTest::keyClick(&v, k, Qt::KeypadModifier);
    QTest::keyClick(&v, Qt::Key_W);
    GlMakeCurrent();
    return Matrix();
}

void Drag(TfrmMeshView& v, Qt::MouseButton b, QPoint from, QPoint to) {
    QTest::mousePress(&v, b, Qt::NoModifier, from);
    QTest::mouseMove(&v, (from + to) / 2);
    QTest::mouseMove(&v, to);
    QTest::mouseRelease(&v, b, Qt::NoModifier, to);
    GlMakeCurrent();
}

void Wheel(TfrmMeshView& v, int delta) {
    QWheelEvent e(QPointF(50, 50), QPointF(v.mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&v, &e);
    GlMakeCurrent();
}

// Row r of a column-major matrix (what the model's axes and origin give on screen axis r).
std::array<float, 4> Row(const M& m, int r) { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }

void ExpectRowsEqual(const M& a, const M& b, int r, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(Row(a, r)[c], Row(b, r)[c], 1e-5) << what << " row " << r << " col " << c;
}

}  // namespace

TEST(MouseView, LeftDragsTurnAboutTheScreensAxes) {
    auto v = ShownView();
    // A horizontal drag turns about the screen's vertical axis: screen y of everything stays.
    M before = Start(*v);
    Drag(*v, Qt::LeftButton, {60, 100}, {100, 100});
    M after = Matrix();
    ExpectRowsEqual(before, after, 1, "horizontal drag");
    ExpectRowsEqual(before, after, 3, "horizontal drag");
    // 40 px at half a degree each: the model's x axis turned 20 degrees about screen y.
    const float a = 20 * float(M_PI) / 180;
    EXPECT_NEAR(after[0], before[0] * std::cos(a) - before[2] * std::sin(a), 1e-5);
    EXPECT_NEAR(after[2], before[0] * std::sin(a) + before[2] * std::cos(a), 1e-5);

    // A vertical drag turns about the screen's horizontal axis: screen x stays.
    before = Start(*v);
    Drag(*v, Qt::LeftButton, {100, 60}, {100, 90});
    after = Matrix();
    ExpectRowsEqual(before, after, 0, "vertical drag");
    const float b = 15 * float(M_PI) / 180;  // 30 px down
    EXPECT_NEAR(after[1], before[1] * std::cos(b) + before[2] * std::sin(b), 1e-5);
    EXPECT_NEAR(after[2], -before[1] * std::sin(b) + before[2] * std::cos(b), 1e-5);
}

TEST(MouseView, TheNearSideFollowsThePointer) {
    auto v = ShownView();
    v->SetAutoRotation(false, false, false);
    // The view looks along +z: the point (0, 0, -1) is nearest.
    for (auto [to, axis, sign] : {std::tuple {QPoint(130, 100), 0, 1.0f}, std::tuple {QPoint(70, 100), 0, -1.0f},
                                  std::tuple {QPoint(100, 130), 1, -1.0f}, std::tuple {QPoint(100, 70), 1, 1.0f}}) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Drag(*v, Qt::LeftButton, {100, 100}, to);
        const M m = Matrix();
        const float screen = -m[8 + axis];  // where (0, 0, -1) lands on that axis
        EXPECT_GT(screen * sign, 0.1f) << to.x() << "," << to.y();
    }
}

TEST(MouseView, MiddleDragMovesInTheScreensPlaneByThePointersWay) {
    auto v = ShownView();
    const M before = Start(*v);
    Drag(*v, Qt::MiddleButton, {50, 50}, {105, 28});
    const M after = Matrix();
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;  // turn and scale untouched
    // 55 px right, 22 px up in a view of width() x height() that spans 2 units each way.
    EXPECT_NEAR(after[12] - before[12], 2.0f * 55 / v->width(), 1e-5);
    EXPECT_NEAR(after[13] - before[13], 2.0f * 22 / v->height(), 1e-5);
    EXPECT_NEAR(after[14], before[14], 1e-6);
}

TEST(MouseView, TheWheelScalesByTheKeypadsSteps) {
    auto v = ShownView();
    for (auto [delta, key] : {std::pair {120, Qt::Key_Plus}, std::pair {-120, Qt::Key_Minus}}) {
        Start(*v);
        QTest::keyClick(v.get(), key, Qt::KeypadModifier);
        GlMakeCurrent();
        const M byKey = Matrix();
        Start(*v);
        Wheel(*v, delta);
        EXPECT_EQ(Matrix(), byKey) << delta;
    }
    // Half notches gather into one.
    const M before = Start(*v);
    Wheel(*v, 60);
    EXPECT_EQ(Matrix(), before);
    Wheel(*v, 60);
    EXPECT_NEAR(Matrix()[0], before[0] * 1.05f, 1e-6);
}

TEST(MouseView, EveryDragStepDrawsAFrameAndButtonsWithoutDragLeaveTheMatrix) {
    auto v = ShownView();
    const M before = Start(*v);
    v->ResetFpsCounter();
    QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, {40, 40});
    for (int x = 45; x <= 65; x += 5) QTest::mouseMove(v.get(), {x, 40});
    QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, {65, 40});
    EXPECT_GE(v->FrameCount(), 5);
    GlMakeCurrent();
    EXPECT_NE(Matrix(), before);
    // Moving without a button held, and a click without moving, change nothing.
    const M now = Matrix();
    QTest::mouseMove(v.get(), {90, 90});
    QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, {90, 90});
    GlMakeCurrent();
    EXPECT_EQ(Matrix(), now);
}
