#pragma once
// The OpenGL context of the one GL window: pixel format request and description,
// palette arithmetic, create, release, swap. The bitmap texture of the same unit
// lives in texture/GlTexture.h.
#include "texture/GlTexture.h"

#include <cstdint>
#include <vector>

class QOpenGLContext;
class QSurfaceFormat;
class QWindow;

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

// The module's two handles: the GL window and its rendering context.
extern QWindow* glDeviceContext;
extern QOpenGLContext* glRenderContext;

// The description of the format obtained by the last GlCreateContext.
const PixelFormatDescription& GlObtainedFormat();

void GlSetupPixelFormat(QWindow* window);
void GlCreateContext(QWindow* window);   // creates the window if needed; the context is current afterwards
void GlReleaseContext(QWindow* window);  // nothing is current afterwards
bool GlMakeCurrent();
void GlSwapBuffers();

}  // namespace qmo
