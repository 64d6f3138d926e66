/*
 * Builds a GL context with its own framebuffer, in which a caller draws a picture and then copies
 * it into memory. The constructor checks the size, creates the context, looks up the framebuffer
 * functions and only then allocates the buffers, throwing when a step fails. With multisampling
 * there are two framebuffers: drawing goes to the multisampled one, and reading first resolves it
 * into the single-sampled one. Outside the constructor and the read the drawing framebuffer is
 * expected to stay bound, and the context must be current for every call, the destructor's
 * included.
 */
#include "view/OffscreenGl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace qmo {

namespace {

// Pads to at least four digits, so 36054 reads 0x8CD6; the buffer also holds the eight digits of a
// full 32-bit value.
std::string Hex(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", value);
    return buf;
}

}  // namespace

// Owns the context together with the functions looked up through it, so both go at once. The
// pointers start null, which lets a failed lookup be told apart and lets Release skip the
// deletion.
struct TOffscreenGl::Gl {
    OffscreenContext context;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    template <typename F>
    F Proc(const char* name) const {
        return reinterpret_cast<F>(context.Proc(name));
    }
};

TOffscreenGl::TOffscreenGl(int width, int height, int samples)
    : width_(width), height_(height), samples_(samples > 1 ? samples : 0) {
    // Checked before the context exists, so a bad size costs nothing: 4096 passes, 0 and 4097
    // throw.
    if (width < 1 || height < 1 || width > kMaxOffscreenSize || height > kMaxOffscreenSize)
        throw EOffscreenError("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is not possible: 1 to " + std::to_string(kMaxOffscreenSize) + " each way");
    gl_ = std::make_unique<Gl>();

    Gl& e = *gl_;
    e.genFramebuffers = e.Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    e.deleteFramebuffers = e.Proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    e.bindFramebuffer = e.Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    e.genRenderbuffers = e.Proc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
    e.deleteRenderbuffers = e.Proc<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers");
    e.bindRenderbuffer = e.Proc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
    e.renderbufferStorageMultisample =
        e.Proc<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>("glRenderbufferStorageMultisample");
    e.framebufferRenderbuffer = e.Proc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
    e.checkFramebufferStatus = e.Proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    e.blitFramebuffer = e.Proc<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
    if (!e.genFramebuffers || !e.deleteFramebuffers || !e.bindFramebuffer || !e.genRenderbuffers ||
        !e.deleteRenderbuffers || !e.bindRenderbuffer || !e.renderbufferStorageMultisample ||
        !e.framebufferRenderbuffer || !e.checkFramebufferStatus || !e.blitFramebuffer) {
        Release();
        throw EOffscreenError(std::string("The ") + OffscreenContext::Api() + " context has no framebuffer objects");
    }
    // The limit belongs to the driver, so it can be asked only once the context is current. A
    // count of 1 or less became 0 above and skips the question.
    if (samples_ > 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        if (samples_ > most) {
            Release();
            throw EOffscreenError("At most " + std::to_string(most) + " samples are possible here");
        }
    }

    // 8 bits a channel as the window has them, with alpha for a transparent
    // background, and the 32-bit depth buffer the view's window obtains.
    auto makeFbo = [&](GLuint& fbo, GLuint& colour, GLuint* depth, int s) {
        // The attachments have to share one size and sample count for the framebuffer to be
        // complete. A count of 0 makes ordinary single-sampled storage, so the same calls serve
        // both framebuffers. The resolve copy passes no depth, since only colour is ever copied
        // into it.
        e.genFramebuffers(1, &fbo);
        e.bindFramebuffer(GL_FRAMEBUFFER, fbo);
        e.genRenderbuffers(1, &colour);
        e.bindRenderbuffer(GL_RENDERBUFFER, colour);
        e.renderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        e.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (depth) {
            e.genRenderbuffers(1, depth);
            e.bindRenderbuffer(GL_RENDERBUFFER, *depth);
            e.renderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT32, width, height);
            e.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
        }
        return e.checkFramebufferStatus(GL_FRAMEBUFFER);
    };
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    // The resolve framebuffer comes first because each call leaves its own framebuffer bound: the
    // one to draw into must be made last. If this one is incomplete, the other is not tried and
    // its status is the one reported.
    if (samples_ > 0) status = makeFbo(resolveFbo_, resolveColour_, nullptr, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE) status = makeFbo(fbo_, colour_, &depth_, samples_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // A constructor that throws never runs the destructor, so the GL objects are given back
        // here.
        Release();
        throw EOffscreenError("No framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels (status " + Hex(status) + ")");
    }
}

TOffscreenGl::~TOffscreenGl() { Release(); }

const std::string& TOffscreenGl::Platform() const { return gl_->context.Platform(); }

// Goes by gl_, so a second call does nothing. The GL objects are deleted while their context still
// exists, and the context goes last. Names still 0, as after a partial construction or without
// multisampling, are ignored by GL's delete calls.
void TOffscreenGl::Release() {
    if (!gl_) return;
    Gl& e = *gl_;
    if (e.deleteFramebuffers) {
        const GLuint fbos[] = {fbo_, resolveFbo_};
        const GLuint rbs[] = {colour_, depth_, resolveColour_};
        e.bindFramebuffer(GL_FRAMEBUFFER, 0);
        e.deleteFramebuffers(2, fbos);
        e.deleteRenderbuffers(3, rbs);
    }
    gl_.reset();
}

void TOffscreenGl::ApplyWindowRowOrder() {
    glMatrixMode(GL_PROJECTION);
    // Multiplies onto the present projection, so a second call without a reset between them would
    // turn the picture back.
    glScalef(1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glFrontFace(GL_CW);  // the turn upside down reverses every face's winding
}

std::vector<uint8_t> TOffscreenGl::ReadPixels() {
    Gl& e = *gl_;
    // glReadPixels cannot read a multisampled framebuffer, so its samples are first merged by a
    // blit between rectangles of equal size. Binding GL_FRAMEBUFFER afterwards makes the copy the
    // source of the read.
    if (samples_ > 0) {
        e.bindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        e.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        e.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        e.bindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    }
    // Four bytes a pixel without gaps: 64 x 32 pixels take 8192 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * 4 * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4-byte pixels never need padding
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Later drawing must land in the multisampled framebuffer again, not in the copy.
    if (samples_ > 0) e.bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return pixels;
}

}  // namespace qmo
