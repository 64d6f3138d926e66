#pragma once
// Window placement (state, outer position and size) in the settings file, in the
// section named after the window: the rules, for any window that can say and take its
// place. Needs no display; mytools adapts Qt's windows to it.
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

class IniFile;

// What placement needs of a window.
class PlacementTarget {
public:
    virtual ~PlacementTarget() = default;
    virtual std::string Name() const = 0;
    virtual int WindowState() const = 0;  // 0 normal, 1 minimized, 2 maximized
    virtual void SetWindowState(int state) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int v) = 0;
    virtual void SetTop(int v) = 0;
    virtual void SetWidth(int v) = 0;
    virtual void SetHeight(int v) = 0;
};

void SaveFormPlacement(IniFile& settings, const PlacementTarget& window);
// A default of -1 means that key is not read and that property not changed.
void LoadFormPlacement(IniFile& settings, PlacementTarget& window, int32_t defaultLeft, int32_t defaultTop,
                       int32_t defaultWidth, int32_t defaultHeight);

constexpr int kFrameExtraWidth = 8;
constexpr int kFrameExtraHeight = 27;

// Placement is stored in screen pixels whatever Qt's scale (QT_SCALE_FACTOR, a
// screen's own): a place written at one scale is the same place on screen at another.
// Qt keeps a screen's top-left corner and divides the rest by the scale.
int ToScreenPixels(int logical, int screenOrigin, double scale);
int FromScreenPixels(int pixels, int screenOrigin, double scale);
// A size: the frame allowance is in screen pixels too.
int SizeToScreenPixels(int logicalClient, int frameExtra, double scale);
int SizeFromScreenPixels(int pixels, int frameExtra, double scale);

// Where a window's frame goes so that its title bar (the top kFrameExtraHeight pixels)
// can be grabbed: where it is when enough of that bar lies on one of the screens'
// available areas, else the nearest place that puts all of it on the nearest one.
QPoint TitleBarOnScreen(const QRect& frame, const std::vector<QRect>& screens);
}  // namespace qmo
