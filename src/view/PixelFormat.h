#pragma once
// The pixel format the GL window asks for and the description of the one it got, as Qt
// surface formats, and the palette a format of few colour bits would need. Needs no
// display.
#include <cstdint>
#include <vector>

class QSurfaceFormat;

namespace qmo {

constexpr uint32_t PFD_DOUBLEBUFFER = 0x01;
constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x04;
constexpr uint32_t PFD_SUPPORT_OPENGL = 0x20;
constexpr uint32_t PFD_NEED_PALETTE = 0x80;
constexpr uint8_t PFD_TYPE_RGBA = 0;
constexpr uint8_t PFD_MAIN_PLANE = 0;

// The fields of a pixel format that the system requests and reads back.
struct PixelFormatDescription {
    uint16_t nSize = 40;
    uint16_t nVersion = 1;
    uint32_t dwFlags = 0;
    uint8_t iPixelType = 0;
    uint8_t cColorBits = 0;
    uint8_t cRedBits = 0, cRedShift = 0, cGreenBits = 0, cGreenShift = 0, cBlueBits = 0, cBlueShift = 0;
    uint8_t cAlphaBits = 0;
    uint8_t cDepthBits = 0;
    uint8_t iLayerType = 0;
};

struct PaletteEntry {
    uint8_t peRed, peGreen, peBlue, peFlags;
};

// Double-buffered RGBA for a window, 24 colour bits, 32 depth bits; all else 0.
PixelFormatDescription PixelFormatRequest();
QSurfaceFormat SurfaceFormatFor(const PixelFormatDescription& request);
PixelFormatDescription DescribeFormat(const QSurfaceFormat& obtained);

// 2^cColorBits entries spreading each channel's levels over 0..255. A channel of
// 0 bits contributes 0; formats above 16 colour bits get no palette (empty).
std::vector<PaletteEntry> BuildPalette(const PixelFormatDescription& format);

}  // namespace qmo
