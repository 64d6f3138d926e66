#include "view/MeshView.h"

#include "mesh/ModelCaption.h"
#include "mesh/ModelReader.h"
#include "platform/Clock.h"
#include "platform/ErrorBox.h"
#include "platform/Format.h"
#include "platform/Keys.h"
#include "view/GlUtils.h"
#include "view/KeySteps.h"
#include "view/Renderer.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace qmo {

TfrmMeshView::TfrmMeshView(LineSink& log, QWindow* owner) : log_(log), store_(std::make_unique<MeshStore>()) {
    setObjectName("frmMeshView");
    setTitle("Model Viewer");
    setFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
    if (owner) setTransientParent(owner);
    setCursor(Qt::CrossCursor);
    setGeometry(539, 98, 238, 227);
    BuildMenu();
    timer_.SetInterval(25);
    timer_.SetThreadPriority(tpHigher);
    timer_.SetOnTimer([this] { frameErrors_.Guarded([this] { Timer1Timer(); }); });
    timer_.SetEnabled(true);
    try {
        FormCreate();
    } catch (...) {
        timer_.Stop();
        GlReleaseContext(this);  // no handle may outlive a window that was never made
        throw;
    }
}

TfrmMeshView::~TfrmMeshView() {
    timer_.Stop();  // before the window goes; the timer's destructor joins
    // FormDestroy: the log first, then the context.
    Guarded([this] { log_.Close(); });
    if (GlMakeCurrent()) {
        Recording().Release();
        textures_.ReleaseGl();
    }
    GlReleaseContext(this);
}

void TfrmMeshView::BuildMenu() {
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName("PopupMenu1");
    auto item = [this](const char* name, const char* caption, bool checkable) {
        QAction* a = menu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };
    coordinatesystemorigin1 = item("coordinatesystemorigin1", "Show &coordinate system origin", true);
    Wireframe1 = item("Wireframe1", "&Wireframe only", true);
    N3 = menu_->addSeparator();
    N3->setObjectName("N3");
    RotateX1 = item("RotateX1", "Rotate &X", true);
    RotateY1 = item("RotateY1", "Rotate &Y", true);
    RotateZ1 = item("RotateZ1", "Rotate &Z", true);
    N2 = menu_->addSeparator();
    N2->setObjectName("N2");
    Reset1 = item("Reset1", "&Reset", false);
    Fit1 = item("Fit1", "&Fit", false);
    // A checkable action flips its own tick on a click; the handlers do the flipping,
    // so undo Qt's flip first.
    auto flipBack = [](QAction* a) { a->setChecked(!a->isChecked()); };
    connect(coordinatesystemorigin1, &QAction::triggered, this, [=, this] {
        flipBack(coordinatesystemorigin1);
        frameErrors_.Guarded([this] { coordinatesystemorigin1Click(); });
    });
    connect(Wireframe1, &QAction::triggered, this, [=, this] {
        flipBack(Wireframe1);
        frameErrors_.Guarded([this] { Wireframe1Click(); });
    });
    for (QAction* a : {RotateX1, RotateY1, RotateZ1})  // one handler for the three, told which by the sender
        connect(a, &QAction::triggered, this, [=, this] {
            flipBack(a);
            frameErrors_.Guarded([=, this] { RotateY1Click(a); });
        });
    connect(Reset1, &QAction::triggered, this, [this] { frameErrors_.Guarded([this] { Reset1Click(); }); });
    connect(Fit1, &QAction::triggered, this, [this] { frameErrors_.Guarded([this] { Fit1Click(); }); });
}

void TfrmMeshView::FormCreate() {
    frameCount_ = 0;
    fpsTimeBase_ = timeGetTime();
    initialRotation_ = {0, 0, 0};
    log_.LogLine("MV_VERSION: " + std::to_string(kVersion));
    InitOpenGL();
    auto glText = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    log_.LogLine("GL_VENDOR: " + glText(GL_VENDOR));
    log_.LogLine("GL_RENDERER: " + glText(GL_RENDERER));
    log_.LogLine("GL_VERSION: " + glText(GL_VERSION));
    log_.LogLine("GL_EXTENSIONS: " + glText(GL_EXTENSIONS));
}

void TfrmMeshView::InitOpenGL() {
    log_.LogLine("Init OpenGL...");
    GlCreateContext(this);
    SetInitialGlState();
}

