#include "app/mytools.h"

#include "platform/IniFile.h"
#include "view/MeshView.h"

#include <QWidget>
#include <QWindow>

namespace qmo {

void SaveFormPlacement(IniFile& settings, const PlacementTarget& window) {
    const std::string section = window.Name();
    const int state = window.WindowState();
    settings.WriteInteger(section, "WindowState", state);
    if (state != 0) return;
    settings.WriteInteger(section, "Left", window.Left());
    settings.WriteInteger(section, "Top", window.Top());
    settings.WriteInteger(section, "Width", window.Width());
    settings.WriteInteger(section, "Height", window.Height());
}

void LoadFormPlacement(IniFile& settings, PlacementTarget& window, int32_t defaultLeft, int32_t defaultTop,
                       int32_t defaultWidth, int32_t defaultHeight) {
    const std::string section = window.Name();
    int state = settings.ReadInteger(section, "WindowState", window.WindowState());
    if (state < 0 || state > 2) state = 0;  // a hand-edited value: shown as normal
    window.SetWindowState(state);
    if (state != 0) return;
    if (defaultLeft != -1) window.SetLeft(settings.ReadInteger(section, "Left", defaultLeft));
    if (defaultTop != -1) window.SetTop(settings.ReadInteger(section, "Top", defaultTop));
    if (defaultWidth != -1) window.SetWidth(settings.ReadInteger(section, "Width", defaultWidth));
    if (defaultHeight != -1) window.SetHeight(settings.ReadInteger(section, "Height", defaultHeight));
}

namespace {

// Neither window has minimize or maximize boxes, so a stored 1 or 2 is kept as the
// window's logical state (and saved back) but shown as a normal window, which the
// user can always reach.
class WindowPlacement : public PlacementTarget {
public:
    explicit WindowPlacement(QWindow& w) : w_(w) {}
    std::string Name() const override { return w_.objectName().toStdString(); }
    int WindowState() const override {
        const Qt::WindowStates s = w_.windowStates();
        return (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
    }
    void SetWindowState(int) override {}
    int Left() const override { return w_.framePosition().x(); }
    int Top() const override { return w_.framePosition().y(); }
    int Width() const override { return w_.width() + kFrameExtraWidth; }
    int Height() const override { return w_.height() + kFrameExtraHeight; }
    void SetLeft(int v) override { w_.setFramePosition({v, w_.framePosition().y()}); }
    void SetTop(int v) override { w_.setFramePosition({w_.framePosition().x(), v}); }
    void SetWidth(int v) override { Resize({std::max(1, v - kFrameExtraWidth), w_.height()}); }
    void SetHeight(int v) override { Resize({w_.width(), std::max(1, v - kFrameExtraHeight)}); }

private:
    // QWindow::resize makes the position the inside's again (static gravity), so a
    // window manager would put its frame above and left of the stored place. Keep the
    // frame where it was set.
    void Resize(const QSize& size) {
        const QPoint frame = w_.framePosition();
        w_.resize(size);
        w_.setFramePosition(frame);
    }

    QWindow& w_;
};

}  // namespace

std::string WidgetPlacement::Name() const { return w_.objectName().toStdString(); }
int WidgetPlacement::WindowState() const { return w_.isMinimized() ? 1 : w_.isMaximized() ? 2 : 0; }
void WidgetPlacement::SetWindowState(int) {}
int WidgetPlacement::Left() const { return w_.pos().x(); }
int WidgetPlacement::Top() const { return w_.pos().y(); }
int WidgetPlacement::Width() const { return w_.width() + kFrameExtraWidth; }
int WidgetPlacement::Height() const { return w_.height() + kFrameExtraHeight; }
void WidgetPlacement::SetLeft(int v) { w_.move(v, w_.pos().y()); }
void WidgetPlacement::SetTop(int v) { w_.move(w_.pos().x(), v); }
void WidgetPlacement::SetWidth(int v) { w_.setFixedWidth(std::max(1, v - kFrameExtraWidth)); }
void WidgetPlacement::SetHeight(int v) { w_.setFixedHeight(std::max(1, v - kFrameExtraHeight)); }

void SaveMeshViewPlacement(IniFile& settings, TfrmMeshView& view) {
    WindowPlacement p(view);
    SaveFormPlacement(settings, p);
}

void LoadMeshViewPlacement(IniFile& settings, TfrmMeshView& view) {
    WindowPlacement p(view);
    LoadFormPlacement(settings, p, 540, 100, 220, 220);
}

}  // namespace qmo
