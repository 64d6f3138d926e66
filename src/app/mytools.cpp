/*
 * Translates between the logical coordinates Qt uses for windows and the screen pixels in which
 * placements are handed to the shared save and load code. Getters read the live window and convert
 * outwards, setters convert back and apply one value at a time, so no geometry is cached here.
 * Conversions use the scale, and positions also the origin, of the screen the window is on at that
 * moment. KeepTitleBarOnScreen stays in logical coordinates throughout, comparing a window's frame
 * with the areas the screens leave free.
 */
#include "app/mytools.h"

#include "platform/IniFile.h"
#include "view/MeshView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qmo {

namespace {

// Logical rectangles without task bars and panels, asked for again at each call, so a screen added
// or removed since the last one counts.
std::vector<QRect> AvailableScreens() {
    std::vector<QRect> out;
    for (const QScreen* s : QGuiApplication::screens()) out.push_back(s->availableGeometry());
    return out;
}

// A window without a screen is measured from (0, 0).
QPoint ScreenOrigin(const QScreen* s) { return s ? s->geometry().topLeft() : QPoint(0, 0); }

// Neither window has minimize or maximize boxes, so a stored 1 or 2 is kept as the
// window's logical state (and saved back) but shown as a normal window, which the
// user can always reach.
class WindowPlacement : public PlacementTarget {
public:
    explicit WindowPlacement(QWindow& w) : w_(w) {}
    std::string Name() const override { return w_.objectName().toStdString(); }
    int WindowState() const override {
        // Qt can hold both flags at once; minimized is asked first, so such a window reports 1.
        const Qt::WindowStates s = w_.windowStates();
        return (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
    }
    void SetWindowState(int) override {}
    int Left() const override { return ToScreenPixels(w_.framePosition().x(), Origin().x(), Scale()); }
    int Top() const override { return ToScreenPixels(w_.framePosition().y(), Origin().y(), Scale()); }
    int Width() const override { return SizeToScreenPixels(w_.width(), kFrameExtraWidth, Scale()); }
    int Height() const override { return SizeToScreenPixels(w_.height(), kFrameExtraHeight, Scale()); }
    // Only x changes: y is read back and set again. If the move takes the window to another
    // screen, the next setter converts with that screen's scale and origin.
    void SetLeft(int v) override { w_.setFramePosition({FromScreenPixels(v, Origin().x(), Scale()), w_.framePosition().y()}); }
    void SetTop(int v) override { w_.setFramePosition({w_.framePosition().x(), FromScreenPixels(v, Origin().y(), Scale())}); }
    void SetWidth(int v) override { Resize({SizeFromScreenPixels(v, kFrameExtraWidth, Scale()), w_.height()}); }
    void SetHeight(int v) override { Resize({w_.width(), SizeFromScreenPixels(v, kFrameExtraHeight, Scale())}); }

private:
    double Scale() const { return w_.devicePixelRatio(); }
    QPoint Origin() const { return ScreenOrigin(w_.screen()); }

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
double WidgetPlacement::Scale() const { return w_.devicePixelRatioF(); }
int WidgetPlacement::OriginX() const { return ScreenOrigin(w_.screen()).x(); }
int WidgetPlacement::OriginY() const { return ScreenOrigin(w_.screen()).y(); }
// For a top-level widget pos() is the frame's corner, while width() and height() leave the frame
// out; the fixed allowance therefore goes into the two sizes alone.
int WidgetPlacement::Left() const { return ToScreenPixels(w_.pos().x(), OriginX(), Scale()); }
int WidgetPlacement::Top() const { return ToScreenPixels(w_.pos().y(), OriginY(), Scale()); }
int WidgetPlacement::Width() const { return SizeToScreenPixels(w_.width(), kFrameExtraWidth, Scale()); }
int WidgetPlacement::Height() const { return SizeToScreenPixels(w_.height(), kFrameExtraHeight, Scale()); }
void WidgetPlacement::SetLeft(int v) { w_.move(FromScreenPixels(v, OriginX(), Scale()), w_.pos().y()); }
void WidgetPlacement::SetTop(int v) { w_.move(w_.pos().x(), FromScreenPixels(v, OriginY(), Scale())); }
void WidgetPlacement::SetWidth(int v) {
    // Fixing the width sets the minimum and maximum alike, so the user cannot drag it. With a
    // minimum of 300, a stored width that converts to 180 gives 300.
    w_.setFixedWidth(std::max(minimum_.width(), SizeFromScreenPixels(v, kFrameExtraWidth, Scale())));
}
void WidgetPlacement::SetHeight(int v) {
    w_.setFixedHeight(std::max(minimum_.height(), SizeFromScreenPixels(v, kFrameExtraHeight, Scale())));
}

void KeepTitleBarOnScreen(QWidget& window) {
    const QRect frame(window.pos(), window.frameGeometry().size());
    const QPoint to = TitleBarOnScreen(frame, AvailableScreens());
    // No move is requested when the answer is the place the window already has.
    if (to != frame.topLeft()) window.move(to);
}

void KeepTitleBarOnScreen(QWindow& window) {
    const QRect frame(window.framePosition(), window.frameGeometry().size());
    const QPoint to = TitleBarOnScreen(frame, AvailableScreens());
    if (to != frame.topLeft()) window.setFramePosition(to);
}

void SaveMeshViewPlacement(IniFile& settings, TfrmMeshView& view) {
    WindowPlacement p(view);
    SaveFormPlacement(settings, p);
}

void LoadMeshViewPlacement(IniFile& settings, TfrmMeshView& view) {
    WindowPlacement p(view);
    LoadFormPlacement(settings, p, 540, 100, 220, 220);
}

}  // namespace qmo
