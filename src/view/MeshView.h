#pragma once
// The model view: an always-on-top tool window with its own GL context that holds
// the mesh store and the texture set, draws frames on demand and is steered by its
// popup menu, the keyboard and the animation timer.
#include "mesh/MeshStore.h"
#include "platform/ErrorBox.h"
#include "platform/LineSink.h"
#include "platform/ThreadedTimer.h"
#include "texture/TextureSet.h"
#include "view/Renderer.h"
#include "view/MouseControl.h"
#include "Version.h"

#include <QWindow>

#include <memory>
#include <string>

class QAction;
class QMenu;

namespace qmo {

class TfrmMeshView : public QWindow, public RenderHost {
    Q_OBJECT
public:
    static constexpr int kVersion = kMeshViewVersion;

    // Creates the window and its GL context (FormCreate). Every log line of the view
    // and its textures goes to log, which the destruction closes.
    explicit TfrmMeshView(LineSink& log, QWindow* owner = nullptr);
    ~TfrmMeshView() override;  // FormDestroy

    // Called by the main window.
    void LoadMesh(const std::string& path, MaterialNumber startingMat);
    void ClearMesh();
    void FitAndOrient(bool scale, bool rotate);
    float GetFps() const;
    void ResetFpsCounter();
    void SetInitialRotation(float x, float y, float z);
    void SetFrameRate(float fps);
    void SetAutoRotation(bool x, bool y, bool z);

    // Draws one frame now: make the context current, FormPaint, swap.
    void Paint();

    // Handlers.
    void FormPaint();
    void FormResize();
    void FormShow();
    void FormKeyDown(int key, bool ctrl);
    void coordinatesystemorigin1Click();
    void Wireframe1Click();
    void RotateY1Click(QAction* sender);  // serves all three Rotate items: acts on the sender
    void Reset1Click();
    void Fit1Click();  // the loaded model back to its fit and initial rotation (Home too)
    void Timer1Timer();

    MeshStore& Store() { return *store_; }
    const MeshStore& Store() const override { return *store_; }
    TextureSet& Textures() { return textures_; }
    TThreadedTimer& Timer1() { return timer_; }         // animation timer: runs while an axis is ticked
    QMenu* PopupMenu1() const { return menu_.get(); }  // the view's menu, on the right mouse button
    bool ModelReady() const { return modelReady_; }
    float StepAngle() const { return stepAngle_; }
    int32_t FrameCount() const { return frameCount_; }

    std::string MaterialDir;

    // PopupMenu1's items, under their designer names; a tick is the view setting itself.
    QAction* coordinatesystemorigin1 = nullptr;  // "Show coordinate system origin": the three axes
    QAction* Wireframe1 = nullptr;               // "Wireframe only": outlines, no textures
    QAction* N3 = nullptr;                       // separator
    QAction* RotateX1 = nullptr;                 // auto-rotation about X (RotateY1Click)
    QAction* RotateY1 = nullptr;                 // auto-rotation about Y (RotateY1Click)
    QAction* RotateZ1 = nullptr;                 // auto-rotation about Z (RotateY1Click)
    QAction* N2 = nullptr;                       // separator
    QAction* Reset1 = nullptr;                   // "Reset": stops auto-rotation, keeps the matrix
    QAction* Fit1 = nullptr;                     // "Fit": the loaded model fitted and turned as loaded

    // TextureHost
    const std::string& MaterialDirectory() const override { return MaterialDir; }
    bool WireframeChecked() const override;
    void SwitchToWireframe() override { Wireframe1Click(); }
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    LineSink& Log() override { return log_; }
    void ShowMessageBox(const std::string& text) override;
    // RenderHost
    bool AxesChecked() const override;
    void RestoreContext() override;
    bool Shown() const override { return isExposed(); }

protected:
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;

private:
    void FormCreate();
    void InitOpenGL();
    void DrawMesh();
    void BuildMenu();
    void SyncTimerWithRotation();

    LineSink& log_;
    std::unique_ptr<MeshStore> store_;
    TextureSet textures_;
    Vec3 initialRotation_ {0, 0, 0};
    bool modelReady_ = false;
    int32_t frameCount_ = 0;
    uint32_t fpsTimeBase_ = 0;
    uint32_t lastPaintTime_ = 0;
    float stepAngle_ = 1.0f;
    std::unique_ptr<QMenu> menu_;
    // The view's handlers draw frames, many a second: an error shows once per cause.
    OncePerCause frameErrors_;
    TThreadedTimer timer_;
    MouseGestures mouse_;
};

}  // namespace qmo
