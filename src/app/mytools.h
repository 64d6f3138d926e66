#pragma once
// Window placement for Qt's windows: the adapter to PlacementTarget, the model
// view's defaults and the title bar kept on the desktop's screens.
#include "app/Placement.h"

#include <QSize>

class QWidget;
class QWindow;

namespace qmo {

class IniFile;
class TfrmMeshView;

// The model view's own two: defaults 540, 100, 220 x 220.
void SaveMeshViewPlacement(IniFile& settings, TfrmMeshView& view);
void LoadMeshViewPlacement(IniFile& settings, TfrmMeshView& view);

// Adapters for the two kinds of window. Outer sizes are the client size plus a fixed
// frame allowance, so a size read back is the size written whatever frame the window
// manager draws (or none, as on Xvfb).
class WidgetPlacement : public PlacementTarget {
public:
    // A window whose controls are laid out in a fixed area is never made smaller than
    // `minimum` (logical pixels): at a larger scale the stored size would cut them.
    explicit WidgetPlacement(QWidget& w, QSize minimum = {1, 1}) : w_(w), minimum_(minimum) {}
    std::string Name() const override;
    int WindowState() const override;
    void SetWindowState(int state) override;
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetLeft(int v) override;
    void SetTop(int v) override;
    void SetWidth(int v) override;
    void SetHeight(int v) override;

private:
    double Scale() const;
    int OriginX() const;
    int OriginY() const;
    QWidget& w_;
    QSize minimum_;
};

// Moves a shown or placed window where TitleBarOnScreen says, on the desktop's screens.
void KeepTitleBarOnScreen(QWidget& window);
void KeepTitleBarOnScreen(QWindow& window);

}  // namespace qmo
