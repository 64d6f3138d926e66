#include "view/OffscreenGl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace qmo {

namespace {

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

std::string Hex(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", value);
    return buf;
}

template <typename F>
F Proc(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

}  // namespace

struct TOffscreenGl::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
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

    // A desktop GL compatibility context on the display, current without a surface.
    bool TryContext(EGLDisplay d) {
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) return false;
        const char* ext = eglQueryString(d, EGL_EXTENSIONS);
        if (!eglBindAPI(EGL_OPENGL_API) || !HasExtension(ext, "EGL_KHR_surfaceless_context")) {
            eglTerminate(d);
            return false;
        }
        EGLConfig config = nullptr;  // EGL_NO_CONFIG_KHR
        if (!HasExtension(ext, "EGL_KHR_no_config_context")) {
            const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            EGLint n = 0;
            if (!eglChooseConfig(d, want, &config, 1, &n) || n < 1) {
                eglTerminate(d);
                return false;
            }
        }
        const EGLint compat[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
        EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, compat);
        if (c == EGL_NO_CONTEXT) c = eglCreateContext(d, config, EGL_NO_CONTEXT, nullptr);
        if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
            if (c != EGL_NO_CONTEXT) eglDestroyContext(d, c);
            eglTerminate(d);
            return false;
        }
        display = d;
        context = c;
        return true;
    }
};

TOffscreenGl::TOffscreenGl(int width, int height, int samples)
    : egl_(std::make_unique<Egl>()), width_(width), height_(height), samples_(samples > 1 ? samples : 0) {
    if (width < 1 || height < 1 || width > kMaxOffscreenSize || height > kMaxOffscreenSize)
        throw EOffscreenError("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is not possible: 1 to " + std::to_string(kMaxOffscreenSize) + " each way");
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // A GPU first: Mesa lists its software renderer as a device too, which the
    // surfaceless platform gives anyway.
    if (HasExtension(client, "EGL_EXT_platform_device")) {
        auto queryDevices = Proc<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
        auto deviceString = Proc<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
        EGLDeviceEXT devices[16];
        EGLint n = 0;
        if (queryDevices && deviceString && queryDevices(16, devices, &n)) {
            for (EGLint i = 0; i < n && egl_->display == EGL_NO_DISPLAY; ++i) {
                if (HasExtension(deviceString(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software")) continue;
                if (egl_->TryContext(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr)))
                    platform_ = "device";
            }
        }
    }
    if (egl_->display == EGL_NO_DISPLAY && HasExtension(client, "EGL_MESA_platform_surfaceless") &&
        egl_->TryContext(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)))
        platform_ = "surfaceless";
    if (egl_->display == EGL_NO_DISPLAY)
        throw EOffscreenError("No EGL display: neither a GPU device nor Mesa's surfaceless platform gives a "
                              "desktop OpenGL context");

    Egl& e = *egl_;
    e.genFramebuffers = Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    e.deleteFramebuffers = Proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    e.bindFramebuffer = Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    e.genRenderbuffers = Proc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
    e.deleteRenderbuffers = Proc<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers");
    e.bindRenderbuffer = Proc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
    e.renderbufferStorageMultisample =
        Proc<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>("glRenderbufferStorageMultisample");
    e.framebufferRenderbuffer = Proc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
    e.checkFramebufferStatus = Proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    e.blitFramebuffer = Proc<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
    if (!e.genFramebuffers || !e.deleteFramebuffers || !e.bindFramebuffer || !e.genRenderbuffers ||
        !e.deleteRenderbuffers || !e.bindRenderbuffer || !e.renderbufferStorageMultisample ||
        !e.framebufferRenderbuffer || !e.checkFramebufferStatus || !e.blitFramebuffer) {
        Release();
        throw EOffscreenError("The EGL context has no framebuffer objects");
    }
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
    if (samples_ > 0) status = makeFbo(resolveFbo_, resolveColour_, nullptr, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE) status = makeFbo(fbo_, colour_, &depth_, samples_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        throw EOffscreenError("No framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels (status " + Hex(status) + ")");
    }
}

TOffscreenGl::~TOffscreenGl() { Release(); }

void TOffscreenGl::Release() {
    if (!egl_ || egl_->display == EGL_NO_DISPLAY) return;
    Egl& e = *egl_;
    if (e.deleteFramebuffers) {
        const GLuint fbos[] = {fbo_, resolveFbo_};
        const GLuint rbs[] = {colour_, depth_, resolveColour_};
        e.bindFramebuffer(GL_FRAMEBUFFER, 0);
        e.deleteFramebuffers(2, fbos);
        e.deleteRenderbuffers(3, rbs);
    }
    eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(e.display, e.context);
    eglTerminate(e.display);
    e.display = EGL_NO_DISPLAY;
}

void TOffscreenGl::ApplyWindowRowOrder() {
    glMatrixMode(GL_PROJECTION);
    glScalef(1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glFrontFace(GL_CW);  // the turn upside down reverses every face's winding
}

std::vector<uint8_t> TOffscreenGl::ReadPixels() {
    Egl& e = *egl_;
    if (samples_ > 0) {
        e.bindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        e.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        e.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        e.bindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * 4 * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4-byte pixels never need padding
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (samples_ > 0) e.bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return pixels;
}

}  // namespace qmo