void TfrmMeshView::LoadMesh(const std::string& path, MaterialNumber startingMat) {
    qmo::LoadMesh(path, startingMat, *store_, log_);
    SetCaption(qmo::ModelCaption(*store_));
}

void TfrmMeshView::ClearMesh() {
    frameErrors_.Forget();  // a new model may fail in new ways, or mend the old one
    modelReady_ = false;
    GlMakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetCaption("Model Viewer");
    store_->ClearForNewModel();
    log_.LogLine("Mesh cleared.");
}

void TfrmMeshView::Paint() {
    // Frames may nest (a message box during a frame serves repaints and ticks); each
    // runs to its swap, and the outer one goes on with the state the inner one left.
    if (!GlMakeCurrent()) return;
    FormPaint();
}

void TfrmMeshView::FormPaint() {
    const uint32_t now = timeGetTime();
    const uint32_t elapsed = now - lastPaintTime_;
    if (elapsed != 0) stepAngle_ = static_cast<float>(elapsed) / 30.0f;
    lastPaintTime_ = now;
    ClearFrame();
    TurnModel(stepAngle_, RotateX1->isChecked(), RotateY1->isChecked(), RotateZ1->isChecked());
    DrawMesh();
    ++frameCount_;
    GlSwapBuffers();
}

void TfrmMeshView::DrawMesh() {
    if (!modelReady_) return;
    DrawModel(textures_, *this);
    const MeshStore& s = *store_;
    SetCaption(ModelCaption(s) + " - " + FormatFloat("0.0", GetFps()) + " fps");
}

void TfrmMeshView::FitAndOrient(bool scale, bool rotate) {
    GlMakeCurrent();
    ApplyFitAndTurn(*store_, scale, rotate, initialRotation_);
    modelReady_ = true;
    ResetFpsCounter();
    Paint();
}

void TfrmMeshView::FormResize() {
    if (!GlMakeCurrent()) return;
    const qreal dpr = devicePixelRatio();
    ResetViewport(static_cast<int>(width() * dpr), static_cast<int>(height() * dpr));
}

float TfrmMeshView::GetFps() const {
    const uint32_t span = timeGetTime() - fpsTimeBase_;
    return static_cast<float>(frameCount_) / (static_cast<float>(span) / 1000.0f);
}

void TfrmMeshView::ResetFpsCounter() {
    frameCount_ = 0;
    lastPaintTime_ = timeGetTime();
    fpsTimeBase_ = lastPaintTime_ - 1;
}

void TfrmMeshView::SetInitialRotation(float x, float y, float z) { initialRotation_ = {x, y, z}; }

void TfrmMeshView::SetFrameRate(float fps) {
    // A rate of 0 or below (or NaN) asks for no frames: the slowest interval the
    // 16-bit timer has. Otherwise round to the nearest, halves to even, within 1..65535.
    float interval = 65535;
    if (fps > 0) interval = std::nearbyint(1000.0f / fps);
    interval = std::clamp(interval, 1.0f, 65535.0f);
    timer_.SetInterval(static_cast<uint16_t>(interval));
}

void TfrmMeshView::SyncTimerWithRotation() {
    timer_.SetEnabled(RotateX1->isChecked() || RotateY1->isChecked() || RotateZ1->isChecked());
}

void TfrmMeshView::SetAutoRotation(bool x, bool y, bool z) {
    RotateX1->setChecked(x);
    RotateY1->setChecked(y);
    RotateZ1->setChecked(z);
    SyncTimerWithRotation();
    ResetFpsCounter();
    Paint();
}

void TfrmMeshView::coordinatesystemorigin1Click() {
    coordinatesystemorigin1->setChecked(!coordinatesystemorigin1->isChecked());
    ResetFpsCounter();
    Paint();
}

void TfrmMeshView::Wireframe1Click() {
    frameErrors_.Forget();  // the other drawing mode may not fail
    Wireframe1->setChecked(!Wireframe1->isChecked());
    ResetFpsCounter();
    Paint();
}

void TfrmMeshView::RotateY1Click(QAction* sender) {
    sender->setChecked(!sender->isChecked());
    SyncTimerWithRotation();
    ResetFpsCounter();
    Paint();
}

