/*
 * Translates between a Windows-style pixel format description and Qt's surface format, in both
 * directions, and computes a palette from such a description. The request is turned into the
 * format to ask Qt for; the format obtained is turned back into a description, whose channel
 * widths and shifts the palette is built from. The functions share no state.
 */
#include "view/PixelFormat.h"

#include <QSurfaceFormat>

namespace qmo {

PixelFormatDescription PixelFormatRequest() {
    PixelFormatDescription r;
    r.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    r.iPixelType = PFD_TYPE_RGBA;
    r.cColorBits = 24;
    r.cDepthBits = 32;
    r.iLayerType = PFD_MAIN_PLANE;
    return r;
}

QSurfaceFormat SurfaceFormatFor(const PixelFormatDescription& request) {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);  // no version asked: Mesa gives a compatibility context
    f.setSwapBehavior((request.dwFlags & PFD_DOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                            : QSurfaceFormat::SingleBuffer);
    // The colour bits are split evenly: 24 gives 8 for each channel.
    const int channel = request.cColorBits / 3;
    f.setRedBufferSize(channel);
    f.setGreenBufferSize(channel);
    f.setBlueBufferSize(channel);
    f.setDepthBufferSize(request.cDepthBits);
    f.setSwapInterval(0);  // a frame never waits for vertical sync
    return f;
}

PixelFormatDescription DescribeFormat(const QSurfaceFormat& f) {
    PixelFormatDescription d;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                (f.swapBehavior() == QSurfaceFormat::SingleBuffer ? 0u : PFD_DOUBLEBUFFER);
    d.iPixelType = PFD_TYPE_RGBA;
    // Qt reports a size that was never set as -1, which would otherwise wrap to 255.
    auto bits = [](int b) { return static_cast<uint8_t>(b < 0 ? 0 : b); };
    d.cRedBits = bits(f.redBufferSize());
    d.cGreenBits = bits(f.greenBufferSize());
    d.cBlueBits = bits(f.blueBufferSize());
    d.cAlphaBits = bits(f.alphaBufferSize());
    d.cColorBits = static_cast<uint8_t>(d.cRedBits + d.cGreenBits + d.cBlueBits);
    // Blue takes the lowest bits, then green, then red: 8 bits each give shifts 0, 8 and 16.
    d.cBlueShift = 0;
    d.cGreenShift = d.cBlueBits;
    d.cRedShift = static_cast<uint8_t>(d.cBlueBits + d.cGreenBits);
    d.cDepthBits = bits(f.depthBufferSize());
    // X and Wayland GL visuals are true colour: never a palette.
    return d;
}

std::vector<PaletteEntry> BuildPalette(const PixelFormatDescription& f) {
    std::vector<PaletteEntry> entries;
    // This bound also keeps the shift below in range and the table at 65536 entries at most.
    if (f.cColorBits > 16) return entries;
    const uint32_t n = 1u << f.cColorBits;
    auto mask = [](uint8_t bitsCount) { return static_cast<uint8_t>((1u << bitsCount) - 1); };
    const uint8_t redMask = mask(f.cRedBits), greenMask = mask(f.cGreenBits), blueMask = mask(f.cBlueBits);
    // A channel without bits has mask 0 and stays 0 instead of dividing by zero.
    auto level = [](uint32_t i, uint8_t shift, uint8_t m) {
        // With 3 red, 3 green and 2 blue bits, index 96 has red level (96 >> 5) & 7 = 3, which
        // becomes 3 * 255 / 7 = 109.
        return m == 0 ? uint8_t {0} : static_cast<uint8_t>(((i >> shift) & m) * 255u / m);
    };
    entries.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        entries.push_back({level(i, f.cRedShift, redMask), level(i, f.cGreenShift, greenMask),
                           level(i, f.cBlueShift, blueMask), 0});
    return entries;
}

}  // namespace qmo
