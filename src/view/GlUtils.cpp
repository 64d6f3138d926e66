/*
 * Keeps one window and one rendering context in two globals that creation fills and release
 * clears; making current and swapping do nothing while either is null.
 */
#include "view/GlUtils.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

namespace qmo {

QWindow* glDeviceContext = nullptr;
QOpenGLContext* glRenderContext = nullptr;

namespace {
PixelFormatDescription& Obtained() {
    static PixelFormatDescription d;
    return d;
}
}  // namespace

const PixelFormatDescription& GlObtainedFormat() { return Obtained(); }

void GlSetupPixelFormat(QWindow* window) {
    // Surface type and format must be set before the window's create(), which builds the native
    // surface from them.
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(SurfaceFormatFor(PixelFormatRequest()));
}

void GlCreateContext(QWindow* window) {
    glDeviceContext = window;
    GlSetupPixelFormat(window);
    window->create();
    glRenderContext = new QOpenGLContext;
    glRenderContext->setFormat(window->requestedFormat());
    glRenderContext->create();
    // After create() the context's format holds what the platform granted, which may differ from
    // the request.
    Obtained() = DescribeFormat(glRenderContext->format());
    // DescribeFormat never reports PFD_NEED_PALETTE (X and Wayland GL visuals are true
    // colour), so no palette is built or applied here.
    glRenderContext->makeCurrent(window);
}

void GlReleaseContext(QWindow* window) {
    // The null test lets release run twice or before any context exists.
    if (glRenderContext) {
        glRenderContext->doneCurrent();
        delete glRenderContext;
        glRenderContext = nullptr;
    }
    if (glDeviceContext == window) glDeviceContext = nullptr;
}

bool GlMakeCurrent() {
    return glRenderContext && glDeviceContext && glRenderContext->makeCurrent(glDeviceContext);
}

void GlSwapBuffers() {
    // An unexposed window shows nothing, so its swap is skipped.
    if (glRenderContext && glDeviceContext && glDeviceContext->isExposed()) glRenderContext->swapBuffers(glDeviceContext);
}

}  // namespace qmo
