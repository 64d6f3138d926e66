/*
 * Stores a window's state and rectangle under its name and puts them back, with the arithmetic for
 * scaled screens and for windows that would open out of reach. Saving and loading pass the
 * target's numbers through unconverted, so any scaling is done by the target or its caller. The
 * remaining functions are pure calculations on their arguments and keep no state.
 */
#include "app/Placement.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <cmath>

namespace qmo {

void SaveFormPlacement(IniFile& settings, const PlacementTarget& window) {
    const std::string section = window.Name();
    const int state = window.WindowState();
    settings.WriteInteger(section, "WindowState", state);
    // A minimized or maximized window writes only its state, so the last normal rectangle stays in
    // the section.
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

// Only the distance from the screen's origin is scaled: logical 2020 on a screen starting at 1920,
// at 1.5, gives 1920 + 150 = 2070.
int ToScreenPixels(int logical, int screenOrigin, double scale) {
    return screenOrigin + static_cast<int>(std::lround((logical - screenOrigin) * scale));
}

int FromScreenPixels(int pixels, int screenOrigin, double scale) {
    return screenOrigin + static_cast<int>(std::lround((pixels - screenOrigin) / scale));
}

int SizeToScreenPixels(int logicalClient, int frameExtra, double scale) {
    return static_cast<int>(std::lround(logicalClient * scale)) + frameExtra;
}

// The frame comes off before dividing: 294 with a frame of 27 at 1.5 gives 178. The floor of 1
// keeps tiny stored sizes positive.
int SizeFromScreenPixels(int pixels, int frameExtra, double scale) {
    return std::max(1, static_cast<int>(std::lround((pixels - frameExtra) / scale)));
}

QPoint TitleBarOnScreen(const QRect& frame, const std::vector<QRect>& screens) {
    const QRect bar(frame.topLeft(), QSize(frame.width(), kFrameExtraHeight));
    // Enough to grab: 40 pixels of its width (all of a narrower one), 8 of its height.
    const int wide = std::min(40, bar.width());
    for (const QRect& s : screens) {
        const QRect on = bar.intersected(s);
        if (on.width() >= wide && on.height() >= std::min(8, bar.height())) return frame.topLeft();
    }
    QPoint best = frame.topLeft();
    long long bestDistance = -1;
    for (const QRect& s : screens) {
        // The inner max keeps clamp's bounds in order when the bar is wider than the screen, which
        // then pins it to the left edge. Otherwise, a 463-wide bar at 1900 on a 1920-wide screen
        // from 0 moves to 1457.
        const int x = std::clamp(bar.x(), s.x(), std::max(s.x(), s.x() + s.width() - bar.width()));
        const int y = std::clamp(bar.y(), s.y(), std::max(s.y(), s.y() + s.height() - bar.height()));
        const long long dx = x - bar.x(), dy = y - bar.y();
        const long long distance = dx * dx + dy * dy;
        // Strictly less, so the earlier screen wins a tie; with no screens the frame stays put.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = {x, y};
        }
    }
    return best;
}

}  // namespace qmo
