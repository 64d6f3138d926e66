#include "platform/OffscreenContext.h"

#include "platform/SystemError.h"

#include <windows.h>

namespace qmo {

namespace {

constexpr wchar_t kWindowClass[] = L"qmoOffscreenGl";

// The system's reason where the failing call left one: the steps start with none
// pending, as Wine's window creation without a display sets none.
[[noreturn]] void Fail(const std::string& what) {
    const int err = LastSystemError();
    throw EOffscreenError("No WGL context: " + what + (err ? " (" + SystemErrorText(err) + ")" : ""));
}

// Registered once for the process; every context has a window of its own.
bool RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW c {};
        c.cbSize = sizeof c;
        c.style = CS_OWNDC;  // the device context keeps the pixel format set on it
        c.lpfnWndProc = ::DefWindowProcW;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = kWindowClass;
        return ::RegisterClassExW(&c) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

}  // namespace

struct OffscreenContext::System {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    ~System() {
        if (context) {
            ::wglMakeCurrent(nullptr, nullptr);
            ::wglDeleteContext(context);
        }
        if (dc) ::ReleaseDC(window, dc);
        if (window) ::DestroyWindow(window);
    }
};

// WGL needs a window's device context to make a context current; the window is never
// shown, and the pictures go into a framebuffer object, so its size does not matter.
OffscreenContext::OffscreenContext() : system_(std::make_unique<System>()), platform_("hidden window") {
    System& s = *system_;
    if (!RegisterWindowClass()) Fail("no window class");
    ::SetLastError(ERROR_SUCCESS);
    s.window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"qmotool", WS_POPUP | WS_CLIPCHILDREN |
                                 WS_CLIPSIBLINGS, 0, 0, 1, 1, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!s.window) Fail("no hidden window");
    s.dc = ::GetDC(s.window);
    if (!s.dc) Fail("no device context");
    PIXELFORMATDESCRIPTOR pfd {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ::ChoosePixelFormat(s.dc, &pfd);
    if (format == 0 || !::SetPixelFormat(s.dc, format, &pfd)) Fail("no OpenGL pixel format");
    // A context made so is a compatibility one of the highest version the driver has.
    s.context = ::wglCreateContext(s.dc);
    if (!s.context) Fail("the driver made none");
    if (!::wglMakeCurrent(s.dc, s.context)) Fail("it could not be made current");
}

OffscreenContext::~OffscreenContext() = default;

OffscreenContext::GlFunction OffscreenContext::Proc(const char* name) const {
    const PROC p = ::wglGetProcAddress(name);
    // Some drivers answer a missing function with a small number rather than null.
    const auto v = reinterpret_cast<intptr_t>(p);
    if (v >= -1 && v <= 3) return nullptr;
    return reinterpret_cast<GlFunction>(p);
}

}  // namespace qmo
