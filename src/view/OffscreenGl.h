#pragma once
// A GL context without any window or display server: EGL on the first GPU device
// that has one, else Mesa's surfaceless platform, with the desktop GL API (a
// compatibility context, so the immediate-mode frame drawing runs unchanged), drawing
// into a framebuffer object of a fixed size.
#include "platform/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qmo {

// No EGL display, context or framebuffer could be had; the message is one line.
class EOffscreenError : public Exception {
public:
    using Exception::Exception;
};

constexpr int kMaxOffscreenSize = 4096;

class TOffscreenGl {
public:
    // Current on the calling thread afterwards, the framebuffer bound and its viewport
    // not yet set. `samples` above 1 asks for a multisampled framebuffer.
    TOffscreenGl(int width, int height, int samples = 0);
    ~TOffscreenGl();
    TOffscreenGl(const TOffscreenGl&) = delete;
    TOffscreenGl& operator=(const TOffscreenGl&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // "surfaceless" or "device": which EGL platform gave the display.
    const std::string& Platform() const { return platform_; }

    // Draws the picture upside down into the framebuffer, so that its rows lie in
    // memory as a window's do (the top row first). A window's frame and a
    // framebuffer object's differ otherwise in the last bit of a few textured pixels:
    // the rasterizer interpolates from the other edge. Call it after every reset of
    // the projection matrix; it leaves the model-view matrix selected.
    void ApplyWindowRowOrder();

    // The picture drawn so far: RGBA, 4 bytes a pixel, the top row first once
    // ApplyWindowRowOrder is in effect.
    std::vector<uint8_t> ReadPixels();

private:
    void Release();  // nothing is current afterwards

    struct Egl;
    std::unique_ptr<Egl> egl_;
    int width_, height_, samples_;
    std::string platform_;
    uint32_t fbo_ = 0, colour_ = 0, depth_ = 0;  // the framebuffer drawn into
    uint32_t resolveFbo_ = 0, resolveColour_ = 0;  // the single-sampled copy when multisampled
};

}  // namespace qmo
