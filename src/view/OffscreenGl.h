#pragma once
// A GL context without a visible window (platform/OffscreenContext.h: EGL on Linux,
// needing no display server, WGL on Windows), drawing into a framebuffer object of a
// fixed size.
#include "platform/OffscreenContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qmo {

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
    // Where the context came from (OffscreenContext::Platform).
    const std::string& Platform() const;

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

    struct Gl;  // the context and its framebuffer functions
    std::unique_ptr<Gl> gl_;
    int width_, height_, samples_;
    uint32_t fbo_ = 0, colour_ = 0, depth_ = 0;  // the framebuffer drawn into
    uint32_t resolveFbo_ = 0, resolveColour_ = 0;  // the single-sampled copy when multisampled
};

}  // namespace qmo
