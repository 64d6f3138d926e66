/*
 * Looks for an EGL display that can hold a desktop OpenGL context with no surface bound, and keeps
 * the first one that works. The constructor gathers candidate displays and hands them one at a
 * time to TryContext, which either stores display and context together or terminates the display
 * and stores nothing. A display still equal to EGL_NO_DISPLAY therefore means that no attempt has
 * succeeded yet, and the constructor steers by that alone. The destructor releases what the
 * successful attempt stored.
 */
#include "platform/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace qmo {

namespace {

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    // Only a whole word of the space-separated list counts: "EGL_EXT_platform_device" inside a
    // longer "EGL_EXT_platform_device_x" is followed by '_', so the search goes on behind it.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

template <typename F>
F Proc(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

}  // namespace

struct OffscreenContext::System {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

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
        // Without this extension a context needs a real config. eglChooseConfig may succeed with
        // zero matches, hence the test of n as well.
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
        // A driver that refuses the profile attribute is asked again with no attributes at all.
        if (c == EGL_NO_CONTEXT) c = eglCreateContext(d, config, EGL_NO_CONTEXT, nullptr);
        if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
            if (c != EGL_NO_CONTEXT) eglDestroyContext(d, c);
            eglTerminate(d);
            return false;
        }
        // Stored only once the context is current, so a failed attempt leaves the next one a clean
        // start.
        display = d;
        context = c;
        return true;
    }
};

OffscreenContext::OffscreenContext() : system_(std::make_unique<System>()) {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // A GPU first: Mesa lists its software renderer as a device too, which the
    // surfaceless platform gives anyway.
    if (HasExtension(client, "EGL_EXT_platform_device")) {
        // Qualified, because inside a member function plain Proc would find
        // OffscreenContext::Proc, which is no template.
        auto queryDevices = qmo::Proc<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
        auto deviceString = qmo::Proc<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
        EGLDeviceEXT devices[16];
        EGLint n = 0;
        if (queryDevices && deviceString && queryDevices(16, devices, &n)) {
            for (EGLint i = 0; i < n && system_->display == EGL_NO_DISPLAY; ++i) {
                if (HasExtension(deviceString(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software")) continue;
                if (system_->TryContext(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr)))
                    platform_ = "device";
            }
        }
    }
    if (system_->display == EGL_NO_DISPLAY && HasExtension(client, "EGL_MESA_platform_surfaceless") &&
        system_->TryContext(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)))
        platform_ = "surfaceless";
    // A throwing constructor runs no destructor of its class; nothing is left over, as TryContext
    // has terminated the displays it gave up.
    if (system_->display == EGL_NO_DISPLAY)
        throw EOffscreenError("No EGL display: neither a GPU device nor Mesa's surfaceless platform gives a "
                              "desktop OpenGL context");
}

OffscreenContext::~OffscreenContext() {
    System& s = *system_;
    // Released first: EGL puts off destroying a context while it is still current.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s.display, s.context);
    eglTerminate(s.display);
}

OffscreenContext::GlFunction OffscreenContext::Proc(const char* name) const { return eglGetProcAddress(name); }

}  // namespace qmo