void TfrmMeshView::Reset1Click() {
    RotateX1->setChecked(false);
    RotateY1->setChecked(false);
    RotateZ1->setChecked(false);
    timer_.SetEnabled(false);
    ResetFpsCounter();
    Paint();
}

void TfrmMeshView::Fit1Click() {
    // The loaded model as it came in, without reading it again; nothing loaded, only a frame.
    if (!modelReady_ || !GlMakeCurrent()) return Paint();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    FitAndOrient(true, true);
}

void TfrmMeshView::FormShow() { Reset1Click(); }

void TfrmMeshView::Timer1Timer() { Paint(); }

void TfrmMeshView::FormKeyDown(int key, bool ctrl) {
    const KeyStep k = KeyStepOf(key, ctrl);
    if (k.kind == KeyStep::Fit) return Fit1Click();  // draws its frame
    if (GlMakeCurrent()) {
        glMatrixMode(GL_MODELVIEW);
        switch (k.kind) {
        case KeyStep::Move: glTranslatef(k.x, k.y, k.z); break;
        case KeyStep::Turn: glRotatef(k.degrees, k.x, k.y, k.z); break;
        case KeyStep::Scale: glScalef(k.x, k.y, k.z); break;
        case KeyStep::Reset: Reset1Click(); break;
        default: break;
        }
    }
    Paint();
}

bool TfrmMeshView::WireframeChecked() const { return Wireframe1->isChecked(); }
bool TfrmMeshView::AxesChecked() const { return coordinatesystemorigin1->isChecked(); }
void TfrmMeshView::RestoreContext() { GlMakeCurrent(); }
std::string TfrmMeshView::Caption() const { return title().toStdString(); }
void TfrmMeshView::SetCaption(const std::string& caption) { setTitle(QString::fromStdString(caption)); }

void TfrmMeshView::ShowMessageBox(const std::string& text) {
    ShowMessage(text);
    GlMakeCurrent();
}

void TfrmMeshView::exposeEvent(QExposeEvent*) {
    if (isExposed()) frameErrors_.Guarded([this] { Paint(); });
}

void TfrmMeshView::resizeEvent(QResizeEvent*) { frameErrors_.Guarded([this] { FormResize(); }); }

void TfrmMeshView::showEvent(QShowEvent*) { frameErrors_.Guarded([this] { FormShow(); }); }

void TfrmMeshView::keyPressEvent(QKeyEvent* e) {
    const int key = VirtualKeyOf(*e);
    const bool ctrl = CtrlHeld(*e);
    frameErrors_.Guarded([=, this] { FormKeyDown(key, ctrl); });
    // The keyboard's menu key opens the popup menu as the right button does: at the
    // mouse when it is over the window, else at the window's corner.
    if (key == kVkApps) {
        const QPoint mouse = QCursor::pos();
        menu_->popup(geometry().contains(mouse) ? mouse : mapToGlobal(QPoint(0, 0)));
    }
    e->ignore();  // the key is passed on unchanged
}

namespace {
MouseButton ButtonOf(const QMouseEvent& e) {
    return e.button() == Qt::LeftButton ? MouseButton::Left
           : e.button() == Qt::MiddleButton ? MouseButton::Middle
                                            : MouseButton::Other;
}
}  // namespace

void TfrmMeshView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) menu_->popup(e->globalPosition().toPoint());
    else mouse_.Press(ButtonOf(*e), static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

void TfrmMeshView::mouseMoveEvent(QMouseEvent* e) {
    const MouseStep step = mouse_.MoveTo(static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
    if (step.kind == MouseStep::None) return;
    Guarded([&, this] {
        if (GlMakeCurrent()) ApplyMouseStep(step, width(), height());
        Paint();  // a drag draws frames as it goes, with or without auto-rotation
    });
}

void TfrmMeshView::mouseReleaseEvent(QMouseEvent* e) { mouse_.Release(ButtonOf(*e)); }

void TfrmMeshView::wheelEvent(QWheelEvent* e) {
    const int notches = mouse_.WheelNotches(e->angleDelta().y());
    if (notches == 0) return;
    Guarded([&, this] {
        if (GlMakeCurrent()) ApplyWheelNotches(notches);
        Paint();
    });
}

bool TfrmMeshView::event(QEvent* e) {
    if (e->type() == QEvent::Close) {  // FormClose: the close action is caNone
        e->ignore();
        return true;
    }
    return QWindow::event(e);
}

}  // namespace qmo
